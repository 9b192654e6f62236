// The stresses of the two faces of a sandwich laminate as a whole: the
// thickness averages of the layer stresses of each face and the principal
// stress of larger magnitude of each average.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The face variables of a laminate load-response item: x, y, s, principal.
struct FaceVars {
    int average[3];
    int principal;
};

constexpr FaceVars TopFace = {{VRL_sig_ft_x, VRL_sig_ft_y, VRL_sig_ft_s}, VRL_sig_ft_pr};
constexpr FaceVars BottomFace = {{VRL_sig_fb_x, VRL_sig_fb_y, VRL_sig_fb_s}, VRL_sig_fb_pr};

// The load types whose laminate items receive face stresses.
constexpr int FaceLoadTypes[] = {LLR_VAR_ACT, LLR_VAR_MECH, LLR_CONST_ACT, LLR_CONST_MECH, LLR_RES_ACT, LLR_RES_MECH};

constexpr int SandwichBits = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;

constexpr int TopStress[3] = {VRY_sig_xt, VRY_sig_yt, VRY_sig_st};
constexpr int BottomStress[3] = {VRY_sig_xb, VRY_sig_yb, VRY_sig_sb};

double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
}

// The principal value of larger magnitude of the plane stress (x, y, s); a
// tie takes the larger one.
double PrincipalOfLargerMagnitude(double x, double y, double s)
{
    double r = std::sqrt((x - y) * (x - y) + 4.0 * s * s);
    double p1 = (x + y + r) / 2.0;
    double p2 = (x + y - r) / 2.0;
    return std::fabs(p2) > std::fabs(p1) ? p2 : p1;
}

// The face of layers first .. last for the load type into the item, from the
// layers' items of the loading at theta (trapezoidal thickness average).
void AverageFace(const std::vector<Handle>& layers, int first, int last, Handle loading, int loadType,
                 double theta, Handle item, const FaceVars& face)
{
    double T = 0.0;
    double S[3] = {0.0, 0.0, 0.0};
    if (first < 0)
        return;
    last = std::min(last, static_cast<int>(layers.size()) - 1);
    for (int i = first; i <= last; ++i) {
        SetCurrentItem(layers[i]);
        Handle layerItem = LayerGetLoadResponse(theta, loading, loadType);
        if (layerItem == nullptr)
            continue;
        double t = ZeroIfUndefined(GetItemDoubleVar(VRY_Lt, layers[i]));
        T += t;
        for (int c = 0; c < 3; ++c)
            S[c] += (ZeroIfUndefined(GetItemDoubleVar(TopStress[c], layerItem)) +
                     ZeroIfUndefined(GetItemDoubleVar(BottomStress[c], layerItem))) *
                    t / 2.0;
    }
    if (T == 0.0)
        return;
    for (int c = 0; c < 3; ++c)
        SetItemDoubleVar(S[c] / T, face.average[c], item);
    SetItemDoubleVar(PrincipalOfLargerMagnitude(S[0], S[1], S[2]) / T, face.principal, item);
}

} // namespace

void LamCalcFaceStresses(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    if (!IsDefined(GetItemDoubleVar(VRL_h_c, laminate)))
        LamClassify(nullptr);
    if ((GetItemIntVar(laminate, VRL_iLaminateType) & SandwichBits) == 0)
        return;

    Handle response = GetCurrentItem(IT_LAMLRSP);
    Handle loading = GetCurrentItem(IT_LOADING);
    int n = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    if (static_cast<int>(layers.size()) > n)
        layers.resize(std::max(n, 0));

    struct FaceRange {
        int first, last;
        const FaceVars& vars;
    };
    const FaceRange faces[] = {
        {0, GetItemIntVar(laminate, VRL_iLastFaceT), TopFace},
        {GetItemIntVar(laminate, VRL_iFirstFaceB), n - 1, BottomFace},
    };
    for (const FaceRange& face : faces)
        for (int loadType : FaceLoadTypes) {
            Handle item = FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, loadType);
            if (item != nullptr)
                AverageFace(layers, face.first, face.last, loading, loadType, theta, item, face.vars);
        }
}
