// Beam properties of thin-walled cross sections whose walls are laminates:
// flat walls by closed-form strip sums, curved walls (round and elliptic
// tubes) by one-degree trapezoid sums around the mid-line, and the bending of
// a rectangular tube or I section about a wall through a virtual sandwich
// laminate whose core stands for the other walls.
#include "beam/beam_internal.h"

#include "laminate/laminate.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unordered_map>

namespace {

constexpr double Pi = std::numbers::pi;
// One degree in radians. FullTurn and CurvedWallShearFactor both step by it, so a turn takes 360
// steps in each and their sums rest on the same sampling points.
constexpr double OneDegree = 0.017453292519943295;
// Fallback shear correction factor, the usual value for a homogeneous rectangular section.
constexpr double FiveSixths = 0.8333333333333334;

// The beam-mode and stiffener-mode result variables with their slots.
struct ResultRow {
    int var;
    int slot;
};

// Slots 7 to 15 hold the results of kinds below CS_STIFF_T; slots 0 to 6 below them hold the
// inputs. The table drives the writing, the dropping and the clearing of results, so a new result
// variable belongs here.
constexpr ResultRow BeamResults[] = {
    {VRCS_ExA, 7}, {VRCS_EIy, 8}, {VRCS_EIz, 9}, {VRCS_GyA, 10}, {VRCS_GzA, 11},
    {VRCS_ky, 12}, {VRCS_kz, 13}, {VRCS_A, 14},  {VRCS_mL, 15},
};

// Stiffeners use their own slot numbering: inputs and wall terms up to slot 24, results from 25
// on. Slot 33 goes to two variables, VRCS_mL and VRCS_RAb. The lateral centroid offset in slot 26
// is not stored on the section item.
constexpr ResultRow StiffenerResults[] = {
    {VRCS_ExA, 27}, {VRCS_EIy, 28}, {VRCS_GzA, 30}, {VRCS_BT, 32},  {VRCS_GJx, 31}, {VRCS_kz, 37},  {VRCS_mL, 33},
    {VRCS_Csw, 25}, {VRCS_RAb, 33}, {VRCS_RIb, 34}, {VRCS_RJb, 35}, {VRCS_A, 36},   {VRCS_EIz, 29},
};

// The position in this array is the slot number, so VRCS_ao lands in slot 0 and VRCS_bi in slot 3.
// Stiffeners do not use it; Prepare places their widths by hand.
constexpr int BeamInputs[7] = {VRCS_ao, VRCS_ai, VRCS_bo, VRCS_bi, VRCS_h1, VRCS_h2, VRCS_h3};

// Counters of the virtual items' names: unique within a run on every thread.
std::atomic<int> VirtualPlyCounter{0};
std::atomic<int> VirtualLaminateCounter{0};

// One computation: the work record and the terms of its three laminates.
struct SectionCalc {
    // Refers to the caller's record, so whatever a handler writes through slot() is visible to the
    // caller at once.
    SectionWork& work;
    // Prepare fills only the walls that the kind needs or that have a laminate; the others keep
    // their initial values.
    WallTerms wall[3]; // lm1, lm2, lm3
    double& slot(int n) { return work.slots[n]; }
};

// The integrals of a curved wall with mid-line widths A, B.
struct CurvedWall {
    double r; // A^2 / B^2
};

// The mid-line point (A/2 cos, B/2 sin) moves by B/2 times this root per radian, with r = A^2 /
// B^2. For a circle r is 1 and the root is 1 at every angle.
double RootTerm(double theta, double r)
{
    double c = std::cos(theta), s = std::sin(theta);
    return std::sqrt(c * c + r * s * s);
}

// Integrand of the squared height times the arc length. For a circle the full turn gives Pi. The
// context must point to a CurvedWall.
double SinSquaredTimesRoot(double theta, void* context)
{
    double s = std::sin(theta);
    return s * s * RootTerm(theta, static_cast<CurvedWall*>(context)->r);
}

double SinSquaredOverRoot(double theta, void* context)
{
    double root = RootTerm(theta, static_cast<CurvedWall*>(context)->r);
    double s = std::sin(theta);
    // The root can vanish only for r = 0 where the cosine is 0 too; such a point adds nothing
    // instead of dividing by zero.
    return root == 0.0 ? 0.0 : s * s / root;
}

double CosSquaredOverRoot(double theta, void* context)
{
    double root = RootTerm(theta, static_cast<CurvedWall*>(context)->r);
    double c = std::cos(theta);
    return root == 0.0 ? 0.0 : c * c / root;
}

double FullTurn(IntegrandFn f, CurvedWall& wall)
{
    return IntegrateTrapezoid({0.0, 2.0 * Pi, OneDegree}, f, &wall);
}

// The curved-wall bending stiffness EI (a, b, c, d) of laminate 1.
double CurvedWallBending(const WallTerms& w, double a, double b, double c, double d)
{
    // Mid-line widths: outer 40 and inner 36 give 38.
    double A = (a + c) / 2.0, B = (b + d) / 2.0;
    CurvedWall wall{A * A / (B * B)};
    double I1 = FullTurn(SinSquaredTimesRoot, wall);
    double I2 = FullTurn(SinSquaredOverRoot, wall);
    // The first term is the wall's own bending, weighted by how far its normal points along the
    // height; the second is the membrane stiffness times height squared. The third is the coupling
    // between the two, whose integral over the turn has the closed form Pi A B / 2.
    return w.Dw * A * A / (2.0 * B) * I2 + w.Ew * (B * B * B / 8.0) * I1 + (Pi / 2.0) * A * B * w.b11 / w.det;
}

// The curved-wall shear stiffness GA (which, a, b, c, d) of laminate 1.
double CurvedWallShear(const WallTerms& w, int which, double a, double b, double c, double d)
{
    double M1 = (a + b) / 2.0, M2 = (c + d) / 2.0;
    if (which == 2)
        std::swap(M1, M2);
    // After the swap M1 is the width in the direction of the shear force. With equal widths the
    // ratio is 1, the integral is Pi, and the result agrees with the closed form in
    // TubeProperties.
    CurvedWall wall{(M2 / M1) * (M2 / M1)};
    return (1.0 / w.a66) * (M1 / 2.0) * FullTurn(CosSquaredOverRoot, wall);
}

// The membrane sum S (x, y, n).
double MembraneSum(const SectionCalc& calc, double x, double y, double n)
{
    return 2.0 * x / calc.wall[0].CA0_11 + n * y / calc.wall[1].CA0_11;
}

// The mass per length of a webbed section; undefined when an areal mass is.
double WebbedMass(const SectionCalc& calc, double n, double x, double y)
{
    const WallTerms& w1 = calc.wall[0];
    const WallTerms& w2 = calc.wall[1];
    if (w1.mA == DBL_MAX || w2.mA == DBL_MAX)
        return DBL_MAX;
    // The web height is the full height y less both flange thicknesses: y = 50 with flanges of 2
    // leaves 46.
    return 2.0 * w1.mA * x + (y - 2.0 * w1.h) * n * w2.mA;
}

double TubeMass(const WallTerms& w, double area)
{
    // mA / h is the density, so the mass follows the area given by the tube's dimensions even
    // where that wall thickness differs from the laminate's h.
    return w.mA == DBL_MAX ? DBL_MAX : w.mA * area / w.h;
}

// The flat-wall shear correction factor of the rectangular tube (I false) or
// the I section for bending about y (w 2) or z (w 1).
double FlatWallShearFactor(SectionCalc& calc, bool isI, int w, double p1, double p2, double p3)
{
    const WallTerms& l1 = calc.wall[0];
    const WallTerms& l2 = calc.wall[1];
    // Reads slots 8 to 11, so the handler must have stored EI and GA before it calls this.
    double EI = w == 2 ? calc.slot(8) : calc.slot(9);
    double GA = w == 2 ? calc.slot(11) : calc.slot(10);
    double c3, c5, Hs, Hc, As, Bs, Gs, Ac;
    if (isI) {
        c3 = 1.0, c5 = 120.0, Hs = p1, Hc = l1.h + p3, As = l2.Ew, Bs = l1.Bw, Gs = 1.0 / l2.a66, Ac = l1.Ew;
    } else if (w == 2) {
        c3 = 2.0, c5 = 60.0, Hs = l2.h + p2, Hc = l1.h + p3, As = l2.Ew, Bs = l1.Bw, Gs = 1.0 / l2.a66, Ac = l1.Ew;
    } else {
        c3 = 2.0, c5 = 60.0, Hs = l1.h + p3, Hc = l2.h + p2, As = l1.Ew, Bs = l2.Bw, Gs = 1.0 / l1.a66, Ac = l2.Ew;
    }
    double T = Bs - Hc * Ac / 2.0;
    double denominator = As * As * std::pow(Hc, 5) / (c5 * Gs) + Hs * Hs * Hc * T * T / (c3 * Gs) -
                         Hc * Hc * Hc * Hs * T * Ac / (6.0 * Gs);
    return (EI * EI / GA) / denominator;
}

// The laminate shear factor: VRL_k_55 of laminate 1 for w 2 when usable, else 5/6.
double LaminateShearFactor(const SectionCalc& calc, int w)
{
    if (w != 2 || calc.wall[0].laminate == nullptr)
        return FiveSixths;
    SetCurrentItem(calc.wall[0].laminate);
    SetOptionDouble(VRG_LamAngle, 0.0);
    Handle result = LamGetResultAtAngle(0.0);
    // Has to run before VRL_k_55 is read from the result.
    LamCalcShearCorrection();
    double k = result != nullptr ? GetItemDoubleVar(VRL_k_55, result) : 0.0;
    // Both 0 and a value beyond RF_CRIT, which includes the undefined DBL_MAX, count as not
    // computed.
    return k == 0.0 || k > RF_CRIT ? FiveSixths : k;
}

// The ply constants a virtual core ply sets to 0.
constexpr int VirtualPlyZeros[] = {VRP_mr,
                                   VRP_Tr,
                                   VRP_alpha_1,
                                   VRP_alpha_2,
                                   VRP_alpha_3,
                                   VRP_beta_1,
                                   VRP_beta_2,
                                   VRP_beta_3,
                                   VRP_E_3,
                                   VRP_f_1,
                                   VRP_f_2,
                                   VRP_G_23,
                                   VRP_G_31,
                                   VRP_m_A,
                                   VRP_nu_13,
                                   VRP_nu_23,
                                   VRP_Price,
                                   VRP_p_vac,
                                   VRP_p,
                                   VRP_PValue,
                                   VRP_rho,
                                   VRP_D_cell,
                                   VRP_temp,
                                   VRP_T_Min,
                                   VRP_V_f,
                                   VRP_oper_temp_min,
                                   VRP_oper_temp_max,
                                   VRP_oper_pres_min,
                                   VRP_oper_pres_max};

// A new item of the type in the current case (current) named by the next
// value of the counter followed by the suffix; the name is left in name.
Handle CreateVirtualItem(int type, int nameVar, std::atomic<int>& counter, const char* suffix, char (&name)[64])
{
    // The counter is raised before use, so the first ply of a run is named 1_CSPLYVIRT.
    std::snprintf(name, sizeof name, "%-d%s", ++counter, suffix);
    Handle item = CreateStoreItem(type);
    if (item != nullptr)
        SetItemStringVar(nameVar, item, name);
    return item;
}

// The bending stiffness per width, 1/d11, of [template | core | template]
// with a core ply of modulus Ecore and thickness t; DBL_MAX when it cannot be
// computed. The virtual ply and laminate are deleted again.
double VirtualSandwichBending(const WallTerms& facing, double Ecore, double t)
{
    char plyName[64], laminateName[64];
    // The laminate is declared after the ply and reset before the return, so it goes first and
    // never outlives the ply its core layer names.
    TemporaryItem ply(CreateVirtualItem(IT_PLY, VRP_Name, VirtualPlyCounter, "_CSPLYVIRT", plyName));
    if (ply.Get() == nullptr)
        return DBL_MAX;
    SetItemIntVar(VRP_Physical, 4, ply.Get());
    SetItemIntVar(VRP_Mechanical, 4, ply.Get());
    for (int var : VirtualPlyZeros)
        SetItemDoubleVar(0.0, var, ply.Get());
    // Only the modulus along the beam carries the replaced walls. E_2 and G_12 are 1 rather than 0
    // because the ply's compliances are their reciprocals, and a zero Poisson ratio keeps the
    // transverse direction out of E_1.
    SetItemDoubleVar(Ecore, VRP_E_1, ply.Get());
    SetItemDoubleVar(1.0, VRP_E_2, ply.Get());
    SetItemDoubleVar(1.0, VRP_G_12, ply.Get());
    SetItemDoubleVar(0.0, VRP_nu_12, ply.Get());
    SetItemDoubleVar(t, VRP_t, ply.Get());

    TemporaryItem laminate(
        CreateVirtualItem(IT_LAMINATE, VRL_Name, VirtualLaminateCounter, "_CSLAMVIRT", laminateName));
    if (laminate.Get() == nullptr)
        return DBL_MAX;
    // The stacking order follows the order of these three calls: first facing, core layer, second
    // facing. Moving the core call would put the core outside the facings and change d11
    // completely.
    LamCreateFromLayerList(facing.laminate, laminate.Get(), 0);
    // The layer finds its ply by name, which is why the virtual names must be unique.
    NewItemWithValues(plyName, MOD_REAL_LAYER, 0, t, 0.0);
    LamCreateFromLayerList(facing.laminate, laminate.Get(), 1);
    // Removes results attached to the laminate before all its layers were in place, so that the
    // d11 read next belongs to the finished stack.
    DeleteChildItems(laminate.Get(), IT_LAMRES);
    Handle result = LamGetResultAtAngle(0.0);
    // The value is taken before Reset deletes the laminate.
    double d11 = result != nullptr ? GetItemDoubleVar(VRL_CD_11, result) : DBL_MAX;
    laminate.Reset();
    return d11 != DBL_MAX && d11 != 0.0 ? 1.0 / d11 : DBL_MAX;
}

// A single flat wall of width ao. Bending about y uses the laminate's flexural compliance d11,
// bending about z its membrane compliance a11 across the width.
void StripProperties(SectionCalc& calc)
{
    const WallTerms& w = calc.wall[0];
    double ao = calc.slot(0);
    SetCurrentItem(w.laminate);
    // The out-of-plane shear compliance is read from the result just below, so this calculation
    // comes first.
    LamCalcOopShear(0.0);
    double CA55 = w.result != nullptr ? GetItemDoubleVar(VRL_CA_55, w.result) : DBL_MAX;
    calc.slot(14) = w.h * ao;
    calc.slot(15) = w.mA == DBL_MAX ? DBL_MAX : w.mA * ao;
    calc.slot(7) = ao / w.CA0_11;
    calc.slot(8) = ao / w.d11;
    // In-plane bending of a strip, width^3 / 12 over a11: a width of 12 gives 1728 / 12 = 144
    // divided by a11.
    calc.slot(9) = ao * ao * ao / (12.0 * w.a11);
    calc.slot(10) = w.A66 * ao;
    calc.slot(11) = CA55 != DBL_MAX && CA55 != 0.0 ? ao / CA55 : DBL_MAX;
    calc.slot(13) = LaminateShearFactor(calc, 2);
    // With w 1 this is 5/6, as the strip is sheared in its own plane.
    calc.slot(12) = LaminateShearFactor(calc, 1);
}

// Round (elliptic false) and elliptic tubes.
void TubeProperties(SectionCalc& calc, bool elliptic)
{
    const WallTerms& w = calc.wall[0];
    double ao = calc.slot(0), ai = calc.slot(1);
    // A round tube repeats its diameters as the second widths, so TubePerimeter takes its exact
    // circle branch.
    double bo = elliptic ? calc.slot(2) : ao, bi = elliptic ? calc.slot(3) : ai;
    double P = TubePerimeter(ao, bo, ai, bi);
    // Mid-line length times wall thickness: ao = 40 and ai = 36 give 38 Pi * 2, about 238.8. The
    // thickness comes from the a widths alone, for elliptic tubes too.
    double area = P * (ao - ai) / 2.0;
    calc.slot(14) = area;
    calc.slot(7) = P / w.CA0_11;
    calc.slot(15) = TubeMass(w, area);
    if (!elliptic) {
        double EI = CurvedWallBending(w, ao, ao, ai, ai);
        // Mean diameter times Pi / 2 over a66; 40 and 36 give 38 * Pi / 2, about 59.7 / a66. No
        // numeric integral is needed for a circle.
        double GA = (1.0 / w.a66) * ((ao - ai) / 2.0 + ai) * Pi / 2.0;
        double k = CurvedWallShearFactor(ao, ao, ai, ai, GA, EI, w.Ew, w.Bw, w.a66);
        calc.slot(8) = calc.slot(9) = EI;
        calc.slot(10) = calc.slot(11) = GA;
        calc.slot(12) = calc.slot(13) = k;
        return;
    }
    calc.slot(8) = CurvedWallBending(w, ao, bo, ai, bi);
    calc.slot(9) = CurvedWallBending(w, bo, ao, bi, ai);
    // The widths go in as outer and inner of a, then outer and inner of b; the second argument
    // alone picks the axis.
    calc.slot(10) = CurvedWallShear(w, 1, ao, ai, bo, bi);
    calc.slot(11) = CurvedWallShear(w, 2, ao, ai, bo, bi);
    // Each factor needs the EI and GA of its own bending axis: slots 8 and 11 for y, 9 and 10 for
    // z. They must be filled before these two calls.
    calc.slot(13) = CurvedWallShearFactor(ao, bo, ai, bi, calc.slot(11), calc.slot(8), w.Ew, w.Bw, w.a66);
    calc.slot(12) = CurvedWallShearFactor(bo, ao, bi, ai, calc.slot(10), calc.slot(9), w.Ew, w.Bw, w.a66);
}

// Passes the undefined marker through unchanged, since multiplying DBL_MAX by a width above 1
// would overflow to infinity and no longer compare equal to it.
double Scaled(double width, double perWidth)
{
    return perWidth == DBL_MAX ? DBL_MAX : width * perWidth;
}

void RectangularProperties(SectionCalc& calc)
{
    const WallTerms& l1 = calc.wall[0];
    const WallTerms& l2 = calc.wall[1];
    double ao = calc.slot(0), ai = calc.slot(1), bo = calc.slot(2), bi = calc.slot(3);
    calc.slot(14) = bo * ao - ai * bi;
    calc.slot(7) = MembraneSum(calc, ao, bi, 2.0);
    // Spreads the two side walls, together ao - ai wide, over the full width ao: 50 outside and 46
    // inside give a core with 4 / 50 = 0.08 of the wall modulus.
    double EcoreY = (ao - ai) / (l2.NCA0_11 * ao);
    // Chosen so that a core bi wide and ai deep bends like walls ao deep with a total thickness of
    // bo - bi: E ao^3 (bo - bi) = Ecore bi ai^3. For ao 50, ai 46, bo 30 and bi 26 the core gets
    // about 0.198 of the wall modulus.
    double EcoreZ = ao * ao * ao * (bo - bi) / (l1.NCA0_11 * bi * ai * ai * ai);
    // About y the facings are laminate 1 and the core is as high as the inside, bi; about z,
    // laminate 2 with core ai. The sandwich result is per unit width, hence the scaling by ao and
    // bi.
    calc.slot(8) = Scaled(ao, VirtualSandwichBending(l1, EcoreY, bi));
    calc.slot(9) = Scaled(bi, VirtualSandwichBending(l2, EcoreZ, ai));
    calc.slot(10) = 2.0 * ao / l1.a66;
    calc.slot(11) = 2.0 * bi / l2.a66;
    calc.slot(15) = WebbedMass(calc, 2.0, ao, bo);
    // Both factors read EI and GA back from slots 8 to 11, so they come last.
    calc.slot(13) = FlatWallShearFactor(calc, false, 2, ao, ai, bi);
    calc.slot(12) = FlatWallShearFactor(calc, false, 1, ao, ai, bi);
}

void IProperties(SectionCalc& calc)
{
    const WallTerms& l1 = calc.wall[0];
    const WallTerms& l2 = calc.wall[1];
    double ao = calc.slot(0), bo = calc.slot(2), bi = calc.slot(3);
    calc.slot(14) = (bo - bi) * ao + l2.h * bi;
    calc.slot(7) = MembraneSum(calc, ao, bi, 1.0);
    // The single web of thickness h2 is spread over the flange width ao, so a web of 2 under a
    // flange of 40 gives a core with 0.05 of its modulus.
    calc.slot(8) = Scaled(ao, VirtualSandwichBending(l1, l2.h / (l2.NCA0_11 * ao), bi));
    // The web bends about its own mid-plane, while two flanges of ao^3 / 12 each add up to ao^3 /
    // 6.
    calc.slot(9) = bi / l2.d11 + ao * ao * ao / (6.0 * l1.a11);
    calc.slot(10) = 2.0 * ao / l1.a66;
    calc.slot(11) = bi / l2.a66;
    calc.slot(15) = WebbedMass(calc, 1.0, ao, bo);
    calc.slot(13) = FlatWallShearFactor(calc, true, 2, ao, l2.h, bi);
    calc.slot(12) = LaminateShearFactor(calc, 1);
}

// Stiffener profiles standing on their foot flange (kinds 6 to 9).
void StiffenerProperties(SectionCalc& calc)
{
    int kind = calc.work.kind;
    // A T has no cap. With its width and thickness at 0, each cap term below vanishes without a
    // separate branch.
    if (kind == CS_STIFF_T)
        calc.slot(1) = calc.slot(4) = 0.0;
    double wf = calc.slot(0), wc = calc.slot(1), bw = calc.slot(2);
    double h1 = calc.slot(3), h3 = calc.slot(4), h2 = calc.slot(5);
    double E1 = calc.slot(6), E3 = calc.slot(7), E2 = calc.slot(8);
    double D1 = calc.slot(9), D3 = calc.slot(10), D2 = calc.slot(11);
    double G2 = calc.slot(16);
    double T1 = calc.slot(17), T3 = calc.slot(18), T2 = calc.slot(19);
    double rho1 = calc.slot(22), rho3 = calc.slot(23), rho2 = calc.slot(24);

    double EAf = E1 * wf, EAc = E3 * wc, EAw = E2 * bw;
    double EA = EAf + EAw + EAc;
    // Centroid height weighted by axial stiffness. Without a cap, h1 = 2, bw = 30 and EAf = EAw
    // give (1 + 17) / 2 = 9. A section without stiffness gets 0 instead of a division by zero.
    double zc = EA != 0.0 ? (h1 / 2.0 * EAf + (h1 + bw + h3 / 2.0) * EAc + (h1 + bw / 2.0) * EAw) / EA : 0.0;
    // Cap and foot add stiffness times squared distance plus their own wall bending; the web is
    // integrated from its lower to its upper end as E2 / 3 times the sum of cubes.
    double EIweb = EAc * std::pow(h3 / 2.0 + bw + h1 - zc, 2) +
                   (E2 / 3.0) * (std::pow(bw + h1 - zc, 3) + std::pow(zc - h1, 3)) + D3 * wc + D1 * wf +
                   EAf * std::pow(zc - h1 / 2.0, 2);
    // Sideways offset of the centroid from the web; it stays 0 for the profiles symmetric about
    // the web. For a Z the foot and the cap pull to opposite sides, so equal EAf and EAc cancel.
    double e = 0.0, EIlat;
    if (kind == CS_STIFF_C || kind == CS_STIFF_Z) {
        double s = kind == CS_STIFF_C ? -1.0 : 1.0;
        double p = -s;
        e = EA != 0.0 ? (s * 0.5 * wf * EAf - 0.5 * wf * EAc) / EA : 0.0;
        EIlat = EAc * wc * wc / 12.0 + EAf * wf * wf / 12.0 + EAw * e * e +
                EAf * std::pow(wf / 2.0 - p * e - h2 / 2.0, 2) + D2 * bw + EAc * std::pow(wc / 2.0 + e - h2 / 2.0, 2);
    } else {
        EIlat = (wc * wc * EAc + wf * wf * EAf) / 12.0 + D2 * bw;
    }
    // Upper and lower web end relative to the centroid; zb is negative when the centroid lies in
    // the web. With the numbers above, zt = 23 and zb = -7, and zt - zb equals bw.
    double zt = bw + h1 - zc, zb = h1 - zc;
    // First moment of everything above the centroid. At height z the web carries Q0 - E2 z^2 / 2,
    // and the next statement divides EI^2 by bw times the integral of its square from zb to zt.
    // The web shear stiffness cancels and so does not appear.
    double Q0 = EAc * (h3 / 2.0 + zt) + zt * zt * E2 / 2.0;
    double k = EIweb * EIweb /
               (bw * ((std::pow(zt, 5) - std::pow(zb, 5)) * E2 * E2 / 20.0 + Q0 * Q0 * bw -
                      (zt * zt * zt - zb * zb * zb) * (E2 / 3.0) * Q0));
    double mass = rho2 * bw * h2 + rho3 * wc * h3 + rho1 * wf * h1;

    calc.slot(25) = zc;
    calc.slot(26) = e;
    calc.slot(27) = EA;
    calc.slot(28) = EIweb;
    calc.slot(29) = EIlat;
    calc.slot(30) = bw * G2;
    calc.slot(31) = 4.0 * (T1 * wf + T3 * wc + T2 * bw);
    // First moment of the axial stiffness about zc, which comes out as 0 apart from rounding when
    // zc was found from the same terms. In the example both arms are 8 and cancel.
    calc.slot(32) = (bw / 2.0 - zc + h1) * EAw - (zc - h1 / 2.0) * EAf + (bw - zc + h1 + h3 / 2.0) * EAc;
    // A negligible mass, for instance when no wall has a density, is reported as undefined instead
    // of 0.
    calc.slot(33) = mass < 1e-05 ? DBL_MAX : mass;
    // Mass inertia about the bending axis: the web integrated between its ends, foot and cap with
    // their own thickness inertia plus mass times squared distance from the centroid.
    calc.slot(34) = rho2 * h2 / 3.0 * (std::pow(bw + h1 - zc, 3) + std::pow(zc - h1, 3)) +
                    rho1 * wf * h1 * std::pow(zc - h1 / 2.0, 2) +
                    (rho3 * wc * h3 * h3 * h3 + rho1 * wf * h1 * h1 * h1) / 12.0 +
                    rho3 * wc * h3 * std::pow(bw + h1 - zc + h3 / 2.0, 2);
    calc.slot(35) = (rho3 * wc * h3 * h3 * h3 + rho1 * wf * h1 * h1 * h1 + rho2 * bw * h2 * h2 * h2) / 12.0 +
                    (rho3 * wc * h3 * wc * wc + rho1 * wf * h1 * wf * wf + rho2 * bw * h2 * bw * bw) / 12.0;
    calc.slot(36) = h2 * bw + wf * h1 + wc * h3;
    calc.slot(37) = k;
}

using SectionHandler = void (*)(SectionCalc& calc);

void RoundTube(SectionCalc& calc)
{
    TubeProperties(calc, false);
}

void EllipticTube(SectionCalc& calc)
{
    TubeProperties(calc, true);
}

// The section-property handlers of kinds 1 to 9, by position (row k - 1).
constexpr SectionHandler SectionHandlers[] = {
    StripProperties,     RoundTube,           EllipticTube,        RectangularProperties, IProperties,
    StiffenerProperties, StiffenerProperties, StiffenerProperties, StiffenerProperties,
};
// Stops the build when a kind is added without a row here, since the index kind - 1 is not checked
// against the table at the call.
static_assert(sizeof SectionHandlers / sizeof SectionHandlers[0] == CS_STIFF_Z);

// Turns a null pointer and the NullText marker, which is compared by address, into an empty name.
std::string NameOf(Handle section, int var)
{
    const char* text = GetItemStringVar(var, section);
    return text != nullptr && text != NullText ? std::string(text) : std::string();
}

Handle LaminateNamed(const std::string& name)
{
    return name.empty() ? nullptr : FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
}

// The dimensions each beam kind needs.
bool BeamDimensionsDefined(const SectionWork& work)
{
    auto defined = [&work](std::initializer_list<int> slots) {
        for (int slot : slots)
            if (work.slots[slot] == DBL_MAX)
                return false;
        return true;
    };
    switch (work.kind) {
    case CS_STRIP:
        return defined({0});
    case CS_CIRCULAR:
        return defined({0, 1});
    case CS_ISECTION:
        return defined({0, 2, 3});
    default:
        return defined({0, 1, 2, 3});
    }
}

// Reads the inputs; false when a beam section lacks a laminate it needs or a
// dimension.
bool Prepare(SectionCalc& calc, Handle section)
{
    SectionWork& work = calc.work;
    bool stiffener = work.kind >= CS_STIFF_T;
    work.names[0] = NameOf(section, VRCS_Name);
    const int nameVars[3] = {VRCS_lm1, VRCS_lm2, VRCS_lm3};
    for (int i = 0; i < 3; ++i)
        work.names[i + 1] = NameOf(section, nameVars[i]);
    // A beam with only lm1 uses it for all its walls. For a stiffener an empty name means that the
    // wall has no laminate, so nothing is filled in.
    if (!stiffener)
        for (int i = 2; i <= 3; ++i)
            if (work.names[i].empty())
                work.names[i] = work.names[1];
    for (int i = 0; i < 3; ++i)
        work.laminates[i] = LaminateNamed(work.names[i + 1]);

    if (!stiffener) {
        for (int i = 0; i < 7; ++i)
            work.slots[i] = GetItemDoubleVar(BeamInputs[i], section);
        int needed = work.kind == CS_RECTANGULAR || work.kind == CS_ISECTION ? 2 : 1;
        for (int i = 0; i < needed; ++i)
            if (work.laminates[i] == nullptr)
                return false;
        if (!BeamDimensionsDefined(work))
            return false;
        for (int i = 0; i < needed; ++i) {
            // A second wall with the same laminate copies the terms already read instead of
            // evaluating the laminate again.
            calc.wall[i] =
                work.laminates[i] == work.laminates[0] && i > 0 ? calc.wall[0] : ReadWallTerms(work.laminates[i]);
            work.results[i] = calc.wall[i].result;
        }
        return true;
    }

    // The foot width comes from ai and the cap width from ao, the reverse of the slot order of the
    // beam kinds; the web height comes from bi.
    work.slots[1] = GetItemDoubleVar(VRCS_ao, section);
    work.slots[0] = GetItemDoubleVar(VRCS_ai, section);
    work.slots[2] = GetItemDoubleVar(VRCS_bi, section);
    // Walls in slot order foot (lm1), cap (lm3), web (lm2).
    const int wallOf[3] = {0, 2, 1};
    for (int part = 0; part < 3; ++part) {
        int i = wallOf[part];
        // The slots of a wall without a laminate keep the values that SectionWork started with.
        if (work.laminates[i] == nullptr)
            continue;
        calc.wall[i] = ReadWallTerms(work.laminates[i]);
        work.results[i] = calc.wall[i].result;
        const WallTerms& w = calc.wall[i];
        // An undefined density counts as weightless, so the stiffness results survive while the
        // mass may become undefined.
        double rho = w.rho > RF_CRIT ? 0.0 : w.rho;
        work.slots[3 + part] = w.h == DBL_MAX ? 0.0 : w.h;
        work.slots[6 + part] = 1.0 / w.CA0_11;
        work.slots[9 + part] = 1.0 / w.d11;
        work.slots[14 + part] = 1.0 / w.CA0_66;
        work.slots[17 + part] = 1.0 / w.d66;
        work.slots[22 + part] = rho;
    }
    if (work.slots[0] == DBL_MAX)
        work.slots[0] = 0.0;
    if (work.slots[6] == DBL_MAX)
        work.slots[6] = 0.0;
    return true;
}

} // namespace

// Takes the outer widths a, b and the inner widths c, d. The ellipse uses a series in the relative
// difference of the mid-line widths: 40, 20, 36 and 16 give H = 112, lambda = 40 / 112 = 0.357 and
// a length of about 90.79.
double TubePerimeter(double a, double b, double c, double d)
{
    if (a == b)
        return (a + c) * Pi / 2.0;
    double H = a + b + c + d;
    double lambda = (c + (a - b) - d) / H;
    double g = lambda * lambda;
    return H * (Pi / 4.0) * (1.0 + g / 4.0 + g * g / 64.0);
}

// Growth of the wall's shear flow per radian from the membrane and coupling stiffness. A and B are
// mid-line widths and must not both be 0, as q divides the result.
double CurvedWallShearFlow(double phi, double A, double B, double Ew, double Bw)
{
    double s = std::sin(phi), c = std::cos(phi);
    double q = A * A * s * s + B * B * c * c;
    double root = std::sqrt(q);
    return (Ew * B * B / (2.0 * root) - Bw) * c * A * A * B * B / (2.0 * root * q);
}

double CurvedWallShearFactor(double a, double b, double c, double d, double GA, double EI, double Ew, double Bw,
                             double a66)
{
    double A = (a + c) / 2.0, B = (b + d) / 2.0;
    auto F = [A, B](double theta, double J) {
        double s = std::sin(theta), co = std::cos(theta);
        double q = B * B * co * co + A * A * s * s;
        return J * J * A * A * B * B * s * s / (2.0 * std::sqrt(q * q * q));
    };
    // The trapezoid steps of IntegrateTrapezoid over [0, 2 pi]; the inner sum
    // J from 0 to theta grows by one step per outer step.
    const double upper = 2.0 * Pi;
    double x = 0.0, J = 0.0, sum = 0.0;
    double Gx = CurvedWallShearFlow(0.0, A, B, Ew, Bw), Fx = F(0.0, 0.0);
    // After 360 additions x may sit a rounding error below 2 Pi. The small relative margin keeps
    // that from starting a 361st step.
    while (x + (std::fabs(x) < 1e-7 ? 1e-7 : 1e-7 * std::fabs(x)) < upper) {
        double xNext = x + OneDegree;
        double Gnext = CurvedWallShearFlow(xNext, A, B, Ew, Bw);
        // J has to reach xNext before F is evaluated there, because F squares the flow accumulated
        // up to its own angle.
        J += OneDegree * (Gx + Gnext) / 2.0;
        double Fnext = F(xNext, J);
        sum += OneDegree * (Fx + Fnext) / 2.0;
        x = xNext, Gx = Gnext, Fx = Fnext;
    }
    // Written as a negated comparison so that a NaN sum is also reported as undefined.
    if (!(sum > 0.0) || GA == 0.0)
        return DBL_MAX;
    return (1.0 / a66) * EI * EI / (GA * sum);
}

// Computes the current section into the record and writes the results to the item. Without a
// section, or with a kind outside the table, it returns early with valid false and leaves the
// item's results as they were.
void ComputeCrossSectionProperties(SectionWork& work)
{
    CurrentLaminateGuard guard;
    // Laminate terms are read at the option angles, so both are set to 0 first to line the
    // laminates up with the section axes.
    SetOptionDouble(VRG_LamAngle, 0.0);
    SetOptionDouble(VRG_PlyAngle, 0.0);
    Handle section = GetCurrentItem(IT_CROSSEC);
    // Clears what an earlier section left in the record, since skipped walls are never
    // overwritten.
    work = SectionWork{};
    work.section = section;
    if (section == nullptr)
        return;
    work.kind = GetItemIntVar(section, VRCS_Type);
    if (work.kind < CS_STRIP || work.kind > CS_STIFF_Z)
        return;
    bool stiffener = work.kind >= CS_STIFF_T;
    SectionCalc calc{work, {}};
    work.valid = Prepare(calc, section);
    if (work.valid)
        SectionHandlers[work.kind - 1](calc);
    if (stiffener) {
        for (const ResultRow& row : StiffenerResults)
            SetItemDoubleVar(work.slots[row.slot], row.var, section);
    } else {
        // An incomplete beam section gets DBL_MAX in each result, so values from earlier inputs do
        // not linger.
        for (const ResultRow& row : BeamResults)
            SetItemDoubleVar(work.valid ? work.slots[row.slot] : DBL_MAX, row.var, section);
    }
    SetItemHandleVar(VRCS_hCS, section, section);
}

namespace {

// What a section's results depend on, as a sum of change counts.
uint64_t SectionInputChanges()
{
    return StoreChangeCount({IT_CROSSEC, IT_LAMINATE, IT_LAYER, IT_FLAYER, IT_LAMPREF, IT_PLY, IT_PLYENVIRON,
                             IT_STRESS, IT_STRESSSET, IT_GENERAL});
}

// The section (by item and serial) whose results the evaluator computed last,
// with the change counts that they were computed from.
struct SectionOrigin {
    // The serial tells whether the handle still means the same item, in case it was reused after a
    // deletion.
    uint64_t serial = 0;
    uint64_t changes = 0;
};
std::unordered_map<Handle, SectionOrigin> SectionOrigins;

} // namespace

void ComputeCrossSectionProperties()
{
    SectionWork work;
    ComputeCrossSectionProperties(work);
    // The counts are taken after the results have been written, so those writes do not make the
    // section look stale. The overload that fills a caller's record does not register an origin.
    if (work.section != nullptr)
        SectionOrigins[work.section] = {GetItemSerial(work.section), SectionInputChanges()};
}

// Keeps the results only if the same item was computed with the same change counts. A section
// without a record, such as one computed through the other overload, loses its results as well.
void DropStaleCrossSectionResults(Handle section)
{
    if (section == nullptr || section->type != IT_CROSSEC)
        return;
    const auto found = SectionOrigins.find(section);
    if (found != SectionOrigins.end() && found->second.serial == GetItemSerial(section) &&
        found->second.changes == SectionInputChanges())
        return;
    if (found != SectionOrigins.end())
        SectionOrigins.erase(found);
    // Both tables are cleared because the section may have changed between a beam and a stiffener
    // kind since it was computed.
    for (const ResultRow& row : BeamResults)
        SetItemDoubleVar(DBL_MAX, row.var, section);
    for (const ResultRow& row : StiffenerResults)
        SetItemDoubleVar(DBL_MAX, row.var, section);
}

// Resets only the beam table; variables found only in the stiffener table, such as VRCS_GJx, keep
// their values.
void ClearCrossSectionResults(Handle section)
{
    if (section == nullptr || section->type != IT_CROSSEC)
        return;
    for (const ResultRow& row : BeamResults)
        SetItemDoubleVar(DBL_MAX, row.var, section);
}
