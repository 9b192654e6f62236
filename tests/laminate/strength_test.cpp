// Tests of the strength allowables: each allowable of a cross-ply with the
// maximum-stress criterion is the hand first-ply-failure load of its unit
// load case (classical laminate theory written out in the test), also with
// an environment acting as a constant load; the temporary loading leaves no
// trace; a second read computes nothing; the solid evaluation of a sandwich
// takes the allowables of its faces; the selected laminates' allowables are
// discarded.
#include "laminate/maxstress_fixture.h"

#include "analysis/analysis.h"

#include <string>

namespace {

// One unit load case of the allowables: the loaded resultant (0 to 5: N_x,
// N_y, N_xy, M_x, M_y, M_xy), its sign and the variables it fills.
struct AllowableRow {
    const char* what;
    int component;
    double sign;
    int resultant;
    int stress;
    int strain;
    int curvature; // -1 for the force rows
};

constexpr AllowableRow InPlaneRows[] = {
    {"N_x tension", 0, +1.0, VRSA_nxt_FPF, VRSA_sig_xt_FPF, VRSA_eps_xt_FPF, -1},
    {"N_x compression", 0, -1.0, VRSA_nxc_FPF, VRSA_sig_xc_FPF, VRSA_eps_xc_FPF, -1},
    {"N_y tension", 1, +1.0, VRSA_nyt_FPF, VRSA_sig_yt_FPF, VRSA_eps_yt_FPF, -1},
    {"N_y compression", 1, -1.0, VRSA_nyc_FPF, VRSA_sig_yc_FPF, VRSA_eps_yc_FPF, -1},
    {"N_xy positive", 2, +1.0, VRSA_nxyp_FPF, VRSA_sig_sp_FPF, VRSA_eps_sp_FPF, -1},
    {"N_xy negative", 2, -1.0, VRSA_nxyn_FPF, VRSA_sig_sn_FPF, VRSA_eps_sn_FPF, -1},
    {"M_x positive", 3, +1.0, VRSA_mxp_FPF, VRSA_sigf_xp_FPF, VRSA_epsf_xp_FPF, VRSA_kappa_xp_FPF},
    {"M_x negative", 3, -1.0, VRSA_mxn_FPF, VRSA_sigf_xn_FPF, VRSA_epsf_xn_FPF, VRSA_kappa_xn_FPF},
    {"M_y positive", 4, +1.0, VRSA_myp_FPF, VRSA_sigf_yp_FPF, VRSA_epsf_yp_FPF, VRSA_kappa_yp_FPF},
    {"M_y negative", 4, -1.0, VRSA_myn_FPF, VRSA_sigf_yn_FPF, VRSA_epsf_yn_FPF, VRSA_kappa_yn_FPF},
    {"M_xy positive", 5, +1.0, VRSA_mxyp_FPF, VRSA_sigf_sp_FPF, VRSA_epsf_sp_FPF, VRSA_kappa_xyp_FPF},
    {"M_xy negative", 5, -1.0, VRSA_mxyn_FPF, VRSA_sigf_sn_FPF, VRSA_epsf_sn_FPF, VRSA_kappa_xyn_FPF},
};

// Ply-axes stresses of every layer of a hand laminate (a list per layer).
using LayerStresses = std::vector<std::array<double, 3>>;

class StrengthTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        SetItemIntVar(VRG_DDF, 0, options);
        SetItemDoubleVar(DBL_MAX, VRG_env_temp, options);
        SetItemDoubleVar(DBL_MAX, VRG_env_moist, options);
        GiveMaxStressStrengths(ply, options);
        Build(hand);
    }

    // Runs the evaluator through a read of the N_x tension allowable and
    // returns the allowables item.
    Handle ReadAllowables()
    {
        SetCurrentItem(laminate);
        EvaluateVar(VRSA_nxt_FPF);
        return GetCurrentItem(IT_STRENGTH);
    }

    // Ply-axes stresses of layer k at depth z under the deformation.
    std::array<double, 3> LayerStress(const std::array<double, 6>& d, int k, double z) const
    {
        std::array<double, 3> strain = {d[0] + z * d[3], d[1] + z * d[4], d[2] + z * d[5]};
        return PlyStress(hand.ply, StrainToPlyAxes(strain, hand.angles[k]));
    }

    // The first-ply-failure factor of the deformation over the top and bottom
    // of every layer, on top of the residual stresses of each layer.
    double HandFailureFactor(const std::array<double, 6>& d, const LayerStresses& residual) const
    {
        double factor = DBL_MAX;
        for (int k = 0; k < hand.Count(); ++k)
            for (double z : {hand.Top(k), hand.Bottom(k)})
                factor = std::min(factor, MaxStressFactor(LayerStress(d, k, z), residual[k]));
        return factor;
    }

    // The residual ply stresses of a uniform temperature change dT from the
    // reference (the lay-up is symmetric: membrane strains only).
    LayerStresses ThermalResidualStresses(double dT) const
    {
        auto expansion = [&](double angle) { return RotatedExpansion(Alpha1 * dT, Alpha2 * dT, angle); };
        std::array<double, 6> d = hand.Deformation(hand.ExpansionResultants(expansion));
        LayerStresses stresses;
        for (int k = 0; k < hand.Count(); ++k) {
            std::array<double, 3> free = expansion(hand.angles[k]);
            std::array<double, 3> mechanical = {d[0] - free[0], d[1] - free[1], d[2] - free[2]};
            stresses.push_back(PlyStress(hand.ply, StrainToPlyAxes(mechanical, hand.angles[k])));
        }
        return stresses;
    }

    // Every in-plane allowable of the item against the hand failure load of
    // its unit load case: N = RF times the unit value, the nominal stress N/h
    // or 6 M/h^2, the strain over the laminate modulus (the strain of the
    // failure load; for moments at the surface) and the curvature.
    void ExpectInPlaneAllowables(Handle item, const LayerStresses& residual) const
    {
        ASSERT_NE(item, nullptr);
        double h = hand.Thickness();
        for (const AllowableRow& row : InPlaneRows) {
            std::array<double, 6> unit{};
            unit[row.component] = row.sign;
            std::array<double, 6> d = hand.Deformation(unit);
            double rf = HandFailureFactor(d, residual);
            bool moment = row.component >= 3;
            double N = row.sign * rf;
            ExpectRelative(GetItemDoubleVar(row.resultant, item), N, 1e-6, 0.0, row.what);
            ExpectRelative(GetItemDoubleVar(row.stress, item), moment ? 6.0 * N / (h * h) : N / h, 1e-6, 0.0,
                           std::string(row.what) + " stress");
            double curvature = rf * d[row.component];
            ExpectRelative(GetItemDoubleVar(row.strain, item), moment ? curvature * h / 2.0 : curvature, 1e-6, 0.0,
                           std::string(row.what) + " strain");
            if (row.curvature >= 0)
                ExpectRelative(GetItemDoubleVar(row.curvature, item), curvature, 1e-6, 0.0,
                               std::string(row.what) + " curvature");
        }
    }

    static const char* Text(Handle item, int var)
    {
        const char* text = GetItemStringVar(var, item);
        return text != nullptr ? text : "(null)";
    }

    HandLaminate hand{{0, 90, 90, 0}};
    LayerStresses noResidual = LayerStresses(4, std::array<double, 3>{});
    Handle options = nullptr;
};

TEST_F(StrengthTest, EveryInPlaneAllowableIsTheHandFirstPlyFailureLoad)
{
    Handle item = ReadAllowables();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent, laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    ExpectInPlaneAllowables(item, noResidual);

    // Under N_x the 90-degree layers fail in transverse tension (S2t
    // governs), under -N_x the 0-degree fibres in compression (S1c/E1 below
    // S2c/E2): the maximum-stress criterion's own mode texts.
    EXPECT_STREQ(Text(item, VRSA_nxt_fm), "2t");
    EXPECT_STREQ(Text(item, VRSA_nxt_cl), "(90\u00b0)");
    EXPECT_STREQ(Text(item, VRSA_nxc_fm), "1c");
    EXPECT_STREQ(Text(item, VRSA_nxc_cl), "(0\u00b0)");

    // The plane-stress criterion does not see the transverse shear forces:
    // those load cases never fail.
    for (auto [resultant, stress, mode, layers] :
         {std::array{VRSA_qzxp_FPF, VRSA_sig_qzxp_FPF, VRSA_qzxp_fm, VRSA_qzxp_cl},
          std::array{VRSA_qyzp_FPF, VRSA_sig_qyzp_FPF, VRSA_qyzp_fm, VRSA_qyzp_cl}}) {
        EXPECT_EQ(GetItemDoubleVar(resultant, item), DBL_MAX) << GetVarName(resultant);
        EXPECT_EQ(GetItemDoubleVar(stress, item), DBL_MAX) << GetVarName(stress);
        EXPECT_STREQ(Text(item, mode), "-");
        EXPECT_STREQ(Text(item, layers), "-");
    }
}

TEST_F(StrengthTest, TheEnvironmentActsAsAConstantLoadInEveryLoadCase)
{
    constexpr double dT = -60.0;
    SetItemDoubleVar(ReferenceTemperature + dT, VRG_env_temp, options);
    LayerStresses residual = ThermalResidualStresses(dT);
    ASSERT_GT(residual[1][1], 0.1 * S2t) << "the cool-down puts the 90-degree layers in transverse tension";

    ExpectInPlaneAllowables(ReadAllowables(), residual);
}

TEST_F(StrengthTest, AnEnvironmentThatAloneFailsTheLaminateMakesEveryAllowableCritical)
{
    constexpr double dT = -1000.0;
    SetItemDoubleVar(ReferenceTemperature + dT, VRG_env_temp, options);
    ASSERT_GT(ThermalResidualStresses(dT)[1][1], S2t) << "the hand residual stress breaks the 90-degree layers";

    Handle item = ReadAllowables();
    ASSERT_NE(item, nullptr);
    for (const AllowableRow& row : InPlaneRows) {
        for (int var : {row.resultant, row.stress, row.strain, row.curvature}) {
            if (var >= 0) {
                EXPECT_EQ(GetItemDoubleVar(var, item), RF_CRIT) << GetVarName(var);
            }
        }
    }
    for (int var : {VRSA_qzxp_FPF, VRSA_sig_qzxp_FPF, VRSA_qyzp_FPF, VRSA_sig_qyzp_FPF})
        EXPECT_EQ(GetItemDoubleVar(var, item), RF_CRIT) << GetVarName(var);
    for (int var : {VRSA_nxt_fm, VRSA_nxt_cl, VRSA_mxyn_fm, VRSA_qyzp_cl})
        EXPECT_EQ(GetItemStringVar(var, item), nullptr) << GetVarName(var);
}

TEST_F(StrengthTest, TheRunLeavesTheSettingsAndTheUserLoadingAsTheyWere)
{
    // A user loading that carries the temporary loading's name.
    SetItemStringVar(VRD_Name, loading, "Virtual");
    SetItemDoubleVar(123.0, VRD_f1, variablePart);
    SetItemDoubleVar(2.0, VRG_FoSv, options);
    SetItemDoubleVar(1.5, VRG_FoSc, options);
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    SetItemIntVar(VRG_ResType, FR_FPF_ONLY, options);
    SetCurrentItem(loading);

    Handle item = ReadAllowables();

    // The safety factors were 1 during the run and are back; the angle is 0
    // and the result type the one of the load cases.
    ExpectInPlaneAllowables(item, noResidual);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 2.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSc, options), 1.5);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, options), 0.0);
    EXPECT_EQ(GetItemIntVar(options, VRG_ResType), FR_FPF);
    // Only the user's loading is left, whole, and it is current again.
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LOADING), std::vector<Handle>{loading});
    EXPECT_EQ((ChildrenOf(loading, IT_LOADPART)), (std::vector<Handle>{variablePart, constantPart}));
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, variablePart), 123.0);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    // The load cases' results went with the temporary loading.
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMLRSP).empty());
}

TEST_F(StrengthTest, ASecondReadComputesNothingEvenForAnUndefinedValue)
{
    Handle item = ReadAllowables();
    ASSERT_NE(item, nullptr);
    SetItemDoubleVar(-1.0, VRSA_nxt_FPF, item);
    ASSERT_EQ(GetItemDoubleVar(VRSA_qzxp_FPF, item), DBL_MAX);

    SetCurrentItem(laminate);
    EvaluateVar(VRSA_qzxp_FPF);
    EXPECT_EQ(GetCurrentItem(IT_STRENGTH), item);
    EXPECT_EQ(ChildrenOf(laminate, IT_STRENGTH), std::vector<Handle>{item});
    EXPECT_EQ(GetItemDoubleVar(VRSA_nxt_FPF, item), -1.0);
    EXPECT_EQ(GetItemDoubleVar(VRSA_qzxp_FPF, item), DBL_MAX);
}

TEST_F(StrengthTest, ALaminateWithoutLayersGetsAnAllowablesItemWithoutValues)
{
    Handle empty = MakeLaminate("Empty");
    EvaluateVar(VRSA_nxt_FPF);
    Handle item = GetCurrentItem(IT_STRENGTH);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent, empty);
    for (const AllowableRow& row : InPlaneRows) {
        EXPECT_EQ(GetItemDoubleVar(row.resultant, item), DBL_MAX) << row.what;
        EXPECT_EQ(GetItemDoubleVar(row.stress, item), DBL_MAX) << row.what;
    }
    EXPECT_STREQ(Text(item, VRSA_mxp_fm), "-");
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LOADING), std::vector<Handle>{loading});
}

TEST_F(StrengthTest, DiscardingTheSelectedLaminatesAllowablesSparesTheOthers)
{
    Handle first = laminate;
    ReadAllowables();
    Handle other = Build(hand, "Other");
    ReadAllowables();
    Handle third = Build(hand, "Third");
    ReadAllowables();
    ASSERT_EQ(CountChildItemsOfType(first, IT_STRENGTH), 1);
    ASSERT_EQ(CountChildItemsOfType(third, IT_STRENGTH), 1);

    AnalysisSelection.laminates = Handles({first, nullptr, ply, other});
    SetCurrentItem(third);
    SetItemIntVar(VRG_ResType, FR_DLF, options);
    LamStrengthSetItems();
    DeleteArray(&AnalysisSelection.laminates);

    EXPECT_EQ(CountChildItemsOfType(first, IT_STRENGTH), 0);
    EXPECT_EQ(CountChildItemsOfType(other, IT_STRENGTH), 0);
    EXPECT_EQ(CountChildItemsOfType(third, IT_STRENGTH), 1) << "not selected";
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), third);
    EXPECT_EQ(GetItemIntVar(options, VRG_ResType), FR_FPF_ONLY);
}

TEST_F(StrengthTest, TheSolidEvaluationOfASandwichTakesTheAllowablesOfItsFaces)
{
    // Faces 0/90 and 90/0 of the cross-ply around a foam core: the faces-only
    // laminate is the hand cross-ply.
    Handle core = MakePly("Foam", PlyConstants{80e6, 80e6, 30e6, 0.3, 10e-3});
    SetItemIntVar(VRP_Physical, 1, core);
    Handle sandwich = MakeLaminate("Sandwich");
    Layer("CE", 0);
    Layer("CE", 90);
    Layer("Foam", 0);
    Layer("CE", 90);
    Layer("CE", 0);
    RebuildLaminateLayers(1, 0);
    size_t laminates = ChildrenOf(CurrentCase, IT_LAMINATE).size();

    LamSolidEvaluate();

    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, sandwich);
    double h = hand.Thickness();
    const std::pair<int, std::array<double, 6>> cases[] = {
        {VRL_sig_xt_FPFe, {1, 0, 0, 0, 0, 0}}, {VRL_sig_xc_FPFe, {-1, 0, 0, 0, 0, 0}},
        {VRL_sig_yt_FPFe, {0, 1, 0, 0, 0, 0}}, {VRL_sig_yc_FPFe, {0, -1, 0, 0, 0, 0}},
        {VRL_sig_sp_FPFe, {0, 0, 1, 0, 0, 0}}, {VRL_sig_sn_FPFe, {0, 0, -1, 0, 0, 0}},
    };
    for (const auto& [var, unit] : cases) {
        double sign = unit[0] + unit[1] + unit[2];
        double rf = HandFailureFactor(hand.Deformation(unit), noResidual);
        ExpectRelative(GetItemDoubleVar(var, result), sign * rf / h, 1e-6, 0.0, GetVarName(var));
    }
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE).size(), laminates) << "the faces-only laminate is gone";
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LOADING), std::vector<Handle>{loading});
}

} // namespace
