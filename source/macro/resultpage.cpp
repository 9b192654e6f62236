// Result pages of report macros: running a macro into a page, writing a page
// as text and freeing it.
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

void WriteResultPageText(const ResultPage* page, std::FILE* file)
{
    if (page == nullptr || file == nullptr)
        return;
    for (const std::string& line : page->lines)
        std::fprintf(file, "%s\n", line.c_str());
}

void FreeResultPage(ResultPage* page)
{
    delete page;
}
