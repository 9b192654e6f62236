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
// The export angle of the NASTRAN-style targets: VRX_theta copied into the
// ply or laminate angle of the case options and the first analysis angle,
// then CheckExportApplies.
int PrepareExport(kvDialog* dialog, int type);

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
