// The result page record and its text forms.
#include "results/results.h"
#include "results/results_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// Covers the page record itself, without layout or a painter: how elements are stored, added,
// joined and freed, and how a page turns into plain text for a file or the clipboard. The tests
// build pages with Text and AddResultGraph, then read the elements back directly or compare the
// complete output that FileText collects. Pages are held by PagePtr, which hands them to
// FreeResultPage; the test of freeing itself calls that function directly.
struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};
using PagePtr = std::unique_ptr<ResultPage, PageDeleter>;

constexpr int kBoth = TARGET_SCREEN | TARGET_PRINT;

// Lets a null text through, which the test of fresh elements uses to add empty ones.
void Text(ResultPage* page, int line, int column, const char* text, int flags = 0, int targets = kBoth)
{
    AppendReportText(page, targets, line, column, 0, flags, 0, text);
}

// Writes the page to a temporary file that vanishes when closed, and reads it back byte by byte.
// The rewind is required between writing and reading the same stream, and `c` is an int so that
// EOF differs from every byte value.
std::string FileText(const ResultPage* page)
{
    std::FILE* file = std::tmpfile();
    WriteResultPageText(page, file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

TEST(ResultPage, ElementsKeepTheirAddressesWhenThePageGrows)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "first");
    const ResultElement* first = &page->Element(0);
    // Together with the first text this makes one element more than a block holds, so a second
    // block is needed. The first block must not move, because callers keep references to elements
    // while the page grows.
    for (int i = 1; i <= RESULT_ELEMENT_BLOCK; ++i)
        Text(page.get(), 1, i, "x");
    EXPECT_EQ(page->count, RESULT_ELEMENT_BLOCK + 1);
    EXPECT_EQ(page->capacity, 2 * RESULT_ELEMENT_BLOCK);
    EXPECT_EQ(&page->Element(0), first);
    EXPECT_EQ(first->text, "first");
    EXPECT_EQ(page->Element(RESULT_ELEMENT_BLOCK).column, RESULT_ELEMENT_BLOCK);
}

// Element blocks of a freed page serve the next page: nothing of the old
// elements shows through.
TEST(ResultPage, ANewPageStartsWithFreshElementsAfterAFreedOne)
{
    // Two full blocks and one element more, so the test covers three blocks.
    const int elements = 2 * RESULT_ELEMENT_BLOCK + 1;
    {
        PagePtr old(CreateResultPage());
        for (int i = 0; i < elements; ++i) {
            AddResultGraph(old.get(), RE_GRAPH_SURFACE, 0);
            // Leaves marks in fields that own memory as well as in the plain numbers
            // AddResultGraph sets. A block reused without a reset would show them in the new page.
            old->Element(i).unitPoints = {1, 2, 3};
            old->Element(i).text = std::string(100, 'o');
        }
    }
    PagePtr page(CreateResultPage());
    for (int i = 0; i < elements; ++i)
        Text(page.get(), 1, i, nullptr);
    for (int i = 0; i < elements; ++i) {
        const ResultElement& element = page->Element(i);
        EXPECT_TRUE(element.text.empty() && element.unitPoints.empty()) << i;
        EXPECT_EQ(element.pictureWidth, 0.0) << i;
        EXPECT_EQ(element.xMin, 0.0) << i;
    }
}

TEST(ResultPage, ReportTextDropsCarriageReturnsAndKeepsLineFeeds)
{
    PagePtr page(CreateResultPage());
    AppendReportText(page.get(), TARGET_PRINT, 3, 2, 12, TEXT_TABLE_CELL, COLOUR_RED, "a\r\nb\r");
    // Nothing remains of this text once the returns are dropped, yet the element is still added.
    AppendReportText(page.get(), kBoth, 4, 0, 0, 0, 0, "\r\r");
    const ResultElement& text = page->Element(0);
    EXPECT_EQ(text.kind, RE_TEXT);
    EXPECT_EQ(text.text, "a\nb");
    EXPECT_EQ(text.targets, TARGET_PRINT);
    EXPECT_EQ(text.line, 3);
    EXPECT_EQ(text.column, 2);
    EXPECT_EQ(text.fontKind, 12);
    EXPECT_EQ(text.textFlags, TEXT_TABLE_CELL);
    EXPECT_EQ(text.colour, COLOUR_RED);
    EXPECT_EQ(text.wrappedLines, 1);
    EXPECT_EQ(page->Element(1).text, "");
}

TEST(ResultPage, AppendToReportTextJoinsTheFirstMatchingTextOnly)
{
    PagePtr page(CreateResultPage());
    // Space must be reserved before Element(count) is used, and the count goes up in the same step
    // that takes the element. This is the way to add a kind that AppendReportText does not make.
    ReserveResultElement(page.get());
    ResultElement& plotText = page->Element(page->count++);
    plotText.kind = RE_PLOT_TEXT;
    plotText.line = 2;
    plotText.column = 1;
    plotText.text = "plot";
    Text(page.get(), 2, 1, "report");
    Text(page.get(), 3, 0, "other");

    AppendToReportText(page.get(), 2, 1, " more");
    // An empty text, a null text and a position without an element all change nothing; in
    // particular, no new element appears for "lost".
    AppendToReportText(page.get(), 3, 0, "");
    AppendToReportText(page.get(), 3, 0, nullptr);
    AppendToReportText(page.get(), 9, 9, "lost");
    EXPECT_EQ(page->count, 3);
    EXPECT_EQ(page->Element(0).text, "plot more");
    EXPECT_EQ(page->Element(1).text, "report");
    EXPECT_EQ(page->Element(2).text, "other");
}

TEST(ResultPage, GraphsTakeTheirSizeAndAutomaticScaling)
{
    PagePtr page(CreateResultPage());
    AddResultGraph(page.get(), RE_GRAPH_LAYER, 7);
    // The view stays at 0 after a layer graph; only adding the surface graph gives it the start
    // values checked at the end.
    EXPECT_EQ(page->surfaceView[0], 0);
    AddResultGraph(page.get(), RE_GRAPH_SURFACE, 7);
    AddResultGraph(page.get(), RE_TEXT, 0); // not a graph kind: nothing added
    ASSERT_EQ(page->count, 2);
    const ResultElement& layer = page->Element(0);
    EXPECT_EQ(layer.targets, kBoth);
    EXPECT_EQ(layer.pictureWidth, 500);
    EXPECT_EQ(layer.pictureHeight, 300);
    EXPECT_EQ(layer.layerCount, 7);
    EXPECT_EQ(layer.xMin, GRAPH_AUTOMATIC);
    EXPECT_EQ(layer.yMin, GRAPH_AUTOMATIC);
    // The same 7 was passed for the surface graph, but the layer count is kept for the layer graph
    // alone.
    EXPECT_EQ(page->Element(1).layerCount, 0);
    EXPECT_EQ(page->Element(1).pictureHeight, 450);
    EXPECT_EQ(page->surfaceView[0], 157);
    EXPECT_EQ(page->surfaceView[1], 204);
    EXPECT_EQ(page->surfaceView[2], 22);
}

TEST(ResultPage, FreeingReleasesTheCompiledMacroAndTheExtraMenu)
{
    // Static because the release functions are plain function pointers, so their lambdas cannot
    // capture a local. The assignment below resets the count when the test is repeated in one
    // process.
    static int released = 0;
    released = 0;
    ResultPage* page = CreateResultPage();
    int tree = 0;
    int menu = 0;
    page->macroTree = &tree;
    page->freeMacroTree = [](void* p) { released += p != nullptr ? 1 : 0; };
    page->extraMenu = &menu;
    page->freeExtraMenu = [](void* p) { released += p != nullptr ? 10 : 0; };
    FreeResultPage(page);
    FreeResultPage(nullptr);
    // One release of the tree adds 1 and one of the menu adds 10. A second release of the tree
    // would give 12, a second of the menu 21.
    EXPECT_EQ(released, 11);
}

TEST(ResultPageText, LinesChangeOncePerLineNumber)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "one");
    Text(page.get(), 1, 1, " more");
    Text(page.get(), 2, 0, "two");
    Text(page.get(), 5, 0, "five");
    EXPECT_EQ(FileText(page.get()), "one more\ntwo\nfive\n");
}

TEST(ResultPageText, TableCellsArePaddedToTheirColumn)
{
    PagePtr page(CreateResultPage());
    const int cell = TEXT_TABLE_CELL;
    Text(page.get(), 1, 0, "Layer", cell);
    Text(page.get(), 1, 1, "abc", cell | TEXT_RIGHT);
    Text(page.get(), 1, 2, "[MPa]", cell | TEXT_AFTER_PREVIOUS);
    Text(page.get(), 2, 0, "1", cell);
    Text(page.get(), 2, 1, "1234567", cell | TEXT_RIGHT);
    Text(page.get(), 2, 2, "σ", cell);
    Text(page.get(), 3, 0, "screen only, wider than every cell", cell, TARGET_SCREEN);
    // The columns are 5 and 7 characters wide, from "Layer" and "1234567". "abc" is set right with
    // four blanks before it, and "1" is filled up with four after it. The unit follows its number
    // directly, and the long screen-only cell neither appears nor widens a column.
    EXPECT_EQ(FileText(page.get()), "Layer    abc[MPa]\n1    1234567σ\n");
}

TEST(ResultPageText, EachTableComputesItsOwnWidths)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "long cell", TEXT_TABLE_CELL);
    Text(page.get(), 1, 1, "|", TEXT_TABLE_CELL);
    Text(page.get(), 2, 0, "between");
    Text(page.get(), 3, 0, "ab", TEXT_TABLE_CELL);
    Text(page.get(), 3, 1, "|", TEXT_TABLE_CELL);
    Text(page.get(), 4, 0, "abcd", TEXT_TABLE_CELL);
    EXPECT_EQ(FileText(page.get()), "long cell|\nbetween\nab  |\nabcd\n");
}

TEST(ResultPageText, ScreenAndPrintTargetsChooseTheOutput)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "both");
    Text(page.get(), 2, 0, "screen", 0, TARGET_SCREEN);
    Text(page.get(), 3, 0, "print", 0, TARGET_PRINT);
    AddResultGraph(page.get(), RE_GRAPH_EMPTY, 0);
    // The file takes the elements meant for the printer and ends lines with a line feed. The
    // clipboard takes those meant for the screen and uses carriage return and line feed. A graph
    // adds no text to either.
    EXPECT_EQ(FileText(page.get()), "both\nprint\n");
    EXPECT_EQ(BuildResultPageClipboardText(page.get()), "both\r\nscreen\r\n");

    PagePtr graphsOnly(CreateResultPage());
    AddResultGraph(graphsOnly.get(), RE_GRAPH_XY, 0);
    // A page without any text still gives a single line end.
    EXPECT_EQ(FileText(graphsOnly.get()), "\n");
}

TEST(ResultPageText, SavingReplacesTheFileOrAppendsAndReportsFailures)
{
    PagePtr page(CreateResultPage());
    Text(page.get(), 1, 0, "result");
    // A writable array, because mkdtemp puts the final name in place of the X characters.
    char folder[] = "/tmp/korvan_results_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/saved-macro.txt";
    std::string error;
    ASSERT_TRUE(SaveResultPageTextFile(page.get(), path, false, &error));
    ASSERT_TRUE(SaveResultPageTextFile(page.get(), path, true, &error));
    std::FILE* file = std::fopen(path.c_str(), "r");
    char buffer[64] = {};
    // One byte fewer than the buffer is read, so the zero that ends the string is kept.
    std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_STREQ(buffer, "result\nresult\n");
    ASSERT_TRUE(SaveResultPageTextFile(page.get(), path, false, &error));
    // The file has to go first, since rmdir removes only empty folders.
    std::remove(path.c_str());

    for (bool append : {false, true}) {
        // Cleared on both rounds, so a message left from replacing cannot pass for one from
        // appending.
        error.clear();
        EXPECT_FALSE(SaveResultPageTextFile(page.get(), std::string(folder) + "/missing/x.txt", append, &error));
        EXPECT_FALSE(error.empty());
    }
    rmdir(folder);
}

TEST(ResultPageText, ShortVersionCutsAtTheFirstZeroOrTheThirdPoint)
{
    const struct {
        const char* version;
        const char* shortText;
    } cases[] = {
        {"7.0.0.12", "7"}, {"7.1.0.4", "7.1"}, {"7.1.2.4", "7.1.2"}, {"7.1.2.0", "7.1.2"},
        {"2020", "2020"},  {"7.1", "7.1"},     {"7.01.3.1", "7.01.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortVersionText(c.version), c.shortText) << c.version;
}

} // namespace
