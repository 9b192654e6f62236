// The ASKA export target: element group, property and material data of the
// selected plies (solid family) or laminates (shell, layered and sandwich
// families) on the export dialog frame, with a parameter dialog a family and
// the defaults a family brings when the user switches to it.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>
#include <climits>
#include <cstdio>

namespace {

using namespace export_frame;

constexpr int AskaSlot = 3;
constexpr int HelpAskaExport = 29;

// These ids tie the control templates below to ShowAskaParams and StoreAskaParams, which reach a
// field by id alone. A dialog that lacks a control must also be skipped in both functions, as the
// solid family is for PropertyId.
constexpr int ElementGroupId = 734;
constexpr int PropertyId = 735;
constexpr int MaterialId = 739;
constexpr int Orientation = 740;
constexpr int FirstRadio = 736; // 736, 737, 738
constexpr int Symmetric = 298;
constexpr int ElementTypeCombo = 160;

// The codes are only compared for equality, so their values carry no order. They must stay
// distinct and must not be -1, which GetAskaEntryCode returns when no family is selected.
constexpr int FamilyShell = 12;
constexpr int FamilyLayered = 13;
constexpr int FamilySandwich = 14;
constexpr int FamilySolid = 15;

// An element family: entry text, code, view type of its output macro, its
// parameter dialog and help topic, the element types of its radio buttons and
// its defaults of the element type, element data and property kinds (-1:
// left as they are) and of the symmetric option.
struct AskaFamily {
    const char* text;
    int code;
    // GetAskaExportMacro passes this to FindMacroByViewType, so a family can be previewed or
    // written only when a macro with this view type is found.
    int viewType;
    // Must equal a name in AskaTemplates, because OpenAskaCardParams runs the dialog by this
    // string.
    const char* paramDialog;
    const char* title;
    int helpTopic;
    // The index n belongs to the button FirstRadio + n. A null entry means the dialog has no such
    // button, and both the show and the store loop pass over it.
    const char* radios[3];
    const char* defaultType;
    int elementDataKind;
    int propertyKind;
    int symmetric;
};
// The order matters: AskaTemplates picks its titles by index, and OpenAskaCardParams uses a
// family's position here to index its table of dialog procedures. A new or moved row needs the
// same change in both places.
const AskaFamily AskaFamilies[] = {
    {"SOLID", FamilySolid, 103, "ASKASOLIDDLG", "FE Export ASKA solid element parameters", 49, {}, "HEXE8", 3, -1,
     -1},
    {"SHELL", FamilyShell, 100, "ASKASHELLDLG", "FE Export ASKA shell element parameters", 46,
     {"QUAD8", "QUAD4", "TRUMP"}, "QUAD8", 1, 2, -1},
    {"LAYERED", FamilyLayered, 101, "ASKALAYEREDDLG", "FE Export ASKA layered element parameters", 47,
     {"QUAD4L", "TRUMPL", nullptr}, "QUAD4L", 1, 1, 0},
    {"SANDWICH", FamilySandwich, 102, "ASKASANDWICHDLG", "FE Export ASKA sandwich element parameters", 48,
     {"QUAD4S", "TRIB3", nullptr}, "QUAD4S", -1, -1, -1},
};

// The element types the solid family offers.
const char* const AskaSolidElementTypes[] = {"HEXE8",    "HEXE20",  "HEXE27",   "HEXEC27", "HEXEQUAB", "PENTA6",
                                             "PENTA18",  "PENTAC15", "PENTAC18", "TET4",    "TET8"};

// The item type and the selected family's code of the open export dialog.
int AskaItemType = IT_LAMINATE;
// The dialog procedure reads this again from the list before each of the Parameters, Preview and
// OK actions, so those work on the row selected at that moment and not on an older one.
int AskaEntryCode = -1;
// The family code the defaults were last applied for, for the program run.
int AskaPreparedCode = -1;

// Returns a pointer into the static table, which stays valid for the whole run and whose offset
// from the table start is the family's index. Callers must expect null for -1 or an unknown code.
const AskaFamily* FamilyOfCode(int code)
{
    for (const AskaFamily& family : AskaFamilies)
        if (family.code == code)
            return &family;
    return nullptr;
}

// The selected text is compared, not the row number, because the list holds only the families that
// fit the item type. Row 0 is SOLID for plies but SHELL for laminates. Without a selection or a
// match the result is -1.
int GetAskaEntryCode(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, CardList);
    if (!text)
        return -1;
    for (const AskaFamily& family : AskaFamilies)
        if (*text == family.text)
            return family.code;
    return -1;
}

// Ids go back to 1 and the orientation to 0 whatever the code is; the part that depends on the
// family follows only when the code is in the table. For LAYERED that gives type QUAD4L, element
// data kind 1, property kind 1 and symmetric 0.
void SetAskaExportDefaults(int code)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    // The setters order their arguments differently: the integer one takes variable, value, item,
    // the double one value, variable, item, and the string one variable, item, text.
    SetItemIntVar(VRX_as_eid, 1, options);
    SetItemIntVar(VRX_as_mid, 1, options);
    SetItemIntVar(VRX_as_pid, 1, options);
    SetItemDoubleVar(0.0, VRX_orientation, options);
    const AskaFamily* family = FamilyOfCode(code);
    if (family == nullptr)
        return;
    SetItemStringVar(VRX_as_etype, options, family->defaultType);
    // A kind of -1 means the family has no default of its own, so the value left by the previous
    // family or by the user stays. SANDWICH, for example, changes only the element type here.
    if (family->elementDataKind >= 0)
        SetItemIntVar(VRX_as_edat_k, family->elementDataKind, options);
    if (family->propertyKind >= 0)
        SetItemIntVar(VRX_as_prop_k, family->propertyKind, options);
    if (family->symmetric >= 0)
        SetItemIntVar(VRX_as_sym, family->symmetric, options);
}

// Switching to another family brings that family's defaults.
void PrepareAskaFamily()
{
    // While the family stays the same, the values entered in the parameter dialog survive repeated
    // calls. Going from SHELL to LAYERED and back, with an action on each, applies the defaults
    // twice and replaces what was typed for SHELL.
    if (AskaEntryCode != AskaPreparedCode) {
        SetAskaExportDefaults(AskaEntryCode);
        AskaPreparedCode = AskaEntryCode;
    }
}

// Gives -1 both when no family is selected and when no macro has the family's view type. Only the
// second case shows a message.
int GetAskaExportMacro(kvDialog* dialog)
{
    const AskaFamily* family = FamilyOfCode(AskaEntryCode);
    if (family == nullptr)
        return -1;
    const int macro = FindMacroByViewType(family->viewType);
    if (macro < 0)
        AppMessage(dialog, "No output macro for ASKA %s", family->text);
    return macro;
}

// Fills the list and the frame for AskaItemType, which must be set before the call. Returns 0 when
// there is no export options item, and the caller then ends the dialog with the cancel code.
int InitAskaExportDialog(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(AskaItemType));
    kvWidget* list = AppGetControl(dialog, CardList);
    AppListBox_Clear(list);
    // The two comparisons must agree for an entry to appear: plies get only SOLID, laminates get
    // SHELL, LAYERED and SANDWICH.
    for (const AskaFamily& family : AskaFamilies)
        if ((family.code == FamilySolid) == (AskaItemType == IT_PLY))
            AppListBox_Insert(family.text, list, -1);
    // A ply list has a single row, so row 0 is chosen. For laminates row 1 is chosen, which is
    // LAYERED when the rows stand in table order.
    AppListBox_Select(AskaItemType == IT_PLY ? 0 : 1, list);
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    DefineFeScales(false);
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[AskaSlot].c_str());
    ListPreselectedItems(dialog, AskaItemType);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - ASKA");
    return 1;
}

void OpenAskaCardParams(kvDialog* dialog);

// The orientation is the angle of the exported plies or laminates.
int PrepareAskaAngle(kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    const double orientation = options != nullptr ? GetItemDoubleVar(VRX_orientation, options) : 0.0;
    SetDoubleVar(AskaItemType == IT_PLY ? VRG_PlyAngle : VRG_LamAngle, orientation);
    return CheckExportApplies(dialog, AskaItemType);
}

void PreviewAskaExport(kvDialog* dialog)
{
    // The angle variable has to be set before the macro runs, and a selection the export does not
    // apply to stops here, before any macro is looked up.
    if (!PrepareAskaAngle(dialog))
        return;
    const int macro = GetAskaExportMacro(dialog);
    if (macro < 0)
        return;
    // A null result means there is no window to show, so nothing is registered.
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteAskaExport(kvDialog* dialog)
{
    if (PrepareAskaAngle(dialog))
        WriteOutputMacroFile(GetAskaExportMacro(dialog), AskaSlot, dialog);
}

// ---- the parameter dialogs ----

#define KV_ROW(id, name, y, text)                                                                                \
    {CT_LABEL, -1, nullptr, 6, (y) + 2, 110, 8, 0, text}, { CT_EDIT, id, name, 120, y, 50, 12, 0, nullptr }
// The captions are empty because several families share this block. ShowAskaParams fills them from
// the family's radios when the dialog opens.
#define KV_RADIOS(y)                                                                                             \
    {CT_GROUPBOX, -1, nullptr, 6, y, 164, 26, 0, "Element type"},                                                \
        {CT_RADIOBUTTON, FirstRadio, "DLG_RB1", 12, (y) + 11, 50, 10, 0, ""},                                     \
    {                                                                                                             \
        CT_RADIOBUTTON, FirstRadio + 1, "DLG_RB2", 64, (y) + 11, 50, 10, 0, ""                                    \
    }
// A separate macro because only the shell family has a third element type; the layered and
// sandwich dialogs leave the button out.
#define KV_THIRD_RADIO(y) {CT_RADIOBUTTON, FirstRadio + 2, "DLG_RB3", 116, (y) + 11, 50, 10, 0, ""}
// Ends with the CT_END row that closes a control list, so it must be the last item of each
// template.
#define KV_BUTTONS(y)                                                                                            \
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 12, y, 50, 14, 0, "OK"},                                                    \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 66, y, 50, 14, 0, "Cancel"},                                    \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 120, y, 50, 14, 0, "Help"},                                         \
    {                                                                                                             \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                \
    }

#define KV_ID_ROWS                                                                                               \
    KV_ROW(ElementGroupId, "DLG_EDIT1", 8, "Element group id number"),                                            \
        KV_ROW(PropertyId, "DLG_EDIT2", 24, "Property id number"),                                                \
        KV_ROW(MaterialId, "DLG_EDIT3", 40, "Material id number"),                                                \
        KV_ROW(Orientation, "DLG_EDIT4", 56, "Laminate orientation (°)"), KV_RADIOS(74)

// The element type box starts at 74 and is 26 high, so it ends at 100 and the buttons follow at
// 108. The layered dialog puts its check box at 106 and moves the buttons down to 124.
const ControlTemplate AskaShellControls[] = {KV_ID_ROWS, KV_THIRD_RADIO(74), KV_BUTTONS(108)};
const ControlTemplate AskaSandwichControls[] = {KV_ID_ROWS, KV_BUTTONS(108)};
const ControlTemplate AskaLayeredControls[] = {
    KV_ID_ROWS, {CT_CHECKBOX, Symmetric, "DLG_CHECK1", 6, 106, 164, 10, 0, "Symmetric definition option"},
    KV_BUTTONS(124)};
// Has no property id row, and offers its element types in a combo box where the others use radio
// buttons. ShowAskaParams and StoreAskaParams branch on FamilySolid for both differences.
const ControlTemplate AskaSolidControls[] = {
    KV_ROW(ElementGroupId, "DLG_EDIT1", 8, "Element group id number"),
    KV_ROW(MaterialId, "DLG_EDIT3", 24, "Material id number"),
    KV_ROW(Orientation, "DLG_EDIT4", 40, "Laminate orientation (°)"),
    {CT_LABEL, -1, nullptr, 6, 58, 110, 8, 0, "Element type"},
    {CT_COMBOBOX, ElementTypeCombo, "DLG_COMBO", 120, 56, 50, 80, 0, nullptr},
    KV_BUTTONS(78),
};
#undef KV_ID_ROWS
#undef KV_BUTTONS
#undef KV_THIRD_RADIO
#undef KV_RADIOS
#undef KV_ROW

// The titles are taken by table index: 0 is solid, 1 shell, 2 layered and 3 sandwich. The row of
// nulls ends the list.
const DialogTemplate AskaTemplates[] = {
    {"ASKASHELLDLG", AskaFamilies[1].title, AskaShellControls, 0},
    {"ASKALAYEREDDLG", AskaFamilies[2].title, AskaLayeredControls, 0},
    {"ASKASANDWICHDLG", AskaFamilies[3].title, AskaSandwichControls, 0},
    {"ASKASOLIDDLG", AskaFamilies[0].title, AskaSolidControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The family of the open parameter dialog (modal, so one at a time).
const AskaFamily* ParamFamily = nullptr;

// Reads from the current export options item and leaves the controls untouched when there is none.
// The solid family returns early, after its combo box, since the radio buttons and the check box
// belong to the other dialogs.
void ShowAskaParams(kvDialog* dialog, const AskaFamily& family)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    DlgSetEditInt(dialog, ElementGroupId, GetItemIntVar(options, VRX_as_eid));
    if (family.code != FamilySolid)
        DlgSetEditInt(dialog, PropertyId, GetItemIntVar(options, VRX_as_pid));
    DlgSetEditInt(dialog, MaterialId, GetItemIntVar(options, VRX_as_mid));
    const double orientation = GetItemDoubleVar(VRX_orientation, options);
    // Both extreme values stand for something other than an angle, so the field is then not
    // filled. Other values are shown with two decimals: 22.5 becomes "22.50" and 33.333 becomes
    // "33.33".
    if (orientation != DBL_MAX && orientation != -DBL_MAX) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", orientation);
        AppEdit_SetText(text, AppGetControl(dialog, Orientation));
    }
    const char* type = GetItemStringVar(VRX_as_etype, options);
    // A null type becomes an empty string, so the comparisons below need no null check; it matches
    // no element type and leaves every choice unselected.
    const std::string current = type != nullptr ? type : "";
    if (family.code == FamilySolid) {
        kvWidget* combo = AppGetControl(dialog, ElementTypeCombo);
        AppCombo_Clear(combo);
        int row = -1;
        for (int n = 0; n < static_cast<int>(std::size(AskaSolidElementTypes)); ++n) {
            AppCombo_Insert(AskaSolidElementTypes[n], combo, -1);
            if (current == AskaSolidElementTypes[n])
                row = n;
        }
        // The row stays -1 when the stored type is not one of the solid types, so the combo box
        // opens without a selection and does not suggest a type that is not stored.
        AppCombo_SetIndex(combo, row);
        return;
    }
    for (int n = 0; n < 3; ++n) {
        if (family.radios[n] == nullptr)
            continue; // the dialog has no such button
        DlgSetButtonText(dialog, FirstRadio + n, family.radios[n]);
        AppSetCheck(dialog, FirstRadio + n, current == family.radios[n]);
    }
    if (family.code == FamilyLayered)
        AppSetCheck(dialog, Symmetric, GetItemIntVar(options, VRX_as_sym) != 0);
}

// Stores the fields through the field readers: an empty field keeps its
// variable; 0 at the first malformed one (told, the focus on it), the fields
// before it stay stored.
int StoreAskaParams(kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    // Returning 1 lets the dialog close on OK although there is nothing to store into.
    if (options == nullptr || ParamFamily == nullptr)
        return 1;
    const AskaFamily& family = *ParamFamily;
    for (auto [id, var] : {std::pair{ElementGroupId, VRX_as_eid}, std::pair{PropertyId, VRX_as_pid},
                           std::pair{MaterialId, VRX_as_mid}}) {
        // The solid dialog has no property id control, so its variable must not be read from
        // there.
        if (id == PropertyId && family.code == FamilySolid)
            continue;
        const int value = DlgGetEditInt(dialog, id, FieldReport::Report);
        // INT_MIN marks malformed input and INT_MAX an empty field. The double reader below uses
        // -DBL_MAX and DBL_MAX in the same way.
        if (value == INT_MIN)
            return 0;
        if (value != INT_MAX)
            SetItemIntVar(var, value, options);
    }
    const double orientation = DlgGetEditDouble(dialog, Orientation, QC_PLAIN, FieldReport::Report);
    if (orientation == -DBL_MAX)
        return 0;
    if (orientation != DBL_MAX)
        SetItemDoubleVar(orientation, VRX_orientation, options);
    if (family.code == FamilySolid) {
        // The type is stored only when a row is really selected; otherwise the stored element type
        // is kept.
        if (const std::optional<std::string> type = AppCombo_GetText(AppGetControl(dialog, ElementTypeCombo));
            type && DlgGetComboIndex(dialog, ElementTypeCombo) >= 0)
            SetItemStringVar(VRX_as_etype, options, type->c_str());
        return 1;
    }
    // When no button is checked the stored type stays as it was. The null test comes first, so a
    // button the dialog lacks is never queried.
    for (int n = 0; n < 3; ++n)
        if (family.radios[n] != nullptr && DlgIsChecked(dialog, FirstRadio + n))
            SetItemStringVar(VRX_as_etype, options, family.radios[n]);
    if (family.code == FamilyLayered)
        SetItemIntVar(VRX_as_sym, DlgIsChecked(dialog, Symmetric), options);
    return 1;
}

// Shared by the four public procedures, which pass one of the table's codes, so the family pointer
// is not null here. Messages other than MSG_INIT go to ParamDialogMessage with the family's help
// topic.
int AskaParamDlgProc(kvDialog* dialog, int code, int familyCode)
{
    const AskaFamily* family = FamilyOfCode(familyCode);
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, family->helpTopic, StoreAskaParams);
    // StoreAskaParams receives only the dialog as its argument, so the family reaches it through
    // this variable. It must be set before OK can arrive.
    ParamFamily = family;
    ShowAskaParams(dialog, *family);
    return 0;
}

void OpenAskaCardParams(kvDialog* dialog)
{
    const AskaFamily* family = FamilyOfCode(AskaEntryCode);
    if (family == nullptr) {
        AppMessage(dialog, "Select element/property");
        return;
    }
    // One entry for each row of AskaFamilies, in the same order. LAYERED is row 2, so the pointer
    // difference is 2 and AskaLayeredDlgProc is used.
    static const DialogProc procs[] = {AskaSolidDlgProc, AskaShellDlgProc, AskaLayeredDlgProc, AskaSandwichDlgProc};
    AppRunDialog(AnyWidget(dialog), family->paramDialog, procs[family - AskaFamilies], 0);
}

} // namespace

// The four procedures below differ only in the family code they bind. They are needed because the
// table of dialog procedures takes plain functions with no room for extra data.
int AskaShellDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return AskaParamDlgProc(dialog, code, FamilyShell);
}
int AskaLayeredDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return AskaParamDlgProc(dialog, code, FamilyLayered);
}
int AskaSandwichDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return AskaParamDlgProc(dialog, code, FamilySandwich);
}
int AskaSolidDlgProc(kvDialog* dialog, int code, intptr_t)
{
    return AskaParamDlgProc(dialog, code, FamilySolid);
}

int FeExportAskaDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // Any start value other than IT_PLY counts as laminates, so the rest of the code has only
        // two cases to handle.
        AskaItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitAskaExportDialog(dialog)) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        AskaEntryCode = GetAskaEntryCode(dialog);
        // The flag is kept in the options item, so an item gets its first defaults once. Recording
        // the family as prepared stops PrepareAskaFamily from applying the same defaults again at
        // the next action.
        if (Handle options = GetCurrentItem(IT_FEXPORT); GetItemIntVar(options, VRX_as_defaults) == 0) {
            SetAskaExportDefaults(AskaEntryCode);
            SetItemIntVar(VRX_as_defaults, 1, options);
            AskaPreparedCode = AskaEntryCode;
        }
        return 0;
    case CardList:
        if (value == EV_SELECTION)
            AskaEntryCode = GetAskaEntryCode(dialog);
        return 0;
    case ParametersButton:
        AskaEntryCode = GetAskaEntryCode(dialog);
        PrepareAskaFamily();
        OpenAskaCardParams(dialog);
        return 0;
    case PreviewButton:
        AskaEntryCode = GetAskaEntryCode(dialog);
        PrepareAskaFamily();
        PreviewAskaExport(dialog);
        return 0;
    case DLG_OK:
        // The file is chosen first. A result of 0 leaves the dialog open with nothing prepared or
        // written.
        if (AppFileDialog("Save", FK_ASKA, ExportFolder, "Save as", ExportFileNameSlots[AskaSlot]) == 0)
            return 0;
        AskaEntryCode = GetAskaEntryCode(dialog);
        PrepareAskaFamily();
        WriteAskaExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, AskaItemType, HelpAskaExport);
        return 0;
    }
}

void RegisterAskaExportDialogs()
{
    AppRegisterDialogTemplates(AskaTemplates);
}
