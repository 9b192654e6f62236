// The layer profile tree of a laminate and what is computed on it: the
// laminate's effective thermal conductivities and the temperature and moisture
// profiles through its thickness.
//
// Tree layout (TreeNode, the kind in userWord; each node is one block with its
// payload behind the header, which data addresses):
//   root (0)        no payload; children found by kind:
//     values (3)    LaminatePayload: h and the four conductivity results
//     count (2)     int32 n, the number of layers
//     layer (1)     no payload, one per layer in stack order, with one child
//       values (3)  LayerPayload: t, theta and the ply's three conductivities
//     temperature (4), moisture (5)  n + 1 doubles, interfaces top to bottom
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/results_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

enum NodeKind : intptr_t {
    NODE_ROOT = 0,
    NODE_LAYER = 1,
    NODE_COUNT = 2,
    NODE_VALUES = 3,
};

struct LaminatePayload {
    double h;
    double lambdaX;
    double lambdaY;
    double lambdaZ;
    double lambdaXY;
};

struct LayerPayload {
    double t;
    double theta; // degrees
    double lambda1;
    double lambda2;
    double lambda3;
};

// The validity bits of the laminate conductivities.
constexpr int LAMBDA_X = 1;
constexpr int LAMBDA_Y = 2;
constexpr int LAMBDA_Z = 4;

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

// A new unlinked node of the kind with a zeroed payload of the size; null when
// memory runs out.
TreeNode* NewNode(intptr_t kind, size_t payloadBytes)
{
    void* block = std::calloc(1, sizeof(TreeNode) + payloadBytes);
    if (block == nullptr)
        return nullptr;
    auto node = static_cast<TreeNode*>(block);
    node->userWord = kind;
    node->data = payloadBytes != 0 ? static_cast<char*>(block) + sizeof(TreeNode) : nullptr;
    return node;
}

void AddChild(TreeNode* parent, TreeNode* node)
{
    parent->firstChild = InsertTreeNode(node, parent->firstChild, parent);
}

// A new node of the kind and payload size appended to the parent; null when
// memory runs out.
TreeNode* AddNewChild(TreeNode* parent, intptr_t kind, size_t payloadBytes)
{
    TreeNode* node = NewNode(kind, payloadBytes);
    if (node != nullptr)
        AddChild(parent, node);
    return node;
}

const TreeNode* ChildOfKind(const TreeNode* parent, intptr_t kind)
{
    for (const TreeNode* child = parent->firstChild; child != nullptr; child = child->nextSibling)
        if (child->userWord == kind)
            return child;
    return nullptr;
}

LaminatePayload& LaminateValues(const TreeNode* root)
{
    return *static_cast<LaminatePayload*>(ChildOfKind(root, NODE_VALUES)->data);
}

// The layer payloads in stack order.
std::vector<LayerPayload*> LayerValues(const TreeNode* root)
{
    std::vector<LayerPayload*> layers;
    for (const TreeNode* child = root->firstChild; child != nullptr; child = child->nextSibling)
        if (child->userWord == NODE_LAYER)
            layers.push_back(static_cast<LayerPayload*>(child->firstChild->data));
    return layers;
}

void FreeNode(TreeNode* node)
{
    std::free(node);
}

// A tree with the laminate node, the count node and n layer nodes, all zeroed;
// null when memory runs out.
TreeNode* NewLayerProfileTree(int n)
{
    TreeNode* root = NewNode(NODE_ROOT, 0);
    if (root == nullptr)
        return nullptr;
    bool complete = AddNewChild(root, NODE_VALUES, sizeof(LaminatePayload)) != nullptr &&
                    AddNewChild(root, NODE_COUNT, sizeof(int32_t)) != nullptr;
    for (int i = 0; complete && i < n; ++i) {
        TreeNode* layer = AddNewChild(root, NODE_LAYER, 0);
        complete = layer != nullptr && AddNewChild(layer, NODE_VALUES, sizeof(LayerPayload)) != nullptr;
    }
    if (!complete) {
        FreeLayerProfileTree(root);
        return nullptr;
    }
    return root;
}

// Fills the tree from the laminate's VRL_n and VRL_h and its stack layers, in
// order, with their plies' conductivities. Returns n.
int FillLayerProfileTree(Handle laminate, TreeNode* root)
{
    int n = GetItemIntVar(laminate, VRL_n);
    *static_cast<int32_t*>(ChildOfKind(root, NODE_COUNT)->data) = n;
    LaminateValues(root).h = GetItemDoubleVar(VRL_h, laminate);
    std::vector<Handle> stack = ChildrenOfType(laminate, IT_LAYER);
    std::vector<LayerPayload*> layers = LayerValues(root);
    for (size_t i = 0; i < layers.size() && i < stack.size(); ++i) {
        Handle ply = GetItemPtrVar(VRY_LhPly, stack[i]);
        *layers[i] = {GetItemDoubleVar(VRY_Lt, stack[i]), GetItemDoubleVar(VRY_Ltheta, stack[i]),
                      GetItemDoubleVar(VRP_lambda_1, ply), GetItemDoubleVar(VRP_lambda_2, ply),
                      GetItemDoubleVar(VRP_lambda_3, ply)};
    }
    return n;
}

// 1 when every layer's lambda_1 and lambda_3 are valid. Otherwise 0, and every
// layer's lambda_1 and lambda_2 become 1 when some lambda_1 was not valid, its
// lambda_3 1 when some lambda_3 was not: the profile is then shared by
// thickness.
int CheckLayerConductivities(const TreeNode* root)
{
    std::vector<LayerPayload*> layers = LayerValues(root);
    bool inPlaneValid = true;
    bool throughValid = true;
    for (const LayerPayload* layer : layers) {
        inPlaneValid = inPlaneValid && IsValidConductivity(layer->lambda1);
        throughValid = throughValid && IsValidConductivity(layer->lambda3);
    }
    for (LayerPayload* layer : layers) {
        if (!inPlaneValid)
            layer->lambda1 = layer->lambda2 = 1.0;
        if (!throughValid)
            layer->lambda3 = 1.0;
    }
    return inPlaneValid && throughValid ? 1 : 0;
}

// The laminate's conductivities at the laminate angle phi into the laminate
// payload: in-plane thickness-weighted means of the layers whose lambda_1 and
// lambda_2 are valid, through the thickness the series value of the layers
// whose lambda_3 is valid. Returns LAMBDA_X | LAMBDA_Y when every layer was
// in-plane valid and LAMBDA_Z when every layer was through-thickness valid.
int CalcLaminateConductivity(const TreeNode* root, double phi)
{
    std::vector<LayerPayload*> layers = LayerValues(root);
    double h = 0.0, Sx = 0.0, Sy = 0.0, Sxy = 0.0, R = 0.0;
    int inPlaneCount = 0, throughCount = 0;
    for (const LayerPayload* layer : layers)
        h += layer->t;
    for (const LayerPayload* layer : layers) {
        double a = layer->theta * DEGREES_TO_RADIANS + phi * DEGREES_TO_RADIANS;
        double c = std::cos(a), s = std::sin(a);
        if (IsValidConductivity(layer->lambda1) && IsValidConductivity(layer->lambda2)) {
            Sx += layer->t * (c * c * layer->lambda1 + s * s * layer->lambda2);
            Sy += layer->t * (s * s * layer->lambda1 + c * c * layer->lambda2);
            Sxy += layer->t * c * s * (layer->lambda1 - layer->lambda2);
            ++inPlaneCount;
        }
        if (IsValidConductivity(layer->lambda3)) {
            R += layer->t / layer->lambda3;
            ++throughCount;
        }
    }
    LaminatePayload& laminate = LaminateValues(root);
    laminate.lambdaX = inPlaneCount > 0 ? Sx / h : Sx;
    laminate.lambdaY = inPlaneCount > 0 ? Sy / h : Sy;
    laminate.lambdaXY = inPlaneCount > 0 ? Sxy / h : Sxy;
    laminate.lambdaZ = throughCount > 0 && R > 0.0 ? h / R : R;
    int layerCount = static_cast<int>(layers.size());
    return (inPlaneCount == layerCount ? LAMBDA_X | LAMBDA_Y : 0) | (throughCount == layerCount ? LAMBDA_Z : 0);
}

// Writes the valid conductivities into the current laminate's result at phi.
void StoreLaminateConductivity(const TreeNode* root, int bits, double phi)
{
    Handle result = FindOrCreateLamResult(phi);
    if (result == nullptr)
        return;
    const LaminatePayload& laminate = LaminateValues(root);
    if ((bits & LAMBDA_X) != 0)
        SetItemDoubleVar(laminate.lambdaX, VRL_lambda_x, result);
    if ((bits & LAMBDA_Y) != 0)
        SetItemDoubleVar(laminate.lambdaY, VRL_lambda_y, result);
    if ((bits & LAMBDA_Z) != 0)
        SetItemDoubleVar(laminate.lambdaZ, VRL_lambda_z, result);
    if ((bits & (LAMBDA_X | LAMBDA_Y)) == (LAMBDA_X | LAMBDA_Y))
        SetItemDoubleVar(laminate.lambdaXY, VRL_lambda_xy, result);
}

// Adds a profile node of the kind with n + 1 values; null when memory runs out.
double* AddProfile(TreeNode* root, int kind, int n)
{
    TreeNode* node = AddNewChild(root, kind, sizeof(double) * (n + 1));
    return node != nullptr ? static_cast<double*>(node->data) : nullptr;
}

// The temperature profile from tTop to tBottom, the drop shared by the
// layers' resistances t / lambda_3 (all valid after CheckLayerConductivities).
// Returns n; 0 when memory runs out or the total resistance is not positive.
int AddTemperatureProfile(TreeNode* root, double tTop, double tBottom)
{
    std::vector<LayerPayload*> layers = LayerValues(root);
    int n = static_cast<int>(layers.size());
    double R = 0.0;
    for (const LayerPayload* layer : layers)
        R += layer->t / layer->lambda3;
    if (n > 0 && !(R > 0.0 && std::isfinite(R)))
        return 0;
    double* T = AddProfile(root, PROFILE_TEMPERATURE, n);
    if (T == nullptr)
        return 0;
    bool defined = IsDefined(tTop) && IsDefined(tBottom);
    T[0] = defined ? tTop : DBL_MAX;
    for (int k = 0; k < n; ++k)
        T[k + 1] = defined ? T[k] + (tBottom - tTop) * (layers[k]->t / layers[k]->lambda3) / R : DBL_MAX;
    return n;
}

} // namespace

void LamCalcConductivity()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    TreeNode* root = NewLayerProfileTree(GetItemIntVar(laminate, VRL_n));
    if (root == nullptr)
        return;
    FillLayerProfileTree(laminate, root);
    double phi = LaminateAnalysisAngle();
    StoreLaminateConductivity(root, CalcLaminateConductivity(root, phi), phi);
    FreeLayerProfileTree(root);
}

TreeNode* LamBuildTempProfile(Handle laminate)
{
    if (laminate == nullptr)
        return nullptr;
    double tTop = CurrentCase != nullptr ? GetItemDoubleVar(VRC_Env_Temp_top, CurrentCase) : 0.0;
    double tBottom = CurrentCase != nullptr ? GetItemDoubleVar(VRC_Env_Temp_bottom, CurrentCase) : 0.0;
    TreeNode* root = NewLayerProfileTree(GetItemIntVar(laminate, VRL_n));
    if (root == nullptr)
        return nullptr;
    FillLayerProfileTree(laminate, root);
    CheckLayerConductivities(root);
    int n = AddTemperatureProfile(root, tTop, tBottom);
    if (LayerProfileValues(root, PROFILE_TEMPERATURE) == nullptr || (n == 0 && !LayerValues(root).empty())) {
        FreeLayerProfileTree(root);
        return nullptr;
    }
    return root;
}

int LamBuildMoistProfile(TreeNode* root)
{
    if (root == nullptr)
        return 0;
    double mTop = CurrentCase != nullptr ? GetItemDoubleVar(VRC_Env_Moist_top, CurrentCase) : 0.0;
    double mBottom = CurrentCase != nullptr ? GetItemDoubleVar(VRC_Env_Moist_bottom, CurrentCase) : 0.0;
    std::vector<LayerPayload*> layers = LayerValues(root);
    int n = static_cast<int>(layers.size());
    double* m = AddProfile(root, PROFILE_MOISTURE, n);
    if (m == nullptr)
        return 0;
    bool defined = IsDefined(mTop) && IsDefined(mBottom);
    // A thickness that is unknown or not positive gives no inner gradient.
    double h = LaminateValues(root).h;
    double gradient = IsDefined(h) && h > 0.0 ? (mBottom - mTop) / h : 0.0;
    m[0] = defined ? mTop : DBL_MAX;
    for (int k = 0; k < n; ++k)
        m[k + 1] = defined ? m[k] + gradient * layers[k]->t : DBL_MAX;
    m[n] = defined ? mBottom : DBL_MAX;
    return n;
}

const double* LayerProfileValues(const TreeNode* root, int kind)
{
    const TreeNode* node = root != nullptr ? ChildOfKind(root, kind) : nullptr;
    return node != nullptr ? static_cast<const double*>(node->data) : nullptr;
}

void FreeLayerProfileTree(TreeNode* root)
{
    if (root != nullptr)
        VisitTree(root, FreeNode, nullptr);
}
