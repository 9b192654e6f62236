// The evaluators of cross-section and beam results that the variable table
// (variables.def) names: the dictionary sees their declarations through here.
#pragma once

#include "beam/beam.h"
