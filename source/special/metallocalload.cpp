// The local-load analysis of metal sandwich laminates: the top face rated
// against point (wheel) and line loads on a patch, by the patch load that
// leaves the allowed permanent deflection or by the face thickness the DNV
// wheel-load rule asks for.
//
// Permanent deflection: plastic capacities of the face field (yield-line
// mechanism) and of the core with the filling as elastic foundation (Jastrzebski
// and Kujala, laser-welded steel sandwich panels). DNV: the wheel-load plate
// thickness of the DNV rules for ships (Pt.3 Ch.2 Sec.3 C).
#include "special/metalsandwich_internal.h"
#include "special/special.h"

#include "failure/failure.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Rates the top face against local loads in one of two ways, chosen by VRG_MS_approach: the
// thickness a DNV formula requires, or the patch load for a permitted deflection divided by the
// factored load. AnalyseMetalSandwichLocalLoad drives both: it builds the shared context, gathers
// the loads, rates them one by one and keeps the governing figure in the options item. The
// capacity functions read that same context and build it themselves only when there is none or its
// step mask lacks MSS_KEEP.
constexpr double HalfPi = 1.5707963267948966;

struct LocalLoadOutputs {
    int rf, tmin;
};
constexpr LocalLoadOutputs PlateOutputs = {VRG_MS_RF_pl, VRG_MS_tmin_pl};
constexpr LocalLoadOutputs BeamOutputs = {VRG_MS_RFB_pl, VRG_MS_tminB_pl};

// Distance the plastic hinges reach from the patch edge, capped at g, half the free span. A
// stiffer foundation k shortens it; without foundation it is g itself. With sigma * t * c2 = 100,
// span 20 and k = 1 the root is sqrt(800 / 20) = 6.3; with k = 0.1 it is 20 and the cap gives 10.
double HingeExtent(double sigma, double t, double c2, double span, double k)
{
    const double g = span / 2.0;
    if (g == 0.0 && k == 0.0)
        return 0.0;
    double l = k > 0.0 && g > 0.0 ? std::sqrt(8.0 * sigma * t * c2 / (2.0 * g * k)) : 0.0;
    l = std::min(l, g);
    return l != 0.0 ? l : g;
}

// The patch thickness for the load P on the context's patch (ca x cb).
double DnvPatchThickness(const GdsDataSpace& c, double P)
{
    const double* d = c.doubles;
    const double ca = d[eMS_Ca], cb = d[eMS_Cb], B = d[eMS_Bb], p = d[eMS_P];
    const double sigmaF = 3.2e8 * DnvMaterialFactor(GdsGetDouble(eMS_HSTRENGTH_TOP, eMS_Xx, &c));
    const double q = P / (ca * cb);
    const double w = ca / B;
    // The curve reaches 1.3 - 4.2 / 13.99 = 1.0 at w = 1.94, so it joins the constant without a
    // jump. At w = 0 it is still just above zero, which keeps the root below real.
    const double ka = w <= 1.94 ? 1.3 - 4.2 / ((w + 1.8) * (w + 1.8)) : 1.0;
    const double v = cb / B;
    // When B equals 2p the curve meets the constant: v = 1 gives 38 / (1 - 4.7 + 6.5) = 13.57.
    const double m = v <= 1.0 ? 38.0 / (v * v - 4.7 * cb / (2.0 * p) + 6.5) : 13.57;
    // For a patch wider than B, q * cb reduces to P / ca and m is constant, so cb no longer
    // affects the thickness. The thickness grows with the square root of P.
    return 2.4476 * std::sqrt(ka * q * B * std::max(cb, B)) / std::sqrt(m * sigmaF);
}

// The plate's point-load magnitudes (plate mode) or the beam's (beam mode:
// the load at the evaluated station when one is given, else the beam load's
// table); empty when the beam load has no point loads.
std::vector<double> PointLoads(int mode, double localLoad, double& a, double& b)
{
    std::vector<double> loads;
    if (mode == 1) {
        Handle plate = GetCurrentItem(IT_PLATE);
        Handle load = GetCurrentItem(IT_PLATELOAD);
        // A missing item leaves its dimension at DBL_MAX, the undefined mark; a and b are set even
        // when no load is found.
        a = plate != nullptr ? GetItemDoubleVar(VRT_a, plate) : DBL_MAX;
        b = plate != nullptr ? GetItemDoubleVar(VRT_b, plate) : DBL_MAX;
        const int n = load != nullptr ? GetItemTblCount(VRTL_aP, load) : 0;
        for (int i = 0; i < n; ++i)
            loads.push_back(GetItemDoubleTblVar(VRTL_aP, load, i));
        return loads;
    }
    Handle beam = GetCurrentItem(IT_BEAM);
    Handle load = GetCurrentItem(IT_BEAMLOAD);
    Handle section = GetCurrentItem(IT_CROSSEC);
    a = beam != nullptr ? GetItemDoubleVar(VRB_Length, beam) : DBL_MAX;
    b = section != nullptr ? GetItemDoubleVar(VRCS_ao, section) : DBL_MAX;
    // A given station load replaces the whole table, whatever load type the beam load has.
    if (localLoad != DBL_MAX) {
        loads.push_back(localLoad);
        return loads;
    }
    if (load == nullptr || (GetItemIntVar(load, VRB_LdType) & 0x2) == 0)
        return loads;
    const int n = GetItemTblCount(VRB_aP, load);
    for (int i = 0; i < n; ++i)
        loads.push_back(GetItemDoubleTblVar(VRB_aP, load, i));
    return loads;
}

void SetOutputs(Handle options, const LocalLoadOutputs& outputs, double rf, double tmin)
{
    SetItemDoubleVar(rf, outputs.rf, options);
    SetItemDoubleVar(tmin, outputs.tmin, options);
}

} // namespace

// Material factor for a yield strength in Pa. The linear value is set first and then overwritten
// by the band that holds sigma; the bands do not overlap and include their lower bound. 235e6
// gives 1.0, where the line would give 0.99997, and 355e6 gives 1.39.
double DnvMaterialFactor(double sigma)
{
    double f1 = sigma / 1e6 * 0.00266667 + 0.3733;
    if (sigma >= 235e6 && sigma < 265e6)
        f1 = 1.0;
    if (sigma >= 265e6 && sigma < 315e6)
        f1 = 1.08;
    if (sigma >= 315e6 && sigma < 355e6)
        f1 = 1.28;
    if (sigma >= 355e6 && sigma < 390e6)
        f1 = 1.39;
    if (sigma >= 390e6 && sigma < DBL_INF)
        f1 = 1.43;
    return f1;
}

// Pressure capacity of a face field of width B under a patch of extent c. In the first branch one
// term scales with dl / t and the other with k, so a caller can get each by zeroing the other. For
// c >= B, h is 16 and the result is L * (40 * dl / t + 24 * k).
double FacePlasticPatchCapacity(double sigma, double t, double B, double c, double dl, double k)
{
    const double L = sigma * t * t / (4.0 * B * B);
    const double m = std::min(B, c);
    const double h = 16.0 * B / m;
    // The test is on the deflection in metres, as the capacity formula was
    // fitted: every sandwich below 1 m high takes the first branch.
    if (dl <= 1.0)
        return L * (dl / t) * (h + 24.0) + k * L * (h + 8.0);
    return k * (dl / t) * 32.0 * L * (1.0 + B / m);
}

// Stiffness of a web of length L treated as a beam on an elastic foundation k. For a long web the
// ratio tends to 1/2, so the result approaches k / (2 * lambda). All arguments must be positive,
// since lambda and the denominator vanish otherwise.
double WebFoundationStiffness(double E, double t, double L, double k)
{
    const double lambda = std::pow(3.0 * k / (E * t * t * t), 0.25);
    const double x = lambda * L;
    const double ch = std::cosh(x), co = std::cos(x);
    return (k / lambda) * (ch * ch + co * co) / (std::sinh(2.0 * x) - std::sin(2.0 * x));
}

double CorePatchCapacity(const CorePatchInput& in)
{
    const double m1 = std::min(in.ca, in.B), m2 = std::min(in.cb, in.B);
    const double D = in.Et * in.tt * in.tt * in.tt / (12.0 * (1.0 - in.nut * in.nut));
    // Without filling stiffness (Ev = 0) both candidates are zero, and the hinge extents below
    // become half the free spans.
    const double k = std::max(in.Ev / in.Hc, 0.28 * in.Ev * std::sqrt(in.Ev / D));
    const double K = HingeExtent(in.sigma, in.tt, m2, in.a - m1, k);
    const double L = HingeExtent(in.sigma, in.tt, m2, in.B - m2, k);
    // K and L are divisors below. The zero result tells PermanentDeflectionCapacity to fall back
    // on the face capacity.
    if (in.dl == 0.0 || K == 0.0 || L == 0.0)
        return 0.0;
    const double N = in.Et * in.tt / (2.0 * in.p);
    const double U = in.tw * in.tw * in.tw * in.Ew / (4.0 * in.Hc * in.Hc * in.Hc);
    // The web formula divides by a power of k, so it is left out when the filling has practically
    // no stiffness; U alone then represents the web.
    const double S = in.Ev > 1.0 ? WebFoundationStiffness(in.Ew, in.tw, in.Hc, k) : 0.0;
    const double V = m1 * m2;
    const double ratio = in.b / (2.0 * in.p);
    // The divisor reduces dl for the give of the webs and face: the stiffer the webs, the closer
    // it comes to 1. With b = 2p the ratio is 1 and the divisor is 1 + 2 * N / max(U, S). The rest
    // adds hinge-line resistance and foundation pressure over V + L * K, spread over the patch
    // area V.
    return in.dl / (1.0 + 4.0 * N / (std::max(U, S) * (ratio + 1.0) + N * (ratio - 1.0))) *
           ((m1 / L + m2 / K + HalfPi) * 2.0 * in.sigma * in.tt + (V + L * K) * k) / V;
}

// Patch load that leaves the deflection eMS_delta: the face and core pressures summed, times the
// patch area with both sides cut to B. DBL_MAX means the context could not be built.
double PermanentDeflectionCapacity(double a, double b)
{
    MetalSandwichContextHold hold;
    if (CurrentMetalSandwichContext() == nullptr || (MetalSandwichStepMask() & MSS_KEEP) == 0) {
        if (BuildMetalSandwichContext(MSS_LOCAL_LOAD_FROZEN) == 0)
            return DBL_MAX;
        SetMetalSandwichStepMask(MSS_LOCAL_LOAD_FROZEN);
    }
    const GdsDataSpace& c = *CurrentMetalSandwichContext();
    const double* d = c.doubles;
    const double sigma = GdsGetDouble(eMS_HSTRENGTH_TOP, eMS_Xx, &c);
    const double ca = d[eMS_Ca], cb = d[eMS_Cb], B = d[eMS_Bb], tt = d[eMS_Tt];
    const double cmax = std::max(ca, cb);
    // u1 is the face term that needs no deflection and u2 the one that grows with it. They are
    // kept apart because u1 is added in full, while u2 only limits or replaces the core capacity.
    const double u1 = FacePlasticPatchCapacity(sigma, tt, B, cmax, 0.0, 1.0);
    const double u2 = FacePlasticPatchCapacity(sigma, tt, B, cmax, d[eMS_delta], 0.0);
    double Q = CorePatchCapacity({d[eMS_Et], d[eMS_Ew], d[eMS_Ev], d[eMS_nut], sigma, tt, d[eMS_Tw], d[eMS_P],
                                  d[eMS_Hc], B, a, b, ca, cb, d[eMS_delta]});
    // With filling the core capacity stands by itself; without it the face term caps it. For Q = 8
    // and u2 = 5 that gives 8 and 5.
    if (c.handles[eMS_HPLY_FILL] != nullptr)
        Q = Q <= 0.0 ? u2 : Q;
    else
        Q = Q <= 0.0 ? u2 : std::min(Q, u2);
    return (Q + u1) * std::min(ca, B) * std::min(cb, B);
}

// Turns the two line loads into one patch load, their sum times a * FoSv / 2, and rates it like a
// point load: 100 and 300 with a = 2 and FoSv = 1.5 give P = 600. Zero means no line load applies
// or no context exists, so it drops out of the caller's maximum.
double DnvLineLoadThickness(int kind, double a, double FoSv)
{
    (void)kind;
    MetalSandwichContextHold hold;
    if (CurrentMetalSandwichContext() == nullptr || (MetalSandwichStepMask() & MSS_KEEP) == 0) {
        if (BuildMetalSandwichContext(MSS_LOCAL_LOAD_FROZEN) == 0)
            return 0.0;
        SetMetalSandwichStepMask(MSS_LOCAL_LOAD_FROZEN);
    }
    const GdsDataSpace& c = *CurrentMetalSandwichContext();
    if ((c.ints[eMS_PlateLT] & 0x100) == 0)
        return 0.0;
    const double P = (GdsGetDouble(eMS_PLOADLX, eMS_Q2, &c) + GdsGetDouble(eMS_PLOADLX, eMS_Q1, &c)) * (a * FoSv / 2.0);
    return DnvPatchThickness(c, P);
}

// Mode 1 rates the current plate load, other modes the current beam load; localLoad matters only
// for beams. Results go to the options item, and without one nothing happens.
void AnalyseMetalSandwichLocalLoad(int mode, double localLoad)
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return;
    const LocalLoadOutputs& outputs = mode == 1 ? PlateOutputs : BeamOutputs;
    MetalSandwichContextStash own;
    // Cleared first, so a beam run that rates no load leaves no earlier figures behind.
    if (mode == 0)
        SetOutputs(options, BeamOutputs, DBL_MAX, DBL_MAX);
    if (BuildMetalSandwichContext(MSS_LOCAL_LOAD_FROZEN) == 0) {
        SetOutputs(options, outputs, DBL_MAX, DBL_MAX);
        return;
    }
    SetMetalSandwichStepMask(MSS_LOCAL_LOAD_FROZEN);
    const GdsDataSpace& c = *CurrentMetalSandwichContext();
    const double FoSv = GetItemDoubleVar(VRG_FoSv, options);
    Handle laminate = c.handles[eMS_HLAM];
    const double tf = GetItemDoubleVar(VRL_MS_t_f, laminate);
    const int approach = GetItemIntVar(CurrentCase, VRG_MS_approach);
    // Without an application area a patch cannot be rated.
    const bool hasArea = MsDefined(c.doubles[eMS_Ca]) && MsDefined(c.doubles[eMS_Cb]) && c.doubles[eMS_Ca] > 0.0 &&
                         c.doubles[eMS_Cb] > 0.0;
    double a = DBL_MAX, b = DBL_MAX;
    const std::vector<double> loads = PointLoads(mode, localLoad, a, b);
    bool rated = false;
    double tWorst = 0.0, rfBest = DBL_MAX;
    for (double load : loads) {
        const double P = load * FoSv;
        if (approach == 1) {
            // A zero load needs no thickness. A load without a patch area gets HUGE_VAL, which
            // fails the finite test below, so nothing is stored for it even if the line load has a
            // thickness.
            const double t1 = P == 0.0 ? 0.0 : hasArea ? DnvPatchThickness(c, P) : HUGE_VAL;
            const double t2 = DnvLineLoadThickness(1, a, FoSv);
            const double t = std::max(t1, t2);
            if (t > 0.0 && MsDefined(t) && std::isfinite(t) && (!rated || t > tWorst)) {
                // Plate bending strength grows with thickness squared: a 4 mm face where 5 mm is
                // required gives 0.64.
                const double rf = (tf / t) * (tf / t);
                SetOutputs(options, PlateOutputs, rf, t);
                if (mode == 0)
                    SetOutputs(options, BeamOutputs, rf, t);
                tWorst = t;
                rated = true;
            }
        } else if (hasArea) {
            // The absolute value rates upward loads by their size. A zero load gives a non-finite
            // quotient, which the next test rejects.
            const double rf = std::fabs(PermanentDeflectionCapacity(a, b) / P);
            if (std::isfinite(rf) && IsMoreCriticalRF(rf, rfBest)) {
                SetOutputs(options, PlateOutputs, rf, DBL_MAX);
                SetOutputs(options, BeamOutputs, rf, DBL_MAX);
                rfBest = rf;
            }
        }
    }
    // Web collapse comes from the finite element summary, so it is stored even when no local load
    // was rated.
    if (mode == 0)
        SetItemDoubleVar(MetalSandwichFeSummary[MSFE_WEB_COLLAPSE].value, VRG_MS_RFB_pc, options);
}

// Sets the plate and beam results to DBL_MAX, the undefined mark, so figures of an earlier run
// cannot pass for current ones.
void ResetMetalSandwichResults()
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return;
    for (int var : {VRG_MS_RF_pl, VRG_MS_RF_pc, VRG_MS_tmin_pl, VRG_MS_RFB_pl, VRG_MS_tminB_pl, VRG_MS_RFB_pc})
        SetItemDoubleVar(DBL_MAX, var, options);
}
