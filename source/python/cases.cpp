// The module functions on cases (open, create, save) and on the items of the
// current case by item type (find, list, create, delete).
#include "python/python.h"
#include "python/python_internal.h"

#include "analysis/analysis.h"
#include "batch/batch.h"
#include "casefile/casefile.h"
#include "gui/app.h"

#include <climits>
#include <ctime>

namespace {

// The item type of a type argument; `message` for a number outside the
// item-type table.
int CheckedItemType(unsigned int type, const char* message)
{
    // The "I" format converts without an overflow check, so a Python -1 arrives here as 4294967295
    // and fails this one comparison; no separate test for negative numbers is needed.
    if (type >= static_cast<unsigned int>(ITEM_TYPE_COUNT))
        throw PyException(message);
    return static_cast<int>(type);
}

// Reads the single type number that ListItems, NewItem and DeleteItemsOfType take. Its range is
// not tested here: each caller passes the result on to CheckedItemType with the same message, so a
// missing argument, a non-integer and a number outside the table look alike to the script.
unsigned int TypeArgument(PyObject* args, const char* message)
{
    unsigned int type = 0;
    if (!PyArg_ParseTuple(args, "I", &type)) {
        // The parser has already set a Python exception of its own. It is dropped so that the
        // PyException thrown next, with the message of the calling function, is the only error
        // left to report.
        PyErr_Clear();
        throw PyException(message);
    }
    return type;
}

// Gives an empty string when the resource is not set. NewCase reads the resource itself because it
// must tell "not set" from "empty".
std::string WorkBatchFolder()
{
    return AppGetResource("WorkBatchPath", 0).value_or("");
}

// The item of the type that the key names under the current parent item: the
// n-th for an int (null past the end), the one whose identity name equals the
// text exactly for a str (null when none does). `message` for another key.
Handle TypedItemByKey(int type, PyObject* key, const char* message)
{
    // Python's bool is a subclass of int, so True passes this test and counts as index 1.
    if (PyLong_Check(key)) {
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(key, &overflow);
        // On overflow PyLong_AsLongAndOverflow returns -1 and sets the flag without raising, so
        // there is no Python error to clear. Where long has 64 bits, 2147483648 converts but is
        // past INT_MAX and gives null too, which keeps the cast to int from changing the number.
        return overflow || n < 0 || n > INT_MAX ? nullptr : GetNthItem(static_cast<int>(n), type);
    }
    if (PyUnicode_Check(key))
        return FindItemByTypeName(type, TextOf(key).c_str());
    // Reached for a key that is neither int nor str, such as a float or None. A key of the right
    // kind that matches nothing is not an error here and gives null.
    throw PyException(message);
}

// The boundary conditions of the kind (VRBC_Type 0 cylinder, 1 panel) among
// the children of the current case, in sibling order.
std::vector<Handle> BoundaryConditions(int kind)
{
    std::vector<Handle> found;
    // Without a current case the loop does not start and the result is empty, so callers need no
    // check of their own.
    for (Handle child = CurrentCase ? FirstChild(CurrentCase) : nullptr; child; child = child->next)
        if (child->type == IT_BCOND && GetItemIntVar(child, VRBC_Type) == kind)
            found.push_back(child);
    return found;
}

// Replaces the current case by a new one: the old case is deleted (and the
// shared selections that hold its objects emptied) only after `fill` made the
// new one whole; when `fill` fails the new case goes and the old one is
// current again. Returns the new case, or null when it failed.
template <class Fill>
Handle ReplaceCurrentCase(Fill fill)
{
    // Kept so that the failure path can make it current again and the success path can delete it;
    // nothing below touches the old case until `fill` has returned.
    const Handle old = CurrentCase;
    const Handle fresh = AllocItem(IT_CASE);
    // Nothing has been changed yet at this point, so the old case is still current and there is
    // nothing to undo.
    if (!fresh)
        return nullptr;
    // Taken now because `fill` may delete the new item. The pointer alone could not show that
    // afterwards; handle and serial together let IsLiveItem tell.
    const uint64_t freshSerial = GetItemSerial(fresh);
    // The new case must be current before `fill` runs, since the functions called there, such as
    // ReadCaseFile, are not handed the case as an argument.
    SetCurrentItem(fresh);
    if (!fill(fresh)) {
        // The case that is current after a failed `fill` need not be `fresh`, so whichever it is
        // goes first, unless it is the old case, which must survive.
        if (CurrentCase && CurrentCase != old)
            DeleteStoreItem(CurrentCase);
        // If the current case was `fresh`, the deletion above has already removed it and the
        // serial check prevents a second one. If `fill` had made another case current, `fresh` may
        // still exist and is deleted here.
        if (IsLiveItem(fresh, freshSerial))
            DeleteStoreItem(fresh);
        // Comes after both deletions, so that they cannot disturb the restored selection.
        if (old)
            SetCurrentItem(old);
        return nullptr;
    }
    // Read from CurrentCase instead of taken from `fresh`, because `fill` may have left a
    // different case current. This is the handle that callers get and must use from here on.
    const Handle made = CurrentCase;
    if (old) {
        // The selections must be emptied while the old case still exists; after the deletion they
        // would hold handles to items that are gone.
        ForgetAllSelected();
        DeleteStoreItem(old);
    }
    // Selected once more after the deletion, so that the new case is the current item whatever
    // deleting the old one did to the selection.
    SetCurrentItem(made);
    return made;
}

// With no case open the script gets an unbound item object, not None.
PyObject* GetCase(PyObject*, PyObject*)
{
    return WrapItem(CurrentCase);
}

// Opens a case file in place of the current case. The path and the read settings go into the new
// case item first, then ReadCaseFile fills it; ReplaceCurrentCase decides from its result which of
// the two cases stays. On failure the script gets an exception and the earlier case is current
// again.
PyObject* LoadCase(PyObject*, PyObject* args)
{
    const char* path = nullptr;
    if (!PyArg_ParseTuple(args, "s", &path)) {
        PyErr_Clear();
        throw PyException("Parameter error");
    }
    // `path` points into the Python string held by `args`. Capturing the bare pointer works
    // because the lambda runs and ends inside this call.
    const Handle loaded = ReplaceCurrentCase([path](Handle caseItem) {
        std::string folder;
        std::string file;
        SplitPath(path, &folder, &file);
        // A bare file name, for which the folder part is empty and the file part equals the whole
        // argument, is looked for in the work folder. When the folder part is empty but the file
        // part differs from the argument, something was split off, and the folder stays empty.
        if (folder.empty() && file == path)
            folder = WorkBatchFolder();
        // ReadCaseFile is passed no path, so folder and file name have to be stored in the case
        // before it is called.
        SetItemStringVar(VRC_CaseDir, caseItem, folder.c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, file.c_str());
        SetCurrentItemOnly(caseItem);
        SetItemTimeVar(VRC_OpenTime, caseItem, static_cast<int64_t>(std::time(nullptr)));
        // A shared variable, not an argument of ReadCaseFile, so it has to be set before the read
        // starts.
        CaseReadContext = CRC_SCRIPT_OPEN;
        // Only a return of exactly 1 counts as success; any other value makes ReplaceCurrentCase
        // delete the new case and go back to the old one.
        return ReadCaseFile(0, 0) == 1;
    });
    // Raised as RuntimeError, unlike the parameter error above, which names no type and therefore
    // becomes the module's own KorvanError. A script can tell the two apart by class.
    if (!loaded)
        throw PyException("LoadCase function failed.", PyExc_RuntimeError);
    BatchLog(BL_PLAIN, "Loaded case: %s", path);
    return WrapItem(loaded);
}

// Renames the current case after the argument and writes it to the work folder. A failed write is
// only logged: the script gets None either way, and the new name, file and folder stay in the
// case.
PyObject* SaveCase(PyObject*, PyObject* args)
{
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) {
        PyErr_Clear();
        throw PyException("Parameter error");
    }
    // The setters below take no item, unlike SetItemStringVar, so there has to be a current case
    // for them to work on.
    if (!CurrentCase)
        throw PyException("No current case");
    SetStringVar(VRC_Name, CaseNameOfFile(name).c_str());
    SetStringVar(VRC_CaseFile, CaseFileOfName(name).c_str());
    // The folder is replaced on each save, so a case loaded from elsewhere is written to the work
    // folder and not back to where it came from.
    SetStringVar(VRC_CaseDir, WorkBatchFolder().c_str());
    // Asked for only after the three variables above are set; called earlier, it could still give
    // the path the case had before.
    const std::string path = GetCaseFilePath();
    std::string error;
    if (!WriteCaseFile(path.c_str(), &error))
        BatchLog(BL_ERROR, "Case not saved: %s", error.c_str());
    Py_RETURN_NONE;
}

// Puts an empty case in place of the current one. The fill step sets the folder and the opening
// time and reports success in each case, so the rollback in ReplaceCurrentCase is not used from
// here.
PyObject* NewCase(PyObject*, PyObject*)
{
    const Handle made = ReplaceCurrentCase([](Handle caseItem) {
        // When the resource is not set, the folder variable is left as the new item has it.
        // LoadCase differs: it stores an empty folder then.
        const std::optional<std::string> folder = AppGetResource("WorkBatchPath", 0);
        if (folder)
            SetItemStringVar(VRC_CaseDir, caseItem, folder->c_str());
        SetCurrentItemOnly(caseItem);
        SetItemTimeVar(VRC_OpenTime, caseItem, static_cast<int64_t>(std::time(nullptr)));
        return true;
    });
    // The description texts of the failure settings, as a case read from a
    // file has them.
    if (made != nullptr)
        FormatFailureParamsText();
    // A failed allocation shows up as an unbound item object, where LoadCase raises an exception.
    return WrapItem(made);
}

// The general form of the Get functions: the type comes as a number instead of being fixed by the
// function name. Both arguments are required, so there is no "current item" form as in GetFiber().
PyObject* GetItem(PyObject*, PyObject* args)
{
    unsigned int type = 0;
    PyObject* key = nullptr;
    if (!PyArg_ParseTuple(args, "IO", &type, &key)) {
        PyErr_Clear();
        throw PyException("Parameter error");
    }
    // The type number is checked before TypedItemByKey looks at the key, so with both wrong the
    // script sees "Parameter error". A valid key that matches nothing gives None.
    return WrapItemOrNone(TypedItemByKey(CheckedItemType(type, "Parameter error"), key,
                                         "Second parameter must be integer or string"));
}

PyObject* ListItems(PyObject*, PyObject* args)
{
    return WrapItemList(
        GetItemsOfType(CheckedItemType(TypeArgument(args, "Parameter error"), "Parameter error")));
}

PyObject* NewItem(PyObject*, PyObject* args)
{
    // An unbound item object comes back when the store cannot create the item; only a bad type
    // number raises.
    return WrapItem(CreateStoreItem(
        CheckedItemType(TypeArgument(args, "Incorrect parameter type"), "Incorrect parameter type")));
}

// Deletes the store item behind a Python item object. The object itself is borrowed from `args`
// and still belongs to the script, so it outlives the item it stood for.
PyObject* DeleteItem(PyObject*, PyObject* args)
{
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object))
        ThrowParameterTypeError();
    DeleteStoreItem(LiveItemOf(object));
    Py_RETURN_NONE;
}

PyObject* DeleteItemsOfType(PyObject*, PyObject* args)
{
    DeleteStoreItemsOfType(
        CheckedItemType(TypeArgument(args, "Parameter type error"), "Parameter type error"));
    Py_RETURN_NONE;
}

// Takes the item from the case's own list of current items, an array indexed by item type, instead
// of asking GetCurrentItem.
PyObject* GetGeneral(PyObject*, PyObject*)
{
    const Array* list =
        CurrentCase ? static_cast<const Array*>(GetItemVarPtr(VRC_CurrentItemList, CurrentCase)) : nullptr;
    // The slot is read only if the array reaches it: with a count equal to IT_GENERAL the last
    // valid index is IT_GENERAL - 1. A missing case, missing list or short list all give an
    // unbound object.
    return WrapItem(list && list->count > IT_GENERAL ? GetHandleArrayElem(list, IT_GENERAL) : nullptr);
}

// Get<Type>([key]): the current item of the type without key (unbound when
// there is none), the key-th item under the current parent item for an int,
// the one whose identity name equals a str exactly; None when none does.
PyObject* GetTypedItemObject(PyObject* args, int type)
{
    // The unchecked macro is enough because functions registered with METH_VARARGS receive their
    // arguments as a tuple.
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0)
        return WrapItem(GetCurrentItem(type));
    if (count > 1)
        throw PyException("Parameter must be integer or string");
    // A key that finds nothing gives None, whereas the call without a key gives an unbound object;
    // scripts have to test for the two differently.
    return WrapItemOrNone(
        TypedItemByKey(type, PyTuple_GET_ITEM(args, 0), "Parameter must be integer or string"));
}

// List<Type>(): the items of the type under the current parent item.
PyObject* ListItemsOfType(int type)
{
    return WrapItemList(GetItemsOfType(type));
}

// New<Type>(): CreateStoreItem of the type (unbound when it fails).
PyObject* NewItemOfType(int type)
{
    return WrapItem(CreateStoreItem(type));
}

// The boundary conditions of one kind (VRBC_Type 0 cylinder, 1 panel) among
// the current case's children: Get raises "Could not find item with given
// index" or "... name" where Get<Type> gives None; New sets VRBC_Type.
PyObject* GetBoundaryConditionObject(PyObject* args, int kind)
{
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Without a key the kind plays no part: the current boundary condition is returned, whether
    // cylinder or panel.
    if (count == 0)
        return WrapItem(GetCurrentItem(IT_BCOND));
    if (count > 1)
        throw PyException("Parameter must be integer or string");
    PyObject* key = PyTuple_GET_ITEM(args, 0);
    // The index counts only conditions of this kind. If the case's conditions have the kinds 0, 1,
    // 0 in sibling order, index 1 for kind 0 is the third of them, and index 1 for kind 1 is out
    // of range.
    const std::vector<Handle> conditions = BoundaryConditions(kind);
    if (PyLong_Check(key)) {
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(key, &overflow);
        // The size is cast to long so that the comparison is signed. With no conditions of the
        // kind the size is 0 and every index is refused.
        if (overflow || n < 0 || n >= static_cast<long>(conditions.size()))
            throw PyException("Could not find item with given index");
        return WrapItem(conditions[static_cast<size_t>(n)]);
    }
    if (!PyUnicode_Check(key))
        throw PyException("Parameter must be integer or string");
    const std::string name = TextOf(key);
    for (Handle condition : conditions) {
        const char* conditionName = GetItemStringVar(VRBC_Name, condition);
        // NullText is recognised by its address, not its content, so a condition whose name is
        // that marker cannot match any key. If several conditions share a name, the first in
        // sibling order is returned.
        if (conditionName && conditionName != NullText && name == conditionName)
            return WrapItem(condition);
    }
    throw PyException("Could not find item with given name");
}

PyObject* ListBoundaryConditions(int kind)
{
    return WrapItemList(BoundaryConditions(kind));
}

PyObject* NewBoundaryCondition(int kind)
{
    // The store creates both kinds as the same item type; only the variable set below makes the
    // item a cylinder or a panel condition. If creation fails there is nothing to mark, and the
    // script gets an unbound object.
    const Handle made = CreateStoreItem(IT_BCOND);
    if (made)
        SetItemIntVar(VRBC_Type, kind, made);
    return WrapItem(made);
}

// A method table entry holds a plain function pointer and has no place for an item type. Each
// instance of this template is a separate function with the type built in, which KorvanMethod can
// take as its template argument. The five templates below serve the same purpose.
template <int Type>
PyObject* GetTypedItemPy(PyObject*, PyObject* args)
{
    return GetTypedItemObject(args, Type);
}
// The argument tuple is not looked at, so arguments passed to a List function are ignored without
// an error. The same holds for the New templates and for both boundary condition counterparts.
template <int Type>
PyObject* ListTypedItemsPy(PyObject*, PyObject*)
{
    return ListItemsOfType(Type);
}
template <int Type>
PyObject* NewTypedItemPy(PyObject*, PyObject*)
{
    return NewItemOfType(Type);
}
// Kind is the VRBC_Type value, not an item type: the table uses 0 for the cylinder functions and 1
// for the panel ones.
template <int Kind>
PyObject* GetBoundaryConditionPy(PyObject*, PyObject* args)
{
    return GetBoundaryConditionObject(args, Kind);
}
template <int Kind>
PyObject* ListBoundaryConditionsPy(PyObject*, PyObject*)
{
    return ListBoundaryConditions(Kind);
}
template <int Kind>
PyObject* NewBoundaryConditionPy(PyObject*, PyObject*)
{
    return NewBoundaryCondition(Kind);
}

// The functions of this file: the cases, the items by type number, then by
// item type the Get, List and New functions (NewBeam twice, as it always was).
const PyMethodDef CaseFunctions[] = {
    {"GetCase", KorvanMethod<GetCase>, METH_VARARGS, "Get user case handle."},
    {"LoadCase", KorvanMethod<LoadCase>, METH_VARARGS, "Load case."},
    {"SaveCase", KorvanMethod<SaveCase>, METH_VARARGS, "Save case."},
    {"NewCase", KorvanMethod<NewCase>, METH_VARARGS, "Create new case."},
    {"GetItem", KorvanMethod<GetItem>, METH_VARARGS, "Get item by type and index/name."},
    {"ListItems", KorvanMethod<ListItems>, METH_VARARGS, "List items by type."},
    {"NewItem", KorvanMethod<NewItem>, METH_VARARGS, "Create new item."},
    {"DeleteItem", KorvanMethod<DeleteItem>, METH_VARARGS, "Delete item."},
    {"DeleteItemsOfType", KorvanMethod<DeleteItemsOfType>, METH_VARARGS, "Delete items of type."},
    {"GetGeneral", KorvanMethod<GetGeneral>, METH_VARARGS, "Get general item handle."},
{"GetFiber", KorvanMethod<GetTypedItemPy<IT_FIBER>>, METH_VARARGS, "Get fiber handle."},
    {"ListFibers", KorvanMethod<ListTypedItemsPy<IT_FIBER>>, METH_VARARGS, "Get fibers list."},
    {"NewFiber", KorvanMethod<NewTypedItemPy<IT_FIBER>>, METH_VARARGS, "Create new fiber."},
    {"GetMatrix", KorvanMethod<GetTypedItemPy<IT_MATRIX>>, METH_VARARGS, "Get matrix handle."},
    {"ListMatrice", KorvanMethod<ListTypedItemsPy<IT_MATRIX>>, METH_VARARGS, "Get matrice list."},
    {"NewMatrix", KorvanMethod<NewTypedItemPy<IT_MATRIX>>, METH_VARARGS, "Create new matrix."},
    {"GetBondedJoint", KorvanMethod<GetTypedItemPy<IT_JOINT>>, METH_VARARGS, "Get bonded joint handle."},
    {"ListBondedJoints", KorvanMethod<ListTypedItemsPy<IT_JOINT>>, METH_VARARGS, "Get bonded joint list."},
    {"NewBondedJoint", KorvanMethod<NewTypedItemPy<IT_JOINT>>, METH_VARARGS, "Create new bonded joint."},
    {"GetBondedJointLoad", KorvanMethod<GetTypedItemPy<IT_JOINTLOAD>>, METH_VARARGS, "Get bonded joint load handle."},
    {"ListBondedJointLoads", KorvanMethod<ListTypedItemsPy<IT_JOINTLOAD>>, METH_VARARGS, "Get bonded joint load list."},
    {"NewBondedJointLoad", KorvanMethod<NewTypedItemPy<IT_JOINTLOAD>>, METH_VARARGS, "Create new bonded joint load."},
    {"GetBondedJointResult", KorvanMethod<GetTypedItemPy<IT_JLRSPRES>>, METH_VARARGS, "Get bonded joint result handle."},
    {"ListBondedJointResults", KorvanMethod<ListTypedItemsPy<IT_JLRSPRES>>, METH_VARARGS, "Get bonded joint results list."},
    {"GetJointResult", KorvanMethod<GetTypedItemPy<IT_JLRSPRES>>, METH_VARARGS, "Get joint result handle."},
    {"ListJointResult", KorvanMethod<ListTypedItemsPy<IT_JLRSPRES>>, METH_VARARGS, "Get joint result list."},
    {"GetMechJoint", KorvanMethod<GetTypedItemPy<IT_MJOINT>>, METH_VARARGS, "Get mechanical joint handle."},
    {"ListMechJoints", KorvanMethod<ListTypedItemsPy<IT_MJOINT>>, METH_VARARGS, "Get mechanical joints list."},
    {"NewMechJoint", KorvanMethod<NewTypedItemPy<IT_MJOINT>>, METH_VARARGS, "Create new mechanical joint."},
    {"GetMechJointLoad", KorvanMethod<GetTypedItemPy<IT_MJLOADS>>, METH_VARARGS, "Get mechanical joint load handle."},
    {"ListMechJointLoads", KorvanMethod<ListTypedItemsPy<IT_MJLOADS>>, METH_VARARGS, "Get mechanical joint loads list."},
    {"NewMechJointLoad", KorvanMethod<NewTypedItemPy<IT_MJLOADS>>, METH_VARARGS, "Create new mechanical joint load."},
    {"GetPly", KorvanMethod<GetTypedItemPy<IT_PLY>>, METH_VARARGS, "Get ply handle."},
    {"ListPlies", KorvanMethod<ListTypedItemsPy<IT_PLY>>, METH_VARARGS, "Get ply list."},
    {"NewPly", KorvanMethod<NewTypedItemPy<IT_PLY>>, METH_VARARGS, "Create new ply."},
    {"GetMicromechanics", KorvanMethod<GetTypedItemPy<IT_PLYMIC>>, METH_VARARGS, "Get micromechanics handle."},
    {"ListMicromechanics", KorvanMethod<ListTypedItemsPy<IT_PLYMIC>>, METH_VARARGS, "Get micromechanics list."},
    {"GetLaminate", KorvanMethod<GetTypedItemPy<IT_LAMINATE>>, METH_VARARGS, "Get laminate handle."},
    {"ListLaminates", KorvanMethod<ListTypedItemsPy<IT_LAMINATE>>, METH_VARARGS, "Get laminate list."},
    {"NewLaminate", KorvanMethod<NewTypedItemPy<IT_LAMINATE>>, METH_VARARGS, "Create new laminate."},
    {"GetBeam", KorvanMethod<GetTypedItemPy<IT_BEAM>>, METH_VARARGS, "Get beam handle."},
    {"ListBeams", KorvanMethod<ListTypedItemsPy<IT_BEAM>>, METH_VARARGS, "Get beam list."},
    {"NewBeam", KorvanMethod<NewTypedItemPy<IT_BEAM>>, METH_VARARGS, "Create new beam."},
    {"NewBeam", KorvanMethod<NewTypedItemPy<IT_BEAM>>, METH_VARARGS, "Create new beam."},
    {"GetPanelLoad", KorvanMethod<GetTypedItemPy<IT_PLATELOAD>>, METH_VARARGS, "Get panel load handle."},
    {"ListPanelLoads", KorvanMethod<ListTypedItemsPy<IT_PLATELOAD>>, METH_VARARGS, "Get panel load list."},
    {"NewPanelLoad", KorvanMethod<NewTypedItemPy<IT_PLATELOAD>>, METH_VARARGS, "Create new panel load."},
    {"GetPanel", KorvanMethod<GetTypedItemPy<IT_CPLATE>>, METH_VARARGS, "Get panel handle."},
    {"ListPanels", KorvanMethod<ListTypedItemsPy<IT_CPLATE>>, METH_VARARGS, "Get panel list."},
    {"NewPanel", KorvanMethod<NewTypedItemPy<IT_CPLATE>>, METH_VARARGS, "Create new panel."},
    {"GetLaminateLoad", KorvanMethod<GetTypedItemPy<IT_LOADING>>, METH_VARARGS, "Get laminate load handle."},
    {"ListLaminateLoads", KorvanMethod<ListTypedItemsPy<IT_LOADING>>, METH_VARARGS, "Get laminate load list."},
    {"NewLaminateLoad", KorvanMethod<NewTypedItemPy<IT_LOADING>>, METH_VARARGS, "Create new laminate load."},
    {"GetDesignSpec", KorvanMethod<GetTypedItemPy<IT_DESSPEC>>, METH_VARARGS, "Get design specification handle."},
    {"ListDesignSpec", KorvanMethod<ListTypedItemsPy<IT_DESSPEC>>, METH_VARARGS, "Get design spec list."},
    {"GetFEExport", KorvanMethod<GetTypedItemPy<IT_FEXPORT>>, METH_VARARGS, "Get FE export handle."},
    {"ListFEExport", KorvanMethod<ListTypedItemsPy<IT_FEXPORT>>, METH_VARARGS, "Get FE export list."},
    {"NewFEExport", KorvanMethod<NewTypedItemPy<IT_FEXPORT>>, METH_VARARGS, "Create new FE export."},
    {"GetEnvelope", KorvanMethod<GetTypedItemPy<IT_ENV>>, METH_VARARGS, "Get envelope handle."},
    {"ListEnvelope", KorvanMethod<ListTypedItemsPy<IT_ENV>>, METH_VARARGS, "Get envelope list."},
    {"GetEnvelopeResult", KorvanMethod<GetTypedItemPy<IT_ENVRES>>, METH_VARARGS, "Get envelope result handle."},
    {"ListEnvelopeResult", KorvanMethod<ListTypedItemsPy<IT_ENVRES>>, METH_VARARGS, "Get envelope result list."},
    {"GetLayerDropOffResult", KorvanMethod<GetTypedItemPy<IT_DROPRES>>, METH_VARARGS, "Get layer drop off result handle."},
    {"ListLayerDropOffResult", KorvanMethod<ListTypedItemsPy<IT_DROPRES>>, METH_VARARGS, "Get layer drop off result list."},
    {"GetFreeEdgeResult", KorvanMethod<GetTypedItemPy<IT_FESRES>>, METH_VARARGS, "Get free edge result handle."},
    {"ListFreeEdgeResult", KorvanMethod<ListTypedItemsPy<IT_FESRES>>, METH_VARARGS, "Get free edge result list."},
    {"GetNotchResult", KorvanMethod<GetTypedItemPy<IT_NTCRES>>, METH_VARARGS, "Get notch result handle."},
    {"ListNotchResult", KorvanMethod<ListTypedItemsPy<IT_NTCRES>>, METH_VARARGS, "Get notch result list."},
    {"GetNotchSum", KorvanMethod<GetTypedItemPy<IT_NTCSUM>>, METH_VARARGS, "Get notch sum handle."},
    {"ListNotchSum", KorvanMethod<ListTypedItemsPy<IT_NTCSUM>>, METH_VARARGS, "Get notch sum list."},
    {"GetMicromechanicsResult", KorvanMethod<GetTypedItemPy<IT_MICRES>>, METH_VARARGS, "Get micromechanics result handle."},
    {"ListMicromechanicsResult", KorvanMethod<ListTypedItemsPy<IT_MICRES>>, METH_VARARGS, "Get micromechanics result list."},
    {"GetCrossSection", KorvanMethod<GetTypedItemPy<IT_CROSSEC>>, METH_VARARGS, "Get cross section handle."},
    {"ListCrossSections", KorvanMethod<ListTypedItemsPy<IT_CROSSEC>>, METH_VARARGS, "Get cross section list."},
    {"NewCrossSection", KorvanMethod<NewTypedItemPy<IT_CROSSEC>>, METH_VARARGS, "Create new cross section."},
    {"GetFEImport", KorvanMethod<GetTypedItemPy<IT_FEIMPORT>>, METH_VARARGS, "Get FE import handle."},
    {"ListFEImports", KorvanMethod<ListTypedItemsPy<IT_FEIMPORT>>, METH_VARARGS, "Get FE import list."},
    {"NewFEImport", KorvanMethod<NewTypedItemPy<IT_FEIMPORT>>, METH_VARARGS, "Create new FE import."},
    {"GetMoistureResult", KorvanMethod<GetTypedItemPy<IT_MOISTRES>>, METH_VARARGS, "Get moisture result handle."},
    {"ListMoistureResult", KorvanMethod<ListTypedItemsPy<IT_MOISTRES>>, METH_VARARGS, "Get moisture result list."},
    {"GetMetalSWResult", KorvanMethod<GetTypedItemPy<IT_MSWRES>>, METH_VARARGS, "Get metal sandwich result handle."},
    {"ListMetalSWResult", KorvanMethod<ListTypedItemsPy<IT_MSWRES>>, METH_VARARGS, "Get metal sandwich result list."},
    {"GetThetaLaminate", KorvanMethod<GetTypedItemPy<IT_THETA_LAMINATE>>, METH_VARARGS, "Get theta laminate handle."},
    {"ListThetaLaminates", KorvanMethod<ListTypedItemsPy<IT_THETA_LAMINATE>>, METH_VARARGS, "Get theta laminate list."},
    {"GetPLaminate", KorvanMethod<GetTypedItemPy<IT_P_LAMINATE>>, METH_VARARGS, "Get P laminate handle."},
    {"ListPLaminates", KorvanMethod<ListTypedItemsPy<IT_P_LAMINATE>>, METH_VARARGS, "Get P laminate list."},
    {"GetMSLaminate", KorvanMethod<GetTypedItemPy<IT_MS_LAMINATE>>, METH_VARARGS, "Get metal sandwich laminate handle."},
    {"ListMSLaminates", KorvanMethod<ListTypedItemsPy<IT_MS_LAMINATE>>, METH_VARARGS, "Get MS laminate list."},
    {"GetPStrengthResult", KorvanMethod<GetTypedItemPy<IT_PROPABSA>>, METH_VARARGS, "Get probablistic strength result handle."},
    {"ListPStrengthResult", KorvanMethod<ListTypedItemsPy<IT_PROPABSA>>, METH_VARARGS, "Get probablistic strength result list."},
    {"GetCylinder", KorvanMethod<GetTypedItemPy<IT_CYLSHELL>>, METH_VARARGS, "Get cylinder handle."},
    {"ListCylinders", KorvanMethod<ListTypedItemsPy<IT_CYLSHELL>>, METH_VARARGS, "Get cylinder list."},
    {"NewCylinder", KorvanMethod<NewTypedItemPy<IT_CYLSHELL>>, METH_VARARGS, "Create new cylinder."},
    {"GetCylinderBCond", KorvanMethod<GetBoundaryConditionPy<0>>, METH_VARARGS, "Get cylinder boundary condition handle."},
    {"ListCylinderBCond", KorvanMethod<ListBoundaryConditionsPy<0>>, METH_VARARGS, "Get cylinder boundary condition list."},
    {"NewCylinderBCond", KorvanMethod<NewBoundaryConditionPy<0>>, METH_VARARGS, "Create new cylinder boundary condition."},
    {"GetPanelBCond", KorvanMethod<GetBoundaryConditionPy<1>>, METH_VARARGS, "Get panel boundary condition handle."},
    {"ListPanelBCond", KorvanMethod<ListBoundaryConditionsPy<1>>, METH_VARARGS, "Get panel boundary condition list."},
    {"NewPanelBCond", KorvanMethod<NewBoundaryConditionPy<1>>, METH_VARARGS, "Create new panel boundary condition."},
    {"GetCylinderLoad", KorvanMethod<GetTypedItemPy<IT_LOADCYL>>, METH_VARARGS, "Get cylinder load handle."},
    {"ListCylinderLoads", KorvanMethod<ListTypedItemsPy<IT_LOADCYL>>, METH_VARARGS, "Get cylinder load list."},
    {"NewCylinderLoad", KorvanMethod<NewTypedItemPy<IT_LOADCYL>>, METH_VARARGS, "Create new cylinder load."},
    {"GetFilterConf", KorvanMethod<GetTypedItemPy<IT_FILTERCONF>>, METH_VARARGS, "Get filter configuration handle."},
    {"ListFilterConf", KorvanMethod<ListTypedItemsPy<IT_FILTERCONF>>, METH_VARARGS, "Get filter conf list."},
};

// Adding or removing a record stops the build until this number is changed as well. Each record
// counts, including the second NewBeam.
static_assert(std::size(CaseFunctions) == 104, "the case and item functions are 104 records");

} // namespace

// The array has no null record at its end, which Python expects of a finished method table, so its
// length travels with it in the span. The array is static, so the span stays valid for the whole
// run.
std::span<const PyMethodDef> CaseFunctionTable()
{
    return CaseFunctions;
}
