// What the through-thickness shear passes of this folder share beyond
// laminate_internal.h: the shape-matrix columns of a prepared pass read
// straight from its laminate result.
#pragma once

#include "laminate/laminate_internal.h"

// ShearShapeColumnsOf of the b and d matrices that CopyShearPassMatrices
// would copy into the context: those of the laminate result that
// PrepareShearPassWithoutMatrices found. Only after a preparation that
// answered 1 and before anything changes that result (its b and d are then
// there and usable).
ShearShapeColumns PreparedShearShapeColumns(const ShearPassContext& context);
