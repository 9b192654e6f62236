// The response of a stiffener section of a finite-element beam element: the
// axial, transverse and shear strains at six points of the profile, the
// forces in cap and web, and the web shear stress; and the wall analysis
// that adds each point's first-ply failure, the local buckling of web and cap
// flange and the governing reserve factor.
#include "beam/beam_internal.h"

#include "failure/failure.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// The points in order: foot mid-plane, lower web end, upper web end, the two sides of the cap, and
// the web at the centroid. The columns of S and the rows of E share this numbering.
constexpr int POINTS = 6;

// Per point: row 0 height over the centroid, 1 transverse ratio A12/A22,
// 2 shear-flow coefficient, 3 side sign, 5 curvature factor; and the strains
// (eps_x, eps_y, gamma_xy, kappa_x) of each point.
struct StiffenerResponse {
    double S[6][POINTS] = {};
    double E[POINTS][4] = {};
};

// Gives 0 when either value is undefined or the divisor is 0, so a missing wall yields no strain
// instead of infinity or NaN.
double Ratio(double a, double b)
{
    return b != 0.0 && b != DBL_MAX && a != DBL_MAX ? a / b : 0.0;
}

// The A12, A22, A66 of a laminate result (0 without one).
struct MembraneTerms {
    double A12 = 0.0, A22 = 0.0, A66 = 0.0;
};

MembraneTerms MembraneOf(Handle result)
{
    MembraneTerms m;
    if (result == nullptr)
        return m;
    m.A12 = GetItemDoubleVar(VRL_SA_12, result);
    m.A22 = GetItemDoubleVar(VRL_SA_22, result);
    m.A66 = GetItemDoubleVar(VRL_SA_66, result);
    return m;
}

bool IsStiffener(const SectionWork& work)
{
    return work.kind >= CS_STIFF_T && work.kind <= CS_STIFF_Z && work.section != nullptr;
}

// Needs the slots that the stiffener handler filled. Reads strains[0], strains[3], forces[0] and
// forces[6], so the arrays must be at least 4 and 7 long, and it writes result slots 1 to 4 and 6
// to 14.
StiffenerResponse Respond(const SectionWork& work, const double* strains, const double* forces, double* result)
{
    const auto& s = work.slots;
    double wc = s[1], bw = s[2], h1 = s[3], h3 = s[4], h2 = s[5];
    double E3 = s[7], E2 = s[8], zc = s[25], EA = s[27], EI = s[28];
    MembraneTerms foot = MembraneOf(work.results[0]), web = MembraneOf(work.results[1]),
                  cap = MembraneOf(work.results[2]);
    StiffenerResponse r;
    // Height of the cap's mid-plane above the centroid. With bw = 30, h1 = 2, h3 = 2 and zc = 9 it
    // is 24, and the web ends at zt = 23.
    double zcap = bw - zc + h1 + h3 / 2.0;
    double zt = bw + h1 - zc;
    result[13] = h1 / 2.0 - zc;
    result[14] = zcap;
    // These four are first moments of stiffness, summed from the cap downward and taken as
    // negative: the cap alone, cap plus whole web, one cap overhang of (wc - h2) / 2, and cap plus
    // the web above the centroid. Slot 9 adds slot 10, so slot 10 comes first.
    result[10] = -E3 * wc * zcap;
    result[9] = E2 / 2.0 * ((zc - h1) * (zc - h1) - zt * zt) + result[10];
    result[11] = E3 / 2.0 * zcap * (h2 - wc);
    result[12] = -E2 / 2.0 * zt * zt - E3 * wc * zcap;
    const double heights[POINTS] = {result[13], h1 - zc, zt, zcap, zcap, 0.0};
    const double ratios[POINTS] = {Ratio(foot.A12, foot.A22), Ratio(web.A12, web.A22), Ratio(web.A12, web.A22),
                                   Ratio(cap.A12, cap.A22),   Ratio(cap.A12, cap.A22), Ratio(web.A12, web.A22)};
    // The shear flow runs in opposite directions in the two cap halves, hence the changed sign at
    // point 4.
    const double flows[POINTS] = {0.0,
                                  Ratio(result[9], web.A66),
                                  Ratio(result[10], web.A66),
                                  Ratio(result[11], cap.A66),
                                  -Ratio(result[11], cap.A66),
                                  Ratio(result[12], web.A66)};
    const double sides[POINTS] = {1, 0, 0, -1, -1, 0};
    for (int j = 0; j < POINTS; ++j) {
        r.S[0][j] = heights[j];
        r.S[1][j] = ratios[j];
        r.S[2][j] = flows[j];
        r.S[3][j] = sides[j];
    }
    int kind = work.kind;
    double webFlow = E2 / 2.0 * ((zc - h1) * (zc - h1) - zt * zt);
    // Here the cap reaches to one side of the web only, so its moment uses h2 / 2 - wc instead of
    // the symmetric form and point 4 does not exist. A T also enters this branch and is corrected
    // by the next one.
    if (kind != CS_STIFF_I) {
        double X = zcap * E3 * (h2 / 2.0 - wc);
        r.S[2][1] = Ratio(webFlow + X, web.A66);
        r.S[2][2] = Ratio(X, web.A66);
        for (auto& row : r.S)
            row[4] = 0.0;
    }
    // Without a cap the upper web end is free and carries no shear flow, and the web alone
    // supplies the flow at the lower end and at the centroid. Point 3 is dropped too.
    if (kind == CS_STIFF_T) {
        r.S[2][2] = 0.0;
        r.S[2][1] = Ratio(webFlow, web.A66);
        r.S[2][5] = Ratio(-E2 / 2.0 * zt * zt, web.A66);
        for (auto& row : r.S)
            row[3] = 0.0;
    }
    double eps0 = strains[0], kappa = strains[3], N = forces[0], Q = forces[6];
    double c = EI != 0.0 ? Q / EI : 0.0;
    double largest = -RF_CRIT, smallest = RF_CRIT;
    for (int j = 0; j < POINTS; ++j) {
        // Plane sections: axial strain plus curvature times height. Dropped points have height 0
        // and give just eps0, as the centroid point does, so they do not widen the range of
        // largest and smallest.
        double ex = eps0 + kappa * r.S[0][j];
        r.E[j][0] = ex;
        // The transverse strain that leaves the wall free of transverse force, which is why the
        // ratio is A12 / A22.
        r.E[j][1] = -ex * r.S[1][j];
        r.E[j][2] = r.S[2][j] * c;
        r.E[j][3] = kappa * r.S[5][j];
        largest = std::max(largest, ex);
        smallest = std::min(smallest, ex);
    }
    result[1] = Q;
    // The axial force is shared by stiffness: a cap with a quarter of EA carries a quarter of N.
    result[2] = EA != 0.0 ? E3 * wc * N / EA : 0.0;
    result[3] = EA != 0.0 ? bw * E2 * N / EA : 0.0;
    // The web ends are bw apart, so the strain difference over bw is the size of the curvature;
    // times bw * E2 it gives the bending load that LocalBuckling uses.
    result[4] = bw != 0.0 ? bw * E2 * std::fabs((r.E[1][0] - r.E[2][0]) / bw) : 0.0;
    result[8] = h2 * bw != 0.0 ? 1.2 * Q / (h2 * bw) : 0.0;
    result[6] = largest;
    result[7] = smallest;
    return r;
}

// The points analysed per kind (row 0 for kind 6, 1 for 7, 2 for 8, 3 for 9,
// 4 for any other).
constexpr int ForceComponents[5][7] = {
    {0, 1, 2, 5, -1}, {0, 1, 2, 3, 4, 5, -1}, {0, 1, 2, 3, 5, -1}, {0, 1, 2, 3, 5, -1}, {0, 1, 2, 3, 5, -1}};

// The wall (0 foot, 1 web, 2 cap), result slot, mode text and layers text of
// a point.
struct PointTarget {
    int wall, slot, modeText, layersText;
};

// Points 1, 2 and 5 all lie in the web and compete for slot 17, while points 3 and 4 compete for
// slot 18.
PointTarget TargetOf(int p)
{
    if (p == 0)
        return {0, 16, 6, 3};
    if (p == 3 || p == 4)
        return {2, 18, 8, 5};
    return {1, 17, 7, 4};
}

// The governing-result rows: slot, text, layers text (-1 none).
struct GoverningRow {
    int slot, text, layersText;
};
// The first row also supplies the starting value of the search for the governing mode. The
// buckling rows name no layers, because they concern the wall as a whole.
constexpr GoverningRow GoverningRows[] = {{16, TXI_FMODE_FFLNGT, 3},
                                          {18, TXI_FMODE_FFLNGB, 5},
                                          {17, TXI_FMODE_MS_WB, 4},
                                          {20, TXI_FMODE_MS_WB, -1},
                                          {19, TXI_FMODE_BFT, -1}};

// Applies the strains of one point to its wall's laminate through a temporary loading and keeps
// the reserve factor if it is worse than the one stored. A wall without a laminate is skipped and
// leaves its slot alone.
void AnalysePoint(const SectionWork& work, const StiffenerResponse& r, int p, double* result, std::string* texts)
{
    PointTarget target = TargetOf(p);
    Handle laminate = work.laminates[target.wall == 0 ? 0 : target.wall == 1 ? 1 : 2];
    if (laminate == nullptr)
        return;
    Handle part = nullptr;
    TemporaryItem loading(CreateVirtualLoading("CS_LDVIRT", 4, &part));
    if (loading.Get() == nullptr || part == nullptr)
        return;
    const int vars[4] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1};
    for (int i = 0; i < 4; ++i)
        SetItemDoubleVar(r.E[p][i], vars[i], part);
    // The failure evaluation works on the current laminate, so it is selected after the loading
    // has been created and filled.
    SetCurrentItem(laminate);
    Handle failure = EvaluateCurrentLaminateFailure();
    double rf = failure != nullptr ? GetItemDoubleVar(VRL_RF, failure) : DBL_MAX;
    // Slots 16 to 18 are not reset here or by the callers below, so the values that the result
    // array came with take part in the comparison.
    if (IsMoreCriticalRF(rf, result[target.slot])) {
        result[target.slot] = rf;
        texts[target.modeText] = TextOrDash(GetItemStringVar(VRL_FailureMode, failure));
        texts[target.layersText] = TextOrDash(GetItemStringVar(VRL_CritLayers, failure));
    }
    // The results belong to the temporary loading. They are deleted once the reserve factor and
    // the texts have been copied, so the next point starts from a fresh evaluation.
    SetCurrentItem(laminate);
    LamDeleteResults();
}

// The order D11, D12, D16, D22, D26, D66 is the one WebBucklingLoads expects.
void BendingOf(Handle result, double D[6])
{
    const int vars[6] = {VRL_SD_11, VRL_SD_12, VRL_SD_16, VRL_SD_22, VRL_SD_26, VRL_SD_66};
    for (int i = 0; i < 6; ++i)
        D[i] = GetItemDoubleVar(vars[i], result);
}

// 1/s of the interaction sum over (load, critical value, exponent) terms;
// a critical value of 0 or beyond RF_CRIT drops its term.
double Interaction(double SF, double axial, double N, double bending, double M, double shear, double S)
{
    auto usable = [](double critical) { return critical != 0.0 && critical <= RF_CRIT; };
    double s = 0.0;
    // N is negative for compression. A tensile load is cut to 0, so it neither adds to the sum nor
    // relieves the other terms.
    if (usable(N))
        s += std::min(0.0, SF * axial) / N;
    if (usable(M))
        s += (SF * bending / M) * (SF * bending / M);
    if (usable(S))
        s += (SF * shear / S) * (SF * shear / S);
    // Without any load or usable critical value there is no buckling factor, which is reported as
    // undefined.
    return s > 0.0 ? 1.0 / s : DBL_MAX;
}

void LocalBuckling(const SectionWork& work, double* result)
{
    const auto& s = work.slots;
    double Nw = 0.0, Mw = 0.0, Sw = 0.0, Nc = 0.0, Mc = 0.0, Sc = 0.0;
    if (work.results[1] != nullptr) {
        double D[6];
        BendingOf(work.results[1], D);
        // The web of a T is taken as a wider strip: a height of 30 enters as 34.26.
        double L = s[2] * (work.kind == CS_STIFF_T ? 1.142 : 1.0);
        PlateStripBuckling web = WebBucklingLoads(D, L);
        Nw = web.compression, Mw = web.bending, Sw = web.shear;
    }
    if (work.kind == CS_STIFF_T) {
        // There is no cap flange to buckle. DBL_MAX makes Interaction drop all three terms, so
        // slot 19 becomes undefined.
        Nc = Mc = Sc = DBL_MAX;
    } else if (work.results[2] != nullptr) {
        double D[6];
        BendingOf(work.results[2], D);
        double D22 = D[3], D26 = D[4], D66 = D[5];
        double w = work.kind == CS_STIFF_I ? s[1] / 2.0 : s[1];
        if (D22 != 0.0 && w != 0.0) {
            // Negative like the web's compression load, as Interaction divides a negative axial
            // load by it. With D26 = 0 it reduces to -12 D66 / w^2, so halving the width makes it
            // four times as large.
            Nc = -12.0 * (D66 * D22 - D26 * D26) / (D22 * w * w);
            Mc = 4.0 * Nc;
            Sc = 12.0 * (std::sqrt(D66 * D22) - D26) / (w * w);
        }
    }
    double SF = GetOptionDouble(VRG_SF_l, 1.0);
    if (SF == DBL_MAX)
        SF = 1.0;
    // The loads in result slots 1 to 4 come from Respond, which must have run on the same array.
    result[20] = Interaction(SF, result[3], Nw, result[4], Mw, result[1], Sw);
    result[19] = Interaction(SF, result[2], Nc, result[4], Mc, result[1], Sc);
}

// The angles (radians) where f - g changes sign (or comes closest to 0) in
// successive scans from 0 to 75 degrees in half-degree steps; at most six.
template <typename F, typename G> std::vector<double> SearchAngles(F f, G g)
{
    constexpr double End = 1.3089969389957472, Step = 0.008726646259971648;
    std::vector<double> angles;
    double start = 0.0;
    while (angles.size() < 6 && start < End) {
        double found = DBL_MAX, closest = DBL_MAX, previous = 0.0;
        bool havePrevious = false;
        for (double theta = start; theta <= End + 1e-12; theta += Step) {
            double fv = f(theta), gv = g(theta);
            // Undefined points are skipped and do not reset the previous difference, so a sign
            // change across such a gap is still seen.
            if (fv == DBL_MAX || gv == DBL_MAX)
                continue;
            double d = fv - gv;
            if (havePrevious && (d >= 0.0) != (previous >= 0.0)) {
                found = theta;
                break;
            }
            if (std::fabs(d) < closest) {
                closest = std::fabs(d);
                found = theta;
            }
            previous = d;
            havePrevious = true;
        }
        if (found == DBL_MAX)
            break;
        angles.push_back(found);
        // The next scan starts one step further on, so the same crossing is not reported twice.
        start = found + Step;
    }
    return angles;
}

} // namespace

// Critical compression, bending and shear loads of a long strip of width L, which must not be 0.
// Each search keeps the smallest magnitude over its candidates; a load that no candidate yields
// stays DBL_MAX, and Interaction then ignores it.
PlateStripBuckling WebBucklingLoads(const double D[6], double L)
{
    const double D11 = D[0], D12 = D[1], D16 = D[2], D22 = D[3], D26 = D[4], D66 = D[5];
    const double lambda = (Pi / L) * (Pi / L);
    // F1 and F2 both stand for (L / l)^4, with l the half-wave length and theta the slope of the
    // wave's nodal lines. A candidate angle is one where the two agree.
    auto F1 = [&](double theta) {
        double t = std::tan(theta);
        double den = D22 * t * t * t + D12 * t - 3.0 * t * t * D26 - D16 + 2.0 * t * D66;
        if (den == 0.0)
            return DBL_MAX;
        double v = (D22 * t - D26) * (-3.0) / den;
        return v * v;
    };
    auto F2 = [&](double theta) {
        double t = std::tan(theta);
        double den =
            D22 * t * t * t * t + D11 + 2.0 * t * t * D12 - 4.0 * t * t * t * D26 - 4.0 * t * D16 + 4.0 * t * t * D66;
        return den == 0.0 ? DBL_MAX : D22 / den;
    };
    // The reciprocal of F2 goes under a square root, so values that are not positive are
    // undefined.
    auto F3 = [&](double theta) {
        double t = std::tan(theta), f2 = F2(theta);
        if (f2 == DBL_MAX || f2 <= 0.0)
            return DBL_MAX;
        return D22 / f2 + 2.0 * (2.0 * D66 + D12 - 3.0 * t * t * D22) * std::sqrt(1.0 / f2);
    };
    auto F4 = [&](double theta) {
        double t = std::tan(theta);
        return 4.0 * t * t * D66 + 3.0 * t * t * t * t * D22 - D11 - 8.0 * t * t * t * D26;
    };
    PlateStripBuckling b{DBL_MAX, DBL_MAX, DBL_MAX};

    for (double theta : SearchAngles(F1, F2)) {
        double t = std::tan(theta), r = F1(theta);
        if (!(r > 0.0) || r == DBL_MAX)
            continue;
        // Turns the ratio back into a length: r = 16 gives l = L / 2.
        double l = L / std::pow(r, 0.25);
        double N =
            -((Pi / l) * (Pi / l) * (D11 + 2 * t * t * D12 + t * t * t * t * D22 - 4 * t * D16 + 4 * t * t * D66) +
              (l / L) * (l / L) * D22 * lambda + 2.0 * (D12 + 3 * t * t * D22 - 6 * t * D26 + 2 * D66) * lambda);
        // The load is negative, so magnitudes are compared; the first finite value replaces
        // DBL_MAX.
        if (std::isfinite(N) && (b.compression == DBL_MAX || std::fabs(N) < std::fabs(b.compression)))
            b.compression = N;
    }

    // Bending: trial half-wave lengths a up to 4 L D11/(D22 - D12), capped.
    constexpr long MaxTrials = 100000;
    double bound = D22 - D12 > 0.0 ? 4.0 * L * D11 / (D22 - D12) : -1.0;
    double step = 0.01 * L;
    // The number of trials is 400 D11 / (D22 - D12), so the limit of 100000 is reached when D11 is
    // 250 times the difference. Beyond that, or when D22 does not exceed D12, no trial runs and
    // the bending load stays undefined.
    if (bound > step && bound / step <= MaxTrials) {
        for (double a = step; a < bound; a += step) {
            double mu = Pi / a, rho = (a / L) * (a / L);
            // K1 to K3 belong to one, two and three half-waves across the width. The D12 and D66
            // terms grow with the square of that number and the D22 term with its fourth power:
            // 0.5, 8 and 40.5.
            double K1 = 0.5 * D11 * mu * mu + D12 * lambda + 0.5 * D22 * lambda * rho + 2.0 * D66 * lambda;
            double K2 = 0.5 * D11 * mu * mu + 4.0 * D12 * lambda + 8.0 * D22 * lambda * rho + 8.0 * D66 * lambda;
            double K3 = 0.5 * D11 * mu * mu + 9.0 * D12 * lambda + 40.5 * D22 * lambda * rho + 18.0 * D66 * lambda;
            double value = std::sqrt(K1 * K2 * K3 / (0.008111393 * K3 + 0.009461129 * K1));
            // With this argument order std::min keeps the old value when the new one is NaN.
            b.bending = std::min(b.bending, value);
        }
    }

    for (double theta : SearchAngles(F3, F4)) {
        double t = std::tan(theta), r = F2(theta);
        // The terms below divide by the tangent, so an angle of 0 cannot be used.
        if (t == 0.0 || !(r > 0.0) || r == DBL_MAX)
            continue;
        double l = L / std::pow(r, 0.25);
        double value = std::fabs(
            (Pi / l) * (Pi / l) *
                (2 * t * D66 + 0.5 * D22 * t * t * t + D11 / (2 * t) + D12 * t - 2 * t * t * D26 - 2 * D16) +
            D22 / (2 * t) * lambda * (l / L) * (l / L) + (3 * t * D22 + D12 / t - 6 * D26 + 2 * D66 / t) * lambda);
        if (std::isfinite(value))
            b.shear = std::min(b.shear, value);
    }
    return b;
}

// Fills only the strains and forces part of the result, up to slot 14. Returns 0 and leaves the
// result untouched for a section that is not a stiffener or for a null pointer.
int EvalSectionResponse(const SectionWork& work, const double* strains, const double* forces, double* result)
{
    if (!IsStiffener(work) || strains == nullptr || forces == nullptr || result == nullptr)
        return 0;
    Respond(work, strains, forces, result);
    return 1;
}

// Extends the response by reserve factors in slots 15 to 20, so the result array needs at least 21
// entries and texts at least STIFFENER_TEXTS.
int AnalyseSectionWallLaminates(const SectionWork& work, const double* strains, const double* forces, double* result,
                                std::string* texts)
{
    if (!IsStiffener(work) || strains == nullptr || forces == nullptr || result == nullptr || texts == nullptr)
        return 0;
    for (int i = 0; i < STIFFENER_TEXTS; ++i)
        texts[i].clear();
    StiffenerResponse r = Respond(work, strains, forces, result);
    CurrentLaminateGuard guard;
    // AnalysePoint creates loadings of its own, so the caller's current loading is remembered here
    // and selected again at the end.
    Handle previousLoading = GetCurrentItem(IT_LOADING);
    if (GetCurrentItem(IT_LAMINATE) != nullptr)
        LamDeleteResults();
    const int* points = ForceComponents[std::min(work.kind - CS_STIFF_T, 4)];
    SetOptionDouble(VRG_LamAngle, 0.0);
    for (const int* p = points; *p >= 0; ++p)
        AnalysePoint(work, r, *p, result, texts);
    // Has to precede the search below, which compares the buckling factors in slots 19 and 20 with
    // the wall failures.
    LocalBuckling(work, result);
    const GoverningRow* best = &GoverningRows[0];
    double bestValue = result[16];
    for (const GoverningRow& row : GoverningRows)
        if (IsMoreCriticalRF(result[row.slot], bestValue)) {
            best = &row;
            bestValue = result[row.slot];
        }
    result[15] = bestValue;
    texts[2] = GetTxiText(best->text);
    // Copies the layers text that AnalysePoint stored for the governing wall; a buckling mode gets
    // a dash.
    texts[1] = best->layersText >= 0 ? texts[best->layersText] : std::string("-");
    if (previousLoading != nullptr)
        SetCurrentItem(previousLoading);
    return 1;
}
