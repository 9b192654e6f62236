// The evaluators of the ply property families: reading a ply result variable
// that is still undefined computes its family at the ply angle of the options
// item and leaves the ply result of that angle current.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "store/evaluators.h"

namespace {

Handle CurrentPly()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_PLY) : nullptr;
}

// Makes the current ply's result at the angle current when it exists.
void SelectExistingPlyResult(double angle)
{
    if (CurrentPly() == nullptr)
        return;
    Handle result = FindItemByDoubleVar(angle, VRP_theta, IT_PLYRES);
    if (result != nullptr)
        SetCurrentItem(result);
}

// VRG_PlyAngle by the angle rule.
double PlyAnalysisAngle()
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return 0.0;
    double angle = GetItemDoubleVar(VRG_PlyAngle, options);
    return angle >= -180.0 && angle <= 180.0 ? angle : 0.0;
}

// The result of the ply (the current one) at the angle made current, or made
// with its key when missing; null when it cannot be made. The result is found as
// FindItemByDoubleVar finds it, with the key read at its place.
Handle SelectPlyResultAt(Handle ply, double angle)
{
    Handle result = FindChildByKey(ply, IT_PLYRES, ForStoreLayout<PlyResultContext::Rows>().theta, angle);
    if (result != nullptr) {
        SetCurrentItem(result);
        return result;
    }
    result = CreateStoreItem(IT_PLYRES);
    if (result != nullptr)
        SetItemDoubleVar(angle, VRP_theta, result);
    return result;
}

} // namespace

Handle SelectPlyResultItem()
{
    Handle ply = CurrentPly();
    return ply != nullptr ? SelectPlyResultAt(ply, PlyAnalysisAngle()) : nullptr;
}

void EvalPlyStiffness2D()
{
    Handle ply = CurrentPly();
    if (ply == nullptr)
        return;
    double angle = PlyAnalysisAngle();
    Handle result = SelectPlyResultAt(ply, angle);
    if (result == nullptr)
        return;
    // A result that holds the family is the one PlyCalc2DEng would find and
    // select again: only the transformation of its angle is left to set.
    if (IsDefined(GetItemDoubleVar(VRP_Q_bar_11, result))) {
        SetTransformationAngle(angle);
        return;
    }
    PlyCalc2DEng(angle);
    SelectExistingPlyResult(angle);
}

void EvalPlyThermal()
{
    double angle = PlyAnalysisAngle();
    PlyCalc2DThermal(angle);
    SelectExistingPlyResult(angle);
}

void EvalPlyMoisture()
{
    double angle = PlyAnalysisAngle();
    PlyCalc2DMoisture(angle);
    SelectExistingPlyResult(angle);
}

void EvalPlyStiffness3D()
{
    double angle = PlyAnalysisAngle();
    PlyCalc2DEng(angle);
    PlyCalc3DEng(angle);
    SelectExistingPlyResult(angle);
}

void EvalPlyEngConstants3D()
{
    double angle = PlyAnalysisAngle();
    PlyCalc2DEng(angle);
    PlyCalc3DEng(angle);
    PlyCalcOffAxisEng(angle);
    SelectExistingPlyResult(angle);
}
