// The type of a laminate from the physical classes of its plies (solid,
// sandwich or mixed, with the kinds of its layers), and the symmetry tests of
// a lay-up given as arrays of layer angles, plies and thicknesses.
#include "editors/editors.h"

#include "laminate/laminate.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Physical classes of a ply (VRP_Physical).
enum PhysicalClass : int {
    // Also stands for a layer without a ply and for positions beyond the end of the stack; it adds
    // to no count and sets no flag.
    PC_NONE = 0,
    PC_HOMOGENEOUS_CORE = 1,
    PC_HONEYCOMB_CORE = 2,
    PC_HOMOGENEOUS = 3,
    PC_REINFORCED = 4,
    // Counted among the faces by CountLayerKinds, so an adhesive layer does not turn a solid
    // laminate into a sandwich.
    PC_ADHESIVE = 5,
    PC_METAL_CORE = 6,
};

// Mechanical classes whose in-plane behaviour does not depend on the angle.
constexpr int MC_ISOTROPIC = 1;
constexpr int MC_P12 = 2;

// The kind texts in the order they are appended.
struct KindText {
    // One bit of the mask that CountLayerKinds returns.
    int flag;
    int text;
};
// The order of this table, not that of the layers in the stack, decides the order of the texts, so
// the same mix of kinds gives the same text for any stacking.
constexpr KindText KindTexts[] = {
    {LK_REINFORCED, TXI_LAM_TYPE_REINFORCED},         {LK_HOMOGENEOUS, TXI_LAM_TYPE_HOMOGENEOUS},
    {LK_HONEYCOMB_CORE, TXI_LAM_TYPE_HONEYCORE},     {LK_HOMOGENEOUS_CORE, TXI_LAM_TYPE_HOMOCORE},
    {LK_ADHESIVE, TXI_LAM_TYPE_ADHESIVE},             {LK_METAL_CORE, TXI_LAM_TYPE_METALCORE},
};

// Takes the real layers from the children of the current laminate in list order and skips children
// of other types. The handles are a snapshot: a rebuild of the layers can free them, so collect
// them again afterwards.
std::vector<Handle> StackLayers()
{
    std::vector<Handle> layers;
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    return layers;
}

// Lets the symmetry tests treat a null array as an empty lay-up.
int Count(const Array* array)
{
    return array != nullptr ? array->count : 0;
}

} // namespace

// The result has n entries whatever the stack holds: for n = 5 and three layers the last two stay
// PC_NONE, and a negative n gives an empty array. Callers can thus index up to n without looking
// at the stack.
std::vector<int> GetLayerKindArray(int n)
{
    std::vector<Handle> layers = StackLayers();
    std::vector<int> kinds(n > 0 ? n : 0, PC_NONE);
    for (int i = 0; i < n && i < static_cast<int>(layers.size()); ++i) {
        Handle ply = GetItemPtrVar(VRY_LhPly, layers[i]);
        kinds[i] = ply != nullptr ? GetItemIntVar(ply, VRP_Physical) : PC_NONE;
    }
    return kinds;
}

// The rebuild has to come first, because the kinds are read from the stack layers and would
// otherwise describe the lay-up before the last edit.
std::vector<int> GetLayerKindArrayRebuilt(int n)
{
    RebuildLaminateLayers(0, 0);
    return GetLayerKindArray(n);
}

// Homogeneous, reinforced and adhesive layers all count as faces. Kinds 4, 4, 2, 4, 4 give four
// faces, one honeycomb core and the flags LK_REINFORCED and LK_HONEYCOMB_CORE.
int CountLayerKinds(int* faces, int* homogeneousCores, int* honeycombCores, int* metalCore,
                    const int* kinds, int n)
{
    *faces = *homogeneousCores = *honeycombCores = *metalCore = 0;
    int flags = 0;
    for (int i = 0; i < n; ++i) {
        switch (kinds[i]) {
        case PC_HOMOGENEOUS_CORE:
            ++*homogeneousCores;
            flags |= LK_HOMOGENEOUS_CORE;
            break;
        case PC_HONEYCOMB_CORE:
            ++*honeycombCores;
            flags |= LK_HONEYCOMB_CORE;
            break;
        case PC_HOMOGENEOUS:
            ++*faces;
            flags |= LK_HOMOGENEOUS;
            break;
        case PC_REINFORCED:
            ++*faces;
            flags |= LK_REINFORCED;
            break;
        case PC_ADHESIVE:
            ++*faces;
            flags |= LK_ADHESIVE;
            break;
        // A metal core overrides the rest: the scan stops, the faces go back to 0 and the flags
        // gathered so far are dropped. The two core counts keep what was found before this layer,
        // so they mean little once *metalCore is set.
        case PC_METAL_CORE:
            *metalCore = 1;
            *faces = 0;
            return LK_METAL_CORE;
        default:
            break;
        }
    }
    return flags;
}

// The counts must come from CountLayerKinds over the same kinds, and these from the current
// laminate, because the last test goes back to its stack for plies and angles.
const char* GetLaminateTypeText(int homogeneousCores, const int* kinds, int honeycombCores,
                                int metalCore, int n)
{
    // Has to be tested first, since the count stops at a metal core and leaves the other counts
    // incomplete.
    if (metalCore > 0)
        return GetTxiText(TXI_LAM_TYPE_SANDWICH);
    if (homogeneousCores > 0 && honeycombCores > 0)
        return GetTxiText(TXI_LAM_TYPE_MIXED);
    if (homogeneousCores == 0 && honeycombCores == 0)
        return GetTxiText(TXI_LAM_TYPE_SOLID);
    // From here on exactly one of the two core counts is above zero.
    int coreClass = homogeneousCores > 0 ? PC_HOMOGENEOUS_CORE : PC_HONEYCOMB_CORE;
    int cores = homogeneousCores > 0 ? homogeneousCores : honeycombCores;
    // A core on an outer surface has no face to cover it, so this is no sandwich.
    if (n > 0 && (kinds[0] == coreClass || kinds[n - 1] == coreClass))
        return GetTxiText(TXI_LAM_TYPE_MIXED);
    if (cores == 1)
        return GetTxiText(TXI_LAM_TYPE_SANDWICH);
    int k = 0;
    while (k < n && kinds[k] != PC_HOMOGENEOUS_CORE && kinds[k] != PC_HONEYCOMB_CORE)
        ++k;
    // Reached only when the counts do not belong to these kinds.
    if (k == n)
        return "";
    // At least two cores are left here, so the layer after the first one must be a core too. For
    // kinds 4, 1, 4, 1, 4 the first core is at k = 1 and a face follows, which gives mixed.
    if (k + 1 >= n || kinds[k + 1] != coreClass)
        return GetTxiText(TXI_LAM_TYPE_MIXED);
    // One block of one core ply; a directional core also of one angle.
    std::vector<Handle> layers = StackLayers();
    // The kinds may have been padded beyond the real stack, so the block is checked against the
    // layers before they are indexed.
    if (k + cores > static_cast<int>(layers.size()))
        return GetTxiText(TXI_LAM_TYPE_MIXED);
    Handle corePly = GetItemPtrVar(VRY_LhPly, layers[k]);
    double angle = GetItemDoubleVar(VRY_Ltheta, layers[k]);
    int mechanical = GetItemIntVar(corePly, VRP_Mechanical);
    bool compareAngle = mechanical != MC_ISOTROPIC && mechanical != MC_P12;
    // Comparing as many layers as there are cores also proves that they are adjacent. For kinds 4,
    // 1, 1, 4, 1, 4 the block covers layers 1 to 3, and layer 3 is a face with another ply, so the
    // result is mixed.
    for (int j = k + 1; j < k + cores; ++j)
        if (GetItemPtrVar(VRY_LhPly, layers[j]) != corePly ||
            (compareAngle && GetItemDoubleVar(VRY_Ltheta, layers[j]) != angle))
            return GetTxiText(TXI_LAM_TYPE_MIXED);
    return GetTxiText(TXI_LAM_TYPE_SANDWICH);
}

// Each kind text is preceded by a semicolon, so a null or empty type text gives a result that
// begins with one.
std::string AppendLayerKindTexts(const char* typeText, int flags)
{
    std::string text = typeText != nullptr ? typeText : "";
    for (const KindText& kind : KindTexts)
        if (flags & kind.flag)
            text.append(";").append(GetTxiText(kind.text));
    return text;
}

std::string GetCurrentLaminateTypeText()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return "";
    // Brings the stack up to date before VRL_n and the kinds are read, so that both describe the
    // same layers. Calling this for its text therefore alters the laminate.
    RebuildLaminateLayers(0, 0);
    int n = GetItemIntVar(laminate, VRL_n);
    if (n <= 0)
        return "";
    std::vector<int> kinds = GetLayerKindArray(n);
    int faces = 0;
    int homogeneousCores = 0;
    int honeycombCores = 0;
    int metalCore = 0;
    int flags = CountLayerKinds(&faces, &homogeneousCores, &honeycombCores, &metalCore, kinds.data(), n);
    return AppendLayerKindTexts(
        GetLaminateTypeText(homogeneousCores, kinds.data(), honeycombCores, metalCore, n), flags);
}

// The text is left in VRL_LaminateClass of the laminate; the return value is null on each path and
// carries nothing.
void* GetLaminateClassText(Handle* laminateCell)
{
    // Shared by all laminates: while one refresh runs, a call that comes back here through the
    // variable accesses or the rebuild returns at once instead of recursing.
    static bool refreshing = false;
    Handle laminate = laminateCell != nullptr ? *laminateCell : nullptr;
    if (refreshing || laminate == nullptr || laminate->type != IT_LAMINATE || CurrentCase == nullptr ||
        laminate->parent != CurrentCase)
        return nullptr;
    // Only a laminate with its stack built: a read never builds one, which
    // would change the laminate's thickness and mass on the way.
    bool hasStack = false;
    for (Handle child = FirstChild(laminate); child != nullptr && !hasStack; child = child->next)
        hasStack = child->type == IT_LAYER;
    if (!hasStack)
        return nullptr;
    refreshing = true;
    auto store = [laminate] {
        const std::string text = GetCurrentLaminateTypeText();
        const char* stored = GetItemStringVar(VRL_LaminateClass, laminate);
        // Written only when the text has changed, so a refresh without effect leaves the stored
        // value alone.
        if (stored == nullptr || stored == NullText || text != stored)
            SetItemStringVar(VRL_LaminateClass, laminate, text.c_str());
    };
    if (GetCurrentItem(IT_LAMINATE) == laminate) {
        store();
    } else {
        // The case's current items, each with its serial, so that one the
        // rebuild freed is not made current again.
        const int count = GetItemTblCount(VRC_CurrentItemList, CurrentCase);
        std::vector<std::pair<Handle, uint64_t>> current(static_cast<size_t>(count));
        for (int type = 0; type < count; ++type) {
            Handle item = GetItemHandleTblVar(VRC_CurrentItemList, CurrentCase, type);
            current[static_cast<size_t>(type)] = {item, GetItemSerial(item)};
        }
        // The type text is worked out for the current laminate, so this one is made current for
        // the time of the call.
        SetCurrentItem(laminate);
        store();
        // The table entries are put back one by one, and an item that no longer lives under its
        // old serial becomes null.
        for (int type = 0; type < count; ++type) {
            const auto& [item, serial] = current[static_cast<size_t>(type)];
            SetItemHandleTblVar(VRC_CurrentItemList, type, CurrentCase,
                                item != nullptr && IsLiveItem(item, serial) != 0 ? item : nullptr);
        }
    }
    // A return added between setting and clearing this would switch off the refresh for the rest
    // of the run.
    refreshing = false;
    return nullptr;
}

// Compares each layer with its mirror image and clears the bits that fail: 1 for pairs of 0 and 90
// only, 2 for opposite angles, 4 for pairs that are either at right angles or opposite. Layers 0,
// 90 give 5, layers 45, -45 give 6 and layers 30, 60 give 4. Any pair that differs in ply or
// thickness gives 0. The middle layer of an odd lay-up is not looked at, and an empty lay-up keeps
// 7.
int ClassifyLayupSymmetry(const Array* angles, const Array* plies, const Array* thicknesses)
{
    int n = Count(angles);
    // An odd number of layers leaves a middle one without a partner, which rules out bit 1 from
    // the start.
    int flags = n % 2 == 0 ? 7 : 6;
    for (int i = 0; i < n / 2; ++i) {
        int j = n - 1 - i;
        if (GetHandleArrayElem(plies, i) != GetHandleArrayElem(plies, j) ||
            GetDoubleArrayElem(thicknesses, i) != GetDoubleArrayElem(thicknesses, j))
            return 0;
        double a = GetDoubleArrayElem(angles, i);
        double b = GetDoubleArrayElem(angles, j);
        // For a = 30 this holds with b = 60 or b = 120. A negative a can never pass, as the right
        // side is not negative.
        bool orthogonal = a == std::fabs(b - 90.0);
        bool opposite = a == -b;
        if (!((a == 0.0 || a == 90.0) && orthogonal))
            flags &= ~1;
        if (!opposite)
            flags &= ~2;
        if (!orthogonal && !opposite)
            flags &= ~4;
    }
    return flags;
}

// The angles are compared exactly and by sign, so -90 does not count as 90. An empty lay-up
// passes.
int IsCrossPlyLayup(const Array* angles)
{
    for (int i = 0; i < Count(angles); ++i) {
        double angle = GetDoubleArrayElem(angles, i);
        if (angle != 0.0 && angle != 90.0)
            return 0;
    }
    return 1;
}

// With five layers the pairs 0-4 and 1-3 are compared and layer 2 is free. Angles and thicknesses
// must be exactly equal, without a tolerance, and an empty lay-up is symmetric.
int IsSymmetricLayup(const Array* angles, const Array* plies, const Array* thicknesses)
{
    int n = Count(angles);
    for (int i = 0; i < n / 2; ++i) {
        int j = n - 1 - i;
        if (GetDoubleArrayElem(angles, i) != GetDoubleArrayElem(angles, j) ||
            GetHandleArrayElem(plies, i) != GetHandleArrayElem(plies, j) ||
            GetDoubleArrayElem(thicknesses, i) != GetDoubleArrayElem(thicknesses, j))
            return 0;
    }
    return 1;
}
