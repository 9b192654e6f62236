// The menu bar of a result window: the base menus of open and pinned-up
// windows, the menus a macro gave its page, the graph controls and Help, and
// the enable and check predicates of their entries. Every predicate takes the
// window as the menu machinery passes it.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "macro/macro.h"
#include "store/store.h"

#include <cstdlib>
#include <cstring>

namespace {

const ResultPage* PageOfWindow(void* window)
{
    // ResultWindowAction stores the page here on event 4 and CloseWindow resets it to null, so the
    // check predicates below test the result before reading it.
    return static_cast<const ResultPage*>(AppGetViewData(static_cast<kvWidget*>(window)));
}

int EnablePinUp(void* window, int)
{
    return CanPinUpWindow(static_cast<kvWidget*>(window));
}

int EnableCsvExport(void* window, int)
{
    return CanExportCsv(static_cast<kvWidget*>(window));
}

int EnableWhileLive(void* window, int)
{
    return IsLiveResultWindow(static_cast<kvWidget*>(window));
}

// A check callback receives only the window, so the scale is a template argument: each
// instantiation is a separate function that a table row can point to.
template <int Scale>
int DeformationScaleIs(void* window)
{
    const ResultPage* page = PageOfWindow(window);
    return page != nullptr && page->deformationScale == Scale ? 1 : 0;
}

// Choices count from 0, because the window handler stores the event minus 2143: command 2145
// stores 2 and is therefore checked by ViewAngleIs<2>.
template <int Choice>
int ViewAngleIs(void* window)
{
    const ResultPage* page = PageOfWindow(window);
    return page != nullptr && page->surfaceViewChoice == Choice ? 1 : 0;
}

// The initializer is positional, so its order must follow the fields of MenuEntry. A null `enable`
// or `check` leaves the row without that predicate.
constexpr MenuEntry Entry(int txi, int command, int (*enable)(void*, int) = nullptr, int (*check)(void*) = nullptr)
{
    return {txi, -1, command, nullptr, nullptr, enable, check, nullptr, nullptr, 0};
}
constexpr MenuEntry Bar(int txi, MenuEntry* items)
{
    return {txi, -1, -1, nullptr, items, nullptr, nullptr, nullptr, nullptr, 0};
}
constexpr MenuEntry End()
{
    return {-1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
}

// The command numbers are the events that ResultWindowAction switches on, so a number changed here
// must change in its case there too.
MenuEntry OpenFileMenu[] = {
    Entry(TXI_MENU_PINUP, 2046, EnablePinUp), Entry(TXI_MENU_PRINT, 380),
    Entry(TXI_MENU_EXPORT_EXCEL, 2098, EnableCsvExport), Entry(TXI_MENU_CLOSE, 111), End(),
};
MenuEntry PinnedFileMenu[] = {
    Entry(TXI_MENU_PRINT, 380), Entry(TXI_MENU_EXPORT_EXCEL, 2098, EnableCsvExport), Entry(TXI_MENU_CLOSE, 111),
    End(),
};
MenuEntry EditMenu[] = {
    Entry(TXI_MENU_COPYCLIPBOARD, 2017), Entry(TXI_MENU_TXTCOPYCLIPBOARD, 2018), End(),
};
MenuEntry HelpMenu[] = {Entry(TXI_MENU_HELP, 113), End()};
// Commands 2137 to 2142 index DeformationScales in the window handler, so each row's template
// argument must equal that array's value: 2140 - 2137 = 3 selects 100.
MenuEntry GraphControlsMenu[] = {
    Entry(TXI_MENU_SCALING, 2097),
    Entry(TXI_DEFORMATION_0, 2137, nullptr, DeformationScaleIs<0>),
    Entry(TXI_DEFORMATION_1, 2138, nullptr, DeformationScaleIs<1>),
    Entry(TXI_DEFORMATION_10, 2139, nullptr, DeformationScaleIs<10>),
    Entry(TXI_DEFORMATION_100, 2140, nullptr, DeformationScaleIs<100>),
    Entry(TXI_DEFORMATION_1000, 2141, nullptr, DeformationScaleIs<1000>),
    Entry(TXI_DEFORMATION_10000, 2142, nullptr, DeformationScaleIs<10000>),
    Entry(TXI_VIEW_ANGLE_1, 2143, nullptr, ViewAngleIs<0>),
    Entry(TXI_VIEW_ANGLE_2, 2144, nullptr, ViewAngleIs<1>),
    Entry(TXI_VIEW_ANGLE_3, 2145, nullptr, ViewAngleIs<2>),
    Entry(TXI_VIEW_ANGLE_4, 2146, nullptr, ViewAngleIs<3>),
    End(),
};

// Both window bars point to the same EditMenu, so an entry added there appears in open and
// pinned-up windows alike.
MenuEntry OpenWindowBar[] = {Bar(TXI_MENU_FILE, OpenFileMenu), Bar(TXI_MENU_EDIT, EditMenu), End()};
MenuEntry PinnedWindowBar[] = {Bar(TXI_MENU_FILE, PinnedFileMenu), Bar(TXI_MENU_EDIT, EditMenu), End()};
MenuEntry HelpBar[] = {Bar(TXI_MENU_HELP, HelpMenu), End()};
MenuEntry GraphControlsBar[] = {Bar(TXI_GRAPH_CONTROLS, GraphControlsMenu), End()};
MenuEntry GraphScalingMenu[] = {Entry(TXI_MENU_SCALING, 2097), End()};
MenuEntry GraphScalingBar[] = {Bar(TXI_GRAPH_CONTROLS, GraphScalingMenu), End()};

// Whether the page holds a graph whose size and scaling the user may set.
bool HasScaledGraph(const ResultPage* page)
{
    // The loop relies on the graph kinds having consecutive values; a kind inserted between these
    // two bounds gets the scaling menu unless it is excluded like RE_GRAPH_IMAGE.
    for (int kind = RE_GRAPH_LINE; kind <= RE_GRAPH_EMPTY; ++kind)
        if (kind != RE_GRAPH_IMAGE && PageHasElement(page, kind))
            return true;
    return false;
}

// A static bar with its texts, copied.
MenuEntry* CopyBar(MenuEntry* bar)
{
    // Texts are resolved in the static rows first, so that the copy is taken from rows that
    // already have them.
    MenuResolveTexts(bar);
    return MenuCopy(bar);
}

// An owned list of `count` entries and its end row, as MenuCopy makes them.
MenuEntry* NewMenuList(size_t count)
{
    // For a count of 2 this allocates three rows and makes list[2] the end row; the caller fills
    // rows 0 and 1. The result is null when the allocation fails.
    auto* list = static_cast<MenuEntry*>(std::calloc(count + 1, sizeof(MenuEntry)));
    if (list != nullptr)
        list[count] = End();
    return list;
}

// The menus a macro defined for its page, one bar entry per menu.
MenuEntry* MacroMenusBar(const ResultPage* page)
{
    const MacroPageMenus* menus = GetMacroPageMenus(page);
    if (menus == nullptr || menus->menus.empty())
        return nullptr;
    MenuEntry* bar = NewMenuList(menus->menus.size());
    if (bar == nullptr)
        return nullptr;
    for (size_t m = 0; m < menus->menus.size(); ++m) {
        const MacroPageMenus::Menu& menu = menus->menus[m];
        // Bar overwrites the whole row, so the text must be set after it. If the item list cannot
        // be allocated, the menu keeps its title and the item loop is skipped.
        bar[m] = Bar(0, NewMenuList(menu.items.size()));
        bar[m].text = strdup(menu.title.c_str());
        for (size_t i = 0; bar[m].subList != nullptr && i < menu.items.size(); ++i) {
            const MacroPageMenus::Item& item = menu.items[i];
            // The window handler passes a command to ChooseMacroMenuItem only when it is at least
            // MACRO_MENU_FIRST_COMMAND and not one of its fixed events; it then posts event 115 to
            // rerun the macro.
            bar[m].subList[i] = Entry(0, item.command, item.whileLive ? EnableWhileLive : nullptr);
            bar[m].subList[i].text = strdup(item.text.c_str());
        }
    }
    return bar;
}

} // namespace

int CanExportCsv(const kvWidget* window)
{
    // The window is tested only for null. With a window, the answer depends on the rows in the
    // macro store, not on the page that this window shows.
    if (window == nullptr)
        return 1;
    int rows = 0;
    int columns = 0;
    MacroStoreSize(&rows, &columns);
    return rows > 0 ? 1 : 0;
}

// The page must not be null, as its help topic is read unconditionally. ShowResultWindow keeps the
// returned list in WindowMenus until CloseWindow frees it, and shows no window when the list is
// null.
MenuEntry* BuildResultWindowMenus(int mode, const ResultPage* page)
{
    MenuEntry* menus = nullptr;
    if (mode == 0)
        menus = CopyBar(OpenWindowBar);
    else if (mode == 1)
        menus = CopyBar(PinnedWindowBar);
    // The order of the appends gives the order on the bar: File and Edit, the macro's menus, graph
    // controls, then Help.
    menus = MenuAppend(menus, MacroMenusBar(page));
    // The surface controls already include the scaling entry, so a page with both a surface and
    // another graph gets just the larger menu.
    if (PageHasElement(page, RE_GRAPH_SURFACE))
        menus = MenuAppend(menus, CopyBar(GraphControlsBar));
    else if (HasScaledGraph(page))
        menus = MenuAppend(menus, CopyBar(GraphScalingBar));
    if (!page->helpTopic.empty())
        menus = MenuAppend(menus, CopyBar(HelpBar));
    return menus;
}
