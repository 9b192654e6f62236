// FE export and import: what the rest of the program calls of the exchange with
// outside FE programs and with the Ondravelix pre/post-processing family.
//
// This is the public header of source/feexchange.
#pragma once

#include "gui/app.h"
#include "store/store.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The options of an Ondravelix CSV import that its caller sets.
struct OndravelixImportOptions {
    char fieldSeparator = ',';
    bool usePliesOfCase = false;     // take plies already in the case
    bool useLaminatesOfCase = false; // take laminates already in the case
};
extern OndravelixImportOptions OndravelixImport;

// Imports the Ondravelix CSV result or model file at `path` into the current FE
// import item with the options of OndravelixImport; `mode` 1 is the import
// named on the command line. Failures are reported with "Ondravelix import
// failed".
// provisional: the CSV reader comes with the FE import; until then every import
// reports the failure and leaves the FE import item empty.
void ImportOndravelixCsvFile(const char* path, int mode);

// The FE post-processing run of the current FE import (analysis run kind 1):
// for an Ondravelix CSV import the per-data-point layer results, the CSV
// post-processing and the result exchange files; for any other import the FE
// post-processing. Returns 1 when complete.
// provisional: the post-processing is not built yet; returns 0 without
// computing.
int RunFePostProcessing();
// Orders the data points of the current FE import by a column (0 E, 1 N, 2 RF,
// 3 f1, 4 f2, 5 f3, 6 m1, 7 m2, 8 m3, 9 q1, 10 q2, 11 L, 12 I) or sets the
// direction of that order (13 ascending, 14 descending).
// provisional: the data points of an FE import come with the FE import; until
// then nothing is reordered.
void SortFeImportDataPoints(int code);

// Resets the post-processing results of the FE import: every data point's
// VRIM_RF, VRIM_RF_c and VRIM_RF_v become undefined and its failure-mode and
// critical-layer texts (VRIM_FailureMode, VRIM_CritLayers) "-". Nothing for a
// null item or one that is not an FE import.
void ResetFeImportResults(Handle feImport);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// provisional: the import dialogs of the product-family CSV, ANSYS ACP and
// pressure vessel files and the FE import object dialog are not built yet;
// each name stands for CommandNotAvailableDlgProc, which says at message 4
// that the dialog is not available in this version and closes it.
inline constexpr DialogProc AnsysAcpImportDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc PressureVesselDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OndravelixCsvImportDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeImportSpecDlgProc = CommandNotAvailableDlgProc;

// ---------------------------------------------------------------------------
// FE unit system (feunitsdlg.cpp)
// ---------------------------------------------------------------------------

// The FE scale variable `var` (VRG_fescale_*) of the current options item; an
// undefined or zero value, or no options item, counts as 1, for
// VRG_fescale_Toffset as 0. Every FE reader and dialog reads scales through it.
double GetFeScale(int var);

// Stores the five scales in the current options item together with the
// derived VRG_fescale_mass = length / force and VRG_fescale_modulus =
// force / length^2, and returns the mass scale. Nothing is stored without an
// options item (the mass scale is still returned).
double SetFeUnitScales(double length, double force, double tScale, double tOffset, double heatPower);

// The name of the first FE mass unit whose factor (kilograms per unit) lies
// within 1e-8 of `factor`, or null when none does.
const char* GetUnitNameByFactor(double factor);

// "W" for a length scale of metres or millimetres with kelvin or degrees
// Celsius, "BTU/s" for inches with degrees Fahrenheit or Rankine, "?" for
// anything else.
const char* GetHeatPowerUnitName(double lengthScale, double tOffset);

// The procedure of FEXPORTUNITS: length, force and temperature units chosen
// from their lists set the case's FE scales at once; Cancel restores them.
int FeUnitsDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// FE export (outputmacro.cpp, exportframe.cpp)
// ---------------------------------------------------------------------------

// The file names the export targets offer, one slot per target (0 NASTRAN),
// kept for the program run; and the folder the export files go to.
inline constexpr int ExportFileNameSlotCount = 13;
extern std::string ExportFileNameSlots[ExportFileNameSlotCount];
extern std::string ExportFolder;

// The path of slot `slot`'s file: the slot name itself when it is absolute
// (or starts with a drive letter and ':'), else ExportFolder (the current
// folder while it is empty), the directory separator and the name.
std::string ExportFilePath(int slot);

// Runs the output macro of registry entry `macroIndex` and writes its page
// text into the file of slot `slot` through the safe writer; a line end inside
// a text of the page is written as a blank, so that no text (an item name)
// starts a line of its own. Afterwards VRX_FileName of the current export
// options item holds the slot's name (the macro saw the value before). Failures are told through AppMessage with
// `parent`: "Error running macro" (index -1 or no page; nothing written) and
// "%s: %s" with the path and the system's error text (the old file unchanged).
void WriteOutputMacroFile(int macroIndex, int slot, void* parent);

// Refills the selection list of `type` (IT_PLY: AnalysisSelection.plies,
// else .laminates) with the items preselected in the main window and returns
// it (never null).
const Array* CollectPreselectedItems(int type);

// Lists the names of the items of `handles` in list box 106 of the dialog;
// returns the number of rows.
int FillExportItemList(kvDialog* dialog, int type, const Array* handles);

// The item selection of an export dialog: the selection dialog on the
// selection list of `type`; an empty choice confirmed with OK says so and
// posts `messageId` to the dialog again, so the selection reopens.
void SelectExportItems(int type, kvDialog* dialog, int messageId);

// The procedure of FEXPORTNASTRANDLG for the NASTRAN target (message 4 takes
// IT_PLY or IT_LAMINATE).
int FeExportNastranDlgProc(kvDialog* dialog, int code, intptr_t value);

// The card parameter dialogs of the NASTRAN-style targets (cardparams.cpp):
// FEPCOMPDLG (user value 0 NASTRAN PCOMP, 1 NASTRAN MAT, 2 Draventis PCOMP,
// 3 Draventis MAT; the MAT modes leave damping, material id and stress
// allowables editable), FEPCOMPGDLG, FEPCOMPPDLG, FEPSHELLDLG and FEPSOLIDDLG
// (user value 0 NASTRAN, else Draventis). OK stores the fields into the current
// export options item and closes; a refused field keeps the dialog open.
int FePcompDlgProc(kvDialog* dialog, int code, intptr_t value);
int FePcompgDlgProc(kvDialog* dialog, int code, intptr_t value);
int FePcomppDlgProc(kvDialog* dialog, int code, intptr_t value);
int FePshellDlgProc(kvDialog* dialog, int code, intptr_t value);
int FePsolidDlgProc(kvDialog* dialog, int code, intptr_t value);
// OK of FEPCOMPDLG for NASTRAN: failure theory and allowables, the check
// boxes, property and material ids, then the numbers (orientation required).
int CommitNastranPcompParams(kvDialog* dialog);

// The Draventis target (draventis.cpp) on FEXPORTNASTRANDLG (message 4 takes
// IT_PLY or IT_LAMINATE): Bulk Data cards written into slot 11 by the first
// output macro of the card's view type under the menu slot of the exported
// item type; its defaults of the shared card options come once per options
// item, and again after the NASTRAN target applied its own.
int FeExportDraventisDlgProc(kvDialog* dialog, int code, intptr_t value);

// The ABAQUS target (abaqusexport.cpp) on FEXPORTNASTRANDLG (message 4 takes
// IT_PLY or IT_LAMINATE): laminates as layered shells, layered solids or
// extended layered shells, plies as solid elements, written into slot 4.
// Switching to another element kind brings that kind's defaults before its
// parameters, preview or file; the kind prepared last is kept for the program
// run.
int FeExportAbaqusDlgProc(kvDialog* dialog, int code, intptr_t value);
// The parameter dialogs ABAQUSLAYEREDSHELL, ABAQUSLAYEREDSOLID and
// ABAQUSSOLIDELEMENT: element set id, integration points, material id,
// stacking direction and failure limits of the export options.
int AbaqusLayeredShellDlgProc(kvDialog* dialog, int code, intptr_t value);
int AbaqusLayeredSolidDlgProc(kvDialog* dialog, int code, intptr_t value);
int AbaqusSolidElementDlgProc(kvDialog* dialog, int code, intptr_t value);

// The export targets without card parameters (textexports.cpp), on
// FEXPORTNASTRANDLG with its Parameters button hidden or disabled (message 4
// takes IT_PLY or IT_LAMINATE): ANSYS Composite PrepPost (.py, slot 8; plies,
// or laminates as "Sub Laminate" or "Stackup"), Ravelinx (.py of plies, slot 8
// too) and Ansys Workbench/ACP (.xml of plies, slot 9), which reset the export
// orientation VRX_orientation to 0 once per options item (VRX_an_defaults,
// shared with the ANSYS MAPDL target) and whenever their entry differs from
// the one each prepared last in the program run; RadTherm (.csv, slot 12; it
// defines the heat-power scale too), MSC.Laminate Modeler (.txt, slot 5; its
// macro under the menu slot of the item type) and NISA (.neu, slot 6;
// "MATERIAL" of plies, "NKTP32" or "NKTP33" of laminates). The export angle
// goes into the case before a preview or write: RadTherm and the ANSYS family
// also into the first analysis angle, NISA into the case only, MSC.Laminate
// Modeler nowhere. Names in the .py files are Python string literals and in
// the .xml file escaped character data.
int FeExportAcpDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportRavelinxDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportWorkbenchDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportRadthermDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportLaminateModelerDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportNisaDlgProc(kvDialog* dialog, int code, intptr_t value);
// Forgets the entry each ANSYS-family dialog prepared last, as at program
// start.
void ResetTextExportState();
// The ANSYS MAPDL target (ansysexport.cpp) on FEXPORTNASTRANDLG (message 4
// takes IT_PLY or IT_LAMINATE): element type, real constant and material
// commands of the ANSYS element types written into slot 2 by the first output
// macro of the type's view type. A new options item gets the defaults of the
// selected type; another type brings its defaults before its parameters,
// preview or file, the type prepared last being kept for the program run.
int FeExportAnsysDlgProc(kvDialog* dialog, int code, intptr_t value);
// The KEYOPT parameter dialogs (ansyskeyopt.cpp) ANSYSSHELL91, ANSYSSHELL99,
// ANSYSSHELL131, ANSYSSHELL181 (also SHELL181EXT), ANSYSSHELL281,
// ANSYSSOLID64 and ANSYSSOLID46: ids, orientation, failure criteria and the
// element's KEYOPT settings of the current export options item. OK stores
// them (a malformed number keeps the dialog open); Cancel changes nothing.
int AnsysShell91DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysShell99DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysShell131DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysShell181DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysShell281DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysSolid64DlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysSolid46DlgProc(kvDialog* dialog, int code, intptr_t value);

// The LS-DYNA target (lsdynaexport.cpp) on FEXPORTNASTRANDLG: the selected
// laminates as composite parts ("PART_COMP") written into slot 7; the user
// value is ignored. The part defaults come while VRX_orientation of the export
// options is undefined. Preview and OK first delete the current laminate's
// results and make the orientation the laminate angle; the preview runs no
// applicability check.
int FeExportLsDynaDlgProc(kvDialog* dialog, int code, intptr_t value);
// LSDYNADLG: part and material ids, hourglass id, orientation and the combos
// of the part and material options; every field must be given.
int LsDynaParamsDlgProc(kvDialog* dialog, int code, intptr_t value);
// The ASKA target (aska.cpp) on FEXPORTNASTRANDLG (message 4 takes IT_PLY or
// IT_LAMINATE): the solid family for plies, the shell, layered and sandwich
// families for laminates, written into slot 3 by the first output macro of
// the family's view type; a missing macro is told as "No output macro for
// ASKA <family>". Switching to another family brings that family's defaults
// (element type, id numbers, orientation); the family prepared last is kept
// for the program run. VRX_orientation is the angle of the exported items.
int FeExportAskaDlgProc(kvDialog* dialog, int code, intptr_t value);
// The family parameter dialogs ASKASHELLDLG, ASKALAYEREDDLG, ASKASANDWICHDLG
// and ASKASOLIDDLG: OK stores the id numbers, the orientation and the element
// type; an empty field keeps its value, a malformed one keeps the dialog open.
int AskaShellDlgProc(kvDialog* dialog, int code, intptr_t value);
int AskaLayeredDlgProc(kvDialog* dialog, int code, intptr_t value);
int AskaSandwichDlgProc(kvDialog* dialog, int code, intptr_t value);
int AskaSolidDlgProc(kvDialog* dialog, int code, intptr_t value);

// The I-DEAS target (ideas.cpp) on FEXPORTNASTRANDLG (message 4 takes IT_PLY
// or IT_LAMINATE): universal-file datasets of the plies or laminates written
// into slot 1; the item type fixes the macro and the parameter dialog. The
// defaults of an item type come again when Parameters or OK is used on the
// other item type than the one prepared last in the program run.
int FeExportIdeasDlgProc(kvDialog* dialog, int code, intptr_t value);
// IDEASPLY: OK stores the fields (an empty field keeps its value), Cancel
// nothing. IDEASLAM: OK, Cancel and close all store the fields, as the
// laminate parameters always did; an empty bottom distance, mass, shear
// stress or damping makes that value undefined, any other empty field keeps
// its value; a malformed field keeps the dialog open.
int IdeasPlyDlgProc(kvDialog* dialog, int code, intptr_t value);
int IdeasLamDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// FE import (feimportitem.cpp, feimportnew.cpp, abaqus.cpp)
// ---------------------------------------------------------------------------

// The working folder of FE result files: the user's case folder of the
// settings, or the current folder without one.
std::string FeWorkingFolder();

// The path an FE result file name stands for: a name with a directory
// separator as it is, any other in FeWorkingFolder. Empty for an empty name.
std::string FeResultFilePath(const std::string& name);

// An FE result file read line by line: regular files only, at most
// FeResultLineLimit bytes a line, one CR before the line end dropped.
inline constexpr size_t FeResultLineLimit = 1 << 20;
struct FeResultFile {
    std::string path;   // as opened (FeResultFilePath of the name)
    int lineNumber = 0; // of the line read last
    std::unique_ptr<std::istream> in;
};
// Opens the file of the name (FeResultFilePath); false when it is no regular
// file or cannot be opened.
bool OpenFeResultFile(const std::string& name, FeResultFile& file);
// How ReadFeResultLine ended: a line, the end of the file, or a refusal (a
// NUL byte or a line over the limit) with `problem` saying why.
enum class FeLine { Line, End, Refused };
FeLine ReadFeResultLine(FeResultFile& file, std::string& line, std::string& problem);

// The n-th word of the line that follows a blank (a word at the very start of
// the line is not counted), up to the next blank or the end of the line; none
// when the line has fewer such words.
std::optional<std::string> GetBlankPrecededWord(const std::string& line, int n);

// The laminates shown in the laminate combo boxes of the FE import dialogs:
// entry i is the laminate of combo row i.
extern std::vector<Handle> ImportLaminateChoice;
// Fills ImportLaminateChoice and combo 900 of the dialog with the laminates of
// the current case of type 0 ("NOR") or 3 ("MS"), in case order.
void FillImportLaminateChoice(kvDialog* dialog);

// What the new-import dialog remembers between openings.
struct FeImportDialogStateData {
    int kind = 0;
    int previousKind = 0;
    std::string fileNames[14];
    double referenceDistance = 0.0; // metres
    std::string browseFolder;
};
extern FeImportDialogStateData FeImportDialogState;

// The procedure of FEIMPORTNEWDLG: choice of the FE program, the result file
// and the reference distance; OK reads the file into the current FE import
// item, Cancel deletes that item.
int FeImportNewDlgProc(kvDialog* dialog, int code, intptr_t value);
// Reads the file of the chosen kind into the current FE import item; 1 when
// the import is complete, 0 when the dialog must stay open.
int RunFeImportReader(kvDialog* dialog);

// Reads an ABAQUS ASCII results file into the reader's element sets (the
// item is not touched yet). Returns the number of section force records of
// accepted sets; 0 after "No data points found..." and -1 after "File: %s not
// found." or a message naming the file and line of a record it cannot read.
int ReadAbaqusResultsFile(const std::string& fileName, void* parent);
// The procedure of FEIMPORTELSETDLG: OK writes the chosen set's records as
// the data points of the current FE import item.
int AbaqusElementSetDlgProc(kvDialog* dialog, int code, intptr_t value);
// Forgets the element sets of the last reading.
void FreeAbaqusElementSets();

// Registers the dialog templates of this folder.
void RegisterFeExchangeDialogs();

// ---------------------------------------------------------------------------
// FE import results shared with the Elmer runs (feresultoptions.cpp)
// ---------------------------------------------------------------------------

// Turns a shell element's eight resultants (Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy)
// by `degrees` into out: the membrane and bending triples as plane tensors,
// the transverse shear pair as a vector. in and out must be distinct.
void RotateShellResultants(double degrees, const double in[8], double out[8]);

// Marks the current FE import item's results present (VRIM_FPFresults 1) and
// copies the current options' safety factors (VRG_FoSc, VRG_FoSv, VRG_SF_l),
// wrinkling and stress-plane switches and failure function descriptions into
// the item's own VRIM_ variables. Nothing without a current FE import item.
void StoreFeImportAnalysisOptions();
