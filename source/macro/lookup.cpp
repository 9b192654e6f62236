// Finding report macros of the registry by title and by file name.
#include "macro/macro.h"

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
