// INTERLAMINARSHEARSDLG: the interlaminar shear strength and fracture
// toughness of each pair of plies that meet in the laminate, written into
// every ply interface of the pair on OK (and, asked to, into the other
// laminates of the case).
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

// Looks up the interface data of two plies and runs the dialog that edits it. Opening the dialog
// turns each distinct pair of neighbouring layers into a row of the shared Interlaminar state, and
// the fields show one row at a time. Typed values move into the current row when another row is
// picked, when the units are changed and on OK. Only OK writes the rows to the ply interfaces,
// matching them by the ply names of the pair. Code that makes another laminate current has to put
// the dialog's laminate back before the dialog ends.
Handle FindPlyInterfaceOfPlies(Handle plyA, Handle plyB)
{
    if (plyA == nullptr || plyB == nullptr)
        return nullptr;
    return FindPlyInterface(GetItemStringVar(VRP_Name, plyA), GetItemStringVar(VRP_Name, plyB), 1);
}

namespace {

enum InterlaminarControl : int {
    InterfaceList = 1124, ShearField = 572, ShearUnit = 573, ModeIField = 1526, ModeIIField = 1527,
    ModeIIIField = 1528, MixedModeField = 1532, ModeIUnit = 960, ModeIIUnit = 961, ModeIIIUnit = 962,
    AllLaminatesCheck = 771, UnitsButton = 155,
};

constexpr int HELPID_INTERLAMINAR_SHEAR = 197;

// The values of a pair in the order of ValueVars, their fields and their
// quantities.
constexpr int ValueCount = 5;
constexpr int ValueVars[ValueCount] = {VRPI_ILSS, VRPI_G_IC, VRPI_G_IIC, VRPI_G_IIIC, VRPI_MMIP};
// Matches ValueVars index by index. Slot 0 is -1 because the shear strength is not read from a
// ply; ShowInterfaceFields uses this table only for v > 0, so the -1 never reaches a lookup.
constexpr int PlyValueVars[ValueCount] = {-1, VRP_G_IC, VRP_G_IIC, VRP_G_IIIC, VRP_MMIP};
constexpr int ValueFields[ValueCount] = {ShearField, ModeIField, ModeIIField, ModeIIIField, MixedModeField};
constexpr QuantityCode ValueQuantities[ValueCount] = {QC_STRESS, QC_LAMSTIFF, QC_LAMSTIFF, QC_LAMSTIFF, QC_FACTOR};

// One row of the interface list: a pair of plies and its values.
struct InterfaceRow {
    std::string top, bottom;
    double values[ValueCount];
    // Compares names, not handles. For such a row only the shear strength can be edited; the other
    // four values are shown from the ply itself.
    bool SamePly() const { return top == bottom; }
};

// Lives at namespace level and so outlasts the dialog; the init handler resets it. The index in
// current is valid only while rows is not empty, so readers test rows.empty() first.
struct InterlaminarState {
    Handle laminate = nullptr;
    std::vector<InterfaceRow> rows;
    int current = 0;
};
InterlaminarState Interlaminar;

// Turns a null name into "", because building a std::string from a null pointer is undefined.
const char* NameOf(Handle item, int var)
{
    const char* name = GetItemStringVar(var, item);
    return name != nullptr ? name : "";
}

void FillInterfaceList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, InterfaceList);
    AppListBox_Clear(list);
    Interlaminar.rows.clear();
    SetCurrentItem(Interlaminar.laminate);
    std::vector<Handle> layers;
    for (Handle child = FirstChild(Interlaminar.laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    // Written as i + 1 < size() because size() is unsigned: with no layers, size() - 1 would wrap
    // to a huge bound. Fewer than two layers give no row.
    for (size_t i = 0; i + 1 < layers.size(); ++i) {
        const std::string top = NameOf(layers[i], VRY_LPly), bottom = NameOf(layers[i + 1], VRY_LPly);
        bool listed = false;
        // The order within a pair does not matter. Layers A, B, B, A give the pairs A-B, B-B and
        // B-A; the last repeats the first, so two rows remain.
        for (const InterfaceRow& row : Interlaminar.rows)
            listed = listed || (row.top == top && row.bottom == bottom) || (row.top == bottom && row.bottom == top);
        if (listed)
            continue;
        InterfaceRow row{top, bottom, {}};
        Handle face = FindPlyInterface(top.c_str(), bottom.c_str(), 1);
        // A pair without an interface starts with DBL_MAX in all its values, the mark for a value
        // that is not given.
        for (int v = 0; v < ValueCount; ++v)
            row.values[v] = face != nullptr ? GetItemDoubleVar(ValueVars[v], face) : DBL_MAX;
        Interlaminar.rows.push_back(row);
        const std::string text = std::string(NameOf(layers[i], VRY_LCode)) + " - " + NameOf(layers[i + 1], VRY_LCode);
        AppListBox_Insert(text.c_str(), list, -1);
    }
    // The selected line and current must agree, since the fields are always stored into
    // rows[current].
    AppListBox_Select(0, list);
    Interlaminar.current = 0;
}

// Reads the fields into the current row; false, keeping the row's values,
// after a field's message.
bool StoreInterfaceFields(kvDialog* dialog)
{
    // Without rows there is nothing to read, and true lets OK and the units button carry on.
    if (Interlaminar.rows.empty())
        return true;
    InterfaceRow& row = Interlaminar.rows[Interlaminar.current];
    // Collected here first, so that a refusal at the third field does not leave the row with two
    // new values and three old ones.
    double read[ValueCount];
    for (int v = 0; v < ValueCount; ++v) {
        read[v] = DBL_MAX;
        // These fields show the ply's own values; the row keeps DBL_MAX for them instead of a
        // copy.
        if (v > 0 && row.SamePly())
            continue;
        read[v] = DlgGetEditDouble(dialog, ValueFields[v], ValueQuantities[v], FieldReport::Report);
        // -DBL_MAX reports a refused entry, while DBL_MAX is an ordinary result and is stored.
        if (read[v] == -DBL_MAX)
            return false;
    }
    std::copy(read, read + ValueCount, row.values);
    return true;
}

void ShowInterfaceFields(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ShearUnit, GetUnitLabel(QC_STRESS));
    for (int unit : {ModeIUnit, ModeIIUnit, ModeIIIUnit})
        DlgSetLabelText(dialog, unit, GetUnitLabel(QC_LAMSTIFF));
    if (Interlaminar.rows.empty()) {
        for (int field : ValueFields)
            DlgEnable(dialog, field, 0);
        return;
    }
    const InterfaceRow& row = Interlaminar.rows[Interlaminar.current];
    // Looked up only for a same-ply row; if no ply has that name, its four fields get DBL_MAX.
    Handle ply = row.SamePly() ? FindItemByName(row.top.c_str(), VRP_Name, IT_PLY) : nullptr;
    for (int v = 0; v < ValueCount; ++v) {
        const bool plyOwn = v > 0 && row.SamePly();
        const double value = plyOwn ? (ply != nullptr ? GetItemDoubleVar(PlyValueVars[v], ply) : DBL_MAX)
                                    : row.values[v];
        DlgEnable(dialog, ValueFields[v], !plyOwn);
        DlgSetEditDouble(dialog, ValueFields[v], ValueQuantities[v], value);
    }
}

bool JoinsPair(Handle face, const InterfaceRow& row)
{
    return PlyInterfaceJoins(face, row.top.c_str(), row.bottom.c_str());
}

// Rows whose pair does not occur in this laminate change nothing. Leaves the laminate current,
// which is why the OK branch sets the dialog's laminate again afterwards.
void ApplyToLaminate(Handle laminate)
{
    SetCurrentItem(laminate);
    for (const InterfaceRow& row : Interlaminar.rows)
        for (Handle face = FirstChild(laminate); face != nullptr; face = face->next)
            if (face->type == IT_PLYINTERFACE && JoinsPair(face, row))
                for (int v = 0; v < ValueCount; ++v)
                    SetItemDoubleVar(row.values[v], ValueVars[v], face);
}

// Writes the rows into the dialog's laminate (the laminate editor's working
// copy, marked changed when that is committed) and, with "Apply to all
// laminates", into every laminate of the case, each marked changed.
void ApplyInterfaceValues(kvDialog* dialog)
{
    ApplyToLaminate(Interlaminar.laminate);
    if (!DlgIsChecked(dialog, AllLaminatesCheck))
        return;
    for (int n = 0; n < GetItemCount(IT_LAMINATE); ++n) {
        Handle laminate = GetNthItem(n, IT_LAMINATE);
        // The dialog's laminate was written above and is not marked here.
        if (laminate == nullptr || laminate == Interlaminar.laminate)
            continue;
        ApplyToLaminate(laminate);
        MarkItemChanged(IT_LAMINATE);
    }
}

void InitInterlaminarShearDlg(kvDialog* dialog)
{
    Interlaminar = {};
    Interlaminar.laminate = GetCurrentItem(IT_LAMINATE);
    // Has to run before FillInterfaceList, which reads its values from the interfaces. The
    // laminate is made current again afterwards.
    RebuildPlyInterfaces();
    SetCurrentItem(Interlaminar.laminate);
    RebuildPlyNameList();
    FillPlyNameListWidget(dialog);
    FillInterfaceList(dialog);
    ShowInterfaceFields(dialog);
    AppSetCheck(dialog, AllLaminatesCheck, 0);
}

} // namespace

int InterlaminarShearDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitInterlaminarShearDlg(dialog);
        break;
    case InterfaceList: {
        const int selected = AppListBox_GetSelectedRow(AppGetControl(dialog, InterfaceList));
        // Picking the current row again is ignored, so it neither reads nor rewrites the fields.
        if (value != EV_SELECTION || selected < 0 || selected == Interlaminar.current)
            break;
        // The list already shows the new selection at this point. When a field is refused, the
        // selection goes back to the row whose text is still in the fields.
        if (!StoreInterfaceFields(dialog)) {
            AppListBox_Select(Interlaminar.current, AppGetControl(dialog, InterfaceList));
            break;
        }
        Interlaminar.current = selected;
        ShowInterfaceFields(dialog);
        break;
    }
    case UnitsButton:
        // The order matters: the fields are read while their text is still in the old units, then
        // shown again from the row in the new ones.
        if (value == EV_CLICKED && StoreInterfaceFields(dialog) && RunUnitsFromEditor(dialog))
            ShowInterfaceFields(dialog);
        break;
    case DLG_OK:
        if (!StoreInterfaceFields(dialog))
            break;
        ApplyInterfaceValues(dialog);
        SetCurrentItem(Interlaminar.laminate);
        AppSetEndCode(dialog, DLG_OK);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        SetCurrentItem(Interlaminar.laminate);
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_INTERLAMINAR_SHEAR);
        break;
    default:
        break;
    }
    return 0;
}
