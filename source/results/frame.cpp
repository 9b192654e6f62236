// The frame of a printed result page: header (program, case, times), footer
// (macro title and file), separator lines and the page label.
#include "results/results_internal.h"

#include "gui/app.h"
#include "rules/rules.h"
#include "store/store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// One line of the header or the footer.
struct PageFrameLine {
    // The anchor of the text: 0 for a left-aligned line, the page width for a right-aligned one.
    int x;
    // Filled in once all lines are collected. Header lines count from the top of the header,
    // footer lines from the top of the page.
    int y;
    std::string text;
    int alignment; // AppDrawText flags: 0 left, 2 right
    int line;      // from 1
};

struct PageFrame {
    // Stays true from the first BuildPageFrame until FreePageFrame, so the pages in between share
    // the same texts, the printed time included.
    bool built = false;
    std::vector<PageFrameLine> header;
    std::vector<PageFrameLine> footer;
};
PageFrame Frame;

// A stored text, or `fallback` when it was never set.
std::string StoredText(int var, const char* fallback)
{
    const char* text = GetStringVar(var);
    return text != nullptr && *text != '\0' ? text : fallback;
}

// A stored time as "Www Mmm dd hh:mm:ss yyyy", or "(none)" when it is not set.
std::string StoredTime(int var)
{
    return GetTimeVar(var) != 0 ? GetTimeStr(var) : "(none)";
}

std::string CurrentTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &local);
    return buffer;
}

void DrawLines(AppPainter* painter, const std::vector<PageFrameLine>& lines, int top)
{
    for (const PageFrameLine& line : lines)
        AppDrawText(painter, line.x, top + line.y, line.alignment, line.text);
}

void DrawRule(AppPainter* painter, int y)
{
    AppSetLinePen(0, 0, 1);
    const AppPoint points[] = {{0, y}, {Drawing.pageWidth, y}};
    AppDrawPolyline(painter, points, 2);
}

} // namespace

// Collects the texts and sets Drawing.headerHeight and Drawing.footerHeight, which DrawPageFrame
// reads, so it has to run first. While a frame exists the call returns at once and leaves the
// heights alone.
void BuildPageFrame(AppPainter* painter, const ResultPage* page)
{
    if (Frame.built)
        return;
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    Frame = PageFrame{};
    Frame.built = true;
    const int width = Drawing.pageWidth;
    Frame.header.push_back({width, 0, "Korvan " + std::string(ProgramVersionText), 2, 1});
    int line = 1;
    bool rightTaken = false;
    if (GetIntVar(VRG_ROH_CaseName) != 0) {
        Frame.header.push_back({0, 0, "Case: " + StoredText(VRC_Name, "(untitled)"), 0, 1});
        line = 2;
    }
    // The texts are all made here, before the switches are looked at; the order of the entries is
    // the order in which they fill the header.
    const struct {
        int switchVar;
        std::string text;
    } optional[] = {
        {VRG_ROH_CaseDir, "Directory: " + StoredText(VRC_CaseDir, "(none)")},
        {VRG_ROH_CaseTime, "Modified: " + StoredTime(VRC_Time)},
        {VRG_ROH_CaseFile, "Case file: " + StoredText(VRC_CaseFile, "(none)")},
        {VRG_ROH_Time, CurrentTimeText()},
    };
    for (const auto& item : optional) {
        if (GetIntVar(item.switchVar) == 0)
            continue;
        if (rightTaken) {
            Frame.header.push_back({width, 0, item.text, 2, line});
            ++line;
            rightTaken = false;
        } else {
            Frame.header.push_back({0, 0, item.text, 0, line});
            if (line < 2)
                ++line;
            else
                rightTaken = true;
        }
    }
    // A half-filled line counts as used. With the case name and all four options `line` ends at 4,
    // so the height is 4 * lh + 2.
    Drawing.headerHeight = lh * (line + (rightTaken ? 1 : 0)) + 2;
    for (PageFrameLine& node : Frame.header)
        node.y = (node.line - 1) * lh;

    if (GetIntVar(VRG_ROH_MacTitle) != 0)
        Frame.footer.push_back({0, 0, "Macro title : " + page->macroTitle, 0, 1});
    if (GetIntVar(VRG_ROH_MacFile) != 0)
        Frame.footer.push_back({width, 0, "Macro file : " + page->macroPath, 2, 1});
    Drawing.footerHeight = Frame.footer.empty() ? 0 : lh + 5;
    // Footer positions are already measured from the page top, which is why DrawPageFrame draws
    // them with an offset of 0.
    for (PageFrameLine& node : Frame.footer)
        node.y = Drawing.pageBodyHeight - lh;
}

// Page 3 with letter 'b' gives "Page   3b"; the number is padded to three places.
std::string PageLabelText()
{
    char label[32];
    std::snprintf(label, sizeof label, "Page %3d", Drawing.pageCounter);
    std::string text = label;
    if (Drawing.pageLetter != 0)
        text += Drawing.pageLetter;
    return text;
}

void DrawPageFrame(AppPainter* painter, const ResultPage* page, bool continuation)
{
    Drawing.labelHeight = 0;
    AppSetResultFont(painter, 3);
    AppSetTextColor(0, 1);
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    if (page->severalPages || page->tooWide) {
        // Must be worked out before the letter is set below, since the very first page is
        // recognised by having no letter yet. It needs no newPage.
        const bool firstPage = Drawing.pageCounter == 1 && Drawing.pageLetter == 0;
        // A page that is too wide is split into lettered parts: a continuation moves from 'a' to
        // 'b', anything else starts at 'a'.
        if (page->tooWide)
            Drawing.pageLetter = continuation && Drawing.pageLetter != 0 ? static_cast<char>(Drawing.pageLetter + 1) : 'a';
        if (!firstPage)
            painter->newPage();
        AppDrawText(painter, Drawing.pageWidth, 0, 2, PageLabelText());
        Drawing.labelHeight = lh;
    }
    DrawLines(painter, Frame.header, Drawing.labelHeight);
    int headerBottom = 0;
    for (const PageFrameLine& node : Frame.header)
        headerBottom = std::max(headerBottom, node.y + lh);
    DrawRule(painter, Drawing.labelHeight + headerBottom + 1);
    // Negative, so that the body starts below the label and the header.
    Drawing.bodyOffset = -(Drawing.labelHeight + Drawing.headerHeight);
    if (Drawing.footerHeight >= 1) {
        // With a footer height of lh + 5 the rule lies at pageBodyHeight - lh - 3, three units
        // above the footer text.
        DrawRule(painter, Drawing.pageBodyHeight - Drawing.footerHeight + 2);
        DrawLines(painter, Frame.footer, 0);
    }
}

void FreePageFrame()
{
    // Also resets `built`, so the next BuildPageFrame reads the stored texts and the clock again.
    Frame = PageFrame{};
}
