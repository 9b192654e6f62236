// The module functions with which any script chooses the failure criterion of
// a material class and the factors of safety of the analysis options.
#include "python/python.h"
#include "python/python_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "store/store.h"

#include <iterator>

namespace {

// The class of a Set<Class>FailureFunction: its bit and the option variables
// of its criterion index and name.
struct ClassCriterionVars {
    uint32_t mask;
    int indexVar;
    int nameVar;
};

constexpr ClassCriterionVars ClassCriteria[] = {
    {FCF_REINFORCED, VRG_FFuncN, VRG_FailureFunc},
    {FCF_UNIDIRECTIONAL, VRG_FFuncNUD, VRG_FailureFuncUD},
    {FCF_CORE, VRG_FFuncNC, VRG_FailureFuncC},
    {FCF_HONEYCOMB, VRG_FFuncNCH, VRG_FailureFuncCH},
    {FCF_HOMOGENEOUS, VRG_FFuncNH, VRG_FailureFuncH},
    {FCF_ADHESIVE, VRG_FFuncNADH, VRG_FailureFuncADH},
};
static_assert(std::size(ClassCriteria) == CLASS_FAILURE_FUNCTIONS);

// Reads one float argument and stores it in the option variable.
PyObject* SetOptionDouble(PyObject* args, int var)
{
    double value = 0.0;
    if (!PyArg_ParseTuple(args, "d", &value))
        ThrowParameterTypeError();
    SetDoubleVar(var, value);
    Py_RETURN_NONE;
}

} // namespace

PyObject* SetMaterialFailureFunction(PyObject* args, int classRow)
{
    const ClassCriterionVars& row = ClassCriteria[classRow];
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name))
        ThrowParameterTypeError();
    const int index = FindFailureCriterion(name, row.mask);
    if (index < 0)
        throw PyException("Cannot find failure function with given name");
    SetIntVar(row.indexVar, index);
    SetStringVar(row.nameVar, GetFailureCriteria()[index].name);
    FormatFailureParamsText();
    Py_RETURN_NONE;
}

PyObject* SetFoSvPy(PyObject*, PyObject* args)
{
    return SetOptionDouble(args, VRG_FoSv);
}

PyObject* SetFoScPy(PyObject*, PyObject* args)
{
    return SetOptionDouble(args, VRG_FoSc);
}
