// The dialogs of the object editors and the case environment and user variable dialogs that the main window opens by name before they are
// built.
#include "editors/editors.h"

#include "gui/app.h"

int FiberDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int PlyDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int LaminateDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int LoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int CaseEnvironmentDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int UserExtVarDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
