// Starting outside programs (the help browser, viewers of exported files) and
// opening documents with the desktop's program for them.
#include "gui/app.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QUrl>

int AppStartProcess(const char* program, const std::vector<std::string>& arguments)
{
    bool started = false;
    // An installed hook replaces the launch, and its result decides whether the message appears.
    if (AppHooks.startProcess) {
        started = AppHooks.startProcess(program, arguments);
    } else {
        QStringList words;
        for (const std::string& argument : arguments)
            words << QString::fromUtf8(argument.c_str());
        // The arguments go over as separate words without a shell, so spaces in them need no
        // quoting, and the detached program can outlive this one.
        started = QProcess::startDetached(QString::fromUtf8(program), words);
    }
    if (!started)
        AppMessage(nullptr, "Could not start %s", program);
    return 0;
}

int AppOpenDocument(const std::string& pathOrUrl)
{
    QString text = QString::fromUtf8(pathOrUrl.c_str());
    // Only a text with "://" is parsed as a URL; "/tmp/a.txt" becomes a local file URL.
    QUrl url = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
    // QDesktopServices needs a GUI application, so without one the cast gives null and nothing is
    // opened.
    bool opened = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QDesktopServices::openUrl(url);
    if (!opened)
        AppMessage(nullptr, "Could not open %s", pathOrUrl.c_str());
    return opened ? 1 : 0;
}
