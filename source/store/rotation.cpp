// The ply-angle rotation matrices of the options item: the stress
// transformation T and its inverse for the angle last asked for, with the
// sines and cosines of every angle kept for the whole run.
#include "store/store_internal.h"

#include <bit>
#include <cmath>
#include <cstdint>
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

// The nodes found last, by a hash of the bits of the angle asked for. A run
// asks for a few angles again and again; no two nodes hold angles that
// compare equal (a node is added only when none is found), so a slot's node
// whose angle equals the one asked for is the node the list gives.
constexpr int FOUND_BITS = 4;
constexpr int FOUND_SLOTS = 1 << FOUND_BITS;
RotationNode* foundNodes[FOUND_SLOTS] = {};

int FoundSlot(double angle)
{
    // The top bits of a multiplicative hash: round angles differ only in
    // their high bits.
    return static_cast<int>((std::bit_cast<uint64_t>(angle) * 0x9E3779B97F4A7C15u) >> (64 - FOUND_BITS));
}

RotationNode* FindRotationNode(double angle)
{
    RotationNode*& slot = foundNodes[FoundSlot(angle)];
    if (slot != nullptr && slot->angle == angle)
        return slot;
    for (RotationNode* node = rotationNodes; node != nullptr; node = node->next)
        if (node->angle == angle) {
            slot = node;
            return node;
        }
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
    const double s = sign * r.s;
    const double cs = sign * r.cs;
    const double T16 = 2.0 * cs;
    const double T26 = -2.0 * cs;
    const double T61 = -cs;
    const double T62 = cs;
    const double values[36] = {
        r.c2, r.s2, 0.0, 0.0, 0.0, T16,  r.s2, r.c2, 0.0, 0.0, 0.0, T26,
        0.0,  0.0,  1.0, 0.0, 0.0, 0.0,  0.0,  0.0,  0.0, r.c, -s,  0.0,
        0.0,  0.0,  0.0, s,   r.c, 0.0,  T61,  T62,  0.0, 0.0, 0.0, r.c2MinusS2,
    };
    const double inPlane[9] = {r.c2, r.s2, T16, r.s2, r.c2, T26, T61, T62, r.c2MinusS2};
    // Element by element, so that the values go straight to their places.
#pragma GCC unroll 36
    for (int k = 0; k < 36; ++k)
        T[k] = values[k];
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k)
        T3[k] = inPlane[k];
}

} // namespace

int SetTransformationAngle(double angle)
{
    Handle options = CurrentItemOf(IT_GENERAL);
    if (options != nullptr && options->type != IT_GENERAL)
        options = nullptr;
    RotationNode* node = FindRotationNode(angle);
    // The options item holds every variable below at its place.
    auto at = [options](int var) { return reinterpret_cast<double*>(VarAddress(options, BuiltinVars[var])); };
    if (node != nullptr) {
        if (options == nullptr || *at(VRG_CurrentTable) == angle)
            return 0;
    } else if ((node = AddRotationNode(angle)) == nullptr) {
        if (options != nullptr)
            *at(VRG_CurrentTable) = DBL_MAX;
        return -1;
    }
    if (options == nullptr)
        return 0;
    *at(VRG_CurrentTable) = angle;
    WriteTransformation(*node, 1.0, at(VRG_T), at(VRG_T3));
    WriteTransformation(*node, -1.0, at(VRG_T_inv), at(VRG_T3_inv));
    return 0;
}

void FreeRotationNodes()
{
    for (RotationNode*& slot : foundNodes)
        slot = nullptr;
    while (rotationNodes != nullptr) {
        RotationNode* next = rotationNodes->next;
        delete rotationNodes;
        rotationNodes = next;
    }
}
