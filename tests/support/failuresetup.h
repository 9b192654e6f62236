// Set-up shared by the tests that run a failure analysis: a reinforced
// unidirectional ply with strength items, options that switch off every
// extra pass, and the layer failure results the analysis leaves.
#pragma once

#include "failure/failure.h"
#include "store/store.h"

#include <initializer_list>
#include <utility>

// A variable and its value, for filling an item.
using VarValue = std::pair<int, double>;

// Makes the ply a reinforced, unidirectional, orthotropic ply, so that the
// unidirectional criterion (VRG_FFuncNUD) applies to it.
inline void MakeUnidirectionalPly(Handle ply)
{
    SetItemIntVar(VRP_Physical, 4, ply);
    SetItemIntVar(VRP_Reinforcement, 1, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
}

// Appends a strength item of the type (1 first-failure set, 0 set in use)
// with the values to the ply and returns it.
inline Handle AddStrengthItem(Handle ply, int type, std::initializer_list<VarValue> values)
{
    Handle strength = AllocItem(IT_STRESS);
    AppendChildItem(ply, strength);
    SetItemIntVar(VRS_Type, type, strength);
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, strength);
    return strength;
}

// The first-failure set and the set in use, both with the values.
inline void AddStrengthSets(Handle ply, std::initializer_list<VarValue> values)
{
    for (int type : {1, 0})
        AddStrengthItem(ply, type, values);
}

// Both sets with the carbon/epoxy strengths the laminate tests fail by
// (in-plane and transverse shear).
inline void AddCarbonStrengthSets(Handle ply)
{
    AddStrengthSets(ply, {{VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6}, {VRS_s2c, 246e6},
                          {VRS_s6, 68e6}, {VRS_s5, 60e6}, {VRS_s4, 50e6}});
}

// Options of a plain first-ply-failure run at 0 degrees: the criterion for
// unidirectional plies, factors of safety 1, one criterion per class, and no
// wrinkling, degraded pass, design factors or mid-plane evaluation.
inline void SetPlainFailureOptions(Handle options, int unidirectionalCriterion)
{
    const std::pair<int, int> settings[] = {
        {VRG_FFuncNUD, unidirectionalCriterion}, {VRG_MultipleCrit, 0}, {VRG_Wrinkling, 0}, {VRG_DLF, 0},
        {VRG_DDF, 0}, {VRG_StressPlaneM, 0}, {VRG_ResType, FR_FPF}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    SetItemDoubleVar(1.0, VRG_FoSc, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
}

// Plain Tsai-Wu options (F12* = -0.5) with the ply made a unidirectional
// carbon ply with a first-failure strength set; returns the set.
inline Handle UsePlainTsaiWuCarbon(Handle options, Handle ply)
{
    SetPlainFailureOptions(options, CRIT_TSAI_WU);
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
    MakeUnidirectionalPly(ply);
    return AddStrengthItem(ply, 1,
                           {{VRS_s1t, 1500e6}, {VRS_s1c, 1500e6}, {VRS_s2t, 40e6}, {VRS_s2c, 246e6}, {VRS_s6, 68e6}});
}

// The first of the layer's failure results for the loading at theta that
// the match takes; null when there is none.
template <typename Match>
Handle LayerFailureResultWhere(Handle layer, Handle loading, double theta, Match match)
{
    for (Handle result = FirstChild(layer); result != nullptr; result = result->next) {
        if (result->type != IT_LAYRES || GetItemDoubleVar(VRY_theta, result) != theta)
            continue;
        for (Handle item = FirstChild(result); item != nullptr; item = item->next)
            if (item->type == IT_LAYRESRF && GetItemPtrVar(VRY_fLoading, item) == loading && match(item))
                return item;
    }
    return nullptr;
}

// The layer's failure result of the result type for the loading at theta;
// null when there is none.
inline Handle LayerFailureResultAt(Handle layer, Handle loading, double theta, int resType = 0)
{
    return LayerFailureResultWhere(layer, loading, theta,
                                   [&](Handle item) { return GetItemIntVar(item, VRY_ResType) == resType; });
}

// The layer's failure result at theta under the loading for the criterion
// the layer was last given (VRY_FFunc); null when there is none. A layer
// keeps a failure result for each criterion it was judged by, so the first
// result of the loading is that of the first criterion run, whatever the
// last run was.
inline Handle CriterionFailureResultAt(Handle layer, Handle loading, double theta)
{
    const int criterion = GetItemIntVar(layer, VRY_FFunc);
    return LayerFailureResultWhere(layer, loading, theta,
                                   [&](Handle item) { return GetItemIntVar(item, VRY_FailureFunc) == criterion; });
}
