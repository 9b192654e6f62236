// Adhesive layer evaluation along the overlap: peel and shear stresses from the
// adherend states, their curves and peaks in the result record, principal
// stresses and strains per station, and the equivalent stress and strain with
// which the nonlinear adhesive is compared against its stress-strain curve.
#include "joint/kernel_internal.h"

#include "store/store.h"

#include <cmath>

namespace jk {

namespace {

// Derives the adhesive stresses at each overlap station from the difference between the states of
// the two adherends, times the modulus over the adhesive thickness. AdhesiveStresses writes the
// curves and signed peaks to the result, then the same stresses with their principal values and
// strains to the layer's station records. ComputeAdhesiveInvariants reads those principal entries,
// so the records must be filled before it is called. Stations count from 1 in the states and
// records, while the result uses its own index.
constexpr double kScale = 1000.0;

// Thicknesses of adherend 1 and of the other adherend at station k of a layer.
void LayerThicknesses(const JointModel& model, int layer, double x1, double xOther, double& h1, double& hOther)
{
    const auto& t = model.structures;
    const int kc = model.kernelCase;
    const bool plate = model.modelCode == 2;
    const double L2 = model.segmentLengths[2];
    if (layer == 1 && kc == 5) {
        double Ls = t[2][19];
        // Linear taper between the end thicknesses: from 4 at x1 = 0 to 2 at x1 = Ls, halfway
        // gives 3. Here each adherend is measured along its own coordinate, unlike kernel case 7
        // below, which uses xOther for both.
        h1 = t[0][18] - (t[0][18] - t[2][18]) * x1 / Ls;
        hOther = t[3][18] - (t[3][18] - t[1][18]) * xOther / Ls;
    } else if (layer == 1 && kc == 7 && plate) {
        h1 = t[0][18] - (t[0][18] - t[1][18]) * xOther / L2;
        hOther = t[2][18] - (t[2][18] - t[3][18]) * xOther / L2;
    } else if (layer == 1) {
        h1 = t[0][18];
        hOther = t[1][18];
    } else if (kc == 7 && plate) {
        h1 = t[0][18] - (t[0][18] - t[1][18]) * xOther / L2;
        hOther = t[4][18] - (t[4][18] - t[5][18]) * xOther / L2;
    } else {
        h1 = t[0][18];
        hOther = t[2][18];
    }
}

// Magnitudes are compared but the signed value is stored, and a tie keeps the earlier station: 3,
// -5, 5 leaves -5. The first station overwrites without comparing, so a peak of an earlier
// evaluation cannot survive.
void UpdatePeak(JointKernelResult& result, int valueElement, int positionElement, double value, double x, bool first)
{
    if (first || std::fabs(value) > std::fabs(result.at(valueElement))) {
        result.at(valueElement) = value;
        result.at(positionElement) = x;
    }
}

} // namespace

void PrincipalAdhesiveStresses(double sigma, double tauX, double tauY, double out[3])
{
    // The characteristic cubic of a stress state with one normal stress and two shears, highest
    // power first. For sigma 3, tauX 2 and tauY 0 it is s^3 - 3s^2 - 4s, with the roots 4, -1 and
    // 0.
    const double c[4] = {1.0, -sigma, -(tauX * tauX + tauY * tauY), 0.0};
    double re[3] = {0, 0, 0}, im[3] = {0, 0, 0};
    out[0] = out[1] = out[2] = 0.0;
    int found = SolveRealPolynomial(c, re, im);
    int next = 0;
    // Roots that are not zero are packed to the front in the solver's order, which is not sorted
    // by size; the places left over keep the zeros set above.
    for (int i = 0; i < found && i < 3; i++)
        if (re[i] != 0.0)
            out[next++] = re[i];
}

void AdhesiveStresses(JointModel& model, int layer, const Vec& modulus, const StationArray& adherend1,
                      const StationArray& other, JointKernelResult& result)
{
    const int n = model.n;
    const int kc = model.kernelCase;
    const int M1 = model.segmentPoints[1], M2 = model.segmentPoints[2];
    const int M3 = model.segments >= 3 ? model.segmentPoints[3] : 0;
    const bool plate = model.modelCode == 2;
    const AdhesiveRecord& adh = model.adhesives[static_cast<size_t>(layer - 1)];
    const double ta = adh[0];
    const double nu = adh[3];
    // The second layer lies on the opposite face of adherend 1, which flips the sign of the peel
    // difference and of the half-thickness offsets.
    const double side = layer == 1 ? 1.0 : -1.0;
    auto& stations = model.adhesiveStations[static_cast<size_t>(layer - 1)];

    result.SetAdhPointCount(layer, M2 + 1);
    double coordinate = 0.0;
    for (int k = 1; k <= M2 + 1; k++) {
        const double* s1 = adherend1[M1 + k];
        const double* s2 = other[k];
        double E = modulus[k];
        double G = E / (2.0 * (1.0 + nu));
        double h1, h2;
        LayerThicknesses(model, layer, s1[n + 1], s2[n + 1], h1, h2);
        double sigma = side * kScale * (s1[2] - s2[2]) * E / ta;
        // The shear follows from the displacements at the two bonded faces, not at the mid-planes,
        // so each gets its rotation times half its thickness added or subtracted.
        double tauX = kScale * G / ta * ((s2[1] + side * h2 / 2.0 * s2[3]) - (s1[1] - side * h1 / 2.0 * s1[3]));
        double tauY = plate ? kScale * G / ta * (s2[4] - s1[4]) : 0.0;

        // With M1 = 10 and M2 = 20, stations 1 to 21 go to indices 10 to 30. Kernel case 2 runs
        // backwards from 20 to 0, and case 3 also runs backwards but shifted by M3.
        int index = kc == 2 ? M2 + 1 - k : (kc == 3 ? M2 + M3 + 1 - k : M1 + k - 1);
        double x = s2[n + 1] / kScale;
        result.at(JointKernelResult::AdhSigma(layer, index)) = sigma * 1e6;
        result.at(JointKernelResult::AdhTauX(layer, index)) = tauX * 1e6;
        if (plate)
            result.at(JointKernelResult::AdhTauY(layer, index)) = tauY * 1e6;
        result.at(JointKernelResult::AdhX(layer, index)) = x;
        UpdatePeak(result, JointKernelResult::AdhSigmaMax(layer), JointKernelResult::AdhSigmaMaxX(layer), sigma * 1e6,
                   x, k == 1);
        UpdatePeak(result, JointKernelResult::AdhTauXMax(layer), JointKernelResult::AdhTauXMaxX(layer), tauX * 1e6, x,
                   k == 1);
        if (plate)
            UpdatePeak(result, JointKernelResult::AdhTauYMax(layer), JointKernelResult::AdhTauYMaxX(layer),
                       tauY * 1e6, x, k == 1);

        // The records hold the stresses without the factor 1e6 of the result, and a coordinate
        // that starts at 0 and grows by one step of the overlap per station.
        AdhesiveStationRecord& rec = stations[static_cast<size_t>(k)];
        rec[0] = coordinate;
        coordinate += model.segmentLengths[2] / M2;
        rec[1] = sigma;
        rec[2] = tauX;
        if (plate)
            rec[3] = tauY;
        double principal[3];
        PrincipalAdhesiveStresses(sigma, tauX, tauY, principal);
        for (int a = 0; a < 3; a++) {
            rec[static_cast<size_t>(9 + a)] = principal[a];
            double others = principal[(a + 1) % 3] + principal[(a + 2) % 3];
            // Hooke's law for principal directions: each strain is its own stress less nu times
            // the sum of the other two, over the modulus. Slots 5 to 7 match the stresses in slots
            // 9 to 11.
            rec[static_cast<size_t>(5 + a)] = (principal[a] - nu * others) / (E * kScale);
        }
    }
}

void ComputeAdhesiveInvariants(const std::vector<AdhesiveStationRecord>& records, int N, double nu, double Sr,
                               Vec& equivalentStrain, Vec& equivalentStress)
{
    // Sr weighs the hydrostatic part. With Sr = 1, f is 0 and c is sqrt(3), which leaves the von
    // Mises stress. Sr must not be 0.
    const double c = std::sqrt(3.0) * (Sr + 1.0) / (2.0 * Sr);
    const double f = (Sr - 1.0) / (2.0 * Sr);
    for (int i = 1; i <= N; i++) {
        const AdhesiveStationRecord& r = records[static_cast<size_t>(i)];
        double s1 = r[9], s2 = r[10], s3 = r[11];
        double e1 = r[5], e2 = r[6], e3 = r[7];
        double J2D = ((s1 - s2) * (s1 - s2) + (s2 - s3) * (s2 - s3) + (s3 - s1) * (s3 - s1)) / 6.0;
        double J1 = s1 + s2 + s3;
        double I2D = ((e1 - e2) * (e1 - e2) + (e2 - e3) * (e2 - e3) + (e3 - e1) * (e3 - e1)) / 6.0;
        double I1 = e1 + e2 + e3;
        equivalentStress[i] = c * std::sqrt(J2D) + f * J1;
        // The divisors make uniaxial tension map to itself: a stress of 100 gives 100 for any Sr,
        // and its axial strain likewise. Uniaxial compression of 130 with Sr = 1.3 also gives 100.
        // nu must stay below 0.5, where the last term would divide by zero.
        equivalentStrain[i] = c / (1.0 + nu) * std::sqrt(I2D) + f / (1.0 - 2.0 * nu) * I1;
    }
}

} // namespace jk
