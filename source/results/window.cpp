// Result windows: showing a finished page.
#include "results/results.h"

#include "gui/app.h"

void* ShowResultWindow(int mode, ResultPage* page)
{
    (void)mode;
    if (page == nullptr)
        return nullptr;
    const std::string& macro = page->macroTitle.empty() ? page->macroPath : page->macroTitle;
    AppMessage(nullptr, "Result page of macro '%s' not shown (no window)", macro.c_str());
    FreeResultPage(page);
    return nullptr;
}
