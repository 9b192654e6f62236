// The stiffness terms of wall laminates, the guard that restores the current
// laminate and angles, and the failure evaluation under a temporary loading.
#include "beam/beam_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "laminate/laminate.h"

namespace {

struct TermRow {
    int var;
    double WallTerms::*member;
};

constexpr TermRow TermRows[] = {
    {VRL_CA0_11, &WallTerms::CA0_11}, {VRL_CA0_66, &WallTerms::CA0_66}, {VRL_NCA0_11, &WallTerms::NCA0_11},
    {VRL_CA_11, &WallTerms::a11},     {VRL_CA_66, &WallTerms::a66},     {VRL_CB_11, &WallTerms::b11},
    {VRL_CD_11, &WallTerms::d11},     {VRL_CD_66, &WallTerms::d66},     {VRL_SA_11, &WallTerms::A11},
    {VRL_SA_12, &WallTerms::A12},     {VRL_SA_22, &WallTerms::A22},     {VRL_SA_66, &WallTerms::A66},
    {VRL_SB_12, &WallTerms::B12},     {VRL_SB_16, &WallTerms::B16},
};

constexpr int BendingVars[6] = {VRL_SD_11, VRL_SD_12, VRL_SD_16, VRL_SD_22, VRL_SD_26, VRL_SD_66};

} // namespace

WallTerms ReadWallTerms(Handle laminate)
{
    WallTerms terms;
    if (laminate == nullptr)
        return terms;
    SetCurrentItem(laminate);
    Handle result = LamGetResultAtAngle(0.0);
    terms.laminate = laminate;
    terms.result = result;
    terms.h = GetItemDoubleVar(VRL_h, laminate);
    terms.mA = GetItemDoubleVar(VRL_m_A, laminate);
    terms.rho = GetItemDoubleVar(VRL_rho, laminate);
    if (result == nullptr)
        return terms;
    for (const TermRow& row : TermRows)
        terms.*row.member = GetItemDoubleVar(row.var, result);
    for (int i = 0; i < 6; ++i)
        terms.D[i] = GetItemDoubleVar(BendingVars[i], result);
    terms.det = terms.a11 * terms.d11 - terms.b11 * terms.b11;
    if (terms.det != 0.0) {
        terms.Ew = terms.d11 / terms.det;
        terms.Dw = terms.a11 / terms.det;
        terms.Bw = -terms.b11 / terms.det;
    }
    return terms;
}

CurrentLaminateGuard::CurrentLaminateGuard()
    : ply_(GetCurrentItem(IT_PLY)), laminate_(GetCurrentItem(IT_LAMINATE)),
      plyAngle_(GetOptionDouble(VRG_PlyAngle, 0.0)), lamAngle_(GetOptionDouble(VRG_LamAngle, 0.0))
{
}

CurrentLaminateGuard::~CurrentLaminateGuard()
{
    if (ply_ != nullptr)
        SetCurrentItem(ply_);
    if (laminate_ != nullptr)
        SetCurrentItem(laminate_);
    if (plyAngle_ != DBL_MAX)
        SetOptionDouble(VRG_PlyAngle, plyAngle_);
    if (lamAngle_ != DBL_MAX)
        SetOptionDouble(VRG_LamAngle, lamAngle_);
}

void SetOptionDouble(int var, double value)
{
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemDoubleVar(value, var, options);
}

double GetOptionDouble(int var, double fallback)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    return options != nullptr ? GetItemDoubleVar(var, options) : fallback;
}

int GetOptionInt(int var)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    return options != nullptr ? GetItemIntVar(options, var) : 0;
}

Handle CreateVirtualLoading(const char* name, int type, Handle* part)
{
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr)
        return nullptr;
    SetItemStringVar(VRD_Name, loading, name);
    SetItemIntVar(VRD_Type, type, loading);
    Handle loadPart = AllocItem(IT_LOADPART);
    if (loadPart != nullptr) {
        AppendChildItem(loading, loadPart);
        SetItemIntVar(VRD_Part, 0, loadPart);
    }
    SetCurrentItem(loading);
    if (part != nullptr)
        *part = loadPart;
    return loading;
}

Handle EvaluateCurrentLaminateFailure()
{
    if (IsEnvironmentDistributed() != 0)
        RunAnalysisObject(AO_LAMINATE_MARGINS);
    else
        ApplyFailureSettings();
    return LamFindFailureResult(1) != 0 ? GetCurrentItem(IT_LAMRESRF) : nullptr;
}

std::string TextOrDash(const char* text)
{
    return text != nullptr && text != NullText ? std::string(text) : std::string("-");
}
