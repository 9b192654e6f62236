// The dialogs of the beam and cross-section editors that the main window opens by name before they are
// built.
#include "beam/beam.h"

#include "gui/app.h"

int BeamLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}

int CrossSectionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return CommandNotAvailableDlgProc(dialog, code, value);
}
