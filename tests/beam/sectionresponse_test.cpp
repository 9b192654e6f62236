// The response and wall analysis of stiffener sections of beam elements:
// strains at the profile points, web shear stress, the points each profile
// analyses, local buckling and the governing reserve factor.
#include "beam/beam_fixture.h"

#include "failure/failure.h"
#include "gui/gui.h"
#include "support/failuresetup.h"

#include <cmath>

namespace {

class StiffenerResponseTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        ResetAnalysisOptions();
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        SetItemDoubleVar(1.0, VRG_SF_l, options);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(ply, {{VRS_s1t, 300e6}, {VRS_s1c, 300e6}, {VRS_s2t, 300e6}, {VRS_s2c, 300e6}, {VRS_s6, 200e6}});
        Wall("F", 8);  // 2 mm foot and cap
        Wall("W", 12); // 3 mm web
    }

    SectionWork Stiffener(int kind)
    {
        Handle s = Section(kind, "F", "W", {{VRCS_ai, 0.04}, {VRCS_ao, 0.03}, {VRCS_bi, 0.05}});
        SetItemStringVar(VRCS_lm3, s, "F");
        SectionWork work;
        ComputeCrossSectionProperties(work);
        return work;
    }

    double result[STIFFENER_RESPONSE_SLOTS] = {};
    std::string texts[STIFFENER_TEXTS];
};

TEST_F(StiffenerResponseTest, WebShearStressAndStrainExtremes)
{
    SectionWork work = Stiffener(CS_STIFF_I);
    const double strains[4] = {2e-4, 0, 0, 0};
    const double forces[8] = {1000.0, 0, 0, 0, 0, 0, 300.0, 0};
    ASSERT_EQ(EvalSectionResponse(work, strains, forces, result), 1);
    EXPECT_DOUBLE_EQ(result[8], 1.2 * 300.0 / (3e-3 * 0.05));
    EXPECT_DOUBLE_EQ(result[6], 2e-4) << "no curvature: every point has the centroid strain";
    EXPECT_DOUBLE_EQ(result[7], 2e-4);
    // The web takes its share of N by axial stiffness.
    EXPECT_NEAR(result[3], 1000.0 * (0.05 * 3e-3) / (0.05 * 3e-3 + 0.04 * 2e-3 + 0.03 * 2e-3), 1e-9);
    EXPECT_EQ(result[5], 0.0) << "slots not named are not touched";

    // A curvature spreads the axial strain by height over the centroid.
    const double bent[4] = {0.0, 0, 0, 1e-3};
    EvalSectionResponse(work, bent, forces, result);
    double zc = work.slots[25];
    EXPECT_NEAR(result[6], 1e-3 * (0.05 + 2e-3 + 1e-3 - zc), 1e-15);
    EXPECT_NEAR(result[7], 1e-3 * (1e-3 - zc), 1e-15);
    EXPECT_NEAR(result[13], 1e-3 - zc, 1e-15);

    SectionWork beamSection;
    EXPECT_EQ(EvalSectionResponse(beamSection, strains, forces, result), 0);
}

TEST_F(StiffenerResponseTest, TStiffenerLeavesItsCapAlone)
{
    SectionWork work = Stiffener(CS_STIFF_T);
    const double strains[4] = {-5e-4, 0, 0, 2e-3};
    const double forces[8] = {-2000.0, 0, 0, 0, 0, 0, 500.0, 0};
    result[18] = 7.0;
    for (int slot : {16, 17})
        result[slot] = DBL_MAX;
    ASSERT_EQ(AnalyseSectionWallLaminates(work, strains, forces, result, texts), 1);
    EXPECT_EQ(result[18], 7.0);
    EXPECT_EQ(result[19], DBL_MAX) << "a T stiffener has no cap to buckle";
    EXPECT_NE(result[16], DBL_MAX);
    EXPECT_NE(result[17], DBL_MAX);
    EXPECT_NE(texts[6], "");
    // The governing value is the smallest defined one.
    double smallest = DBL_MAX;
    for (int slot : {16, 17, 18, 19, 20})
        if (result[slot] < smallest)
            smallest = result[slot];
    EXPECT_EQ(result[15], smallest);
    EXPECT_EQ(texts[0], "");
    for (Handle item : CaseItems())
        EXPECT_NE(item->type, IT_LOADING) << "temporary loadings are deleted";
}

TEST_F(StiffenerResponseTest, OnEqualReserveFactorsTheEarlierRowGoverns)
{
    SectionWork work = Stiffener(CS_STIFF_I);
    const double strains[4] = {0, 0, 0, 0};
    const double forces[8] = {};
    for (int slot : {16, 17, 18})
        result[slot] = 1.5; // a zero load gives no finite reserve factor to beat them
    ASSERT_EQ(AnalyseSectionWallLaminates(work, strains, forces, result, texts), 1);
    EXPECT_EQ(result[15], 1.5);
    EXPECT_EQ(texts[2], GetTxiText(TXI_FMODE_FFLNGT)) << "slot 16 comes first";
}

TEST(WebBuckling, ANearlyEqualD22AndD12NeverHangs)
{
    const double D[6] = {100.0, 10.0, 0.0, 10.0 + 1e-12, 0.0, 20.0};
    PlateStripBuckling b = WebBucklingLoads(D, 0.05);
    EXPECT_EQ(b.bending, DBL_MAX) << "beyond the cap of trial lengths";
    // An isotropic strip buckles under compression and shear.
    const double iso[6] = {100.0, 30.0, 0.0, 100.0, 0.0, 35.0};
    PlateStripBuckling strip = WebBucklingLoads(iso, 0.05);
    EXPECT_LT(strip.compression, 0.0);
    EXPECT_GT(strip.shear, 0.0);
    EXPECT_NE(strip.bending, DBL_MAX);
}

} // namespace
