// Ply environments and strength sets: finding a ply's environment set, giving a
// ply its nominal environment set, filling the default strength sets, and
// numbering and counting a ply's sets.
#include "editors/editors.h"

#include <cstring>

// Builds and queries the tree under a ply item, in which environments are children of the ply and
// strength sets are children of an environment. EnsureDefaultPlyEnvironment creates the first
// environment and copies the ply's own values into it, and SetNominalStrengthSetFromPly does the
// same for strengths once CreateDefaultStrengthSets has made the sets to receive them. Lookups
// walk the sibling chain and return the first match, so the order of children matters. The
// variable list below ends with -1, which the copying loop needs in order to stop.
const int PlyNativeVars[] = {
    VRP_E_1,     VRP_E_2,     VRP_E_3,     VRP_G_12,     VRP_G_23,     VRP_G_31,
    VRP_nu_12,   VRP_nu_13,   VRP_nu_23,   VRP_alpha_1,  VRP_alpha_2,  VRP_alpha_3,
    VRP_beta_1,  VRP_beta_2,  VRP_beta_3,  VRP_lambda_1, VRP_lambda_2, VRP_lambda_3,
    VRP_Distribution, VRP_StdDev, VRP_StatVarName,
    -1,
};

namespace {

// The default strength sets in their order of creation.
struct StrengthSetKey {
    const char* name;
    int type;
};
// Each name comes as a pair, type 1 before type 0. CreateDefaultStrengthSets appends in this
// order, so the order here becomes the order of the children.
constexpr StrengthSetKey DefaultStrengthSets[] = {
    {NOMINAL_NAME, 1}, {NOMINAL_NAME, 0}, {"A-values", 1}, {"A-values", 0},
    {"B-values", 1},   {"B-values", 0},   {"Minimum", 1},  {"Minimum", 0},
};

// A null item is of no type, so callers can test a handle and its type in one step.
bool IsOfType(Handle item, int type)
{
    return item != nullptr && item->type == type;
}

bool SameText(const char* text, const char* expected)
{
    return text != nullptr && strcmp(text, expected) == 0;
}

// The first child of the item with the type whose int variable holds the value.
Handle FirstChildWithInt(Handle item, int type, int var, int value)
{
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        if (child->type == type && GetItemIntVar(child, var) == value)
            return child;
    return nullptr;
}

// The first strength set of the environment set with the name and type.
Handle FindStrengthSet(Handle environment, const char* name, int type)
{
    // Name and type are both needed: the default sets hold two of each name, which differ only in
    // type.
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
        if (set->type == IT_STRESSSET && GetItemIntVar(set, VRSS_Type) == type &&
            SameText(GetItemStringVar(VRSS_Name, set), name))
            return set;
    return nullptr;
}

// Ignores the type, so one set of a pair is enough for a yes.
bool HasStrengthSetNamed(Handle environment, const char* name)
{
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
        if (set->type == IT_STRESSSET && SameText(GetItemStringVar(VRSS_Name, set), name))
            return true;
    return false;
}

// Copies the ply's own value of a native variable into its counterpart in the
// environment set: a double as a value, a table element by element.
void CopyNativeValue(Handle ply, int var, Handle environment)
{
    // Reading uses the ply's own variable and writing uses its redirection target; the two must
    // not be swapped.
    int target = GetRedirectionTarget(var);
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE:
        SetItemDoubleVar(GetItemDoubleVarDirect(var, ply), target, environment);
        break;
    case SK_DBL_TBL:
        for (int i = 0; i < GetItemTblCountDirect(var, ply); ++i)
            SetItemDoubleTblVar(i, GetItemDoubleTblVarDirect(var, ply, i), target, environment);
        break;
    case SK_INT_TBL:
        for (int i = 0; i < GetItemTblCountDirect(var, ply); ++i)
            SetItemIntTblVar(target, i, environment, GetItemIntTblVarDirect(var, ply, i));
        break;
    case SK_STR_TBL:
        for (int i = 0; i < GetItemTblCountDirect(var, ply); ++i)
            SetItemStrTblVar(target, environment, i, GetItemStrTblVarDirect(var, ply, i));
        break;
    // Other storage kinds are passed over silently, so a variable of a new kind in PlyNativeVars
    // needs its own case here.
    default:
        break;
    }
}

} // namespace

// The pair is compared exactly, without tolerance: 23.0 does not find 23.0001. DBL_MAX is compared
// like any other value, so an environment holding DBL_MAX twice is found by asking for DBL_MAX
// twice.
Handle FindPlyEnvironment(Handle ply, double temperature, double moisture)
{
    if (ply == nullptr)
        return nullptr;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_PLYENVIRON && GetItemDoubleVar(VRPV_temperature, child) == temperature &&
            GetItemDoubleVar(VRPV_moisture, child) == moisture)
            return child;
    return nullptr;
}

Handle EnsureDefaultPlyEnvironment(Handle ply)
{
    // Null is also the answer when the ply already has an environment, so it does not by itself
    // mean a failure.
    if (!IsOfType(ply, IT_PLY) || CountChildItemsOfType(ply, IT_PLYENVIRON) != 0)
        return nullptr;
    Handle environment = AllocItem(IT_PLYENVIRON);
    if (environment == nullptr)
        return nullptr;
    AppendChildItem(ply, environment);
    SetItemStringVar(VRPV_Name, environment, NOMINAL_NAME);
    // Temperature and moisture of the ply are the key by which its current environment is looked
    // up; both go back to DBL_MAX together.
    SetItemDoubleVar(DBL_MAX, VRP_Env_Temp, ply);
    SetItemDoubleVar(DBL_MAX, VRP_Env_Moist, ply);
    for (const int* var = PlyNativeVars; *var != -1; ++var)
        CopyNativeValue(ply, *var, environment);
    return environment;
}

void CreateDefaultStrengthSets(Handle environment)
{
    if (!IsOfType(environment, IT_PLYENVIRON))
        return;
    for (const StrengthSetKey& key : DefaultStrengthSets) {
        // Sets already there are kept, so a repeated call adds just the missing ones: with only
        // "A-values" of type 1 present, seven are added.
        if (FindStrengthSet(environment, key.name, key.type) != nullptr)
            continue;
        // Adding a missing nominal set also makes the nominal name the environment's selected one.
        if (strcmp(key.name, NOMINAL_NAME) == 0)
            SetItemStringVar(VRPV_StrengthSetName, environment, NOMINAL_NAME);
        Handle set = AllocItem(IT_STRESSSET);
        if (set == nullptr)
            continue;
        AppendChildItem(environment, set);
        SetItemIntVar(VRSS_Type, key.type, set);
        SetItemStringVar(VRSS_Name, set, key.name);
    }
}

void SetNominalStrengthSetFromPly(Handle environment)
{
    // One nominal set of either type stops the copy, so values already entered there are not
    // overwritten. The environment must hang under its ply beforehand, because the strengths are
    // read from the parent.
    if (!IsOfType(environment, IT_PLYENVIRON) || !IsOfType(environment->parent, IT_PLY) ||
        HasStrengthSetNamed(environment, NOMINAL_NAME))
        return;
    Handle ply = environment->parent;
    // Has to come before the loop, which looks up the nominal sets made here.
    CreateDefaultStrengthSets(environment);
    for (int stressType : {1, 0}) {
        Handle strength = FirstChildWithInt(ply, IT_STRESS, VRS_Type, stressType);
        Handle set = FindStrengthSet(environment, NOMINAL_NAME, stressType);
        // A type without strengths or without a set is skipped alone; the other one is still
        // copied.
        if (strength == nullptr || set == nullptr)
            continue;
        // Relies on the variable numbers from VRS_e1c to VRS_is6 being consecutive: a variable
        // inserted between them is copied too.
        for (int var = VRS_e1c; var <= VRS_is6; ++var)
            SetItemDoubleVar(GetItemDoubleVarDirect(var, strength), GetRedirectionTarget(var), set);
    }
}

void NumberPlyEnvironments(Handle ply)
{
    if (!IsOfType(ply, IT_PLY))
        return;
    int environmentId = 0;
    // Runs on across environments, while each environment gets one number: two environments with
    // eight sets each get 0 and 1, and their sets 0 to 7 and 8 to 15.
    int setId = 0;
    for (Handle environment = FirstChild(ply); environment != nullptr; environment = environment->next) {
        if (environment->type != IT_PLYENVIRON)
            continue;
        SetItemIntVar(VRPV_ID, environmentId++, environment);
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
            if (set->type == IT_STRESSSET)
                SetItemIntVar(VRSS_ID, setId++, set);
    }
}

// Answers 1 for a second environment, or for a strength set not named nominal that holds at least
// one value. Sets whose values are all DBL_MAX do not count, so the mere presence of further named
// sets changes nothing.
int PlyHasExtraEnvironments(Handle ply)
{
    if (!IsOfType(ply, IT_PLY))
        return 0;
    if (CountChildItemsOfType(ply, IT_PLYENVIRON) > 1)
        return 1;
    for (Handle environment = FirstChild(ply); environment != nullptr; environment = environment->next) {
        if (environment->type != IT_PLYENVIRON)
            continue;
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next) {
            if (set->type != IT_STRESSSET || SameText(GetItemStringVar(VRSS_Name, set), NOMINAL_NAME))
                continue;
            for (int var = VRSS_ie1c; var <= VRSS_is6; ++var)
                if (GetItemDoubleVar(var, set) != DBL_MAX)
                    return 1;
        }
    }
    return 0;
}
