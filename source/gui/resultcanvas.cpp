// The result canvas: closing a result window.
#include "gui/app.h"
#include "gui/dialog_internal.h"

#include <QWidget>

void AppCloseResultWindow(kvWidget* view)
{
    if (view == nullptr)
        return;
    if (QWidget* widget = view->asQWidget())
        widget->close();
    else
        AppSendMessage(view, 7, 0);
}
