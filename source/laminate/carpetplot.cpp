// Carpet plots: a property of the laminates made of one ply at 0, +theta,
// -theta and 90 degrees, over the share of the +-theta plies, one curve per
// share of 0-degree plies and one per share of 90-degree plies. Each grid
// point is a virtual laminate "VirtCplLam" of 1 mm; strengths are taken under
// a virtual unit loading "VirtCplLoading". The curves go to the macro
// language's double store, their labels to its selection list, the values of
// the three pure laminates to VRG_crp_RF_0100, VRG_crp_RF_90100 and
// VRG_crp_RF_th100.
#include "laminate/laminate.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "macro/macro.h"
#include "special/special.h"

#include <cfloat>
#include <cstdio>
#include <utility>
#include <string>

namespace {

// The double epsilon: the thickness that keeps an empty share's layer in
// the lay-up.
constexpr double EmptyShareThickness = 2.220446049250313e-16;
// Every grid laminate is 1 mm thick.
constexpr double GridThickness = 0.001;

struct CarpetPlotContext {
    int resultVar = 0;
    double xStep = 0.0;
    double step0 = 0.0;
    double step90 = 0.0;
    double theta = 0.0;
    double share0 = 0.0, shareTheta = 0.0, share90 = 0.0;
    Handle laminate = nullptr;
    Handle loading = nullptr;
    std::string plyName;
    int family = 1;
    // The notch of notched strengths (extension variables found by name),
    // read once per plot: undefined when the case has none.
    double edgeDistance = DBL_MAX;
    double radius = DBL_MAX;
};

CarpetPlotContext Carpet;

constexpr int StiffnessResults[] = {VRL_E_k_0_x,     VRL_E_k_0_y,     VRL_G_k_0_xy,
                                    VRL_nu_k_0_xy,   VRL_nu_k_0_yx,   VRL_alpha_k_0_x,
                                    VRL_alpha_k_0_y, VRL_beta_k_0_x,  VRL_beta_k_0_y};

bool IsOneOf(int var, std::initializer_list<int> vars)
{
    for (int candidate : vars)
        if (candidate == var)
            return true;
    return false;
}

bool IsStiffnessResult(int var)
{
    for (int candidate : StiffnessResults)
        if (candidate == var)
            return true;
    return false;
}

bool IsStrainResult(int var)
{
    return IsOneOf(var, {VRG_crp_epsxt, VRG_crp_epsxc, VRG_crp_epsyt, VRG_crp_epsyc, VRG_crp_gamxy});
}

// A value of the first options item of the case for a variable found by
// name; undefined when no variable has the name.
double NamedOption(const char* name)
{
    const int var = GetVarId(name);
    Handle options = GetNthItem(0, IT_GENERAL);
    return var >= 0 && options != nullptr && GetVarStorageKind(var) == SK_DOUBLE ? GetItemDoubleVar(var, options)
                                                                                  : DBL_MAX;
}

void CarpetInitContext()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    Carpet = CarpetPlotContext();
    Carpet.plyName = NullText;
    if (options != nullptr) {
        Carpet.resultVar = GetItemIntVar(options, VRG_crp_resitem);
        Carpet.xStep = GetItemDoubleVar(VRG_crp_deltath, options);
        Carpet.step0 = GetItemDoubleVar(VRG_crp_delta0, options);
        Carpet.step90 = GetItemDoubleVar(VRG_crp_delta90, options);
        const char* name = GetItemStringVar(VRG_crp_PlyName, options);
        Carpet.plyName = std::string(name != nullptr ? name : NullText).substr(0, 79);
    }
    const Array* values = AnalysisSelection.values;
    Carpet.theta = values != nullptr && values->count > 0 ? GetDoubleArrayElem(values, 0) : 0.0;
    // Nothing of the plot changes the notch, so every grid point has the
    // same one.
    Carpet.edgeDistance = NamedOption("VRG_NC_edge_distance");
    Carpet.radius = NamedOption("VRG_NC_radius");
    MacroSelectionList().clear();
    SetIntVar(VRG_ResType, 0);
    SetIntVar(VRG_DLF, 0);
}

// Finishes the current laminate's lay-up: ply references, stack and
// stiffness at 0 (or VRL_SMClassif "-"), as the lay-up's end mark does. The
// lay-up text is left out: nobody reads it before the grid laminate goes, and
// it costs a tenth of a grid point.
void FinishLayup()
{
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
    if (CheckLaminatePlies(CheckPlyInPlaneConstants))
        LamCalc2DStiff(0.0);
    else
        SetItemStringVar(VRL_SMClassif, GetCurrentItem(IT_LAMINATE), "-");
}

void CarpetBuildLayup(const double t[4])
{
    const double angles[4] = {0.0, Carpet.theta, -Carpet.theta, 90.0};
    for (int n = 0; n < 4; ++n)
        if (t[n] > 0.0)
            NewItemWithValues(Carpet.plyName.c_str(), MOD_REAL_LAYER, 0, t[n], angles[n]);
    FinishLayup();
}

void DeleteVirtualLaminate()
{
    if (Carpet.laminate != nullptr)
        DeleteStoreItem(Carpet.laminate);
    Carpet.laminate = nullptr;
}

// A new "VirtCplLam" under the case whose lay-up `layup` builds; it becomes
// current with its layers' failure criteria assigned.
template <typename Layup>
void MakeVirtualLaminate(Layup layup)
{
    DeleteVirtualLaminate();
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    if (laminate == nullptr)
        return;
    SetItemStringVar(VRL_Name, laminate, "VirtCplLam");
    layup();
    Carpet.laminate = laminate;
    // The lay-up's end mark has just rebuilt the layer stack.
    SetCurrentItem(laminate);
    LamAssignFailureFuncs();
}

void CarpetCreateLaminate()
{
    const double t[4] = {0.00025, 0.00025, 0.00025, 0.00025};
    MakeVirtualLaminate([&] { CarpetBuildLayup(t); });
}

double ShareThickness(double share, double divisor)
{
    double t = share / divisor * GridThickness;
    return t == 0.0 ? EmptyShareThickness : t;
}

void CarpetCreatePointLaminate()
{
    const double t[4] = {ShareThickness(Carpet.share0, 100.0), ShareThickness(Carpet.shareTheta, 200.0),
                         ShareThickness(Carpet.shareTheta, 200.0), ShareThickness(Carpet.share90, 100.0)};
    MakeVirtualLaminate([&] { CarpetBuildLayup(t); });
}

void CarpetCreateAngleLaminate(double angle)
{
    MakeVirtualLaminate([&] {
        if (angle == 0.0 || angle == 90.0) {
            NewItemWithValues(Carpet.plyName.c_str(), MOD_REAL_LAYER, 0, GridThickness, angle);
        } else {
            NewItemWithValues(Carpet.plyName.c_str(), MOD_REAL_LAYER, 0, GridThickness / 2, angle);
            NewItemWithValues(Carpet.plyName.c_str(), MOD_REAL_LAYER, 0, GridThickness / 2, -angle);
        }
        FinishLayup();
    });
}

// The unit force of the result variable: its component and sign.
void CarpetCreateLoading()
{
    Handle loading = CreateStoreItem(IT_LOADING);
    if (loading == nullptr)
        return;
    SetItemStringVar(VRD_Name, loading, "VirtCplLoading");
    SetItemIntVar(VRD_Type, 1, loading);
    Carpet.loading = loading;
    Handle part = CreateStoreItem(IT_LOADPART);
    if (part == nullptr)
        return;
    SetItemIntVar(VRD_Part, 0, part);
    const int var = Carpet.resultVar;
    const double sign = IsOneOf(var, {VRG_crp_sigxc, VRG_crp_sigyc, VRG_crp_epsxc, VRG_crp_epsyc}) ? -1.0 : 1.0;
    if (IsOneOf(var, {VRG_crp_sigxt, VRG_crp_sigxc, VRG_crp_epsxt, VRG_crp_epsxc}))
        SetItemDoubleVar(sign, VRD_f1, part);
    else if (IsOneOf(var, {VRG_crp_sigyt, VRG_crp_sigyc, VRG_crp_epsyt, VRG_crp_epsyc}))
        SetItemDoubleVar(sign, VRD_f2, part);
    else if (IsOneOf(var, {VRG_crp_tauxy, VRG_crp_gamxy}))
        SetItemDoubleVar(sign, VRD_f3, part);
}

void CarpetEvalStiffness()
{
    SetCurrentItem(Carpet.laminate);
    LamCalc2DStiff(0.0);
    if (IsOneOf(Carpet.resultVar, {VRL_alpha_k_0_x, VRL_alpha_k_0_y}))
        LamCalc2DThermal(0.0);
    if (IsOneOf(Carpet.resultVar, {VRL_beta_k_0_x, VRL_beta_k_0_y}))
        LamCalc2DMoisture(0.0);
}

// The laminate stress at first-ply failure (Pa) under the unit load of 1 N/m
// on the 1 mm laminate, or the strain it causes.
void CarpetEvalFailure()
{
    SetCurrentItem(Carpet.laminate);
    SetDoubleVar(VRG_LamAngle, 0.0);
    if (IsEnvironmentDistributed() == 1)
        RunAnalysisObject(AO_LAMINATE_MARGINS);
    else
        ApplyFailureSettings();
    Handle failure = GetCurrentItem(IT_LAMRESRF);
    double value = failure != nullptr ? GetItemDoubleVar(VRL_RF, failure) * 1000.0 : 0.0;
    const int var = Carpet.resultVar;
    if (IsStrainResult(var)) {
        Handle result = FindItemByDoubleVar(0.0, VRL_theta, IT_LAMRES);
        if (result != nullptr)
            SetCurrentItem(result);
        int modulus = IsOneOf(var, {VRG_crp_epsxt, VRG_crp_epsxc})   ? VRL_E_k_0_x
                      : IsOneOf(var, {VRG_crp_epsyt, VRG_crp_epsyc}) ? VRL_E_k_0_y
                                                                     : VRL_G_k_0_xy;
        value /= GetDoubleVar(modulus);
    }
    SetDoubleVar(var, value);
}

// The strength of the laminate with a hole of radius r (Pa under the unit
// load of 1 N/m on the 1 mm laminate): the smallest first-ply-failure reserve
// factor of the points at the characteristic distance d from the hole edge,
// over the angles -90 to 90 degrees in steps of 2.5, times 1000.
void CarpetEvalNotched(double d, double r)
{
    SetCurrentItem(Carpet.laminate);
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    SetItemDoubleVar(d, VRG_ntc_d0, options);
    for (const auto& [var, value] : {std::pair{VRG_ntc_lrsp, 0}, std::pair{VRG_ntc_loadtype, 0},
                                     std::pair{VRG_ntc_shape, 0}})
        SetItemIntVar(var, value, options);
    for (int var : {VRG_ntc_load_x, VRG_ntc_load_y, VRG_ntc_load_xy, VRG_ntc_a, VRG_ntc_b})
        SetItemDoubleVar(0.0, var, options);
    SetItemDoubleVar(DBL_MAX, VRG_ntc_n, options);
    SetItemDoubleVar(r, VRG_ntc_r, options);
    double smallest = 1e9;
    for (int k = 0; k <= 72; ++k) {
        SetItemDoubleVar(-90.0 + 2.5 * k, VRG_ntc_phi, options);
        if (SelectNotchedResultItem() == 0) {
            AnalyseNotchedLaminate();
            SelectNotchedResultItem();
        }
        if (GetCurrentItem(IT_NTCRES) != nullptr && SelectNotchedSummaryItems() == 0) {
            RefreshNotchSummary();
            SelectNotchedSummaryItems();
        }
        Handle summary = FindItemByIntVar(FR_FPF, IT_NTCSUM, VRLN_Restype);
        if (summary != nullptr && GetItemDoubleVar(VRLN_RF_min, summary) <= smallest)
            smallest = GetItemDoubleVar(VRLN_RF_min, summary);
        DeleteStoreItemsOfType(IT_NTCRES);
        DeleteStoreItemsOfType(IT_NTCSUM);
        SetCurrentItem(Carpet.laminate);
        LamDeleteResults();
    }
    SetDoubleVar(Carpet.resultVar, smallest * 1000.0);
}

void CarpetEvalPoint(int mode)
{
    if (mode == 1) {
        CarpetEvalStiffness();
        return;
    }
    if (Carpet.edgeDistance != DBL_MAX && Carpet.radius != DBL_MAX && GetVarQuantity(Carpet.resultVar) != 63)
        CarpetEvalNotched(Carpet.edgeDistance, Carpet.radius);
    else
        CarpetEvalFailure();
}

// The result variable in the display unit of its quantity.
double DisplayedResult()
{
    const int var = Carpet.resultVar;
    return ConvertToUnit(GetVarQuantity(var), GetDoubleVar(var));
}

void CarpetFillFamily(int mode, int& row)
{
    const double step = Carpet.family == 1 ? Carpet.step0 : Carpet.step90;
    // Steps that do not advance would never end the curves.
    if (100.01 - step <= 0.0 || step <= 0.0 || Carpet.xStep <= 0.0)
        return;
    double curveShare = 0.0;
    do {
        int column = 1;
        for (double x = 0.0; x < 100.01 - curveShare; x += Carpet.xStep) {
            Carpet.shareTheta = x;
            double& share = Carpet.family == 1 ? Carpet.share0 : Carpet.share90;
            double& rest = Carpet.family == 1 ? Carpet.share90 : Carpet.share0;
            share = curveShare;
            rest = 100.0 - x - curveShare;
            CarpetCreatePointLaminate();
            CarpetEvalPoint(mode);
            MacroStoreDouble(column, row, DisplayedResult());
            ++column;
        }
        char label[64];
        std::snprintf(label, sizeof label, Carpet.family == 1 ? "%4.0lf%%  0\xC2\xB0" : "%4.0lf%% 90\xC2\xB0",
                      curveShare);
        MacroSelectionList().emplace_back(label);
        ++row;
        curveShare += step;
    } while (curveShare < 100.01 - step);
}

void CarpetFillFamilies(int mode, int& row)
{
    for (int family : {1, 2}) {
        Carpet.family = family;
        CarpetFillFamily(mode, row);
    }
}

void CarpetCornerValues(int mode)
{
    const double angles[3] = {0.0, 90.0, Carpet.theta};
    const int targets[3] = {VRG_crp_RF_0100, VRG_crp_RF_90100, VRG_crp_RF_th100};
    for (int n = 0; n < 3; ++n) {
        CarpetCreateAngleLaminate(angles[n]);
        CarpetEvalPoint(mode);
        double value = DisplayedResult();
        SetDoubleVar(targets[n], value);
    }
}

void CarpetStoreAxis(int rows)
{
    int column = 1;
    if (Carpet.xStep > 0.0)
        for (double x = 0.0; x < 101.0; x += Carpet.xStep)
            MacroStoreDouble(column++, 0, x);
    for (int row = 0; row < rows; ++row)
        MacroStoreDouble(0, row, Carpet.resultVar);
}

void CarpetPlotStiffness()
{
    CarpetInitContext();
    CarpetCreateLaminate();
    int row = 1;
    CarpetFillFamilies(1, row);
    CarpetCornerValues(1);
    CarpetStoreAxis(row);
    DeleteVirtualLaminate();
}

void CarpetPlotStrength()
{
    CarpetInitContext();
    CarpetCreateLaminate();
    CarpetCreateLoading();
    int row = 1;
    CarpetFillFamilies(2, row);
    CarpetStoreAxis(row);
    CarpetCornerValues(2);
    DeleteVirtualLaminate();
    if (Carpet.loading != nullptr)
        DeleteStoreItem(Carpet.loading);
    Carpet.loading = nullptr;
}

} // namespace

void CarpetPlotCalcResult()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options != nullptr) {
        // Steps that do not advance would never end the curves.
        for (int var : {VRG_crp_delta0, VRG_crp_delta90, VRG_crp_deltath}) {
            const double step = GetItemDoubleVar(var, options);
            if (!(step > 0.0 && step <= 100.0)) {
                AppMessage(nullptr, "Carpet plot: the line intervals and the theta-line step must lie above 0 "
                                    "and at most 100 %%");
                return;
            }
        }
    }
    // The plot runs with the result type and the degraded-laminate flag at
    // 0; the options keep the user's own afterwards.
    const int resultType = options != nullptr ? GetItemIntVar(options, VRG_ResType) : 0;
    const int degraded = options != nullptr ? GetItemIntVar(options, VRG_DLF) : 0;
    if (options != nullptr && IsStiffnessResult(GetItemIntVar(options, VRG_crp_resitem)))
        CarpetPlotStiffness();
    else
        CarpetPlotStrength();
    if (options != nullptr) {
        SetItemIntVar(VRG_ResType, resultType, options);
        SetItemIntVar(VRG_DLF, degraded, options);
    }
}
