// The utility functions of the module: the value stores and report macros of
// the macro language, XML exchange files and filters, FE models and views of
// panels and cylinders, the pressure vessel analysis, the store browser and
// unit factors. Each checks its arguments, calls one service and converts the
// result.
#include "python/python.h"
#include "python/python_internal.h"

#include "batch/batch.h"
#include "casefile/casefile.h"
#include "cylinder/cylinder.h"
#include "elmer/elmer.h"
#include "gui/app.h"
#include "macro/macro.h"
#include "panel/panel.h"
#include "startup/startup.h"

namespace {

template <class... Values>
void ParseOrThrow(PyObject* args, const char* format, Values*... values)
{
    if (!PyArg_ParseTuple(args, format, values...))
        ThrowParameterTypeError();
}

// The object argument of the FE model functions: a live cylinder or panel,
// else "Parameter object must be cylinder or panel".
Handle StructureArgument(PyObject* args)
{
    PyObject* object = nullptr;
    ParseOrThrow(args, "O", &object);
    if (const Handle cylinder = ItemOfType(object, IT_CYLSHELL))
        return cylinder;
    if (const Handle panel = ItemOfType(object, IT_CPLATE))
        return panel;
    throw PyException("Parameter object must be cylinder or panel");
}

// The single object argument as a live item of the type, else `message`.
Handle TypedObjectArgument(PyObject* args, int type, const char* message)
{
    PyObject* object = nullptr;
    ParseOrThrow(args, "O", &object);
    const Handle item = ItemOfType(object, type);
    if (!item)
        throw PyException(message);
    return item;
}

// Makes the cylinder or panel current and builds its FE model; returns the
// model's FE import item, or null when none was made.
Handle CreateStructureModel(Handle structure)
{
    SetCurrentItem(structure);
    return structure->type == IT_CYLSHELL ? CreateCylinderFeModel() : CreatePanelFeModel();
}

bool Windowless()
{
    return (RunMode & RUN_WINDOWED) == 0;
}

PyObject* StoreDouble(PyObject*, PyObject* args)
{
    unsigned int column = 0;
    unsigned int row = 0;
    double value = 0.0;
    ParseOrThrow(args, "IId", &column, &row, &value);
    if (column > INT_MAX || row > INT_MAX ||
        MacroStoreDouble(static_cast<int>(column), static_cast<int>(row), value) != 0)
        throw PyException("Store index out of range.");
    Py_RETURN_NONE;
}

PyObject* StoreString(PyObject*, PyObject* args)
{
    unsigned int index = 0;
    const char* text = nullptr;
    ParseOrThrow(args, "Is", &index, &text);
    if (index > INT_MAX || MacroStoreString(text, static_cast<int>(index)) != 0)
        throw PyException("Store index out of range.");
    Py_RETURN_NONE;
}

// The file RunMacro writes into: a name with a folder as given, a bare name
// in the batch folder (the work batch folder when no batch file was named).
std::string MacroOutputPath(const std::string& output)
{
    if (output.find_first_of("/\\", 1) != std::string::npos)
        return output;
    const std::string folder =
        !BatchFolder.empty() ? BatchFolder : AppGetResource("WorkBatchPath", 0).value_or("");
    return folder.empty() ? output : folder + '/' + output;
}

PyObject* RunMacro(PyObject*, PyObject* args)
{
    const char* macro = nullptr;
    const char* output = nullptr;
    ParseOrThrow(args, "ss", &macro, &output);
    const int index = FindMacroByFileName(macro);
    if (index < 0)
        throw PyException(std::string("Cannot locate macro file '") + macro + "'");
    if (!output[0]) {
        RunReportMacro(nullptr, index, 0);
        Py_RETURN_NONE;
    }
    // Into a file as the batch command `do`: every failure raises.
    const std::string error = RunMacroIntoFile(macro, MacroOutputPath(output), false);
    if (!error.empty())
        throw PyException(error);
    Py_RETURN_NONE;
}

PyObject* MacroSelections(PyObject*, PyObject*)
{
    const std::vector<std::string> labels = MacroSelectionLabels();
    PyRef list(PyCheck(PyList_New(static_cast<Py_ssize_t>(labels.size()))));
    for (size_t i = 0; i < labels.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i),
                        PyCheck(PyUnicode_DecodeUTF8(labels[i].data(),
                                                     static_cast<Py_ssize_t>(labels[i].size()), "replace")));
    return list.release();
}

PyObject* SaveXml(PyObject*, PyObject* args)
{
    const char* path = nullptr;
    ParseOrThrow(args, "s", &path);
    ExportItemToXmlFile(CurrentCase, path);
    Py_RETURN_NONE;
}

PyObject* LoadXml(PyObject*, PyObject* args)
{
    const char* path = nullptr;
    ParseOrThrow(args, "s", &path);
    CaseReadContext = CRC_XML_IMPORT;
    if (!ImportXmlFile(path, 0x8000))
        throw PyException(std::string("Error loading XML file ") + path);
    Py_RETURN_NONE;
}

PyObject* ApplyXmlFilter(PyObject*, PyObject* args)
{
    ApplyFilterConfig(TypedObjectArgument(args, IT_FILTERCONF, "Parameter must be filter configuration"));
    Py_RETURN_NONE;
}

PyObject* CreateModel(PyObject*, PyObject* args)
{
    const Handle structure = StructureArgument(args);
    const Handle model = CreateStructureModel(structure);
    const char* name = GetItemStringVar(structure->type == IT_CYLSHELL ? VRSH_Name : VRCT_Name, structure);
    BatchLog(BL_PLAIN, "Created FE model for object: %s", name ? name : NullText);
    return WrapItemOrNone(model);
}

PyObject* PreviewModel(PyObject*, PyObject* args)
{
    const Handle structure = StructureArgument(args);
    if (Windowless()) {
        BatchLog(BL_PLAIN, "Model preview is not shown in a run without window");
        Py_RETURN_NONE;
    }
    FeResultKind = structure->type == IT_CYLSHELL ? 7 : 14;
    CreateStructureModel(structure);
    AppOpenModelPreview(structure->type, nullptr);
    Py_RETURN_NONE;
}

PyObject* View3DResult(PyObject*, PyObject* args)
{
    const Handle result = TypedObjectArgument(args, IT_FEIMPORT, "Parameter object type must be fe import");
    if (Windowless()) {
        BatchLog(BL_PLAIN, "3D results are not shown in a run without window");
        Py_RETURN_NONE;
    }
    SetCurrentItem(result);
    FeResultKind = GetItemIntVar(result, VRIM_ResultType);
    AppOpen3DViewer(nullptr);
    Py_RETURN_NONE;
}

PyObject* Tirvodanex(PyObject*, PyObject* args)
{
    const char* folder = nullptr;
    ParseOrThrow(args, "s", &folder);
    return WrapItem(RunPressureVesselAnalysis(folder));
}

PyObject* DbView(PyObject*, PyObject*)
{
    if (Windowless()) {
        BatchLog(BL_PLAIN, "The database view is not shown in a run without window");
        Py_RETURN_NONE;
    }
    AppRunStoreBrowser();
    Py_RETURN_NONE;
}

PyObject* ScaleOf(PyObject*, PyObject* args)
{
    unsigned int quantity = 0;
    ParseOrThrow(args, "I", &quantity);
    return PyCheck(PyFloat_FromDouble(quantity > INT_MAX ? 1.0 : GetUnitFactor(static_cast<int>(quantity))));
}

const PyMethodDef UtilityFunctions[] = {
    {"StoreDouble", KorvanMethod<StoreDouble>, METH_VARARGS, "Store double."},
    {"StoreString", KorvanMethod<StoreString>, METH_VARARGS, "Store string."},
    {"RunMacro", KorvanMethod<RunMacro>, METH_VARARGS, "Run Korvan macro."},
    {"MacroSelections", KorvanMethod<MacroSelections>, METH_VARARGS,
     "Return list of selections done in macro language."},
    {"SaveXml", KorvanMethod<SaveXml>, METH_VARARGS, "Save XML file."},
    {"LoadXml", KorvanMethod<LoadXml>, METH_VARARGS, "Load XML file."},
    {"ApplyXmlFilter", KorvanMethod<ApplyXmlFilter>, METH_VARARGS, "Apply XML filter."},
    {"CreateModel", KorvanMethod<CreateModel>, METH_VARARGS, "Create FE model as FE Import object."},
    {"PreviewModel", KorvanMethod<PreviewModel>, METH_VARARGS, "Preview panel or cylinder object."},
    {"View3DResult", KorvanMethod<View3DResult>, METH_VARARGS, "View analysis results."},
    {"Tirvodanex", KorvanMethod<Tirvodanex>, METH_VARARGS, "Tirvodanex analysis."},
    {"DbView", KorvanMethod<DbView>, METH_VARARGS, "View database state."},
    {"ScaleOf", KorvanMethod<ScaleOf>, METH_VARARGS, "Return scale of given unit."},
};

static_assert(std::size(UtilityFunctions) == 13, "the utility functions are 13 records");

} // namespace

std::span<const PyMethodDef> UtilityFunctionTable()
{
    return UtilityFunctions;
}
