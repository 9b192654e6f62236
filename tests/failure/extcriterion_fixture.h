// Shared set-up of the tests of failure criteria defined by rule files and
// Python scripts: the cross-ply under in-plane forces with the registry cut
// back to its built-in criteria, the first-ply failure run with one external
// criterion for the unidirectional plies, and the hand reserve factor of a
// criterion whose failure index is one stress component over its limit.
#pragma once

#include "failure/crossply_fixture.h"

#include <cmath>

class ExtCriterionTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        ASSERT_NE(GetFailureCriteria(), nullptr);
        InitBuiltinFailureCriteria();
        for (auto [var, value] : {std::pair{VRD_f1, Nx}, std::pair{VRD_f3, Nxy}})
            SetItemDoubleVar(value, var, variablePart);
    }

    void TearDown() override
    {
        InitBuiltinFailureCriteria();
        CrossPlyFailureTest::TearDown();
    }

    // The laminate reserve factor of the first-ply failure with criterion
    // index for the unidirectional plies; DBL_MAX when there is no result.
    double RunWithCriterion(int index)
    {
        SetItemIntVar(VRG_FFuncNUD, index, options);
        SetCurrentItem(laminate);
        LamDeleteResults();
        RunFirstPlyFailure();
        std::vector<Handle> results = LamResults(FR_FPF_ONLY);
        return results.size() == 1 ? GetItemDoubleVar(VRL_RF, results[0]) : DBL_MAX;
    }

    // The reserve factor of the failure index |s_j| / limit (j 0 sigma1,
    // 1 sigma2, 2 tau12), by hand: limit over the largest |s_j| of the layers.
    double ComponentRF(int j, double limit) const
    {
        double largest = 0.0;
        for (const auto& s : LayerStresses(HandLayers(hand.angles, CarbonEpoxy), {Nx, 0.0, Nxy}))
            largest = std::max(largest, std::fabs(s[static_cast<size_t>(j)]));
        return limit / largest;
    }

    // The failure-mode text of stack layer k's first-ply-failure result.
    std::string LayerMode(int k) const
    {
        std::vector<Handle> results = LayerResults(k, FR_FPF_ONLY);
        return results.size() == 1 ? GetItemStringVar(VRY_FailureMode, results[0]) : std::string("<none>");
    }

    static constexpr double Nx = 150e3;
    static constexpr double Nxy = 20e3;
};
