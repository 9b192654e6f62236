// Shared helpers of the tests that run the failure analysis: first-failure
// strengths of the fixture ply with the maximum-stress criterion for
// reinforced plies, and the hand reserve factor of that criterion.
#pragma once

#include "laminate/response_fixture.h"

#include "failure/failure.h"
#include "support/failuresetup.h"

#include <algorithm>
#include <utility>

// Strengths of the ply's first-failure set.
constexpr double S1t = 2000.0e6, S1c = 1500.0e6, S2t = 50.0e6, S2c = 200.0e6, S6 = 70.0e6;

// Gives the ply a first-failure strength set and sets the options item for a
// maximum-stress (1) first-ply-failure run with neutral safety factors.
inline void GiveMaxStressStrengths(Handle ply, Handle options)
{
    MakeUnidirectionalPly(ply);
    AddStrengthItem(ply, 1, {{VRS_s1t, S1t}, {VRS_s1c, S1c}, {VRS_s2t, S2t}, {VRS_s2c, S2c}, {VRS_s6, S6}});
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
}

// The factor l at which the ply-axes stresses l scaled + fixed first reach a
// maximum-stress strength (the fixed stresses alone below the strengths);
// DBL_MAX when no scaled component is loaded.
inline double MaxStressFactor(const std::array<double, 3>& scaled, const std::array<double, 3>& fixed = {})
{
    const double tension[3] = {S1t, S2t, S6};
    const double compression[3] = {S1c, S2c, S6};
    double factor = DBL_MAX;
    for (int i = 0; i < 3; ++i) {
        if (scaled[i] > 0.0)
            factor = std::min(factor, (tension[i] - fixed[i]) / scaled[i]);
        else if (scaled[i] < 0.0)
            factor = std::min(factor, (-compression[i] - fixed[i]) / scaled[i]);
    }
    return factor;
}

// The maximum-stress reserve factor of a ply-axes stress state.
inline double MaxStressRF(double s1, double s2, double t12)
{
    return MaxStressFactor({s1, s2, t12});
}
