// The Qt side of the App layer, for the Qt files of source/gui and their tests:
// the default parent of boxes and the hook through which a test reaches a box
// before it runs.
#pragma once

class QMessageBox;
class QWidget;

// The parent of message and question boxes asked for without one: the main
// window once it is built, else null.
extern QWidget* MainWindowWidget;

// Called with every message or question box after it is set up and just before
// it runs modally; null normally. A test installs one that records the box and
// arranges for it to be closed, so that nothing waits for a person.
using AppBoxHookFn = void (*)(QMessageBox* box);
extern AppBoxHookFn AppBoxHook;

// Moves the widget (at its present size) so that it is centred over the
// parent's window when that is visible, else over the available area of the
// parent's screen, or of the primary screen without a parent. Boxes and the
// splash are placed so, since the window system would put a window that has
// no visible parent at its own place, often the screen's left edge.
void CentreWidgetOver(QWidget& widget, const QWidget* parent);

// Deletes the main window and the splash screen when they exist (before the
// application object goes).
void DeleteMainWindowAndSplash();
