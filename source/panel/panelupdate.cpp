// Values of plates, panels, their loads and boundary conditions and of hat
// stiffeners that are derived from the objects after a case was read.
#include "panel/panel.h"

namespace {

// The rows that a four-edge condition table of an old panel boundary
// condition gains: condition 0 and the boundary ids 9 to 12.
constexpr int OldEdgeCount = 4;
constexpr int PanelEdgeCount = 8;
constexpr int AddedBoundIds[PanelEdgeCount - OldEdgeCount] = {9, 10, 11, 12};

} // namespace

int ConvertPlatesToPanels()
{
    return 0;
}

void ExpandPanelBcEdgeTables(Handle boundaryCondition)
{
    if (boundaryCondition == nullptr || boundaryCondition->type != IT_BCOND
        || GetItemTblCount(VRBC_Condition, boundaryCondition) != OldEdgeCount)
        return;
    for (int row = OldEdgeCount; row < PanelEdgeCount; ++row) {
        SetItemIntTblVar(VRBC_Condition, row, boundaryCondition, 0);
        SetItemIntTblVar(VRBC_BoundID, row, boundaryCondition, AddedBoundIds[row - OldEdgeCount]);
    }
}

void ComputeHatBondedGeometry(Handle)
{
}

void ComputeHatIntegralGeometry(Handle)
{
}
