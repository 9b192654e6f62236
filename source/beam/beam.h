// Beams and cross sections: beam cross-section definitions and analyses, beam
// loads and the closed-form beam analyses.
//
// This is the public header of source/beam: it declares what other folders may
// call.
#pragma once

#include "store/store.h"

// ---------------------------------------------------------------------------
// Beam load parts (beamload.cpp)
// ---------------------------------------------------------------------------

// Converts an old single point load of the beam load part (the scalars VRB_P,
// VRB_a, VRB_b, VRB_i_a, VRB_i_b, VRB_centered) into row 0 of its point-load
// tables (VRB_aP, VRB_aa, VRB_ab, VRB_i_aa, VRB_i_ab, VRB_aCentered) when the
// tables are empty and one of VRB_P, VRB_a, VRB_b is defined; row 0 of VRB_i_aa
// and VRB_i_ab is undefined for a centred load; the scalars then become
// undefined and VRB_centered 0. Then stores the sum of the defined elements of
// VRB_aP (0 for none) in VRB_PSum. Returns 1 when it converted, else 0; 0, changing nothing, for a null
// item or one that is not a beam load part.
int UpdateBeamPointLoadSum(Handle part);
