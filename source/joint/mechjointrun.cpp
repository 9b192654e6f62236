// The mechanical joint run: from the current joint and the specification in
// the options item to the stored results. For each laminate, fastener and
// hole angle it superposes the bearing stresses of the fastener load and the
// open-hole stresses of the bypass load (the notched laminate analysis), and
// for a failure analysis evaluates first-ply failure of the laminate under the
// combined running loads and tracks the critical laminate, fastener and
// angle. A unit-load specification finally scales everything to the failure
// load.
#include "joint/mechjoint_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "joint/joint.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "special/special.h"
#include "startup/startup.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
// Relative tolerance within which two inverse reserve factors count as equal.
constexpr double TOLERANCE = 1e-5;
constexpr const char* FAILED_KEY_PREFIX = "failed:";

bool Defined(double value)
{
    return value != DBL_MAX && std::isfinite(value);
}

// Seventeen significant digits reproduce a double exactly, so the smallest change of an input
// changes the key. The semicolon keeps neighbours apart: 1 and 23 cannot read like 12 and 3.
void AppendNumber(std::string& key, double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g;", value);
    key += text;
}

// The separator is written even for an empty text, so that the later fields keep their place in
// the key.
void AppendText(std::string& key, const char* text)
{
    key += (text != nullptr && text != NullText) ? text : "";
    key += '\x1f';
}

// The hole angles of the run: the value list, or the standard -90 to 90
// degrees in steps of 2.5 when the list is empty (the list is then filled).
std::vector<double> HoleAngles()
{
    Array* values = AnalysisSelection.values;
    // Filling the list changes the shared selection, so later callers, the input key among them,
    // see the same 73 angles: k = 0 gives -90 and k = 72 gives 90.
    if (values == nullptr || values->count == 0) {
        if (values == nullptr)
            values = AnalysisSelection.values = CreateArray(0, SK_DBL_TBL);
        for (int k = 0; k <= 72 && values != nullptr; ++k)
            SetDoubleArrayElem(k, values, -90.0 + 2.5 * k);
    }
    std::vector<double> angles;
    for (int k = 0; values != nullptr && k < values->count; ++k)
        angles.push_back(GetDoubleArrayElem(values, k));
    return angles;
}

// A null or NullText source clears the variable, and the pointer that call returns is freed here.
void StoreText(int var, Handle item, const char* text)
{
    if (text != nullptr && text != NullText)
        SetItemStringVar(var, item, text);
    else
        free(SetItemStringVar(var, item, nullptr));
}

// The bypass loading of fastener j: the bypass force of the current fastener
// result spread over the joint width. Null when the bypass is undefined.
Handle CreateBypassLoad(const MechJointRun& run, int j)
{
    Handle result = GetCurrentItem(IT_MJFRES);
    // Without a current fastener result the bypass is taken as 0, and a loading is still made.
    const double bypass = result != nullptr ? GetItemDoubleVar(VRCF_P_by, result) : 0.0;
    if (!Defined(bypass))
        return nullptr;
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr)
        return nullptr;
    char name[40];
    std::snprintf(name, sizeof name, "_temporary_load_%d", j);
    SetItemStringVar(VRD_Name, loading, name);
    SetItemIntVar(VRD_Type, LOAD_FORCE0, loading);
    // The loading is made current first, so that the part is created under it.
    SetCurrentItem(loading);
    Handle part = CreateStoreItem(IT_LOADPART);
    if (part != nullptr) {
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        // The loading takes force per unit width: a bypass of 500 over a width of 50 becomes 10.
        SetItemDoubleVar(bypass / run.model.W, VRD_f1, part);
        for (int var : {VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, part);
        SetItemDoubleVar(DBL_MAX, VRD_dz, part);
        SetItemDoubleVar(DBL_MAX, VRD_h, part);
        SetCurrentItem(part);
    }
    SetCurrentItem(loading);
    return loading;
}

// Stores the bypass stresses and the sums in the current angle result; for a
// failure analysis returns the loading of the combined running loads (current),
// else null. Null too when a stress is undefined.
Handle CombineHoleStresses(MechJointRun& run, int i, int j, double theta, bool withBypass)
{
    Handle angle = GetCurrentItem(IT_MJLRSPRES);
    if (angle == nullptr)
        return nullptr;
    // The bearing stresses must already be in the angle result, so EvalBearingStresses has to run
    // first.
    const double sr = GetItemDoubleVar(VRCR_sig_r_f, angle);
    const double st = GetItemDoubleVar(VRCR_sig_t_f, angle);
    const double srt = GetItemDoubleVar(VRCR_tau_rt_f, angle);
    double sn = 0.0, sdelta = 0.0, sndelta = 0.0;
    // Without a bypass load its stresses count as 0 and the sums are the bearing stresses alone.
    // If there is a bypass load but no notch result, they are undefined instead, and so are the
    // sums.
    if (withBypass) {
        Handle notch = GetCurrentItem(IT_NTCRES);
        sn = notch != nullptr ? GetItemDoubleVar(VRLN_sig_n, notch) : DBL_MAX;
        sdelta = notch != nullptr ? GetItemDoubleVar(VRLN_sig_delta, notch) : DBL_MAX;
        sndelta = notch != nullptr ? GetItemDoubleVar(VRLN_tau_ndelta, notch) : DBL_MAX;
    }
    const bool defined = Defined(sr) && Defined(st) && Defined(srt) && Defined(sn) && Defined(sdelta) &&
                         Defined(sndelta);
    SetItemDoubleVar(sn, VRCR_sig_r_b, angle);
    SetItemDoubleVar(sdelta, VRCR_sig_t_b, angle);
    SetItemDoubleVar(sndelta, VRCR_tau_rt_b, angle);
    SetItemDoubleVar(defined ? sr + sn : DBL_MAX, VRCR_sig_r_s, angle);
    SetItemDoubleVar(defined ? st + sdelta : DBL_MAX, VRCR_sig_t_s, angle);
    SetItemDoubleVar(defined ? srt + sndelta : DBL_MAX, VRCR_tau_rt_s, angle);
    const MechJointModel& model = run.model;
    // Returning null tells the caller there is nothing to evaluate for failure, either because
    // none was asked for or because a stress is undefined.
    if (model.spec.analysisType != 0 || !defined)
        return nullptr;

    // The width correction affects only the loads of the failure evaluation; the sums stored above
    // stay uncorrected.
    double sigmaT = st + sdelta;
    const double d = model.fastener[j].d;
    // The correction applies only at the net section, +90 and -90 degrees, and only to holes that
    // are large for the width. With d = 6, a width of 36 gives 0.167 and is corrected, while a
    // width of 60 gives 0.1 and is not.
    if (model.spec.finiteWidth != 0 && std::fabs(theta) == 90.0 && model.W != 0.0 && d / model.W > 0.11) {
        double wf = 0.0, wb = 0.0;
        if (FiniteWidthFactors(d, model.W, model.laminate[i], wf, wb) == 1) {
            sigmaT = wf * st + wb * sdelta;
            if (Handle result = GetCurrentItem(IT_MJFRES)) {
                SetItemDoubleVar(wf, VRCF_w_corr_f, result);
                SetItemDoubleVar(wb, VRCF_w_corr_b, result);
            }
        }
    }
    const double h = model.laminate[i].h;
    // Stress times thickness gives running loads in the axes of the hole edge, and the rotation by
    // theta, in radians, brings them into the laminate axes.
    const std::array<double, 3> N =
        TransformInPlaneVector({h * (sr + sn), h * sigmaT, h * (srt + sndelta)}, 0, theta * PI / 180.0);
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr)
        return nullptr;
    SetItemStringVar(VRD_Name, loading, "_temp_mjoint_fpf");
    SetItemIntVar(VRD_Type, LOAD_FORCE0, loading);
    SetCurrentItem(loading);
    if (Handle variable = CreateStoreItem(IT_LOADPART)) {
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, variable);
        SetItemDoubleVar(N[0], VRD_f1, variable);
        SetItemDoubleVar(N[1], VRD_f2, variable);
        SetItemDoubleVar(N[2], VRD_f3, variable);
        for (int var : {VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, variable);
    }
    SetCurrentItem(loading);
    if (Handle constant = CreateStoreItem(IT_LOADPART))
        SetItemIntVar(VRD_Part, LOAD_PART_CONSTANT, constant);
    SetCurrentItem(loading);
    return loading;
}

void ShowMechJointProgress(const MechJointModel& model, int i, int j, double theta)
{
    char text[AnalysisProgressTextSize];
    std::snprintf(text, sizeof text, "Computing results for laminate %d/2, fastener %d/%d %s", i + 1, j + 1, model.n,
                  MechJointProgressBar(theta).c_str());
    ShowAnalysisProgress(text);
}

// The first-ply failure of laminate i under the current combined loading;
// the laminate's results are read into the angle result and the tracker.
void EvaluateAngleFailure(MechJointRun& run, int i, int j, double theta, Handle loading)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    Handle laminate = run.model.laminate[i].item;
    Handle angle = GetCurrentItem(IT_MJLRSPRES);
    SetCurrentItem(laminate);
    // Results made under the previous loading are dropped before the new loading takes effect, so
    // that the margins read below belong to this angle.
    LamDeleteResults();
    SetItemIntVar(VRG_ResType, 0, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    SetCurrentItem(loading);
    SetCurrentItem(laminate);
    LamAssignFailureFuncs();
    // Margins come from a full analysis run when the environment is distributed, and otherwise
    // directly from the failure settings.
    if (IsEnvironmentDistributed())
        RunAnalysisObject(AO_LAMINATE_MARGINS);
    else
        ApplyFailureSettings();
    Handle margins = GetCurrentItem(IT_LAMRESRF);
    const double x = margins != nullptr ? GetItemDoubleVar(VRL_invRF, margins) : DBL_MAX;
    const double RF = margins != nullptr ? GetItemDoubleVar(VRL_RF, margins) : DBL_MAX;
    const double MS = margins != nullptr ? GetItemDoubleVar(VRL_MS, margins) : DBL_MAX;
    if (angle != nullptr) {
        SetItemDoubleVar(x, VRCR_invRF, angle);
        SetItemDoubleVar(RF, VRCR_RF, angle);
        SetItemDoubleVar(MS, VRCR_MS, angle);
        StoreText(VRCR_FailureMode, angle, margins != nullptr ? GetItemStringVar(VRL_FailureMode, margins) : nullptr);
        StoreText(VRCR_CritLayers, angle, margins != nullptr ? GetItemStringVar(VRL_CritLayers, margins) : nullptr);
    }
    // An undefined inverse reserve factor is stored with the angle but kept out of the search for
    // the critical one, where DBL_MAX would beat every real value.
    if (Defined(x))
        TrackCriticalAngle(run.tracker, i, j, theta, x, RF, MS);
    DeleteNotchResults();
}

// The end of fastener j of laminate i: its critical values, and after the
// last fastener of laminate 2 the joint's.
void FinishFastener(MechJointRun& run, int i, int j, Handle loads)
{
    CriticalTracker& t = run.tracker;
    // An angle of DBL_MAX tells the tracker that the fastener is finished. It must come before the
    // reads below, since it may still change the sign of the critical angle and move the critical
    // fastener.
    TrackCriticalAngle(t, i, j, DBL_MAX, 0.0, 0.0, 0.0);
    const int k = 5 * i + j;
    if (Handle result = GetFastenerResultItem(i, j)) {
        // A maximum still at -DBL_MAX means that no angle gave a value, and it is stored as
        // undefined.
        const bool tracked = t.maxInvRF[k] != -DBL_MAX;
        SetItemDoubleVar(tracked ? t.maxInvRF[k] : DBL_MAX, VRCF_invRF_crit, result);
        SetItemDoubleVar(t.thetaCrit[k], VRCF_theta_crit, result);
        SetItemDoubleVar(t.RFcrit[k], VRCF_RF_crit, result);
        SetItemDoubleVar(t.MScrit[k], VRCF_MS_crit, result);
    }
    if (i != 1 || j != run.model.n - 1)
        return;
    char text[64] = "";
    // The text counts from 1 while the stored indexes count from 0. A co-critical fastener comes
    // first: laminate 0, fastener 1 tied with the critical laminate 1, fastener 0 reads "1/2;2/1".
    if (t.coLam >= 0)
        std::snprintf(text, sizeof text, "%d/%d;", t.coLam + 1, t.coFast + 1);
    std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "%d/%d", t.critLam + 1, t.critFast + 1);
    SetItemStringVar(VRCL_Criticals, loads, text);
    SetItemIntVar(VRCL_critical_lam, t.critLam, loads);
    SetItemIntVar(VRCL_critical_fast, t.critFast, loads);
    const int c = 5 * t.critLam + t.critFast;
    SetItemDoubleVar(t.maxInvRF[c] != -DBL_MAX ? t.maxInvRF[c] : DBL_MAX, VRCL_invRF_crit, loads);
    SetItemDoubleVar(t.RFcrit[c], VRCL_RF_crit, loads);
    SetItemDoubleVar(t.MScrit[c], VRCL_MS_crit, loads);
    SetItemDoubleVar(t.thetaCrit[c], VRCL_theta_crit, loads);
    Handle joint = GetCurrentItem(IT_MJOINT);
    StoreText(VRCL_Crit_Lam_Name, loads, GetItemStringVar(t.critLam == 0 ? VRMJ_Lam1 : VRMJ_Lam2, joint));
}

void SetFailureModes(const MechJointRun& run, Handle loads)
{
    // Only the sign of P matters for the mode, and scaling to the failure load leaves it unchanged
    // because the factor is positive.
    const double P = run.model.P;
    SetItemIntVar(VRCL_failure_mode, FailureModeFromAngle(GetItemDoubleVar(VRCL_theta_crit, loads), P), loads);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < run.model.n; ++j) {
            Handle result = GetFastenerResultItem(i, j);
            if (result == nullptr) {
                AppMessage(nullptr, "GetFastenerResultItem returned NULL");
                continue;
            }
            SetItemIntVar(VRCF_failure_mode, FailureModeFromAngle(run.tracker.thetaCrit[5 * i + j], P), result);
        }
}

void ScaleVar(Handle item, int var, double s)
{
    // The undefined marker is left alone; multiplied by a factor below 1 it would turn into a huge
    // number that passes as a value.
    const double value = GetItemDoubleVar(var, item);
    if (Defined(value))
        SetItemDoubleVar(value * s, var, item);
}

// RF := RF / s and MS := RF - 1 of the item.
void ScaleReserve(Handle item, int rfVar, int msVar, double s)
{
    const double RF = GetItemDoubleVar(rfVar, item);
    if (!Defined(RF))
        return;
    // Reserve factors go down as the load goes up, hence the division. With RF = 2 and s = 0.5 the
    // new RF is 4 and MS is 3.
    SetItemDoubleVar(RF / s, rfVar, item);
    SetItemDoubleVar(RF / s - 1.0, msVar, item);
}

// The loops over laminates, fasteners and angles. 0 when cancelled.
int ComputeMechJointResults(MechJointRun& run, Handle loads)
{
    const MechJointModel& model = run.model;
    const bool failure = model.spec.analysisType == 0;
    Handle options = GetCurrentItem(IT_GENERAL);
    // These options of the notched laminate analysis stay fixed for the whole run; the radius
    // changes with the fastener and the angle inside the loops.
    SetItemDoubleVar(model.spec.d0, VRG_ntc_d0, options);
    SetItemIntVar(VRG_ntc_lrsp, failure ? 0 : 1, options);
    SetItemIntVar(VRG_ntc_loadtype, 0, options);
    for (int var : {VRG_ntc_load_x, VRG_ntc_load_y, VRG_ntc_load_xy, VRG_ntc_a, VRG_ntc_b})
        SetItemDoubleVar(0.0, var, options);
    SetItemIntVar(VRG_ntc_shape, 0, options);
    SetItemDoubleVar(DBL_MAX, VRG_ntc_n, options);
    const std::vector<double> angles = HoleAngles();

    for (int i = 0; i < 2; ++i) {
        PrepareBearingLaminate(run, i);
        Handle laminate = model.laminate[i].item;
        for (int j = 0; j < model.n; ++j) {
            // GetFastenerResultItem searches the children of the current joint-load item, so that
            // item is made current for each fastener.
            SetCurrentItem(loads);
            PrepareBearingFastener(run, i, j);
            Handle result = GetFastenerResultItem(i, j);
            // The bypass load does not depend on the angle, so one loading serves all the angles
            // of the fastener.
            TemporaryItem bypass(CreateBypassLoad(run, j));
            SetItemDoubleVar(model.fastener[j].d / 2.0, VRG_ntc_r, options);
            for (double theta : angles) {
                // Cancelling is checked at every angle but ignored in batch mode. The caller
                // stores no key for a cancelled run, so the next run computes again.
                if (RunMode != RUN_BATCH && AnalysisRunState.cancel.load() != 0)
                    return 0;
                // Progress is shown only at whole multiples of ten degrees: 70 passes, while 72.5
                // rounds down to 70 and does not.
                if (std::floor(std::fabs(theta) / 10.0) * 10.0 == std::fabs(theta))
                    ShowMechJointProgress(model, i, j, theta);
                SetItemDoubleVar(theta, VRG_ntc_phi, options);
                SetItemDoubleVar(0.0, VRG_LamAngle, options);
                SetCurrentItem(laminate);
                if (bypass.Get() != nullptr) {
                    SetCurrentItem(bypass.Get());
                    // The notch analysis runs only if no result can be selected for this angle;
                    // the second call then selects the one just made.
                    if (SelectNotchedResultItem() == 0) {
                        AnalyseNotchedLaminate();
                        SelectNotchedResultItem();
                    }
                }
                // CombineHoleStresses takes the fastener and angle results from the current items,
                // so the fastener result is made current before the bearing stresses are
                // evaluated.
                if (result != nullptr)
                    SetCurrentItem(result);
                EvalBearingStresses(run, i, j, theta);
                TemporaryItem combined(CombineHoleStresses(run, i, j, theta, bypass.Get() != nullptr));
                // Without a failure analysis the stresses stored for the angle are all that is
                // needed, so the notch results are cleared and the failure steps skipped.
                if (!failure) {
                    SetCurrentItem(laminate);
                    DeleteNotchResults();
                    continue;
                }
                if (combined.Get() != nullptr)
                    EvaluateAngleFailure(run, i, j, theta, combined.Get());
                else {
                    SetCurrentItem(laminate);
                    DeleteNotchResults();
                }
                // The failure loading goes, and the laminate results made under it.
                SetCurrentItem(laminate);
                LamDeleteResults();
            }
            if (failure)
                FinishFastener(run, i, j, loads);
        }
    }
    SetCurrentItem(loads);
    // These load types ran with a unit load of 1000 or -1000. The scaling has to wait until all
    // laminates and fasteners are done, because only then is the critical inverse reserve factor
    // known.
    if (model.spec.loadType == 2 || model.spec.loadType == 3) {
        if (failure)
            ScaleToFailureLoad(run, loads);
    }
    if (failure)
        SetFailureModes(run, loads);
    SetItemIntVar(VRG_ResType, 0, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    return 1;
}

// The lists the report loops walk: the hole angles (for.coord_1) and the
// fastener indexes (for.fastener).
void FillMechJointReportLists(Handle joint)
{
    if (MacroCoordinateLists[0] == nullptr)
        MacroCoordinateLists[0] = CreateArray(0, SK_DBL_TBL);
    if (MacroCoordinateLists[0] != nullptr) {
        // Clearing first keeps entries of a longer earlier list from remaining behind the new
        // ones.
        ClearArray(MacroCoordinateLists[0]);
        const std::vector<double> angles = HoleAngles();
        for (size_t k = 0; k < angles.size(); ++k)
            SetDoubleArrayElem(static_cast<int>(k), MacroCoordinateLists[0], angles[k]);
    }
    FillMechJointFastenerList(joint);
}

// The text of the key stored with the results; for a run whose model could
// not be built the key carries a prefix, so that a report does not run it
// again and again while a new run of the dialog does.
const char* StoredKey(Handle loads)
{
    // The result is never null, so callers can compare it or look at its first character directly;
    // an empty text means that no key is stored.
    const char* key = loads != nullptr ? GetItemStringVar(VRCL_Dependency, loads) : nullptr;
    return key != nullptr && key != NullText ? key : "";
}

} // namespace

// Stresses and inverse reserve factors are taken as proportional to the load, so one factor
// carries everything to the load at which the critical inverse reserve factor is 1. With P = 1000
// and a critical value of 0.25, s is 4, the failure load is 4000, and the critical RF goes from 4
// to 1 and its MS to 0.
void ScaleToFailureLoad(const MechJointRun& run, Handle loads)
{
    const CriticalTracker& t = run.tracker;
    const double critical = t.maxInvRF[5 * t.critLam + t.critFast];
    Handle options = GetCurrentItem(IT_GENERAL);
    // Without a positive critical value there is no failure load: the load and both load options
    // become undefined, and the results keep their unit-load values.
    if (!Defined(critical) || critical <= 0.0) {
        SetItemDoubleVar(DBL_MAX, VRCL_Load, loads);
        SetItemDoubleVar(DBL_MAX, VRG_mjLoad_p, options);
        SetItemDoubleVar(DBL_MAX, VRG_mjLoad_n, options);
        AppMessage(nullptr, "Joint '%s' is not critical: no failure load",
                   GetItemStringVar(VRCL_Name, loads));
        return;
    }
    const double s = 1.0 / critical;
    const MechJointModel& model = run.model;
    double Pf = model.P * s;
    // model.P is the load of one shear plane, while the load options hold that of the whole joint,
    // which GetShearPlaneLoad halves when it reads them.
    if (model.spec.jointType == JT_DOUBLELAP)
        Pf *= 2.0;
    SetItemDoubleVar(Pf, VRG_mjLoad_p, options);
    SetItemDoubleVar(model.W != 0.0 ? Pf / model.W : DBL_MAX, VRG_mjLoad_n, options);
    SetItemDoubleVar(Pf, VRCL_Load, loads);
    ScaleVar(loads, VRCL_invRF_crit, s);
    ScaleReserve(loads, VRCL_RF_crit, VRCL_MS_crit, s);
    static constexpr int kStresses[] = {VRCR_sig_r_f, VRCR_sig_t_f, VRCR_tau_rt_f, VRCR_sig_r_b, VRCR_sig_t_b,
                                        VRCR_tau_rt_b, VRCR_sig_r_s, VRCR_sig_t_s, VRCR_tau_rt_s, VRCR_invRF};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < model.n; ++j) {
            Handle result = GetFastenerResultItem(i, j);
            if (result == nullptr) {
                AppMessage(nullptr, "GetFastenerResultItem returned NULL");
                continue;
            }
            // The load ratios VRCF_Pr and VRCF_Pr_by are left out because they are relative to the
            // joint load and do not change with it.
            for (int var : {VRCF_P, VRCF_P_by, VRCF_invRF_crit, VRCF_sig_bearing})
                ScaleVar(result, var, s);
            ScaleReserve(result, VRCF_RF_crit, VRCF_MS_crit, s);
            for (Handle angle = FirstChild(result); angle != nullptr; angle = angle->next) {
                if (angle->type != IT_MJLRSPRES)
                    continue;
                ScaleReserve(angle, VRCR_RF, VRCR_MS, s);
                for (int var : kStresses)
                    ScaleVar(angle, var, s);
            }
        }
}

// Draws a bar that grows with the angle in steps of ten degrees. From -90 to -10 it goes from one
// dot to nine; from 0 on, colons replace the dots from one colon at 0 to nine at 80. At 90 the
// text is empty.
std::string MechJointProgressBar(double theta)
{
    if (theta == 90.0)
        return "";
    const int e = static_cast<int>(std::floor(theta / 10.0));
    std::string bar;
    if (theta < 0.0) {
        if (e + 10 > 0)
            bar.append(static_cast<size_t>(e + 10), '.');
    } else {
        if (8 - e > 0)
            bar.append(static_cast<size_t>(8 - e), '.');
        if (e + 1 > 0)
            bar.append(static_cast<size_t>(e + 1), ':');
    }
    return bar + " ";
}

// Turns the critical angle into a mode number; the sign of the angle is ignored. The limits are
// exclusive: under a positive load 75 gives 3 and 80 gives 4. A zero load is treated like a
// negative one, for which 80 gives 5 and 75 gives 6.
int FailureModeFromAngle(double theta, double P)
{
    const double a = std::fabs(theta);
    if (P > 0.0)
        return a > 75.0 ? 4 : a > 60.0 ? 3 : a > 30.0 ? 2 : a > 15.0 ? 1 : 0;
    return a > 75.0 ? 5 : a > 15.0 ? 6 : 0;
}

// Called once per angle with the inverse reserve factor x, then once with theta = DBL_MAX to close
// the fastener. The first kind of call updates the maximum of that fastener, the closing one
// compares the fastener with the critical one so far.
void TrackCriticalAngle(CriticalTracker& t, int i, int j, double theta, double x, double RF, double MS)
{
    // Both laminates share one array with a stride of 5, so laminate 1, fastener 2 is entry 7. The
    // entries stay apart only while j is below 5; the same index is used wherever the tracker is
    // read.
    const int k = 5 * i + j;
    if (theta != DBL_MAX) {
        // A value slightly below the maximum still replaces it, so of equal angles the last one
        // wins. Against 0.8, 0.799995 is lower by about 6e-6 relative and is accepted, while
        // 0.7999 is lower by 1.25e-4 and is not.
        if ((x - t.maxInvRF[k]) / x > -TOLERANCE) {
            t.maxInvRF[k] = x;
            t.thetaCrit[k] = theta;
            t.RFcrit[k] = RF;
            t.MScrit[k] = MS;
            // The positive mirror of a critical negative angle is remembered, so that its value
            // can be recorded when the loop reaches it. This relies on the angles being in
            // ascending order.
            if (theta < 0.0)
                t.mirrorAngle = -theta;
        } else if (theta == t.mirrorAngle) {
            t.mirrorValue = x;
        }
        return;
    }
    // When both sides of the hole are equally critical within the tolerance, the positive angle is
    // reported.
    if (t.thetaCrit[k] < 0.0 && std::fabs(t.maxInvRF[k] - t.mirrorValue) / t.maxInvRF[k] < TOLERANCE)
        t.thetaCrit[k] = -t.thetaCrit[k];
    const int c = 5 * t.critLam + t.critFast;
    // Only a strictly larger value moves the critical position, so on an exact tie the earlier
    // fastener stays.
    if (t.maxInvRF[k] > t.maxInvRF[c]) {
        // If the new maximum is larger only within the tolerance, the fastener it displaces is
        // kept as co-critical. With 0.900000 followed by 0.900005 the difference is about 5.6e-6,
        // so both are reported.
        if (k != c && (t.maxInvRF[k] - t.maxInvRF[c]) / t.maxInvRF[k] < TOLERANCE) {
            t.coLam = t.critLam;
            t.coFast = t.critFast;
        }
        t.critLam = i;
        t.critFast = j;
    }
}

// Writes the inputs of the run into one text, and stored results are reused while that text stays
// the same. On false the key holds what was gathered up to that point, which still identifies a
// failed run. The laminate evaluation changes the current laminate and the angle, and both are put
// back at the end.
bool MechJointInputKey(Handle joint, std::string& key, std::string* error)
{
    key.clear();
    if (joint == nullptr) {
        if (error != nullptr)
            *error = "No mechanical joint";
        return false;
    }
    AppendText(key, GetItemStringVar(VRMJ_Name, joint));
    AppendNumber(key, static_cast<double>(GetItemTimeVar(VRMJ_Time, joint)));
    // The ply strengths the failure runs read (every strength item of the
    // case: read, never written here).
    for (Handle strength : GetItemsOfType(IT_STRESS)) {
        AppendNumber(key, GetItemIntVar(strength, VRS_Type));
        for (int var : {VRS_e1c, VRS_e1t, VRS_e2c, VRS_e2t, VRS_e3c, VRS_e3t, VRS_e4, VRS_e5, VRS_e6, VRS_s1c,
                        VRS_s1t, VRS_s2c, VRS_s2t, VRS_s3c, VRS_s3t, VRS_s4, VRS_s5, VRS_s6})
            AppendNumber(key, GetItemDoubleVar(var, strength));
    }
    for (int var : {VRMJ_Type, VRMJ_n, VRMJ_rotation})
        AppendNumber(key, GetItemIntVar(joint, var));
    for (int var : {VRMJ_E, VRMJ_G, VRMJ_nu, VRMJ_AsD2, VRMJ_C, VRMJ_k, VRMJ_Width, VRMJ_e_left, VRMJ_e_right})
        AppendNumber(key, GetItemDoubleVar(var, joint));
    // These tables vary in length, so a bar closes each one; otherwise a value moved from the end
    // of one table to the start of the next would give the same key.
    for (int var : {VRMJ_d, VRMJ_p_n}) {
        const int count = GetItemTblCount(var, joint);
        for (int k = 0; k < count; ++k)
            AppendNumber(key, GetItemDoubleTblVar(var, joint, k));
        key += '|';
    }
    AppendText(key, GetItemStringVar(VRMJ_FastMater, joint));

    Handle options = GetCurrentItem(IT_GENERAL);
    const MechJointSpecValues spec = ReadMechJointSpec(joint);
    for (int value : {spec.analysisType, spec.loadType, spec.finiteWidth})
        AppendNumber(key, value);
    // Only the load that the load type uses enters the key. ScaleToFailureLoad writes the failure
    // load into both options after a unit-load run, and if they counted here, those results would
    // be out of date as soon as they were made.
    AppendNumber(key, spec.loadType == 0 ? spec.loadP : 0.0);
    AppendNumber(key, spec.loadType == 1 ? spec.loadN : 0.0);
    AppendNumber(key, spec.d0);
    AppendNumber(key, spec.mu);
    const std::vector<double> angles = HoleAngles();
    for (double angle : angles)
        AppendNumber(key, angle);

    Handle currentLaminate = GetCurrentItem(IT_LAMINATE);
    const double angle = GetItemDoubleVar(VRG_LamAngle, options);
    bool found = true;
    for (int var : {VRMJ_Lam1, VRMJ_Lam2}) {
        const char* name = GetItemStringVar(var, joint);
        AppendText(key, name);
        Handle laminate = (name != nullptr && name != NullText) ? FindItemByName(name, VRL_Name, IT_LAMINATE) : nullptr;
        if (laminate == nullptr) {
            if (error != nullptr) {
                char text[600];
                std::snprintf(text, sizeof text, "Laminate '%s' of joint '%s' not found",
                              (name != nullptr && name != NullText) ? name : "", GetItemStringVar(VRMJ_Name, joint));
                *error = text;
            }
            found = false;
            // Leaving the loop instead of returning lets the angle and the current laminate be
            // restored below.
            break;
        }
        AppendNumber(key, static_cast<double>(GetItemTimeVar(VRL_Time, laminate)));
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        SetCurrentItem(laminate);
        EvalLaminateProperties();
        // The evaluated stiffnesses go in beside the time, so a change that alters them changes
        // the key even if the time of the laminate does not.
        AppendNumber(key, GetItemDoubleVar(VRL_h, laminate));
        for (int property : {VRL_E_k_0_x, VRL_E_k_0_y, VRL_nu_k_0_xy, VRL_nu_k_0_yx, VRL_G_k_0_xy, VRL_CA_55,
                             VRL_SA_11, VRL_SA_12, VRL_SA_22, VRL_SA_66})
            AppendNumber(key, GetDoubleVar(property));
    }
    SetItemDoubleVar(angle, VRG_LamAngle, options);
    if (currentLaminate != nullptr)
        SetCurrentItem(currentLaminate);
    return found;
}

// Returns 1 when results are available, whether just computed or kept because the key is
// unchanged, and 0 on failure or cancelling. Old results are deleted before the new joint-load
// item is made.
int RunMechJointAnalysis()
{
    Handle joint = GetCurrentItem(IT_MJOINT);
    if (joint == nullptr) {
        AppMessage(nullptr, "No mechanical joint to analyse");
        return 0;
    }
    std::string key, error;
    const bool complete = MechJointInputKey(joint, key, &error);
    Handle previous = GetNthItem(0, IT_MJLOADS);
    // The stored key of a failed run carries the prefix and does not match here, so a failed run
    // is tried again.
    if (complete && previous != nullptr && key == StoredKey(previous)) {
        SetCurrentItem(previous);
        return 1;
    }
    DeleteStoreItemsOfType(IT_MJLOADS);
    DeleteNotchResults();

    Handle loads = CreateStoreItem(IT_MJLOADS);
    if (loads == nullptr)
        return 0;
    SetCurrentItem(loads);
    const MechJointSpecValues spec = ReadMechJointSpec(joint);
    StoreText(VRCL_Name, loads, GetItemStringVar(VRMJ_Name, joint));
    SetItemIntVar(VRCL_AnalysisType, spec.analysisType, loads);
    SetItemIntVar(VRCL_finWidthCorr, spec.finiteWidth, loads);
    // -1 means that no laminate or fastener is chosen; the report functions then fall back to
    // their other choices.
    for (int var : {VRCL_critical_lam, VRCL_critical_fast, VRCL_current_lam, VRCL_current_fast})
        SetItemIntVar(var, -1, loads);
    if (!complete) {
        // The joint-load item stays in the store with the failed key, so a report finds an item
        // and does not start the same failing run again.
        SetItemStringVar(VRCL_Dependency, loads, (FAILED_KEY_PREFIX + key).c_str());
        AppMessage(nullptr, "%s", error.c_str());
        return 0;
    }

    MechJointRun run;
    ResetComplexPoints();
    int result = SetUpMechJointModel(run, joint);
    // The complex points are released before the result is tested, so that a failed set-up frees
    // them as well.
    FreeComplexPoints();
    if (result == 0) {
        SetItemStringVar(VRCL_Dependency, loads, (FAILED_KEY_PREFIX + key).c_str());
        return 0;
    }
    result = ComputeMechJointResults(run, loads);
    SetCurrentItem(loads);
    FillMechJointReportLists(joint);
    // Only a run that reached the end gets its key. After a cancelled run the key is empty, so the
    // next call here does not take the partial results for finished ones.
    if (result == 1)
        SetItemStringVar(VRCL_Dependency, loads, key.c_str());
    return result;
}

// Lists the indexes 0 to n - 1 for the report loop; without a joint the list ends up empty.
void FillMechJointFastenerList(Handle joint)
{
    if (MacroFastenerList == nullptr)
        MacroFastenerList = CreateArray(0, SK_INT_TBL);
    if (MacroFastenerList == nullptr)
        return;
    ClearArray(MacroFastenerList);
    const int n = joint != nullptr ? GetItemIntVar(joint, VRMJ_n) : 0;
    for (int j = 0; j < n && j < MECHJOINT_MAX_FASTENERS; ++j)
        SetIntArrayElem(j, MacroFastenerList, j);
}

// Tells a report whether to run the analysis: 1 when there is no joint-load item or the key
// differs, 0 when the results can stand. Without a current joint there is nothing to compare with,
// and the results stand.
int MechJointResultsAreStale()
{
    Handle loads = GetNthItem(0, IT_MJLOADS);
    if (loads == nullptr)
        return 1;
    Handle joint = GetCurrentItem(IT_MJOINT);
    if (joint == nullptr)
        return 0;
    std::string key;
    // The return value is not needed: the partial key of an incomplete joint is the same text that
    // its failed run stored, so the two match until an input changes.
    MechJointInputKey(joint, key, nullptr);
    const char* stored = StoredKey(loads);
    if (*stored == '\0')
        return 0; // results this run did not make carry no key
    const size_t prefix = std::strlen(FAILED_KEY_PREFIX);
    // Skipping the prefix makes a failed run count as up to date here, whereas
    // RunMechJointAnalysis compares the whole text and runs again.
    if (std::strncmp(stored, FAILED_KEY_PREFIX, prefix) == 0)
        stored += prefix;
    return key == stored ? 0 : 1;
}
