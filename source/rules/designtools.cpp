// The laminate design tools written in rules: ply evaluation and laminate
// creation.
#include "rules/rules.h"

namespace {

// The rule files every laminate design tool loads first, in load order.
const char* const CommonDesignFiles[] = {
    "ladelein.clp", "ladelecn.clp", "ladeleob.clp", "ladelchl.clp", "ladelcsc.clp",
    "ladelccn.clp", "ladelcrl.clp", "ladelcrp.clp", "ladelcoh.clp", "ladelcol.clp",
    "ladelcoe.clp", "ladelcof.clp", "ladelcos.clp", "ladelcot.clp", "ladelcop.clp",
};
static_assert(sizeof CommonDesignFiles / sizeof CommonDesignFiles[0] == 15, "15 common design files");

long long RunDesignTool(const char* lastFile, const char* startFact)
{
    for (const char* file : CommonDesignFiles)
        LoadClipsFile(file);
    LoadClipsFile(lastFile);
    return RunClipsTool(startFact);
}

} // namespace

long long RunPlyEvaluationTool()
{
    return RunDesignTool("ladelcct.clp", "(laminate-design (tool ply-evaluation))");
}

long long RunLaminateCreationTool()
{
    return RunDesignTool("ladelcoc.clp", "(laminate-design (tool laminate-creation))");
}
