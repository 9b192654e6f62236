// Helpers shared by the files of source/panel only.
#pragma once

#include "store/store.h"

// The child of the type of the object's case (the current case for an
// unlinked object) whose name variable equals the name exactly; null for a
// null name or when there is none.
Handle FindInObjectCase(Handle object, int type, int nameVar, const char* name);

// The item's variable; when it is undefined and the item belongs to the
// current case, computed first with the item current (the current item of its
// type is current again afterwards).
template <typename Compute> double ComputedIfUndefined(Handle item, int var, Compute compute)
{
    double value = GetItemDoubleVar(var, item);
    if (value != DBL_MAX || item->parent != CurrentCase)
        return value;
    Handle current = GetCurrentItem(item->type);
    SetCurrentItem(item);
    compute();
    if (current != nullptr)
        SetCurrentItem(current);
    return GetItemDoubleVar(var, item);
}
