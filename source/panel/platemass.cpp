// The mass of a plate with its stiffeners.
#include "panel/panel.h"

#include "beam/beam.h"
#include "laminate/laminate.h"

#include <cstring>

namespace {

// The child of the type of the plate's case (the current case for an unlinked
// plate) whose name variable equals the name exactly, or null.
Handle FindInPlateCase(Handle plate, int type, int nameVar, const char* name)
{
    if (name == nullptr)
        return nullptr;
    Handle caseItem = plate->parent != nullptr && plate->parent->type == IT_CASE ? plate->parent : CurrentCase;
    for (Handle child = caseItem != nullptr ? caseItem->child : nullptr; child != nullptr; child = child->next) {
        const char* childName = child->type == type ? GetItemStringVar(nameVar, child) : nullptr;
        if (childName != nullptr && strcmp(childName, name) == 0)
            return child;
    }
    return nullptr;
}

// The stiffener's mass per length, computed by the section analysis when it
// is undefined and the section belongs to the current case.
double StiffenerMassPerLength(Handle stiffener)
{
    double massPerLength = GetItemDoubleVar(VRCS_mL, stiffener);
    if (massPerLength != DBL_MAX || stiffener->parent != CurrentCase)
        return massPerLength;
    Handle currentSection = GetCurrentItem(IT_CROSSEC);
    SetCurrentItem(stiffener);
    EvaluateVar(VRCS_mL);
    if (currentSection != nullptr)
        SetCurrentItem(currentSection);
    return GetItemDoubleVar(VRCS_mL, stiffener);
}

// The laminate's areal mass, from its layer stack built when missing.
double LaminateMassPerArea(Handle laminate)
{
    double massPerArea = GetItemDoubleVar(VRL_m_A, laminate);
    if (massPerArea != DBL_MAX || laminate->parent != CurrentCase)
        return massPerArea;
    Handle currentLaminate = GetCurrentItem(IT_LAMINATE);
    SetCurrentItem(laminate);
    RebuildLaminateLayers(0, 0);
    if (currentLaminate != nullptr)
        SetCurrentItem(currentLaminate);
    return GetItemDoubleVar(VRL_m_A, laminate);
}

void SetPlateMass(Handle plate, double mass, double massPerArea)
{
    SetItemDoubleVar(mass, VRT_m, plate);
    SetItemDoubleVar(massPerArea, VRT_m_A, plate);
}

} // namespace

void ComputeStiffenedPlateMass(Handle plate)
{
    if (plate == nullptr || plate->type != IT_PLATE)
        return;
    double a = GetItemDoubleVar(VRT_a, plate);
    double b = GetItemDoubleVar(VRT_b, plate);
    double n = GetItemDoubleVar(VRT_n_s, plate);
    double massPerLength = 0.0;
    Handle stiffener = FindInPlateCase(plate, IT_CROSSEC, VRCS_Name, GetItemStringVar(VRT_Stiffener, plate));
    if (stiffener != nullptr)
        massPerLength = StiffenerMassPerLength(stiffener);
    if (a == DBL_MAX || b == DBL_MAX)
        return;
    Handle laminate = FindInPlateCase(plate, IT_LAMINATE, VRL_Name, GetItemStringVar(VRT_Lam, plate));
    double laminateMassPerArea = laminate != nullptr ? LaminateMassPerArea(laminate) : DBL_MAX;
    bool stiffenersUndefined = massPerLength != 0.0 && (massPerLength == DBL_MAX || n == DBL_MAX);
    if (laminateMassPerArea == DBL_MAX || stiffenersUndefined) {
        SetPlateMass(plate, DBL_MAX, DBL_MAX);
        return;
    }
    double stiffenerMass = massPerLength != 0.0 ? n * massPerLength * a : 0.0;
    double mass = laminateMassPerArea * a * b + stiffenerMass;
    double area = a * b;
    SetPlateMass(plate, mass, area != 0.0 ? mass / area : DBL_MAX);
}
