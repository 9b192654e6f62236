// The mass of a plate with its stiffeners.
#include "panel/panel.h"
#include "panel/panel_internal.h"

#include "beam/beam.h"
#include "laminate/laminate.h"

#include <cstring>

namespace {

void SetPlateMass(Handle plate, double mass, double massPerArea)
{
    SetItemDoubleVar(mass, VRT_m, plate);
    SetItemDoubleVar(massPerArea, VRT_m_A, plate);
}

} // namespace

// Returns the first child with exactly this name, case included. An object that is not directly
// under a case is looked up in CurrentCase. `object` itself must not be null.
Handle FindInObjectCase(Handle object, int type, int nameVar, const char* name)
{
    if (name == nullptr)
        return nullptr;
    Handle caseItem = object->parent != nullptr && object->parent->type == IT_CASE ? object->parent : CurrentCase;
    for (Handle child = caseItem != nullptr ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next) {
        // The type is tested first, so the name variable is read only from items of the wanted
        // type.
        const char* childName = child->type == type ? GetItemStringVar(nameVar, child) : nullptr;
        if (childName != nullptr && strcmp(childName, name) == 0)
            return child;
    }
    return nullptr;
}

void ComputeStiffenedPlateMass(Handle plate)
{
    if (plate == nullptr || plate->type != IT_PLATE)
        return;
    double a = GetItemDoubleVar(VRT_a, plate);
    double b = GetItemDoubleVar(VRT_b, plate);
    double n = GetItemDoubleVar(VRT_n_s, plate);
    double massPerLength = 0.0;
    Handle stiffener = FindInObjectCase(plate, IT_CROSSEC, VRCS_Name, GetItemStringVar(VRT_Stiffener, plate));
    // When no stiffener section is found the mass per length stays 0 and the plate is weighed as
    // unstiffened.
    if (stiffener != nullptr)
        massPerLength = ComputedIfUndefined(stiffener, VRCS_mL, [] { EvaluateVar(VRCS_mL); });
    if (a == DBL_MAX || b == DBL_MAX)
        return;
    Handle laminate = FindInObjectCase(plate, IT_LAMINATE, VRL_Name, GetItemStringVar(VRT_Lam, plate));
    double laminateMassPerArea =
        laminate != nullptr ? ComputedIfUndefined(laminate, VRL_m_A, [] { RebuildLaminateLayers(0, 0); }) : DBL_MAX;
    // An undefined stiffener count matters only if there is stiffener mass to multiply by it.
    bool stiffenersUndefined = massPerLength != 0.0 && (massPerLength == DBL_MAX || n == DBL_MAX);
    if (laminateMassPerArea == DBL_MAX || stiffenersUndefined) {
        SetPlateMass(plate, DBL_MAX, DBL_MAX);
        return;
    }
    double stiffenerMass = massPerLength != 0.0 ? n * massPerLength * a : 0.0;
    double mass = laminateMassPerArea * a * b + stiffenerMass;
    double area = a * b;
    // The areal mass spreads the stiffeners over the plate. With a = 2, b = 1, a laminate of 10
    // per area and 3 stiffeners of 0.5 per length, the mass is 20 + 3 = 23 and the areal mass
    // 11.5.
    SetPlateMass(plate, mass, area != 0.0 ? mass / area : DBL_MAX);
}
