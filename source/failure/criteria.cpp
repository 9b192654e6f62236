// The failure criterion of a ply class from the failure settings of the
// options item, the substitutions between the homogeneous-material and
// orthotropic forms of a criterion, and the assignment of criteria to layers.
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "laminate/laminate_internal.h"

#include "store/store.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A substitution: (from, to) pairs.
using Substitution = std::pair<int, int>;

constexpr Substitution ToOrthotropic[] = {{6, 2}, {8, 1}, {7, 0}, {23, 23}};
constexpr Substitution ToHomogeneous[] = {{1, 8}, {0, 7}};

template <size_t N>
int Substitute(const Substitution (&table)[N], int criterion)
{
    for (const auto& [from, to] : table)
        if (criterion == from)
            return to;
    return criterion;
}

Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

bool IsIsotropic(int mechanical)
{
    return mechanical == 1 || mechanical == 2;
}

// The multiple-criteria ply types of VRG_MultiFFPlyType.
constexpr int MULTI_UNIDIRECTIONAL = 1;
constexpr int MULTI_OTHER_REINFORCED = 12;

} // namespace

int ToOrthotropicCriterion(int criterion)
{
    return Substitute(ToOrthotropic, criterion);
}

int ToHomogeneousCriterion(int criterion)
{
    return Substitute(ToHomogeneous, criterion);
}

int GetReinforcedFailureFunc(int unidirectional)
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return 0;
    int plyType = unidirectional != 0 ? MULTI_UNIDIRECTIONAL : MULTI_OTHER_REINFORCED;
    if (GetItemIntVar(options, VRG_MultipleCrit) == 1 && GetItemIntVar(options, VRG_MultiFFPlyType) == plyType)
        return GetItemIntTblVar(VRG_FailureFunctionsI, options, GetItemIntVar(options, VRG_MultipleCritInd));
    return GetItemIntVar(options, unidirectional != 0 ? VRG_FFuncNUD : VRG_FFuncN);
}

int GetDefaultFailureFunc(int classIndex, int mechanical, int reinforcement)
{
    Handle options = OptionsItem();
    bool isotropic = IsIsotropic(mechanical);
    auto orthotropicUnlessIsotropic = [&](int var) {
        int criterion = GetItemIntVar(options, var);
        return isotropic ? criterion : ToOrthotropicCriterion(criterion);
    };
    switch (classIndex) {
    case 0:
        return orthotropicUnlessIsotropic(VRG_FFuncNC);
    case 1:
        return GetItemIntVar(options, VRG_FFuncNCH);
    case 2:
        return orthotropicUnlessIsotropic(VRG_FFuncNH);
    case 3:
        if (reinforcement >= 1 && reinforcement <= 3)
            return GetReinforcedFailureFunc(1);
        return isotropic ? ToHomogeneousCriterion(GetReinforcedFailureFunc(0)) : GetReinforcedFailureFunc(0);
    case 4:
        return orthotropicUnlessIsotropic(VRG_FFuncNADH);
    case 5:
        return CRIT_MS_YIELD;
    default:
        return CRIT_NONE;
    }
}

int PlyFailureFunc(Handle ply)
{
    if (ply == nullptr)
        return CRIT_NONE;
    int physical = GetItemIntVar(ply, VRP_Physical);
    if (physical < 1 || physical > 6)
        return CRIT_NONE;
    return GetDefaultFailureFunc(physical - 1, GetItemIntVar(ply, VRP_Mechanical), GetItemIntVar(ply, VRP_Reinforcement));
}

namespace {

// The layer variables that AssignFailureFuncs reads and writes.
struct FailureFuncVars {
    VarAtPlace<Handle> plyOf{VRY_LhPly};
    VarAtPlace<int> failureFunc{VRY_FFunc};
};

// Stores in VRY_FFunc of layers 0 to layerCount - 1 (layerAt (i), null past
// the stack) the criterion of its ply as LamAssignFailureFuncs does; returns
// the last layer reached (null for none).
template <typename LayerAt>
Handle AssignFailureFuncs(int layerCount, LayerAt layerAt)
{
    std::vector<int> reported;
    Handle layer = nullptr;
    Handle previousPly = nullptr;
    int plyCriterion = CRIT_NONE;
    bool registered = false;
    const FailureFuncVars& vars = ForStoreLayout<FailureFuncVars>();
    const VarAtPlace<Handle>& plyOf = vars.plyOf;
    const VarAtPlace<int>& failureFunc = vars.failureFunc;
    // The registry entry of the criterion last looked up. Looking up a
    // registered criterion again gives the same entry and reports nothing,
    // so it is taken again, until a checked lookup (which may report) comes
    // between; an unregistered criterion is looked up each time, as its
    // lookup reports.
    int entryCriterion = CRIT_NONE;
    const FailureCriterion* entry = nullptr;
    bool reusable = false;
    for (int i = 0; i < layerCount; ++i) {
        Handle next = layerAt(i);
        if (next == nullptr)
            break;
        layer = next;
        // Layers of one ply in a row share its criterion.
        Handle ply = plyOf.Of(layer);
        if (i == 0 || ply != previousPly) {
            plyCriterion = PlyFailureFunc(ply);
            registered = IsFailureCriterionIndex(plyCriterion) != 0;
        }
        previousPly = ply;
        int criterion = plyCriterion;
        if (!registered) {
            bool first = std::find(reported.begin(), reported.end(), criterion) == reported.end();
            reported.push_back(criterion);
            if (first) {
                criterion = CheckedFailureCriterionIndex(criterion);
                reusable = false;
            } else {
                criterion = CRIT_NONE;
            }
        }
        failureFunc.Set(layer, criterion);
        if (!reusable || criterion != entryCriterion) {
            entry = FailureCriterionAt(criterion);
            entryCriterion = criterion;
            reusable = entry != nullptr && IsFailureCriterionIndex(criterion) != 0;
        }
        if (entry != nullptr)
            extRequest |= entry->flags & FCF_EXT_REQUEST;
    }
    return layer;
}

} // namespace

void LamAssignFailureFuncs()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return;
    Handle layer = nullptr;
    AssignFailureFuncs(GetItemIntVar(laminate, VRL_n), [&layer](int i) { return layer = SetNextLayer(layer, i); });
}

void AssignStateFailureFuncs(const FailureEvalState* state)
{
    Handle last = AssignFailureFuncs(state->layerCount,
                                     [state](int i) { return GetHandleArrayElem(state->layers, i); });
    SetCurrentItem(last);
}
