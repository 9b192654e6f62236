// Tests of the micromechanical model registry (declarations, table builds,
// lookups) and of the conversions between fibre volume and weight fractions.
#include "laminate/laminate_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class MicMecRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { MicMecFreeModels(); }
    void TearDown() override { MicMecFreeModels(); }

    struct Row {
        int index;
        std::string name;
        std::string function;
        int kind;
        bool operator==(const Row&) const = default;
    };

    // The table's rows and its end row.
    static std::vector<Row> Table()
    {
        std::vector<Row> rows;
        const MicromechanicsModel* model = MicMecModelTable();
        if (model == nullptr)
            return rows;
        for (;; ++model) {
            rows.push_back({model->index, model->name, model->function, model->kind});
            if (model->index < 0)
                return rows;
        }
    }
};

TEST_F(MicMecRegistryTest, FirstDeclarationOfAFunctionNameWins)
{
    MicMecDefineModel("A", "fa", MICMEC_RULES);
    MicMecDefineModel("B", "fa", MICMEC_PYTHON);
    EXPECT_EQ(MicMecBuildModelTable(), 1);
    EXPECT_EQ(Table(), (std::vector<Row>{{0, "A", "fa", MICMEC_RULES}, {-1, "", "", 0}}));
}

TEST_F(MicMecRegistryTest, BuildTakesDeclarationsInOrderAndEndsTheTable)
{
    EXPECT_EQ(MicMecModelTable(), nullptr) << "no table before the first build";
    EXPECT_EQ(MicMecBuildModelTable(), 0) << "a build without declarations makes no table";
    EXPECT_EQ(MicMecModelTable(), nullptr);

    MicMecDefineModel("Rule of mixtures", "rom", MICMEC_RULES);
    MicMecDefineModel("Halpin-Tsai", "ht", MICMEC_RULES);
    MicMecDefineModel("Script", "script_model", MICMEC_PYTHON);
    EXPECT_EQ(MicMecBuildModelTable(), 3);
    const std::vector<Row> built = {{0, "Rule of mixtures", "rom", MICMEC_RULES},
                                    {1, "Halpin-Tsai", "ht", MICMEC_RULES},
                                    {2, "Script", "script_model", MICMEC_PYTHON},
                                    {-1, "", "", 0}};
    EXPECT_EQ(Table(), built);
    EXPECT_EQ(MicMecModelCount(), 3);

    EXPECT_EQ(MicMecBuildModelTable(), 3) << "a build without new declarations keeps the table";
    EXPECT_EQ(Table(), built);
}

// Running the model scripts again declares only their models once more: the
// models declared before keep their rows, so that a model row the options
// keep still names the same model.
TEST_F(MicMecRegistryTest, LaterBuildKeepsTheRowsOfEarlierModels)
{
    MicMecDefineModel("Rule of mixtures", "rom", MICMEC_RULES);
    MicMecDefineModel("Script", "script_model", MICMEC_PYTHON);
    ASSERT_EQ(MicMecBuildModelTable(), 2);

    MicMecDefineModel("Script, edited", "script_model", MICMEC_PYTHON);
    MicMecDefineModel("New script", "new_model", MICMEC_PYTHON);
    EXPECT_EQ(MicMecBuildModelTable(), 3);
    EXPECT_EQ(Table(), (std::vector<Row>{{0, "Rule of mixtures", "rom", MICMEC_RULES},
                                         {1, "Script, edited", "script_model", MICMEC_PYTHON},
                                         {2, "New script", "new_model", MICMEC_PYTHON},
                                         {-1, "", "", 0}}));
}

TEST_F(MicMecRegistryTest, UnusableDeclarationsAreDropped)
{
    const std::string longest(MicMecNameSize - 1, 'f');
    const std::string tooLong(MicMecNameSize, 'f');
    MicMecDefineModel(nullptr, "a", MICMEC_RULES);
    MicMecDefineModel("A", nullptr, MICMEC_RULES);
    MicMecDefineModel("A", "", MICMEC_RULES);
    MicMecDefineModel("A", tooLong.c_str(), MICMEC_RULES);
    EXPECT_EQ(MicMecBuildModelTable(), 0);

    // A display name is cut to the field, never inside a character.
    const std::string name = std::string(MicMecNameSize - 2, 'n') + "\xC3\xA9" + "x";
    MicMecDefineModel(name.c_str(), longest.c_str(), MICMEC_RULES);
    ASSERT_EQ(MicMecBuildModelTable(), 1);
    EXPECT_EQ(std::string(MicMecModelTable()[0].function), longest);
    EXPECT_EQ(std::string(MicMecModelTable()[0].name), std::string(MicMecNameSize - 2, 'n'));
}

TEST_F(MicMecRegistryTest, GetModelWritesOnlyForRowsOfTheTable)
{
    MicMecDefineModel("A", "fa", MICMEC_RULES);
    MicMecDefineModel("B", "fb", MICMEC_PYTHON);
    ASSERT_EQ(MicMecBuildModelTable(), 2);

    std::string function = "untouched";
    int kind = 77;
    for (int index : {-1, 2}) {
        MicMecGetModel(index, function, kind);
        EXPECT_EQ(function, "untouched") << index;
        EXPECT_EQ(kind, 77) << index;
    }
    MicMecGetModel(1, function, kind);
    EXPECT_EQ(function, "fb");
    EXPECT_EQ(kind, MICMEC_PYTHON);
}

class MicMecFractionTest : public LaminateTest {
protected:
    static void SetDensities(double rhoFiber, double rhoMatrix)
    {
        SetItemDoubleVar(rhoFiber, VRFI_rho, CreateStoreItem(IT_FIBER));
        SetItemDoubleVar(rhoMatrix, VRMA_rho, CreateStoreItem(IT_MATRIX));
    }
};

TEST_F(MicMecFractionTest, ConversionsFollowTheDensities)
{
    SetDensities(1800.0, 1200.0);
    // (0.6 / 1800) / (0.6 / 1800 + 0.4 / 1200) = 0.5, and back.
    EXPECT_NEAR(MicMecVolumeFraction(0.6), 0.5, 1e-15);
    EXPECT_NEAR(MicMecWeightFraction(0.5), 0.6, 1e-15);
    for (double end : {0.0, 1.0}) {
        EXPECT_EQ(MicMecVolumeFraction(end), end);
        EXPECT_EQ(MicMecWeightFraction(end), end);
    }
    for (double v : {0.1, 0.35, 0.72})
        EXPECT_NEAR(MicMecVolumeFraction(MicMecWeightFraction(v)), v, 1e-15) << v;
    EXPECT_EQ(MicMecWeightFraction(DBL_MAX), DBL_MAX);
}

TEST_F(MicMecFractionTest, MissingDensitiesMakeTheFractionUndefined)
{
    struct Case {
        const char* what;
        double rhoFiber;
        double rhoMatrix;
    };
    const Case cases[] = {
        {"undefined fibre density", DBL_MAX, 1200.0},
        {"undefined matrix density", 1800.0, DBL_MAX},
        {"zero fibre density", 0.0, 1200.0},
    };
    for (const Case& c : cases) {
        SetDensities(c.rhoFiber, c.rhoMatrix);
        EXPECT_EQ(MicMecVolumeFraction(0.6), DBL_MAX) << c.what;
        EXPECT_EQ(MicMecWeightFraction(0.5), DBL_MAX) << c.what;
    }
}

TEST_F(MicMecFractionTest, WithoutFibreOrMatrixTheFractionIsUndefined)
{
    EXPECT_EQ(MicMecVolumeFraction(0.6), DBL_MAX);
    EXPECT_EQ(MicMecWeightFraction(0.5), DBL_MAX);
}

// The inputs a model reads: the volume fraction on either basis, the
// correction factors and the directionality.
TEST_F(MicMecFractionTest, ModelInputs)
{
    SetDensities(1800.0, 1200.0);
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(60.0, VRG_Fraction, options);
    SetItemDoubleVar(90.0, VRG_Direction, options);

    // Without a specification item the fraction is a volume fraction and the
    // correction factors are 0.
    EXPECT_DOUBLE_EQ(MicMecModelVolumeFraction(1), 0.6);
    EXPECT_DOUBLE_EQ(MicMecModelVolumeFraction(0), 0.4);
    EXPECT_EQ(MicMecModelCorrection(1), 0.0);
    EXPECT_EQ(MicMecModelCorrection(3), 1.0);
    EXPECT_DOUBLE_EQ(MicMecModelDirectionality(), 0.9);

    Handle specification = CreateStoreItem(IT_PLYMIC);
    SetItemDoubleVar(1.0, VRPM_FSel, specification);
    SetItemDoubleVar(0.8, VRPM_c_1, specification);
    EXPECT_NEAR(MicMecModelVolumeFraction(1), 0.5, 1e-15) << "a weight fraction of 0.6";
    EXPECT_NEAR(MicMecModelVolumeFraction(0), 0.5, 1e-15);
    EXPECT_EQ(MicMecModelCorrection(1), 0.8);
    EXPECT_EQ(MicMecModelCorrection(2), 1.0) << "c_2 undefined";
    EXPECT_EQ(MicMecModelCorrection(0), 1.0);

    SetItemDoubleVar(DBL_MAX, VRG_Fraction, options);
    SetItemDoubleVar(DBL_MAX, VRG_Direction, options);
    EXPECT_EQ(MicMecModelVolumeFraction(1), DBL_MAX);
    EXPECT_EQ(MicMecModelVolumeFraction(0), DBL_MAX);
    EXPECT_EQ(MicMecModelDirectionality(), DBL_MAX);
}

} // namespace
