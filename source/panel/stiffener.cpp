// Names of the stiffener cross-sections of plates.
#include "panel/panel.h"

#include <cstdio>

// Formats a stiffener's label from its plate's name, read straight from the object's memory; a
// null item, another type or a missing name gives "(untitled)".
void MakeStiffenerName(Handle plate, char* buffer, size_t size)
{
    const char* name = nullptr;
    if (plate != nullptr && plate->type == IT_PLATE && GetVarOffset(VRT_Name) >= 0)
        name = *reinterpret_cast<char* const*>(reinterpret_cast<const char*>(plate) + GetVarOffset(VRT_Name));
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size, "Stiffener for plate %s", name != nullptr ? name : "(untitled)");
}
