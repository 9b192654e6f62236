// Layout and painting of result pages with the recording painter: text flow,
// tables, wrapping, graphs, visible-region painting and printed pages.
#include "recording_painter.h"

#include "results/results.h"
#include "results/results_internal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};
using PagePtr = std::unique_ptr<ResultPage, PageDeleter>;

constexpr int kBoth = TARGET_SCREEN | TARGET_PRINT;
constexpr int cw = kCharWidth;
constexpr int lh = kLineHeight;

void Text(ResultPage* page, int line, int column, const std::string& text, int flags = 0)
{
    AppendReportText(page, kBoth, line, column, 0, flags, 0, text.c_str());
}

class ResultLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorded = Recording{};
        FreePageFrame();
    }
    void TearDown() override { FreePageFrame(); }

    void PaintScreen(ResultPage* page)
    {
        LayoutResultPage(nullptr, page, MODE_SCREEN);
        page->visibleWidth = page->visibleHeight = 20000;
        PaintResultPage(page, nullptr, MODE_SCREEN);
    }

    // Lays out and prints on a printable area of `width` x `height` px.
    void Print(ResultPage* page, int width, int height)
    {
        page->contentWidth = page->visibleWidth = width;
        page->contentHeight = page->visibleHeight = height;
        LayoutResultPage(nullptr, page, MODE_PRINTER);
        PaintResultPage(page, nullptr, MODE_PRINTER);
    }

    // The page labels drawn, in order.
    static std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const DrawnText& text : Recorded.texts)
            if (text.text.rfind("Page ", 0) == 0)
                labels.push_back(text.text);
        return labels;
    }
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
    EXPECT_EQ(Recorded.texts[1].x, cw + 8 * cw);
    EXPECT_EQ(Recorded.texts[1].y, lh);
    EXPECT_EQ(Recorded.texts[2].x, cw);
    EXPECT_EQ(Recorded.texts[2].y, 2 * lh);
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
    LayoutTableColumns(nullptr, page.get(), 0, columns, MODE_SCREEN);
    page->cw = cw;
    LayoutTableColumns(nullptr, page.get(), 0, columns, MODE_SCREEN);
    EXPECT_EQ(columns, (std::vector<int>{cw, 5 * cw, 11 * cw, 12 * cw}));

    PaintScreen(page.get());
    ASSERT_EQ(Recorded.texts.size(), 6u);
    EXPECT_EQ(Recorded.texts[0].x, cw);
    EXPECT_EQ(Recorded.texts[1].x, 11 * cw); // right end at the start of column 2
    EXPECT_EQ(Recorded.texts[1].flags, TEXT_RIGHT);
    EXPECT_EQ(Recorded.texts[2].x, 11 * cw);
    EXPECT_EQ(Recorded.texts[4].x, 11 * cw);
    EXPECT_EQ(Recorded.texts[5].x, 11 * cw); // directly after the cell before it
}

TEST_F(ResultLayout, PrinterOnlyCellsGiveNoScreenWidth)
{
    PagePtr page(CreateResultPage());
    AppendReportText(page.get(), TARGET_PRINT, 1, 0, 0, TEXT_TABLE_CELL, 0, "printed");
    AppendReportText(page.get(), TARGET_PRINT, 1, 1, 0, TEXT_TABLE_CELL, 0, "only");
    page->cw = cw;
    std::vector<int> columns;
    LayoutTableColumns(nullptr, page.get(), 0, columns, MODE_SCREEN);
    EXPECT_EQ(columns, (std::vector<int>{cw, cw, cw}));
}

TEST_F(ResultLayout, LongTextsWrapAtEightyCharacterWidthsOnTheScreen)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += (i > 0 ? " word" : "word") + std::to_string(i % 10);
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, words);
    Text(page.get(), 2, 0, "after");
    PaintScreen(page.get());
    ASSERT_GT(Recorded.texts.size(), 3u);
    std::string joined;
    for (size_t i = 0; i + 1 < Recorded.texts.size(); ++i) {
        const DrawnText& line = Recorded.texts[i];
        EXPECT_LE(static_cast<int>(line.text.size()) * cw, 80 * cw - cw) << line.text;
        EXPECT_EQ(line.y, lh + static_cast<int>(i) * lh);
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
    EXPECT_EQ(CountWrappedLines(nullptr, "", 10 * cw), 0);
    EXPECT_EQ(CountWrappedLines(nullptr, "short", 10 * cw), 1);
    const int lines = CountWrappedLines(nullptr, word, 10 * cw);
    EXPECT_GE(lines, 3);
    size_t length = 0;
    EXPECT_EQ(NextWrappedLine(nullptr, word, 10 * cw, &length), 9u);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(NextWrappedLine(nullptr, "ab cd ef", 5 * cw, &length), 6u);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(NextWrappedLine(nullptr, "w", 0, &length), 1u);
}

TEST_F(ResultLayout, FitTextToWidthEndsACutTextWithTheMark)
{
    EXPECT_EQ(FitTextToWidth(nullptr, "abc", 3 * cw), "abc");
    EXPECT_EQ(FitTextToWidth(nullptr, "abcdef", 4 * cw), "abc»");
    EXPECT_EQ(FitTextToWidth(nullptr, "abcdef", cw / 2), "»");
}

TEST_F(ResultLayout, GraphsStandBelowTheTextAsFramedPictures)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "before");
    AddResultGraph(page.get(), RE_GRAPH_LAYER, 4);
    AddResultGraph(page.get(), RE_GRAPH_XY, 0);
    Text(page.get(), 2, 0, "after");
    PaintScreen(page.get());
    EXPECT_TRUE(page->imageFlag);
    const ResultElement& layer = page->Element(1);
    const ResultElement& xy = page->Element(2);
    EXPECT_EQ(layer.x, 32);
    EXPECT_EQ(layer.y, 2 * lh);
    EXPECT_EQ(xy.y, layer.y + (300 / lh + 1) * lh);
    ASSERT_EQ(Recorded.polylines.size(), 2u);
    EXPECT_EQ(Recorded.polylines[0], (std::vector<int>{32, 2 * lh, 532, 2 * lh, 532, 2 * lh + 300, 32,
                                                       2 * lh + 300, 32, 2 * lh}));
    EXPECT_EQ(Recorded.texts.back().y, xy.y + (400 / lh + 1) * lh);
    EXPECT_EQ(page->contentWidth, 500 + 50 + cw);
}

TEST_F(ResultLayout, TheScreenPaintsOnlyTheVisibleRegion)
{
    PagePtr page(CreateResultPage());
    for (int line = 1; line <= 1000; ++line)
        Text(page.get(), line, 0, "row " + std::to_string(line));
    LayoutResultPage(nullptr, page.get(), MODE_SCREEN);
    page->originY = 500 * lh;
    page->visibleWidth = 400;
    page->visibleHeight = 10 * lh;
    PaintResultPage(page.get(), nullptr, MODE_SCREEN);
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
    EXPECT_EQ(Recorded.newPages, static_cast<int>(labels.size()) - 1);
    int rows = 0;
    for (const DrawnText& text : Recorded.texts) {
        if (text.text != "row")
            continue;
        ++rows;
        EXPECT_LT(text.y + lh, 12 * lh) << "row below the printable height on page " << text.page;
    }
    EXPECT_EQ(rows, 30);

    Recorded = Recording{};
    FreePageFrame();
    PagePtr longPage(CreateResultPage());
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
    for (int line = 1; line <= 16; ++line)
        Text(page.get(), line, 0, wide, TEXT_TABLE_CELL);
    Print(page.get(), 60 * cw, 12 * lh);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Page   1a", "Page   1b", "Page   2a", "Page   2b"}));
    // The second strip of a band shows the same rows shifted left by a page width.
    std::vector<int> firstPageX;
    std::vector<int> secondStripX;
    for (const DrawnText& text : Recorded.texts) {
        if (text.text != wide)
            continue;
        if (text.page == 0)
            firstPageX.push_back(text.x);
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
    EXPECT_EQ(Recorded.texts[0].x, 600);
    EXPECT_EQ(Recorded.texts[0].y, 0);
    EXPECT_EQ(Recorded.texts[0].flags, TEXT_RIGHT);
    // Header of the version line alone: lh + 2; the body starts below it.
    EXPECT_EQ(Recorded.texts[1].text, "row");
    EXPECT_EQ(Recorded.texts[1].y, lh + 2);
}

} // namespace
