// The title of the main window.
#include "gui/gui.h"

#include "gui/app_qt.h"
#include "rules/rules.h"

#include <QString>
#include <QWidget>

void SetMainWindowTitle(const char* text)
{
    if (MainWindowWidget == nullptr)
        return;
    const char* shown = text != nullptr ? text : GetTxiText(TXI_GEN_UNTITLED);
    MainWindowWidget->setWindowTitle(
        QString("Korvan %1 - %2").arg(ProgramVersionText, QString::fromUtf8(shown)));
}
