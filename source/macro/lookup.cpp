// Finding and counting report macros of the registry: by title, file name,
// view type and menu slot.
#include "macro/macro.h"

#include <algorithm>
#include <cstring>

int FindMacroByTitle(const char* title)
{
    if (title == nullptr || !MacroRegistryExists)
        return -1;
    for (size_t n = 0; n < MacroRegistry.size(); ++n)
        if (MacroRegistry[n].title == title)
            return static_cast<int>(n);
    return -1;
}

int FindMacroByFileName(const char* name)
{
    if (name == nullptr || *name == '\0' || !MacroRegistryExists)
        return -1;
    for (size_t n = 0; n < MacroRegistry.size(); ++n) {
        const std::string& path = MacroRegistry[n].path;
        for (size_t at = path.find(name); at != std::string::npos; at = path.find(name, at + 1))
            if (at == 0 || path[at - 1] == '/' || path[at - 1] == '\\')
                return static_cast<int>(n);
    }
    return -1;
}

namespace {

// The first index from `start` whose entry satisfies the test, or -1.
template <typename Test> int FindMacroFrom(int start, Test test)
{
    if (!MacroRegistryExists)
        return -1;
    for (size_t n = static_cast<size_t>(std::max(start, 0)); n < MacroRegistry.size(); ++n)
        if (test(MacroRegistry[n]))
            return static_cast<int>(n);
    return -1;
}

template <typename Test> int CountMacros(Test test)
{
    if (!MacroRegistryExists)
        return 0;
    return static_cast<int>(std::count_if(MacroRegistry.begin(), MacroRegistry.end(), test));
}

} // namespace

int FindMacroByViewType(int viewType)
{
    return FindMacroFrom(0, [=](const MacroFileEntry& e) { return e.viewType == viewType; });
}

int FindMacroBySlotType(int menuSlot, int viewType)
{
    return FindMacroFrom(0, [=](const MacroFileEntry& e) { return e.menuSlot == menuSlot && e.viewType == viewType; });
}

int LookupMacroBySlotType(int menuSlot, int viewType)
{
    return FindMacroBySlotType(menuSlot, viewType);
}

int FindNextMacroForSlot(int index, int menuSlot)
{
    return FindMacroFrom(index + 1, [=](const MacroFileEntry& e) { return e.menuSlot == menuSlot; });
}

int CountMacrosOfViewType(int viewType)
{
    return CountMacros([=](const MacroFileEntry& e) { return e.viewType == viewType; });
}

int CountMacrosForSlot(int viewType, int menuSlot)
{
    return CountMacros([=](const MacroFileEntry& e) { return e.viewType == viewType && e.menuSlot == menuSlot; });
}

int CountLamFpfMacros()
{
    return CountMacros([](const MacroFileEntry& e) { return e.menuSlot == 41 && e.viewType != -1; });
}
