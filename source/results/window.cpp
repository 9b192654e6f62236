// Result windows: showing a finished page, the window's message handler, its
// screen painting of the visible region, copying, saving and printing.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Set while a print job runs: the window handler drops every message then, and
// a close that arrives meanwhile is carried out after the job.
bool PrintingInProgress = false;
std::vector<kvWidget*> ClosesAfterPrinting;

ResultPage* PageOf(const kvWidget* view)
{
    return static_cast<ResultPage*>(AppGetViewData(view));
}

// Lays the page out for the screen with a measuring painter and gives the
// window the page's size.
void LayOutForScreen(kvWidget* view, ResultPage* page)
{
    std::unique_ptr<AppPainter> measure = AppCreatePixmapPainter(1, 1);
    LayoutResultPage(measure.get(), page, MODE_SCREEN);
    AppMacroViewSetPageSize(view, page->contentWidth, page->contentHeight);
}

void PaintRegion(kvWidget* view, AppPainter* painter, int x, int y, int width, int height)
{
    ResultPage* page = PageOf(view);
    if (page == nullptr)
        return;
    if (page->cw == 0)
        LayOutForScreen(view, page);
    ++page->paintCount;
    page->originX = x;
    page->originY = y;
    page->visibleWidth = width;
    page->visibleHeight = height;
    PaintResultWindow(painter, page);
}

// The close of a window: its records go, the page is freed.
void CloseWindow(kvWidget* view)
{
    ForgetResultWindow(view);
    FreeResultPage(PageOf(view));
    AppSetViewData(view, nullptr);
}

void PinUpResultWindow(kvWidget* view, ResultPage* page)
{
    char title[512];
    std::snprintf(title, sizeof title, "%s - (pin-up)", page->macroTitle.c_str());
    AppSetWindowTitle(view, title);
    RegisterPinUpResultWindow(view);
}

// "saved-macro.txt" in the user's case folder, replaced through the safe
// writer; a failure is reported as the text print reports it.
void SaveResultPageText(kvWidget* view, const ResultPage* page)
{
    const std::string path = AppSettings.UserCaseDir + "/saved-macro.txt";
    std::string error;
    if (!SaveResultPageTextFile(page, path, false, &error))
        AppMessage(view, "%s: %s", "saved-macro.txt", error.c_str());
}

const int DeformationScales[] = {0, 1, 10, 100, 1000, 10000};

} // namespace

void PaintResultWindow(AppPainter* painter, ResultPage* page)
{
    AppSetTextColor(0, 0);
    PaintResultPage(page, painter, MODE_SCREEN);
}

int PrintResultPage(ResultPage* page)
{
    std::unique_ptr<AppPainter> painter = AppBeginPrint();
    if (painter == nullptr)
        return 0;
    // The print is an A4 page with margins of 12 mm: the page is 210 / 12 and
    // 297 / 12 margins wide and tall.
    const AppPoint margin = AppPrinterMargins();
    const int savedX = page->originX, savedY = page->originY;
    const int savedWidth = page->visibleWidth, savedHeight = page->visibleHeight;
    page->originX = page->originY = 0;
    page->contentWidth = page->visibleWidth = margin.x * 210 / 12 - 2 * margin.x;
    page->contentHeight = page->visibleHeight = margin.y * 297 / 12 - 2 * margin.y;
    LayoutResultPage(painter.get(), page, MODE_PRINTER);
    PaintResultPage(page, painter.get(), MODE_PRINTER);
    AppEndPrint(std::move(painter));
    page->originX = savedX;
    page->originY = savedY;
    page->visibleWidth = savedWidth;
    page->visibleHeight = savedHeight;
    page->cw = 0;
    FreePageFrame();
    return 1;
}

int ResultWindowAction(kvWidget* view, int event, intptr_t value)
{
    if (PrintingInProgress) {
        if (event == 7)
            ClosesAfterPrinting.push_back(view);
        return 0;
    }
    ResultPage* page = PageOf(view);
    switch (event) {
    case 4:
        page = reinterpret_cast<ResultPage*>(value);
        AppSetViewData(view, page);
        AppSetWindowTitle(view, page->macroTitle.c_str());
        page->paintCount = 0;
        return 0;
    case 5:
        if (page != nullptr) {
            LayOutForScreen(view, page);
            AppResizeToDesktop(view, page->contentWidth + 30, page->contentHeight + 30);
            AppMacroViewRepaint(view);
        }
        return 0;
    case 7:
        CloseWindow(view);
        return 0;
    case 111:
        AppCloseResultWindow(view);
        return 0;
    case 380:
        if (page != nullptr && AppPrintDialog()) {
            PrintingInProgress = true;
            PrintResultPage(page);
            PrintingInProgress = false;
            AppMacroViewRepaint(view);
            for (kvWidget* closed : std::exchange(ClosesAfterPrinting, {}))
                CloseWindow(closed);
        }
        return 0;
    case 1151:
        if (page != nullptr)
            SaveResultPageText(view, page);
        return 0;
    case 2018:
        if (page != nullptr)
            AppSetClipboardText(BuildResultPageClipboardText(page));
        return 0;
    case 2046:
        if (page != nullptr)
            PinUpResultWindow(view, page);
        return 0;
    default:
        break;
    }
    if (page != nullptr && event >= 2137 && event <= 2146) {
        if (event <= 2142)
            page->deformationScale = DeformationScales[event - 2137];
        else if (PageHasElement(page, RE_GRAPH_SURFACE))
            page->surfaceViewChoice = event - 2143;
        page->cw = 0;
        AppMacroViewRepaint(view);
    }
    return 0;
}

void* ShowResultWindow(int mode, ResultPage* page)
{
    if (page == nullptr)
        return nullptr;
    ResultPagePainter = PaintRegion;
    kvWidget* view = AppCreateResultWindow(ResultWindowAction, reinterpret_cast<intptr_t>(page));
    if (view == nullptr) {
        const std::string& macro = page->macroTitle.empty() ? page->macroPath : page->macroTitle;
        AppMessage(nullptr, "Result page of macro '%s' not shown (no window)", macro.c_str());
        FreeResultPage(page);
        return nullptr;
    }
    if (mode == 1)
        PinUpResultWindow(view, page);
    else
        RegisterOpenResultWindow(view);
    return view;
}
