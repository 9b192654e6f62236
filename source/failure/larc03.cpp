// The LaRC03 failure criteria of unidirectional plies: matrix cracking in
// tension and on the fracture plane in compression, fibre tension and fibre
// kinking under misalignment; two variants (LaRC03_05 and LaRC03_09) that
// differ in the fracture-plane search and in the matrix and fibre checks.
//
// Reference: C. G. Davila, P. P. Camanho, C. A. Rose, Failure criteria for FRP
// laminates, Journal of Composite Materials 39 (2005) 323-345 (NASA/TM-2003-
// 212663).
#include "failure/criteria_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr double DEGREE = 0.017453292519943295;

// The strengths, ply constants and LaRC03 parameters of the current layer.
struct LarcContext {
    double Xt, Xc, Yt, Yc, SL, ST;
    double G12;
    double alpha0; // fracture angle under pure transverse compression, degrees
    double g;      // fracture toughness ratio
    double etaL, etaT;
};

// An option of the options item when it is defined (below DBL_MAX).
bool DefinedOption(int var, double* value)
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return false;
    double stored = GetItemDoubleVar(var, options);
    if (!(stored < DBL_MAX))
        return false;
    *value = stored;
    return true;
}

LarcContext ContextOf(const FailureEvalState* state)
{
    LarcContext k{};
    k.Xt = state->strengths[0];
    k.Xc = state->strengths[1];
    k.Yt = state->strengths[2];
    k.Yc = state->strengths[3];
    k.SL = state->strengths[4];
    const double E1 = GetItemDoubleVar(VRP_E_1, state->ply);
    const double E2 = GetItemDoubleVar(VRP_E_2, state->ply);
    const double nu12 = GetItemDoubleVar(VRP_nu_12, state->ply);
    k.G12 = GetItemDoubleVar(VRP_G_12, state->ply);

    k.alpha0 = 53.0;
    DefinedOption(VRG_larc_alpha, &k.alpha0);
    const double a0 = k.alpha0 * DEGREE;
    k.ST = k.Yc * std::cos(a0) * (std::sin(a0) + std::cos(a0) / std::tan(2.0 * a0));

    const double nu21 = nu12 * E2 / E1;
    const double lambda22 = 2.0 * (1.0 / E2 - nu21 * nu21 / E1);
    k.g = 1.12 * 1.12 * lambda22 * k.G12 * (k.Yt / k.SL) * (k.Yt / k.SL);
    DefinedOption(VRG_larc_g, &k.g);
    k.etaL = -k.SL * std::cos(2.0 * a0) / (k.Yc * std::cos(a0) * std::cos(a0));
    DefinedOption(VRG_larc_eta_l, &k.etaL);
    k.etaT = -1.0 / std::tan(2.0 * a0);
    DefinedOption(VRG_larc_eta_t, &k.etaT);
    return k;
}

// The stresses in the frame of the misaligned fibres under compression.
struct Misaligned {
    double s22m, t12m;
};

Misaligned LaRCMisalignedStresses(const LarcContext& k, double s1, double s2, double t12)
{
    const double r = k.SL / k.Xc;
    const double phiC = std::atan((1.0 - std::sqrt(1.0 - 4.0 * (r + k.etaL) * r)) / (2.0 * (r + k.etaL)));
    const double phi = (std::fabs(t12) + (k.G12 - k.Xc) * phiC) / (k.G12 + s1 - s2);
    const double s = std::sin(phi), c = std::cos(phi);
    return {s1 * s * s + s2 * c * c - 2.0 * s * c * std::fabs(t12),
            (c * c - s * s) * std::fabs(t12) + s * c * (s2 - s1)};
}

// Matrix cracking in tension on the plane of (sn, t).
double MatrixTensionIndex(const LarcContext& k, double sn, double t)
{
    return (1.0 - k.g) * sn / k.Yt + k.g * (sn / k.Yt) * (sn / k.Yt) + (t / k.SL) * (t / k.SL);
}

// The most critical fracture plane under compression of (sn, t): the index
// and the plane angle in whole degrees, searched from 0 to alpha0.
struct FracturePlane {
    double index;
    int angle;
};

enum class PlaneForm { Rotated05, Rotated09 };

FracturePlane LaRCFracturePlaneSearch(const LarcContext& k, double sn, double t, PlaneForm form)
{
    FracturePlane best{0.0, 0};
    bool first = true;
    for (int degrees = 0; degrees <= k.alpha0; ++degrees) {
        const double a = degrees * DEGREE;
        const double ca = std::cos(a), sa = std::sin(a);
        double tT = 0.0, tL = 0.0;
        if (form == PlaneForm::Rotated05) {
            tT = std::max(0.0, -sn * ca * (sa - k.etaT * ca));
            tL = std::max(0.0, ca * (std::fabs(t) + k.etaL * sn * ca));
        } else {
            const double theta = degrees != 0 && sn != 0.0 ? std::atan(-std::fabs(t) / (sn * sa)) : 90.0 * DEGREE;
            tT = std::max(0.0, -sn * ca * (sa - k.etaT * ca * std::cos(theta)));
            tL = std::max(0.0, ca * (std::fabs(t) + k.etaL * sn * ca * std::sin(theta)));
        }
        const double index = (tT / k.ST) * (tT / k.ST) + (tL / k.SL) * (tL / k.SL);
        if (first || index > best.index) {
            best = {index, degrees};
            first = false;
        }
    }
    return best;
}

// Fibre kinking under compression, on the misaligned frame.
double KinkingIndex(const LarcContext& k, const Misaligned& m)
{
    return std::max(0.0, (std::fabs(m.t12m) + k.etaL * m.s22m) / k.SL);
}

// Reports the larger of the matrix and fibre indices with its text; the fibre
// text only when the fibre index is strictly larger.
void ReportLarc(double matrixIndex, const char* matrixText, double fibreIndex, const char* fibreText)
{
    if (fibreIndex > matrixIndex)
        SetFailureFuncValue(fibreText, 1, fibreIndex);
    else
        SetFailureFuncValue(matrixText, 1, matrixIndex);
}

// Matrix compression: the fracture-plane search of (s2, t12), or of the
// misaligned stresses beyond transverse compression -Yc of the fibres.
FracturePlane MatrixCompression(const LarcContext& k, double s1, double s2, double t12, const Misaligned& m,
                                PlaneForm form)
{
    return s1 >= -k.Yc ? LaRCFracturePlaneSearch(k, s2, t12, form) : LaRCFracturePlaneSearch(k, m.s22m, m.t12m, form);
}

} // namespace

void EvalLarc03_05(FailureEvalState* state)
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const LarcContext k = ContextOf(state);
    const Misaligned m = LaRCMisalignedStresses(k, s1, s2, t12);

    char matrixText[FAILURE_MODE_TEXT_SIZE] = "mf";
    double matrixIndex = 0.0;
    if (s2 > 0.0) {
        matrixIndex = std::max(0.0, MatrixTensionIndex(k, s2, t12));
    } else {
        FracturePlane plane = MatrixCompression(k, s1, s2, t12, m, PlaneForm::Rotated05);
        matrixIndex = plane.index;
        std::snprintf(matrixText, sizeof matrixText, "mf(%d)", plane.angle);
    }

    double fibreIndex = 0.0;
    if (s1 >= 0.0)
        fibreIndex = trialStrain[0] / state->strainAllowables[0];
    else
        fibreIndex = m.s22m >= 0.0 ? MatrixTensionIndex(k, m.s22m, m.t12m) : KinkingIndex(k, m);
    ReportLarc(matrixIndex, matrixText, fibreIndex, s1 >= 0.0 ? "fft" : "ffc");
}

void EvalLarc03_09(FailureEvalState* state)
{
    const double s1 = trialStress[0], s2 = trialStress[1], t12 = trialStress[2];
    const LarcContext k = ContextOf(state);
    const Misaligned m = LaRCMisalignedStresses(k, s1, s2, t12);

    char matrixText[FAILURE_MODE_TEXT_SIZE] = "mf";
    double matrixIndex = 0.0;
    if (s2 > 0.0) {
        matrixIndex = s1 < 0.0 && std::fabs(s1) < k.Xc / 2.0 ? MatrixTensionIndex(k, m.s22m, m.t12m)
                                                              : MatrixTensionIndex(k, s2, t12);
    } else {
        FracturePlane plane = MatrixCompression(k, s1, s2, t12, m, PlaneForm::Rotated09);
        matrixIndex = plane.index;
        std::snprintf(matrixText, sizeof matrixText, "mf(%d)", plane.angle);
    }

    double fibreIndex = 0.0;
    if (s1 > 0.0)
        fibreIndex = s1 / k.Xt;
    else if (m.s22m < 0.0)
        fibreIndex = KinkingIndex(k, m);
    else if (std::fabs(s1) >= k.Xc / 2.0)
        fibreIndex = MatrixTensionIndex(k, m.s22m, m.t12m);
    ReportLarc(matrixIndex, matrixText, fibreIndex, s1 > 0.0 ? "fft" : "ffc");
}
