// Applying a filter configuration of the case browser to the object lists.
#include "store/store.h"

// provisional: the filter configurations of the case browser and the filtering
// of its object lists are not built yet; a configuration is accepted and
// changes nothing.
int ApplyFilterConfig(Handle filterConfig)
{
    return filterConfig != nullptr && filterConfig->type == IT_FILTERCONF ? 1 : 0;
}
