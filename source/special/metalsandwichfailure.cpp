// The failure modes of metal sandwich laminates as failure criteria: yield,
// face buckling, web buckling, web collapse and local crushing, each a
// failure index at the trial load of the failure-load search, and the
// sandwich stresses that search works on.
//
// Buckling stresses after the plate formulas of Timoshenko and Gere with the
// elastic foundation of the filling (Allen, Analysis and Design of Structural
// Sandwich Panels) and the Johnson-Ostenfeld plasticity correction; web
// collapse capacities after the plastic mechanism of laser-welded webs under
// patch loads.
#include "special/metalsandwich_internal.h"
#include "special/special.h"

#include "failure/failure.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

// 12 over pi squared: the weight of the foundation term under the root in both foundation factors,
// for faces and for webs.
constexpr double TwelveOverPiSquared = 1.2158542037080533;
constexpr double PiOver12 = 0.2617993877991494;
constexpr double Sqrt3 = 1.7320508075688772;
constexpr double DegToRad = 0.017453292519943295;

// Which safety factor of the record a mode uses.
constexpr int FaceBucklingSF = 0;
// These indices go to MetalSandwichSafetyFactor. The yield check uses none of them, and web
// collapse applies its factor to the web bending stress only, not to the load P.
constexpr int WebBucklingSF = 1;
constexpr int WebCollapseSF = 2;

// The stresses prepared for the current point: first (scaled) and second
// (fixed) sets of the filling's equivalent stress per point, and its value at
// the trial load.
thread_local double FillingFirst[3];
// Kept per thread, so parallel evaluations do not mix their points.
// GetMetalSandwichFailureStresses fills the two sets, SetMetalSandwichTrialLoads combines them,
// and the yield check reads the outcome.
thread_local double FillingSecond[3];
thread_local double FillingTrial[3];
// True once the two sets belong to the current point. FillingTrial is not refreshed at that
// moment, so SetMetalSandwichTrialLoads has to run before the yield check reads it.
thread_local bool FillingPrepared = false;

// The context of the failure run, or one built for this evaluation alone
// (released when the evaluation ends).
class RowContext {
public:
    RowContext()
    {
        // With the stress step running, its context is borrowed and the stash stays empty.
        if ((MetalSandwichStepMask() & MSS_STRESSES) != 0) {
            context_ = CurrentMetalSandwichContext();
            return;
        }
        // The stash must exist before the set-up, and it lives as long as this object. The pointer
        // from Get must therefore not be kept beyond the RowContext.
        stash_.emplace();
        context_ = SetUpMetalSandwichContext(12, 0);
    }
    const GdsDataSpace* Get() const { return context_; }

private:
    std::optional<MetalSandwichContextStash> stash_;
    const GdsDataSpace* context_ = nullptr;
};

double Strength(const GdsDataSpace& c, int table)
{
    return GdsGetDouble(table, eMS_Xx, &c);
}

double Square(double x)
{
    return x * x;
}

// Sets the state's failure index; an index that is not a number gives none.
void SetIndex(FailureEvalState* state, double index)
{
    // DBL_MAX stands for "no index". Only NaN is caught here, for example from 0/0 or the root of
    // a negative number; an infinite index is stored as it is.
    state->kindValue[state->resultKind] = std::isnan(index) ? DBL_MAX : index;
}

// ---- yield ----

double MetalSandwichYieldIndex(const GdsDataSpace& c, int point)
{
    // Plane-stress von Mises with axial s1, transverse s2 and shear s4. With s1 = 100, s2 = 0, s4
    // = 50 and a strength of 200, svm is 132.3, so g = 0.66 and f = 0.43. Under pure shear f and g
    // are equal.
    const double s1 = trialStress[0], s2 = trialStress[1], s4 = trialStress[3];
    const double sigmaW = Strength(c, eMS_HSTRENGTH_WEB), sigmaF = Strength(c, eMS_HSTRENGTH_FILL);
    const double svm = std::sqrt(s2 * s2 + s1 * s1 - s1 * s2 + 3.0 * s4 * s4);
    const double f = std::fabs(s4) / (sigmaW / Sqrt3);
    const double g = svm / sigmaW;
    // A filling strength of 1 or less counts as no filling, which also keeps a zero strength out
    // of the division.
    const double h = sigmaF > 1.0 ? MetalSandwichTrialFillingStress(point) / sigmaF : 0.0;
    return std::max({f, g, h});
}

// ---- face buckling ----

double FaceBucklingStressX(double E, double t, double B, double foundation, double Y)
{
    // Without support from the filling the foundation factor is 4 and the elastic stress becomes
    // 3.6 E (t/B)^2. The plasticity correction comes last, on the full elastic stress.
    return PlasticityCorrected(0.9 * E * Square(t / B) * foundation, Y);
}

double FaceBucklingStressY(double E, double t, double B, double Hc, double E2c, double foundation, double Y)
{
    // The core's transverse stiffness E2c adds a term of its own that does not depend on the width
    // B. Both elastic terms are summed before the correction, since correcting them one by one
    // would allow a sum above Y.
    return PlasticityCorrected(0.82 * E * std::sqrt(t * E2c / (E * Hc)) + 0.9 * E * Square(t / B) * foundation, Y);
}

double FaceBucklingInteraction(double X, double Z, double T, double sigmaCx, double sigmaCy, double tauC, double Y,
                               double E, double B, double t)
{
    // Share of the critical shear stress in use. Without compression it is the whole interaction
    // value, and it enters linearly.
    const double r0 = T / tauC;
    if (X == 0.0 && Z == 0.0)
        return r0;
    // Shear uses up compression capacity: at r0 = 0.5, R is 0.75 and the compression ratios grow
    // by a third.
    const double R = 1.0 - r0 * r0;
    const double beta = std::pow(std::sqrt(Y / E) * B / t, 0.04);
    const double u = std::fabs(Z) / (R * sigmaCy);
    // For shear above the critical value R is negative and so is u. Clamping u at 0 avoids a NaN
    // from the fractional power, and the caller's maximum with T / tauC then still reports the
    // shear.
    return std::fabs(X) / (R * sigmaCx) - 0.8 * beta * std::fabs(X) * std::fabs(Z) / (sigmaCy * sigmaCx * R) +
           std::pow(std::max(u, 0.0), 1.2);
}

double FaceBucklingIndex(const GdsDataSpace& c, bool bottom)
{
    const double* d = c.doubles;
    const double SF = MetalSandwichSafetyFactor(FaceBucklingSF);
    const double B = bottom ? d[eMS_Bbb] : d[eMS_Bb];
    const double E = bottom ? d[eMS_Eb] : d[eMS_Et];
    const double nu = bottom ? d[eMS_nub] : d[eMS_nut];
    const double t = bottom ? d[eMS_Tb] : d[eMS_Tt];
    const double Y = Strength(c, bottom ? eMS_HSTRENGTH_BOT : eMS_HSTRENGTH_TOP);
    // Compression is negative, so tension is cut to 0 and cannot buckle the face. Shear counts by
    // size alone.
    const double X = std::min(SF * trialStress[0], 0.0);
    const double Z = std::min(SF * trialStress[1], 0.0);
    const double T = SF * std::fabs(trialStress[2]);
    const double foundation = FaceFoundationFactor(E, d[eMS_Ev], nu, t, d[eMS_Hc], B);
    const double sigmaCx = FaceBucklingStressX(E, t, B, foundation, Y);
    const double sigmaCy = FaceBucklingStressY(E, t, B, d[eMS_Hc], d[eMS_E2c], foundation, Y);
    // Shear is corrected against the shear yield stress Y / sqrt(3), not against Y.
    const double tauC = PlasticityCorrected(4.806 * E * Square(t / B), Y / Sqrt3);
    const double interaction = FaceBucklingInteraction(X, Z, T, sigmaCx, sigmaCy, tauC, Y, E, B, t);
    const double index = std::max(interaction, T / tauC);
    // A face with neither compression nor shear returns the marker DBL_INF, not 0.
    return interaction == 0.0 && T / tauC == 0.0 ? DBL_INF : index;
}

// ---- web buckling ----

double WebEffectiveSpacing(const double* d, int kind)
{
    // O and V cores have two different clear widths beside a web, combined like springs in series:
    // widths of 40 and 60 give 24, less than either. Other cores use the pitch.
    switch (kind) {
    case MSCT_O:
        return 1.0 / (1.0 / d[eMS_G] + 1.0 / (d[eMS_F] - 2.0 * d[eMS_Tw]));
    case MSCT_V:
        return 1.0 / (1.0 / (d[eMS_Fb] + d[eMS_Bc]) + 1.0 / (d[eMS_G] + d[eMS_Bc] + 2.0 * d[eMS_Ft]));
    default:
        return d[eMS_P];
    }
}

double WebFoundationFactor(double Ew, double Ev, double nuw, double tw, double Hc, double heff)
{
    const double Dw = Ew * tw * tw * tw / (12.0 * (1.0 - nuw * nuw));
    // The stiffer of two foundation models counts: a deep filling, which depends on the web's
    // bending stiffness Dw, or a layer limited by the spacing heff. With Ev = 0 both vanish and
    // the factor is 4.
    const double k = std::max(0.56 * Ev * std::sqrt(Ev / Dw), 2.0 * Ev / heff);
    return 2.0 * (1.0 + std::sqrt(1.0 + TwelveOverPiSquared * std::pow(Hc / tw, 3.0) * k * Hc / Ew));
}

double WebCompressionBucklingStress(const double* d, int kind, double Y)
{
    const double Ew = d[eMS_Ew], tw = d[eMS_Tw], Hc = d[eMS_Hc];
    const double foundation = WebFoundationFactor(Ew, d[eMS_Ev], d[eMS_nuw], tw, Hc, WebEffectiveSpacing(d, kind));
    // Same form as the face formula, with the web height Hc in place of the width.
    return PlasticityCorrected(0.9 * Ew * Square(tw / Hc) * foundation, Y);
}

double WebBucklingIndex(const GdsDataSpace& c)
{
    const double* d = c.doubles;
    const double SF = MetalSandwichSafetyFactor(WebBucklingSF);
    const double Y = Strength(c, eMS_HSTRENGTH_WEB);
    const double Ew = d[eMS_Ew], tw = d[eMS_Tw], Hc = d[eMS_Hc];
    // Axial keeps its sign for I3, while sigmaC holds only the compression as a positive number.
    const double axial = SF * trialStress[0];
    const double sigmaC = std::fabs(std::min(axial, 0.0));
    const double sigmaB = SF * trialStress[4];
    const double tau = SF * trialStress[3];
    const double sigmaCC = WebCompressionBucklingStress(d, c.ints[eMS_CoreType], Y);
    const double sigmaCB = PlasticityCorrected(21.6 * Ew * Square(tw / Hc), Y);
    const double tauCr = PlasticityCorrected(3.8 * Ew * Square(tw / Hc), Y / Sqrt3);
    const double Rt = Square(std::fabs(tau) / tauCr);
    const double bending = Square(std::fabs(sigmaB) / sigmaCB);
    const double I1 = sigmaC / sigmaCC + Rt;
    const double I2 = bending + Rt;
    // Compression adds to the bending term here and tension relieves it. With axial -50, sigmaCC
    // 200, bending 0.1 and Rt 0.05, I1 = 0.30, I2 = 0.15 and I3 = 0.40. With axial +50, I3 drops
    // to -0.10 and I2 governs, so tension never lowers the index below bending plus shear.
    const double I3 = bending - axial / sigmaCC + Rt;
    return std::max({I1, I2, I3});
}

// ---- web collapse and local crushing ----

double PlasticHingeLength(const double* d, double sigmaT, double sigmaW, double s)
{
    // The length depends on s, so the caller has to work out s first.
    return std::sqrt(d[eMS_G] * d[eMS_G] * sigmaT * sigmaT * sigmaT * s /
                     (2.0 * d[eMS_Ew] * sigmaW * sigmaW * d[eMS_Tt]));
}

// The collapse capacity of webs of I, O, C and Z cores under a patch of
// length L.
double WebCollapseCapacity(const double* d, double L, double k, double sigmaW, double sigmaF, double s, double q1,
                           double q2)
{
    const double Ew = d[eMS_Ew], tw = d[eMS_Tw], tt = d[eMS_Tt], Hc = d[eMS_Hc];
    // Web bending reduces the whole capacity: a ratio of 0.6 leaves a factor of 0.8. The ratio
    // must be below 1 for a real root, which CollapseIndex ensures before it calls.
    const double u = std::sqrt(1.0 - Square(k / sigmaW));
    return u * (std::sqrt(Ew * sigmaW) * 1.1 * tw * tw / 1.45 * std::pow(tt / tw, 0.25) * (tw * L / (tt * Hc) + 1.0) +
                (3.0 * L * L + 6.0 * q2 + 4.0 * q2 * q2) * sigmaF * PiOver12 + s * s * q1 * (3.0 * L + 2.0 * q2) / 3.0);
}

double VWebCollapseCapacity(const double* d, double L, double k, double sigmaT, double sigmaW, double sigmaF,
                            double s, double q1, double q2)
{
    const double p = d[eMS_P], tt = d[eMS_Tt], tw = d[eMS_Tw], Ew = d[eMS_Ew];
    // The web angle is stored in degrees. The values below build on each other in order: v and B4
    // give u, u gives psi, psi gives D1, and D1 gives F1.
    const double theta = d[eMS_Theta] * DegToRad;
    const double sin2 = Square(std::sin(theta));
    const double v = 0.5 * sigmaT * p * tt * tt;
    const double B4 = sigmaW * tw / 4.0;
    const double u = v * v / (2.0 * Ew * p * tt * tt * tt * B4);
    const double psi = std::atan(2.0 * u * sin2 / (sin2 - u * u));
    const double D1 = std::sqrt(sin2 - Square(std::sin(psi))) * (sigmaT / (40.0 * sigmaW * tw)) /
                      (std::cos(psi) * std::sin(psi));
    const double F1 = std::sqrt(v / (4.0 * D1 * B4));
    // The same reduction for web bending as in WebCollapseCapacity, with the same need for a ratio
    // below 1.
    const double G = std::sqrt(1.0 - Square(k / sigmaW));
    // Slope correction of the web: 1 for an upright web, about 1.56 at 60 degrees.
    const double Hh = std::sqrt(sin2 + 6.75 * Square(std::cos(theta)));
    return G * ((v / (2.0 * B4) + F1 * D1 * L) / (tw * Hh * D1 + 1.0) * (4.0 * B4 / F1) + 4.0 * v / F1) +
           G * (2.0 * s * q2 * q2 * (2.0 * L + 3.0 * q1) / 3.0 + (3.0 * q1 * q1 + 6.0 * L + 4.0 * L * L) * sigmaF * PiOver12);
}

// P over the collapse capacity of the webs, or the web's bending ratio when
// that alone reaches 1; DBL_MAX (no index) for a web bending stress below
// 1 Pa.
double CollapseIndex(const GdsDataSpace& c, double P, double c1, double c2)
{
    const double* d = c.doubles;
    const bool vCore = c.ints[eMS_CoreType] == MSCT_V;
    const double B = d[eMS_Bb];
    // A V core takes the smaller patch side as given. For the other cores each side is limited to
    // the face width B, and a side of 0 counts as B: with B = 60, sides of 100 and 0 give 60,
    // sides of 40 and 0 give 40.
    const double L = vCore ? std::min(c1, c2)
                           : std::min(c1 > 0.0 ? std::min(c1, B) : B, c2 > 0.0 ? std::min(c2, B) : B);
    const double k = MetalSandwichSafetyFactor(WebCollapseSF) * trialStress[4];
    if (std::fabs(k) < 1.0)
        return DBL_MAX;
    const double sigmaW = Strength(c, eMS_HSTRENGTH_WEB);
    const double sigmaT = Strength(c, eMS_HSTRENGTH_TOP);
    const double sigmaF = Strength(c, eMS_HSTRENGTH_FILL);
    const double r = std::fabs(k / sigmaW);
    // Leaving here also keeps the root in both capacity formulas real.
    if (r >= 1.0)
        return r;
    // At most half the core height, which also covers a filling strength of 0, where the first
    // term is infinite.
    const double s = std::min(20.0 * d[eMS_Tw] * sigmaW / sigmaF, d[eMS_Hc] / 2.0);
    const double q1 = FaceFoundationFactor(d[eMS_Et], d[eMS_Ev], d[eMS_nut], d[eMS_Tt], d[eMS_Hc], B);
    const double q2 = PlasticHingeLength(d, sigmaT, sigmaW, s);
    const double capacity = vCore ? VWebCollapseCapacity(d, L, k, sigmaT, sigmaW, sigmaF, s, q1, q2)
                                  : WebCollapseCapacity(d, L, k, sigmaW, sigmaF, s, q1, q2);
    return P / capacity;
}

// Mode 0: web collapse under the point load of the evaluated element or
// station; mode 1: local crushing under the plate's line loads.
double WebCollapseCheck(const GdsDataSpace& c, int mode)
{
    const double* d = c.doubles;
    if (mode == 0) {
        // An undefined or zero load gives index 0 before any capacity is computed. Without a
        // general options item the variable-load factor is 1.
        const double load = MetalSandwichEvaluatedPointLoad();
        Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
        const double FoSv = options != nullptr ? GetItemDoubleVar(VRG_FoSv, options) : 1.0;
        if (!MsDefined(load) || load == 0.0 || !MsDefined(FoSv))
            return 0.0;
        // The point load is multiplied by the trial factor here, because it is not part of the
        // trial stresses.
        return CollapseIndex(c, FoSv * trialFactor * load, d[eMS_Ca], d[eMS_Cb]);
    }
    // Patch sizes beyond RF_CRIT are undefined and start as 0; a line load then raises them to the
    // least size.
    double c1 = d[eMS_Cx] > RF_CRIT ? 0.0 : d[eMS_Cx];
    double c2 = d[eMS_Cy] > RF_CRIT ? 0.0 : d[eMS_Cy];
    double P = 0.0;
    const int kind = c.ints[eMS_CoreType];
    // A line load is spread over at least one pitch for O and V cores and two pitches for the
    // others.
    const double least = kind == MSCT_O || kind == MSCT_V ? d[eMS_P] : 2.0 * d[eMS_P];
    const int lineBits = c.ints[eMS_PlateLT];
    if (lineBits & 0x200) {
        c1 = std::max(c1, least);
        c2 = std::max(c2, least);
        // Mean of the two end values times the patch side: Q1 = 10, Q2 = 20 and c1 = 0.1 give 1.5.
        // If both line loads are set, their forces add up in P.
        P += (GdsGetDouble(eMS_PLOADLY, eMS_Q1, &c) + GdsGetDouble(eMS_PLOADLY, eMS_Q2, &c)) * c1 / 2.0;
    }
    if (lineBits & 0x100) {
        c1 = std::max(c1, least);
        c2 = std::max(c2, least);
        P += (GdsGetDouble(eMS_PLOADLX, eMS_Q1, &c) + GdsGetDouble(eMS_PLOADLX, eMS_Q2, &c)) * c2 / 2.0;
    }
    return CollapseIndex(c, P, c1, c2);
}

// Runs one sandwich check at the trial load: the index 0 first, the check
// on the failure run's context, DBL_MAX (no index) without one.
template <typename Check>
void RunRow(FailureEvalState* state, Check check)
{
    SetIndex(state, 0.0);
    // Declared here so that the context stays alive until the check below has returned.
    RowContext context;
    if (context.Get() == nullptr) {
        SetIndex(state, DBL_MAX);
        return;
    }
    SetIndex(state, check(*context.Get()));
}

// A value of a metal-sandwich result (undefined counts as 0).
double ResultValue(Handle result, int var)
{
    // A missing result is treated like an undefined value. DBL_INF itself passes, since only
    // values above it become 0.
    const double value = result != nullptr ? GetItemDoubleVar(var, result) : DBL_MAX;
    return value > DBL_INF ? 0.0 : value;
}

} // namespace

// Up to half the yield stress c stays elastic; above that it bends towards Y without reaching it.
// For Y = 355, c = 150 is returned unchanged and c = 302.4 gives 250.8. Both branches meet at Y /
// 2, so the result has no jump for the load search to trip over.
double PlasticityCorrected(double c, double Y)
{
    return c / Y > 0.5 ? Y - Y * Y / (4.0 * c) : c;
}

// Takes the stiffer of a filling layer of depth Hc and a deep filling that depends on the plate
// stiffness D. The result is 4 for Ev = 0 and grows with Ev and with B / t. CollapseIndex uses it
// too, for its q1.
double FaceFoundationFactor(double E, double Ev, double nu, double t, double Hc, double B)
{
    const double D = E * t * t * t / (12.0 * (1.0 - nu * nu));
    const double k = std::max(Ev / Hc, 0.28 * Ev * std::sqrt(Ev / D));
    return 2.0 * (1.0 + std::sqrt(1.0 + TwelveOverPiSquared * std::pow(B / t, 3.0) * k * B / E));
}

// Returns 0 unless the sets are prepared, the stress flag is on and the point is 1 to 3, so the
// filling then drops out of the yield index.
double MetalSandwichTrialFillingStress(int point)
{
    return FillingPrepared && msStressFlag && point >= 1 && point <= 3 ? FillingTrial[point - 1] : 0.0;
}

void MsYieldAtLoad(FailureEvalState* state)
{
    RunRow(state, [state](const GdsDataSpace& c) { return MetalSandwichYieldIndex(c, state->point); });
}

// Layer index 2 selects the bottom face; any other value checks the top face.
void MsFaceBucklingAtLoad(FailureEvalState* state)
{
    RunRow(state, [state](const GdsDataSpace& c) { return FaceBucklingIndex(c, state->layerIndex == 2); });
}

void MsWebBucklingAtLoad(FailureEvalState* state)
{
    RunRow(state, [](const GdsDataSpace& c) { return WebBucklingIndex(c); });
}

void MsWebCollapseAtLoad(FailureEvalState* state)
{
    RunRow(state, [](const GdsDataSpace& c) { return WebCollapseCheck(c, 0); });
}

void MsLocalCrushingAtLoad(FailureEvalState* state)
{
    RunRow(state, [](const GdsDataSpace& c) { return WebCollapseCheck(c, 1); });
}

// Splits each stress into a part that grows with the trial factor and a part that stays fixed.
// stressParts holds scaled stresses from 0, fixed ones from 3, scaled shear from 6 and fixed shear
// from 8. The strain parts stay 0.
void GetMetalSandwichFailureStresses(double stressParts[10], double strainParts[8])
{
    FailureEvalState* state = activeFailureState;
    std::fill(stressParts, stressParts + 10, 0.0);
    std::fill(strainParts, strainParts + 8, 0.0);
    // Cleared before the early return, so a call without an active state cannot leave the filling
    // stresses of an earlier point in use.
    FillingPrepared = false;
    if (state == nullptr)
        return;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    double angle = options != nullptr ? GetItemDoubleVar(VRG_LamAngle, options) : 0.0;
    if (angle == DBL_MAX)
        angle = 0.0;
    // The variable and the constant load each have their own result, weighted by b and a below.
    Handle variable = FindOrCreateMetalSandwichResult(state->laminate, state->loading, 0, angle);
    Handle constant = FindOrCreateMetalSandwichResult(state->laminate, state->loading, 12, angle);
    const double a = state->fosConstant, b = state->fosVariable;
    // The first (scaled) and second (fixed) parts of a value by the result
    // kind: 0 b v; 1 a c; 2 b v + fixed a c; 3 a c + fixed b v; 4 b v + a c.
    auto parts = [&](int var, double& first, double& second) {
        const double v = ResultValue(variable, var), c = ResultValue(constant, var);
        // With b = 1.5, v = 100, a = 1.35 and c = 40, kind 2 gives 150 scaled and 54 fixed, so a
        // trial factor of 2 yields 354. The default kind scales the sum of 204 and yields 408.
        switch (state->resultKind) {
        case 0: first = b * v, second = 0.0; break;
        case 1: first = a * c, second = 0.0; break;
        case 2: first = b * v, second = a * c; break;
        case 3: first = a * c, second = b * v; break;
        default: first = b * v + a * c, second = 0.0; break;
        }
    };
    // Points outside 1 to 3 use the nearest one, which keeps the table lookups in range.
    const int m = std::clamp(state->point, 1, 3) - 1;
    // The core ply takes its web stresses from the metal-sandwich results; other plies use the
    // stresses already in the state.
    if (state->ply != nullptr && GetItemIntVar(state->ply, VRP_Physical) == 6) {
        static constexpr int Axial[3] = {VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc};
        static constexpr int Shear[3] = {VRMS_sig_zxtc, VRMS_sig_zxcc, VRMS_sig_zxbc};
        // -1 marks the middle of the web, where there is no bending value; slots 7 and 9 then keep
        // their 0.
        static constexpr int Bending[3] = {VRMS_sig_bxt, -1, VRMS_sig_bxb};
        parts(Axial[m], stressParts[0], stressParts[3]);
        parts(Shear[m], stressParts[6], stressParts[8]);
        if (Bending[m] >= 0)
            parts(Bending[m], stressParts[7], stressParts[9]);
    } else {
        std::copy(std::begin(state->stressScaled), std::end(state->stressScaled), stressParts);
        std::copy(std::begin(state->stressFixed), std::end(state->stressFixed), stressParts + 3);
        std::copy(std::begin(state->shearScaled), std::end(state->shearScaled), stressParts + 6);
        std::copy(std::begin(state->shearFixed), std::end(state->shearFixed), stressParts + 8);
    }
    static constexpr int Filling[3] = {VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb};
    // All three filling points are prepared whatever the current ply is. The flag is set only
    // after the last one.
    for (int k = 0; k < 3; ++k)
        parts(Filling[k], FillingFirst[k], FillingSecond[k]);
    FillingPrepared = true;
}

// The filling follows the same rule as the other stresses, factor times scaled part plus fixed
// part. The stress array passed in is not used.
void SetMetalSandwichTrialLoads(const double*, double factor)
{
    for (int k = 0; k < 3; ++k)
        FillingTrial[k] = factor * FillingFirst[k] + FillingSecond[k];
}
