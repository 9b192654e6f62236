// The built-in failure criteria of the registry and the helpers they share;
// used only inside source/failure.
//
// Two kinds of function stand in the registry:
//   evaluate (direct)  reads the scaled and fixed parts of the current point
//                      and kind (stress at load factor l = l * scaled + fixed)
//                      and reports the reserve factor with SetFailureFuncValue.
//   at-load            reads the trial values of the failure-load search
//                      (trialStress, trialStrain) and leaves the failure index
//                      in kindValue[resultKind] of the active state, directly
//                      or through SetFailureFuncValue (text, 1, index).
// Strength notation: strengths[0..6] = Xt, Xc, Yt, Yc, S, S13, S23 (positive
// magnitudes), strainAllowables[0..4] = e1t, e1c, e2t, e2c, e6.
#pragma once

#include "failure/failure.h"

#include <algorithm>
#include <cmath>

// ---- plane-stress criteria (planestress.cpp) ----

void EvalMaxStrain(FailureEvalState* state);         // 0, direct
void EvalMaxStress(FailureEvalState* state);         // 1, direct
void EvalTsaiHill(FailureEvalState* state);          // 2, direct
void EvalTsaiWu(FailureEvalState* state);            // 3, direct
void EvalHoffman(FailureEvalState* state);           // 4, direct
void EvalVonMises(FailureEvalState* state);          // 6, at-load
void EvalMaxStrainIsotropic(FailureEvalState* state); // 7, at-load
void EvalMaxStressIsotropic(FailureEvalState* state); // 8, at-load
void EvalMaxShearStress(FailureEvalState* state);    // 17, at-load
void EvalMaxFiberStress(FailureEvalState* state);    // 22, direct
void EvalNone(FailureEvalState* state);              // 23, direct

// The load factor at which one linear component reaches its allowable, and
// whether that is the tension (0) or compression (1) side. With scaled part A,
// fixed part B and allowables Ft, Fc (positive): lt = (Ft - B)/A and
// lc = (-Fc - B)/A; the one positive root; RF_CRIT when none is positive or
// both are at least 1 (the fixed part alone is outside the band); else the
// larger one. A component without scaled part (A = 0) never reaches its
// allowable: DBL_INF when B lies inside the band, else RF_CRIT.
struct LinearRoot {
    double factor;
    int compression;
};
LinearRoot PickLinearRoot(double A, double B, double Ft, double Fc);

// PickLinearRoot, inline for the component criteria.
[[gnu::always_inline]] inline LinearRoot LinearRootOf(double A, double B, double Ft, double Fc)
{
    if (A == 0.0) {
        // The component does not grow with the load: safe inside the band.
        if (B < Ft && B > -Fc)
            return {DBL_INF, 0};
        return {RF_CRIT, B <= -Fc ? 1 : 0};
    }
    double lt = (Ft - B) / A;
    double lc = (-Fc - B) / A;
    if (lt > 0.0 && lc <= 0.0)
        return {lt, 0};
    if (lt <= 0.0 && lc > 0.0)
        return {lc, 1};
    if (lt <= 0.0 && lc <= 0.0)
        return {RF_CRIT, lt > lc ? 1 : 0};
    if (lt >= 1.0 && lc >= 1.0)
        return {RF_CRIT, lc > lt ? 1 : 0};
    return {std::max(lt, lc), lc > lt ? 1 : 0};
}

// IsMoreCriticalRF(a, b) for the roots of the components, with a shorter
// test for the common case: two values below the critical marker are none of
// the markers (the undefined and infinite ones lie above it, and a NaN is
// below nothing), and of those the smaller one is the more critical.
[[gnu::always_inline]] inline bool IsMoreCriticalRoot(double a, double b)
{
    if (a < RF_CRIT && b < RF_CRIT)
        return a < b;
    return IsMoreCriticalRF(a, b) != 0;
}

// The roots of quadA l^2 + quadB l + quadC = 0 into rootHigh and rootLow;
// 0 (roots unchanged) when quadA is 0 or the discriminant is not positive,
// else 1.
int SolveQuadraticLoadFactor(FailureEvalState* state);

// The quadratic in the load factor of a criterion F1 s1 + F2 s2 + F6 s6 +
// F11 s1^2 + F22 s2^2 + F66 s6^2 + 2 F12 s1 s2 = 1 with the coefficients in
// quadCoeffs, for the state's scaled and fixed stresses, into quadA, quadB,
// quadC.
void QuadraticCoefficients(FailureEvalState* state);

// The reserve factor of a solved quadratic: rootHigh when there are roots,
// rootHigh > 0 and rootLow < 1; RF_CRIT otherwise.
double QuadraticRF(const FailureEvalState* state, int hasRoots);

// The Tsai-Wu interaction term F12* (VRG_Tsai_Wu_F_12, normalised by the
// square root of Xt Xc Yt Yc); 0 without an options item or when the setting
// is undefined. The active state keeps it from its first read while an
// evaluation claims it (nothing an evaluation calls changes the options);
// any other state reads it at each call.
double TsaiWuInteraction(FailureEvalState* state);

// The tension and compression allowables of one in-plane component and the
// mode texts of its two sides.
struct ComponentAllowables {
    double tension;
    double compression;
    const char* tensionText;
    const char* compressionText;
};

// The quadratic a l^2 + b l + c = 0 in the load factor l of a criterion
// F1 s1 + F2 s2 + F6 s6 + F11 s1^2 + F22 s2^2 + F66 s6^2 + 2 F12 s1 s2 = 1
// with the coefficients F (F1, F2, F6, F11, F22, F66, F12) at the stresses
// l A + B.
struct LoadFactorQuadratic {
    double a, b, c;
};
// Its coefficients a, b and c, each on its own.
[[gnu::always_inline]] inline double QuadraticA(const double F[7], const double A[3])
{
    return F[3] * A[0] * A[0] + F[4] * A[1] * A[1] + F[5] * A[2] * A[2] + 2.0 * F[6] * A[0] * A[1];
}
[[gnu::always_inline]] inline double QuadraticB(const double F[7], const double A[3], const double B[3])
{
    return 2.0 * F[3] * A[0] * B[0] + 2.0 * F[4] * A[1] * B[1] + 2.0 * F[5] * A[2] * B[2]
           + 2.0 * F[6] * (A[0] * B[1] + A[1] * B[0]) + F[0] * A[0] + F[1] * A[1] + F[2] * A[2];
}
[[gnu::always_inline]] inline double QuadraticC(const double F[7], const double B[3])
{
    return F[3] * B[0] * B[0] + F[4] * B[1] * B[1] + F[5] * B[2] * B[2] + 2.0 * F[6] * B[0] * B[1] + F[0] * B[0]
           + F[1] * B[1] + F[2] * B[2] - 1.0;
}
[[gnu::always_inline]] inline LoadFactorQuadratic QuadraticOf(const double F[7], const double A[3], const double B[3])
{
    return {QuadraticA(F, A), QuadraticB(F, A, B), QuadraticC(F, B)};
}

// The roots of a quadratic, the larger first.
struct QuadraticRoots {
    double high, low;
};

// The roots of q into roots; false (roots unchanged) when q.a is 0 or the
// discriminant is not positive.
[[gnu::always_inline]] inline bool SolveQuadratic(const LoadFactorQuadratic& q, QuadraticRoots& roots)
{
    const double a = q.a, b = q.b, c = q.c;
    const double discriminant = b * b - 4.0 * a * c;
    if (a == 0.0 || !(discriminant > 0.0))
        return false;
    // The form without cancellation (Numerical Recipes, 3rd ed., eq. 5.6.4).
    const double q0 = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    const double r1 = q0 / a;
    const double r2 = c / q0;
    roots.high = std::max(r1, r2);
    roots.low = std::min(r1, r2);
    return true;
}

// The reserve factor of solved roots: the higher root when there are roots,
// it is positive and the lower one is below 1; RF_CRIT otherwise.
[[gnu::always_inline]] inline double RFOfRoots(bool hasRoots, const QuadraticRoots& roots)
{
    if (hasRoots && roots.high > 0.0 && roots.low < 1.0)
        return roots.high;
    return RF_CRIT;
}

// What a criterion reports at a point: the reserve factor and its mode text,
// null for a mode named from the failure stresses (SetFailureFuncValue with
// fixedMode 1 for a text, else 0).
struct PlanePointReport {
    double rf;
    const char* text;
};

// A built-in criterion that reports from the in-plane stresses, or strains,
// of a point alone (maximum stress, strain and fibre stress, Tsai-Wu, Hoffman,
// Tsai-Hill), prepared for one layer: what depends on the layer's allowables
// and the settings is worked out once, so that a point loop evaluates each
// point and kind on its own arrays, with the arithmetic of the criterion's
// evaluate function and the same report.
class PreparedPlaneCriterion {
public:
    // Prepares the criterion of the evaluate function for the state's current
    // strengths and strain allowables (the quadratic criteria keep their
    // coefficients in the state as their evaluate functions do); false, and
    // nothing prepared, for any other function.
    bool Prepare(FailureEvalState* state, FailureCriterionFunc evaluate);

    // Whether Prepare prepares the criterion of the evaluate function.
    static bool Prepares(FailureCriterionFunc evaluate);

    // Whether Report reads the scaled and fixed strains (else the stresses).
    bool ReadsStrains() const { return readsStrains_; }

    // The report at a point whose scaled and fixed stresses (or strains) are
    // given.
    PlanePointReport Report(const double scaled[3], const double fixed[3]) const;

    // Whether the prepared criterion reports the most critical root of three
    // components (maximum stress and strain), which ComponentsReport gives
    // inline.
    bool ThreeComponents() const { return form_ == Form::Components && components_ == 3; }

    // Report of a criterion of three components (ThreeComponents), inline
    // for point loops: the most critical root of the components, the
    // earlier one on equal values, and the mode text of its side.
    [[gnu::always_inline]] PlanePointReport ComponentsReport(const double scaled[3], const double fixed[3]) const
    {
        return MostCriticalComponent(scaled, fixed, allow_, 3);
    }

    // The most critical root of the first `components` components of scaled
    // and fixed for the allowables (the earlier one on equal values) and the
    // mode text of its side; RF undefined and "-" without a component.
    [[gnu::always_inline]] static PlanePointReport MostCriticalComponent(const double scaled[3], const double fixed[3],
                                                                        const ComponentAllowables allow[3],
                                                                        int components)
    {
        PlanePointReport best{DBL_MAX, "-"};
#pragma GCC unroll 3
        for (int j = 0; j < components; ++j) {
            LinearRoot root = LinearRootOf(scaled[j], fixed[j], allow[j].tension, allow[j].compression);
            if (j == 0 || IsMoreCriticalRoot(root.factor, best.rf))
                best = {root.factor, root.compression ? allow[j].compressionText : allow[j].tensionText};
        }
        return best;
    }

    // Whether the prepared criterion is a quadratic one (Tsai-Wu, Hoffman),
    // whose report QuadraticReport gives inline.
    bool Quadratic() const { return form_ == Form::Quadratic; }

    // Report of a quadratic criterion (Quadratic), inline for point loops.
    [[gnu::always_inline]] PlanePointReport QuadraticReport(const double scaled[3], const double fixed[3]) const
    {
        // With fixed values that are zeros (+0 or -0) and finite coefficients
        // of its terms, every term of c but -1 is a zero, so that c is -1.
        const double* F = coeffs_[0];
        const bool noFixed = finiteConstantTerm_ && fixed[0] == 0.0 && fixed[1] == 0.0 && fixed[2] == 0.0;
        const LoadFactorQuadratic q{QuadraticA(F, scaled), QuadraticB(F, scaled, fixed),
                                    noFixed ? -1.0 : QuadraticC(F, fixed)};
        QuadraticRoots roots;
        bool hasRoots = SolveQuadratic(q, roots);
        return {RFOfRoots(hasRoots, roots), nullptr};
    }

    // QuadraticReport at fixed values that are all +0, into report: true
    // when worked out, false (report unchanged) where the short form might
    // differ, bit for bit, from QuadraticReport. Each term of b with a fixed
    // value is then a zero, since every scaled value is within
    // zeroTermBound_ (no product of one with its coefficient overflows), so
    // that adding them to a nonzero F1 s1 leaves F1 s1; c is -1.
    [[gnu::always_inline]] bool QuadraticReportOnZeros(const double scaled[3], PlanePointReport& report) const
    {
        const double* F = coeffs_[0];
        const double linear0 = F[0] * scaled[0];
        const double bound = zeroTermBound_;
        // A sum of magnitudes within the bound has each of them within it
        // (none is NaN or infinite).
        if (!((std::fabs(scaled[0]) + std::fabs(scaled[1])) + std::fabs(scaled[2]) <= bound && linear0 != 0.0))
            return false;
        const LoadFactorQuadratic q{QuadraticA(F, scaled), linear0 + F[1] * scaled[1] + F[2] * scaled[2], -1.0};
        QuadraticRoots roots;
        bool hasRoots = SolveQuadratic(q, roots);
        report = {RFOfRoots(hasRoots, roots), nullptr};
        return true;
    }

private:
    enum class Form { Components, Quadratic, TsaiHill };
    Form form_ = Form::Components;
    bool readsStrains_ = false;
    int components_ = 0;
    // Set by Prepare for its form.
    ComponentAllowables allow_[3];
    double coeffs_[4][7]; // F1, F2, F6, F11, F22, F66, F12; one set per Tsai-Hill quadrant
    // Quadratic: whether the coefficients of the constant coefficient's
    // terms in the fixed values are finite.
    bool finiteConstantTerm_ = false;
    // Quadratic: the largest magnitude of a scaled value whose products with
    // 2 F11, 2 F22 and 2 F66 are finite, with finiteConstantTerm_ (else -1,
    // which no magnitude is within: QuadraticReportOnZeros).
    double zeroTermBound_ = -1.0;
};

// Principal values of a plane stress (s1, s2, s12).
struct PlanePrincipal {
    double pI, pII; // mean + R, mean - R
    double R;       // largest in-plane shear
};
PlanePrincipal PlanePrincipalValues(double s1, double s2, double s12);

// ---- Puck's action-plane criteria (puck.cpp) ----

void EvalPuck2D(FailureEvalState* state); // 5, at-load
void EvalPuck3D(FailureEvalState* state); // 15, at-load

// ---- three-dimensional and special criteria (criteria3d.cpp, larc03.cpp) ----

void EvalOutOfPlaneShearMax(FailureEvalState* state);   // 9, at-load
void EvalOutOfPlaneShearRoot(FailureEvalState* state);  // 10, at-load
void EvalMaxStress3D(FailureEvalState* state);          // 11, at-load
void EvalMaxStress3DPrincipal(FailureEvalState* state); // 12, at-load
void EvalTsaiHill3D(FailureEvalState* state);           // 13, at-load
void EvalTsaiWu3D(FailureEvalState* state);             // 14, direct
void EvalVonMises3D(FailureEvalState* state);           // 16, at-load
void EvalRohacell(FailureEvalState* state);             // 18, at-load
void EvalLarc03_05(FailureEvalState* state);            // 20, at-load
void EvalLarc03_09(FailureEvalState* state);            // 21, at-load

// Stores the failure index as the value of the state's current result kind:
// how the at-load criteria that name no mode report.
void StoreFailureIndex(FailureEvalState* state, double index);

// Names the modes a point loop left to name (pendingNamePoint), each at its
// point and kind as NameFailureMode does; the state's point and kind are
// kept.
void NamePendingFailureModes(FailureEvalState* state);
