// Running a report macro into a result page.
#include "macro/macro.h"

#include "gui/app.h"

ResultPage* ExecuteMacro(int index, void* parent)
{
    const char* path = index >= 0 && static_cast<size_t>(index) < MacroRegistry.size()
                           ? MacroRegistry[static_cast<size_t>(index)].path.c_str()
                           : "";
    AppMessage(parent, "Report macro '%s' cannot be run in this version", path);
    return nullptr;
}
