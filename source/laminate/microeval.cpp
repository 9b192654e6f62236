// The evaluator of the micromechanics results: the result item of the current
// case for the current fibre, matrix, fraction and directionality, the call of
// the chosen model and the fractions, density, thickness and areal mass that
// follow from densities and fractions alone.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/micromech_internal.h"
#include "rules/rules.h"

#include <algorithm>
#include <string>

namespace {

// The inputs a result belongs to.
struct MicromechanicsInputs {
    std::string fiber;
    std::string matrix;
    double fraction;
    double direction;
};

// The name of the current item of the type: "(NULL)" without one, "" when its
// name is unset.
std::string CurrentName(int type, int nameVar)
{
    Handle item = CurrentItemOrNull(type);
    if (item == nullptr)
        return NullText;
    const char* name = GetItemStringVar(nameVar, item);
    return name != nullptr ? name : "";
}

MicromechanicsInputs CurrentInputs()
{
    return {CurrentName(IT_FIBER, VRFI_Name), CurrentName(IT_MATRIX, VRMA_Name),
            CurrentDoubleOr(VRG_Fraction, IT_GENERAL, 0.0),
            CurrentDoubleOr(VRG_Direction, IT_GENERAL, 0.0)};
}

// 1 when the current result item was computed for exactly these inputs.
bool ResultIsCurrent(const MicromechanicsInputs& inputs)
{
    if (CountChildItemsOfType(CurrentCase, IT_MICRES) == 0)
        return false;
    Handle result = GetCurrentItem(IT_MICRES);
    if (result == nullptr)
        return false;
    const char* fiber = ItemTextOrNull(VRMR_Fiber, result);
    const char* matrix = ItemTextOrNull(VRMR_Matrix, result);
    return fiber != nullptr && matrix != nullptr && inputs.fiber == fiber &&
           inputs.matrix == matrix &&
           GetItemDoubleVar(VRMR_Fraction, result) == inputs.fraction &&
           GetItemDoubleVar(VRMR_Direction, result) == inputs.direction;
}

bool IsPositive(double value)
{
    return value > 0.0 && IsDefined(value);
}

// Fills the quantities that follow from densities and fractions.
void StoreDerivedResults(Handle result, double fraction)
{
    Handle specification = CurrentItemOrNull(IT_PLYMIC);
    const bool weightBasis =
        specification != nullptr && GetItemDoubleVar(VRPM_FSel, specification) != 0.0;
    double V = DBL_MAX;
    if (IsDefined(fraction)) {
        double f = fraction / 100.0;
        if (weightBasis) {
            V = MicMecVolumeFraction(f);
            SetItemDoubleVar(fraction, VRMR_W_f, result);
            SetItemDoubleVar(IsDefined(V) ? 100.0 * V : DBL_MAX, VRMR_V_f, result);
        } else {
            V = f;
            double w = MicMecWeightFraction(f);
            SetItemDoubleVar(fraction, VRMR_V_f, result);
            SetItemDoubleVar(IsDefined(w) ? 100.0 * w : DBL_MAX, VRMR_W_f, result);
        }
    }

    double rhoFiber = CurrentDoubleOr(VRFI_rho, IT_FIBER, DBL_MAX);
    double rhoMatrix = CurrentDoubleOr(VRMA_rho, IT_MATRIX, DBL_MAX);
    double arealMass = specification != nullptr ? GetItemDoubleVar(VRPM_m_Af, specification) : DBL_MAX;

    double t = DBL_MAX;
    if (IsPositive(arealMass) && IsPositive(rhoFiber) && IsPositive(V))
        t = arealMass / (rhoFiber * V);
    double rho = DBL_MAX;
    if (IsPositive(rhoFiber) && IsPositive(rhoMatrix) && IsDefined(V))
        rho = V * rhoFiber + (1.0 - V) * rhoMatrix;
    double mA = IsDefined(rho) && IsDefined(t) ? rho * t : DBL_MAX;

    SetItemDoubleVar(t, VRMR_t, result);
    SetItemDoubleVar(rho, VRMR_rho, result);
    SetItemDoubleVar(mA, VRMR_m_A, result);
}

} // namespace

void EvalMicromechanicsResults()
{
    if (CurrentCase == nullptr)
        return;
    const MicromechanicsInputs inputs = CurrentInputs();
    if (ResultIsCurrent(inputs))
        return;

    DeleteStoreItemsOfType(IT_MICRES);
    Handle result = CreateStoreItem(IT_MICRES);
    if (result == nullptr)
        return;
    SetItemStringVar(VRMR_Fiber, result, inputs.fiber.c_str());
    SetItemStringVar(VRMR_Matrix, result, inputs.matrix.c_str());
    SetItemDoubleVar(inputs.fraction, VRMR_Fraction, result);
    SetItemDoubleVar(inputs.direction, VRMR_Direction, result);

    Handle caseItem = CurrentCase;
    Handle options = CurrentItemOrNull(IT_GENERAL);
    CallMicromechanicsModel(options != nullptr ? GetItemIntVar(options, VRG_MicroMechFuncN) : 0);

    // The model may have made other items current, or even deleted the result.
    const std::vector<Handle> results = ChildrenOfType(caseItem, IT_MICRES);
    if (std::find(results.begin(), results.end(), result) == results.end())
        return;
    SetCurrentItem(result);
    StoreDerivedResults(result, inputs.fraction);
}
