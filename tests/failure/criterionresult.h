// The layer failure result that a run under the layer's own criterion wrote.
// A layer keeps a failure result for each criterion it was judged by, so a
// reader that takes the first result of the loading reads the one of the
// first criterion run, whatever the last run was.
#pragma once

#include "laminate/laminate.h"

// The layer's failure result at theta under the loading for the criterion
// the layer was last given (VRY_FFunc); null when there is none.
inline Handle CriterionFailureResultAt(Handle layer, Handle loading, double theta)
{
    const int criterion = GetItemIntVar(layer, VRY_FFunc);
    for (Handle result = FirstChild(layer); result != nullptr; result = result->next) {
        if (result->type != IT_LAYRES || GetItemDoubleVar(VRY_theta, result) != theta)
            continue;
        for (Handle item = FirstChild(result); item != nullptr; item = item->next)
            if (item->type == IT_LAYRESRF && GetItemPtrVar(VRY_fLoading, item) == loading &&
                GetItemIntVar(item, VRY_FailureFunc) == criterion)
                return item;
    }
    return nullptr;
}
