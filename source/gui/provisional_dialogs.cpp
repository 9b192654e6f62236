// The dialogs of the option dialogs and the unit dialog that the main window opens by name before they are
// built.
#include "gui/gui.h"

#include "gui/app.h"

int HelpOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int AppOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int DisplayOptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int OptionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int PreferencesDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int OptionDlgUnitsCallback(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
