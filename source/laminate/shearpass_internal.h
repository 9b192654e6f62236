// What the through-thickness shear passes of this folder share beyond
// laminate_internal.h: the shape-matrix columns of a prepared pass read
// straight from its laminate result, and the layer shapes of a run without
// coupling.
#pragma once

#include "laminate/laminate_internal.h"

// ShearShapeColumnsOf of the b and d matrices that CopyShearPassMatrices
// would copy into the context: those of the laminate result that
// PrepareShearPassWithoutMatrices found. Only after a preparation that
// answered 1 and before anything changes that result (its b and d are then
// there and usable).
ShearShapeColumns PreparedShearShapeColumns(const ShearPassContext& context);

// True when the shapes of the records' layers, taken from the first on by a
// run whose integrals start at zeros, at depths within each layer, take
// nothing from the run's A integrals: b's column pairs in the run are
// zeros (a lay-up without coupling about the pass's reference plane), and
// every element of A(z) is surely finite (bounded far below DBL_MAX by the
// layers' Qbar and thicknesses), so that each of its products with b is a
// zero. zOffset is the pass's.
bool LayerShapesUncoupled(const LayerShapeRun& run, double zOffset, const LayerShearRecord* records, int layerCount);

// AccumulateLayerShapes for a run of the records that LayerShapesUncoupled
// vouches for, each layer in turn and every depth within its layer: the same
// shapes, bit for bit, with the run's B integrals accumulated and its A
// integrals left as they are: every layer of such a run goes through here.
void AccumulateUncoupledLayerShapes(LayerShapeRun& run, double zOffset, const LayerShearRecord& record,
                                    const double* depths, int count, double (*shapes)[2][2]);
