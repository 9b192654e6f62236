// The interpreter's life (start with the module `korvan` and the output
// writers, end) and the services that run script files in it.
#include "python/python.h"
#include "python/python_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

enum class InterpreterState { NotStarted, Running, ShutDown };

InterpreterState State = InterpreterState::NotStarted;

// The main thread's state while the interpreter lock is released between
// calls; PyGILStateLocker takes the lock on it again.
PyThreadState* MainThreadState = nullptr;

FolderEntrySource PythonPathSource = nullptr;

// Replaces sys.stdout and sys.stderr by writers whose text reaches the
// program's output, and sys.stdin by an empty stream: no script waits for a
// person (input() raises EOFError). It runs in a namespace of its own, so the
// scripts' main namespace starts empty.
constexpr char BootstrapText[] = R"(
import io
import sys
import korvan

class korvanOutputWriter:
    def write(self, text):
        korvan.korvanOutput(text)
        return len(text)

    def flush(self):
        pass

class korvanErrorWriter(korvanOutputWriter):
    pass

sys.stdout = korvanOutputWriter()
sys.stderr = korvanErrorWriter()
sys.stdin = io.StringIO()
)";

// The number of bytes at the start of a script in which its header is sought.
constexpr size_t HeaderBytes = 100;

// The interpreter's exception, fetched and cleared, as the text the
// interpreter would print: the traceback lines and the exception, without a
// final newline.
std::string TakePythonErrorText()
{
    PyObject* rawType = nullptr;
    PyObject* rawValue = nullptr;
    PyObject* rawTraceback = nullptr;
    PyErr_Fetch(&rawType, &rawValue, &rawTraceback);
    PyErr_NormalizeException(&rawType, &rawValue, &rawTraceback);
    PyRef type(rawType), value(rawValue), traceback(rawTraceback);
    if (!type)
        return "Unknown Python error";
    if (value && traceback)
        PyException_SetTraceback(value.get(), traceback.get());

    std::string text;
    PyRef module(PyImport_ImportModule("traceback"));
    PyRef lines(module ? PyObject_CallMethod(module.get(), "format_exception", "OOO", type.get(),
                                             value ? value.get() : Py_None,
                                             traceback ? traceback.get() : Py_None)
                       : nullptr);
    PyRef empty(PyUnicode_FromString(""));
    PyRef joined(lines && empty ? PyUnicode_Join(empty.get(), lines.get()) : nullptr);
    if (joined) {
        text = TextOf(joined.get());
    } else {
        PyErr_Clear();
        PyRef description(PyObject_Str(value ? value.get() : type.get()));
        text = reinterpret_cast<PyTypeObject*>(type.get())->tp_name;
        if (description) {
            text += ": ";
            text += TextOf(description.get());
        }
        PyErr_Clear();
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A SystemExit with no code, None or 0 ends a script normally.
bool IsNormalSystemExit()
{
    if (!PyErr_ExceptionMatches(PyExc_SystemExit))
        return false;
    PyObject* rawType = nullptr;
    PyObject* rawValue = nullptr;
    PyObject* rawTraceback = nullptr;
    PyErr_Fetch(&rawType, &rawValue, &rawTraceback);
    PyErr_NormalizeException(&rawType, &rawValue, &rawTraceback);
    PyRef code(rawValue ? PyObject_GetAttrString(rawValue, "code") : nullptr);
    const bool normal =
        code && (code.get() == Py_None || (PyLong_Check(code.get()) && PyLong_AsLong(code.get()) == 0));
    PyErr_Clear();
    if (normal) {
        Py_XDECREF(rawType);
        Py_XDECREF(rawValue);
        Py_XDECREF(rawTraceback);
    } else {
        PyErr_Restore(rawType, rawValue, rawTraceback);
    }
    return normal;
}

// Pre-initialises, registers the module korvan and initialises the
// interpreter with the standard library on its path and without the site
// module; returns the status of the first step that failed, or success.
PyStatus StartInterpreter()
{
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
#if defined(__SANITIZE_ADDRESS__)
    // Every object from malloc: AddressSanitizer then sees a reference that is
    // never released, which the interpreter's own allocator would hide.
    preConfig.allocator = PYMEM_ALLOCATOR_MALLOC;
#endif
    PyStatus status = Py_PreInitialize(&preConfig);
    if (PyStatus_Exception(status))
        return status;
    if (PyImport_AppendInittab("korvan", PyInit_Korvan) != 0)
        return PyStatus_Error("the module korvan cannot be registered");

    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.site_import = 0;
    status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    return status;
}

// Appends the folder "Lib" of `applicationFolder` to sys.path.
void AddApplicationLibFolder(const char* applicationFolder)
{
    if (!applicationFolder || !applicationFolder[0])
        return;
    const std::string folder = std::string(applicationFolder) + "/Lib";
    PyObject* path = PySys_GetObject("path");
    if (!path || !PyList_Check(path))
        throw PyException("sys.path is not a list", PyExc_RuntimeError);
    PyRef entry(PyCheck(PyUnicode_DecodeFSDefault(folder.c_str())));
    if (PyList_Append(path, entry.get()) < 0)
        throw PyErrorAlreadySet{};
}

void RunBootstrap()
{
    PyRef names(PyCheck(PyDict_New()));
    PyRef name(PyCheck(PyUnicode_FromString("korvan_bootstrap")));
    if (PyDict_SetItemString(names.get(), "__name__", name.get()) < 0 ||
        PyDict_SetItemString(names.get(), "__builtins__", PyEval_GetBuiltins()) < 0)
        throw PyErrorAlreadySet{};
    PyRef result(PyCheck(PyRun_String(BootstrapText, Py_file_input, names.get(), names.get())));
}

// Sets `reason` and returns 0 when `path` does not open for reading as a plain
// file; else returns the open file.
std::FILE* OpenScript(const std::string& path, std::string& reason)
{
    int error = 0;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file) {
        struct stat status {};
        if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::fclose(file);
            file = nullptr;
            error = EISDIR;
        }
    } else {
        error = errno;
    }
    if (!file)
        reason = "Cannot open Python script '" + path + "' (" + std::strerror(error) + ")";
    return file;
}

// Runs the open `file` in the main module and closes it. Returns 1 when it ran
// to its end, else 0 with the traceback in `reason`. The lock is held.
int RunOpenScript(std::FILE* file, const std::string& path, std::string& reason)
{
    PyObject* main = PyImport_AddModule("__main__");
    if (!main) {
        std::fclose(file);
        reason = TakePythonErrorText();
        return 0;
    }
    PyObject* names = PyModule_GetDict(main);
    PyRef fileName(PyUnicode_DecodeFSDefault(path.c_str()));
    const bool setFileName = fileName && !PyDict_GetItemString(names, "__file__") &&
                             PyDict_SetItemString(names, "__file__", fileName.get()) == 0;
    PyErr_Clear();

    PyRef result(PyRun_FileExFlags(file, path.c_str(), Py_file_input, names, names, 1, nullptr));
    int ran = 1;
    if (!result && !IsNormalSystemExit()) {
        reason = TakePythonErrorText();
        ran = 0;
    }
    PyErr_Clear();
    if (setFileName && PyDict_DelItemString(names, "__file__") < 0)
        PyErr_Clear();
    return ran;
}

// The file a script path names: the path itself when it has a folder part,
// else the first Python folder that holds it; empty when none does.
std::string ResolveScriptPath(const std::string& path)
{
    if (path.find('/') != std::string::npos)
        return path;
    for (const std::string& folder : FolderEntries(PythonPathSource)) {
        std::string candidate = folder + '/' + path;
        std::error_code error;
        if (std::filesystem::exists(candidate, error))
            return candidate;
    }
    return {};
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The ".py" files of `folder` by name ignoring case; none when it cannot be
// listed.
std::vector<std::string> ScriptsOfFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::error_code kindError;
        if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".py") == 0 &&
            entry->is_regular_file(kindError))
            names.push_back(std::move(name));
    }
    std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

bool StartsWithHeader(const std::string& path, std::string_view header)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string start(HeaderBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(file.gcount()));
    return start.find(header) != std::string::npos;
}

} // namespace

void SetPythonPathSource(FolderEntrySource source)
{
    PythonPathSource = source;
}

int InitPython(const char* applicationFolder, std::string& reason)
{
    if (State == InterpreterState::Running)
        return 0;
    if (State == InterpreterState::ShutDown) {
        reason = "The Python interpreter cannot be started again in this process";
        return 1;
    }
    const PyStatus status = StartInterpreter();
    if (PyStatus_Exception(status)) {
        State = InterpreterState::ShutDown;
        reason = "The Python interpreter cannot start: ";
        if (status.func) {
            reason += status.func;
            reason += ": ";
        }
        reason += status.err_msg ? status.err_msg : "unknown error";
        return 1;
    }
    State = InterpreterState::Running;

    int failed = 0;
    try {
        AddApplicationLibFolder(applicationFolder);
        RunBootstrap();
    } catch (...) {
        SetPythonErrorFromCurrentException();
        reason = TakePythonErrorText();
        failed = 1;
    }
    MainThreadState = PyEval_SaveThread();
    return failed;
}

int IsPythonRunning()
{
    return State == InterpreterState::Running ? 1 : 0;
}

void ShutDownPython()
{
    if (State != InterpreterState::Running)
        return;
    PyEval_RestoreThread(MainThreadState);
    MainThreadState = nullptr;
    FlushPythonOutput();
    ReleaseKorvanModuleObjects();
    if (Py_FinalizeEx() < 0)
        WriteOutputLineToStderr("The Python interpreter did not end cleanly");
    State = InterpreterState::ShutDown;
}

int RunPythonFile(const char* path, std::string& reason)
{
    if (State != InterpreterState::Running) {
        reason = "The Python interpreter is not running";
        return 0;
    }
    const std::string file = ResolveScriptPath(path);
    if (file.empty()) {
        reason = std::string("Cannot find Python script '") + path + "' in the Python folders";
        return 0;
    }
    std::FILE* opened = OpenScript(file, reason);
    if (!opened)
        return 0;
    PyGILStateLocker lock;
    const int ran = RunOpenScript(opened, file, reason);
    FlushPythonOutput();
    return ran;
}

void RunPythonScriptsWithHeader(const char* header)
{
    const std::vector<std::string> folders = FolderEntries(PythonPathSource);
    if (folders.empty()) {
        AppMessage(nullptr, "Pythonpath not defined");
        return;
    }
    std::vector<std::string> selected;
    for (const std::string& folder : folders)
        for (const std::string& name : ScriptsOfFolder(folder)) {
            std::string path = folder + '/' + name;
            if (StartsWithHeader(path, header))
                selected.push_back(std::move(path));
        }
    for (const std::string& path : selected) {
        std::string reason;
        if (!RunPythonFile(path.c_str(), reason))
            AppMessage(nullptr, "Error reading file: %s\n%s", path.c_str(), reason.c_str());
    }
}
