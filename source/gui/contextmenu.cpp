// The item context menu of the object lists and the analysis actions that it
// and the Analyze menu offer for the selected item type.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "analysis/analysis.h"

namespace {

// Base of the command numbers of the analysis rows: the row with index 4 sends 2163.
constexpr int FirstAnalysisCommand = 2159;

struct FeExportEntry {
    int txi;
    int command;
};

constexpr FeExportEntry FeExportEntries[] = {
    {TXI_MENU_ABAQUS, 2009},   {TXI_MENU_ANSYS, 2002},    {TXI_MENU_ANSYS_ACP_SA, 2003},
    {TXI_MENU_ANSYS_WB, 2004}, {TXI_MENU_DRAVENTIS, 2006}, {TXI_MENU_IDEAS, 2033},
    {TXI_MENU_LSDYNA, 2042},   {TXI_MENU_NASTRAN, 2039},  {TXI_MENU_NISA, 2040},
    {TXI_MENU_RADTHERM, 2007}, {TXI_MENU_RAVELINX, 2005},
};

// The rows of the analysis menu of a type that a menu offers: all of them
// for the Analyze menu, which disables those beyond the laminate kind's
// limit; only those up to the limit for the context menu.
enum class BeyondLimit { Disable, Omit };

// The number of analysis rows that a type may use; -1 means no limit.
int RowLimit(int type)
{
    if (type == IT_THETA_LAMINATE || type == IT_P_LAMINATE)
        return 1;
    if (type == IT_MS_LAMINATE)
        return 3;
    return -1;
}

void AddAnalysisRows(kvWidget* menu, int type, int count, BeyondLimit beyond)
{
    // The rows are looked up by the menu type, but the limit by the item type itself.
    const int menuType = GetAnalysisMenuType(type);
    const int limit = RowLimit(type);
    const bool unlocked = MainMenuLockCount() == 0;
    int added = 0;
    for (int n = 0;; ++n) {
        int index = 0;
        const AnalysisMenuId row = GetMenuIdEntry(menuType, n, &index);
        if (row.name == nullptr && row.itemClass == 0)
            break;
        // Here n counts table rows, hidden ones and separators included; the test on added further
        // down counts commands.
        if (beyond == BeyondLimit::Omit && limit >= 0 && n >= limit)
            break;
        if (row.menuText == -1)
            continue;
        if (row.menuText == TXI_MENU_SEPARATOR) {
            AppAddMenuAction(menu, "--", -1, false);
            continue;
        }
        const int command = FirstAnalysisCommand + index;
        AppAddMenuAction(menu, GetTxiText(row.menuText), command, false);
        ++added;
        // With a limit of 3 and BeyondLimit::Disable, the fourth command is still shown but greyed
        // out. A command within the limit also needs at least one object and an unlocked main
        // menu.
        const bool withinLimit = limit < 0 || added <= limit;
        AppEnableMenuCommand(menu, command, count != 0 && unlocked && withinLimit);
    }
}

} // namespace

void AppAddAnalysisActions(kvWidget* menu, int type, int count)
{
    AddAnalysisRows(menu, type, count, BeyondLimit::Omit);
}

void FillAnalyzeMenuRows(kvWidget* menu, int type, int count)
{
    AddAnalysisRows(menu, type, count, BeyondLimit::Disable);
}

// The submenu is enabled or disabled as a whole: it needs the laminate or ply type and at least
// one item of it, selected or not.
void AppAddFeExportMenu(kvWidget* menu, int type)
{
    kvWidget* sub = AppAddSubMenu(menu, "FE Export", MainWindow);
    if (sub == nullptr)
        return;
    for (const FeExportEntry& entry : FeExportEntries)
        AppAddMenuAction(sub, GetTxiText(entry.txi), entry.command, false);
    const bool exportable = (type == IT_LAMINATE || type == IT_PLY) && GetItemCount(type) > 0;
    AppEnableWidget(sub, exportable);
}

// Rebuilds the one shared menu for the list it is opened on. The table row holding that widget
// gives the item type, and the number of selected items decides which entries are enabled.
void AppBuildItemContextMenu(kvWidget* view)
{
    kvWidget* menu = ItemContextMenu();
    if (menu == nullptr)
        return;
    int type = 0;
    for (const ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->widget == view)
            type = row->type;
    Array* selected = CreateArray(16, SK_HND_TBL);
    AppItemView_GetSelectedItems(view, selected);
    // The count has to be read before DeleteArray releases the list, which was created just for
    // this.
    const int count = selected->count;
    DeleteArray(&selected);
    AppClearMenu(menu);
    static constexpr struct {
        const char* text;
        int command;
    } ObjectActions[] = {{"New", 1158}, {"Modify", 1159}, {"Duplicate", 1160}, {"View", 1162}, {"Delete", 1161}};
    for (const auto& action : ObjectActions)
        AppAddMenuAction(menu, action.text, action.command, false);
    AppAddFeExportMenu(menu, GetAnalysisMenuType(type));
    AppAddMenuAction(menu, "Export As XML...", 2056, false);
    // New (1158) is not in this list because it needs no selection.
    for (int command : {1159, 1160, 1162, 1161, 2056})
        AppEnableMenuCommand(menu, command, count > 0);
    AppAddMenuAction(menu, "--", -1, false);
    AppAddAnalysisActions(menu, type, count);
}
