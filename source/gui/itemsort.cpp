// The default order of the object lists: the sort setting of every sortable
// object type and the sort of a type's items by it.
#include "gui/gui.h"

ItemSortSettingRow ItemSortSetting[] = {
    {IT_PLY, VRP_Name, 1},
    {IT_LAMINATE, VRL_Name, 1},
    {IT_LOADING, VRD_Name, 1},
    {IT_MATRIX, VRMA_Name, 1},
    {IT_FIBER, VRFI_Name, 1},
    {IT_FEIMPORT, VRIM_Name, 1},
    {IT_JOINT, VRJ_Name, 1},
    {IT_MJOINT, VRMJ_Name, 1},
    {IT_JOINTLOAD, VRJL_Name, 1},
    {IT_PLATE, VRT_Name, 1},
    {IT_PLATELOAD, VRTL_Name, 1},
    {IT_BEAM, VRB_Name, 1},
    {IT_CROSSEC, VRCS_Name, 1},
    {-1, 0, 0},
};
static_assert(sizeof ItemSortSetting / sizeof ItemSortSetting[0] == ITEM_SORT_SETTING_COUNT + 1,
              "one sort setting per sortable type and the end row");

ItemSortSettingRow* FindItemSortSetting(int type)
{
    for (ItemSortSettingRow* row = ItemSortSetting; row->itemType != -1; ++row)
        if (row->itemType == type)
            return row;
    return nullptr;
}

void SortItemsByDefault(int type)
{
    if (const ItemSortSettingRow* row = FindItemSortSetting(type))
        SortItemsByVar(row->var, row->ascending);
}
