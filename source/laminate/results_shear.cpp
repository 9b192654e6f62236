// The out-of-plane shear stiffness of a laminate and the transverse shear
// steps that the FE stiffness terms call.
//
// provisional: LamCalcTransverseShearModuli and LamCalcShearCorrection only
// set the angle or do nothing yet; the transverse shear moduli and the shear
// correction factors come with the transverse shear analysis.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/results_internal.h"
#include "special/special.h"

#include <cfloat>
#include <vector>

namespace {

} // namespace

// A44 = sum G44 t, A45 = sum G45 t, A55 = sum G55 t over the layers, each
// ply's transverse shear stiffness turned to the laminate angle plus the
// layer angle; CA is the inverse of that 2 x 2 matrix.
void LamCalcOopShear(double theta)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr)
        return;
    Handle result = FindOrCreateLamResult(theta);
    if (result == nullptr)
        return;
    int status = GetItemIntVar(result, VRL_EgnCalcStat);
    if (IsDefined(GetItemDoubleVar(VRL_SA_44, result))) {
        SetItemIntVar(VRL_EgnCalcStat, status | 2, result);
        return;
    }

    int layerCount = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    bool complete = layerCount > 0 && static_cast<int>(layers.size()) >= layerCount;
    std::vector<double> a44, a45, a55;
    DenseMatrix* G = complete ? NewDenseMatrix(2, 2) : nullptr;
    complete = complete && G != nullptr;
    for (int k = 0; complete && k < layerCount; ++k) {
        Handle layer = layers[k];
        SetCurrentItem(layer);
        const char* plyName = ItemTextOrNull(VRY_LPly, layer);
        double layerAngle = GetItemDoubleVar(VRY_Ltheta, layer);
        double t = GetItemDoubleVar(VRY_Lt, layer);
        Handle ply = plyName != nullptr ? SetItemByName(IT_PLY, plyName) : nullptr;
        if (ply == nullptr || !IsDefined(layerAngle) || !IsDefined(t) ||
            !PlyCalc2DEng(theta + layerAngle) ||
            PlyTransverseShearAtAngle(G, theta + layerAngle) == nullptr) {
            complete = false;
            break;
        }
        a44.push_back(G->row[0][0] * t);
        a45.push_back(G->row[0][1] * t);
        a55.push_back(G->row[1][1] * t);
    }
    if (G != nullptr)
        FreeDenseMatrix(G);
    SetCurrentItem(result);
    if (!complete) {
        SetItemDoubleVar(DBL_MAX, VRL_SA_44, result);
        SetItemDoubleVar(DBL_MAX, VRL_SA_45, result);
        SetItemDoubleVar(DBL_MAX, VRL_SA_55, result);
        return;
    }

    double SA44 = (GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL) != 0
                      ? GetMetalSandwichCoreShearTerm()
                      : SortedSum(a44.data(), layerCount);
    double SA45 = SortedSum(a45.data(), layerCount);
    double SA55 = SortedSum(a55.data(), layerCount);
    SetCurrentItem(result);
    SetItemDoubleVar(SA44, VRL_SA_44, result);
    SetItemDoubleVar(SA45, VRL_SA_45, result);
    SetItemDoubleVar(SA55, VRL_SA_55, result);
    double det = SA55 * SA44 - SA45 * SA45;
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : SA55 / det, VRL_CA_44, result);
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : -SA45 / det, VRL_CA_45, result);
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : SA44 / det, VRL_CA_55, result);
    SetItemIntVar(VRL_EgnCalcStat, status | 2, result);
}

int LamCalcTransverseShearModuli(double angle)
{
    Handle options = OptionsItem();
    if (options != nullptr)
        SetItemDoubleVar(angle, VRG_LamAngle, options);
    return 0;
}

void LamCalcShearCorrection() {}
