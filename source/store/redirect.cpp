// Ply property redirection: the getter and setter callbacks that send the
// environment-dependent variables of a ply, and the allowables of its strength
// items, to the environment set and strength set that the ply has selected.
#include "store/store_internal.h"

#include "editors/editors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// One redirected variable: its counterpart in the environment set (ply
// variables) or strength set (strength-item variables), and whether writes
// follow the redirection too (reads always do).
struct Redirection {
    int var;
    int target;
    bool redirectsWrites;
};

constexpr Redirection PlyRedirections[] = {
    {VRP_E_1, VRPV_E_1, true},
    {VRP_E_2, VRPV_E_2, true},
    {VRP_E_3, VRPV_E_3, true},
    {VRP_G_12, VRPV_G_12, true},
    {VRP_G_23, VRPV_G_23, true},
    {VRP_G_31, VRPV_G_31, true},
    {VRP_nu_12, VRPV_nu_12, true},
    {VRP_nu_13, VRPV_nu_13, true},
    {VRP_nu_23, VRPV_nu_23, true},
    {VRP_alpha_1, VRPV_alpha_1, true},
    {VRP_alpha_2, VRPV_alpha_2, true},
    {VRP_alpha_3, VRPV_alpha_3, true},
    {VRP_beta_1, VRPV_beta_1, true},
    {VRP_beta_2, VRPV_beta_2, true},
    {VRP_beta_3, VRPV_beta_3, true},
    {VRP_lambda_1, VRPV_lambda_1, true},
    {VRP_lambda_2, VRPV_lambda_2, true},
    {VRP_lambda_3, VRPV_lambda_3, true},
    {VRP_Distribution, VRPV_Distribution, true},
    {VRP_StatVar, VRPV_StatVar, true},
    {VRP_StatVarName, VRPV_StatVarName, true},
    {VRP_StdDev, VRPV_StdDev, true},
    {VRP_EnvironmentName, VRPV_Name, false},
    {VRP_StrengthSetName, VRPV_StrengthSetName, false},
};
constexpr size_t PLY_REDIRECTION_COUNT = std::size(PlyRedirections);

// The 36 allowables of a strength item and of a strength set stand in the same
// order in two runs of consecutive numbers.
constexpr size_t STRENGTH_REDIRECTION_COUNT = VRS_is6 - VRS_e1c + 1;
static_assert(STRENGTH_REDIRECTION_COUNT == 36 && VRSS_is6 - VRSS_e1c + 1 == 36,
              "the allowables of IT_STRESS and IT_STRESSSET are two runs of 36");

// The environment set that the ply's VRP_Env_Temp and VRP_Env_Moist select, or
// null. A ply without environment sets, the common case, selects none without
// reading its keys; one under which none was ever linked, and whose children
// are all created, without a walk over its children.
Handle SelectedEnvironment(Handle ply)
{
    if ((ply->flags & (ITEM_HAD_PLY_ENVIRONMENT | ITEM_CHILDREN_PENDING)) == 0)
        return nullptr;
    Handle child = FirstChild(ply);
    while (child != nullptr && child->type != IT_PLYENVIRON)
        child = child->next;
    if (child == nullptr)
        return nullptr;
    return FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply), GetItemDoubleVar(VRP_Env_Moist, ply));
}

// A text as the comparisons take it: a missing text is "(NULL)".
const char* TextOrNullText(const char* text)
{
    return text != nullptr ? text : NullText;
}

// How a callback gives the address in the set: to a read, which counts no
// change of the set, or to a write, which counts one.
enum class Use { Read, Write };

// The address of the target variable in the set, or null without one.
template <Use use>
void* TargetAddress(Handle set, int target)
{
    if (set == nullptr)
        return nullptr;
    if constexpr (use == Use::Read)
        return const_cast<void*>(GetItemVarPtrToRead(target, set));
    else
        return GetItemVarPtr(target, set);
}

// The address of the target variable in the environment set the ply in the
// cell selects, or null without one.
template <Use use>
void* EnvironmentTarget(Handle* itemCell, int target)
{
    Handle ply = itemCell != nullptr ? *itemCell : nullptr;
    if (ply == nullptr || ply->type != IT_PLY)
        return nullptr;
    return TargetAddress<use>(SelectedEnvironment(ply), target);
}

// The address of the target variable in the strength set the strength item
// in the cell selects, or null without one.
template <Use use>
void* StrengthSetTarget(Handle* itemCell, int target)
{
    return TargetAddress<use>(SelectedStrengthSet(itemCell != nullptr ? *itemCell : nullptr), target);
}

template <Use use, size_t Index>
void* PlyEntry(Handle* itemCell)
{
    return EnvironmentTarget<use>(itemCell, PlyRedirections[Index].target);
}

template <Use use, size_t Index>
void* StrengthEntry(Handle* itemCell)
{
    return StrengthSetTarget<use>(itemCell, VRSS_e1c + static_cast<int>(Index));
}

template <Use use, size_t... Index>
constexpr std::array<VarAddressCallback, sizeof...(Index)> PlyEntries(std::index_sequence<Index...>)
{
    return {&PlyEntry<use, Index>...};
}

template <Use use, size_t... Index>
constexpr std::array<VarAddressCallback, sizeof...(Index)> StrengthEntries(std::index_sequence<Index...>)
{
    return {&StrengthEntry<use, Index>...};
}

// One thin entry per redirected variable, in the order of the tables above,
// for the getters and for the setters. A read of a ply's value counts no
// change of the environment set or strength set it is read from (a reader
// that reads every run would leave any work kept on their counts stale); a
// write counts one, as it counts one of the ply or strength item.
constexpr auto PlyGetters = PlyEntries<Use::Read>(std::make_index_sequence<PLY_REDIRECTION_COUNT>{});
constexpr auto PlySetters = PlyEntries<Use::Write>(std::make_index_sequence<PLY_REDIRECTION_COUNT>{});
constexpr auto StrengthGetters = StrengthEntries<Use::Read>(std::make_index_sequence<STRENGTH_REDIRECTION_COUNT>{});
constexpr auto StrengthSetters =
    StrengthEntries<Use::Write>(std::make_index_sequence<STRENGTH_REDIRECTION_COUNT>{});

// The redirected doubles of a ply are the first rows of PlyRedirections,
// VRP_E_1 ... VRP_lambda_3; PlyDoubleRow gives for each built-in variable
// between the least and the greatest of them its row, or -1.
constexpr size_t PLY_DOUBLE_ROWS = 18;
static_assert(PlyRedirections[PLY_DOUBLE_ROWS - 1].var == VRP_lambda_3 &&
                  PlyRedirections[PLY_DOUBLE_ROWS].var == VRP_Distribution,
              "the redirected doubles of a ply come first, up to VRP_lambda_3");
constexpr int PLY_DOUBLES_FIRST = [] {
    int first = PlyRedirections[0].var;
    for (size_t i = 1; i < PLY_DOUBLE_ROWS; ++i)
        first = std::min(first, PlyRedirections[i].var);
    return first;
}();
constexpr int PLY_DOUBLES_LAST = [] {
    int last = PlyRedirections[0].var;
    for (size_t i = 1; i < PLY_DOUBLE_ROWS; ++i)
        last = std::max(last, PlyRedirections[i].var);
    return last;
}();
constexpr auto PlyDoubleRow = [] {
    std::array<int, PLY_DOUBLES_LAST - PLY_DOUBLES_FIRST + 1> rows{};
    rows.fill(-1);
    for (size_t i = 0; i < PLY_DOUBLE_ROWS; ++i)
        rows[static_cast<size_t>(PlyRedirections[i].var - PLY_DOUBLES_FIRST)] = static_cast<int>(i);
    return rows;
}();

} // namespace

double GetPlyDoubleVar(int var, Handle ply)
{
    if (ply != nullptr && ply->type == IT_PLY && var >= PLY_DOUBLES_FIRST && var <= PLY_DOUBLES_LAST &&
        (ply->flags & (ITEM_HAD_PLY_ENVIRONMENT | ITEM_CHILDREN_PENDING)) == 0) {
        const int row = PlyDoubleRow[static_cast<size_t>(var - PLY_DOUBLES_FIRST)];
        const VarDef& def = BuiltinVars[var];
        // SelectedEnvironment gives such a ply no set, so the getter sends
        // the read to the ply's own place.
        if (row >= 0 && def.getter == PlyGetters[static_cast<size_t>(row)] && def.kind == SK_DOUBLE &&
            def.ownerType == IT_PLY && def.place >= 0)
            return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(ply) + def.place);
    }
    return GetItemDoubleVar(var, ply);
}

void* PlyEnvironmentAddress(Handle* itemCell, int target)
{
    return EnvironmentTarget<Use::Write>(itemCell, target);
}

Handle SelectedStrengthSet(Handle strength)
{
    if (strength == nullptr || strength->type != IT_STRESS)
        return nullptr;
    Handle ply = strength->parent;
    if (ply == nullptr || ply->type != IT_PLY)
        return nullptr;
    Handle environment = SelectedEnvironment(ply);
    if (environment == nullptr)
        return nullptr;
    const char* setName = TextOrNullText(GetItemStringVar(VRPV_StrengthSetName, environment));
    int stressType = GetItemIntVar(strength, VRS_Type);
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next) {
        if (set->type == IT_STRESSSET && GetItemIntVar(set, VRSS_Type) == stressType &&
            strcmp(TextOrNullText(GetItemStringVar(VRSS_Name, set)), setName) == 0)
            return set;
    }
    return nullptr;
}

bool IsStrengthSetGetter(int var, VarAddressCallback getter)
{
    return var >= VRS_e1c && var <= VRS_is6 && getter != nullptr &&
           getter == StrengthGetters[static_cast<size_t>(var - VRS_e1c)];
}

void* StrengthSetAddress(Handle* itemCell, int target)
{
    return StrengthSetTarget<Use::Write>(itemCell, target);
}

bool WritesGoWhereReadsGo(int var)
{
    if (static_cast<unsigned>(var) >= static_cast<unsigned>(BUILTIN_VAR_COUNT))
        return false;
    const VarDef& def = BuiltinVars[var];
    if (def.setter == def.getter)
        return true;
    for (size_t i = 0; i < PLY_REDIRECTION_COUNT; ++i)
        if (PlyRedirections[i].var == var)
            return def.getter == PlyGetters[i] && def.setter == PlySetters[i];
    return var >= VRS_e1c && var <= VRS_is6 && def.getter == StrengthGetters[static_cast<size_t>(var - VRS_e1c)] &&
           def.setter == StrengthSetters[static_cast<size_t>(var - VRS_e1c)];
}

void InstallPlyRedirection()
{
    ++LayoutGeneration;
    for (size_t i = 0; i < PLY_REDIRECTION_COUNT; ++i) {
        VarDef& def = BuiltinVars[PlyRedirections[i].var];
        def.getter = PlyGetters[i];
        def.setter = PlyRedirections[i].redirectsWrites ? PlySetters[i] : nullptr;
    }
    for (size_t i = 0; i < STRENGTH_REDIRECTION_COUNT; ++i) {
        VarDef& def = BuiltinVars[VRS_e1c + i];
        def.getter = StrengthGetters[i];
        def.setter = StrengthSetters[i];
    }
}

int GetRedirectionTarget(int var)
{
    for (const Redirection& row : PlyRedirections)
        if (row.var == var)
            return row.target;
    if (var >= VRS_e1c && var <= VRS_is6)
        return VRSS_e1c + (var - VRS_e1c);
    return -1;
}
