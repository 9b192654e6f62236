// What the moisture diffusion files share: the specification record that the
// dialog edits and the analysis reads, and the solver choice of the benchmark.
#pragma once

#include "special/special.h"

// One environment cycle: its number (1 up to the cycle count; 0 a free entry),
// whether the bottom values follow the top ones, its duration (s), the top and
// bottom temperatures (degrees C) and relative humidities (fractions).
struct MoistureCycle {
    int number = 0;
    int uniform = 0;
    double duration = DBL_MAX;
    double Tt = DBL_MAX, Tb = DBL_MAX, Phit = DBL_MAX, Phib = DBL_MAX;
};

constexpr int MOISTURE_CYCLE_SLOTS = 10;

// An environment: top and bottom temperature and relative humidity.
struct MoistureEnvironment {
    double Tt = DBL_MAX, Tb = DBL_MAX, Phit = DBL_MAX, Phib = DBL_MAX;
};

// The specification of a moisture diffusion run. "Top" is the surface at
// z = -h/2, the side of the first layer. Not saved in the case.
struct MoistureDiffusionSpec {
    int laminateIndex = 0;
    int initialState = 0; // 0 dry, 1 saturated in the initial environment
    int cyclesInUse = 0;
    int finalState = 0;   // 1: the time to 99.9 % in the final environment
    MoistureEnvironment initial;
    MoistureEnvironment cycle; // the cycle shown in the dialog
    MoistureEnvironment final;
    double editedDuration = DBL_MAX;
    int uniform[3] = {0, 0, 0}; // initial, cycle, final
    MoistureCycle cycles[MOISTURE_CYCLE_SLOTS];
    int cycleCount = 0;
    int currentCycle = 0;
};
extern MoistureDiffusionSpec MoistureSpec;

// The used entry of the cycle table with the number, or null.
MoistureCycle* FindMoistureCycle(int number);

// The steps of a run are solved with the banded factorisation of the operator
// (false, the default) or by dense elimination of the whole matrices (true),
// which the benchmark compares.
extern bool MoistureUseDenseSolver;
