// The windowed road's first screens: the splash screen shown while the program
// starts and the main window.
#include "gui/gui.h"

#include "gui/app.h"
#include "gui/app_qt.h"
#include "rules/rules.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

namespace {

QSplashScreen* Splash = nullptr;
QMainWindow* MainWindow = nullptr;

constexpr char ProductName[] = "Korvan";

bool HasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The current case's text variable, or empty.
QString CaseText(int var)
{
    const char* text = GetStringVar(var);
    return text && text != NullText ? QString::fromUtf8(text) : QString();
}

} // namespace

void ShowSplashScreen()
{
    if (!HasWidgets() || Splash)
        return;
    QPixmap image(420, 200);
    image.fill(QColor(32, 64, 96));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    painter.setFont(title);
    painter.drawText(QRect(0, 40, 420, 60), Qt::AlignCenter, ProductName);
    QFont version = painter.font();
    version.setPointSize(11);
    painter.setFont(version);
    painter.drawText(QRect(0, 120, 420, 30), Qt::AlignCenter,
                     QString("Version %1").arg(ProgramVersionText));
    painter.end();
    Splash = new QSplashScreen(image);
    Splash->show();
    QCoreApplication::processEvents();
}

void CreateMainWindow()
{
    if (!HasWidgets() || MainWindow)
        return;
    MainWindow = new QMainWindow;
    QString caseName = CaseText(VRC_Name);
    MainWindow->setWindowTitle(QString("%1 - %2").arg(
        ProductName, caseName.isEmpty() ? QString::fromUtf8(GetTxiText(TXI_GEN_UNTITLED)) : caseName));
    MainWindow->resize(AppSettings.WindowWidth, AppSettings.WindowHeight);
    QMenu* file = MainWindow->menuBar()->addMenu("&File");
    QObject::connect(file->addAction("E&xit"), &QAction::triggered, MainWindow, &QMainWindow::close);
    auto* notice = new QLabel(
        "This version has no case browser, object editors, analysis dialogs or result windows yet.\n"
        "Batch files run without a window:  korvan -b <batch file>");
    notice->setAlignment(Qt::AlignCenter);
    notice->setMargin(24);
    MainWindow->setCentralWidget(notice);
    MainWindowWidget = MainWindow;
    MainWindow->show();
    if (Splash) {
        Splash->finish(MainWindow);
        delete Splash;
        Splash = nullptr;
    }
}

void DeleteMainWindowAndSplash()
{
    MainWindowWidget = nullptr;
    delete MainWindow;
    MainWindow = nullptr;
    delete Splash;
    Splash = nullptr;
}
