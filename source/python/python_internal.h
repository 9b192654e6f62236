// What the files of source/python share: owned references, the interpreter
// lock held by RAII, and the one boundary through which C++ failures reach
// Python as exceptions.
//
// Every function the interpreter calls (module functions, object slots, the
// module's initialisation) runs its body inside PyBoundary, so that no C++
// exception ever crosses the interpreter's C frames. Bodies report a failure by
// throwing PyException (korvan.error unless another type is given) or, after a
// call of the interpreter that set its own exception, PyErrorAlreadySet.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "store/store.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An owned reference to a Python object, released when it goes.
struct PyDecRef {
    void operator()(PyObject* object) const noexcept { Py_XDECREF(object); }
};
using PyRef = std::unique_ptr<PyObject, PyDecRef>;

// Holds the interpreter lock from construction to destruction, on whichever
// thread state the calling thread has. C++ code entering the interpreter from
// outside (batch runs, rule functions, analyses) takes one first.
class PyGILStateLocker {
public:
    PyGILStateLocker() : state_(PyGILState_Ensure()) {}
    ~PyGILStateLocker() { PyGILState_Release(state_); }
    PyGILStateLocker(const PyGILStateLocker&) = delete;
    PyGILStateLocker& operator=(const PyGILStateLocker&) = delete;

private:
    PyGILState_STATE state_;
};

// A failure that reaches the script as an exception of `type` (korvan.error
// when null) carrying the message.
class PyException : public std::runtime_error {
public:
    explicit PyException(const std::string& message, PyObject* type = nullptr)
        : std::runtime_error(message), type_(type)
    {
    }
    PyObject* type() const { return type_; }

private:
    PyObject* type_;
};

// Thrown after a call of the interpreter failed and set its own exception.
struct PyErrorAlreadySet {};

// Returns `object`; throws PyErrorAlreadySet when it is null.
inline PyObject* PyCheck(PyObject* object)
{
    if (!object)
        throw PyErrorAlreadySet{};
    return object;
}

// Turns the C++ exception being handled into the interpreter's error
// indicator: PyException as its type and message, PyErrorAlreadySet as the
// exception already set, std::bad_alloc as MemoryError, anything else as
// korvan.error. Call it only inside a catch block.
void SetPythonErrorFromCurrentException() noexcept;

// Runs `body`, which returns a new reference or null with an exception set; a
// C++ exception becomes a Python exception and the result null.
template <class Body>
PyObject* PyBoundary(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        SetPythonErrorFromCurrentException();
        return nullptr;
    }
}

// Runs `body` for a slot that answers with a status: 0 when it returned, -1
// with the Python exception set when it threw.
template <class Body>
int PyBoundaryStatus(Body&& body) noexcept
{
    try {
        body();
        return 0;
    } catch (...) {
        SetPythonErrorFromCurrentException();
        return -1;
    }
}

// The method-table entry of the module function `Function` (positional
// arguments): every call goes through PyBoundary.
template <PyObject* (*Function)(PyObject* self, PyObject* args)>
PyObject* KorvanMethod(PyObject* self, PyObject* args) noexcept
{
    return PyBoundary([&] { return Function(self, args); });
}

// The method-table entry of the function `Function` with positional and
// keyword arguments (METH_VARARGS | METH_KEYWORDS): every call goes through
// PyBoundary.
template <PyObject* (*Function)(PyObject* self, PyObject* args, PyObject* keywords)>
PyObject* KorvanKeywordMethod(PyObject* self, PyObject* args, PyObject* keywords) noexcept
{
    return PyBoundary([&] { return Function(self, args, keywords); });
}
template <PyObject* (*Function)(PyObject* self, PyObject* args, PyObject* keywords)>
PyCFunction KeywordFunction()
{
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(KorvanKeywordMethod<Function>));
}

// The exception object korvan.error; PyExc_RuntimeError until the module is
// created.
PyObject* KorvanError();

// The initialisation function of the built-in module `korvan`, called by the
// interpreter at the first import: the module, or null with an exception set.
PyObject* PyInit_Korvan();

// Drops the references the module keeps for the whole run; the interpreter's
// finalisation then frees the objects.
void ReleaseKorvanModuleObjects();

// ---- the object types item, variable and matrixrow (objects.cpp) ----

// Creates the three types (once per run) and adds them to the module as
// `item`, `variable` and `matrixrow`; `errorType` is korvan.error, the base of
// the error raised for a table index outside its table. Imports the
// interpreter's date-and-time interface for the time variables.
void AddKorvanObjectTypes(PyObject* module, PyObject* errorType);
// Drops the references to the types.
void ReleaseKorvanObjectTypes();

// True for an object of the type `item` (exactly: the type is not
// subclassable).
bool IsItemObject(PyObject* object);

// A new item object holding the handle and the item's current serial; a null
// handle gives an unbound object.
PyObject* WrapItem(Handle item);
// The same, but None for a null handle.
PyObject* WrapItemOrNone(Handle item);
// A new list of new item objects, one per handle, in order.
PyObject* WrapItemList(const std::vector<Handle>& items);

// The live item an item object holds. Raises "Parameter type error" for
// another object, "NULL object cannot be accessed" for an unbound one and
// "object has been invalidated" when the store no longer holds the item it
// was made for. Item methods call it on self before anything else.
Handle LiveItemOf(PyObject* object);

// The item an item object holds when it is live and of the type; null for
// anything else (the caller raises its own message).
Handle ItemOfType(PyObject* object, int type);

// ---- the module functions by family, each a table without closing row ----

// The functions on cases and on items by type (cases.cpp): 104 records.
std::span<const PyMethodDef> CaseFunctionTable();
// The analysis functions (analyses.cpp): 18 records.
std::span<const PyMethodDef> AnalysisFunctionTable();
// The utility functions (utilities.cpp): 13 records.
std::span<const PyMethodDef> UtilityFunctionTable();

// The table of the module's functions (module.cpp), closed by a row with a
// null name.
PyMethodDef* KorvanModuleFunctions();

// The item method table (itemmethods.cpp), closed by a row with a null name.
PyMethodDef* KorvanItemMethods();

// The UTF-8 text of the str `text`; characters that do not encode appear as
// backslash escapes.
std::string TextOf(PyObject* text);

// Adds `text` to the pending output of scripts; each line it completes goes to
// the sink.
void AppendPythonOutput(std::string_view text);

// Hands the pending unfinished output line, if any, to the sink.
void FlushPythonOutput();

// Replaces the interpreter's own argument error by the module's
// "Parameter type error".
[[noreturn]] inline void ThrowParameterTypeError()
{
    PyErr_Clear();
    throw PyException("Parameter type error");
}

// ---- module functions of the micromechanical models (micromechanics.cpp) ----
//
// Each raises korvan.error "Parameter type error" when its arguments do not
// parse.
//
// DefineMicMecModel(name, function): declares a Python model
// (MicMecDefineModel, kind 2); None.
PyObject* DefineMicMecModelPy(PyObject* self, PyObject* args);
// GetVolumeFraction(which): MicMecModelVolumeFraction as a float.
PyObject* GetVolumeFractionPy(PyObject* self, PyObject* args);
// GetF1(): MicMecModelDirectionality as a float; arguments are ignored.
PyObject* GetF1Py(PyObject* self, PyObject* args);
// GetCorrection(i): MicMecModelCorrection as a float.
PyObject* GetCorrectionPy(PyObject* self, PyObject* args);

// ---- module functions of failure criteria defined by scripts (failurefunctions.cpp) ----
//
// Each raises korvan.error "Parameter type error" when its arguments do not
// parse. The readers give 0.0 and the reporters change nothing outside a
// failure evaluation.
//
// DefineFailureFunction(code, name, flags): AddExtFailureCriterion with
// external kind 2; a refusal is silent. None.
PyObject* DefineFailureFunctionPy(PyObject* self, PyObject* args);
// SetFFuncValue(value): the failure index of the current result kind. None.
PyObject* SetFFuncValuePy(PyObject* self, PyObject* args);
// SetFFuncValueFFM(value, mode): the failure index and the mode text of the
// current layer and kind. None.
PyObject* SetFFuncValueFFMPy(PyObject* self, PyObject* args);
// GetStressLimit(letter, kind): the current layer's strength limit that
// GetStressLimitKind names, as a float.
PyObject* GetStressLimitPy(PyObject* self, PyObject* args);
// GetStressComponent(component): the current point's trial stress, positions
// 1 to 5 or the codes 12, 31, 23, as a float.
PyObject* GetStressComponentPy(PyObject* self, PyObject* args);

// ---- module functions of the failure settings (failuresettings.cpp) ----
//
// Each raises korvan.error "Parameter type error" when its arguments do not
// parse.

// The six Set<Class>FailureFunction functions, in this order: reinforced
// (0x1), unidirectional (0x20), core (0x2), honeycomb (0x40), homogeneous
// (0x4), adhesive (0x80).
constexpr int CLASS_FAILURE_FUNCTIONS = 6;

// Set<Class>FailureFunction(name) for class row classRow: the first registry
// entry of the class named name exactly becomes the class's criterion (its
// position and name in the options item) and the options' criterion texts are
// refreshed. A name that no entry of the class carries raises "Cannot find
// failure function with given name" with nothing changed. None.
PyObject* SetMaterialFailureFunction(PyObject* args, int classRow);
template <int ClassRow>
PyObject* SetClassFailureFunctionPy(PyObject*, PyObject* args)
{
    return SetMaterialFailureFunction(args, ClassRow);
}
// SetFoSv(value) and SetFoSc(value): VRG_FoSv and VRG_FoSc of the options
// item. None.
PyObject* SetFoSvPy(PyObject* self, PyObject* args);
PyObject* SetFoScPy(PyObject* self, PyObject* args);
