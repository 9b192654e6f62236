// Evaluation objects for a through-thickness environment: a laminate copy
// whose layers carry the ply data of their own depth, the computation on it
// and the move of its results back under the laminate.
#include "analysis/analysis.h"

#include "editors/editors.h"
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <vector>

namespace {

// The kind that ends a phase table.
constexpr int END_OF_PHASES = 12;

template <typename Phase>
struct PhaseRow {
    int kind;
    Phase phase;
};

constexpr PhaseRow<AnalysisObjectPhase> BuildPhases[] = {
    {AO_LAMINATE_PROPERTIES, BuildEnvironmentCopy},
    {AO_LAMINATE_STRAINS, BuildEnvironmentCopy},
    {AO_LAMINATE_MARGINS, BuildEnvironmentCopy},
    {AO_LAYER_STRAINS, BuildLayerEnvironmentCopy},
    {END_OF_PHASES, nullptr},
};

constexpr PhaseRow<AnalysisComputePhase> ComputePhases[] = {
    {AO_LAMINATE_PROPERTIES, ComputeLaminateProperties},
    {AO_LAMINATE_STRAINS, [] { ComputeLaminateStrains(); }},
    {AO_LAMINATE_MARGINS, ApplyFailureSettings},
    {AO_LAYER_STRAINS, [] { LamLoadCalcAtLamAngle(); }},
    {END_OF_PHASES, nullptr},
};

constexpr PhaseRow<AnalysisObjectPhase> MoveBackPhases[] = {
    {AO_LAMINATE_PROPERTIES, MoveBackLaminateResults},
    {AO_LAMINATE_STRAINS, MoveBackLoadResults},
    {AO_LAMINATE_MARGINS, MoveBackLoadResults},
    {AO_LAYER_STRAINS, MoveBackLayerResults},
    {END_OF_PHASES, nullptr},
};

template <typename Phase>
Phase PhaseOfKind(const PhaseRow<Phase>* table, int kind)
{
    for (const PhaseRow<Phase>* row = table; row->kind != END_OF_PHASES; ++row)
        if (row->kind == kind)
            return row->phase;
    return nullptr;
}

// The result types that the phase-3 functions move, each list ended by -1.
constexpr int LaminateResultTypes[] = {IT_LAMRES, -1};
constexpr int LoadResultTypes[] = {IT_LAMRES, IT_LAMLRSP, -1};
constexpr int LayerResultTypes[] = {IT_LAYRES, -1};

// The types whose current items are noted before the move and made current
// again afterwards.
constexpr int SavedCurrentTypes[] = {IT_LAMRES, IT_LAMLRSP, IT_LAMLRSXX, IT_LAMRESRF};

Handle CurrentOf(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

std::vector<Handle> StackLayers(Handle laminate)
{
    std::vector<Handle> layers;
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    return layers;
}

// 1 when the item is the root or lies anywhere below it. Compares handles
// only, so an item that has been freed meanwhile is never touched.
bool SubtreeHolds(Handle root, Handle item)
{
    if (root == item)
        return true;
    for (Handle child = FirstChild(root); child != nullptr; child = child->next)
        if (SubtreeHolds(child, item))
            return true;
    return false;
}

// The value halfway between two profile values; undefined when either is.
double Midpoint(double a, double b)
{
    return a == DBL_MAX || b == DBL_MAX ? DBL_MAX : 0.5 * (a + b);
}

// What the item-changed handler of a ply does: the ply copy loses the angle
// results and evaluations it was copied with, and the laminate copy the
// results computed with the ply's nominal data. Unlike MarkItemChanged, the
// case is not marked modified by a read.
void DropPlyResults(Handle ply)
{
    if (ply == nullptr)
        return;
    DeleteChildItems(ply, IT_PLYRES);
    DeleteChildItems(ply, IT_PLYEVAL);
    LamDropResultsUsingPly(ply);
}

// The metal-sandwich results of a laminate are children of the case keyed by
// the laminate's handle (VRMS_hLam), so they cannot be moved like the other
// results. They go with the load responses: when those are moved back, the
// source's are replaced by the copy's, which are keyed to the source; else the
// copy's are deleted, so that none is left keyed by a deleted laminate.
void MoveBackMetalSandwichResults(Handle source, Handle copy, bool withLoadResponses)
{
    std::vector<Handle> doomed;
    std::vector<Handle> moved;
    for (Handle item = copy->parent != nullptr ? FirstChild(copy->parent) : nullptr; item != nullptr; item = item->next) {
        if (item->type != IT_MSWRES)
            continue;
        Handle owner = GetItemPtrVar(VRMS_hLam, item);
        if (owner == copy)
            (withLoadResponses ? moved : doomed).push_back(item);
        else if (owner == source && withLoadResponses)
            doomed.push_back(item);
    }
    for (Handle item : doomed)
        DeleteStoreItem(item);
    for (Handle item : moved)
        SetItemHandleVar(VRMS_hLam, item, source);
}

// Gives every layer's ply of the current laminate copy the ply environment at
// the mean temperature and moisture of the layer's two faces.
void AssignLayerEnvironments(Handle copy)
{
    TreeNode* profiles = LamBuildTempProfile(copy);
    if (profiles == nullptr)
        return;
    int layerCount = LamBuildMoistProfile(profiles);
    const double* temperature = LayerProfileValues(profiles, PROFILE_TEMPERATURE);
    const double* moisture = LayerProfileValues(profiles, PROFILE_MOISTURE);
    std::vector<Handle> layers = StackLayers(copy);
    const char* strengthSet = GetItemStringVar(VRC_StrengthSetName, CurrentCase);
    for (int i = 0; temperature != nullptr && moisture != nullptr && i < layerCount &&
                    i < static_cast<int>(layers.size());
         ++i) {
        Handle ply = GetItemPtrVar(VRY_LhPly, layers[i]);
        DropPlyResults(ply);
        FindOrCreatePlyEnvironment(ply, strengthSet, Midpoint(temperature[i], temperature[i + 1]),
                                   Midpoint(moisture[i], moisture[i + 1]));
    }
    FreeLayerProfileTree(profiles);
}

// Phase 1 with room for count entries in the lists.
void BuildCopy(AnalysisObject* object, int count)
{
    object->count = count;
    object->sources = CreateArray(count, SK_HND_TBL);
    object->copies = CreateArray(count, SK_HND_TBL);
    Handle laminate = CurrentOf(IT_LAMINATE);
    if (laminate == nullptr || object->sources == nullptr || object->copies == nullptr)
        return;
    RebuildLaminateLayers(0, 0);
    Handle copy = CreateDegradedVirtualLaminate(laminate);
    object->types[0] = IT_LAMINATE;
    SetHandleArrayElem(0, object->sources, laminate);
    SetHandleArrayElem(0, object->copies, copy);
    if (copy == nullptr)
        return;
    AssignLayerEnvironments(copy);
    SetCurrentItem(copy);
}

Handle Entry(const Array* list, int position)
{
    return list != nullptr && position < list->count ? GetHandleArrayElem(list, position) : nullptr;
}

} // namespace

void InitAnalysisObject(AnalysisObject* object)
{
    object->count = 0;
    object->types[0] = object->types[1] = 0;
    object->phase1 = PhaseOfKind(BuildPhases, object->kind);
    object->phase2 = PhaseOfKind(ComputePhases, object->kind);
    object->phase3 = PhaseOfKind(MoveBackPhases, object->kind);
    object->sources = nullptr;
    object->copies = nullptr;
}

void BuildEnvironmentCopy(AnalysisObject* object)
{
    BuildCopy(object, 1);
}

void BuildLayerEnvironmentCopy(AnalysisObject* object)
{
    Handle layer = CurrentOf(IT_LAYER);
    int index = layer != nullptr ? GetItemIntVar(layer, VRY_Index) : -1;
    BuildCopy(object, 2);
    Handle copy = Entry(object->copies, 0);
    if (copy == nullptr)
        return;
    Handle copyLayer = nullptr;
    std::vector<Handle> layers = StackLayers(copy);
    if (index >= 0 && index < static_cast<int>(layers.size()))
        copyLayer = layers[index];
    object->types[1] = IT_LAYER;
    SetHandleArrayElem(1, object->sources, layer);
    SetHandleArrayElem(1, object->copies, copyLayer);
    if (copyLayer != nullptr)
        SetCurrentItem(copyLayer);
}

void MoveBackResults(Handle source, Handle copy, const int* laminateTypes, const int* layerTypes)
{
    if (source == nullptr || copy == nullptr)
        return;
    std::vector<Handle> noted;
    for (int type : SavedCurrentTypes)
        noted.push_back(CurrentOf(type));

    for (const int* type = laminateTypes; *type != -1; ++type)
        DeleteChildItems(source, *type);
    MoveChildItems(source, copy, laminateTypes);

    std::vector<Handle> sourceLayers = StackLayers(source);
    std::vector<Handle> copyLayers = StackLayers(copy);
    int layerCount = GetItemIntVar(copy, VRL_n);
    for (int i = 0; i < layerCount && i < static_cast<int>(sourceLayers.size()) &&
                    i < static_cast<int>(copyLayers.size());
         ++i) {
        for (const int* type = layerTypes; *type != -1; ++type)
            DeleteChildItems(sourceLayers[i], *type);
        MoveChildItems(sourceLayers[i], copyLayers[i], layerTypes);
    }

    bool withLoadResponses = false;
    for (const int* type = laminateTypes; *type != -1; ++type)
        withLoadResponses = withLoadResponses || *type == IT_LAMLRSP;
    MoveBackMetalSandwichResults(source, copy, withLoadResponses);

    LamDeleteWithPlies(copy);
    SetCurrentItem(source);
    for (Handle item : noted)
        if (item != nullptr && SubtreeHolds(source, item))
            SetCurrentItem(item);
}

void MoveBackLaminateResults(AnalysisObject* object)
{
    MoveBackResults(Entry(object->sources, 0), Entry(object->copies, 0), LaminateResultTypes, LayerResultTypes);
}

void MoveBackLoadResults(AnalysisObject* object)
{
    MoveBackResults(Entry(object->sources, 0), Entry(object->copies, 0), LoadResultTypes, LayerResultTypes);
}

void MoveBackLayerResults(AnalysisObject* object)
{
    MoveBackLoadResults(object);
    SetCurrentItem(Entry(object->sources, 1));
}

void FreeAnalysisObject(AnalysisObject* object)
{
    DeleteArray(&object->sources);
    DeleteArray(&object->copies);
}

int RunAnalysisObject(int kind)
{
    AnalysisObject object{};
    object.kind = kind;
    InitAnalysisObject(&object);
    if (object.phase1 != nullptr)
        object.phase1(&object);
    int ran = 0;
    if (Entry(object.copies, 0) != nullptr) {
        if (object.phase2 != nullptr)
            object.phase2();
        if (object.phase3 != nullptr)
            object.phase3(&object);
        ran = 1;
    }
    FreeAnalysisObject(&object);
    return ran;
}
