// The answer of commands and dialogs whose owners are not built yet.
#include "gui/app.h"
#include "gui/dialog_internal.h"

void CommandNotAvailable(void* parent, const char* what)
{
    AppMessage(parent, "%s is not available in this version.", what);
}

int CommandNotAvailableDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code == MSG_INIT) {
        AppMessage(static_cast<kvWidget*>(dialog), "The dialog %s is not available in this version.", dialog->templateName.c_str());
        AppSetEndCode(dialog, DLG_CANCEL);
    }
    return 0;
}
