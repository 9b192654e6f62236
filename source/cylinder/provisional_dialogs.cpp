// The dialogs of the cylindrical shell editors that the main window opens by name before they are
// built.
#include "cylinder/cylinder.h"

#include "gui/app.h"

int CylShellDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int CylBcondDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int CylLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
