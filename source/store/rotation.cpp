// The ply-angle rotation matrices of the options item: the stress
// transformation T and its inverse for the angle last asked for, with the
// sines and cosines of every angle kept for the whole run.
#include "store/store_internal.h"

#include <cmath>
#include <new>

namespace {

constexpr double PI = 3.141592653589793;

// The terms of one rotation, kept newest first.
struct RotationNode {
    RotationNode* next;
    double angle;        // degrees
    double s;            // sin(angle)
    double c;            // sin(90 degrees - angle), so that c is 0 exactly at 90 degrees
    double cs;
    double s2;
    double c2;
    double c2MinusS2;
};

RotationNode* rotationNodes = nullptr;

RotationNode* FindRotationNode(double angle)
{
    for (RotationNode* node = rotationNodes; node != nullptr; node = node->next)
        if (node->angle == angle)
            return node;
    return nullptr;
}

// A new node for the angle at the head of the list, or null when it cannot be
// allocated.
RotationNode* AddRotationNode(double angle)
{
    auto* node = new (std::nothrow) RotationNode{};
    if (node == nullptr)
        return nullptr;
    node->angle = angle;
    node->s = std::sin(angle * PI / 180.0);
    node->c = std::sin((90.0 - angle) * PI / 180.0);
    node->cs = node->c * node->s;
    node->s2 = node->s * node->s;
    node->c2 = node->c * node->c;
    node->c2MinusS2 = node->c2 - node->s2;
    node->next = rotationNodes;
    rotationNodes = node;
    return node;
}

// Writes a 6 x 6 transformation (rows and columns in the order 1, 2, 3, 4, 5,
// 6 of the contracted notation) and its 3 x 3 in-plane part (1, 2, 6). The
// inverse is the same matrix for the opposite angle, so `sign` -1 writes it.
void WriteTransformation(const RotationNode& r, double sign, double* T, double* T3)
{
    double s = sign * r.s;
    double cs = sign * r.cs;
    for (int k = 0; k < 36; ++k)
        T[k] = 0.0;
    auto at = [T](int row, int column) -> double& { return T[(row - 1) * 6 + column - 1]; };
    at(1, 1) = r.c2;
    at(1, 2) = r.s2;
    at(1, 6) = 2.0 * cs;
    at(2, 1) = r.s2;
    at(2, 2) = r.c2;
    at(2, 6) = -2.0 * cs;
    at(3, 3) = 1.0;
    at(4, 4) = r.c;
    at(4, 5) = -s;
    at(5, 4) = s;
    at(5, 5) = r.c;
    at(6, 1) = -cs;
    at(6, 2) = cs;
    at(6, 6) = r.c2MinusS2;
    constexpr int inPlane[3] = {1, 2, 6};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T3[i * 3 + j] = at(inPlane[i], inPlane[j]);
}

} // namespace

int SetTransformationAngle(double angle)
{
    Handle options = CurrentItemOf(IT_GENERAL);
    RotationNode* node = FindRotationNode(angle);
    if (node != nullptr) {
        if (options == nullptr || GetItemDoubleVarDirect(VRG_CurrentTable, options) == angle)
            return 0;
    } else if ((node = AddRotationNode(angle)) == nullptr) {
        if (options != nullptr)
            SetItemDoubleVarDirect(DBL_MAX, VRG_CurrentTable, options);
        return -1;
    }
    if (options == nullptr)
        return 0;
    SetItemDoubleVarDirect(angle, VRG_CurrentTable, options);
    auto matrix = [options](int var) { return static_cast<double*>(GetItemVarPtr(var, options)); };
    WriteTransformation(*node, 1.0, matrix(VRG_T), matrix(VRG_T3));
    WriteTransformation(*node, -1.0, matrix(VRG_T_inv), matrix(VRG_T3_inv));
    return 0;
}

void FreeRotationNodes()
{
    while (rotationNodes != nullptr) {
        RotationNode* next = rotationNodes->next;
        delete rotationNodes;
        rotationNodes = next;
    }
}
