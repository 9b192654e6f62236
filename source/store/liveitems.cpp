// The registry of live items: the addresses of every item the store has
// allocated and not yet freed, so that handles from outside the program can be
// checked before they are used.
#include "store/store.h"
#include "store/store_internal.h"

#include <unordered_set>

namespace {

std::unordered_set<const void*>& LiveItems()
{
    static std::unordered_set<const void*> items;
    return items;
}

} // namespace

void RememberLiveItem(Handle item)
{
    LiveItems().insert(item);
}

void ForgetLiveItem(Handle item)
{
    LiveItems().erase(item);
}

int IsLiveItem(const void* address, int type)
{
    if (address == nullptr || LiveItems().count(address) == 0)
        return 0;
    return type < 0 || static_cast<const Item*>(address)->type == type ? 1 : 0;
}
