// The joint-type segment solvers: one linear solution of the whole joint by
// multiple shooting. The intervals' transfer matrices are joined into one
// banded system (unknowns: the free end components and the states at the
// interval ends), solved by band LU, and turned into the station states of
// every adherend, the adhesive stresses and the adherend result curves.
//
// Joint families (n state components per adherend, half = n/2):
//   single lap, single scarf (cases 1, 5): adherend 1 | overlap 2n | adherend 2
//   single strap, bonded doubler (case 2): adherend | overlap 2n up to the
//     symmetry line, which is the right end (2n, records 1 and 2)
//   double lap, double strap (case 3): adherend 1 | overlap 3n | adherends 2, 3
//     side by side (2n, right end records 1 and 2)
//   double scarf (case 7): laminate 1 | overlap 3n | junction | laminate 2
#include "joint/kernel_internal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace jk {

namespace {

// Sizes and unknown positions of one family's system (offsets: column = offset + k).
struct Layout {
    int n = 0, half = 0;
    int dO = 0;     // overlap state size
    int d3 = 0;     // state size beyond the overlap (0: the overlap ends the joint)
    int dEnd = 0;   // right end state size
    bool junction = false;
    int M1 = 0, M2 = 0, M3 = 0;
    // dO/2 - half, which for n = 6 is 3 in a two-adherend overlap and 6 in a three-adherend one.
    // The other halves of these states are zero at the overlap start.
    int wSize = 0;  // displacement components of the adherends that begin at the overlap
    int zSize = 0;  // unknowns at the overlap end
    int m1 = 0, m2 = 0, N = 0;

    // The unknowns follow the joint from left to right, after the free left end components in
    // 1..half. For a single lap with n = 6, M1 = 2, M2 = 3 and M3 = 2 the offsets are y(1) = 3,
    // y(2) = 9, w = 15, Y(1) = 18, Y(2) = 30, Z = 42, z(0) = 45, z(1) = 51 and r = 57, which gives
    // N = 60.
    int y(int m) const { return half + n * (m - 1); }
    int w() const { return half + n * M1; }
    int Y(int m) const { return w() + wSize + dO * (m - 1); }
    int Z() const { return Y(M2); }
    int J() const { return Z() + zSize; }
    // State at the end of interval m beyond the overlap. Without a junction z(0) lies inside Z,
    // past the half components of adherend 1, so the continuing adherends share their unknowns
    // with the overlap end.
    int z(int m) const
    {
        if (m == 0)
            return junction ? J() : Z() + half;
        return (junction ? J() + n : Z() + zSize) + d3 * (m - 1);
    }
    int r() const { return d3 > 0 ? z(M3) : Y(M2); }
};

Layout MakeLayout(const JointModel& model)
{
    Layout l;
    l.n = model.n;
    l.half = model.n / 2;
    const int n = l.n;
    const int kc = model.kernelCase;
    l.M1 = model.segmentPoints[1];
    l.M2 = model.segmentPoints[2];
    l.M3 = model.segments >= 3 ? model.segmentPoints[3] : 0;
    l.dO = model.adhesiveLayers == 2 ? 3 * n : 2 * n;
    l.d3 = kc == 2 ? 0 : (kc == 3 ? 2 * n : n);
    l.dEnd = kc == 2 ? 2 * n : l.d3;
    l.junction = kc == 7;
    l.wSize = l.dO / 2 - l.half;
    l.zSize = l.dO - l.half;
    // The overlap intervals set both widths: 3·dO/2 - 1 from an interval's last row back to the
    // first column of its previous state, and dO/2 from a row to its next state. For n = 6 this
    // gives 17 and 6 with two adherends, 26 and 9 with three.
    if (model.adhesiveLayers == 2) {
        l.m1 = l.half + 4 * n - 1;
        l.m2 = 3 * n / 2;
    } else {
        l.m1 = 3 * n - 1;
        l.m2 = n;
    }
    l.N = l.r() + l.dEnd / 2;
    return l;
}

// Band system in the compact storage of BandLuDecompose.
struct BandSystem {
    int N, m1, m2;
    Mat a;
    Vec b;
    BandSystem(int size, int lower, int upper) : N(size), m1(lower), m2(upper), a(size, lower + upper + 1), b(size) {}
    // The diagonal sits in storage column m1 + 1; with m1 = 17, row 20 and column 5 land in
    // storage column 3. Repeated calls for one element add up. The test catches a layout that
    // disagrees with the band widths.
    void add(int row, int col, double value)
    {
        int c = m1 + 1 + col - row;
        if (c < 1 || c > m1 + m2 + 1 || row < 1 || row > N || col < 1 || col > N)
            KernelError("band assembly outside the band");
        a[row][c] += value;
    }
};

void Multiply(int n, const Mat& A, const Mat& B, Mat& R)
{
    MatMatProduct(n, n, A, B, R);
}

Mat Inverse(int n, const Mat& A)
{
    Mat inverse(n, n);
    IVec indx(n);
    double d;
    InvertMatrixLU(n, A, indx, d, inverse);
    return inverse;
}

// Transfer equations Φ·prev - next = -v, rows `row`+1.. of the system.
void AddTransfer(BandSystem& sys, int row, int d, const IntervalTransferRecord& rec, int prevCol, int nextCol)
{
    for (int k = 1; k <= d; k++) {
        for (int j = 1; j <= d; j++)
            if (rec.Phi[k][j] != 0.0)
                sys.add(row + k, prevCol + j, rec.Phi[k][j]);
        sys.add(row + k, nextCol + k, -1.0);
        sys.b[row + k] = -rec.P[k];
    }
}

// state counts from 0, the record from 1. Components past count become zero, which is how the zero
// halves at adherend ends are stored. x goes to element n + 1, so 7 for n = 6 and 9 for n = 8.
void WriteStation(StationArray& arr, int record, const double* state, int count, int n, double x)
{
    for (int j = 1; j <= n; j++)
        arr[record][j] = j <= count ? state[j - 1] : 0.0;
    arr[record][n + 1] = x;
}

} // namespace

std::vector<Vec> ModulusCopies(const JointModel& model, bool uniform)
{
    std::vector<Vec> copies;
    int M2 = model.segmentPoints[2];
    for (int layer = 1; layer <= model.adhesiveLayers; layer++) {
        Vec row(kMaxStations + 1);
        for (int k = 1; k <= M2 + 1 && k <= kMaxStations; k++)
            row[k] = uniform ? model.modulusRows[layer][1] : model.modulusRows[layer][k];
        copies.push_back(row);
    }
    return copies;
}

// Counts the start station, one station per interval, and one more in case 7, where the junction
// holds two states at the same x. SolveJoint repeats the check after each refinement, which limits
// the retries.
void CheckJointCapacity(const JointModel& model)
{
    const auto& M = model.segmentPoints;
    long long points = 1LL + M[1] + M[2] + (model.segments >= 3 ? M[3] : 0) + (model.kernelCase == 7 ? 1 : 0);
    bool negative = M[1] < 1 || M[2] < 1 || (model.segments >= 3 && M[3] < 1);
    if (negative || M[2] + 1LL > kMaxStations || points > kMaxPoints) {
        char text[160];
        std::snprintf(text, sizeof text, "The joint needs %lld result points; at least 3 and at most %d are possible",
                      points, kMaxPoints);
        KernelError(text);
    }
}

namespace {

// Element numbers depend on the model: x is element 7 in a beam record and 9 in a plate record.
// Element 0 marks a curve the beam model lacks, and its result is left untouched.
void StoreStation(JointKernelResult& result, int set, int point, const StationArray& arr, int record, int modelCode,
                  bool mirrored)
{
    const double s = 1000.0;
    struct Map {
        int curve, beam, plate;
        double factor;
    };
    static const Map kMap[] = {
        {AC_U, 1, 1, 1.0 / s},   {AC_W, 2, 2, 1.0 / s},  {AC_Beta, 3, 3, 1.0},   {AC_V, 0, 4, 1.0 / s},
        {AC_Nx, 4, 5, 1e6},      {AC_Mx, 5, 6, s},       {AC_Qx, 6, 7, 1e6},     {AC_Nxy, 0, 8, 1e6},
        {AC_Ny, 0, 13, 1e6},     {AC_My, 0, 14, s},      {AC_Mxy, 0, 15, s},     {AC_Qy, 0, 16, 1e6},
        {AC_X, 7, 9, 1.0 / s},
    };
    for (const Map& m : kMap) {
        int element = modelCode == 1 ? m.beam : m.plate;
        if (element == 0)
            continue;
        double value = arr[record][element] * m.factor;
        if (m.curve == AC_U && mirrored)
            value = -value;
        result.at(JointKernelResult::Adherend(set, m.curve, point)) = value;
    }
}

// Fills a point where this adherend does not exist: DBL_MAX marks the missing values and x is
// taken from an adherend that is present there. The loop relies on AC_X coming after the other
// curves in the enumeration.
void StoreXOnly(JointKernelResult& result, int set, int point, const StationArray& arr, int record, int modelCode)
{
    for (int curve = AC_U; curve < AC_X; curve++)
        result.at(JointKernelResult::Adherend(set, curve, point)) = DBL_MAX;
    int element = modelCode == 1 ? 7 : 9;
    result.at(JointKernelResult::Adherend(set, AC_X, point)) = arr[record][element] / 1000.0;
}

// Adherend 1 begins at the left end, the others at the overlap start. Case 2 is stored back to
// front, because its coordinates count from the far end and fall with the record number; reversing
// makes x rise with the point index.
void StoreAdherendResults(const JointModel& model, const std::vector<StationArray*>& arrays, JointKernelResult& result)
{
    const int kc = model.kernelCase;
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2];
    const int M3 = model.segments >= 3 ? model.segmentPoints[3] : 0;
    int count = kc == 2 ? M1 + M2 + 1 : (kc == 7 ? M1 + M2 + M3 + 2 : M1 + M2 + M3 + 1);
    for (int s = 1; s <= 3; s++)
        result.SetPointCount(s, count);
    bool mirrored = kc == 2;
    for (int p = 0; p <= M1 + M2; p++) {
        int record = mirrored ? M1 + M2 + 1 - p : p + 1;
        StoreStation(result, 1, p, *arrays[0], record, model.modelCode, mirrored);
    }
    int setCount = kc == 7 ? 3 : 2;
    int records = count - M1;
    for (int s = 2; s <= setCount; s++)
        for (int r = 1; r <= records; r++) {
            // Record 1 of these adherends must share its point with record M1 + 1 of adherend 1.
            // In case 2 with M1 = 4 and M2 = 10, records is 11 and r = 1 goes to point 10, as does
            // record 5 of adherend 1 (15 - 5).
            int point = mirrored ? records - r : M1 + r - 1;
            StoreStation(result, s, point, *arrays[static_cast<size_t>(s - 1)], r, model.modelCode, mirrored);
        }
}

// Spreads the three adherends over one full-length axis, stored from the right end to the left.
// Adherend 1 lacks the M3 stations beyond the overlap, adherends 2 and 3 the M1 stations before
// it. Those points borrow x from the other side, so a point index means the same x in the three
// sets.
void StoreDoubleLapAdherendResults(const JointModel& model, const std::vector<StationArray*>& arrays,
                                   JointKernelResult& result)
{
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2], M3 = model.segmentPoints[3];
    int count = M3 + M1 + M2 + 1;
    for (int s = 1; s <= 3; s++)
        result.SetPointCount(s, count);
    int p = 0;
    for (int r = M2 + M3 + 1; r >= M2 + 2; r--)
        StoreXOnly(result, 1, p++, *arrays[1], r, model.modelCode);
    for (int r = M1 + M2 + 1; r >= 1; r--)
        StoreStation(result, 1, p++, *arrays[0], r, model.modelCode, true);
    for (int s = 2; s <= 3; s++) {
        p = 0;
        for (int r = M3 + M2 + 1; r >= 1; r--)
            StoreStation(result, s, p++, *arrays[static_cast<size_t>(s - 1)], r, model.modelCode, true);
        for (int r = M1; r >= 1; r--)
            StoreXOnly(result, s, p++, *arrays[0], r, model.modelCode);
    }
}

} // namespace

// A refinement raises model.segmentPoints, so the caller gets the model back with the station
// counts actually used. The layout is made after the retry loop for the same reason.
void SolveJoint(KernelRun& run, JointModel& model, const IterationInput& iteration, const std::vector<Vec>& moduli,
                JointKernelResult& result)
{
    const int n = model.n;
    const int half = n / 2;
    const int kc = model.kernelCase;

    // Transfer matrices, refining a segment whose integration stopped on a too
    // small step.
    std::vector<TransferArray> transfers(4);
    std::vector<Vec> copies = moduli;
    int retry = 0;
    for (;;) {
        CheckJointCapacity(model);
        // On a retry the segments before the failed one keep their matrices; the failed one and
        // those after it are emptied and sized anew.
        for (int s = 1; s <= model.segments; s++)
            if (retry == 0 || s >= retry)
                transfers[static_cast<size_t>(s)].assign(static_cast<size_t>(model.segmentPoints[static_cast<size_t>(s)]) + 1,
                                                         IntervalTransferRecord{});
        // Moduli given per station may no longer match the refined stations, so the value of
        // station 1 is used for the whole row, here and in the adhesive stresses later.
        if (retry != 0)
            for (Vec& row : copies)
                for (int k = 2; k <= kMaxStations; k++)
                    row[k] = row[1];
        int failed = IntegrateJointSegments(run, model, iteration, copies, retry, transfers);
        if (failed == 0)
            break;
        retry = failed;
        model.segmentPoints[static_cast<size_t>(retry)] += 5;
    }

    const Layout l = MakeLayout(model);
    const TransferArray& T1 = transfers[1];
    const TransferArray& T2 = transfers[2];
    const TransferArray& T3 = transfers[3];
    const TransferArray& Tlast = l.d3 > 0 ? T3 : T2;
    const int Mlast = l.d3 > 0 ? l.M3 : l.M2;

    // Boundary products.
    Mat SL(n, n);
    LeftEndSelectionMatrix(n, model.ends[0].flags, SL);
    Mat SLinv = Inverse(n, SL);
    Mat A(n, n);
    Multiply(n, T1[1].Phi, SLinv, A);

    Mat Ps(l.dO, l.dO), Pe(l.dO, l.dO);
    if (l.dO == 2 * n) {
        OverlapStartPermutation(n, Ps);
        OverlapEndPermutation(n, Pe);
    } else {
        DoubleOverlapStartPermutation(Ps, n);
        DoubleOverlapEndPermutation(Pe, n);
    }
    // In the order set by Ps the overlap start state is wSize zero components, the n components of
    // adherend 1, then the wSize displacements w. For n = 6 and two adherends these are columns
    // 1-3, 4-9 and 10-12 of B, and the assembly leaves out the first group.
    Mat B(l.dO, l.dO);
    Multiply(l.dO, T2[1].Phi, Inverse(l.dO, Ps), B);
    // Pe orders the rows of the last overlap interval: the kept half of adherend 1, the full
    // states of the other adherends, and last the half of adherend 1 that is zero at its end.
    Mat G(l.dO, l.dO);
    Multiply(l.dO, Pe, T2[static_cast<size_t>(l.M2)].Phi, G);

    std::vector<int> endFlags(static_cast<size_t>(l.dEnd) + 1, 0);
    if (l.dEnd == n) {
        for (int j = 1; j <= n; j++)
            endFlags[static_cast<size_t>(j)] = model.ends[1].flags[j];
    } else {
        for (int j = 1; j <= n; j++) {
            endFlags[static_cast<size_t>(j)] = model.ends[1].flags[j];
            endFlags[static_cast<size_t>(n + j)] = model.ends[2].flags[j];
        }
    }
    // The right end has the opposite order to the left: free components first, prescribed ones
    // second. D and e are the last interval's matrix and load vector in that order.
    Mat SR(l.dEnd, l.dEnd);
    RightEndSelectionMatrix(l.dEnd, endFlags.data(), SR);
    Mat D(l.dEnd, l.dEnd);
    const IntervalTransferRecord& lastRec = Tlast[static_cast<size_t>(Mlast)];
    Multiply(l.dEnd, SR, lastRec.Phi, D);
    Vec e(l.dEnd);
    MatVecProduct(e, l.dEnd, SR, lastRec.P);

    Vec pL(n), pR(l.dEnd);
    GatherPrescribedValues(0, pL, model.ends, n);
    {
        // Packs the prescribed values without gaps. The end equations read pR[1..dEnd/2], so the
        // flags set over the end records must number dEnd/2 and follow the row order of SR.
        int j = 1;
        for (int rec = 1; rec <= l.dEnd / n; rec++)
            for (int i = 1; i <= n; i++)
                if (model.ends[static_cast<size_t>(rec)].flags[i] == 1)
                    pR[j++] = model.ends[static_cast<size_t>(rec)].values[i];
    }

    // Assembly.
    BandSystem sys(l.N, l.m1, l.m2);
    int row = 0;
    for (int k = 1; k <= n; k++) {
        double rhs = -T1[1].P[k];
        for (int j = 1; j <= half; j++) {
            sys.add(row + k, j, A[k][half + j]);
            rhs -= A[k][j] * pL[j];
        }
        sys.add(row + k, l.y(1) + k, -1.0);
        sys.b[row + k] = rhs;
    }
    row += n;
    for (int m = 2; m <= l.M1; m++, row += n)
        AddTransfer(sys, row, n, T1[static_cast<size_t>(m)], l.y(m - 1), l.y(m));
    for (int k = 1; k <= l.dO; k++) {
        for (int j = 1; j <= n; j++)
            sys.add(row + k, l.y(l.M1) + j, B[k][l.wSize + j]);
        for (int j = 1; j <= l.wSize; j++)
            sys.add(row + k, l.w() + j, B[k][l.wSize + n + j]);
        sys.add(row + k, l.Y(1) + k, -1.0);
        sys.b[row + k] = -T2[1].P[k];
    }
    row += l.dO;
    for (int m = 2; m <= l.M2 - 1; m++, row += l.dO)
        AddTransfer(sys, row, l.dO, T2[static_cast<size_t>(m)], l.Y(m - 1), l.Y(m));
    int lastCol;
    if (l.d3 > 0) {
        for (int k = 1; k <= l.dO; k++) {
            for (int j = 1; j <= l.dO; j++)
                if (G[k][j] != 0.0)
                    sys.add(row + k, l.Y(l.M2 - 1) + j, G[k][j]);
            // Rows up to zSize define the unknowns at the overlap end. The last half rows have no
            // unknown of their own; they demand that adherend 1 ends with zero in those
            // components.
            if (k <= l.zSize)
                sys.add(row + k, l.Z() + k, -1.0);
            sys.b[row + k] = -T2[static_cast<size_t>(l.M2)].P[k];
        }
        row += l.dO;
        // The junction brings n + half homogeneous equations but n new unknowns; the surplus makes
        // up for the larger state at the end of the three-adherend overlap. With n = 6 and two
        // intervals per segment, rows and unknowns both come to 69.
        if (l.junction) {
            Mat Jm(n + half, 3 * n);
            DoubleScarfJunctionMatrix(n, model.structures, Jm);
            for (int i = 1; i <= n + half; i++) {
                for (int j = 1; j <= 2 * n; j++)
                    if (Jm[i][j] != 0.0)
                        sys.add(row + i, l.Z() + half + j, Jm[i][j]);
                for (int j = 1; j <= n; j++)
                    if (Jm[i][2 * n + j] != 0.0)
                        sys.add(row + i, l.J() + j, Jm[i][2 * n + j]);
                sys.b[row + i] = 0.0;
            }
            row += n + half;
        }
        for (int m = 1; m <= l.M3 - 1; m++, row += l.d3)
            AddTransfer(sys, row, l.d3, T3[static_cast<size_t>(m)], l.z(m - 1), l.z(m));
        lastCol = l.z(l.M3 - 1);
    } else {
        lastCol = l.Y(l.M2 - 1);
    }
    // The first dEnd/2 rows define the free end components, the rest set the others to their
    // prescribed values. These rows bring the equation count up to N.
    for (int k = 1; k <= l.dEnd; k++) {
        for (int j = 1; j <= l.dEnd; j++)
            if (D[k][j] != 0.0)
                sys.add(row + k, lastCol + j, D[k][j]);
        if (k <= l.dEnd / 2) {
            sys.add(row + k, l.r() + k, -1.0);
            sys.b[row + k] = -e[k];
        } else {
            sys.b[row + k] = pR[k - l.dEnd / 2] - e[k];
        }
    }

    // Band solution.
    Mat al(l.N, l.m1);
    IVec indx(l.N);
    double d;
    BandLuDecompose(sys.a, l.N, l.m1, l.m2, al, indx, d);
    Vec X = sys.b;
    BandLuBackSubstitute(sys.a, l.N, l.m1, l.m2, al, indx, X);

    // Extraction into the station arrays.
    const double L1 = model.segmentLengths[1];
    const double L2 = model.segmentLengths[2];
    const bool fromFarEnd = kc == 2 || kc == 3;
    // In cases 2 and 3 x is counted backwards from the overlap end. With L1 = 50 and L2 = 20 the
    // left end is at 70, the overlap start at 20 and the overlap end at 0.
    auto coordinate = [&](double x) { return fromFarEnd ? L2 - x : x; };
    std::vector<double> buffer(static_cast<size_t>(3 * n) + 1);
    // Returns a pointer into one shared buffer that the next call overwrites, so a result must be
    // used up before part is called again.
    auto part = [&](int col, int count) {
        for (int j = 0; j < count; j++)
            buffer[static_cast<size_t>(j)] = X[col + j + 1];
        return buffer.data();
    };

    int adherends = l.dO / n;
    int rows1 = l.M1 + l.M2 + 2;
    int rowsOther = l.M2 + l.M3 + 3;
    StationArray s1(rows1, 36), s2(rowsOther, 36), s3(rowsOther, 36);
    std::vector<StationArray*> arrays = {&s1, &s2, &s3};

    Vec left(n), leftKnown(n);
    for (int j = 1; j <= half; j++) {
        leftKnown[j] = pL[j];
        leftKnown[half + j] = X[j];
    }
    MatVecProduct(left, n, SLinv, leftKnown);
    WriteStation(s1, 1, &left[1], n, n, coordinate(-L1));
    for (int m = 1; m <= l.M1; m++)
        WriteStation(s1, m + 1, part(l.y(m), n), n, n, coordinate(T1[static_cast<size_t>(m)].x));
    // An overlap unknown holds the adherend states one after another. Station m is record M1 + 1 +
    // m of adherend 1 but record 1 + m of the others, which begin at the overlap start.
    for (int m = 1; m <= l.M2 - 1; m++) {
        double x = coordinate(T2[static_cast<size_t>(m)].x);
        for (int a = 1; a <= adherends; a++)
            WriteStation(*arrays[static_cast<size_t>(a - 1)], a == 1 ? l.M1 + 1 + m : 1 + m,
                         part(l.Y(m) + (a - 1) * n, n), n, n, x);
    }
    // The solution holds just the half displacement components of these adherends at the overlap
    // start; WriteStation fills the other half with zeros.
    for (int a = 2; a <= adherends; a++)
        WriteStation(*arrays[static_cast<size_t>(a - 1)], 1, part(l.w() + (a - 2) * half, half), half, n,
                     coordinate(0.0));

    Mat SRinv = Inverse(l.dEnd, SR);
    Vec endKnown(l.dEnd), endState(l.dEnd);
    for (int j = 1; j <= l.dEnd / 2; j++) {
        endKnown[j] = X[l.r() + j];
        endKnown[l.dEnd / 2 + j] = pR[j];
    }
    MatVecProduct(endState, l.dEnd, SRinv, endKnown);
    const double xOverlapEnd = coordinate(T2[static_cast<size_t>(l.M2)].x);
    if (l.d3 == 0) {
        WriteStation(s1, l.M1 + l.M2 + 1, &endState[1], n, n, xOverlapEnd);
        WriteStation(s2, l.M2 + 1, &endState[n + 1], n, n, xOverlapEnd);
    } else {
        WriteStation(s1, l.M1 + l.M2 + 1, part(l.Z(), half), half, n, xOverlapEnd);
        for (int a = 2; a <= adherends; a++)
            WriteStation(*arrays[static_cast<size_t>(a - 1)], l.M2 + 1, part(l.Z() + half + (a - 2) * n, n), n, n,
                         xOverlapEnd);
        // Beyond the overlap: adherend 2 (cases 1, 5), adherends 2 and 3 (case
        // 3), laminate 2 written into both arrays (case 7).
        int shift = l.junction ? 1 : 0;
        auto writeBeyond = [&](int record, const double* state, double x) {
            if (kc == 3) {
                WriteStation(s2, record, state, n, n, x);
                WriteStation(s3, record, state + n, n, n, x);
            } else {
                WriteStation(s2, record, state, n, n, x);
                if (l.junction)
                    WriteStation(s3, record, state, n, n, x);
            }
        };
        // The junction stores two records at the same x, M2 + 1 for the state before it and M2 + 2
        // for the state after it; shift moves the later records along by one.
        if (l.junction)
            writeBeyond(l.M2 + 2, part(l.J(), n), xOverlapEnd);
        for (int m = 1; m <= l.M3 - 1; m++)
            writeBeyond(l.M2 + 1 + shift + m, part(l.z(m), l.d3), coordinate(T3[static_cast<size_t>(m)].x));
        writeBeyond(l.M2 + l.M3 + 1 + shift, &endState[1], coordinate(T3[static_cast<size_t>(l.M3)].x));
    }

    // Adhesive layers, plate resultants and the adherend curves.
    if (model.adhesiveLayers == 2) {
        AdhesiveStresses(model, 1, copies[0], s1, s2, result);
        AdhesiveStresses(model, 2, copies[1], s1, s3, result);
        EvaluateAdherendStations(model, copies, {&s1, &s2, &s3});
    } else {
        AdhesiveStresses(model, 1, copies[0], s1, s2, result);
        // One layer means two adherends, so the third slot just repeats s2 and is not evaluated.
        EvaluateAdherendStations(model, {copies[0], copies[0]}, {&s1, &s2, &s2});
    }
    if (kc == 3)
        StoreDoubleLapAdherendResults(model, arrays, result);
    else
        StoreAdherendResults(model, arrays, result);
}

} // namespace jk
