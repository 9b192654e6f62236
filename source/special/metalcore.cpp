// The core ply of a metal sandwich laminate: its creation.

#include "special/special.h"

#include "editors/editors.h"
#include "gui/app.h"

#include <string>

// Creates a core ply named after the laminate, with VRP_t copied from VRL_MS_h_c, a default
// environment with strength sets and two stress items, then links it to the laminate by storing
// its name in VRL_MS_core. It gives null for a null laminate, a name already taken or a ply that
// cannot be created.
Handle CreateMetalCorePly(Handle laminate)
{
    if (laminate == nullptr)
        return nullptr;
    const char* laminateName = GetItemStringVar(VRL_Name, laminate);
    const std::string name = std::string("Metal core ") + (laminateName != nullptr ? laminateName : "");
    if (FindItemByTypeName(IT_PLY, name.c_str()) != nullptr) {
        AppMessage(nullptr, "Ply named '%s' already exist", name.c_str());
        return nullptr;
    }
    Handle ply = CreateStoreItem(IT_PLY);
    if (ply == nullptr)
        return nullptr;
    SetItemStringVar(VRP_Name, ply, name.c_str());
    SetItemIntVar(VRP_Physical, 6, ply);
    SetItemIntVar(VRP_Mechanical, 4, ply);
    SetItemDoubleVar(GetItemDoubleVar(VRL_MS_h_c, laminate), VRP_t, ply);
    Handle environment = EnsureDefaultPlyEnvironment(ply);
    if (environment != nullptr)
        CreateDefaultStrengthSets(environment);
    SetCurrentItem(ply);
    for (int type : {1, 0}) {
        Handle stress = CreateStoreItem(IT_STRESS);
        if (stress != nullptr)
            SetItemIntVar(VRS_Type, type, stress);
        // Restores the ply as current item, so the next stress item is not created with the
        // previous one current.
        SetCurrentItem(ply);
    }
    SetItemStringVar(VRL_MS_core, laminate, name.c_str());
    SetCurrentItem(laminate);
    return ply;
}
