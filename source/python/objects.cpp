// The object types of the module korvan: `item` (a store item), `variable` (a
// table or matrix variable of an item) and `matrixrow` (one row of a matrix
// variable), with the attribute and sequence protocols through which scripts
// read and write store variables. Every object keeps the handle and the serial
// the item had when the object was made; it is used only while the store still
// holds that item with that serial (IsLiveItem), so a freed item, or a new item
// at a freed item's address, is never reached through an old object.
#include "python/python.h"
#include "python/python_internal.h"

#include "batch/batch.h"
#include "gui/app.h"
#include "store/store.h"

#include <datetime.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace {

struct ItemObject {
    PyObject_HEAD
    Handle handle;
    uint64_t serial;
};

struct VariableObject {
    PyObject_HEAD
    Handle handle;
    uint64_t serial;
    int var;
};

struct MatrixRowObject {
    PyObject_HEAD
    Handle handle;
    uint64_t serial;
    int var;
    int row;
};

PyObject* ItemTypeObject = nullptr;
PyObject* VariableTypeObject = nullptr;
PyObject* MatrixRowTypeObject = nullptr;
// Raised for a table or matrix row outside the variable: a korvan.error that
// is also an IndexError, so that iterating a table ends at its last element.
PyObject* TableIndexError = nullptr;
PyObject* UnknownAttributeError = nullptr;

// Checks that the object's handle is bound and still the item it was made
// for; raises "NULL object cannot be accessed" or "object has been
// invalidated" otherwise.
// Drops what was computed from an item's old values when a script's write,
// made while it lives, changed the item (or the ply environment a ply's
// constant is written to).
class DropResultsAfterChange {
public:
    explicit DropResultsAfterChange(Handle item) : item_(item), changes_(Changes(item)) {}
    ~DropResultsAfterChange()
    {
        if (Changes(item_) != changes_)
            DropDerivedResults(item_);
    }
    DropResultsAfterChange(const DropResultsAfterChange&) = delete;
    DropResultsAfterChange& operator=(const DropResultsAfterChange&) = delete;

private:
    static uint64_t Changes(Handle item) { return StoreChangeCount({item->type, IT_PLYENVIRON}); }

    Handle item_;
    uint64_t changes_;
};

Handle CheckedHandle(Handle handle, uint64_t serial)
{
    if (!handle)
        throw PyException("NULL object cannot be accessed");
    if (!IsLiveItem(handle, serial))
        throw PyException("object has been invalidated");
    return handle;
}

// The number of doubles in a row of a matrix kind, 0 for another kind.
int MatrixOrder(int kind)
{
    return kind == SK_MAT3 ? 3 : kind == SK_MAT6 ? 6 : 0;
}

[[noreturn]] void ThrowTableIndexError()
{
    throw PyException("Table index out of bounds", TableIndexError);
}

// The variable that attribute `name` names on the item: the prefix of the
// item's type followed by the name, any letter case, a variable of the item's
// own type. -1 when there is none.
int AttributeVar(Handle item, const std::string& name, std::string& variableName)
{
    variableName = GetItemTypeVarPrefix(item->type) + name;
    if (variableName.size() > 255)
        return -1;
    const int var = GetVarId(variableName.c_str());
    if (var < 0)
        return -1;
    const VarDef* def = GetVarDef(var);
    return def && def->ownerType == item->type ? var : -1;
}

PyObject* TextObject(const char* text)
{
    if (!text)
        Py_RETURN_NONE;
    return PyCheck(PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "replace"));
}

// A double from a script: any real number; anything else raises "Parameter
// type error".
double DoubleValue(PyObject* value)
{
    if (!PyFloat_Check(value) && !PyLong_Check(value) && !PyIndex_Check(value))
        throw PyException("Parameter type error");
    const double number = PyFloat_AsDouble(value);
    if (number == -1.0 && PyErr_Occurred())
        ThrowParameterTypeError();
    return number;
}

// An int from a script: an integer within int, or a float (truncated);
// anything else raises "Parameter type error".
int IntValue(PyObject* value)
{
    if (PyFloat_Check(value)) {
        const double number = PyFloat_AS_DOUBLE(value);
        if (!(number > INT_MIN - 1.0 && number < INT_MAX + 1.0))
            throw PyException("Parameter type error");
        return static_cast<int>(number);
    }
    if (!PyLong_Check(value) && !PyIndex_Check(value))
        throw PyException("Parameter type error");
    int overflow = 0;
    PyRef integer(PyCheck(PyNumber_Index(value)));
    const long number = PyLong_AsLongAndOverflow(integer.get(), &overflow);
    if (overflow || number < INT_MIN || number > INT_MAX)
        throw PyException("Parameter type error");
    return static_cast<int>(number);
}

// The UTF-8 text of a str, or null for any other value (which clears a text).
std::optional<std::string> TextValue(PyObject* value)
{
    if (!PyUnicode_Check(value))
        return std::nullopt;
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (!text) {
        PyErr_Clear();
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(size));
}

// The handle an item object stored into a handle variable holds: null for an
// unbound object, the live item otherwise; `message` for any other value.
Handle HandleValue(PyObject* value, const char* message)
{
    if (!IsItemObject(value))
        throw PyException(message);
    const auto* object = reinterpret_cast<const ItemObject*>(value);
    return object->handle ? CheckedHandle(object->handle, object->serial) : nullptr;
}

PyObject* TimeObject(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        throw PyException("Unsupported variable type");
    return PyCheck(PyDateTime_FromDateAndTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                              local.tm_hour, local.tm_min, local.tm_sec, 0));
}

PyObject* NewVariableObject(Handle item, int var)
{
    PyRef object(PyCheck(PyObject_CallNoArgs(VariableTypeObject)));
    auto* variable = reinterpret_cast<VariableObject*>(object.get());
    variable->handle = item;
    variable->serial = GetItemSerial(item);
    variable->var = var;
    return object.release();
}

PyObject* NewMatrixRowObject(Handle item, int var, int row)
{
    PyRef object(PyCheck(PyObject_CallNoArgs(MatrixRowTypeObject)));
    auto* matrixRow = reinterpret_cast<MatrixRowObject*>(object.get());
    matrixRow->handle = item;
    matrixRow->serial = GetItemSerial(item);
    matrixRow->var = var;
    matrixRow->row = row;
    return object.release();
}

// ---- item ----

PyObject* ItemGetAttribute(PyObject* self, PyObject* name)
{
    return PyBoundary([&]() -> PyObject* {
        if (PyObject* found = PyObject_GenericGetAttr(self, name))
            return found;
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw PyErrorAlreadySet{};
        PyErr_Clear();
        const auto* object = reinterpret_cast<const ItemObject*>(self);
        const Handle item = CheckedHandle(object->handle, object->serial);
        const std::string attribute = TextOf(name);
        std::string variableName;
        const int var = AttributeVar(item, attribute, variableName);
        if (var < 0)
            throw PyException("Unknown attribute: " + attribute, UnknownAttributeError);
        switch (GetVarStorageKind(var)) {
        case SK_DOUBLE:
            return PyCheck(PyFloat_FromDouble(GetItemDoubleVar(var, item)));
        case SK_HANDLE:
            return WrapItem(GetItemPtrVar(var, item));
        case SK_INT:
            return PyCheck(PyLong_FromLong(GetItemIntVar(item, var)));
        case SK_STRING: {
            const char* text = GetItemStringVar(var, item);
            return TextObject(text == NullText ? nullptr : text);
        }
        case SK_TIME:
            return TimeObject(GetItemTimeVar(var, item));
        case SK_DBL_TBL:
        case SK_HND_TBL:
        case SK_INT_TBL:
        case SK_LONG_TBL:
        case SK_MAT3:
        case SK_MAT6:
        case SK_STR_TBL:
            return NewVariableObject(item, var);
        default:
            throw PyException("Unsupported variable type");
        }
    });
}

int ItemSetAttribute(PyObject* self, PyObject* name, PyObject* value)
{
    return PyBoundaryStatus([&] {
        const auto* object = reinterpret_cast<const ItemObject*>(self);
        const Handle item = CheckedHandle(object->handle, object->serial);
        if (!value)
            throw PyException("Attributes of Korvan objects cannot be deleted");
        const std::string attribute = TextOf(name);
        std::string variableName;
        const int var = AttributeVar(item, attribute, variableName);
        if (var < 0) {
            BatchLog(4, "Unknown attribute: %s", variableName.c_str());
            throw PyException("Unknown attribute: " + attribute, UnknownAttributeError);
        }
        const DropResultsAfterChange dropAfterChange(item);
        switch (GetVarStorageKind(var)) {
        case SK_DOUBLE:
            SetItemDoubleVar(DoubleValue(value), var, item);
            break;
        case SK_HANDLE:
            SetItemHandleVar(var, item, HandleValue(value, "Only handles can be stored in handle variables"));
            break;
        case SK_INT:
            SetItemIntVar(var, IntValue(value), item);
            break;
        case SK_STRING: {
            const std::optional<std::string> text = TextValue(value);
            std::free(SetItemStringVar(var, item, text ? text->c_str() : nullptr));
            break;
        }
        default:
            break;
        }
    });
}

// The constructor of the three types: an optional name, also as the keyword
// `name`, which is ignored; the object is unbound.
int KorvanObjectInit(PyObject*, PyObject* args, PyObject* keywords)
{
    static const char* keywordNames[] = {"name", nullptr};
    const char* name = nullptr;
    return PyArg_ParseTupleAndKeywords(args, keywords, "|s", const_cast<char**>(keywordNames), &name)
               ? 0
               : -1;
}

// ---- variable ----

// The handle of a live variable object and the variable's storage kind.
Handle VariableItem(PyObject* self, int* kind)
{
    const auto* variable = reinterpret_cast<const VariableObject*>(self);
    const Handle item = CheckedHandle(variable->handle, variable->serial);
    *kind = GetVarStorageKind(variable->var);
    return item;
}

int VariableCount(PyObject* self)
{
    int kind = 0;
    const Handle item = VariableItem(self, &kind);
    const int order = MatrixOrder(kind);
    return order ? order : GetItemTblCount(reinterpret_cast<VariableObject*>(self)->var, item);
}

Py_ssize_t VariableLength(PyObject* self)
{
    Py_ssize_t length = -1;
    return PyBoundaryStatus([&] { length = VariableCount(self); }) < 0 ? -1 : length;
}

PyObject* VariableGetItem(PyObject* self, Py_ssize_t index)
{
    return PyBoundary([&]() -> PyObject* {
        const int var = reinterpret_cast<VariableObject*>(self)->var;
        int kind = 0;
        const Handle item = VariableItem(self, &kind);
        if (index < 0 || index >= VariableCount(self))
            ThrowTableIndexError();
        const int position = static_cast<int>(index);
        switch (kind) {
        case SK_DBL_TBL:
            return PyCheck(PyFloat_FromDouble(GetItemDoubleTblVar(var, item, position)));
        case SK_HND_TBL:
            return WrapItem(GetItemHandleTblVar(var, item, position));
        case SK_INT_TBL:
            return PyCheck(PyLong_FromLong(GetItemIntTblVar(var, item, position)));
        case SK_LONG_TBL:
            return PyCheck(PyLong_FromLong(GetItemLongTblVar(var, item, position)));
        case SK_MAT3:
        case SK_MAT6:
            return NewMatrixRowObject(item, var, position);
        case SK_STR_TBL: {
            const char* text = GetItemStrTblVar(var, item, position);
            return TextObject(text ? text : NullText);
        }
        default:
            throw PyException("This variable type cannot be accessed as sequence");
        }
    });
}

int VariableSetItem(PyObject* self, Py_ssize_t index, PyObject* value)
{
    return PyBoundaryStatus([&] {
        const int var = reinterpret_cast<VariableObject*>(self)->var;
        int kind = 0;
        const Handle item = VariableItem(self, &kind);
        if (!value)
            throw PyException("Elements of Korvan tables cannot be deleted");
        if (index < 0 || index > INT_MAX - 1)
            ThrowTableIndexError();
        const int position = static_cast<int>(index);
        const DropResultsAfterChange dropAfterChange(item);
        switch (kind) {
        case SK_DBL_TBL:
            SetItemDoubleTblVar(position, DoubleValue(value), var, item);
            break;
        case SK_HND_TBL:
            SetItemHandleTblVar(var, position, item,
                                HandleValue(value, "Only handles can be stored in handle table variable"));
            break;
        case SK_INT_TBL:
            SetItemIntTblVar(var, position, item, IntValue(value));
            break;
        case SK_LONG_TBL:
            SetItemLongTblVar(var, position, item, IntValue(value));
            break;
        case SK_STR_TBL: {
            const std::optional<std::string> text = TextValue(value);
            SetItemStrTblVar(var, item, position, text ? text->c_str() : nullptr);
            break;
        }
        default:
            break;
        }
    });
}

// ---- matrixrow ----

// The address of element `index` of the row, read at the variable's place;
// raises IndexError for an index outside the row, null for a variable that is
// not a matrix.
double* MatrixRowElement(PyObject* self, Py_ssize_t index)
{
    const auto* matrixRow = reinterpret_cast<const MatrixRowObject*>(self);
    const Handle item = CheckedHandle(matrixRow->handle, matrixRow->serial);
    const int order = MatrixOrder(GetVarStorageKind(matrixRow->var));
    if (!order)
        return nullptr;
    if (index < 0 || index >= order)
        throw PyException("Matrix row index out of range", PyExc_IndexError);
    auto* matrix = static_cast<double*>(GetItemVarPtr(matrixRow->var, item));
    return matrix ? matrix + matrixRow->row * order + index : nullptr;
}

PyObject* MatrixRowGetItem(PyObject* self, Py_ssize_t index)
{
    return PyBoundary([&]() -> PyObject* {
        const double* element = MatrixRowElement(self, index);
        if (!element)
            Py_RETURN_NONE;
        return PyCheck(PyFloat_FromDouble(*element));
    });
}

int MatrixRowSetItem(PyObject* self, Py_ssize_t index, PyObject* value)
{
    return PyBoundaryStatus([&] {
        if (!value)
            throw PyException("Elements of Korvan tables cannot be deleted");
        if (double* element = MatrixRowElement(self, index)) {
            const double number = DoubleValue(value);
            const Handle item = reinterpret_cast<const MatrixRowObject*>(self)->handle;
            if (*element != number) {
                *element = number;
                DropDerivedResults(item);
            }
        }
    });
}

// ---- the types ----

PyType_Slot ItemSlots[] = {
    {Py_tp_doc, const_cast<char*>("Noddy objects")},
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(KorvanObjectInit)},
    {Py_tp_getattro, reinterpret_cast<void*>(ItemGetAttribute)},
    {Py_tp_setattro, reinterpret_cast<void*>(ItemSetAttribute)},
    {Py_tp_methods, nullptr},
    {0, nullptr},
};

PyType_Slot VariableSlots[] = {
    {Py_tp_doc, const_cast<char*>("Variable object")},
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(KorvanObjectInit)},
    {Py_sq_length, reinterpret_cast<void*>(VariableLength)},
    {Py_sq_item, reinterpret_cast<void*>(VariableGetItem)},
    {Py_sq_ass_item, reinterpret_cast<void*>(VariableSetItem)},
    {0, nullptr},
};

PyType_Slot MatrixRowSlots[] = {
    {Py_tp_doc, const_cast<char*>("Matrix row object")},
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(KorvanObjectInit)},
    {Py_sq_item, reinterpret_cast<void*>(MatrixRowGetItem)},
    {Py_sq_ass_item, reinterpret_cast<void*>(MatrixRowSetItem)},
    {0, nullptr},
};

PyType_Spec ItemSpec = {"korvan.item", sizeof(ItemObject), 0, Py_TPFLAGS_DEFAULT, ItemSlots};
PyType_Spec VariableSpec = {"korvan.variable", sizeof(VariableObject), 0, Py_TPFLAGS_DEFAULT,
                            VariableSlots};
PyType_Spec MatrixRowSpec = {"korvan.matrix_variable_row", sizeof(MatrixRowObject), 0,
                             Py_TPFLAGS_DEFAULT, MatrixRowSlots};

PyObject* MakeType(PyType_Spec& spec)
{
    return PyCheck(PyType_FromSpec(&spec));
}

} // namespace

void AddKorvanObjectTypes(PyObject* module, PyObject* errorType)
{
    if (!ItemTypeObject) {
        ItemSlots[5].pfunc = KorvanItemMethods();
        ItemTypeObject = MakeType(ItemSpec);
        VariableTypeObject = MakeType(VariableSpec);
        MatrixRowTypeObject = MakeType(MatrixRowSpec);
        PyRef bases(PyCheck(PyTuple_Pack(2, errorType, PyExc_IndexError)));
        TableIndexError = PyCheck(PyErr_NewException("korvan.TableIndexError", bases.get(), nullptr));
        // Both korvan.error and AttributeError, so that dir, hasattr and
        // getattr with a default work on items.
        PyRef attributeBases(PyCheck(PyTuple_Pack(2, errorType, PyExc_AttributeError)));
        UnknownAttributeError =
            PyCheck(PyErr_NewException("korvan.UnknownAttributeError", attributeBases.get(), nullptr));
    }
    // Time variables are returned as datetime.datetime objects.
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw PyErrorAlreadySet{};
    const std::pair<const char*, PyObject*> types[] = {
        {"item", ItemTypeObject},
        {"variable", VariableTypeObject},
        {"matrixrow", MatrixRowTypeObject},
    };
    for (const auto& [name, type] : types)
        if (PyModule_AddObjectRef(module, name, type) < 0)
            throw PyErrorAlreadySet{};
}

void ReleaseKorvanObjectTypes()
{
    Py_CLEAR(ItemTypeObject);
    Py_CLEAR(VariableTypeObject);
    Py_CLEAR(MatrixRowTypeObject);
    Py_CLEAR(TableIndexError);
    Py_CLEAR(UnknownAttributeError);
}

bool IsItemObject(PyObject* object)
{
    return object && ItemTypeObject && Py_TYPE(object) == reinterpret_cast<PyTypeObject*>(ItemTypeObject);
}

PyObject* WrapItem(Handle item)
{
    PyRef object(PyCheck(PyObject_CallNoArgs(ItemTypeObject)));
    auto* wrapped = reinterpret_cast<ItemObject*>(object.get());
    wrapped->handle = item;
    wrapped->serial = GetItemSerial(item);
    return object.release();
}

PyObject* WrapItemOrNone(Handle item)
{
    if (!item)
        Py_RETURN_NONE;
    return WrapItem(item);
}

PyObject* WrapItemList(const std::vector<Handle>& items)
{
    PyRef list(PyCheck(PyList_New(static_cast<Py_ssize_t>(items.size()))));
    for (size_t i = 0; i < items.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), WrapItem(items[i]));
    return list.release();
}

Handle LiveItemOf(PyObject* object)
{
    if (!IsItemObject(object))
        throw PyException("Parameter type error");
    const auto* item = reinterpret_cast<const ItemObject*>(object);
    return CheckedHandle(item->handle, item->serial);
}

Handle ItemOfType(PyObject* object, int type)
{
    if (!IsItemObject(object))
        return nullptr;
    const auto* item = reinterpret_cast<const ItemObject*>(object);
    return IsLiveItem(item->handle, item->serial) && item->handle->type == type ? item->handle : nullptr;
}
