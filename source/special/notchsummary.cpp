// The notched laminate's results as the reports read them: the point and
// summary items of the current specification, the reserve factors of a point
// with its stress concentration, the running extremes over the points read,
// the distance list of the reports and the evaluators of the VRLN_ variables.
#include "special/notched_internal.h"

#include "failure/failure.h"
#include "macro/macro.h"
#include "store/evaluators.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Results are served lazily here: an evaluator first looks for a stored item that matches the
// current options, runs the analysis only on a miss, and then selects again. Reserve factors come
// from two first-ply-failure runs, one under the far-field load for the nominal values and one
// under the point's own stresses, whose results are copied into items of the case before the
// laminate's are dropped. The steps pass data through the store's current items and through
// VRG_ResType of the options item, so the order of selections matters and borrowed settings are
// put back. The far-field summaries have to exist before a point is rated, because its Kt and the
// running extremes are kept against them.
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr int KIND_DOUBLE = 15;
constexpr int KIND_TEXT = 65;

// The failure values of a point: {point, laminate failure result, nominal
// summary, kind}.
struct FailureValueRow {
    int point;
    int laminate;
    int nominal;
    int kind;
};
// One table serves both runs: the far-field run copies laminate to nominal, the point run copies
// laminate to point. A row added here reaches both items, but the extremes need their own row in
// FailureExtremes.
constexpr FailureValueRow FailureValueMap[] = {
    {VRLN_RF, VRL_RF, VRLN_RF_nom, KIND_DOUBLE},
    {VRLN_MS, VRL_MS, VRLN_MS_nom, KIND_DOUBLE},
    {VRLN_invRF, VRL_invRF, VRLN_InvRF_nom, KIND_DOUBLE},
    {VRLN_Fmode, VRL_FailureMode, VRLN_Fmode_nom, KIND_TEXT},
    {VRLN_CrLay, VRL_CritLayers, VRLN_CrLay_nom, KIND_TEXT},
};

// The extremes of the summary: {source, minimum, maximum, kind}; the first
// rows come from the point's reserve-factor item, the others from the point.
struct ExtremeRow {
    int source;
    int minimum;
    int maximum;
    int kind;
};
constexpr ExtremeRow FailureExtremes[] = {
    {VRLN_RF, VRLN_RF_min, VRLN_RF_max, KIND_DOUBLE},
    {VRLN_MS, VRLN_MS_min, VRLN_MS_max, KIND_DOUBLE},
    {VRLN_invRF, VRLN_InvRF_min, VRLN_InvRF_max, KIND_DOUBLE},
    {VRLN_Fmode, VRLN_Fmode_min, VRLN_Fmode_max, KIND_TEXT},
    {VRLN_CrLay, VRLN_CrLay_min, VRLN_CrLay_max, KIND_TEXT},
};
constexpr ExtremeRow PointExtremes[] = {
    {VRLN_n, VRLN_n_min, VRLN_n_max, KIND_DOUBLE},
    {VRLN_phi, VRLN_phi_min, VRLN_phi_max, KIND_DOUBLE},
    {VRLN_delta, VRLN_delta_min, VRLN_delta_max, KIND_DOUBLE},
};

void CopyValue(int sourceVar, Handle source, int targetVar, Handle target, int kind)
{
    // Only KIND_TEXT takes the string path; every other kind is copied as a double.
    if (kind == KIND_TEXT) {
        const char* text = GetItemStringVar(sourceVar, source);
        SetItemStringVar(targetVar, target, text);
    } else {
        SetItemDoubleVar(GetItemDoubleVar(sourceVar, source), targetVar, target);
    }
}

Handle OptionsItem()
{
    // Null also stands for "no case", so callers that test the returned item need no separate test
    // of CurrentCase before walking its children.
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// The case's summary of the result type, or null.
Handle FindSummary(int resultType)
{
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
        if (item->type == IT_NTCSUM && GetItemIntVar(item, VRLN_Restype) == resultType)
            return item;
    return nullptr;
}

// Asks for a summary of any result type, unlike FindSummary. This is what decides whether the
// far-field run is still to be done for the case.
bool CaseHasSummary()
{
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
        if (item->type == IT_NTCSUM)
            return true;
    return false;
}

// Loads the laminate with the temporary loading of the type and runs its
// first-ply-failure analysis at angle 0. False when the loading cannot be
// made or the laminate has no response to it.
bool RunNotchFailure(Handle laminate, int loadType)
{
    // Temporary loadings of an earlier run go first, so the far-field and point loadings do not
    // pile up. The one made here stays after either return; RefreshNotchSummary deletes it at the
    // end.
    DeleteNotchVirtualLoadings();
    const double h = GetItemDoubleVar(VRL_h, laminate);
    if (CreateNotchVirtualLoading(loadType, h) == nullptr)
        return false;
    SetCurrentItem(laminate);
    LamCalc2DStiff(0.0);
    LamGetResultAtAngle(0.0);
    // The laminate is selected again so that the following steps start from it, whatever item the
    // angle result left current. The far field is taken at the laminate's analysis angle, while
    // stiffness and failure use angle 0.
    SetCurrentItem(laminate);
    if (!ComputeNotchFarField(LaminateAnalysisAngle()))
        return false;
    LamCalcFPF(0.0);
    return true;
}

// The summaries of the far-field load: one per result type with a failure
// result, with its nominal values and its extremes reset.
void CreateNotchSummaries(Handle options, Handle laminate)
{
    // Load type 9 is the far field, so these reserve factors are the nominal ones, without the
    // notch. If the run fails no summary is made, and UpdateNotchSummary later returns without
    // writing a Kt.
    if (!RunNotchFailure(laminate, 9))
        return;
    // LamFindFailureResult is not given the result type; the loop hands it over through
    // VRG_ResType. The user's choice is saved here and must be restored after the loop.
    const int savedType = GetItemIntVar(options, VRG_ResType);
    for (int t = 0; t <= 4; ++t) {
        SetItemIntVar(VRG_ResType, t, options);
        if (LamFindFailureResult(1) == 0)
            continue;
        Handle failure = GetCurrentItem(IT_LAMRESRF);
        Handle summary = CreateStoreItem(IT_NTCSUM);
        if (failure == nullptr || summary == nullptr)
            continue;
        SetItemIntVar(VRLN_Restype, t, summary);
        for (const FailureValueRow& row : FailureValueMap)
            CopyValue(row.laminate, failure, row.nominal, summary, row.kind);
        // The first point read is both the minimum and the maximum.
        SetItemDoubleVar(DBL_MAX, VRLN_RF_min, summary);
        SetItemDoubleVar(-DBL_MAX, VRLN_RF_max, summary);
    }
    SetItemIntVar(VRG_ResType, savedType, options);
}

// Kt of the point's reserve-factor item and the summary's extremes of the
// result type updated with it.
void UpdateNotchSummary(Handle pointFailure, Handle point, int resultType)
{
    Handle summary = FindSummary(resultType);
    if (summary == nullptr)
        return;
    const double rf = GetItemDoubleVar(VRLN_RF, pointFailure);
    const double rfNominal = GetItemDoubleVar(VRLN_RF_nom, summary);
    const double rfMin = GetItemDoubleVar(VRLN_RF_min, summary);
    const double rfMax = GetItemDoubleVar(VRLN_RF_max, summary);
    // An undefined reserve factor leaves Kt and the extremes untouched, since DBL_MAX would
    // otherwise pass as a new maximum. The summary is still made current.
    if (rf == DBL_MAX) {
        SetCurrentItem(summary);
        return;
    }
    // Both tests are strict, so a tie keeps the point read first. With reserve factors 1.5, 1.2
    // and 2.0 in turn, 1.5 fills both columns, 1.2 replaces only the minimum and 2.0 only the
    // maximum.
    const bool newMinimum = rf < rfMin;
    const bool newMaximum = rf > rfMax;
    // A nominal value of 3.0 and a point value of 1.5 give Kt = 2.0. A zero or negative reserve
    // factor is passed on as Kt itself, which also avoids dividing by zero, and an undefined
    // nominal value gives an undefined Kt.
    const double kt = rf <= 0.0 ? rf : rfNominal != DBL_MAX ? rfNominal / rf : DBL_MAX;
    SetItemDoubleVar(kt, VRLN_Kt, pointFailure);
    // A column is copied whole, so its position, failure mode and Kt all belong to the same point.
    // VRLN_Kt_min is therefore the Kt where the reserve factor is smallest, not the smallest Kt:
    // with a nominal value of 3.0 and extremes of 1.5 and 2.5, Kt_min is 2.0 and Kt_max is 1.2.
    auto copyColumn = [&](bool minimum) {
        for (const ExtremeRow& row : FailureExtremes)
            CopyValue(row.source, pointFailure, minimum ? row.minimum : row.maximum, summary, row.kind);
        for (const ExtremeRow& row : PointExtremes)
            CopyValue(row.source, point, minimum ? row.minimum : row.maximum, summary, row.kind);
        SetItemDoubleVar(kt, minimum ? VRLN_Kt_min : VRLN_Kt_max, summary);
    };
    if (newMinimum)
        copyColumn(true);
    if (newMaximum)
        copyColumn(false);
    SetCurrentItem(summary);
}

// The reserve-factor items of the point under its own stresses.
void CreateNotchPointFailures(Handle options, Handle laminate, Handle point)
{
    // Load type 10 carries the point's own stresses.
    if (!RunNotchFailure(laminate, 10))
        return;
    const int savedType = GetItemIntVar(options, VRG_ResType);
    Handle chosen = nullptr;
    for (int t = 0; t <= 4; ++t) {
        SetItemIntVar(VRG_ResType, t, options);
        if (LamFindFailureResult(1) == 0)
            continue;
        Handle failure = GetCurrentItem(IT_LAMRESRF);
        // CreateStoreItem takes no parent, so the point has to be current for the new item to go
        // under it. The failure result is fetched before this selection.
        SetCurrentItem(point);
        Handle item = failure != nullptr ? CreateStoreItem(IT_NTCRESRF) : nullptr;
        if (item == nullptr)
            continue;
        SetItemIntVar(VRLN_ResT, t, item);
        for (const FailureValueRow& row : FailureValueMap)
            CopyValue(row.laminate, failure, row.point, item, row.kind);
        UpdateNotchSummary(item, point, t);
        if (t == savedType)
            chosen = item;
    }
    SetItemIntVar(VRG_ResType, savedType, options);
    // The item of the user's result type is left current, which is where RefreshNotchSummary picks
    // it up.
    if (chosen != nullptr)
        SetCurrentItem(chosen);
    // The values now live in the point's items, so the failure results under the current load
    // response are no longer needed.
    Handle response = GetCurrentItem(IT_LAMLRSP);
    if (response != nullptr)
        DeleteChildItems(response, IT_LAMRESRF);
}

} // namespace

int SelectNotchedResultItem()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return 0;
    const double phi = GetItemDoubleVar(VRG_ntc_phi, options);
    double n = GetItemDoubleVar(VRG_ntc_n, options);
    if (n == DBL_MAX)
        n = GetItemDoubleVar(VRG_ntc_d0, options);
    // Exact comparison makes the angle and distance a key: 90 and 90.0000001 degrees are different
    // points, and the second one leads EvalNotchedPointResults to a new run.
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
        if (item->type == IT_NTCRES && GetItemDoubleVar(VRLN_phi, item) == phi &&
            GetItemDoubleVar(VRLN_n, item) == n) {
            SetCurrentItem(item);
            return 1;
        }
    return 0;
}

int SelectNotchedSummaryItems()
{
    Handle options = OptionsItem();
    Handle point = CurrentCase != nullptr ? GetCurrentItem(IT_NTCRES) : nullptr;
    if (options == nullptr || point == nullptr)
        return 0;
    const int resultType = GetItemIntVar(options, VRG_ResType);
    Handle pointFailure = FindChildItemByIntVar(point, VRLN_ResT, IT_NTCRESRF, resultType);
    Handle summary = FindSummary(resultType);
    if (pointFailure != nullptr && summary != nullptr) {
        SetCurrentItem(pointFailure);
        SetCurrentItem(summary);
        return 1;
    }
    // Without any summary the point's items have lost their nominal values and extremes. Removing
    // them lets the next refresh build both anew without duplicates; while a summary of another
    // type exists they are kept.
    if (!CaseHasSummary())
        DeleteChildItems(point, IT_NTCRESRF);
    return 0;
}

void RefreshNotchSummary()
{
    Handle options = OptionsItem();
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    Handle point = CurrentCase != nullptr ? GetCurrentItem(IT_NTCRES) : nullptr;
    if (options == nullptr || laminate == nullptr || point == nullptr)
        return;
    if (NotchRun.running) {
        std::fputs("Notched laminate analysis: a run is already in progress; the nested run is refused.\n", stderr);
        return;
    }
    // There is no return between here and the reset at the end. An exit added in between must
    // clear the flag, or every later run is refused.
    NotchRun.running = true;
    Handle userLoading = GetCurrentItem(IT_LOADING);
    // The far-field run is done once per case; later points only update the extremes of the
    // summaries it made.
    if (!CaseHasSummary())
        CreateNotchSummaries(options, laminate);
    CreateNotchPointFailures(options, laminate, point);
    // Both handles are read before the laminate, loading and point are selected again, and are
    // selected last so that they end up current.
    Handle pointFailure = GetCurrentItem(IT_NTCRESRF);
    Handle summary = GetCurrentItem(IT_NTCSUM);
    SetCurrentItem(laminate);
    DeleteNotchVirtualLoadings();
    if (userLoading != nullptr)
        SetCurrentItem(userLoading);
    SetCurrentItem(point);
    if (pointFailure != nullptr)
        SetCurrentItem(pointFailure);
    if (summary != nullptr)
        SetCurrentItem(summary);
    NotchRun.running = false;
}

void DeleteNotchResults()
{
    if (CurrentCase == nullptr)
        return;
    DeleteStoreItemsOfType(IT_NTCRES);
    DeleteStoreItemsOfType(IT_NTCSUM);
    if (GetCurrentItem(IT_LAMINATE) != nullptr)
        LamDeleteResults();
}

void BuildNotchDistanceList()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    // An ellipse with semi-axes 30 and 10 counts as size 20, which gives a first step of 1.
    const double size = GetItemIntVar(options, VRG_ntc_shape) == 1
                            ? (GetItemDoubleVar(VRG_ntc_a, options) + GetItemDoubleVar(VRG_ntc_b, options)) / 2.0
                            : GetItemDoubleVar(VRG_ntc_r, options);
    const double d0 = GetItemDoubleVar(VRG_ntc_d0, options);
    if (MacroCoordinateLists[1] == nullptr)
        MacroCoordinateLists[1] = CreateArray(64, SK_DBL_TBL);
    Array* list = MacroCoordinateLists[1];
    if (list == nullptr)
        return;
    ClearArray(list);
    double step = size / 20.0;
    double x = 0.0;
    // Starting below zero lets d0 = 0 fall into the first interval, where it is written once as
    // the first entry.
    double previous = -1.0;
    while (list->count < 60) {
        // The interval is open below and closed above, so d0 matches one step only. With grid
        // values 0.001 and 0.002 and d0 = 0.0015 the list runs 0.001, 0.0015, 0.002; a d0 equal to
        // a grid value is written once. Adding two entries at count 59 is how the list reaches 61.
        if (previous < d0 && d0 <= x) {
            SetDoubleArrayElem(list->count, list, d0);
            if (d0 < x)
                SetDoubleArrayElem(list->count, list, x);
        } else {
            SetDoubleArrayElem(list->count, list, x);
        }
        previous = x;
        x += step;
        // The growth applies after x has moved on. Without d0 among them, the 41st entry is still
        // 40 steps from the edge and the 42nd lies at 41.1.
        if (list->count >= 40)
            step *= 1.1;
    }
    SetItemDoubleVar(x, VRG_ntc_range, options);
}

void EvalNotchedPointResults()
{
    if (SelectNotchedResultItem() != 0)
        return;
    AnalyseNotchedLaminate();
    SelectNotchedResultItem();
}

void EvalNotchedSummaryResults()
{
    EvalNotchedPointResults();
    // The selection comes last in the condition because it changes current items and may delete
    // the point's reserve-factor items; it needs a case and a point.
    if (CurrentCase == nullptr || GetCurrentItem(IT_NTCRES) == nullptr || SelectNotchedSummaryItems() != 0)
        return;
    RefreshNotchSummary();
    // The refresh goes through all result types and can leave another type's summary current, so
    // the pair for VRG_ResType is selected again.
    SelectNotchedSummaryItems();
}

void EvalNotchDelta()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    const double phi = GetItemDoubleVar(VRG_ntc_phi, options);
    const double a = GetItemDoubleVar(VRG_ntc_a, options);
    const double b = GetItemDoubleVar(VRG_ntc_b, options);
    // No angle without the polar angle or, for an ellipse, its semi-axes.
    double delta = DBL_MAX;
    // For a circle the edge normal is radial, so delta equals phi; an ellipse needs the normal
    // worked out, in radians, and turned back into degrees.
    if (phi == DBL_MAX || !std::isfinite(phi))
        delta = DBL_MAX;
    else if (GetItemIntVar(options, VRG_ntc_shape) == 0)
        delta = phi;
    else if (a != DBL_MAX && b != DBL_MAX && a > 0.0 && b > 0.0)
        delta = NotchNormalAngle(a, b, phi * DEG_TO_RAD) * 57.29577951308232;
    SetItemDoubleVar(std::isfinite(delta) ? delta : DBL_MAX, VRG_ntc_delta, options);
}
