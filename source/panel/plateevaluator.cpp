// The evaluators of the plate FE result variables: a read of an undefined plate
// result either finds the result item the current plate's analysis made or
// runs that analysis; a read of a plate or stiffener point's result selects
// the point the options item names.
#include "panel/panel.h"
#include "special/special.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "startup/startup.h"

#include <cfloat>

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
    // A metal sandwich plate's point and line loads are rated with the case's
    // stored local-load settings: settings their dialog would refuse stop the
    // run before it starts.
    if ((kind == 0 || kind == 3) && CheckStoredMetalSwLoadSettings() == 0)
        return;
    if (CheckPlateTransverseShearModuli() == 0)
        return;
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

namespace {

// Makes current the first child of `parent` of the type whose coordinates
// match (x, y) within the tolerance, trying the current item of the type
// first. Nothing changes when none matches.
void SelectPointResult(Handle parent, int type, int xVar, int yVar, double x, double y, double tolerance)
{
    auto matches = [&](Handle item) {
        return CompareWithTolerance(x, GetItemDoubleVarDirect(xVar, item), tolerance) == 0 &&
               CompareWithTolerance(y, GetItemDoubleVarDirect(yVar, item), tolerance) == 0;
    };
    Handle current = GetCurrentItem(type);
    if (current != nullptr && current->parent == parent && matches(current)) {
        SetCurrentItem(current);
        return;
    }
    for (Handle item = FirstChild(parent); item != nullptr; item = item->next)
        if (item->type == type && matches(item)) {
            SetCurrentItem(item);
            return;
        }
}

// A coordinate of the options item; an undefined one counts as 0.
double PointCoordinate(int var)
{
    const double value = GetDoubleVar(var);
    return value == DBL_MAX ? 0.0 : value;
}

} // namespace

void EvalPlatePointResults()
{
    if (RunMode != RUN_BATCH && AnalysisRunState.cancel.load() != 0)
        return;
    const double x = PointCoordinate(VRG_ntc_phi);
    const double y = PointCoordinate(VRG_ntc_n);
    const double stiffenerY = PointCoordinate(VRG_pstiff_Y);
    const double length = GetDoubleVar(VRT_a);
    const double tolerance = 1e-7 * (length != DBL_MAX ? length : 0.0);
    Handle caseItem = GetCurrentItem(IT_CASE);
    Handle result = caseItem != nullptr ? FirstPlateResult(caseItem) : nullptr;
    if (result == nullptr)
        return;
    SetCurrentItem(result);
    SelectPointResult(result, IT_PFEARESXY, VRT_x, VRT_y, x, y, tolerance);
    SelectPointResult(result, IT_PFEARBEAM, VRTB_x, VRTB_y, x, stiffenerY, tolerance);
}
