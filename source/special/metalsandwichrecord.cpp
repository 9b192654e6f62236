// The metal-sandwich failure record of a first-ply-failure run: the most
// critical reserve factors of face buckling, web buckling and web collapse per
// result kind and point, their laminate results, their merge with the
// ordinary result and the names of the governing modes.
#include "special/metalsandwich_internal.h"
#include "special/special.h"

#include "failure/failure.h"
#include "laminate/laminate.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// Reserve factors at 15 g + 3 j + k: group g (0 top face, 1 bottom face, 2
// web buckling, 3 web collapse and local crushing), result kind j, point k.
struct MetalSandwichFailureRecord {
    double rf[60];
    double safetyFactor[3];
    std::optional<MetalSandwichContextStash> stash;
    bool frozen = false;
};

namespace {

constexpr int GROUP_TOP_FACE = 0;
constexpr int GROUP_BOTTOM_FACE = 1;
constexpr int GROUP_WEB_BUCKLING = 2;
constexpr int GROUP_WEB_COLLAPSE = 3;

constexpr int WEB_COLLAPSE_CHECKS = 0x2000;
constexpr int LOCAL_CRUSHING_CHECKS = 0x8000;

constexpr int MetalCorePly = 6; // VRP_Physical

thread_local MetalSandwichFailureRecord* Record = nullptr;

double& Slot(int group, int kind, int point)
{
    return Record->rf[15 * group + 3 * kind + point];
}

// The laminate result variables of one result kind.
struct LamKindVars {
    int rf, ms, invRf, mode, critLayers;
};
constexpr LamKindVars LamKind[5] = {
    {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_FailureMode_v, VRL_CritLayers_v},
    {VRL_RF_c, VRL_MS_c, VRL_invRF_c, VRL_FailureMode_c, VRL_CritLayers_c},
    {VRL_RF, VRL_MS, VRL_invRF, VRL_FailureMode, VRL_CritLayers},
    {VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_FailureMode_vc, VRL_CritLayers_vc},
    {VRL_RF_r, VRL_MS_r, VRL_invRF_r, VRL_FailureMode_r, VRL_CritLayers_r},
};

// The top reserve factor variable of each result kind in a layer result, the
// middle and bottom ones follow in the order of the points.
constexpr int LayerPointRF[5][3] = {
    {VRY_RF_vt, VRY_RF_vm, VRY_RF_vb},    {VRY_RF_ct, VRY_RF_cm, VRY_RF_cb}, {VRY_RFt, VRY_RFm, VRY_RFb},
    {VRY_RF_vct, VRY_RF_vcm, VRY_RF_vcb}, {VRY_RF_rt, VRY_RF_rm, VRY_RF_rb},
};

double MostCriticalOfThree(double top, double middle, double bottom)
{
    double value = top == DBL_INF ? DBL_MAX : top;
    if (IsMoreCriticalRF(middle, value))
        value = middle;
    if (IsMoreCriticalRF(bottom, value))
        value = bottom;
    return value;
}

double MostCriticalOfGroup(int group, int kind)
{
    return MostCriticalOfThree(Slot(group, kind, 0), Slot(group, kind, 1), Slot(group, kind, 2));
}

// The laminate failure result of the state's load response with the current
// settings and the result type, found or created; null without a response.
Handle LaminateFailureResult(const FailureEvalState* state, int resultType)
{
    const LamFailureKeys keys = CurrentLamFailureKeys(0);
    Handle result = LamFindResRF(state->lamLoadResponse, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                 keys.fNADH, resultType);
    if (result == nullptr && state->lamLoadResponse != nullptr)
        result = LamResRFCreate(state->lamLoadResponse, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                keys.fNADH, resultType);
    return result;
}

void WriteMargin(Handle result, const LamKindVars& vars, double rf, int flags)
{
    double ms, invRf;
    RFToMargins(rf, &ms, &invRf);
    SetItemDoubleVar(rf, vars.rf, result);
    SetItemDoubleVar(ms, vars.ms, result);
    SetItemDoubleVar(invRf, vars.invRf, result);
    char* name = FormatMetalSandwichModeName(flags);
    SetItemStringVar(vars.mode, result, name != nullptr ? name : "");
    std::free(name);
}

// Stores the face buckling (type 5) or web buckling (type 6) result.
void StoreMetalSandwichFailureResults(const FailureEvalState* state, int resultType)
{
    Handle result = LaminateFailureResult(state, resultType);
    if (result == nullptr)
        return;
    for (int j = 0; j < 5; ++j) {
        FaceMargin margin{DBL_MAX, 0};
        if (resultType == FR_MSFSB) {
            margin = CompareFaceMargins(MostCriticalOfGroup(GROUP_TOP_FACE, j),
                                        MostCriticalOfGroup(GROUP_BOTTOM_FACE, j));
        } else {
            margin.value = MostCriticalOfGroup(GROUP_WEB_BUCKLING, j);
            margin.flags = margin.value < DBL_MAX ? 0x20000 : 0;
        }
        if (margin.flags != 0)
            WriteMargin(result, LamKind[j], margin.value, margin.flags);
        SetItemStringVar(LamKind[j].critLayers, result, "-");
    }
}

void MergeMetalSandwichResult(Handle combined, Handle item, int row)
{
    for (int j = 0; j < 5; ++j) {
        const LamKindVars& vars = LamKind[j];
        const double rf = GetItemDoubleVar(vars.rf, item);
        if (MsDefined(rf) && IsMoreCriticalRF(rf, GetItemDoubleVar(vars.rf, combined))) {
            SetItemDoubleVar(rf, vars.rf, combined);
            SetItemDoubleVar(GetItemDoubleVar(vars.ms, item), vars.ms, combined);
            SetItemDoubleVar(GetItemDoubleVar(vars.invRf, item), vars.invRf, combined);
            const std::string mode = GetItemStringVar(vars.mode, item);
            SetItemStringVar(vars.mode, combined, mode.c_str());
            SetItemStringVar(vars.critLayers, combined, "-");
            SetItemStringVar(vars.critLayers, item, "-");
        }
    }
    MetalSandwichFeRow& summary = MetalSandwichFeSummary[row];
    const double plain = GetItemDoubleVar(VRL_RF, item);
    if (IsMoreCriticalRF(plain, summary.value)) {
        summary.value = plain;
        summary.flag = 1;
    } else {
        summary.flag = 0;
    }
}

// The text of the mode bit with "%s" replaced by the suffix (the text table
// may come from a file, so it is never used as a format).
std::string ModeText(int bit, const std::string& suffix)
{
    const int code = FailureModeBitText(static_cast<uint32_t>(bit));
    const char* text = code >= 0 ? GetTxiText(code) : nullptr;
    std::string name = text != nullptr ? text : "";
    const size_t at = name.find("%s");
    if (at != std::string::npos)
        name.replace(at, 2, suffix);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

} // namespace

MetalSandwichFailureRecord* ActiveMetalSandwichFailureRecord()
{
    return Record;
}

double MetalSandwichSafetyFactor(int which)
{
    return Record != nullptr && which >= 0 && which < 3 ? Record->safetyFactor[which] : 0.0;
}

double MetalSandwichEvaluatedPointLoad()
{
    const MetalSandwichLocalLoadState& load = MetalSandwichLocalLoad;
    return load.active != 0 && load.pointLoad != 0 ? load.pointForce : DBL_MAX;
}

int CreateMetalSandwichFailureRecord()
{
    FreeMetalSandwichFailureRecord();
    Record = new (std::nothrow) MetalSandwichFailureRecord;
    if (Record == nullptr)
        return 0;
    for (double& rf : Record->rf)
        rf = DBL_MAX;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    const double SF = options != nullptr ? GetItemDoubleVar(VRG_SF_l, options) : 0.0;
    for (double& factor : Record->safetyFactor)
        factor = SF;
    return 1;
}

int PrepareMetalSandwichFailureContext()
{
    if (Record == nullptr)
        return 0;
    if (Record->frozen)
        return 1;
    Record->stash.emplace();
    Record->frozen = SetUpMetalSandwichContext(12, 0) != nullptr;
    if (Record->frozen)
        SetMetalSandwichStepMask(MSS_FAILURE_FROZEN);
    return Record->frozen ? 1 : 0;
}

void FreeMetalSandwichFailureRecord()
{
    delete Record; // the stash releases the run's context
    Record = nullptr;
}

void KeepMostCriticalValue(int mode, int kind, int pointIndex, int layerIndex, double value)
{
    if (Record == nullptr || kind < 0 || kind >= 5 || pointIndex < 0 || pointIndex > 2 || value >= DBL_MAX)
        return;
    int group = GROUP_WEB_COLLAPSE;
    if (mode == 2)
        group = layerIndex == 2 ? GROUP_BOTTOM_FACE : GROUP_TOP_FACE;
    else if (mode == 3)
        group = GROUP_WEB_BUCKLING;
    double& slot = Slot(group, kind, pointIndex);
    if (!IsMoreCriticalRF(value, slot))
        return;
    slot = value;
    if ((mode == 4 || mode == 5) && kind == 2) {
        MetalSandwichFeRow& row = MetalSandwichFeSummary[mode == 4 ? MSFE_WEB_COLLAPSE : MSFE_LOCAL_CRUSHING];
        if (IsMoreCriticalRF(value, row.value)) {
            row.value = value;
            row.flag = 1;
        }
    }
}

FaceMargin CompareFaceMargins(double top, double bottom)
{
    if (top == DBL_MAX && bottom == DBL_MAX)
        return {DBL_MAX, 0};
    const double e = std::fabs(top) < 0.001 ? 0.001 : std::fabs(0.001 * top);
    if (bottom < top - e || bottom > top + e)
        return IsMoreCriticalRF(bottom, top) ? FaceMargin{bottom, 0x10000} : FaceMargin{top, 0x8000};
    return {(top + bottom) / 2.0, 0x18000};
}

void RunMetalSandwichFailureLoads()
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr)
        return;
    int checks = 0;
    if (MetalSandwichLocalLoad.active != 0) {
        if (MetalSandwichLocalLoad.pointLoad != 0)
            checks |= WEB_COLLAPSE_CHECKS;
        if (MetalSandwichLocalLoad.lineLoad != 0)
            checks |= LOCAL_CRUSHING_CHECKS;
    }
    for (int i = 0; i < state->layerCount; ++i) {
        if (state->stopFlag)
            return;
        Handle layer = GetHandleArrayElem(state->layers, i);
        Handle ply = layer != nullptr ? GetItemPtrVar(VRY_LhPly, layer) : nullptr;
        if (ply == nullptr)
            continue;
        SetCurrentItem(ply);
        SetCurrentItem(layer);
        state->layer = layer;
        state->ply = ply;
        state->layerIndex = i;
        if (Record != nullptr && GetItemIntVar(ply, VRP_Physical) == MetalCorePly) {
            FailureEvalLayer(3);
            if (checks & WEB_COLLAPSE_CHECKS)
                FailureEvalLayer(4);
            if (checks & LOCAL_CRUSHING_CHECKS)
                FailureEvalLayer(5);
        } else {
            FailureEvalLayer(2);
        }
    }
    if (state->stopFlag || Record == nullptr)
        return;
    StoreMetalSandwichFailureResults(state, FR_MSWB);
    StoreMetalSandwichFailureResults(state, FR_MSFSB);
}

void CalcMetalSandwichFailureModes()
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr)
        return;
    Handle combined = LaminateFailureResult(state, FR_FPF);
    if (combined == nullptr)
        return;
    const LamFailureKeys keys = CurrentLamFailureKeys(0);
    const int sources[3] = {FR_FPF_ONLY, FR_MSFSB, FR_MSWB};
    for (int i = 0; i < 3; ++i) {
        Handle item = LamFindResRF(state->lamLoadResponse, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                   keys.fNADH, sources[i]);
        if (item != nullptr && item != combined)
            MergeMetalSandwichResult(combined, item, i);
    }
}

int EvalMetalSandwichModeRow(int kind, int layerIndex)
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr || kind < 0 || kind >= 5)
        return 0;
    Handle result = GetHandleArrayElem(state->layerRFResults, layerIndex);
    if (result == nullptr)
        return 0;
    double d = GetItemDoubleVar(LayerPointRF[kind][0], result);
    int flags = d < RF_CRIT ? 0x1000 : 0;
    const int bits[2] = {0x2000, 0x4000};
    for (int k = 0; k < 2; ++k) {
        const double f = GetItemDoubleVar(LayerPointRF[kind][k + 1], result);
        if (f > RF_CRIT)
            continue;
        if (!IsMoreCriticalRF(d, f)) {
            if (d > 0.999 * f && d < 1.001 * f) {
                flags |= bits[k];
            } else {
                flags = bits[k];
                d = f;
            }
        } else if (f > 0.999 * d && f < 1.001 * d) {
            flags |= bits[k];
        }
    }
    return flags;
}

char* FormatMetalSandwichModeName(int flags)
{
    const bool top = (flags & (0x1000 | 0x8000 | 0x40000)) != 0;
    const bool middle = (flags & 0x2000) != 0;
    const bool bottom = (flags & (0x4000 | 0x10000 | 0x80000)) != 0;
    int reduced = flags;
    if (flags & (0x40000 | 0x80000))
        reduced = 0x40000;
    else if (flags & (0x1000 | 0x2000 | 0x4000))
        reduced = 0x1000;
    else if (flags & (0x8000 | 0x10000))
        reduced = 0x8000;
    std::string suffix;
    if (top)
        suffix += "(t)";
    if (middle)
        suffix += "(m)";
    if (bottom)
        suffix += "(b)";
    const std::string name = ModeText(reduced, suffix);
    return strdup(name.c_str());
}
