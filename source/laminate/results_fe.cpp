// What the FE solver takes from a laminate: its stiffness terms at an angle
// and the z coordinates of its layers.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

#include <cstdlib>

namespace {

// A transverse shear stiffness group: its four variables in row order and the
// shear steps that compute them after the out-of-plane shear stiffness.
struct ShearGroup {
    // Elements (0,0), (0,1), (1,0) and (1,1); the 45 term is listed twice because the matrix is
    // symmetric.
    int vars[4];
    bool needsModuli;     // LamCalcTransverseShearModuli
    bool needsCorrection; // LamCalcShearCorrection
};

constexpr ShearGroup ShearGroups[] = {
    {{VRL_SA_44, VRL_SA_45, VRL_SA_45, VRL_SA_55}, false, false},
    {{VRL_CA_44, VRL_CA_45, VRL_CA_45, VRL_CA_55}, false, false},
    {{VRL_kSA_44, VRL_kSA_45, VRL_kSA_45, VRL_kSA_55}, true, false},
    {{VRL_kCA_44, VRL_kCA_45, VRL_kCA_45, VRL_kCA_55}, true, false},
    {{VRL_kNSA_44, VRL_kNSA_45, VRL_kNSA_45, VRL_kNSA_55}, true, false},
    {{VRL_kNCA_44, VRL_kNCA_45, VRL_kNCA_45, VRL_kNCA_55}, true, false},
    {{VRL_k_44, VRL_k_45, VRL_k_45, VRL_k_55}, false, true},
};

// Any member selects its whole group: VRL_SA_45, as LamStoreShearCorrection passes it, yields all
// four SA terms.
const ShearGroup* FindShearGroup(int varId)
{
    for (const ShearGroup& group : ShearGroups)
        for (int var : group.vars)
            if (var == varId)
                return &group;
    return nullptr;
}

bool IsLaminateResultMatrix(int varId)
{
    const VarDef* def = GetVarDef(varId);
    return def != nullptr && def->ownerType == IT_LAMRES && def->kind == SK_MAT3;
}

} // namespace

// Writes nothing without a laminate, a known varId or a laminate result, and for a shear group
// only the upper left 2 x 2, so the caller must initialize out.
void LamGetFEStiffness(double out[3][3], int varId, double theta)
{
    if (CurrentLaminate() == nullptr)
        return;
    const ShearGroup* group = FindShearGroup(varId);
    if (group == nullptr && !IsLaminateResultMatrix(varId))
        return;
    {
        // The shear correction works at VRG_LamAngle, so it runs inside the
        // angle's scope like every other step.
        ScopedLamAngle angle(theta);
        LamGetResultAtAngle(theta);
        if (group != nullptr) {
            LamCalcOopShear(theta);
            // LamCalcTransverseShearModuli overwrites VRG_LamAngle and does not put it back; the
            // scope does.
            if (group->needsModuli)
                LamCalcTransverseShearModuli(theta);
            // LamCalcShearCorrection comes back into this function through
            // LamFillFEStiffnessMatrix, asking for the SA group; that group needs no correction,
            // so the nesting ends there.
            if (group->needsCorrection)
                LamCalcShearCorrection();
        }
    }
    Handle result = GetCurrentItem(IT_LAMRES);
    if (result == nullptr)
        return;
    if (group == nullptr) {
        const double* M = ItemMatrix(result, varId);
        for (int i = 0; M != nullptr && i < 9; ++i)
            out[i / 3][i % 3] = M[i];
        return;
    }
    out[0][0] = GetItemDoubleVar(group->vars[0], result);
    out[0][1] = GetItemDoubleVar(group->vars[1], result);
    out[1][0] = GetItemDoubleVar(group->vars[2], result);
    out[1][1] = GetItemDoubleVar(group->vars[3], result);
}

void LamFillFEStiffnessMatrix(DenseMatrix* m, int varId, double theta)
{
    if (m == nullptr || m->row == nullptr)
        return;
    // The zeros reach the target wherever LamGetFEStiffness writes nothing: a 3 x 3 matrix gets a
    // shear group in its upper left 2 x 2 and zeros elsewhere.
    double local[3][3] = {};
    LamGetFEStiffness(local, varId, theta);
    for (int i = 0; i < m->rows && i < 3; ++i) {
        if (m->row[i] == nullptr)
            continue;
        for (int j = 0; j < m->rows && j < m->cols && j < 3; ++j)
            m->row[i][j] = local[i][j];
    }
}

// Writes top, middle and bottom z per layer, three doubles in a row, so a buffer given must hold 3
// * VRL_n of them. Without one the block comes from malloc and the caller has to free it. Null
// when VRL_n is below 1 or malloc fails.
double* LamLayerZList(double* buffer, Handle laminate)
{
    Handle before = CurrentLaminate();
    SetItemByHandle(laminate);
    Handle current = CurrentLaminate();
    int layerCount = GetItemIntVar(current, VRL_n);
    double* rows = nullptr;
    if (layerCount >= 1 && (rows = buffer) == nullptr)
        rows = static_cast<double*>(std::malloc(static_cast<size_t>(layerCount) * 3 * sizeof(double)));
    if (rows != nullptr) {
        std::vector<Handle> layers = ChildrenOfType(current, IT_LAYER);
        for (int i = 0; i < layerCount; ++i) {
            // VRL_n sets the row count; rows beyond the layers found get DBL_MAX in all three
            // places.
            Handle layer = i < static_cast<int>(layers.size()) ? layers[i] : nullptr;
            double zTop = layer != nullptr ? GetItemDoubleVar(VRY_Lzt, layer) : DBL_MAX;
            double zBottom = layer != nullptr ? GetItemDoubleVar(VRY_Lzb, layer) : DBL_MAX;
            rows[3 * i] = zTop;
            rows[3 * i + 1] = IsDefined(zTop) && IsDefined(zBottom) ? (zTop + zBottom) / 2.0 : DBL_MAX;
            rows[3 * i + 2] = zBottom;
        }
    }
    // With no laminate current before, the selection is cleared so that the one asked for does not
    // stay current.
    if (before != nullptr)
        SetCurrentItem(before);
    else
        ClearCurrentItemTree(IT_LAMINATE);
    return rows;
}
