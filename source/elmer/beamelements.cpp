// Two-node 3-D beam elements of stiffeners and end beams: the section values
// taken from a cross-section, the element stiffness with end releases, the
// consistent mass matrix and the local axes.
#include "elmer/elmer.h"

#include "beam/beam.h"

#include <cmath>

namespace {

double Distance(const double P1[3], const double P2[3])
{
    const double d[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Makes the cross-section (or the current one) current, computes its
// properties and reads the section values of a beam from P1 to P2.
void ReadSectionValues(const double P1[3], const double P2[3], Handle crossSection, double values[14])
{
    if (crossSection != nullptr)
        SetCurrentItem(crossSection);
    const Handle section = GetCurrentItem(IT_CROSSEC);
    // Must run before the loop below, which reads the computed properties from the section item.
    // Nothing here puts the earlier current item back.
    ComputeCrossSectionProperties();
    // Pairs of slot in values and section variable. Slot 9 is not written and keeps what the
    // caller had there. Slot 11 is the element length, set after the loop.
    const int slots[][2] = {{0, VRCS_A},   {1, VRCS_EIz}, {2, VRCS_EIy},  {3, VRCS_ExA}, {4, VRCS_GyA},
                            {5, VRCS_GzA}, {6, VRCS_GJx}, {7, VRCS_ky},   {8, VRCS_kz},  {10, VRCS_Csw},
                            {12, VRCS_mL}, {13, VRCS_RJb}};
    for (const auto& [slot, var] : slots)
        values[slot] = GetItemDoubleVar(var, section);
    values[11] = Distance(P1, P2);
}

// Copies the upper triangle to the lower one, so the builders set only entries whose row is not
// greater than the column.
void Mirror(double* matrix)
{
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < r; ++c)
            matrix[12 * r + c] = matrix[12 * c + r];
}

} // namespace

int LoadStiffenerBeamSection(const double P1[3], const double P2[3], Handle crossSection, double values[14])
{
    ReadSectionValues(P1, P2, crossSection, values);
    // A shear stiffness that is zero, negative or at least 1e32 is replaced by a large finite one.
    // The negated test also catches NaN, which fails both comparisons.
    for (int slot : {4, 5})
        if (!(values[slot] > 0.0 && values[slot] < 1e32))
            values[slot] = 1e16;
    return 14;
}

// Rows and columns 0 to 5 are the three displacements and three rotations of the first node, 6 to
// 11 those of the second. L is a divisor up to its cube, so the nodes must not coincide. Returns
// the matrix order, 12.
int BuildBeamStiffnessMatrix(double* matrix, int releaseFlags, const double values[14])
{
    const double EIz = values[1], EIy = values[2], EA = values[3], GJ = values[6], L = values[11];
    const bool coupled = (releaseFlags & 0x2000) == 0;
    for (int k = 0; k < 144; ++k)
        matrix[k] = 0.0;
    auto set = [matrix](int r, int c, double value) { matrix[12 * r + c] = value; };
    set(0, 0, EA / L), set(6, 6, EA / L), set(0, 6, -EA / L);
    set(1, 1, 12 * EIz / (L * L * L)), set(7, 7, 12 * EIz / (L * L * L)), set(1, 7, -12 * EIz / (L * L * L));
    set(2, 2, 12 * EIy / (L * L * L)), set(8, 8, 12 * EIy / (L * L * L)), set(2, 8, -12 * EIy / (L * L * L));
    set(3, 3, GJ / L), set(9, 9, GJ / L), set(3, 9, -GJ / L);
    set(4, 4, 4 * EIy / L), set(10, 10, 4 * EIy / L), set(4, 10, 2 * EIy / L);
    set(5, 5, 4 * EIz / L), set(11, 11, 4 * EIz / L), set(5, 11, 2 * EIz / L);
    // These terms tie displacements to rotations. Flag 0x2000 leaves them out, and bending then
    // acts on each separately.
    if (coupled) {
        set(1, 5, 6 * EIz / (L * L)), set(1, 11, 6 * EIz / (L * L));
        set(7, 11, -6 * EIz / (L * L)), set(5, 7, -6 * EIz / (L * L));
        set(2, 4, -6 * EIy / (L * L)), set(2, 10, -6 * EIy / (L * L));
        set(8, 10, 6 * EIy / (L * L)), set(4, 8, 6 * EIy / (L * L));
    }
    const bool singleEnd = (releaseFlags & 0x4000) != 0;
    // Bits 0 to 5 release the first node, bits 6 to 11 the second. Flag value 0x020 clears (5,5),
    // (11,11) and (5,11); with 0x4000 added, (11,11) stays.
    for (int k = 0; k < 6; ++k) {
        const bool end1 = (releaseFlags >> k) & 1, end2 = (releaseFlags >> (k + 6)) & 1;
        if (singleEnd) {
            if (end1)
                set(k, k, 0.0), set(k, k + 6, 0.0);
            if (end2)
                set(k + 6, k + 6, 0.0), set(k, k + 6, 0.0);
        } else if (end1 || end2) {
            set(k, k, 0.0), set(k + 6, k + 6, 0.0), set(k, k + 6, 0.0);
        }
    }
    // Comes after the releases, which clear entries in the upper triangle only.
    Mirror(matrix);
    return 12;
}

int BuildBeamMassMatrix(const double values[14], double* matrix)
{
    const double A = values[0], L = values[11], m = values[12], R = values[13];
    for (int k = 0; k < 144; ++k)
        matrix[k] = 0.0;
    struct Entry {
        double factor;
        int row, column;
    };
    struct Coefficient {
        double value;
        std::initializer_list<Entry> entries;
    };
    // Each value is shared by the entries after it, with factors for sign and ratio. Axially, 140
    // and 0.5 * 140 = 70 become 1/3 and 1/6 of the beam's mass after scaling by m * L / 420. The
    // area must not be zero, as R is divided by it.
    const Coefficient table[] = {
        {140.0, {{1, 0, 0}, {1, 6, 6}, {0.5, 0, 6}}},
        {156.0, {{1, 1, 1}, {1, 2, 2}, {1, 7, 7}, {1, 8, 8}}},
        {140.0 * R / A, {{1, 3, 3}, {1, 9, 9}, {0.5, 3, 9}}},
        {4.0 * L * L, {{1, 4, 4}, {1, 5, 5}, {1, 10, 10}, {1, 11, 11}, {-0.75, 4, 10}, {-0.75, 5, 11}}},
        {22.0 * L, {{1, 1, 5}, {1, 8, 10}, {-1, 2, 4}, {-1, 7, 11}}},
        {54.0, {{1, 1, 7}, {1, 2, 8}}},
        {13.0 * L, {{1, 5, 7}, {1, 2, 10}, {-1, 4, 8}, {-1, 1, 11}}},
    };
    for (const Coefficient& coefficient : table)
        for (const Entry& e : coefficient.entries)
            matrix[12 * e.row + e.column] = e.factor * coefficient.value;
    Mirror(matrix);
    const double scale = m * L / 420.0;
    for (int k = 0; k < 144; ++k)
        matrix[k] *= scale;
    // The number of matrix entries, unlike the stiffness builder, which returns the order.
    return 144;
}

int ComputeStiffenerBeamMass(const double P1[3], const double P2[3], Handle crossSection, double* matrix)
{
    double values[14] = {};
    ReadSectionValues(P1, P2, crossSection, values);
    return BuildBeamMassMatrix(values, matrix);
}

// The beam direction gives e1, and the part of v at right angles to it gives e2. P1 and P2 must
// differ and v must not be parallel to the beam, or a length used as divisor is zero.
void ComputeBeamLocalAxes(const double P1[3], const double P2[3], const double v[3], double e1[3], double e2xe1[3],
                          double e2[3])
{
    const double d[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double dv = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    double u[3];
    // Removes the part of v along d, multiplied through by dd to avoid a division. For d = (2,0,0)
    // and v = (1,1,0), dd is 4, dv is 2 and u is (0,4,0), so e2 is (0,1,0) and e2xe1 is (0,0,-1).
    for (int k = 0; k < 3; ++k)
        u[k] = dd * v[k] - dv * d[k];
    const double dLength = std::sqrt(dd);
    const double uLength = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int k = 0; k < 3; ++k) {
        e1[k] = d[k] / dLength;
        e2[k] = u[k] / uLength;
    }
    e2xe1[0] = e2[1] * e1[2] - e2[2] * e1[1];
    e2xe1[1] = e2[2] * e1[0] - e2[0] * e1[2];
    e2xe1[2] = e2[0] * e1[1] - e2[1] * e1[0];
    // Clears rounding residue, so beams along a global axis get exact zeros.
    for (double* axis : {e1, e2xe1, e2})
        for (int k = 0; k < 3; ++k)
            if (std::fabs(axis[k]) < 1e-13)
                axis[k] = 0.0;
}
