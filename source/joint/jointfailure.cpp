// First-ply failure of a bonded joint's adherend laminates at the joint
// stations: the adherend resultants of the stored joint result at up to six
// stations become temporary laminate loads, each laminate is evaluated under
// its load, and the station and summary results go to the joint result item.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "laminate/laminate.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Station tables drive the whole evaluation: the joint type picks a list of stations, and each
// station names a result set, an x position and a laminate. The entry function resets the station
// results, runs a silent data check, builds one temporary load per station from the matching
// result row, and then evaluates station by station. The laminate analysis works on the store's
// current items, so each station's outcome is copied to the result item before the next one
// starts. The smallest reserve factor finally becomes the joint's summary.
constexpr int kFirstPlyFailureKind = 41;

// The values index the positions array {0, L, -L1, L + L2} in EvaluateBondedJointLaminateFailure,
// so both must keep the same order.
enum StationPosition { AT_ZERO, AT_L, AT_MINUS_L1, AT_L_PLUS_L2 };
// Indexes the laminates array of the entry function in this order; the last two are its topRight
// and bottomRight arguments.
enum StationLaminate { LAM1, LAM2, LAM3, TOP_RIGHT, BOTTOM_RIGHT };

// One evaluation point. The set (1 to 3) selects the resultant curves and is independent of the
// laminate: the double scarf reads set 2 for both TOP_RIGHT and LAM2.
struct Station {
    int index; // 0..5: 1j, 2j, 3j, 1e, 2e, 3e
    const char* load;
    int set;
    StationPosition position;
    StationLaminate laminate;
};

// This table and the three below are parallel and indexed by Station::index; reordering one alone
// would file results under the wrong station.
constexpr const char* kStationNames[6] = {"1j", "2j", "3j", "1e", "2e", "3e"};
constexpr int kRFVars[6] = {VRJR_RF_lam_1j, VRJR_RF_lam_2j, VRJR_RF_lam_3j,
                            VRJR_RF_lam_1e, VRJR_RF_lam_2e, VRJR_RF_lam_3e};
constexpr int kModeVars[6] = {VRJR_FailureMode_1j, VRJR_FailureMode_2j, VRJR_FailureMode_3j,
                              VRJR_FailureMode_1e, VRJR_FailureMode_2e, VRJR_FailureMode_3e};
constexpr int kLayerVars[6] = {VRJR_CritLayers_1j, VRJR_CritLayers_2j, VRJR_CritLayers_3j,
                               VRJR_CritLayers_1e, VRJR_CritLayers_2e, VRJR_CritLayers_3e};

// The stations of a joint type, in evaluation order.
std::vector<Station> StationsOf(int type)
{
    // Stations a type lacks are simply left out and keep their reset values; a single strap, for
    // example, has no entries for 3j, 2e and 3e.
    switch (type) {
    case JT_SINGLELAP:
    case JT_SINGLESCARF:
        return {{0, "BJFPF load j1", 1, AT_ZERO, LAM1},
                {1, "BJFPF load j2", 2, AT_L, LAM2},
                {3, "BJFPF load e1", 1, AT_MINUS_L1, LAM1},
                {4, "BJFPF load e2", 2, AT_L_PLUS_L2, LAM2}};
    case JT_SINGLESTRAP:
        return {{0, "BJFPF load j1", 1, AT_L, LAM1},
                {1, "BJFPF load j2", 2, AT_ZERO, LAM2},
                {3, "BJFPF load e1", 1, AT_L_PLUS_L2, LAM1}};
    case JT_DOUBLELAP:
        return {{0, "BJFPF load j1", 1, AT_L, LAM1},         {1, "BJFPF load j2", 2, AT_ZERO, LAM2},
                {2, "BJFPF load j3", 3, AT_ZERO, LAM3},      {3, "BJFPF load e1", 1, AT_L_PLUS_L2, LAM1},
                {4, "BJFPF load e2", 2, AT_MINUS_L1, LAM2}, {5, "BJFPF load e3", 3, AT_MINUS_L1, LAM3}};
    case JT_DOUBLESTRAP:
        return {{0, "BJFPF load j1", 1, AT_L, LAM1},
                {1, "BJFPF load j2", 2, AT_ZERO, LAM2},
                {2, "BJFPF load j3", 3, AT_ZERO, LAM3},
                {3, "BJFPF load e1", 1, AT_L_PLUS_L2, LAM1}};
    case JT_DOUBLESCARF:
        return {{0, "BJFPF load j1", 1, AT_ZERO, LAM1},        {1, "BJFPF load j2", 2, AT_L, TOP_RIGHT},
                {2, "BJFPF load j3", 3, AT_L, BOTTOM_RIGHT},   {3, "BJFPF load e1", 1, AT_MINUS_L1, LAM1},
                {4, "BJFPF load e2", 2, AT_L_PLUS_L2, LAM2}};
    case JT_BONDEDDOUBLER:
        // Both overlap ends of the doubler's base laminate are evaluated: 1j at x = L and 3j at x
        // = 0, each from set 1 with LAM1. Station 3j therefore does not refer to a third laminate
        // here.
        return {{0, "BJFPF load j1", 1, AT_L, LAM1},
                {1, "BJFPF load j2", 2, AT_ZERO, LAM2},
                {2, "BJFPF load j3", 1, AT_ZERO, LAM1},
                {3, "BJFPF load e1", 1, AT_L_PLUS_L2, LAM1}};
    default:
        // An unknown type gives no stations, so the caller evaluates nothing and the reset values
        // remain.
        return {};
    }
}

bool Defined(double v)
{
    return v != DBL_MAX;
}

// A new loading of type "FM" with its variable and constant parts; the
// variable part is returned through `variable`.
Handle CreateFpfLoading(const char* name, Handle& variable)
{
    // On failure null is returned and `variable` is left as the caller set it. On success the new
    // loading is the current item and the six components of its variable part are zero, ready to
    // be overwritten.
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr)
        return nullptr;
    SetItemStringVar(VRD_Name, loading, name);
    variable = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 0, variable);
    Handle constant = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 1, constant);
    SetItemIntVar(VRD_Type, 2, loading);
    for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
        SetItemDoubleVar(0.0, var, variable);
    SetCurrentItem(loading);
    return loading;
}

// The station load from the row of VRJR_x1 at x; null when no row matches.
Handle CreateJointFpfLoad(const char* name, Handle item, int set, double x)
{
    // The row is looked up before anything is created, so a station without a matching row leaves
    // no loading behind. The first row within 1e-7 m of x wins when several share the position.
    const int n = GetItemTblCount(VRJR_x1, item);
    int row = -1;
    for (int i = 0; i < n; i++) {
        double xi = GetItemDoubleTblVar(VRJR_x1, item, i);
        if (xi >= x - 1e-7 && xi <= x + 1e-7) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return nullptr;
    Handle variable = nullptr;
    Handle loading = CreateFpfLoading(name, variable);
    if (loading == nullptr)
        return nullptr;
    const double fos = GetItemDoubleVar(VRG_FoSv, GetCurrentItem(IT_GENERAL));
    const double rfAdh = GetItemDoubleVar(VRJR_RF_adh, item);
    // Dividing by d scales the resultants to value / fos, and further by the adhesive reserve
    // factor when that is below 1. With fos 1.5 and rfAdh 0.75, d is 2.0 and a resultant of 3000
    // becomes 1500; with rfAdh 1.2, d stays 1.5 and it becomes 2000.
    const double d = rfAdh >= 1.0 ? fos : fos / rfAdh;
    // Rows are the sets 1 to 3, and the columns must stay in the order of kComponents, because the
    // loop pairs them by index.
    static constexpr int kSets[3][6] = {
        {VRJR_N_x1, VRJR_N_y1, VRJR_N_xy1, VRJR_M_x1, VRJR_M_y1, VRJR_M_xy1},
        {VRJR_N_x2, VRJR_N_y2, VRJR_N_xy2, VRJR_M_x2, VRJR_M_y2, VRJR_M_xy2},
        {VRJR_N_x3, VRJR_N_y3, VRJR_N_xy3, VRJR_M_x3, VRJR_M_y3, VRJR_M_xy3},
    };
    static constexpr int kComponents[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    for (int c = 0; c < 6; c++) {
        double value = GetItemDoubleTblVar(kSets[set - 1][c], item, row);
        // A resultant the adherend model does not have (the beam's N_y, N_xy,
        // M_y, M_xy) loads the laminate with nothing.
        SetItemDoubleVar(Defined(value) ? value / d : 0.0, kComponents[c], variable);
    }
    return loading;
}

// Stores a copy of the text (none for a null or unset text).
void StoreText(int var, Handle item, const char* text)
{
    // NullText is a marker compared by address, not by content. In the unset case the pointer
    // returned by the setter is freed here.
    if (text != nullptr && text != NullText)
        SetItemStringVar(var, item, text);
    else
        free(SetItemStringVar(var, item, nullptr));
}

// Evaluates one laminate under one load and files the outcome under the station index. It changes
// the current laminate and load as well as VRG_LamAngle and VRG_ResType, and does not restore
// them.
void EvaluateJointStationFailure(int station, Handle load, Handle laminate, Handle item)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    SetCurrentItem(laminate);
    SetCurrentItem(load);
    // The laminate is made current again after the load, because the calls below and the VRL_
    // reads take no item and work on current ones.
    SetCurrentItem(laminate);
    LamAssignFailureFuncs();
    // Stations can share a laminate (1j and 1e of a single lap both use LAM1), so the previous
    // station's results are removed before this load is evaluated.
    LamDeleteResults();
    SetItemIntVar(VRG_ResType, 2, options);
    if (IsEnvironmentDistributed())
        RunAnalysisObject(AO_LAMINATE_MARGINS);
    else
        ApplyFailureSettings();
    // These values must be copied now, since the next station on the same laminate deletes them.
    SetItemDoubleVar(GetDoubleVar(VRL_RF), kRFVars[station], item);
    StoreText(kModeVars[station], item, GetStringVar(VRL_FailureMode));
    StoreText(kLayerVars[station], item, GetStringVar(VRL_CritLayers));
}

void AppendHandle(Array* list, Handle handle)
{
    SetHandleArrayElem(list->count, list, handle);
}

// The silent first-ply failure check of the joint's laminates; the missing
// data, when the check fails, go to `missing`.
bool CheckJointLaminates(Handle joint, std::string& missing)
{
    // Borrows the shared analysis selection: both lists are cleared, filled with the joint's named
    // laminates and one zero load, and left empty at the end. The quiet flag is on throughout, and
    // the single exit makes sure it is switched off again.
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRG_check_quiet, 1, options);
    Array* laminates = EnsureSelectionList(&AnalysisSelection.laminates);
    Array* loads = EnsureSelectionList(&AnalysisSelection.loadings);
    ClearArray(laminates);
    ClearArray(loads);
    for (int var : {VRJ_Lam1, VRJ_Lam2, VRJ_Lam3}) {
        const char* name = GetItemStringVar(var, joint);
        if (name != nullptr && name != NullText)
            AppendHandle(laminates, FindItemByName(name, VRL_Name, IT_LAMINATE));
    }
    Handle variable = nullptr;
    TemporaryItem checkLoad(
        CreateFpfLoading("Korvan generated virtual load for Bonded joint input data check", variable));
    AppendHandle(loads, checkLoad.Get());

    bool passed = true;
    // A failed environment check already decides the outcome, so the applicability check runs only
    // when this one passes or does not apply.
    if (IsEnvironmentDistributed() && CheckDistributedEnvironment(nullptr, kFirstPlyFailureKind) == 0) {
        passed = false;
        missing = "the environment data of the plies";
    } else {
        BeginApplicabilityCheck(kFirstPlyFailureKind);
        DispatchApplicabilityHandler(kFirstPlyFailureKind);
        if (!Applicability.unchecked) {
            CheckItemRequirements();
            if (Applicability.notesExist) {
                passed = false;
                Array* notes = Applicability.notes;
                for (int i = 0; notes != nullptr && i < notes->count; i++) {
                    const char* line = static_cast<char**>(notes->data)[i];
                    if (line == nullptr)
                        continue;
                    // Lines are joined with "; " between them only, so "A" and "B" give "A; B".
                    // The text is copied here because the notes are freed further down.
                    if (!missing.empty())
                        missing += "; ";
                    missing += line;
                }
                ShowApplicabilityNotes(nullptr);
            }
            FreeApplicabilityNotes();
        }
        FreeApplicabilityLists();
    }
    SetItemIntVar(VRG_check_quiet, 0, options);
    checkLoad.Reset();
    ClearArray(laminates);
    ClearArray(loads);
    return passed;
}

} // namespace

int EvaluateBondedJointLaminateFailure(const JointKernelInput& input, Handle item, Handle topRight,
                                       Handle bottomRight, std::string* warning)
{
    Handle joint = GetCurrentItem(IT_JOINT);
    if (joint == nullptr || item == nullptr)
        return 0;
    // DBL_MAX marks a station as not evaluated and loses against every smaller reserve factor in
    // the search at the end. The reset comes before the data check, so a failed check cannot leave
    // an earlier run's station values in place.
    for (int s = 0; s < 6; s++) {
        SetItemDoubleVar(DBL_MAX, kRFVars[s], item);
        SetItemStringVar(kModeVars[s], item, "-");
        SetItemStringVar(kLayerVars[s], item, "-");
    }
    std::string missing;
    if (!CheckJointLaminates(joint, missing)) {
        if (warning != nullptr)
            *warning = "Laminate failure at the joint stations not evaluated: missing " +
                       (missing.empty() ? std::string("data") : missing);
        return 0;
    }

    // Free lengths as the joint and load pair check derives them.
    const double length = GetItemDoubleVar(VRJ_Length, joint);
    double L1 = input.d[JI_LengthL1], L2 = input.d[JI_LengthL2];
    const double Lc = input.d[JI_LengthLc], Ltot = input.d[JI_LengthLtot];
    // With a total length given, Lc takes precedence over L1, and L1 over L2. For Ltot 0.30, Lc
    // 0.14 and length 0.04, L1 is 0.12 and L2 is 0.14, which together with the overlap add up to
    // 0.30. Without a total length, L1 and L2 are used as entered.
    if (Defined(Ltot)) {
        if (Defined(Lc)) {
            L1 = Lc - length / 2;
            L2 = Ltot - Lc - length / 2;
        } else if (Defined(L1)) {
            L2 = Ltot - L1 - length;
        } else if (Defined(L2)) {
            L1 = Ltot - L2 - length;
        }
    }
    const double L = input.d[JI_OverlapLength];
    const Handle laminates[5] = {FindItemByName(GetItemStringVar(VRJ_Lam1, joint), VRL_Name, IT_LAMINATE),
                                 FindItemByName(GetItemStringVar(VRJ_Lam2, joint), VRL_Name, IT_LAMINATE),
                                 FindItemByName(GetItemStringVar(VRJ_Lam3, joint), VRL_Name, IT_LAMINATE), topRight,
                                 bottomRight};
    const std::vector<Station> stations = StationsOf(GetItemIntVar(joint, VRJ_Type));
    std::vector<std::unique_ptr<TemporaryItem>> loads;
    for (const Station& st : stations) {
        const double positions[4] = {0.0, L, -L1, L + L2};
        // An entry is added even when no load could be made, so that loads[k] always belongs to
        // stations[k]; the loop below skips the empty ones.
        loads.push_back(std::make_unique<TemporaryItem>(
            CreateJointFpfLoad(st.load, item, st.set, positions[st.position])));
    }
    for (size_t k = 0; k < stations.size(); k++) {
        Handle laminate = laminates[stations[k].laminate];
        if (loads[k]->Get() != nullptr && laminate != nullptr)
            EvaluateJointStationFailure(stations[k].index, loads[k]->Get(), laminate, item);
    }
    loads.clear();

    // The strict comparison keeps the earlier station on a tie. With 1.8 at 1j, 1.2 at 1e and the
    // others unset, best ends at 3 and the location is "1e". If no station was evaluated, best
    // stays 0 and the summary takes the reset values of 1j.
    int best = 0;
    for (int s = 1; s < 6; s++) {
        double rf = GetItemDoubleVar(kRFVars[s], item);
        if (rf < GetItemDoubleVar(kRFVars[best], item))
            best = s;
    }
    SetItemDoubleVar(GetItemDoubleVar(kRFVars[best], item), VRJR_RF_lam, item);
    StoreText(VRJR_FailureMode, item, GetItemStringVar(kModeVars[best], item));
    StoreText(VRJR_CritLayers, item, GetItemStringVar(kLayerVars[best], item));
    SetItemStringVar(VRJR_CritLocation, item, kStationNames[best]);
    return 1;
}
