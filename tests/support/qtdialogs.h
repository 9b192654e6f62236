// Helpers of the tests that drive dialogs on real Qt widgets: letting the
// offscreen window manager activate a dialog, and saving its picture for
// scripts/dialog-screenshots.sh.
#pragma once

#include "gui/app.h"
#include "gui/dialog_internal.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

// Lets the window manager of the offscreen platform activate the window.
inline void SettleDialog(kvDialog* dialog)
{
    QWidget* window = dialog->asQWidget();
    for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

// Lets the events queued by an input or a message run.
inline void SettleEvents()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Saves a picture of the dialog as NAME.png when KORVAN_SCREENSHOT_DIR names
// a folder (scripts/dialog-screenshots.sh).
inline void SaveDialogScreenshot(kvDialog* dialog, const char* name)
{
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        dialog->asQWidget()->grab().save(QDir(folder).filePath(QString(name) + ".png"));
}
