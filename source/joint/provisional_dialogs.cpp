// The dialogs of the joint editors that the main window opens by name before they are
// built.
#include "joint/joint.h"

#include "gui/app.h"

int HandleBondedJointDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandleJointLoadDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int HandleMechJointLayoutDlg(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
