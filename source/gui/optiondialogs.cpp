// The options dialogs of the main window: option defaults (OPTIONDLG), display
// options of result windows (ROPTIONDLG), help options (HOPTIONDLG),
// application options (APPOPTIONDLG) and preferences (RESOURCEDLG). They work
// on the current options item (IT_GENERAL) and the settings of the run.
#include "gui/app.h"
#include "gui/gui.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Runs five modal dialogs through procedures that receive a message or control id as `code` and
// switch on it. MSG_INIT loads the controls from the current options item or the application
// settings, control events update either the options or a working state, and the closing codes
// finish the dialog through AppSetEndCode. Each dialog keeps its state in a namespace-level
// variable that MSG_INIT fills, so that message must come before the others. Where a control
// writes to the options at once, Cancel has to put the old value back; where changes stay in the
// working state, Cancel simply drops them. The display dialog can open the option defaults dialog
// on top of itself.
Handle Options()
{
    return GetCurrentItem(IT_GENERAL);
}

// Gives 0 when there is no options item, so callers see an unset switch or the first choice
// instead of having to test the handle.
int OptionInt(int var)
{
    Handle options = Options();
    return options ? GetItemIntVar(options, var) : 0;
}

// Without an options item the value is dropped silently.
void SetOptionInt(int var, int value)
{
    if (Handle options = Options())
        SetItemIntVar(var, value, options);
}

// The case takes the changed options with it when they are saved with it:
// mark it changed and refresh the main window.
void MarkCaseWhenOptionsSaved()
{
    if (OptionInt(VRG_SaveCaseOpt)) {
        MarkItemChanged(IT_CASE);
        AppPostRefresh();
    }
}

// ---- OPTIONDLG ----

constexpr int LoadUserId = 310;
// The ids of the three load and save buttons also serve as the dialog's end codes.
// DisplayDefaultsId has the number 530 as well, which does not clash because each procedure sees
// only its own dialog's controls.
constexpr int SaveUserId = 530;
constexpr int LoadSystemId = 434;
constexpr int SiId = 107;
constexpr int BritishId = 108;
// Shared by the option defaults and the application options dialog; both bind it to
// VRG_SaveCaseOpt.
constexpr int SaveWithCaseId = 206;

// The ids here are the codes OptionDlgProc switches on, so a changed id has to change in both
// places. Controls that are never addressed use -1.
const ControlTemplate OptionControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 198, 30, 0, "User defaults"},
    {CT_PUSHBUTTON, LoadUserId, "DLG_LOAD", 14, 14, 50, 14, 0, "Load"},
    {CT_PUSHBUTTON, SaveUserId, "DLG_SAVE", 70, 14, 50, 14, 0, "Save"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 38, 198, 30, 0, "System defaults"},
    {CT_RADIOBUTTON, SiId, "DLG_SI", 14, 50, 40, 10, 0, "SI"},
    {CT_RADIOBUTTON, BritishId, "DLG_BRITISH", 58, 50, 70, 10, 0, "British/U.S."},
    {CT_PUSHBUTTON, LoadSystemId, "DLG_LOADSYSTEM", 146, 48, 50, 14, 0, "Load"},
    {CT_CHECKBOX, SaveWithCaseId, "DLG_SAVEWITHCASE", 8, 74, 196, 10, 0, "Save current options with case file"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 108, 92, 46, 14, 0, "Help"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 158, 92, 46, 14, 0, "Close"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The options dialog's state while it is open (it runs modally, once at a
// time).
struct OptionDialogState {
    // Compared with the option when the dialog ends, to find out whether the switch moved.
    int savedWithCase = 0; // VRG_SaveCaseOpt at opening
    // 0 for SI, 1 for British/U.S.; it reaches the options only through loading a system defaults
    // file.
    int unitSystem = 0;    // the radio buttons' choice
};
OptionDialogState OptionState;

// Takes the unit system from the options again, which replaces a radio choice not yet loaded. It
// therefore runs at opening and after each load, when the file may have brought another system.
// Any nonzero value shows as British/U.S.
void ShowUnitSystem(kvDialog* dialog)
{
    OptionState.unitSystem = OptionInt(VRG_UnitSystem) == 0 ? 0 : 1;
    AppSetCheck(dialog, SiId, OptionState.unitSystem == 0);
    AppSetCheck(dialog, BritishId, OptionState.unitSystem != 0);
}

// Ends the option defaults dialog with `code`, marking the case changed when
// the save-with-case switch moved.
void EndOptionDialog(kvDialog* dialog, int code)
{
    // Only the net change counts: switching 0 to 1 and back to 0 leaves the case unmarked. A
    // loaded defaults file that changes the option counts like a click.
    if (OptionInt(VRG_SaveCaseOpt) != OptionState.savedWithCase) {
        MarkItemChanged(IT_CASE);
        AppPostRefresh();
    }
    AppSetEndCode(dialog, code);
}

// Saves the user defaults; a file that cannot be written is reported with its
// path and the reason, and the dialog stays open (the old file is kept).
void SaveUserDefaults(kvDialog* dialog)
{
    std::string error;
    if (WriteUserDefaultOptions(&error) == 0) {
        AppMessage(dialog, "The option defaults could not be saved in %s: %s",
                   UserDefaultOptionsPath().c_str(), error.c_str());
        return;
    }
    // Only a successful save closes the dialog, with the button's id as end code.
    EndOptionDialog(dialog, SaveUserId);
}

// ---- ROPTIONDLG ----

constexpr int LayerMarginId = 160;
// Its stored choice is VRG_ROF_Other, while LayerMarginId stands for VRG_ROF_Layer.
constexpr int OtherMarginId = 528;
constexpr int DisplayDefaultsId = 530;
// Passed as the value of MSG_INIT, it makes DisplayOptionDlgProc disable the Defaults button.
constexpr intptr_t FromMacroSelection = 394;

// Applies to chart heights and widths. The bar width has the looser limit below, since its
// built-in default of 4 would fail this one.
const DataMapLimit AtLeastTen = {1, 0, 10, INT_MAX - 1};
const DataMapLimit AtLeastOne = {1, 0, 1, INT_MAX - 1};

// Ties each check box and number field to its option variable. AppInitDataMap and AppDataMapOK
// both work from this table, so a new control needs a row here as well as one in DisplayControls
// with the same id. The two margin combo boxes are not in it and are handled by hand. The row with
// -1 ends the table.
const DataMapEntry DisplayMap[] = {
    {CT_CHECKBOX, 403, VRG_ROG_ObjMod, nullptr},      {CT_CHECKBOX, 404, VRG_ROG_Keywords, nullptr},
    {CT_CHECKBOX, 405, VRG_ROG_InData, nullptr},      {CT_CHECKBOX, 406, VRG_ROG_LayUp, nullptr},
    {CT_CHECKBOX, 407, VRG_ROH_Time, nullptr},        {CT_CHECKBOX, 408, VRG_ROH_CaseName, nullptr},
    {CT_CHECKBOX, 409, VRG_ROH_CaseTime, nullptr},    {CT_CHECKBOX, 410, VRG_ROH_CaseDir, nullptr},
    {CT_CHECKBOX, 411, VRG_ROH_CaseFile, nullptr},    {CT_CHECKBOX, 412, VRG_ROH_MacTitle, nullptr},
    {CT_CHECKBOX, 414, VRG_ROH_MacFile, nullptr},     {CT_EDIT, 415, VRG_ROI_Height, &AtLeastTen},
    {CT_EDIT, 416, VRG_ROI_Width, &AtLeastTen},       {CT_CHECKBOX, 417, VRG_ROI_Grid, nullptr},
    {CT_CHECKBOX, 418, VRG_ROI_ZeroScale, nullptr},   {CT_CHECKBOX, 419, VRG_ROI_Different, nullptr},
    {CT_EDIT, 420, VRG_ROA_Height, &AtLeastTen},      {CT_EDIT, 421, VRG_ROA_Width, &AtLeastTen},
    {CT_CHECKBOX, 422, VRG_ROA_Grid, nullptr},        {CT_CHECKBOX, 423, VRG_ROA_ZeroScale, nullptr},
    {CT_CHECKBOX, 424, VRG_ROA_PlyScale, nullptr},    {CT_CHECKBOX, 425, VRG_ROA_IgnoreCore, nullptr},
    {CT_CHECKBOX, 426, VRG_ROA_Code, nullptr},        {CT_EDIT, 427, VRG_ROB_Height, &AtLeastTen},
    {CT_EDIT, 428, VRG_ROB_BarWidth, &AtLeastOne},    {CT_CHECKBOX, 429, VRG_ROB_Grid, nullptr},
    {CT_CHECKBOX, 430, VRG_ROB_ZeroScale, nullptr},   {CT_CHECKBOX, 431, VRG_ROB_Numeric, nullptr},
    {-1, 0, 0, nullptr},
};

// The check box and edit ids must match those in DisplayMap. The combo boxes and the Defaults
// button are instead matched by the cases of DisplayOptionDlgProc.
const ControlTemplate DisplayControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 140, 62, 0, "General"},
    {CT_CHECKBOX, 403, "DLG_OBJMOD", 12, 14, 130, 10, 0, "Object modification times"},
    {CT_CHECKBOX, 404, "DLG_KEYWORDS", 12, 26, 130, 10, 0, "Keywords"},
    {CT_CHECKBOX, 405, "DLG_INDATA", 12, 38, 130, 10, 0, "Analysis input data"},
    {CT_CHECKBOX, 406, "DLG_LAYUP", 12, 50, 130, 10, 0, "Laminate lay-up"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 70, 140, 98, 0, "Header"},
    {CT_CHECKBOX, 407, "DLG_TIME", 12, 80, 130, 10, 0, "Current time"},
    {CT_CHECKBOX, 408, "DLG_CASENAME", 12, 92, 130, 10, 0, "Case name"},
    {CT_CHECKBOX, 409, "DLG_CASETIME", 12, 104, 130, 10, 0, "Case modification time"},
    {CT_CHECKBOX, 410, "DLG_CASEDIR", 12, 116, 130, 10, 0, "Case directory"},
    {CT_CHECKBOX, 411, "DLG_CASEFILE", 12, 128, 130, 10, 0, "Case file name"},
    {CT_CHECKBOX, 412, "DLG_MACTITLE", 12, 140, 130, 10, 0, "Macro title"},
    {CT_CHECKBOX, 414, "DLG_MACFILE", 12, 152, 130, 10, 0, "Macro file name"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 152, 4, 140, 74, 0, "Line charts"},
    {CT_LABEL, -1, "IDC_STATIC", 158, 15, 40, 8, 0, "Height:"},
    {CT_EDIT, 415, "DLG_LINEHEIGHT", 200, 13, 30, 12, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 158, 29, 40, 8, 0, "Width:"},
    {CT_EDIT, 416, "DLG_LINEWIDTH", 200, 27, 30, 12, 0, nullptr},
    {CT_CHECKBOX, 417, "DLG_LINEGRID", 158, 42, 130, 10, 0, "Grid"},
    {CT_CHECKBOX, 418, "DLG_LINEZERO", 158, 53, 130, 10, 0, "Scale from zero"},
    {CT_CHECKBOX, 419, "DLG_LINEDIFF", 158, 64, 130, 10, 0, "Differentiate"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 152, 82, 140, 96, 0, "Layer charts"},
    {CT_LABEL, -1, "IDC_STATIC", 158, 93, 40, 8, 0, "Max height:"},
    {CT_EDIT, 420, "DLG_LAYERHEIGHT", 200, 91, 30, 12, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 158, 107, 40, 8, 0, "Width:"},
    {CT_EDIT, 421, "DLG_LAYERWIDTH", 200, 105, 30, 12, 0, nullptr},
    {CT_CHECKBOX, 422, "DLG_LAYERGRID", 158, 120, 130, 10, 0, "Grid"},
    {CT_CHECKBOX, 423, "DLG_LAYERZERO", 158, 131, 130, 10, 0, "Scale from zero"},
    {CT_CHECKBOX, 424, "DLG_PLYSCALE", 158, 142, 130, 10, 0, "Scale by layer thickness"},
    {CT_CHECKBOX, 425, "DLG_IGNORECORE", 158, 153, 130, 10, 0, "Ignore core thickness"},
    {CT_CHECKBOX, 426, "DLG_PLYCODE", 158, 164, 130, 10, 0, "Ply code and angle in chart"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 298, 4, 140, 74, 0, "Bar charts"},
    {CT_LABEL, -1, "IDC_STATIC", 304, 15, 40, 8, 0, "Height:"},
    {CT_EDIT, 427, "DLG_BARHEIGHT", 346, 13, 30, 12, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 304, 29, 40, 8, 0, "Bar width:"},
    {CT_EDIT, 428, "DLG_BARWIDTH", 346, 27, 30, 12, 0, nullptr},
    {CT_CHECKBOX, 429, "DLG_BARGRID", 304, 42, 130, 10, 0, "Grid"},
    {CT_CHECKBOX, 430, "DLG_BARZERO", 304, 53, 130, 10, 0, "Scale from zero"},
    {CT_CHECKBOX, 431, "DLG_BARNUMERIC", 304, 64, 130, 10, 0, "Numeric data"},
    {CT_GROUPBOX, -1, "IDC_STATIC", 298, 82, 140, 50, 0, "Failure margins"},
    {CT_LABEL, -1, "IDC_STATIC", 304, 95, 70, 8, 0, "Layer charts:"},
    {CT_COMBOBOX, LayerMarginId, "DLG_LAYERMARGIN", 376, 93, 56, 40, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 304, 113, 70, 8, 0, "Other results:"},
    {CT_COMBOBOX, OtherMarginId, "DLG_OTHERMARGIN", 376, 111, 56, 40, 0, nullptr},
    {CT_PUSHBUTTON, DisplayDefaultsId, "DLG_DEFAULTS", 6, 184, 56, 14, 0, "Defaults..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 294, 184, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 344, 184, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 394, 184, 44, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The position in this list is the number stored in the options: 0 is MoS, 1 is RF, 2 is 1/RF. The
// built-in defaults of 2 for layer charts and 0 for other results thus show as 1/RF and MoS.
// Reordering the list would change the meaning of options already saved.
const char* const MarginKinds[] = {"MoS", "RF", "1/RF"};

// The failure-margin kinds at opening, put back by Cancel.
struct DisplayDialogState {
    // The margins need this copy because picking from a combo box writes to the options
    // immediately.
    int layerMargin = 0;
    int otherMargin = 0;
};
DisplayDialogState DisplayState;

// `var` names the option whose stored index is selected once the list has been filled.
void FillMarginCombo(kvDialog* dialog, int id, int var)
{
    kvWidget* combo = AppGetControl(dialog, id);
    // MSG_INIT is handled a second time after defaults were loaded; without clearing, the three
    // kinds would then be listed twice.
    AppCombo_Clear(combo);
    for (const char* kind : MarginKinds)
        AppCombo_Insert(kind, combo, -1);
    AppCombo_SetIndex(combo, OptionInt(var));
}

// ---- HOPTIONDLG ----

constexpr int UsingId = 190;
constexpr int DesigningId = 193;

// The two radio buttons stand for the values 0 and 1 of VRG_DesignHelp.
const ControlTemplate HelpOptionControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 150, 40, 0, "Default help category"},
    {CT_RADIOBUTTON, UsingId, "DLG_USING", 14, 16, 136, 10, 0, "Using Korvan"},
    {CT_RADIOBUTTON, DesigningId, "DLG_DESIGNING", 14, 28, 136, 10, 0, "Designing with Korvan"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 6, 52, 46, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 58, 52, 46, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 110, 52, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The pending choice: 0 for UsingId, 1 for DesigningId. It is stored in the options only by OK, so
// Cancel has nothing to undo.
int HelpChoice = 0;

// Sets both buttons from HelpChoice, so exactly one of them is checked.
void ShowHelpChoice(kvDialog* dialog)
{
    AppSetCheck(dialog, UsingId, HelpChoice == 0);
    AppSetCheck(dialog, DesigningId, HelpChoice != 0);
}

// ---- APPOPTIONDLG ----

constexpr int AutosaveId = 525;

// Has the same save-with-case check box as the option defaults dialog, but with a Cancel button
// that takes the change back.
const ControlTemplate AppOptionControls[] = {
    {CT_CHECKBOX, SaveWithCaseId, "DLG_SAVEWITHCASE", 8, 8, 180, 10, 0, "Save current options with case file"},
    {CT_LABEL, -1, "IDC_STATIC", 8, 26, 110, 8, 0, "Autosave interval (minutes):"},
    {CT_EDIT, AutosaveId, "DLG_AUTOSAVE", 122, 24, 40, 12, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 42, 46, 46, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 94, 46, 46, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 146, 46, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The switch and the interval at opening, put back by Cancel.
struct AppOptionState {
    // Needed because a click on the check box changes VRG_SaveCaseOpt at once.
    int savedWithCase = 0;
    // Needed because leaving the field already stores a valid interval.
    int autosave = 0;
};
AppOptionState AppState;

// The autosave interval typed into the field: a whole number of minutes of 1 or
// more, the whole text read. Anything else is nothing, after the field message
// when `report` says so.
std::optional<int> ReadAutosave(kvDialog* dialog, FieldReport report)
{
    // Held in a local string because `start` and `end` point into it and the message quotes it.
    const std::string text = AppEdit_GetText(AppGetControl(dialog, AutosaveId));
    const char* start = text.c_str();
    // Leading spaces are skipped here so that `end == start` below still means that no digit was
    // found, even for a field of blanks.
    while (*start == ' ')
        ++start;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good number look bad.
    errno = 0;
    const long minutes = std::strtol(start, &end, 10);
    // Trailing blanks are allowed: " 5 " gives 5. In "5 min" the scan stops at the m, and in "5.5"
    // at the point, so both fail the end-of-text test.
    while (end && *end == ' ')
        ++end;
    // The INT_MAX test matters where long is wider than int; there 3000000000 converts without an
    // error but would not fit the option. "0" and "-5" fail the lower bound.
    if (end != start && *end == '\0' && errno == 0 && minutes >= 1 && minutes <= INT_MAX)
        return static_cast<int>(minutes);
    // Silent is for the moment the field loses focus, Report for OK, where the user must learn why
    // the dialog stays open.
    if (report == FieldReport::Report) {
        const std::string message = "'" + text + "' is not a whole number of minutes of 1 or more";
        DlgReportField(dialog, AutosaveId, message.c_str());
    }
    return std::nullopt;
}

// ---- RESOURCEDLG ----

constexpr int ApplicationFontLabelId = 1209;
constexpr int ResultFontLabelId = 1202;
constexpr int FixedFontLabelId = 1203;
// The three button ids lead to ChangeFont, each paired with the label id and working copy of the
// same font.
constexpr int ChangeApplicationFontId = 1206;
constexpr int ChangeResultFontId = 1207;
constexpr int ChangeFixedFontId = 1208;

// The edit ids of the folder fields are repeated as plain numbers in PreferencesDlgProc and have
// to agree with it. The font labels carry real ids, unlike the other labels, because ShowFontLabel
// restyles them.
const ControlTemplate PreferencesControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 300, 112, 0, "Folders"},
    {CT_LABEL, -1, "IDC_STATIC", 12, 17, 86, 8, 0, "User case directory:"},
    {CT_EDIT, 1205, "DLG_USERCASEDIR", 100, 14, 200, 14, CS_MULTI, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 12, 33, 86, 8, 0, "Company case directory:"},
    {CT_EDIT, 1219, "DLG_COMPANYCASEDIR", 100, 30, 200, 14, CS_MULTI, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 12, 49, 86, 8, 0, "Macro path:"},
    {CT_EDIT, 1215, "DLG_MACROPATH", 100, 46, 200, 14, CS_MULTI, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 12, 65, 86, 8, 0, "Python path:"},
    {CT_EDIT, 1499, "DLG_PYTHONPATH", 100, 62, 200, 14, CS_MULTI, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 12, 81, 86, 8, 0, "Clips path:"},
    {CT_EDIT, 1214, "DLG_CLIPSPATH", 100, 78, 200, 14, CS_MULTI, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 12, 97, 86, 8, 0, "Temp directory:"},
    {CT_EDIT, 1435, "DLG_TEMPDIR", 100, 94, 200, 14, CS_MULTI, nullptr},
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 120, 300, 62, 0, "Fonts"},
    {CT_LABEL, ApplicationFontLabelId, "DLG_APPFONT", 12, 134, 220, 10, 0, "Application font"},
    {CT_PUSHBUTTON, ChangeApplicationFontId, "DLG_CHANGEAPPFONT", 246, 132, 54, 14, 0, "Change..."},
    {CT_LABEL, ResultFontLabelId, "DLG_RESULTFONT", 12, 149, 220, 10, 0, "Result font"},
    {CT_PUSHBUTTON, ChangeResultFontId, "DLG_CHANGERESULTFONT", 246, 147, 54, 14, 0, "Change..."},
    {CT_LABEL, FixedFontLabelId, "DLG_FIXEDFONT", 12, 164, 220, 10, 0, "Fixed result font"},
    {CT_PUSHBUTTON, ChangeFixedFontId, "DLG_CHANGEFIXEDFONT", 246, 162, 54, 14, 0, "Change..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 156, 188, 46, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 208, 188, 46, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 260, 188, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The working copies of the three fonts while the preferences are open.
struct PreferencesState {
    FontSettingCopy application;
    FontSettingCopy result;
    FontSettingCopy fixed;
};
// Filled at MSG_INIT and applied only by OK; until then the fonts in use do not change.
PreferencesState Preferences;

// For values the dialog shows but does not let the user edit, such as the folders.
void SetReadOnlyField(kvDialog* dialog, int id, const std::string& text)
{
    kvWidget* edit = AppGetControl(dialog, id);
    AppEdit_SetText(text.c_str(), edit);
    AppEdit_SetReadOnly(edit);
}

// Draws the font's label in its family; an empty family (the toolkit's own
// font) leaves the label as it is.
void ShowFontLabel(kvDialog* dialog, int id, const FontSettingCopy& font)
{
    if (!font.family.empty())
        AppSetWidgetFont(AppGetControl(dialog, id), font.family.c_str());
}

// Asks for a new font on the working copy; the label follows an accepted one.
void ChangeFont(kvDialog* dialog, int labelId, FontSettingCopy& font, bool withSize)
{
    // The font dialog works on local copies, so when it is cancelled the working copy and the
    // label stay as they were.
    int size = font.pointSize;
    std::string family = font.family;
    // A null size pointer is passed for a font whose size is not chosen here, which is the case
    // for the fixed font.
    if (!AppFontDialog(withSize ? &size : nullptr, family))
        return;
    font.family = family;
    if (withSize)
        font.pointSize = size;
    ShowFontLabel(dialog, labelId, font);
}

// Dialogs are found by the name in the first column, as when the display options run "OPTIONDLG".
// The null row ends the table.
const DialogTemplate OptionTemplates[] = {
    {"OPTIONDLG", "Option defaults for all categories", OptionControls, 0},
    {"ROPTIONDLG", "Display options", DisplayControls, 0},
    {"HOPTIONDLG", "Help options", HelpOptionControls, 0},
    {"APPOPTIONDLG", "Application options", AppOptionControls, 0},
    {"RESOURCEDLG", "Preferences", PreferencesControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

// Has to run before one of these dialogs is opened by name.
void RegisterOptionDialogTemplates()
{
    AppRegisterDialogTemplates(OptionTemplates);
}

// Options changed here take effect at once and are not undone on closing, since the dialog has no
// Cancel button. Loading and a successful save end the dialog.
int OptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    (void)value;
    switch (code) {
    case MSG_INIT:
        OptionState.savedWithCase = OptionInt(VRG_SaveCaseOpt);
        ShowUnitSystem(dialog);
        // Flag 0 only tests for a readable user defaults file; without one the Load button is
        // disabled.
        DlgEnable(dialog, LoadUserId, ReadUserDefaultOptions(0));
        // Handles an options item whose units table has no entries yet.
        if (Handle options = Options(); options && GetItemTblCount(VRG_Units, options) == 0)
            CommitUnitSettings();
        AppSetCheck(dialog, SaveWithCaseId, OptionState.savedWithCase != 0);
        break;
    case SiId:
    case BritishId:
        // Only remembers the choice. The options keep their unit system until the system defaults
        // are loaded.
        OptionState.unitSystem = code == SiId ? 0 : 1;
        break;
    case SaveWithCaseId:
        SetOptionInt(VRG_SaveCaseOpt, DlgIsChecked(dialog, SaveWithCaseId));
        break;
    case LoadUserId:
        // The radio buttons are refreshed whatever the result, because the options are reset even
        // if reading then fails.
        ReadUserDefaultOptions(1);
        ShowUnitSystem(dialog);
        EndOptionDialog(dialog, LoadUserId);
        break;
    case LoadSystemId:
        // Must come before ShowUnitSystem, which overwrites the radio choice. With British/U.S.
        // picked, 1 is passed and system_defaults_br.opt is read.
        ReadSystemDefaultOptions(OptionState.unitSystem);
        ShowUnitSystem(dialog);
        EndOptionDialog(dialog, LoadSystemId);
        break;
    case SaveUserId:
        // Does not end the dialog here: SaveUserDefaults decides that by whether the file was
        // written.
        SaveUserDefaults(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL: // Escape: the dialog has only Close, which it is like
    case DLG_OK:
        EndOptionDialog(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_OPTIONS);
        break;
    default:
        break;
    }
    return 0;
}

// Check boxes and number fields go through DisplayMap, while the margin combo boxes write to the
// options directly. MSG_INIT can arrive more than once while the dialog is open, so its steps must
// be repeatable.
int DisplayOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        if (value == FromMacroSelection)
            DlgEnable(dialog, DisplayDefaultsId, 0);
        AppInitDataMap(dialog, DisplayMap);
        FillMarginCombo(dialog, LayerMarginId, VRG_ROF_Layer);
        FillMarginCombo(dialog, OtherMarginId, VRG_ROF_Other);
        // Taken again on each MSG_INIT, so after defaults were loaded, closing goes back to the
        // loaded margins and not to the first ones.
        DisplayState = {OptionInt(VRG_ROF_Layer), OptionInt(VRG_ROF_Other)};
        break;
    case LayerMarginId:
    case OtherMarginId:
        // Other combo box events are ignored; a picked kind is stored immediately by its list
        // index.
        if (value == EV_COMBO_PICKED)
            SetOptionInt(code == LayerMarginId ? VRG_ROF_Layer : VRG_ROF_Other, DlgGetComboIndex(dialog, code));
        break;
    case DLG_OK:
        // A field that fails its limit keeps the dialog open, and neither the case nor the options
        // for new cases are touched.
        if (!AppDataMapOK(dialog, DisplayMap))
            break;
        AppSetEndCode(dialog, DLG_OK);
        MarkCaseWhenOptionsSaved();
        // New cases will start from the options as they stand now, so this has to follow
        // AppDataMapOK.
        KeepNewCaseOptions();
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Only the margins are put back here, being the controls that write on each pick.
        SetOptionInt(VRG_ROF_Layer, DisplayState.layerMargin);
        SetOptionInt(VRG_ROF_Other, DisplayState.otherMargin);
        AppSetEndCode(dialog, code);
        break;
    case DisplayDefaultsId:
        // The fields are checked first, so the option defaults do not open over an invalid entry.
        // An end code of 0 skips the refresh below.
        if (AppDataMapOK(dialog, DisplayMap) && AppRunDialog(dialog, "OPTIONDLG", OptionDlgProc, 0) != 0) {
            // Loaded defaults replace far more than the two margins in DisplayState, so cancelling
            // is no longer offered.
            DlgEnable(dialog, DLG_CANCEL, 0);
            // Fills the controls again from the options. The value 0 differs from
            // FromMacroSelection, so the Defaults button stays enabled.
            AppPostMessage(dialog, MSG_INIT, 0);
        }
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_RESULTOPTIONS);
        break;
    default:
        break;
    }
    return 0;
}

// Works on HelpChoice alone until OK, which stores it and marks the case changed if options are
// saved with it.
int HelpOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    (void)value;
    switch (code) {
    case MSG_INIT:
        // Any nonzero option value becomes 1, the number that OK writes back.
        HelpChoice = OptionInt(VRG_DesignHelp) == 0 ? 0 : 1;
        ShowHelpChoice(dialog);
        break;
    case UsingId:
    case DesigningId:
        HelpChoice = code == UsingId ? 0 : 1;
        ShowHelpChoice(dialog);
        break;
    case DLG_OK:
        SetOptionInt(VRG_DesignHelp, HelpChoice);
        AppSetEndCode(dialog, DLG_OK);
        MarkCaseWhenOptionsSaved();
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_HELPOPTIONS);
        break;
    default:
        break;
    }
    return 0;
}

// Both controls can change the options before OK is pressed, which is why the opening values are
// kept. If the interval is 5 at opening and 10 is typed and the field left, the option holds 10
// until Cancel restores 5.
int AppOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        AppState = {OptionInt(VRG_SaveCaseOpt), OptionInt(VRG_AO_Autosave)};
        AppSetCheck(dialog, SaveWithCaseId, AppState.savedWithCase != 0);
        DlgSetEditInt(dialog, AutosaveId, AppState.autosave);
        break;
    case SaveWithCaseId:
        SetOptionInt(VRG_SaveCaseOpt, DlgIsChecked(dialog, SaveWithCaseId));
        break;
    case AutosaveId:
        // An invalid entry is passed over without a message when the field is left, and the option
        // keeps its last valid interval.
        if (value == EV_EDIT_FOCUS_OUT)
            if (std::optional<int> minutes = ReadAutosave(dialog, FieldReport::Silent))
                SetOptionInt(VRG_AO_Autosave, *minutes);
        break;
    case DLG_OK: {
        // Reads the field again, since an invalid text was ignored silently before. Here it is
        // reported and the dialog stays open with nothing stored.
        std::optional<int> minutes = ReadAutosave(dialog, FieldReport::Report);
        if (!minutes)
            break;
        SetOptionInt(VRG_AO_Autosave, *minutes);
        SetOptionInt(VRG_SaveCaseOpt, DlgIsChecked(dialog, SaveWithCaseId));
        AppSetEndCode(dialog, DLG_OK);
        break;
    }
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Undoes what the check box and the focus-out event may already have stored.
        SetOptionInt(VRG_SaveCaseOpt, AppState.savedWithCase);
        SetOptionInt(VRG_AO_Autosave, AppState.autosave);
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_APPOPTIONS);
        break;
    default:
        break;
    }
    return 0;
}

// Shows the folders for reading only and lets the three fonts be changed on working copies, which
// OK hands to SetFontSetting.
int PreferencesDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    (void)value;
    switch (code) {
    case MSG_INIT: {
        SetReadOnlyField(dialog, 1205, AppSettings.UserCaseDir);
        SetReadOnlyField(dialog, 1219, AppSettings.CompanyCaseDir);
        // Pairs each field id with the name of the resource it shows; a resource without a value
        // leaves its field blank.
        const std::pair<int, const char*> lists[] = {
            {1215, "MacroPath"}, {1499, "PythonPath"}, {1214, "ClipsPath"}, {1435, "TempPath"}};
        for (const auto& [id, resource] : lists)
            SetReadOnlyField(dialog, id, AppGetResource(resource, -1).value_or(""));
        // Fresh copies at each opening also discard whatever an earlier cancelled session left
        // behind.
        Preferences = {AppGetApplicationFontSetting(), AppGetResultFontSetting(), AppGetFixedFontSetting()};
        ShowFontLabel(dialog, ApplicationFontLabelId, Preferences.application);
        ShowFontLabel(dialog, ResultFontLabelId, Preferences.result);
        ShowFontLabel(dialog, FixedFontLabelId, Preferences.fixed);
        break;
    }
    case ChangeApplicationFontId:
        ChangeFont(dialog, ApplicationFontLabelId, Preferences.application, true);
        break;
    case ChangeResultFontId:
        ChangeFont(dialog, ResultFontLabelId, Preferences.result, true);
        break;
    case ChangeFixedFontId:
        // The fixed font is chosen by family alone, so its size is neither asked for nor changed.
        ChangeFont(dialog, FixedFontLabelId, Preferences.fixed, false);
        break;
    case DLG_OK:
        // The number in the middle tells SetFontSetting which font is meant: 1 application, 2
        // result, 3 fixed. The fixed font passes 0 as its size because none is chosen here.
        SetFontSetting(Preferences.application.family, 1, Preferences.application.pointSize);
        SetFontSetting(Preferences.result.family, 2, Preferences.result.pointSize);
        SetFontSetting(Preferences.fixed.family, 3, 0);
        AppSetEndCode(dialog, DLG_OK);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Nothing needs restoring, as the changes exist only in Preferences.
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_PREFERENCES);
        break;
    default:
        break;
    }
    return 0;
}
