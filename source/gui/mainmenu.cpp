// The main menu of the main window: its table, the predicates that enable,
// check or leave out its entries, the map of the object-list commands to item
// types, and MainRunDialog, which runs the dialogs the main window opens.
#include "gui/gui.h"
#include "gui/app_internal.h"
#include "gui/mainwindow_internal.h"

namespace {

constexpr int SEP = TXI_MENU_SEPARATOR;

int SaveCaseEnabled(void*, int)
{
    return GetCurrentItem(IT_CASE) != nullptr && GetIntVar(VRC_Modified) != 0 ? 1 : 0;
}

int RerunBatchEnabled(void*, int)
{
    return MainMenuLockCount() == 0 && !RememberedBatchFile().empty() ? 1 : 0;
}

int WindowMenuEnabled(void*, int)
{
    return AppGetMainTab() == MAIN_TAB_ACTIVE_CASE && MainMenuLockCount() == 0 ? 1 : 0;
}

int ToolsMenuEnabled(void*, int userValue)
{
    if (AppGetMainTab() != MAIN_TAB_ACTIVE_CASE && CaseListFocus == 1)
        return 0;
    if (MainMenuLockCount() != 0)
        return 0;
    return GetItemCount(userValue == 0 ? IT_PLY : IT_LAMINATE) > 0 ? 1 : 0;
}

int ToolsMenuVisible()
{
    return AppSettings.DesignSystem ? 1 : 0;
}

// The check predicates of the object-list entries of the Window menu: one row
// per command, read through the command's item type.
template <int Command>
int ItemViewOpen(void*)
{
    return ItemViewExists(WindowCommandItemType(Command)) ? 1 : 0;
}

// The "Recent cases" sub-menu is filled each time it shows; its list starts
// with the end row so that the entry becomes a sub-menu.
MenuEntry RecentCasesMenu[] = {
    {-1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

MenuEntry FileMenu[] = {
    {TXI_MENU_NEW, -1, 2043, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_OPEN, -1, 2045, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_SAVE, -1, 2057, nullptr, nullptr, SaveCaseEnabled, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_SAVEAS, -1, 2058, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_DELETE, -1, 2021, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_SEARCH, -1, 2060, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_EXPORTXML, -1, 2055, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_IMPORTXML, -1, 2054, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {SEP, -1, -1, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_RUN_BATCH, -1, 2012, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_RERUN_BATCH, -1, 2011, nullptr, nullptr, RerunBatchEnabled, nullptr, nullptr, nullptr, 0},
    {SEP, -1, -1, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_CASEINFO, -1, 2013, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_CASECOMMENT, -1, 2014, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {SEP, -1, -1, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_RECENTCASES, -1, -1, nullptr, RecentCasesMenu, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {SEP, -1, -1, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_EXIT, -1, 2024, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    {-1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

#define UNLOCKED_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0}
#define END_ENTRY {-1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0}

MenuEntry EditNewMenu[] = {
    UNLOCKED_ENTRY(TXI_ITEM_FIBER, 2076),      UNLOCKED_ENTRY(TXI_ITEM_MATRIX, 2077),
    UNLOCKED_ENTRY(TXI_ITEM_PLY, 2078),        UNLOCKED_ENTRY(TXI_ITEM_LAMINATE, 2079),
    UNLOCKED_ENTRY(TXI_ITEM_LOADING, 2080),    UNLOCKED_ENTRY(TXI_ITEM_BEAM, 2084),
    UNLOCKED_ENTRY(TXI_ITEM_CROSSEC, 2083),    UNLOCKED_ENTRY(TXI_ITEM_CPLATE, 2093),
    UNLOCKED_ENTRY(TXI_ITEM_PLATELOAD, 2082),  UNLOCKED_ENTRY(TXI_ITEM_CPLATEBCOND, 2094),
    UNLOCKED_ENTRY(TXI_ITEM_JOINT, 2086),      UNLOCKED_ENTRY(TXI_ITEM_JOINTLOAD, 2088),
    UNLOCKED_ENTRY(TXI_ITEM_MJOINT, 2087),     UNLOCKED_ENTRY(TXI_ITEM_CYLSHELL, 2089),
    UNLOCKED_ENTRY(TXI_ITEM_CYLLOAD, 2091),    UNLOCKED_ENTRY(TXI_ITEM_CYLBCOND, 2090),
    UNLOCKED_ENTRY(TXI_ITEM_DELAM, 2092),      END_ENTRY,
};

#define OBJECT_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, ObjectCommandEnabled, nullptr, nullptr, nullptr, 0}

MenuEntry EditMenu[] = {
    {TXI_MENU_NEW, -1, -1, nullptr, EditNewMenu, MainMenuUnlocked, nullptr, nullptr, nullptr, 0},
    OBJECT_ENTRY(TXI_MENU_MODIFY, 2035),
    OBJECT_ENTRY(TXI_MENU_COPY, 2037),
    OBJECT_ENTRY(TXI_MENU_VIEW, 2069),
    OBJECT_ENTRY(TXI_MENU_DELETE, 2095),
    OBJECT_ENTRY(TXI_MENU_USER_EXT_MOD, 2096),
    END_ENTRY,
};

MenuEntry ImportMenu[] = {
    UNLOCKED_ENTRY(TXI_MENU_ANSYS_ACP, 2015), UNLOCKED_ENTRY(TXI_MENU_CPV, 2016),
    UNLOCKED_ENTRY(TXI_MENU_ONDRAVELIX, 2038), UNLOCKED_ENTRY(TXI_MENU_IMPORT_OTHER, 2085),
    END_ENTRY,
};

#define FE_EXPORT_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, ObjectCommandEnabled, nullptr, nullptr, nullptr, 0}

MenuEntry ExportMenu[] = {
    FE_EXPORT_ENTRY(TXI_MENU_ABAQUS, 2009),   FE_EXPORT_ENTRY(TXI_MENU_ANSYS, 2002),
    FE_EXPORT_ENTRY(TXI_MENU_ANSYS_ACP_SA, 2003), FE_EXPORT_ENTRY(TXI_MENU_ANSYS_WB, 2004),
    FE_EXPORT_ENTRY(TXI_MENU_RAVELINX, 2005), FE_EXPORT_ENTRY(TXI_MENU_IDEAS, 2033),
    FE_EXPORT_ENTRY(TXI_MENU_LSDYNA, 2042),   FE_EXPORT_ENTRY(TXI_MENU_NASTRAN, 2039),
    FE_EXPORT_ENTRY(TXI_MENU_NISA, 2040),     FE_EXPORT_ENTRY(TXI_MENU_DRAVENTIS, 2006),
    FE_EXPORT_ENTRY(TXI_MENU_RADTHERM, 2007), END_ENTRY,
};

// Filled from the analysis menu table before it shows (FillAnalyzeMenu).
MenuEntry AnalyzeMenu[] = {END_ENTRY};

MenuEntry ToolsMenu[] = {
    {TXI_MENU_EXPERT_CREATE_LAM, -1, 2026, nullptr, nullptr, ToolsMenuEnabled, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_EXPERT_EVALUATE_LAM, -1, 2025, nullptr, nullptr, ToolsMenuEnabled, nullptr, nullptr, nullptr, 1},
    END_ENTRY,
};

#define OPTIONS_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0}
#define PLAIN_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0}

MenuEntry OptionsMenu[] = {
    OPTIONS_ENTRY(TXI_MENU_AOPTIONS, 2010), PLAIN_ENTRY(TXI_MENU_ROPTIONS, 2048),
    OPTIONS_ENTRY(TXI_MENU_FOPTIONS, 2049), OPTIONS_ENTRY(TXI_MENU_UNITS, 2068),
    OPTIONS_ENTRY(TXI_MENU_DOPTIONS, 2050), PLAIN_ENTRY(SEP, -1),
    OPTIONS_ENTRY(TXI_MENU_RESOURCES, 2052), PLAIN_ENTRY(SEP, -1),
    OPTIONS_ENTRY(TXI_MENU_CASEENVIRON, 2053), END_ENTRY,
};

MenuEntry ArrangeMenu[] = {
    UNLOCKED_ENTRY(TXI_MENU_TILE_H, 2122), UNLOCKED_ENTRY(TXI_MENU_TILE_V, 2123),
    UNLOCKED_ENTRY(TXI_MENU_TILE_12, 2124), END_ENTRY,
};

MenuEntry ScenarioMenu[] = {
    UNLOCKED_ENTRY(TXI_ITEM_FIBER, 2125),    UNLOCKED_ENTRY(TXI_ITEM_PLY, 2126),
    UNLOCKED_ENTRY(TXI_ITEM_LAMINATE, 2127), UNLOCKED_ENTRY(TXI_ITEM_CPLATE, 2130),
    UNLOCKED_ENTRY(TXI_ITEM_BEAM, 2135),     UNLOCKED_ENTRY(TXI_ITEM_FEIMPORT, 2136),
    UNLOCKED_ENTRY(TXI_ITEM_JOINT, 2131),    UNLOCKED_ENTRY(TXI_ITEM_MJOINT, 2132),
    UNLOCKED_ENTRY(TXI_ITEM_CYLSHELL, 2133), UNLOCKED_ENTRY(TXI_ITEM_OPENCELL, 2134),
    UNLOCKED_ENTRY(TXI_ITEM_MS_LAMINATE, 2128), END_ENTRY,
};

#define LIST_ENTRY(txi, command) \
    {txi, -1, command, nullptr, nullptr, WindowMenuEnabled, ItemViewOpen<command>, nullptr, nullptr, 0}

MenuEntry WindowMenu[] = {
    {TXI_MENU_ARRANGE, -1, -1, nullptr, ArrangeMenu, WindowMenuEnabled, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_SCENARIO, -1, -1, nullptr, ScenarioMenu, WindowMenuEnabled, nullptr, nullptr, nullptr, 0},
    {SEP, -1, -1, nullptr, nullptr, WindowMenuEnabled, nullptr, nullptr, nullptr, 0},
    LIST_ENTRY(TXI_ITEM_FIBERS, 2100),        LIST_ENTRY(TXI_ITEM_MATRICES, 2101),
    LIST_ENTRY(TXI_ITEM_PLIES, 2102),         LIST_ENTRY(TXI_ITEM_LAMINATES, 2103),
    LIST_ENTRY(TXI_ITEM_THETA_LAMINATES, 2104), LIST_ENTRY(TXI_ITEM_P_LAMINATES, 2105),
    LIST_ENTRY(TXI_ITEM_LOADINGS, 2116),      LIST_ENTRY(TXI_ITEM_CPLATES, 2108),
    LIST_ENTRY(TXI_ITEM_CPLATEBCOND, 2109),   LIST_ENTRY(TXI_ITEM_PLATELOADS, 2115),
    LIST_ENTRY(TXI_ITEM_CROSSECS, 2111),      LIST_ENTRY(TXI_ITEM_BEAMLOADS, 2110),
    LIST_ENTRY(TXI_ITEM_JOINTS, 2112),        LIST_ENTRY(TXI_ITEM_JOINTLOADS, 2117),
    LIST_ENTRY(TXI_ITEM_MJOINTS, 2113),       LIST_ENTRY(TXI_ITEM_FEIMPORTS, 2114),
    LIST_ENTRY(TXI_ITEM_CYLSHELLS, 2119),     LIST_ENTRY(TXI_ITEM_CYLBCOND, 2120),
    LIST_ENTRY(TXI_ITEM_CYLLOAD, 2121),       LIST_ENTRY(TXI_ITEM_MS_LAMINATES, 2106),
    END_ENTRY,
};

#define HELP_ENTRY(txi, command) {txi, -1, command, nullptr, nullptr, MainMenuUnlocked, nullptr, nullptr, nullptr, 0}

MenuEntry HelpMenu[] = {
    HELP_ENTRY(TXI_MENU_USERG, 2067), HELP_ENTRY(TXI_MENU_PYTHON_SCRIPTING, 2158),
    HELP_ENTRY(SEP, -1),              HELP_ENTRY(TXI_MENU_ABOUT, 2001),
    END_ENTRY,
};

struct CommandType {
    int command;
    int type;
};

constexpr CommandType WindowCommandTypes[] = {
    {2100, IT_FIBER},    {2101, IT_MATRIX},   {2102, IT_PLY},          {2103, IT_LAMINATE},
    {2104, IT_THETA_LAMINATE}, {2105, IT_P_LAMINATE}, {2106, IT_MS_LAMINATE}, {2107, IT_PLATE},
    {2108, IT_CPLATE},   {2109, IT_CPLATEBCOND}, {2110, IT_BEAM},      {2111, IT_CROSSEC},
    {2112, IT_JOINT},    {2113, IT_MJOINT},   {2114, IT_FEIMPORT},     {2115, IT_PLATELOAD},
    {2116, IT_LOADING},  {2117, IT_JOINTLOAD}, {2119, IT_CYLSHELL},    {2120, IT_BCOND},
    {2121, IT_LOADCYL},
};

int RunDialogNesting = 0;

} // namespace

MenuEntry MainMenuTable[] = {
    {TXI_MENU_FILE, -1, -1, nullptr, FileMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_EDIT, -1, -1, nullptr, EditMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_IMPORT, -1, -1, nullptr, ImportMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_EXPORT, -1, -1, nullptr, ExportMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_ANALYZE, -1, -1, nullptr, AnalyzeMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_TOOLS, -1, -1, nullptr, ToolsMenu, nullptr, nullptr, ToolsMenuVisible, nullptr, 0},
    {TXI_MENU_OPTIONS, -1, -1, nullptr, OptionsMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_WINDOW, -1, -1, nullptr, WindowMenu, nullptr, nullptr, nullptr, nullptr, 0},
    {TXI_MENU_HELP, -1, -1, nullptr, HelpMenu, nullptr, nullptr, nullptr, nullptr, 0},
    END_ENTRY,
};

void ResolveMainMenuTexts()
{
    MenuResolveTexts(MainMenuTable);
}

int MainMenuUnlocked(void*, int)
{
    return MainMenuLockCount() == 0 ? 1 : 0;
}

int ObjectCommandEnabled(void*, int)
{
    if (MainMenuLockCount() != 0)
        return 0;
    return AppGetMainTab() == MAIN_TAB_DATABASE && CaseListFocus == 1 ? 0 : 1;
}

int WindowCommandItemType(int command)
{
    for (const CommandType& row : WindowCommandTypes)
        if (row.command == command)
            return row.type;
    return -1;
}

int MainRunDialog(DialogProc proc, AnyWidget parent, const char* name, intptr_t value)
{
    if (RunDialogNesting == 0)
        EnableItemViews(0);
    ++RunDialogNesting;
    int result = AppRunDialog(parent, name, proc, value);
    --RunDialogNesting;
    if (RunDialogNesting == 0 && MainMenuLockCount() == 0)
        EnableItemViews(1);
    return result;
}

namespace {

// The entry text as a person reads it: no "&" of a mnemonic, no "...".
std::string PlainMenuText(int txi)
{
    std::string text = GetTxiText(txi);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && ++i))
            plain += text[i];
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ' '))
        plain.pop_back();
    return plain;
}

// The entry of `command` below `list`, with the text identifier of the menu
// that holds it directly; false when none holds it.
bool FindMenuCommand(const MenuEntry* list, int command, int menuTxi, int& entryTxi, int& holderTxi)
{
    for (const MenuEntry* entry = list; entry && entry->txi != -1; ++entry) {
        if (entry->subList && FindMenuCommand(entry->subList, command, entry->txi, entryTxi, holderTxi))
            return true;
        if (!entry->subList && entry->command == command && entry->txi != TXI_MENU_SEPARATOR) {
            entryTxi = entry->txi;
            holderTxi = menuTxi;
            return true;
        }
    }
    return false;
}

} // namespace

std::string MenuCommandWords(int command)
{
    // The toolbar's object buttons carry the commands of the Edit menu.
    static constexpr int ButtonCommands[][2] = {{1158, 2075}, {1159, 2035}, {1160, 2037}, {1161, 2095}, {1162, 2069}};
    for (const auto& row : ButtonCommands)
        if (row[0] == command)
            command = row[1];
    if (command == 2075)
        return "New object";
    int entryTxi = -1, holderTxi = -1;
    if (!FindMenuCommand(MainMenuTable, command, -1, entryTxi, holderTxi))
        return std::string();
    const std::string words = PlainMenuText(entryTxi);
    if (holderTxi == TXI_MENU_EXPORT)
        return "Export to " + words;
    if (holderTxi == TXI_MENU_IMPORT)
        return "Import from " + words;
    if (holderTxi == TXI_MENU_NEW)
        return "New " + words;
    if (holderTxi == TXI_MENU_EDIT && command != 2096)
        return words + " object";
    return words;
}
