// Plates, stiffened panels and delamination: the services other subsystems use.
#pragma once

#include "store/store.h"

#include <cstddef>

// Writes "Stiffener for plate %s" with the plate's VRT_Name into the buffer of
// size bytes (cut to fit); "(untitled)" stands for the name of a null plate or
// of a plate without name.
void MakeStiffenerName(Handle plate, char* buffer, size_t size);
