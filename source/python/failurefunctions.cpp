// The module functions of failure criteria written in Python: defining a
// criterion, reading the current point's stresses and strength limits, and
// reporting the failure index.
#include "python/python.h"
#include "python/python_internal.h"

#include "failure/failure.h"

// Both strings belong to the Python objects in `args` and can be relied on only during this call.
PyObject* DefineFailureFunctionPy(PyObject*, PyObject* args)
{
    const char* code = nullptr;
    const char* name = nullptr;
    unsigned int flags = 0;
    if (!PyArg_ParseTuple(args, "ssI", &code, &name, &flags))
        ThrowParameterTypeError();
    AddExtFailureCriterion(code, name, flags, 2);
    Py_RETURN_NONE;
}

PyObject* SetFFuncValuePy(PyObject*, PyObject* args)
{
    double value = 0.0;
    if (!PyArg_ParseTuple(args, "d", &value))
        ThrowParameterTypeError();
    SetExtFailureIndex(value);
    Py_RETURN_NONE;
}

// Like SetFFuncValuePy, but the script also passes a text for the mode, stored together with the
// value in one call.
PyObject* SetFFuncValueFFMPy(PyObject*, PyObject* args)
{
    double value = 0.0;
    const char* mode = nullptr;
    if (!PyArg_ParseTuple(args, "ds", &value, &mode))
        ThrowParameterTypeError();
    SetExtFailureIndexWithMode(value, mode);
    Py_RETURN_NONE;
}

PyObject* GetStressLimitPy(PyObject*, PyObject* args)
{
    const char* letter = nullptr;
    unsigned int kind = 0;
    if (!PyArg_ParseTuple(args, "sI", &letter, &kind))
        ThrowParameterTypeError();
    // The "I" format does not check for overflow, so large and negative numbers get this far.
    // 65535 is kept, while 65536, or a Python -1 arriving as 4294967295, becomes -1.
    const int position = kind <= 0xffff ? static_cast<int>(kind) : -1;
    return PyCheck(PyFloat_FromDouble(GetExtStressLimit(letter, position, 0)));
}

PyObject* GetStressComponentPy(PyObject*, PyObject* args)
{
    unsigned int component = 0;
    if (!PyArg_ParseTuple(args, "I", &component))
        ThrowParameterTypeError();
    // The same limit as in GetStressLimitPy, but a number above 65535 becomes 0 here, not -1.
    const int code = component <= 0xffff ? static_cast<int>(component) : 0;
    return PyCheck(PyFloat_FromDouble(GetExtPointStress(code)));
}
