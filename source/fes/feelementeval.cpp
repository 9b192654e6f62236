// The laminate evaluation of the element resultants of an Elmer-based run:
// per shell element the laminate's load response or first-ply failure under
// the element's eight resultants, per stiffener beam element its
// cross-section's wall laminates, written into the element tables of the FE
// model item.
#include "fes/fes.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "elmer/elmer.h"
#include "failure/failure.h"
#include "feexchange/feexchange.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

void ElementResultants(const FeWorkModel& model, int i, double resultants[8])
{
    const Array* tables[] = {model.elemF1, model.elemF2, model.elemF3, model.elemM1,
                             model.elemM2, model.elemM3, model.elemQ1, model.elemQ2};
    for (int k = 0; k < 8; ++k)
        resultants[k] = GetDoubleArrayElem(tables[k], i);
}

// The element's failure results undefined: what an element gets that cannot
// be evaluated.
void ClearElementFailure(const FeWorkModel& model, int i)
{
    SetItemDoubleTblVar(i, DBL_MAX, VRIM_RF, model.feItem);
    SetItemStrTblVar(VRIM_FailureMode, model.feItem, i, "-");
    SetItemStrTblVar(VRIM_CritLayers, model.feItem, i, "-");
}

void ClearElementStrains(const FeWorkModel& model, int i)
{
    for (int var : {VRIM_eps_xt, VRIM_eps_yt, VRIM_eps_st, VRIM_eps_xb, VRIM_eps_yb, VRIM_eps_sb, VRIM_eps_xm,
                    VRIM_eps_ym, VRIM_eps_sm, VRIM_kappa_xm, VRIM_kappa_ym, VRIM_kappa_sm})
        SetItemDoubleTblVar(i, DBL_MAX, var, model.feItem);
}

bool Cancelled()
{
    return AnalysisRunState.cancel != 0 || ElmerCancelRequested != 0;
}

// The laminate of the element, checked to be a laminate (or, for a beam, a
// cross-section) item.
Handle ElementObject(const FeWorkModel& model, int i, int type)
{
    const int index = GetIntArrayElem(model.elemLaminate, i);
    if (model.laminates == nullptr || index < 0 || index >= model.laminates->count)
        return nullptr;
    const Handle item = GetHandleArrayElem(model.laminates, index);
    return item != nullptr && item->type == type ? item : nullptr;
}

// One shell element: the laminate under the element's resultants, failure or
// load response alone.
void EvaluateShellElement(const FeWorkModel& model, int i, bool failure)
{
    CreateElementResultItem(model, i);
    const Handle laminate = ElementObject(model, i, IT_LAMINATE);
    if (laminate == nullptr) {
        if (failure)
            ClearElementFailure(model, i);
        ClearElementStrains(model, i);
        return;
    }
    double resultants[8];
    ElementResultants(model, i, resultants);
    const Handle loading = CreateVirtualLoading(resultants);
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    if (failure) {
        if (LamCalcFailureAtLoad(0.0))
            StoreElementFailureTexts(model, i);
        else
            ClearElementFailure(model, i);
    } else {
        LamLoadCalcMechanical(0.0);
    }
    StoreElementStrains(model, i);
    SetCurrentItem(laminate);
    LamDeleteResults();
    DeleteStoreItem(loading);
}

} // namespace

void CreateElementResultItem(const FeWorkModel& model, int i)
{
    if (GetCurrentItem(IT_PFEARES) == nullptr)
        return;
    const Handle item = CreateStoreItem(IT_PFEARESXY);
    if (item == nullptr)
        return;
    const Array* corners[] = {model.elemN1, model.elemN2, model.elemN3, model.elemN4};
    const int count = std::max(1, std::min(4, GetIntArrayElem(model.elemNodeCount, i)));
    double x = 0.0, y = 0.0;
    for (int k = 0; k < count; ++k) {
        const int node = GetIntArrayElem(corners[k], i);
        x += GetDoubleArrayElem(model.nodeX, node);
        y += GetDoubleArrayElem(model.nodeY, node);
    }
    const int first = GetIntArrayElem(model.elemN1, i);
    SetItemDoubleVarDirect(GetDoubleArrayElem(model.nodeX, first), VRT_x, item);
    SetItemDoubleVarDirect(GetDoubleArrayElem(model.nodeY, first), VRT_y, item);
    SetItemDoubleVarDirect(x / count, VRT_xe, item);
    SetItemDoubleVarDirect(y / count, VRT_ye, item);
    SetItemIntVar(VRT_ElemNumber, i, item);
}

void StoreElementFailureTexts(const FeWorkModel& model, int i)
{
    const Handle result = GetCurrentItem(IT_LAMRESRF);
    if (result == nullptr) {
        ClearElementFailure(model, i);
        return;
    }
    SetItemDoubleTblVar(i, GetItemDoubleVar(VRL_RF, result), VRIM_RF, model.feItem);
    for (const auto& [target, source] :
         {std::pair{VRIM_FailureMode, VRL_FailureMode}, {VRIM_CritLayers, VRL_CritLayers}}) {
        const char* text = GetItemStringVar(source, result);
        SetItemStrTblVar(target, model.feItem, i, text == nullptr || text == NullText ? "-" : text);
    }
}

void StoreElementStrains(const FeWorkModel& model, int i)
{
    const Handle laminate = GetCurrentItem(IT_LAMINATE);
    const Handle loading = GetCurrentItem(IT_LOADING);
    if (laminate == nullptr)
        return;
    Handle first = nullptr, last = nullptr;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next)
        if (layer->type == IT_LAYER) {
            if (first == nullptr)
                first = layer;
            last = layer;
        }
    const struct {
        Handle layer;
        int vars[3], targets[3];
    } faces[] = {{first, {VRY_eps_xt, VRY_eps_yt, VRY_eps_st}, {VRIM_eps_xt, VRIM_eps_yt, VRIM_eps_st}},
                 {last, {VRY_eps_xb, VRY_eps_yb, VRY_eps_sb}, {VRIM_eps_xb, VRIM_eps_yb, VRIM_eps_sb}}};
    for (const auto& face : faces) {
        if (face.layer == nullptr)
            continue;
        SetCurrentItem(face.layer);
        const Handle response = LayerGetLoadResponse(0.0, loading, 24);
        for (int k = 0; k < 3; ++k)
            SetItemDoubleTblVar(i, response != nullptr ? GetItemDoubleVar(face.vars[k], response) : DBL_MAX,
                                face.targets[k], model.feItem);
    }
    SetCurrentItem(laminate);
    const Handle response = LamFindLoadResponse(loading, 0.0);
    const Handle part = response != nullptr ? LamFindLoadResponsePart(response, 0) : nullptr;
    const std::pair<int, int> mid[] = {{VRL_eps_x, VRIM_eps_xm},     {VRL_eps_y, VRIM_eps_ym},
                                       {VRL_eps_s, VRIM_eps_sm},     {VRL_kappa_x, VRIM_kappa_xm},
                                       {VRL_kappa_y, VRIM_kappa_ym}, {VRL_kappa_s, VRIM_kappa_sm}};
    for (const auto& [source, target] : mid)
        SetItemDoubleTblVar(i, part != nullptr ? GetItemDoubleVar(source, part) : DBL_MAX, target, model.feItem);
}

int SectionCompliance(double C[4][4])
{
    const Handle section = GetCurrentItem(IT_CROSSEC);
    const double diagonal[4] = {GetItemDoubleVar(VRCS_ExA, section), GetItemDoubleVar(VRCS_EIy, section),
                                GetItemDoubleVar(VRCS_GJx, section),
                                GetItemDoubleVar(VRCS_kz, section) * GetItemDoubleVar(VRCS_GzA, section)};
    // The section matrix is diagonal: its inverse holds the reciprocals, and a
    // zero, undefined or infinite stiffness leaves it singular.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            C[r][c] = 0.0;
    for (int k = 0; k < 4; ++k) {
        if (!(std::isfinite(diagonal[k]) && diagonal[k] != 0.0 && std::fabs(diagonal[k]) < 0.98 * DBL_MAX))
            return 0;
        C[k][k] = 1.0 / diagonal[k];
    }
    return 1;
}

void EvaluateBeamElementFailure(const FeWorkModel& model, int i)
{
    ClearElementFailure(model, i);
    const Handle section = ElementObject(model, i, IT_CROSSEC);
    if (section == nullptr)
        return;
    SetCurrentItem(section);
    SectionWork work;
    ComputeCrossSectionProperties(work);
    double C[4][4];
    if (!work.valid || !SectionCompliance(C))
        return;
    double forces[8];
    ElementResultants(model, i, forces);
    const double sectionForces[4] = {forces[0], forces[3], forces[5], forces[6]};
    double sectionStrains[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            sectionStrains[r] += C[r][c] * sectionForces[c];
    double strains[6] = {sectionStrains[0], 0.0, sectionStrains[3], sectionStrains[1], 0.0, 0.0};
    double response[STIFFENER_RESPONSE_SLOTS] = {};
    for (int k = 15; k <= 20; ++k)
        response[k] = DBL_MAX;
    std::string texts[STIFFENER_TEXTS];
    if (!AnalyseSectionWallLaminates(work, strains, forces, response, texts))
        return;
    SetItemDoubleTblVar(i, response[15], VRIM_RF, model.feItem);
    SetItemStrTblVar(VRIM_CritLayers, model.feItem, i, texts[1].c_str());
    SetItemStrTblVar(VRIM_FailureMode, model.feItem, i, texts[2].c_str());
}

void EvaluateFeElementFailures(const FeWorkModel& model)
{
    const bool loadResponse = (model.analysisFlags & 0x80) != 0, failure = (model.analysisFlags & 0x100) != 0;
    SetCurrentItem(model.feItem);
    StoreFeImportAnalysisOptions();
    SetDoubleVar(VRG_LamAngle, 0.0);
    for (int i = 0, count = model.elemType != nullptr ? model.elemType->count : 0; i < count; ++i) {
        if (Cancelled())
            return;
        const int type = GetIntArrayElem(model.elemType, i);
        if (type == 1) {
            if (failure || loadResponse) {
                EvaluateShellElement(model, i, failure);
            } else {
                ClearElementFailure(model, i);
                ClearElementStrains(model, i);
            }
        } else if (type == 2 && failure) {
            EvaluateBeamElementFailure(model, i);
        }
    }
}

void EvaluateVesselElementFailures(const FeWorkModel& model)
{
    const int count = model.elemType != nullptr ? model.elemType->count : 0;
    SetCurrentItem(model.feItem);
    StoreFeImportAnalysisOptions();
    SetDoubleVar(VRG_LamAngle, 0.0);
    for (int var : {VRIM_RF, VRIM_eps_xt, VRIM_eps_yt, VRIM_eps_st, VRIM_eps_xb, VRIM_eps_yb, VRIM_eps_sb})
        SetItemDoubleTblVar(count, DBL_MAX, var, model.feItem);
    for (int var : {VRIM_FailureMode, VRIM_CritLayers})
        SetItemStrTblVar(var, model.feItem, count, "");
    for (int i = 0; i < count; ++i) {
        if (Cancelled())
            return;
        const int type = GetIntArrayElem(model.elemType, i);
        if (type == 1)
            EvaluateShellElement(model, i, true);
        else if (type == 2)
            EvaluateBeamElementFailure(model, i);
    }
}
