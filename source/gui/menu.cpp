// Menu tables: resolving their texts, copying, joining and freeing lists, and
// refreshing a built popup from the predicates of its entries.
#include "gui/app.h"
#include "store/store.h"

#include <cstdlib>
#include <cstring>

namespace {

int ListLength(const MenuEntry* list)
{
    int count = 0;
    while (list[count].txi != -1)
        ++count;
    return count;
}

} // namespace

void MenuResolveTexts(MenuEntry* list)
{
    for (MenuEntry* entry = list; entry && entry->txi != -1; ++entry) {
        if (entry->visible && !entry->visible())
            continue;
        entry->text = GetTxiText(entry->txi);
        if (entry->subList)
            MenuResolveTexts(entry->subList);
    }
}

MenuEntry* MenuCopy(const MenuEntry* list)
{
    if (!list)
        return nullptr;
    int count = ListLength(list);
    auto* copy = static_cast<MenuEntry*>(std::malloc(sizeof(MenuEntry) * (count + 1)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, list, sizeof(MenuEntry) * (count + 1));
    for (int i = 0; i < count; ++i) {
        copy[i].text = list[i].text ? strdup(list[i].text) : nullptr;
        copy[i].subList = MenuCopy(list[i].subList);
    }
    return copy;
}

MenuEntry* MenuAppend(MenuEntry* first, MenuEntry* second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    int firstCount = ListLength(first), secondCount = ListLength(second);
    auto* joined = static_cast<MenuEntry*>(std::realloc(first, sizeof(MenuEntry) * (firstCount + secondCount + 1)));
    if (!joined) {
        MenuFree(first);
        MenuFree(second);
        return nullptr;
    }
    std::memcpy(joined + firstCount, second, sizeof(MenuEntry) * (secondCount + 1));
    std::free(second);
    return joined;
}

void MenuFree(MenuEntry* list)
{
    if (!list)
        return;
    for (MenuEntry* entry = list; entry->txi != -1; ++entry) {
        std::free(const_cast<char*>(entry->text));
        MenuFree(entry->subList);
    }
    std::free(list);
}

void MenuUpdateState(const MenuEntry* list, void* context, kvWidget* popup)
{
    const MenuEntry* owner = nullptr;
    for (const MenuEntry* entry = list; entry && entry->txi != -1 && !owner; ++entry)
        if (entry->popup == popup && entry->subList)
            owner = entry;
    if (!owner)
        return;
    for (const MenuEntry* entry = owner->subList; entry->txi != -1; ++entry) {
        if (entry->command == -1)
            continue;
        if (entry->enable)
            AppEnableMenuCommand(popup, entry->command, entry->enable(context, entry->userValue) != 0);
        AppCheckMenuCommand(popup, entry->command, entry->check && entry->check(context) == 1);
    }
}
