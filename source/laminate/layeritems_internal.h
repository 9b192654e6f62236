// Layer load-response items created outside any pending block: shared by
// the layer pass (layerstress.cpp) and the pending responses
// (pendingresponses.cpp).
#pragma once

#include "laminate/laminate_internal.h"

// NewLayerResponseItem of an item that is not left pending, with the keys of
// the store's layout (ForStoreLayout<LayerResponseKeys>) given: a new item
// under the current layer result, made current, with the loading and the
// load type. Null when it cannot be created.
[[gnu::always_inline]] inline Handle NewLayerResponseItemOf(const LayerResponseKeys& keys, Handle loading,
                                                            int loadType)
{
    Handle item = CreateStoreItem(IT_LAYRESXX);
    if (item == nullptr)
        return nullptr;
    keys.loading.Set(item, loading);
    keys.loadType.Set(item, loadType);
    return item;
}
