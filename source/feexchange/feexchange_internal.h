// What the files of source/feexchange share among themselves: the
// registration of each file's dialog templates and the option fields of the
// export targets' parameter dialogs.
#pragma once

#include "feexchange/feexchange.h"

void RegisterFeUnitsDialog();
void RegisterFeExportDialogs();
void RegisterFeImportDialogs();
void RegisterAbaqusDialog();
void RegisterCardParamDialogs();
void RegisterAbaqusExportDialogs();
void RegisterAnsysKeyoptDialogs();
void RegisterLsDynaDialogs();
void RegisterAskaExportDialogs();
void RegisterIdeasExportDialogs();

// The controls of the export dialog frame FEXPORTNASTRANDLG.
namespace export_frame {
inline constexpr int ItemCaption = 381;
inline constexpr int SelectButton = 350;
inline constexpr int ItemList = 106;
inline constexpr int CardList = 224;
inline constexpr int ParametersButton = 353;
inline constexpr int UnitsButton = 155;
inline constexpr int PreviewButton = 394;
} // namespace export_frame

// The messages every export target handles alike (exportframe.cpp): Select,
// FE Units, Help with the target's topic, close and Cancel. 1 when `code` was
// one of them.
int ExportFrameMessage(kvDialog* dialog, int code, int type, int helpTopic);
// OK, Help, close and Cancel of a parameter dialog (cardparams.cpp): OK ends
// the dialog when `commit` stored everything, else it stays open.
int ParamDialogMessage(kvDialog* dialog, int code, int helpTopic, int (*commit)(kvDialog*));

// What the export targets share of the export dialog frame (exportframe.cpp):
// the plural caption of an item type ("" without one); the first export
// options item of the case, made when missing, as the current one; every
// undefined FE scale set to 1 (the temperature offset 0); the first listed
// item made current; and the checks before a preview or a write (the
// distributed environment and the applicability of the ply or laminate
// export), 0 when one failed after telling why.
const char* PluralCaption(int type);
Handle CurrentExportOptions();
void DefineFeScales(bool heatPower = true); // false: all but the heat-power scale
void MakeFirstSelectedCurrent(int type, const Array* handles);
int CheckExportApplies(kvDialog* dialog, int type);
// Lists the items preselected in the main window (CollectPreselectedItems,
// FillExportItemList) and makes the first current; with none the selection
// opens as soon as the dialog is up.
void ListPreselectedItems(kvDialog* dialog, int type);
// The export angle of a target (VRX_theta for the NASTRAN-style targets,
// VRX_orientation for the ANSYS family) copied into the ply or laminate angle
// of the case options and the first analysis angle, then CheckExportApplies.
int PrepareExport(kvDialog* dialog, int type, int angleVar = VRX_theta);

// An element kind of a target whose entry list holds element kinds (ABAQUS,
// ANSYS MAPDL): its text, code, output macro view type, the message when that
// macro is missing and its parameter dialog.
struct ExportEntry {
    const char* text;
    int code;
    int viewType;
    const char* missing;
    const char* paramDialog;
    DialogProc paramProc;
};
// The entries of a target, with the code of its one entry for plies (every
// other entry is for laminates).
struct ExportEntries {
    const ExportEntry* rows;
    int count;
    int plyCode;
    const ExportEntry* OfCode(int code) const;
    // The code of the entry selected in the list, -1 with none.
    int SelectedCode(kvDialog* dialog) const;
    // The first output macro of the view type of the entry of `code`; -1 for
    // no entry, or after the entry's message when the macro is missing.
    int Macro(kvDialog* dialog, int code) const;
    // Fills the frame for `itemType`: the caption, the entries of the item
    // type (the first selected), the options item, FE scales, the file name
    // of the target's slot, the preselected items and the window title. 0
    // when the case cannot hold export options.
    int InitDialog(kvDialog* dialog, int itemType, int slot, const char* title) const;
};

// One control of a parameter dialog bound to a variable of the current export
// options item; a row of kind -1 ends a table, a row with variable 0 is one
// the dialog does not have.
struct ParamEntry {
    int kind; // CT_EDIT, CT_CHECKBOX or CT_COMBOBOX
    int id;
    int var;
    bool required = false;             // an edit that must not be left blank
    QuantityCode quantity = QuantityCode(0); // 0: the variable's own
};
// Shows each variable: numbers in the display unit of the quantity, integers,
// check boxes, text-code combos filled with their texts; any combo selects the
// variable's row.
void ShowParamEntries(kvDialog* dialog, const ParamEntry* entries);
// Stores the entries in table order through the field readers: a check box 1
// or 0, a combo its row (-1 when empty), an integer or a number from its field
// (a blank number is undefined unless required). 0 at the first field refused
// (malformed, or blank where a value must be given), after its message with the
// focus on it; the entries before it stay stored.
int CommitParamDataMap(kvDialog* dialog, const ParamEntry* entries);

// ---- option tables of the parameter dialogs (ansyskeyopt.cpp) ----

// A text put into a control: the KEYOPT numbers beside the combos. A table
// ends with a row whose id is 0 or negative.
struct ControlText {
    int id;
    const char* text;
};
// One entry of a combo: all rows with the same control id, in table order, are
// that combo's entries; the variable holds the stored value of the chosen one.
// A table ends with a row whose id is 0 or negative.
struct OptionTable {
    int id;
    const char* text;
    int value;
    int var;
};
// One option of a parameter dialog with its default: kind KeyoptInt is an int,
// KeyoptPlain a number without unit conversion, any other kind the quantity of
// a number shown in its display unit (no default). The control is an edit, a
// combo (listed for its default only) or a check box. A table ends with a row
// whose variable is -1.
inline constexpr int KeyoptInt = 26;
inline constexpr int KeyoptPlain = 15;
enum KeyoptControl { KC_EDIT = 0, KC_COMBO = 1, KC_CHECK = 2 };
struct KeyoptFieldTable {
    int var;
    int intDefault;
    double doubleDefault;
    int kind;
    int id;
    int control;
};

void SetControlTexts(kvDialog* dialog, const ControlText* table);
// Appends each row's text to its combo, in table order.
void FillOptionCombos(kvDialog* dialog, const OptionTable* table);
// Selects in each combo the entry whose stored value equals the variable (none
// when no row matches).
void ShowOptionCombos(const OptionTable* table, kvDialog* dialog);
// Stores into each combo's variable the stored value of the chosen entry (the
// position itself past the rows, -1 with no choice).
void StoreOptionCombos(const OptionTable* table, kvDialog* dialog);
// Sets the int and plain rows to their defaults; the others keep their values.
void SetKeyoptFieldDefaults(const KeyoptFieldTable* table);
// The edits: ints with "%d", plain numbers with "%.3f" (empty when
// undefined), the others in the display unit of their quantity.
void ShowKeyoptFields(const KeyoptFieldTable* table, kvDialog* dialog);
// Reads the edits in table order through the field readers: an empty int is
// 0, an empty number undefined. 0 at the first malformed field, after its
// message naming the field; the fields before it stay stored.
int StoreKeyoptFields(kvDialog* dialog, const KeyoptFieldTable* table);
void ShowKeyoptChecks(const KeyoptFieldTable* table, kvDialog* dialog);
void StoreKeyoptChecks(kvDialog* dialog, const KeyoptFieldTable* table);

// The ANSYS element type codes: 4 SHELL91, 5 SHELL99, 6 SHELL131, 7 SHELL181,
// 8 SHELL181EXT, 9 SHELL281, 10 SOLID64, 11 SOLID46. Sets VRX_orientation to 0
// and the defaults of the code's KEYOPT table (7 and 8 share one), for 4 also
// the inverse Tsai-Wu choice; other codes set the orientation only.
void SetAnsysKeyoptDefaults(int code);
// VRX_an_fctsai: the chosen Tsai-Wu form while its check is set, else 0.
void UpdateAnsysTsaiWuChoice();
