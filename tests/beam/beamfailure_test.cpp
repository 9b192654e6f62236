// Failure margins of beam walls at the recovery points, the most critical
// location over the beam, the axial analysis and the summary rows, on
// aluminium walls judged by the maximum stress criterion (hand values from
// plane-stress Hooke's law, Jones, Mechanics of Composite Materials, 2.2).
#include "beam/beam_fixture.h"

#include "failure/failure.h"
#include "gui/gui.h"
#include "support/failuresetup.h"

#include <cmath>

namespace {

constexpr double Strength = 300e6;

class BeamFailureTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        ResetAnalysisOptions();
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        SetItemIntVar(VRG_beam_shear, 0, options);
        SetItemDoubleVar(1.0, VRG_SF_g, options);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(
            ply,
            {{VRS_s1t, Strength}, {VRS_s1c, Strength}, {VRS_s2t, Strength}, {VRS_s2c, Strength}, {VRS_s6, Strength}});
        BeamSamplePoints.clear();
    }

    // An I section 50 mm wide, 100 mm high, 2 mm flanges and a web laminate
    // of the given layer count (0.25 mm each).
    Handle ISection(int webLayers)
    {
        Wall("F", 8);
        Wall("W", webLayers);
        return Section(CS_ISECTION, "F", "W", {{VRCS_ao, 0.05}, {VRCS_bo, 0.1}, {VRCS_bi, 0.096}});
    }

    Handle BeamOn(Handle section, int support, double L)
    {
        Handle beam = Beam(L, support, &part);
        SetCurrentItem(section);
        SetCurrentItem(beam);
        return beam;
    }

    Handle part = nullptr;
};

TEST_F(BeamFailureTest, TheCriticalLocationOfAnISectionBeamIsTheTopFlangeAtMidSpan)
{
    Handle section = ISection(12);
    const double P = 2000.0, L = 1.0;
    Handle beam = BeamOn(section, BS_SS, L);
    PointLoad(part, 0, P, 0.5);
    SetItemDoubleVar(0.5, VRG_ntc_n, options);
    SetItemDoubleVar(-10.0, VRG_ntc_phi, options);
    EvaluateVar(VRB_g_RF);
    Handle critical = GetCurrentItem(IT_BEAMFCR);
    ASSERT_NE(critical, nullptr);

    // Surface strain of the top flange: membrane -kappa H/2 with its free
    // transverse strain, plus the flange's own curvature kappa over h/2.
    double EI = GetItemDoubleVar(VRCS_EIy, section), kappa = P * L / 4.0 / EI;
    double H = 0.002 + 0.096, eps = kappa * 0.1 / 2.0, epsY = NuAlu * kappa * H / 2.0;
    double sigma = Ealu / (1 - NuAlu * NuAlu) * (eps - NuAlu * epsY);
    EXPECT_NEAR(GetItemDoubleVar(VRB_g_RF, critical), Strength / sigma, 1e-6 * Strength / sigma);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_g_x, critical), 0.5);
    EXPECT_STREQ(GetItemStringVar(VRB_g_Location, critical), "tfl");

    // The row holds the summary and one location per recovery point; the
    // angle read selects among them.
    Handle row = GetCurrentItem(IT_BEAMRESX);
    EXPECT_EQ(CountChildItemsOfType(row, IT_BEAMFPF), 10);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_cs_loc, GetCurrentItem(IT_BEAMFPF)), -10.0);
    SetItemDoubleVar(280.0, VRG_ntc_phi, options);
    SetCurrentItem(beam);
    EvaluateVar(VRB_RF);
    EXPECT_STREQ(GetItemStringVar(VRB_Location, GetCurrentItem(IT_BEAMFPF)), "wc");
    EXPECT_EQ(CountChildItemsOfType(row, IT_BEAMFPF), 10) << "located, not computed again";

    int laminates = 0;
    for (Handle item : CaseItems())
        laminates += item->type == IT_LAMINATE || item->type == IT_LOADING;
    EXPECT_EQ(laminates, 2) << "no virtual loading stays behind";
}

TEST_F(BeamFailureTest, AStripHasItsFaceRecordAndAnUndefinedCore)
{
    Wall("L2", 8);
    Handle section = Section(CS_STRIP, "L2", nullptr, {{VRCS_ao, 0.05}});
    Handle beam = BeamOn(section, BS_CF, 1.0);
    PointLoad(part, 0, 10.0, 1.0);
    SetItemDoubleVar(0.0, VRG_ntc_n, options);
    SetCurrentItem(beam);
    EvaluateVar(VRB_RF);
    Handle row = GetCurrentItem(IT_BEAMRESX);
    ASSERT_NE(row, nullptr);
    // At the clamp M = -10 N m over a 50 mm strip: sigma = 6 m / h^2.
    Handle tb = nullptr, core = nullptr;
    for (Handle item = FirstChild(row); item != nullptr; item = item->next) {
        if (item->type != IT_BEAMFPF)
            continue;
        double angle = GetItemDoubleVar(VRB_cs_loc, item);
        if (angle == 0.0)
            tb = item;
        else if (angle == 180.0)
            core = item;
    }
    ASSERT_NE(tb, nullptr);
    ASSERT_NE(core, nullptr);
    double m = 10.0 / 0.05, sigma = 6.0 * m / (2e-3 * 2e-3);
    EXPECT_NEAR(GetItemDoubleVar(VRB_RF, tb), Strength / sigma, 1e-6 * Strength / sigma);
    EXPECT_STREQ(GetItemStringVar(VRB_Location, tb), "tb");
    EXPECT_EQ(GetItemDoubleVar(VRB_RF, core), DBL_MAX) << "not a sandwich";
    EXPECT_STREQ(GetItemStringVar(VRB_FailureMode, core), GetTxiText(TXI_FMODE_SHEAR));
    EXPECT_STREQ(GetItemStringVar(VRB_Location, core), "core");
}

TEST_F(BeamFailureTest, LocationAnglesSnapToTheKindsPoints)
{
    struct Case {
        int kind;
        double angle, expected;
    };
    for (const Case& c :
         {Case{CS_RECTANGULAR, 45.0, 0.0}, Case{CS_RECTANGULAR, 60.0, 60.0}, Case{CS_ISECTION, -10.0, -10.0},
          Case{CS_ISECTION, 400.0, -10.0}, Case{CS_ISECTION, -11.0, -10.0}, Case{CS_STIFF_T, 0.0, -10.0}})
        EXPECT_EQ(SnapSectionLocation(c.kind, c.angle), c.expected) << c.kind << " " << c.angle;
    Section(CS_ISECTION, nullptr, nullptr, {});
    std::vector<double> expected = {-10, 0, 40, 80, 120, 160, 200, 240, 280, 320};
    EXPECT_EQ(FillSectionPointPositions(), expected);
}

TEST_F(BeamFailureTest, AxialAnalysisOfAnISection)
{
    Handle section = ISection(4);
    Handle beam = BeamOn(section, BS_SS, 2.0);
    SetItemIntVar(VRB_ExLoadType, 1, beam);
    SetItemIntVar(VRB_axial_lt, 2, part);
    const double eps = -1e-3;
    SetItemDoubleVar(eps, VRB_sx, part);
    RunBeamAxialAnalysis();
    Handle result = GetCurrentItem(IT_BEAMRES);
    double EA = GetItemDoubleVar(VRCS_ExA, section);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_P_x, result), eps * EA);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_delta_x, result), eps * 2.0);
    double fbcrit = GetItemDoubleVar(VRB_fbcrit, result);
    EXPECT_NEAR(GetItemDoubleVar(VRB_RF_buck, result), fbcrit / (eps * EA), 1e-12);
    // Both walls see the same strain and so the stress E eps: on the tie the
    // flange, evaluated first, is kept.
    double rf = Strength / (Ealu * std::fabs(eps));
    EXPECT_NEAR(GetItemDoubleVar(VRB_RF_fpf, result), rf, 1e-6 * rf);
    EXPECT_STREQ(GetItemStringVar(VRB_AxFailureLoc, result), "f");

    // A tensile force cannot buckle.
    SetItemIntVar(VRB_axial_lt, 0, part);
    SetItemDoubleVar(1000.0, VRB_Fx, part);
    RunBeamAxialAnalysis();
    result = GetCurrentItem(IT_BEAMRES);
    EXPECT_EQ(GetItemDoubleVar(VRB_RF_buck, result), DBL_INF);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_eps_x, result), 1000.0 / EA);

    // A summary row per analysed combination.
    EXPECT_EQ(AddAxialSummaryRow(), 0);
    EXPECT_EQ(AddAxialSummaryRow(), 1);
    Handle summary = GetCurrentItem(IT_BRESMULTI);
    EXPECT_STREQ(GetItemStrTblVar(VRBU_CSName, summary, 1), "S");
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRBU_P_x, summary, 1), 1000.0);
}

} // namespace
