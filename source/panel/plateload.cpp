// The plate load object's derived values (its load-kind mask, the point-load
// table and its total) and the lay-out of stiffener positions across a plate.
#include "panel/panel.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace {

// True when the value is set (not the undefined value) and not 0.
bool GivenNonZero(double value)
{
    return value != DBL_MAX && value != 0.0;
}

// For loads where an entered 0 means no load; compare AnyDefined, where 0 counts as given.
bool AnyGivenNonZero(Handle load, std::initializer_list<int> vars)
{
    for (int var : vars) {
        if (GivenNonZero(GetItemDoubleVar(var, load)))
            return true;
    }
    return false;
}

bool AnyDefined(Handle load, std::initializer_list<int> vars)
{
    for (int var : vars) {
        if (GetItemDoubleVar(var, load) != DBL_MAX)
            return true;
    }
    return false;
}

} // namespace

// The mask is built from 0 on each call, so a load that was removed also loses its bit. One
// point-load row plus an edge ny entered as 0 gives 1 + 32 = 33.
void UpdatePlateLoadKinds(Handle plateLoad)
{
    if (plateLoad == nullptr || plateLoad->type != IT_PLATELOAD)
        return;
    int kinds = 0;
    if (GetItemTblCount(VRTL_aP, plateLoad) > 0)
        kinds |= 1;
    if (GetItemTblCount(VRTL_patch_P, plateLoad) > 0)
        kinds |= 16;
    if (AnyGivenNonZero(plateLoad, {VRTL_qxA, VRTL_qxB}))
        kinds |= 2;
    if (AnyGivenNonZero(plateLoad, {VRTL_qyA, VRTL_qyB}))
        kinds |= 4;
    if (AnyGivenNonZero(plateLoad, {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab}))
        kinds |= 8;
    // For the edge loads an entered 0 still sets the bit; only a wholly undefined group leaves it
    // clear.
    if (AnyDefined(plateLoad, {VRTL_e1_nyA, VRTL_e1_nyB, VRTL_e3_nyA, VRTL_e3_nyB, VRTL_e2_nxA, VRTL_e2_nxB,
                               VRTL_e4_nxA, VRTL_e4_nxB}))
        kinds |= 32;
    if (AnyDefined(plateLoad, {VRTL_e1_myA, VRTL_e1_myB, VRTL_e3_myA, VRTL_e3_myB, VRTL_e2_mxA, VRTL_e2_mxB,
                               VRTL_e4_mxA, VRTL_e4_mxB}))
        kinds |= 256;
    if (AnyDefined(plateLoad, {VRTL_e1_nxyA, VRTL_e1_nxyB, VRTL_e2_nxyA, VRTL_e2_nxyB, VRTL_e3_nxyA,
                               VRTL_e3_nxyB, VRTL_e4_nxyA, VRTL_e4_nxyB}))
        kinds |= 64;
    if (AnyDefined(plateLoad, {VRTL_e1_mxyA, VRTL_e1_mxyB, VRTL_e2_mxyA, VRTL_e2_mxyB, VRTL_e3_mxyA,
                               VRTL_e3_mxyB, VRTL_e4_mxyA, VRTL_e4_mxyB}))
        kinds |= 128;
    SetItemIntVar(VRTL_Type, kinds, plateLoad);
}

// Returns 1 only when the single load was moved into the table. The total is stored on every call
// for a plate load, and is 0 for an empty table.
int ConvertPlatePointLoadToTable(Handle plateLoad)
{
    if (plateLoad == nullptr || plateLoad->type != IT_PLATELOAD)
        return 0;
    double P = GetItemDoubleVar(VRTL_P, plateLoad);
    double xp = GetItemDoubleVar(VRTL_xp, plateLoad);
    double yp = GetItemDoubleVar(VRTL_yp, plateLoad);
    int moved = 0;
    // An existing table is never overwritten. The position must lie within 0 to 1 in both
    // directions, which also rejects undefined coordinates.
    if (GetItemTblCount(VRTL_aP, plateLoad) == 0 && P > 0.0 && P < DBL_MAX && xp >= 0.0 && xp <= 1.0
        && yp >= 0.0 && yp <= 1.0) {
        SetItemDoubleTblVar(0, P, VRTL_aP, plateLoad);
        SetItemDoubleTblVar(0, xp, VRTL_axp, plateLoad);
        SetItemDoubleTblVar(0, yp, VRTL_ayp, plateLoad);
        // The single-load variables are cleared so that the load exists only in the table.
        SetItemDoubleVar(DBL_MAX, VRTL_P, plateLoad);
        SetItemDoubleVar(DBL_MAX, VRTL_xp, plateLoad);
        SetItemDoubleVar(DBL_MAX, VRTL_yp, plateLoad);
        moved = 1;
    }
    double sum = 0.0;
    int rows = GetItemTblCount(VRTL_aP, plateLoad);
    for (int row = 0; row < rows; ++row)
        sum += GetItemDoubleTblVar(VRTL_aP, plateLoad, row);
    SetItemDoubleVar(sum, VRTL_PSum, plateLoad);
    return moved;
}

// Returns the number of positions. With null `positions` it only counts, so a caller can size the
// array first. The two edge stiffeners come first and the inner ones after them, so the order is
// not ascending: b = 1000, edge distances of 100 and spacing 200 give 100, 900, 300, 500, 700.
int LayOutStiffenerPositions(double* positions, double b, double b_el, double b_er, double b_s)
{
    double tolerance = 1e-7 * b;
    double free = b - b_el - b_er;
    int count = 0;
    auto place = [&](double y) {
        if (positions != nullptr)
            positions[count] = y;
        ++count;
    };
    // Both edge stiffeners would fall on the same line, so only one is placed.
    if (std::fabs(free) <= tolerance) {
        place(b_el);
        return count;
    }
    if (free < -tolerance)
        return 0;
    place(b_el);
    place(b - b_er);
    // Without a positive spacing the loop below would never reach its end.
    if (b_s <= 0.0)
        return count;
    for (int k = 1;; ++k) {
        double y = b_el + k * b_s;
        // The tolerance keeps a position that lands on the far edge stiffener from being placed
        // twice. Written as a negation, the test also ends the loop when y is NaN.
        if (!(y < b - b_er - tolerance))
            break;
        place(y);
    }
    return count;
}
