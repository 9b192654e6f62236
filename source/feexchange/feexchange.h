// FE export and import: what the rest of the program calls of the exchange with
// outside FE programs and with the Ondravelix pre/post-processing family.
//
// This is the public header of source/feexchange.
#pragma once

#include <cstdint>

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

// ---------------------------------------------------------------------------
// Dialogs the main window opens (provisional_dialogs.cpp)
// ---------------------------------------------------------------------------

class kvDialog;

// provisional: the FE export, import and unit dialogs are not built yet; each procedure says at
// message 4 that its dialog is not available in this version and closes it.
int FeExportAnsysDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportAcpDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportDraventisDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportRadthermDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportAskaDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportAbaqusDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportIdeasDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportNastranDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportNisaDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportLaminateModelerDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportLsDynaDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportWorkbenchDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeExportRavelinxDlgProc(kvDialog* dialog, int code, intptr_t value);
int AnsysAcpImportDlgProc(kvDialog* dialog, int code, intptr_t value);
int PressureVesselDlgProc(kvDialog* dialog, int code, intptr_t value);
int OndravelixCsvImportDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeUnitsDlgProc(kvDialog* dialog, int code, intptr_t value);
int FeImportSpecDlgProc(kvDialog* dialog, int code, intptr_t value);
