// Tests of the option defaults: the built-in defaults, the system and user
// option files and the snapshot that old user files fall back on.
#include "gui/scratch.h"

#include "gui/gui.h"

namespace {

// Checks how analysis options get their values from the built-in defaults, the system file and the
// user file. Each test works on the current general item of a fresh store, and both option folders
// point to one scratch folder, so no installed files are read. Both readers start again from the
// built-ins and put the file on top. The system values are not a layer below the user file: they
// come back only through the snapshot, when the user file is too old.
class OptionDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitStore(), 0);
        // The options item lives in the store, so it can be fetched only after InitStore.
        options_ = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options_, nullptr);
        savedFolder_ = ApplicationFolder;
        savedUserCaseDir_ = AppSettings.UserCaseDir;
        ApplicationFolder = folder_.path();
        AppSettings.UserCaseDir = folder_.path();
    }
    void TearDown() override
    {
        FreeOptionDefaults();
        FreeStore();
        ApplicationFolder = savedFolder_;
        AppSettings.UserCaseDir = savedUserCaseDir_;
    }

    // The double getter takes the variable first and the integer getter takes the item first;
    // these helpers hide the difference.
    double Double(int var) const { return GetItemDoubleVar(var, options_); }
    int Int(int var) const { return GetItemIntVar(options_, var); }

    ScratchFolder folder_;
    Handle options_ = nullptr;
    std::string savedFolder_;
    std::string savedUserCaseDir_;
};

TEST_F(OptionDefaultsTest, ResetSetsBuiltInsAndKeepsScaleFactorsThatHaveAValue)
{
    SetItemDoubleVar(7.0, VRG_FoSv, options_);
    SetItemDoubleVar(25.4, VRG_fescale_length, options_);
    // DBL_MAX stands for "no value". This factor is therefore set to 1.0 by the reset, while the
    // length factor of 25.4 is kept.
    SetItemDoubleVar(DBL_MAX, VRG_fescale_force, options_);
    SetItemDoubleVar(20.0, VRG_env_temp, options_);

    ResetAnalysisOptions();

    EXPECT_EQ(Double(VRG_FoSv), 1.0);
    EXPECT_EQ(Double(VRG_fescale_length), 25.4);
    EXPECT_EQ(Double(VRG_fescale_force), 1.0);
    EXPECT_EQ(Double(VRG_env_temp), DBL_MAX);
    EXPECT_EQ(Double(VRG_Tsai_Wu_F_12), -0.5);
    EXPECT_EQ(Double(VRG_bias2), 70.0);
    EXPECT_EQ(Int(VRG_nze), 3);
    EXPECT_EQ(Int(VRG_ar_32), 10);
    EXPECT_EQ(Int(VRG_ROF_Layer), 2);
}

TEST_F(OptionDefaultsTest, SystemDefaultsAreReadFromTheirOptionsSectionOnTopOfTheBuiltIns)
{
    // The file mixes line endings and holds an unknown key, which is passed over. FoSc stands
    // under [ply] and must not be read, so it keeps its built-in 1.0. A repeated key such as Units
    // adds one table entry per line.
    WriteFile(folder_ / "system_defaults.opt", "# Default values\r\n"
                                               "[options]\r\n"
                                               "  FoSv=2.5\r\n"
                                               "  LineWidth=60\n"
                                               "  FailFsingle=Tsai-Wu\n"
                                               "  Units=3\n"
                                               "  Units=4\n"
                                               "  NoSuchKey=1\n"
                                               "  FileFormat=450\n"
                                               "[ply]\n"
                                               "  FoSc=9\n");
    // This old entry must be gone after the read: the table then holds just 3 and 4.
    SetItemIntTblVar(VRG_Units, 0, options_, 99);

    EXPECT_EQ(ReadSystemDefaultOptions(0), 1);

    EXPECT_EQ(Double(VRG_FoSv), 2.5);
    EXPECT_EQ(Double(VRG_FoSc), 1.0);
    EXPECT_EQ(Int(VRG_ROI_Width), 60);
    EXPECT_STREQ(GetItemStringVar(VRG_FailureFunc, options_), "Tsai-Wu");
    ASSERT_EQ(GetItemTblCount(VRG_Units, options_), 2);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options_, 0), 3);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options_, 1), 4);
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    // The defaults are kept in an item of their own, apart from the current options.
    EXPECT_NE(OptionsDefaultsItem, options_);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, OptionsDefaultsItem), 2.5);
}

// The reset happens even without a file: FoSv goes from 7.0 back to 1.0, but no defaults item is
// made.
TEST_F(OptionDefaultsTest, MissingSystemDefaultsAreReportedAndTheBuiltInsStay)
{
    RecordedMessages messages;
    SetItemDoubleVar(7.0, VRG_FoSv, options_);

    EXPECT_EQ(ReadSystemDefaultOptions(0), 0);

    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Options file '" + (folder_ / "system_defaults.opt") + "' not found"});
    EXPECT_EQ(Double(VRG_FoSv), 1.0);
    EXPECT_EQ(OptionsDefaultsItem, nullptr);
}

TEST_F(OptionDefaultsTest, UserDefaultsAreReadOnTopOfTheBuiltInsAndOldOnesFallBackOnTheSnapshot)
{
    WriteFile(folder_ / "system_defaults.opt", "[options]\n  FoSv=2.5\n  LineWidth=50\n  FileFormat=450\n");
    ASSERT_EQ(ReadSystemDefaultOptions(0), 1);
    // Has to follow the read of the system file, as it keeps the values of that moment: FoSv 2.5
    // and LineWidth 50.
    KeepSystemOptionsSnapshot();

    EXPECT_EQ(ReadUserDefaultOptions(0), 0);
    WriteFile(folder_ / "user_defaults.opt", "[options]\n  LineWidth=70\n  FileFormat=450\n");
    EXPECT_EQ(ReadUserDefaultOptions(0), 1);
    EXPECT_EQ(ReadUserDefaultOptions(1), 1);
    // The user file does not name FoSv, so it gets the built-in 1.0 and not the 2.5 of the system
    // file.
    EXPECT_EQ(Double(VRG_FoSv), 1.0);
    EXPECT_EQ(Int(VRG_ROI_Width), 70);

    WriteFile(folder_ / "user_defaults.opt", "[options]\n  FoSv=3\n  LineWidth=80\n  FileFormat=399\n");
    RecordedMessages messages;
    // Format 399 counts as old, so none of the file is used: FoSv becomes 2.5 from the snapshot,
    // not 3, and the width 50, not 80.
    EXPECT_EQ(ReadUserDefaultOptions(1), 0);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Ignoring old user option defaults. Using 4.0 system defaults instead"});
    EXPECT_EQ(Double(VRG_FoSv), 2.5);
    EXPECT_EQ(Int(VRG_ROI_Width), 50);
    EXPECT_EQ(Int(VRG_FileFormat), 450);

    // The user file still exists, but with no user folder set it is not looked for.
    AppSettings.UserCaseDir.clear();
    EXPECT_EQ(ReadUserDefaultOptions(0), 0);
}

} // namespace
