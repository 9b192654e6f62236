// Result windows: showing a finished page, the window's message handler, its
// screen painting of the visible region, copying, saving and printing.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "store/store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// Set while a print job runs: the window handler drops every message then, and
// a close that arrives meanwhile is carried out after the job.
bool PrintingInProgress = false;
std::vector<kvWidget*> ClosesAfterPrinting;

// The menu bar table of every open window (the window owns it).
std::map<const kvWidget*, MenuEntry*> WindowMenus;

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

// Lays the page out again and repaints the window (the window keeps its size).
void Relayout(kvWidget* view, ResultPage* page)
{
    LayOutForScreen(view, page);
    ReportResultGraphErrors(page);
    AppMacroViewRepaint(view);
}

// The close of a window: its records go, the page and the menus are freed.
void CloseWindow(kvWidget* view)
{
    ForgetViewObject(view);
    ForgetResultWindow(view);
    FreeResultPage(PageOf(view));
    AppSetViewData(view, nullptr);
    FreePageFrame();
    if (auto menus = WindowMenus.find(view); menus != WindowMenus.end()) {
        MenuFree(menus->second);
        WindowMenus.erase(menus);
    }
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

// The page as text in the print destination's file (PRINTDOSDLG) in the
// current case's folder, appended to or replaced; "%s: %s" (file name, system
// error) when it cannot be written.
void PrintResultPageToTextFile(kvWidget* view, const ResultPage* page)
{
    Handle currentCase = GetCurrentItem(IT_CASE);
    const char* folder = currentCase != nullptr ? GetItemStringVar(VRC_CaseDir, currentCase) : nullptr;
    const std::string path =
        std::string(folder != nullptr ? folder : NullText) + "/" + ResultOutputFileName;
    std::string error;
    if (!SaveResultPageTextFile(page, path, ResultOutputAppend != 0, &error))
        AppMessage(view, "%s: %s", ResultOutputFileName.c_str(), error.c_str());
}

// Print: the page's object is current while the page prints to the printer
// or the text file; a close that arrives meanwhile is carried out after.
void PrintWindowPage(kvWidget* view, ResultPage* page)
{
    if (ResultOutputToFile == 0 && !AppPrintDialog())
        return;
    Handle previousCase = GetCurrentItem(IT_CASE);
    if (page->runItem != nullptr)
        SetCurrentItem(page->runItem);
    PrintingInProgress = true;
    if (ResultOutputToFile != 0)
        PrintResultPageToTextFile(view, page);
    else
        PrintResultPage(page);
    PrintingInProgress = false;
    AppMacroViewRepaint(view);
    if (previousCase != nullptr)
        SetCurrentItem(previousCase);
    for (kvWidget* closed : std::exchange(ClosesAfterPrinting, {}))
        CloseWindow(closed);
}

// Rerun: the window's macro runs again into a new page (or `fresh` is taken),
// which keeps the old page's sizes and graph settings; a run that gives no
// page keeps the old one.
void RerunWindowMacro(kvWidget* view, ResultPage* page, ResultPage* fresh)
{
    AppWaitCursor wait;
    if (fresh == nullptr)
        fresh = ExecuteMacro(-1, view);
    if (fresh != nullptr && fresh != page) {
        fresh->contentWidth = page->contentWidth;
        fresh->contentHeight = page->contentHeight;
        fresh->visibleWidth = page->visibleWidth;
        fresh->visibleHeight = page->visibleHeight;
        fresh->lh = page->lh;
        fresh->paintCount = page->paintCount;
        fresh->deformationScale = page->deformationScale;
        fresh->surfaceViewChoice = page->surfaceViewChoice;
        fresh->plotFrameSwitches = page->plotFrameSwitches;
        FreeResultPage(page);
        AppSetViewData(view, fresh);
        page = fresh;
    }
    Relayout(view, page);
}

// Copy picture: the whole page laid out and painted into an image that goes
// to the clipboard; the window lays the page out again before its next paint.
void CopyPagePicture(ResultPage* page)
{
    AppWaitCursor wait;
    std::unique_ptr<AppPainter> painter = AppCreatePixmapPainter(std::max(page->contentWidth, 1),
                                                                 std::max(page->contentHeight, 1));
    LayoutResultPage(painter.get(), page, MODE_SCREEN);
    const int savedX = page->originX, savedY = page->originY;
    const int savedWidth = page->visibleWidth, savedHeight = page->visibleHeight;
    page->originX = page->originY = 0;
    page->visibleWidth = page->contentWidth;
    page->visibleHeight = page->contentHeight;
    PaintResultWindow(painter.get(), page);
    AppSetClipboardPainterImage(painter.get());
    page->originX = savedX;
    page->originY = savedY;
    page->visibleWidth = savedWidth;
    page->visibleHeight = savedHeight;
    page->cw = 0;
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
    AppWaitCursor wait;
    // The print is an A4 page with margins of 12 mm: the page is 210 / 12 and
    // 297 / 12 margins wide and tall.
    const AppPoint margin = AppPrinterMargins();
    const int savedX = page->originX, savedY = page->originY;
    const int savedWidth = page->visibleWidth, savedHeight = page->visibleHeight;
    page->originX = page->originY = 0;
    page->contentWidth = page->visibleWidth = margin.x * 210 / 12 - 2 * margin.x;
    page->contentHeight = page->visibleHeight = margin.y * 297 / 12 - 2 * margin.y;
    LayoutResultPage(painter.get(), page, MODE_PRINTER);
    ReportResultGraphErrors(page);
    SetIntVar(VRG_Print, 1);
    PaintResultPage(page, painter.get(), MODE_PRINTER);
    SetIntVar(VRG_Print, 0);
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
    if (event == 4) {
        page = reinterpret_cast<ResultPage*>(value);
        RememberViewObject(view, page->viewType);
        AppSetViewData(view, page);
        AppSetWindowTitle(view, page->macroTitle.c_str());
        page->paintCount = 0;
        return 0;
    }
    if (event == 7) {
        CloseWindow(view);
        return 0;
    }
    if (page == nullptr)
        return 0;
    switch (event) {
    case 5: {
        AppWaitCursor wait;
        LayOutForScreen(view, page);
        ReportResultGraphErrors(page);
        AppResizeToDesktop(view, page->contentWidth + 30, page->contentHeight + 30);
        AppMacroViewRepaint(view);
        return 0;
    }
    case 6:
        AppMacroViewRepaint(view);
        return 0;
    case MSG_MENU_ABOUT_TO_SHOW:
        if (auto menus = WindowMenus.find(view); menus != WindowMenus.end())
            MenuUpdateState(menus->second, view, reinterpret_cast<kvWidget*>(value));
        return 0;
    case 111:
        AppCloseResultWindow(view);
        return 0;
    case 113:
        if (!page->helpTopic.empty())
            ShowHelpFile(page->helpTopic);
        else
            ShowHelpTopic(view, 228);
        return 0;
    case 115:
        RerunWindowMacro(view, page, reinterpret_cast<ResultPage*>(value));
        return 0;
    case 380:
        PrintWindowPage(view, page);
        return 0;
    case 1151:
        SaveResultPageText(view, page);
        return 0;
    case 2017:
        CopyPagePicture(page);
        return 0;
    case 2018: {
        AppWaitCursor wait;
        AppSetClipboardText(BuildResultPageClipboardText(page));
        page->cw = 0;
        return 0;
    }
    case 2046:
        PinUpResultWindow(view, page);
        return 0;
    case 2059:
        RegisterSharedDialogTemplates();
        AppRunDialog(view, "PRINTDOSDLG", PrintSetupDlgProc, 0);
        return 0;
    case 2097:
        if (RunGraphScalingDialog(view, page) == DLG_OK)
            Relayout(view, page);
        return 0;
    case 2098:
        ExportPageCsv(page);
        return 0;
    default:
        break;
    }
    if (event >= 2137 && event <= 2146) {
        if (event <= 2142)
            page->deformationScale = DeformationScales[event - 2137];
        else if (PageHasElement(page, RE_GRAPH_SURFACE))
            page->surfaceViewChoice = event - 2143;
        Relayout(view, page);
    } else if (event >= MACRO_MENU_FIRST_COMMAND) {
        ChooseMacroMenuItem(page, event);
        AppPostMessage(view, 115, 0);
    }
    return 0;
}

void* ShowResultWindow(int mode, ResultPage* page)
{
    if (page == nullptr)
        return nullptr;
    ResultPagePainter = PaintRegion;
    ResultWindowPageReader = [](void* window) { return PageOf(static_cast<kvWidget*>(window)); };
    MenuEntry* menus = BuildResultWindowMenus(mode, page);
    if (menus == nullptr)
        return nullptr;
    kvWidget* view = AppCreateResultWindow(ResultWindowAction, menus, reinterpret_cast<intptr_t>(page));
    if (view == nullptr) {
        MenuFree(menus);
        const std::string& macro = page->macroTitle.empty() ? page->macroPath : page->macroTitle;
        AppMessage(nullptr, "Result page of macro '%s' not shown (no window)", macro.c_str());
        FreeResultPage(page);
        return nullptr;
    }
    WindowMenus[view] = menus;
    if (mode == 1)
        PinUpResultWindow(view, page);
    else
        RegisterOpenResultWindow(view);
    return view;
}
