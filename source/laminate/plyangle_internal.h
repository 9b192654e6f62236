// Ply results at angles as one computation asks for them: a laminate's
// stiffness asks for the in-plane family of its plies at the angles of all its
// layers, and shares between them what does not depend on the angle.
#pragma once

#include "laminate/laminate_internal.h"

#include <cstdint>
#include <optional>

// The lists of variables (a struct of DoubleVarList members that builds them
// from their variable numbers) for the store's layout: built at the first use
// and again after the places or callbacks of variables may have changed
// (StoreLayoutGeneration), so that a computation does not look up each row.
template <typename Lists>
const Lists& ForStoreLayout()
{
    static std::optional<Lists> lists;
    static uint64_t generation = 0;
    const uint64_t now = StoreLayoutGeneration();
    if (!lists || generation != now) {
        lists.emplace();
        generation = now;
    }
    return *lists;
}

// The conductivities of a ply in its axes (1, 2, 3).
struct PlyConductivities {
    double lambda1, lambda2, lambda3;
};

// The conductivities of the ply, read through the ply accessors.
PlyConductivities ReadPlyConductivities(Handle ply);

// The conductivity variables of a ply result, in the order x, y, xy, z.
inline constexpr int RotatedConductivityVars[4] = {VRP_lambda_x, VRP_lambda_y, VRP_lambda_xy, VRP_lambda_z};

// Writes the conductivities in axes turned by theta (degrees) into the
// variables of the list (RotatedConductivityVars) of the ply result item; as
// PlyCalcConductivity.
void WriteRotatedConductivities(Handle plyResult, double theta, const PlyConductivities& ply,
                                const DoubleVarList<4>& vars);

struct PlyFamily;

// What the ply results of one computation share: the lists of the variables
// they write, and for the last ply asked for its result item at 0 and its
// conductivities, found and read once. Valid while
// the computation neither deletes ply results nor changes a ply.
class PlyResultContext {
public:
    // The lists of the in-plane result variables.
    struct Rows {
        DoubleVarList<9> constants;
        DoubleVarList<8> invariants;
        DoubleVarList<4> conductivities;
        Rows();
    };

    // PlyCalc2DEng(theta) for the current ply.
    int InPlaneAt(double theta);

    // The family at theta for the current ply: found, or computed on axis
    // from the ply's constants and at any other angle by rotating the
    // on-axis item. The item at theta is current on success.
    int At(const PlyFamily& family, double theta);

    const Rows& VarRows();

private:
    Handle ZeroResult();
    const PlyConductivities& Conductivities();

    const Rows* rows_ = nullptr;
    Handle ply_ = nullptr;
    Handle zero_ = nullptr;
    std::optional<PlyConductivities> conductivities_;
};
