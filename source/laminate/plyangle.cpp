// Ply properties in axes turned by an angle: in-plane stiffness, compliance,
// engineering constants and invariants, thermal and moisture coefficients, the
// 6 x 6 stiffness and compliance, off-axis transverse constants and the
// transverse shear stiffness, kept in the ply's IT_PLYRES items per angle.
//
// Transformations (engineering shear strains, stresses in the order x, y, s):
// sigma_ply = T sigma_lam, so Qbar = T^-1 Q T^-T, alpha_lam = T^T alpha_ply and
// gamma_lam = T^-1 gamma_ply (Jones, Mechanics of Composite Materials, 2nd ed.,
// sections 2.6 and 4.3). T and T^-1 come from the options item
// (SetTransformationAngle).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

Handle CurrentPly()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_PLY) : nullptr;
}

// A matrix of the current options item (the rotation matrices), or null.
const double* OptionsMatrix(int var)
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    return ItemMatrix(options, var);
}

using ::AllFinite;

bool AllFinite(std::initializer_list<double> values)
{
    return AllFinite(values.begin(), static_cast<int>(values.size()));
}

void Transpose3(const double a[9], double t[9])
{
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
            t[j * 3 + i] = a[i * 3 + j];
}

void CopyMatrix(const double* source, double* target, int n)
{
    std::copy_n(source, n, target);
}

// The engineering constants and coupling coefficients of an in-plane
// compliance S (order x, y, s).
struct InPlaneConstants {
    double Ex, Ey, Gxy, nuxy, nuyx, etaXxy, etaXyx, etaYxy, etaXyy;
};

InPlaneConstants ConstantsOfCompliance(const double S[9])
{
    return {1.0 / S[0], 1.0 / S[4], 1.0 / S[8], -S[1] / S[0], -S[1] / S[4],
            S[2] / S[0], S[2] / S[8], S[5] / S[4], S[5] / S[8]};
}

constexpr int InPlaneConstantVars[9] = {VRP_E_x,      VRP_E_y,      VRP_G_xy,     VRP_nu_xy,   VRP_nu_yx,
                                        VRP_eta_x_xy, VRP_eta_xy_x, VRP_eta_y_xy, VRP_eta_xy_y};

void WriteInPlaneFamily(Handle result, const double Q[9], const double S[9], const InPlaneConstants& k,
                        const PlyResultContext::Rows& rows)
{
    std::memcpy(rows.qBar.Of(result), Q, 9 * sizeof(double));
    std::memcpy(rows.sBar.Of(result), S, 9 * sizeof(double));
    const double values[] = {k.Ex, k.Ey, k.Gxy, k.nuxy, k.nuyx, k.etaXxy, k.etaXyx, k.etaYxy, k.etaXyy};
    rows.constants.Write(result, values);
}

constexpr int ThermalExpansionVars[3] = {VRP_alpha_x, VRP_alpha_y, VRP_alpha_s};
constexpr int ThermalStressVars[3] = {VRP_gamma_t_x, VRP_gamma_t_y, VRP_gamma_t_s};
constexpr int MoistureExpansionVars[3] = {VRP_beta_x, VRP_beta_y, VRP_beta_s};
constexpr int MoistureStressVars[3] = {VRP_gamma_m_x, VRP_gamma_m_y, VRP_gamma_m_s};

constexpr int InvariantVars[8] = {VRP_U_1, VRP_U_2, VRP_U_3, VRP_U_4, VRP_U_5, VRP_E_iso, VRP_G_iso, VRP_nu_iso};

// The on-axis in-plane family from E1, E2, G12, nu12 of the ply. False, with
// nothing written, when one is undefined or they give no finite stiffness.
bool PlyCalcOnAxis2D(Handle ply, Handle result, PlyResultContext& context)
{
    double E1 = GetPlyDoubleVar(VRP_E_1, ply);
    double E2 = GetPlyDoubleVar(VRP_E_2, ply);
    double G12 = GetPlyDoubleVar(VRP_G_12, ply);
    double nu12 = GetPlyDoubleVar(VRP_nu_12, ply);
    if (!IsDefined(E1) || !IsDefined(E2) || !IsDefined(G12) || !IsDefined(nu12))
        return false;
    const double S[9] = {1.0 / E1, -nu12 / E1, 0.0, -nu12 / E1, 1.0 / E2, 0.0, 0.0, 0.0, 1.0 / G12};
    double D = 1.0 - nu12 * nu12 * E2 / E1;
    const double Q[9] = {E1 / D, nu12 * E2 / D, 0.0, nu12 * E2 / D, E2 / D, 0.0, 0.0, 0.0, G12};
    double Q11 = Q[0], Q22 = Q[4], Q12 = Q[1], Q66 = Q[8];
    // Tsai-Pagano invariants (Jones, section 2.9).
    double U1 = (3.0 * Q11 + 3.0 * Q22 + 2.0 * Q12 + 4.0 * Q66) / 8.0;
    double U2 = (Q11 - Q22) / 2.0;
    double U3 = (Q11 + Q22 - 2.0 * Q12 - 4.0 * Q66) / 8.0;
    double U4 = (Q11 + Q22 + 6.0 * Q12 - 4.0 * Q66) / 8.0;
    double U5 = (Q11 + Q22 - 2.0 * Q12 + 4.0 * Q66) / 8.0;
    const double invariants[] = {U1, U2, U3, U4, U5, (U1 * U1 - U4 * U4) / U1, U5, U4 / U1};
    InPlaneConstants k = ConstantsOfCompliance(S);
    k.etaXxy = k.etaXyx = k.etaYxy = k.etaXyy = 0.0;
    if (!AllFinite(S, 9) || !AllFinite(Q, 9) || !AllFinite(invariants, 8) ||
        !AllFinite({k.Ex, k.Ey, k.Gxy, k.nuxy, k.nuyx}))
        return false;
    const PlyResultContext::Rows& rows = context.VarRows();
    WriteInPlaneFamily(result, Q, S, k, rows);
    rows.invariants.Write(result, invariants);
    return true;
}

// Qbar = Tinv (Q Tinv^T), each element of both products summed from 0 over
// k in order, as MatMul3 sums them, without forming Tinv^T. Columns 0 and 1
// of each product go as pairs, which are summed element by element as
// single values are.
void RotateStiffness(const double Tinv[9], const double Q[9], double Qbar[9])
{
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    // Rows 0 and 1 of Tinv by columns: the pairs of columns 0 and 1 of
    // Q Tinv^T are summed from them.
    const Pair TinvRows01[3] = {{Tinv[0], Tinv[3]}, {Tinv[1], Tinv[4]}, {Tinv[2], Tinv[5]}};
    Pair QTinvT01[3];
    double QTinvT2[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        Pair pair = {0.0, 0.0};
        double sum = 0.0;
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            pair += Q[i * 3 + k] * TinvRows01[k];
            sum += Q[i * 3 + k] * Tinv[6 + k];
        }
        QTinvT01[i] = pair;
        QTinvT2[i] = sum;
    }
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        Pair pair = {0.0, 0.0};
        double sum = 0.0;
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            pair += Tinv[i * 3 + k] * QTinvT01[k];
            sum += Tinv[i * 3 + k] * QTinvT2[k];
        }
        std::memcpy(Qbar + i * 3, &pair, sizeof pair);
        Qbar[i * 3 + 2] = sum;
    }
}

// Qbar = T^-1 Q(zero) T^-T and its inverse; the invariants are copied.
bool PlyRotate2D(Handle zero, Handle result, PlyResultContext& context)
{
    const double* Tinv = context.InPlaneInverseTransformation();
    if (Tinv == nullptr)
        return false;
    const PlyResultContext::Rows& rows = context.VarRows();
    double Qbar[9];
    double Sbar[9];
    RotateStiffness(Tinv, rows.qBar.Of(zero), Qbar);
    if (!InvertMatrix3(Qbar, Sbar) || !AllFinite(Qbar, 9))
        return false;
    InPlaneConstants k = ConstantsOfCompliance(Sbar);
    if (!AllFinite({k.Ex, k.Ey, k.Gxy, k.nuxy, k.nuyx, k.etaXxy, k.etaXyx, k.etaYxy, k.etaXyy}))
        return false;
    WriteInPlaneFamily(result, Qbar, Sbar, k, rows);
    double invariants[8];
    rows.invariants.Read(zero, invariants);
    rows.invariants.Write(result, invariants);
    return true;
}

// The variables of the thermal or the moisture family.
struct ExpansionFamily {
    int coefficient1, coefficient2; // ply: alpha_1, alpha_2 or beta_1, beta_2
    // The lists of the result's coefficients x, y, s.
    DoubleVarList<3> PlyResultContext::Rows::*expansion;
    DoubleVarList<3> PlyResultContext::Rows::*stress;
};

constexpr ExpansionFamily ThermalFamily = {VRP_alpha_1, VRP_alpha_2, &PlyResultContext::Rows::thermalExpansion,
                                           &PlyResultContext::Rows::thermalStress};
constexpr ExpansionFamily MoistureFamily = {VRP_beta_1, VRP_beta_2, &PlyResultContext::Rows::moistureExpansion,
                                            &PlyResultContext::Rows::moistureStress};

// The three values of the list in the item; false when one is undefined.
bool ReadVector(Handle item, const DoubleVarList<3>& list, double values[3])
{
    list.Read(item, values);
    return IsDefined(values[0]) && IsDefined(values[1]) && IsDefined(values[2]);
}

// On axis: the expansion coefficients are the ply's, the stress coefficients
// Q alpha (undefined when the in-plane stiffness cannot be computed).
bool OnAxisExpansion(const ExpansionFamily& family, Handle ply, Handle result, PlyResultContext& context)
{
    double a1 = GetPlyDoubleVar(family.coefficient1, ply);
    double a2 = GetPlyDoubleVar(family.coefficient2, ply);
    if (!IsDefined(a1) || !IsDefined(a2))
        return false;
    const PlyResultContext::Rows& rows = context.VarRows();
    const double expansion[3] = {a1, a2, 0.0};
    (rows.*family.expansion).Write(result, expansion);
    bool stiffnessKnown = IsDefined(GetItemDoubleVar(VRP_Q_bar_11, result)) || PlyCalcOnAxis2D(ply, result, context);
    const double* Q = rows.qBar.Of(result);
    double stress[3] = {DBL_MAX, DBL_MAX, 0.0};
    if (stiffnessKnown) {
        stress[0] = Q[0] * a1 + Q[1] * a2;
        stress[1] = Q[1] * a1 + Q[4] * a2;
    }
    (rows.*family.stress).Write(result, stress);
    return true;
}

// alpha_lam = T^T alpha(zero), gamma_lam = T^-1 gamma(zero), each by the
// cancellation-safe products; what cannot be rotated becomes undefined.
bool RotateExpansion(const ExpansionFamily& family, Handle zero, Handle result, PlyResultContext& context)
{
    const PlyResultContext::Rows& rows = context.VarRows();
    const DoubleVarList<3>& expansionList = rows.*family.expansion;
    const DoubleVarList<3>& stressList = rows.*family.stress;
    const double* T = context.InPlaneTransformation();
    const double* Tinv = context.InPlaneInverseTransformation();
    const double undefined[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double expansion[3];
    if (T == nullptr || Tinv == nullptr || !ReadVector(zero, expansionList, expansion)) {
        expansionList.Write(result, undefined);
        stressList.Write(result, undefined);
        return true;
    }
    double TT[9];
    Transpose3(T, TT);
    double rotated[3];
    MatVec3Sorted(TT, expansion, rotated);
    expansionList.Write(result, rotated);
    double stress[3];
    if (ReadVector(zero, stressList, stress)) {
        MatVec3Sorted(Tinv, stress, rotated);
        stressList.Write(result, rotated);
    } else {
        stressList.Write(result, undefined);
    }
    return true;
}

bool PlyCalcOnAxisThermal(Handle ply, Handle result, PlyResultContext& context)
{
    return OnAxisExpansion(ThermalFamily, ply, result, context);
}

bool PlyRotateThermal(Handle zero, Handle result, PlyResultContext& context)
{
    return RotateExpansion(ThermalFamily, zero, result, context);
}

bool PlyCalcOnAxisMoisture(Handle ply, Handle result, PlyResultContext& context)
{
    return OnAxisExpansion(MoistureFamily, ply, result, context);
}

bool PlyRotateMoisture(Handle zero, Handle result, PlyResultContext& context)
{
    return RotateExpansion(MoistureFamily, zero, result, context);
}

// The on-axis 6 x 6 compliance from the in-plane compliance and the
// through-thickness constants, and the stiffness from it (order 1, 2, 3, 23,
// 31, 12).
bool PlyCalcOnAxis3D(Handle ply, Handle result, PlyResultContext& context)
{
    double values[7];
    const int vars[7] = {VRP_E_1, VRP_E_2, VRP_E_3, VRP_G_23, VRP_G_31, VRP_nu_13, VRP_nu_23};
    for (int i = 0; i < 7; ++i)
        if (!IsDefined(values[i] = GetPlyDoubleVar(vars[i], ply)))
            return false;
    auto [E1, E2, E3, G23, G31, nu13, nu23] = values;
    if (!IsDefined(GetItemDoubleVar(VRP_S_bar_11, result)) && !PlyCalcOnAxis2D(ply, result, context))
        return false;
    const double* S2 = ItemMatrix(result, VRP_S_bar);
    double S11 = S2[0], S12 = S2[1], S22 = S2[4], S66 = S2[8];
    double S13 = -nu13 / E1, S23 = -nu23 / E2, S33 = 1.0 / E3;
    double S[36] = {};
    double C[36] = {};
    auto at = [](double* M, int row, int column) -> double& { return M[(row - 1) * 6 + column - 1]; };
    const double normalS[9] = {S11, S12, S13, S12, S22, S23, S13, S23, S33};
    double normalC[9];
    if (!InvertMatrix3(normalS, normalC))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            at(S, i + 1, j + 1) = normalS[i * 3 + j];
            at(C, i + 1, j + 1) = normalC[i * 3 + j];
        }
    at(S, 4, 4) = 1.0 / G23;
    at(S, 5, 5) = 1.0 / G31;
    at(S, 6, 6) = S66;
    at(C, 4, 4) = G23;
    at(C, 5, 5) = G31;
    at(C, 6, 6) = 1.0 / S66;
    if (!AllFinite(S, 36) || !AllFinite(C, 36))
        return false;
    CopyMatrix(S, ItemMatrix(result, VRP_S6_bar), 36);
    CopyMatrix(C, ItemMatrix(result, VRP_C_bar), 36);
    return true;
}

// Cbar = T^-1 C(zero) T^-T and its inverse.
bool PlyRotate3D(Handle zero, Handle result, PlyResultContext&)
{
    const double* Tinv = OptionsMatrix(VRG_T_inv);
    if (Tinv == nullptr)
        return false;
    double TinvT[36];
    double CTinvT[36];
    double Cbar[36];
    double Sbar[36];
    Transpose6(Tinv, TinvT);
    MatMul6(CTinvT, ItemMatrix(zero, VRP_C_bar), TinvT);
    MatMul6(Cbar, Tinv, CTinvT);
    if (!InvertMatrix6(Cbar, Sbar) || !AllFinite(Cbar, 36))
        return false;
    CopyMatrix(Cbar, ItemMatrix(result, VRP_C_bar), 36);
    CopyMatrix(Sbar, ItemMatrix(result, VRP_S6_bar), 36);
    return true;
}

} // namespace

// One family of ply results: the variable that tells it is computed, its
// on-axis step and its rotation step.
struct PlyFamily {
    int testVar;
    bool (*onAxis)(Handle ply, Handle result, PlyResultContext& context);
    bool (*rotate)(Handle zero, Handle result, PlyResultContext& context);
    bool withConductivity;
};

namespace {

constexpr PlyFamily InPlane = {VRP_Q_bar_11, PlyCalcOnAxis2D, PlyRotate2D, true};
constexpr PlyFamily Thermal = {VRP_alpha_x, PlyCalcOnAxisThermal, PlyRotateThermal, false};
constexpr PlyFamily Moisture = {VRP_beta_x, PlyCalcOnAxisMoisture, PlyRotateMoisture, false};
constexpr PlyFamily Stiffness3D = {VRP_S6_bar_11, PlyCalcOnAxis3D, PlyRotate3D, false};

// True when WriteRotatedConductivities writes DBL_MAX for each of the
// rotated conductivities of the ply.
bool RotatedConductivitiesUndefined(const PlyConductivities& ply)
{
    return !IsValidConductivity(ply.lambda3) &&
           !(IsValidConductivity(ply.lambda1) && IsValidConductivity(ply.lambda2));
}

// A new result item of the current ply keyed by the angle (the key variable
// VRP_theta); null when it cannot be made.
Handle CreatePlyResult(double theta, const VarAtPlace<double>& key)
{
    Handle result = CreateStoreItem(IT_PLYRES);
    if (result != nullptr)
        key.Set(result, theta);
    return result;
}

// A new result item of the ply (the current one) keyed by the angle, linked
// at the end of its children as CreateStoreItem links it. When the type
// stamps no creation time, CreateStoreItem would only link it and make it
// current: it is only linked then, and current says false; the caller makes
// it current before it returns; stampsTimes says whether the type stamps
// them (GetItemIdentVar(IT_PLYRES, IDENT_TIME) != 0). Null when it cannot be
// made.
Handle AppendPlyResult(Handle ply, double theta, const VarAtPlace<double>& key, bool stampsTimes, bool& current)
{
    current = true;
    if (stampsTimes)
        return CreatePlyResult(theta, key);
    Handle result = AllocItem(IT_PLYRES);
    if (result == nullptr)
        return nullptr;
    if (AppendChildItem(ply, result) != 0) {
        FreeItem(result);
        return CreatePlyResult(theta, key);
    }
    key.Set(result, theta);
    current = false;
    return result;
}

// The result item of the current ply at the angle (within 1e-15), created
// with its key when missing; null without one.
Handle FindOrCreatePlyResult(double theta, const VarAtPlace<double>& key)
{
    Handle result = FindItemByDoubleVar(theta, VRP_theta, IT_PLYRES);
    return result != nullptr ? result : CreatePlyResult(theta, key);
}

} // namespace

PlyResultContext::Rows::Rows()
    : constants{InPlaneConstantVars}, invariants{InvariantVars}, conductivities{RotatedConductivityVars},
      thermalExpansion{ThermalExpansionVars}, thermalStress{ThermalStressVars},
      moistureExpansion{MoistureExpansionVars}, moistureStress{MoistureStressVars}
{
}

const PlyResultContext::Rows& PlyResultContext::VarRows()
{
    if (rows_ == nullptr)
        rows_ = &ForStoreLayout<Rows>();
    return *rows_;
}

// The current ply's result at 0, found or made at its first use: later
// results of the computation are added after it, so that it stays the first
// one at 0.
Handle PlyResultContext::ZeroResult()
{
    if (zero_ == nullptr)
        zero_ = FindOrCreatePlyResult(0.0, VarRows().theta);
    return zero_;
}

const double* PlyResultContext::InPlaneTransformation()
{
    if (deferred_ != nullptr)
        return deferred_->InPlane();
    if (inPlane_ == nullptr)
        inPlane_ = OptionsMatrix(VRG_T3);
    return inPlane_;
}

const double* PlyResultContext::InPlaneInverseTransformation()
{
    if (deferred_ != nullptr)
        return deferred_->InPlaneInverse();
    if (inPlaneInverse_ == nullptr)
        inPlaneInverse_ = OptionsMatrix(VRG_T3_inv);
    return inPlaneInverse_;
}

const PlyConductivities& PlyResultContext::Conductivities()
{
    if (!conductivities_)
        conductivities_ = ReadPlyConductivities(ply_);
    return *conductivities_;
}

bool PlyResultContext::TransformationHolds(double theta)
{
    if (!tableFound_) {
        Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
        if (options != nullptr && options->type == IT_GENERAL)
            table_ = static_cast<const double*>(GetItemVarPtr(VRG_CurrentTable, options));
        tableFound_ = true;
    }
    return table_ != nullptr && *table_ == theta;
}

int PlyResultContext::At(const PlyFamily& family, double theta)
{
    Handle ply = CurrentPly();
    if (ply == nullptr)
        return 0;
    if (ply != ply_) {
        ply_ = ply;
        zero_ = nullptr;
        zeroFamily_ = nullptr;
        conductivities_.reset();
        lastResult_ = nullptr;
    }
    result_ = nullptr;
    const uint64_t thetaBits = std::bit_cast<uint64_t>(theta);
    Handle result = nullptr;
    if (lastResult_ != nullptr && thetaBits == lastThetaBits_ && theta == theta) {
        // SetTransformationAngle writes nothing when the options item
        // already holds the angle whose terms it keeps.
        if (deferred_ != nullptr || !(lastAngleSet_ && TransformationHolds(theta)))
            lastAngleSet_ = SetAngle(theta) == 0;
        result = lastResult_;
    } else {
        lastAngleSet_ = SetAngle(theta) == 0;
        result = FindChildByKey(ply, IT_PLYRES, VarRows().theta, theta);
    }
    lastResult_ = nullptr;
    if (result != nullptr && IsDefined(GetItemDoubleVar(family.testVar, result))) {
        SetCurrentItem(result);
        result_ = result;
        lastResult_ = result;
        lastThetaBits_ = thetaBits;
        return 1;
    }
    // A result made here is made current by every way out below: it is
    // only linked (AppendPlyResult), unless the type stamps creation times.
    bool current = true;
    // Whether the result is one AllocItem made here: its values but the key
    // are the template's.
    bool fromTemplate = false;
    if (result == nullptr) {
        if (stampsTimes_ < 0)
            stampsTimes_ = GetItemIdentVar(IT_PLYRES, IDENT_TIME) != 0;
        if ((result = AppendPlyResult(ply, theta, VarRows().theta, stampsTimes_ != 0, current)) == nullptr)
            return 0;
        fromTemplate = !current;
    }
    lastResult_ = result;
    lastThetaBits_ = thetaBits;
    // At 0 the result found, or made when none was there, is the first one
    // at 0.
    if (theta == 0.0 && zero_ == nullptr)
        zero_ = result;
    Handle zero = ZeroResult();
    if (zero == nullptr) {
        if (!current)
            SetCurrentItem(result);
        return 0;
    }
    if (family.withConductivity) {
        const PlyConductivities& conductivities = Conductivities();
        // Undefined conductivities are written as DBL_MAX, which the
        // template holds at their places.
        const DoubleVarList<4>& list = VarRows().conductivities;
        if (!(fromTemplate && list.AllDirect() && RotatedConductivitiesUndefined(conductivities)))
            WriteRotatedConductivities(result, theta, conductivities, list);
    }
    if (zeroFamily_ != &family && !IsDefined(GetItemDoubleVar(family.testVar, zero))) {
        SetCurrentItem(zero);
        if (!family.onAxis(ply, zero, *this))
            return 0;
        zeroFamily_ = &family;
        if (zero == result) {
            result_ = result;
            return 1;
        }
    }
    zeroFamily_ = &family;
    SetCurrentItem(result);
    if (!family.rotate(zero, result, *this))
        return 0;
    result_ = result;
    return 1;
}

int PlyResultContext::InPlaneAt(double theta)
{
    return At(InPlane, theta);
}

int PlyResultContext::ThermalAt(double theta)
{
    return At(Thermal, theta);
}

int PlyResultContext::MoistureAt(double theta)
{
    return At(Moisture, theta);
}

int PlyCalc2DEng(double theta)
{
    return PlyResultContext{}.InPlaneAt(theta);
}

int PlyCalc2DThermal(double theta)
{
    return PlyResultContext{}.ThermalAt(theta);
}

int PlyCalc2DMoisture(double theta)
{
    return PlyResultContext{}.MoistureAt(theta);
}

int PlyCalc3DEng(double theta)
{
    return PlyResultContext{}.At(Stiffness3D, theta);
}

int PlyCalcOffAxisEng(double theta)
{
    Handle ply = CurrentPly();
    if (ply == nullptr)
        return 0;
    Handle result = FindOrCreatePlyResult(theta, PlyResultContext{}.VarRows().theta);
    if (result == nullptr)
        return 0;
    SetCurrentItem(result);
    double values[10];
    const int vars[8] = {VRP_E_1, VRP_E_2, VRP_G_12, VRP_G_31, VRP_G_23, VRP_nu_12, VRP_nu_13, VRP_nu_23};
    for (int i = 0; i < 8; ++i)
        values[i] = GetPlyDoubleVar(vars[i], ply);
    values[8] = GetItemDoubleVar(VRP_E_x, result);
    values[9] = GetItemDoubleVar(VRP_E_y, result);
    for (double value : values)
        if (!IsDefined(value))
            return 0;
    auto [E1, E2, G12, G31, G23, nu12, nu13, nu23, Ex, Ey] = values;
    double c = std::cos(theta * DEGREES_TO_RADIANS);
    double s = std::sin(theta * DEGREES_TO_RADIANS);
    double m = c * c;
    double n = s * s;
    double Gyz = G23 * G31 / (m * G31 + n * G23);
    double Gzx = G23 * G31 / (n * G31 + m * G23);
    double nuxz = (m * E2 * nu13 + n * E1 * nu23) * G12 /
                  ((m * m - 2.0 * n * m * nu12) * G12 * E2 + (n * n * G12 + n * m * E2) * E1);
    double nuyz = (m * E1 * nu23 + n * E2 * nu13) * G12 /
                  ((m * m * G12 + n * m * E2) * E1 + (n * n - 2.0 * n * m * nu12) * G12 * E2);
    // The through-thickness modulus is taken equal to E2 here.
    double nuzx = nuxz * E2 / Ex;
    double nuzy = nuyz * E2 / Ey;
    const int outVars[6] = {VRP_G_yz, VRP_G_zx, VRP_nu_xz, VRP_nu_zx, VRP_nu_zy, VRP_nu_yz};
    const double outValues[6] = {Gyz, Gzx, nuxz, nuzx, nuzy, nuyz};
    for (int i = 0; i < 6; ++i)
        SetItemDoubleVar(outValues[i], outVars[i], result);
    return 1;
}

namespace {

// The cosine and sine of the rotation of the transverse shear stiffness by
// theta (degrees), each below 1e-13 in magnitude taken as 0.
struct ShearRotation {
    double c, s;
};

ShearRotation ComputeShearRotation(double theta)
{
    double c = 1.0;
    double s = 0.0;
    if (theta != 0.0) {
        c = std::cos(theta * DEGREES_TO_RADIANS);
        s = std::sin(theta * DEGREES_TO_RADIANS);
        if (std::fabs(c) < 1e-13)
            c = 0.0;
        if (std::fabs(s) < 1e-13)
            s = 0.0;
    }
    return {c, s};
}

// ComputeShearRotation, with the rotations of the last angles kept by the
// bits of the angle: the layers of a laminate and the samples of a run ask
// for the same few angles again and again.
ShearRotation ShearRotationAt(double theta)
{
    constexpr int KEPT = 16;
    struct Kept {
        uint64_t bits;
        ShearRotation rotation;
    };
    thread_local Kept kept[KEPT];
    thread_local int keptCount = 0;
    thread_local int nextSlot = 0;
    const uint64_t bits = std::bit_cast<uint64_t>(theta);
    for (int i = 0; i < keptCount; ++i)
        if (kept[i].bits == bits)
            return kept[i].rotation;
    const ShearRotation rotation = ComputeShearRotation(theta);
    kept[nextSlot] = {bits, rotation};
    nextSlot = (nextSlot + 1) % KEPT;
    keptCount = std::min(keptCount + 1, KEPT);
    return rotation;
}

} // namespace

DenseMatrix* PlyTransverseShearAtAngle(DenseMatrix* target, double theta)
{
    return PlyTransverseShear{}.At(target, theta);
}

DenseMatrix* PlyTransverseShear::At(DenseMatrix* target, double theta)
{
    Handle ply = CurrentPly();
    if (!read_ || ply != ply_) {
        G23_ = GetPlyDoubleVar(VRP_G_23, ply);
        G31_ = GetPlyDoubleVar(VRP_G_31, ply);
        ply_ = ply;
        read_ = true;
    }
    const double G23 = G23_;
    const double G31 = G31_;
    if (!IsDefined(G23) || !IsDefined(G31))
        return nullptr;
    if (target != nullptr && (target->rows < 2 || target->cols < 2 || target->row == nullptr ||
                              target->row[0] == nullptr || target->row[1] == nullptr))
        return nullptr;
    DenseMatrix* G = target != nullptr ? target : NewDenseMatrix(2, 2);
    if (G == nullptr)
        return nullptr;
    const auto [c, s] = ShearRotationAt(theta);
    // R^-1 G R with R = [[c, -s], [s, c]], in the order (yz, zx).
    G->row[0][0] = c * c * G23 + s * s * G31;
    G->row[0][1] = c * s * (G31 - G23);
    G->row[1][0] = c * s * (G31 - G23);
    G->row[1][1] = s * s * G23 + c * c * G31;
    return G;
}
