// Starting outside programs (the help browser, viewers of exported files).
#include "gui/app.h"

#include <QProcess>
#include <QString>

int AppStartProcess(const char* program, const char* arguments)
{
    QStringList words = QProcess::splitCommand(QString::fromUtf8(arguments ? arguments : ""));
    if (!QProcess::startDetached(QString::fromUtf8(program), words))
        AppMessage(nullptr, "Could not start %s", program);
    return 0;
}
