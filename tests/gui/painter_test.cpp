// Drawing services: anchored text and result fonts on the recording painter,
// printer colours, the 12-mm print margins, and pages painted into images and
// PDF files through the QPainter side.
#include "scratch.h"
#include "support/messages.h"

#include <QImage>

namespace {

// Checks the drawing layer at two levels. A recording painter keeps operations as text along with
// the current font and brush, which gives exact positions and colours; pixmap and PDF painters go
// through Qt, and their results are read back from the saved files or from text widths. Pens,
// settings and hooks are globals that the drawing calls read or change, so the fixture resets them
// after each test. Printing needs its steps in order: the print dialog, the resolution, the begin,
// the drawing and the end.
class PainterTest : public testing::Test {
protected:
    PainterTest() : settings_(AppSettings) {}
    ~PainterTest() override
    {
        AppSettings = settings_;
        AppHooks = AppHookTable();
        TextPen = AppPen();
        LinePen = AppPen();
    }
    SettingsRecord settings_;
};

TEST_F(PainterTest, TextIsPlacedAtTheAnchorItsFlagsName)
{
    // "Ply": 3 characters of 8 pixels, line spacing 16; the baseline lies one
    // line below the text's top.
    struct Case {
        int flags;
        int x, baseline;
    } cases[] = {
        {0, 100, 66},
        {TA_RIGHT | TA_BOTTOM, 76, 50}, // bottom-right corner at the point
        {TA_HCENTER | TA_VCENTER, 88, 58},
        {TA_RIGHT | TA_HCENTER, 76, 66}, // right wins over centre
        {TA_ROTATED | TA_RIGHT, 100, 90},
        {TA_ROTATED | TA_BOTTOM, 84, 66},
        {TA_ROTATED | TA_HCENTER | TA_VCENTER, 92, 78},
    };
    // The text is 24 wide and 16 high. Unrotated, right takes 24 from x (100 to 76) and bottom
    // takes 16 from the baseline (66 to 50); centring takes half of each. Rotated text swaps the
    // axes: bottom takes 16 from x (100 to 84), while right adds 24 to the baseline (66 to 90).
    for (const Case& c : cases) {
        AppRecordingPainter painter;
        AppDrawText(&painter, 100, 50, c.flags, "Ply");
        ASSERT_EQ(painter.operations.size(), 1u);
        EXPECT_EQ(painter.operations[0], "text " + std::to_string(c.x) + " " + std::to_string(c.baseline) +
                                             " 000000 Ply")
            << c.flags;
    }
    AppRecordingPainter painter;
    AppSetTextColor(0x0000FF, 0);
    // The tab comes out as a blank, and with no flags at the origin the baseline is one line down,
    // at 16.
    AppDrawText(&painter, 0, 0, 0, "a\tb");
    EXPECT_EQ(painter.operations[0], "text 0 16 0000ff a b");
}

TEST_F(PainterTest, ResultFontsFollowTheSettingsAtEachCall)
{
    AppSettings.ResultFont = "Serif";
    AppSettings.FixedResultFont = "Mono";
    // The base size for the table: with 12 set, kind 14 is expected at 8 points and kind 9 at 16.
    AppSettings.ResultFontSize = 12;
    AppRecordingPainter painter;
    struct Case {
        int kind;
        AppFont font;
    } cases[] = {
        {14, {"Serif", 8, false, false}},
        {9, {"Serif", 16, false, false}},
        {13, {"Mono", 10, false, false}},
        {5, {"Serif", 11, true, false}},
        {7, {"Serif", 14, false, true}},
    };
    for (const Case& c : cases) {
        AppSetResultFont(&painter, c.kind);
        EXPECT_EQ(painter.font, c.font) << c.kind;
        // The font is also kept in a global, which must agree with the painter's.
        EXPECT_EQ(CurrentResultFont, c.font) << c.kind;
    }
    // Only the setting changes here; the next call has to pick up 10 without any other notice.
    AppSettings.ResultFontSize = 10;
    AppSetResultFont(&painter, 0);
    EXPECT_EQ(painter.font.pointSize, 10);
}

TEST_F(PainterTest, PrintingInGreyTurnsColoursBlackAndKeepsWhiteFills)
{
    // Only the path text is kept, as the temporary folder object ends with this statement. No page
    // is begun, so nothing is written there.
    std::string pdf = ScratchFolder().path() + "/never.pdf";
    struct Case {
        bool colourPrinter;
        int printing;
        uint32_t line, fillRed, fillWhite;
    } cases[] = {
        {false, 1, 0x000000, 0x000000, 0xFFFFFF},
        {true, 1, 0x0000FF, 0x0000FF, 0xFFFFFF},
        {false, 0, 0x0000FF, 0x0000FF, 0xFFFFFF}, // on screen colours stay
    };
    for (const Case& c : cases) {
        AppHooks.printDialog = [&](std::string& path, bool& colour) {
            path = pdf;
            colour = c.colourPrinter;
            return true;
        };
        // Has to come before the pen and brush calls, because the answer given here decides
        // whether printed colours turn black.
        ASSERT_EQ(AppPrintDialog(), 1);
        AppSetLinePen(1, 0x0000FF, c.printing);
        EXPECT_EQ(LinePen, (AppPen{c.line, 1, 1}));
        AppRecordingPainter painter;
        AppSetFillBrush(0x0000FF, &painter, 6, c.printing);
        EXPECT_EQ(painter.brushColor, c.fillRed);
        // White must stay white on a grey printer too, or blank backgrounds would print as solid
        // black.
        AppSetFillBrush(0xFFFFFF, &painter, 6, c.printing);
        EXPECT_EQ(painter.brushColor, c.fillWhite);
    }
}

// 12 mm is 12/25.4 inch, rounded to the nearest pixel: 600 gives 283.46 and so 283, 300 gives
// 141.73 and so 142, 72 gives 34.02 and so 34.
TEST(PrinterMargins, TwelveMillimetresAtThePrintersResolution)
{
    EXPECT_EQ(PrinterMarginPixels(600), 283);
    EXPECT_EQ(PrinterMarginPixels(300), 142);
    EXPECT_EQ(PrinterMarginPixels(72), 34);
}

TEST_F(PainterTest, APagePrintedToPdfStartsInsideTheMargins)
{
    ScratchFolder scratch;
    std::string pdf = scratch / "page one.pdf";
    AppHooks.printDialog = [&](std::string& path, bool& colour) {
        path = pdf;
        colour = false;
        return true;
    };
    ASSERT_EQ(AppPrintDialog(), 1);
    EXPECT_FALSE(AppPrinterInColour());
    // Set before the page begins, since the margins checked below follow from it: 283 pixels at
    // 600.
    AppSetPrinterResolution(600);
    std::unique_ptr<AppPainter> painter = AppBeginPrint();
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(AppPrinterMargins(), (AppPoint{283, 283}));
    AppSetResultFont(painter.get(), 0);
    AppDrawText(painter.get(), 0, 0, 0, "Laminate L1");
    // Ending the print takes over the painter and completes the file, so the bytes are read only
    // after this.
    AppEndPrint(std::move(painter));
    std::string bytes = ReadFile(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

TEST_F(PainterTest, APixmapPageKeepsTheColourBytesAndTheOrigin)
{
    ScratchFolder scratch;
    std::unique_ptr<AppPainter> painter = AppCreatePixmapPainter(40, 30);
    painter->fillRect(10, 10, 5, 5, 0x0000FF); // red is the low byte
    AppSetLinePen(0, 0xFF0000, 0);             // blue
    AppPoint line[] = {{0, 25}, {39, 25}};
    AppDrawPolyline(painter.get(), line, 2);
    ASSERT_EQ(AppSavePainterImage(painter.get(), scratch / "page.png"), 1);
    QImage image(QString::fromStdString(scratch / "page.png"));
    // (12, 12) lies inside the 5 by 5 square that starts at (10, 10), (20, 25) lies on the line,
    // and (2, 2) is untouched background.
    EXPECT_EQ(image.pixelColor(12, 12), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 25), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
}

// Texts laid out one after the other are placed by their advance widths, so
// blanks at either end of a text keep their room.
TEST_F(PainterTest, BlanksCountInTheWidthOfAText)
{
    // A pixmap painter measures with a real font, unlike the recorder with its fixed 8 pixels a
    // character.
    std::unique_ptr<AppPainter> painter = AppCreatePixmapPainter(200, 100);
    const int word = painter->textWidth("Ply");
    EXPECT_GT(painter->textWidth("Ply "), word);
    EXPECT_GT(painter->textWidth(" "), 0);
    EXPECT_EQ(painter->textWidth("Ply ") + painter->textWidth("CFRP"), painter->textWidth("Ply CFRP"));
}

TEST_F(PainterTest, APictureIsScaledToFitWithItsAspectAndTakenOnce)
{
    ScratchFolder scratch;
    std::unique_ptr<AppPainter> painter = AppCreatePixmapPainter(200, 100);
    ASSERT_EQ(AppSavePainterImage(painter.get(), scratch / "wide.png"), 1);

    ASSERT_EQ(AppLoadImage(scratch / "wide.png"), 1);
    AppImagePtr scaled = AppTakeScaledImage(50, 50);
    ASSERT_NE(scaled, nullptr);
    // 200 by 100 in a 50 by 50 box is limited by its width: a factor of 0.25 gives 50 by 25.
    EXPECT_EQ(AppImageSize(scaled.get()), (AppRect{0, 0, 50, 25}));

    // The picture went with the first scaled copy.
    {
        MessageRecorder recorder;
        EXPECT_EQ(AppTakeScaledImage(50, 50), nullptr);
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Painter image source not defined"});
    }

    // A file that does not read leaves the white 500 by 450 picture.
    EXPECT_EQ(AppLoadImage(scratch / "missing.png"), 0);
    // Pictures are enlarged as well: 500 by 450 in a 1000 by 1000 box takes the smaller factor, 2,
    // and gives 1000 by 900.
    EXPECT_EQ(AppImageSize(AppTakeScaledImage(1000, 1000).get()), (AppRect{0, 0, 1000, 900}));
}

} // namespace
