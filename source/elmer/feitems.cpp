// The FE model item of an Elmer run filled from the work model (nodes,
// displacements, elements, element resultants), the node search with its
// coordinate-box filter, the skew of the first element and the lookups of
// element node lists and result rows of FE import items.
#include "elmer/elmer.h"

#include <cmath>
#include <vector>

namespace {

// Copies nodes, displacements, elements and element resultants from the work-model arrays into the
// tables of the model's item, with the array index as the table row. The node search works on the
// model itself and leaves the choice to a predicate, for which the coordinate box is a ready one.
// The lookups read an import item instead: its element child holds lists as runs closed by
// negative values, and these lead from an element and node number to a result row.
int Count(const Array* array)
{
    return array != nullptr ? array->count : 0;
}

void CopyDoubles(const Array* source, int var, Handle item, int count)
{
    for (int i = 0; i < count; ++i)
        SetItemDoubleTblVar(i, GetDoubleArrayElem(source, i), var, item);
}

void CopyDoubleRow(const Array* source, int var, Handle item, int row)
{
    SetItemDoubleTblVar(row, GetDoubleArrayElem(source, row), var, item);
}

void CopyIntRow(const Array* source, int var, Handle item, int row)
{
    // The int setter takes variable, row, item, value, but the double setter takes row, value,
    // variable, item; swapping row and variable would still compile.
    SetItemIntTblVar(var, row, item, GetIntArrayElem(source, row));
}

// The element's entry in elemLaminate is an index into laminates. A missing laminate and a missing
// name both become "", so the table never receives a null pointer.
const char* LaminateNameOf(const FeWorkModel& model, int element)
{
    const Handle laminate = GetHandleArrayElem(model.laminates, GetIntArrayElem(model.elemLaminate, element));
    if (laminate == nullptr)
        return "";
    const char* name = GetItemStringVar(VRL_Name, laminate);
    return name == nullptr || name == NullText ? "" : name;
}

} // namespace

void StoreFeModelNodes(const FeWorkModel& model)
{
    // The length of nodeX alone sets the row count; nodeY and nodeZ are read at the same indices.
    const int count = Count(model.nodeX);
    CopyDoubles(model.nodeX, VRIM_N_x, model.feItem, count);
    CopyDoubles(model.nodeY, VRIM_N_y, model.feItem, count);
    CopyDoubles(model.nodeZ, VRIM_N_z, model.feItem, count);
}

void StoreFeModelNodeDisplacements(const FeWorkModel& model)
{
    // Without a nodeDx array the count is 0 and the displacement tables stay untouched.
    const int count = Count(model.nodeDx);
    CopyDoubles(model.nodeDx, VRIM_N_dx, model.feItem, count);
    CopyDoubles(model.nodeDy, VRIM_N_dy, model.feItem, count);
    CopyDoubles(model.nodeDz, VRIM_N_dz, model.feItem, count);
}

void StoreFeModelElements(const FeWorkModel& model)
{
    const Handle item = model.feItem;
    // Entry k here belongs to entry k of cornerVars; the two lists must stay in the same order.
    const Array* corners[] = {model.elemN1, model.elemN2, model.elemN3, model.elemN4,
                              model.elemN5, model.elemN6, model.elemN7, model.elemN8};
    const int cornerVars[] = {VRIM_E_n1, VRIM_E_n2, VRIM_E_n3, VRIM_E_n4,
                              VRIM_E_n5, VRIM_E_n6, VRIM_E_n7, VRIM_E_n8};
    for (int i = 0, count = Count(model.elemN1); i < count; ++i) {
        const int type = GetIntArrayElem(model.elemType, i);
        // Types 1 and 2 store four corners, types 11 and 12 eight. Other types get no corners or
        // laminate, only the type and number written at the end of the loop.
        const bool shellOrBeam = type == 1 || type == 2, solid = type == 11 || type == 12;
        if (shellOrBeam || solid) {
            for (int k = 0; k < (solid ? 8 : 4); ++k)
                CopyIntRow(corners[k], cornerVars[k], item, i);
            SetItemStrTblVar(VRIM_LaminateRef, item, i, LaminateNameOf(model, i));
        }
        if (type == 1) {
            // Part ids are optional: a null array leaves its column unwritten.
            if (model.elemPartId != nullptr)
                CopyIntRow(model.elemPartId, VRIM_E_partId, item, i);
            if (model.elemStfPartId != nullptr)
                CopyIntRow(model.elemStfPartId, VRIM_E_stfPartId, item, i);
        }
        if (solid) {
            CopyIntRow(model.elemPlyGroup, VRIM_E_gplyid, item, i);
            CopyDoubleRow(model.elemMatTheta, VRIM_E_mat_theta, item, i);
            CopyDoubleRow(model.elemLength, VRIM_E_length, item, i);
            CopyDoubleRow(model.elemPosition, VRIM_E_position, item, i);
            CopyDoubleRow(model.elemThickness, VRIM_E_thickness, item, i);
            CopyDoubleRow(model.elemLamThickness, VRIM_E_lam_thickness, item, i);
            CopyIntRow(model.elemAxialSegment, VRIM_E_axial_segment, item, i);
        }
        SetItemIntTblVar(VRIM_E_type, i, item, type);
        // The row's zero-based index serves as its element number, the column
        // GetFeElementResultIndex compares with.
        SetItemIntTblVar(VRIM_E, i, item, i);
    }
}

void StoreFeModelElementResults(const FeWorkModel& model)
{
    // Sources and vars are paired by position, so a new resultant needs an entry in both and a
    // higher loop limit.
    const Array* sources[] = {model.elemF1, model.elemF2, model.elemF3, model.elemM1,
                              model.elemM2, model.elemM3, model.elemQ1, model.elemQ2};
    const int vars[] = {VRIM_f1, VRIM_f2, VRIM_f3, VRIM_m1, VRIM_m2, VRIM_m3, VRIM_q1, VRIM_q2};
    for (int i = 0, count = Count(model.elemN1); i < count; ++i) {
        const int type = GetIntArrayElem(model.elemType, i);
        // Skipped elements still use up their row, which keeps result rows in step with the
        // element rows.
        if (type != 1 && type != 2)
            continue;
        for (int k = 0; k < 8; ++k)
            CopyDoubleRow(sources[k], vars[k], model.feItem, i);
    }
}

// Tests the nodes from first up to but not including end and returns their indices in ascending
// order. The array is newly created for the caller; null means it could not be created, while no
// match gives an array without entries.
Array* FindNodesByPredicate(const FeWorkModel& model, bool (*predicate)(const double point[3], const void* context),
                            const void* context, int first, int end)
{
    Array* found = CreateArray(65, SK_INT_TBL);
    if (found == nullptr)
        return nullptr;
    for (int i = first; i < end; ++i) {
        double point[3];
        GetFeModelNode(i, model, point);
        // Writing at index count appends, which relies on SetIntArrayElem raising the count.
        if (predicate(point, context))
            SetIntArrayElem(found->count, found, i);
    }
    return found;
}

// The context must point to a NodeBoxFilter, as the cast cannot check it.
bool IsNodeInCoordBox(const double point[3], const void* context)
{
    const NodeBoxFilter& box = *static_cast<const NodeBoxFilter*>(context);
    const double tol = box.tolerance;
    const double low[3] = {box.xmin, box.ymin, box.zmin}, high[3] = {box.xmax, box.ymax, box.zmax};
    const double target[3] = {box.x, box.y, box.z};
    for (int k = 0; k < 3; ++k) {
        // Written as a negated "inside" test so that a NaN coordinate is rejected.
        if (!(low[k] - tol <= point[k] && point[k] <= high[k] + tol))
            return false;
        // Bits 0, 1 and 2 also pin x, y and z to the target: flags 5 pins x and z, while y need
        // only lie within the box.
        if ((box.flags >> k) & 1)
            if (!(target[k] - tol <= point[k] && point[k] <= target[k] + tol))
                return false;
    }
    return true;
}

// Measures the angle at corner 1 between the edges to corners 4 and 2, less 90 degrees. With
// corners 1, 2 and 4 at (0,0), (1,0) and (1,1) the angle is 45, so the skew is -45; a rectangle
// gives 0. The model needs at least one element.
double ComputeFirstElementCornerSkew(const FeWorkModel& model)
{
    double P1[3], P2[3], P4[3];
    GetFeModelNode(GetIntArrayElem(model.elemN1, 0), model, P1);
    GetFeModelNode(GetIntArrayElem(model.elemN2, 0), model, P2);
    GetFeModelNode(GetIntArrayElem(model.elemN4, 0), model, P4);
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = P4[k] - P1[k];
        b[k] = P2[k] - P1[k];
    }
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double lengths = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
    // An edge of zero length has no angle and would divide by zero below; it counts as unskewed.
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp.
    const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, dot / lengths))) * 57.29577951308232;
    return theta - 90.0;
}

namespace {

// The run of `row` in an int table of runs each ended by -1; empty when the
// table holds fewer runs or the run is empty.
std::vector<int> RunOf(Handle item, int var, int row)
{
    std::vector<int> run;
    if (item == nullptr || row < 0)
        return run;
    // Counts the runs already closed. In 4 5 -1 7 -1, row 1 gives {7} and row 2 gives an empty
    // list.
    int current = 0;
    for (int k = 0, count = GetItemTblCount(var, item); k < count; ++k) {
        const int value = GetItemIntTblVar(var, item, k);
        if (value < 0) {
            if (current == row)
                return run;
            ++current;
            continue;
        }
        if (current == row)
            run.push_back(value);
    }
    // Reached when no terminator closed the wanted run, so a last run without its -1 is still
    // returned.
    return current == row ? run : std::vector<int>();
}

Handle FirstElementChild(Handle feImport)
{
    for (Handle child = feImport != nullptr ? FirstChild(feImport) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_ELEMENT)
            return child;
    return nullptr;
}

} // namespace

std::vector<int> GetElementNodeList(Handle elementItem, int row)
{
    return RunOf(elementItem, VRGE_dvNodeIndex, row);
}

// Goes from element number to slot, from slot to run, and from the run to the row that fits the
// node. Any negative result means no row, not just -1, because negative table entries are passed
// on as they are.
int GetFeElementResultIndex(Handle feImport, int elementNumber, int nodeNumber)
{
    const Handle elements = FirstElementChild(feImport);
    if (elements == nullptr || GetItemTblCount(VRGE_dvIndexNum, elements) == 0)
        return -1;
    // The first entry is the base of the numbering: if it is 100, element 103 sits in slot 3.
    const int slot = elementNumber - GetItemIntTblVar(VRGE_dvIndexNum, elements, 0);
    if (slot < 0 || slot >= GetItemTblCount(VRGE_dvIndexNum, elements))
        return -1;
    const int number = GetItemIntTblVar(VRGE_dvIndexNum, elements, slot);
    if (number < 0)
        return number;
    // The second table may be shorter than the first; a slot beyond its end has no run.
    const int row = slot < GetItemTblCount(VRGE_dvIndexInd, elements) ? GetItemIntTblVar(VRGE_dvIndexInd, elements, slot)
                                                                       : -1;
    if (row < 0)
        return row;
    // The run comes from the element child, but its values are rows in the tables of feImport. The
    // first row with the right element and node and -1 in VRIM_I wins.
    for (int r : RunOf(elements, VRGE_dvResIndex, row))
        if (GetItemIntTblVar(VRIM_E, feImport, r) == elementNumber && GetItemIntTblVar(VRIM_N, feImport, r) == nodeNumber &&
            GetItemIntTblVar(VRIM_I, feImport, r) == -1)
            return r;
    return -1;
}
