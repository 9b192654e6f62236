// The metal sandwich analysis context: geometry of the five core kinds, the
// constituent plies and strengths, masses, the homogenised core with its
// transverse shear stiffnesses, and the plate's local loads.
//
// Shear stiffness of corrugated and stiffened cores after the frame analysis
// of Libove and Hubka (NACA TN 2289) as extended for laser-welded steel
// sandwiches (Romanoff and Varsta, Thin-Walled Structures 44, 2006).
#include "special/metalsandwich_internal.h"
#include "special/special.h"

#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

thread_local GdsDataSpace* Current = nullptr;
thread_local int StepMask = 0;

constexpr double DegToRad = 0.017453292519943295;
constexpr double Sqrt3 = 1.7320508075688772;

constexpr int LayerCount = 3;

// ---- geometry ----

void ComputeICoreGeometry(double* d)
{
    const double p = d[eMS_P], tw = d[eMS_Tw];
    d[eMS_Bb] = d[eMS_Bbb] = 2.0 * p;
    d[eMS_G] = 2.0 * p - tw;
    d[eMS_Vw] = tw / (2.0 * p);
    d[eMS_ksc] = 2.0 * p / (2.0 * p - tw);
}

void ComputeFlangedCoreGeometry(double* d)
{
    const double p = d[eMS_P], f = d[eMS_F];
    d[eMS_G] = 2.0 * p - f;
    d[eMS_S] = d[eMS_Hc] - 2.0 * d[eMS_Tw];
    d[eMS_Ft] = d[eMS_Fb] = f;
    d[eMS_Bb] = d[eMS_Bbb] = 2.0 * p;
}

void ComputeOCoreGeometry(double* d)
{
    ComputeFlangedCoreGeometry(d);
    const double p = d[eMS_P], tw = d[eMS_Tw], f = d[eMS_F], Hc = d[eMS_Hc];
    d[eMS_Vw] = (tw * (Hc - 2.0 * tw) + tw * f) / (Hc * p);
    d[eMS_ksc] = 2.0 * p * Hc / (p * Hc - tw * (Hc + f - 2.0 * tw));
}

void ComputeCZCoreGeometry(double* d)
{
    ComputeFlangedCoreGeometry(d);
    const double p = d[eMS_P], tw = d[eMS_Tw], f = d[eMS_F], Hc = d[eMS_Hc];
    d[eMS_Vw] = (tw * (Hc - 2.0 * tw) + 2.0 * tw * f) / (2.0 * p * Hc);
    d[eMS_ksc] = 2.0 * p * Hc / (2.0 * p * Hc - tw * (Hc + 2.0 * f - 2.0 * tw));
}

void ComputeVCoreGeometry(double* d)
{
    const double p = d[eMS_P], tw = d[eMS_Tw], Hc = d[eMS_Hc];
    const double ft = d[eMS_Ft], fb = d[eMS_Fb];
    const double theta = d[eMS_Theta] * DegToRad;
    const double bc = Hc / std::tan(theta);
    const double s = (Hc - 2.0 * tw) / std::sin(theta);
    const double g = 2.0 * (p - ft - bc) - fb;
    d[eMS_Bc] = bc;
    d[eMS_S] = s;
    d[eMS_G] = g;
    d[eMS_Vw] = (tw * (2.0 * ft + fb) + 2.0 * tw * s) / (2.0 * p * Hc);
    d[eMS_ksc] = 2.0 * p * Hc / (2.0 * p * Hc - tw * (fb + 2.0 * s + 2.0 * ft));
    d[eMS_Bb] = std::max(ft + g, fb + ft + 2.0 * bc);
    d[eMS_Bbb] = g + 2.0 * bc + fb / 2.0 + 2.0 * ft;
}

// Whether the dimensions the core kind needs are all defined.
bool DimensionsDefined(const GdsDataSpace& c)
{
    const double* d = c.doubles;
    for (int cell : {eMS_P, eMS_H, eMS_Tt, eMS_Tb, eMS_Tw})
        if (!MsDefined(d[cell]))
            return false;
    const int kind = c.ints[eMS_CoreType];
    if (kind != MSCT_I && !MsDefined(d[eMS_F]))
        return false;
    return kind != MSCT_V || (MsDefined(d[eMS_Ft]) && MsDefined(d[eMS_Theta]));
}

// Core height, face distance and the kind's own geometry; false for a core
// kind outside 0 to 4 or a dimension it needs left undefined.
bool ComputeCoreGeometry(GdsDataSpace& c)
{
    if (!DimensionsDefined(c))
        return false;
    double* d = c.doubles;
    const double H = d[eMS_H], tt = d[eMS_Tt], tb = d[eMS_Tb];
    d[eMS_Hc] = H - tt - tb;
    d[eMS_D] = H - tt / 2.0 - tb / 2.0;
    d[eMS_Dc] = d[eMS_Hc];
    switch (c.ints[eMS_CoreType]) {
    case MSCT_I:
        ComputeICoreGeometry(d);
        return true;
    case MSCT_O:
        ComputeOCoreGeometry(d);
        return true;
    case MSCT_V:
        ComputeVCoreGeometry(d);
        return true;
    case MSCT_C:
    case MSCT_Z:
        ComputeCZCoreGeometry(d);
        return true;
    default:
        return false;
    }
}

void ReadDimensions(GdsDataSpace& c, Handle laminate)
{
    static constexpr struct {
        int cell;
        int var;
    } Rows[] = {
        {eMS_P, VRL_MS_p},   {eMS_H, VRL_MS_h},   {eMS_Tt, VRL_MS_t_f},  {eMS_Tb, VRL_MS_t_fb},
        {eMS_Tw, VRL_MS_t_w}, {eMS_Ft, VRL_MS_f2}, {eMS_Fb, VRL_MS_f1}, {eMS_F, VRL_MS_f1},
        {eMS_Theta, VRL_MS_theta},
    };
    for (const auto& row : Rows)
        c.doubles[row.cell] = GetItemDoubleVar(row.var, laminate);
}

// ---- plies ----

void ReplaceString(GdsDataSpace& c, int cell, const char* text)
{
    std::free(c.strings[cell]);
    c.strings[cell] = strdup(text);
}

void ReadMetalSandwichPlies(GdsDataSpace& c, Handle laminate)
{
    struct PlyRow {
        int nameVar, nameCell, handleCell;
        int E, G, nu, rho; // material cells, -1 for none
        int strengthTable;
    };
    static constexpr PlyRow Rows[] = {
        {VRL_MS_faceSheet, eMS_PLY_NAME_TOP, eMS_HPLY_TOP, eMS_Et, eMS_Gt, eMS_nut, eMS_rhot, eMS_HSTRENGTH_TOP},
        {VRL_MS_coreMaterial, eMS_PLY_NAME_WEB, eMS_HPLY_WEB, eMS_Ew, eMS_Gw, eMS_nuw, eMS_rhow, eMS_HSTRENGTH_WEB},
        {VRL_MS_bottomFaceSheet, eMS_PLY_NAME_BOT, eMS_HPLY_BOT, eMS_Eb, eMS_Gb, eMS_nub, eMS_rhob,
         eMS_HSTRENGTH_BOT},
        {VRL_MS_coreFilling, eMS_PLY_NAME_FILL, eMS_HPLY_FILL, eMS_Ev, eMS_Gv, eMS_nuv, eMS_rhov,
         eMS_HSTRENGTH_FILL},
        {VRL_MS_core, eMS_PLY_NAME_MCORE, eMS_HPLY_MCORE, -1, -1, -1, -1, -1},
    };
    for (const PlyRow& row : Rows) {
        const char* name = GetItemStringVar(row.nameVar, laminate);
        const bool named = name != nullptr && name != NullText && name[0] != '\0';
        ReplaceString(c, row.nameCell, named ? name : "(NULL)");
        Handle ply = named ? FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, name) : nullptr;
        if (ply == nullptr)
            continue;
        c.handles[row.handleCell] = ply;
        if (row.E < 0)
            continue;
        c.doubles[row.E] = GetItemDoubleVar(VRP_E_1, ply);
        c.doubles[row.G] = GetItemDoubleVar(VRP_G_12, ply);
        c.doubles[row.nu] = GetItemDoubleVar(VRP_nu_12, ply);
        c.doubles[row.rho] = GetItemDoubleVar(VRP_rho, ply);
        SetCurrentItem(ply);
        Handle strength = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
        if (strength == nullptr)
            continue;
        const double Xx = GetItemDoubleVar(VRS_s1t, strength);
        double Xs = GetItemDoubleVar(VRS_s6, strength);
        if (Xs > RF_CRIT)
            Xs = Xx / Sqrt3;
        GdsSetDouble(row.strengthTable, eMS_Xx, &c, Xx);
        GdsSetDouble(row.strengthTable, eMS_Xs, &c, Xs);
    }
    SetCurrentItem(laminate);
    double z[3 * LayerCount];
    if (GetItemIntVar(laminate, VRL_n) == LayerCount && LamLayerZList(z, laminate) != nullptr)
        for (int i = 0; i < 3 * LayerCount; ++i)
            GdsSetDouble(eMS_COORD_Z, i, &c, z[i]);
    int found = 0;
    for (Handle child = FirstChild(laminate); child != nullptr && found < LayerCount; child = child->next)
        if (child->type == IT_LAYER)
            c.handles[eMS_HLAY_TOP + found++] = child;
}

// ---- masses and the homogenised core ----

void ComputeMetalSandwichMass(double* d)
{
    const double Hc = d[eMS_Hc], Vw = d[eMS_Vw];
    if (!MsDefined(d[eMS_rhot]) || !MsDefined(d[eMS_rhob]) || !MsDefined(d[eMS_rhow]) || !MsDefined(d[eMS_rhov])) {
        // A missing density leaves every mass undefined: a lower mass
        // would pass for a lighter sandwich.
        d[eMS_mAc] = d[eMS_mA] = d[eMS_rhoc] = d[eMS_rho] = DBL_MAX;
        return;
    }
    d[eMS_mAc] = Hc * (d[eMS_rhov] * (1.0 - Vw) + d[eMS_rhow] * Vw);
    d[eMS_mA] = d[eMS_mAc] + d[eMS_rhob] * d[eMS_Tb] + d[eMS_rhot] * d[eMS_Tt];
    d[eMS_rhoc] = d[eMS_mAc] / Hc;
    d[eMS_rho] = d[eMS_mA] / d[eMS_H];
}

// Plane-strain moduli of the faces and the web.
struct PlaneStrainModuli {
    double Et, Eb, Ew;
};

double Cube(double x)
{
    return x * x * x;
}

void ComputeCoreShearBaseTerms(double* d, int kind)
{
    const double p = d[eMS_P], tw = d[eMS_Tw], Hc = d[eMS_Hc], dc = d[eMS_Dc], Gv = d[eMS_Gv];
    const double f = d[eMS_F], ft = d[eMS_Ft], fb = d[eMS_Fb], s = d[eMS_S];
    const double o = Gv * tw / p;
    double r = 0.0, l = 0.0;
    switch (kind) {
    case MSCT_I:
        r = (1.0 - tw / (2.0 * p)) * dc * Gv;
        l = Hc / (2.0 * p);
        break;
    case MSCT_O:
        r = o * (2.0 * tw + Hc * (p / tw - f));
        l = (Hc + f - 2.0 * tw) / p;
        break;
    case MSCT_V:
        r = 5.0 * o * fb;
        l = (s + ft + fb / 2.0) / p;
        break;
    default:
        r = o * (tw + 5.0 * Hc - f);
        l = (Hc + 2.0 * f - 2.0 * tw) / (2.0 * p);
        break;
    }
    d[eMS_DQxs] = tw * d[eMS_Gw] * l + d[eMS_Tt] * d[eMS_Gt] + d[eMS_Tb] * d[eMS_Gb];
    d[eMS_DQxf] = r;
    d[eMS_DQx] = d[eMS_DQxs] + r;
    d[eMS_DQyf] = r;
}

double ICoreShearStiffness(const double* d, const PlaneStrainModuli& e)
{
    const double p = d[eMS_P], dd = d[eMS_D], tt = d[eMS_Tt], tb = d[eMS_Tb], tw = d[eMS_Tw];
    const double Kt = Cube(tt) * e.Et, Kb = Cube(tb) * e.Eb, Kw = Cube(tw) * e.Ew;
    const double u = (3.0 * dd / Kw + p / Kt) / (6.0 * dd / Kw + p / Kt + p / Kb);
    const double faces = (p * p / (tb * dd * e.Eb) + p * p / (tt * dd * e.Et)) / dd;
    const double frame = (4.0 * p * p * dd * (3.0 * u - 1.0) / Kw + 4.0 * Cube(p) * u / Kb) / p;
    return 1.0 / (faces + frame);
}

// Rotation factor of a face of thickness T and plane-strain modulus E at a
// flange of a C or Z web.
double FlangeFaceRotationFactor(const double* d, double T, double E, double Ew)
{
    const double p = d[eMS_P], f = d[eMS_F], tw = d[eMS_Tw];
    const double free = (Cube(p - f) + Cube(p)) / Cube(T);
    const double flange = f * (f * f - 3.0 * p * f + 3.0 * p * p) / Cube(T + tw * Ew / E);
    return 2.0 * Cube(p) / (Cube(T) * (free + flange));
}

double CZCoreShearStiffness(const double* d, const PlaneStrainModuli& e)
{
    const double p = d[eMS_P], dd = d[eMS_D], tt = d[eMS_Tt], tb = d[eMS_Tb], tw = d[eMS_Tw], f = d[eMS_F];
    const double Kt = Cube(tt) * e.Et, Kb = Cube(tb) * e.Eb, Kw = Cube(tw) * e.Ew;
    const double ct = 2.0 - FlangeFaceRotationFactor(d, tt, e.Et, e.Ew);
    const double cb = 2.0 - FlangeFaceRotationFactor(d, tb, e.Eb, e.Ew);
    const double u = (3.0 * dd / Kw + p * ct / Kt) / (p * ct / Kt + 6.0 * dd / Kw + p * cb / Kb);
    auto face = [&](double T, double E) {
        const double stiffened = T * (f / (T + tw * e.Ew / E) + (2.0 * p - f) / T);
        return p * p * (2.0 - 2.0 * p / stiffened) / (T * E * dd);
    };
    const double faces = (face(tb, e.Eb) + face(tt, e.Et)) / dd;
    const double frame = (4.0 * p * p * dd * (3.0 * u - 1.0) / Kw + 4.0 * Cube(p) * u * cb / Kb) / p;
    return 1.0 / (faces + frame);
}

double OCoreShearStiffness(const double* d, const PlaneStrainModuli& e)
{
    const double p = d[eMS_P], dd = d[eMS_D], dc = d[eMS_Dc], tt = d[eMS_Tt], tb = d[eMS_Tb], tw = d[eMS_Tw];
    const double f = d[eMS_F], g = d[eMS_G], s = d[eMS_S];
    const double Et = e.Et, Eb = e.Eb, Ew = e.Ew;
    const double wt = Cube(tt + tw * Ew / Et), wb = Cube(tb + tw * Ew / Eb);
    const double lambda = s / tw, kappa = 2.0 * s / (tw * Ew), Y = 1.0 - dc / dd;
    const double M0 = 4.0 * lambda / Ew - ((f + 3.0 * g) * dd - 3.0 * (f - g) * dc) * f * f / (wb * dd * Eb);
    const double L1 = -2.0 * Cube(f) / (Et * wt) - 2.0 * Cube(f) / (Eb * wb) - 4.0 * lambda / Ew;
    const double B1 = Cube(g) * (1.0 / (Et * Cube(tt)) + 1.0 / (Eb * Cube(tb))) + 2.0 * kappa;
    const double N1 = 2.0 * Cube(f) / (Et * wt) + 2.0 * Cube(f) / (Eb * wb) + 4.0 * kappa;
    const double B2 = (B1 * M0 - (Cube(g / tt) / Et + kappa) * N1) / (L1 * B1 + kappa * N1);
    const double M2 = (M0 + L1 * B2) / N1;
    const double I1 = (p * g / (2.0 * dd * Eb * tb) + (Cube(s) / (Ew * Cube(tw)) + g / (2.0 * Et * tt)) * p / dd -
                       1.5 * (f * (M2 + B2 - 1.0) + 4.0 * p * Y) * f * dc / (Eb * wb)) /
                      dd;
    const double I2 = (f * ((f - 3.0 * p) * f * (1.0 - M2 - B2) + Y * p * (12.0 * p - 3.0 * f)) / (2.0 * wb) +
                       Cube(g) * M2 / (2.0 * Cube(tb))) /
                      (Eb * p);
    return -1.0 / (I1 + I2);
}

double VCoreShearStiffness(const double* d, const PlaneStrainModuli& e)
{
    const double p = d[eMS_P], dd = d[eMS_D], dc = d[eMS_Dc], tt = d[eMS_Tt], tb = d[eMS_Tb], tw = d[eMS_Tw];
    const double ft = d[eMS_Ft], fb = d[eMS_Fb], g = d[eMS_G], s = d[eMS_S], bc = d[eMS_Bc];
    const double Et = e.Et, Ebp = e.Eb, Ew = e.Ew, Eb = d[eMS_Eb];
    const double sn = std::sin(d[eMS_Theta] * DegToRad);
    const double wt1 = tt + tw * Ew / Et, wt = Cube(wt1), wb = Cube(tb + tw * Ew / Ebp);
    const double Y = 1.0 - dc / dd;
    const double A = (bc * bc * s / Cube(tw) + dc * sn / tw) / Ew;
    const double X = fb * fb * (2.0 * fb + 6.0 * bc) / (4.0 * Ebp * wb);
    const double Z = (bc / s - bc * s / (tw * tw)) * dc * p / (dd * tw * Ew);
    const double ad0 = A + X + Z - (12.0 * bc + 3.0 * fb) * fb * p * Y / (2.0 * Ebp * wb);
    const double Hn = -Cube(2.0 * bc + fb) / (2.0 * Et * Cube(tt));
    const double ag = X + 2.0 * A - Hn;
    const double ah0 = 1.5 * bc * fb * fb / (Ebp * wb);
    const double K = ft * (4.0 * ft * ft + 6.0 * ft * g + 3.0 * g * g) / (Et * wt) + Cube(g) / (2.0 * Et * Cube(tt));
    const double ak = K + 2.0 * A + Cube(2.0 * p - fb) / (2.0 * Ebp * Cube(tb)) + ah0;
    const double Hm = Hn - X - A;
    const double an = (ad0 / ag - (ah0 + 6.0 * bc * fb * p * (dc - dd) / (dd * Ebp * wb) + Z + A + K) / ak) /
                      ((-ah0 - A) / ak - Hm / ag);
    const double am = (ad0 + Hm * an) / ag;
    const double I1 =
        ((2.0 * p - fb) * p / (2.0 * tb * dd * Ebp) -
         ((ft / wt1 - g / (2.0 * tt)) * (-1.0 / Et) + (bc * bc / (tw * s) - dc * s * s * sn / Cube(tw)) / Ew) * p / dd -
         (1.5 * fb * (an + am - 1.0) + 6.0 * p * Y) * fb * dc / (Ebp * wb) -
         (dc * bc * s / Cube(tw) - bc * sn / tw) * (1.0 - 2.0 * am - an) / Ew) /
        dd;
    const double I2 = ((fb * fb * (1.0 - am - an) * (2.0 * fb - 6.0 * p) + 2.0 * p * fb * Y * (12.0 * p - 3.0 * fb)) /
                           (4.0 * Ebp * wb) +
                       am * Cube(2.0 * p - fb) / (2.0 * Ebp * Eb * Cube(tb))) /
                      p;
    return 1.0 / (I1 + I2);
}

void ComputeNeutralAxisOffsets(double* d)
{
    const double tt = d[eMS_Tt], tb = d[eMS_Tb], Hc = d[eMS_Hc], H = d[eMS_H];
    const double Et = d[eMS_Et], Eb = d[eMS_Eb];
    auto offset = [&](double Ec) {
        return ((tt + Hc + tb / 2.0) * tb * Eb + (tt / 2.0) * tt * Et + (tt + Hc / 2.0) * Hc * Ec) /
                   (tb * Eb + Hc * Ec + tt * Et) -
               H / 2.0;
    };
    d[eMS_eX] = offset(d[eMS_E1c]);
    d[eMS_eY] = offset(d[eMS_E2c]);
}

void HomogeniseMetalCore(GdsDataSpace& c)
{
    double* d = c.doubles;
    const double Vw = d[eMS_Vw];
    const double Ew = d[eMS_Ew], Ev = d[eMS_Ev], Gw = d[eMS_Gw], Gv = d[eMS_Gv];
    d[eMS_E1c] = Ev + (Ew - Ev) * Vw;
    d[eMS_G31c] = Gv + Vw * (Gw - Gv);
    d[eMS_nu12c] = d[eMS_nuv] + Vw * (d[eMS_nuw] - d[eMS_nuv]);
    d[eMS_E2c] = Ew * Ev / (Ew + Vw * (Ev - Ew));
    d[eMS_G12c] = Gw * Gv / (Gw + Vw * (Gv - Gw));
    d[eMS_E3c] = d[eMS_E1c];
    const PlaneStrainModuli e = {d[eMS_Et] / (1.0 - d[eMS_nut] * d[eMS_nut]),
                                 d[eMS_Eb] / (1.0 - d[eMS_nub] * d[eMS_nub]),
                                 Ew / (1.0 - d[eMS_nuw] * d[eMS_nuw])};
    const int kind = c.ints[eMS_CoreType];
    ComputeCoreShearBaseTerms(d, kind);
    switch (kind) {
    case MSCT_I:
        d[eMS_DQy] = ICoreShearStiffness(d, e);
        break;
    case MSCT_O:
        d[eMS_DQy] = OCoreShearStiffness(d, e);
        break;
    case MSCT_V:
        d[eMS_DQy] = VCoreShearStiffness(d, e);
        break;
    default:
        d[eMS_DQy] = CZCoreShearStiffness(d, e);
        break;
    }
    // Without filling the transverse moduli vanish; a floor of 1 Pa keeps
    // the core ply's stiffness matrix regular.
    if (!(d[eMS_E2c] >= 1.0))
        d[eMS_E2c] = 1.0;
    if (!(d[eMS_G12c] >= 1.0))
        d[eMS_G12c] = 1.0;
    d[eMS_G23c] = (d[eMS_DQyf] + d[eMS_DQy]) / d[eMS_H];
    ComputeNeutralAxisOffsets(d);
}

// ---- local loads of the current plate ----

void ReadMetalSandwichLocalLoadData(GdsDataSpace& c)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    Handle plate = GetCurrentItem(IT_PLATE);
    Handle load = GetCurrentItem(IT_PLATELOAD);
    if (plate != nullptr && load != nullptr) {
        const double a = GetItemDoubleVar(VRT_a, plate), b = GetItemDoubleVar(VRT_b, plate);
        const int bits = GetItemIntVar(load, VRTL_Type);
        if (bits & 0x1) {
            GdsSetDouble(eMS_PLOADPZ, eMS_PZ, &c, GetItemDoubleVar(VRTL_P, load));
            GdsSetDouble(eMS_PLOADPZ, eMS_X, &c, GetItemDoubleVar(VRTL_xp, load) * a);
            GdsSetDouble(eMS_PLOADPZ, eMS_Y, &c, GetItemDoubleVar(VRTL_yp, load) * b);
        }
        if (bits & 0x2) {
            GdsSetDouble(eMS_PLOADLX, eMS_Q1, &c, GetItemDoubleVar(VRTL_qxA, load));
            GdsSetDouble(eMS_PLOADLX, eMS_Q2, &c, GetItemDoubleVar(VRTL_qxB, load));
            GdsSetDouble(eMS_PLOADLX, eMS_Y, &c, GetItemDoubleVar(VRTL_yq, load) * b);
            c.ints[eMS_PlateLT] |= 0x100;
        }
        if (bits & 0x4) {
            GdsSetDouble(eMS_PLOADLY, eMS_Q1, &c, GetItemDoubleVar(VRTL_qyA, load));
            GdsSetDouble(eMS_PLOADLY, eMS_Q2, &c, GetItemDoubleVar(VRTL_qyB, load));
            GdsSetDouble(eMS_PLOADLY, eMS_X, &c, GetItemDoubleVar(VRTL_xq, load) * a);
            c.ints[eMS_PlateLT] |= 0x200;
        }
        if (bits & 0x8) {
            GdsSetDouble(eMS_PLOADDP, eMS_Q1, &c, GetItemDoubleVar(VRTL_p00, load));
            GdsSetDouble(eMS_PLOADDP, eMS_Q2, &c, GetItemDoubleVar(VRTL_pa0, load));
            GdsSetDouble(eMS_PLOADDP, eMS_Q3, &c, GetItemDoubleVar(VRTL_p0b, load));
            GdsSetDouble(eMS_PLOADDP, eMS_Q4, &c, GetItemDoubleVar(VRTL_pab, load));
        }
    }
    if (options == nullptr)
        return;
    c.doubles[eMS_Ca] = GetItemDoubleVar(VRG_MS_c_a, options);
    c.doubles[eMS_Cb] = GetItemDoubleVar(VRG_MS_c_b, options);
    c.doubles[eMS_Cx] = GetItemDoubleVar(VRG_MS_c_x, options);
    c.doubles[eMS_Cy] = GetItemDoubleVar(VRG_MS_c_y, options);
    const double ratio = GetItemDoubleVar(VRG_MS_deflection, options);
    c.doubles[eMS_delta] = MsDefined(ratio) ? ratio * c.doubles[eMS_H] : DBL_MAX;
}

} // namespace

GdsDataSpace* CurrentMetalSandwichContext()
{
    return Current;
}

int MetalSandwichStepMask()
{
    return StepMask;
}

void SetMetalSandwichStepMask(int mask)
{
    StepMask = mask;
}

void ReleaseMetalSandwichContext()
{
    if (Current != nullptr) {
        GdsFreeDataSpace(Current);
        delete Current;
        Current = nullptr;
    }
    StepMask = 0;
}

int BuildMetalSandwichContext(int flags)
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return 0;
    if (GetItemIntVar(laminate, VRL_iLaminateType) == 0)
        EvalLaminateThickness();
    const int steps = flags & ~StepMask;
    GdsDataSpace* c = Current;
    if ((steps & MSS_KEEP) != 0 || c == nullptr) {
        ReleaseMetalSandwichContext();
        c = GdsCreateDataSpace();
        if (c == nullptr)
            return 0;
        Current = c;
    }
    if (steps & MSS_IDENTITY) {
        c->handles[eMS_HLAM] = laminate;
        c->ints[eMS_CoreType] = GetItemIntVar(laminate, VRL_MS_CoreType);
        ReplaceString(*c, eMS_LAM_NAME, GetItemStringVar(VRL_Name, laminate));
    }
    if (steps & MSS_GEOMETRY) {
        ReadDimensions(*c, laminate);
        if (!ComputeCoreGeometry(*c)) {
            ReleaseMetalSandwichContext();
            return 0;
        }
    }
    if (steps & MSS_PLIES)
        ReadMetalSandwichPlies(*c, laminate);
    if (steps & MSS_MASS_STIFFNESS) {
        ComputeMetalSandwichMass(c->doubles);
        HomogeniseMetalCore(*c);
    }
    ReadMetalSandwichLocalLoadData(*c);
    SetCurrentItem(laminate);
    return 1;
}

GdsDataSpace* SetUpMetalSandwichContext(int constType, int varType)
{
    if (BuildMetalSandwichContext(MSS_BASE) == 0)
        return nullptr;
    GdsDataSpace* c = Current;
    if ((StepMask & MSS_STRESSES) != 0)
        return c;
    c->ints[eMS_constResT] = constType;
    c->ints[eMS_varResT] = varType;
    if (!SetMetalSandwichLoading(*c) || !FetchSandwichLayerStresses(*c) || !ComputeWebStresses(*c)) {
        ReleaseMetalSandwichContext();
        return nullptr;
    }
    return c;
}

MetalSandwichContextStash::MetalSandwichContextStash() : context_(Current), mask_(StepMask)
{
    Current = nullptr;
    StepMask = 0;
}

MetalSandwichContextStash::~MetalSandwichContextStash()
{
    ReleaseMetalSandwichContext();
    Current = context_;
    StepMask = mask_;
}

int UpdateMetalCorePlyProperties(Handle laminate)
{
    Handle previous = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate != nullptr)
        SetCurrentItem(laminate);
    else
        laminate = previous;
    int built = 0;
    {
        MetalSandwichContextStash own;
        built = BuildMetalSandwichContext(MSS_BASE);
        if (built != 0) {
            const GdsDataSpace& c = *Current;
            static constexpr struct {
                int cell;
                int var;
            } Rows[] = {
                {eMS_E1c, VRP_E_1},   {eMS_E2c, VRP_E_2},   {eMS_E3c, VRP_E_3},  {eMS_nu12c, VRP_nu_12},
                {eMS_G12c, VRP_G_12}, {eMS_G31c, VRP_G_31}, {eMS_G23c, VRP_G_23}, {eMS_rhoc, VRP_rho},
                {eMS_mAc, VRP_m_A},
            };
            if (Handle core = c.handles[eMS_HPLY_MCORE]; core != nullptr)
                for (const auto& row : Rows) {
                    const double value = c.doubles[row.cell];
                    SetItemDoubleVar(MsDefined(value) && std::isfinite(value) ? value : DBL_MAX, row.var, core);
                }
            SetItemDoubleVar(c.doubles[eMS_Vw], VRL_MS_V_w, laminate);
        }
    }
    if (previous != nullptr)
        SetCurrentItem(previous);
    return built;
}
