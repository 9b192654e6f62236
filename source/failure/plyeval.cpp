// Ply evaluation and laminate creation: the checks before a design tool runs,
// the ply evaluation run with its ordering by preference, the clean-up of
// the objects the laminate creation generates, and the texts that show a
// ply's representative laminate.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "rules/rules.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Guards and runs the design tools, which are called through this table of function pointers and
// work on the shared AnalysisSelection. CheckDesignToolRun is the gate: it settles a plate target
// that has no transverse loads and, in ply evaluation mode, passes prerequisites, the dropping of
// stress loads and the reference environments before RunPlyEvaluation rates and reorders the
// plies. Its result 0 stops the run. RunLaminateCreation clears what an earlier run made before it
// calls its tool. Several steps change the store's current item, so a caller must not count on its
// own staying current.
DesignToolTable DesignTools = {RunPlyEvaluationTool, RunLaminateCreationTool, CheckAnalysisPrerequisites};

namespace {

constexpr int MSG_OK = 111;
constexpr int PAGE_DEFORMATIONS = 579;
constexpr int PAGE_LOADS = 578;
constexpr int PLY_EVALUATION_KIND = 48;
constexpr int PLY_EVALUATIONS_PER_PLY = 3;

// Returns a copy, so callers can rewrite the array or change the store while they loop. A null
// array gives an empty list.
std::vector<Handle> Handles(const Array* array)
{
    std::vector<Handle> handles;
    for (int i = 0; array != nullptr && i < array->count; ++i)
        handles.push_back(GetHandleArrayElem(array, i));
    return handles;
}

// Puts the handles into the array in order, in place of what it held.
void StoreHandles(Array* array, const std::vector<Handle>& handles)
{
    if (array == nullptr)
        return;
    ClearArray(array);
    for (std::size_t i = 0; i < handles.size(); ++i)
        SetHandleArrayElem(static_cast<int>(i), array, handles[i]);
}

// Removes every occurrence of the item and closes the gaps. The array is left untouched when the
// item is not in it.
void DropFromSelection(Array* array, Handle item)
{
    if (array == nullptr)
        return;
    std::vector<Handle> handles = Handles(array);
    const auto end = std::remove(handles.begin(), handles.end(), item);
    if (end == handles.end())
        return;
    handles.erase(end, handles.end());
    StoreHandles(array, handles);
}

bool IsCorePly(Handle ply)
{
    // Physical kinds 1 and 2 count as cores here; InitReferenceEnvironments uses the same test and
    // must stay in step with it.
    const int physical = GetItemIntVar(ply, VRP_Physical);
    return physical == 1 || physical == 2;
}

// The thermal (first) and moisture (second) parts of the selected loads.
std::pair<bool, bool> SelectedLoadEnvironmentParts()
{
    bool thermal = false;
    bool moisture = false;
    for (Handle load : Handles(AnalysisSelection.loadings)) {
        if (load == nullptr)
            continue;
        // The load queries below take no argument and read the current load, so each load has to
        // be made current first. The last one visited stays current.
        SetCurrentItem(load);
        thermal = thermal || HasConstThermalLoad() || HasVarThermalLoad();
        moisture = moisture || HasConstMoistureLoad() || HasVarMoistureLoad();
        // Both flags can only go from false to true, so nothing more can be learned once both are
        // set.
        if (thermal && moisture)
            break;
    }
    return {thermal, moisture};
}

bool IsUndefined(double value)
{
    // Either sign of DBL_MAX counts as undefined.
    return std::fabs(value) == DBL_MAX;
}

// Where no person can answer (a batch run): every selected ply that is not a
// core needs the reference values the loads use. Reports the first ply that
// lacks one; returns whether all are complete.
bool ReferenceEnvironmentsComplete(void* dialog)
{
    const auto [thermal, moisture] = SelectedLoadEnvironmentParts();
    for (Handle ply : Handles(AnalysisSelection.plies)) {
        if (ply == nullptr || IsCorePly(ply))
            continue;
        // A value counts as missing only if the selected loads use that part: with thermal loads
        // alone, a ply with an undefined VRP_mr still passes.
        const bool missing = (thermal && IsUndefined(GetItemDoubleVar(VRP_Tr, ply))) ||
                             (moisture && IsUndefined(GetItemDoubleVar(VRP_mr, ply)));
        if (missing) {
            AppMessage(dialog, "%s: %s", GetTxiText(TXI_GEN_VALUE_NEEDED), GetItemStringVar(VRP_Name, ply));
            return false;
        }
    }
    return true;
}

} // namespace

// Takes loads of stress type out of the selection, with one message for each, and returns how many
// went. With loads A, B, C and B of stress type, the selection becomes A, C and the result is 1.
// Null entries are kept.
int DropStressLoadsFromSelection(void* dialog)
{
    Array* loads = AnalysisSelection.loadings;
    std::vector<Handle> kept;
    int removed = 0;
    for (Handle load : Handles(loads)) {
        if (load != nullptr) {
            SetCurrentItem(load);
            if (IsCurrentLoadingStressType()) {
                const std::string text = FormatTxiText(TXI_LOAD_NOT_APPLIC, "Normalized stresses not applicable",
                                                       GetItemStringVar(VRD_Name, load));
                AppMessage(dialog, "%s", text.c_str());
                ++removed;
                continue;
            }
        }
        kept.push_back(load);
    }
    if (removed > 0)
        StoreHandles(loads, kept);
    return removed;
}

// Returns 1 when a selected ply that is not a core meets a load with a thermal or moisture part.
// The plies are checked first, so the loads are not visited, and the current item does not change,
// when no ply needs the values.
int NeedsReferenceEnvironments()
{
    bool needsPly = false;
    for (Handle ply : Handles(AnalysisSelection.plies))
        if (ply != nullptr && !IsCorePly(ply))
            needsPly = true;
    if (!needsPly)
        return 0;
    const auto [thermal, moisture] = SelectedLoadEnvironmentParts();
    return thermal || moisture ? 1 : 0;
}

// Puts plies with a negative VRP_PValue first, lowest value first, and leaves the others behind
// them in their former order. Values 0.5, -1, 0.2, -3 become -3, -1, 0.5, 0.2.
void SortPliesByPreference()
{
    Array* plies = AnalysisSelection.plies;
    if (plies == nullptr)
        return;
    std::vector<Handle> remaining = Handles(plies);
    std::vector<Handle> ordered;
    // A null ply gets DBL_MAX and so is never picked as negative.
    auto value = [](Handle ply) { return ply != nullptr ? GetItemDoubleVar(VRP_PValue, ply) : DBL_MAX; };
    while (!remaining.empty()) {
        auto pick = remaining.end();
        // The strict comparison keeps the earlier of two plies with equal values in front.
        for (auto it = remaining.begin(); it != remaining.end(); ++it)
            if (value(*it) < 0.0 && (pick == remaining.end() || value(*it) < value(*pick)))
                pick = it;
        // No negative value is left, so the first remaining ply is taken, which preserves the
        // order of the rest.
        if (pick == remaining.end())
            pick = remaining.begin();
        ordered.push_back(*pick);
        remaining.erase(pick);
    }
    StoreHandles(plies, ordered);
}

void RunPlyEvaluation()
{
    for (Handle ply : Handles(AnalysisSelection.plies)) {
        if (ply == nullptr)
            continue;
        SetCurrentItem(ply);
        // Evaluations of an earlier run go first, so that a ply does not gather more than the
        // three created here.
        DeleteChildItems(ply, IT_PLYEVAL);
        for (int i = 0; i < PLY_EVALUATIONS_PER_PLY; ++i) {
            // CreateStoreItem is given no parent, so the ply is made current again before each
            // creation.
            SetCurrentItem(ply);
            CreateStoreItem(IT_PLYEVAL);
        }
        SetCurrentItem(ply);
    }
    if (DesignTools.plyEvaluation != nullptr)
        DesignTools.plyEvaluation();
    // Must come after the tool, since the sort reads the preference values as they stand once the
    // evaluation has run.
    SortPliesByPreference();
}

// Deletes the laminates and plies directly below the current case whose role is 1, and returns
// their number. Without a current case it does nothing and returns 0.
int DeleteCreatedDesignObjects()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem == nullptr)
        return 0;
    std::vector<Handle> laminates;
    std::vector<Handle> plies;
    // The items are collected before any is deleted, because the walk follows item->next and must
    // not step through a deleted item.
    for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next) {
        if (item->type == IT_LAMINATE && GetItemIntVar(item, VRL_Role) == 1)
            laminates.push_back(item);
        else if (item->type == IT_PLY && GetItemIntVar(item, VRP_Role) == 1)
            plies.push_back(item);
    }
    for (Handle laminate : laminates) {
        // The handle leaves the selection before its item is deleted, so the selection never holds
        // a handle to a deleted laminate.
        DropFromSelection(AnalysisSelection.laminates, laminate);
        DeleteStoreItem(laminate);
    }
    for (Handle ply : plies) {
        DropFromSelection(AnalysisSelection.plies, ply);
        DeleteStoreItem(ply);
    }
    return static_cast<int>(laminates.size() + plies.size());
}

void RunLaminateCreation(Handle chosenPly)
{
    LamListDeleteResults();
    DeleteCreatedDesignObjects();
    if (DesignTools.laminateCreation != nullptr)
        DesignTools.laminateCreation();
    Array* plies = EnsureSelectionList(&AnalysisSelection.plies);
    // The chosen ply enters slot 0 after the tool has returned. It may be null when the dialog has
    // no ply to offer.
    if (plies != nullptr)
        SetHandleArrayElem(0, plies, chosenPly);
}

// Returns 1 when the caller may go on and 0 when the run must stop. In ply evaluation mode with
// MSG_OK it also performs the evaluation itself.
int CheckDesignToolRun(void* dialog, int message)
{
    DesignStateRecord& s = DesignState;
    const Array* plateLoads = AnalysisSelection.plateLoads;
    if (s.target == 1 && (plateLoads == nullptr || plateLoads->count == 0)) {
        if (AppQuestion(dialog, 1, 0, "%s",
                        "Transverse loads must always be given for plates. Change type to Laminate?") != ANSWER_YES)
            return 0;
        // The target is kept both in the state record and in the specification item, so both are
        // changed before the controls are updated.
        s.target = 0;
        Handle spec = GetCurrentItem(IT_DESSPEC);
        if (spec != nullptr)
            SetItemIntVar(VRDS_Target, 0, spec);
        UpdateDesignTargetControls(dialog);
        UpdateDesignPageMarks(dialog);
        const Array* loads = AnalysisSelection.loadings;
        // As a laminate the design now needs in-plane loadings for its deformation page. If there
        // are none, the loads page is opened by a posted click and the run stops; without a dialog
        // it just stops.
        if (message == MSG_OK && IsDesignPageSpecified(PAGE_DEFORMATIONS) && (loads == nullptr || loads->count == 0)) {
            if (dialog != nullptr)
                AppPostMessage(AnyWidget(static_cast<kvDialog*>(dialog)), PAGE_LOADS, EV_CLICKED);
            return 0;
        }
    }
    CloseDesignSpecView();
    if (Handle ply = GetCurrentItem(IT_PLY); ply != nullptr)
        DeleteChildItems(ply, IT_PLYEVAL);
    if (message == MSG_OK && s.mode == DESIGN_MODE_PLY_EVALUATION) {
        if (DesignTools.prerequisites != nullptr && !DesignTools.prerequisites(dialog, PLY_EVALUATION_KIND))
            return 0;
        // Comes before the environment check, so that a load about to be dropped cannot cause a
        // request for reference values.
        DropStressLoadsFromSelection(dialog);
        if (NeedsReferenceEnvironments()) {
            // Without a user to ask, incomplete values end the run with a message instead of
            // opening the dialog.
            if ((RunMode & RUN_BATCH) != 0 || dialog == nullptr) {
                if (!ReferenceEnvironmentsComplete(dialog))
                    return 0;
            } else if (AppRunDialog(AnyWidget(static_cast<kvDialog*>(dialog)), "LAMCENVDLG", ReferenceEnvDlgProc, 0) !=
                       MSG_OK) {
                return 0;
            }
        }
        RunPlyEvaluation();
    }
    return 1;
}

std::string PlyEvaluationAngleCaption(double angle)
{
    char text[64];
    if (IsUndefined(angle) || !std::isfinite(angle))
        return "p_(-°) =";
    // 0 and 90 have no mirrored direction and get no sign: 45 gives "p_(±45°) =" and 90 gives
    // "p_(90°) =". The comparison is exact, so 89.9 shows as ±90.
    if (angle == 0.0 || angle == 90.0)
        snprintf(text, sizeof text, "p_(%.0f°) =", angle);
    else
        snprintf(text, sizeof text, "p_(±%.0f°) =", angle);
    return text;
}

// Turns a fraction into a whole percentage padded to three digits: 0.256 gives " 26%". Undefined,
// infinite and NaN shares give a dash.
std::string PlyEvaluationShareText(double share)
{
    if (IsUndefined(share) || !std::isfinite(share))
        return "-";
    char text[64];
    snprintf(text, sizeof text, "%3.0f%%", share * 100.0);
    return text;
}
