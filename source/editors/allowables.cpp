// Completion of a ply's strength allowables: the missing stress or strain of
// each component from the other and the ply's modulus in that direction.
#include "editors/editors.h"

#include "gui/app.h"

namespace {

// One component of the allowables: the entered and completed stress and
// strain and the ply modulus that links them, in the order every walk uses.
struct AllowableComponent {
    int enteredStress;
    int enteredStrain;
    int completedStress;
    int completedStrain;
    int modulus;
    int stressEdit; // the field of the component on the allowables pages
    int strainEdit;
};

constexpr AllowableComponent AllowableComponents[] = {
    {VRS_is1t, VRS_ie1t, VRS_s1t, VRS_e1t, VRP_E_1, 181, 182},  // direction 1 tension
    {VRS_is1c, VRS_ie1c, VRS_s1c, VRS_e1c, VRP_E_1, 190, 191},  // direction 1 compression
    {VRS_is2t, VRS_ie2t, VRS_s2t, VRS_e2t, VRP_E_2, 184, 185},  // direction 2 tension
    {VRS_is2c, VRS_ie2c, VRS_s2c, VRS_e2c, VRP_E_2, 193, 194},  // direction 2 compression
    {VRS_is6, VRS_ie6, VRS_s6, VRS_e6, VRP_G_12, 226, 227},     // plane 12 shear
    {VRS_is3t, VRS_ie3t, VRS_s3t, VRS_e3t, VRP_E_3, 187, 188},  // direction 3 tension
    {VRS_is3c, VRS_ie3c, VRS_s3c, VRS_e3c, VRP_E_3, 196, 197},  // direction 3 compression
    {VRS_is5, VRS_ie5, VRS_s5, VRS_e5, VRP_G_31, 232, 233},     // plane 31 shear
    {VRS_is4, VRS_ie4, VRS_s4, VRS_e4, VRP_G_23, 229, 230},     // plane 23 shear
};

// A value a dialog's field reader gives for rejected input.
constexpr double Rejected = -DBL_MAX;

// The number that older data use for "not given" besides the undefined value.
constexpr double NotGiven = 2.2250738585072014e-308;

bool IsUsable(double value)
{
    return value != DBL_MAX && value != Rejected;
}

bool IsGiven(double value)
{
    return value != DBL_MAX && value != NotGiven;
}

Handle ParentPly(Handle item)
{
    Handle ply = item ? item->parent : nullptr;
    return ply != nullptr && ply->type == IT_PLY ? ply : nullptr;
}

} // namespace

void CompleteFirstFailureAllowables(Handle item)
{
    Handle ply = ParentPly(item);
    Handle ultimate = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0);
    for (const AllowableComponent& c : AllowableComponents) {
        double s = GetItemDoubleVar(c.enteredStress, item);
        double e = GetItemDoubleVar(c.enteredStrain, item);
        double modulus = ply ? GetItemDoubleVar(c.modulus, ply) : DBL_MAX;
        if (IsUsable(modulus) && modulus != 0.0) {
            if (IsUsable(s))
                e = s / modulus;
            else if (IsUsable(e))
                s = e * modulus;
        }
        SetItemDoubleVar(s, c.completedStress, item);
        SetItemDoubleVar(e, c.completedStrain, item);
        if (ultimate != nullptr && !IsGiven(s) && !IsGiven(e))
            for (int var : {c.enteredStress, c.enteredStrain, c.completedStress, c.completedStrain})
                SetItemDoubleVar(DBL_MAX, var, ultimate);
    }
}

void CompleteUltimateAllowables(Handle item)
{
    for (const AllowableComponent& c : AllowableComponents) {
        if (double s = GetItemDoubleVar(c.enteredStress, item); s != DBL_MAX)
            SetItemDoubleVar(s, c.completedStress, item);
        if (double e = GetItemDoubleVar(c.enteredStrain, item); e != DBL_MAX)
            SetItemDoubleVar(e, c.completedStrain, item);
    }
}

void ResolvePlyStressType(Handle item)
{
    if (item == nullptr || item->type != IT_STRESS)
        return;
    switch (GetItemIntVar(item, VRS_Type)) {
    case 0: CompleteUltimateAllowables(item); break;
    case 1: CompleteFirstFailureAllowables(item); break;
    default: AppMessage(nullptr, "Cannot resolve stress type"); break;
    }
}

int FirstFailureAllowablesGiven(Handle item)
{
    if (item == nullptr)
        return 0;
    ResolvePlyStressType(item);
    for (const AllowableComponent& c : AllowableComponents)
        if (IsGiven(GetItemDoubleVar(c.completedStress, item)) || IsGiven(GetItemDoubleVar(c.completedStrain, item)))
            return 1;
    return 0;
}

int UltimateStressBelowFirstFailure(Handle firstFailure, Handle ultimate)
{
    for (const AllowableComponent& c : AllowableComponents) {
        const double ultimateStress = GetItemDoubleVar(c.completedStress, ultimate);
        if (ultimateStress != DBL_MAX && ultimateStress < GetItemDoubleVar(c.completedStress, firstFailure))
            return c.stressEdit;
    }
    return 0;
}

int UltimateStrainBelowFirstFailure(Handle firstFailure, Handle ultimate)
{
    for (const AllowableComponent& c : AllowableComponents)
        if (GetItemDoubleVar(c.completedStress, ultimate) == DBL_MAX &&
            GetItemDoubleVar(c.completedStrain, ultimate) < GetItemDoubleVar(c.completedStrain, firstFailure))
            return c.strainEdit;
    return 0;
}

int UltimateSecantModulusTooLarge(Handle ultimate)
{
    Handle ply = ParentPly(ultimate);
    for (const AllowableComponent& c : AllowableComponents) {
        const double s = GetItemDoubleVar(c.enteredStress, ultimate);
        const double e = GetItemDoubleVar(c.enteredStrain, ultimate);
        const double modulus = ply != nullptr ? GetItemDoubleVar(c.modulus, ply) : DBL_MAX;
        if (IsGiven(s) && IsGiven(e) && e != 0.0 && IsUsable(modulus) && s / e > modulus)
            return c.strainEdit;
    }
    return 0;
}
