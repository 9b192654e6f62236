// Tests of the plies made from micromechanics results: names, comments,
// constants, classes, processing data and prices.
#include "laminate/micromechanics_fixture.h"

#include <string>

namespace {

class MicromechanicsPlyTest : public MicromechanicsTest {
protected:
    void SetUp() override
    {
        MicromechanicsTest::SetUp();
        fiber_ = MakeFiber(Carbon);
        matrix_ = MakeMatrix(Epoxy);
        SetAnalysis(60, 100, HalpinTsaiRow);
        SetItemStringVar(VRG_MicroMechFunc, Options(), "Halpin-Tsai");
        SetSpecification(0);
        MicSpecState.fractionKind = 0;
        MicSpecState.V_f = 60;
        MicSpecState.W_f = 50;
        MicSpecState.f_1 = 100;
        MicSpecState.c_1 = 1;
        MicSpecState.c_2 = 1;
    }

    // The directionality in the dialog's state and in the options, as the
    // dialog keeps them.
    void SetDirectionality(double f1)
    {
        MicSpecState.f_1 = f1;
        SetItemDoubleVar(f1, VRG_Direction, Options());
    }

    static std::string Name(Handle ply) { return Text(ply, VRP_Name) ? Text(ply, VRP_Name) : ""; }

    static std::string TimeText(int var, Handle item) { return GetItemTimeStr(var, item); }

    static double Value(int var, Handle ply) { return GetItemDoubleVar(var, ply); }

    Handle fiber_ = nullptr;
    Handle matrix_ = nullptr;
};

TEST_F(MicromechanicsPlyTest, UnidirectionalPlyTakesTheEstimates)
{
    Handle ply = CreateMicromechanicsPly();
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(Name(ply), "CF/EP/V_f=60,f_1=100 (1)");
    EXPECT_EQ(std::string(Text(ply, VRP_Comment)),
              "Created with Korvan 2020 using Halpin-Tsai micromechanics analysis\r\non " +
                  TimeText(VRP_Time, ply) + "\r\n-fiber: CF (" + TimeText(VRFI_Time, fiber_) +
                  ")\r\n-matrix: EP (" + TimeText(VRMA_Time, matrix_) +
                  ")\r\n-volume fraction: V_f = 60.0 % \r\n-directionality: f_1 = 100.0 % ");

    // E1 = 0.6 Ef1 + 0.4 Em; E2 by Halpin-Tsai with ksi 2, eta = (Ef2 / Em - 1)
    // / (Ef2 / Em + 2).
    const double eta = (Carbon.E_t / Epoxy.E - 1.0) / (Carbon.E_t / Epoxy.E + 2.0);
    ExpectRelative(Value(VRP_E_1, ply), 0.6 * Carbon.E_l + 0.4 * Epoxy.E, 1e-13, 0, "E1");
    ExpectRelative(Value(VRP_E_2, ply), Epoxy.E * (1 + 2 * eta * 0.6) / (1 - eta * 0.6), 1e-13, 0, "E2");
    ExpectRelative(Value(VRP_nu_12, ply), 0.6 * Carbon.nu_lt + 0.4 * Epoxy.nu, 1e-13, 0, "nu12");
    for (const auto& [plyVar, resultVar] :
         {std::pair{VRP_E_3, VRMR_E3}, {VRP_G_12, VRMR_G12}, {VRP_G_23, VRMR_G23}, {VRP_G_31, VRMR_G31},
          {VRP_nu_23, VRMR_nu23}, {VRP_nu_13, VRMR_nu13}, {VRP_alpha_1, VRMR_alpha1},
          {VRP_alpha_2, VRMR_alpha2}, {VRP_alpha_3, VRMR_alpha3}, {VRP_beta_1, VRMR_beta1},
          {VRP_beta_2, VRMR_beta2}, {VRP_beta_3, VRMR_beta3}, {VRP_rho, VRMR_rho}})
        EXPECT_EQ(Value(plyVar, ply), GetItemDoubleVar(resultVar, GetCurrentItem(IT_MICRES)))
            << GetVarName(plyVar);
    EXPECT_NEAR(Value(VRP_rho, ply), 0.6 * Carbon.rho + 0.4 * Epoxy.rho, 1e-9);
    EXPECT_EQ(Value(VRP_t, ply), DBL_MAX) << "no fibre areal mass";
    EXPECT_EQ(Value(VRP_m_A, ply), DBL_MAX);

    EXPECT_EQ(Value(VRP_V_f, ply), 60.0);
    EXPECT_EQ(Value(VRP_f_1, ply), 100.0);
    EXPECT_EQ(Value(VRP_f_2, ply), 0.0);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), 4);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), 3);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement), 1);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYENVIRON), 1) << "the nominal environment";
}

TEST_F(MicromechanicsPlyTest, FabricPlyRecordsItsCorrectionFactors)
{
    SetDirectionality(50);
    MicSpecState.c_1 = 0.9;
    SetSpecification(0, DBL_MAX, 0.9, 1.0);
    Handle ply = CreateMicromechanicsPly();
    EXPECT_EQ(Name(ply), "CF/EP/V_f=60,f_1=50 (1)");
    const std::string comment = Text(ply, VRP_Comment);
    const std::string ending = "-directionality: f_1 = 50.0 % \r\n-correction factors: c_1 = 0.90, c_2 = 1.00";
    EXPECT_EQ(comment.substr(comment.size() - ending.size()), ending);
    EXPECT_EQ(Value(VRP_f_2, ply), 50.0);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), 4);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement), 0);
    EXPECT_LT(Value(VRP_E_1, ply), 0.6 * Carbon.E_l) << "half of the fibres lie across";
}

// The fibre volume fraction on the weight basis follows from the densities:
// W_f 50 % with 1800 and 1200 kg/m^3 is (0.5 / 1800) / (0.5 / 1800 + 0.5 /
// 1200) = 40 % by volume.
TEST_F(MicromechanicsPlyTest, WeightBasis)
{
    MicSpecState.fractionKind = 1;
    SetSpecification(1);
    SetAnalysis(50, 100, HalpinTsaiRow);
    Handle ply = CreateMicromechanicsPly();
    EXPECT_EQ(Name(ply), "CF/EP/W_f=50,f_1=100 (1)");
    EXPECT_NE(std::string(Text(ply, VRP_Comment)).find("\r\n-weight fraction: W_f = 50.0 % \r\n"), std::string::npos);
    EXPECT_NEAR(Value(VRP_V_f, ply), 40.0, 1e-12);
    ExpectRelative(Value(VRP_E_1, ply), 0.4 * Carbon.E_l + 0.6 * Epoxy.E, 1e-12, 0, "E1 at 40 % by volume");
}

TEST_F(MicromechanicsPlyTest, NamesStayUniqueAndUserPliesKeepTheirs)
{
    Handle user = MakePly("CF/EP/V_f=60,f_1=100 (1)");
    const double userE1 = Value(VRP_E_1, user);

    Handle first = CreateMicromechanicsPly();
    EXPECT_EQ(Name(first), "CF/EP/V_f=60,f_1=100 (2)");
    Handle second = CreateMicromechanicsPly();
    EXPECT_EQ(Name(second), "CF/EP/V_f=60,f_1=100 (3)");

    EXPECT_EQ(Name(user), "CF/EP/V_f=60,f_1=100 (1)");
    EXPECT_EQ(Value(VRP_E_1, user), userE1);
    EXPECT_EQ(MicPlyNameTaken(second), 0);
    SetItemStringVar(VRP_Name, second, "CF/EP/V_f=60,f_1=100 (1)");
    EXPECT_EQ(MicPlyNameTaken(second), 1);
}

TEST_F(MicromechanicsPlyTest, SemicolonsOfNamesBecomeUnderscores)
{
    SetItemStringVar(VRFI_Name, fiber_, "A;B");
    Handle ply = CreateMicromechanicsPly();
    EXPECT_EQ(Name(ply), "A_B/EP/V_f=60,f_1=100 (1)");
}

TEST_F(MicromechanicsPlyTest, MatrixProcessingDataAndApplicability)
{
    SetItemDoubleVar(120.0, VRMA_temp, matrix_);
    SetItemDoubleVar(6e5, VRMA_p, matrix_);
    SetItemStringVar(VRMA_ProcComment, matrix_, "cure 2 h");
    SetItemIntTblVar(VRMA_Applicability, 0, matrix_, 1);
    SetItemIntTblVar(VRMA_Applicability, 1, matrix_, 3);

    Handle ply = MakePly("existing");
    SetItemDoubleVar(0.9e5, VRP_p_vac, ply);
    for (int n = 0; n < 3; ++n)
        SetItemIntTblVar(VRP_Applicability, n, ply, 5 + n);
    CopyMicromechanicsToPly();

    EXPECT_EQ(Value(VRP_temp, ply), 120.0);
    EXPECT_EQ(Value(VRP_p, ply), 6e5);
    EXPECT_EQ(Value(VRP_p_vac, ply), 0.9e5) << "undefined in the matrix: kept";
    EXPECT_STREQ(Text(ply, VRP_ProcComment), "cure 2 h");
    ASSERT_EQ(GetItemTblCount(VRP_Applicability, ply), 2);
    EXPECT_EQ(GetItemIntTblVar(VRP_Applicability, ply, 0), 1);
    EXPECT_EQ(GetItemIntTblVar(VRP_Applicability, ply, 1), 3);
}

struct PriceCase {
    const char* what;
    int unitFiber, unitMatrix;
    double priceFiber, priceMatrix;
    double rhoMatrix;
    double price;
    int unit;
};

// A unit code the ply holds before, to see that it stays.
constexpr int UnitBefore = 7;

// V_f 50 %: v = 0.5 and, with 1800 and 1200 kg/m^3, w = 0.6.
TEST_F(MicromechanicsPlyTest, PriceFromTheConstituentPrices)
{
    const PriceCase cases[] = {
        {"both per kilogram", 0, 0, 30, 5, 1200, 0.6 * 30 + 0.4 * 5, 0},
        {"both per cubic metre", 2, 2, 30, 5, 1200, 0.5 * 30 + 0.5 * 5, 2},
        {"fibre per cubic metre, matrix per kilogram", 2, 0, 30, 5, 1200, 3015, 2},
        {"fibre per kilogram, matrix per cubic metre", 0, 2, 30, 5, 1200, 0.5 * 30 * 1800 + 0.5 * 5, 2},
        {"both per square metre", 1, 1, 30, 5, 1200, DBL_MAX, 1},
        {"square metre and kilogram", 1, 0, 30, 5, 1200, DBL_MAX, UnitBefore},
        {"needed matrix density undefined", 2, 0, 30, 5, DBL_MAX, DBL_MAX, UnitBefore},
        {"fibre price undefined", 0, 0, DBL_MAX, 5, 1200, 99, UnitBefore},
        {"matrix price undefined", 0, 0, 30, DBL_MAX, 1200, 99, UnitBefore},
    };
    FiberData fiber = Carbon;
    fiber.rho = 1800;
    MicSpecState.V_f = 50;
    SetAnalysis(50, 100, HalpinTsaiRow);
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Handle fiberItem = MakeFiber(fiber);
        SetItemIntVar(VRFI_PriceUnit, c.unitFiber, fiberItem);
        SetItemDoubleVar(c.priceFiber, VRFI_Price, fiberItem);
        MatrixData matrix = Epoxy;
        matrix.rho = c.rhoMatrix;
        Handle matrixItem = MakeMatrix(matrix);
        SetItemIntVar(VRMA_PriceUnit, c.unitMatrix, matrixItem);
        SetItemDoubleVar(c.priceMatrix, VRMA_Price, matrixItem);

        Handle ply = MakePly("priced");
        SetItemDoubleVar(99, VRP_Price, ply);
        SetItemIntVar(VRP_PriceUnit, UnitBefore, ply);
        CopyMicromechanicsToPly();
        if (c.price == DBL_MAX)
            EXPECT_EQ(Value(VRP_Price, ply), DBL_MAX);
        else
            EXPECT_NEAR(Value(VRP_Price, ply), c.price, 1e-9 * c.price);
        EXPECT_EQ(GetItemIntVar(ply, VRP_PriceUnit), c.unit);
    }
}

TEST_F(MicromechanicsPlyTest, WithoutCaseNoPly)
{
    Handle startCase = CurrentCase;
    CurrentCase = nullptr;
    EXPECT_EQ(CreateMicromechanicsPly(), nullptr);
    CurrentCase = startCase;
}

} // namespace
