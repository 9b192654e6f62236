// The analysis functions of the module: ply behaviour, laminate behaviour,
// strength, load response and failure, and the FE analyses of panels and
// cylinders. Each writes its title and inputs to the batch log, selects its
// objects as the specification dialogs do, runs the input data check of the
// analysis and computes on the calling thread, without any dialog.
#include "python/python.h"
#include "python/python_internal.h"

#include "analysis/analysis.h"
#include "batch/batch.h"
#include "gui/app.h"
#include "cylinder/cylinder.h"
#include "elmer/elmer.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

namespace {

// A text variable of the item for the input lines; "(NULL)" when unset.
const char* NameOf(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    return text ? text : NullText;
}

// The two failure-function lines of the current options item.
void LogFailureFunctionLines()
{
    const char* functions = GetStringVar(VRG_FailureFuncDesc);
    const char* parameters = GetStringVar(VRG_FailureFuncCritDesc);
    BatchLog(BL_PLAIN, "Failure functions: %s", functions ? functions : NullText);
    BatchLog(BL_PLAIN, "Failure function parameters: %s", parameters ? parameters : NullText);
}

// Makes the item the only element of the selection list and current.
void SelectSingle(Array** cell, Handle item)
{
    // The list is emptied first, so objects selected earlier do not join the analysis. Without a
    // list the item is still made current.
    if (Array* list = EnsureSelectionList(cell)) {
        ClearArray(list);
        SetHandleArrayElem(0, list, item);
    }
    SetItemByHandle(item);
}

// The input data check of the analysis kind without a window: the NOTE list
// goes to the batch log and `failure` is raised when data is missing.
void CheckInputData(int kind, const char* failure)
{
    // Throwing here ends the analysis function before it deletes old results or starts a solver,
    // since the callers run this check first.
    if (!CheckAnalysisPrerequisites(nullptr, kind))
        throw PyException(failure);
}

// The item an argument holds when it is a live item of the type (and, for a
// boundary condition, of the kind); `message` otherwise.
Handle ObjectArgument(PyObject* object, int type, const char* message, int boundaryKind = -1)
{
    const Handle item = ItemOfType(object, type);
    // Panel and cylinder boundary conditions share the type IT_BCOND, so the kind must be compared
    // too. The default of -1 skips that comparison.
    if (!item || (boundaryKind >= 0 && GetItemIntVar(item, VRBC_Type) != boundaryKind))
        throw PyException(message);
    return item;
}

void ParseArguments(bool parsed, const char* message)
{
    if (!parsed) {
        // The parser has left its own Python error pending. It is cleared so that the caller sees
        // only the message thrown here.
        PyErr_Clear();
        throw PyException(message);
    }
}

// ---- plies ----

struct PlyAnalysis {
    const char* title;
    // Takes no arguments and returns nothing: the input is the current selection and VRG_PlyAngle,
    // the output the current IT_PLYRES item.
    void (*evaluate)();
};

// These are namespace-scope constants because PlyBehavior takes them by reference as template
// arguments, which need static storage.
constexpr PlyAnalysis Ply2d{"Ply 2d behavior analysis", EvalPlyStiffness2D};
constexpr PlyAnalysis Ply3d{"Ply 3d behavior analysis", EvalPlyStiffness3D};

// One function is generated for each analysis row. The row is fixed at compile time because a
// Python method pointer has no room for an extra parameter.
template <const PlyAnalysis& Analysis>
PyObject* PlyBehavior(PyObject*, PyObject* args, PyObject* keywords)
{
    // The title is logged before the arguments are parsed, so a call that fails still shows in the
    // log which analysis was asked for.
    BatchLog(BL_PLAIN, "\n%s", Analysis.title);
    // The names must stand in the order of the format's letters and end with a null pointer. The
    // angle after the bar is optional and stays 0.0 when omitted.
    static const char* names[] = {"ply", "angle", nullptr};
    PyObject* plyObject = nullptr;
    double angle = 0.0;
    ParseArguments(PyArg_ParseTupleAndKeywords(args, keywords, "O|d", const_cast<char**>(names),
                                               &plyObject, &angle),
                   "Analysis parameter error");
    const Handle ply = ObjectArgument(plyObject, IT_PLY, "Ply must be defined as parameter");
    BatchLog(BL_PLAIN, "Ply: %s", NameOf(VRP_Name, ply));
    BatchLog(BL_PLAIN, "Angle: %f", angle);
    // Selection and angle must be set before the evaluation, which reads both from shared state.
    SelectSingle(&AnalysisSelection.plies, ply);
    SetDoubleVar(VRG_PlyAngle, angle);
    Analysis.evaluate();
    return WrapItemOrNone(GetCurrentItem(IT_PLYRES));
}

// ---- laminates ----

PyObject* Laminate25dBehavior(PyObject*, PyObject* args, PyObject* keywords)
{
    BatchLog(BL_PLAIN, "\nLaminate 2.5d behavior analysis");
    static const char* names[] = {"laminate", "angle", nullptr};
    PyObject* laminateObject = nullptr;
    double angle = 0.0;
    ParseArguments(PyArg_ParseTupleAndKeywords(args, keywords, "O|d", const_cast<char**>(names),
                                               &laminateObject, &angle),
                   "Analysis parameter error");
    const Handle laminate =
        ObjectArgument(laminateObject, IT_LAMINATE, "Laminate must be defined as parameter");
    BatchLog(BL_PLAIN, "Laminate: %s", NameOf(VRL_Name, laminate));
    BatchLog(BL_PLAIN, "Angle: %f", angle);
    SelectSingle(&AnalysisSelection.laminates, laminate);
    SetDoubleVar(VRG_LamAngle, angle);
    // The check comes after the selection it examines and before the deletion, so missing data
    // leaves the laminate's earlier results in place.
    CheckInputData(26, "Input data check failed");
    // Only the results of this laminate go; those of other laminates stay.
    DeleteChildItems(laminate, IT_LAMRES);
    EvalLaminateProperties();
    return WrapItemOrNone(GetCurrentItem(IT_LAMRES));
}

PyObject* LaminateStrength(PyObject*, PyObject* args, PyObject* keywords)
{
    BatchLog(BL_PLAIN, "\nLaminate strength analysis");
    static const char* names[] = {"laminate", "DLF", "T", "m", nullptr};
    PyObject* laminateObject = nullptr;
    int degraded = 0;
    // DBL_MAX means not given. It cannot be confused with a real temperature or moisture of 0.
    double temperature = DBL_MAX;
    double moisture = DBL_MAX;
    ParseArguments(PyArg_ParseTupleAndKeywords(args, keywords, "O|idd", const_cast<char**>(names),
                                               &laminateObject, &degraded, &temperature, &moisture),
                   "Analysis parameter error");
    const Handle laminate =
        ObjectArgument(laminateObject, IT_LAMINATE, "Laminate must be defined as parameter");
    BatchLog(BL_PLAIN, "Laminate: %s", NameOf(VRL_Name, laminate));
    BatchLog(BL_PLAIN, "DLF: %s", degraded ? "True" : "False");
    // Only values that were given are logged, so DBL_MAX never appears in the log as a number.
    if (temperature != DBL_MAX)
        BatchLog(BL_PLAIN, "Temperature: %f", temperature);
    if (moisture != DBL_MAX)
        BatchLog(BL_PLAIN, "Moisture: %f", moisture);
    LogFailureFunctionLines();
    SelectSingle(&AnalysisSelection.laminates, laminate);
    SetIntVar(VRG_DLF, degraded ? 1 : 0);
    // Stored even when omitted, so the values of an earlier call are not carried over into this
    // one.
    SetDoubleVar(VRG_env_temp, temperature);
    SetDoubleVar(VRG_env_moist, moisture);
    // As with the other laminate functions, a failed check must leave the old strength results
    // untouched, so it precedes the deletion.
    CheckInputData(49, "Input data check failed");
    DeleteChildItems(laminate, IT_STRENGTH);
    LamCalcStrengthAllowables();
    return WrapItemOrNone(GetCurrentItem(IT_STRENGTH));
}

// The laminate and load of LaminateLoadResponse and LaminateFailure, logged,
// selected and current, with VRG_LamAngle set.
Handle SelectLaminateAndLoad(PyObject* args, PyObject* keywords, bool failureLines)
{
    static const char* names[] = {"laminate", "load", "angle", nullptr};
    PyObject* laminateObject = nullptr;
    PyObject* loadObject = nullptr;
    double angle = 0.0;
    ParseArguments(PyArg_ParseTupleAndKeywords(args, keywords, "OO|d", const_cast<char**>(names),
                                               &laminateObject, &loadObject, &angle),
                   "Analysis parameter error");
    // Both objects are tested before anything is logged or selected. A wrong load therefore leaves
    // the selection as it was.
    const Handle laminate =
        ObjectArgument(laminateObject, IT_LAMINATE, "Laminate must be defined as first parameter");
    const Handle load =
        ObjectArgument(loadObject, IT_LOADING, "Laminate load must be defined as second parameter");
    BatchLog(BL_PLAIN, "Laminate: %s", NameOf(VRL_Name, laminate));
    BatchLog(BL_PLAIN, "Laminate load: %s", NameOf(VRD_Name, load));
    BatchLog(BL_PLAIN, "Angle: %f", angle);
    if (failureLines)
        LogFailureFunctionLines();
    // Each object gets its own selection list and also becomes the current item of its type;
    // LaminateFailure reads the load back that way.
    SelectSingle(&AnalysisSelection.laminates, laminate);
    SelectSingle(&AnalysisSelection.loadings, load);
    SetDoubleVar(VRG_LamAngle, angle);
    // Only the laminate is returned, because LaminateFailure needs it to delete its child results.
    return laminate;
}

PyObject* LaminateLoadResponse(PyObject*, PyObject* args, PyObject* keywords)
{
    BatchLog(BL_PLAIN, "\nLaminate load response analysis");
    // The returned laminate is not needed: this analysis deletes results by type in the whole
    // store, not below one laminate.
    SelectLaminateAndLoad(args, keywords, false);
    CheckInputData(34, "Input data check failed");
    // Results of these types go for all laminates, unlike in LaminateFailure. The deletion waits
    // until the input check has passed.
    for (int type : {IT_LAMRES, IT_LAMLRSP, IT_LAYRES})
        DeleteStoreItemsOfType(type);
    EvalLaminateStrains();
    return WrapItemOrNone(GetCurrentItem(IT_LAMRES));
}

PyObject* LaminateFailure(PyObject*, PyObject* args, PyObject* keywords)
{
    BatchLog(BL_PLAIN, "\nLaminate failure analysis");
    const Handle laminate = SelectLaminateAndLoad(args, keywords, true);
    CheckInputData(41, "Input data check failed");
    // Deletes below the analysed laminate only, so the results of other laminates survive a
    // failure analysis.
    for (int type : {IT_LAMRES, IT_LAMLRSP, IT_LAYRES})
        DeleteChildItems(laminate, type);
    // The helper returns only the laminate, so the load is fetched as the current item that
    // SelectSingle made it.
    const Handle load = GetCurrentItem(IT_LOADING);
    EvalLaminateMargins();
    // The result is looked up by type and VRL_ResType 2, not taken from the current item as in the
    // other laminate functions. The same item is used for the reserve factor message and the
    // return value.
    const Handle result = FindItemByIntVar(2, IT_LAMRESRF, VRL_ResType);
    LogMissingReserveFactor(laminate, load, result);
    return WrapItemOrNone(result);
}

// ---- panels and cylinders ----

// One FE analysis function: the structure, load and boundary-condition kinds
// with their messages, and what the run sets.
struct FeAnalysis {
    const char* title;
    // The kind selects the input data check, the flags go to the solver driver, and the result
    // type is stamped on the import item after the run. The three numberings are independent.
    int kind;
    int flags;
    int resultType;
    const char* checkFailure;
    bool cylinder;
    // Without a load the boundary condition moves from third to second parameter, which changes
    // both the parsing and the error message.
    bool hasLoad;
    bool failureLines;
    // Used when the arguments cannot be parsed; a row may replace it with its own text as last
    // field.
    const char* parseFailure = "Parameter type error";
};

// What differs between panels and cylinders when the arguments are tested and logged. Keeping it
// apart from FeAnalysis lets all rows of one structure share it.
struct StructureArguments {
    int structureType;
    int nameVar;
    const char* structureMessage;
    // Used as a format string, so it must hold exactly one %s for the name.
    const char* structureLine;
    int loadType;
    int loadNameVar;
    const char* loadMessage;
    int boundaryKind;
    const char* boundaryMessage;       // third parameter
    const char* boundaryMessageNoLoad; // second parameter
};

// Boundary conditions of kind 1 belong to panels and those of kind 0 to cylinders, so passing the
// wrong one raises the boundary message.
constexpr StructureArguments PanelArguments{
    IT_CPLATE, VRCT_Name, "Panel must be defined as first parameter", "Panel: %s",
    IT_PLATELOAD, VRTL_Name, "Panel load must be defined as second parameter", 1,
    "Panel boundary condition must be defined as third parameter",
    "Panel boundary condition must be defined as second parameter"};

constexpr StructureArguments CylinderArguments{
    IT_CYLSHELL, VRSH_Name, "Cylinder must be defined as first parameter", "Cylinder: %s",
    IT_LOADCYL, VRLC_Name, "Cylinder load must be defined as second parameter", 0,
    "Cylinder boundary condition must be defined as third parameter",
    "Cylinder boundary condition must be defined as second parameter"};

// Tests, logs and makes current the structure, boundary condition and load
// (none for a natural frequency) of the analysis; writes the failure lines
// when the analysis has them.
void SelectStructure(const FeAnalysis& analysis, PyObject* structureObject, PyObject* loadObject,
                     PyObject* boundaryObject)
{
    const StructureArguments& kind = analysis.cylinder ? CylinderArguments : PanelArguments;
    // All objects are tested before the first line is logged or an item is made current, so a bad
    // argument changes nothing but the log's title line.
    const Handle structure = ObjectArgument(structureObject, kind.structureType, kind.structureMessage);
    const Handle load =
        analysis.hasLoad ? ObjectArgument(loadObject, kind.loadType, kind.loadMessage) : nullptr;
    const Handle boundary =
        ObjectArgument(boundaryObject, IT_BCOND,
                       analysis.hasLoad ? kind.boundaryMessage : kind.boundaryMessageNoLoad,
                       kind.boundaryKind);
    BatchLog(BL_PLAIN, kind.structureLine, NameOf(kind.nameVar, structure));
    if (load)
        BatchLog(BL_PLAIN, "Load: %s", NameOf(kind.loadNameVar, load));
    BatchLog(BL_PLAIN, "Boundary condition: %s", NameOf(VRBC_Name, boundary));
    if (analysis.failureLines)
        LogFailureFunctionLines();
    if (load) {
        // Structure, boundary condition and load become current here because the input check and
        // the driver are not passed them. Without a load, this function leaves the current load
        // alone.
        SetItemByHandle(structure);
        SetItemByHandle(boundary);
        SetItemByHandle(load);
    } else {
        SetCurrentItem(structure);
        SetCurrentItem(boundary);
    }
}

// One solver run of the driver with the flags.
void RunSolver(bool cylinder, int flags, bool extremes)
{
    // The driver takes no parameters, so the flags must be in place before it is called.
    FeAnalysisFlags = flags;
    // Returns quietly when there is no run directory. No import item is made then, and NewFeResult
    // turns that into None.
    if (!FeDriver().prepareRunDirectory())
        return;
    (cylinder ? FeDriver().runCylinderAnalysis : FeDriver().runPanelAnalysis)();
    // Works on the result of the run just made, so it must follow it.
    if (extremes)
        FeDriver().computeResultExtremes();
}

// The FE import item the run made, with its result type; None when the
// current FE import item is still the one current before the run (or none).
PyObject* NewFeResult(Handle before, uint64_t beforeSerial, int resultType)
{
    const Handle result = GetCurrentItem(IT_FEIMPORT);
    // The handle alone does not prove that the item is old: a new item could get the address of a
    // deleted one. Only the same handle with the same serial still alive counts as the earlier
    // result.
    if (!result || (result == before && IsLiveItem(before, beforeSerial)))
        Py_RETURN_NONE;
    // The stamp is set only on a new item; an earlier result keeps its own type.
    SetItemIntVar(VRIM_ResultType, resultType, result);
    return WrapItem(result);
}

// Common body of the panel and cylinder functions without imperfections. The row given as template
// argument decides the number of arguments, the check, the solver flags and the type of result.
template <const FeAnalysis& Analysis>
PyObject* StructureAnalysis(PyObject*, PyObject* args, PyObject*)
{
    BatchLog(BL_PLAIN, "\n%s", Analysis.title);
    PyObject* structureObject = nullptr;
    PyObject* loadObject = nullptr;
    PyObject* boundaryObject = nullptr;
    const char* parseFailure = Analysis.parseFailure;
    // The arguments are read by position: structure, load and boundary condition, or structure and
    // boundary condition for a natural frequency.
    if (Analysis.hasLoad)
        ParseArguments(PyArg_ParseTuple(args, "OOO", &structureObject, &loadObject, &boundaryObject),
                       parseFailure);
    else
        ParseArguments(PyArg_ParseTuple(args, "OO", &structureObject, &boundaryObject), parseFailure);
    SelectStructure(Analysis, structureObject, loadObject, boundaryObject);
    CheckInputData(Analysis.kind, Analysis.checkFailure);
    // Handle and serial are taken before the run; afterwards there would be no way to tell a new
    // import item from the old one.
    const Handle before = GetCurrentItem(IT_FEIMPORT);
    const uint64_t beforeSerial = GetItemSerial(before);
    RunSolver(Analysis.cylinder, Analysis.flags, true);
    return NewFeResult(before, beforeSerial, Analysis.resultType);
}

// The imperfection lines of the cylinder nonlinear functions.
void LogImperfection(int type, double n, double m, double skew, int mode)
{
    // Indexed by type - 1, so the order must follow the type numbers 1 to 7.
    static const char* const typeTexts[] = {
        "axisymmetric", "longitudinal", "closed diamond", "opoen diamond",
        "closed skewed", "open skewed", "linear buckling",
    };
    // Other types, such as the default 0, match no condition here and write no line at all.
    if (type >= 1 && type <= 7)
        BatchLog(BL_PLAIN, "Imperfection type: %s", typeTexts[type - 1]);
    if (type == 7)
        BatchLog(BL_PLAIN, "Mode: %d", mode);
    // Each type logs only the numbers it uses. Type 1 logs m, type 2 logs n, types 3 and 4 log
    // both, types 5 and 6 add the skew, and type 7 logs only the mode.
    if (type == 1 || (type >= 3 && type <= 6))
        BatchLog(BL_PLAIN, "Number of axial 1/2 waves: %f", m);
    if (type >= 2 && type <= 6)
        BatchLog(BL_PLAIN, "Number of circumferencial waves: %f", n);
    if (type == 5 || type == 6)
        BatchLog(BL_PLAIN, "Skewedness: %f", skew);
}

// Makes one solver run for most imperfection types. Type 7 needs two: an eigenvalue run for the
// buckling mode, then the nonlinear run that follows it.
template <const FeAnalysis& Analysis>
PyObject* CylinderNonlinear(PyObject*, PyObject* args, PyObject* keywords)
{
    BatchLog(BL_PLAIN, "\n%s", Analysis.title);
    static const char* names[] = {"cylinder", "load", "bcond", "type", "a", "n", "m", "tk", "mode", nullptr};
    PyObject* structureObject = nullptr;
    PyObject* loadObject = nullptr;
    PyObject* boundaryObject = nullptr;
    // These stay as they are for arguments the caller omits, so a call with only three objects
    // runs with type 0 and no amplitude.
    int type = 0;
    double amplitude = 0.0;
    double n = 0.0;
    double m = 0.0;
    double skew = 0.0;
    int mode = 0;
    // The format letters, the names and the addresses must stay in the same order: three objects,
    // then int, four doubles and int.
    ParseArguments(PyArg_ParseTupleAndKeywords(args, keywords, "OOO|iddddi", const_cast<char**>(names),
                                               &structureObject, &loadObject, &boundaryObject, &type,
                                               &amplitude, &n, &m, &skew, &mode),
                   "Parameter type error");
    SelectStructure(Analysis, structureObject, loadObject, boundaryObject);
    LogImperfection(type, n, m, skew, mode);
    CheckInputData(Analysis.kind, Analysis.checkFailure);
    // All five are set on every call, so an imperfection of an earlier call cannot linger. This
    // happens only after the check has passed.
    SetIntVar(VRC_gip_type, type);
    SetDoubleVar(VRC_gip_a, amplitude);
    SetDoubleVar(VRC_gip_n, n);
    SetDoubleVar(VRC_gip_m, m);
    SetDoubleVar(VRC_gip_tk, skew);

    // Taken before either run, so that results of both can be told from an older one.
    const Handle before = GetCurrentItem(IT_FEIMPORT);
    const uint64_t beforeSerial = GetItemSerial(before);
    // Bit 0x100 of the row tells failure from load response: the failure row with 0x108 gives
    // 0x108, the load response row with 0x88 gives 0x88.
    const int nonlinearFlags = Analysis.flags & 0x100 ? 0x108 : 0x88;
    if (type != 7) {
        RunSolver(true, nonlinearFlags, true);
        return NewFeResult(before, beforeSerial, Analysis.resultType);
    }
    // The mode must be set before the solver runs, since RunSolver passes only the flags.
    FeImperfectionMode = mode;
    // The eigenvalue run is only an intermediate step, so no result extremes are computed for it.
    RunSolver(true, 0x1004, false);
    // Only an item this run made counts: an "ELMER_POST" of an earlier run
    // would give the wrong mode shape.
    const Handle eigenvalueResult = GetCurrentItem(IT_FEIMPORT);
    const char* resultName = eigenvalueResult ? GetItemStringVar(VRIM_Name, eigenvalueResult) : nullptr;
    // Four things fail the call: no import item, the old one still current, no name, or a name
    // other than ELMER_POST. Going on without a fresh mode shape would make the nonlinear result
    // meaningless.
    if (!eigenvalueResult || (eigenvalueResult == before && IsLiveItem(before, beforeSerial)) || !resultName ||
        std::string(resultName) != "ELMER_POST")
        throw PyException("Elmer eigenvalue analysis failed!");
    // Renaming sets the mode shape apart from items named ELMER_POST. The setter hands back the
    // previous string, which the caller must free, so resultName may not be used after this line.
    std::free(SetItemStringVar(VRIM_Name, eigenvalueResult, "ELMER_POST_BUCK"));
    // After the mode run the load response uses 0x8, not the 0x88 of the direct path, while
    // failure uses 0x108 in both. No extremes are computed here either.
    RunSolver(true, Analysis.flags & 0x100 ? 0x108 : 0x8, false);
    return NewFeResult(before, beforeSerial, Analysis.resultType);
}

// The fields are title, check kind, solver flags, result type, check message, cylinder, load and
// failure lines. Panel rows use result types 8 to 13, cylinder rows 1 to 6, so each row's results
// can be told apart.
constexpr FeAnalysis PanelLoadResponseRow{"Panel load response analysis", 74, 0x81, 8,
    "Input data check for panel load response analysis failed", false, true, false};
constexpr FeAnalysis PanelFailureRow{"Panel failure analysis", 81, 0x101, 9,
    "Input data check for panel failure analysis failed", false, true, true};
// No load: PanelNaturalFrequency takes the panel and the boundary condition only.
constexpr FeAnalysis PanelNaturalFrequencyRow{"Panel natural frequency analysis", 80, 0x2, 10,
    "Input data check for panel natural frequency analysis failed", false, false, false};
constexpr FeAnalysis PanelBucklingRow{"Panel buckling analysis", 78, 0x84, 11,
    "Input data check for panel buckling analysis failed", false, true, false};
// Shares check kind 74 with the linear load response, as both need the same input. Only flags,
// result type and texts differ.
constexpr FeAnalysis PanelNonlinearLoadResponseRow{"Panel nonlinear load response analysis", 74, 0x88, 12,
    "Input data check for panel nonlinear load response analysis failed", false, true, false};
// The only row that replaces the default parse message.
constexpr FeAnalysis PanelNonlinearFailureRow{"Panel nonlinear failure analysis", 81, 0x108, 13,
    "Input data check for panel nonlinear failure analysis failed", false, true, true, "Parameter error"};
// The cylinder flag selects CylinderArguments for the tests and the cylinder run of the driver.
constexpr FeAnalysis CylinderLoadResponseRow{"Cylinder load response analysis", 65, 0x81, 1,
    "Input data check for cylinder load response analysis failed", true, true, false};
constexpr FeAnalysis CylinderFailureRow{"Cylinder failure analysis", 66, 0x101, 2,
    "Input data check failed", true, true, true};
// As for panels, the natural frequency takes no load, so the boundary condition is the second
// parameter.
constexpr FeAnalysis CylinderNaturalFrequencyRow{"Cylinder natural frequency analysis", 67, 0x2, 3,
    "Input data check for cylinder natural frequency analysis failed", true, false, false};
constexpr FeAnalysis CylinderBucklingRow{"Cylinder buckling analysis", 71, 0x84, 4,
    "Input data check for cylinder buckling analysis failed", true, true, false};
// This row and the next go through CylinderNonlinear, which uses their flags only to test bit
// 0x100 and derives the solver flags itself.
constexpr FeAnalysis CylinderNonlinearLoadResponseRow{"Cylinder nonlinear load response analysis", 65, 0x88, 5,
    "Input data check for cylinder nonlinear load response analysis failed", true, true, false};
constexpr FeAnalysis CylinderNonlinearFailureRow{"Cylinder nonlinear failure analysis", 66, 0x108, 6,
    "Input data check failed", true, true, true};

} // namespace

namespace {

// The names are what scripts call, so changing one breaks existing scripts. A new structure
// analysis needs a row above and an entry here that instantiates the template with it.
const PyMethodDef AnalysisFunctions[] = {
    {"Ply2dBehavior", KeywordFunction<PlyBehavior<Ply2d>>(),
     METH_VARARGS | METH_KEYWORDS, "Ply 2d behavior."},
    {"Ply3dBehavior", KeywordFunction<PlyBehavior<Ply3d>>(),
     METH_VARARGS | METH_KEYWORDS, "Ply 3d behavior."},
    {"Laminate25dBehavior", KeywordFunction<Laminate25dBehavior>(),
     METH_VARARGS | METH_KEYWORDS, "Laminate load 2.5d behavior."},
    {"LaminateStrength", KeywordFunction<LaminateStrength>(),
     METH_VARARGS | METH_KEYWORDS, "Laminate strength."},
    {"LaminateLoadResponse", KeywordFunction<LaminateLoadResponse>(),
     METH_VARARGS | METH_KEYWORDS, "Laminate load response."},
    {"LaminateFailure", KeywordFunction<LaminateFailure>(),
     METH_VARARGS | METH_KEYWORDS, "Laminate failure."},
    {"PanelLoadResponse",
     KeywordFunction<StructureAnalysis<PanelLoadResponseRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel load response."},
    {"PanelFailure", KeywordFunction<StructureAnalysis<PanelFailureRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel failure."},
    {"PanelNaturalFrequency",
     KeywordFunction<StructureAnalysis<PanelNaturalFrequencyRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel natural frequency."},
    {"PanelBuckling", KeywordFunction<StructureAnalysis<PanelBucklingRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel buckling."},
    {"PanelNonlinearLoadResponse",
     KeywordFunction<StructureAnalysis<PanelNonlinearLoadResponseRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel nonlinear load response."},
    {"PanelNonlinearFailure",
     KeywordFunction<StructureAnalysis<PanelNonlinearFailureRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Panel nonlinear failure."},
    {"CylinderLoadResponse",
     KeywordFunction<StructureAnalysis<CylinderLoadResponseRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder load response."},
    {"CylinderFailure",
     KeywordFunction<StructureAnalysis<CylinderFailureRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder failure."},
    {"CylinderNaturalFrequency",
     KeywordFunction<StructureAnalysis<CylinderNaturalFrequencyRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder natural frequency."},
    {"CylinderBuckling",
     KeywordFunction<StructureAnalysis<CylinderBucklingRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder buckling."},
    {"CylinderNonlinearLoadResponse",
     KeywordFunction<CylinderNonlinear<CylinderNonlinearLoadResponseRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder nonlinear."},
    {"CylinderNonlinearFailure",
     KeywordFunction<CylinderNonlinear<CylinderNonlinearFailureRow>>(),
     METH_VARARGS | METH_KEYWORDS, "Cylinder nonlinear."},
};

} // namespace

std::span<const PyMethodDef> AnalysisFunctionTable()
{
    // The span refers to a static array and stays valid while the program runs. The table has no
    // null entry at its end, so users must go by the size of the span.
    return AnalysisFunctions;
}
