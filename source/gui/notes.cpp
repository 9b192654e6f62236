// The NOTE list: lines of notes shown together to the user, or written to the
// batch log where no window can show them.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <string>

int ShowNoteList(void* parent, const Array* lines)
{
    const int count = lines != nullptr ? lines->count : 0;
    const bool person = (RunMode & RUN_WINDOWED) && !(RunMode & RUN_BATCH) && CurrentAppPlatform->hasBoxes;
    if (!person) {
        AppLogLine(BL_WARNING, "Notes:");
        for (int i = 0; i < count; ++i) {
            const char* line = GetStringArrayElem(lines, i);
            AppLogLine(BL_PLAIN, line != nullptr ? line : NullText);
        }
        return 2;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        const char* line = GetStringArrayElem(lines, i);
        text += line != nullptr ? line : NullText;
        text += "\n";
    }
    AppMessage(parent, "%s", text.c_str());
    return 111;
}
