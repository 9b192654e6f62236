// The methods of item objects: walking to the children and results of an
// item, creating children (generic ones, lay-up layers, load parts, strength
// sets, environments) and recomputing an item's derived values. Every method
// checks first that the object it is called on is bound and live.
#include "python/python.h"
#include "python/python_internal.h"

#include "beam/beam.h"
#include "cylinder/cylinder.h"
#include "editors/editors.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

#include <climits>

namespace {

// The children of the item of the type, in sibling order, found in one walk.
std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    // Only direct children are visited. An item with no child of the type gives an empty vector,
    // not an error.
    std::vector<Handle> children;
    for (Handle child = FirstChild(item); child; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// The n-th child of the type (from 0), or null.
Handle NthChildOfType(Handle item, long n, int type)
{
    // IndexArgument and GetChild turn an index too large for a long into -1, and this test is
    // where it becomes "no child". It also keeps the countdown below from starting at a negative
    // number, which could never reach 0.
    if (n < 0)
        return nullptr;
    // The && lets n count down only on children of the right type. With children of types A, B, A
    // and a call for type A with n = 1, the first A lowers n to 0, B leaves it alone, and the
    // second A meets n == 0 and is returned.
    for (Handle child = FirstChild(item); child; child = child->next)
        if (child->type == type && n-- == 0)
            return child;
    return nullptr;
}

// A type argument of the generic child methods: a type of the table whose
// parent type is the item's type, else "Parent/child type mismatch".
int CheckedChildType(Handle item, unsigned int type)
{
    // The range test has to come first, because it guards the index into ItemTypes. The "I" format
    // does no overflow check, so a -1 from a script arrives as the largest unsigned int and is
    // refused here.
    if (type >= static_cast<unsigned int>(ITEM_TYPE_COUNT) ||
        ItemTypes[type].parentType != item->type)
        throw PyException("Parent/child type mismatch");
    return static_cast<int>(type);
}

// The index of the Get methods of the tables: an int argument (None past
// int's range gives no child).
long IndexArgument(PyObject* args)
{
    // The "O" format hands out a borrowed reference, so there is nothing to release on any path.
    PyObject* index = nullptr;
    if (!PyArg_ParseTuple(args, "O", &index)) {
        // A failed parse leaves a Python error pending. It is cleared so that the message thrown
        // next is the one that counts.
        PyErr_Clear();
        throw PyException("Parameter error");
    }
    // Floats are refused rather than truncated. A bool passes, since bool is a subclass of int in
    // Python: True means index 1.
    if (!PyLong_Check(index))
        throw PyException("Parameter must be integer");
    int overflow = 0;
    // On overflow this call reports through the flag and raises no Python error, so nothing has to
    // be cleared. Both directions become -1, which NthChildOfType answers with null.
    const long n = PyLong_AsLongAndOverflow(index, &overflow);
    return overflow ? -1 : n;
}

PyObject* NewChild(PyObject* self, PyObject* args)
{
    const Handle item = LiveItemOf(self);
    unsigned int type = 0;
    if (!PyArg_ParseTuple(args, "I", &type)) {
        PyErr_Clear();
        throw PyException("NewChild parameter must be item type, eg. IT_STRESS");
    }
    // The type is checked before the store item is created, so a mismatch leaves no new item
    // behind.
    const Handle child = CreateStoreItem(CheckedChildType(item, type));
    // A failed creation gives None here, whereas AddChild and AddLayer throw for it.
    if (!child)
        Py_RETURN_NONE;
    // CreateStoreItem is told only the type, so the new item may hang under another parent than
    // this one. It is then moved: it has a single next link and must leave its old sibling list
    // before it joins this one. An item already under this parent stays where it is.
    if (child->parent != item) {
        UnlinkChildItem(child);
        AppendChildItem(item, child);
    }
    return WrapItem(child);
}

// The index is optional: left out or given as None, it means 0, the first child of the type.
PyObject* GetChild(PyObject* self, PyObject* args)
{
    const Handle item = LiveItemOf(self);
    unsigned int type = 0;
    PyObject* index = Py_None;
    if (!PyArg_ParseTuple(args, "I|O", &type, &index)) {
        PyErr_Clear();
        throw PyException("Parameter mismatch");
    }
    // The type is checked before the index is looked at, so a call with both wrong reports the
    // type mismatch.
    const int childType = CheckedChildType(item, type);
    long n = 0;
    if (index != Py_None) {
        if (!PyLong_Check(index))
            throw PyException("Parameter error");
        int overflow = 0;
        // An index beyond the range of long ends as None in the script, like any other index past
        // the last child, and not as an exception.
        n = PyLong_AsLongAndOverflow(index, &overflow);
        if (overflow)
            n = -1;
    }
    return WrapItemOrNone(NthChildOfType(item, n, childType));
}

PyObject* ListChildren(PyObject* self, PyObject* args)
{
    const Handle item = LiveItemOf(self);
    unsigned int type = 0;
    if (!PyArg_ParseTuple(args, "I", &type)) {
        PyErr_Clear();
        throw PyException("Parameter error");
    }
    // CheckedChildType runs before the walk, so an unsuitable type throws instead of giving an
    // empty list.
    return WrapItemList(ChildrenOfType(item, CheckedChildType(item, type)));
}

// The methods of the child table: Get<Child>(index) finds the index-th child
// of the type whatever this item is; List<Child>() requires this item to be
// of the parent type.
template <int ChildType>
PyObject* GetChildOfType(PyObject* self, PyObject* args)
{
    const Handle item = LiveItemOf(self);
    // There is no parent check here: an item of an unrelated type has no matching child, so the
    // search ends in null. The index is still checked first, and a bad one throws.
    return WrapItemOrNone(NthChildOfType(item, IndexArgument(args), ChildType));
}

template <int ParentType, int ChildType>
PyObject* ListChildrenOfType(PyObject* self, PyObject*)
{
    const Handle item = LiveItemOf(self);
    // The parent type comes from this method's row in ItemMethods, not from the ItemTypes table
    // that CheckedChildType consults.
    if (item->type != ParentType)
        throw PyException("Parent/child type mismatch");
    return WrapItemList(ChildrenOfType(item, ChildType));
}

// The result table: the child type of a result family by the type of this
// item; -1 for a type the family does not serve.
struct ResultRow {
    int itemType;
    int childType;
};

// The families chain: IT_LAYRES is a child type here and an item type in ResultsXX and ResultsRF.
// A script can therefore go from a layer through GetResult(0) to GetResultXX(0) or GetResultRF(0).
constexpr ResultRow Results[] = {
    {IT_LAMINATE, IT_LAMRES}, {IT_LAYER, IT_LAYRES}, {IT_PLY, IT_PLYRES}, {IT_BEAM, IT_BEAMRES}};
constexpr ResultRow ResultsXX[] = {{IT_LAMLRSP, IT_LAMLRSXX}, {IT_LAYRES, IT_LAYRESXX}};
constexpr ResultRow ResultsRF[] = {
    {IT_LAMINATE, IT_LAMRESRF}, {IT_LAYRES, IT_LAYRESRF}, {IT_NTCRES, IT_NTCRESRF}};
constexpr ResultRow Environments[] = {{IT_PLY, IT_PLYENVIRON}, {IT_MOISTRES, IT_ENVIRON}};

// The table is a template argument taken by reference, so its array length is kept and the range
// loop works. Each item type occurs once per table, which makes the first match the only one.
template <const auto& Rows>
int ResultChildType(Handle item)
{
    for (const ResultRow& row : Rows)
        if (row.itemType == item->type)
            return row.childType;
    return -1;
}

template <const auto& Rows>
PyObject* GetResultOfType(PyObject* self, PyObject* args)
{
    const Handle item = LiveItemOf(self);
    // The index is read before the family is looked up, so a bad argument throws even on an item
    // the family does not serve.
    const long n = IndexArgument(args);
    const int childType = ResultChildType<Rows>(item);
    return WrapItemOrNone(childType < 0 ? nullptr : NthChildOfType(item, n, childType));
}

template <const auto& Rows>
PyObject* ListResultsOfType(PyObject* self, PyObject*)
{
    const Handle item = LiveItemOf(self);
    const int childType = ResultChildType<Rows>(item);
    // An unserved type gives None, while a served item without results takes the list path below.
    // ListChildrenOfType differs: it throws on the wrong item type.
    if (childType < 0)
        Py_RETURN_NONE;
    return WrapItemList(ChildrenOfType(item, childType));
}

// GetVariablePart / GetConstantPart: the first load part whose VRD_Part is
// `part`, of a laminate load.
template <int Part>
PyObject* GetLoadPart(PyObject* self, PyObject*)
{
    const Handle item = LiveItemOf(self);
    // The wrong item type gives None here, whereas the adders of load parts throw for it.
    if (item->type != IT_LOADING)
        Py_RETURN_NONE;
    return WrapItemOrNone(FindChildItemByIntVar(item, VRD_Part, IT_LOADPART, Part));
}

// The adders: a copy of the child type's template, with `var` set to `value`
// (var -1: none), appended as the last child of this item, which must be of
// `parentType` (else `message`). The new item is not made current.
struct AdderRow {
    int parentType;
    int childType;
    int var;
    int value;
    const char* message;
};

// The value 0 must match GetLoadPart<0>, and the 1 of the constant part GetLoadPart<1>; otherwise
// the getters would not find what the adders made. A second call adds a second part, and as it
// goes last, the getter still returns the earlier one.
constexpr AdderRow VariablePartAdder{IT_LOADING, IT_LOADPART, VRD_Part, 0,
                                     "AddVariable part must be referenced from laminate load"};
constexpr AdderRow ConstantPartAdder{IT_LOADING, IT_LOADPART, VRD_Part, 1,
                                     "AddVariable part must be referenced from laminate load"};
// The numbers run against the names' order: first stress is 1, final stress is 0.
constexpr AdderRow FirstStressAdder{IT_PLY, IT_STRESS, VRS_Type, 1,
                                    "AddFirstStress must be referenced from ply"};
constexpr AdderRow FinalStressAdder{IT_PLY, IT_STRESS, VRS_Type, 0,
                                    "AddFirstStress must be referenced from ply"};
constexpr AdderRow EnvironmentAdder{IT_PLY, IT_PLYENVIRON, -1, 0, "Parent/child type mismatch"};
constexpr AdderRow StressSetAdder{IT_PLYENVIRON, IT_STRESSSET, -1, 0,
                                  "AddStressSet must be referenced from ply environment"};

// A Python method function receives only self and args, so the row is passed as a template
// argument. Each adder thus becomes a function of its own that fits the method table.
template <const AdderRow& Row>
PyObject* AddChild(PyObject* self, PyObject*)
{
    const Handle item = LiveItemOf(self);
    if (item->type != Row.parentType)
        throw PyException(Row.message);
    const Handle child = AllocItem(Row.childType);
    if (!child)
        throw PyException("Cannot create item");
    // The variable is set before the item is linked in, so the child joins its parent with its
    // kind already decided.
    if (Row.var >= 0)
        SetItemIntVar(Row.var, Row.value, child);
    AppendChildItem(item, child);
    return WrapItem(child);
}

// AddLayer(ply, angle, thickness): appends a ply layer to the formal lay-up of
// this laminate and brings its stack, stiffness and lay-up text up to date as
// the lay-up editor does. The laminate is current during the edit; the
// laminate current before is current again afterwards.
PyObject* AddLayer(PyObject* self, PyObject* args)
{
    const Handle laminate = LiveItemOf(self);
    if (laminate->type != IT_LAMINATE)
        throw PyException("AddLayer must be referenced from laminate");
    PyObject* plyObject = nullptr;
    double angle = 0.0;
    double thickness = 0.0;
    if (!PyArg_ParseTuple(args, "Odd", &plyObject, &angle, &thickness)) {
        PyErr_Clear();
        throw PyException("Parameter type mismatch");
    }
    // The ply must be an item of type IT_PLY. The layer is allocated only after this test, so no
    // bad argument leaves an unattached layer.
    const Handle ply = ItemOfType(plyObject, IT_PLY);
    if (!ply)
        throw PyException("Parameter type mismatch");
    const Handle layer = AllocItem(IT_FLAYER);
    if (!layer)
        throw PyException("Cannot create item");
    const char* plyName = GetItemStringVar(VRP_Name, ply);
    // The setters differ in argument order: the int setter takes variable then value, the double
    // setter value then variable, and the handle and string setters take the layer before the
    // value.
    SetItemIntVar(VRY_FModifier, MOD_REAL_LAYER, layer);
    SetItemDoubleVar(angle, VRY_Ftheta, layer);
    SetItemDoubleVar(thickness, VRY_Ft, layer);
    SetItemHandleVar(VRY_FhPly, layer, ply);
    // The layer keeps the ply both as a handle and by name. NullText is a marker recognised by its
    // address, not by its characters, and is passed on as a null pointer.
    SetItemStringVar(VRY_FPly, layer, plyName == NullText ? nullptr : plyName);

    // The old current laminate has to be read before the switch. The calls that follow are given
    // no laminate, which is why this one must be current while they run.
    const Handle previous = GetCurrentItem(IT_LAMINATE);
    SetCurrentItem(laminate);
    InsertLayerItem(INT_MAX, layer);
    LamRebuildPlyRefs();
    UpdateLaminateAfterEdit(LAU_STACK | LAU_STIFFNESS | LAU_LAYUP_TEXT);
    // With no laminate current before, there is nothing to go back to, and this one stays current.
    if (previous && previous != laminate)
        SetCurrentItem(previous);
    Py_RETURN_NONE;
}

// The item's type selects the work. A type without a case is not an error: the call does nothing
// and returns None.
PyObject* Update(PyObject* self, PyObject*)
{
    const Handle item = LiveItemOf(self);
    switch (item->type) {
    case IT_LAMINATE: {
        // The same refresh as at the end of AddLayer, with the same switch and return of the
        // current laminate, but without adding a layer.
        const Handle previous = GetCurrentItem(IT_LAMINATE);
        SetCurrentItem(item);
        LamRebuildPlyRefs();
        UpdateLaminateAfterEdit(LAU_STACK | LAU_STIFFNESS | LAU_LAYUP_TEXT);
        if (previous && previous != item)
            SetCurrentItem(previous);
        break;
    }
    case IT_CPLATE:
        // These steps get the panel as an argument, so no current item is switched for them.
        CompletePanelArcDimensions(item);
        ConvertStiffenerPositions(item);
        ComputePanelReferencePlanes(item);
        ComputePanelMass(item);
        break;
    case IT_CROSSEC:
        // ComputeCrossSectionProperties takes no argument, so the section is made current first.
        // Unlike the laminate case, the earlier selection is not put back.
        SetCurrentItem(item);
        ComputeCrossSectionProperties();
        // Types 10 and 11 get a further geometry step of their own, after the general properties.
        // Other types stop at those.
        if (GetItemIntVar(item, VRCS_Type) == 10)
            ComputeHatBondedGeometry(item);
        else if (GetItemIntVar(item, VRCS_Type) == 11)
            ComputeHatIntegralGeometry(item);
        break;
    case IT_CYLSHELL:
        CalcCylinderMass(item);
        break;
    default:
        break;
    }
    Py_RETURN_NONE;
}

// Makes the Get and List rows of one child type. The parent is used only by the List row, as the
// Get method does not check it. The comma after the second row comes from the place of use.
#define CHILD_METHODS(getName, listName, parent, child, getText, listText)                          \
    {getName, KorvanMethod<GetChildOfType<child>>, METH_VARARGS, getText},                          \
    {                                                                                               \
        listName, KorvanMethod<ListChildrenOfType<parent, child>>, METH_VARARGS, listText           \
    }

// Both rows are built from the same result table, so Get and List agree on the child type for an
// item.
#define RESULT_METHODS(getName, listName, rows, getText, listText)                                  \
    {getName, KorvanMethod<GetResultOfType<rows>>, METH_VARARGS, getText},                          \
    {                                                                                               \
        listName, KorvanMethod<ListResultsOfType<rows>>, METH_VARARGS, listText                     \
    }

// The item method table, in the order of the methods' documentation.
PyMethodDef ItemMethods[] = {
    {"NewChild", KorvanMethod<NewChild>, METH_VARARGS, "Create new child by argument."},
    {"GetChild", KorvanMethod<GetChild>, METH_VARARGS, "Get child by argument."},
    {"ListChildren", KorvanMethod<ListChildren>, METH_VARARGS, "List children by item type."},
    {"AddLayer", KorvanMethod<AddLayer>, METH_VARARGS, "Add layer."},
    {"AddVariablePart", KorvanMethod<AddChild<VariablePartAdder>>, METH_VARARGS, "Add variable load part."},
    {"AddConstantPart", KorvanMethod<AddChild<ConstantPartAdder>>, METH_VARARGS, "Add constant load part."},
    {"AddFirstStress", KorvanMethod<AddChild<FirstStressAdder>>, METH_VARARGS, "Add first stress."},
    {"AddFinalStress", KorvanMethod<AddChild<FinalStressAdder>>, METH_VARARGS, "Add final stress."},
    {"AddEnvironment", KorvanMethod<AddChild<EnvironmentAdder>>, METH_VARARGS, "Add environment."},
    {"AddStressSet", KorvanMethod<AddChild<StressSetAdder>>, METH_VARARGS, "Add stress set."},
    {"GetVariablePart", KorvanMethod<GetLoadPart<0>>, METH_VARARGS, "Get laminate load variable part."},
    {"GetConstantPart", KorvanMethod<GetLoadPart<1>>, METH_VARARGS, "Get laminate load constant part."},
    CHILD_METHODS("GetLayer", "ListLayers", IT_LAMINATE, IT_LAYER, "Get layer handle.", "Get layer list."),
    CHILD_METHODS("GetFLayer", "ListFLayers", IT_LAMINATE, IT_FLAYER, "Get f-layer handle.",
                  "Get F-layer list."),
    CHILD_METHODS("GetPlyInterface", "ListPlyInterface", IT_LAMINATE, IT_PLYINTERFACE,
                  "Get ply interface handle.", "Get ply interface list."),
    CHILD_METHODS("GetLoadPart", "ListLoadPart", IT_LOADING, IT_LOADPART, "Get load part handle.",
                  "Get load part list."),
    CHILD_METHODS("GetStress", "ListStress", IT_PLY, IT_STRESS, "Get stress handle.", "Get stress list."),
    CHILD_METHODS("GetMechJointResult", "ListMechJointResult", IT_MJLOADS, IT_MJFRES,
                  "Get mechanical joint result handle.", "Get mech.joint result list."),
    CHILD_METHODS("GetMechJointLrspResult", "ListMechJointLrspResult", IT_MJFRES, IT_MJLRSPRES,
                  "Get mechanical joint load response result handle.", "Get mech.joint lrsp result list."),
    CHILD_METHODS("GetSensitivity", "ListSensitivity", IT_LAMINATE, IT_LAMSEN,
                  "Get laminate sensitivity result.", "Get sensitivity list."),
    CHILD_METHODS("GetStrength", "ListStrength", IT_LAMINATE, IT_STRENGTH, "Get laminate strength result.",
                  "Get strength list."),
    CHILD_METHODS("GetEvaluation", "ListEvaluation", IT_PLY, IT_PLYEVAL, "Get evaluation.",
                  "Get evaluation list."),
    CHILD_METHODS("GetLayup", "ListLayup", IT_DESSPEC, IT_DESLAYUP, "Get design layup.",
                  "Get design layup list."),
    CHILD_METHODS("GetCriterion", "ListCriterion", IT_DESSPEC, IT_DESCRIT, "Get design criterion.",
                  "Get design criterion list."),
    CHILD_METHODS("GetLoad", "ListLoad", IT_BEAM, IT_BEAMLOAD, "Get load.", "Get load list."),
    CHILD_METHODS("GetFPF", "ListFPF", IT_BEAMRESX, IT_BEAMFPF, "Get FPF.", "Get FPF list."),
    CHILD_METHODS("GetFCR", "ListFCR", IT_BEAMRES, IT_BEAMFCR, "Get FCR.", "Get FCR list."),
    CHILD_METHODS("GetDiff", "ListDiff", IT_MOISTRES, IT_MOISTDIFF, "Get diff.", "Get diff list."),
    CHILD_METHODS("GetTempDist", "ListTempDist", IT_ENVIRON, IT_TEMPDIST, "Get temp dist.",
                  "Get temp dist list."),
    CHILD_METHODS("GetMoistDist", "ListMoistDist", IT_ENVIRON, IT_MOISTDIST, "Get moist dist.",
                  "Get moist dist list."),
    CHILD_METHODS("GetStressSet", "ListStressSet", IT_PLYENVIRON, IT_STRESSSET, "Get stress set.",
                  "Get stress set list."),
    CHILD_METHODS("GetResultX", "ListResultX", IT_BEAMRES, IT_BEAMRESX, "Get X result.",
                  "Get result X list."),
    RESULT_METHODS("GetResult", "ListResult", Results, "Get result.", "Get result list."),
    RESULT_METHODS("GetResultXX", "ListResultXX", ResultsXX, "Get XX result.", "Get result XX list."),
    RESULT_METHODS("GetResultRF", "ListResultRF", ResultsRF, "Get RF result.", "Get result RF list."),
    RESULT_METHODS("GetEnvironment", "ListEnvironment", Environments, "Get environment.",
                   "Get environment list."),
    {"Update", KorvanMethod<Update>, METH_VARARGS, "Update item."},
    {nullptr, nullptr, 0, nullptr},
};

#undef CHILD_METHODS
#undef RESULT_METHODS

// The sum is 12 single rows, 20 child pairs, 4 result pairs and Update: 12 + 40 + 8 + 1 = 61. The
// extra 1 is the closing null row. A method added to the table needs this number raised too.
static_assert(std::size(ItemMethods) == 61 + 1, "the item method table has 61 records");

} // namespace

// Gives other files access to the table, which is local to this one. It has static storage, so the
// caller must not free it, and its end is marked by the null name, as no length is returned.
PyMethodDef* KorvanItemMethods()
{
    return ItemMethods;
}
