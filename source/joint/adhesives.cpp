// The adhesives of joints and layer drop-offs: a ply or a matrix material
// named by the joint.
#include "joint/joint.h"

Handle FindPlyOrMatrixByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Handle ply = FindItemByTypeName(IT_PLY, name);
    return ply != nullptr ? ply : FindItemByTypeName(IT_MATRIX, name);
}
