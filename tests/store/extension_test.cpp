// Tests of the extension variables: the named constants of variable.clp, the
// definitions of userextvar.txt along the Python path with their messages, and
// extension variables used through the accessors, CopyItem and the layout.
#include "store/store_internal.h"

#include "gui/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Adjacent literals are joined at compile time, so KORVAN_TEST_DATA_DIR has to expand to a string
// literal.
const std::string FixtureFolder = KORVAN_TEST_DATA_DIR "/extvar";
const std::string ShippedRuleFolder = KORVAN_TEST_DATA_DIR "/../../data/rules";

// Sets the folder lists of "PythonPath" and "ClipsPath" for one test and puts
// the old ones back afterwards.
class PathResources {
public:
    // The initialisers copy the old lists before the body overwrites them. Both lookups are
    // dereferenced unchecked, so the two resources must already exist.
    PathResources(std::vector<std::string> python, std::vector<std::string> clips)
        : oldPython_(FindPathResource("PythonPath")->entries), oldClips_(FindPathResource("ClipsPath")->entries)
    {
        FindPathResource("PythonPath")->entries = std::move(python);
        FindPathResource("ClipsPath")->entries = std::move(clips);
    }
    // Runs as well when a failed ASSERT leaves the test early, so changed folder lists do not
    // reach the next test.
    ~PathResources()
    {
        FindPathResource("PythonPath")->entries = oldPython_;
        FindPathResource("ClipsPath")->entries = oldClips_;
    }

private:
    std::vector<std::string> oldPython_;
    std::vector<std::string> oldClips_;
};

// Frees the store that a test built.
class UserExtensionTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the test body has returned, so the store is freed when local
    // PathResources and RecordedMessages objects are already gone.
    void TearDown() override { FreeStore(); }
};

TEST(VariableClpConstant, ReadsNamedIntegersOfTheFirstFileAlongTheClipsPath)
{
    ScratchFolder scratch;
    // IT_PLY stands here twice with different values, so the result tells which line was taken: 99
    // from the comment line, not 13.
    WriteFile(scratch / "variable.clp",
              "; ?*IT_PLY* = 99 in a comment counts like any line\n"
              "(defglobal MAIN\n"
              "   ?*QC_SHIFTED*    =   -12)\n"
              "   ? * SPACED NAME * = 4 2\n"
              "   ?*NO_VALUE*\n"
              "   ?*BIG* = 99999999999\n"
              "   ?*IT_PLY* = 13\n"
              ")\n");
    struct Case {
        const char* word;
        int value;
    };
    const Case cases[] = {
        {"IT_PLY", 99},        // the first line with the name counts
        {"QC_SHIFTED", -12},   // a closing parenthesis after the number is ignored
        {"SPACEDNAME", 42},    // blanks are dropped from names and values
        {"NO_VALUE", 0},       // a name without value reads as atoi("") does
        {"BIG", 2147483647},   // bounded to the range of int
        {"it_ply", -1},        // names compare exactly
        {"IT_LAMINATE", -1},
    };
    // The first folder is never created and has to be skipped. The scratch file then answers
    // alone: IT_LAMINATE is missing from it and must give -1, although another folder follows.
    PathResources paths({}, {scratch / "empty", scratch.path(), FixtureFolder + "/clips"});
    for (const Case& c : cases)
        EXPECT_EQ(GetVariableClpConstant(c.word), c.value) << c.word;
    EXPECT_EQ(GetVariableClpConstant(nullptr), -1);
}

TEST(VariableClpConstant, IsMinusOneWithoutAFileOnTheClipsPath)
{
    ScratchFolder scratch;
    PathResources noFolders({}, {});
    EXPECT_EQ(GetVariableClpConstant("IT_PLY"), -1);
    // Destroyed before noFolders, it puts back the empty lists, and noFolders then puts back the
    // original ones. This case has a folder on the path but no file in it.
    PathResources emptyFolder({}, {scratch.path()});
    EXPECT_EQ(GetVariableClpConstant("IT_PLY"), -1);
}

TEST(VariableClpConstant, ShippedFileNamesEveryItemTypeWithItsNumber)
{
    PathResources paths({}, {ShippedRuleFolder});
    // Ties the index in ItemTypes to the number in the shipped file. A new item type needs its
    // line there too, because a missing name gives -1, which equals no index.
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        EXPECT_EQ(GetVariableClpConstant(ItemTypes[type].name), type) << ItemTypes[type].name;
    EXPECT_EQ(GetVariableClpConstant("QC_MODULUS"), QC_MODULUS);
    EXPECT_EQ(GetVariableClpConstant("QC_TEMPERATURE"), QC_TEMPERATURE);
    EXPECT_EQ(GetVariableClpConstant("QC_VOLUME_PRICE"), QC_VOLUME_PRICE);
}

TEST_F(UserExtensionTest, UserFilesDefineVariablesFromTenThousandAndReportBadDefinitions)
{
    // The order of the folders matters: variables are numbered as they are read, and the messages
    // below are compared in sequence.
    PathResources paths({FixtureFolder + "/first", FixtureFolder + "/missing", FixtureFolder + "/second"},
                        {FixtureFolder + "/clips"});
    // Has to exist before InitStore, because the definitions are read and reported while the store
    // is being built.
    RecordedMessages messages;
    ASSERT_EQ(InitStore(), 0);

    // The whole list is compared, so an additional, missing or reordered message fails. Names
    // appear as the definition spells them, as in VRP_cost beside VRP_Cost.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Variable VRP_Cost is defined multiple times",
                                    "Conflicting definitions for variable VRP_cost found",
                                    "Variable VRP_e_1 is defined multiple times",
                                    "Conflicting definitions for variable VRP_RHO found",
                                    "Cannot add extension variable to IT_CPLATEBCOND",
                                    "Variable VRP_Cost is defined multiple times",
                                }));

    struct Expected {
        const char* name;
        int owner;
        int kind;
        int quantity;
        const char* keyword;
        int keywordFlag;
    };
    // The row index is the expected distance from EXT_VAR_FIRST. Refused and repeated definitions
    // use up no number, so VRP_Tags in the fifth row must be EXT_VAR_FIRST + 4.
    const Expected defined[] = {
        {"VRP_Cost", IT_PLY, SK_DOUBLE, QC_CURRENCY, "Cost", 1},
        {"VRP_Batch", IT_PLY, SK_STRING, QC_STRING, "Batch", 0},
        {"VRP_LotCount", IT_PLY, SK_INT, QC_INT, "LotCount", 1},
        {"VRL_Budget", IT_LAMINATE, SK_DOUBLE, QC_CURRENCY, "Budget", 1},
        {"VRP_Tags", IT_PLY, SK_INT, QC_INT, "Tags", 0},
        {"VRG_Span", IT_GENERAL, SK_DOUBLE, QC_LENGTH, "Span", 0},
    };
    for (int i = 0; i < static_cast<int>(std::size(defined)); ++i) {
        const Expected& e = defined[i];
        const VarDef* def = GetVarDef(EXT_VAR_FIRST + i);
        // Stops the test before the null pointer would be dereferenced below.
        ASSERT_NE(def, nullptr) << e.name;
        EXPECT_STREQ(def->name, e.name);
        EXPECT_EQ(def->ownerType, e.owner) << e.name;
        EXPECT_EQ(def->kind, e.kind) << e.name;
        EXPECT_EQ(def->quantity, e.quantity) << e.name;
        EXPECT_STREQ(def->keyword, e.keyword);
        EXPECT_EQ(def->keywordFlag, e.keywordFlag) << e.name;
        // An extension variable has none of these four pointers, so code that walks over variable
        // definitions must allow for null in each.
        EXPECT_EQ(def->evaluator, nullptr);
        EXPECT_EQ(def->getter, nullptr);
        EXPECT_EQ(def->setter, nullptr);
        EXPECT_EQ(def->description, nullptr);
        EXPECT_EQ(GetVarId(e.name), EXT_VAR_FIRST + i);
    }
    // The number after the last row must be free, which proves that no further variable was
    // defined.
    EXPECT_EQ(FindVarDef(EXT_VAR_FIRST + static_cast<int>(std::size(defined))), nullptr);
    for (const char* skipped : {"VRP_Only", "VRP_Ghost", "VRP_Odd", "VRP_Width", "VRP_Never"})
        EXPECT_EQ(GetVarId(skipped), -1) << skipped;
    // Variable names are found regardless of case, unlike the constants of variable.clp. That is
    // why VRP_cost can clash with VRP_Cost above.
    EXPECT_EQ(GetVarId("vrp_cost"), EXT_VAR_FIRST);

    // The index counts the variables of one type only. Number EXT_VAR_FIRST + 3 belongs to the
    // laminate, so the ply's index 3 gives EXT_VAR_FIRST + 4. Past the end the result is 0, not
    // the -1 of GetVarId.
    EXPECT_EQ(GetNthExtVarOfType(IT_PLY, 0), EXT_VAR_FIRST);
    EXPECT_EQ(GetNthExtVarOfType(IT_PLY, 2), EXT_VAR_FIRST + 2);
    EXPECT_EQ(GetNthExtVarOfType(IT_PLY, 3), EXT_VAR_FIRST + 4);
    EXPECT_EQ(GetNthExtVarOfType(IT_PLY, 4), 0);
    EXPECT_EQ(GetNthExtVarOfType(IT_LAMINATE, 0), EXT_VAR_FIRST + 3);
    EXPECT_EQ(GetNthExtVarOfType(IT_FIBER, 0), 0);
    EXPECT_EQ(IsExtVarOwnerType(IT_GENERAL), 1);
    EXPECT_EQ(IsExtVarOwnerType(IT_FIBER), 0);
}

TEST_F(UserExtensionTest, ExtensionVariablesLiveInTheItemLayoutOfTheirType)
{
    PathResources paths({FixtureFolder + "/first", FixtureFolder + "/second"}, {FixtureFolder + "/clips"});
    RecordedMessages messages;
    ASSERT_EQ(InitStore(), 0);
    const int cost = GetVarId("VRP_Cost");
    const int batch = GetVarId("VRP_Batch");
    const int lots = GetVarId("VRP_LotCount");

    // After every built-in ply variable, aligned, inside the item.
    int lastBuiltin = 0;
    // Finds the highest offset of a built-in ply variable, the mark that the extension variables
    // must lie beyond.
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var)
        if (BuiltinVars[var].ownerType == IT_PLY)
            lastBuiltin = std::max(lastBuiltin, GetVarOffset(var));
    for (int var : {cost, batch, lots}) {
        EXPECT_GT(GetVarOffset(var), lastBuiltin);
        EXPECT_EQ(GetVarOffset(var) % KindAlignment(GetVarStorageKind(var)), 0);
        EXPECT_LE(GetVarOffset(var) + KindSize(GetVarStorageKind(var)), ItemTypes[IT_PLY].itemSize);
    }

    Handle ply = CreateStoreItem(IT_PLY);
    ASSERT_NE(ply, nullptr);
    // A new item holds DBL_MAX for an unset double and null for an unset string. An int starts at
    // 0, so unset and zero look the same there.
    EXPECT_EQ(GetItemDoubleVar(cost, ply), DBL_MAX);
    EXPECT_EQ(GetItemStringVar(batch, ply), nullptr);
    EXPECT_EQ(GetItemIntVar(ply, lots), 0);

    SetItemDoubleVar(12.5, cost, ply);
    SetItemStringVar(batch, ply, "B-17");
    // This setter and the next name no item and act on the current one, which is the ply just
    // created. Creating another item in between would send the values elsewhere. The argument
    // order also differs between the item accessors: value first for doubles, value last for
    // strings.
    SetIntVar(lots, 3);
    SetDoubleVar(VRP_t, 0.125e-3);
    EXPECT_EQ(GetDoubleVar(cost), 12.5);
    EXPECT_STREQ(GetStringVar(batch), "B-17");
    EXPECT_EQ(GetItemIntVar(ply, lots), 3);
    EXPECT_EQ(GetItemDoubleVar(VRP_t, ply), 0.125e-3);

    Handle copy = CopyItem(ply);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetItemDoubleVar(cost, copy), 12.5);
    EXPECT_EQ(GetItemIntVar(copy, lots), 3);
    ASSERT_NE(GetItemStringVar(batch, copy), nullptr);
    EXPECT_STREQ(GetItemStringVar(batch, copy), "B-17");
    // The copy must own its text. Were the pointer shared, changing or freeing the copy would
    // affect the original, which the next lines check with B-18 against B-17.
    EXPECT_NE(GetItemStringVar(batch, copy), GetItemStringVar(batch, ply));
    SetItemStringVar(batch, copy, "B-18");
    EXPECT_STREQ(GetItemStringVar(batch, ply), "B-17");
    FreeItem(copy);

    // The options item of the case carries its type's extension variable too.
    Handle options = GetCurrentItem(IT_GENERAL);
    // InitStore has already created this item; the test makes none itself.
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(GetItemDoubleVar(GetVarId("VRG_Span"), options), DBL_MAX);
}

TEST_F(UserExtensionTest, DefinitionsWorkOnlyWhileTheStoreIsBuilt)
{
    ASSERT_EQ(InitStore(), 0);
    // Created after InitStore, so messages from building the store are left out and the final
    // check covers only the calls below.
    RecordedMessages messages;
    EXPECT_EQ(AddExtensionVar(IT_PLY, "Late", SK_DOUBLE, QC_LENGTH, 1), -1);
    EXPECT_EQ(GetVarId("VRP_Late"), -1);
    // A name that already exists gives the number of its variable even now, with case ignored. A
    // result other than -1 therefore does not prove that a variable was added.
    EXPECT_EQ(AddExtensionVar(IT_PLY, "e_1", SK_INT, QC_INT, 1), VRP_E_1);
    // The test sets no folder lists of its own, so this also relies on the default path defining
    // no ply variable.
    EXPECT_EQ(GetNthExtVarOfType(IT_PLY, 0), 0);
    EXPECT_TRUE(messages.texts().empty());
}

// The definer of the next test: what the rule engine may ask for besides the
// three kinds of userextvar.txt, and definitions that are refused.
void DefineRuleEngineVariables()
{
    // The results are ignored here; the test reads them from the messages and numbers, so the
    // order of these calls is part of its expectations.
    AddExtensionVar(IT_PLY, "Samples", SK_DBL_TBL, QC_LENGTH, 1);
    AddExtensionVar(IT_PLY, "Labels", SK_STR_TBL, QC_STRING_TABLE, 0);
    // The limit includes the prefix: VRP_ and 56 letters make 60 characters and are refused, while
    // 55 letters make 59 and are accepted.
    AddExtensionVar(IT_PLY, std::string(56, 'x').c_str(), SK_DOUBLE, QC_LENGTH, 0);
    AddExtensionVar(IT_PLY, std::string(55, 'y').c_str(), SK_DOUBLE, QC_LENGTH, 0);
    AddExtensionVar(IT_PLY, "", SK_DOUBLE, QC_LENGTH, 0);
    AddExtensionVar(IT_PLY, "Odd", 7, QC_LENGTH, 0);
    AddExtensionVar(-1, "Lost", SK_INT, QC_INT, 0);
    // A type with a single built-in variable: its variable list is still open
    // while extensions are defined.
    AddExtensionVar(IT_TEXT, "Note", SK_STRING, QC_STRING, 0);
}

TEST_F(UserExtensionTest, TableVariablesGetRoomAndBadDefinitionsAreRefused)
{
    RecordedMessages messages;
    ASSERT_EQ(InitStoreWith(DefineRuleEngineVariables), 0);
    const std::string tooLong = "VRP_" + std::string(56, 'x');
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Invalid name for extension variable " + tooLong,
                                    "Invalid name for extension variable VRP_",
                                    "Invalid storage kind 7 for extension variable VRP_Odd",
                                    "Cannot add extension variable to item type -1",
                                }));
    const int samples = GetVarId("VRP_Samples");
    const int labels = GetVarId("VRP_Labels");
    EXPECT_EQ(samples, EXT_VAR_FIRST);
    EXPECT_EQ(labels, EXT_VAR_FIRST + 1);
    EXPECT_EQ(GetVarId(("VRP_" + std::string(55, 'y')).c_str()), EXT_VAR_FIRST + 2);
    // Items of type IT_TEXT use the prefix VRG_, as IT_GENERAL does for VRG_Span, so a prefix does
    // not identify one owner type. The four refused definitions left no gap in the numbers.
    EXPECT_EQ(GetVarId("VRG_Note"), EXT_VAR_FIRST + 3);

    Handle ply = CreateStoreItem(IT_PLY);
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(GetItemTblCount(samples, ply), 0);
    // Writing at index 2 of an empty table makes its count 3. The skipped elements read as 0.0,
    // not as the DBL_MAX of an unset double variable.
    SetItemDoubleTblVar(2, 7.5, samples, ply);
    SetItemStrTblVar(labels, ply, 0, "first");
    Handle copy = CopyItem(ply);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetItemTblCount(samples, copy), 3);
    EXPECT_EQ(GetItemDoubleTblVar(samples, copy, 2), 7.5);
    EXPECT_EQ(GetItemDoubleTblVar(samples, copy, 0), 0.0);
    EXPECT_STREQ(GetItemStrTblVar(labels, copy, 0), "first");
    FreeItem(copy);
}

TEST_F(UserExtensionTest, OverlongLinesAndFieldsEndTheirFileAndCrLfLinesAreRead)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "crlf");
    std::filesystem::create_directories(scratch / "longline");
    std::filesystem::create_directories(scratch / "longfield");
    WriteFile(scratch / "crlf/userextvar.txt",
              "# comment\r\nWindows, IT_PLY, INT, QC_INT, TRUE\r\n");
    // The blanks push the second line past 1100 characters. Reading stops there, so AfterLine is
    // lost as well, but Before stays and the next file is still read.
    WriteFile(scratch / "longline/userextvar.txt",
              "Before, IT_PLY, INT, QC_INT, TRUE\n" + std::string(1100, ' ') +
                  "Lost, IT_PLY, INT, QC_INT, TRUE\nAfterLine, IT_PLY, INT, QC_INT, TRUE\n");
    // A field of 255 characters is the longest accepted. With 256 the file ends at that line,
    // which also drops AfterField.
    WriteFile(scratch / "longfield/userextvar.txt",
              "Fits, IT_PLY, INT, QC_INT, " + std::string(255, 'T') + "\n" +
                  "Wide, IT_PLY, INT, QC_INT, " + std::string(256, 'T') +
                  "\nAfterField, IT_PLY, INT, QC_INT, TRUE\n");
    PathResources paths({scratch / "crlf", scratch / "longline", scratch / "longfield"},
                        {FixtureFolder + "/clips"});
    RecordedMessages messages;
    ASSERT_EQ(InitStore(), 0);
    EXPECT_EQ(GetVarId("VRP_Windows"), EXT_VAR_FIRST);
    // The flag is set only if the carriage return has not been kept as part of the last field.
    EXPECT_EQ(GetVarDef(EXT_VAR_FIRST)->keywordFlag, 1);
    EXPECT_EQ(GetVarId("VRP_Before"), EXT_VAR_FIRST + 1);
    EXPECT_EQ(GetVarId("VRP_Fits"), EXT_VAR_FIRST + 2);
    for (const char* lost : {"VRP_Lost", "VRP_AfterLine", "VRP_Wide", "VRP_AfterField"})
        EXPECT_EQ(GetVarId(lost), -1) << lost;
    // Cutting a file short gives no message; it shows only in the variables that are missing.
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace
