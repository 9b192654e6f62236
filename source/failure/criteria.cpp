// The failure criterion of a ply class from the failure settings of the
// options item, and the substitutions between the homogeneous-material and
// orthotropic forms of a criterion.
#include "failure/failure.h"

#include "store/store.h"

#include <utility>

namespace {

// Registry indices of the criteria the classes fall back on.
constexpr int CRITERION_NONE = 23;
constexpr int CRITERION_METAL_SANDWICH_YIELD = 24;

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
        return CRITERION_METAL_SANDWICH_YIELD;
    default:
        return CRITERION_NONE;
    }
}
