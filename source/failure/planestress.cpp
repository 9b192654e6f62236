// The built-in plane-stress failure criteria: maximum stress, strain and fibre
// stress, the quadratic criteria Tsai-Wu, Hoffman and Tsai-Hill, the criteria
// of isotropic plies (von Mises, maximum stress, strain and shear stress) and
// None.
#include "failure/criteria_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// The strength coefficients F1, F2, F6, F11, F22, F66, F12 of a quadratic
// criterion into quadCoeffs.
void SetQuadCoeffs(FailureEvalState* state, double F1, double F2, double F11, double F22, double F66, double F12)
{
    const double coeffs[7] = {F1, F2, 0.0, F11, F22, F66, F12};
    std::copy(std::begin(coeffs), std::end(coeffs), state->quadCoeffs);
    state->quadForm = 0;
}

// The coefficients of a quadratic criterion from the strengths Xt, Xc, Yt,
// Yc, S and an interaction input: Tsai-Wu (form 1) and Hoffman (form 2).
enum class QuadraticForm { TsaiWu = 1, Hoffman = 2 };

// Sets the state's quadCoeffs for the form and the layer's strengths Xt, Xc,
// Yt, Yc, S with the interaction term (0 for Hoffman). The state keeps the
// form and inputs its coefficients were worked out of, so that a layer's
// points and kinds work them out once. The inputs are compared bit by bit:
// kept coefficients are the ones the same arithmetic gives.
void SetQuadCoeffsOf(FailureEvalState* state, QuadraticForm form, double interaction)
{
    const double* F = state->strengths;
    const double* kept = state->quadInputs;
    if (state->quadForm == static_cast<int>(form) && std::memcmp(F, kept, 5 * sizeof(double)) == 0 &&
        std::memcmp(&interaction, &kept[5], sizeof(double)) == 0)
        return;
    const double Xt = F[0], Xc = F[1], Yt = F[2], Yc = F[3], S = F[4];
    const double F12 = form == QuadraticForm::TsaiWu ? interaction / std::sqrt(Xt * Xc * Yt * Yc)
                                                     : -1.0 / (2.0 * Xt * Xc);
    SetQuadCoeffs(state, 1.0 / Xt - 1.0 / Xc, 1.0 / Yt - 1.0 / Yc, 1.0 / (Xt * Xc), 1.0 / (Yt * Yc), 1.0 / (S * S),
                  F12);
    std::memcpy(state->quadInputs, F, 5 * sizeof(double));
    state->quadInputs[5] = interaction;
    state->quadForm = static_cast<int>(form);
}

// Tsai-Wu and Hoffman: the quadratic in the load factor, its roots, the
// reserve factor, named generically.
void ReportQuadraticRF(FailureEvalState* state)
{
    QuadraticCoefficients(state);
    int hasRoots = SolveQuadraticLoadFactor(state);
    SetFailureFuncValue(nullptr, 0, QuadraticRF(state, hasRoots));
}

// The Tsai-Hill sign quadrants of (s1, s2), in the order they are solved:
// (+, +), (+, -), (-, +), (-, -).
constexpr int TSAI_HILL_QUADRANTS = 4;
constexpr bool QuadrantS1Tension[TSAI_HILL_QUADRANTS] = {true, true, false, false};
constexpr bool QuadrantS2Tension[TSAI_HILL_QUADRANTS] = {true, false, true, false};

// The quadratic coefficients of each Tsai-Hill quadrant for the strengths
// Xt, Xc, Yt, Yc, S: F11 = 1/X^2, F22 = 1/Y^2, F66 = 1/S^2, F12 = -1/(2 X^2)
// with the X and Y of the quadrant's signs, no linear terms.
void TsaiHillCoefficients(const double strengths[5], double (&coeffs)[TSAI_HILL_QUADRANTS][7])
{
    const double S = strengths[4];
    for (int n = 0; n < TSAI_HILL_QUADRANTS; ++n) {
        const double X = QuadrantS1Tension[n] ? strengths[0] : strengths[1];
        const double Y = QuadrantS2Tension[n] ? strengths[2] : strengths[3];
        const double F[7] = {0.0, 0.0, 0.0, 1.0 / (X * X), 1.0 / (Y * Y), 1.0 / (S * S), -1.0 / (2.0 * X * X)};
        std::copy(std::begin(F), std::end(F), coeffs[n]);
    }
}

// The Tsai-Hill reserve factor at the stresses l A + B: the least root over
// the quadrants that lies in its quadrant.
double TsaiHillRF(const double (&coeffs)[TSAI_HILL_QUADRANTS][7], const double A[3], const double B[3])
{
    auto inQuadrant = [&](int n, double r) {
        return (r * A[0] + B[0] >= 0.0) == QuadrantS1Tension[n] && (r * A[1] + B[1] >= 0.0) == QuadrantS2Tension[n];
    };
    double highMin = DBL_MAX;
    double lowMin = DBL_MAX;
    for (int n = 0; n < TSAI_HILL_QUADRANTS; ++n) {
        QuadraticRoots roots;
        if (!SolveQuadratic(QuadraticOf(coeffs[n], A, B), roots))
            continue;
        if (inQuadrant(n, roots.high))
            highMin = std::min(highMin, roots.high);
        if (inQuadrant(n, roots.low))
            lowMin = std::min(lowMin, roots.low);
    }
    return highMin > 0.0 && lowMin < 1.0 ? highMin : RF_CRIT;
}

// The allowables of the maximum stress, strain and fibre stress criteria:
// strengths (or strain allowables) tension 1, compression 1, tension 2,
// compression 2, shear; the fibre criterion reads the first component alone.
int ComponentAllowablesOf(const double F[5], ComponentAllowables (&allow)[3])
{
    allow[0] = {F[0], F[1], "1t", "1c"};
    allow[1] = {F[2], F[3], "2t", "2c"};
    allow[2] = {F[4], F[4], "s", "s"};
    return 3;
}

// The strength a principal value is compared with: tension for p >= 0.
double PrincipalAllowable(double p, double tension, double compression)
{
    return p >= 0.0 ? tension : compression;
}

// The text of von Mises yield: the face of a metal sandwich, else none.
const char* VonMisesText(const FailureEvalState* state)
{
    if (!state->metalSandwich)
        return "-";
    return state->layerIndex == 0 ? "face yield (t)" : "face yield (b)";
}

} // namespace

double TsaiWuInteraction(FailureEvalState* state)
{
    const bool claimed = state == activeFailureState && IsFailureEvalActive() != 0;
    if (claimed && state->tsaiWuRead)
        return state->tsaiWuInteraction;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    double value = options != nullptr ? GetItemDoubleVar(VRG_Tsai_Wu_F_12, options) : 0.0;
    value = std::isfinite(value) && value < DBL_MAX ? value : 0.0;
    if (claimed) {
        state->tsaiWuInteraction = value;
        state->tsaiWuRead = 1;
    }
    return value;
}

void StoreFailureIndex(FailureEvalState* state, double index)
{
    state->kindValue[state->resultKind] = index;
}

LinearRoot PickLinearRoot(double A, double B, double Ft, double Fc)
{
    return LinearRootOf(A, B, Ft, Fc);
}

void QuadraticCoefficients(FailureEvalState* state)
{
    LoadFactorQuadratic q = QuadraticOf(state->quadCoeffs, state->stressScaled, state->stressFixed);
    state->quadA = q.a;
    state->quadB = q.b;
    state->quadC = q.c;
}

int SolveQuadraticLoadFactor(FailureEvalState* state)
{
    QuadraticRoots roots;
    if (!SolveQuadratic({state->quadA, state->quadB, state->quadC}, roots))
        return 0;
    state->rootHigh = roots.high;
    state->rootLow = roots.low;
    return 1;
}

double QuadraticRF(const FailureEvalState* state, int hasRoots)
{
    return RFOfRoots(hasRoots != 0, {state->rootHigh, state->rootLow});
}

PlanePrincipal PlanePrincipalValues(double s1, double s2, double s12)
{
    const double mean = 0.5 * (s1 + s2);
    const double R = std::hypot(0.5 * (s1 - s2), s12);
    return {mean + R, mean - R, R};
}

void EvalMaxStress(FailureEvalState* state)
{
    ComponentAllowables allow[3];
    int components = ComponentAllowablesOf(state->strengths, allow);
    PlanePointReport result = PreparedPlaneCriterion::MostCriticalComponent(
        state->stressScaled, state->stressFixed, allow, components);
    SetFailureFuncValue(result.text, 1, result.rf);
}

void EvalMaxStrain(FailureEvalState* state)
{
    ComponentAllowables allow[3];
    int components = ComponentAllowablesOf(state->strainAllowables, allow);
    PlanePointReport result = PreparedPlaneCriterion::MostCriticalComponent(
        state->strainScaled, state->strainFixed, allow, components);
    SetFailureFuncValue(result.text, 1, result.rf);
}

void EvalMaxFiberStress(FailureEvalState* state)
{
    ComponentAllowables allow[3];
    ComponentAllowablesOf(state->strengths, allow);
    PlanePointReport result = PreparedPlaneCriterion::MostCriticalComponent(
        state->stressScaled, state->stressFixed, allow, 1);
    SetFailureFuncValue(result.text, 1, result.rf);
}

bool PreparedPlaneCriterion::Prepares(FailureCriterionFunc evaluate)
{
    return evaluate == EvalMaxStress || evaluate == EvalMaxFiberStress || evaluate == EvalMaxStrain ||
           evaluate == EvalTsaiWu || evaluate == EvalHoffman || evaluate == EvalTsaiHill;
}

bool PreparedPlaneCriterion::Prepare(FailureEvalState* state, FailureCriterionFunc evaluate)
{
    readsStrains_ = false;
    zeroTermBound_ = -1.0;
    if (evaluate == EvalMaxStress || evaluate == EvalMaxFiberStress || evaluate == EvalMaxStrain) {
        form_ = Form::Components;
        readsStrains_ = evaluate == EvalMaxStrain;
        components_ = ComponentAllowablesOf(readsStrains_ ? state->strainAllowables : state->strengths, allow_);
        if (evaluate == EvalMaxFiberStress)
            components_ = 1;
    } else if (evaluate == EvalTsaiWu || evaluate == EvalHoffman) {
        form_ = Form::Quadratic;
        if (evaluate == EvalTsaiWu)
            SetQuadCoeffsOf(state, QuadraticForm::TsaiWu, TsaiWuInteraction(state));
        else
            SetQuadCoeffsOf(state, QuadraticForm::Hoffman, 0.0);
        std::copy(std::begin(state->quadCoeffs), std::end(state->quadCoeffs), coeffs_[0]);
        // The coefficients that multiply the fixed values alone in the
        // constant coefficient: F11, F22, F66, 2 F12, F1, F2, F6.
        const double* F = coeffs_[0];
        finiteConstantTerm_ = std::isfinite(F[3]) && std::isfinite(F[4]) && std::isfinite(F[5]) &&
                              std::isfinite(2.0 * F[6]) && std::isfinite(F[0]) && std::isfinite(F[1]) &&
                              std::isfinite(F[2]);
        // Half the largest magnitude whose product with the largest of
        // 2 F11, 2 F22 and 2 F66 stays below the largest double (any
        // finite magnitude where none is above 1).
        const double largest = std::max({std::fabs(2.0 * F[3]), std::fabs(2.0 * F[4]), std::fabs(2.0 * F[5])});
        zeroTermBound_ = !finiteConstantTerm_ || !std::isfinite(largest) ? -1.0
                         : largest <= 1.0                                 ? DBL_MAX
                                                                          : 0.5 * (DBL_MAX / largest);
    } else if (evaluate == EvalTsaiHill) {
        form_ = Form::TsaiHill;
        static_assert(std::extent_v<decltype(coeffs_)> == TSAI_HILL_QUADRANTS);
        TsaiHillCoefficients(state->strengths, coeffs_);
    } else {
        return false;
    }
    return true;
}

PlanePointReport PreparedPlaneCriterion::Report(const double scaled[3], const double fixed[3]) const
{
    switch (form_) {
    case Form::Components: {
        // All three components with their count known, so that their loop
        // is laid out straight.
        if (components_ == 3)
            return ComponentsReport(scaled, fixed);
        return MostCriticalComponent(scaled, fixed, allow_, components_);
    }
    case Form::Quadratic:
        return QuadraticReport(scaled, fixed);
    case Form::TsaiHill:
    default:
        return {TsaiHillRF(coeffs_, scaled, fixed), nullptr};
    }
}

void EvalTsaiWu(FailureEvalState* state)
{
    SetQuadCoeffsOf(state, QuadraticForm::TsaiWu, TsaiWuInteraction(state));
    ReportQuadraticRF(state);
}

void EvalHoffman(FailureEvalState* state)
{
    SetQuadCoeffsOf(state, QuadraticForm::Hoffman, 0.0);
    ReportQuadraticRF(state);
}

// The Tsai-Hill envelope depends on the signs of s1 and s2, so the quadratic
// is solved in each sign quadrant with its strengths, and a root counts only
// where the stress it gives lies in that quadrant.
void EvalTsaiHill(FailureEvalState* state)
{
    double coeffs[TSAI_HILL_QUADRANTS][7];
    TsaiHillCoefficients(state->strengths, coeffs);
    const double rf = TsaiHillRF(coeffs, state->stressScaled, state->stressFixed);
    std::copy(std::begin(coeffs[TSAI_HILL_QUADRANTS - 1]), std::end(coeffs[TSAI_HILL_QUADRANTS - 1]),
              state->quadCoeffs);
    state->quadForm = 0;
    SetFailureFuncValue(nullptr, 0, rf);
}

void EvalMaxStressIsotropic(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1], S = state->strengths[4];
    PlanePrincipal p = PlanePrincipalValues(trialStress[0], trialStress[1], trialStress[2]);
    const double index = std::max({std::fabs(p.pI / PrincipalAllowable(p.pI, Xt, Xc)),
                                   std::fabs(p.pII / PrincipalAllowable(p.pII, Xt, Xc)), std::fabs(p.R / S)});
    StoreFailureIndex(state, index);
}

void EvalMaxStrainIsotropic(FailureEvalState* state)
{
    const double* e = state->strainAllowables;
    const double E = GetItemDoubleVar(VRP_E_1, state->ply);
    const double nu = GetItemDoubleVar(VRP_nu_12, state->ply);
    PlanePrincipal p = PlanePrincipalValues(trialStress[0], trialStress[1], trialStress[2]);
    double strainI = DBL_MAX, strainII = DBL_MAX, shear = DBL_MAX;
    if (E != 0.0) {
        // Plane stress: e = (p - nu p') / E for the principal stresses p, p'.
        const double dilatation = 0.5 * (trialStress[0] + trialStress[1]) * (1.0 - nu);
        strainI = (dilatation + (1.0 + nu) * p.R) / E;
        strainII = (dilatation - (1.0 + nu) * p.R) / E;
        shear = 2.0 * p.R * (1.0 + nu) / E;
    }
    const double index = std::max({std::fabs(strainI / PrincipalAllowable(strainI, e[0], e[1])),
                                   std::fabs(strainII / PrincipalAllowable(strainII, e[0], e[1])),
                                   std::fabs(shear / e[4])});
    StoreFailureIndex(state, index);
}

// Tresca: the largest shear compared with half the governing uniaxial
// strength.
void EvalMaxShearStress(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    PlanePrincipal p = PlanePrincipalValues(trialStress[0], trialStress[1], trialStress[2]);
    double m = Xt;
    if (p.pI < 0.0)
        m = Xc;
    else if (p.pII >= 0.0)
        m = Xt;
    else if (-p.pII / Xc > p.pI / Xt)
        m = Xc;
    StoreFailureIndex(state, std::max({std::fabs(p.pI), std::fabs(p.pII), std::fabs(p.pI - p.pII)}) / m);
}

// Von Mises with the compressive principal stresses scaled to the tensile
// strength.
void EvalVonMises(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    PlanePrincipal p = PlanePrincipalValues(trialStress[0], trialStress[1], trialStress[2]);
    const double pI = p.pI < 0.0 ? p.pI * Xt / Xc : p.pI;
    const double pII = p.pII < 0.0 ? p.pII * Xt / Xc : p.pII;
    SetFailureFuncValue(VonMisesText(state), 1, std::sqrt(pI * pI + pII * pII - pI * pII) / Xt);
}

void EvalNone(FailureEvalState* state)
{
    state->kindValue[state->resultKind] = DBL_MAX;
}
