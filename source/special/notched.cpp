// The notched laminate analysis: the stresses, running loads and strains at one
// point near a circular hole or an elliptic notch in an infinite laminate
// under a uniform in-plane load, stored as one IT_NTCRES item per (phi, n).
#include "special/notched_internal.h"

#include "failure/failure.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

NotchRunState NotchRun;

namespace {

using Complex = std::complex<double>;

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double PI = 3.14159265358979323846;
constexpr Complex I(0.0, 1.0);

bool Defined(double value)
{
    return value != DBL_MAX && std::isfinite(value);
}

// num / den, 0 for a zero denominator.
Complex Quotient(Complex num, Complex den)
{
    return den == Complex(0.0, 0.0) ? Complex(0.0, 0.0) : num / den;
}

// The branch of the root term (Z^2 - 1 - lambda^2 mu^2)^(1/2) that maps the
// outside of the notch: -1 or +1 for the principal root w, the real part m of
// the characteristic root and the polar angle phi (radians).
double BranchSign(Complex w, double m, double phi)
{
    constexpr double lower = PI / 2.0 - PI / 1000.0;
    constexpr double upper = PI / 2.0 + PI / 1000.0;
    if (std::fabs(phi) > lower && std::fabs(phi) < upper && phi * w.imag() < 0.0)
        return -1.0;
    if (m * phi >= 0.0)
        return w.real() < 0.0 ? -1.0 : 1.0;
    return phi * w.imag() < 0.0 ? -1.0 : 1.0;
}

// The root term on the branch of BranchSign.
Complex RootTerm(Complex Z, Complex mu, double lambda, double phi)
{
    Complex w = ComplexPower(Z * Z - 1.0 - lambda * lambda * mu * mu, 0.5);
    return BranchSign(w, mu.real(), phi) * w;
}

// The mapping factor (1 - i lambda mu) / (W (Z + W)).
Complex MappingFactor(Complex Z, Complex mu, Complex W, double lambda)
{
    return Quotient(1.0 - I * lambda * mu, W * (Z + W));
}

// The two characteristic roots with positive imaginary part, in ascending
// order of their real parts. False when there are fewer than two.
bool CharacteristicRoots(const double a[6], Complex& mu1, Complex& mu2)
{
    const double a11 = a[0], a12 = a[1], a16 = a[2], a22 = a[3], a26 = a[4], a66 = a[5];
    const Complex c[5] = {a22, -2.0 * a26, 2.0 * a12 + a66, -2.0 * a16, a11};
    Complex roots[5];
    SolveComplexQuartic(c, roots);
    int found = 0;
    for (int k = 1; k <= 4 && found < 2; ++k) {
        if (roots[k].imag() > 0.0)
            (found++ == 0 ? mu1 : mu2) = roots[k];
    }
    return found == 2;
}

// The double root near start of the characteristic polynomial: Newton's
// method on its derivative 4 a11 mu^3 - 6 a16 mu^2 + 2 (2 a12 + a66) mu - 2 a26.
Complex DoubleRoot(const double a[6], Complex start)
{
    const double a11 = a[0], a12 = a[1], a16 = a[2], a26 = a[4], a66 = a[5];
    Complex mu = start;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const Complex slope = ((4.0 * a11 * mu - 6.0 * a16) * mu + 2.0 * (2.0 * a12 + a66)) * mu - 2.0 * a26;
        const Complex curvature = (12.0 * a11 * mu - 12.0 * a16) * mu + 2.0 * (2.0 * a12 + a66);
        const Complex step = Quotient(slope, curvature);
        mu -= step;
        if (std::abs(step) <= 1e-15 * std::abs(mu))
            break;
    }
    return mu;
}

} // namespace

double NotchNormalAngle(double A, double B, double phi)
{
    const double ratio = A / B;
    const double delta = std::fabs(std::atan(std::tan(phi) * ratio * ratio));
    return phi < 0.0 ? -delta : delta;
}

bool NotchPointStresses(const NotchPointInput& input, double stress[3], NotchPointGeometry* geometry)
{
    Complex mu1, mu2;
    if (!CharacteristicRoots(input.a, mu1, mu2))
        return false;
    const double A = input.A, B = input.B, phi = input.phi, n = input.n;
    const double lambda = B / A;
    const double cphi = std::cos(phi), sphi = std::sin(phi);
    const double R = A * B / std::sqrt(B * B * cphi * cphi + A * A * sphi * sphi);
    const double delta = NotchNormalAngle(A, B, phi);
    const double sx = input.farField[0], sy = input.farField[1], txy = input.farField[2];

    // The point in the mapped coordinate of each root, and the load factors.
    auto coordinate = [&](Complex mu) {
        return (R * (cphi + mu * sphi) + n * (std::cos(delta) + mu * std::sin(delta))) / A;
    };
    const Complex Z1 = coordinate(mu1), Z2 = coordinate(mu2);
    const Complex s = -txy + I * lambda * sx; // the load factor's part without mu
    const Complex e = -sy + I * lambda * txy; // its part with mu
    const Complex K1 = s + mu1 * e, K2 = s + mu2 * e;

    double x, y, t;
    const bool coincident = std::abs(mu1) != 0.0 && std::abs(mu1 - mu2) / std::abs(mu1) <= 0.001;
    if (!coincident) {
        const Complex W1 = RootTerm(Z1, mu1, lambda, phi), W2 = RootTerm(Z2, mu2, lambda, phi);
        const Complex D1 = MappingFactor(Z1, mu1, W1, lambda), D2 = MappingFactor(Z2, mu2, W2, lambda);
        const Complex dmu = mu1 - mu2;
        x = sx + ((mu1 * mu1 * K2 * D1 - mu2 * mu2 * K1 * D2) / dmu).real();
        y = sy + ((K2 * D1 - K1 * D2) / dmu).real();
        t = txy - ((mu1 * K2 * D1 - mu2 * K1 * D2) / dmu).real();
    } else {
        // The limit mu2 -> mu1: the derivative of the mapping factor by mu.
        // A double root comes out of the quartic only to about the square
        // root of the rounding error, split in two; it is the simple root of
        // the quartic's derivative, to which Newton's method takes the mean
        // of the two to full precision. The derivative of D is taken there.
        const Complex mu = DoubleRoot(input.a, (mu1 + mu2) / 2.0);
        const Complex Z = coordinate(mu);
        const Complex W = RootTerm(Z, mu, lambda, phi);
        const Complex D = MappingFactor(Z, mu, W, lambda);
        const double v = (R * sphi + n * std::sin(delta)) / A;
        const Complex dD = Quotient((lambda * mu * D - I) * lambda * D, 1.0 - I * lambda * mu) +
                           Quotient(D, W * W) * (lambda * lambda * mu - v * (Z + W));
        x = sx + (s * (2.0 * mu * D + mu * mu * dD) + e * mu * mu * (D + mu * dD)).real();
        y = sy + (s * dD + e * (mu * dD - D)).real();
        t = txy - (s * (D + mu * dD) + e * mu * mu * dD).real();
    }
    stress[0] = std::fabs(x) < 1.0 ? 0.0 : x;
    stress[1] = std::fabs(y) < 1.0 ? 0.0 : y;
    stress[2] = std::fabs(t) < 1.0 ? 0.0 : t;
    if (geometry != nullptr)
        *geometry = {R, delta};
    return true;
}

std::array<double, 3> TransformInPlaneVector(const std::array<double, 3>& in, int flags, double angle)
{
    std::array<double, 3> out = in;
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr || SetTransformationAngle(angle * RAD_TO_DEG) != 0)
        return out;
    const auto* m =
        static_cast<const double*>(GetItemVarAddressToRead((flags & 2) != 0 ? VRG_T3_inv : VRG_T3, options));
    if (m == nullptr)
        return out;
    double matrix[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[i * 3 + j] = (flags & 1) != 0 ? m[j * 3 + i] : m[i * 3 + j];
    MatVec3Sorted(matrix, in.data(), out.data());
    return out;
}

namespace {

// One row of the temporary loadings: the load vector it carries and its
// loading kind; the factor is h x 1e6, 1 or h (factorKind 0, 1, 2).
struct NotchVirtualLoadingRow {
    int loadType;
    int vector;
    int factorKind;
    int loadingType;
};
constexpr NotchVirtualLoadingRow NotchVirtualLoadings[] = {
    {3, 0, 0, LOAD_FORCE0},
    {4, 0, 1, LOAD_STRAINS},
    {9, 1, 2, LOAD_FORCE0},
    {10, 2, 2, LOAD_FORCE0},
};

} // namespace

Handle CreateNotchVirtualLoading(int loadType, double h)
{
    const NotchVirtualLoadingRow* row = nullptr;
    for (const NotchVirtualLoadingRow& candidate : NotchVirtualLoadings)
        if (candidate.loadType == loadType)
            row = &candidate;
    if (row == nullptr || CurrentCase == nullptr)
        return nullptr;
    const double factor = row->factorKind == 0 ? h * 1e6 : row->factorKind == 1 ? 1.0 : h;
    auto loading = std::make_unique<TemporaryItem>(CreateStoreItem(IT_LOADING));
    if (loading->Get() == nullptr)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "_VirtNtc_%d", static_cast<int>(NotchRun.virtualLoadings.size()) + 1);
    SetItemStringVar(VRD_Name, loading->Get(), name);
    SetItemIntVar(VRD_Type, row->loadingType, loading->Get());
    Handle part = CreateStoreItem(IT_LOADPART);
    if (part == nullptr)
        return nullptr;
    SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
    const int components[3] = {VRD_f1, VRD_f2, VRD_f3};
    for (int c = 0; c < 3; ++c)
        SetItemDoubleVar(NotchRun.loadVectors[row->vector][c] * factor, components[c], part);
    for (int var : {VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2})
        SetItemDoubleVar(0.0, var, part);
    Handle handle = loading->Get();
    NotchRun.virtualLoadings.push_back(std::move(loading));
    SetCurrentItem(handle);
    return handle;
}

void DeleteNotchVirtualLoadings()
{
    NotchRun.virtualLoadings.clear();
    if (CurrentCase != nullptr && GetCurrentItem(IT_LAMINATE) != nullptr)
        RebuildLaminateLayers(1, 0);
}

bool ComputeNotchFarField(double theta)
{
    Handle loading = GetCurrentItem(IT_LOADING);
    if (loading == nullptr || GetCurrentItem(IT_LAMINATE) == nullptr)
        return false;
    LamLoadCalc(theta);
    Handle response = LamFindLoadResponse(loading, theta);
    Handle total = response != nullptr ? LamFindLoadResponsePart(response, 24) : nullptr;
    if (total == nullptr)
        return false;
    const double farField[3] = {GetItemDoubleVar(VRL_sig_x, total), GetItemDoubleVar(VRL_sig_y, total),
                                GetItemDoubleVar(VRL_sig_s, total)};
    for (double value : farField)
        if (!Defined(value))
            return false;
    for (int c = 0; c < 3; ++c)
        NotchRun.loadVectors[1][c] = farField[c];
    return true;
}

namespace {

// The specification of one run, read from the options item.
struct NotchSpecification {
    double A = 0.0, B = 0.0;
    double d0 = DBL_MAX, n = DBL_MAX;
    double phiDegrees = DBL_MAX;
    int loadType = 0;
};

// Reads the specification; false, after a message naming what is missing,
// when the geometry or the load type cannot be used.
bool ReadNotchSpecification(Handle options, NotchSpecification& spec)
{
    spec.A = GetItemDoubleVar(VRG_ntc_a, options);
    spec.B = GetItemDoubleVar(VRG_ntc_b, options);
    if (GetItemIntVar(options, VRG_ntc_shape) == 0 || !Defined(spec.A) || !Defined(spec.B) || spec.A == 0.0 ||
        spec.B == 0.0)
        spec.A = spec.B = GetItemDoubleVar(VRG_ntc_r, options);
    spec.d0 = GetItemDoubleVar(VRG_ntc_d0, options);
    spec.n = GetItemDoubleVar(VRG_ntc_n, options);
    if (!Defined(spec.n))
        spec.n = spec.d0;
    spec.phiDegrees = GetItemDoubleVar(VRG_ntc_phi, options);
    spec.loadType = GetItemIntVar(options, VRG_ntc_loadtype);
    if (!Defined(spec.A) || !Defined(spec.B) || spec.A <= 0.0 || spec.B <= 0.0) {
        AppMessage(nullptr, "Notched laminate analysis: the hole radius or the notch semi-axes are missing.");
        return false;
    }
    if (!Defined(spec.n) || spec.n < 0.0) {
        AppMessage(nullptr, "Notched laminate analysis: the distance from the notch edge is missing.");
        return false;
    }
    if (!Defined(spec.phiDegrees)) {
        AppMessage(nullptr, "Notched laminate analysis: the angle of the point is missing.");
        return false;
    }
    if (spec.loadType > 0 && spec.loadType != 3 && spec.loadType != 4 && spec.loadType != 9 && spec.loadType != 10) {
        AppMessage(nullptr, "Notched laminate analysis: load type %d is not a stress or strain ratio.", spec.loadType);
        return false;
    }
    return true;
}

// The normalized in-plane compliance of the laminate at angle 0 into a (a11,
// a12, a16, a22, a26, a66) and the whole 3 x 3 matrix into S. False when the
// laminate has no in-plane stiffness.
bool ReadNotchCompliance(Handle laminate, double a[6], double S[9])
{
    SetCurrentItem(laminate);
    Handle result = LamGetResultAtAngle(0.0);
    if (result == nullptr)
        return false;
    const auto* m = static_cast<const double*>(GetItemVarAddressToRead(VRL_NCA0, result));
    if (m == nullptr)
        return false;
    for (int k = 0; k < 9; ++k) {
        if (!Defined(m[k]))
            return false;
        S[k] = m[k];
    }
    const int places[6] = {0, 1, 2, 4, 5, 8};
    for (int k = 0; k < 6; ++k)
        a[k] = m[places[k]];
    return true;
}

// Each component of v below 1e-5 times the largest magnitude of reference
// becomes 0.
void CutSmall(std::array<double, 3>& v, const std::array<double, 3>& reference)
{
    double largest = 0.0;
    for (double r : reference)
        largest = std::fmax(largest, std::fabs(r));
    for (double& c : v)
        if (std::fabs(c) < 1e-5 * largest)
            c = 0.0;
}

// The point of the specification on the laminate: computes and stores its
// IT_NTCRES item. Returns without an item, after a message, when an input is
// missing.
void RunNotchedPoint(Handle options, Handle laminate)
{
    NotchSpecification spec;
    if (!ReadNotchSpecification(options, spec))
        return;
    const double h = GetItemDoubleVar(VRL_h, laminate);
    if (!Defined(h) || h <= 0.0) {
        AppMessage(nullptr, "Notched laminate analysis: the laminate has no thickness.");
        return;
    }
    if (spec.loadType > 0) {
        NotchRun.loadVectors[0][0] = GetItemDoubleVar(VRG_ntc_load_x, options);
        NotchRun.loadVectors[0][1] = GetItemDoubleVar(VRG_ntc_load_y, options);
        NotchRun.loadVectors[0][2] = GetItemDoubleVar(VRG_ntc_load_xy, options);
        if (spec.loadType == 3 || spec.loadType == 4)
            for (double value : NotchRun.loadVectors[0])
                if (!Defined(value)) {
                    AppMessage(nullptr, "Notched laminate analysis: the load ratios are missing.");
                    return;
                }
        if (CreateNotchVirtualLoading(spec.loadType, h) == nullptr)
            return;
    } else if (GetCurrentItem(IT_LOADING) == nullptr) {
        AppMessage(nullptr, "Notched laminate analysis: no loading selected.");
        return;
    }

    const double theta = LaminateAnalysisAngle();
    SetCurrentItem(laminate);
    DeleteChildItems(laminate, IT_LAMLRSP);
    LamCalc2DStiff(theta);
    NotchPointInput input;
    double S[9];
    if (!ReadNotchCompliance(laminate, input.a, S)) {
        AppMessage(nullptr, "Notched laminate analysis: the laminate has no in-plane stiffness.");
        return;
    }
    SetCurrentItem(laminate);
    if (!ComputeNotchFarField(theta)) {
        AppMessage(nullptr, "Notched laminate analysis: the laminate has no response to the loading.");
        return;
    }
    input.A = spec.A;
    input.B = spec.B;
    input.phi = spec.phiDegrees * DEG_TO_RAD;
    input.n = spec.n;
    for (int c = 0; c < 3; ++c)
        input.farField[c] = NotchRun.loadVectors[1][c];
    double stress[3];
    NotchPointGeometry geometry;
    if (!NotchPointStresses(input, stress, &geometry)) {
        AppMessage(nullptr, "Notched laminate analysis: the laminate's compliance has no plate solution.");
        return;
    }
    for (int c = 0; c < 3; ++c)
        NotchRun.loadVectors[2][c] = stress[c];

    // Stresses per unit ratio for a stress ratio, running loads and strains.
    const double f = spec.loadType == 3 ? 1e-6 : 1.0;
    std::array<double, 3> farField, sigma, N, eps, epsFar;
    for (int c = 0; c < 3; ++c) {
        farField[c] = f * NotchRun.loadVectors[1][c];
        sigma[c] = f * stress[c];
        N[c] = h * sigma[c];
    }
    MatVec3Sorted(S, sigma.data(), eps.data());
    MatVec3Sorted(S, farField.data(), epsFar.data());
    std::array<double, 3> sigmaNd = TransformInPlaneVector(sigma, 0, geometry.delta);
    std::array<double, 3> NNd = TransformInPlaneVector(N, 0, geometry.delta);
    std::array<double, 3> epsNd = TransformInPlaneVector(eps, 3, geometry.delta);
    CutSmall(sigma, farField);
    CutSmall(eps, epsFar);
    CutSmall(N, farField);
    CutSmall(sigmaNd, farField);
    CutSmall(epsNd, epsFar);
    CutSmall(NNd, farField);

    SetCurrentItem(CurrentCase);
    Handle item = CreateStoreItem(IT_NTCRES);
    if (item == nullptr)
        return;
    SetItemDoubleVar(spec.n, VRLN_n, item);
    SetItemDoubleVar(spec.phiDegrees, VRLN_phi, item);
    SetItemDoubleVar(geometry.delta * RAD_TO_DEG, VRLN_delta, item);
    const std::pair<const std::array<double, 3>*, std::array<int, 3>> blocks[] = {
        {&sigma, {VRLN_sig_x, VRLN_sig_y, VRLN_tau_xy}},
        {&sigmaNd, {VRLN_sig_n, VRLN_sig_delta, VRLN_tau_ndelta}},
        {&N, {VRLN_N_x, VRLN_N_y, VRLN_N_xy}},
        {&NNd, {VRLN_N_n, VRLN_N_delta, VRLN_N_ndelta}},
        {&eps, {VRLN_eps_x, VRLN_eps_y, VRLN_gam_xy}},
        {&epsNd, {VRLN_eps_n, VRLN_eps_delta, VRLN_gam_ndelta}},
    };
    for (const auto& [values, vars] : blocks)
        for (int c = 0; c < 3; ++c)
            SetItemDoubleVar((*values)[c], vars[c], item);
}

} // namespace

void AnalyseNotchedLaminate()
{
    if (NotchRun.running) {
        std::fputs("Notched laminate analysis: a run is already in progress; the nested run is refused.\n", stderr);
        return;
    }
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (options == nullptr || laminate == nullptr) {
        AppMessage(nullptr, "Notched laminate analysis: no laminate selected.");
        return;
    }
    NotchRun.running = true;
    Handle userLoading = GetCurrentItem(IT_LOADING);
    RunNotchedPoint(options, laminate);
    SetCurrentItem(laminate);
    DeleteNotchVirtualLoadings();
    if (userLoading != nullptr)
        SetCurrentItem(userLoading);
    NotchRun.running = false;
}
