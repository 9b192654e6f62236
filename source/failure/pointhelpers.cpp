// What the failure evaluation reads about one layer and point: the load-part
// multipliers of a result kind, the raw layer responses and their combination
// at a load factor, the layer's strengths and strain allowables, and the
// Puck parameters of its ply.
#include "failure/fpf_internal.h"

#include "laminate/laminate.h"

#include <cstring>


namespace {

// A stored value that is not one of the markers (undefined, infinite,
// critical).
bool IsDefined(double value)
{
    return value < RF_CRIT && value > -RF_CRIT;
}

// 0 for values at or above RF_CRIT.
double BelowCritical(double value)
{
    return value < RF_CRIT ? value : 0.0;
}

// One Puck parameter: its setting for carbon and glass plies and the
// defaults that replace 0 and values above RF_CRIT.
struct PuckParameter {
    int carbonVar, glassVar;
    double carbonDefault, glassDefault;
};
// In the order of puckParams: p_TII(-), p_TII(+), p_TT(-), p_TT(+), p_s, p_M.
constexpr PuckParameter PuckParameters[6] = {
    {VRG_pTIIc_c, VRG_pTIIc_g, 0.3, 0.25},   {VRG_pTIIt_c, VRG_pTIIt_g, 0.35, 0.3},
    {VRG_pTTc_c, VRG_pTTc_g, 0.275, 0.225},  {VRG_pTTt_c, VRG_pTTt_g, 0.275, 0.225},
    {VRG_p_s_c, VRG_p_s_g, 0.5, 0.5},        {VRG_p_M_c, VRG_p_M_g, 0.5, 0.5},
};
constexpr int PUCK_TT_COMPRESSION = 2;
constexpr int PUCK_TT_TENSION = 3;

bool PuckValueMissing(double value)
{
    return value == 0.0 || value > RF_CRIT;
}

// E1, E2 and G12 of the state's current ply (not null), read once per ply
// while the state is claimed: the layer loop that reads them changes no ply.
const double* CurrentPlyModuli(FailureEvalState* state)
{
    if (state->moduliPly != state->ply) {
        const int vars[3] = {VRP_E_1, VRP_E_2, VRP_G_12};
        for (int j = 0; j < 3; ++j)
            state->plyModuli[j] = GetItemDoubleVar(vars[j], state->ply);
        state->moduliPly = state->ply;
    }
    return state->plyModuli;
}

} // namespace

void ResultKindLoadFactors(const FailureEvalState* state, double d, double* Kc, double* Kv)
{
    int k = state->resultKind;
    *Kc = *Kv = 0.0;
    if (k < 0 || k >= MAX_RESULT_KINDS)
        return;
    if (d == 0.0)
        d = state->lamResult != nullptr ? GetItemDoubleVar(KindResult[k].lamRF, state->lamResult) : DBL_MAX;
    if (d == DBL_MAX || d == DBL_INF)
        return;
    double fv = state->fosVariable;
    double fc = state->fosConstant;
    if (d == RF_CRIT) {
        if (k == 2)
            *Kc = LamRFForResultKind(state->lamResult, 2) * fc;
        else if (k == 3)
            *Kv = LamRFForResultKind(state->lamResult, 3) * fv;
        return;
    }
    switch (k) {
    case 0:
        *Kv = d * fv;
        break;
    case 1:
        *Kc = d * fc;
        break;
    case 2:
        *Kc = fc;
        *Kv = d * fv;
        break;
    case 3:
        *Kc = d * fc;
        *Kv = fv;
        break;
    default:
        *Kc = d * fc;
        *Kv = d * fv;
        break;
    }
}

double LamRFForResultKind(Handle item, int kind)
{
    if (item == nullptr || kind < 0 || kind >= MAX_RESULT_KINDS)
        return 1.0;
    double x = GetItemDoubleVar(KindResult[kind].lamRF, item);
    if (x == RF_CRIT && kind == 2)
        x = GetItemDoubleVar(KindResult[1].lamRF, item);
    else if (x == RF_CRIT && kind == 3)
        x = GetItemDoubleVar(KindResult[0].lamRF, item);
    return x == RF_CRIT || x == DBL_MAX || x == DBL_INF ? 1.0 : x;
}

void CombineLayerPointResponse(FailureEvalState* state, double d)
{
    double Kc, Kv;
    ResultKindLoadFactors(state, d, &Kc, &Kv);
    LayerPointValues scratch;
    PointPartValues parts = CurrentPointParts(state, scratch);
    for (int j = 0; j < 3; ++j) {
        state->failureStress[j] = Kc * parts.constant.stress[parts.p][j] + Kv * parts.variable.stress[parts.p][j];
        state->failureStrain[j] = Kc * parts.constant.strain[parts.p][j] + Kv * parts.variable.strain[parts.p][j];
    }
}

int ReadLayerAllowables(FailureEvalState* state, int which)
{
    StrengthValues scratch;
    const StrengthValues* values = CurrentLayerStrengthValues(state, which, scratch);
    if (values == nullptr)
        return 0;
    for (int j = 0; j < 7; ++j)
        state->strengths[j] = values->strengths[j];
    for (int j = 5; j < 7; ++j)
        state->strengths[j] = BelowCritical(state->strengths[j]);
    state->strengths[7] = BelowCritical(GetDoubleArrayElem(state->ilssByBottom, state->layerIndex));
    state->strengths[8] = BelowCritical(GetDoubleArrayElem(state->ilssByTop, state->layerIndex));
    for (int j = 0; j < 5; ++j)
        state->strainAllowables[j] = values->strains[j];
    state->strainAllowables[5] = state->strainAllowables[6] = 0.0;
    return 1;
}

namespace {

// Completes the allowables of a strength item for the state's ply: a strength
// or strain allowable left undefined follows from the other one and the ply's
// modulus.
void CompleteAllowables(FailureEvalState* state, StrengthValues* values)
{
    // The modulus of each allowable: E1, E1, E2, E2, G12.
    const int modulusIndex[5] = {0, 0, 1, 1, 2};
    for (int k = 0; k < 5; ++k) {
        double strength = values->strengths[k];
        double allowable = values->strains[k];
        if (IsDefined(strength) != IsDefined(allowable)) {
            double E = state->ply != nullptr ? CurrentPlyModuli(state)[modulusIndex[k]] : DBL_MAX;
            if (IsDefined(E) && !IsDefined(strength))
                strength = allowable * E;
            else if (IsDefined(E) && E != 0.0)
                allowable = strength / E;
        }
        values->completedStrengths[k] = strength;
        values->completedStrains[k] = allowable;
    }
    values->completedStrengths[5] = BelowCritical(values->strengths[5]);
    values->completedStrengths[6] = BelowCritical(values->strengths[6]);
    values->completedStrains[5] = values->completedStrains[6] = 0.0;
    values->completedPly = state->ply;
    values->completed = true;
}

} // namespace

void LoadLayerStrengths(int criterion)
{
    FailureEvalState* state = activeFailureState;
    if (criterion == CRIT_NONE || criterion == CRIT_MS_WEB_BUCKLING)
        return;
    StrengthValues scratch;
    StrengthValues* values = CurrentLayerStrengthValues(state, 1, scratch);
    if (values == nullptr)
        return;
    SetCurrentItemOnly(values->item);
    LoadStrengthValues(state, values);
}

void LoadStrengthValues(FailureEvalState* state, StrengthValues* values)
{
    // The item's values and the ply's moduli stay as they are while the state
    // is claimed: what was completed for the ply holds.
    if (!values->completed || values->completedPly != state->ply)
        CompleteAllowables(state, values);
    std::memcpy(state->strengths, values->completedStrengths, sizeof values->completedStrengths);
    std::memcpy(state->strainAllowables, values->completedStrains, sizeof values->completedStrains);
}

void SetPuckParameters()
{
    FailureEvalState* state = activeFailureState;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    bool carbon = PlyIsCarbon(state->ply) != 0;
    auto setting = [carbon](int j) { return carbon ? PuckParameters[j].carbonVar : PuckParameters[j].glassVar; };
    if (options != nullptr) {
        double tension = GetItemDoubleVar(setting(PUCK_TT_TENSION), options);
        double compression = GetItemDoubleVar(setting(PUCK_TT_COMPRESSION), options);
        if (PuckValueMissing(tension) && !PuckValueMissing(compression))
            SetItemDoubleVar(compression, setting(PUCK_TT_TENSION), options);
    }
    for (int j = 0; j < 6; ++j) {
        double value = options != nullptr ? GetItemDoubleVar(setting(j), options) : 0.0;
        if (PuckValueMissing(value))
            value = carbon ? PuckParameters[j].carbonDefault : PuckParameters[j].glassDefault;
        state->puckParams[j] = value;
    }
}
