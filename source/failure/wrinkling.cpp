// Sandwich face wrinkling: the local instability of each face sheet on the
// core as a failure mode of sandwich laminates, its failure index, the search
// of its reserve factor per result kind and the result items it leaves.
//
// Critical stresses, with the face modulus E in plane strain (divided by
// 1 - nu12 nu21):
//   foam and other cores   -0.5 (E Ec Gc)^(1/3) (Hoff and Mautner, "The
//                          buckling of sandwich-type panels", J. Aero. Sci.
//                          12, 1945);
//   honeycomb cores        -0.33 (r E Ec)^(1/2), r = face thickness / core
//                          thickness: a face on an elastic foundation of
//                          stiffness Ec / tc, with 0.33 in place of the
//                          theoretical 1/sqrt(3).
#include "failure/failure.h"

#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <string>

WrinklingValues wrinklingValues;

namespace {

constexpr int SandwichBits = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;

// Physical class of a honeycomb core ply (VRP_Physical).
constexpr int HoneycombCore = 2;

// Load types of the constant and the variable load part of a load response.
constexpr int ConstantPart = 12;
constexpr int VariablePart = 0;

// Governing-result codes of kindGoverning.
constexpr int LaminateGoverns = 0x400;
constexpr int WrinklingGoverns = 0x800;

constexpr double DegreesPerRadian = 57.29577951308232;

// The face stress variables (x, y, xy) of the top and of the bottom face.
constexpr int TopFaceStress[3] = {VRL_sig_ft_x, VRL_sig_ft_y, VRL_sig_ft_s};
constexpr int BottomFaceStress[3] = {VRL_sig_fb_x, VRL_sig_fb_y, VRL_sig_fb_s};

// The laminate result variables of each result kind.
struct KindVars {
    int rf, ms, invRf, mode, mode2;
};
constexpr KindVars KindResultVars[MAX_RESULT_KINDS] = {
    {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_FailureMode_v, VRL_FailureM2_v},
    {VRL_RF_c, VRL_MS_c, VRL_invRF_c, VRL_FailureMode_c, VRL_FailureM2_c},
    {VRL_RF, VRL_MS, VRL_invRF, VRL_FailureMode, VRL_FailureM2},
    {VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_FailureMode_vc, VRL_FailureM2_vc},
    {VRL_RF_r, VRL_MS_r, VRL_invRF_r, VRL_FailureMode_r, VRL_FailureM2_r},
};

// The class criteria of a laminate failure result, in the order of
// FailureEvalState::classDefaults.
constexpr int ClassCriterionVars[6] = {VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNH, VRL_FFuncNADH};

// Which load part is scaled by the load factor and which stays fixed in each
// result kind.
struct KindParts {
    bool scaledVariable, scaledConstant, fixedVariable, fixedConstant;
};
constexpr KindParts KindLoadParts[MAX_RESULT_KINDS] = {
    {true, false, false, false}, // variable load alone
    {false, true, false, false}, // constant load alone
    {true, false, false, true},  // variable load with the constant load fixed
    {false, true, true, false},  // constant load with the variable load fixed
    {true, true, false, false},  // both loads together
};

// Whether the laminate is a sandwich; an unclassified one is classified first.
bool IsSandwich(Handle laminate)
{
    if (laminate == nullptr)
        return false;
    if (GetItemIntVar(laminate, VRL_iLaminateType) == 0)
        LamClassify(laminate);
    return (GetItemIntVar(laminate, VRL_iLaminateType) & SandwichBits) != 0;
}

// A reserve factor that is a number: neither undefined nor infinite.
bool IsNumberRF(double rf)
{
    return rf != DBL_MAX && rf != DBL_INF;
}

// A positive value below the markers.
bool IsPositive(double value)
{
    return value > 0.0 && value < RF_CRIT;
}

// A face stress of a load-response part; 0 without the part or when the
// face has no stresses there (undefined).
double FaceStressOf(Handle part, int var)
{
    double stress = part != nullptr ? GetItemDoubleVar(var, part) : 0.0;
    return std::fabs(stress) < RF_CRIT ? stress : 0.0;
}

// The index-th IT_LAYER child of the laminate, or null.
Handle NthLayer(Handle laminate, int index)
{
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER && index-- == 0)
            return child;
    return nullptr;
}

// Deletes the face laminate by its handle, never by name.
void DeleteFaceLaminate()
{
    if (wrinklingValues.faceLaminate != nullptr)
        DeleteStoreItem(wrinklingValues.faceLaminate);
    wrinklingValues.faceLaminate = nullptr;
}

// Deletes the face laminate when a step is left, whichever way.
struct FaceLaminateScope {
    FaceLaminateScope() = default;
    FaceLaminateScope(const FaceLaminateScope&) = delete;
    FaceLaminateScope& operator=(const FaceLaminateScope&) = delete;
    ~FaceLaminateScope() { DeleteFaceLaminate(); }
};

// The face and core values allow a critical stress: positive moduli, a core
// shear modulus for both directions, a thickness ratio, and a face whose
// Poisson ratios leave 1 - nu_xy nu_yx positive.
bool WrinklingDataUsable()
{
    const WrinklingValues& w = wrinklingValues;
    return IsPositive(w.Ex) && IsPositive(w.Ey) && IsPositive(w.G) && std::fabs(w.nu) < RF_CRIT &&
           w.nu * w.nu * w.Ey < w.Ex && IsPositive(w.Ec) && IsPositive(w.G31) && IsPositive(w.G23) &&
           IsPositive(w.r);
}

// The reserve factor of the face for the state's current kind: undefined when
// the face or core data do not allow a critical stress; infinite when
// skipUnloaded is set and every scaled face stress is below 1 in magnitude;
// otherwise the search's factor. Stored in kindValue and as the face's
// reserve factor of the kind.
void EvaluateFaceKind(FailureEvalState* state, bool skipUnloaded)
{
    int k = state->resultKind;
    double factor;
    const double* scaled = wrinklingValues.stressParts;
    bool loaded = std::fabs(scaled[0]) >= 1.0 || std::fabs(scaled[1]) >= 1.0 || std::fabs(scaled[2]) >= 1.0;
    if (!WrinklingDataUsable())
        factor = DBL_MAX;
    else if (skipUnloaded && !loaded)
        factor = DBL_INF;
    else {
        EvalWrinklingSearch(state);
        factor = state->kindValue[k];
    }
    state->kindValue[k] = factor;
    (wrinklingValues.face == 1 ? wrinklingValues.topRF : wrinklingValues.bottomRF)[k] = factor;
}

// One face of a step: its laminate, properties and loads.
void PrepareFace(FailureEvalState* state, int face, double theta)
{
    wrinklingValues.face = face;
    WrinklingFaceLaminate(state);
    WrinklingFaceProperties(theta);
    WrinklingFaceLoads(state, theta);
}

// Makes the state's laminate and then its load response current.
void SelectStateLaminate(FailureEvalState* state)
{
    SetCurrentItem(state->laminate);
    if (state->lamLoadResponse != nullptr)
        SetCurrentItem(state->lamLoadResponse);
}

// The first and second mode texts of a stored wrinkling result.
struct ModeTexts {
    std::string first, second;
};

// The reserve factor of the more critical face and its texts.
double GoverningFace(double top, double bottom, ModeTexts& texts)
{
    if (IsNumberRF(top) || IsNumberRF(bottom)) {
        if (IsMoreCriticalRF(top, bottom)) {
            texts = {GetTxiText(TXI_FMODE_WR_TOP), GetTxiText(TXI_FMODE_WR_TOP2)};
            return top;
        }
        if (top == bottom) {
            texts = {std::string(GetTxiText(TXI_FMODE_WR_TOP)) + ", " + GetTxiText(TXI_FMODE_WR_BOT),
                     std::string(GetTxiText(TXI_FMODE_WR_TOP2)) + ", " + GetTxiText(TXI_FMODE_WR_BOT2)};
            return top;
        }
        texts = {GetTxiText(TXI_FMODE_WR_BOT), GetTxiText(TXI_FMODE_WR_BOT2)};
        return bottom;
    }
    texts = {GetTxiText(TXI_FMODE_WR_NO), GetTxiText(TXI_FMODE_WR_NO)};
    return top;
}

} // namespace

void WrinklingInit(FailureEvalState* state)
{
    WrinklingValues& w = wrinklingValues;
    std::fill(std::begin(state->kindValue), std::end(state->kindValue), DBL_MAX);
    w.Ex = w.Ey = w.G = w.nu = 0.0;
    w.Ec = w.G31 = w.G23 = w.k = w.p = w.r = 0.0;
    std::fill(std::begin(w.topRF), std::end(w.topRF), DBL_MAX);
    std::fill(std::begin(w.bottomRF), std::end(w.bottomRF), DBL_MAX);
    std::fill(std::begin(w.variableLoad), std::end(w.variableLoad), 0.0);
    std::fill(std::begin(w.constantLoad), std::end(w.constantLoad), 0.0);
    std::fill(std::begin(w.stressParts), std::end(w.stressParts), 0.0);
    std::fill(std::begin(w.strainParts), std::end(w.strainParts), 0.0);
    w.hTop = GetItemDoubleVar(VRL_h_t, state->laminate);
    w.hBottom = GetItemDoubleVar(VRL_h_b, state->laminate);
    w.hCore = GetItemDoubleVar(VRL_h_c, state->laminate);
}

void WrinklingCoreProperties(Handle laminate, int j)
{
    WrinklingValues& w = wrinklingValues;
    w.Ec = w.G31 = w.G23 = DBL_MAX;
    w.k = 0.5;
    w.p = 1.0 / 3.0;
    w.r = 1.0;
    if (laminate == nullptr)
        return;
    SetCurrentItem(laminate);
    Handle layer = NthLayer(laminate, j);
    Handle core = layer != nullptr ? GetItemPtrVar(VRY_LhPly, layer) : nullptr;
    if (core == nullptr)
        return;
    w.Ec = GetItemDoubleVar(VRP_E_3, core);
    if (GetItemIntVar(core, VRP_Physical) == HoneycombCore) {
        double hFace = w.face == 2 ? w.hBottom : w.hTop;
        w.k = 0.33;
        w.p = 0.5;
        w.G31 = w.G23 = 1.0;
        w.r = IsPositive(hFace) && IsPositive(w.hCore) ? hFace / w.hCore : DBL_MAX;
    } else {
        w.G31 = GetItemDoubleVar(VRP_G_31, core);
        w.G23 = GetItemDoubleVar(VRP_G_23, core);
    }
}

void WrinklingFaceLaminate(FailureEvalState* state)
{
    Handle laminate = state->laminate;
    int lastTop = GetItemIntVar(laminate, VRL_iLastFaceT);
    WrinklingCoreProperties(laminate, lastTop + 1);
    DeleteFaceLaminate();
    int first = 0, last = lastTop;
    if (wrinklingValues.face == 2) {
        first = GetItemIntVar(laminate, VRL_iFirstFaceB);
        last = GetItemIntVar(laminate, VRL_n) - 1;
    }
    if (first < 0 || first > last)
        return;
    wrinklingValues.faceLaminate = LamCreateVirtualCopy(laminate, first, last, WRINKLING_FACE_LAMINATE);
    if (wrinklingValues.faceLaminate != nullptr)
        SetCurrentItem(wrinklingValues.faceLaminate);
}

void WrinklingFaceProperties(double theta)
{
    WrinklingValues& w = wrinklingValues;
    w.Ex = w.Ey = w.G = w.nu = DBL_MAX;
    if (w.faceLaminate == nullptr)
        return;
    SetCurrentItem(w.faceLaminate);
    LamCalc2DAll(theta);
    SetCurrentItem(w.faceLaminate);
    Handle result = FindItemByDoubleVar(theta, VRL_theta, IT_LAMRES);
    if (result == nullptr)
        return;
    w.Ex = GetItemDoubleVar(VRL_E_f_x, result);
    w.Ey = GetItemDoubleVar(VRL_E_f_y, result);
    w.G = GetItemDoubleVar(VRL_G_f_xy, result);
    w.nu = GetItemDoubleVar(VRL_nu_f_xy, result);
}

void WrinklingFaceLoads(FailureEvalState* state, double theta)
{
    WrinklingValues& w = wrinklingValues;
    std::fill(std::begin(w.variableLoad), std::end(w.variableLoad), 0.0);
    std::fill(std::begin(w.constantLoad), std::end(w.constantLoad), 0.0);
    if (state->laminate == nullptr)
        return;
    SetCurrentItem(state->laminate);
    Handle response = LamFindLoadResponse(state->loading, theta);
    if (response == nullptr)
        return;
    const int* vars = w.face == 2 ? BottomFaceStress : TopFaceStress;
    Handle constant = LamFindLoadResponsePart(response, ConstantPart);
    Handle variable = LamFindLoadResponsePart(response, VariablePart);
    for (int c = 0; c < 3; ++c) {
        w.constantLoad[c] = FaceStressOf(constant, vars[c]);
        w.variableLoad[c] = FaceStressOf(variable, vars[c]);
    }
}

void WrinklingFaceStresses(FailureEvalState* state)
{
    WrinklingValues& w = wrinklingValues;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    double SF = options != nullptr ? GetItemDoubleVar(VRG_SF_l, options) : 1.0;
    if (!IsPositive(SF))
        SF = 1.0;
    double cV = state->fosVariable * SF;
    double cC = state->fosConstant * SF;
    std::fill(std::begin(w.stressParts), std::end(w.stressParts), 0.0);
    std::fill(std::begin(w.strainParts), std::end(w.strainParts), 0.0);
    if (state->resultKind < 0 || state->resultKind >= MAX_RESULT_KINDS)
        return;
    const KindParts& parts = KindLoadParts[state->resultKind];
    for (int c = 0; c < 3; ++c) {
        double variable = cV * w.variableLoad[c];
        double constant = cC * w.constantLoad[c];
        w.stressParts[c] = (parts.scaledVariable ? variable : 0.0) + (parts.scaledConstant ? constant : 0.0);
        w.stressParts[3 + c] = (parts.fixedVariable ? variable : 0.0) + (parts.fixedConstant ? constant : 0.0);
    }
}

WrinklingModuli WrinklingFaceModuli(double phi)
{
    const WrinklingValues& w = wrinklingValues;
    double s = std::sin(phi / DegreesPerRadian);
    double c = std::cos(phi / DegreesPerRadian);
    double s2 = s * s, c2 = c * c, s4 = s2 * s2, c4 = c2 * c2, s2c2 = s2 * c2;
    WrinklingModuli m;
    m.E1 = 1.0 / (c4 / w.Ex + s4 / w.Ey + s2c2 * (1.0 / w.G - 2.0 * w.nu / w.Ex));
    m.E2 = 1.0 / (s4 / w.Ex + c4 / w.Ey + s2c2 * (1.0 / w.G - 2.0 * w.nu / w.Ex));
    m.G12 = 1.0 / (2.0 * s2c2 * (2.0 / w.Ex + 2.0 / w.Ey + 4.0 * w.nu / w.Ex - 1.0 / w.G) + (s4 + c4) / w.G);
    m.nu12 = (w.nu / w.Ex * (s4 + c4) - (1.0 / w.Ex + 1.0 / w.Ey - 1.0 / w.G) * s2c2) * m.E1;
    m.nu21 = m.nu12 * m.E2 / m.E1;
    return m;
}

double WrinklingCriticalStress(double E, double angle, double nuProduct)
{
    const WrinklingValues& w = wrinklingValues;
    double a = std::fabs(angle);
    double Gc = a <= 45.0 || a >= 135.0 ? w.G31 : w.G23;
    return -w.k * std::pow(Gc * w.r * E * w.Ec / (1.0 - nuProduct), w.p);
}

void EvalWrinkling(FailureEvalState* state)
{
    double sx = trialStress[0], sy = trialStress[1], txy = trialStress[2];
    double m = (sx + sy) / 2.0;
    double R = std::sqrt(0.25 * (sx - sy) * (sx - sy) + txy * txy);
    double p1 = m + R, p2 = m - R;
    double thetaP;
    if (sx == sy)
        thetaP = txy > 0.0 ? 45.0 : -45.0;
    else
        thetaP = 0.5 * std::atan2(2.0 * txy, sx - sy) * DegreesPerRadian;

    double index = 0.0;
    if (p1 < 0.0 || p2 < 0.0) {
        WrinklingModuli moduli = WrinklingFaceModuli(-thetaP);
        double nuProduct = moduli.nu12 * moduli.nu21;
        double sigmaCr1 = WrinklingCriticalStress(moduli.E1, thetaP, nuProduct);
        double sigmaCr2 = WrinklingCriticalStress(moduli.E2, thetaP + 90.0, nuProduct);
        double f1 = p1 < 0.0 ? p1 / sigmaCr1 : 0.0;
        double f2 = p2 < 0.0 ? p2 / sigmaCr2 : 0.0;
        index = f2 > f1 ? f2 + f1 * f1 * f1 : f1 + f2 * f2 * f2;
    }
    state->kindValue[state->resultKind] = index;
}

void EvalWrinklingSearch(FailureEvalState* state)
{
    std::copy(std::begin(wrinklingValues.stressParts), std::end(wrinklingValues.stressParts),
              failureSearch.stressParts);
    std::copy(std::begin(wrinklingValues.strainParts), std::end(wrinklingValues.strainParts),
              failureSearch.strainParts);
    failureSearch.criterion = CRIT_WRINKLING;
    FailureLoadSearch();
    if (state->resultKind >= 0 && state->resultKind < MAX_RESULT_KINDS)
        state->kindValue[state->resultKind] = failureSearch.factor;
}

void LamWrinklingStep(double theta)
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr || !IsSandwich(state->laminate))
        return;
    FaceLaminateScope faceLaminate;
    WrinklingInit(state);
    for (int face = 1; face <= 2; ++face) {
        PrepareFace(state, face, theta);
        for (int k = 0; k < resultKindCount && k < MAX_RESULT_KINDS; ++k) {
            state->resultKind = k;
            WrinklingFaceStresses(state);
            EvaluateFaceKind(state, true);
        }
    }
    DeleteFaceLaminate();
    SelectStateLaminate(state);
}

void DlfWrinklingStep(int k, double theta)
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr || !IsSandwich(state->laminate) || k < 0 || k >= MAX_RESULT_KINDS)
        return;
    FaceLaminateScope faceLaminate;
    if (k == 0)
        WrinklingInit(state);
    state->resultKind = k;
    for (int face = 1; face <= 2; ++face) {
        PrepareFace(state, face, theta);
        WrinklingFaceStresses(state);
        EvaluateFaceKind(state, false);
    }
    DeleteFaceLaminate();
    SelectStateLaminate(state);
}

void StoreWrinklingResult(Handle item, FailureEvalState* state)
{
    for (int k = 0; k < resultKindCount && k < MAX_RESULT_KINDS; ++k) {
        ModeTexts texts;
        double rf = GoverningFace(wrinklingValues.topRF[k], wrinklingValues.bottomRF[k], texts);
        double ms, invRf;
        RFToMargins(rf, &ms, &invRf);
        const KindVars& vars = KindResultVars[k];
        SetItemStringVar(vars.mode, item, texts.first.c_str());
        SetItemStringVar(vars.mode2, item, texts.second.c_str());
        SetItemDoubleVar(rf, vars.rf, item);
        SetItemDoubleVar(ms, vars.ms, item);
        SetItemDoubleVar(invRf, vars.invRf, item);
    }
    for (int i = 0; i < 6; ++i)
        SetItemIntVar(ClassCriterionVars[i], state->classDefaults[i], item);
    SetItemIntVar(VRL_ResType, FR_WRINK, item);
}

Handle CombineWrinklingResult(FailureEvalState* state, Handle W)
{
    Handle result = state->lamResult;
    if (result == nullptr || state->lamLoadResponse == nullptr || W == nullptr)
        return nullptr;
    Handle copy = CopyItem(result);
    if (copy == nullptr)
        return nullptr;
    if (AppendChildItem(state->lamLoadResponse, copy) != 0) {
        FreeItem(copy);
        return nullptr;
    }
    SetItemIntVar(VRL_ResType, GetItemIntVar(result, VRL_ResType) + 2, copy);
    for (int k = 0; k < resultKindCount && k < MAX_RESULT_KINDS; ++k) {
        double r = GetItemDoubleVar(KindResultVars[k].rf, result);
        double w = GetItemDoubleVar(KindResultVars[k].rf, W);
        bool wrinklingGoverns = IsMoreCriticalRF(w, r) != 0;
        state->kindGoverning[k] = wrinklingGoverns ? WrinklingGoverns : LaminateGoverns;
        CopyKindResult(wrinklingGoverns ? W : result, k, copy);
    }
    return copy;
}

void LamStoreWrinklingResult(FailureEvalState* state, double theta)
{
    FaceLaminateScope faceLaminate;
    if (state == nullptr || state->wrinkling == 0 || !IsSandwich(state->laminate))
        return;
    if (state->lamLoadResponse == nullptr)
        return;
    SetCurrentItem(state->lamLoadResponse);
    Handle wrinklingResult = CreateStoreItem(IT_LAMRESRF);
    if (wrinklingResult == nullptr)
        return;
    StoreWrinklingResult(wrinklingResult, state);
    SetCurrentItem(state->laminate);
    SetCurrentItem(FindItemByDoubleVar(theta, VRL_theta, IT_LAMRES));
    CombineWrinklingResult(state, wrinklingResult);
    SetCurrentItem(state->lamLoadResponse);
}
