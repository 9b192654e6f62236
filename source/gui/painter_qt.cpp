// The QPainter side of the App painter: painting on widgets, into images and
// into PDF pages, the print dialog and the clipboard.
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/painter_internal.h"
#include "gui/painter_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Carries out App painter calls on a QPainter, translating colours, pen styles and fill patterns
// into their Qt forms. The painter either borrows a QPainter from its caller or owns one together
// with the image or PDF writer it draws on. Printing runs in order: the dialog stores the path and
// colour choice in Printer, AppBeginPrint opens the PDF from them, and AppEndPrint destroys the
// painter to finish the document. Saving an image or copying it to the clipboard works only for
// painters that own an image.
QColor ColorOf(uint32_t bgr)
{
    // Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0), and 0xFF0000 gives blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

Qt::PenStyle PenStyleOf(int style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    // An unknown style falls back to a solid line, so the line still shows.
    return style >= 0 && style <= 4 ? styles[style] : Qt::SolidLine;
}

Qt::BrushStyle BrushStyleOf(int pattern)
{
    static const Qt::BrushStyle patterns[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern, Qt::SolidPattern};
    // A pattern outside 0 to 6, such as the -1 that AppSetFillBrush passes on, means no fill.
    return pattern >= 0 && pattern <= 6 ? patterns[pattern] : Qt::NoBrush;
}

QPolygon PolygonOf(const AppPoint* points, int count)
{
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    return polygon;
}

// An App painter over a QPainter, owning the device it paints on when it
// made one (an image or a PDF writer).
class QtAppPainter : public AppPainter {
public:
    // The borrowed QPainter must outlive this object; owned_ stays empty, so the destructor
    // doesn't end it.
    explicit QtAppPainter(QPainter* painter) : painter_(painter) {}
    QtAppPainter(std::unique_ptr<QImage> image) : image_(std::move(image))
    {
        owned_ = std::make_unique<QPainter>(image_.get());
        painter_ = owned_.get();
    }
    QtAppPainter(std::unique_ptr<QPdfWriter> pdf) : pdf_(std::move(pdf))
    {
        owned_ = std::make_unique<QPainter>();
        // When begin fails, painter_ stays null and active() returns false. The drawing methods
        // use painter_ without a test, so active() has to be checked before the first of them.
        if (owned_->begin(pdf_.get()))
            painter_ = owned_.get();
    }
    ~QtAppPainter() override
    {
        // Members are destroyed in reverse order of declaration, so the image or PDF writer goes
        // before owned_. Painting must end here, while the device still exists.
        if (owned_ && owned_->isActive())
            owned_->end();
    }

    bool active() const { return painter_ != nullptr; }
    QImage* image() { return image_.get(); }

    void setFont(const AppFont& font) override
    {
        QFont qfont(QString::fromUtf8(font.family.c_str()), font.pointSize, font.bold ? QFont::Bold : QFont::Normal,
                    font.italic);
        // An empty family name stands for the application's default font family; size, weight and
        // slant are kept.
        if (font.family.empty())
            qfont.setFamily(QFont().family());
        painter_->setFont(qfont);
    }
    void setPen(const AppPen& pen) override
    {
        painter_->setPen(QPen(ColorOf(pen.color), pen.width, PenStyleOf(pen.style)));
    }
    void setBrush(uint32_t color, int pattern) override
    {
        painter_->setBrush(QBrush(ColorOf(color), BrushStyleOf(pattern)));
    }
    void drawText(int x, int baseline, const std::string& text) override
    {
        painter_->drawText(QPoint(x, baseline), QString::fromUtf8(text.c_str()));
    }
    int textWidth(const std::string& text) override
    {
        // Measures with the font now set on the painter, so setFont has to come first.
        return painter_->fontMetrics().horizontalAdvance(QString::fromUtf8(text.c_str()));
    }
    int lineSpacing() override { return painter_->fontMetrics().lineSpacing(); }
    void drawLine(int x1, int y1, int x2, int y2) override { painter_->drawLine(x1, y1, x2, y2); }
    void drawPolyline(const AppPoint* points, int count) override
    {
        painter_->drawPolyline(PolygonOf(points, count));
    }
    void drawPolygon(const AppPoint* points, int count) override
    {
        painter_->drawPolygon(PolygonOf(points, count));
    }
    void drawRect(int x, int y, int width, int height) override { painter_->drawRect(x, y, width, height); }
    void fillRect(int x, int y, int width, int height, uint32_t color) override
    {
        painter_->fillRect(x, y, width, height, ColorOf(color));
    }
    void translate(int dx, int dy) override { painter_->translate(dx, dy); }
    void rotate(double degrees) override { painter_->rotate(degrees); }
    void save() override { painter_->save(); }
    void restore() override { painter_->restore(); }
    void clipRect(int x, int y, int width, int height) override
    {
        // Intersecting can only narrow the current clip; to widen it again, call save before and
        // restore after.
        painter_->setClipRect(x, y, width, height, Qt::IntersectClip);
    }
    void setOpacity(double opacity) override { painter_->setOpacity(opacity); }
    void newPage() override
    {
        if (pdf_ && pdf_->newPage())
            painter_->translate(Printer.margins.x, Printer.margins.y);
    }

private:
    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> owned_;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPdfWriter> pdf_;
};

// False without an application object and also for a plain QCoreApplication, where windows and the
// clipboard can't be used.
bool HasGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::unique_ptr<AppPainter> AppWrapQPainter(QPainter* painter)
{
    return std::make_unique<QtAppPainter>(painter);
}

std::unique_ptr<AppPainter> AppCreatePixmapPainter(int width, int height)
{
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn.
    image->fill(Qt::white);
    auto painter = std::make_unique<QtAppPainter>(std::move(image));
    painter->setBrush(0x000000, 6);
    return painter;
}

int AppSavePainterImage(AppPainter* painter, const std::string& path)
{
    // The cast gives null for another kind of painter, and image() is null for a wrapped or PDF
    // painter; both return 0. The format is PNG whatever the extension of the path.
    auto* qt = dynamic_cast<QtAppPainter*>(painter);
    return qt && qt->image() && qt->image()->save(QString::fromUtf8(path.c_str()), "PNG") ? 1 : 0;
}

int AppPrintDialog()
{
    // The answers are gathered in local copies, so a cancelled dialog leaves Printer unchanged.
    std::string path = Printer.pdfPath;
    bool colour = Printer.colour;
    bool accepted = false;
    // The file dialog and the colour question hand the focus to the main
    // window when they close; the window that asked to print comes back on top.
    QPointer<QWidget> asking = HasGui() ? QApplication::activeWindow() : nullptr;
    // Runs on every way out of the function, after a cancel too.
    auto restoreAsking = qScopeGuard([&asking] {
        if (asking && asking->isVisible() && QApplication::activeWindow() != asking) {
            asking->raise();
            asking->activateWindow();
        }
    });
    // The hook takes precedence over the real dialogs. With no hook and no dialogs wanted,
    // accepted stays false and the result is 0.
    if (AppHooks.printDialog) {
        accepted = AppHooks.printDialog(path, colour);
    } else if (DialogWindowsWanted()) {
        QString chosen = QFileDialog::getSaveFileName(nullptr, "Print to PDF", QString::fromUtf8(path.c_str()),
                                                      "PDF files (*.pdf)");
        accepted = !chosen.isEmpty();
        path = chosen.toStdString();
        if (accepted)
            colour = AppQuestion(nullptr, 1, 0, "Print in colour?") == ANSWER_YES;
    }
    if (!accepted)
        return 0;
    Printer.exists = true;
    Printer.pdfPath = path;
    Printer.colour = colour;
    return 1;
}

std::unique_ptr<AppPainter> AppBeginPrint()
{
    // Without a path from an accepted print dialog there is nothing to write to, and the caller
    // gets null.
    if (!HasGui() || Printer.pdfPath.empty())
        return nullptr;
    auto pdf = std::make_unique<QPdfWriter>(QString::fromUtf8(Printer.pdfPath.c_str()));
    pdf->setResolution(Printer.dotsPerInch);
    // The page itself has no margins, so the origin is the corner of the paper until the
    // translation below. The layout is set before painting begins so that the first page already
    // has it.
    pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf->setCreator("Korvan");
    auto painter = std::make_unique<QtAppPainter>(std::move(pdf));
    // Has to come before the translation, which would use a null painter_.
    if (!painter->active())
        return nullptr;
    int margin = PrinterMarginPixels(Printer.dotsPerInch);
    // Stored for AppPrinterMargins; at 600 dots per inch both are 283 pixels.
    Printer.margins = {margin, margin};
    painter->translate(margin, margin);
    return painter;
}

void AppEndPrint(std::unique_ptr<AppPainter> painter)
{
    // Destroying the painter ends the QPainter, which completes the PDF file. The function takes
    // ownership, so the caller has no painter left to draw with; null is accepted.
    painter.reset();
}

void AppSetClipboardText(const std::string& text)
{
    if (HasGui())
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
}

int AppSetClipboardPainterImage(AppPainter* painter)
{
    auto* qt = dynamic_cast<QtAppPainter*>(painter);
    if (!HasGui() || qt == nullptr || qt->image() == nullptr)
        return 0;
    // QImage shares its pixels until one side changes them, so painting on after this call doesn't
    // alter the image on the clipboard.
    QGuiApplication::clipboard()->setImage(*qt->image());
    return 1;
}
