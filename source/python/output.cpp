// Script output: the text that scripts write to sys.stdout and sys.stderr
// reaches the program's output sink as complete lines.
#include "python/python.h"
#include "python/python_internal.h"

namespace {

ScriptOutputSink PythonSink = WriteOutputLineToStderr;

// What scripts wrote since the last complete line; it carries over from one
// write to the next and is handed on at the end of each script.
OutputLineBuffer PendingOutputText;

} // namespace

void SetPythonOutputSink(ScriptOutputSink sink)
{
    PythonSink = sink ? sink : WriteOutputLineToStderr;
}

void AppendPythonOutput(std::string_view text)
{
    PendingOutputText.Append(text, PythonSink);
}

void FlushPythonOutput()
{
    PendingOutputText.Flush(PythonSink);
}

std::string TextOf(PyObject* text)
{
    PyRef bytes(PyCheck(PyUnicode_AsEncodedString(text, "utf-8", "backslashreplace")));
    return std::string(PyBytes_AS_STRING(bytes.get()),
                       static_cast<size_t>(PyBytes_GET_SIZE(bytes.get())));
}
