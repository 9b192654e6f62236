// The built-in criteria that use the out-of-plane shear stresses or serve
// special materials: the out-of-plane shear criteria, maximum stress 3D in
// components and in principal stresses, Tsai-Hill 3D, Tsai-Wu 3D, von Mises
// 3D and the ROHACELL foam criterion; and the principal values of a stress
// tensor they use. The through-thickness normal stress s3 is always 0 here.
#include "failure/criteria_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// An out-of-plane strength counts when 1 < |value| < RF_CRIT.
bool ValidStrength(double value)
{
    return std::fabs(value) > 1.0 && std::fabs(value) < RF_CRIT;
}

// The tensor (s11, s22, s33, s23, s13, s12) of the trial stresses.
void TrialTensor(double tensor[6])
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const double t13 = trialStress[3], t23 = trialStress[4];
    const double values[6] = {s1, s2, 0.0, t23, t13, t12};
    std::copy(std::begin(values), std::end(values), tensor);
}

// The three principal values of the trial stresses, missing ones as 0.
void TrialPrincipalValues(double p[3])
{
    double tensor[6];
    TrialTensor(tensor);
    p[0] = p[1] = p[2] = 0.0;
    PrincipalValues3x3(tensor, p);
}

// The text of von Mises yield: the face of a metal sandwich, else none.
const char* VonMises3DText(const FailureEvalState* state)
{
    return state->metalSandwich ? "face yield (t)" : "-";
}

// Both out-of-plane shear criteria: without any transverse shear the layer
// never fails; they report the index 0, so that the search ends with an
// infinite factor rather than taking an undefined index for failure.
bool NoTransverseShear()
{
    return trialStress[3] == 0.0 && trialStress[4] == 0.0;
}

} // namespace

int PrincipalValues3x3(const double tensor[6], double values[3])
{
    const double s11 = tensor[0], s22 = tensor[1], s33 = tensor[2];
    const double s23 = tensor[3], s13 = tensor[4], s12 = tensor[5];
    const double I1 = s11 + s22 + s33;
    const double I2 = s11 * s22 + s22 * s33 + s11 * s33 - s23 * s23 - s13 * s13 - s12 * s12;
    const double I3 = s11 * s22 * s33 + 2.0 * s12 * s13 * s23 - s11 * s23 * s23 - s22 * s13 * s13 - s33 * s12 * s12;
    const double c[4] = {1.0, -I1, I2, -I3};
    double re[3] = {0.0, 0.0, 0.0};
    double im[3] = {0.0, 0.0, 0.0};
    int found = SolveRealPolynomial(c, re, im);
    if (found < 0)
        found = 3; // only the cubic term: three zero roots
    // The roots of a symmetric tensor are real; an imaginary part at the
    // level of the rounding of the solver is dropped, not the root.
    double scale = 0.0;
    for (int k = 0; k < 6; ++k)
        scale = std::max(scale, std::fabs(tensor[k]));
    int count = 0;
    for (int k = 0; k < found; ++k)
        if (std::fabs(im[k]) <= 1e-6 * scale)
            values[count++] = re[k];
    return count;
}

void EvalOutOfPlaneShearMax(FailureEvalState* state)
{
    if (NoTransverseShear()) {
        SetFailureFuncValue("-", 1, 0.0);
        return;
    }
    const double t31 = trialStress[3], t23 = trialStress[4];
    const double index = std::max(std::fabs(t31 / state->strengths[5]), std::fabs(t23 / state->strengths[6]));
    SetFailureFuncValue("cs", 1, index);
}

void EvalOutOfPlaneShearRoot(FailureEvalState* state)
{
    if (NoTransverseShear()) {
        SetFailureFuncValue("-", 1, 0.0);
        return;
    }
    SetFailureFuncValue("cs", 1, std::hypot(trialStress[3], trialStress[4]) / state->strengths[5]);
}

void EvalMaxStress3D(FailureEvalState* state)
{
    // Per component of (s1, s2, t12, t31, t23, s3): the strength entries of
    // tension and compression, and the mode texts of the two signs.
    struct Component {
        int tension, compression;
        const char* tensionText;
        const char* compressionText;
    };
    static constexpr Component components[6] = {
        {0, 1, "1t", "1c"}, {2, 3, "2t", "2c"}, {4, 4, "12s", "12s"},
        {5, 5, "31s", "31s"}, {6, 6, "23s", "23s"}, {7, 8, "3t", "3c"},
    };
    const double values[6] = {trialStress[0], trialStress[1], trialStress[2], trialStress[3], trialStress[4], 0.0};
    double index = 0.0;
    const char* text = "-";
    for (int k = 0; k < 6; ++k) {
        const double value = values[k];
        const Component& c = components[k];
        const double allowable = state->strengths[value < 0.0 ? c.compression : c.tension];
        const double ratio = allowable > 0.0 && std::fabs(value) > 1.0 ? std::fabs(value) / allowable : 0.0;
        if (ratio > index) {
            index = ratio;
            text = value < -1.0 ? c.compressionText : c.tensionText;
        }
    }
    SetFailureFuncValue(text, 1, index);
}

void EvalMaxStress3DPrincipal(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1], S = state->strengths[4];
    double p[3];
    TrialPrincipalValues(p);
    double largest = 0.0;
    const char* text = "-";
    double pMax = p[0], pMin = p[0];
    for (double value : p) {
        if (std::fabs(value) <= 1.0)
            continue;
        pMax = std::max(pMax, value);
        pMin = std::min(pMin, value);
        const double allowable = value >= 0.0 ? Xt : Xc;
        if (allowable > 1.0 && std::fabs(value / allowable) > largest) {
            largest = std::fabs(value / allowable);
            text = value >= 0.0 ? "t" : "c";
        }
    }
    const double shear = (pMax - pMin) * 0.5 / S;
    if (shear > largest)
        SetFailureFuncValue("s", 1, shear);
    else
        SetFailureFuncValue(text, 1, largest);
}

void EvalTsaiHill3D(FailureEvalState* state)
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const double t31 = trialStress[3], t23 = trialStress[4];
    const double X = s1 >= 0.0 ? state->strengths[0] : state->strengths[1];
    const double Y = s2 >= 0.0 ? state->strengths[2] : state->strengths[3];
    const double S = state->strengths[4];
    const double T31 = state->strengths[5], T23 = state->strengths[6];
    double index = s1 * s1 / (X * X) + s2 * s2 / (Y * Y) - s1 * s2 / (X * X) + t12 * t12 / (S * S);
    if (ValidStrength(T23))
        index += t23 * t23 / (T23 * T23);
    if (ValidStrength(T31))
        index += t31 * t31 / (T31 * T31);
    StoreFailureIndex(state, index);
}

void EvalTsaiWu3D(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    const double Yt = state->strengths[2], Yc = state->strengths[3], S = state->strengths[4];
    const double S31 = state->strengths[5], S23 = state->strengths[6];

    // Order (s1, s2, s3, t31, t23, t12); the s3 terms are 0.
    double F31 = 0.0;
    if (ValidStrength(S31))
        F31 = 1.0 / (S31 * S31);
    else if (ValidStrength(S23))
        F31 = 1.0 / (S23 * S23);
    const double F23 = ValidStrength(S23) ? 1.0 / (S23 * S23) : 0.0;
    const double Fi[6] = {1.0 / Xt - 1.0 / Xc, 1.0 / Yt - 1.0 / Yc, 0.0, 0.0, 0.0, 0.0};
    const double Fii[6] = {1.0 / (Xt * Xc), 1.0 / (Yt * Yc), 0.0, F31, F23, 1.0 / (S * S)};
    const double F12 = 2.0 * TsaiWuInteraction(state) / std::sqrt(Xt * Xc * Yt * Yc);
    const double s[6] = {state->stressScaled[0], state->stressScaled[1], 0.0,
                         state->shearScaled[0], state->shearScaled[1], state->stressScaled[2]};
    const double f[6] = {state->stressFixed[0], state->stressFixed[1], 0.0,
                         state->shearFixed[0], state->shearFixed[1], state->stressFixed[2]};

    double a = F12 * s[0] * s[1];
    double b = F12 * (s[0] * f[1] + f[0] * s[1]);
    double c = F12 * f[0] * f[1] - 1.0;
    for (int i = 0; i < 6; ++i) {
        a += Fii[i] * s[i] * s[i];
        b += Fi[i] * s[i] + 2.0 * Fii[i] * s[i] * f[i];
        c += Fi[i] * f[i] + Fii[i] * f[i] * f[i];
    }
    state->quadA = a;
    state->quadB = b;
    state->quadC = c;
    const int hasRoots = SolveQuadraticLoadFactor(state);
    SetFailureFuncValue(nullptr, 0, QuadraticRF(state, hasRoots));
}

void EvalVonMises3D(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1];
    double p[3];
    TrialPrincipalValues(p);
    for (double& value : p)
        if (value < 0.0)
            value *= Xt / Xc;
    const double sum = (p[0] - p[1]) * (p[0] - p[1]) + (p[1] - p[2]) * (p[1] - p[2]) + (p[2] - p[0]) * (p[2] - p[0]);
    SetFailureFuncValue(VonMises3DText(state), 1, std::sqrt(0.5 * sum) / Xt);
}

// A paraboloid in the first invariant I1 and the von Mises stress sv,
// sv^2 + beta I1^2 + alpha Xt I1 = gamma Xt^2, through uniaxial tension Xt,
// uniaxial compression -Xc and pure shear S; the index is the factor by which
// the stresses exceed it.
void EvalRohacell(FailureEvalState* state)
{
    const double Xt = state->strengths[0], Xc = state->strengths[1], S = state->strengths[4];
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const double t31 = trialStress[3], t23 = trialStress[4];
    const double k = Xc / Xt;
    const double q2 = 3.0 * S * S / (Xt * Xt);
    const double alpha = q2 * (k - 1.0) / k;
    const double beta = q2 / k - 1.0;
    const double gamma = 1.0 + alpha + beta;
    const double I1 = s1 + s2;
    const double vonMises2 = s1 * s1 + s2 * s2 - s1 * s2 + 3.0 * (t12 * t12 + t23 * t23 + t31 * t31);
    const double index =
        (alpha * I1 + std::sqrt((alpha * alpha + 4.0 * beta * gamma) * I1 * I1 + 4.0 * gamma * vonMises2))
        / (2.0 * gamma * Xt);
    SetFailureFuncValue("cs", 1, index);
}
