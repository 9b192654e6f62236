// What the files of source/rules share: the engine's C interface and the
// helpers of the environment that the rule-file loader uses.
#pragma once

#include "store/store.h"

#include <string>

// The engine's headers declare C functions without C++ linkage of their own,
// and define many macros: only this folder includes them, through here.
extern "C" {
#include <clips/clips.h>
}

// Hands the engine's unfinished output line, if any, to the sink.
void FlushClipsOutput();

// Forgets every rule-file name LoadClipsFile loaded, so that the next request
// loads the file again (after a clear removed its constructs).
void ForgetLoadedClipsFiles();

// Adds the router that carries the output of `environment` to the sink.
// Returns 1 on success, 0 when the engine refuses it.
int InstallClipsRouter(void* environment);

// ---- arguments and calls of rule functions (arguments.cpp) ----

// The text of argument `position` of the rule function being run when it is a
// string or a symbol, else empty.
std::string LexemeArgument(void* environment, int position);

// The number of argument `position` when it is a float or an integer: true
// with the value in number; false, number unchanged, for another type.
bool NumberArgument(void* environment, int position, double& number);

// The integer of argument `position` when it is a number (a float is
// truncated; values beyond the int range are clamped), else 0.
int IntArgument(void* environment, int position);

// The number of argument `position` when it is a number, else `fallback`.
double DoubleArgument(void* environment, int position, double fallback);

// The item that argument `position` addresses, checked against the store's
// live items and, with `type` 0 or above, of that type. Null for anything
// else, after the warning "<function>: argument <position> is not a live
// item" (or "... not an item of type <type>") on the engine's warning
// channel: a freed or foreign address is never used as an item.
Handle ItemArgument(void* environment, int position, int type, const char* function);

// The item type of argument `position` when it names a row of the item-type
// table, else -1.
int TypeArgument(void* environment, int position);

// Writes one warning line of a rule function to the engine's warning channel.
void WarnRuleFunction(void* environment, const std::string& text);

// Result helpers for the functions that set their own value: an item as an
// external address (null: the null address), a list of floats as a multifield.
void ReturnItem(void* environment, DATA_OBJECT* result, Handle item);
void ReturnFloats(void* environment, DATA_OBJECT* result, const double* values, int count);

// A text as an engine string; null gives "(NULL)".
void* ReturnText(void* environment, const char* text);

// Makes the module MAIN current (when it exists, so that a call does not
// depend on the module a tool left current) and calls the rule function
// `name` with the argument text; its result is not used. The engine's own
// errors reach the output sink.
void CallMainRuleFunction(void* environment, const char* name, const char* arguments);

// ---- rule functions of the micromechanical models (micromechanics.cpp) ----
//
// define-micmec-model (name, function): declares a rule model
// (MicMecDefineModel, kind 1).
void ClpDefUserMMModel(void* environment);
// get-fiber-eng-const (key) and get-matrix-eng-const (key): the current
// fibre's or matrix's constant that the key names ("Efl", "Eft", "Gflt",
// "Gftt", "nuflt", "nuftt", "alphafl", "alphaft", "betafl", "betaft"; "Em",
// "Gm", "num", "alpham", "betam"); DBL_MAX for any other key.
double GetFiberEngConstClp(void* environment);
double GetMatrixEngConstClp(void* environment);
// get-volume-fraction (which): MicMecModelVolumeFraction.
double GetVolumeFractionClp(void* environment);
// get-correction (i): MicMecModelCorrection.
double GetCorrectionClp(void* environment);
// get-f-1 (): MicMecModelDirectionality.
double GetF1Clp(void* environment);
// set-ply-eng-const (name, value): SetDoubleVar of the variable named "vrmr_"
// and the name (any letter case); without such a variable, or with a value
// that is not a number, "Invalid parameter in CLIPS code 'set-ply-eng-const
// %s'" with the name ("<empty>" without one) through AppMessage, and nothing
// is stored.
void SetPlyEngConstClp(void* environment);
// get-double-var (variable): the double of the current item of the variable's
// owner type, after its evaluator ran when it was undefined (EvaluateVar).
double GetDoubleVarClp(void* environment);

// ---- rule functions of failure criteria defined by rule files (failurefunctions.cpp) ----
//
// The readers give 0 (get-ply-id "(NULL)") and the reporters change nothing
// outside a failure evaluation; inside one, failure-criterion is running.
//
// def-failure-function (code, name, flags): AddExtFailureCriterion with
// external kind 1; an empty code or name or flags outside 0 to 0xffffffff
// define nothing.
void InitFailureFuncClp(void* environment);
// set-ffunc-value (value): the failure index of the current result kind.
void SetFFuncValueClp(void* environment);
// set-ffunc-valffm (value, mode): the failure index and the mode text of the
// current layer and kind.
void SetFFuncValueFFMClp(void* environment);
// get-stress (component): the current point's trial stress, positions 1 to 5
// or the codes 12, 31, 23.
double GetStressClp(void* environment);
// get-strain (component): the current point's trial strain, positions 1 to 3
// or the code 12.
double GetStrainClp(void* environment);
// get-stress-limit and get-strain-limit (letter, kind): the current layer's
// limit that GetStressLimitKind names.
double GetStressLimitClp(void* environment);
double GetStrainLimitClp(void* environment);
// add-layer-ffext (name, kind): appends the name to the layer table of the
// kind ("double", "int", "string"); returns 1.
int AddLayerFFExtClp(void* environment);
// add-lam-ffext (name, kind): the same for the laminate tables; returns the
// position of the new entry, 0 when nothing was appended.
int AddLamFFExtClp(void* environment);
// get-mech-behavior (): VRP_Mechanical of the ply under evaluation.
int GetMechBehaviorClp(void* environment);
// get-ply-id (): VRP_Name of the ply under evaluation, "(NULL)" without one.
void* GetPlyIDClp(void* environment);
// get-layer-stress (layer, component, point) and get-layer-stress-xy
// (layer, name, point): the combined ply stress (GetEvalStressComponent) for
// a number, the combined laminate-axis stress (GetFailureStateValue) for a
// name; layer and point -1 the current ones.
double GetLayerStressClp(void* environment);
// get-layer-strain and get-layer-strain-xy: the same for the strains.
double GetLayerStrainClp(void* environment);
// get-stress-xy and get-strain-xy (name): the current layer and point's
// combined laminate-axis stress or strain.
double GetStressXYClp(void* environment);
double GetStrainXYClp(void* environment);
// get-layer-property-d, -i, -s (layer, name): the layer's extension value;
// undeclared DBL_MAX, -1, "(NULL)".
double GetLayerPropertyDClp(void* environment);
int GetLayerPropertyIClp(void* environment);
void* GetLayerPropertySClp(void* environment);
// get-lam-property-d, -i, -s (name): the laminate's extension value;
// undeclared DBL_MAX, 0, "(NULL)".
double GetLaminatePropDClp(void* environment);
int GetLaminatePropIClp(void* environment);
void* GetLaminatePropSClp(void* environment);
// get-lam-stress-strain (name): the combined laminate load "eps_x" ...
// "sig_yz".
double GetLaminateStressStrainClp(void* environment);
// create-failure-mode-array (n): AllocFailureModeArray for n of 1 or more.
void CreateFailureModeArrayClp(void* environment);
// def-failure-mode (name, text): AddFailureMode when both are given.
void InitFailureModeClp(void* environment);

// ---- the rule functions of the other families ----
//
// Each reads its arguments from the engine (argument 1 first) and returns the
// value of its row's return type in ClipsFunctionTable (functions.cpp); those
// of types 'u' and 'm' set `result`. Item handles from rules pass through
// ItemArgument, dialog numbers through the open-dialog check of dialogs.cpp;
// a bad handle or number does nothing and returns the neutral value after a
// warning. Files: storefunctions.cpp (store variables and items, load-clips),
// dialogs.cpp, designtools.cpp (design-tool inputs), laminatefunctions.cpp,
// batchfunctions.cpp.

// ---- store variables ----
int GetIntVarClp(void* environment);
void* GetStrVarClp(void* environment);
double GetTimeVarClp(void* environment);
int GetIntTblVarClp(void* environment);
double GetDoubleTblVarClp(void* environment);
void* GetStrTblVarClp(void* environment);
int GetTblCountClp(void* environment);
void* GetVarNameClp(void* environment);
int GetVarTypeClp(void* environment);
// get-var-quantity (var): the variable's quantity code (0 for a number that
// names no variable).
int GetVarQuantityClp(void* environment);
// get-nth-ext-var (type n): the number of the type's n-th extension variable
// (from 0, in definition order); 0 past the last and for an unknown type.
int GetNthExtVarClp(void* environment);
// get-unit-label (quantity): the label of the quantity's selected unit, ""
// without one.
void* GetUnitLabelClp(void* environment);
void SetIntVarClp(void* environment);
void SetDoubleVarClp(void* environment);
void SetStrVarClp(void* environment);
void SetIntTblVarClp(void* environment);
void SetDoubleTblVarClp(void* environment);
void SetStrTblVarClp(void* environment);
void SetUndefinedClp(void* environment);
void SetInfinityClp(void* environment);
double GetUndefinedClp(void* environment);
double GetInfiniteClp(void* environment);
double GetRFCritClp(void* environment);
double ScaleOfClp(void* environment);
void StoreDoubleClp(void* environment);
int DefineExtVarClp(void* environment);
void DisplayClp(void* environment);

// ---- store items ----
void* GetCurrentItemVarClp(void* environment);
int GetItemCountClp(void* environment);
void GetItemNClp(void* environment, DATA_OBJECT* result);
void NewItemClp(void* environment, DATA_OBJECT* result);
void DeleteItemClp(void* environment);
void DeleteItemsOfTypeClp(void* environment);
void DeleteObjectInstanceClp(void* environment);
void SetItemClp(void* environment);
void SetItemByNameClp(void* environment);
void* GetItemStringVarClp(void* environment);
int GetItemTblCountClp(void* environment);
void SetItemIntTblVarClp(void* environment);
void SetItemStrTblVarClp(void* environment);
int GetIndexOfItemClp(void* environment);
int GetSelectionIndexOfItemClp(void* environment);
void ArraySortClp(void* environment);
void SetLaminatesClp(void* environment);
void DbFilterApplyClp(void* environment);

// ---- rule-built dialogs ----
void ClipsCreateDialog(void* environment);
void ClipsCloseDialog(void* environment);
void ClipsAddPushButton(void* environment);
void ClipsAddLabel(void* environment);
void ClipsAddEditField(void* environment);
void ClipsAddCombo(void* environment);
void* ClipsGetEditText(void* environment);
int ClipsGetEditInt(void* environment);
double ClipsGetEditDouble(void* environment);
void ClipsSetEditDouble(void* environment);
// set-edit-text (dialog id text): puts the text into the edit field.
void ClipsSetEditText(void* environment);
double ClipsComboAddString(void* environment);
int ClipsComboGetSelection(void* environment);
void ClipsAppInfo(void* environment);

// ---- design-tool inputs ----
int GetPVLaminatesClp(void* environment);
int GetPVLoadsClp(void* environment);
int GetPVTransverseLoadsClp(void* environment);
int GetPVPliesClp(void* environment);
int GetPVSelectedFFunctionsClp(void* environment);

// ---- laminate and ply computations ----
// The computations at the angle of argument 1 (0 when it is not a number) on
// the current laminate or ply, with their result.
template <int (*Compute)(double theta)>
int AngleComputationClp(void* environment)
{
    return Compute(DoubleArgument(environment, 1, 0.0));
}
int LamCalcOopShearClp(void* environment);
int LamCalcFPFClp(void* environment);
void LamCalcFailureClp(void* environment);
void CalcLamStrengthClp(void* environment, DATA_OBJECT* result);
void PlateCalcFailureClp(void* environment, DATA_OBJECT* result);
int AddNewFLayerClp(void* environment);
void UpdateLayerChainClp(void* environment);
void UpdateLayerChain2Clp(void* environment);
void LamSetStressItemClp(void* environment);
void LamStrengthSetItemsClp(void* environment);
int LamSolidEva(void* environment);
void SetLamFailFuncClp(void* environment);
void GetPlyFailureClp(void* environment, DATA_OBJECT* result);
void SetPlyFailureClp(void* environment);
void SetPlyFailureUndefinedClp(void* environment);
void RunLaminate25dAnalysisClp(void* environment);
void RunLaminateLrspAnalysisClp(void* environment);
void RunLaminateStrengthAnalysisClp(void* environment);

// ---- batch commands, files, report macros and structure analyses ----
void BatchOpenFileClp(void* environment);
void BatchSaveFileClp(void* environment);
void BatchReadFileClp(void* environment);
void BatchSelectItemClp(void* environment);
void BatchExecuteMacroClp(void* environment);
void BatchInitAnalysisClp(void* environment);
void BatchScenarioClp(void* environment);
void BatchCdClp(void* environment);
void SaveXmlClp(void* environment);
void ReadXmlClp(void* environment);
void ClipsRunMacroExt(void* environment);
void RunPlateTransverseLoadAnalysisClp(void* environment);
void RunCurvedPlateLoadResponseAnalysisClp(void* environment);
void RunCylinderLoadResponseAnalysisClp(void* environment);
void RunCylinderNaturalFreqAnalysisClp(void* environment);
void RunCylinderBucklingAnalysisClp(void* environment);
void RunTirvodanexAnalysisClp(void* environment);

// ---- rule files ----
int LoadClipsFileClp(void* environment);

// ---- batches of engine commands (environment.cpp) ----

// Set by a rule function whose failure interrupts the rule batch file being
// run (a report macro that fails, `(exit)`): no further command runs.
extern bool RuleBatchStopRequested;

// Finds where one command of a rule batch file ends, one character at a time
// and in linear time: at a line end after a complete top-level form or atom,
// as the engine's own command line judges it (strings with their escapes and
// comments to the end of the line taken into account).
struct RuleCommandScanner {
    int depth = 0;
    bool content = false;
    bool inString = false;
    bool escaped = false;
    bool inComment = false;
    // Takes the next character; true when it completes a command.
    bool Take(char c);
    // True when characters of an unfinished command remain.
    bool Pending() const;
};

// Runs one complete command text in the environment as the engine's batch
// reader does, and clears the halt and error states it leaves.
void RunRuleBatchCommand(void* environment, const std::string& command);
