// The result canvas on Qt widgets: a top-level window with a scroll area over
// a canvas that paints only the exposed part of the page.
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/painter_qt.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

ResultRegionPainter ResultPagePainter = nullptr;

namespace {

class kvMacroView;

// The page surface inside the scroll area.
class ResultCanvas : public QWidget {
public:
    explicit ResultCanvas(kvMacroView* view) : view_(view)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        resize(400, 400);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kvMacroView* view_;
};

class kvMacroView : public QWidget, public kvWidget {
public:
    kvMacroView(ResultWindowHandler handler) : kvWidget(T_MACROVIEW, 0), handler_(handler)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("kvMacroView");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(this);
        scroll_->setBackgroundRole(QPalette::Base);
        canvas_ = new ResultCanvas(this);
        scroll_->setWidget(canvas_);
        layout->addWidget(scroll_);
    }

    // Builds the menu bar from `menus` above the scroll area.
    void buildMenuBar(MenuEntry* menus)
    {
        menuBar_ = AppCreateMenuBar(menus, this);
        if (menuBar_ != nullptr)
            static_cast<QVBoxLayout*>(layout())->setMenuBar(menuBar_->asQWidget());
    }
    kvWidget* menuBar() const { return menuBar_; }

    bool hasHandler() const override { return true; }
    int handle(int code, intptr_t value) override { return handler_(this, code, value); }
    QWidget* asQWidget() override { return this; }
    void setWindowTitle(const std::string& title) override { QWidget::setWindowTitle(QString::fromUtf8(title)); }
    std::string windowTitle() const override { return QWidget::windowTitle().toStdString(); }
    AppRect geometry() const override { return {x(), y(), width(), height()}; }

    void setPageSize(int width, int height) { canvas_->resize(width, height); }
    void repaintPage() { canvas_->update(); }

    void* data = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        handle(6, width() + 65536 * height());
    }
    void closeEvent(QCloseEvent* event) override
    {
        handle(7, 0);
        QWidget::closeEvent(event);
    }

private:
    ResultWindowHandler handler_;
    kvWidget* menuBar_ = nullptr;
    QScrollArea* scroll_;
    ResultCanvas* canvas_;
};

void ResultCanvas::paintEvent(QPaintEvent* event)
{
    if (ResultPagePainter == nullptr)
        return;
    const QRect region = event->rect();
    QPainter qpainter(this);
    qpainter.translate(region.x(), region.y());
    std::unique_ptr<AppPainter> painter = AppWrapQPainter(&qpainter);
    ResultPagePainter(view_, painter.get(), region.x(), region.y(), region.width(), region.height());
}

kvMacroView* AsMacroView(const kvWidget* view)
{
    return view != nullptr && view->type == kvWidget::T_MACROVIEW
               ? static_cast<kvMacroView*>(const_cast<kvWidget*>(view))
               : nullptr;
}

} // namespace

kvWidget* AppCreateResultWindow(ResultWindowHandler handler, MenuEntry* menus, intptr_t value)
{
    if (!DialogWindowsWanted())
        return nullptr;
    auto* view = new kvMacroView(handler);
    if (menus != nullptr)
        view->buildMenuBar(menus);
    view->handle(4, value);
    AppPostMessage(view, 5, 0);
    view->show();
    return view;
}

kvWidget* AppMacroViewMenuBar(const kvWidget* view)
{
    const kvMacroView* macroView = AsMacroView(view);
    return macroView != nullptr ? macroView->menuBar() : nullptr;
}

void AppSetViewData(kvWidget* view, void* data)
{
    if (kvMacroView* macroView = AsMacroView(view))
        macroView->data = data;
}

void* AppGetViewData(const kvWidget* view)
{
    const kvMacroView* macroView = AsMacroView(view);
    return macroView != nullptr ? macroView->data : nullptr;
}

void AppMacroViewSetPageSize(kvWidget* view, int width, int height)
{
    if (kvMacroView* macroView = AsMacroView(view))
        macroView->setPageSize(width, height);
}

void AppMacroViewRepaint(kvWidget* view)
{
    if (kvMacroView* macroView = AsMacroView(view))
        macroView->repaintPage();
}
