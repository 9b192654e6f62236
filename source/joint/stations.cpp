// Plate-model station evaluation: mid-plane strains and the secondary
// resultants N_y, M_y, M_xy and Q_y that a plate strip in cylindrical bending
// carries at every adherend station (eps_y, kappa_y and kappa_xy taken as 0).
#include "joint/kernel_internal.h"

namespace jk {

namespace {

// Plate station record elements.
constexpr int kV = 4, kN = 5, kM = 6, kNxy = 8, kX = 9, kQy = 16;

// Number of station records of adherend array a (1..3).
int StationCount(const JointModel& model, int a)
{
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2];
    const int M3 = model.segments >= 3 ? model.segmentPoints[3] : 0;
    if (a == 1)
        return M1 + M2 + 1;
    if (model.kernelCase == 2)
        return M2 + 1;
    // Case 7 has one record more, because the junction is stored twice at the same x.
    return model.kernelCase == 7 ? M2 + M3 + 2 : M2 + M3 + 1;
}

// Structure of adherend a at station j (tapered in a scarf overlap).
StructureRecord StationStructure(const JointModel& model, int a, int j, double x)
{
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2];
    if (a == 1)
        return j <= M1 ? model.structures[0] : AdherendStructure(model, 2, 1, x);
    if (j <= M2 + 1)
        return AdherendStructure(model, 2, a, x);
    return AdherendStructure(model, 3, a - 1, x);
}

// The compliance turns (N, Nxy, M) into strains, and the stiffness elements turn these into the
// secondary resultants. Element 11 holds the curvature with reversed sign, while elements 13 to 15
// use the unreversed value. Element 15 is differentiated for Q_y, so an adherend's records must be
// complete before that.
void Resultants(const StructureRecord& s, double* rec)
{
    double I[4][4];
    PlateCompliance(s, I);
    double N = rec[kN], M = rec[kM], Nxy = rec[kNxy];
    double eps = I[1][1] * N + I[1][2] * Nxy + I[1][3] * M;
    double kappa = I[3][1] * N + I[3][2] * Nxy + I[3][3] * M;
    double gamma = I[2][1] * N + I[2][2] * Nxy + I[2][3] * M;
    rec[10] = eps;
    rec[11] = -kappa;
    rec[12] = gamma;
    rec[13] = s[1] * eps + s[4] * gamma + s[7] * kappa;
    rec[14] = s[7] * eps + s[10] * gamma + s[13] * kappa;
    rec[15] = s[8] * eps + s[11] * gamma + s[14] * kappa;
}

} // namespace

void EvaluateAdherendStations(const JointModel& model, const std::vector<Vec>& moduli,
                              std::vector<StationArray*> arrays)
{
    // Beam records keep x in element 7 and have no places for these quantities.
    if (model.modelCode == 1)
        return;
    const int kc = model.kernelCase;
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2];
    const int count = model.adhesiveLayers == 2 ? 3 : 2;
    const bool scarf = kc == 5 || kc == 7;

    for (int a = 1; a <= count; a++) {
        StationArray& arr = *arrays[static_cast<size_t>(a - 1)];
        for (int j = 1; j <= StationCount(model, a); j++)
            Resultants(StationStructure(model, a, j, arr[j][kX]), arr[j]);
    }

    // In-plane shear of the adhesive on adherend a at overlap station m, with
    // the modulus and thickness of station mProps.
    auto C = [&](int a, int m, int mProps) {
        StationArray& s1 = *arrays[0];
        double x = (*arrays[1])[mProps][kX];
        double v1 = s1[M1 + m][kV];
        double result = 0.0;
        // Adherend 1 sums over the layers, the others take just layer a - 1. A term is the shear
        // strain (vOther - v1) / adh[0] times G times the lever (t + adh[0]) / 2. A difference of
        // 0.01 with t = 2, adh[0] = 0.2 and G = 1000 gives 55, entered as -55 for layer 1.
        for (int layer = 1; layer <= model.adhesiveLayers; layer++) {
            if (a != 1 && a != layer + 1)
                continue;
            const AdhesiveRecord& adh = model.adhesives[static_cast<size_t>(layer - 1)];
            double G = moduli[static_cast<size_t>(layer - 1)][mProps] / (2.0 * (1.0 + adh[3]));
            double t = scarf ? OverlapThickness(model, a, x) : model.structures[static_cast<size_t>(a - 1)][18];
            double vOther = (*arrays[static_cast<size_t>(layer)])[m][kV];
            double term = (vOther - v1) * (t + adh[0]) * G / (2.0 * adh[0]);
            result += layer == 1 ? -term : term;
        }
        return result;
    };

    for (int a = 1; a <= count; a++) {
        StationArray& arr = *arrays[static_cast<size_t>(a - 1)];
        const int last = StationCount(model, a);
        // Slopes of M_xy over x. Numerator and denominator change sign together, so they also hold
        // where x falls with the record number, as in cases 2 and 3. The two records used must
        // differ in x.
        auto Dplus = [&](int j) { return (arr[j + 1][15] - arr[j][15]) / (arr[j + 1][kX] - arr[j][kX]); };
        auto Dminus = [&](int j) { return (arr[j][15] - arr[j - 1][15]) / (arr[j][kX] - arr[j - 1][kX]); };
        if (a == 1) {
            for (int j = 1; j <= M1; j++)
                arr[j][kQy] = Dplus(j);
            if (M1 >= 1)
                arr[M1 + 1][kQy] = arr[M1][kQy];
            for (int m = 2; m <= M2; m++)
                arr[M1 + m][kQy] = (Dminus(M1 + m) + Dplus(M1 + m)) / 2.0 + C(1, m, m);
            // Adherend 1 ends here, which leaves just the backward slope. Modulus and thickness
            // are read at station M2 instead of the end station.
            arr[M1 + M2 + 1][kQy] = Dminus(M1 + M2 + 1) + C(1, M2 + 1, M2);
            continue;
        }
        arr[1][kQy] = Dplus(1) + C(a, 1, 1);
        for (int m = 2; m <= M2; m++)
            arr[m][kQy] = (Dminus(m) + Dplus(m)) / 2.0 + C(a, m, m);
        // In case 2 record M2 + 1 is the last, and Dplus there would read past it.
        if (kc == 2)
            continue;
        // In case 7 records M2 + 1 and M2 + 2 share the x of the junction, where Dplus would
        // divide by zero; scarfs repeat the previous value instead.
        arr[M2 + 1][kQy] = scarf ? arr[M2][kQy] : Dplus(M2 + 1);
        for (int j = M2 + 2; j < last; j++)
            arr[j][kQy] = Dplus(j);
        arr[last][kQy] = arr[last - 1][kQy];
    }
}

} // namespace jk
