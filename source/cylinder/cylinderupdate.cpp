// Values of cylindrical shells that are derived from their objects after a
// case was read: the mass and the stiffener kind.
#include "cylinder/cylinder.h"

double CalcCylinderMass(Handle cylinder)
{
    if (cylinder == nullptr || cylinder->type != IT_CYLSHELL)
        return DBL_MAX;
    return GetItemDoubleVar(VRSH_m, cylinder);
}

void SetCylinderStiffenerKinds()
{
}
