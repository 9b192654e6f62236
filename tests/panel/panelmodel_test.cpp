// A panel's derived values: completed arc dimensions, stiffener positions,
// the FE reference radius and the mass with its stiffeners, against hand
// values on aluminium laminates.
#include "beam/beam_fixture.h"

#include "casefile/casefile.h"
#include "panel/panel.h"
#include "support/scratch.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Each test enters values in the variables ending in _i, runs the derivation and reads the results
// from the variables without that ending. DBL_MAX stands for "not given" on input and "undefined"
// on output.
class PanelModelTest : public BeamTest {
protected:
    // A panel of the current case on the laminate "Skin" (8 x 0.25 mm of
    // aluminium: h = 2 mm, m_A = 5.4 kg/m^2), 0.6 m long.
    Handle Panel(bool flat)
    {
        // Built once per test and shared by later panels. A test that sets `skin` beforehand keeps
        // its own laminate, which the panel finds by the name "Skin".
        if (skin == nullptr)
            skin = Wall("Skin", 8);
        SetCurrentItem(caseItem);
        Handle panel = CreateStoreItem(IT_CPLATE);
        SetItemStringVar(VRCT_Lam, panel, "Skin");
        SetItemIntVar(VRCT_FlatPlate, flat ? 1 : 0, panel);
        SetItemDoubleVar(0.6, VRCT_a, panel);
        return panel;
    }

    // Runs the four steps from entered to derived values. The arc dimensions come first because
    // stiffener positions are converted on the radius. Results do not follow later edits by
    // themselves, so a test calls this again after changing the panel.
    static void Derive(Handle panel)
    {
        CompletePanelArcDimensions(panel);
        ConvertStiffenerPositions(panel);
        ComputePanelReferencePlanes(panel);
        ComputePanelMass(panel);
    }

    // Stiffeners along x and across have separate tables, each with rows from 0. The section is
    // stored by name, so a row can refer to a section that does not exist.
    static void AddStiffener(Handle panel, bool alongX, int row, const char* section, int flags)
    {
        SetItemStrTblVar(alongX ? VRCT_XStiffName : VRCT_YStiffName, panel, row, section);
        SetItemIntTblVar(alongX ? VRCT_XStiffFlags : VRCT_YStiffFlags, row, panel, flags);
    }

    // Two T stiffeners "T" along x (flange 40 mm of F = 1 mm, web 50 mm of
    // W = 3 mm) and one across.
    void TStiffeners(Handle panel)
    {
        // Layers are 0.25 mm thick, so 4 of them give the 1 mm flange and 12 the 3 mm web.
        Wall("F", 4);
        Wall("W", 12);
        Section(CS_STIFF_T, "F", "W", {{VRCS_ai, 0.04}, {VRCS_bi, 0.05}}, "T");
        AddStiffener(panel, true, 0, "T", 0);
        AddStiffener(panel, true, 1, "T", 0);
        AddStiffener(panel, false, 0, "T", 0);
    }

    Handle skin = nullptr;
    // These hold only for the eight-layer aluminium laminate; the integral hat test builds another
    // "Skin" and uses its own thickness.
    static constexpr double h = 2e-3, mA = RhoAlu * 2e-3;
};

TEST_F(PanelModelTest, ArcDimensionsAreCompletedFromTheTwoGiven)
{
    // All rows follow b = 2 pi r theta / 360 with theta in degrees: r = 2 and 30 degrees give b =
    // 1.047. A flat panel gets r = 1000 b, here 500, and so a tiny angle of about 0.057 degrees.
    // With a width alone nothing can be solved, and radius and angle stay undefined.
    const struct {
        const char* name;
        bool flat;
        double b, r, theta;       // entered (DBL_MAX: not)
        double wantB, wantR, wantTheta;
    } cases[] = {
        {"flat 0.5 m wide", true, 0.5, DBL_MAX, DBL_MAX, 0.5, 500.0, 360.0 / (2000.0 * Pi)},
        {"radius and angle", false, DBL_MAX, 2.0, 30.0, 2 * Pi * 2.0 * 30.0 / 360.0, 2.0, 30.0},
        {"width and angle", false, 0.5, DBL_MAX, 20.0, 0.5, 360.0 * 0.5 / (2 * Pi * 20.0), 20.0},
        {"width and radius", false, 0.5, 1.5, DBL_MAX, 0.5, 1.5, 360.0 * 0.5 / (2 * Pi * 1.5)},
        {"width only", false, 0.5, DBL_MAX, DBL_MAX, 0.5, DBL_MAX, DBL_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle panel = Panel(c.flat);
        SetItemDoubleVar(c.b, VRCT_b_i, panel);
        SetItemDoubleVar(c.r, VRCT_r_i, panel);
        SetItemDoubleVar(c.theta, VRCT_theta_i, panel);
        CompletePanelArcDimensions(panel);
        const double got[3] = {GetItemDoubleVar(VRCT_b, panel), GetItemDoubleVar(VRCT_r, panel),
                               GetItemDoubleVar(VRCT_theta, panel)};
        const double want[3] = {c.wantB, c.wantR, c.wantTheta};
        // An undefined result must be exactly the marker, while computed ones may differ by
        // rounding relative to their size.
        for (int k = 0; k < 3; ++k)
            if (want[k] == DBL_MAX)
                EXPECT_EQ(got[k], DBL_MAX) << k;
            else
                EXPECT_NEAR(got[k], want[k], 1e-12 * want[k]) << k;
    }
}

TEST_F(PanelModelTest, StiffenerPositionsConvertBothWaysOnTheRadius)
{
    Handle panel = Panel(false);
    SetItemDoubleVar(2.0, VRCT_r_i, panel);
    SetItemDoubleVar(40.0, VRCT_theta_i, panel);
    // Row 0 by angle, row 1 by arc length, row 2 by both (left alone).
    SetItemDoubleTblVar(0, 10.0, VRCT_XStiffTheta_i, panel);
    // The missing half of each pair is marked explicitly, which tells the conversion which way to
    // go.
    SetItemDoubleTblVar(0, DBL_MAX, VRCT_XStiffB_i, panel);
    SetItemDoubleTblVar(1, DBL_MAX, VRCT_XStiffTheta_i, panel);
    SetItemDoubleTblVar(1, 0.3, VRCT_XStiffB_i, panel);
    SetItemDoubleTblVar(2, 5.0, VRCT_XStiffTheta_i, panel);
    SetItemDoubleTblVar(2, 0.7, VRCT_XStiffB_i, panel);
    Derive(panel);
    // On r = 2, 10 degrees become an arc of 0.349 m, and in row 1 an arc of 0.3 m becomes 8.59
    // degrees. The entered half is carried over unchanged.
    EXPECT_NEAR(GetItemDoubleTblVar(VRCT_XStiffB, panel, 0), 2 * 10.0 * Pi * 2.0 / 360.0, 1e-15);
    EXPECT_EQ(GetItemDoubleTblVar(VRCT_XStiffTheta, panel, 0), 10.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRCT_XStiffB, panel, 1), 0.3);
    EXPECT_NEAR(GetItemDoubleTblVar(VRCT_XStiffTheta, panel, 1), 360.0 * 0.3 / (2 * Pi * 2.0), 1e-12);
    // Row 2 has both values entered, so nothing is written for it and the derived table ends
    // before that row.
    EXPECT_LT(GetItemTblCount(VRCT_XStiffB, panel), 3);
}

TEST_F(PanelModelTest, TheMassUsesTheMidPlaneArcAndEveryStiffener)
{
    // A curved panel whose radius refers to the inner surface: the arc at r + h/2.
    Handle panel = Panel(false);
    SetItemDoubleVar(1.0, VRCT_r_i, panel);
    SetItemDoubleVar(30.0, VRCT_theta_i, panel);
    SetItemIntVar(VRCT_RefPlane, 0, panel);
    Derive(panel);
    // With r = 1.0 and h = 2 mm the mid-plane radius is 1.001, the arc 0.5241 m and the skin mass
    // about 1.698 kg.
    const double arc = 2 * Pi * (1.0 + h / 2) * 30.0 / 360.0;
    EXPECT_NEAR(GetItemDoubleVar(VRCT_m, panel), 0.6 * arc * mA, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRCT_r_fea, panel), 1.0 + h / 2, 1e-15);

    // The T stiffeners, the one across over the arc.
    TStiffeners(panel);
    Derive(panel);
    // Flange 0.108 plus web 0.405 gives 0.513 kg/m. Two lengths of 0.6 m and one arc of 0.5241 m
    // add about 0.884 kg.
    const double perLength = 0.04 * RhoAlu * 1e-3 + 0.05 * RhoAlu * 3e-3;
    EXPECT_NEAR(GetItemDoubleVar(VRCT_m, panel), 0.6 * arc * mA + perLength * (2 * 0.6 + arc), 1e-12);

    // A stiffener section that is missing makes the mass undefined.
    AddStiffener(panel, false, 1, "none", 0);
    // The valid mass from the previous run must be replaced by the marker, not kept or reduced to
    // the sum of the known stiffeners.
    Derive(panel);
    EXPECT_EQ(GetItemDoubleVar(VRCT_m, panel), DBL_MAX);
}

TEST_F(PanelModelTest, ALaminateWithoutArealMassLeavesTheMassUndefined)
{
    Handle panel = Panel(true);
    SetItemDoubleVar(0.5, VRCT_b_i, panel);
    SetItemDoubleVar(DBL_MAX, VRP_rho, ply);
    // The areal mass belongs to the laminate, so the laminate is made current and rebuilt for the
    // ply's lost density to reach it. The FE radius needs no density and is still derived.
    SetCurrentItem(skin);
    RebuildLaminateLayers(1, 0);
    Derive(panel);
    EXPECT_EQ(GetItemDoubleVar(VRCT_m, panel), DBL_MAX);
    // The radius of a flat panel is 1000 b, at the inner surface (RefPlane 0).
    EXPECT_NEAR(GetItemDoubleVar(VRCT_r_fea, panel), 500.0 + h / 2, 1e-12);
}

// An integral hat takes the panel laminate's first (flag 1) or last n_hat
// layers; with RefPlane2 1 the FE surface moves to that interface.
TEST_F(PanelModelTest, AnIntegralHatTakesTheFirstOrLastLayersOfThePanelLaminate)
{
    // The steel layers differ in density from the aluminium ones, so the mass shows which end of
    // the laminate the hat took.
    Handle heavy = MakePly("steel", {210e9, 210e9, 80e9, 0.3, 0.25e-3});
    SetItemDoubleVar(7800.0, VRP_rho, heavy);
    // Assigned before the first panel is made, so that the eight-layer default is not built.
    skin = MakeLaminate("Skin");
    for (int i = 0; i < 6; ++i)
        Layer(i < 4 ? "alu" : "steel", 0.0, 0.25e-3);
    Mark(MOD_STOP);
    RebuildLaminateLayers(1, 0);
    const double h6 = 6 * 0.25e-3;
    Handle hat = Section(CS_HAT_INTEGRAL, nullptr, nullptr,
                         {{VRCS_h_core, 0.02}, {VRCS_alpha, 60.0}, {VRCS_w_t, 0.03}, {VRCS_w_b, 0.05}}, "Hat");
    SetItemIntVar(VRCS_n_hat, 2, hat);
    // Width of hat layers added per unit length: two slanted webs of 0.02 / sin 60 = 0.0231 m and
    // the 0.03 m top, less the 0.05 m base, where the skin mass already counts these layers. That
    // leaves 0.0262 m.
    const double web = 0.02 / std::sin(Pi / 3), hatArea = 2 * web + 0.03 - 0.05;
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        Handle panel = Panel(true);
        SetItemDoubleVar(0.5, VRCT_b_i, panel);
        SetItemIntVar(VRCT_RefPlane, 1, panel);
        AddStiffener(panel, true, 0, "Hat", flag);
        Derive(panel);
        // Two layers weigh 1.35 kg/m^2 in aluminium (flag 1) or 3.9 in steel (flag 0), so the hat
        // adds about 0.021 or 0.061 kg to the skin's 1.98 kg.
        const double layers = 2 * 0.25e-3 * (flag == 1 ? RhoAlu : 7800.0);
        const double skinMass = 0.6 * 0.5 * 0.25e-3 * (4 * RhoAlu + 2 * 7800.0);
        EXPECT_NEAR(GetItemDoubleVar(VRCT_m, panel), skinMass + 0.6 * layers * hatArea, 1e-12);
        // RefPlane2 0: the FE surface stays on the mid-plane; 1: at the hat.
        EXPECT_NEAR(GetItemDoubleVar(VRCT_r_fea, panel), 500.0, 1e-12);
        SetItemIntVar(VRCT_RefPlane2, 1, panel);
        // Only the reference planes depend on this setting, so the other steps are not repeated.
        ComputePanelReferencePlanes(panel);
        // The laminate is 1.5 mm thick and the hat takes 0.5 mm. Measured from the inner surface,
        // the interface lies at 0.5 mm for flag 1 and 1.0 mm for flag 0, which is 0.25 mm below or
        // above the mid-plane: 499.99975 or 500.00025.
        EXPECT_NEAR(GetItemDoubleVar(VRCT_r_fea, panel), flag == 1 ? 500.0 - h6 / 2 + 0.5e-3 : 500.0 + h6 / 2 - 0.5e-3,
                    1e-12);
    }
}

} // namespace

namespace {

TEST_F(PanelModelTest, TheAnalysisSummaryNamesTheSafetyFactorsAndTheMeshSettings)
{
    // The mesh and sub-step options hold list indices, not the numbers themselves; the summary
    // must print the values they select.
    SetItemIntVar(VRG_PanelNElem, 2, options);   // 120 elements
    SetItemIntVar(VRG_PanelAspRatio, 11, options); // 3
    SetItemIntVar(VRG_NL_substeps, 3, options);  // 10 sub-steps
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    SetItemDoubleVar(1.25, VRG_SF_g, options);
    // The options stay the same from here on, so the differences between the texts come from the
    // argument alone: 2 adds the safety factors, 1 gives just the mesh, 6 appends the sub-steps.
    EXPECT_EQ(PanelAnalysisSummaryText(2), "FoS^v = 1.5; SF_g = 1.25;\n\nMesh: elem. on long side=120;Aspect ratio=3.0");
    EXPECT_EQ(PanelAnalysisSummaryText(1), "\n\nMesh: elem. on long side=120;Aspect ratio=3.0");
    EXPECT_EQ(PanelAnalysisSummaryText(6), "\n\nMesh: elem. on long side=120;Aspect ratio=3.0;Substeps=10");
    const std::string options0 = PanelAnalysisSummaryText(0);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // without fixing the factor's value.
    EXPECT_EQ(options0.rfind("FoS^c = ", 0), 0u);
    EXPECT_NE(options0.find("\nMesh: elem. on long side=120;"), std::string::npos);
}

TEST_F(PanelModelTest, ACrossSectionIsMadeCurrentWithItsProperties)
{
    Wall("F", 4);
    Handle strip = Section(CS_STRIP, "F", nullptr, {{VRCS_ao, 0.05}}, "Strip");
    // Moves the selection away from the new section, so that the check below shows the call itself
    // making it current.
    SetCurrentItem(caseItem);
    EXPECT_EQ(EnsureCrossSectionProperties(strip), 1);
    EXPECT_EQ(GetCurrentItem(IT_CROSSEC), strip);
    EXPECT_NEAR(GetItemDoubleVar(VRCS_mL, strip), RhoAlu * 0.05 * 1e-3, 1e-12);
    // A ply is not a cross section, and the call answers 0 for it.
    EXPECT_EQ(EnsureCrossSectionProperties(ply), 0);
}

TEST_F(PanelModelTest, SavingAndReadingAgainChangesNothing)
{
    // A curved panel by radius and angle, its surface as reference, with T
    // stiffeners along x by angle and by arc length and one across.
    Handle panel = Panel(false);
    SetItemStringVar(VRCT_Name, panel, "Shell");
    SetItemDoubleVar(1.0, VRCT_r_i, panel);
    SetItemDoubleVar(30.0, VRCT_theta_i, panel);
    SetItemIntVar(VRCT_RefPlane, 0, panel);
    TStiffeners(panel);
    SetItemDoubleTblVar(0, 10.0, VRCT_XStiffTheta_i, panel);
    SetItemDoubleTblVar(0, DBL_MAX, VRCT_XStiffB_i, panel);
    SetItemDoubleTblVar(1, DBL_MAX, VRCT_XStiffTheta_i, panel);
    SetItemDoubleTblVar(1, 0.3, VRCT_XStiffB_i, panel);
    Derive(panel);
    const int derived[] = {VRCT_b, VRCT_r, VRCT_theta, VRCT_r_fea, VRCT_m};
    std::vector<double> before;
    for (int var : derived)
        before.push_back(GetItemDoubleVar(var, panel));
    for (int var : {VRCT_XStiffB, VRCT_XStiffTheta})
        for (int row = 0; row < 2; ++row)
            before.push_back(GetItemDoubleTblVar(var, panel, row));
    // An undefined value would compare equal after reading and prove nothing, so each one must be
    // defined before the file is written.
    for (double value : before)
        ASSERT_NE(value, DBL_MAX);

    ScratchFolder folder;
    ASSERT_EQ(WriteCaseFile((folder / "panel.kdf").c_str()), 1);
    // A second case is made current to receive the file, leaving the original untouched beside it.
    Handle readCase = AllocItem(IT_CASE);
    SetCurrentItem(readCase);
    SetItemStringVar(VRC_CaseDir, readCase, folder.path().c_str());
    SetItemStringVar(VRC_CaseFile, readCase, "panel.kdf");
    CaseReadContext = CRC_SCRIPT_OPEN;
    ASSERT_EQ(ReadCaseFile(1, 0), 1);
    CaseReadContext = CRC_UNSET;
    // The search is confined to the case just read, because the original case also holds a panel
    // named "Shell".
    Handle read = FindChildItemByName(readCase, IT_CPLATE, VRCT_Name, "Shell");
    ASSERT_NE(read, nullptr);
    // The values are collected without calling Derive, so reading the file must itself leave them
    // complete. The order matches `before`, since the two lists are compared index by index.
    std::vector<double> after;
    for (int var : derived)
        after.push_back(GetItemDoubleVar(var, read));
    for (int var : {VRCT_XStiffB, VRCT_XStiffTheta})
        for (int row = 0; row < 2; ++row)
            after.push_back(GetItemDoubleTblVar(var, read, row));
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(after[k], before[k], 1e-12 * std::fabs(before[k])) << k;
}

} // namespace
