// The application object of the process and its event loop: one with widgets
// for windowed runs, one without (no display needed) for batch, service and
// import runs.
#include "gui/gui.h"

#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/app_qt.h"
#include "gui/dialog_internal.h"
#include "gui/dialog_qt.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

std::unique_ptr<QCoreApplication> Application;

} // namespace

void AppCreateApplication(int& argc, char** argv, int withWindows)
{
    if (Application)
        return;
    if (withWindows) {
        Application = std::make_unique<QApplication>(argc, argv);
        AppUseQtPlatform();
    } else {
        Application = std::make_unique<QCoreApplication>(argc, argv);
        WakeGuiThread = WakeQtEventLoop;
    }
}

void AppDeleteApplication()
{
    DeleteMainWindowAndSplash();
    AppUseHeadlessPlatform();
    WakeGuiThread = nullptr;
    Application.reset();
}

int AppRunEventLoop()
{
    return Application ? QCoreApplication::exec() : 0;
}

void AppApplyApplicationFont(const std::string& family, int pointSize)
{
    CurrentAppPlatform->applyApplicationFont(family, pointSize);
}
