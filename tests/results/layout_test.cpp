// Layout and painting of result pages with the recording painter: text flow,
// tables, wrapping, graphs, visible-region painting and printed pages.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};
using PagePtr = std::unique_ptr<ResultPage, PageDeleter>;

constexpr int kBoth = TARGET_SCREEN | TARGET_PRINT;
constexpr int cw = 8;  // the recording painter's character width
constexpr int lh = 16; // and line spacing

// A text the recording painter drew: its left end and top, and the printer
// page it went to (pages started before it).
struct DrawnText {
    int x;
    int y;
    std::string text;
    int page;
};

// The texts, lines (x1 y1 x2 y2) and new pages of a recording.
struct Drawing {
    std::vector<DrawnText> texts;
    std::vector<std::vector<int>> lines;
    int newPages = 0;
};

// Reads one operation per string: a first word that names it, then its numbers. Operations other
// than text, line and page are skipped.
Drawing Parse(const AppRecordingPainter& painter)
{
    Drawing drawing;
    for (const std::string& operation : painter.operations) {
        std::istringstream in(operation);
        std::string word;
        in >> word;
        if (word == "text") {
            DrawnText text{};
            std::string colour;
            in >> text.x >> text.y >> colour;
            // Takes just the one blank after the colour, so that blanks at the start of the drawn
            // text survive.
            in.get();
            std::getline(in, text.text);
            // The recorded y lies one line spacing below the top of the text; the tests compare
            // tops.
            text.y -= lh;
            // The count of page breaks so far, so texts on the first page get 0.
            text.page = drawing.newPages;
            drawing.texts.push_back(text);
        } else if (word == "line") {
            std::vector<int> line(4);
            in >> line[0] >> line[1] >> line[2] >> line[3];
            drawing.lines.push_back(line);
        } else if (word == "page") {
            ++drawing.newPages;
        }
    }
    return drawing;
}

// Adds a text for both screen and printer, with font kind 0 and colour 0.
void Text(ResultPage* page, int line, int column, const std::string& text, int flags = 0)
{
    AppendReportText(page, kBoth, line, column, 0, flags, 0, text.c_str());
}

class ResultLayout : public ::testing::Test {
protected:
    // The frame is shared state outside the page. Freeing it on both sides keeps a test from
    // starting with the header of an earlier one and from leaving its own behind.
    void SetUp() override { FreePageFrame(); }
    void TearDown() override { FreePageFrame(); }

    // The visible size is set after layout and is larger than the small pages painted with it, so
    // nothing is left out for being outside the visible region.
    void PaintScreen(ResultPage* page)
    {
        LayoutResultPage(&painter, page, MODE_SCREEN);
        page->visibleWidth = page->visibleHeight = 20000;
        PaintResultPage(page, &painter, MODE_SCREEN);
        Recorded = Parse(painter);
    }

    // Lays out and prints on a printable area of `width` x `height` px.
    void Print(ResultPage* page, int width, int height)
    {
        // Here the sizes are input and must be set before layout: on the printer they are the
        // printable area, whereas on the screen layout works out the content size itself.
        page->contentWidth = page->visibleWidth = width;
        page->contentHeight = page->visibleHeight = height;
        LayoutResultPage(&painter, page, MODE_PRINTER);
        PaintResultPage(page, &painter, MODE_PRINTER);
        Recorded = Parse(painter);
    }

    // The page labels drawn, in order.
    std::vector<std::string> Labels() const
    {
        // rfind with position 0 can match only at the start of the text, so it is a test for the
        // prefix.
        std::vector<std::string> labels;
        for (const DrawnText& text : Recorded.texts)
            if (text.text.rfind("Page ", 0) == 0)
                labels.push_back(text.text);
        return labels;
    }

    AppRecordingPainter painter;
    Drawing Recorded;
};

TEST_F(ResultLayout, RowsFollowLineNumbersAndTextsFollowEachOther)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "Laminate");
    Text(page.get(), 1, 1, "L1");
    Text(page.get(), 4, 0, "next");
    PaintScreen(page.get());
    ASSERT_EQ(Recorded.texts.size(), 3u);
    EXPECT_EQ(Recorded.texts[0].x, cw);
    EXPECT_EQ(Recorded.texts[0].y, lh);
    // "Laminate" is 8 characters long, so the next text of the same line starts at 8 + 64 = 72.
    EXPECT_EQ(Recorded.texts[1].x, cw + 8 * cw);
    EXPECT_EQ(Recorded.texts[1].y, lh);
    EXPECT_EQ(Recorded.texts[2].x, cw);
    EXPECT_EQ(Recorded.texts[2].y, 2 * lh);
    // A margin of one character on both sides of the 10 characters of "LaminateL1": 8 + 80 + 8 =
    // 96.
    EXPECT_EQ(page->contentWidth, cw + 10 * cw + cw);
    EXPECT_EQ(page->contentHeight, 3 * lh + lh);
}

TEST_F(ResultLayout, TableColumnsTakeTheWidestCellAndRightCellsEndAtTheNextColumn)
{
    PagePtr page(CreateResultPage());
    const int cell = TEXT_TABLE_CELL;
    Text(page.get(), 1, 0, "a", cell);
    Text(page.get(), 1, 1, "12", cell | TEXT_RIGHT);
    Text(page.get(), 1, 2, "x", cell);
    Text(page.get(), 2, 0, "abcd", cell);
    Text(page.get(), 2, 1, "123456", cell | TEXT_RIGHT);
    Text(page.get(), 2, 2, "[mm]", cell | TEXT_AFTER_PREVIOUS);
    std::vector<int> columns;
    LayoutTableColumns(&painter, page.get(), 0, columns, MODE_SCREEN);
    // Layout has not run on this page yet, so the character width is set by hand. The columns of
    // the second call replace those of the first and are the ones compared.
    page->cw = cw;
    LayoutTableColumns(&painter, page.get(), 0, columns, MODE_SCREEN);
    // The entries are column starts, followed by the end of the last column: 8, 8 + 4 * 8 = 40
    // after "abcd", 40 + 6 * 8 = 88 after "123456", and 88 + 8 = 96 after "x". "[mm]" has 4
    // characters but does not widen its column, because it follows the cell before it.
    EXPECT_EQ(columns, (std::vector<int>{cw, 5 * cw, 11 * cw, 12 * cw}));

    PaintScreen(page.get());
    ASSERT_EQ(Recorded.texts.size(), 6u);
    EXPECT_EQ(Recorded.texts[0].x, cw);
    EXPECT_EQ(Recorded.texts[1].x, 11 * cw - 2 * cw); // right end at the start of column 2
    EXPECT_EQ(Recorded.texts[2].x, 11 * cw);
    EXPECT_EQ(Recorded.texts[4].x, 11 * cw - 6 * cw);
    EXPECT_EQ(Recorded.texts[5].x, 11 * cw); // directly after the cell before it
}

TEST_F(ResultLayout, PrinterOnlyCellsGiveNoScreenWidth)
{
    PagePtr page(CreateResultPage());
    AppendReportText(page.get(), TARGET_PRINT, 1, 0, 0, TEXT_TABLE_CELL, 0, "printed");
    AppendReportText(page.get(), TARGET_PRINT, 1, 1, 0, TEXT_TABLE_CELL, 0, "only");
    page->cw = cw;
    std::vector<int> columns;
    LayoutTableColumns(&painter, page.get(), 0, columns, MODE_SCREEN);
    // Two columns of width 0: both starts and the end stay at the left margin.
    EXPECT_EQ(columns, (std::vector<int>{cw, cw, cw}));
}

TEST_F(ResultLayout, LongTextsWrapAtEightyCharacterWidthsOnTheScreen)
{
    std::string words;
    // The words have 5 characters, so with blanks between them the text is 40 * 6 - 1 = 239
    // characters long.
    for (int i = 0; i < 40; ++i)
        words += (i > 0 ? " word" : "word") + std::to_string(i % 10);
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, words);
    Text(page.get(), 2, 0, "after");
    PaintScreen(page.get());
    ASSERT_GT(Recorded.texts.size(), 3u);
    std::string joined;
    // Leaves out the last text, "after". Writing i + 1 < size() avoids subtracting from an
    // unsigned size that might be 0.
    for (size_t i = 0; i + 1 < Recorded.texts.size(); ++i) {
        const DrawnText& line = Recorded.texts[i];
        // At most 79 characters, which hold 13 words (77 characters), so the 40 words need at
        // least four lines.
        EXPECT_LE(static_cast<int>(line.text.size()) * cw, 80 * cw - cw) << line.text;
        EXPECT_EQ(line.y, lh + static_cast<int>(i) * lh);
        // Joining with a single blank gives back the original text only if a break drops exactly
        // the blank it falls on and loses nothing else.
        joined += (i > 0 ? " " : "") + line.text;
    }
    EXPECT_EQ(joined, words);
    const int lines = static_cast<int>(Recorded.texts.size()) - 1;
    EXPECT_EQ(page->Element(0).wrappedLines, lines);
    EXPECT_EQ(Recorded.texts.back().y, lh + lines * lh);
}

TEST_F(ResultLayout, AnEmbeddedLineBreakWrapsAShortText)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "one\ntwo");
    Text(page.get(), 2, 0, "three");
    PaintScreen(page.get());
    ASSERT_EQ(Recorded.texts.size(), 3u);
    EXPECT_EQ(Recorded.texts[0].text, "one");
    EXPECT_EQ(Recorded.texts[1].text, "two");
    EXPECT_EQ(Recorded.texts[1].y, 2 * lh);
    EXPECT_EQ(Recorded.texts[2].y, 3 * lh);
}

TEST_F(ResultLayout, WrappingCutsWordsWiderThanTheWidth)
{
    const std::string word(30, 'w');
    EXPECT_EQ(CountWrappedLines(&painter, "", 10 * cw), 0);
    EXPECT_EQ(CountWrappedLines(&painter, "short", 10 * cw), 1);
    // Pieces of nine characters would make four lines (9 + 9 + 9 + 3). The check asks for no more
    // than three, the least that 30 characters need at 10 per line.
    const int lines = CountWrappedLines(&painter, word, 10 * cw);
    EXPECT_GE(lines, 3);
    size_t length = 0;
    // The return value is how many characters to move on, and `length` is how many to draw. A word
    // cut in the middle stops at 9 characters, 72 of the 80 px, and both numbers agree.
    EXPECT_EQ(NextWrappedLine(&painter, word, 10 * cw, &length), 9u);
    EXPECT_EQ(length, 9u);
    // A break at a blank may fill the width exactly: "ab cd" takes 5 * 8 = 40 px. The blank is
    // passed over but not drawn, hence 6 and 5.
    EXPECT_EQ(NextWrappedLine(&painter, "ab cd ef", 5 * cw, &length), 6u);
    EXPECT_EQ(length, 5u);
    // Even at width 0 one character is taken; otherwise a loop over the text would never advance.
    EXPECT_EQ(NextWrappedLine(&painter, "w", 0, &length), 1u);
}

TEST_F(ResultLayout, FitTextToWidthEndsACutTextWithTheMark)
{
    // A text exactly as wide as the space, here 24 px, stays whole.
    EXPECT_EQ(FitTextToWidth(&painter, "abc", 3 * cw), "abc");
    EXPECT_EQ(FitTextToWidth(&painter, "abcdef", 4 * cw), "ab»"); // the mark is two characters wide here
    // The mark alone takes 16 px and is returned even though the space is 8 px.
    EXPECT_EQ(FitTextToWidth(&painter, "abcdef", cw), "»");
}

TEST_F(ResultLayout, GraphsStandBelowTheTextAsFramedPictures)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "before");
    AddResultGraph(page.get(), RE_GRAPH_LAYER, 4); // no series: its empty frame
    AddResultGraph(page.get(), RE_GRAPH_EMPTY, 0);
    Text(page.get(), 2, 0, "after");
    PaintScreen(page.get());
    EXPECT_TRUE(page->imageFlag);
    const ResultElement& layer = page->Element(1);
    // Despite its name this is the RE_GRAPH_EMPTY element, whose height is 400.
    const ResultElement& xy = page->Element(2);
    EXPECT_EQ(layer.x, 32);
    EXPECT_EQ(layer.y, 2 * lh);
    // A graph takes its height in whole lines plus one: 300 / 16 + 1 = 19 lines, so the next one
    // starts at 32 + 304 = 336. The 400 px graph takes 26 lines, which puts "after" at 336 + 416 =
    // 752.
    EXPECT_EQ(xy.y, layer.y + (300 / lh + 1) * lh);
    // Four edges for each of the two frames. The first line is the top edge, from x = 32 to 532,
    // and the second the right edge.
    ASSERT_EQ(Recorded.lines.size(), 8u);
    EXPECT_EQ(Recorded.lines[0], (std::vector<int>{32, 2 * lh, 532, 2 * lh}));
    EXPECT_EQ(Recorded.lines[1], (std::vector<int>{532, 2 * lh, 532, 2 * lh + 300}));
    EXPECT_EQ(Recorded.texts.back().y, xy.y + (400 / lh + 1) * lh);
    EXPECT_EQ(page->contentWidth, 500 + 50 + cw);
}

TEST_F(ResultLayout, TheScreenPaintsOnlyTheVisibleRegion)
{
    PagePtr page(CreateResultPage());
    for (int line = 1; line <= 1000; ++line)
        Text(page.get(), line, 0, "row " + std::to_string(line));
    LayoutResultPage(&painter, page.get(), MODE_SCREEN);
    // Row n stands at y = n * 16, so row 500 moves to the top edge. The 160 px below it hold ten
    // rows; row 510 would start just where the region ends.
    page->originY = 500 * lh;
    page->visibleWidth = 400;
    page->visibleHeight = 10 * lh;
    PaintResultPage(page.get(), &painter, MODE_SCREEN);
    Recorded = Parse(painter);
    ASSERT_EQ(Recorded.texts.size(), 10u);
    EXPECT_EQ(Recorded.texts.front().text, "row 500");
    EXPECT_EQ(Recorded.texts.front().y, 0);
    EXPECT_EQ(Recorded.texts.back().text, "row 509");
}

TEST_F(ResultLayout, PrintedPagesCarryLabelsAndStopAtFifty)
{
    PagePtr page(CreateResultPage());
    for (int line = 1; line <= 30; ++line)
        Text(page.get(), line, 0, "row");
    Print(page.get(), 600, 12 * lh);
    const std::vector<std::string> labels = Labels();
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "Page   1");
    EXPECT_EQ(labels[1], "Page   2");
    // The first page starts without a page break, so there is one break fewer than labels.
    EXPECT_EQ(Recorded.newPages, static_cast<int>(labels.size()) - 1);
    int rows = 0;
    for (const DrawnText& text : Recorded.texts) {
        if (text.text != "row")
            continue;
        ++rows;
        EXPECT_LT(text.y + lh, 12 * lh) << "row below the printable height on page " << text.page;
    }
    EXPECT_EQ(rows, 30);

    // Without clearing the recording, the labels of the first print would be counted again below.
    painter.operations.clear();
    FreePageFrame();
    PagePtr longPage(CreateResultPage());
    // Rows 16 px apart that must end above 192 px make at most 11 to a page. Fifty pages hold no
    // more than 550 of the 600 rows, so the limit is certain to be reached.
    for (int line = 1; line <= 600; ++line)
        Text(longPage.get(), line, 0, "row");
    Print(longPage.get(), 600, 12 * lh);
    EXPECT_EQ(Labels().size(), 50u);
    EXPECT_EQ(Labels().back(), "Page  50");
}

TEST_F(ResultLayout, TooWidePagesPrintInLetteredStrips)
{
    PagePtr page(CreateResultPage());
    const std::string wide(100, 'w');
    // As table cells the texts are drawn whole instead of wrapped, and the comparison with `wide`
    // below depends on that.
    for (int line = 1; line <= 16; ++line)
        Text(page.get(), line, 0, wide, TEXT_TABLE_CELL);
    Print(page.get(), 60 * cw, 12 * lh);
    // 100 characters take 800 px on a page of 480, so two strips are needed, and 16 rows do not
    // fit into 12 lines, so there are two bands. The strips of a band come out before the next
    // band begins.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Page   1a", "Page   1b", "Page   2a", "Page   2b"}));
    // The second strip of a band shows the same rows shifted left by a page width.
    std::vector<int> firstPageX;
    std::vector<int> secondStripX;
    for (const DrawnText& text : Recorded.texts) {
        if (text.text != wide)
            continue;
        if (text.page == 0)
            firstPageX.push_back(text.x);
        // Page 0 is strip 1a and page 1 is strip 1b, so the two lists hold the same rows.
        if (text.page == 1)
            secondStripX.push_back(text.x);
    }
    ASSERT_FALSE(firstPageX.empty());
    ASSERT_EQ(firstPageX.size(), secondStripX.size());
    EXPECT_EQ(secondStripX[0], firstPageX[0] - 60 * cw);
}

TEST_F(ResultLayout, APageThatFitsHasNoLabelAndTheHeaderStartsAtTheTop)
{
    PagePtr page(CreateResultPage());
    page->macroTitle = "Laminate properties";
    Text(page.get(), 1, 0, "row");
    Print(page.get(), 600, 40 * lh);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(Recorded.newPages, 0);
    ASSERT_GE(Recorded.texts.size(), 2u);
    EXPECT_EQ(Recorded.texts[0].text.rfind("Korvan ", 0), 0u);
    // The version line is set flush right: its start plus its width meets the page width of 600.
    EXPECT_EQ(Recorded.texts[0].x + static_cast<int>(Recorded.texts[0].text.size()) * cw, 600);
    EXPECT_EQ(Recorded.texts[0].y, 0);
    // Header of the version line alone: lh + 2; the body starts below it.
    EXPECT_EQ(Recorded.texts[1].text, "row");
    EXPECT_EQ(Recorded.texts[1].y, lh + 2);
}

TEST_F(ResultLayout, HeaderAndFooterLinesFollowTheirSwitches)
{
    ASSERT_EQ(InitStore(), 0);
    Handle currentCase = CreateStoreItem(IT_CASE);
    SetItemStringVar(VRC_Name, currentCase, "Wing box");
    Handle options = GetCurrentItem(IT_GENERAL);
    // The switches are variables of the general item, which is created if the store does not hold
    // one yet.
    if (options == nullptr)
        options = CreateStoreItem(IT_GENERAL);
    struct {
        int caseName, caseDir, macroTitle, macroFile;
        int bodyTop;                        // the header's height
        std::vector<std::string> expected;  // header and footer texts after the version line
        int footerLines;
    } const cases[] = {
        {0, 0, 0, 0, lh + 2, {}, 0},
        {1, 0, 0, 0, 2 * lh + 2, {"Case: Wing box"}, 0},
        // The directory takes line 2 at the left with its right half still
        // free: the height counts L + T = 3 lines.
        {1, 1, 1, 1, 3 * lh + 2, {"Case: Wing box", "Directory: (none)", "Macro title : Laminate properties",
                                   "Macro file : /macros/lam2d.kmf"}, 1},
    };
    for (const auto& c : cases) {
        SetItemIntVar(VRG_ROH_CaseName, c.caseName, options);
        SetItemIntVar(VRG_ROH_CaseDir, c.caseDir, options);
        SetItemIntVar(VRG_ROH_MacTitle, c.macroTitle, options);
        SetItemIntVar(VRG_ROH_MacFile, c.macroFile, options);
        // The new switches show only in a frame that is built again, so the old frame is dropped
        // along with the old recording.
        painter.operations.clear();
        FreePageFrame();
        PagePtr page(CreateResultPage());
        page->macroTitle = "Laminate properties";
        page->macroPath = "/macros/lam2d.kmf";
        Text(page.get(), 1, 0, "row");
        Print(page.get(), 600, 40 * lh);
        std::vector<std::string> frameTexts;
        int rowY = -1;
        for (const DrawnText& text : Recorded.texts) {
            // The version line is left out of the comparison because its text depends on the
            // version. Everything else that is not the row belongs to the header or footer, in
            // drawing order.
            if (text.text == "row")
                rowY = text.y;
            else if (text.text.rfind("Korvan ", 0) != 0)
                frameTexts.push_back(text.text);
        }
        EXPECT_EQ(rowY, c.bodyTop) << c.caseName << c.caseDir;
        EXPECT_EQ(frameTexts, c.expected);
        // Separator lines across the page: under the header, over a footer.
        int separators = 0;
        // Counts only horizontal lines from x = 0 to the full width of 600. The header contributes
        // one in all three cases and the footer adds its own.
        for (const std::vector<int>& line : Recorded.lines)
            separators += line[0] == 0 && line[2] == 600 && line[1] == line[3] ? 1 : 0;
        EXPECT_EQ(separators, 1 + c.footerLines);
    }
    FreePageFrame();
    FreeStore();
}

} // namespace
