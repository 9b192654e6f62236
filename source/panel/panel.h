// Plates, stiffened panels and delamination: the services other subsystems use.
#pragma once

#include "store/store.h"

#include <cstddef>

// Writes "Stiffener for plate %s" with the plate's VRT_Name into the buffer of
// size bytes (cut to fit); "(untitled)" stands for the name of a null plate or
// of a plate without name.
void MakeStiffenerName(Handle plate, char* buffer, size_t size);

// Recomputes the mass VRT_m and the mass per area VRT_m_A of a plate: with a, b
// its VRT_a and VRT_b, n its VRT_n_s stiffeners, m_L the mass per length
// VRCS_mL of the cross-section that VRT_Stiffener names (0 without one) and
// m_A the VRL_m_A of the laminate that VRT_Lam names (both looked for in the
// plate's case), VRT_m = m_A a b + n m_L a and VRT_m_A = VRT_m / (a b)
// (undefined for a b = 0). When a or b is undefined nothing changes; when the
// laminate is missing or a value the sum needs is undefined, both become
// undefined. A null item or one that is not a plate does nothing.
// provisional: the cross-section's properties and the laminate's areal mass are
// read as stored; computing them first when they are undefined comes with the
// cross-section analysis and the laminate evaluators.
void ComputeStiffenedPlateMass(Handle plate);
