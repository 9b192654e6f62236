// Micromechanical models written in Python: the module functions with which a
// script declares a model and reads the fractions and correction factors, and
// the call of a model's function.
#include "python/python.h"
#include "python/python_internal.h"

#include "laminate/laminate.h"

PyObject* DefineMicMecModelPy(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    const char* function = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &name, &function))
        ThrowParameterTypeError();
    MicMecDefineModel(name, function, MICMEC_PYTHON);
    Py_RETURN_NONE;
}

PyObject* GetVolumeFractionPy(PyObject*, PyObject* args)
{
    unsigned int which = 0;
    if (!PyArg_ParseTuple(args, "I", &which))
        ThrowParameterTypeError();
    return PyCheck(PyFloat_FromDouble(MicMecModelVolumeFraction(which != 0 ? 1 : 0)));
}

PyObject* GetF1Py(PyObject*, PyObject*)
{
    return PyCheck(PyFloat_FromDouble(MicMecModelDirectionality()));
}

PyObject* GetCorrectionPy(PyObject*, PyObject* args)
{
    unsigned int i = 0;
    if (!PyArg_ParseTuple(args, "I", &i))
        ThrowParameterTypeError();
    return PyCheck(PyFloat_FromDouble(MicMecModelCorrection(i <= 2 ? static_cast<int>(i) : 0)));
}

void CallPythonMicromechanicsModel(const char* function)
{
    if (function == nullptr || !IsPythonRunning())
        return;
    const std::string statement = std::string(function) + "()";
    PyGILStateLocker lock;
    PyRun_SimpleString(statement.c_str());
    FlushPythonOutput();
}
