// The evaluator of the plate FE result variables: a read of an undefined plate
// result either finds the result item the current plate's analysis made or
// runs that analysis.
#include "panel/panel.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "startup/startup.h"

namespace {

// The plate analysis kind of a plate run kind (3 load response, 4 failure, 5
// buckling, 6 in-plane failure, 7 natural frequencies); -1 for another.
int PlateKindOfRun(int runKind)
{
    static const int kinds[] = {1, 0, 2, 3, 4};
    return runKind >= 3 && runKind <= 7 ? kinds[runKind - 3] : -1;
}

Handle FirstPlateResult(Handle caseItem)
{
    for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next)
        if (item->type == IT_PFEARES)
            return item;
    return nullptr;
}

} // namespace

void EvalPlateExtremes()
{
    if (RunMode != RUN_BATCH && AnalysisRunState.running.load() != 0)
        return;
    Handle caseItem = GetCurrentItem(IT_CASE);
    int kind = PlateKindOfRun(AnalysisRunState.runKind);
    if (caseItem == nullptr || kind < 0)
        return;
    Handle result = FirstPlateResult(caseItem);
    if (result != nullptr && PlateResultIsCurrent(result, kind)) {
        SetCurrentItem(result);
        return;
    }
    DeleteStoreItemsOfType(IT_PFEARES);
    SetDoubleVar(VRG_LamAngle, 0.0);
    MakePlateLaminateCurrent();
    SetCurrentItem(caseItem);
    CreateStoreItem(IT_PFEARES);
    FesPlateMode = 1;
    PlateAnalysisKind = kind;
    RunAnalysisWithProgress();
    if (AnalysisRunState.solverResult.load() == 0)
        DeleteStoreItemsOfType(IT_PFEARES);
}
