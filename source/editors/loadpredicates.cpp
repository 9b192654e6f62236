// Load predicates: yes/no questions about the constant and variable load parts
// of the current loading, and the reset of a load part's components.
#include "editors/editors.h"

#include "laminate/laminate.h"

namespace {

// The in-plane, transverse and bending components of a load part.
constexpr int LoadComponents[] = {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3};

// The values that make an external load, in the order they are tested.
constexpr int ExternalLoadVars[] = {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2,
                                    VRD_m1, VRD_m2, VRD_m3, VRD_dz, VRD_h};

// DBL_MAX is the mark for a value that was never given. Zero is a defined value.
bool IsDefinedValue(double value)
{
    return value != DBL_MAX;
}

// Stricter than IsDefinedValue: zero counts as not set. The external load tests use this one, the
// thermal and moisture tests the other.
bool IsSet(Handle part, int var)
{
    double value = GetItemDoubleVar(var, part);
    return IsDefinedValue(value) && value != 0.0;
}

// The current loading's first load part whose VRD_Part is the given one, or
// null.
Handle LoadPartOfCurrentLoading(int which)
{
    Handle loading = CurrentCase != nullptr ? GetCurrentItem(IT_LOADING) : nullptr;
    return FindChildItemByIntVar(loading, VRD_Part, IT_LOADPART, which);
}

// Runs a part predicate on the chosen part of the current loading; a missing part answers 0, so
// the test never sees null from here.
int TestPart(int which, int (*test)(Handle part))
{
    Handle part = LoadPartOfCurrentLoading(which);
    return part != nullptr ? test(part) : 0;
}

} // namespace

// Touches only the external load values. Temperatures, moisture and the distribution of the part
// stay as they are.
void ResetLoadPartComponents(Handle part)
{
    if (part == nullptr)
        return;
    for (int var : LoadComponents)
        SetItemDoubleVar(0.0, var, part);
    // These two go back to undefined rather than zero. IsSet rejects either, so
    // PartHasExternalLoad gives 0 after a reset.
    SetItemDoubleVar(DBL_MAX, VRD_dz, part);
    SetItemDoubleVar(DBL_MAX, VRD_h, part);
}

// Acts on the current load part, so the caller must have selected the right one beforehand.
void ZeroLoadPartComponents()
{
    ResetLoadPartComponents(CurrentCase != nullptr ? GetCurrentItem(IT_LOADPART) : nullptr);
}

// One non-zero value is enough: with all forces at 0 and m1 at 5 the answer is 1. VRD_dz and VRD_h
// count as well, even without any force or moment.
int PartHasExternalLoad(Handle part)
{
    if (part == nullptr)
        return 0;
    for (int var : ExternalLoadVars)
        if (IsSet(part, var))
            return 1;
    return 0;
}

// Either surface value being defined is enough, and 0 degrees is a real load here.
int PartHasThermalLoad(Handle part)
{
    if (part == nullptr)
        return 0;
    return IsDefinedValue(GetItemDoubleVar(VRD_tt, part)) || IsDefinedValue(GetItemDoubleVar(VRD_tb, part)) ? 1 : 0;
}

// Follows the thermal rule: a defined moisture value of 0 still counts.
int PartHasMoistureLoad(Handle part)
{
    if (part == nullptr)
        return 0;
    return IsDefinedValue(GetItemDoubleVar(VRD_mt, part)) || IsDefinedValue(GetItemDoubleVar(VRD_mb, part)) ? 1 : 0;
}

// Compares the two stored values exactly: 20 and 20 give 0, 20 and -30 give 1. If only one is
// defined the result is also 1, since DBL_MAX differs from it.
int PartHasThermalGradient(Handle part)
{
    return PartHasThermalLoad(part) && GetItemDoubleVar(VRD_tb, part) != GetItemDoubleVar(VRD_tt, part) ? 1 : 0;
}

int PartHasTransverseShear(Handle part)
{
    return part != nullptr && (IsSet(part, VRD_q1) || IsSet(part, VRD_q2)) ? 1 : 0;
}

int HasConstExternalLoad()
{
    return TestPart(LOAD_PART_CONSTANT, PartHasExternalLoad);
}

int HasVarExternalLoad()
{
    return TestPart(LOAD_PART_VARIABLE, PartHasExternalLoad);
}

int HasConstThermalLoad()
{
    return TestPart(LOAD_PART_CONSTANT, PartHasThermalLoad);
}

int HasVarThermalLoad()
{
    return TestPart(LOAD_PART_VARIABLE, PartHasThermalLoad);
}

int HasConstMoistureLoad()
{
    return TestPart(LOAD_PART_CONSTANT, PartHasMoistureLoad);
}

int HasVarMoistureLoad()
{
    return TestPart(LOAD_PART_VARIABLE, PartHasMoistureLoad);
}

int HasThermalGradientLoad()
{
    return TestPart(LOAD_PART_VARIABLE, PartHasThermalGradient) || TestPart(LOAD_PART_CONSTANT, PartHasThermalGradient)
               ? 1
               : 0;
}

int HasTransverseShearLoad()
{
    return TestPart(LOAD_PART_VARIABLE, PartHasTransverseShear) || TestPart(LOAD_PART_CONSTANT, PartHasTransverseShear)
               ? 1
               : 0;
}

// True for LOAD_NORMALIZED alone; the force and strain types give 0, as does having no case or no
// loading.
int IsCurrentLoadingStressType()
{
    Handle loading = CurrentCase != nullptr ? GetCurrentItem(IT_LOADING) : nullptr;
    return loading != nullptr && GetItemIntVar(loading, VRD_Type) == LOAD_NORMALIZED ? 1 : 0;
}

// Looks only at the distribution number, where 0 is "None"; the coefficient of variation plays no
// part.
int HasLoadDistribution()
{
    Handle constant = LoadPartOfCurrentLoading(LOAD_PART_CONSTANT);
    Handle variable = LoadPartOfCurrentLoading(LOAD_PART_VARIABLE);
    return GetItemIntVar(constant, VRD_Distribution) != 0 || GetItemIntVar(variable, VRD_Distribution) != 0 ? 1 : 0;
}
