// The dialogs of the plate, panel and delamination editors that the main window opens by name before they are
// built.
#include "panel/panel.h"

#include "gui/app.h"

int HandlePlateDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandlePlateLoadDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandleCurvedPlateDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandlePanelBcDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandleDelaminationDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
