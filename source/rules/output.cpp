// Routing of the rule engine's output to the program: a router of the engine
// takes its standard output and message channels and hands complete lines to
// the sink that start-up connects (stderr until then); its standard input is
// empty.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include <cstdio>
#include <exception>

void WriteOutputLineToStderr(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

void OutputLineBuffer::Append(std::string_view text, ScriptOutputSink sink)
{
    pending_.append(text);
    for (size_t newline = pending_.find('\n'); newline != std::string::npos;
         newline = pending_.find('\n')) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        sink(line.c_str());
    }
}

void OutputLineBuffer::Flush(ScriptOutputSink sink)
{
    if (pending_.empty())
        return;
    std::string line;
    line.swap(pending_);
    sink(line.c_str());
}

namespace {

ScriptOutputSink ClipsSink = WriteOutputLineToStderr;
ScriptOutputSink ClipsErrorSink = nullptr;
OutputLineBuffer ClipsOutput;

// Set while the unfinished line is an error message of the engine: one that
// begins with the engine's error id ("[ID] ") on its error channel.
bool ErrorLinePending = false;

// Hands a complete line to the error sink when it is an error message and
// there is one, else to the output sink.
void RouteLine(const char* line)
{
    const bool error = ErrorLinePending;
    ErrorLinePending = false;
    (error && ClipsErrorSink ? ClipsErrorSink : ClipsSink)(line);
}

// The logical names the router takes: "t" and the engine's standard input,
// output, prompt, display, dialog, error, warning and trace channels. The
// files a rule opens stay with the engine's own routers.
constexpr std::string_view RoutedNames[] = {
    "t", STDIN, STDOUT, WPROMPT, WDISPLAY, WDIALOG, WERROR, WWARNING, WTRACE,
};

constexpr char RouterName[] = "korvan-console";

// Above the engine's file router (0), which would use the process's own
// streams; below its batch (20) and dribble (40) routers, which pass the text
// on.
constexpr int RouterPriority = 10;

int QueryConsoleRouter(void*, const char* logicalName)
{
    for (std::string_view name : RoutedNames)
        if (name == logicalName)
            return TRUE;
    return FALSE;
}

// No exception may cross the engine's C frames: a sink that throws loses its
// line, which is reported on stderr.
template <class Body>
void GuardEngineCallback(Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Rule-engine output lost: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Rule-engine output lost\n");
    }
}

int PrintToConsoleRouter(void*, const char* logicalName, const char* text)
{
    GuardEngineCallback([logicalName, text] {
        if (std::string_view(logicalName) == WERROR && ClipsOutput.Empty() && text[0] == '[')
            ErrorLinePending = true;
        ClipsOutput.Append(text, RouteLine);
    });
    return TRUE;
}

// The standard input is empty: no rule waits for a person, (read) gives EOF.
int GetcFromConsoleRouter(void*, const char*)
{
    return EOF;
}

int UngetcToConsoleRouter(void*, int character, const char*)
{
    return character;
}

// The engine's exit command ends the process; the last unfinished line is
// handed on first.
int ExitConsoleRouter(void*, int)
{
    GuardEngineCallback([] { ClipsOutput.Flush(RouteLine); });
    return TRUE;
}

} // namespace

void SetClipsOutputSink(ScriptOutputSink sink)
{
    ClipsSink = sink ? sink : WriteOutputLineToStderr;
}

void SetClipsErrorSink(ScriptOutputSink sink)
{
    ClipsErrorSink = sink;
}

void FlushClipsOutput()
{
    ClipsOutput.Flush(RouteLine);
}

int InstallClipsRouter(void* environment)
{
    return EnvAddRouter(environment, RouterName, RouterPriority, QueryConsoleRouter,
                        PrintToConsoleRouter, GetcFromConsoleRouter, UngetcToConsoleRouter,
                        ExitConsoleRouter)
               ? 1
               : 0;
}
