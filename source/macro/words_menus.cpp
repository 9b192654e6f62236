// Result-page menus of report macros: `menuselect` ... `menuselectend` build
// the page's menus while the macro compiles; a chosen item reruns the macro,
// which reads the choice with `menutext.` and `menuselection`.
//
// The page keeps, besides the menu list itself (its extra menu):
//   menuSelection[0]  the value of every item, in definition order
//   menuSelection[1]  the menu number of every item
//   menuSelection[2]  the current selection of every menu (-1 none)
//   menuSelection[3]  the variables that attribute words in menu blocks named
//   menuTexts         the text of every item
//   chosenIndex       the value of the item chosen last (-1 none)
//   chosenSlot        the index of that item
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "results/results.h"

#include <algorithm>
#include <cctype>

namespace {

// Values, menu numbers and menuTexts are parallel lists: one index names the same item in all
// three. CompileMenuSelectEnd appends to them together, and anything that adds an item elsewhere
// must do the same.
std::vector<int>& ItemValues(ResultPage* page)
{
    return page->menuSelection[0];
}
std::vector<int>& ItemMenus(ResultPage* page)
{
    return page->menuSelection[1];
}
std::vector<int>& MenuSelections(ResultPage* page)
{
    return page->menuSelection[2];
}
std::vector<int>& ListedVariables(ResultPage* page)
{
    return page->menuSelection[3];
}

// The page holds its menus through an untyped pointer, so the delete has to go through the real
// type for the destructor to run.
void FreePageMenus(void* menus)
{
    delete static_cast<MacroPageMenus*>(menus);
}

// Creates the menus on first use and gives the page the function that frees them. A reference to
// one entry of the menu list does not survive a later push_back.
MacroPageMenus& PageMenus(ResultPage* page)
{
    if (page->extraMenu == nullptr) {
        page->extraMenu = new MacroPageMenus;
        page->freeExtraMenu = FreePageMenus;
    }
    return *static_cast<MacroPageMenus*>(page->extraMenu);
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Object views and the lay-up view keep their menus enabled when pinned up.
bool IsObjectView(int viewType)
{
    return viewType == 17 || (viewType >= 37 && viewType <= 65) || (viewType >= 125 && viewType <= 132);
}

} // namespace

// Unlike PageMenus this creates nothing: null means either no page or a page for which no menu was
// ever started.
const MacroPageMenus* GetMacroPageMenus(const ResultPage* page)
{
    return page != nullptr ? static_cast<const MacroPageMenus*>(page->extraMenu) : nullptr;
}

int CompileMenuSelect(MacroContext* ctx)
{
    if (ctx->menuCollect || ctx->page == nullptr)
        return -1;
    ctx->menuCollect = true;
    std::string title;
    ReadMacroToken(ctx, MTM_QUOTE, title);
    // A newline token means the line ended before a title, so the menu gets an empty one.
    if (title == "\n")
        title.clear();
    PageMenus(ctx->page).menus.push_back({title, {}});
    std::vector<int>& selections = MenuSelections(ctx->page);
    // menuNames grows only when a block is closed, so its size is the number of the menu now being
    // opened: 0 for the first, 1 for the second.
    size_t menu = CurrentMacroRun().menuNames.size();
    if (selections.size() <= menu)
        selections.resize(menu + 1, -1);
    selections[menu] = -1;
    return 0;
}

int CompileMenuDefault(MacroContext* ctx)
{
    MacroRunState& run = CurrentMacroRun();
    // The default is the item collected last, so it has to follow that item; before the first item
    // there is nothing to take and the compile fails.
    if (run.collectedNumbers.empty() || ctx->page == nullptr)
        return -1;
    MenuSelections(ctx->page)[run.menuNames.size()] = run.collectedNumbers.back();
    return 5;
}

int CompileMenuSelectEnd(MacroContext* ctx)
{
    MacroRunState& run = CurrentMacroRun();
    if (!ctx->menuCollect || ctx->page == nullptr)
        return -1;
    ctx->menuCollect = false;
    std::string name = Lower(ctx->attribute);
    // The lists are taken over and emptied before the checks below, so a block that fails does not
    // leave its items to the next one. The clear is needed since a moved-from vector has no
    // specified content.
    std::vector<std::string> texts = std::move(run.collectedTexts);
    std::vector<int> numbers = std::move(run.collectedNumbers);
    run.collectedTexts.clear();
    run.collectedNumbers.clear();
    // Menus are found by name, so a name may occur once, whatever its case; an empty name counts
    // like any other.
    if (std::find(run.menuNames.begin(), run.menuNames.end(), name) != run.menuNames.end() ||
        texts.size() != numbers.size())
        return -1;
    ResultPage* page = ctx->page;
    MacroPageMenus::Menu& menu = PageMenus(page).menus.back();
    bool enabledAlways = IsObjectView(page->viewType);
    for (size_t n = 0; n < texts.size(); ++n) {
        // Items are numbered through all menus of the page. After a menu of three items, the two
        // of the next get 3 and 4, and their commands are MACRO_MENU_FIRST_COMMAND plus that
        // number.
        int item = static_cast<int>(ItemValues(page).size());
        menu.items.push_back({texts[n], MACRO_MENU_FIRST_COMMAND + item, !enabledAlways});
        ItemValues(page).push_back(numbers[n]);
        ItemMenus(page).push_back(static_cast<int>(run.menuNames.size()));
        page->menuTexts.push_back(texts[n]);
    }
    // Pushed after the loop, because the loop uses the size of menuNames as the number of this
    // menu.
    run.menuNames.push_back(name);
    return 0;
}

int CompileMenuName(MacroContext* ctx)
{
    if (ctx->page == nullptr)
        return -1;
    const std::vector<std::string>& names = CurrentMacroRun().menuNames;
    std::string name = Lower(ctx->attribute);
    auto found = name.empty() ? names.end() : std::find(names.begin(), names.end(), name);
    // An unknown or empty name still compiles, as -1: RunMenuText fails on it, while
    // RunPushMenuSelection takes it as a request for the value chosen last in any menu.
    return AddIntArg(found == names.end() ? -1 : static_cast<int>(found - names.begin())) == 0 ? 0 : -1;
}

int RunMenuSelect(MacroContext* ctx)
{
    ctx->menuCollect = true;
    return 0;
}

int RunMenuSelectEnd(MacroContext* ctx)
{
    ctx->menuCollect = false;
    if (ctx->page != nullptr) {
        const std::vector<int>& collected = SelectCandidates();
        // While menuCollect is set, CollectVariable puts attribute variables into the candidates
        // instead of printing them; here they are added to those of earlier blocks.
        ListedVariables(ctx->page).insert(ListedVariables(ctx->page).end(), collected.begin(), collected.end());
    }
    return 0;
}

int RunMenuText(MacroContext* ctx)
{
    int menu = NextIntArg();
    if (menu < 0 || ctx->page == nullptr)
        return -1;
    ResultPage* page = ctx->page;
    const std::vector<int>& selections = MenuSelections(page);
    int selection = menu < static_cast<int>(selections.size()) ? selections[static_cast<size_t>(menu)] : -1;
    const std::vector<int>& values = ItemValues(page);
    auto item = std::find(values.begin(), values.end(), selection);
    PrintMacroText(ctx, item != values.end() ? page->menuTexts[static_cast<size_t>(item - values.begin())].c_str()
                                             : NullText);
    return 0;
}

int RunPushMenuSelection(MacroContext* ctx)
{
    int menu = NextIntArg();
    ResultPage* page = ctx->page;
    if (page == nullptr)
        return MacroPushNumber(ctx, -1);
    if (menu < 0)
        return MacroPushNumber(ctx, page->chosenIndex);
    const std::vector<int>& selections = MenuSelections(page);
    return MacroPushNumber(ctx, menu < static_cast<int>(selections.size()) ? selections[static_cast<size_t>(menu)] : 0);
}

// Turns a menu command back into its item and records the choice. With menus of three and two
// items, first command + 4 is item 4, so only the selection of menu 1 changes. Returns 0 and
// changes nothing for a command that belongs to no item.
int ChooseMacroMenuItem(ResultPage* page, int command)
{
    int item = command - MACRO_MENU_FIRST_COMMAND;
    if (page == nullptr || item < 0 || item >= static_cast<int>(ItemValues(page).size()))
        return 0;
    int value = ItemValues(page)[static_cast<size_t>(item)];
    page->chosenSlot = item;
    page->chosenIndex = value;
    MenuSelections(page)[static_cast<size_t>(ItemMenus(page)[static_cast<size_t>(item)])] = value;
    return 1;
}
