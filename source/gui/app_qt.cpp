// The Qt side of the App layer: message and question boxes, the override
// cursor, the application font and the "Recent cases" menu.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/app_qt.h"
#include "gui/dialog_internal.h"
#include "gui/dialog_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <cassert>

QWidget* MainWindowWidget = nullptr;
AppBoxHookFn AppBoxHook = nullptr;

namespace {

// `parent` is an App handle (kvWidget*) or null.
QWidget* BoxParent(void* parent)
{
    // The cast is unchecked, so the handle must have been a kvWidget* when it became void*. A
    // handle without a widget falls back to the main window.
    QWidget* widget = parent ? static_cast<kvWidget*>(parent)->asQWidget() : nullptr;
    return widget ? widget : MainWindowWidget;
}

void RunBox(QMessageBox& box)
{
    // Without this Qt guesses the format, and a text containing tags could be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Placed by hand: a box asked before the main window is up would otherwise
    // open wherever the window system puts a parentless window.
    box.adjustSize();
    // Centring uses the box's present size, so adjustSize has to come first.
    CentreWidgetOver(box, box.parentWidget());
    if (AppBoxHook)
        AppBoxHook(&box);
    box.exec();
}

// Takes down one level whatever its shape, but reports only a wait cursor, which is what
// AppMessage puts back after the box.
bool QtReleaseOverrideCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return false;
    // The shape is read first because restoring the cursor invalidates the pointer.
    bool wasWait = cursor->shape() == Qt::WaitCursor;
    QGuiApplication::restoreOverrideCursor();
    return wasWait;
}

void QtSetWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

bool QtShowMessage(void* parent, const std::string& text)
{
    QMessageBox box(QMessageBox::Information, "Korvan", QString::fromStdString(text),
                    QMessageBox::Ok, BoxParent(parent));
    RunBox(box);
    // True keeps AppMessage from also writing the text to stderr.
    return true;
}

int QtAskQuestion(void* parent, int kind, const std::string& text)
{
    static const QMessageBox::StandardButtons buttonsOfKind[] = {
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, // 0
        QMessageBox::Yes | QMessageBox::No,                       // 1
        QMessageBox::Ok | QMessageBox::Cancel,                    // 2
        QMessageBox::Ok,                                          // any other
    };
    // Kinds 0 to 2 index the table directly; any other value, such as -1 or 7, takes entry 3, a
    // lone Ok button with the information icon.
    bool plain = kind >= 0 && kind <= 2;
    QMessageBox box(plain ? QMessageBox::NoIcon : QMessageBox::Information, "Korvan",
                    QString::fromStdString(text), buttonsOfKind[plain ? kind : 3], BoxParent(parent));
    RunBox(box);
    QAbstractButton* clicked = box.clickedButton();
    // The answer comes from the button's label, so "&Yes" gives ANSWER_YES because it contains
    // "yes" once lowered.
    return clicked ? AnswerFromButtonText(clicked->text().toStdString()) : ANSWER_NONE;
}

void QtApplyApplicationFont(const std::string& family, int pointSize)
{
    QApplication::setFont(QFont(QString::fromStdString(family), pointSize));
}

AppRect QtDesktopSize()
{
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x(), screen.y(), screen.width(), screen.height()};
}

// The initialisers are positional and must follow the field order of AppPlatform.
const AppPlatform QtPlatform = {
    QtReleaseOverrideCursor, QtSetWaitCursor, QtShowMessage, QtAskQuestion, QtApplyApplicationFont, QtDesktopSize,
    true,
};

} // namespace

void CentreWidgetOver(QWidget& widget, const QWidget* parent)
{
    QRect area;
    if (parent != nullptr && parent->window()->isVisible()) {
        area = parent->window()->frameGeometry();
    } else {
        QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr)
            area = screen->availableGeometry();
    }
    // For an area of 1000 x 800 at the origin and a widget of 200 x 100, the centres are (499,
    // 399) and (99, 49), so it moves to (400, 350). Without a screen the area stays invalid and
    // the widget is left where it is.
    if (area.isValid())
        widget.move(area.center() - widget.rect().center());
}

void AppUseQtPlatform()
{
    // The platform's boxes are widgets, so a QGuiApplication alone is not enough.
    assert(qobject_cast<QApplication*>(QCoreApplication::instance()) && "AppUseQtPlatform needs a QApplication");
    CurrentAppPlatform = &QtPlatform;
    WakeGuiThread = WakeQtEventLoop;
}

