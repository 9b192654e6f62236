// The bearing stresses that a fastener load alone causes around its hole in
// an orthotropic laminate loaded through a pin with friction, at the
// characteristic distance from the hole edge, in closed form; and the
// finite-width correction factors of the net section.
//
// The solution is a Fourier series of the pin-loaded hole in an infinite
// orthotropic plate, truncated after the fifth harmonic; for an isotropic
// plate and a frictionless pin it reduces to the cosine bearing distribution
// sigma_r = -2 P cos(theta) / (pi r h).
#include "joint/mechjoint_internal.h"

#include "joint/joint.h"
#include "laminate/laminate.h"

#include <cmath>

namespace {

// Computes the stresses around a pin-loaded hole in three stages that share one BearingModelState.
// The laminate constants come first, the fastener constants are derived from them, and each hole
// angle then reads both, so a new laminate needs its fastener constants set again before any angle
// is evaluated. The run-level functions feed these stages from store items and write one result
// item per angle. The open-hole and finite-width factors stand apart and use no shared state.
constexpr double PI = 3.14159265358979323846;
constexpr double RAD_PER_DEGREE = 0.017453292519943295;

} // namespace

// Reduces the laminate to dimensionless stiffness ratios and the friction-dependent pair D1, D2.
// An isotropic plate gives s1 = 1 and s2 = 2, and without friction D2 = 0 and K = -1.
void SetBearingLaminate(BearingModelState& state, const MechJointLaminate& laminate, double mu)
{
    const double nu = laminate.nuxy;
    const double s1 = std::sqrt(laminate.Ex / laminate.Ey);
    const double s2 = std::sqrt(laminate.Ex / laminate.Gxy + 2.0 * (s1 - nu));
    state.h = laminate.h;
    state.nu = nu;
    state.nuyx = laminate.nuyx;
    state.Ex = laminate.Ex;
    state.s1 = s1;
    state.s2 = s2;
    state.c = s1 * s2 + s1 - nu + 2.0 * s2;
    state.g = (1.0 - laminate.nuyx * nu) / laminate.Ey + s1 / laminate.Gxy;
    state.D1 = mu * (15.0 * s1 + 11.0 * s2 - 6.0 * s1 * s2 - 15.0 * nu) +
               (10.0 * s1 + 11.0 * s1 * s2 + 19.0 * s2 - 10.0 * nu);
    state.D2 = 10.0 * s2 * (1.0 - s1) + 10.0 * mu * (3.0 * s1 - 3.0 * nu + 2.0 * s1 * s2 + s2);
    state.K = (state.D2 - state.D1) / state.D1;
    // K and g are factors of Ck, which the series divides by, so neither may be zero. The isfinite
    // test also catches the NaN of a negative root argument or a division by zero above.
    state.degenerate = !(std::isfinite(state.K) && std::isfinite(state.g)) || state.K == 0.0 || state.g == 0.0;
}

// Needs s1, s2, nu, K, g, D1 and D2 from SetBearingLaminate. The sign of the load is dropped, so
// both load directions give the same stresses.
void SetBearingFastener(BearingModelState& state, double d, double d0, double load)
{
    const double s1 = state.s1, s2 = state.s2, nu = state.nu;
    state.rd = d / 2.0 + d0;
    state.Ck = state.rd * state.K * state.g;
    state.P = std::fabs(load);
    // The series amplitude is proportional to P, so a zero load makes all running loads zero. The
    // isotropic frictionless case gives A = P g / (2 pi (3 - nu)).
    state.A = (state.D2 - state.D1) * (state.P * state.g / PI) /
              (2.0 * state.D1 * (nu - s1 - s1 * s2) - state.D2 * (s1 * s2 + nu - s1));
}

BearingLoads BearingRunningLoads(const BearingModelState& st, double theta, double Etheta)
{
    const double t = theta * RAD_PER_DEGREE;
    const double S1 = std::sin(t), C1 = std::cos(t);
    const double S2 = std::sin(2.0 * t), C2 = std::cos(2.0 * t);
    const double S4 = std::sin(4.0 * t), C4 = std::cos(4.0 * t);
    const double ss = S1 * S1, cc = C1 * C1;
    const double s1 = st.s1, s2 = st.s2, nu = st.nu, K = st.K, A = st.A, Ck = st.Ck, rd = st.rd, P = st.P;

    // Radial and shear parts.
    const double Q = P / (PI * rd);
    const double a1 = (1.0 - s1) * ((K - 1.0) / 2.0) * s2;
    const double a2 = A / Ck;
    const double a3 = ((K + 1.0) / Ck) * A * s2 * (1.0 - s1);
    const double a4 = ((K - 1.0) * A / (2.0 * Ck)) * (s1 * s2 + 2.0 * s1 - 2.0 * nu + s2);
    const double a5 = (s2 + s1 - nu) * A * (K + 1.0) / Ck;
    // K + 1 equals D2 / D1, so in the isotropic frictionless case a3, a5 and the third harmonic
    // vanish and a4 equals Q. What remains is Nr = -2 Q cos(theta), with Nrt = 0.
    const double Nr = a3 * std::cos(5.0 * t) +
                      std::cos(3.0 * t) * ((3.0 * nu - 3.0 * s1 - s1 * s2) * (K + 1.0) + a1) * a2 -
                      (Q + a4 + a5) * C1;
    const double Nrt = (Q - a4 - a5) * S1 - (a3 * std::sin(5.0 * t) + std::sin(3.0 * t) * ((K + 1.0) * st.c + a1) * a2);

    // Tangential part.
    const double e = Etheta / st.Ex;
    const double b1 = s1 - nu;
    const double b2 = (2.0 * s1 + 1.0) * (b1 + s2) * cc - (s2 * s2 * s1 + s1 * nu - s1 * s1 - s2 * nu) * ss;
    const double b3 = ss - s1 * cc;
    const double b4 = 0.5 * s2 * C2 - b3;
    const double b5 = s1 - s2 * s2 - nu;
    const double b6 = (s1 + s1 * s2 - nu) * (s1 + 2.0) * ss + (b5 + s2 * nu) * cc;
    const double b7 = 0.5 * s2 * S2;
    const double b8 = S2 * b7 + b3 * C2;
    const double b9 = (K + 1.0) * 2.0 * e * A / Ck;
    const double T1 = ((2.0 * s1 + 2.0 - nu - s2 * s2) * ss * ss - ((s1 * s1 - 1.0 + 2.0 * nu) * cc * ss + nu * cc * cc)) *
                      (P * e / (rd * PI)) * C1;
    const double T2 = (b4 * b2 * S1 * S2 + b8 * b6 * C1) * (K - 1.0) * e * A / Ck;
    const double T3 = ((cc * b5 + (s1 + 2.0) * b1 * ss) * b8 * C1 + (s2 * (2.0 * s1 + 1.0) * cc + s2 * nu * ss) * b4 * S1 * S2) * b9;
    const double T4 = (C1 * (b7 * S4 + b3 * C4) * b6 + S1 * (0.5 * s2 * C4 - 2.0 * C2 * b3) * b2 * S2) * b9;
    const double T5 = ss * ((K - 1.0) / (2.0 * K * rd)) * Etheta * A;
    return {Nr, T1 + T2 + T3 + T4 + T5, Nrt};
}

// For an isotropic laminate (SA12 = nu SA11, SA66 = (1 - nu) SA11 / 2) the root is 2 and the
// factor is the classic 3.
double OpenHoleFactor(double SA11, double SA12, double SA22, double SA66)
{
    return 1.0 + std::sqrt((2.0 / SA22) * (std::sqrt(SA11 * SA22) - SA12 + (SA11 * SA22 - SA12 * SA12) / (2.0 * SA66)));
}

int FiniteWidthFactors(double d, double W, const MechJointLaminate& laminate, double& wf, double& wb)
{
    if (W == 0.0)
        return 0;
    const double lambda = d / W;
    const double l2 = lambda * lambda;
    wf = 0.288 + 8.82 * lambda - 23.196 * l2 + 29.167 * l2 * lambda;
    const double r = 3.0 * (1.0 - lambda) / (std::pow(1.0 - lambda, 3) + 2.0);
    // r does not exceed 1 for d between 0 and W, so the root stays real. For d / W = 0.25, r is
    // about 0.929 and m2 about 0.126.
    const double m2 = ((std::sqrt(1.0 - 8.0 * (r - 1.0)) - 1.0) / (2.0 * l2)) * l2;
    const double Kinf = OpenHoleFactor(laminate.SA11, laminate.SA12, laminate.SA22, laminate.SA66);
    // The second term corrects for orthotropy and vanishes at Kinf = 3; wb is then 1 / r, about
    // 1.076 at d / W = 0.25.
    wb = 1.0 / (r + 0.5 * std::pow(m2, 3) * (Kinf - 3.0) * (1.0 - m2));
    return 1;
}

int PrepareBearingLaminate(MechJointRun& run, int i)
{
    CriticalTracker& tracker = run.tracker;
    // The critical locations span both laminates, so they are reset only for laminate 0, which has
    // to be prepared first.
    if (i == 0) {
        tracker.critLam = 0;
        tracker.critFast = 0;
        tracker.coLam = -1;
        tracker.coFast = -1;
    }
    for (int j = 0; j < MECHJOINT_MAX_FASTENERS; ++j) {
        // Slots are laminate-major with five fasteners each: laminate 1, fastener 2 is slot 7. The
        // lowest double lets any larger inverse reserve factor replace it.
        tracker.maxInvRF[5 * i + j] = -DBL_MAX;
        tracker.thetaCrit[5 * i + j] = DBL_MAX;
        tracker.RFcrit[5 * i + j] = DBL_MAX;
        tracker.MScrit[5 * i + j] = DBL_MAX;
    }
    const MechJointLaminate& laminate = run.model.laminate[i];
    SetCurrentItem(laminate.item);
    SetBearingLaminate(run.bearing, laminate, run.model.spec.mu);
    if (run.bearing.degenerate) {
        AppMessage(nullptr, "Error in mech. joint load response: c*g=zero");
        return 0;
    }
    return 1;
}

void PrepareBearingFastener(MechJointRun& run, int i, int j)
{
    Handle result = GetFastenerResultItem(i, j);
    double load = 0.0;
    // A missing result item is reported but does not stop the run: the load stays 0 and the
    // bearing constants are still set.
    if (result == nullptr) {
        AppMessage(nullptr, "GetFastenerResultItem returned NULL");
    } else {
        SetCurrentItem(result);
        load = GetItemDoubleVar(VRCF_P, result);
    }
    SetBearingFastener(run.bearing, run.model.fastener[j].d, run.model.spec.d0, load);
}

void EvalBearingStresses(MechJointRun& run, int i, int, double theta)
{
    const BearingModelState& state = run.bearing;
    BearingLoads loads{DBL_MAX, DBL_MAX, DBL_MAX};
    if (!state.degenerate) {
        // The angle must be set and the laminate made current before the evaluation, because
        // Etheta is read from its results. The angle is not restored afterwards.
        SetItemDoubleVar(theta, VRG_LamAngle, GetCurrentItem(IT_GENERAL));
        SetCurrentItem(run.model.laminate[i].item);
        EvalLaminateProperties();
        const double Etheta = GetDoubleVar(VRL_E_k_0_y);
        loads = BearingRunningLoads(state, theta, Etheta);
        // Running loads per unit width become stresses through the laminate thickness. A
        // degenerate laminate skips this, so its item keeps DBL_MAX in all three stresses.
        loads.Nr /= state.h;
        loads.Nt /= state.h;
        loads.Nrt /= state.h;
    }
    Handle item = CreateStoreItem(IT_MJLRSPRES);
    if (item == nullptr)
        return;
    SetCurrentItem(item);
    SetItemDoubleVar(theta, VRCR_theta, item);
    SetItemDoubleVar(state.rd, VRCR_r, item);
    SetItemDoubleVar(loads.Nr, VRCR_sig_r_f, item);
    SetItemDoubleVar(loads.Nt, VRCR_sig_t_f, item);
    SetItemDoubleVar(loads.Nrt, VRCR_tau_rt_f, item);
}
