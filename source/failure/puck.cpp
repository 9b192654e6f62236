// Puck's action-plane failure criteria for unidirectional plies: the plane
// form with the fracture modes A, B and C ("Puck 2D") and the search over the
// fracture plane with the out-of-plane shear stresses ("Puck 3D"), both with
// the weakening of inter-fibre strength by the fibre-parallel stress.
//
// References: A. Puck, H. Schuermann, Failure analysis of FRP laminates by
// means of physically based phenomenological models, Composites Science and
// Technology 58 (1998) 1045-1067; VDI 2014 part 3 (2006).
#include "failure/criteria_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// The Puck parameters of the state: p_perp_par(-), p_perp_par(+),
// p_perp_perp(-), p_perp_perp(+), and the weakening parameters s and M.
struct PuckParameters {
    double pParMinus, pParPlus, pPerpMinus, pPerpPlus, s, M;
};

PuckParameters ParametersOf(const FailureEvalState* state)
{
    const double* p = state->puckParams;
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}

// The fracture resistance of the action plane against its transverse shear,
// R_perp_perp^A = S / (2 p-) (sqrt(1 + 2 p- Yc / S) - 1).
double TransverseShearResistance(double S, double Yc, double pParMinus)
{
    return S / (2.0 * pParMinus) * (std::sqrt(1.0 + 2.0 * pParMinus * Yc / S) - 1.0);
}

// The upper limit of the weakening parameter m for the parameter s:
// 1/s^2 - sqrt(1/s^4 - 1/s^2).
double WeakeningLimit(double s)
{
    const double inverse2 = 1.0 / (s * s);
    return inverse2 - std::sqrt(inverse2 * inverse2 - inverse2);
}

// Sine and cosine of an angle in whole degrees, exact at 0 and +-90.
void SineCosine(int degrees, double* s, double* c)
{
    if (degrees == 0) {
        *s = 0.0;
        *c = 1.0;
    } else if (degrees == 90 || degrees == -90) {
        *s = degrees > 0 ? 1.0 : -1.0;
        *c = 0.0;
    } else {
        *s = std::sin(degrees * DEGREE);
        *c = std::cos(degrees * DEGREE);
    }
}

// The inter-fibre exposure on the action plane at theta degrees (Puck 3D).
double ActionPlaneExposure(int theta, double s2, double t12, double t13, double t23, double S, double Yt,
                           double RA, const PuckParameters& p, double pPerpMinus)
{
    double s = 0.0, c = 0.0;
    SineCosine(theta, &s, &c);
    const double sn = c * c * s2 + 2.0 * s * c * t23;
    const double tnt = (c * c - s * s) * t23 - s * c * s2;
    const double tn1 = s * t13 + c * t12;
    const double shear2 = tn1 * tn1 + tnt * tnt;
    double pRMinus = 0.0, pRPlus = 0.0;
    if (shear2 > 1.0) {
        pRMinus = (tnt * tnt * pPerpMinus / RA + tn1 * tn1 * p.pParMinus / S) / shear2;
        pRPlus = (tnt * tnt * p.pPerpPlus / RA + tn1 * tn1 * p.pParPlus / S) / shear2;
    }
    const double shearTerm = (tn1 / S) * (tn1 / S) + (tnt / RA) * (tnt / RA);
    if (sn >= 0.0) {
        const double normal = sn * (1.0 / Yt - pRPlus);
        return std::sqrt(shearTerm + normal * normal) + pRPlus * sn;
    }
    return std::sqrt(shearTerm + (pRMinus * sn) * (pRMinus * sn)) + pRMinus * sn;
}

// The exposure after the weakening of the inter-fibre strength by the fibre
// stress s1: the larger of the inter-fibre exposure fIFF and the fibre
// exposure fFF, replaced by the weakened exposure where the weakening acts.
double PuckWeakening(double s1, double fIFF, double fFF, double X, const PuckParameters& p)
{
    double index = std::max(fIFF, fFF);
    const double s = p.s;
    const double limit = WeakeningLimit(s);
    const double m = p.M > limit ? 0.999 * limit : p.M;
    const double g = (1.0 - s * s) / ((X * (1.0 - m)) * (X * (1.0 - m)));
    const double t = 1.0 / (1.0 - g * (X * m) * (X * m));
    const double v = -2.0 * g * m * X * std::fabs(s1) * t;
    const double weakened = (std::sqrt(4.0 * t * (g * s1 * s1 + fIFF * fIFF) + v * v) + v) / 2.0;
    if (std::fabs(s1) / index > X * m && std::fabs(s1) / weakened < X)
        index = weakened;
    return index;
}

} // namespace

void EvalPuck2D(FailureEvalState* state)
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    const double Yt = state->strengths[2], Yc = state->strengths[3], S = state->strengths[4];
    const PuckParameters p = ParametersOf(state);
    const double Rpar = s1 >= 0.0 ? Xt : Xc;

    const double RA = TransverseShearResistance(S, Yc, p.pParMinus);
    const double pPerpMinus = p.pParMinus * RA / S;
    const double t21c = S * std::sqrt(1.0 + 2.0 * pPerpMinus);

    const double fFF = std::fabs(s1) / Rpar;
    const char* fibreText = s1 >= 0.0 ? "fft" : "ffc";

    double F = 0.0;
    const char* iffText = nullptr;
    if (s2 >= 0.0) {
        const double a = 1.0 - p.pParPlus * Yt / S;
        F = std::sqrt((t12 / S) * (t12 / S) + a * a * (s2 / Yt) * (s2 / Yt)) + p.pParPlus * s2 / S;
        iffText = "iff(A)";
    } else if (std::fabs(t12 / s2) > t21c / RA) {
        F = (std::sqrt(t12 * t12 + (p.pParMinus * s2) * (p.pParMinus * s2)) + p.pParMinus * s2) / S;
        iffText = "iff(B)";
    } else {
        const double shear = t12 / (2.0 * (1.0 + pPerpMinus) * S);
        F = (shear * shear + (s2 / Yc) * (s2 / Yc)) * Yc / (-s2);
        iffText = "iff(C)";
    }

    // Weakening: r solves r^2 = F^2 + A (|s1| - m Rpar r)^2. Where the
    // weakened exposure would reach beyond the fibre strength, fibre failure
    // governs, and it names the mode.
    const double m = std::min(p.M, WeakeningLimit(p.s));
    const double A = (1.0 - p.s * p.s) / (((1.0 - m) * Rpar) * ((1.0 - m) * Rpar));
    const double D = 1.0 - A * (m * Rpar) * (m * Rpar);
    const double P = -2.0 * A * m * Rpar * std::fabs(s1) / D;
    const double Q = A * s1 * s1 + F * F;
    const double r = (P + std::sqrt(P * P + 4.0 * Q / D)) / 2.0;
    bool fibreGoverns = false;
    if (std::fabs(s1) / F > m * Rpar && std::fabs(s1 / r) <= Rpar) {
        F = r;
    } else if (std::fabs(s1 / r) > Rpar) {
        F = fFF;
        fibreGoverns = true;
    }

    if (fibreGoverns || fFF > F)
        SetFailureFuncValue(fibreText, 1, fFF);
    else
        SetFailureFuncValue(iffText, 1, F);
}

void EvalPuck3D(FailureEvalState* state)
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const double t13 = trialStress[3], t23 = trialStress[4];
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    const double Yt = state->strengths[2], Yc = state->strengths[3], S = state->strengths[4];
    const PuckParameters p = ParametersOf(state);
    const double X = s1 < 0.0 ? Xc : Xt;

    const double RA = TransverseShearResistance(S, Yc, p.pParMinus);
    const double pPerpMinus = p.pParMinus * RA / S;
    const double fFF = std::fabs(s1) / X;

    auto exposure = [&](int theta) { return ActionPlaneExposure(theta, s2, t12, t13, t23, S, Yt, RA, p, pPerpMinus); };
    // A coarse pass in steps of 6 degrees, then steps of 1 degree around its
    // best plane; the first angle wins on ties.
    int best = -90;
    double fIFF = exposure(best);
    for (int theta = -84; theta <= 90; theta += 6)
        if (double f = exposure(theta); f > fIFF) {
            fIFF = f;
            best = theta;
        }
    const int coarse = best;
    fIFF = exposure(coarse - 6);
    best = coarse - 6;
    for (int theta = coarse - 5; theta <= coarse + 6; ++theta)
        if (double f = exposure(theta); f > fIFF) {
            fIFF = f;
            best = theta;
        }

    const double index = PuckWeakening(s1, fIFF, fFF, X, p);
    char text[FAILURE_MODE_TEXT_SIZE];
    if (fFF > fIFF)
        std::snprintf(text, sizeof text, "%s", s1 < 0.0 ? "ffc" : "fft");
    else if (best >= -90 && best <= 90)
        std::snprintf(text, sizeof text, "iff(%-d)", best);
    else
        std::snprintf(text, sizeof text, "iff");
    SetFailureFuncValue(text, 1, index);
}
