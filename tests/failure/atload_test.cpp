// Tests of the failure analysis at a given load: the mechanical loads alone
// judged against the hand reserve factor, the result type forced to the
// first-ply failure with interlaminar shear and wrinkling, an existing load
// response used as it is, the result of the angle analysed left current, the
// degraded pass on the same loads, and no result left current when the run
// leaves none.
#include "failure/crossply_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class FailureAtLoadTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        SetItemDoubleVar(Nx, VRD_f1, variablePart);
        // A temperature rise that a full load response would turn into
        // thermal stresses; the analysis at a given load leaves it out.
        SetSurfaceValues(variablePart, ReferenceTemperature + 100.0, ReferenceTemperature + 100.0, ReferenceMoisture,
                         ReferenceMoisture);
    }

    int Run(double theta = 0.0)
    {
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        return LamCalcFailureAtLoad(theta);
    }

    void DeleteResults() const
    {
        SetCurrentItem(laminate);
        LamDeleteResults();
    }

    // The reserve factor of the mechanical force N_x alone.
    double MechanicalRF() const { return LaminateMaxStressRF(HandLayers(hand.angles, CarbonEpoxy), {Nx, 0, 0}); }

    static constexpr double Nx = 150e3;
};

TEST_F(FailureAtLoadTest, TheMechanicalLoadsAloneAreJudgedAndTheResultTypeIsForced)
{
    for (int before : {FR_FPF_ONLY, FR_DLF_ONLY, FR_DLF, FR_WRINK}) {
        SCOPED_TRACE("result type before " + std::to_string(before));
        SetItemIntVar(VRG_ResType, before, options);
        DeleteResults();
        ASSERT_EQ(Run(), 1);
        EXPECT_EQ(GetItemIntVar(options, VRG_ResType), FR_FPF);

        Handle result = GetCurrentItem(IT_LAMRESRF);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(GetItemIntVar(result, VRL_ResType), FR_FPF);
        ExpectRelative(GetItemDoubleVar(VRL_RF, result), MechanicalRF(), 1e-9, 0.0, "reserve factor");
        EXPECT_EQ(GetItemDoubleVar(VRL_RF_c, result), DBL_MAX) << "no constant load part";
        ASSERT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
        EXPECT_EQ(result->parent, Response(loading, 0.0));
        EXPECT_EQ(resultKindCount, 3);
    }

    // The temperature rise does change the full analysis.
    DeleteResults();
    RunFirstPlyFailure();
    std::vector<Handle> full = LamResults(FR_FPF);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_GT(std::fabs(GetItemDoubleVar(VRL_RF, full[0]) / MechanicalRF() - 1.0), 0.01);
}

TEST_F(FailureAtLoadTest, AnExistingLoadResponseIsUsedAsItIs)
{
    // A full response with a constant part, computed before.
    const double Nc = 50e3;
    SetSurfaceValues(variablePart, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture);
    SetItemDoubleVar(Nc, VRD_f1, constantPart);
    SetCurrentItem(laminate);
    LamLoadCalc(0.0);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);

    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), std::vector<Handle>{response});
    EXPECT_EQ(resultKindCount, 5);
    Handle result = GetCurrentItem(IT_LAMRESRF);
    ASSERT_NE(result, nullptr);
    std::vector<HandLayer> layers = HandLayers(hand.angles, CarbonEpoxy);
    ExpectRelative(GetItemDoubleVar(VRL_RF, result), LaminateMaxStressRF(layers, {Nx, 0, 0}, {Nc, 0, 0}), 1e-9, 0.0,
                   "variable load with the constant load fixed");
    ExpectRelative(GetItemDoubleVar(VRL_RF_c, result), LaminateMaxStressRF(layers, {Nc, 0, 0}), 1e-9, 0.0,
                   "constant load alone");
}

// The laminate analyses' angle option does not decide which result the
// caller reads: it is the one of the angle analysed.
TEST_F(FailureAtLoadTest, TheResultOfTheAngleAnalysedIsCurrent)
{
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    ASSERT_EQ(Run(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRESRF);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, Response(loading, 0.0));
    EXPECT_EQ(GetItemIntVar(result, VRL_ResType), FR_FPF);
    ExpectRelative(GetItemDoubleVar(VRL_RF, result), MechanicalRF(), 1e-9, 0.0, "reserve factor");
}

// The degraded pass judges the same mechanical loads, and the laminate, its
// result at the angle and its load response are current afterwards.
TEST_F(FailureAtLoadTest, TheDegradedPassJudgesTheSameLoads)
{
    SetItemIntVar(VRG_DLF, 1, options);
    ASSERT_EQ(Run(), 1);
    std::vector<Handle> degraded = LamResults(FR_DLF_ONLY);
    ASSERT_EQ(degraded.size(), 1u);
    // Every layer is stretched across its fibres: the transverse tension
    // secant of CrossPlyAllowables everywhere.
    const PlyConstants secant = {CarbonEpoxy.E1, CarbonEpoxy.E2 / 4.0, CarbonEpoxy.G12 / 3.0, CarbonEpoxy.nu12,
                                 CarbonEpoxy.t};
    ExpectRelative(GetItemDoubleVar(VRL_RF, degraded[0]), LaminateMaxStressRF(HandLayers(hand.angles, secant), {Nx, 0, 0}),
                   1e-9, 0.0, "degraded laminate");

    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    Handle angleResult = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(angleResult, nullptr);
    EXPECT_EQ(angleResult->parent, laminate);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, angleResult), 0.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), Response(loading, 0.0));
    Handle result = GetCurrentItem(IT_LAMRESRF);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemIntVar(result, VRL_ResType), FR_FPF);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), std::vector<Handle>{laminate});
}

// A caller reads the current result as the one of this laminate and load: a
// run that leaves none must not leave an earlier one current.
TEST_F(FailureAtLoadTest, NoResultIsLeftCurrentWhenTheRunLeavesNone)
{
    ASSERT_EQ(Run(), 1);
    ASSERT_NE(GetCurrentItem(IT_LAMRESRF), nullptr);
    DeleteStoreItem(StrengthItem(ply, 1));
    DeleteResults();
    SetItemIntVar(VRG_ResType, FR_DLF, options);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), nullptr);
    EXPECT_EQ(GetItemIntVar(options, VRG_ResType), FR_FPF);
    EXPECT_EQ(FirstPlyFailureState.layers, nullptr) << "the state is released";
}

} // namespace
