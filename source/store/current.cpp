// Cases and current items: the list of cases, the current case, the current
// item of every type kept in each case's VRC_CurrentItemList, the rules by
// which making an item current forgets the current items below it, and the
// counting, enumeration and selection of the items of a type.
#include "store/store_internal.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "gui/app.h"

#include <algorithm>
#include <cstring>
#include <vector>

Handle CaseList = nullptr;
Handle CurrentCase = nullptr;
std::vector<Handle> LiveCases;

DescendantTypeRange DescendantTypeRanges[ITEM_TYPE_COUNT];

namespace {

// The descendant types of every type, flattened: DescendantTypeRanges
// points into it. Built from the child-type lists by BuildDescendantTypes.
std::vector<int> descendantTypes;

void AppendDescendants(int type)
{
    const Array* children = ItemTypes[type].childTypes;
    for (int i = 0; children != nullptr && i < children->count; ++i) {
        int child = GetIntArrayElem(children, i);
        descendantTypes.push_back(child);
        AppendDescendants(child);
    }
}

bool IsValidType(int type)
{
    return type >= 0 && type < ITEM_TYPE_COUNT;
}

// Stores the item (or null) in the list's element at the type number, growing
// the list when the element lies past its end and the item is not null.
void StoreListElement(Array* list, int type, Handle item)
{
    if (type < list->count && list->data != nullptr) {
        static_cast<Handle*>(list->data)[type] = item;
        if (item != nullptr && item->type != type)
            item->flags |= ITEM_CURRENT_ELSEWHERE;
    } else if (item != nullptr || type < list->count) {
        SetHandleArrayElem(type, list, item);
    }
}

void ClearDescendantElements(const Array* list, int type)
{
    if (list->data != nullptr)
        ::ClearDescendantElements(static_cast<Handle*>(list->data), list->count, type);
}

void SetStressParent(int type)
{
    ItemTypes[IT_STRESS].parentType = type;
}

// The first item that a walk over the items of a type starts from: the head of
// the list of cases, or the first child of the current parent item; null
// without one.
Handle FirstCandidate(int type)
{
    if (type == IT_CASE)
        return CaseList;
    Handle parent = CurrentParentOf(type);
    return parent != nullptr ? FirstChild(parent) : nullptr;
}

// Calls the function on every item of the type in order (the listed cases, or
// the children of the type under the current parent item) until it returns
// true; returns that item, or null.
template <typename Function>
Handle FindOfType(int type, Function function)
{
    if (!IsValidType(type))
        return nullptr;
    for (Handle item = FirstCandidate(type); item != nullptr; item = item->next)
        if (item->type == type && function(item))
            return item;
    return nullptr;
}

// The n-th listed case, or null (after "pCaseList overflow" to the user) past
// the end.
Handle ListedCaseOrOverflow(int n)
{
    Handle caseItem = GetNthItem(n, IT_CASE);
    if (caseItem == nullptr)
        AppMessage(nullptr, "pCaseList overflow");
    return caseItem;
}

} // namespace

void RegisterCase(Handle caseItem)
{
    NoteAllItemsChanged();
    LiveCases.push_back(caseItem);
}

void ForgetCase(Handle caseItem)
{
    NoteAllItemsChanged();
    LiveCases.erase(std::remove(LiveCases.begin(), LiveCases.end(), caseItem), LiveCases.end());
}

void NoteCurrentListElement(const Array* table, int position, Handle handle)
{
    if (handle == nullptr)
        return;
    for (Handle caseItem : LiveCases) {
        if (CurrentItemList(caseItem) != table)
            continue;
        if (GetItemSerial(handle) != 0 && handle->type != position)
            handle->flags |= ITEM_CURRENT_ELSEWHERE;
        return;
    }
}

void ForgetCurrentReferencesEverywhere(Handle item)
{
    if (CurrentCase == item)
        CurrentCase = nullptr;
    const int type = item->type;
    for (Handle caseItem : LiveCases) {
        const Array* list = CurrentItemList(caseItem);
        auto element = static_cast<Handle*>(list->data);
        if (element == nullptr)
            continue;
        if ((item->flags & ITEM_CURRENT_ELSEWHERE) == 0) {
            if (type >= 0 && type < list->count && element[type] == item)
                element[type] = nullptr;
            continue;
        }
        // Any element may hold the item, so the list is searched whole;
        // matches are rare, so the search is unrolled.
        Handle* end = element + list->count;
#pragma GCC unroll 4
        for (; element < end; ++element)
            if (*element == item)
                *element = nullptr;
    }
}

void FreeAllCases()
{
    while (!LiveCases.empty())
        FreeItem(LiveCases.back());
    CaseList = nullptr;
    CurrentCase = nullptr;
}

namespace {

// Reports a current-item lookup without a current case or outside the list;
// out of line, so that the good path of GetCurrentItem keeps no frame.
[[gnu::noinline]] Handle ReportCurrentItemLookup(int type)
{
    const char* listName = BuiltinVars[VRC_CurrentItemList].name;
    if (CurrentCase == nullptr) {
        StoreDiagnosticHook(nullptr, "GetItemHandleTblVar: %s uninitialized", listName);
        return nullptr;
    }
    const Array* list = CurrentItemList(CurrentCase);
    StoreDiagnosticHook(nullptr, "Table %s index out of range (%d/%d): %d", listName, list->count - 1,
                        list->capacity - 1, type);
    return nullptr;
}

} // namespace

Handle GetCurrentItemChecked(int type)
{
    if (type == IT_CASE)
        return CurrentCase;
    if (CurrentCase == nullptr)
        return ReportCurrentItemLookup(type);
    const Array* list = CurrentItemList(CurrentCase);
    if (type < 0 || type >= list->count)
        return ReportCurrentItemLookup(type);
    return CurrentListElement(list, type);
}

void SetCurrentItemRaw(int type, Handle item)
{
    if (type == IT_CASE) {
        CurrentCase = item;
        return;
    }
    if (type < 0 || CurrentCase == nullptr)
        return;
    StoreListElement(CurrentItemList(CurrentCase), type, item);
}

namespace {

// SetCurrentItem for an item whose element lies outside the list or the
// list holds none: the list grows to take it. Without a current case only the
// parent of the strength items follows a new current ply. Out of line, so
// that the good path of SetCurrentItem keeps no frame.
[[gnu::noinline]] void SetCurrentItemGrowing(Handle item)
{
    const int type = item->type;
    Array* list = CurrentCase != nullptr ? CurrentItemList(CurrentCase) : nullptr;
    if (list != nullptr)
        StoreListElement(list, type, item);
    if (type == IT_PLY)
        SetStressParent(IT_PLY);
    if (list != nullptr)
        ClearDescendantElements(list, type);
}

} // namespace

void SetCurrentItemChecked(Handle item)
{
    if (item == nullptr)
        return;
    const int type = item->type;
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(ITEM_TYPE_COUNT))
        return;
    if (type == IT_CASE) {
        CurrentCase = item;
        return;
    }
    if (CurrentCase == nullptr)
        return SetCurrentItemGrowing(item);
    const Array* list = CurrentItemList(CurrentCase);
    auto elements = static_cast<Handle*>(list->data);
    const int count = list->count;
    if (type >= count || elements == nullptr)
        return SetCurrentItemGrowing(item);
    // The item's own type: its element takes it without raising
    // ITEM_CURRENT_ELSEWHERE.
    if (elements[type] != item) {
        elements[type] = item;
        if (type == IT_PLY)
            SetStressParent(IT_PLY);
    }
    ClearDescendantElements(elements, count, type);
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

void BuildDescendantTypes()
{
    descendantTypes.clear();
    size_t starts[ITEM_TYPE_COUNT + 1];
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        starts[type] = descendantTypes.size();
        AppendDescendants(type);
    }
    starts[ITEM_TYPE_COUNT] = descendantTypes.size();
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        const int* first = descendantTypes.data() + starts[type];
        const int* last = descendantTypes.data() + starts[type + 1];
        DescendantTypeRanges[type] = {first, last, first < last ? *std::max_element(first, last) : -1};
    }
}

void ClearCurrentOfChildTypes(int type)
{
    if (!IsValidType(type) || CurrentCase == nullptr)
        return;
    ClearDescendantElements(CurrentItemList(CurrentCase), type);
}

// Pending children are never current, so the walk leaves them pending.
void ClearCurrentInSubtree(Handle item)
{
    if (item == nullptr)
        return;
    for (Handle child = item->firstChild; child != nullptr; child = child->next)
        ClearCurrentInSubtree(child);
    if (CurrentItemOf(item->type) == item)
        ClearCurrentItem(item->type);
}

Handle SetItemByHandle(Handle item)
{
    if (item == nullptr)
        StoreDiagnosticHook(nullptr, "SetItemByHandle: NULL handle");
    SetCurrentItem(item);
    return item;
}

Handle SetItemByName(int type, const char* name)
{
    const ObjectIdentity* identity = FindObjectIdentity(type);
    int nameVar = identity != nullptr ? identity->nameVar : NO_IDENT_VAR;
    if (type != IT_CASE && CurrentParentOf(type) == nullptr)
        return nullptr;
    Handle found = FindOfType(type, [name, nameVar](Handle item) {
        const char* itemName = nameVar != NO_IDENT_VAR ? ItemText(item, nameVar) : nullptr;
        return name != nullptr && itemName != nullptr && strcmp(itemName, name) == 0;
    });
    if (found != nullptr)
        SetCurrentItem(found);
    else if (type != IT_CASE)
        StoreDiagnosticHook(nullptr, "SetItemByName: Invalid item name");
    return found;
}

Handle SetNthItem(int type, int n)
{
    Handle item = type == IT_CASE ? ListedCaseOrOverflow(n) : GetNthItem(n, type);
    SetCurrentItem(item);
    return item;
}

Handle SetNthCase(int n)
{
    Handle caseItem = ListedCaseOrOverflow(n);
    SetCurrentItemOnly(caseItem);
    return caseItem;
}

int GetItemCount(int type)
{
    int count = 0;
    FindOfType(type, [&count](Handle) {
        ++count;
        return false;
    });
    return count;
}

std::vector<Handle> GetItemsOfType(int type)
{
    std::vector<Handle> items;
    FindOfType(type, [&items](Handle item) {
        items.push_back(item);
        return false;
    });
    return items;
}

Handle GetNthItem(int n, int type)
{
    if (n < 0)
        return nullptr;
    int index = 0;
    return FindOfType(type, [&index, n](Handle) { return index++ == n; });
}

int GetItemIndex(Handle item)
{
    if (item == nullptr)
        return -1;
    Handle first = item->type == IT_CASE ? CaseList : item->parent != nullptr ? FirstChild(item->parent) : nullptr;
    int index = 0;
    for (Handle sibling = first; sibling != nullptr; sibling = sibling->next) {
        if (sibling == item)
            return index;
        if (sibling->type == item->type)
            ++index;
    }
    return -1;
}

Array** SelectionListCell(int type)
{
    switch (type) {
    case IT_FIBER: return &AnalysisSelection.fibers;
    case IT_MATRIX: return &AnalysisSelection.matrices;
    case IT_JOINT: return &AnalysisSelection.joints;
    case IT_JOINTLOAD: return &AnalysisSelection.jointLoads;
    case IT_MJOINT: return &AnalysisSelection.mechanicalJoints;
    case IT_PLY: return &AnalysisSelection.plies;
    case IT_LAMINATE: return &AnalysisSelection.laminates;
    case IT_LOADING: return &AnalysisSelection.loadings;
    case IT_BEAM:
    case IT_BEAMLOAD: return &AnalysisSelection.beams;
    case IT_PLATE: return &AnalysisSelection.plates;
    case IT_PLATELOAD: return &AnalysisSelection.plateLoads;
    case IT_CROSSEC: return &AnalysisSelection.crossSections;
    case IT_FEIMPORT: return &AnalysisSelection.feImports;
    default: return nullptr;
    }
}

Array* GetTypeSelectionList(int type)
{
    Array** cell = SelectionListCell(type);
    return cell != nullptr ? *cell : nullptr;
}

int AutoSelectSingleItem(int type)
{
    Array* list = GetTypeSelectionList(type);
    if (list == nullptr || list->count != 0 || GetItemCount(type) != 1)
        return 0;
    return SetHandleArrayElem(0, list, GetNthItem(0, type));
}

void SelectFirstObjects()
{
    for (int type : {IT_PLY, IT_LAMINATE, IT_LOADING, IT_FIBER, IT_MATRIX, IT_PLATE, IT_PLATELOAD, IT_BEAM,
                     IT_CROSSEC, IT_BEAMLOAD, IT_FEIMPORT, IT_JOINT, IT_MJOINT, IT_JOINTLOAD})
        SetCurrentItem(GetNthItem(0, type));
}
