// The laminate design and sensitivity tools written in rules: their launchers,
// which load the tool's rule files and start it with one fact, and the rule
// functions that turn the program's current selections into facts.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "analysis/analysis.h"
#include "store/store.h"

#include <span>
#include <string>

namespace {

// The rule files every laminate design tool loads first, in load order.
const char* const CommonDesignFiles[] = {
    "ladelein.clp", "ladelecn.clp", "ladeleob.clp", "ladelchl.clp", "ladelcsc.clp",
    "ladelccn.clp", "ladelcrl.clp", "ladelcrp.clp", "ladelcoh.clp", "ladelcol.clp",
    "ladelcoe.clp", "ladelcof.clp", "ladelcos.clp", "ladelcot.clp", "ladelcop.clp",
};
static_assert(sizeof CommonDesignFiles / sizeof CommonDesignFiles[0] == 15, "15 common design files");

// The rule files every sensitivity study loads first, in load order.
const char* const CommonSensitivityFiles[] = {"laseinit.clp", "laseanal.clp", "laseoobj.clp", "lasepobj.clp"};

// Loads the common files and then the tool's own file, and starts the tool.
long long RunToolWithFiles(std::span<const char* const> commonFiles, const char* lastFile, const char* startFact)
{
    for (const char* file : commonFiles)
        LoadClipsFile(file);
    LoadClipsFile(lastFile);
    return RunClipsTool(startFact);
}

long long RunDesignTool(const char* lastFile, const char* startFact)
{
    return RunToolWithFiles(CommonDesignFiles, lastFile, startFact);
}

long long RunSensitivityTool(const char* lastFile, const char* startFact)
{
    return RunToolWithFiles(CommonSensitivityFiles, lastFile, startFact);
}

// Asserts one push-object fact of the type for each entry of the selection, in
// order, making each item current first; an empty entry gives the index -1.
void AssertSelectionFacts(void* environment, const Array* selection, int type)
{
    if (selection == nullptr)
        return;
    for (int i = 0; i < selection->count; ++i) {
        Handle item = GetHandleArrayElem(selection, i);
        int index = -1;
        if (item != nullptr) {
            SetItemByHandle(item);
            index = GetItemIndex(item);
        }
        const std::string fact =
            "(push-object (object-type " + std::to_string(type) + ")(index " + std::to_string(index) + "))";
        EnvAssertString(environment, fact.c_str());
    }
}

} // namespace

long long RunLaminateEvaluationTool()
{
    Handle specification = GetCurrentItem(IT_DESSPEC);
    const bool plate = specification != nullptr && GetItemIntVar(specification, VRDS_Target) == 1;
    return RunDesignTool("ladelect.clp", plate ? "(laminate-design (tool plate-evaluation))"
                                               : "(laminate-design (tool laminate-evaluation))");
}

long long RunPlyEvaluationTool()
{
    return RunDesignTool("ladelcct.clp", "(laminate-design (tool ply-evaluation))");
}

long long RunLaminateCreationTool()
{
    return RunDesignTool("ladelcoc.clp", "(laminate-design (tool laminate-creation))");
}

long long RunViewDesignSpecTool()
{
    LoadClipsFile("ladelein.clp");
    LoadClipsFile("viewdspc.clp");
    return RunClipsTool("(laminate-design (tool view-desspec))");
}

long long RunSimplifyLayerListTool()
{
    for (const char* file : {"lasimsim.clp", "lasimobj.clp", "lasimmod.clp"})
        LoadClipsFile(file);
    LoadFromClipsPath("lasimctr.clp");
    return RunClipsTool("(laminate-design (tool simplify-layerlist))");
}

long long RunSensitivity25dPlyPropertyTool()
{
    return RunSensitivityTool("lasepctr.clp", "(sensitivity (analysis 25D-behavior)(variable ply-property))");
}

long long RunSensitivity25dOrientationTool()
{
    return RunSensitivityTool("laseoctr.clp", "(sensitivity (analysis 25D-behavior)(variable layer-orientation))");
}

long long RunSensitivityFpfPlyPropertyTool()
{
    return RunSensitivityTool("lasepctr.clp", "(sensitivity (analysis fpf)(variable ply-property))");
}

long long RunSensitivityFpfOrientationTool()
{
    return RunSensitivityTool("laseoctr.clp", "(sensitivity (analysis fpf)(variable layer-orientation))");
}

// ---- the selections as facts ----

int GetPVLaminatesClp(void* environment)
{
    AssertSelectionFacts(environment, AnalysisSelection.laminates, IT_LAMINATE);
    return 0;
}

int GetPVLoadsClp(void* environment)
{
    AssertSelectionFacts(environment, AnalysisSelection.loadings, IT_LOADING);
    return 0;
}

int GetPVTransverseLoadsClp(void* environment)
{
    AssertSelectionFacts(environment, AnalysisSelection.plateLoads, IT_PLATELOAD);
    return 0;
}

int GetPVPliesClp(void* environment)
{
    AssertSelectionFacts(environment, AnalysisSelection.plies, IT_PLY);
    return 0;
}

int GetPVSelectedFFunctionsClp(void* environment)
{
    const int count = GetTblCount(VRG_FailureFunctionsI);
    for (int i = 0; i < count; ++i) {
        const std::string fact =
            "(selected-failure-criterion (index " + std::to_string(GetIntTblVar(VRG_FailureFunctionsI, i)) + "))";
        EnvAssertString(environment, fact.c_str());
    }
    return count;
}
