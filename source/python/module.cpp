// The built-in module `korvan`: its creation at the first import, its
// constants, its exception object and the module functions of the bootstrap.
#include "python/python.h"
#include "python/python_internal.h"

#include "store/store.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// korvan.error, kept for the whole run.
PyObject* ModuleError = nullptr;

// korvanOutput(text): adds the text to the program's output; complete lines go
// to the sink, an unfinished one waits for the next write.
PyObject* KorvanOutput(PyObject*, PyObject* args)
{
    PyObject* text = nullptr;
    if (!PyArg_ParseTuple(args, "U:korvanOutput", &text))
        throw PyErrorAlreadySet{};
    AppendPythonOutput(TextOf(text));
    Py_RETURN_NONE;
}

// KorvanVersion(): the program version text.
PyObject* KorvanVersion(PyObject*, PyObject*)
{
    return PyCheck(PyUnicode_FromString(ProgramVersionText));
}

// The functions of the bootstrap and of the failure and micromechanics
// scripts; the other families keep tables of their own.
const PyMethodDef OwnFunctions[] = {
    {"korvanOutput", KorvanMethod<KorvanOutput>, METH_VARARGS, "Korvan output function"},
    {"KorvanVersion", KorvanMethod<KorvanVersion>, METH_NOARGS, "Korvan version."},
    {"DefineMicMecModel", KorvanMethod<DefineMicMecModelPy>, METH_VARARGS,
     "Define micromechanical model."},
    {"GetVolumeFraction", KorvanMethod<GetVolumeFractionPy>, METH_VARARGS, "Get volume fraction."},
    {"GetF1", KorvanMethod<GetF1Py>, METH_VARARGS, "Get F1."},
    {"GetCorrection", KorvanMethod<GetCorrectionPy>, METH_VARARGS, "Get correction."},
    {"DefineFailureFunction", KorvanMethod<DefineFailureFunctionPy>, METH_VARARGS, "Define failure function."},
    {"SetFFuncValue", KorvanMethod<SetFFuncValuePy>, METH_VARARGS, "Set failure function value."},
    {"SetFFuncValueFFM", KorvanMethod<SetFFuncValueFFMPy>, METH_VARARGS, "Set failure function value."},
    {"GetStressLimit", KorvanMethod<GetStressLimitPy>, METH_VARARGS, "Get stress limit."},
    {"GetStressComponent", KorvanMethod<GetStressComponentPy>, METH_VARARGS, "Get stress component."},
    {"SetReinforcedFailureFunction", KorvanMethod<SetClassFailureFunctionPy<0>>, METH_VARARGS,
     "Set reinforced failure function."},
    {"SetUnidirectionalFailureFunction", KorvanMethod<SetClassFailureFunctionPy<1>>, METH_VARARGS,
     "Set unidirectional failure function."},
    {"SetCoreOtherFailureFunction", KorvanMethod<SetClassFailureFunctionPy<2>>, METH_VARARGS,
     "Set core (other than honeycomb) failure function."},
    {"SetCoreHoneycombFailureFunction", KorvanMethod<SetClassFailureFunctionPy<3>>, METH_VARARGS,
     "Set honeycomb core failure function."},
    {"SetHomogeneousFailureFunction", KorvanMethod<SetClassFailureFunctionPy<4>>, METH_VARARGS,
     "Set homogeneous failure function."},
    {"SetAdhesiveFailureFunction", KorvanMethod<SetClassFailureFunctionPy<5>>, METH_VARARGS,
     "Set adhesive failure function."},
    {"SetFoSv", KorvanMethod<SetFoSvPy>, METH_VARARGS, "Set variable factor of safety."},
    {"SetFoSc", KorvanMethod<SetFoScPy>, METH_VARARGS, "Set constant factor of safety."},
};

constexpr size_t ModuleFunctionCount = 154;

// The module table: every family's records in one table, closed by a row
// with a null name; built once, at the first import.
PyMethodDef* ModuleFunctions()
{
    static std::vector<PyMethodDef> table = [] {
        std::vector<PyMethodDef> rows(std::begin(OwnFunctions), std::end(OwnFunctions));
        for (std::span<const PyMethodDef> family :
             {CaseFunctionTable(), AnalysisFunctionTable(), UtilityFunctionTable()})
            rows.insert(rows.end(), family.begin(), family.end());
        assert(rows.size() == ModuleFunctionCount);
        rows.push_back({nullptr, nullptr, 0, nullptr});
        return rows;
    }();
    return table.data();
}

} // namespace

PyMethodDef* KorvanModuleFunctions()
{
    return ModuleFunctions();
}

namespace {

// No per-module state: the module is created once and the interpreter keeps it.
PyModuleDef KorvanModule = {
    PyModuleDef_HEAD_INIT, "korvan", "Korvan module.", -1, nullptr,
    nullptr,               nullptr,  nullptr,          nullptr,
};

void AddModuleObject(PyObject* module, const char* name, PyObject* value)
{
    if (PyModule_AddObjectRef(module, name, value) < 0)
        throw PyErrorAlreadySet{};
}

// The value of a rule-engine global as written in variable.clp: an integer, a
// float or a double-quoted string; null for anything else (symbols,
// expressions).
PyRef GlobalValueObject(const std::string& value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return PyRef(PyCheck(PyUnicode_DecodeUTF8(value.data() + 1,
                                                  static_cast<Py_ssize_t>(value.size() - 2),
                                                  "replace")));
    if (value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) ||
                           value[0] == '-' || value[0] == '+' || value[0] == '.'))
        return nullptr;
    char* end = nullptr;
    errno = 0;
    const long long integer = std::strtoll(value.c_str(), &end, 10);
    if (*end == '\0' && errno == 0)
        return PyRef(PyCheck(PyLong_FromLongLong(integer)));
    const double number = std::strtod(value.c_str(), &end);
    if (*end == '\0')
        return PyRef(PyCheck(PyFloat_FromDouble(number)));
    return nullptr;
}

// Sets in `names` every global "?*NAME* = value" that `line` defines with an
// identifier as its name and a value GlobalValueObject accepts; the text before
// a ';' comment is read, anything else in the line is skipped.
void ExportGlobalsOfLine(std::string line, PyObject* names)
{
    line.erase(std::min(line.find(';'), line.size()));
    for (size_t start = line.find("?*"); start != std::string::npos;
         start = line.find("?*", start + 2)) {
        const size_t nameEnd = line.find('*', start + 2);
        if (nameEnd == std::string::npos)
            return;
        const std::string name = line.substr(start + 2, nameEnd - start - 2);
        size_t position = line.find_first_not_of(" \t", nameEnd + 1);
        if (position == std::string::npos || line[position] != '=')
            continue;
        position = line.find_first_not_of(" \t", position + 1);
        if (position == std::string::npos)
            return;
        size_t valueEnd = line.find_first_of(" \t\r)", position);
        if (line[position] == '"') {
            const size_t closingQuote = line.find('"', position + 1);
            valueEnd = closingQuote == std::string::npos ? closingQuote : closingQuote + 1;
        }
        const std::string value = line.substr(
            position, valueEnd == std::string::npos ? valueEnd : valueEnd - position);
        PyRef key(PyCheck(PyUnicode_FromString(name.c_str())));
        PyRef object = GlobalValueObject(value);
        if (object && PyUnicode_IsIdentifier(key.get()) &&
            PyDict_SetItem(names, key.get(), object.get()) < 0)
            throw PyErrorAlreadySet{};
    }
}

// Gives the scripts' main namespace the rule-engine globals that variable.clp
// defines (the numbers of the extension variables and their like), read from
// the first rule-file folder that holds the file. Without such a file nothing
// happens.
void ExportClipsGlobalsToPython()
{
    const std::string path = FindClipsFile("variable.clp");
    if (path.empty())
        return;
    std::ifstream file(path);
    PyObject* main = PyCheck(PyImport_AddModule("__main__"));
    PyObject* names = PyModule_GetDict(main);
    for (std::string line; std::getline(file, line);)
        ExportGlobalsOfLine(line, names);
}

} // namespace

PyObject* KorvanError()
{
    return ModuleError ? ModuleError : PyExc_RuntimeError;
}

PyObject* PyInit_Korvan()
{
    return PyBoundary([]() -> PyObject* {
        KorvanModule.m_methods = ModuleFunctions();
        PyRef module(PyCheck(PyModule_Create(&KorvanModule)));
        ExportClipsGlobalsToPython();

        const std::pair<const char*, double> constants[] = {
            {"DBL_MAX", DBL_MAX},
            {"DBL_INF", DBL_INF},
            {"RF_CRIT", RF_CRIT},
        };
        for (const auto& [name, value] : constants)
            AddModuleObject(module.get(), name, PyRef(PyCheck(PyFloat_FromDouble(value))).get());

        if (!ModuleError)
            ModuleError = PyCheck(PyErr_NewException("korvan.error", nullptr, nullptr));
        AddModuleObject(module.get(), "error", ModuleError);
        AddKorvanObjectTypes(module.get(), ModuleError);

        return module.release();
    });
}

void ReleaseKorvanModuleObjects()
{
    ReleaseKorvanObjectTypes();
    Py_CLEAR(ModuleError);
}
