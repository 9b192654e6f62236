// Laminate mechanics: the services other subsystems use.
#pragma once

#include "store/store.h"

// Makes every laminate of the current case that refers to the old ply refer to
// the new one (a null new ply: the old ply itself changed) and drops the
// results that depended on it.
void LamUpdateAfterPlyChange(Handle newPly, Handle oldPly);
