// The layer drop-off kernel: the neighbourhood of a place where plies end,
// modelled along the direction across the drop as beam laminates coupled by
// resin layers (shear and peel springs) and, for a sandwich face, resting on
// the core as an elastic foundation. Surface drop-offs (cases 2, 21) and
// embedded drop-offs (cases 22, 23), their station grids, transfer matrices,
// multiple-shooting solution and result curves.
#include "joint/kernel_internal.h"

#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

int DropOffKernelResult::AdhPointCount(int a) const
{
    return a == 3 ? jk::GetSlotInt(d_[90013]) : jk::GetSlotInt(d_[90012], a - 1);
}

void DropOffKernelResult::SetAdhPointCount(int a, int count)
{
    if (a == 3)
        jk::SetSlotInt(d_[90013], count);
    else
        jk::SetSlotInt(d_[90012], count, a - 1);
}

int DropOffKernelResult::PointCount(int s) const
{
    return jk::GetSlotInt(d_[static_cast<size_t>(PointCountSlot(s))]);
}

void DropOffKernelResult::SetPointCount(int s, int count)
{
    jk::SetSlotInt(d_[static_cast<size_t>(PointCountSlot(s))], count);
}

int DropOffKernelResult::CoreWindowCount() const
{
    return jk::GetSlotInt(d_[kCoreWindowCount]);
}

void DropOffKernelResult::SetCoreWindowCount(int count)
{
    jk::SetSlotInt(d_[kCoreWindowCount], count);
}

namespace jk {

namespace {

constexpr double kLengthScale = 1000.0;
constexpr double kTwoPi = 6.2831853;

bool ValidLoad(double v)
{
    return std::fabs(v) > 1e-7 && v < 1e300;
}

struct DropOffModel {
    int kase = 2;
    int segmentCount = 2;
    int laminateCount = 2;
    int interlayerCount = 1;
    int stations[4] = {};
    double segmentLength[4] = {};
    int currentSegment = 1;
    int currentStation = 0;
    int loadCaseCount = 0;
    double theta = 0.0;
    std::vector<StructureRecord> laminates;
    std::vector<AdhesiveRecord> interlayers;
    std::vector<EndConditionRecord> ends;
    Mat modulus; // interlayer rows x 10001 stations

    bool surface() const { return kase == 2 || kase == 21; }
    bool hasCore() const { return kase == 21 || kase == 23; }
    double t(int laminate) const { return laminates[static_cast<size_t>(laminate)][18]; }
    double ta(int interlayer) const { return interlayers[static_cast<size_t>(interlayer)][0]; }
};

// Foundation constants of the core for the current segment.
void CoreFoundationStiffness(const DropOffModel& m, double& kShear, double& kNormal)
{
    kShear = kNormal = 0.0;
    if (!m.hasCore())
        return;
    const AdhesiveRecord& core = m.interlayers[m.kase == 21 ? 1 : 3];
    double h;
    if (m.kase == 21)
        h = m.t(0);
    else if (m.currentSegment == 1)
        h = m.t(1) + m.t(0) + m.t(2) + m.ta(0) + m.ta(1);
    else
        h = m.t(2) + m.t(1) + m.ta(1);
    double E = core[2] / (1.0 - core[3] * core[3]);
    double nu = core[3] / (1.0 - core[3]);
    kShear = E / (3.0 * h * (1.0 + nu));
    kNormal = E / ((1.0 - nu * nu) * core[0]);
}

struct Interlayer {
    int record, lower, upper, row; // lower and upper are blocks (1-based)
};

// Coefficient matrix of the drop-off system for the active case code (the
// case, or 221/222/231/232 for the two laminates of the transition).
void DropOffCoefficients(const DropOffModel& m, int active, Mat& A)
{
    A.clear();
    std::vector<int> blocks;
    std::vector<Interlayer> inter;
    int coreBlock = 0;
    const bool core = m.hasCore();
    if (active == 2 || active == 21) {
        if (m.currentSegment == 1) {
            blocks = {0};
        } else {
            blocks = {0, 1};
            inter = {{0, 1, 2, 1}};
        }
        coreBlock = core ? 1 : 0;
    } else if (active == 221 || active == 231) {
        blocks = {1};
    } else if (active == 222 || active == 232) {
        blocks = {2};
        coreBlock = active == 232 ? 1 : 0;
    } else if (m.currentSegment == 1) {
        blocks = {0, 1, 2};
        inter = {{0, 1, 2, 1}, {1, 3, 1, 2}};
        coreBlock = core ? 3 : 0;
    } else {
        blocks = {1, 2};
        inter = {{2, 2, 1, 3}};
        coreBlock = core ? 2 : 0;
    }
    auto base = [](int block) { return 6 * (block - 1); };
    for (size_t b = 0; b < blocks.size(); b++) {
        double c[5];
        BeamCompliance(m.laminates[static_cast<size_t>(blocks[b])], c);
        int o = base(static_cast<int>(b) + 1);
        A[o + 1][o + 4] += c[1];
        A[o + 1][o + 5] += c[2];
        A[o + 2][o + 3] += -1.0;
        A[o + 3][o + 4] += c[3];
        A[o + 3][o + 5] += c[4];
        A[o + 5][o + 6] += 1.0;
    }
    for (const Interlayer& il : inter) {
        const AdhesiveRecord& rec = m.interlayers[static_cast<size_t>(il.record)];
        double E = m.modulus[il.row][m.currentStation];
        double G = E / (2.0 * (rec[3] + 1.0));
        double ta = rec[0];
        int p = base(il.lower), q = base(il.upper);
        double tp = m.t(blocks[static_cast<size_t>(il.lower - 1)]);
        double tq = m.t(blocks[static_cast<size_t>(il.upper - 1)]);
        const double tau[5] = {0, G / ta, G / ta * tp / 2.0, -G / ta, G / ta * tq / 2.0};
        const int cols[5] = {0, p + 1, p + 3, q + 1, q + 3};
        for (int k = 1; k <= 4; k++) {
            A[p + 4][cols[k]] += tau[k];
            A[q + 4][cols[k]] -= tau[k];
            A[p + 5][cols[k]] += (tp + ta) / 2.0 * tau[k];
            A[q + 5][cols[k]] += (tq + ta) / 2.0 * tau[k];
        }
        A[p + 6][p + 2] += E / ta;
        A[p + 6][q + 2] -= E / ta;
        A[q + 6][p + 2] -= E / ta;
        A[q + 6][q + 2] += E / ta;
    }
    if (coreBlock != 0) {
        double kShear, kNormal;
        CoreFoundationStiffness(m, kShear, kNormal);
        int o = base(coreBlock);
        double t = m.t(blocks[static_cast<size_t>(coreBlock - 1)]);
        A[o + 4][o + 3] += -0.5 * kShear * t;
        A[o + 5][o + 3] += 0.25 * kShear * t * t;
        A[o + 6][o + 2] += kNormal;
    }
}

// Station coordinates x_0..x_n of segment k.
std::vector<double> DropOffGrid(const DropOffModel& m, int k)
{
    int n = m.stations[k];
    double L = m.segmentLength[k];
    std::vector<double> x;
    if (m.surface() && k == 1) {
        x.assign(static_cast<size_t>(n) + 1, 0.0);
        x[0] = -L;
        for (int j = 1; j <= n; j++)
            x[static_cast<size_t>(j)] = x[static_cast<size_t>(j - 1)] + L / n;
        return x;
    }
    x = OverlapCoordinates(m.surface() ? 2 : 1, n, L);
    double start = m.surface() ? 0.0 : (k == 1 ? 0.0 : (k == 2 ? m.segmentLength[1] : m.segmentLength[1] + m.segmentLength[2]));
    for (double& v : x)
        v += start;
    return x;
}

bool GradedStation(int j, int n)
{
    return j == 1 || j == 5 || j == 7 || j == n - 5 || j == n - 3;
}

// One integration of the active case over [x1, x2] into Y (n x n).
bool IntegrateDropOffInterval(KernelRun& run, DropOffModel& m, int active, int n, double x1, double x2, double hmin,
                              Mat& Y)
{
    OdeIntegrationControl ctl = IntervalControl(x1, x2, hmin);
    Mat P(n, 1);
    IntegrateOde(run, n, [&](Mat& A, double) { DropOffCoefficients(m, active, A); }, ctl, Y, P, false, nullptr);
    run.counters.transferMatrices++;
    return ctl.stepTooSmall == 0;
}

// Transfer records of the segments from `retry` on; returns 0 or the segment
// whose integration stopped on a too small step.
int IntegrateDropOffSegments(KernelRun& run, DropOffModel& m, int retry, std::vector<TransferArray>& transfers)
{
    const double hmin = m.surface() ? 2.9e-9 : 2.9e-8;
    Mat last;
    for (int k = 1; k <= m.segmentCount; k++) {
        const int nk = m.stations[k];
        const int d = m.surface() ? 6 * k : (k == 1 ? 18 : 12);
        std::vector<double> x = DropOffGrid(m, k);
        TransferArray& records = transfers[static_cast<size_t>(k)];
        for (int j = 1; j <= nk; j++) {
            m.currentSegment = k;
            m.currentStation = j;
            if (retry != 0 && retry != k)
                continue;
            retry = 0;
            double x1 = x[static_cast<size_t>(j - 1)], x2 = x[static_cast<size_t>(j)];
            bool transition = !m.surface() && k == 2;
            bool integrate = transition || (m.surface() && k == 1 ? j == 1 : GradedStation(j, nk));
            if (integrate) {
                last = Mat(d, d);
                if (transition) {
                    Mat Y(6, 6);
                    for (int part = 0; part < 2; part++) {
                        int active = m.kase * 10 + 1 + part;
                        if (!IntegrateDropOffInterval(run, m, active, 6, x1, x2, hmin, Y))
                            return k;
                        for (int r = 1; r <= 6; r++)
                            for (int c = 1; c <= 6; c++)
                                last[6 * part + r][6 * part + c] = Y[r][c];
                    }
                } else if (!IntegrateDropOffInterval(run, m, m.kase, d, x1, x2, hmin, last)) {
                    return k;
                }
            }
            IntervalTransferRecord& rec = records[static_cast<size_t>(j)];
            rec.Phi = last;
            rec.P = Vec(d);
            rec.x = x2;
        }
    }
    return 0;
}

// Embedded drop-off: assembles and solves the system for the load case of end
// record e and writes the solution records of laminates 0, 1 and 2.
void SolveEmbeddedLoadCase(const DropOffModel& m, const std::vector<TransferArray>& T, int e, StationArray& lam0,
                           StationArray& lam1, StationArray& lam2)
{
    const int n1 = m.stations[1], n2 = m.stations[2], n3 = m.stations[3];
    const double l1 = m.segmentLength[1];
    const int N = 18 * n1 + 12 * n2 + 12 * n3 + 39;
    auto colY = [&](int j) { return 9 + 18 * (j - 1); };
    auto colZ = [&](int j) { return 9 + 18 * n1 + 12 * j; };
    auto colV = [&](int j) { return 9 + 18 * n1 + 12 * (n2 + 1) + 12 * j; };
    const int colE = colV(n3 + 1);

    int leftFlags[19] = {};
    for (int r = 0; r < 3; r++)
        for (int j = 1; j <= 6; j++)
            leftFlags[6 * r + j] = m.ends[static_cast<size_t>(r)].flags[j];
    Mat SL(18, 18);
    LeftEndSelectionMatrix(18, leftFlags, SL);
    Mat SLinv = InverseMatrix(18, SL);
    Mat F(18, 18);
    MatMatProduct(18, 18, T[1][1].Phi, SLinv, F);
    Vec pL(18);
    {
        int j = 1;
        for (int r = 0; r < 3; r++)
            for (int i = 1; i <= 6; i++)
                if (m.ends[static_cast<size_t>(r)].flags[i] == 1)
                    pL[j++] = m.ends[static_cast<size_t>(r)].values[i];
    }
    Mat P(18, 18);
    DoubleOverlapEndPermutation(P, 6);
    Mat R2(12, 12), R3(12, 12);
    DropOffRotationMatrix(2, m.theta, R2);
    DropOffRotationMatrix(3, m.theta, R3);
    Mat J(9, 18);
    DropOffJunctionMatrix(J, m.laminates, m.interlayers);
    Mat SR(6, 6);
    RightEndSelectionMatrix(6, m.ends[static_cast<size_t>(e)].flags, SR);
    Vec pR(6);
    GatherPrescribedValues(e, pR, m.ends, 6);

    BandSystem sys(N, 26, 9);
    int row = 0;
    for (int k = 1; k <= 18; k++) {
        double rhs = -T[1][1].P[k];
        for (int j = 1; j <= 9; j++) {
            sys.add(row + k, j, F[k][9 + j]);
            rhs -= F[k][j] * pL[j];
        }
        sys.add(row + k, colY(1) + k, -1.0);
        sys.b[row + k] = rhs;
    }
    row += 18;
    for (int j = 2; j <= n1; j++, row += 18)
        AddTransfer(sys, row, 18, T[1][static_cast<size_t>(j)], colY(j - 1), colY(j));
    for (int r = 1; r <= 3; r++)
        for (int j = 1; j <= 18; j++)
            if (P[15 + r][j] != 0.0)
                sys.add(row + r, colY(n1) + j, P[15 + r][j]);
    row += 3;
    for (int k = 1; k <= 12; k++) {
        for (int j = 1; j <= 18; j++) {
            double c = 0.0;
            for (int q = 1; q <= 12; q++)
                c += R2[k][q] * P[3 + q][j];
            if (c != 0.0)
                sys.add(row + k, colY(n1) + j, c);
        }
        sys.add(row + k, colZ(0) + k, -1.0);
    }
    row += 12;
    for (int j = 1; j <= n2; j++, row += 12)
        AddTransfer(sys, row, 12, T[2][static_cast<size_t>(j)], colZ(j - 1), colZ(j));
    for (int k = 1; k <= 12; k++) {
        for (int j = 1; j <= 12; j++)
            if (R3[k][j] != 0.0)
                sys.add(row + k, colZ(n2) + j, R3[k][j]);
        sys.add(row + k, colV(0) + k, -1.0);
    }
    row += 12;
    for (int j = 1; j <= n3; j++, row += 12)
        AddTransfer(sys, row, 12, T[3][static_cast<size_t>(j)], colV(j - 1), colV(j));
    for (int r = 1; r <= 9; r++) {
        for (int c = 1; c <= 12; c++)
            if (J[r][c] != 0.0)
                sys.add(row + r, colV(n3) + c, J[r][c]);
        for (int c = 13; c <= 18; c++)
            if (J[r][c] != 0.0)
                sys.add(row + r, colE + c - 12, J[r][c]);
    }
    row += 9;
    for (int k = 1; k <= 3; k++) {
        for (int j = 1; j <= 6; j++)
            if (SR[3 + k][j] != 0.0)
                sys.add(row + k, colE + j, SR[3 + k][j]);
        sys.b[row + k] = pR[k];
    }
    Vec X = sys.solve();

    Vec known(18), Y0(18);
    for (int j = 1; j <= 9; j++) {
        known[j] = pL[j];
        known[9 + j] = X[j];
    }
    MatVecProduct(Y0, 18, SLinv, known);
    auto at = [&](int col) { return &X[col + 1]; };
    StationArray* arrays[3] = {&lam0, &lam1, &lam2};
    for (int j = 0; j <= n1; j++) {
        const double* state = j == 0 ? &Y0[1] : at(colY(j));
        double x = (j == 0 ? 0.0 : T[1][static_cast<size_t>(j)].x) - l1;
        for (int b = 0; b < 3; b++)
            WriteStation(*arrays[b], j + 1, state + 6 * b, 6, 6, x);
    }
    for (int j = 0; j <= n2; j++) {
        double x = (j == 0 ? l1 : T[2][static_cast<size_t>(j)].x) - l1;
        WriteStation(lam1, n1 + 2 + j, at(colZ(j)), 6, 6, x);
        WriteStation(lam2, n1 + 2 + j, at(colZ(j)) + 6, 6, 6, x);
    }
    for (int j = 0; j <= n3; j++) {
        double x = (j == 0 ? l1 + m.segmentLength[2] : T[3][static_cast<size_t>(j)].x) - l1;
        WriteStation(lam1, n1 + n2 + 3 + j, at(colV(j)), 6, 6, x);
        WriteStation(lam2, n1 + n2 + 3 + j, at(colV(j)) + 6, 6, 6, x);
    }
}

// Peel and shear stress of a resin layer at one station (Pa).
struct LayerStress {
    double sigma, tau;
};

void UpdateExtreme(DropOffKernelResult& r, int valueElement, int positionElement, double value, double x, bool first)
{
    if (first || std::fabs(value) > std::fabs(r.at(valueElement))) {
        r.at(valueElement) = value;
        r.at(positionElement) = x;
    }
}

void WriteLayer(DropOffKernelResult& r, int layer, int index, const LayerStress& s, double X, bool& first)
{
    r.at(DropOffKernelResult::AdhTau(layer, index)) = s.tau;
    r.at(DropOffKernelResult::AdhSigma(layer, index)) = s.sigma;
    UpdateExtreme(r, DropOffKernelResult::AdhSigmaMax(layer), DropOffKernelResult::AdhSigmaMaxX(layer), s.sigma, X,
                  first);
    UpdateExtreme(r, DropOffKernelResult::AdhTauMax(layer), DropOffKernelResult::AdhTauMaxX(layer), s.tau, X, first);
    first = false;
}

// Core stresses of one station into the curves and extremes.
struct CoreWindow {
    bool first = true;
    int count = 0;
};

void WriteCore(DropOffKernelResult& r, CoreWindow& w, int index, double sigma, double tau, double X)
{
    r.at(DropOffKernelResult::CoreSigma(index)) = sigma;
    r.at(DropOffKernelResult::CoreX(index)) = X;
    r.at(DropOffKernelResult::CoreTau(index)) = tau;
    w.count++;
    struct Extreme {
        int value, position;
        double v;
    };
    const Extreme pairs[2] = {{DropOffKernelResult::CoreSigmaMax(1), DropOffKernelResult::CoreSigmaMaxX(1), sigma},
                              {DropOffKernelResult::CoreTauMax(1), DropOffKernelResult::CoreTauMaxX(1), tau}};
    for (const Extreme& e : pairs) {
        if (w.first || e.v > r.at(e.value)) {
            r.at(e.value) = e.v;
            r.at(e.position) = X;
        }
        // The smallest sits one slot after the largest.
        if (e.v < r.at(e.value + 1)) {
            r.at(e.value + 1) = e.v;
            r.at(e.position + 1) = X;
        }
    }
    w.first = false;
}

double Modulus(const DropOffModel& m, int row, int station)
{
    return m.modulus[row][station];
}

void SurfaceResults(DropOffModel& m, const StationArray& lam0, const StationArray& lam1, DropOffKernelResult& r)
{
    const int n1 = m.stations[1], n2 = m.stations[2];
    const double l1 = m.segmentLength[1], l2 = m.segmentLength[2];
    const AdhesiveRecord& il = m.interlayers[0];
    const double t0 = m.t(0), t1 = m.t(1), ta = il[0];
    bool first = true;
    for (int i = 1; i <= n2 + 1; i++) {
        const double* a = lam0[n1 + i];
        const double* b = lam1[i];
        double E = Modulus(m, 1, i), G = E / (2.0 * (il[3] + 1.0));
        LayerStress s{1e9 * (E / ta) * (b[2] - a[2]),
                      1e9 * (G / ta) * ((b[1] - t1 / 2.0 * b[3]) - (a[1] + t0 / 2.0 * a[3]))};
        int k = n2 + 1 - i;
        double xp = b[7];
        r.at(DropOffKernelResult::AdhX(1, k)) = xp / kLengthScale;
        if (xp > -0.2 * l1 && i <= 100)
            WriteLayer(r, 1, k, s, xp / kLengthScale, first);
    }
    r.SetAdhPointCount(1, n1 + n2 + 1);
    r.SetAdhPointCount(2, 0);
    r.SetAdhPointCount(3, 0);
    if (m.kase != 21)
        return;
    double kShear, kNormal;
    CoreFoundationStiffness(m, kShear, kNormal);
    CoreWindow w;
    r.at(DropOffKernelResult::CoreSigmaMax(2)) = DBL_MAX;
    r.at(DropOffKernelResult::CoreTauMax(2)) = DBL_MAX;
    for (int rec = 1; rec <= n1 + n2 + 1; rec++) {
        const double* a = lam0[rec];
        double xp = a[7];
        if (xp > -0.2 * l1 && xp < 0.2 * l2)
            WriteCore(r, w, n1 + n2 + 1 - rec, 1e9 * kNormal * a[2], -1e9 * (t0 / 2.0) * kShear * a[3],
                      xp / kLengthScale);
    }
    r.SetCoreWindowCount(w.count);
}

void EmbeddedResults(DropOffModel& m, const StationArray& lam0, const StationArray& lam1, const StationArray& lam2,
                     DropOffKernelResult& r)
{
    const int n1 = m.stations[1], n2 = m.stations[2], n3 = m.stations[3];
    const double l1 = m.segmentLength[1];
    const double t0 = m.t(0), t1 = m.t(1), t2 = m.t(2);
    bool first1 = true, first2 = true, first3 = true;
    for (int i = 1; i <= n1 + 1; i++) {
        const double *a = lam0[i], *b = lam1[i], *c = lam2[i];
        double xp = a[7];
        if (!(xp > -0.2 * l1 && n1 + 1 - i <= 100))
            continue;
        const AdhesiveRecord& il0 = m.interlayers[0];
        double E = Modulus(m, 1, i), G = E / (2.0 * (il0[3] + 1.0));
        WriteLayer(r, 1, i - 1,
                   {1e9 * (E / il0[0]) * (b[2] - a[2]),
                    1e9 * (G / il0[0]) * ((b[1] - t1 / 2.0 * b[3]) - (a[1] + t0 / 2.0 * a[3]))},
                   xp / kLengthScale, first1);
        const AdhesiveRecord& il1 = m.interlayers[1];
        E = Modulus(m, 2, i);
        G = E / (2.0 * (il1[3] + 1.0));
        WriteLayer(r, 2, i - 1,
                   {1e9 * (E / il1[0]) * (a[2] - c[2]),
                    1e9 * (G / il1[0]) * ((c[1] + t2 / 2.0 * c[3]) - (a[1] - t0 / 2.0 * a[3]))},
                   xp / kLengthScale, first2);
    }
    const int s3 = n1 + n2 + 3;
    const double xs = lam1[s3][7], xe = lam1[s3 + n3][7];
    for (int i = 0; i <= n3; i++) {
        const double *b = lam1[s3 + i], *c = lam2[s3 + i];
        double xp = b[7];
        if (!(xp < xs + 0.2 * (xe - xs) && i <= 100))
            continue;
        const AdhesiveRecord& il2 = m.interlayers[2];
        double E = Modulus(m, 3, i + 1), G = E / (2.0 * (il2[3] + 1.0));
        WriteLayer(r, 3, n1 + n2 + 2 + i,
                   {1e9 * (E / il2[0]) * (b[2] - c[2]),
                    1e9 * (G / il2[0]) * ((b[1] - t1 / 2.0 * b[3]) - (c[1] + t2 / 2.0 * c[3]))},
                   xp / kLengthScale, first3);
    }
    const int count = n1 + n2 + n3 + 3;
    for (int a = 1; a <= 3; a++)
        r.SetAdhPointCount(a, count);
    if (m.kase != 23)
        return;
    CoreWindow w;
    r.at(DropOffKernelResult::CoreSigmaMax(2)) = DBL_MAX;
    r.at(DropOffKernelResult::CoreTauMax(2)) = DBL_MAX;
    const double upper = 0.2 * (m.segmentLength[2] + m.segmentLength[3]);
    for (int rec = 1; rec <= count; rec++) {
        m.currentSegment = rec < n1 + 2 ? 1 : (rec < n1 + n2 + 3 ? 2 : 3);
        double kShear, kNormal;
        CoreFoundationStiffness(m, kShear, kNormal);
        const double* c = lam2[rec];
        double xp = c[7];
        if (xp > -0.2 * l1 && xp < upper)
            WriteCore(r, w, rec - 1, 1e9 * kNormal * c[2], 1e9 * (t2 / 2.0) * kShear * c[3], xp / kLengthScale);
    }
    r.SetCoreWindowCount(w.count);
}

void StoreLaminateSet(DropOffKernelResult& r, int set, int index, const double* rec, bool surface, double theta,
                      bool inclined)
{
    double u = rec[1], w = rec[2];
    double U = surface ? -u / kLengthScale : u / kLengthScale;
    double W = -w / kLengthScale;
    if (inclined) {
        U = (std::cos(theta) * u + std::sin(theta) * w) / kLengthScale;
        W = -(std::cos(theta) * w - std::sin(theta) * u) / kLengthScale;
    }
    const double values[7] = {U, W, -rec[3], rec[4] * 1e6, -rec[5] * kLengthScale, -rec[6] * 1e6,
                              rec[7] / kLengthScale};
    for (int k = 0; k < 7; k++)
        r.at(DropOffKernelResult::Lam(set, k, index)) = values[k];
}

void StoreDropOffLaminateResults(const DropOffModel& m, const StationArray& lam0, const StationArray& lam1,
                                 const StationArray& lam2, DropOffKernelResult& r)
{
    const int n1 = m.stations[1], n2 = m.stations[2], n3 = m.stations[3];
    if (m.surface()) {
        r.SetPointCount(1, n1 + n2 + 1);
        r.SetPointCount(2, n2 + 1);
        r.SetPointCount(3, 0);
        for (int s = 0; s <= n1 + n2; s++)
            StoreLaminateSet(r, 1, s, lam0[n1 + n2 + 1 - s], true, 0.0, false);
        for (int s = 0; s <= n2; s++)
            StoreLaminateSet(r, 2, s, lam1[n2 + 1 - s], true, 0.0, false);
        return;
    }
    const int count = n1 + n2 + n3 + 3;
    r.SetPointCount(1, count);
    r.SetPointCount(2, n1 + 1);
    r.SetPointCount(3, count);
    for (int s = 0; s < count; s++) {
        StoreLaminateSet(r, 1, s, lam2[s + 1], false, 0.0, false);
        bool inclined = s + 1 >= n1 + 2 && s + 1 <= n1 + n2 + 2;
        StoreLaminateSet(r, 3, s, lam1[s + 1], false, m.theta, inclined);
        if (s <= n1)
            StoreLaminateSet(r, 2, s, lam0[s + 1], false, 0.0, false);
    }
}

void PresetDropOffResult(DropOffKernelResult& r)
{
    for (int e = 0; e < 90012; e++)
        r.at(e) = DBL_MAX;
    for (int e = 90014; e < 120022; e++)
        r.at(e) = DBL_MAX;
}

void SetLaminate(StructureRecord& s, const JointKernelInput& in, int block, double sign)
{
    const double* b = in.LamBlock(block);
    s[0] = b[0] / 1e6;
    s[6] = b[9] / (sign * 1000.0);
    s[12] = b[18];
    s[18] = in.LamThickness(block) * kLengthScale;
}

void SetInterlayer(AdhesiveRecord& a, const JointKernelInput& in, int thickness, int modulus, int poisson)
{
    a[0] = in.d[thickness] * kLengthScale;
    a[2] = in.d[modulus] / 1e9;
    a[3] = in.d[poisson];
}

void Prescribe(EndConditionRecord& e, std::initializer_list<std::pair<int, double>> values)
{
    for (const auto& [component, value] : values) {
        e.flags[component] = 1;
        e.values[component] = value;
    }
}

int Trunc(double v)
{
    return DoubleToIntClamped(v);
}

DropOffModel BuildDropOffModel(const JointKernelInput& in)
{
    DropOffModel m;
    const bool embedded = in.i[JI_Embedded] != 0;
    const bool sandwich = in.i[JI_OrigLamType] != 0;
    m.kase = embedded ? (sandwich ? 23 : 22) : (sandwich ? 21 : 2);
    m.segmentCount = m.laminateCount = embedded ? 3 : 2;
    m.interlayerCount = m.kase == 2 ? 1 : (m.kase == 21 ? 2 : (m.kase == 22 ? 3 : 4));
    m.laminates.assign(static_cast<size_t>(m.laminateCount), StructureRecord{});
    m.interlayers.assign(static_cast<size_t>(m.interlayerCount), AdhesiveRecord{});
    m.ends.assign(embedded ? 5 : 3, EndConditionRecord{});
    const bool topBase = in.i[JI_IsTopBase] == 1;
    const double sign = topBase ? 1.0 : -1.0;
    const double Nx = in.d[JI_LoadNx], Mx = in.d[JI_LoadMx];
    const double N = ValidLoad(Nx) ? Nx / 1e6 : 0.0;
    const double M = ValidLoad(Mx) ? Mx / (sign * 1000.0) : 0.0;
    const bool coreRead = in.i[JI_OrigLamType] == 1 || in.i[JI_OrigLamType] == 2;

    if (!embedded) {
        SetLaminate(m.laminates[0], in, topBase ? 1 : 3, sign);
        SetLaminate(m.laminates[1], in, 2, sign);
        SetInterlayer(m.interlayers[0], in, JI_Adh1Thickness, JI_Adh1Modulus, JI_Adh1Poisson);
        if (m.kase == 21 && coreRead)
            SetInterlayer(m.interlayers[1], in, JI_CoreThickness, JI_CoreModulus, JI_CorePoisson);
        Prescribe(m.ends[0], {{2, 0.0}, {4, N}, {5, M}});
        Prescribe(m.ends[1], {{1, 0.0}, {2, 0.0}, {3, 0.0}});
        Prescribe(m.ends[2], {{1, 0.0}, {2, 0.0}, {3, 0.0}});
    } else {
        if (!ValidLoad(Nx) && !ValidLoad(Mx))
            KernelError("The embedded drop-off needs a force or a moment resultant");
        SetLaminate(m.laminates[0], in, 2, sign);
        SetLaminate(m.laminates[1], in, topBase ? 3 : 1, sign);
        SetLaminate(m.laminates[2], in, topBase ? 1 : 3, sign);
        m.laminates[1][19] = in.d[JI_TransitionLength] * kLengthScale;
        SetInterlayer(m.interlayers[0], in, topBase ? JI_Adh2Thickness : JI_Adh1Thickness,
                      topBase ? JI_Adh2Modulus : JI_Adh1Modulus, topBase ? JI_Adh2Poisson : JI_Adh1Poisson);
        SetInterlayer(m.interlayers[1], in, topBase ? JI_Adh1Thickness : JI_Adh2Thickness,
                      topBase ? JI_Adh1Modulus : JI_Adh2Modulus, topBase ? JI_Adh1Poisson : JI_Adh2Poisson);
        SetInterlayer(m.interlayers[2], in, JI_Adh3Thickness, JI_Adh3Modulus, JI_Adh3Poisson);
        if (m.kase == 23 && coreRead)
            SetInterlayer(m.interlayers[3], in, JI_CoreThickness, JI_CoreModulus, JI_CorePoisson);
        for (int r = 0; r < 3; r++)
            Prescribe(m.ends[static_cast<size_t>(r)], {{1, 0.0}, {2, 0.0}, {3, 0.0}});
        if (ValidLoad(Nx)) {
            Prescribe(m.ends[3], {{2, 0.0}, {3, 0.0}, {4, N}});
            m.loadCaseCount = 1;
        }
        if (ValidLoad(Mx)) {
            if (m.loadCaseCount == 0) {
                Prescribe(m.ends[3], {{2, 0.0}, {4, 0.0}, {5, M}});
            } else {
                Prescribe(m.ends[4], {{2, 0.0}, {4, 0.0}, {5, M}});
                m.loadCaseCount = 2;
            }
        }
    }
    m.laminates[0][17] = in.LamBlock(0)[18];

    // Model length.
    m.currentSegment = 1;
    double k = 0.1;
    if (m.hasCore()) {
        double kShear;
        CoreFoundationStiffness(m, kShear, k);
    }
    const double D0 = m.laminates[0][17];
    if (!embedded) {
        double c = 1.5 * kTwoPi * std::pow(D0 / k, 0.25);
        double d = 1.5 * kTwoPi * std::pow(m.laminates[0][12] / k, 0.25);
        double L = c + d;
        if (L < 100)
            L = 100, c = 50;
        if (L > 1000)
            L = 1000, c = 500;
        m.laminates[0][19] = L;
        m.interlayers[0][1] = c;
        m.segmentLength[1] = L - c;
        m.segmentLength[2] = c;
        for (int s = 1; s <= 2; s++)
            m.stations[s] = m.segmentLength[s] >= 100 ? Trunc(m.segmentLength[s]) : Trunc(2 * m.segmentLength[s]);
    } else {
        double L = 3 * kTwoPi * std::pow(D0 / k, 0.25);
        L = std::min(std::max(L, 100.0), 1000.0);
        m.laminates[2][19] = L;
        m.laminates[0][19] = L / 2;
        const double TL = m.laminates[1][19];
        if (m.laminates[2][19] < TL) {
            m.laminates[2][19] = 6 * TL;
            m.laminates[0][19] = 3 * TL;
        }
        m.segmentLength[1] = m.laminates[0][19];
        m.segmentLength[2] = TL;
        m.segmentLength[3] = m.laminates[2][19] - TL - m.laminates[0][19];
        if (!(TL > 0.0) || !(m.segmentLength[3] > 0.0))
            KernelError("The transition of the embedded drop-off must be positive and shorter than half the model");
        const double l1 = m.segmentLength[1], l3 = m.segmentLength[3];
        m.stations[1] = l1 >= 100 ? Trunc(l1) : Trunc(l1 / 0.3);
        m.stations[2] = TL > 2 ? Trunc(2 * TL) : Trunc(TL / 0.1);
        m.stations[3] = l3 >= 90 ? Trunc(l3) : Trunc(2 * l3);
        m.theta = std::atan((m.t(0) + m.ta(0) + m.ta(1) - m.ta(2)) / TL);
    }
    return m;
}

void CheckDropOffCapacity(const DropOffModel& m)
{
    long long count = 1;
    for (int k = 1; k <= m.segmentCount; k++) {
        if (m.stations[k] < 1)
            KernelError("A drop-off segment has no stations");
        count += m.stations[k];
    }
    if (!m.surface())
        count += 2;
    if (count > kMaxPoints) {
        char text[120];
        std::snprintf(text, sizeof text, "The drop-off needs %lld result stations; at most %d are possible", count,
                      kMaxPoints);
        KernelError(text);
    }
}

void SolveDropOffModel(KernelRun& run, DropOffModel& m, DropOffKernelResult& result)
{
    std::vector<TransferArray> transfers(4);
    int retry = 0;
    for (;;) {
        CheckDropOffCapacity(m);
        m.modulus = Mat(m.interlayerCount, kMaxStations);
        if (m.surface()) {
            for (int i = 1; i <= m.stations[2] + 1; i++)
                m.modulus[1][i] = m.interlayers[0][2];
        } else {
            for (int i = 1; i <= m.stations[1] + 1; i++) {
                m.modulus[1][i] = m.interlayers[0][2];
                m.modulus[2][i] = m.interlayers[1][2];
            }
            for (int i = 1; i <= m.stations[3] + 1; i++)
                m.modulus[3][i] = m.interlayers[2][2];
        }
        for (int k = 1; k <= m.segmentCount; k++)
            if (retry == 0 || k >= retry)
                transfers[static_cast<size_t>(k)].assign(static_cast<size_t>(m.stations[k]) + 1,
                                                         IntervalTransferRecord{});
        int failed = IntegrateDropOffSegments(run, m, retry, transfers);
        if (failed == 0)
            break;
        retry = failed;
        m.stations[retry] += 5;
    }

    const int n1 = m.stations[1], n2 = m.stations[2], n3 = m.stations[3];
    if (m.surface()) {
        ShootingChain chain;
        chain.n = 6;
        chain.dO = 12;
        chain.d3 = 0;
        chain.dEnd = 12;
        chain.T1 = &transfers[1];
        chain.T2 = &transfers[2];
        chain.ends = &m.ends;
        chain.coordinate = [](double x) { return -x; };
        chain.startCoordinate = -m.segmentLength[1];
        StationArray lam0(n1 + n2 + 2, 36), lam1(n2 + 2, 36), unused(1, 36);
        SolveShootingChain(chain, lam0, lam1, unused);
        SurfaceResults(m, lam0, lam1, result);
        StoreDropOffLaminateResults(m, lam0, lam1, unused, result);
        return;
    }
    const int rows = n1 + n2 + n3 + 4;
    StationArray lam0(n1 + 2, 36), lam1(rows, 36), lam2(rows, 36);
    SolveEmbeddedLoadCase(m, transfers, 3, lam0, lam1, lam2);
    if (m.loadCaseCount == 2) {
        StationArray b0(n1 + 2, 36), b1(rows, 36), b2(rows, 36);
        SolveEmbeddedLoadCase(m, transfers, 4, b0, b1, b2);
        const StationArray* second[3] = {&b0, &b1, &b2};
        StationArray* first[3] = {&lam0, &lam1, &lam2};
        for (int a = 0; a < 3; a++)
            for (int r = 1; r <= first[a]->rows(); r++)
                for (int c = 1; c <= 6; c++)
                    (*first[a])[r][c] += (*second[a])[r][c];
    }
    EmbeddedResults(m, lam0, lam1, lam2, result);
    StoreDropOffLaminateResults(m, lam0, lam1, lam2, result);
}

} // namespace

} // namespace jk

int RunLayerDropOffModule(const JointKernelInput& input, DropOffKernelResult& result, std::string* errorText,
                          JointKernelStatistics* statistics)
{
    jk::KernelRun run;
    return jk::RunKernel(
        run,
        [&] {
            jk::DropOffModel model = jk::BuildDropOffModel(input);
            jk::PresetDropOffResult(result);
            jk::SolveDropOffModel(run, model, result);
        },
        errorText, statistics);
}
