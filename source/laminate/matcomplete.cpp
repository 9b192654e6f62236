// Completion of a ply's material constants and types from the constants given.

#include "laminate/laminate.h"

int MatCompleteProperties(Handle ply, int* physicalFlags, int* materialCode)
{
    (void)ply;
    if (physicalFlags != nullptr)
        *physicalFlags = -1;
    if (materialCode != nullptr)
        *materialCode = -1;
    return -1;
}

void MatCompleteByClass(Handle ply, int materialCode)
{
    (void)ply;
    (void)materialCode;
}

void PlySetMechanicalClass(int materialCode, Handle ply)
{
    if (ply == nullptr || materialCode < 0 || materialCode > 40)
        return;
    int mechanical = 4;
    if (materialCode <= 4)
        mechanical = 1;
    else if (materialCode <= 18)
        mechanical = 2;
    else if (materialCode <= 27)
        mechanical = 3;
    SetItemIntVar(VRP_Mechanical, mechanical, ply);
}

void PlySetPhysicalClass(Handle ply, int physicalFlags)
{
    (void)ply;
    (void)physicalFlags;
}
