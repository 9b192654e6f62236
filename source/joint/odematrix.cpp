// The coefficient matrix A of a bonded joint segment's ODE system y' = A y:
// adherends as beams or as plate strips in cylindrical bending, coupled in the
// overlap by adhesive layers acting as shear and peel springs; the compliances
// and the tapered stiffness of scarf adherends.
#include "joint/kernel_internal.h"

#include <algorithm>
#include <cmath>

namespace jk {

namespace {

// Component positions within one adherend's state.
struct StateIndex {
    // Fills the matrix A of y' = A y for one station x of a joint segment. BuildJointOdeMatrix
    // first writes the rows each adherend has on its own, taking its stiffness from
    // AdherendStructure and inverting it with BeamCompliance or PlateCompliance. In segment 2 it
    // then adds the adhesive terms that couple the adherends. Both stages address A through the
    // positions given by Components. For scarf cases stiffness and thickness are interpolated at
    // x, so A varies along the overlap.
    int u, w, beta, v, N, M, Q, Nxy;
};

// Each adherend owns a block of n consecutive positions: with n = 6, N of adherend 2 is at 6 + 4 =
// 10. Beams have no v or Nxy; their 0 falls in the padding and must not be used as a position.
StateIndex Components(int modelCode, int adherend, int n)
{
    int b = (adherend - 1) * n;
    if (modelCode == 1)
        return {b + 1, b + 2, b + 3, 0, b + 4, b + 5, b + 6, 0};
    return {b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8};
}

// Stiffness slots of a structure record that the tapers vary.
constexpr int kATerms[] = {0, 1, 2, 4, 5};
// Slots not listed in these tables stay zero in an interpolated record, so code that reads another
// slot of such a record gets 0.
constexpr int kBTerms[] = {6, 7, 8, 10, 11};
constexpr int kDTerms[] = {12, 13, 14};
constexpr int kSingleScarfTerms[] = {0, 2, 5, 6, 8, 12}; // A11, A16, A66, B11, B16, D11

// Interpolates linearly over the overlap: adherend 1 runs from record 0 to record 2, adherend 2
// from record 3 to record 1. A start value of 100 and an end value of 20 give 80 at x = L/4.
StructureRecord SingleScarfStepProperties(const JointModel& model, int adherend, double x)
{
    const StructureRecord& start = adherend == 1 ? model.structures[0] : model.structures[3];
    const StructureRecord& end = adherend == 1 ? model.structures[2] : model.structures[1];
    double L = adherend == 1 ? model.structures[2][19] : model.structures[3][19];
    StructureRecord s{};
    for (int t : kSingleScarfTerms)
        s[t] = start[t] - x * (start[t] - end[t]) / L;
    return s;
}

StructureRecord DoubleScarfStepProperties(const JointModel& model, int adherend, double x)
{
    // Each adherend has a pair of neighbouring records: 0 and 1, 2 and 3, or 4 and 5.
    const StructureRecord& start = model.structures[static_cast<size_t>(2 * adherend - 2)];
    const StructureRecord& end = model.structures[static_cast<size_t>(2 * adherend - 1)];
    double ratio = x / model.structures[2][19];
    StructureRecord s{};
    // The A, B and D terms follow the first, second and third power of the ratio, as they scale
    // with thickness. Halfway along, they have covered 0.5, 0.25 and 0.125 of the change.
    for (int t : kATerms)
        s[t] = start[t] - ratio * (start[t] - end[t]);
    for (int t : kBTerms)
        s[t] = start[t] - ratio * ratio * (start[t] - end[t]);
    for (int t : kDTerms)
        s[t] = start[t] - ratio * ratio * ratio * (start[t] - end[t]);
    return s;
}

} // namespace

// Inverts the 2 by 2 matrix of A11, B11 and D11, row by row into c[1] to c[4]. A11 = 4, B11 = 2,
// D11 = 2 give f = 2 and c = 0.5, -0.5, -0.5, 1. D11 and f must not be zero.
void BeamCompliance(const StructureRecord& s, double c[5])
{
    double A11 = s[0], B11 = s[6], D11 = s[12];
    double f = A11 - B11 * B11 / D11;
    c[1] = 1.0 / f;
    c[2] = -(B11 / D11) / f;
    c[3] = -B11 * c[1] / D11;
    c[4] = 1.0 / D11 - B11 * c[2] / D11;
}

// Inverts the symmetric 3 by 3 stiffness by cofactors. The index order is N, Nxy, M, so the moment
// is index 3 and the in-plane shear index 2; the caller relies on this when it places the terms.
// The determinant must not be zero.
void PlateCompliance(const StructureRecord& s, double I[4][4])
{
    double m[4][4] = {};
    m[1][1] = s[0], m[1][2] = s[2], m[1][3] = s[6];
    m[2][1] = s[2], m[2][2] = s[5], m[2][3] = s[8];
    m[3][1] = s[6], m[3][2] = s[8], m[3][3] = s[12];
    double det = m[1][1] * (m[2][2] * m[3][3] - m[2][3] * m[3][2]) - m[1][2] * (m[2][1] * m[3][3] - m[2][3] * m[3][1]) +
                 m[1][3] * (m[2][1] * m[3][2] - m[2][2] * m[3][1]);
    I[1][1] = (m[2][2] * m[3][3] - m[2][3] * m[3][2]) / det;
    I[1][2] = (m[1][3] * m[3][2] - m[1][2] * m[3][3]) / det;
    I[1][3] = (m[1][2] * m[2][3] - m[1][3] * m[2][2]) / det;
    I[2][1] = (m[2][3] * m[3][1] - m[2][1] * m[3][3]) / det;
    I[2][2] = (m[1][1] * m[3][3] - m[1][3] * m[3][1]) / det;
    I[2][3] = (m[1][3] * m[2][1] - m[1][1] * m[2][3]) / det;
    I[3][1] = (m[2][1] * m[3][2] - m[2][2] * m[3][1]) / det;
    I[3][2] = (m[1][2] * m[3][1] - m[1][1] * m[3][2]) / det;
    I[3][3] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
}

// Selects the stiffness record for an adherend column of a segment. Segment 1 uses record 0 for
// every column. In segment 3 of case 3 the column itself is the index, so column 1 there reads the
// record that column 2 has in the overlap. Only cases 5 and 7 depend on x.
StructureRecord AdherendStructure(const JointModel& model, int segment, int column, double x)
{
    const int kc = model.kernelCase;
    if (segment == 1)
        return model.structures[0];
    if (segment == 3) {
        if (kc == 3)
            return model.structures[static_cast<size_t>(column)];
        return kc == 7 ? model.structures[6] : model.structures[1];
    }
    if (kc == 5)
        return SingleScarfStepProperties(model, column, x);
    if (kc == 7)
        return DoubleScarfStepProperties(model, column, x);
    return model.structures[static_cast<size_t>(column - 1)];
}

// Uses the same record pairs as the stiffness interpolation, but thickness is linear in both scarf
// cases: from 4 to 1 it is 2.5 halfway. Other cases have constant thickness.
double OverlapThickness(const JointModel& model, int column, double x)
{
    const auto& st = model.structures;
    if (model.kernelCase == 5) {
        if (column == 1)
            return st[0][18] - (st[0][18] - st[2][18]) * x / st[2][19];
        return st[3][18] - (st[3][18] - st[1][18]) * x / st[3][19];
    }
    if (model.kernelCase == 7) {
        double s0 = st[static_cast<size_t>(2 * column - 2)][18];
        double s1 = st[static_cast<size_t>(2 * column - 1)][18];
        return s0 - (s0 - s1) * x / model.segmentLengths[2];
    }
    return st[static_cast<size_t>(column - 1)][18];
}

void BuildJointOdeMatrix(const JointModel& model, int segment, int interval, int dimension, const Vec& modulus1,
                         const Vec& modulus2, const IterationInput& iteration, Mat& A, double x1, double /*x2*/,
                         double x)
{
    const int n = model.n;
    const int kc = model.kernelCase;
    // The adhesive terms are added with += and most entries are never written, so values of an
    // earlier station must be gone first.
    A.clear();
    int count = dimension / n;

    // Kinematic rows of every adherend, and the force rows of free adherends.
    for (int j = 1; j <= count; j++) {
        // N, Q and Nxy get no entries in this loop, so they stay constant along an adherend that
        // no adhesive touches.
        StructureRecord s = AdherendStructure(model, segment, j, x);
        StateIndex c = Components(model.modelCode, j, n);
        if (model.modelCode == 1) {
            double cm[5];
            BeamCompliance(s, cm);
            A[c.u][c.N] = cm[1];
            A[c.u][c.M] = cm[2];
            A[c.beta][c.N] = cm[3];
            A[c.beta][c.M] = cm[4];
        } else {
            double I[4][4];
            PlateCompliance(s, I);
            A[c.u][c.N] = I[1][1];
            A[c.u][c.M] = I[1][3];
            A[c.u][c.Nxy] = I[1][2];
            A[c.beta][c.N] = I[3][1];
            A[c.beta][c.M] = I[3][3];
            A[c.beta][c.Nxy] = I[3][2];
            A[c.v][c.N] = I[2][1];
            A[c.v][c.M] = I[2][3];
            A[c.v][c.Nxy] = I[2][2];
        }
        A[c.w][c.beta] = -1.0;
        A[c.M][c.Q] = 1.0;
    }
    if (segment != 2)
        return;

    // Adhesive station of the interval.
    int k = interval;
    const int M = model.segmentPoints[2];
    // In the second half of the overlap, a yielded station just after this interval moves the
    // modulus index on, except at the interval's start x1. With M = 10, interval 8 and one entry 9
    // in the list, k becomes 9 for x > x1 and stays 8 at x1.
    if (iteration.yielded != nullptr && !iteration.yielded->empty() && interval > M / 2 + 1 && x > x1)
        k += static_cast<int>(std::count(iteration.yielded->begin(), iteration.yielded->end(), interval + 1));

    const StateIndex a1 = Components(model.modelCode, 1, n);
    const StateIndex a2 = Components(model.modelCode, 2, n);
    const bool plate = model.modelCode == 2;

    if (count == 2) {
        const AdhesiveRecord& adh = model.adhesives[0];
        double E = modulus1[k];
        // The isotropic relation: E = 2600 with a ratio of 0.3 gives G = 1000.
        double G = E / (2.0 * (1.0 + adh[3]));
        double ta = adh[0];
        double t1 = OverlapThickness(model, 1, x);
        double t2 = OverlapThickness(model, 2, x);
        // Corrects the layer thickness for the scarf angle before stiffnesses and levers use it. A
        // record thickness of 3 over a length of 4 has cosine 0.8, so ta = 0.2 becomes 0.25.
        if (kc == 5)
            ta = ta / std::cos(std::atan(model.structures[0][18] / model.structures[2][19]));
        double g = G / ta;
        double e = E / ta;
        // T = g (u1 - t1/2 beta1 - u2 - t2/2 beta2), S = e (w1 - w2)
        const double T[5] = {0, g, -g * t1 / 2.0, -g, -g * t2 / 2.0};
        const int Tcols[5] = {0, a1.u, a1.beta, a2.u, a2.beta};
        // Distance from an adherend's mid-plane to the middle of the adhesive: t1 = 2 and ta = 0.2
        // give 1.1.
        double lever1 = (t1 + ta) / 2.0;
        double lever2 = (t2 + ta) / 2.0;
        for (int m = 1; m <= 4; m++) {
            // The shear acts on the two adherends with opposite signs in N, but with the same sign
            // in M, because it acts on the lower face of one and the upper face of the other.
            A[a1.N][Tcols[m]] += T[m];
            A[a2.N][Tcols[m]] -= T[m];
            A[a1.M][Tcols[m]] -= lever1 * T[m];
            A[a2.M][Tcols[m]] -= lever2 * T[m];
        }
        A[a1.Q][a1.w] += e;
        A[a1.Q][a2.w] -= e;
        A[a2.Q][a1.w] -= e;
        A[a2.Q][a2.w] += e;
        if (kc == 5) {
            const auto& st = model.structures;
            double Ls = st[2][19];
            // The mid-plane of a tapering adherend shifts by half the thickness change, which lets
            // N contribute to the moment. Thickness 4 to 1 over a length of 30 gives 3 / 60 =
            // 0.05.
            A[a1.M][a1.N] -= (st[0][18] - st[2][18]) / (2.0 * Ls);
            A[a2.M][a2.N] -= (st[1][18] - st[3][18]) / (2.0 * Ls);
        }
        if (plate) {
            A[a1.Nxy][a1.v] += g;
            A[a1.Nxy][a2.v] -= g;
            A[a2.Nxy][a1.v] -= g;
            A[a2.Nxy][a2.v] += g;
        }
        return;
    }

    // Two adhesive layers: adherend 1 in the middle, 2 on layer 1, 3 on layer 2.
    const StateIndex a3 = Components(model.modelCode, 3, n);
    const AdhesiveRecord& l1 = model.adhesives[0];
    const AdhesiveRecord& l2 = model.adhesives[1];
    double E1 = modulus1[k], E2 = modulus2[k];
    double G1 = E1 / (2.0 * (1.0 + l1[3])), G2 = E2 / (2.0 * (1.0 + l2[3]));
    double ta1 = l1[0], ta2 = l2[0];
    double t1 = OverlapThickness(model, 1, x);
    double t2 = OverlapThickness(model, 2, x);
    double t3 = OverlapThickness(model, 3, x);
    double g1 = G1 / ta1, g2 = G2 / ta2, e1 = E1 / ta1, e2 = E2 / ta2;
    const double T1[5] = {0, g1, -g1 * t1 / 2.0, -g1, -g1 * t2 / 2.0};
    const int T1cols[5] = {0, a1.u, a1.beta, a2.u, a2.beta};
    // Layer 2 lies on the opposite face of adherend 1 from layer 1, so the beta terms change sign
    // here, and the moment contributions below do too.
    const double T2[5] = {0, g2, g2 * t1 / 2.0, -g2, g2 * t3 / 2.0};
    const int T2cols[5] = {0, a1.u, a1.beta, a3.u, a3.beta};
    for (int m = 1; m <= 4; m++) {
        A[a1.N][T1cols[m]] += T1[m];
        A[a1.N][T2cols[m]] += T2[m];
        A[a1.M][T1cols[m]] -= (t1 + ta1) / 2.0 * T1[m];
        A[a1.M][T2cols[m]] += (t1 + ta2) / 2.0 * T2[m];
        A[a2.N][T1cols[m]] -= T1[m];
        A[a2.M][T1cols[m]] -= (t2 + ta1) / 2.0 * T1[m];
        A[a3.N][T2cols[m]] -= T2[m];
        A[a3.M][T2cols[m]] += (t3 + ta2) / 2.0 * T2[m];
    }
    // Adherend 1 is held by both peel springs, the outer two by one each and not by each other.
    // The coefficients of each Q row sum to zero, so an equal w of all three adherends causes no
    // peel stress.
    A[a1.Q][a1.w] += e1 + e2;
    A[a1.Q][a2.w] -= e1;
    A[a1.Q][a3.w] -= e2;
    A[a2.Q][a1.w] -= e1;
    A[a2.Q][a2.w] += e1;
    A[a3.Q][a1.w] -= e2;
    A[a3.Q][a3.w] += e2;
    if (kc == 7) {
        const auto& st = model.structures;
        double Lb = st[1][19];
        // Only the two outer adherends get a taper term, with opposite signs for the two sides of
        // the joint.
        A[a2.M][a2.N] += (st[3][18] - st[2][18]) / (2.0 * Lb);
        A[a3.M][a3.N] -= (st[5][18] - st[4][18]) / (2.0 * Lb);
    }
    if (plate) {
        A[a1.Nxy][a1.v] += g1 + g2;
        A[a1.Nxy][a2.v] -= g1;
        A[a1.Nxy][a3.v] -= g2;
        A[a2.Nxy][a1.v] -= g1;
        A[a2.Nxy][a2.v] += g1;
        A[a3.Nxy][a1.v] -= g2;
        A[a3.Nxy][a3.v] += g2;
    }
}

} // namespace jk
