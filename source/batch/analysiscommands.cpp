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

#include <cstdio>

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
    const std::string& macro = args[0];
    const bool append = args[1][0] == '+';
    const std::string output = append ? args[1].substr(1) : args[1];
    int index = FindMacroByTitle(macro.c_str());
    if (index < 0)
        index = FindMacroByFileName(macro.c_str());
    if (index < 0) {
        BatchLog(BL_ERROR, "Macro not run (macro '%s' not found)", macro.c_str());
        return 0;
    }
    if (GetCurrentItem(IT_LAMINATE) != nullptr) {
        LamDeleteResults();
        DeleteStoreItemsOfType(IT_LAMRES);
    }
    const std::string macroPath = MacroRegistry[static_cast<size_t>(index)].path;
    ResultPage* page = ExecuteMacro(index, nullptr);
    if (page == nullptr)
        return 0;
    const std::string path = BatchArgumentPath(output);
    const bool written = SaveResultPageTextFile(page, path, append, nullptr);
    FreeResultPage(page);
    if (!written) {
        BatchLog(BL_ERROR, "Failed to open file '%s'", path.c_str());
        return 0;
    }
    const MacroRunOutcome& outcome = LastMacroRunOutcome();
    if (outcome.compileFailed && outcome.line == 0) {
        BatchLog(BL_ERROR, "Macro '%s' not run (file '%s' cannot be read)", macro.c_str(), outcome.file.c_str());
        return 0;
    }
    if (outcome.compileFailed && outcome.file != macroPath) {
        BatchLog(BL_ERROR, "Macro '%s' not run (compile error in file '%s' on line %d, included by '%s')",
                 macro.c_str(), outcome.file.c_str(), outcome.line, macroPath.c_str());
        return 0;
    }
    if (outcome.compileFailed) {
        BatchLog(BL_ERROR, "Macro '%s' not run (compile error in file '%s' on line %d)", macro.c_str(),
                 outcome.file.c_str(), outcome.line);
        return 0;
    }
    if (outcome.runtimeError) {
        BatchLog(BL_ERROR, "Macro '%s' stopped by a runtime error (file '%s')", macro.c_str(), macroPath.c_str());
        return 0;
    }
    return 1;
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
