// What the micromechanics files of source/laminate share: the current items
// they read, found without a report when there is no current case.
#pragma once

#include "store/store.h"

// The current item of the type in the current case, or null without a current
// case or item.
inline Handle CurrentItemOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The double of the current item of the variable's owner type, or `fallback`
// without one.
inline double CurrentDoubleOr(int var, int ownerType, double fallback)
{
    Handle item = CurrentItemOrNull(ownerType);
    return item != nullptr ? GetItemDoubleVar(var, item) : fallback;
}
