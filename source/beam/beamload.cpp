// Beam load parts: the point-load tables, filled from the single point load of
// older case files, and their sum.
#include "beam/beam.h"

namespace {

// An old scalar of a beam load part and the table that replaces it.
struct PointLoadField {
    int scalar;
    int table;
};

constexpr PointLoadField PointLoadFields[] = {
    {VRB_P, VRB_aP}, {VRB_a, VRB_aa}, {VRB_b, VRB_ab}, {VRB_i_a, VRB_i_aa}, {VRB_i_b, VRB_i_ab},
};

} // namespace

int UpdateBeamPointLoadSum(Handle part)
{
    if (part == nullptr || part->type != IT_BEAMLOAD)
        return 0;
    int converted = 0;
    bool given = GetItemDoubleVar(VRB_P, part) != DBL_MAX || GetItemDoubleVar(VRB_a, part) != DBL_MAX
              || GetItemDoubleVar(VRB_b, part) != DBL_MAX;
    if (GetItemTblCount(VRB_aP, part) == 0 && given) {
        int centered = GetItemIntVar(part, VRB_centered);
        for (const PointLoadField& field : PointLoadFields) {
            SetItemDoubleTblVar(0, GetItemDoubleVar(field.scalar, part), field.table, part);
            SetItemDoubleVar(DBL_MAX, field.scalar, part);
        }
        SetItemIntTblVar(VRB_aCentered, 0, part, centered);
        if (centered != 0) {
            SetItemDoubleTblVar(0, DBL_MAX, VRB_i_aa, part);
            SetItemDoubleTblVar(0, DBL_MAX, VRB_i_ab, part);
        }
        SetItemIntVar(VRB_centered, 0, part);
        converted = 1;
    }
    double sum = 0.0;
    for (int n = 0, count = GetItemTblCount(VRB_aP, part); n < count; ++n)
        if (double load = GetItemDoubleTblVar(VRB_aP, part, n); load != DBL_MAX)
            sum += load;
    SetItemDoubleVar(sum, VRB_PSum, part);
    return converted;
}
