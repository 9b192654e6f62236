// The ply-angle rotation matrices of the options item: the stress
// transformation T and its inverse for the angle last asked for, with the
// sines and cosines of every angle kept for the whole run.
#include "laminate/laminate_internal.h"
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
    // The in-plane transformation and its inverse (WriteInPlaneTransformation).
    double inPlane[9];
    double inPlaneInverse[9];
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

// Writes the 3 x 3 in-plane part (rows and columns 1, 2, 6 of the contracted
// notation) of the transformation; `sign` -1 writes the inverse.
void WriteInPlaneTransformation(const RotationNode& r, double sign, double* T3)
{
    const double cs = sign * r.cs;
    const double inPlane[9] = {r.c2, r.s2, 2.0 * cs, r.s2, r.c2, -2.0 * cs, -cs, cs, r.c2MinusS2};
    // Element by element, so that the values go straight to their places.
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k)
        T3[k] = inPlane[k];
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
    WriteInPlaneTransformation(*node, 1.0, node->inPlane);
    WriteInPlaneTransformation(*node, -1.0, node->inPlaneInverse);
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
#pragma GCC unroll 36
    for (int k = 0; k < 36; ++k)
        T[k] = values[k];
    WriteInPlaneTransformation(r, sign, T3);
}

// The current options item, null when there is none or the current item of
// its type is of another type.
Handle CurrentOptions()
{
    Handle options = CurrentItemOf(IT_GENERAL);
    return options != nullptr && options->type == IT_GENERAL ? options : nullptr;
}

// A double variable of the options item, which holds every variable below at
// its place.
double* OptionsDouble(Handle options, int var)
{
    return reinterpret_cast<double*>(VarAddress(options, BuiltinVars[var]));
}

} // namespace

int SetTransformationAngle(double angle)
{
    Handle options = CurrentOptions();
    RotationNode* node = FindRotationNode(angle);
    auto at = [options](int var) { return OptionsDouble(options, var); };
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

bool DeferredTransformation::Begin()
{
    options_ = CurrentOptions();
    if (options_ == nullptr)
        return false;
    table_ = *OptionsDouble(options_, VRG_CurrentTable);
    written_ = nullptr;
    tableChanged_ = false;
    inPlane_ = OptionsDouble(options_, VRG_T3);
    inPlaneInverse_ = OptionsDouble(options_, VRG_T3_inv);
    return true;
}

int DeferredTransformation::Set(double angle)
{
    // SetTransformationAngle with the options item's angle and matrices
    // those that the calls so far would have left there.
    RotationNode* node = FindRotationNode(angle);
    if (node != nullptr) {
        if (table_ == angle)
            return 0;
    } else if ((node = AddRotationNode(angle)) == nullptr) {
        table_ = DBL_MAX;
        tableChanged_ = true;
        return -1;
    }
    table_ = angle;
    tableChanged_ = true;
    written_ = node;
    inPlane_ = node->inPlane;
    inPlaneInverse_ = node->inPlaneInverse;
    return 0;
}

void DeferredTransformation::Settle()
{
    if (tableChanged_)
        *OptionsDouble(options_, VRG_CurrentTable) = table_;
    if (written_ != nullptr) {
        const RotationNode& node = *static_cast<const RotationNode*>(written_);
        WriteTransformation(node, 1.0, OptionsDouble(options_, VRG_T), OptionsDouble(options_, VRG_T3));
        WriteTransformation(node, -1.0, OptionsDouble(options_, VRG_T_inv), OptionsDouble(options_, VRG_T3_inv));
    }
    tableChanged_ = false;
    written_ = nullptr;
    inPlane_ = OptionsDouble(options_, VRG_T3);
    inPlaneInverse_ = OptionsDouble(options_, VRG_T3_inv);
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
