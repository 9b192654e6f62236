// The closed-form mechanics of a straight prismatic beam with shear
// flexibility: shear force, bending moment, deflection and end slopes under a
// point load, a linear distributed load and end moments for four support
// conditions, the frequency equations of free bending vibration with their
// root search, and the Euler buckling coefficients.
//
// Model (Timoshenko beam, e.g. Wang, Reddy and Lee, Shear Deformable Beams
// and Plates, ch. 2): Q = dM/dx, EI w_b'' = -M, w_s' = Q/kGA, w = w_b + w_s.
// Every response entry is the exact solution: M = M_p + C1 + C2 x with M_p''
// = -q the particular moment of the load component, and with eta = EI/kGA
// EI w = -(MM_p + C1 x^2/2 + C2 x^3/6) + eta M + D3 + D4 x (MM_p'' = M_p);
// the four constants follow from the two conditions at each end.
#include "beam/beam_internal.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double Pi = std::numbers::pi;

double Defined(double value)
{
    return value == DBL_MAX ? 0.0 : value;
}

// The particular solution of one load component at x: M_p, Q_p = M_p', and
// the first and second integrals I1 = MM_p', I2 = MM_p of M_p. H selects the
// branch of the point load: 0 left of it, 1 right of it.
struct Particular {
    double M = 0.0, Q = 0.0, I1 = 0.0, I2 = 0.0;
};

Particular ParticularAt(const BeamContext& c, int component, double x, double H)
{
    Particular p;
    if (component == 0) {
        double P = c.v[BC_P], u = x - c.v[BC_a];
        p.M = -P * u * H;
        p.Q = -P * H;
        p.I1 = -P * u * u / 2.0 * H;
        p.I2 = -P * u * u * u / 6.0 * H;
    } else if (component == 1) {
        double qa = c.v[BC_qa], L = c.v[BC_L];
        double dq = L != 0.0 ? (c.v[BC_qb] - qa) / L : 0.0;
        double x2 = x * x, x3 = x2 * x;
        p.M = -qa * x2 / 2.0 - dq * x3 / 6.0;
        p.Q = -qa * x - dq * x2 / 2.0;
        p.I1 = -qa * x3 / 6.0 - dq * x3 * x / 24.0;
        p.I2 = -qa * x3 * x / 24.0 - dq * x3 * x2 / 120.0;
    }
    return p;
}

// The branch of the point load at a beam end: left of it at A, right of it
// at B (a load on end B acts on the beam, a load on end A as well).
double EndBranch(const BeamContext& c, double x)
{
    return x > 0.0 && x >= c.v[BC_a] ? 1.0 : 0.0;
}

// One condition: coefficients of C1, C2, D3, D4 and the right-hand side.
struct Condition {
    double k[4];
    double rhs;
};

enum EndCondition { DEFLECTION, BENDING_SLOPE, MOMENT, SHEAR };

Condition MakeCondition(const BeamContext& c, int component, EndCondition kind, double x, double moment)
{
    double eta = c.v[BC_eta];
    Particular p = ParticularAt(c, component, x, EndBranch(c, x));
    switch (kind) {
    case DEFLECTION:
        return {{-x * x / 2.0 + eta, -x * x * x / 6.0 + eta * x, 1.0, x}, p.I2 - eta * p.M};
    case BENDING_SLOPE:
        return {{-x, -x * x / 2.0, 0.0, 1.0}, p.I1};
    case MOMENT:
        return {{1.0, x, 0.0, 0.0}, moment - p.M};
    default:
        return {{0.0, 1.0, 0.0, 0.0}, -p.Q};
    }
}

// Gaussian elimination with partial pivoting of the 4 x 4 system; a singular
// system (a beam of length 0) leaves the constants 0.
std::array<double, 4> Solve(std::array<Condition, 4> rows)
{
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(rows[r].k[col]) > std::fabs(rows[pivot].k[col]))
                pivot = r;
        if (rows[pivot].k[col] == 0.0)
            return {0.0, 0.0, 0.0, 0.0};
        std::swap(rows[col], rows[pivot]);
        for (int r = col + 1; r < 4; ++r) {
            double f = rows[r].k[col] / rows[col].k[col];
            for (int j = col; j < 4; ++j)
                rows[r].k[j] -= f * rows[col].k[j];
            rows[r].rhs -= f * rows[col].rhs;
        }
    }
    std::array<double, 4> C{};
    for (int r = 3; r >= 0; --r) {
        double value = rows[r].rhs;
        for (int j = r + 1; j < 4; ++j)
            value -= rows[r].k[j] * C[j];
        C[r] = value / rows[r].k[r];
    }
    return C;
}

// The constants of the component under the context's support.
std::array<double, 4> Constants(const BeamContext& c, int support, int component)
{
    double L = c.v[BC_L];
    double ma = component == 2 ? c.v[BC_ma] : 0.0;
    double mb = component == 2 ? c.v[BC_mb] : 0.0;
    auto at = [&](EndCondition kind, double x, double moment) { return MakeCondition(c, component, kind, x, moment); };
    switch (support) {
    case BS_SS:
        return Solve({at(DEFLECTION, 0.0, 0.0), at(MOMENT, 0.0, ma), at(DEFLECTION, L, 0.0), at(MOMENT, L, mb)});
    case BS_CS:
        return Solve(
            {at(DEFLECTION, 0.0, 0.0), at(BENDING_SLOPE, 0.0, 0.0), at(DEFLECTION, L, 0.0), at(MOMENT, L, mb)});
    case BS_CF:
        return Solve({at(DEFLECTION, 0.0, 0.0), at(BENDING_SLOPE, 0.0, 0.0), at(MOMENT, L, mb), at(SHEAR, L, 0.0)});
    default:
        return Solve(
            {at(DEFLECTION, 0.0, 0.0), at(BENDING_SLOPE, 0.0, 0.0), at(DEFLECTION, L, 0.0), at(BENDING_SLOPE, L, 0.0)});
    }
}

// Quantity q (0 Q, 1 M, 2 w, 3 total slope) at x on the branch H.
double Response(const BeamContext& c, int support, int component, int q, double x, double H)
{
    std::array<double, 4> C = Constants(c, support, component);
    Particular p = ParticularAt(c, component, x, H);
    double M = p.M + C[0] + C[1] * x;
    double Q = p.Q + C[1];
    double EI = c.v[BC_EIy];
    switch (q) {
    case 0:
        return Q;
    case 1:
        return M;
    case 2: {
        if (EI == 0.0)
            return 0.0;
        double MM = p.I2 + C[0] * x * x / 2.0 + C[1] * x * x * x / 6.0;
        return (-MM + c.v[BC_eta] * M + C[2] + C[3] * x) / EI;
    }
    default: {
        if (EI == 0.0)
            return 0.0;
        double MM1 = p.I1 + C[0] * x + C[1] * x * x / 2.0;
        return (-MM1 + C[3] + c.v[BC_eta] * Q) / EI;
    }
    }
}

double Zero(const BeamContext&, int)
{
    return 0.0;
}

template <int support, int component, int quantity> double ResponseEntry(const BeamContext& c, int side)
{
    return Response(c, support, component, quantity, c.v[BC_x], side == 1 ? 0.0 : 1.0);
}

// The slope at B of the distributed load under CS: the slope at A plus the
// closed-form rotation over the span, with shear in the simplified form that
// has always been used there (exact without shear).
double SlopeBDistributedCS(const BeamContext& c)
{
    double L = c.v[BC_L], EI = c.v[BC_EIy];
    if (EI == 0.0 || L == 0.0)
        return 0.0;
    double nu = c.v[BC_eta] / (L * L);
    double betaA = Response(c, BS_CS, 1, 3, 0.0, 0.0);
    return betaA + c.v[BC_psi] * (L * L * L / EI) *
                       (c.v[BC_qa] * (-1.0 / 120.0 - nu) + c.v[BC_qb] * (-1.0 / 80.0 - 3.0 * nu / 4.0));
}

template <int support, int component> double SlopeEntry(const BeamContext& c, int side)
{
    if (support == BS_CS && component == 1 && side == 1)
        return SlopeBDistributedCS(c);
    double x = side == 1 ? c.v[BC_L] : 0.0;
    return Response(c, support, component, 3, x, EndBranch(c, x));
}

template <std::size_t I> constexpr BeamFormula Entry()
{
    if constexpr (I < 36) {
        constexpr int s = I / 9, k = (I % 9) / 3, q = I % 3;
        if constexpr ((s == BS_CC && k == 2) || (s == BS_CF && k == 2 && q == 0))
            return Zero;
        else
            return ResponseEntry<s, k, q>;
    } else {
        constexpr int s = (I - 36) / 3, k = (I - 36) % 3;
        if constexpr (s == BS_CC && k == 2)
            return Zero;
        else
            return SlopeEntry<s, k>;
    }
}

template <std::size_t... I>
constexpr std::array<BeamFormula, BEAM_FORMULA_COUNT> MakeFormulaTable(std::index_sequence<I...>)
{
    return {Entry<I>()...};
}

// EI and kGA of a plane: 0 bending about y (EIy, kz GzA), 1 about z.
std::pair<double, double> PlaneStiffness(const BeamContext& c, int plane)
{
    if (plane == 0)
        return {c.v[BC_EIy], c.v[BC_kz] * c.v[BC_GzA]};
    return {c.v[BC_EIz], c.v[BC_ky] * c.v[BC_GyA]};
}

bool PositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0 && value != DBL_MAX;
}

// A root search never steps more often than this.
constexpr int MaxRootSteps = 200000;

// A section value read through its evaluator; 0 when undefined.
double SectionValue(Handle section, int var)
{
    if (section == nullptr)
        return 0.0;
    if (GetItemDoubleVar(var, section) == DBL_MAX) {
        SetCurrentItem(section);
        EvaluateVar(var);
    }
    return Defined(GetItemDoubleVar(var, section));
}

} // namespace

const std::array<BeamFormula, BEAM_FORMULA_COUNT> BeamFormulaTable =
    MakeFormulaTable(std::make_index_sequence<BEAM_FORMULA_COUNT>{});

const std::array<FrequencyEquation, 4> BeamFrequencyEquations = {FreqEquationCC, nullptr, FreqEquationCS,
                                                                 FreqEquationCF};

const std::array<double, 4> BeamEulerCoefficient = {39.47841760435743, 9.869604401089358, 20.183341000227735,
                                                    2.4674011002723395};
const std::array<double, 4> BeamNextRootFactor = {1.2, 1.2, 1.2, 1.2};

BeamContext CreateBeamContext()
{
    BeamContext c;
    Handle beam = GetCurrentItem(IT_BEAM);
    Handle part = BeamLoadPartOf(beam);
    Handle section = GetCurrentItem(IT_CROSSEC);
    c.beam = beam;
    if (beam != nullptr) {
        c.v[BC_L] = Defined(GetItemDoubleVar(VRB_Length, beam));
        c.support = GetItemIntVar(beam, VRB_BCond);
        if (c.support < BS_CC || c.support > BS_CF)
            c.support = BS_CC;
    }
    if (part != nullptr) {
        const std::pair<int, int> loads[] = {{BC_a, VRB_a},   {BC_b, VRB_b},   {BC_P, VRB_P},  {BC_qa, VRB_qa},
                                             {BC_qb, VRB_qb}, {BC_ma, VRB_ma}, {BC_mb, VRB_mb}};
        for (const auto& [slot, var] : loads)
            c.v[slot] = Defined(GetItemDoubleVar(var, part));
    }
    const std::pair<int, int> sectionValues[] = {{BC_A, VRCS_A},     {BC_m, VRCS_mL},    {BC_EA, VRCS_ExA},
                                                 {BC_EIy, VRCS_EIy}, {BC_EIz, VRCS_EIz}, {BC_GzA, VRCS_GzA},
                                                 {BC_GyA, VRCS_GyA}};
    for (const auto& [slot, var] : sectionValues)
        c.v[slot] = SectionValue(section, var);
    c.v[BC_phi] = c.v[BC_psi] = 1.0;
    return c;
}

void LoadBeamShearSettings(BeamContext& c)
{
    if (GetOptionInt(VRG_beam_shear) == 0) {
        c.v[BC_ky] = c.v[BC_kz] = 0.0;
        c.v[BC_phi] = c.v[BC_psi] = 1.0;
        c.v[BC_eta] = 0.0;
        return;
    }
    Handle section = GetCurrentItem(IT_CROSSEC);
    double kz = GetOptionDouble(VRG_beam_kz, DBL_MAX);
    double ky = GetOptionDouble(VRG_beam_ky, DBL_MAX);
    c.v[BC_kz] = kz != DBL_MAX ? kz : SectionValue(section, VRCS_kz);
    c.v[BC_ky] = ky != DBL_MAX ? ky : SectionValue(section, VRCS_ky);
    double kGA = c.v[BC_kz] * c.v[BC_GzA];
    double L2 = c.v[BC_L] * c.v[BC_L];
    c.v[BC_eta] = kGA != 0.0 ? c.v[BC_EIy] / kGA : 0.0;
    c.v[BC_phi] = L2 != 0.0 ? 1.0 / (1.0 + 12.0 * c.v[BC_eta] / L2) : 1.0;
    c.v[BC_psi] = L2 != 0.0 ? 1.0 / (1.0 + 3.0 * c.v[BC_eta] / L2) : 1.0;
}

std::array<double, 2> SumEndSlopes(const BeamContext& c)
{
    std::array<double, 2> beta = {0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        BeamFormula slope = BeamFormulaTable[36 + 3 * c.support + k];
        beta[0] += slope(c, 0);
        beta[1] += slope(c, 1);
    }
    return beta;
}

double ShearBeamWaveNumber(double m, double omega, double kGA, double EI, double sign)
{
    double r = m * omega * omega;
    double lambda = r / EI;
    double mu = kGA != 0.0 ? r / kGA : 0.0;
    return std::sqrt((std::sqrt(mu * mu + 4.0 * lambda) + sign * mu) / 2.0);
}

double FreqEquationCC(double EI, double kGA, double L, double m, double omega)
{
    double alpha = ShearBeamWaveNumber(m, omega, kGA, EI, -1.0);
    double beta = ShearBeamWaveNumber(m, omega, kGA, EI, 1.0);
    double r = m * omega * omega;
    double gamma = beta * (r + kGA * beta * beta) / (alpha * (r - kGA * alpha * alpha));
    return std::cosh(alpha * L) * std::cos(beta * L) - 1.0 +
           0.5 * (gamma - 1.0 / gamma) * std::sin(beta * L) * std::sinh(alpha * L);
}

double FreqEquationCS(double EI, double kGA, double L, double m, double omega)
{
    double alpha = ShearBeamWaveNumber(m, omega, kGA, EI, -1.0);
    double beta = ShearBeamWaveNumber(m, omega, kGA, EI, 1.0);
    double r = m * omega * omega;
    double delta = kGA == 0.0 ? -1.0 : alpha * (r - kGA * beta * beta) / (beta * (r + kGA * alpha * alpha));
    return std::cosh(alpha * L) * std::sin(beta * L) + delta * std::cos(beta * L) * std::sinh(alpha * L);
}

double FreqEquationCF(double EI, double kGA, double L, double m, double omega)
{
    double alpha = ShearBeamWaveNumber(m, omega, kGA, EI, -1.0);
    double beta = ShearBeamWaveNumber(m, omega, kGA, EI, 1.0);
    double r = m * omega * omega;
    double A = -0.5;
    if (kGA != 0.0) {
        double u = r - kGA * beta * beta, t = r + kGA * alpha * alpha;
        A = u * t / (t * t + u * u);
    }
    return std::cosh(alpha * L) * std::cos(beta * L) - 2.0 * A +
           A * (beta / alpha - alpha / beta) * std::sin(beta * L) * std::sinh(alpha * L);
}

double FindFrequencyRoot(int plane, double start, const BeamContext& c, int support)
{
    auto [EI, kGA] = PlaneStiffness(c, plane);
    double m = c.v[BC_m], L = c.v[BC_L];
    FrequencyEquation F = support >= 0 && support < 4 ? BeamFrequencyEquations[support] : nullptr;
    if (F == nullptr || !PositiveFinite(m) || !PositiveFinite(EI) || !PositiveFinite(L) || !std::isfinite(start))
        return DBL_MAX;
    double x = start == 0.0 ? 1.0 : start;
    double h = x / 200.0;
    int n = 0;
    auto sign = [&](double omega) { return F(EI, kGA, L, m, omega) >= 0.0; };
    bool s0 = sign(x);
    double r = x;
    for (;;) {
        if (sign(x) == s0) {
            r = x;
            x += h;
            if (++n > MaxRootSteps)
                return DBL_MAX;
            continue;
        }
        h /= -50.0;
        s0 = sign(x);
        if (std::fabs(F(EI, kGA, L, m, r)) > 1.0471975511965976 && n < 200)
            continue;
        return r;
    }
}

double SimplySupportedFrequency(const BeamContext& c, int plane, int j)
{
    auto [EI, kGA] = PlaneStiffness(c, plane);
    double m = c.v[BC_m], L = c.v[BC_L];
    if (!PositiveFinite(m) || !PositiveFinite(EI) || !PositiveFinite(L))
        return DBL_MAX;
    double jp = j * Pi;
    double omega = (jp / L) * (jp / L) * std::sqrt(EI / m);
    if (kGA != 0.0)
        omega /= std::sqrt(1.0 + jp * jp * EI / (kGA * L * L));
    return omega;
}
