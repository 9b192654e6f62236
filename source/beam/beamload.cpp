// Beam load parts: the point-load tables, filled from the single point load of
// older case files, and their sum.
#include "beam/beam_internal.h"

namespace {

// An old scalar of a beam load part and the table that replaces it.
struct PointLoadField {
    // The scalar is read once and then set to undefined; the table receives its value in row 0.
    int scalar;
    int table;
};

// VRB_centered is missing here because it is an integer: UpdateBeamPointLoadSum moves it
// separately into VRB_aCentered.
constexpr PointLoadField PointLoadFields[] = {
    {VRB_P, VRB_aP}, {VRB_a, VRB_aa}, {VRB_b, VRB_ab}, {VRB_i_a, VRB_i_aa}, {VRB_i_b, VRB_i_ab},
};

} // namespace

// Returns 1 only when an old scalar load was moved into the tables. A second call returns 0, since
// the scalars are undefined by then, but the sum is recomputed on each call with a valid part.
int UpdateBeamPointLoadSum(Handle part)
{
    if (part == nullptr || part->type != IT_BEAMLOAD)
        return 0;
    int converted = 0;
    bool given = GetItemDoubleVar(VRB_P, part) != DBL_MAX || GetItemDoubleVar(VRB_a, part) != DBL_MAX ||
                 GetItemDoubleVar(VRB_b, part) != DBL_MAX;
    if (GetItemTblCount(VRB_aP, part) == 0 && given) {
        int centered = GetItemIntVar(part, VRB_centered);
        for (const PointLoadField& field : PointLoadFields) {
            SetItemDoubleTblVar(0, GetItemDoubleVar(field.scalar, part), field.table, part);
            SetItemDoubleVar(DBL_MAX, field.scalar, part);
        }
        SetItemIntTblVar(VRB_aCentered, 0, part, centered);
        // In a centered row a and b follow from the length, so neither is kept as a typed
        // position.
        if (centered != 0) {
            SetItemDoubleTblVar(0, DBL_MAX, VRB_i_aa, part);
            SetItemDoubleTblVar(0, DBL_MAX, VRB_i_ab, part);
        }
        SetItemIntVar(VRB_centered, 0, part);
        converted = 1;
    }
    double sum = 0.0;
    // Undefined rows are skipped, since DBL_MAX would swamp the sum; an empty table gives 0.
    for (int n = 0, count = GetItemTblCount(VRB_aP, part); n < count; ++n)
        if (double load = GetItemDoubleTblVar(VRB_aP, part, n); load != DBL_MAX)
            sum += load;
    SetItemDoubleVar(sum, VRB_PSum, part);
    return converted;
}

Handle FirstChildOfType(Handle item, int type)
{
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            return child;
    return nullptr;
}

// Prefers the current load part if it sits directly under the beam, else takes the beam's first
// one; a null beam gives nullptr.
Handle BeamLoadPartOf(Handle beam)
{
    Handle part = GetCurrentItem(IT_BEAMLOAD);
    if (part != nullptr && beam != nullptr && part->parent == beam)
        return part;
    return FirstChildOfType(beam, IT_BEAMLOAD);
}

// All bits of the mask have to be set: a part of type 15 answers to 14, 1 and 15, while a part of
// type 1 does not answer to 14 or 15.
Handle FindBeamLoadPart(int mask)
{
    Handle beam = GetCurrentItem(IT_BEAM);
    for (Handle child = beam != nullptr ? FirstChild(beam) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_BEAMLOAD && (GetItemIntVar(child, VRB_LdType) & mask) == mask)
            return child;
    return nullptr;
}

namespace {

bool DefinedNonZero(Handle part, int var)
{
    double value = GetItemDoubleVar(var, part);
    return value != DBL_MAX && value != 0.0;
}

} // namespace

int HasBeamTransverseLoad()
{
    Handle part = FindBeamLoadPart(14);
    if (part == nullptr)
        return 0;
    if (GetItemTblCount(VRB_aa, part) > 0)
        return 1;
    for (int var : {VRB_P, VRB_qa, VRB_qb, VRB_ma, VRB_mb})
        if (DefinedNonZero(part, var))
            return 1;
    return 0;
}

int HasBeamAxialLoad()
{
    Handle part = FindBeamLoadPart(1);
    if (part == nullptr)
        return 0;
    for (int var : {VRB_Fx, VRB_dx, VRB_sx})
        if (DefinedNonZero(part, var))
            return 1;
    return 0;
}

void UpdateBeamExternalLoadType()
{
    Handle beam = GetCurrentItem(IT_BEAM);
    if (beam == nullptr)
        return;
    // Axial load takes precedence where the beam has both; 16 is stored when it has neither.
    int type = HasBeamAxialLoad() ? 1 : HasBeamTransverseLoad() ? 0 : 16;
    SetItemIntVar(VRB_ExLoadType, type, beam);
}

void RescaleBeamPointLoads(double L0, double L)
{
    Handle part = FindBeamLoadPart(14);
    if (part == nullptr || L0 == 0.0 || L0 == DBL_MAX || L == DBL_MAX)
        return;
    // One factor for both positions keeps a + b equal to the length: from 1000 to 1500, a = 400
    // and b = 600 become 600 and 900.
    double scale = L / L0;
    for (int row = 0, rows = GetItemTblCount(VRB_aP, part); row < rows; ++row) {
        // Centered rows are set from the new length itself, and their typed positions stay
        // undefined.
        if (GetItemIntTblVar(VRB_aCentered, part, row) != 0) {
            for (int var : {VRB_aa, VRB_ab})
                SetItemDoubleTblVar(row, 0.5 * L, var, part);
            for (int var : {VRB_i_aa, VRB_i_ab})
                SetItemDoubleTblVar(row, DBL_MAX, var, part);
            continue;
        }
        for (int var : {VRB_aa, VRB_ab, VRB_i_aa, VRB_i_ab})
            if (double value = GetItemDoubleTblVar(var, part, row); value != DBL_MAX)
                SetItemDoubleTblVar(row, value * scale, var, part);
    }
}
