// Driving the object editors headlessly as a person would: clicks, typed
// text, fields entered and left, and a run of an editor whose every dialog
// is handed to the driver of its template.
#pragma once

#include "gui/dialog_fixture.h"

#include "casefile/casefile.h"
#include "gui/dialog_internal.h"

#include <functional>
#include <map>
#include <string>

namespace editor_driver {

using Driver = std::function<void(kvDialog*)>;
using Drivers = std::map<std::string, Driver>;

inline int Click(kvDialog* dialog, int id)
{
    return AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

inline void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

// A label's text, a button's caption or an edit field's text.
inline std::string Text(kvDialog* dialog, int id)
{
    return AppGetText(AppGetControl(dialog, id));
}

inline bool Enabled(kvDialog* dialog, int id)
{
    return AppIsWidgetEnabled(AppGetControl(dialog, id)) != 0;
}

// Types into a field as a person does: enters it, types, leaves it.
inline void Edit(kvDialog* dialog, int id, const char* text)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_IN);
    Type(dialog, id, text);
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
}

// The current case as its case file holds it.
inline std::string StoredState()
{
    CaseFileWriter writer;
    WriteItemTree(CurrentCase, writer);
    return writer.text;
}

// Runs `run` (which opens an editor) while each dialog shown goes to the
// driver of its template; one without a driver is closed. Returns what `run`
// returns.
template <typename Run>
auto RunDriven(Drivers drivers, Run run)
{
    AppHooks.dialogShown = [drivers](kvDialog* dialog) {
        const auto driver = drivers.find(dialog->templateName);
        if (driver != drivers.end())
            driver->second(dialog);
        else
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
    };
    const auto result = run();
    AppHooks.dialogShown = nullptr;
    return result;
}

// Runs the editor of template `name` with its procedure and user value,
// driven as RunDriven drives it; returns its closed code.
inline int RunEditor(const char* name, DialogProc proc, intptr_t value, Drivers drivers)
{
    return RunDriven(std::move(drivers), [&] { return AppRunDialog(nullptr, name, proc, value); });
}

} // namespace editor_driver
