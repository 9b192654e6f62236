// The evaluators of laminate and layer results that the variable table
// (variables.def) names: the dictionary sees their declarations through here.
#pragma once

#include "laminate/laminate.h"
