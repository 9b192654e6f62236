// The evaluators of a laminate's results: its properties and classification,
// and under a load the load responses of the laminate and its layers and the
// laminate and layer margins. Each makes its result exist, computing it only
// when it is missing, and leaves the item that holds it current.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "laminate/results_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

#include <bit>
#include <cstdint>

namespace {

// The laminate that LamPropertiesForSamplesOnly named.
NamedLaminate samplesOnly;

// Set by LamSamplesReadNoShearModuli.
bool samplesWithoutShearModuli = false;

// The key of the laminate results.
struct LamResultTheta {
    VarAtPlace<double> theta{VRL_theta};
};

// The first result of the laminate at the key, as FindItemByDoubleVar finds
// it with the laminate current.
Handle LamResultAt(Handle laminate, double key)
{
    return FindChildByKey(laminate, IT_LAMRES, ForStoreLayout<LamResultTheta>().theta, key);
}

// True when LamCreateFaceLaminates would only make the laminate (current)
// and its first result at the angle current: the laminate has a result
// there, is classified and has no faces, and the analysis angle is the
// angle. *result is that first result when the laminate is current and the
// angle the analysis angle, else null.
bool FacesOnlySelect(Handle laminate, double angle, Handle* result)
{
    *result = nullptr;
    if (CurrentLaminate() != laminate ||
        std::bit_cast<uint64_t>(LaminateAnalysisAngle()) != std::bit_cast<uint64_t>(angle) ||
        (*result = LamResultAt(laminate, angle)) == nullptr || GetItemIntVar(laminate, VRL_iLaminateType) == 0)
        return false;
    const int n = GetItemIntVar(laminate, VRL_n);
    const int lastTop = GetItemIntVar(laminate, VRL_iLastFaceT);
    const int firstBottom = GetItemIntVar(laminate, VRL_iFirstFaceB);
    return lastTop < 0 || firstBottom < 0 || firstBottom >= n;
}

// The current item of the type, or null without a current case.
Handle CurrentOf(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The load type the evaluators serve: VRG_LoadResponse, 0 without an options
// item.
int RequestedLoadType()
{
    Handle options = OptionsItem();
    return options != nullptr ? GetItemIntVar(options, VRG_LoadResponse) : 0;
}

// Makes current the first load response of the current laminate for the
// loading at exactly theta and, under it, its item of the load type. 1 when
// the item exists; 0 otherwise (a matching response stays current).
int SelectLaminateLoadResponse(Handle loading, double theta, int loadType)
{
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 0;
    SetCurrentItem(response);
    Handle item = FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, loadType);
    if (item == nullptr)
        return 0;
    SetCurrentItem(item);
    return 1;
}

// True for a theta or percentage laminate.
bool IsParametricLaminate(Handle laminate)
{
    int kind = GetItemIntVar(laminate, VRL_Type);
    return kind == LAM_TYPE_THETA || kind == LAM_TYPE_P;
}

// Runs the computation on the current laminate, or on a copy of it through an
// analysis object of the kind when the environment varies through the
// thickness.
void ComputeDirectOrDistributed(int kind, void (*compute)())
{
    if (IsEnvironmentDistributed() != 0)
        RunAnalysisObject(kind);
    else
        compute();
}

} // namespace

void EvalLaminateMargins()
{
    if (CurrentLaminate() == nullptr)
        return;
    // A result that exists is only selected, also when it would otherwise be
    // computed on a copy.
    if (IsEnvironmentDistributed() != 0 && LamFindFailureResult(1) != 0)
        return;
    ComputeDirectOrDistributed(AO_LAMINATE_MARGINS, ApplyFailureSettings);
}

void EvalLayerMargins()
{
    Handle layer = CurrentOf(IT_LAYER);
    if (LayerFindFailureResult() != 0)
        return;
    EvalLaminateMargins();
    SetItemByHandle(layer);
    LayerFindFailureResult();
}

void EvalLaminateStrains()
{
    Handle loading = CurrentOf(IT_LOADING);
    if (CurrentLaminate() == nullptr || loading == nullptr)
        return;
    if (SelectLaminateLoadResponse(loading, LaminateAnalysisAngle(), RequestedLoadType()) != 0)
        return;
    ComputeDirectOrDistributed(AO_LAMINATE_STRAINS, [] { ComputeLaminateStrains(); });
}

int ComputeLaminateStrains()
{
    Handle loading = CurrentOf(IT_LOADING);
    if (CurrentLaminate() == nullptr || loading == nullptr)
        return 0;
    double theta = LaminateAnalysisAngle();
    int loadType = RequestedLoadType();
    if (SelectLaminateLoadResponse(loading, theta, loadType) != 0)
        return 1;
    LamLoadCalc(theta);
    return SelectLaminateLoadResponse(loading, theta, loadType);
}

void EvalPlyStrains()
{
    Handle layer = CurrentOf(IT_LAYER);
    if (SelectLayerLoadResponse() != 0)
        return;
    ComputeDirectOrDistributed(AO_LAYER_STRAINS, [] { LamLoadCalcAtLamAngle(); });
    SetItemByHandle(layer);
    SelectLayerLoadResponse();
}

int SelectLayerLoadResponse()
{
    Handle layer = CurrentOf(IT_LAYER);
    Handle loading = CurrentOf(IT_LOADING);
    if (layer == nullptr || loading == nullptr)
        return 0;
    double theta = LaminateAnalysisAngle();
    int loadType = RequestedLoadType();
    for (Handle result : ChildrenOfType(layer, IT_LAYRES)) {
        if (GetItemDoubleVar(VRY_theta, result) != theta)
            continue;
        SetCurrentItem(result);
        Handle item = FirstChildWhere(result, IT_LAYRESXX, [&](Handle candidate) {
            return GetItemPtrVar(VRY_hLoading, candidate) == loading &&
                   GetItemIntVar(candidate, VRY_loadtype) == loadType;
        });
        if (item != nullptr) {
            SetCurrentItem(item);
            return 1;
        }
    }
    return 0;
}

int LamLoadCalcAtLamAngle()
{
    return LamLoadCalc(LaminateAnalysisAngle());
}

int SelectLamResultItem()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || GetItemIntVar(laminate, VRL_Type) == LAM_TYPE_P)
        return 0;
    double theta = LaminateAnalysisAngle();
    Handle result = LamResultAt(laminate, theta);
    if (result != nullptr) {
        SetCurrentItem(result);
        return 1;
    }
    // The laminate is current and has no result at theta: FindOrCreateLamResult
    // would search for it again in vain.
    NewLamResult(theta);
    return 0;
}

namespace {

// ComputeLaminateProperties; for a plain or metal-sandwich laminate, the
// laminate result it finds at the end and leaves current, null otherwise.
// made, when not null, is the laminate's only result at the analysis angle.
Handle ComputeLaminatePropertiesOf(double* resultKey, Handle made = nullptr);

} // namespace

void EvalLaminateProperties()
{
    if (SelectLamResultItem() != 0)
        return;
    // A parametric laminate is computed on its virtual laminate, which takes
    // the distributed environment itself; a copy of the parametric laminate
    // would lose its parameter.
    if (IsParametricLaminate(CurrentLaminate())) {
        ComputeLaminateProperties();
    } else if (IsEnvironmentDistributed() != 0) {
        RunAnalysisObject(AO_LAMINATE_PROPERTIES);
    } else {
        // SelectLamResultItem would find the result that the computation
        // found last, as nothing has changed since, at the same key, and
        // make it current again, which it already is.
        double key = 0.0;
        Handle laminate = CurrentLaminate();
        // SelectLamResultItem found no result at the angle and made one,
        // current unless it could not.
        Handle made = CurrentOf(IT_LAMRES);
        if (made != nullptr &&
            !(made->parent == laminate && std::bit_cast<uint64_t>(GetItemDoubleVar(VRL_theta, made)) ==
                                              std::bit_cast<uint64_t>(LaminateAnalysisAngle())))
            made = nullptr;
        Handle result = ComputeLaminatePropertiesOf(&key, made);
        const double theta = LaminateAnalysisAngle();
        if (result != nullptr && CurrentLaminate() == laminate && GetItemIntVar(laminate, VRL_Type) != LAM_TYPE_P &&
            std::bit_cast<uint64_t>(theta) == std::bit_cast<uint64_t>(key) && CurrentOf(IT_LAMRES) == result)
            return;
    }
    SelectLamResultItem();
}

void EvalLaminateHygroThermal()
{
    const Handle layer = CurrentOf(IT_LAYER);
    EvalLaminateProperties();
    if (layer == nullptr || layer->parent != CurrentLaminate())
        return;
    SetCurrentItem(layer);
    if (Handle result = LayerResultAt(layer, LaminateAnalysisAngle()))
        SetCurrentItem(result);
}

void EvalLaminateThickness()
{
    Handle laminate = CurrentLaminate();
    if (laminate != nullptr && !IsDefined(GetItemDoubleVar(VRL_h_t, laminate)))
        LamClassify(nullptr);
}

void LamPropertiesForSamplesOnly(Handle laminate)
{
    samplesOnly.Name(laminate);
    samplesWithoutShearModuli = false;
}

void LamSamplesReadNoShearModuli(bool on)
{
    samplesWithoutShearModuli = on;
}

void ComputeLaminateProperties()
{
    double resultKey = 0.0;
    ComputeLaminatePropertiesOf(&resultKey);
}

namespace {

Handle ComputeLaminatePropertiesOf(double* foundKey, Handle made)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return nullptr;
    double angle = LaminateAnalysisAngle();
    double resultKey = angle;
    bool plain = false;
    // The result at resultKey as the end looks it up, when a step found it
    // with nothing run after it that could add, remove or change a laminate
    // result.
    Handle foundAtEnd = nullptr;
    switch (GetItemIntVar(laminate, VRL_Type)) {
    case LAM_TYPE_NORMAL:
    case LAM_TYPE_MS: {
        plain = true;
        ShearStiffnessSharing sharing;
        const bool allFamilies = !samplesOnly.Is(laminate);
        // The thermal and moisture step takes the layers, plies and ply
        // results that the stiffness found, nothing having run since.
        thread_local StiffnessWalk walk;
        walk.knownResult = made;
        LamCalc2DStiffWithWalk(angle, walk);
        LamCalc2DThermalAndMoistureAfter(angle, walk);
        // The plain out-of-plane shear stiffness is computed by its readers
        // (LamCalcOopShear makes it when missing), none of which a sample
        // runs.
        if (allFamilies)
            LamCalcOopShear(angle);
        // The transverse shear moduli are left out only while the samples
        // read nothing that holds or needs them (LamSamplesReadNoShearModuli).
        if (allFamilies || !samplesWithoutShearModuli)
            LamCalcTransverseShearModuli(angle);
        // Of a laminate without faces the face step only makes the laminate
        // and its result current, as the end below does right after it when
        // nothing runs in between.
        if (allFamilies)
            LamCreateFaceLaminates();
        else if (Handle selected = nullptr; !FacesOnlySelect(laminate, angle, &selected))
            LamCreateFaceLaminates();
        else
            foundAtEnd = selected;
        if (allFamilies) {
            LamCalcShearCorrection();
            LamCalcConductivity();
        }
        break;
    }
    case LAM_TYPE_THETA:
        LamCalcThetaLaminate(angle);
        break;
    case LAM_TYPE_P:
        resultKey = GetItemDoubleVar(VRG_Fraction, OptionsItem());
        LamCalcPercentLaminate(resultKey);
        break;
    default:
        break;
    }
    SetCurrentItem(laminate);
    Handle result = foundAtEnd != nullptr ? foundAtEnd : LamResultAt(laminate, resultKey);
    if (result != nullptr)
        SetCurrentItem(result);
    *foundKey = resultKey;
    return plain ? result : nullptr;
}

} // namespace
