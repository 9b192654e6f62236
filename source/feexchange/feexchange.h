// FE export and import: what the rest of the program calls of the exchange with
// outside FE programs and with the Ondravelix pre/post-processing family.
//
// This is the public header of source/feexchange.
#pragma once

#include "gui/app.h"
#include "store/store.h"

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

// Resets the post-processing results of the FE import: every data point's
// VRIM_RF, VRIM_RF_c and VRIM_RF_v become undefined and its failure-mode and
// critical-layer texts (VRIM_FailureMode, VRIM_CritLayers) "-". Nothing for a
// null item or one that is not an FE import.
void ResetFeImportResults(Handle feImport);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// provisional: the FE export, import and unit dialogs are not built yet; each
// name stands for CommandNotAvailableDlgProc, which says at message 4 that the
// dialog is not available in this version and closes it.
inline constexpr DialogProc FeExportAnsysDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportAcpDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportDraventisDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportRadthermDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportAskaDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportAbaqusDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportIdeasDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportNastranDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportNisaDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportLaminateModelerDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportLsDynaDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportWorkbenchDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeExportRavelinxDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc AnsysAcpImportDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc PressureVesselDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OndravelixCsvImportDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeUnitsDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc FeImportSpecDlgProc = CommandNotAvailableDlgProc;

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
