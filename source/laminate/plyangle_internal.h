// Ply results at angles as one computation asks for them: a laminate's
// stiffness asks for the in-plane family of its plies at the angles of all its
// layers, and shares between them what does not depend on the angle.
#pragma once

#include "laminate/laminate_internal.h"

#include <cstdint>
#include <cstring>
#include <optional>

// True when every value is finite: x - x is +0 for a finite x and NaN
// otherwise, so the sums of those are 0 exactly when every value is finite.
// The values are taken two at a time, in one vector register.
inline bool AllFinite(const double* values, int n)
{
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    Pair sums = {0.0, 0.0};
    int i = 0;
#pragma GCC unroll 4
    for (; i + 2 <= n; i += 2) {
        Pair pair;
        std::memcpy(&pair, values + i, sizeof pair);
        sums += pair - pair;
    }
    double sum = sums[0] + sums[1];
    if (i < n)
        sum += values[i] - values[i];
    return sum == 0.0;
}

// The first child of the type of the parent whose key is within
// DOUBLE_KEY_TOLERANCE of the value, as FindItemByDoubleVar finds it among
// the children of the current parent, with the key read at its place; null
// without one.
inline Handle FindChildByKey(Handle parent, int type, const VarAtPlace<double>& key, double value)
{
    const double low = value - DOUBLE_KEY_TOLERANCE;
    const double high = value + DOUBLE_KEY_TOLERANCE;
    return FirstChildWhere(parent, type, [&](Handle child) {
        const double x = key.Of(child);
        return low <= x && x <= high;
    });
}

// One matrix variable (3 x 3 or 6 x 6) found at its place in items of its
// owner type: the row is looked up once, not once per item; a variable with a
// callback or an item of another type goes through ItemMatrix.
class MatrixAtPlace {
public:
    MatrixAtPlace() = default;
    MatrixAtPlace(int var, int kind) : var_(var)
    {
        owner_ = var >= 0 && var < BUILTIN_VAR_COUNT ? GetVarDef(var)->ownerType : -1;
        place_ = DirectPlace(owner_, var, kind);
    }

    double* Of(Handle item) const
    {
        return item != nullptr && item->type == owner_ && place_ >= 0 ? &DoubleAt(item, place_)
                                                                     : ItemMatrix(item, var_);
    }

private:
    int var_ = -1;
    int owner_ = -1;
    int place_ = -1;
};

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

// PlyTransverseShearAtAngle for the layers of one computation: the moduli
// of the current ply are read again only when the ply changes. Valid while
// the computation changes no ply.
class PlyTransverseShear {
public:
    DenseMatrix* At(DenseMatrix* target, double theta);

private:
    bool read_ = false;
    Handle ply_ = nullptr;
    double G23_ = 0.0;
    double G31_ = 0.0;
};

struct PlyFamily;

// What the ply results of one computation share: the lists of the variables
// they write, the options item's in-plane inverse transformation, and for the
// last ply asked for its result item at 0, whether a family is computed there
// and its conductivities, found and read once. Valid while the computation
// neither deletes ply results, nor changes a ply, nor changes the current
// options item.
class PlyResultContext {
public:
    // The lists of the in-plane result variables.
    struct Rows {
        DoubleVarList<9> constants;
        DoubleVarList<8> invariants;
        DoubleVarList<4> conductivities;
        VarAtPlace<double> theta{VRP_theta};
        MatrixAtPlace qBar{VRP_Q_bar, SK_MAT3};
        MatrixAtPlace sBar{VRP_S_bar, SK_MAT3};
        // The expansion and stress coefficients (x, y, s) of the thermal
        // and the moisture family.
        DoubleVarList<3> thermalExpansion, thermalStress, moistureExpansion, moistureStress;
        Rows();
    };

    // PlyCalc2DEng, PlyCalc2DThermal and PlyCalc2DMoisture (theta) for the
    // current ply.
    int InPlaneAt(double theta);
    int ThermalAt(double theta);
    int MoistureAt(double theta);

    // The result item that the last At made current, null after a failure.
    Handle Result() const { return result_; }

    // The first result at 0 of the ply of the last At, when that At or an
    // earlier one of the same ply found or made it; else null.
    Handle KnownZero() const { return zero_; }

    // The family at theta for the current ply: found, or computed on axis
    // from the ply's constants and at any other angle by rotating the
    // on-axis item. The item at theta is current on success.
    int At(const PlyFamily& family, double theta);

    const Rows& VarRows();

    // From here on the transformation angles go to the run (its Set, and its
    // matrices are read), until a null run.
    void DeferTransformation(DeferredTransformation* run) { deferred_ = run; }

    // SetTransformationAngle(theta), or the deferred run's Set.
    int SetAngle(double theta) { return deferred_ != nullptr ? deferred_->Set(theta) : SetTransformationAngle(theta); }

    // The in-plane transformation and its inverse of the options item, which
    // SetTransformationAngle rewrites in place; found at their first use.
    const double* InPlaneTransformation();
    const double* InPlaneInverseTransformation();

private:
    Handle ZeroResult();
    const PlyConductivities& Conductivities();
    // True when the options item holds the transformation of theta.
    bool TransformationHolds(double theta);

    const Rows* rows_ = nullptr;
    Handle ply_ = nullptr;
    Handle zero_ = nullptr;
    const PlyFamily* zeroFamily_ = nullptr; // a family known computed at zero_
    Handle result_ = nullptr;
    const double* inPlane_ = nullptr;
    const double* inPlaneInverse_ = nullptr;
    std::optional<PlyConductivities> conductivities_;
    // The result item the last At found or made, of the ply ply_ at the
    // angle with these bits, and whether it set that angle's
    // transformation: asked again for that angle, At finds the same item
    // and the rotation's sines and cosines are kept.
    Handle lastResult_ = nullptr;
    uint64_t lastThetaBits_ = 0;
    bool lastAngleSet_ = false;
    bool tableFound_ = false;
    const double* table_ = nullptr;
    DeferredTransformation* deferred_ = nullptr;
    // Whether ply results stamp their creation time, asked at the first
    // result made (-1 before).
    int stampsTimes_ = -1;
};
