// The bonded joint kernel's entry: the joint type's kernel case, the work
// records converted to kN and mm, the end conditions of the load case, the
// interval counts of the segments, then the run control; failures and a
// cancelled run end the call with 0.
#include "joint/kernel_internal.h"

#include "analysis/analysis.h"
#include "startup/startup.h"
#include "store/store.h"

#include <cmath>
#include <cstdio>

double& JointKernelInput::LamThickness(int k)
{
    // The slots aren't contiguous, and laminates 7 and 8 are crossed: 7 reads slot 296 and 8 reads
    // slot 295. The index must lie within 0 to 9.
    static constexpr int kElement[10] = {0, 270, 271, 272, 273, 274, 294, 296, 295, 297};
    return d[kElement[k]];
}

double JointKernelInput::LamThickness(int k) const
{
    // The cast only reuses the slot table; the value is read and returned as a copy, so the input
    // is not changed.
    return const_cast<JointKernelInput*>(this)->LamThickness(k);
}

int JointKernelResult::AdhPointCount(int a) const
{
    // The adhesive layers share one double as integer storage, with layer a in position a - 1. The
    // counts read by PointCount have a double chosen by PointCountSlot instead.
    return jk::GetSlotInt(d_[kAdhPointCount], a - 1);
}

void JointKernelResult::SetAdhPointCount(int a, int count)
{
    jk::SetSlotInt(d_[kAdhPointCount], count, a - 1);
}

int JointKernelResult::PointCount(int s) const
{
    return jk::GetSlotInt(d_[static_cast<size_t>(PointCountSlot(s))]);
}

void JointKernelResult::SetPointCount(int s, int count)
{
    jk::SetSlotInt(d_[static_cast<size_t>(PointCountSlot(s))], count);
}

namespace jk {

namespace {

// Lengths arrive in metres and are worked on in millimetres.
constexpr double kLengthScale = 1000.0;

bool Present(double value)
{
    // DBL_MAX, about 1.7977e308, marks a value not given and lies just above this limit. Infinity
    // and NaN fail the test as well.
    return value < 1.79e308;
}

// Joint types can share a kernel case: the single strap and the doubler both run as case 2, the
// double lap and double strap as case 3. The strap flag is what separates them later, in the end
// conditions.
struct KernelCaseRow {
    int jointType, kernelCase, structures, segments, layers;
    bool strap;
};
constexpr KernelCaseRow kKernelCases[] = {
    {JT_SINGLELAP, 1, 2, 3, 1, false},   {JT_SINGLESTRAP, 2, 2, 2, 1, true},
    {JT_DOUBLELAP, 3, 3, 3, 2, false},   {JT_DOUBLESTRAP, 3, 3, 3, 2, true},
    {JT_SINGLESCARF, 5, 4, 3, 1, false}, {JT_DOUBLESCARF, 7, 7, 3, 2, false},
    {JT_BONDEDDOUBLER, 2, 2, 2, 1, false},
};

// Laminate blocks of the structures per kernel case.
const std::vector<int>& StructureBlocks(int kernelCase)
{
    // The order matters, since later code addresses structures by position. In the double scarf
    // list, position 2 holds block 6 and position 4 holds block 7, the two that
    // ApplyScarfStepFloor examines. Cases 1 and 2 fall to the default pair.
    static const std::vector<int> kTwo = {1, 2}, kThree = {1, 2, 3}, kSingleScarf = {1, 2, 4, 5},
                                  kDoubleScarf = {1, 4, 6, 8, 7, 9, 2};
    switch (kernelCase) {
    case 3:
        return kThree;
    case 5:
        return kSingleScarf;
    case 7:
        return kDoubleScarf;
    default:
        return kTwo;
    }
}

StructureRecord StructureFromBlock(const JointKernelInput& input, int block)
{
    const double* b = input.LamBlock(block);
    StructureRecord s{};
    const int upper[5] = {0, 1, 2, 5, 8}; // 11, 12, 16, 26, 66 within a 3 x 3 block
    const int aSlots[5] = {0, 1, 2, 4, 5};
    const int bSlots[5] = {6, 7, 8, 10, 11};
    for (int t = 0; t < 5; t++) {
        // Each block holds three 3 x 3 matrices in a row, starting at 0, 9 and 18. The first goes
        // from N/m to kN/mm by 1e6, the second from N to kN by 1000, and the third needs no factor
        // because 1 N m equals 1 kN mm. Slots 3 and 9 remain zero.
        s[static_cast<size_t>(aSlots[t])] = b[upper[t]] / 1e6;
        s[static_cast<size_t>(bSlots[t])] = b[9 + upper[t]] / 1000.0;
        s[static_cast<size_t>(12 + t)] = b[18 + upper[t]];
    }
    s[18] = input.LamThickness(block) * kLengthScale;
    return s;
}

// Ends of the structures measured from the loaded end (index 19).
void SetEndPositions(JointModel& m, const JointKernelInput& input, int jointType)
{
    // The overlap length is read from the first adhesive record, so that record must be filled
    // before this call.
    const double L = m.adhesives[0][1];
    const double s = kLengthScale;
    const double L1 = input.d[JI_LengthL1], L2 = input.d[JI_LengthL2];
    const double Lc = input.d[JI_LengthLc], Ltot = input.d[JI_LengthLtot];
    // Three ways to the same position, taken in order of what is given. With L = 20 mm, L1 = 0.1 m
    // gives 100 + 20 = 120, and Lc = 0.11 m gives 110 + 10 = 120. The last way needs both Ltot and
    // L2; for 0.2 and 0.08 m it also gives 120.
    auto fromL1 = [&] {
        if (Present(L1))
            return L1 * s + L;
        if (Present(Lc))
            return Lc * s + L / 2.0;
        return (Ltot - L2) * s;
    };
    // The mirror of fromL1, but Lc is measured from the loaded end, so it must be taken off Ltot.
    // With Ltot = 0.2 m, Lc = 0.11 m and L = 20 mm the result is 90 + 10 = 100, the same as L2 =
    // 0.08 m plus the overlap.
    auto fromL2 = [&] {
        if (Present(L2))
            return L2 * s + L;
        if (Present(Ltot) && Present(Lc))
            return (Ltot - Lc) * s + L / 2.0;
        return (Ltot - L1) * s;
    };
    auto& st = m.structures;
    // For these joints Lc is used as the end position directly and Ltot counts by half, without
    // the L / 2 added in fromL1. If none of the three is given, the position stays 0.
    if (m.kernelCase == 2 || jointType == JT_DOUBLESTRAP) {
        if (Present(L1))
            st[0][19] = L1 * s + L;
        else if (Present(Lc))
            st[0][19] = Lc * s;
        else if (Present(Ltot))
            st[0][19] = Ltot * s / 2.0;
        // This leaves the double strap a third segment 0.1 mm long, because SetSegmentPoints
        // subtracts L again.
        if (jointType == JT_DOUBLESTRAP)
            st[1][19] = L + 0.1;
    } else if (jointType == JT_DOUBLELAP) {
        // The double lap takes the two sides the other way round: structure 0 is measured with L2
        // and structure 1 with L1.
        st[0][19] = fromL2();
        st[1][19] = fromL1();
    } else {
        st[0][19] = fromL1();
        st[1][19] = fromL2();
    }
    // The inner scarf structures end with the overlap itself.
    if (m.kernelCase == 5)
        st[2][19] = st[3][19] = L;
    if (m.kernelCase == 7)
        st[2][19] = L;
}

void ApplyScarfStepFloor(JointModel& m)
{
    const StructureRecord& lam1 = m.structures[0];
    for (size_t step : {size_t(2), size_t(4)}) {
        StructureRecord& s = m.structures[step];
        // A step is replaced when the first laminate is stiff and the step is weak, in slot 0 or
        // in slot 12. For example, 60 in the laminate with 10 in the step triggers it, while 40
        // with 10 does not unless slot 12 does. The whole record is exchanged, not just the low
        // value, and only the end position is carried over.
        if ((lam1[0] > 45 && s[0] < 21) || (lam1[12] > 0.21 && s[12] < 0.0268)) {
            double end = s[19];
            s = StructureRecord{};
            s[0] = 20.62, s[1] = 0.35, s[5] = 0.26;
            s[12] = 0.0268, s[13] = 0.0005, s[16] = 0.00034;
            s[18] = 0.125;
            s[19] = end;
        }
    }
}

// Equivalent stress and strain of a uniaxial stress point, with its principal
// values and invariants, into the adhesive record slots of point p (0, 1).
void StressPoint(AdhesiveRecord& r, int p, double stress, double strain, double nu, double c1, double c2,
                 double& eqStress, double& eqStrain)
{
    // One stress acts alone, and the strain contracts sideways by nu. For a positive stress the
    // formulas below return the input: with S = 1, c1 is the root of 3 and c2 is 0, J2s is stress
    // squared over 3, and eqStress equals stress. The strain divisors 1 - 2 nu and 1 + nu do the
    // same for eqStrain, so nu must not be 0.5.
    const double s[3] = {stress, 0.0, 0.0};
    const double e[3] = {strain, -nu * strain, -nu * strain};
    for (int a = 0; a < 3; a++) {
        r[static_cast<size_t>(34 + 3 * a + p)] = s[a];
        r[static_cast<size_t>(43 + 3 * a + p)] = e[a];
    }
    auto J2D = [](const double* v) {
        return ((v[0] - v[1]) * (v[0] - v[1]) + (v[1] - v[2]) * (v[1] - v[2]) + (v[2] - v[0]) * (v[2] - v[0])) / 6.0;
    };
    double J2s = J2D(s), I1s = s[0] + s[1] + s[2];
    double J2e = J2D(e), I1e = e[0] + e[1] + e[2];
    r[static_cast<size_t>(52 + 3 * p)] = J2s;
    r[static_cast<size_t>(53 + 3 * p)] = I1s;
    r[static_cast<size_t>(58 + 3 * p)] = J2e;
    r[static_cast<size_t>(59 + 3 * p)] = I1e;
    eqStress = c2 * I1s + c1 * std::sqrt(J2s);
    eqStrain = c2 * I1e / (1.0 - 2.0 * nu) + c1 * std::sqrt(J2e) / (1.0 + nu);
}

void BuildAdhesiveCurve(AdhesiveRecord& r, const JointKernelInput& input, double nu)
{
    const double* first = input.Adh1First();
    const double* final = input.Adh1Final();
    // The second entry of a stress point is optional, but entries 0 and 2 of both points are
    // required, since the curve is built from them.
    if (!Present(first[0]) || !Present(first[2]) || !Present(final[0]) || !Present(final[2]))
        KernelError("The adhesive needs both its first and its final stress point");
    // Without final[1] the ratio is 1, which makes c2 zero and removes the I1 terms from the
    // equivalent values.
    double S = Present(final[1]) && Present(final[0]) ? final[1] / final[0] : 1.0;
    double c1 = (S + 1.0) * std::sqrt(3.0) / (2.0 * S);
    double c2 = (S - 1.0) / (2.0 * S);
    double sigma1, eps1, sigma2, eps2;
    StressPoint(r, 0, first[0] / 1e6, first[2], nu, c1, c2, sigma1, eps1);
    StressPoint(r, 1, final[0] / 1e6, final[2], nu, c1, c2, sigma2, eps2);
    r[4] = S;
    r[5] = sigma1;
    r[6] = sigma2;
    r[7] = eps2;
    // The curve has three points: the origin, the first point and the final point. Stresses start
    // at slot 9 and strains at slot 20, in matching order.
    SetSlotInt(r[8], 3);
    r[9] = 0.0, r[10] = sigma1, r[11] = sigma2;
    r[20] = 0.0, r[21] = eps1, r[22] = eps2;
    r[31] = c1;
    r[32] = c2;
}

// The order must match the values array in SetEndConditions, which is indexed by this enum. Comp
// likewise indexes the tables in ComponentIndex.
enum Value { kZero, kN, kNxy, kM, kMopp, kQ };
enum Comp { U, W, B, V, N, M, Q, NXY };
struct Prescribe {
    Comp comp;
    Value value;
};
using EndRow = std::vector<Prescribe>;

int ComponentIndex(int modelCode, Comp c)
{
    // The beam model has no V or NXY, and 0 marks them as absent. The remaining components close
    // up, so Q is 6 for the beam and 7 for the plate.
    static const int beam[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    static const int plate[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    return modelCode == 1 ? beam[c] : plate[c];
}

void SetEndConditions(JointModel& m, const JointKernelInput& input)
{
    const int support = input.i[JI_SupportCase];
    // Line loads go from N/m to kN/mm by 1e6, and moments per width from N to kN by 1000. The
    // opposite moment is dropped for the beam model.
    const double values[6] = {0.0, input.d[JI_LoadNx] / 1e6, input.d[JI_LoadNxy] / 1e6, input.d[JI_LoadMx] / 1000.0,
                              m.modelCode == 1 ? 0.0 : input.d[JI_LoadMxOpposite] / 1000.0,
                              input.d[JI_LoadQx] / 1e6};
    // A filled row names four components, half of the plate's eight. For the beam, one of the four
    // is V or NXY and is skipped, leaving three of six, so the same rows serve both models.
    const EndRow clamped = {{U, kZero}, {W, kZero}, {B, kZero}, {V, kZero}};
    const EndRow sliding = {{U, kZero}, {B, kZero}, {V, kZero}, {Q, kZero}};
    EndRow r0, r1, r2;
    switch (m.kernelCase) {
    case 1:
    case 5:
    case 7:
        if (support == JLT_BC1) {
            r0 = clamped;
            r1 = {{W, kZero}, {B, kZero}, {N, kN}, {NXY, kNxy}};
        } else if (support == JLT_BC2) {
            r0 = {{U, kZero}, {W, kZero}, {V, kZero}, {M, kMopp}};
            r1 = {{W, kZero}, {N, kN}, {M, kM}, {NXY, kNxy}};
        } else {
            r0 = clamped;
            r1 = {{N, kN}, {M, kM}, {Q, kQ}, {NXY, kNxy}};
        }
        break;
    case 2:
        if (support == JLT_BC3)
            break;
        r0 = support == JLT_BC1 ? EndRow{{W, kZero}, {B, kZero}, {N, kN}, {NXY, kNxy}}
                                : EndRow{{W, kZero}, {N, kN}, {M, kM}, {NXY, kNxy}};
        // The strap's second end depends on the sign of the load. Above 1e-7 kN/mm the normal
        // force there is zero; for a smaller or compressive load U is held at zero instead.
        if (m.strap)
            r1 = values[kN] > 1e-7 ? EndRow{{N, kZero}, {M, kZero}, {Q, kZero}, {NXY, kZero}}
                                   : EndRow{{U, kZero}, {M, kZero}, {Q, kZero}, {NXY, kZero}};
        else
            r1 = sliding;
        r2 = sliding;
        break;
    default: // 3
        if (m.strap) {
            r0 = support == JLT_BC2 ? EndRow{{W, kZero}, {N, kN}, {M, kM}, {NXY, kNxy}}
                                    : EndRow{{W, kZero}, {B, kZero}, {N, kN}, {NXY, kNxy}};
            r1 = r2 = sliding;
        } else if (support == JLT_BC1) {
            r0 = {{W, kZero}, {B, kZero}, {N, kN}, {NXY, kNxy}};
            r1 = r2 = clamped;
        } else if (support == JLT_BC3) {
            r0 = {{N, kN}, {M, kM}, {Q, kQ}, {NXY, kNxy}};
            r1 = r2 = clamped;
        } else {
            r0 = {{W, kZero}, {N, kN}, {M, kM}, {NXY, kNxy}};
            r1 = r2 = {{U, kZero}, {W, kZero}, {V, kZero}, {M, kZero}};
        }
        break;
    }
    m.ends.assign(4, EndConditionRecord{});
    const EndRow* rows[3] = {&r0, &r1, &r2};
    for (int e = 0; e < 3; e++)
        for (const Prescribe& p : *rows[e]) {
            // Index 0 means the model lacks the component, so the prescription is passed over
            // rather than written to entry 0. Ends without a row keep their flags at zero.
            int index = ComponentIndex(m.modelCode, p.comp);
            if (index == 0)
                continue;
            m.ends[static_cast<size_t>(e)].flags[index] = 1;
            m.ends[static_cast<size_t>(e)].values[index] = values[p.value];
        }
}

int Intervals(double length, double step)
{
    return DoubleToIntClamped(length / step);
}

void SetSegmentPoints(JointModel& m)
{
    const double L = m.adhesives[0][1];
    m.segmentLengths = Vec(m.segments);
    m.segmentPoints.assign(static_cast<size_t>(m.segments) + 1, 0);
    double g1 = m.structures[0][19] - L;
    // In kernel case 2 the second structure has no end position, so this difference means nothing
    // there; it is stored only when there are three segments.
    double g3 = m.structures[1][19] - L;
    m.segmentLengths[1] = g1;
    m.segmentLengths[2] = L;
    if (m.segments >= 3)
        m.segmentLengths[3] = g3;
    int M1, M2, M3 = 0;
    switch (m.kernelCase) {
    case 1:
        // Outer segments shorter than 100 mm get a fixed count, longer ones a count by step: here
        // 1000 mm at 5 mm gives 200 intervals.
        M1 = g1 < 100 ? 10 : Intervals(g1, 5);
        M2 = Intervals(L, 0.2);
        M3 = g3 < 100 ? 10 : Intervals(g3, 5);
        break;
    case 2:
        M1 = g1 < 100 ? 50 : Intervals(g1, 5);
        M2 = Intervals(L, 0.2);
        break;
    case 3:
        M1 = g1 < 100 ? 10 : Intervals(g1, 10);
        M2 = Intervals(L, 0.3);
        M3 = g3 < 100 ? 20 : Intervals(g3, 10);
        break;
    default: // 5, 7
        M1 = g1 < 100 ? 10 : Intervals(g1, 10);
        M3 = g3 < 100 ? 10 : Intervals(g3, 10);
        // The step widens with the overlap for the single scarf, which keeps the count down: 5 mm
        // at 0.05 gives 100 intervals and 20 mm at 0.1 gives 200. The double scarf keeps 0.05 at
        // any length.
        if (m.kernelCase == 7 || L <= 5)
            M2 = Intervals(L, 0.05);
        else if (L <= 10)
            M2 = Intervals(L, 0.075);
        else if (L <= 20)
            M2 = Intervals(L, 0.1);
        else
            M2 = Intervals(L, 0.15);
        break;
    }
    // Short overlaps are raised to 25 intervals, not 20: in case 1 an overlap of 3 mm gives about
    // 15 and becomes 25, while counts of 20 to 24 are left alone.
    if (M2 < 20)
        M2 = 25;
    m.segmentPoints[1] = M1;
    m.segmentPoints[2] = M2;
    if (m.segments >= 3)
        m.segmentPoints[3] = M3;
}

void InitJointResult(JointKernelResult& result)
{
    // DBL_MAX marks a result as not computed, so it must be written before the run control fills
    // in values.
    for (int e = 0; e < 80012; e++)
        result.at(e) = DBL_MAX;
    result.at(JointKernelResult::kRFAdh) = DBL_MAX;
    result.at(JointKernelResult::kRFAdhProp) = DBL_MAX;
    for (int s = 1; s <= 3; s++)
        for (int j = 0; j < 13; j++)
            for (int i = 0; i < JointKernelResult::kCurvePoints; i++)
                result.at(JointKernelResult::Adherend(s, j, i)) = DBL_MAX;
}

void ClearDoubleStrapSegment(const JointModel& m, JointKernelResult& result)
{
    // The count comes from the third segment, the 0.1 mm stub set in SetEndPositions, and applies
    // to both blocks cleared here; points from M3 on are left as they are.
    int M3 = m.segmentPoints[3];
    int last = m.modelCode == 1 ? AC_Qx : AC_Qy;
    for (int s = 2; s <= 3; s++)
        for (int i = 0; i < M3; i++)
            for (int j = AC_U; j <= last; j++) {
                // The beam model's columns stop at AC_Qx, and AC_V is left untouched.
                if (m.modelCode == 1 && (j == AC_V))
                    continue;
                result.at(JointKernelResult::Adherend(s, j, i)) = DBL_MAX;
            }
}

} // namespace

// Builds the work records of the kernel from `input` (Algorithms steps 1 to 10).
JointModel BuildJointModel(const JointKernelInput& input)
{
    const int jointType = input.i[JI_JointType];
    const KernelCaseRow* row = nullptr;
    for (const KernelCaseRow& r : kKernelCases)
        if (r.jointType == jointType)
            row = &r;
    if (row == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown joint type %d", jointType);
        // This call must not return, because row is dereferenced right after it.
        KernelError(text);
    }
    JointModel m;
    m.kernelCase = row->kernelCase;
    m.segments = row->segments;
    m.adhesiveLayers = row->layers;
    m.strap = row->strap;
    // Input 0 selects the plate model with 8 components; other values select the beam with 6. The
    // size n has to follow modelCode, as ComponentIndex numbers components by it.
    m.modelCode = input.i[JI_AdherendModel] == 0 ? 2 : 1;
    m.n = m.modelCode == 2 ? 8 : 6;

    for (int block : StructureBlocks(m.kernelCase))
        m.structures.push_back(StructureFromBlock(input, block));
    m.adhesives.assign(static_cast<size_t>(m.adhesiveLayers), AdhesiveRecord{});
    AdhesiveRecord& a1 = m.adhesives[0];
    a1[0] = input.d[JI_Adh1Thickness] * kLengthScale;
    a1[1] = input.d[JI_OverlapLength] * kLengthScale;
    // Pa becomes kN/mm² by 1e9, so 3e9 Pa is stored as 3. Slot 1, the overlap length, is filled
    // only in the first layer's record, and later steps read it there.
    a1[2] = input.d[JI_Adh1Modulus] / 1e9;
    a1[3] = input.d[JI_Adh1Poisson];
    if (m.kernelCase == 3) {
        AdhesiveRecord& a2 = m.adhesives[1];
        a2[0] = input.d[JI_Adh2Thickness] * kLengthScale;
        a2[2] = input.d[JI_Adh2Modulus] / 1e9;
        a2[3] = input.d[JI_Adh2Poisson];
    } else if (m.kernelCase == 7) {
        AdhesiveRecord& a2 = m.adhesives[1];
        // The double scarf has a single adhesive input, so its second layer copies thickness,
        // modulus and Poisson's ratio from the first.
        a2[0] = a1[0], a2[2] = a1[2], a2[3] = a1[3];
    }
    SetEndPositions(m, input, jointType);
    if (m.kernelCase == 7)
        ApplyScarfStepFloor(m);
    // When neither condition holds, the curve slots stay zero and missing stress points raise no
    // error. Each layer gets its curve from the first adhesive's points and Poisson's ratio, even
    // where the second layer has its own modulus.
    if (input.i[JI_AdhesiveModel] == 1 || input.i[JI_AnalysisType] == 0)
        for (AdhesiveRecord& a : m.adhesives)
            BuildAdhesiveCurve(a, input, a1[3]);
    SetEndConditions(m, input);
    // Needs the end positions from SetEndPositions, since the outer segment lengths are taken from
    // them.
    SetSegmentPoints(m);
    CheckJointCapacity(m);

    const int M2 = m.segmentPoints[2];
    m.modulusRows = Mat(m.adhesiveLayers, kMaxStations);
    // M2 intervals have M2 + 1 stations, hence the upper bound. Each station starts at its layer's
    // own modulus from slot 2.
    for (int layer = 1; layer <= m.adhesiveLayers; layer++)
        for (int k = 1; k <= M2 + 1; k++)
            m.modulusRows[layer][k] = m.adhesives[static_cast<size_t>(layer - 1)][2];
    m.adhesiveStations.assign(static_cast<size_t>(m.adhesiveLayers),
                              std::vector<AdhesiveStationRecord>(kMaxStations + 1, AdhesiveStationRecord{}));
    return m;
}

} // namespace jk

int RunBondedJointModule(const JointKernelInput& input, JointKernelResult& result, std::string* errorText,
                         JointKernelStatistics* statistics)
{
    // Declared outside the try block so that its counters can still be reported after a failure or
    // a cancelled run.
    jk::KernelRun run;
    run.readCancel = RunMode != RUN_BATCH;
    run.showProgress = RunMode != RUN_BATCH;
    int done = 0;
    try {
        // The model is built before the result is reset, so input rejected during building leaves
        // the caller's result untouched.
        jk::JointModel model = jk::BuildJointModel(input);
        jk::InitJointResult(result);
        jk::RunJointControl(run, model, input, result);
        // Must follow the run control, which would otherwise be free to write these entries after
        // they were cleared.
        if (input.i[JI_JointType] == JT_DOUBLESTRAP)
            jk::ClearDoubleStrapSegment(model, result);
        done = 1;
    } catch (const jk::KernelFailure& failure) {
        std::fputs(failure.what(), stderr);
        if (errorText != nullptr)
            *errorText = failure.what();
    } catch (const jk::KernelCancelled&) {
        // A cancelled run also returns 0; the emptied text is what lets the caller tell it from a
        // failure, which leaves a message. On success the text is not changed.
        if (errorText != nullptr)
            errorText->clear();
    }
    if (statistics != nullptr) {
        statistics->transferMatrices = run.counters.transferMatrices;
        statistics->columnIntegrations = run.counters.columnIntegrations;
        statistics->steps = run.counters.steps;
    }
    return done;
}
