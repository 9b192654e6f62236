// The object lists of a case ordered by name.
#include "store/store.h"

#include <algorithm>
#include <vector>

namespace {

// The object types that come first in a case, in this order.
constexpr int LeadingObjectTypes[] = {IT_PLY, IT_LAMINATE, IT_LOADING, IT_FIBER, IT_MATRIX};

// The identity name variable of a type whose items are objects of the case,
// or 0.
int ObjectNameVar(int type)
{
    int nameVar = GetItemIdentVar(type, IDENT_NAME);
    const VarDef* def = nameVar != 0 ? GetVarDef(nameVar) : nullptr;
    if (def == nullptr || def->ownerType != type || ItemTypes[type].parentType != IT_CASE)
        return 0;
    return nameVar;
}

} // namespace

void SortAllObjectLists()
{
    if (GetCurrentItem(IT_CASE) == nullptr)
        return;
    std::vector<int> order(std::begin(LeadingObjectTypes), std::end(LeadingObjectTypes));
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if (type != IT_CASE && std::find(order.begin(), order.end(), type) == order.end())
            order.push_back(type);
    // Each sort puts its type in front of the others, so the last sorted type
    // leads.
    for (auto type = order.rbegin(); type != order.rend(); ++type)
        if (int nameVar = ObjectNameVar(*type))
            SortItemsByVar(nameVar, 1);
}
