// The batch commands that prepare and run analyses and report macros: do,
// initanalysis and read_ilss.
#include "batch/batch.h"
#include "batch/batch_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "fes/fes.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

// The plate and FE-import forms of initanalysis.
enum class RunObjects { PlateAndLoad, Plate, FeImport };

struct AnalysisWord {
    const char* word;
    RunObjects objects;
    int plateAnalysisKind; // PlateAnalysisKind of the plate forms
    int runKind;
};

const AnalysisWord AnalysisWords[] = {
    {"plate_tload_lrsp", RunObjects::PlateAndLoad, 1, 3},
    {"plate_tload_failure", RunObjects::PlateAndLoad, 0, 4},
    {"plate_nat_freq", RunObjects::Plate, 4, 7},
    {"plate_iload_buckling", RunObjects::PlateAndLoad, 2, 5},
    {"plate_iload_failure", RunObjects::PlateAndLoad, 3, 6},
    {"feimport_set_fpf", RunObjects::FeImport, 0, 1},
};

// The argument n, or the empty text.
std::string Argument(const std::vector<std::string>& args, size_t n)
{
    return n < args.size() ? args[n] : std::string();
}

// Makes the plate (and the load, a plate load or else a laminate load)
// current; 0 after the message naming the missing one.
int SelectPlateObjects(const std::vector<std::string>& args, bool withLoad)
{
    const std::string plateName = Argument(args, 1);
    Handle plate = FindItemByTypeName(IT_PLATE, plateName.c_str());
    if (plate == nullptr) {
        BatchLog(BL_ERROR, "Plate '%s' does not exist", plateName.c_str());
        return 0;
    }
    Handle load = nullptr;
    const std::string loadName = Argument(args, 2);
    if (withLoad) {
        load = FindItemByTypeName(IT_PLATELOAD, loadName.c_str());
        if (load == nullptr)
            load = FindItemByTypeName(IT_LOADING, loadName.c_str());
        if (load == nullptr) {
            BatchLog(BL_ERROR, "Load '%s' does not exist", loadName.c_str());
            return 0;
        }
    }
    SetCurrentItem(plate);
    if (load != nullptr)
        SetCurrentItem(load);
    return 1;
}

// initanalysis laminate_evaluation: the shared load list holds the loads
// named by the current design specification; the first selected laminate and
// load become current and a design specification is made for them.
int PrepareLaminateEvaluation()
{
    Array* loads = EnsureSelectionList(&AnalysisSelection.loadings);
    if (loads == nullptr)
        return 0;
    ClearArray(loads);
    for (int n = 0; n < GetTblCount(VRDS_Loadings); ++n) {
        const char* name = GetStrTblVar(VRDS_Loadings, n);
        SetHandleArrayElem(n, loads, name ? FindItemByTypeName(IT_LOADING, name) : nullptr);
    }
    SetCurrentItem(GetHandleArrayElem(AnalysisSelection.laminates, 0));
    SetCurrentItem(GetHandleArrayElem(loads, 0));
    DesignSpecCreate();
    return 1;
}

} // namespace

namespace {

// The forces and moments of a laminate load part (its temperatures and
// moistures are states, not loads that a reserve factor scales).
constexpr int LoadComponentVars[] = {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3};

// True when the variable part of the load (the part a reserve factor scales,
// VRD_Part 0) has no force or moment other than zero.
bool VariablePartZero(Handle loading)
{
    for (Handle part = loading != nullptr ? FirstChild(loading) : nullptr; part != nullptr; part = part->next) {
        if (part->type != IT_LOADPART || GetItemIntVar(part, VRD_Part) != 0)
            continue;
        for (int var : LoadComponentVars) {
            const double value = GetItemDoubleVar(var, part);
            if (value != DBL_MAX && value != 0.0)
                return false;
        }
    }
    return true;
}

} // namespace

int LogMissingReserveFactor(Handle laminate, Handle loading, Handle failureResult)
{
    if (laminate == nullptr || failureResult == nullptr)
        return 0;
    // A failure run without a bound keeps a value near the largest double (the
    // largest divided by a safety factor): beyond 1e300 no load brings failure.
    constexpr double Unbounded = 1e300;
    const double rf = GetItemDoubleVar(VRL_RF, failureResult);
    const bool undefined = rf == DBL_MAX || std::isnan(rf);
    if (!undefined && std::fabs(rf) < Unbounded)
        return 0;
    // Serials are never reused: a result computed anew warns anew, one read by
    // both an analysis and a report macro warns once.
    static std::unordered_set<uint64_t> warnedResults;
    if (!warnedResults.insert(GetItemSerial(failureResult)).second)
        return 1;
    const char* reason = VariablePartZero(loading)
                             ? "the forces and moments of the load's variable part are all zero"
                             : "no layer's failure criterion has allowables for its stress state";
    BatchLog(BL_WARNING, "Laminate %s, laminate load %s: the reserve factor is %s (%s)",
             GetItemStringVar(VRL_Name, laminate), loading != nullptr ? GetItemStringVar(VRD_Name, loading) : NullText,
             undefined ? "undefined" : "infinite", reason);
    return 1;
}

std::string RunMacroIntoFile(const std::string& macro, const std::string& path, bool append)
{
    int index = FindMacroByTitle(macro.c_str());
    if (index < 0)
        index = FindMacroByFileName(macro.c_str());
    if (index < 0)
        return "Macro not run (macro '" + macro + "' not found)";
    if (FesPlateMode.load() != 0)
        DropStalePlateResults(PlateAnalysisKind.load());
    const std::string macroPath = MacroRegistry[static_cast<size_t>(index)].path;
    ResultPage* page = ExecuteMacro(index, nullptr);
    if (page == nullptr)
        return "Macro '" + macro + "' made no page";
    std::string error;
    const bool written = SaveResultPageTextFile(page, path, append, &error);
    FreeResultPage(page);
    if (!written)
        return "Failed to open file '" + path + "' (" + error + ")";
    const MacroRunOutcome& outcome = LastMacroRunOutcome();
    if (outcome.compileFailed && outcome.line == 0)
        return "Macro '" + macro + "' not run (file '" + outcome.file + "' cannot be read)";
    if (outcome.compileFailed && outcome.file != macroPath)
        return "Macro '" + macro + "' not run (compile error in file '" + outcome.file + "' on line " +
               std::to_string(outcome.line) + ", included by '" + macroPath + "')";
    if (outcome.compileFailed)
        return "Macro '" + macro + "' not run (compile error in file '" + outcome.file + "' on line " +
               std::to_string(outcome.line) + ")";
    if (outcome.runtimeError)
        return "Macro '" + macro + "' stopped by a runtime error (file '" + macroPath + "')";
    return {};
}

// do macro output: runs a report macro of the batch folder and writes its page
// as text to the output file (appended to it when the name begins with "+").
// A macro that does not compile or stops with a runtime error still writes its
// page, with the error report, and interrupts the batch file.
int DoCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 2);
    if (args.size() < 2 || args[0].empty() || args[1].empty()) {
        BatchLog(BL_ERROR, "Macro not run (parameters 'macro' and 'output file' required)");
        return 0;
    }
    const bool append = args[1][0] == '+';
    const std::string output = append ? args[1].substr(1) : args[1];
    if (GetCurrentItem(IT_LAMINATE) != nullptr && (FindMacroByTitle(args[0].c_str()) >= 0 ||
                                                   FindMacroByFileName(args[0].c_str()) >= 0)) {
        LamDeleteResults();
        DeleteStoreItemsOfType(IT_LAMRES);
    }
    const std::string error = RunMacroIntoFile(args[0], BatchArgumentPath(output), append);
    if (error.empty())
        return 1;
    BatchLog(BL_ERROR, "%s", error.c_str());
    return 0;
}

// initanalysis word [objects]: prepares a plate or FE-import analysis that a
// later report macro runs, or a laminate evaluation.
int InitAnalysisCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 3);
    SetIntVar(VRG_plate_shear, 1);
    const std::string word = Argument(args, 0);
    if (word == "laminate_evaluation")
        return PrepareLaminateEvaluation();
    for (const AnalysisWord& row : AnalysisWords) {
        if (word != row.word)
            continue;
        if (row.objects == RunObjects::FeImport) {
            const std::string name = Argument(args, 1);
            Handle import = FindItemByTypeName(IT_FEIMPORT, name.c_str());
            if (import == nullptr) {
                BatchLog(BL_ERROR, "FEImport '%s' does not exist", name.c_str());
                return 0;
            }
            SetCurrentItem(import);
            SetIntVar(VRG_fei_save_results, Argument(args, 2) == "save_results" ? 1 : 0);
        } else {
            if (!SelectPlateObjects(args, row.objects == RunObjects::PlateAndLoad))
                return 0;
            PlateAnalysisKind = row.plateAnalysisKind;
            FesPlateMode = 1;
            // A new run computes anew: no result of an earlier one is shown.
            DeleteStoreItemsOfType(IT_PFEARES);
        }
        SetAnalysisRunState(nullptr, row.runKind, 0);
        return 1;
    }
    BatchLog(BL_ERROR, "Unknown analysis type '%s'", word.c_str());
    return 0;
}

// read_ilss file: reads interlaminar shear strengths into the ply interfaces.
int ReadIlssCommand(char* arguments)
{
    const std::vector<std::string> args = ReadBatchArguments(arguments, 1);
    if (args.empty() || args[0].empty()) {
        BatchLog(BL_ERROR, "Command 'read_ilss' requires filename as a parameter");
        return 0;
    }
    const std::string path = BatchArgumentPath(args[0]);
    std::vector<std::string> problems;
    if (!ReadIlssFile(path.c_str(), &problems)) {
        BatchLog(BL_ERROR, "Command 'read_ilss': file '%s' not found", path.c_str());
        return 0;
    }
    for (const std::string& problem : problems)
        BatchLog(BL_WARNING, "%s", problem.c_str());
    return 1;
}
