// Helpers of the joint dialog tests that drive a dialog headless through its
// procedure: clicks, typed and cleared fields, enabled states and the
// messages of OK.
#pragma once

#include "support/messages.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "store/store.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace jointdialogs {

using Driver = std::function<void(kvDialog*)>;
using Lines = std::vector<std::string>;

inline void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

// Types the SI value in the field's display unit and leaves the field.
inline void Enter(kvDialog* dialog, int id, double value, int quantity)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", ConvertToUnit(quantity, value));
    AppEdit_SetText(text, AppGetControl(dialog, id));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
}

// Empties the field and leaves it.
inline void Clear(kvDialog* dialog, int id)
{
    AppEdit_SetText("", AppGetControl(dialog, id));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
}

inline bool Enabled(kvDialog* dialog, int id)
{
    return AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id)));
}

// The messages OK shows.
inline Lines PressOk(kvDialog* dialog)
{
    MessageRecorder messages;
    Click(dialog, DLG_OK);
    return messages.Lines();
}

} // namespace jointdialogs
