// User messages and questions: the one message door AppMessage, the question
// routine AppQuestion and the routing of their texts to box, batch log, console
// and stderr.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "startup/startup.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

const AppPlatform* CurrentAppPlatform = &HeadlessPlatform;

namespace {

BatchLogSinkFn batchLogSink = nullptr;

// Boxes are shown only to a person: in a windowed run that is not running a
// batch file, on a side that has boxes.
bool BoxesWanted()
{
    return (RunMode & RUN_WINDOWED) && !(RunMode & RUN_BATCH) && CurrentAppPlatform->hasBoxes;
}

} // namespace

void NoOp(void*, const char*, ...) {}

void AppUseHeadlessPlatform()
{
    CurrentAppPlatform = &HeadlessPlatform;
}

void AppSetBatchLogSink(BatchLogSinkFn sink)
{
    batchLogSink = sink;
}

std::string FormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void AppLogLine(int level, const std::string& text)
{
    if (batchLogSink && (RunMode & RUN_BATCH))
        batchLogSink(level, text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

int AppMessage(void* parent, const char* format, ...)
{
    assert(AppOnGuiThread() && "a worker posts messages, it never shows one");
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);

    bool wasWaitCursor = CurrentAppPlatform->releaseOverrideCursor();
    if (AppSettings.Console) {
        std::fprintf(stdout, "%s\n", text.c_str());
        std::fflush(stdout);
    }
    // A batch file run from the main window shows the box and logs the line.
    bool shown = (RunMode & RUN_WINDOWED) && CurrentAppPlatform->hasBoxes &&
                 CurrentAppPlatform->showMessage(parent, text);
    if (RunMode & RUN_BATCH)
        AppLogLine(BL_PLAIN, text);
    else if (!shown)
        std::fprintf(stderr, "%s\n", text.c_str());
    if (wasWaitCursor)
        CurrentAppPlatform->setWaitCursor();
    return static_cast<int>(text.size());
}

int AppQuestion(void* parent, int kind, int, const char* format, ...)
{
    assert(AppOnGuiThread() && "a worker posts messages, it never asks");
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);

    if (BoxesWanted())
        return CurrentAppPlatform->askQuestion(parent, kind, text);
    return AnswerWithoutAsking(kind, text);
}

int AnswerFromButtonText(std::string_view text)
{
    std::string lower = Lowered(std::string(text));
    static const struct {
        const char* word;
        int answer;
    } words[] = {
        {"ok", ANSWER_OK},
        {"cancel", ANSWER_CANCEL},
        {"yes", ANSWER_YES},
        {"no", ANSWER_NO},
    };
    for (const auto& w : words)
        if (lower.find(w.word) != std::string::npos)
            return w.answer;
    return ANSWER_NONE;
}

void AppSetWaitCursor()
{
    CurrentAppPlatform->setWaitCursor();
}

void AppRestoreCursor()
{
    CurrentAppPlatform->releaseOverrideCursor();
}
