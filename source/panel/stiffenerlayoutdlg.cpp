// The lay-out dialogs of the stiffener cross-sections, as far as they are
// built: the cross-section editor opens them by their names.
#include "panel/panel.h"

int StiffenerLayoutNotBuiltDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code == MSG_INIT) {
        AppMessage(dialog, "%s", "The lay-out of stiffener cross sections is not available in this version.");
        AppSetEndCode(dialog, DLG_CANCEL);
    }
    return 0;
}
