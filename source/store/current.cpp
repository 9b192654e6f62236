// Cases and current items: the list of cases, the current case, the current
// item of every type kept in each case's VRC_CurrentItemList, and the rules by
// which making an item current forgets the current items below it.
#include "store/store_internal.h"

#include <algorithm>
#include <vector>

Handle CaseList = nullptr;
Handle CurrentCase = nullptr;

namespace {

// Every case allocated and not yet freed, so that no case, listed or not, keeps
// a current item that has been freed.
std::vector<Handle> liveCases;

bool IsValidType(int type)
{
    return type >= 0 && type < ITEM_TYPE_COUNT;
}

void SetStressParent(int type)
{
    ItemTypes[IT_STRESS].parentType = type;
}

} // namespace

Array* CurrentItemList(Handle caseItem)
{
    return reinterpret_cast<Array*>(VarAddress(caseItem, BuiltinVars[VRC_CurrentItemList]));
}

Handle CurrentItemOf(int type)
{
    if (type == IT_CASE)
        return CurrentCase;
    if (type < 0 || CurrentCase == nullptr)
        return nullptr;
    return GetHandleArrayElem(CurrentItemList(CurrentCase), type);
}

Handle CurrentParentOf(int type)
{
    if (!IsValidType(type) || ItemTypes[type].parentType <= 0)
        return nullptr;
    return CurrentItemOf(ItemTypes[type].parentType);
}

void RegisterCase(Handle caseItem)
{
    liveCases.push_back(caseItem);
}

void ForgetCase(Handle caseItem)
{
    liveCases.erase(std::remove(liveCases.begin(), liveCases.end(), caseItem), liveCases.end());
}

void ForgetCurrentReferences(Handle item)
{
    if (CurrentCase == item)
        CurrentCase = nullptr;
    for (Handle caseItem : liveCases) {
        Array* list = CurrentItemList(caseItem);
        auto elements = static_cast<Handle*>(list->data);
        for (int i = 0; i < list->count; ++i)
            if (elements[i] == item)
                elements[i] = nullptr;
    }
}

void FreeAllCases()
{
    while (!liveCases.empty())
        FreeItem(liveCases.back());
    CaseList = nullptr;
    CurrentCase = nullptr;
}

Handle GetCurrentItem(int type)
{
    if (type == IT_CASE)
        return CurrentCase;
    const char* listName = BuiltinVars[VRC_CurrentItemList].name;
    if (CurrentCase == nullptr) {
        StoreDiagnosticHook(nullptr, "GetItemHandleTblVar: %s uninitialized", listName);
        return nullptr;
    }
    const Array* list = CurrentItemList(CurrentCase);
    if (type < 0 || type >= list->count) {
        StoreDiagnosticHook(nullptr, "Table %s index out of range (%d/%d): %d", listName, list->count - 1,
                            list->capacity - 1, type);
        return nullptr;
    }
    return GetHandleArrayElem(list, type);
}

void SetCurrentItemRaw(int type, Handle item)
{
    if (type == IT_CASE) {
        CurrentCase = item;
        return;
    }
    if (type < 0 || CurrentCase == nullptr)
        return;
    Array* list = CurrentItemList(CurrentCase);
    if (item != nullptr || type < list->count)
        SetHandleArrayElem(type, list, item);
}

void SetCurrentItem(Handle item)
{
    if (item == nullptr || !IsValidType(item->type))
        return;
    if (item->type == IT_CASE) {
        CurrentCase = item;
        return;
    }
    if (CurrentItemOf(item->type) != item) {
        SetCurrentItemRaw(item->type, item);
        if (item->type == IT_PLY)
            SetStressParent(IT_PLY);
    }
    ClearCurrentOfChildTypes(item->type);
}

void SetCurrentItemOnly(Handle item)
{
    if (item == nullptr || !IsValidType(item->type) || CurrentItemOf(item->type) == item)
        return;
    SetCurrentItemRaw(item->type, item);
    if (item->type == IT_FIBER || item->type == IT_MATRIX || item->type == IT_PLY)
        SetStressParent(item->type);
}

void ClearCurrentItem(int type)
{
    if (CurrentItemOf(type) != nullptr)
        SetCurrentItemRaw(type, nullptr);
}

void ClearCurrentItemTree(int type)
{
    if (!IsValidType(type))
        return;
    ClearCurrentItem(type);
    ClearCurrentOfChildTypes(type);
}

void ClearCurrentOfChildTypes(int type)
{
    if (!IsValidType(type))
        return;
    const Array* children = ItemTypes[type].childTypes;
    for (int i = 0; children != nullptr && i < children->count; ++i)
        ClearCurrentItemTree(GetIntArrayElem(children, i));
}

void ClearCurrentInSubtree(Handle item)
{
    if (item == nullptr)
        return;
    for (Handle child = item->child; child != nullptr; child = child->next)
        ClearCurrentInSubtree(child);
    if (CurrentItemOf(item->type) == item)
        ClearCurrentItem(item->type);
}
