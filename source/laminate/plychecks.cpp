// Ply data checks: whether the plies of a laminate, a ply, a fibre or a matrix
// material have the constants an analysis needs. The checks change no data.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <algorithm>
#include <vector>

namespace {

// The variable lists of the predicates, each ended by -1.
constexpr int InPlaneVars[] = {VRP_E_1, VRP_E_2, VRP_G_12, VRP_nu_12, -1};
constexpr int ThermalExpansionVars[] = {VRP_alpha_1, VRP_alpha_2, -1};
constexpr int MoistureExpansionVars[] = {VRP_beta_1, VRP_beta_2, -1};
constexpr int ThermalConductivityVars[] = {VRP_lambda_1, VRP_lambda_2, VRP_lambda_3, -1};
constexpr int Ply3DVars[] = {VRP_E_3, VRP_G_23, VRP_G_31, VRP_nu_23, VRP_nu_13, -1};
constexpr int TransverseShearVars[] = {VRP_G_23, VRP_G_31, -1};
constexpr int FiberEngVars[] = {VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_nu_lt, -1};
constexpr int Fiber3DVars[] = {VRFI_G_tt, VRFI_nu_tt, -1};
constexpr int FiberThermalVars[] = {VRFI_alpha_l, VRFI_alpha_t, -1};
constexpr int FiberMoistureVars[] = {VRFI_beta_l, VRFI_beta_t, -1};
constexpr int MatrixEngVars[] = {VRMA_E, VRMA_G, VRMA_nu, -1};

// 1 when every listed variable of the item is defined, read through the
// accessors; 0 for a null item.
int ItemVarsDefined(const int* vars, Handle item)
{
    if (item == nullptr)
        return 0;
    for (const int* var = vars; *var != -1; ++var)
        if (!IsDefined(GetPlyDoubleVar(*var, item)))
            return 0;
    return 1;
}

Handle CurrentItemIfAny(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

} // namespace

namespace {

// Room made up front for the layers of a stack of up to this many.
constexpr int MAX_RESERVED_LAYERS = 4096;

// The ply variable of layers, read at its place.
struct PlyOfLayer {
    VarAtPlace<Handle> ply{VRY_LhPly};
};

// The first layer among the laminate's children; null without one.
Handle FirstLayerChild(Handle laminate)
{
    Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr;
    while (child != nullptr && child->type != IT_LAYER)
        child = child->next;
    return child;
}

// CheckLaminatePliesAll, appending the layers walked and their plies to
// layers and plies when given. A laminate with a layer among its children has
// its stack, which RebuildLaminateLayers would leave as it is, so the walk
// starts at that layer; one without has its stack built first.
bool WalkLaminatePlies(const PlyPredicate* predicates, int count, bool* pass, std::vector<Handle>* layers,
                       std::vector<Handle>* plies)
{
    Handle laminate = CurrentLaminate();
    Handle first = FirstLayerChild(laminate);
    if (first == nullptr) {
        RebuildLaminateLayers(0, 0);
        laminate = CurrentLaminate();
        first = FirstLayerChild(laminate);
    }
    const VarAtPlace<Handle>& plyOf = ForStoreLayout<PlyOfLayer>().ply;
    int layerCount = laminate != nullptr ? GetItemIntVar(laminate, VRL_n) : 0;
    std::fill(pass, pass + count, true);
    // One walk over the children: the first VRL_n layers must all pass, and
    // a stack shorter than VRL_n fails like a layer without ply. A ply that
    // was checked is not checked again for the next layers of the same ply,
    // which pass as far as it did.
    bool sawLayer = false;
    int checked = 0;
    Handle passed = nullptr;
    if (layers != nullptr && layerCount > 0 && layerCount <= MAX_RESERVED_LAYERS) {
        layers->reserve(layerCount);
        plies->reserve(layerCount);
    }
    for (Handle child = layerCount > 0 ? first : nullptr; child != nullptr && checked < layerCount;
         child = child->next) {
        if (child->type != IT_LAYER)
            continue;
        sawLayer = true;
        Handle ply = plyOf.Of(child);
        if (layers != nullptr) {
            layers->push_back(child);
            plies->push_back(ply);
        }
        if (ply == nullptr) {
            std::fill(pass, pass + count, false);
            return true;
        }
        if (ply != passed) {
            bool any = false;
            for (int k = 0; k < count; ++k) {
                if (pass[k])
                    pass[k] = predicates[k](ply) != 0;
                any = any || pass[k];
            }
            if (!any)
                return true;
            passed = ply;
        }
        ++checked;
    }
    if (checked != layerCount)
        std::fill(pass, pass + count, false);
    return sawLayer;
}

} // namespace

bool CheckLaminatePliesAll(const PlyPredicate* predicates, int count, bool* pass)
{
    return WalkLaminatePlies(predicates, count, pass, nullptr, nullptr);
}

bool CheckLaminatePliesOfStack(const PlyPredicate* predicates, int count, bool* pass, std::vector<Handle>& layers,
                               std::vector<Handle>& plies)
{
    layers.clear();
    plies.clear();
    return WalkLaminatePlies(predicates, count, pass, &layers, &plies);
}

int CheckLaminatePlies(PlyPredicate predicate)
{
    bool pass = false;
    CheckLaminatePliesAll(&predicate, 1, &pass);
    return pass ? 1 : 0;
}

int CheckPlyVarsDefined(const int* vars, Handle ply)
{
    return ItemVarsDefined(vars, ply != nullptr ? ply : CurrentItemIfAny(IT_PLY));
}

int CheckPlyInPlaneConstants(Handle ply)
{
    return CheckPlyVarsDefined(InPlaneVars, ply);
}

int CheckPlyThermalExpansion(Handle ply)
{
    return CheckPlyVarsDefined(ThermalExpansionVars, ply);
}

int CheckPlyMoistureExpansion(Handle ply)
{
    return CheckPlyVarsDefined(MoistureExpansionVars, ply);
}

int CheckPlyThermalConductivity(Handle ply)
{
    return CheckPlyVarsDefined(ThermalConductivityVars, ply);
}

int CheckPly3DConstants(Handle ply)
{
    return CheckPlyInPlaneConstants(ply) && CheckPlyVarsDefined(Ply3DVars, ply) ? 1 : 0;
}

int CheckPlyTransverseShearModuli(Handle ply)
{
    return CheckPlyInPlaneConstants(ply) && CheckPlyVarsDefined(TransverseShearVars, ply) ? 1 : 0;
}

int CheckFiberVarsDefined(const int* vars)
{
    return ItemVarsDefined(vars, CurrentItemIfAny(IT_FIBER));
}

int CheckMatrixVarsDefined(const int* vars)
{
    if (CurrentItemIfAny(IT_MATRIX) == nullptr) {
        Handle first = NthChildOfType(CurrentCase, IT_MATRIX, 0);
        if (first != nullptr)
            SetCurrentItem(first);
    }
    return ItemVarsDefined(vars, CurrentItemIfAny(IT_MATRIX));
}

int CheckFiberEngConstants()
{
    return CheckFiberVarsDefined(FiberEngVars);
}

int CheckFiber3DConstants()
{
    return CheckFiberEngConstants() && CheckFiberVarsDefined(Fiber3DVars) ? 1 : 0;
}

int CheckFiberThermalCoeffs()
{
    return CheckFiberVarsDefined(FiberThermalVars);
}

int CheckFiberMoistureCoeffs()
{
    return CheckFiberVarsDefined(FiberMoistureVars);
}

int CheckMatrixEngConstants()
{
    return CheckMatrixVarsDefined(MatrixEngVars);
}
