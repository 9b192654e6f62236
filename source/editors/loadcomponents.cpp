// VARIABLE1DLG: the eight external load components of a load part, shown
// under the labels and in the units of LoadFieldLabel for the loading's type
// and the part's component set.
#include "editors/editors_internal.h"

#include "gui/gui.h"
#include "laminate/laminate.h"

#include <cfloat>
#include <cstdio>
#include <string>

namespace {

enum ComponentControl : int {
    LoadNameLabel = 314, InPlaneUnit = 288, BendingUnit = 289, UnitsButton = 155, ConstantButton = 198,
};

// The three groups of components.
enum ComponentGroup : int { InPlane, Shear, Bending };

// One component: its field, the label before it, its variable and group.
struct ComponentField {
    int field;
    int label;
    int var;
    ComponentGroup group;
};

// In the order they are read.
const ComponentField ComponentFields[] = {
    {258, 181, VRD_f1, InPlane}, {260, 184, VRD_f2, InPlane}, {267, 187, VRD_f3, InPlane},
    {297, 296, VRD_q1, Shear},   {334, 333, VRD_q2, Shear},   {291, 290, VRD_m1, Bending},
    {293, 292, VRD_m2, Bending}, {295, 294, VRD_m3, Bending},
};

// The groups of fields a load type shows.
struct LoadTypeFields {
    int type;
    bool bending;
    bool shear;
    int txi;
    int helpConstant, helpVariable;
};
const LoadTypeFields TypeFields[] = {
    {LOAD_FORCE0, false, false, TXI_LOAD_FORCE0, 142, 143},
    {LOAD_FORCEM, true, true, TXI_LOAD_FORCEMOM, 140, 141},
    {LOAD_NORMALIZED, true, true, TXI_LOAD_NORMALIZED, 149, 150},
    {LOAD_STRAINS, true, false, TXI_LOAD_STRAINS, 155, 156},
};

const LoadTypeFields* FieldsOfType(int type)
{
    for (const LoadTypeFields& row : TypeFields)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The open dialog: whether it edits the constant part, whether it runs on a
// nested copy of the loading (the variable-part dialog), and the part.
struct ComponentState {
    int constantMode = 0;
    bool nested = false;
    NestedCopy copy;
    Handle part = nullptr;
};
ComponentState Components;

int LoadType()
{
    Handle loading = GetCurrentItem(IT_LOADING);
    return loading != nullptr ? GetItemIntVar(loading, VRD_Type) : 0;
}

int ComponentSet()
{
    return GetItemIntVar(Components.part, VRD_Choice);
}

// The quantity of the group's column (the bending column or the in-plane and
// shear column) for the part's component set and the loading's type.
QuantityCode ColumnQuantity(ComponentGroup group)
{
    const int column = group == Bending ? BendingUnit : InPlaneUnit;
    return static_cast<QuantityCode>(GetLoadFieldQuantity(column, ComponentSet(), LoadType()));
}

// Whether the loading's type uses the group; no group for a type outside 1
// to 4 (only from files).
bool GroupUsed(ComponentGroup group)
{
    const LoadTypeFields* fields = FieldsOfType(LoadType());
    return fields != nullptr && (group == InPlane || (group == Bending ? fields->bending : fields->shear));
}

void SetLoadComponentTitle(kvDialog* dialog)
{
    const LoadTypeFields* fields = FieldsOfType(LoadType());
    const char* part = GetTxiText(Components.constantMode ? TXI_LOAD_CONSTANT : TXI_LOAD_VARIABLE);
    const std::string title = fields != nullptr ? std::string(GetTxiText(fields->txi)) + " " + part : part;
    AppSetWindowTitle(dialog, title.c_str());
}

void ShowLoadComponentLabels(kvDialog* dialog)
{
    const int type = LoadType();
    const int set = ComponentSet();
    for (const LoadFieldLabelRow* row = LoadFieldLabel; row->control != 0; ++row) {
        if (row->loadType != type || row->componentSet != set)
            continue;
        char text[64];
        const char* unit = row->quantity != 0 ? GetUnitLabel(static_cast<QuantityCode>(row->quantity)) : "";
        std::snprintf(text, sizeof text, row->format, unit);
        DlgSetLabelText(dialog, row->control, text);
    }
}

void ShowLoadComponents(kvDialog* dialog)
{
    const bool shown = ComponentSet() == LOADING_A;
    for (const ComponentField& c : ComponentFields)
        DlgSetEditDouble(dialog, c.field, ColumnQuantity(c.group),
                         shown && GroupUsed(c.group) ? GetItemDoubleVar(c.var, Components.part) : DBL_MAX);
}

void EnableLoadComponentFields(kvDialog* dialog)
{
    for (const ComponentField& c : ComponentFields) {
        DlgEnable(dialog, c.field, GroupUsed(c.group));
        DlgEnable(dialog, c.label, GroupUsed(c.group));
    }
}

void InitLoadComponentDlg(kvDialog* dialog)
{
    DlgSetLabelText(dialog, LoadNameLabel, CurrentText(VRD_Name));
    SetLoadComponentTitle(dialog);
    ShowLoadComponentLabels(dialog);
    ShowLoadComponents(dialog);
    EnableLoadComponentFields(dialog);
}

// True when the fields are read on OK: component set 0 of a load type the
// dialog knows. Other parts keep their components.
bool ComponentsAreEditable()
{
    return ComponentSet() == LOADING_A && FieldsOfType(LoadType()) != nullptr;
}

// Reads the fields into the part: -1 after a field's message (the components
// read before stay stored), else 1 when any component is non-zero and 0 when
// none is. An empty field stores 0.
int ReadLoadComponents(kvDialog* dialog)
{
    bool any = false;
    for (const ComponentField& c : ComponentFields) {
        double value = DlgGetEditDouble(dialog, c.field, ColumnQuantity(c.group), FieldReport::Report);
        if (value == -DBL_MAX)
            return -1;
        if (value == DBL_MAX)
            value = 0.0;
        SetItemDoubleVar(value, c.var, Components.part);
        any = any || value != 0.0;
    }
    return any ? 1 : 0;
}

void OpenLoadComponentDlg(kvDialog* dialog, intptr_t value)
{
    Handle given = reinterpret_cast<Handle>(value);
    Components = {};
    if (given != nullptr && given->type == IT_LOADPART) {
        Components.constantMode = GetItemIntVar(given, VRD_Part) == LOAD_PART_CONSTANT ? 1 : 0;
        Components.part = given;
        DlgEnable(dialog, ConstantButton, 0);
    } else {
        if (!Components.copy.Open(dialog, IT_LOADING))
            return;
        Components.nested = true;
        Components.part = LoadPartOf(GetCurrentItem(IT_LOADING), LOAD_PART_VARIABLE, true);
    }
    SetCurrentItem(Components.part);
    InitLoadComponentDlg(dialog);
}

void AcceptLoadComponents(kvDialog* dialog)
{
    if (ComponentsAreEditable()) {
        const int read = ReadLoadComponents(dialog);
        if (read < 0)
            return;
        if (read == 0) {
            SetItemIntVar(VRD_Distribution, 0, Components.part);
            SetItemDoubleVar(DBL_MAX, VRD_CoeffOfVar, Components.part);
        }
    }
    if (Components.nested)
        Components.copy.Accept();
    AppSetEndCode(dialog, DLG_OK);
}

void CloseLoadComponentDlg(kvDialog* dialog, int code)
{
    if (Components.nested) {
        Components.copy.Drop();
        SetCurrentItem(LoadPartOf(GetCurrentItem(IT_LOADING), LOAD_PART_VARIABLE, true));
    }
    AppSetEndCode(dialog, code);
}

void RunConstantPartDlg(kvDialog* dialog)
{
    Handle constant = LoadPartOf(GetCurrentItem(IT_LOADING), LOAD_PART_CONSTANT, true);
    ComponentState saved = Components;
    AppRunDialog(dialog, "VARIABLE1DLG", LoadComponentDlgProc, reinterpret_cast<intptr_t>(constant));
    Components = saved;
    SetCurrentItem(Components.part);
}

} // namespace

int LoadComponentDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        OpenLoadComponentDlg(dialog, value);
        break;
    case DLG_OK:
        AcceptLoadComponents(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CloseLoadComponentDlg(dialog, code);
        break;
    case DLG_HELP:
        if (const LoadTypeFields* fields = FieldsOfType(LoadType()))
            ShowHelpTopic(dialog, Components.constantMode ? fields->helpConstant : fields->helpVariable);
        break;
    case UnitsButton:
        if (value != EV_CLICKED || (ComponentsAreEditable() && ReadLoadComponents(dialog) < 0))
            break;
        if (RunUnitsFromEditor(dialog)) {
            ShowLoadComponentLabels(dialog);
            ShowLoadComponents(dialog);
        }
        break;
    case ConstantButton:
        if (value == EV_CLICKED)
            RunConstantPartDlg(dialog);
        break;
    default:
        break;
    }
    return 0;
}
