// The rule functions that read and change the open case: variables of the
// current items, table variables, the special doubles, unit factors, the macro
// double store, extension variables, items by type, name, position or handle,
// the shared selections and the data filter. Item handles that come from rules
// are checked against the store's live items before they are used.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "macro/macro.h"
#include "store/store.h"

#include <cfloat>
#include <string>

namespace {

// The variable `var` when it is one of the item's own variables; else -1 after
// the warning naming the function.
int ItemVariable(void* environment, Handle item, int var, const char* function)
{
    const VarDef* def = GetVarDef(var);
    if (def != nullptr && def->ownerType == item->type)
        return var;
    WarnRuleFunction(environment, std::string(function) + ": variable " + std::to_string(var) +
                                      " does not belong to an item of type " + std::to_string(item->type));
    return -1;
}

// The shared selection list of plies, laminates or loadings; null for any
// other type or before it exists.
Array* SharedSelection(int type)
{
    return type == IT_PLY || type == IT_LAMINATE || type == IT_LOADING ? GetTypeSelectionList(type) : nullptr;
}

} // namespace

// ---- variables ----

int GetIntVarClp(void* environment)
{
    return GetIntVar(IntArgument(environment, 1));
}

void* GetStrVarClp(void* environment)
{
    return ReturnText(environment, GetStringVar(IntArgument(environment, 1)));
}

double GetTimeVarClp(void* environment)
{
    return static_cast<double>(GetTimeVar(IntArgument(environment, 1)));
}

int GetIntTblVarClp(void* environment)
{
    return GetIntTblVar(IntArgument(environment, 1), IntArgument(environment, 2));
}

double GetDoubleTblVarClp(void* environment)
{
    return GetDoubleTblVar(IntArgument(environment, 1), IntArgument(environment, 2));
}

void* GetStrTblVarClp(void* environment)
{
    return ReturnText(environment, GetStrTblVar(IntArgument(environment, 1), IntArgument(environment, 2)));
}

int GetTblCountClp(void* environment)
{
    return GetTblCount(IntArgument(environment, 1));
}

void* GetVarNameClp(void* environment)
{
    return ReturnText(environment, GetVarName(IntArgument(environment, 1)));
}

int GetVarTypeClp(void* environment)
{
    return GetVarStorageKind(IntArgument(environment, 1));
}

int GetVarQuantityClp(void* environment)
{
    return GetVarQuantity(IntArgument(environment, 1));
}

int GetNthExtVarClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    return type >= 0 ? GetNthExtVarOfType(type, IntArgument(environment, 2)) : 0;
}

void* GetUnitLabelClp(void* environment)
{
    return ReturnText(environment, GetUnitLabel(IntArgument(environment, 1)));
}

void SetIntVarClp(void* environment)
{
    SetIntVar(IntArgument(environment, 1), IntArgument(environment, 2));
}

void SetDoubleVarClp(void* environment)
{
    double value = 0.0;
    if (NumberArgument(environment, 2, value))
        SetDoubleVar(IntArgument(environment, 1), value);
}

void SetStrVarClp(void* environment)
{
    SetStringVar(IntArgument(environment, 1), LexemeArgument(environment, 2).c_str());
}

void SetIntTblVarClp(void* environment)
{
    SetIntTblVar(IntArgument(environment, 1), IntArgument(environment, 2), IntArgument(environment, 3));
}

void SetDoubleTblVarClp(void* environment)
{
    double value = 0.0;
    if (NumberArgument(environment, 3, value))
        SetDoubleTblVar(IntArgument(environment, 1), IntArgument(environment, 2), value);
}

void SetStrTblVarClp(void* environment)
{
    SetStrTblVar(IntArgument(environment, 1), IntArgument(environment, 2), LexemeArgument(environment, 3).c_str());
}

void SetUndefinedClp(void* environment)
{
    SetDoubleVar(IntArgument(environment, 1), DBL_MAX);
}

void SetInfinityClp(void* environment)
{
    SetDoubleVar(IntArgument(environment, 1), DBL_INF);
}

double GetUndefinedClp(void*)
{
    return DBL_MAX;
}

double GetInfiniteClp(void*)
{
    return DBL_INF;
}

double GetRFCritClp(void*)
{
    return RF_CRIT;
}

double ScaleOfClp(void* environment)
{
    return GetUnitFactor(IntArgument(environment, 1));
}

void StoreDoubleClp(void* environment)
{
    double value = 0.0;
    if (NumberArgument(environment, 1, value))
        MacroStoreDouble(IntArgument(environment, 2), IntArgument(environment, 3), value);
}

int DefineExtVarClp(void* environment)
{
    const std::string word = LexemeArgument(environment, 1);
    const int type = TypeArgument(environment, 2);
    if (type < 0)
        return 0;
    const int var = AddExtensionVar(type, word.c_str(), IntArgument(environment, 3), IntArgument(environment, 4),
                                    IntArgument(environment, 5));
    return var > 0 ? var : 0;
}

// The console trace is never switched on: the arguments are accepted and
// ignored, so no rule text becomes a format.
void DisplayClp(void*) {}

// ---- items ----

void* GetCurrentItemVarClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    Handle item = type >= 0 ? GetCurrentItem(type) : nullptr;
    if (item == nullptr)
        return ReturnText(environment, "");
    return ReturnText(environment, GetItemStringVar(IntArgument(environment, 2), item));
}

int GetItemCountClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    return type >= 0 ? GetItemCount(type) : 0;
}

void GetItemNClp(void* environment, DATA_OBJECT* result)
{
    const int type = TypeArgument(environment, 1);
    ReturnItem(environment, result, type >= 0 ? GetNthItem(IntArgument(environment, 2), type) : nullptr);
}

void NewItemClp(void* environment, DATA_OBJECT* result)
{
    const int type = TypeArgument(environment, 1);
    Handle item = type >= 0 ? CreateStoreItem(type) : nullptr;
    if (item != nullptr && type == IT_PLY)
        EnsureDefaultPlyEnvironment(item);
    ReturnItem(environment, result, item);
}

void DeleteItemClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    if (type < 0)
        return;
    if (Handle item = FindItemByTypeName(type, LexemeArgument(environment, 2).c_str()))
        DeleteStoreItem(item);
}

void DeleteItemsOfTypeClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    if (type >= 0)
        DeleteStoreItemsOfType(type);
}

void DeleteObjectInstanceClp(void* environment)
{
    if (Handle item = ItemArgument(environment, 1, -1, "delete-object-instance"))
        DeleteStoreItem(item);
}

void SetItemClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    if (type >= 0)
        SetNthItem(type, IntArgument(environment, 2));
}

void SetItemByNameClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    if (type >= 0)
        SetItemByName(type, LexemeArgument(environment, 2).c_str());
}

void* GetItemStringVarClp(void* environment)
{
    constexpr char function[] = "get-item-string-var";
    Handle item = ItemArgument(environment, 1, -1, function);
    const int var = item ? ItemVariable(environment, item, IntArgument(environment, 2), function) : -1;
    return ReturnText(environment, var >= 0 ? GetItemStringVar(var, item) : nullptr);
}

int GetItemTblCountClp(void* environment)
{
    constexpr char function[] = "get-item-tbl-count";
    Handle item = ItemArgument(environment, 1, -1, function);
    const int var = item ? ItemVariable(environment, item, IntArgument(environment, 2), function) : -1;
    return var >= 0 ? GetItemTblCount(var, item) : 0;
}

void SetItemIntTblVarClp(void* environment)
{
    constexpr char function[] = "set-item-int-tbl-var";
    Handle item = ItemArgument(environment, 1, -1, function);
    const int var = item ? ItemVariable(environment, item, IntArgument(environment, 2), function) : -1;
    if (var >= 0)
        SetItemIntTblVar(var, IntArgument(environment, 3), item, IntArgument(environment, 4));
}

void SetItemStrTblVarClp(void* environment)
{
    constexpr char function[] = "set-item-str-tbl-var";
    Handle item = ItemArgument(environment, 1, -1, function);
    const int var = item ? ItemVariable(environment, item, IntArgument(environment, 2), function) : -1;
    if (var >= 0)
        SetItemStrTblVar(var, item, IntArgument(environment, 3), LexemeArgument(environment, 4).c_str());
}

int GetIndexOfItemClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    return type >= 0 ? GetItemIndex(FindItemByTypeName(type, LexemeArgument(environment, 2).c_str())) : -1;
}

int GetSelectionIndexOfItemClp(void* environment)
{
    const int type = TypeArgument(environment, 1);
    const Array* selection = SharedSelection(type);
    if (selection == nullptr)
        return 0;
    Handle item = FindItemByTypeName(type, LexemeArgument(environment, 2).c_str());
    if (item == nullptr)
        return 0;
    for (int i = 0; i < selection->count; ++i)
        if (GetHandleArrayElem(selection, i) == item)
            return i + 1;
    return 0;
}

// Sorts the selections of the type's cascade (plies, then loadings, then
// laminates; loadings, then laminates; laminates) by the variable; a selection
// whose entries are of another type than the variable's owner stays as it is.
void ArraySortClp(void* environment)
{
    const int type = IntArgument(environment, 1);
    const int var = IntArgument(environment, 2);
    const int ascending = IntArgument(environment, 3);
    static const int cascade[] = {IT_PLY, IT_LOADING, IT_LAMINATE};
    int first = 3;
    if (type == IT_PLY)
        first = 0;
    else if (type == IT_LOADING)
        first = 1;
    else if (type == IT_LAMINATE)
        first = 2;
    for (int i = first; i < 3; ++i)
        if (Array* selection = GetTypeSelectionList(cascade[i]))
            SortSelectionByVar(selection, var, ascending);
}

void SetLaminatesClp(void* environment)
{
    Array** cell = SelectionListCell(IT_LAMINATE);
    if (cell == nullptr)
        return;
    const std::string name = LexemeArgument(environment, 1);
    if (name.empty()) {
        DeleteArray(cell);
        *cell = CreateArray(64, SK_HND_TBL);
        return;
    }
    Handle laminate = FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
    if (laminate == nullptr)
        return;
    if (*cell == nullptr)
        *cell = CreateArray(64, SK_HND_TBL);
    if (*cell != nullptr)
        SetHandleArrayElem((*cell)->count, *cell, laminate);
}

void DbFilterApplyClp(void* environment)
{
    if (Handle filter = ItemArgument(environment, 1, IT_FILTERCONF, "db-filter-apply"))
        ApplyFilterConfig(filter);
}

int LoadClipsFileClp(void* environment)
{
    return LoadClipsFile(LexemeArgument(environment, 1).c_str());
}
