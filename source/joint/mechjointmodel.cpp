// The first stage of a mechanical joint run: the joint model from the joint,
// its two laminates and the specification; the flexibility of every fastener
// (the shank as a Timoshenko beam on an elastic foundation in each laminate);
// the distribution of the joint load over the row of fasteners; and the
// flexibility and stiffness of the whole joint.
#include "joint/mechjoint_internal.h"

#include "joint/joint.h"
#include "laminate/laminate.h"

#include <cmath>
#include <memory>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double UNIT_SHEAR = 1000.0; // N, the shear force of the flexibility solve
constexpr const char* SOLVER_FAILED = "Linear solver failed - no results available";

// DBL_MAX is the marker for "no value" throughout, and infinities and NaN count as undefined too.
// -DBL_MAX passes as defined, which is why the flexibility solve's failure marker is compared for
// directly.
bool Defined(double value)
{
    return value != DBL_MAX && std::isfinite(value);
}

// A position past the end of the table and an undefined entry both read as 0, so a caller cannot
// tell either from a stored zero.
double TableElement(Handle item, int var, int position)
{
    if (position >= GetItemTblCount(var, item))
        return 0.0;
    const double value = GetItemDoubleTblVar(var, item, position);
    return Defined(value) ? value : 0.0;
}

struct ComplexMatrixDeleter {
    void operator()(ComplexDenseMatrix* m) const { FreeComplexDenseMatrix(m); }
};
using ComplexMatrixPtr = std::unique_ptr<ComplexDenseMatrix, ComplexMatrixDeleter>;
struct DenseMatrixDeleter {
    void operator()(DenseMatrix* m) const { FreeDenseMatrix(m); }
};
using DenseMatrixPtr = std::unique_ptr<DenseMatrix, DenseMatrixDeleter>;

// Reads laminate i of the joint at angle 0 into the record; false when the
// laminate is not in the case.
bool ReadJointLaminate(MechJointModel& model, Handle joint, int i)
{
    const char* name = GetItemStringVar(i == 0 ? VRMJ_Lam1 : VRMJ_Lam2, joint);
    Handle laminate = (name != nullptr && name != NullText) ? FindItemByName(name, VRL_Name, IT_LAMINATE) : nullptr;
    if (laminate == nullptr) {
        AppMessage(nullptr, "Laminate '%s' of joint '%s' not found",
                   (name != nullptr && name != NullText) ? name : "",
                   GetItemStringVar(VRMJ_Name, joint));
        return false;
    }
    // The order matters here: the angle is zeroed and the laminate made current before the
    // properties are evaluated, because the GetDoubleVar reads further down name no item. Both
    // settings stay changed on return.
    SetItemDoubleVar(0.0, VRG_LamAngle, GetCurrentItem(IT_GENERAL));
    SetCurrentItem(laminate);
    EvalLaminateProperties();
    MechJointLaminate& lam = model.laminate[i];
    lam.item = laminate;
    lam.h = GetItemDoubleVar(VRL_h, laminate);
    lam.A = lam.h * model.W;
    // In a double lap joint P is the load of one shear plane, so the middle laminate is split at
    // its mid-plane and only half its section carries that load. With h = 4 and W = 50 the area is
    // 100 instead of 200; lam.h itself stays the full thickness.
    if (model.spec.jointType == JT_DOUBLELAP && i == 1)
        lam.A = lam.h * model.W / 2.0;
    lam.Ex = GetDoubleVar(VRL_E_k_0_x);
    lam.Ey = GetDoubleVar(VRL_E_k_0_y);
    lam.nuxy = GetDoubleVar(VRL_nu_k_0_xy);
    lam.nuyx = GetDoubleVar(VRL_nu_k_0_yx);
    lam.Gxy = GetDoubleVar(VRL_G_k_0_xy);
    lam.cs = 1.0 / (GetDoubleVar(VRL_CA_55) * lam.h);
    lam.SA11 = GetDoubleVar(VRL_SA_11);
    lam.SA12 = GetDoubleVar(VRL_SA_12);
    lam.SA22 = GetDoubleVar(VRL_SA_22);
    lam.SA66 = GetDoubleVar(VRL_SA_66);
    return true;
}

// Creates the fastener results of laminate i under the current joint-load
// item from the solved loads. 0 when an item cannot be made.
int StoreFastenerLoads(const MechJointModel& model, int i)
{
    const int n = model.n;
    const bool doubleLap = model.spec.jointType == JT_DOUBLELAP;
    // The solved F belongs to one shear plane. The middle laminate of a double lap joint is loaded
    // from two planes, hence the factor 2, while Pref is the load of the whole joint. With P = 500
    // and F = 250, laminate 0 gets a load of 250 and a ratio of 0.25, laminate 1 gets 500 and 0.5.
    const double fac = doubleLap && i != 0 ? 2.0 : 1.0;
    const double P = model.P;
    const double Pref = doubleLap ? 2.0 * P : P;
    Handle loads = GetCurrentItem(IT_MJLOADS);
    for (int j = 0; j < n; ++j) {
        // The previous pass left its fastener result current, so the joint-load item is made
        // current again before the next result is created under it.
        SetCurrentItem(loads);
        Handle item = CreateStoreItem(IT_MJFRES);
        if (item == nullptr) {
            AppMessage(nullptr, "NewItem(IT_MJFRES) returned NULL");
            return 0;
        }
        SetCurrentItem(item);
        SetItemIntVar(VRCF_Laminate_i, i, item);
        SetItemIntVar(VRCF_Fastener, j, item);
        // Zero stands for "no width correction applied"; CombineHoleStresses overwrites both
        // factors when it does apply one.
        SetItemDoubleVar(0.0, VRCF_w_corr_f, item);
        SetItemDoubleVar(0.0, VRCF_w_corr_b, item);
        const double F = model.fastener[j].F;
        SetItemDoubleVar(F * fac, VRCF_P, item);
        SetItemDoubleVar(F * fac / Pref, VRCF_Pr, item);
        SetItemDoubleVar(F * fac / (model.fastener[j].d * model.laminate[i].h), VRCF_sig_bearing, item);
        double bypass = 0.0;
        // The bypass load is what stays in the laminate beyond the fastener. Laminate 0 sheds load
        // from the first fastener on, laminate 1 gathers it in the same direction. For P = 900 and
        // F = 400, 200, 300 in a single lap joint, laminate 0 has 500, 300, 0 and laminate 1 has
        // 0, 400, 600. The end values are set to an exact 0 rather than left to rounding.
        if (i == 0) {
            double carried = 0.0;
            for (int k = 0; k <= j; ++k)
                carried += model.fastener[k].F;
            bypass = j == n - 1 ? 0.0 : P - carried;
        } else if (j > 0) {
            double rest = 0.0;
            for (int k = j; k < n; ++k)
                rest += model.fastener[k].F;
            bypass = fac * P - fac * rest;
        }
        SetItemDoubleVar(bypass, VRCF_P_by, item);
        SetItemDoubleVar(bypass / Pref, VRCF_Pr_by, item);
    }
    SetCurrentItem(loads);
    return 1;
}

// The stretch compliance pitch_j / (E_x A) of laminate i between fastener j
// and j + 1.
double PitchCompliance(const MechJointModel& model, int i, int j)
{
    return model.fastener[j].pitch / (model.laminate[i].Ex * model.laminate[i].A);
}

} // namespace

// Gathers the run's options and the joint type, for the model as well as for the input key. An
// undefined d0 or mu becomes 0, but undefined loads are passed on as they are, so that
// GetShearPlaneLoad can report that no load was given.
MechJointSpecValues ReadMechJointSpec(Handle joint)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    MechJointSpecValues spec;
    spec.analysisType = GetItemIntVar(options, VRG_mjAnalysisType);
    spec.loadType = GetItemIntVar(options, VRG_mjLoadType);
    spec.loadP = GetItemDoubleVar(VRG_mjLoad_p, options);
    spec.loadN = GetItemDoubleVar(VRG_mjLoad_n, options);
    spec.d0 = GetItemDoubleVar(VRG_mj_d_0, options);
    spec.mu = GetItemDoubleVar(VRG_mjMu, options);
    spec.finiteWidth = GetItemIntVar(options, VRG_mj_fWcorr);
    spec.jointType = joint != nullptr ? GetItemIntVar(joint, VRMJ_Type) : 0;
    if (!Defined(spec.d0))
        spec.d0 = 0.0;
    if (!Defined(spec.mu))
        spec.mu = 0.0;
    return spec;
}

// Returns the load of one shear plane, or DBL_MAX when the chosen load is undefined. Load type 3
// gives a unit load of -1000, and types other than 0, 1 and 3 give +1000. A running load of 200
// over a width of 50 gives 10000, or 5000 per plane in a double lap joint.
double GetShearPlaneLoad(const MechJointSpecValues& spec, double width)
{
    double P;
    switch (spec.loadType) {
    case 0: P = spec.loadP; break;
    case 1: P = Defined(spec.loadN) ? spec.loadN * width : DBL_MAX; break;
    case 3: P = -1000.0; break;
    default: P = 1000.0; break;
    }
    // The undefined marker must not be halved: DBL_MAX / 2 would pass Defined and be taken for a
    // real load.
    if (spec.jointType == JT_DOUBLELAP && Defined(P))
        P /= 2.0;
    return P;
}

// Solves a x^2 + b x + c = 0 with complex results. For a = 1, b = -5, c = 4 the discriminant is 9,
// giving r1 = 4 and r2 = 1; a negative discriminant gives a conjugate pair. With a = 0 the
// equation is linear: r1 is its root and r2 is marked DBL_MAX.
void QuadraticRoots(double a, double b, double c, Complex& r1, Complex& r2)
{
    if (a == 0.0) {
        r2 = Complex(DBL_MAX, 0.0);
        r1 = Complex(b == 0.0 ? DBL_MAX : -c / b, 0.0);
        return;
    }
    const double D = b * b - 4.0 * a * c;
    if (D >= 0.0) {
        r1 = Complex((std::sqrt(D) - b) / (2.0 * a), 0.0);
        r2 = Complex((-b - std::sqrt(D)) / (2.0 * a), 0.0);
    } else {
        r1 = Complex(-b / (2.0 * a), std::sqrt(-D) / (2.0 * a));
        r2 = Complex(-b / (2.0 * a), -std::sqrt(-D) / (2.0 * a));
    }
}

// Evaluates (c3 z^3 + c2 z^2 + c1 z + c0) e^(z x), with the complex exponential split into a real
// scale and a cosine and sine.
Complex PolyTimesExp(double c3, double c2, double c1, double c0, Complex z, double x)
{
    const Complex poly = c3 * ComplexPower(z, 3.0) + c2 * ComplexPower(z, 2.0) + c1 * z + c0;
    const double scale = std::exp(z.real() * x);
    return poly * Complex(scale * std::cos(z.imag() * x), scale * std::sin(z.imag() * x));
}

// Evaluates the beam deflection, the sum of C[k] e^(lambda[k] x). At x = 0 each exponential is 1,
// so the constants are simply added.
Complex SumExpTerms(const Complex C[4], const Complex lambda[4], double x)
{
    Complex sum(0.0, 0.0);
    for (int k = 0; k < 4; ++k) {
        if (x == 0.0) {
            sum += C[k];
            continue;
        }
        const double scale = std::exp(lambda[k].real() * x);
        sum += C[k] * Complex(scale * std::cos(lambda[k].imag() * x), scale * std::sin(lambda[k].imag() * x));
    }
    return sum;
}

// Returns the deflection per unit load of the shank in one laminate. The deflection is a sum of
// four exponentials whose exponents come from the beam's characteristic equation and whose
// constants come from four end conditions. A failed solve returns -DBL_MAX, which cannot be
// mistaken for a result because the result is an absolute value.
double FastenerFlexibilityInLaminate(const MechJointModel& model, int j, int i)
{
    const MechFastener& fastener = model.fastener[j];
    const MechJointLaminate& lam = model.laminate[i];
    const bool middle = model.spec.jointType == JT_DOUBLELAP && i == 1;
    // By symmetry the shank does not rotate at the mid-plane of a double lap joint, so a huge
    // rotational stiffness clamps it there and only half the thickness is modelled.
    const double Crot = middle ? 1e19 : model.Cr;
    const int m = middle ? 2 : 1;

    const double kf = lam.Ex * model.k;             // foundation modulus
    const double a1 = fastener.As * lam.cs;
    const double S = model.Gf * model.ks * fastener.A; // shear stiffness
    const double B = model.Ef * fastener.I;            // bending stiffness
    const double p = 1.0 + a1 / S;
    const double q = kf / S;

    Complex s1, s2;
    // The characteristic equation p l^4 - (q + a1 / B) l^2 + kf / B = 0 has only even powers, so
    // it is solved as a quadratic in l^2. Each square root then enters with both signs, which
    // gives the four exponents.
    QuadraticRoots(p, -q - a1 / B, kf / B, s1, s2);
    const Complex root1 = ComplexPower(s1, 0.5), root2 = ComplexPower(s2, 0.5);
    const Complex lambda[4] = {-root1, -root2, root2, root1};
    // The modelled length runs from -L to L. With h = 4, L is 2 for an outer laminate and 1 for
    // the middle one of a double lap joint.
    const double L = lam.h / (2.0 * m);

    ComplexMatrixPtr M(NewComplexDenseMatrix(4, 4));
    ComplexMatrixPtr X(NewIdentityComplexDenseMatrix(4));
    bool solved = M != nullptr && X != nullptr;
    if (solved) {
        for (int k = 0; k < 4; ++k) {
            const Complex l = lambda[k];
            const Complex l2 = ComplexPower(l, 2.0), l3 = ComplexPower(l, 3.0);
            const Complex shear = -p * l3 + (a1 / B + q) * l;
            // Rows 0 and 1 hold at the loaded end x = -L: the shear condition, then zero moment.
            // Row 2 makes the far end free of shear. Row 3 ties the moment there to the rotation
            // through Crot: 0 leaves the end free to turn, a huge value holds it.
            M->row[0][k] = shear * std::exp(-l * L);
            M->row[1][k] = (p * l2 - q) * std::exp(-l * L);
            M->row[2][k] = shear * std::exp(l * L);
            M->row[3][k] = PolyTimesExp(p * Crot / S, p, (1.0 / B - q / S) * Crot, -q, l, L);
        }
        solved = ForwardEliminateComplexDenseMatrix(M.get(), X.get()) == 1 &&
                 BackSubstituteComplexDenseMatrix(M.get(), X.get()) == 1;
    }
    if (!solved) {
        AppMessage(nullptr, "%s", SOLVER_FAILED);
        return -DBL_MAX;
    }
    // C = M^-1 R with R = (1000 / B, 0, 0, 0).
    Complex C[4];
    // Only the first entry of R is non-zero, so column 0 of the inverse is enough.
    for (int k = 0; k < 4; ++k)
        C[k] = X->row[k][0] * (UNIT_SHEAR / B);
    const Complex w = SumExpTerms(C, lambda, -L);
    return std::fabs(w.real()) / UNIT_SHEAR;
}

// Finds the load of each fastener from n equations. The first n - 1 demand that neighbouring
// fasteners deform compatibly with the stretch of both laminates between them; the last makes the
// loads add up to P. With a single fastener only that last equation remains, and F = P.
int SolveFastenerLoads(MechJointModel& model)
{
    const int n = model.n;
    const double P = model.P;
    DenseMatrixPtr M(NewDenseMatrix(n, n));
    DenseMatrixPtr X(NewIdentityDenseMatrix(n));
    DenseMatrixPtr R(NewDenseMatrix(n, 1));
    if (M == nullptr || X == nullptr || R == nullptr)
        return 0;
    for (int j = 0; j < n - 1; ++j) {
        // With C the load already transferred by fasteners 0 to j, laminate 0 stretches by a (P -
        // C) and laminate 1 by (c - a) C. Their difference equals f_j F_j - f_(j+1) F_(j+1), which
        // rearranges to this row. For two fasteners with f = 1 and both compliances 1, 3 F0 - F1 =
        // P and F0 + F1 = P give P / 2 each.
        const double a = PitchCompliance(model, 0, j);
        const double c = a + PitchCompliance(model, 1, j);
        for (int k = 0; k < n; ++k) {
            double value = 0.0;
            if (k == j)
                value = model.fastener[j].f + c;
            else if (k < j)
                value = c;
            else if (k == j + 1)
                value = -model.fastener[j + 1].f;
            M->row[j][k] = value;
        }
        R->row[j][0] = a * P;
    }
    for (int k = 0; k < n; ++k)
        M->row[n - 1][k] = 1.0;
    R->row[n - 1][0] = P;
    if (ForwardEliminateDenseMatrix(M.get(), X.get()) != 1 || BackSubstituteDenseMatrix(M.get(), X.get()) != 1)
        return 0;
    DenseMatrixPtr F(MultiplyDenseMatrices(X.get(), R.get()));
    if (F == nullptr)
        return 0;
    for (int j = 0; j < n; ++j)
        model.fastener[j].F = F->row[j][0];
    return 1;
}

// Follows one load path through the joint: the left edge and the pitches in laminate 0, the last
// fastener, then the right edge in laminate 1. The sum of these displacements is divided by P. A
// zero load leaves flexibility and stiffness unwritten.
int ComputeJointFlexibility(const MechJointModel& model, Handle loads)
{
    const double P = model.P;
    if (P == 0.0)
        return 0;
    const int n = model.n;
    double stretch = 0.0, carried = 0.0;
    for (int j = 0; j < n - 1; ++j) {
        carried += model.fastener[j].F;
        stretch += PitchCompliance(model, 0, j) * (P - carried);
    }
    const MechJointLaminate& lam1 = model.laminate[0];
    const MechJointLaminate& lam2 = model.laminate[1];
    double flex = (model.eRight * P / (lam2.Ex * lam2.A) + model.fastener[n - 1].f * model.fastener[n - 1].F +
                   model.eLeft * P / (lam1.Ex * lam1.A) + stretch) /
                  P;
    // Both shear planes of a double lap joint share one displacement while the joint carries 2 P,
    // so the flexibility is half that of one plane.
    if (model.spec.jointType == JT_DOUBLELAP)
        flex /= 2.0;
    SetItemDoubleVar(flex, VRCL_Flexibility, loads);
    if (flex == 0.0)
        return 0;
    SetItemDoubleVar(1.0 / flex, VRCL_Stiffness, loads);
    return 1;
}

// Builds the model in order of dependence: the specification and the width come before the
// laminates, whose areas use them, and the fastener flexibilities come before the load
// distribution. Returns 0 on failure, and the caller then marks the stored key as failed.
int SetUpMechJointModel(MechJointRun& run, Handle joint)
{
    MechJointModel& model = run.model;
    Handle loads = GetCurrentItem(IT_MJLOADS);
    if (joint == nullptr || loads == nullptr)
        return 0;
    model.spec = ReadMechJointSpec(joint);
    model.n = GetItemIntVar(joint, VRMJ_n);
    if (model.n < 1 || model.n > MECHJOINT_MAX_FASTENERS) {
        AppMessage(nullptr, "Joint '%s' must have 1 to %d fasteners", GetItemStringVar(VRMJ_Name, joint),
                   MECHJOINT_MAX_FASTENERS);
        return 0;
    }
    model.Ef = GetItemDoubleVar(VRMJ_E, joint);
    model.Gf = GetItemDoubleVar(VRMJ_G, joint);
    model.nuf = GetItemDoubleVar(VRMJ_nu, joint);
    // Timoshenko shear coefficient of a solid circular section; nu = 0.3 gives 7.8 / 8.8 = 0.886.
    model.ks = 6.0 * (1.0 + model.nuf) / (7.0 + 6.0 * model.nuf);
    model.AsD2 = GetItemDoubleVar(VRMJ_AsD2, joint);
    model.k = GetItemDoubleVar(VRMJ_k, joint);
    model.Cr = GetItemIntVar(joint, VRMJ_rotation) != 0 ? 1e19 : GetItemDoubleVar(VRMJ_C, joint);
    for (int j = 0; j < model.n; ++j) {
        MechFastener& fastener = model.fastener[j];
        fastener = MechFastener{};
        fastener.d = TableElement(joint, VRMJ_d, j);
        fastener.A = PI / 4.0 * fastener.d * fastener.d;
        fastener.As = model.AsD2 * fastener.d * fastener.d;
        fastener.I = PI / 64.0 * std::pow(fastener.d, 4);
        // pitch is the distance to the next fastener, so the last one has none.
        fastener.pitch = j < model.n - 1 ? TableElement(joint, VRMJ_p_n, j) : 0.0;
    }
    model.W = GetItemDoubleVar(VRMJ_Width, joint);
    model.eLeft = GetItemDoubleVar(VRMJ_e_left, joint);
    model.eRight = GetItemDoubleVar(VRMJ_e_right, joint);
    for (int i = 0; i < 2; ++i)
        if (!ReadJointLaminate(model, joint, i))
            return 0;

    model.P = GetShearPlaneLoad(model.spec, model.W);
    if (!Defined(model.P)) {
        AppMessage(nullptr, "No load given for joint '%s'", GetItemStringVar(VRMJ_Name, joint));
        return 0;
    }
    SetItemDoubleVar(model.P, VRCL_Load, loads);
    SetItemDoubleVar(model.spec.d0, VRCL_CharDist, loads);
    // All entries start as undefined, so a solve that fails part way leaves the remaining
    // fasteners marked as having no value.
    for (int j = 0; j < model.n; ++j) {
        SetItemDoubleTblVar(j, DBL_MAX, VRCL_j_flex, loads);
        SetItemDoubleTblVar(j, DBL_MAX, VRCL_j_stiff, loads);
    }
    for (int j = 0; j < model.n; ++j) {
        const double f0 = FastenerFlexibilityInLaminate(model, j, 0);
        if (f0 == -DBL_MAX)
            return 0;
        const double f1 = FastenerFlexibilityInLaminate(model, j, 1);
        if (f1 == -DBL_MAX)
            return 0;
        model.fastener[j].f = f0 + f1;
        SetItemDoubleTblVar(j, model.fastener[j].f, VRCL_j_flex, loads);
        SetItemDoubleTblVar(j, model.fastener[j].f != 0.0 ? 1.0 / model.fastener[j].f : DBL_MAX, VRCL_j_stiff,
                            loads);
    }
    if (!SolveFastenerLoads(model)) {
        AppMessage(nullptr, "%s", SOLVER_FAILED);
        return 0;
    }
    if (!StoreFastenerLoads(model, 0) || !StoreFastenerLoads(model, 1))
        return 0;
    ComputeJointFlexibility(model, loads);
    return 1;
}
