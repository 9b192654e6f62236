// Degraded laminates: the virtual laminate copy with a ply copy per layer,
// the secant moduli of its plies, and the degraded-laminate pass that
// analyses it once per result kind and copies its results back to the source
// laminate.
#include "failure/fpf_internal.h"

#include "gui/app.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace {

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The n-th IT_LAYER child of the laminate (from 0); null past the stack.
Handle NthLayer(Handle laminate, int n)
{
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_LAYER && n-- == 0)
            return child;
    return nullptr;
}

// The six criterion keys of the laminate failure results, in the order of
// FailureEvalState::classDefaults.
constexpr int ClassCriterionVars[6] = {VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNH, VRL_FFuncNADH};

// The laminate failure result of the load response with the class criteria
// and the result type; null when there is none.
Handle FindLamResult(Handle loadResponse, const int* c, int resType)
{
    if (loadResponse == nullptr)
        return nullptr;
    return LamFindResRF(loadResponse, c[0], c[1], c[4], c[2], c[3], c[5], resType);
}

// The secant modulus |strength / strain|; the current modulus when either is
// zero or not a number below the markers, so that a ply copy never gets a
// zero or unbounded modulus.
double SecantModulus(double strength, double strain, double current)
{
    auto usable = [](double v) { return v != 0.0 && v < RF_CRIT && v > -RF_CRIT; };
    if (!usable(strength) || !usable(strain))
        return current;
    return std::fabs(strength / strain);
}

// The sign test of one direction: y at the two points A and B against the
// allowable of its sign (tension, or the compression magnitude); B is the
// critical point when its ratio is strictly larger. True when the response at
// the critical point is compressive.
bool CompressionGoverns(double yA, double yB, double tension, double compression)
{
    double allowA = yA < 0.0 ? -compression : tension;
    double allowB = yB < 0.0 ? -compression : tension;
    double y = std::fabs(yB / allowB) > std::fabs(yA / allowA) ? yB : yA;
    return y < 0.0;
}

// Gives the current ply (of layer layerIndex of both states) the secant
// moduli of the current result kind. Isotropic plies and the criterion None
// keep their moduli. The sign of each direction is that of the source layer's
// response at its first-ply-failure load of the kind (strains for dlfBasis 0,
// else stresses), at the middle point with midPlane, else at the more highly
// loaded of top and bottom against the first-failure allowables; the moduli
// are the in-use strengths over the failure strains of that sign.
void DegradePly(int criterion)
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    Handle ply = CurrentOrNull(IT_PLY);
    int mechanical = GetItemIntVar(ply, VRP_Mechanical);
    if (ply == nullptr || mechanical == 1 || mechanical == 2 || criterion == CRIT_NONE)
        return;
    fpf->resultKind = dlf->resultKind;

    if (ReadLayerAllowables(dlf, 1) == 0)
        return;
    const double* signAllow = dlf->dlfBasis == 0 ? dlf->strainAllowables : dlf->strengths;
    const double X1t = signAllow[0], X1c = signAllow[1], X2t = signAllow[2], X2c = signAllow[3];

    if (ReadLayerAllowables(dlf, 0) == 0)
        ReadLayerAllowables(dlf, 1);
    double s[5], e[5];
    std::copy(dlf->strengths, dlf->strengths + 5, s);
    std::copy(dlf->strainAllowables, dlf->strainAllowables + 5, e);

    // y of the two directions at A and B.
    auto response = [&](int point, double y[2]) {
        fpf->point = point;
        CombineLayerPointResponse(fpf, 0.0);
        const double* v = dlf->dlfBasis == 0 ? fpf->failureStrain : fpf->failureStress;
        y[0] = v[0];
        y[1] = v[1];
    };
    double A[2] = {0.0, 0.0}, B[2] = {0.0, 0.0};
    if (dlf->midPlane) {
        response(EVAL_POINT_MIDDLE, A);
    } else {
        response(EVAL_POINT_TOP, A);
        response(EVAL_POINT_BOTTOM, B);
    }

    double E1 = GetItemDoubleVar(VRP_E_1, ply);
    double E2 = GetItemDoubleVar(VRP_E_2, ply);
    double G12 = GetItemDoubleVar(VRP_G_12, ply);
    E1 = CompressionGoverns(A[0], B[0], X1t, X1c) ? SecantModulus(s[1], e[1], E1) : SecantModulus(s[0], e[0], E1);
    E2 = CompressionGoverns(A[1], B[1], X2t, X2c) ? SecantModulus(s[3], e[3], E2) : SecantModulus(s[2], e[2], E2);
    G12 = SecantModulus(s[4], e[4], G12);
    SetItemDoubleVar(E1, VRP_E_1, ply);
    SetItemDoubleVar(E2, VRP_E_2, ply);
    SetItemDoubleVar(G12, VRP_G_12, ply);
}

// The degraded state's strength items are those of the source layers.
void DlfCopyStrengthItems()
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    for (int i = 0; i < dlf->layerCount; ++i) {
        SetHandleArrayElem(i, dlf->firstFailureStrengths, GetHandleArrayElem(fpf->firstFailureStrengths, i));
        SetHandleArrayElem(i, dlf->strengthsInUse, GetHandleArrayElem(fpf->strengthsInUse, i));
    }
}

// Degrades every ply copy of the virtual laminate for the current result
// kind, drops the results computed with the earlier moduli and rebuilds the
// stack, whose layers get their criteria again.
void DegradeVirtualLaminate()
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    DlfCopyStrengthItems();
    Handle laminate = dlf->laminate;
    SetCurrentItem(laminate);
    for (int i = 0; i < dlf->layerCount; ++i) {
        Handle layer = NthLayer(laminate, i);
        if (layer == nullptr)
            break;
        fpf->layerIndex = dlf->layerIndex = i;
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        if (ply == nullptr)
            continue;
        SetCurrentItem(ply);
        DegradePly(GetItemIntVar(layer, VRY_FFunc));
        DeleteChildItems(ply, IT_PLYRES);
    }
    SetCurrentItem(laminate);
    DeleteChildItems(laminate, IT_LAMRES);
    RebuildLaminateLayers(1, 0);
    LamAssignFailureFuncs();
}

// Deletes the load responses of the virtual laminate and the results of its
// layers, left by the previous result kind.
void DlfClearPassResults()
{
    Handle laminate = DegradedFailureState.laminate;
    SetCurrentItem(laminate);
    DeleteChildItems(laminate, IT_LAMLRSP);
    for (Handle layer = NthLayer(laminate, 0); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        SetCurrentItem(layer);
        DeleteChildItems(layer, IT_LAYRES);
    }
    SetCurrentItem(laminate);
}

// The engineering constants of the degraded laminate at the analysis angle
// into the first IT_DLFMOD of the case (created when missing), which then
// describes these values and is not obsolete.
void StoreDlfModel(Handle lamResult)
{
    if (lamResult == nullptr)
        return;
    Handle model = GetNthItem(0, IT_DLFMOD);
    if (model == nullptr)
        model = CreateStoreItem(IT_DLFMOD);
    if (model == nullptr)
        return;
    const std::pair<int, int> values[] = {
        {VRLD_E_k_0_x, VRL_E_k_0_x}, {VRLD_E_k_0_y, VRL_E_k_0_y}, {VRLD_G_k_0_xy, VRL_G_k_0_xy},
        {VRLD_E_f_x, VRL_E_f_x},     {VRLD_E_f_y, VRL_E_f_y},     {VRLD_G_f_xy, VRL_G_f_xy},
    };
    for (const auto& [target, source] : values)
        SetItemDoubleVar(GetItemDoubleVar(source, lamResult), target, model);
    SetItemIntVar(VRLD_Obsolete, 0, model);
}

// Finds the result items of every layer of the virtual laminate for the
// current kind (the layer failure results of type FR_DLF_ONLY created when
// missing) and the laminate's load response, its parts and its failure result
// of type FR_DLF_ONLY (created when missing); the laminate result at theta
// feeds the DLF model. Returns 1; 0 at the first layer without its layer
// result or failure result, or without a load response.
int DlfInitResultItems(double theta)
{
    FailureEvalState* dlf = &DegradedFailureState;
    Handle laminate = dlf->laminate;
    Handle loading = dlf->loading;
    SetCurrentItem(laminate);
    for (int j = 0; j < dlf->layerCount; ++j) {
        Handle layer = NthLayer(laminate, j);
        if (layer == nullptr)
            return 0;
        SetCurrentItem(layer);
        Handle layerResult = LayerFindResult(theta);
        if (layerResult == nullptr)
            return 0;
        int criterion = PlyFailureFunc(GetItemPtrVar(VRY_LhPly, layer));
        Handle constantPart = LayerFindLoadResponse(layerResult, loading, LLR_CONST_ACT);
        Handle variablePart = LayerFindLoadResponse(layerResult, loading, LLR_VAR_ACT);
        const std::pair<Handle, int> tables[4] = {
            {constantPart, VRY_sig_31}, {variablePart, VRY_sig_31}, {constantPart, VRY_sig_23}, {variablePart, VRY_sig_23}};
        for (int t = 0; t < 4; ++t)
            SetShearTable(dlf, t, j, tables[t].first, tables[t].second);
        Handle failureResult = LayerFailureResultFor(
            layerResult, LayerFindResRF(layerResult, loading, criterion, FR_DLF_ONLY), loading, criterion, FR_DLF_ONLY);
        if (failureResult == nullptr)
            return 0;
        SetHandleArrayElem(j, dlf->layers, layer);
        SetHandleArrayElem(j, dlf->layerResults, layerResult);
        SetLayerResponseParts(dlf, j, constantPart, variablePart);
        SetHandleArrayElem(j, dlf->layerRFResults, failureResult);
    }

    SetCurrentItem(laminate);
    StoreDlfModel(LamGetResultAtAngle(theta));
    SetCurrentItem(laminate);
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 0;
    dlf->lamConstPart = LamFindLoadResponsePart(response, LLR_CONST_ACT);
    dlf->lamVarPart = LamFindLoadResponsePart(response, LLR_VAR_ACT);
    const int* c = dlf->classDefaults;
    Handle result = FindLamResult(response, c, FR_DLF_ONLY);
    if (result == nullptr)
        result = LamResRFCreate(response, c[0], c[1], c[4], c[2], c[3], c[5], FR_DLF_ONLY);
    if (result == nullptr)
        return 0;
    SetItemIntVar(VRL_ResType, FR_DLF_ONLY, result);
    for (int j = 0; j < 6; ++j)
        SetItemIntVar(ClassCriterionVars[j], c[j], result);
    dlf->lamLoadResponse = response;
    dlf->lamResult = result;
    return 1;
}

// Names the failure mode of every layer for kind k at the most critical layer
// minimum of the kind, at each layer's critical point, unless its criterion
// names its own modes.
void NameDlfFailureModes(int k)
{
    FailureEvalState* dlf = &DegradedFailureState;
    double x = MinLayerRFOverLayers(k);
    for (int j = 0; j < dlf->layerCount; ++j) {
        Handle layer = GetHandleArrayElem(dlf->layers, j);
        if (layer == nullptr)
            continue;
        int criterion = CheckedFailureCriterionIndex(GetItemIntVar(layer, VRY_FFunc));
        const FailureCriterion* entry = FailureCriterionAt(criterion);
        if (entry != nullptr && (entry->flags & FCF_OWN_MODE) != 0)
            continue;
        FocusStateLayer(dlf, j);
        dlf->resultKind = k;
        dlf->criterion = criterion;
        dlf->point = dlf->criticalPoint[k][j];
        NameFailureMode(x);
    }
}

// The analysis of the virtual laminate, one result kind after the other:
// its plies degraded for the kind, its load response, its result items, the
// extended evaluation data when a criterion asks for it, every layer
// evaluated for the kind, wrinkling, and the failure modes. Sets
// stopFlag and stops when the result items cannot be had or a layer
// evaluation fails.
void DlfRunResultKinds(double theta)
{
    FailureEvalState* dlf = &DegradedFailureState;
    dlf->stopFlag = 0;
    for (int k = 0; k < resultKindCount; ++k) {
        dlf->resultKind = k;
        if (dlf->lamLoadResponse != nullptr)
            DlfClearPassResults();
        DegradeVirtualLaminate();
        SetCurrentItem(dlf->laminate);
        // The same loads as the first-ply-failure evaluation judged: a
        // response of the mechanical loads alone has no constant part.
        if (FirstPlyFailureState.lamConstPart != nullptr)
            LamLoadCalc(theta);
        else
            LamLoadCalcMechanical(theta);
        if (DlfInitResultItems(theta) == 0) {
            dlf->stopFlag = 1;
            return;
        }
        // Rule and script criteria read this kind's stresses and strains.
        if (extRequest != 0)
            PrepareExtEvalData();
        if (dlf->stopFlag)
            return;
        for (int j = 0; j < dlf->layerCount; ++j) {
            dlf->layerMinRF[k][j] = DBL_MAX;
            FocusStateLayer(dlf, j);
            DlfEvalLayer(k);
            if (dlf->stopFlag)
                return;
        }
        if (dlf->wrinkling)
            DlfWrinklingStep(k, theta);
        NameDlfFailureModes(k);
    }
}

// Writes the RF records of every layer into its failure result (layer
// minimum and the RF, MS and 1/RF of each point, for every kind) and the
// layer minima into layerMinRF.
void StoreDlfLayerResults()
{
    FailureEvalState* dlf = &DegradedFailureState;
    for (int i = 0; i < dlf->layerCount; ++i) {
        Handle result = GetHandleArrayElem(dlf->layerRFResults, i);
        if (result == nullptr)
            continue;
        SetCurrentItem(GetHandleArrayElem(dlf->layers, i));
        SetCurrentItem(GetHandleArrayElem(dlf->layerResults, i));
        SetCurrentItem(result);
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            const KindResultVars& vars = KindResult[k];
            const FailureResultRecord* minimum = LayerRFRecord(dlf, i, k, 0);
            SetItemDoubleVar(minimum->rf, vars.layerRF, result);
            for (int p = 0; p < 3; ++p) {
                const FailureResultRecord* point = LayerRFRecord(dlf, i, k, p + 1);
                SetItemDoubleVar(point->rf, vars.points[p].rf, result);
                SetItemDoubleVar(point->ms, vars.points[p].ms, result);
                SetItemDoubleVar(point->invRf, vars.points[p].invRf, result);
            }
            if (k < resultKindCount)
                dlf->layerMinRF[k][i] = minimum->rf;
        }
    }
}

// The degraded state's layer list becomes that of the source laminate.
void DescribeBySourceLayers()
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    for (int i = 0; i < dlf->layerCount; ++i)
        SetHandleArrayElem(i, dlf->layers, GetHandleArrayElem(fpf->layers, i));
}

// Appends a copy of the item under the parent, after deleting the item the
// parent holds with the same keys (found), which an earlier run left there.
void ReplaceWithCopy(Handle parent, Handle item, Handle found)
{
    if (parent == nullptr || item == nullptr)
        return;
    Handle copy = CopyItem(item);
    if (copy == nullptr)
        return;
    if (found != nullptr && found != item)
        DeleteStoreItem(found);
    if (AppendChildItem(parent, copy) != 0)
        FreeItem(copy);
}

// Copies a laminate failure result of the virtual laminate under the source's
// load response, in place of one with the same keys.
void CopyLamResultBack(Handle result, Handle loadResponse)
{
    if (result == nullptr || loadResponse == nullptr)
        return;
    int keys[6];
    for (int j = 0; j < 6; ++j)
        keys[j] = GetItemIntVar(result, ClassCriterionVars[j]);
    ReplaceWithCopy(loadResponse, result, FindLamResult(loadResponse, keys, GetItemIntVar(result, VRL_ResType)));
}

// Copies the laminate failure results of the pass (with wrinkling, when there
// is one, and without) under the source laminate's load response and each
// virtual layer's failure result under the result of its source layer.
void DlfCopyResultsBack()
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    Handle target = fpf->lamLoadResponse;
    CopyLamResultBack(FindLamResult(dlf->lamLoadResponse, fpf->classDefaults, FR_DLF), target);
    CopyLamResultBack(dlf->lamResult, target);
    for (int i = 0; i < fpf->layerCount && i < dlf->layerCount; ++i) {
        Handle degraded = GetHandleArrayElem(dlf->layerRFResults, i);
        Handle layerResult = GetHandleArrayElem(fpf->layerResults, i);
        if (degraded == nullptr || layerResult == nullptr)
            continue;
        SetCurrentItem(GetHandleArrayElem(fpf->layers, i));
        SetCurrentItem(layerResult);
        Handle found = LayerFindResRF(layerResult, dlf->loading, GetItemIntVar(degraded, VRY_FailureFunc), FR_DLF_ONLY);
        ReplaceWithCopy(layerResult, degraded, found);
    }
}

// Fills the degraded state for the current (virtual) laminate: its lists,
// ILSS lists, result tables, RF records and shear tables, the failure
// settings and its layers. Sets stopFlag when an allocation fails.
void DlfEvalInit()
{
    FailureEvalState* dlf = &DegradedFailureState;
    dlf->laminate = dlf->sourceLaminate = CurrentOrNull(IT_LAMINATE);
    dlf->layer = dlf->ply = nullptr;
    dlf->layerCount = GetItemIntVar(dlf->laminate, VRL_n);
    dlf->loading = CurrentOrNull(IT_LOADING);
    dlf->lamLoadResponse = dlf->lamResult = nullptr;
    dlf->lamConstPart = dlf->lamVarPart = nullptr;
    if (CreateLayerLists(dlf) == 0) {
        dlf->stopFlag = 1;
        return;
    }
    InitIlssLists(dlf);
    if (AllocResultTables(dlf) == 0 || AllocLayerRFRecords(dlf) == 0 || AllocShearLists(dlf) == 0) {
        dlf->stopFlag = 1;
        return;
    }
    ReadFailureSettings(dlf);
    for (int i = 0; i < dlf->layerCount; ++i)
        SetHandleArrayElem(i, dlf->layers, NthLayer(dlf->laminate, i));
}

// Deletes the ply copies that the virtual laminate's lay-up records hold, by
// handle (a user ply of the same name stays), and then the laminate.
void DeleteVirtualLaminate(Handle laminate)
{
    std::vector<Handle> plies;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        Handle ply = child->type == IT_FLAYER ? GetItemPtrVar(VRY_FhPly, child) : nullptr;
        if (ply != nullptr && std::find(plies.begin(), plies.end(), ply) == plies.end())
            plies.push_back(ply);
    }
    for (Handle ply : plies)
        DeleteStoreItem(ply);
    DeleteStoreItem(laminate);
}

// Forgets the degraded state's items before the virtual laminate goes.
void ForgetVirtualItems(FailureEvalState* dlf)
{
    dlf->laminate = dlf->sourceLaminate = nullptr;
    dlf->layer = dlf->ply = nullptr;
    dlf->lamLoadResponse = dlf->lamResult = nullptr;
    dlf->lamConstPart = dlf->lamVarPart = nullptr;
}

} // namespace

Handle CreateDegradedVirtualLaminate(Handle laminate)
{
    if (laminate == nullptr || CurrentCase == nullptr)
        return nullptr;
    int layerCount = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);

    Handle copy = CreateStoreItem(IT_LAMINATE);
    if (copy == nullptr)
        return nullptr;
    SetItemDoubleVar(GetItemDoubleVar(VRL_Tr, laminate), VRL_Tr, copy);
    SetItemDoubleVar(GetItemDoubleVar(VRL_mr, laminate), VRL_mr, copy);
    SetItemStringVar(VRL_Name, copy, DLF_VIRTUAL_LAMINATE);

    for (int i = 0; i < layerCount && i < static_cast<int>(layers.size()); ++i) {
        Handle ply = CopyItem(GetItemPtrVar(VRY_LhPly, layers[i]));
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", DLF_VIRTUAL_PLY, i);
        if (ply != nullptr) {
            if (ply->parent == nullptr)
                AppendChildItem(CurrentCase, ply);
            SetItemStringVar(VRP_Name, ply, name);
        }
        NewItemWithValues(ply != nullptr ? name : nullptr, MOD_REAL_LAYER, 0, GetItemDoubleVar(VRY_Lt, layers[i]),
                          GetItemDoubleVar(VRY_Ltheta, layers[i]));
        // The record keeps its own copy: another ply of the same name (the
        // copies of an enclosing pass) is never taken for it.
        Handle record = nullptr;
        for (Handle child = FirstChild(copy); child != nullptr; child = child->next)
            if (child->type == IT_FLAYER)
                record = child;
        SetItemHandleVar(VRY_FhPly, record, ply);
    }

    NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
    RebuildLaminateLayers(1, 0);
    return copy;
}

void StoreLayerPointRF(FailureEvalState* state)
{
    int i = state->layerIndex;
    int k = state->resultKind;
    int p = state->point;
    if (p < EVAL_POINT_TOP || p > EVAL_POINT_BOTTOM)
        return;
    FailureResultRecord* point = LayerRFRecord(state, i, k, p);
    FailureResultRecord* minimum = LayerRFRecord(state, i, k, 0);
    if (point == nullptr || minimum == nullptr)
        return;
    double rf = state->kindValue[k];
    SetRecordRF(point, rf);
    if (!IsMoreCriticalRF(minimum->rf, rf)) {
        SetRecordRF(minimum, rf);
        if (state->criticalPoint != nullptr && k < resultKindCount)
            state->criticalPoint[k][i] = p;
    }
}

double MinLayerRFOverLayers(int k)
{
    const FailureEvalState* dlf = &DegradedFailureState;
    double most = DBL_MAX;
    for (int i = 0; i < dlf->layerCount; ++i) {
        const FailureResultRecord* minimum = LayerRFRecord(dlf, i, k, 0);
        if (minimum != nullptr && !IsMoreCriticalRF(most, minimum->rf))
            most = minimum->rf;
    }
    return most;
}

int LamCalcDegradedFailure(double theta)
{
    FailureEvalState* fpf = &FirstPlyFailureState;
    FailureEvalState* dlf = &DegradedFailureState;
    FailureEvalState* previousState = activeFailureState;
    uint32_t previousExtRequest = extRequest;
    ClaimFailureEvalState(dlf);
    activeFailureState = dlf;
    std::copy(std::begin(fpf->classDefaults), std::end(fpf->classDefaults), dlf->classDefaults);
    std::fill(std::begin(dlf->kindGoverning), std::end(dlf->kindGoverning), 0);
    dlf->stopFlag = 0;

    Handle source = fpf->laminate;
    Handle virtualLaminate = CreateDegradedVirtualLaminate(source);
    if (virtualLaminate == nullptr) {
        AppMessage(nullptr, "The degraded copy of laminate %s cannot be made; its degraded-laminate results are left out",
                   GetItemStringVar(VRL_Name, source));
        dlf->stopFlag = 1;
    } else {
        dlf->laminate = virtualLaminate;
        dlf->layerCount = fpf->layerCount;
        SetCurrentItem(virtualLaminate);
        LamAssignFailureFuncs();
        DlfEvalInit();
        dlf->degradedPass = fpf->degradedPass = 1;
        if (!dlf->stopFlag)
            DlfRunResultKinds(theta);
        if (!dlf->stopFlag)
            StoreDlfLayerResults();
        // The critical layers are described by the source laminate's layers:
        // the virtual layers have the same angles but plies of their own.
        if (!dlf->stopFlag)
            DescribeBySourceLayers();
        if (!dlf->stopFlag)
            CriticalLayersStep(dlf);
        if (!dlf->stopFlag)
            LaminateRFStep(dlf);
        if (!dlf->stopFlag)
            LamStoreWrinklingResult(dlf, theta);
        if (!dlf->stopFlag)
            DlfCopyResultsBack();
        ForgetVirtualItems(dlf);
        DeleteVirtualLaminate(virtualLaminate);
        SetCurrentItem(source);
    }
    int released = FailureEvalRelease(dlf);
    activeFailureState = previousState;
    extRequest = previousExtRequest;
    return released;
}
