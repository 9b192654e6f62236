// The sample objects of a probabilistic run: the copies of the analysed
// laminate, its plies and loading that every sample writes into, the clearing
// of their cached results, their evaluation per sample and their removal.
#include "failure/failure.h"
#include "failure/prob_internal.h"

#include "analysis/analysis.h"
#include "laminate/laminate.h"

#include <string>
#include <vector>

namespace {

constexpr const char* SampleLaminateName = "__pro_lam_";
constexpr const char* SampleLoadingName = "__pro_load__";

// The position of the ply in the laminate's VRL_PlyRefList, -1 when absent.
int PlyRefIndex(Handle laminate, Handle ply)
{
    int entries = GetItemTblCount(VRL_PlyRefList, laminate);
    for (int j = 0; j < entries; ++j)
        if (ply != nullptr && GetItemHandleTblVar(VRL_PlyRefList, laminate, j) == ply)
            return j;
    return -1;
}

// True when the item has children, created or pending.
bool HasChildren(Handle item)
{
    return FirstCreatedChild(item) != nullptr || (item->flags & ITEM_CHILDREN_PENDING) != 0;
}

// Deletes the items of the type among the item's children and below them: a
// child of the type goes, other children are searched.
void DeleteResultsBelow(Handle item, int type)
{
    if (item == nullptr)
        return;
    Handle child = FirstChild(item);
    while (child != nullptr) {
        Handle next = child->next;
        if (child->type == type)
            DeleteStoreItem(child);
        else if (HasChildren(child))
            DeleteChildItems(child, type);
        child = next;
    }
}

// DeleteResultsBelow(laminate, IT_LAMRES) and, when `layerCount` is above 0,
// DeleteResultsBelow(layer, IT_LAYRES) for the first layerCount stack layers,
// in one walk over the laminate's children. A layer result goes whole
// without being searched for laminate results first, as the separate walks
// would leave nothing of it either. With `responses`, the walk also does
// DeleteResultsBelow(laminate, IT_LAMLRSP): an item that either search would
// delete goes whole, and the others are searched for both.
template <bool responses>
void DeleteLaminateAndLayerResults(Handle laminate, int layerCount)
{
    auto isResponse = [](Handle item) { return responses && item->type == IT_LAMLRSP; };
    int layers = 0;
    Handle child = FirstChild(laminate);
    while (child != nullptr) {
        Handle next = child->next;
        if (child->type == IT_LAMRES || isResponse(child)) {
            DeleteStoreItem(child);
        } else if (child->type == IT_LAYER && layers < layerCount) {
            ++layers;
            Handle result = FirstChild(child);
            while (result != nullptr) {
                Handle after = result->next;
                if (result->type == IT_LAMRES || result->type == IT_LAYRES || isResponse(result)) {
                    DeleteStoreItem(result);
                } else if (HasChildren(result)) {
                    DeleteChildItems(result, IT_LAMRES);
                    DeleteChildItems(result, IT_LAYRES);
                    if (responses && HasChildren(result))
                        DeleteChildItems(result, IT_LAMLRSP);
                }
                result = after;
            }
        } else if (HasChildren(child)) {
            DeleteChildItems(child, IT_LAMRES);
            if (responses && HasChildren(child))
                DeleteChildItems(child, IT_LAMLRSP);
        }
        child = next;
    }
}

// The current item of the type, null without a current case.
Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The part LamFindLoadResponsePart finds of the load type, looked for among
// the response's created children first, which come before its pending
// ones: the pending children are created only when none of those is of the
// load type.
Handle CreatedResponsePart(Handle response, int loadType)
{
    for (Handle child = FirstCreatedChild(response); child != nullptr; child = child->next)
        if (child->type == IT_LAMLRSXX && GetItemIntVar(child, VRL_loadtype) == loadType)
            return child;
    return (response->flags & ITEM_CHILDREN_PENDING) != 0 ? LamFindLoadResponsePart(response, loadType) : nullptr;
}

// ProbEvalLoadResults with the failure result's variables vars read into
// values instead of the result being looked up, when that needs none of the
// load response's pending results to be created: true then, with *failure
// null. The current items end as ProbEvalLoadResults leaves them: the
// laminate's failure results are computed without selecting one (the
// laminate is made current right after, which clears that selection), and
// the load response is made current as the look-ups make it.
bool EvalLoadValues(Handle laminate, Handle loading, const std::vector<int>& vars, std::vector<double>* values,
                    Handle* part, Handle* failure)
{
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    if (CurrentOrNull(IT_LAMINATE) == nullptr || IsEnvironmentDistributed() != 0) {
        ProbEvalLoadResults(laminate, loading, part, failure);
        return false;
    }
    ApplyFailureSettingsBeforeLaminate();
    SetCurrentItem(laminate);
    Handle response = LamFindLoadResponse(loading, 0.0);
    if (response == nullptr) {
        *part = *failure = nullptr;
        return false;
    }
    SetCurrentItem(response);
    *part = CreatedResponsePart(response, LLR_RES_ACT);
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    values->resize(vars.size());
    if (LamResRFValuesWithoutCreating(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, FR_FPF,
                                      vars.data(), static_cast<int>(vars.size()), values->data())) {
        *failure = nullptr;
        return true;
    }
    *failure = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, FR_FPF);
    return false;
}

}  // namespace

Handle ProbNthChildOfType(Handle item, int type, int n)
{
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type && n-- == 0)
            return child;
    return nullptr;
}

void ProbEvalLoadResults(Handle laminate, Handle loading, Handle* part, Handle* failure)
{
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    EvalLaminateMargins();
    SetCurrentItem(laminate);
    Handle response = LamFindLoadResponse(loading, 0.0);
    *part = response != nullptr ? LamFindLoadResponsePart(response, LLR_RES_ACT) : nullptr;
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    *failure = response != nullptr ? LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                                  keys.fNADH, FR_FPF)
                                   : nullptr;
}

Handle ProbLamCreatePlies(Handle laminate)
{
    if (laminate == nullptr || CurrentCase == nullptr)
        return nullptr;
    Handle rememberedLaminate = CurrentOrNull(IT_LAMINATE);
    Handle rememberedPly = CurrentOrNull(IT_PLY);
    Handle copy = CopyItem(laminate);
    if (copy == nullptr)
        return nullptr;
    SetItemStringVar(VRL_Name, copy, SampleLaminateName);
    AppendChildItem(CurrentCase, copy);

    int plyCount = GetItemTblCount(VRL_PlyRefList, laminate);
    std::vector<Handle> plyCopies(static_cast<size_t>(plyCount), nullptr);
    for (int j = 0; j < plyCount; ++j) {
        Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, j);
        Handle plyCopy = CopyItem(ply);
        if (plyCopy == nullptr)
            continue;
        AppendChildItem(CurrentCase, plyCopy);
        std::string name = std::string(SampleLaminateName) + "ply" + std::to_string(j);
        SetItemStringVar(VRP_Name, plyCopy, name.c_str());
        SetItemHandleTblVar(VRL_PlyRefList, j, copy, plyCopy);
        SetItemStrTblVar(VRL_PlyNameList, copy, j, name.c_str());
        CopyFlaggedStressItems(ply, plyCopy);
        plyCopies[static_cast<size_t>(j)] = plyCopy;
    }

    for (int n = 0;; ++n) {
        Handle layer = ProbNthChildOfType(laminate, IT_LAYER, n);
        Handle layerCopy = ProbNthChildOfType(copy, IT_LAYER, n);
        if (layer == nullptr || layerCopy == nullptr)
            break;
        int j = PlyRefIndex(laminate, GetItemPtrVar(VRY_LhPly, layer));
        if (j < 0 || plyCopies[static_cast<size_t>(j)] == nullptr)
            continue;
        SetItemHandleVar(VRY_LhPly, layerCopy, plyCopies[static_cast<size_t>(j)]);
        SetItemStringVar(VRY_LPly, layerCopy, GetItemStringVar(VRP_Name, plyCopies[static_cast<size_t>(j)]));
    }
    for (int n = 0;; ++n) {
        Handle formal = ProbNthChildOfType(laminate, IT_FLAYER, n);
        Handle formalCopy = ProbNthChildOfType(copy, IT_FLAYER, n);
        if (formal == nullptr || formalCopy == nullptr)
            break;
        if (GetItemIntVar(formal, VRY_FModifier) != MOD_REAL_LAYER)
            continue;
        int j = PlyRefIndex(laminate, GetItemPtrVar(VRY_FhPly, formal));
        if (j < 0 || plyCopies[static_cast<size_t>(j)] == nullptr)
            continue;
        SetItemStringVar(VRY_FPly, formalCopy, GetItemStringVar(VRP_Name, plyCopies[static_cast<size_t>(j)]));
        SetItemHandleVar(VRY_FhPly, formalCopy, plyCopies[static_cast<size_t>(j)]);
    }

    SetCurrentItem(copy);
    RebuildLaminateLayers(1, 0);
    LamClassify(copy);
    if (rememberedLaminate != nullptr)
        SetCurrentItem(rememberedLaminate);
    if (rememberedPly != nullptr)
        SetCurrentItem(rememberedPly);
    return copy;
}

void ProbSetPlyClasses(Handle laminate)
{
    if (laminate == nullptr)
        return;
    int entries = GetItemTblCount(VRL_PlyRefList, laminate);
    for (int j = 0; j < entries; ++j) {
        Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, j);
        int code = -1;
        if (ply == nullptr || MatClassifyConstants(ply, &code, nullptr) < 0)
            continue;
        MatCompleteByClass(ply, code);
        int mechanical = code <= 4 ? 1 : code <= 18 ? 2 : code <= 27 ? 3 : 4;
        if (GetItemIntVar(ply, VRP_Mechanical) != mechanical)
            SetItemIntVar(VRP_Mechanical, mechanical, ply);
    }
}

namespace {

// ProbClearSampleResults; with `responses`, the laminate's load responses
// go in the same walk as its results.
void ClearSampleResults(Handle laminate, int setBits, int kind, bool responses)
{
    if (laminate == nullptr)
        return;
    // The layer results go with the laminate results; the plies' results,
    // which lie outside the laminate, after them.
    const bool layers = (setBits & 1) != 0 || kind == 1 || kind == 2;
    const int layerCount = layers ? GetItemIntVar(laminate, VRL_n) : 0;
    if (responses)
        DeleteLaminateAndLayerResults<true>(laminate, layerCount);
    else
        DeleteLaminateAndLayerResults<false>(laminate, layerCount);
    // The ply list is read once: deleting ply results leaves it as it is.
    const auto* plies = static_cast<const Array*>(GetItemVarPtrToRead(VRL_PlyRefList, laminate));
    const int entries = plies != nullptr && plies->data != nullptr ? plies->count : 0;
    for (int j = 0; j < entries; ++j)
        DeleteResultsBelow(static_cast<Handle const*>(plies->data)[j], IT_PLYRES);
    if (!layers)
        return;
    // Drawn layer angles would pile up rotation terms sample after sample;
    // fixed ones keep theirs, which are the same for every sample.
    if ((setBits & 1) != 0)
        FreeRotationNodes();
}

} // namespace

void ProbClearSampleResults(Handle laminate, int setBits, int kind)
{
    ClearSampleResults(laminate, setBits, kind, false);
}

void ProbClearLoadSampleResults(Handle laminate, int setBits)
{
    ClearSampleResults(laminate, setBits, 1, true);
}

int ProbPrepareLoading(ProbAnalysisContext* context)
{
    Handle current = CurrentOrNull(IT_LOADING);
    const char* currentName = current != nullptr ? GetItemStringVar(VRD_Name, current) : nullptr;
    context->names[PN_LOADING] = currentName != nullptr ? currentName : "";
    Handle loading = current != nullptr ? FindItemByName(context->names[PN_LOADING].c_str(), VRD_Name, IT_LOADING)
                                        : nullptr;
    Handle copy = loading != nullptr ? CopyItem(loading) : nullptr;
    if (copy == nullptr)
        return 0;
    SetItemStringVar(VRD_Name, copy, SampleLoadingName);
    SetCurrentItem(copy);
    context->names[PN_SAMPLE_LOADING] = SampleLoadingName;
    context->runObjects[PO_SAMPLE_LOADING] = copy;
    // The samples read only the first-ply-failure results of the sample
    // laminate's load responses.
    LamLoadCalcFailureItemsOnly(context->runObjects[PO_SAMPLE_LAMINATE]);
    if (ProbLoadVarSets(context) < 0)
        return 0;
    if (!ProbOpenSampleFile(context, 2) || !ProbOpenSampleFile(context, 3))
        return 0;
    return ProbLoadResultLists(context);
}

namespace {

// The sample laminate's load response after its earlier results are
// deleted (here, unless `responsesCleared` says that they went with the
// sample's other results): evaluate(laminate, loading, &part, &failure)
// computes it and returns true when it read the failure values without
// looking up the failure result. 1 with the part and the failure result
// (null when read) kept in the run objects, else 0.
template <class Evaluate>
int SampleLoad(ProbAnalysisContext* context, Evaluate evaluate, bool responsesCleared)
{
    Handle laminate = context->runObjects[PO_SAMPLE_LAMINATE];
    Handle loading = context->runObjects[PO_SAMPLE_LOADING];
    if (laminate == nullptr || loading == nullptr)
        return 0;
    if (!responsesCleared)
        DeleteResultsBelow(laminate, IT_LAMLRSP);
    Handle part = nullptr, failure = nullptr;
    bool read = evaluate(laminate, loading, &part, &failure);
    if (part == nullptr || (failure == nullptr && !read))
        return 0;
    context->runObjects[PO_LOAD_RESPONSE_PART] = part;
    context->runObjects[PO_FAILURE_RESULT] = failure;
    return 1;
}

} // namespace

int ProbSampleLoadResponse(ProbAnalysisContext* context)
{
    return ProbSampleLoadResponse(context, false);
}

int ProbSampleLoadResponse(ProbAnalysisContext* context, bool responsesCleared)
{
    return SampleLoad(
        context,
        [](Handle laminate, Handle loading, Handle* part, Handle* failure) {
            ProbEvalLoadResults(laminate, loading, part, failure);
            return false;
        },
        responsesCleared);
}

int ProbSampleLoadValues(ProbAnalysisContext* context, const std::vector<int>& vars, std::vector<double>* values,
                         bool responsesCleared)
{
    return SampleLoad(
        context,
        [&](Handle laminate, Handle loading, Handle* part, Handle* failure) {
            return EvalLoadValues(laminate, loading, vars, values, part, failure);
        },
        responsesCleared);
}

void ProbFindSampleFailureResult(ProbAnalysisContext* context)
{
    Handle part = context->runObjects[PO_LOAD_RESPONSE_PART];
    if (context->runObjects[PO_FAILURE_RESULT] != nullptr || part == nullptr)
        return;
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    context->runObjects[PO_FAILURE_RESULT] = LamFindResRF(part->parent, keys.fN, keys.fNUD, keys.fNH, keys.fNC,
                                                          keys.fNCH, keys.fNADH, FR_FPF);
}

int ProbSampleAllowables(ProbAnalysisContext* context)
{
    Handle laminate = context->runObjects[PO_SAMPLE_LAMINATE];
    context->runObjects[PO_STRENGTH] = nullptr;
    if (laminate == nullptr || CurrentCase == nullptr)
        return 0;
    DeleteResultsBelow(laminate, IT_STRENGTH);
    Handle scratch = CopyItem(laminate);
    if (scratch == nullptr)
        return 0;
    AppendChildItem(CurrentCase, scratch);
    SetCurrentItem(scratch);
    LamCalcStrengthAllowables();
    Handle computed = ProbNthChildOfType(scratch, IT_STRENGTH, 0);
    Handle kept = computed != nullptr ? CopyItem(computed) : nullptr;
    if (kept != nullptr)
        AppendChildItem(laminate, kept);
    DeleteStoreItem(scratch);
    SetCurrentItem(laminate);
    if (kept != nullptr)
        SetCurrentItem(kept);
    context->runObjects[PO_STRENGTH] = kept;
    return kept != nullptr ? 1 : 0;
}

void ProbDeleteSampleObjects(ProbAnalysisContext* context)
{
    Handle laminate = context->runObjects[PO_SAMPLE_LAMINATE];
    Handle loading = context->runObjects[PO_SAMPLE_LOADING];
    if (laminate != nullptr) {
        LamLoadCalcFailureItemsOnly(nullptr);
        LamPropertiesForSamplesOnly(nullptr);
        LamDeleteWithPlies(laminate);
    }
    if (loading != nullptr)
        DeleteStoreItem(loading);
    for (int k = PO_SAMPLE_LAMINATE; k < PROB_RUN_OBJECT_COUNT; ++k)
        context->runObjects[k] = nullptr;
    Handle analysed = FindItemByName(context->names[PN_LAMINATE].c_str(), VRL_Name, IT_LAMINATE);
    if (analysed != nullptr)
        SetCurrentItem(analysed);
    if (!context->names[PN_LOADING].empty()) {
        Handle analysedLoading = FindItemByName(context->names[PN_LOADING].c_str(), VRD_Name, IT_LOADING);
        if (analysedLoading != nullptr)
            SetCurrentItem(analysedLoading);
    }
}

void ProbFinish(ProbAnalysisContext* context, int kind)
{
    ProbDeleteSampleObjects(context);
    ProbNominalLamValues(context);
    if (kind == 1)
        ProbNominalLoadValues(context);
    else if (kind == 2)
        ProbNominalStrengthValues(context);
}
