// The dialogs of the analysis options dialog that the main window opens by name before they are
// built.
#include "analysis/analysis.h"

#include "gui/app.h"

int OptionDlgCallback(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
