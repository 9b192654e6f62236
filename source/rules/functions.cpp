// The table of the program's rule functions and their registration in the
// engine environment.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "laminate/laminate.h"

namespace {

// One rule function: the name rules call it by, the engine's return-type code
// ('v' none, 'i' integer, 'd' float, 's' string, 'm' multifield, 'u' any), the
// implementing function, its name as a text (the engine shows it in listings)
// and the argument restriction in the engine's format (minimum and maximum
// count, then the default argument type and the types of arguments 1, 2, ...),
// or null for none.
struct ClipsFunction {
    // Rules refer to a function by this text alone, so renaming it breaks the rule files that call
    // it, while renaming the C++ function does not. A null here marks the end of the table for
    // both loops below; a null in an earlier row would hide the rows after it.
    const char* name;
    // This letter must agree with the real signature, since the cast in Registered stops the
    // compiler from checking it. 'i' goes with int(void*), 'd' with double(void*), 'v' with
    // void(void*), and 's' with a void* obtained from EnvAddSymbol. 'm' and 'u' functions return
    // nothing and fill a DATA_OBJECT passed as a second parameter, as CalcLamStrengthClp does. A
    // double function listed as 'i' would have its result read as an integer.
    char returnType;
    // The declared type is only a common carrier for storage. Many rows hold functions that return
    // double, void or a pointer, so calling through this member directly is valid only where the
    // function really is int(void*). The engine converts the pointer back according to returnType
    // first.
    int (*function)(void* environment);
    // This is plain text and need not match a C++ symbol: AngleComputationClp<LamCalc2DStiff> is
    // listed as LamCalc2DStiffClp, which tells the instances of that template apart. The same text
    // may also appear twice, as GetLayerStressClp does for get-layer-stress and
    // get-layer-stress-xy.
    const char* functionName;
    // The two counts are one character each, so "11i" means exactly one integer, not eleven.
    // "33iss" asks for three arguments: the first two are strings and the third falls back to the
    // default i. "22uns" takes a number, then a string, and its default u is never reached. "33i"
    // against "33iis" is what separates get-layer-stress from get-layer-stress-xy, where only
    // argument 2 differs. The functions read their arguments by the same positions, so a change
    // here has to be matched there.
    const char* restriction;
};

// The engine calls a function through the type its return-type code names;
// the table keeps every function under the one type the engine registers
// (passing through the generic function type void (*)()).
template <class Function>
int (*Registered(Function* function))(void*)
{
    // Function pointers may be converted to another function type and back without loss, but must
    // be called through their true type. The template deduces that type from each row, so
    // functions with different results and parameter lists fit one table. As this function is not
    // constexpr, the table may be filled during program start-up; code that runs in another source
    // file's static initialisation should not count on its rows being there.
    return reinterpret_cast<int (*)(void*)>(reinterpret_cast<void (*)()>(function));
}

// Closed by a row with a null name. The families of rule functions add their
// rows here.
const ClipsFunction ClipsFunctionTable[] = {
    // store variables
    {"get-int-var", 'i', Registered(GetIntVarClp), "GetIntVarClp", "11i"},
    {"get-double-var", 'd', Registered(GetDoubleVarClp), "GetDoubleVarClp", "11i"},
    {"get-str-var", 's', Registered(GetStrVarClp), "GetStrVarClp", "11i"},
    {"get-time-var", 'd', Registered(GetTimeVarClp), "GetTimeVarClp", "11i"},
    {"get-int-tbl-var", 'i', Registered(GetIntTblVarClp), "GetIntTblVarClp", "22i"},
    {"get-double-tbl-var", 'd', Registered(GetDoubleTblVarClp), "GetDoubleTblVarClp", "22i"},
    {"get-str-tbl-var", 's', Registered(GetStrTblVarClp), "GetStrTblVarClp", "22i"},
    {"get-tbl-count", 'i', Registered(GetTblCountClp), "GetTblCountClp", "11i"},
    {"get-var-name", 's', Registered(GetVarNameClp), "GetVarNameClp", "11i"},
    {"get-var-type", 'i', Registered(GetVarTypeClp), "GetVarTypeClp", "11i"},
    {"get-var-quantity", 'i', Registered(GetVarQuantityClp), "GetVarQuantityClp", "11i"},
    {"get-nth-ext-var", 'i', Registered(GetNthExtVarClp), "GetNthExtVarClp", "22i"},
    {"get-unit-label", 's', Registered(GetUnitLabelClp), "GetUnitLabelClp", "11i"},
    {"set-int-var", 'v', Registered(SetIntVarClp), "SetIntVarClp", "22i"},
    {"set-double-var", 'v', Registered(SetDoubleVarClp), "SetDoubleVarClp", "22u"},
    {"set-str-var", 'v', Registered(SetStrVarClp), "SetStrVarClp", "22u"},
    {"set-int-tbl-var", 'v', Registered(SetIntTblVarClp), "SetIntTblVarClp", "33u"},
    {"set-double-tbl-var", 'v', Registered(SetDoubleTblVarClp), "SetDoubleTblVarClp", "33u"},
    {"set-str-tbl-var", 'v', Registered(SetStrTblVarClp), "SetStrTblVarClp", "33u"},
    {"set-undefined", 'v', Registered(SetUndefinedClp), "SetUndefinedClp", "11i"},
    {"set-infinity", 'v', Registered(SetInfinityClp), "SetInfinityClp", "11i"},
    {"get-undefined", 'd', Registered(GetUndefinedClp), "GetUndefinedClp", nullptr},
    {"get-infinity", 'd', Registered(GetInfiniteClp), "GetInfiniteClp", nullptr},
    {"get-rfcrit", 'd', Registered(GetRFCritClp), "GetRFCritClp", nullptr},
    {"scale-of", 'd', Registered(ScaleOfClp), "ScaleOfClp", "11i"},
    {"store-double", 'v', Registered(StoreDoubleClp), "StoreDoubleClp", "33u"},
    {"define-ext-variable", 'i', Registered(DefineExtVarClp), "DefineExtVarClp", "55u"},
    {"to-console", 'v', Registered(DisplayClp), "DisplayClp", "33u"},
    // store items
    {"get-current-item-var", 's', Registered(GetCurrentItemVarClp), "GetCurrentItemVarClp", "22i"},
    {"get-item-count", 'i', Registered(GetItemCountClp), "GetItemCountClp", "11i"},
    {"get-item-n", 'u', Registered(GetItemNClp), "GetItemNClp", "22u"},
    {"new-item", 'u', Registered(NewItemClp), "NewItemClp", "11i"},
    {"delete-item", 'v', Registered(DeleteItemClp), "DeleteItemClp", "22u"},
    {"delete-items", 'v', Registered(DeleteItemsOfTypeClp), "DeleteItemsOfTypeClp", "11i"},
    {"delete-object-instance", 'v', Registered(DeleteObjectInstanceClp), "DeleteObjectInstanceClp", "11u"},
    {"set-item", 'v', Registered(SetItemClp), "SetItemClp", "22i"},
    {"set-item-by-name", 'v', Registered(SetItemByNameClp), "SetItemByNameClp", "22is"},
    {"get-item-string-var", 's', Registered(GetItemStringVarClp), "GetItemStringVarClp", "22u"},
    {"get-item-tbl-count", 'i', Registered(GetItemTblCountClp), "GetItemTblCountClp", "22u"},
    {"set-item-int-tbl-var", 'v', Registered(SetItemIntTblVarClp), "SetItemIntTblVarClp", "44u"},
    {"set-item-str-tbl-var", 'v', Registered(SetItemStrTblVarClp), "SetItemStrTblVarClp", "44u"},
    {"get-index-of-item", 'i', Registered(GetIndexOfItemClp), "GetIndexOfItemClp", "22u"},
    {"get-sel-index-of-item", 'i', Registered(GetSelectionIndexOfItemClp), "GetSelectionIndexOfItemClp", "22u"},
    {"array-sort", 'v', Registered(ArraySortClp), "ArraySortClp", "33i"},
    {"set-laminates", 'v', Registered(SetLaminatesClp), "SetLaminatesClp", "11u"},
    {"db-filter-apply", 'v', Registered(DbFilterApplyClp), "DbFilterApplyClp", nullptr},
    // rule-built dialogs
    {"create-dialog", 'v', Registered(ClipsCreateDialog), "ClipsCreateDialog", "11s"},
    {"close-dialog", 'v', Registered(ClipsCloseDialog), "ClipsCloseDialog", "11s"},
    {"add-pushbutton", 'v', Registered(ClipsAddPushButton), "ClipsAddPushButton", "77u"},
    {"add-label", 'v', Registered(ClipsAddLabel), "ClipsAddLabel", "77u"},
    {"add-edit-field", 'v', Registered(ClipsAddEditField), "ClipsAddEditField", "66u"},
    {"add-combo", 'v', Registered(ClipsAddCombo), "ClipsAddCombo", "66u"},
    {"get-edit-text", 's', Registered(ClipsGetEditText), "ClipsGetEditText", "22u"},
    {"get-edit-int", 'i', Registered(ClipsGetEditInt), "ClipsGetEditInt", "22u"},
    {"get-edit-double", 'd', Registered(ClipsGetEditDouble), "ClipsGetEditDouble", "33u"},
    {"set-edit-double", 'v', Registered(ClipsSetEditDouble), "ClipsSetEditDouble", "44u"},
    {"set-edit-text", 'v', Registered(ClipsSetEditText), "ClipsSetEditText", "33u"},
    {"combo-add-string", 'd', Registered(ClipsComboAddString), "ClipsComboAddString", "33u"},
    {"combo-get-selection", 'i', Registered(ClipsComboGetSelection), "ClipsComboGetSelection", "22u"},
    {"appinfo", 'v', Registered(ClipsAppInfo), "ClipsAppInfo", "11s"},
    // design-tool inputs
    {"get-pvlaminates", 'i', Registered(GetPVLaminatesClp), "GetPVLaminatesClp", nullptr},
    {"get-pvloads", 'i', Registered(GetPVLoadsClp), "GetPVLoadsClp", nullptr},
    {"get-trloads", 'i', Registered(GetPVTransverseLoadsClp), "GetPVTransverseLoadsClp", nullptr},
    {"get-pvplies", 'i', Registered(GetPVPliesClp), "GetPVPliesClp", nullptr},
    {"get-pvffunctions", 'i', Registered(GetPVSelectedFFunctionsClp), "GetPVSelectedFFunctionsClp", nullptr},
    // laminate and ply computations
    {"calc-lam-2D-stiff", 'i', Registered(AngleComputationClp<LamCalc2DStiff>), "LamCalc2DStiffClp", "11d"},
    {"calc-lam-2D-thermal", 'i', Registered(AngleComputationClp<LamCalc2DThermal>), "LamCalc2DThermalClp", "11d"},
    {"calc-lam-2D-moisture", 'i', Registered(AngleComputationClp<LamCalc2DMoisture>), "LamCalc2DMoistureClp", "11d"},
    {"calc-lam-lr", 'i', Registered(AngleComputationClp<LamLoadCalc>), "LamLoadCalcClp", "11d"},
    {"calc-lam-oop-shear", 'i', Registered(LamCalcOopShearClp), "LamCalcOopShearClp", "11d"},
    {"calc-lam-fpf", 'i', Registered(LamCalcFPFClp), "LamCalcFPFClp", "11d"},
    {"calc-lam-failure", 'v', Registered(LamCalcFailureClp), "LamCalcFailureClp", "11d"},
    {"calc-lam-strength", 'm', Registered(CalcLamStrengthClp), "CalcLamStrengthClp", "22u"},
    {"calc-plate-failure", 'm', Registered(PlateCalcFailureClp), "PlateCalcFailureClp", nullptr},
    {"calc-ply-2D-eng", 'i', Registered(AngleComputationClp<PlyCalc2DEng>), "PlyCalc2DEngClp", "11d"},
    {"calc-ply-2D-thermal", 'i', Registered(AngleComputationClp<PlyCalc2DThermal>), "PlyCalc2DThermalClp", "11d"},
    {"calc-ply-2D-moisture", 'i', Registered(AngleComputationClp<PlyCalc2DMoisture>), "PlyCalc2DMoistureClp", "11d"},
    {"calc-ply-3D-eng", 'i', Registered(AngleComputationClp<PlyCalc3DEng>), "PlyCalc3DEngClp", "11d"},
    {"add-new-layer", 'i', Registered(AddNewFLayerClp), "AddNewFLayerClp", "55u"},
    {"update-layer-chain", 'v', Registered(UpdateLayerChainClp), "UpdateLayerChainClp", "11i"},
    {"update-layer-chain2", 'v', Registered(UpdateLayerChain2Clp), "UpdateLayerChain2Clp", "11i"},
    {"lam-set-stress-item", 'v', Registered(LamSetStressItemClp), "LamSetStressItemClp", "11i"},
    {"set-lam-strength-items", 'v', Registered(LamStrengthSetItemsClp), "LamStrengthSetItemsClp", nullptr},
    {"lam-solid-eva", 'i', Registered(LamSolidEva), "LamSolidEva", nullptr},
    {"set-lamfailfunc", 'v', Registered(SetLamFailFuncClp), "SetLamFailFuncClp", "11u"},
    {"get-ply-failure", 'm', Registered(GetPlyFailureClp), "GetPlyFailureClp", "33u"},
    {"set-ply-failure", 'v', Registered(SetPlyFailureClp), "SetPlyFailureClp", "88u"},
    {"set-ply-failure-undefined", 'v', Registered(SetPlyFailureUndefinedClp), "SetPlyFailureUndefinedClp", "33u"},
    {"run-laminate-25d-analysis", 'v', Registered(RunLaminate25dAnalysisClp), "RunLaminate25dAnalysisClp", nullptr},
    {"run-laminate-lrsp-analysis", 'v', Registered(RunLaminateLrspAnalysisClp), "RunLaminateLrspAnalysisClp", nullptr},
    {"run-laminate-strength-analysis", 'v', Registered(RunLaminateStrengthAnalysisClp), "RunLaminateStrengthAnalysisClp", nullptr},
    // micromechanical models
    {"define-micmec-model", 'v', Registered(ClpDefUserMMModel), "ClpDefUserMMModel", "22s"},
    {"get-fiber-eng-const", 'd', Registered(GetFiberEngConstClp), "GetFiberEngConstClp", "11u"},
    {"get-matrix-eng-const", 'd', Registered(GetMatrixEngConstClp), "GetMatrixEngConstClp", "11u"},
    {"get-volume-fraction", 'd', Registered(GetVolumeFractionClp), "GetVolumeFractionClp", "11i"},
    {"get-correction", 'd', Registered(GetCorrectionClp), "GetCorrectionClp", "11i"},
    {"get-f-1", 'd', Registered(GetF1Clp), "GetF1Clp", nullptr},
    {"set-ply-eng-const", 'v', Registered(SetPlyEngConstClp), "SetPlyEngConstClp", "22u"},
    // failure criteria defined by rule files
    {"create-failure-mode-array", 'v', Registered(CreateFailureModeArrayClp), "CreateFailureModeArrayClp", "11i"},
    {"def-failure-mode", 'v', Registered(InitFailureModeClp), "InitFailureModeClp", "22s"},
    {"def-failure-function", 'v', Registered(InitFailureFuncClp), "InitFailureFuncClp", "33iss"},
    {"set-ffunc-value", 'v', Registered(SetFFuncValueClp), "SetFFuncValueClp", "11n"},
    {"set-ffunc-valffm", 'v', Registered(SetFFuncValueFFMClp), "SetFFuncValueFFMClp", "22uns"},
    {"get-stress", 'd', Registered(GetStressClp), "GetStressClp", "11i"},
    {"get-strain", 'd', Registered(GetStrainClp), "GetStrainClp", "11i"},
    {"get-stress-limit", 'd', Registered(GetStressLimitClp), "GetStressLimitClp", "22u"},
    {"get-strain-limit", 'd', Registered(GetStrainLimitClp), "GetStrainLimitClp", "22u"},
    {"add-layer-ffext", 'i', Registered(AddLayerFFExtClp), "AddLayerFFExtClp", "22s"},
    {"add-lam-ffext", 'i', Registered(AddLamFFExtClp), "AddLamFFExtClp", "22s"},
    {"get-layer-stress", 'd', Registered(GetLayerStressClp), "GetLayerStressClp", "33i"},
    {"get-layer-strain", 'd', Registered(GetLayerStrainClp), "GetLayerStrainClp", "33i"},
    {"get-layer-stress-xy", 'd', Registered(GetLayerStressClp), "GetLayerStressClp", "33iis"},
    {"get-layer-strain-xy", 'd', Registered(GetLayerStrainClp), "GetLayerStrainClp", "33iis"},
    {"get-stress-xy", 'd', Registered(GetStressXYClp), "GetStressXYClp", "11s"},
    {"get-strain-xy", 'd', Registered(GetStrainXYClp), "GetStrainXYClp", "11s"},
    {"get-layer-property-d", 'd', Registered(GetLayerPropertyDClp), "GetLayerPropertyDClp", "22iis"},
    {"get-layer-property-i", 'i', Registered(GetLayerPropertyIClp), "GetLayerPropertyIClp", "22iis"},
    {"get-layer-property-s", 's', Registered(GetLayerPropertySClp), "GetLayerPropertySClp", "22iis"},
    {"get-lam-property-d", 'd', Registered(GetLaminatePropDClp), "GetLaminatePropDClp", "11s"},
    {"get-lam-property-i", 'i', Registered(GetLaminatePropIClp), "GetLaminatePropIClp", "11s"},
    {"get-lam-property-s", 's', Registered(GetLaminatePropSClp), "GetLaminatePropSClp", "11s"},
    {"get-lam-stress-strain", 'd', Registered(GetLaminateStressStrainClp), "GetLaminateStressStrainClp", "11s"},
    {"get-mech-behavior", 'i', Registered(GetMechBehaviorClp), "GetMechBehaviorClp", nullptr},
    {"get-ply-id", 's', Registered(GetPlyIDClp), "GetPlyIDClp", nullptr},
    // batch commands, files, report macros and structure analyses
    {"open-file", 'v', Registered(BatchOpenFileClp), "BatchOpenFileClp", "11u"},
    {"save-file", 'v', Registered(BatchSaveFileClp), "BatchSaveFileClp", "11u"},
    {"kba-read-file", 'v', Registered(BatchReadFileClp), "BatchReadFileClp", "44u"},
    {"kba-select-item", 'v', Registered(BatchSelectItemClp), "BatchSelectItemClp", "33u"},
    {"kba-run-macro", 'v', Registered(BatchExecuteMacroClp), "BatchExecuteMacroClp", "22u"},
    {"kba-init-analysis", 'v', Registered(BatchInitAnalysisClp), "BatchInitAnalysisClp", "44u"},
    {"kba-scenario", 'v', Registered(BatchScenarioClp), "BatchScenarioClp", "11u"},
    {"kba-cd", 'v', Registered(BatchCdClp), "BatchCdClp", "11u"},
    {"save-xml", 'v', Registered(SaveXmlClp), "SaveXmlClp", "11u"},
    {"read-xml", 'v', Registered(ReadXmlClp), "ReadXmlClp", "22u"},
    {"run-macro", 'v', Registered(ClipsRunMacroExt), "ClipsRunMacroExt", "22u"},
    {"run-plate-transverse-load-analysis", 'v', Registered(RunPlateTransverseLoadAnalysisClp), "RunPlateTransverseLoadAnalysisClp", nullptr},
    {"run-curved-plate-load-response-analysis", 'v', Registered(RunCurvedPlateLoadResponseAnalysisClp), "RunCurvedPlateLoadResponseAnalysisClp", nullptr},
    {"run-cylinder-load-response-analysis", 'v', Registered(RunCylinderLoadResponseAnalysisClp), "RunCylinderLoadResponseAnalysisClp", nullptr},
    {"run-cylinder-natural-freq-analysis", 'v', Registered(RunCylinderNaturalFreqAnalysisClp), "RunCylinderNaturalFreqAnalysisClp", nullptr},
    {"run-cylinder-buckling-analysis", 'v', Registered(RunCylinderBucklingAnalysisClp), "RunCylinderBucklingAnalysisClp", nullptr},
    {"tirvodanex-analysis", 'v', Registered(RunTirvodanexAnalysisClp), "RunTirvodanexAnalysisClp", nullptr},
    // rule files
    {"load-clips", 'i', Registered(LoadClipsFileClp), "LoadClipsFileClp", "11u"},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

// The subtraction leaves out the closing row: 143 rows give 142 functions. Only the array's type
// is needed for sizeof, so the count is known at compile time even though the pointers in the rows
// are not constant expressions.
constexpr size_t ClipsFunctionCount = sizeof ClipsFunctionTable / sizeof ClipsFunctionTable[0] - 1;
// Adding or removing a row stops the build until the number here is changed, and the message text
// repeats that number. The check covers the row count only: it does not notice a name used twice,
// a return code that disagrees with its function, or a null name placed before the end.
static_assert(ClipsFunctionCount == 142, "the program registers 142 rule functions");

} // namespace

// Must run before rule files that use these functions are loaded, because CLIPS resolves function
// names while it parses a construct and rejects a call to a name it does not know. Registration
// belongs to one environment, so a newly created environment needs this call again.
void RegisterClipsFunctions()
{
    void* environment = GetClipsEnvironment();
    // Without an engine nothing is registered and the caller is not told, since the function
    // returns void.
    if (!environment)
        return;
    // The loop relies on the null name of the closing row instead of ClipsFunctionCount, so that
    // row has to stay last. Rows are registered in table order.
    for (const ClipsFunction* row = ClipsFunctionTable; row->name; ++row) {
        // A restriction is passed on only if it has at least its two count characters. The tests
        // run from left to right, so a null pointer is never dereferenced and the second character
        // is not read when the text is empty. "11i" passes, while a text such as "1" would be
        // treated like null.
        const bool restricted = row->restriction && row->restriction[0] && row->restriction[1];
        // A null restriction makes the engine accept any number and type of arguments, so
        // functions such as RunLaminateLrspAnalysisClp, which reads three, depend on their own
        // argument checks. This variant of the engine's call marks the function as taking the
        // environment, which is why the implementations have a void* parameter. The engine may
        // keep the text pointers it is given; the table's string literals last as long as the
        // program, and texts built at run time would have to do the same.
        EnvDefineFunction2(environment, row->name, row->returnType, row->function,
                           row->functionName, restricted ? row->restriction : nullptr);
    }
}

// Reads the table and not the engine, so it gives the full list even when there is no environment
// or RegisterClipsFunctions has not run. It therefore covers only this program's own functions,
// without the engine's built-in ones or functions defined in rule files.
std::vector<std::string> ClipsFunctionNames()
{
    // The names keep the table's order, grouped by family and not sorted, so a caller that needs
    // alphabetical order or a binary search has to sort them first.
    std::vector<std::string> names;
    // Stops before the closing row, which matters here because constructing a std::string from its
    // null name would be undefined behaviour. Each name is copied, so the caller may change the
    // list without touching the table.
    for (const ClipsFunction* row = ClipsFunctionTable; row->name; ++row)
        names.emplace_back(row->name);
    return names;
}
