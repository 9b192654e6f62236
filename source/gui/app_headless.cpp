// The headless half of the App layer: messages go to stderr.
#include "gui/app.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void NoOp(void*, const char*, ...) {}

// provisional: messages go to stderr only; the batch log, the log window, the
// console echo and the Qt message box come with the user-message services.
int AppMessage(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", text.c_str());
    return length;
}
