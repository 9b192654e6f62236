// Tests of the object commands New and Duplicate with test editors, and of
// the Delete command with its usage checks and confirmations.
#include "laminate/laminate_fixture.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the test editor saw and how it ends.
struct EditorRun {
    std::vector<intptr_t> values;
    int endCode = DLG_OK;
};
EditorRun TestEditor;

// Records the value it opens with and ends with the code the test pressed.
int TestEditorProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT)
        TestEditor.values.push_back(value);
    else if (code == DLG_OK || code == DLG_CANCEL || code == 2)
        AppSetEndCode(dialog, code);
    return 0;
}

// Puts the test editor in the row of the type while it lives.
class EditorSwap {
public:
    explicit EditorSwap(int type) : row_(FindObjectEditor(type)), saved_(row_ ? row_->proc : nullptr)
    {
        if (row_)
            row_->proc = TestEditorProc;
    }
    ~EditorSwap()
    {
        if (row_)
            row_->proc = saved_;
    }

private:
    ObjectEditor* row_;
    DialogProc saved_;
};

class ObjectCommandTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        TestEditor = {};
        AppHooks.dialogShown = [](kvDialog* dialog) {
            AppDispatchMessage(AnyWidget(dialog), TestEditor.endCode, EV_CLICKED);
        };
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppSetScriptedAnswers({});
        LaminateTest::TearDown();
    }

    static Handle Object(int type, int nameVar, const char* name)
    {
        Handle item = CreateStoreItem(type);
        SetItemStringVar(nameVar, item, name);
        return item;
    }

    static std::vector<std::string> Names(int type)
    {
        std::vector<std::string> names;
        const int nameVar = GetItemIdentVar(type, IDENT_NAME);
        for (int i = 0; Handle item = GetNthItem(i, type); ++i)
            names.emplace_back(GetItemStringVar(nameVar, item));
        return names;
    }

    // True when the lines hold the expected lines one after the other.
    static bool HoldsRun(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
    {
        return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
    }

    static Array* Handles(std::initializer_list<Handle> items)
    {
        Array* array = CreateArray(0, SK_HND_TBL);
        for (Handle item : items)
            SetHandleArrayElem(array->count, array, item);
        return array;
    }

    static int Delete(std::initializer_list<Handle> items)
    {
        Array* array = Handles(items);
        const int result = DeleteObjects(nullptr, array);
        DeleteArray(&array);
        return result;
    }
};

// The New table: the type created, the value the editor gets and the
// defaults, for types whose prerequisites the case meets.
TEST_F(ObjectCommandTest, NewOpensTheEditorOfTheTypeWithItsValueAndDefaults)
{
    MakePly("Metal");
    SetItemIntVar(VRP_Physical, 3, GetCurrentItem(IT_PLY));
    SetItemIntVar(VRP_Mechanical, 1, GetCurrentItem(IT_PLY));
    MakeLaminate("L");
    struct Row {
        int type;
        int storeType;
        intptr_t value;
    } rows[] = {
        {IT_FIBER, IT_FIBER, 2},     {IT_MATRIX, IT_MATRIX, 3},       {IT_PLY, IT_PLY, 0},
        {IT_LAMINATE, IT_LAMINATE, 0}, {IT_PLATE, IT_PLATE, 18},      {IT_CPLATEBCOND, IT_BCOND, 1},
        {IT_OC_BCOND, IT_BCOND, 2},  {IT_LOADING, IT_LOADING, 0},     {IT_MS_LAMINATE, IT_LAMINATE, 0},
        {IT_BCOND, IT_BCOND, 84},    {IT_CROSSEC, IT_CROSSEC, 56},    {IT_CYLSHELL, IT_CYLSHELL, 82},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EditorSwap swap(row.type);
        TestEditor.values.clear();
        const int before = GetItemCount(row.storeType);
        EXPECT_EQ(NewObject(nullptr, row.type), 1);
        EXPECT_EQ(TestEditor.values, std::vector<intptr_t>{row.value});
        ASSERT_EQ(GetItemCount(row.storeType), before + 1);
        Handle item = GetNthItem(before, row.storeType);
        EXPECT_EQ(GetCurrentItem(row.storeType), item);
        EXPECT_STREQ(GetItemStringVar(GetItemIdentVar(row.storeType, IDENT_NAME), item),
                     GetTxiText(TXI_GEN_UNTITLED));
    }
    Handle ply = GetNthItem(1, IT_PLY);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), 4);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), 4);
    EXPECT_EQ(GetItemIntVar(ply, VRP_PriceUnit), 1);
    EXPECT_EQ(GetItemIntVar(GetNthItem(0, IT_LOADING), VRD_Type), 2);
    EXPECT_EQ(GetItemIntVar(GetNthItem(2, IT_LAMINATE), VRL_Type), 3);
}

TEST_F(ObjectCommandTest, NewDeletesTheObjectUnlessTheEditorEndsWithOk)
{
    for (int endCode : {static_cast<int>(DLG_CANCEL), 2}) {
        EditorSwap swap(IT_FIBER);
        TestEditor.endCode = endCode;
        EXPECT_EQ(NewObject(nullptr, IT_FIBER), 0);
        EXPECT_EQ(GetItemCount(IT_FIBER), 0);
    }
    // An editor that is not built yet ends with Cancel: nothing is created.
    MessageRecorder recorder;
    EXPECT_EQ(NewObject(nullptr, IT_OC_UNIT), 0);
    EXPECT_EQ(GetItemCount(IT_OC_UNIT), 0);
}

TEST_F(ObjectCommandTest, NewRefusesWithThePrerequisiteMessage)
{
    MessageRecorder recorder;
    auto refused = [](int type, const std::string& message) {
        SCOPED_TRACE(type);
        EditorSwap swap(type);
        RecordedMessages().clear();
        EXPECT_EQ(NewObject(nullptr, type), 0);
        EXPECT_TRUE(TestEditor.values.empty());
        ASSERT_FALSE(RecordedMessages().empty());
        EXPECT_NE(RecordedMessages().back().find(message), std::string::npos) << RecordedMessages().back();
    };
    refused(IT_LAMINATE, "No plies in the active case");
    refused(IT_THETA_LAMINATE, "No plies in the active case");
    refused(IT_MJOINT, "No laminates in the active case");
    refused(IT_JOINT, "No laminates in the active case");
    refused(IT_PLATE, "No suitable laminates in the active case");
    refused(IT_CYLSHELL, "No suitable laminates in the active case");
    refused(IT_MS_LAMINATE, "No applicable plies in the active case");
    refused(IT_DESSPEC, "cannot be added");
    MakePly("P");
    MakeLaminate("L");
    refused(IT_JOINT, "No adhesive plies or matrix materials in the active case");
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1) << "only the laminate the test made";
    EXPECT_EQ(GetItemCount(IT_JOINT), 0);
}

TEST_F(ObjectCommandTest, DuplicateNamesFollowTheFirstFreeNumber)
{
    Handle n = MakePly("N");
    MakePly("N (duplicate 1)");
    Handle copy = DuplicateObject(n);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, copy), "N (duplicate 2)");
    EXPECT_EQ(GetCurrentItem(IT_PLY), n) << "the duplicated object stays current";
    Handle copyOfCopy = DuplicateObject(GetNthItem(1, IT_PLY));
    EXPECT_STREQ(GetItemStringVar(VRP_Name, copyOfCopy), "N (duplicate 1) (duplicate 1)");
    EXPECT_EQ(Names(IT_PLY), (std::vector<std::string>{"N", "N (duplicate 1)", "N (duplicate 2)",
                                                        "N (duplicate 1) (duplicate 1)"}));

    Handle spec = CreateStoreItem(IT_PANEL_SPEC);
    EXPECT_EQ(DuplicateObject(spec), nullptr);
    EXPECT_EQ(GetItemCount(IT_PANEL_SPEC), 1);
    Handle delam = CreateStoreItem(IT_DELAM_SPEC);
    EXPECT_NE(DuplicateObject(delam), nullptr);
    EXPECT_EQ(GetItemCount(IT_DELAM_SPEC), 2);
}

TEST_F(ObjectCommandTest, DeletingTheCopyOfAStiffenedPlateKeepsTheOriginalsStiffener)
{
    MakePly("P");
    MakeLaminate("L");
    Handle plate = Object(IT_PLATE, VRT_Name, "T");
    SetItemStringVar(VRT_Lam, plate, "L");
    Handle stiffener = Object(IT_CROSSEC, VRCS_Name, "Stiffener for plate T");
    SetItemStringVar(VRT_Stiffener, plate, "Stiffener for plate T");
    Handle copy = DuplicateObject(plate);
    ASSERT_NE(copy, nullptr);
    const std::string copyStiffener = GetItemStringVar(VRT_Stiffener, copy);
    EXPECT_NE(copyStiffener, "Stiffener for plate T");
    ASSERT_NE(FindItemByName(copyStiffener.c_str(), VRCS_Name, IT_CROSSEC), nullptr);

    AppSetScriptedAnswers({"yes"});
    EXPECT_EQ(Delete({copy}), 1);
    EXPECT_EQ(GetItemCount(IT_PLATE), 1);
    EXPECT_EQ(FindItemByName("Stiffener for plate T", VRCS_Name, IT_CROSSEC), stiffener);
    EXPECT_EQ(FindItemByName(copyStiffener.c_str(), VRCS_Name, IT_CROSSEC), nullptr);
}

// A ply used by a laminate and as adhesive of a bonded joint: the two-group
// note, and the ply stays.
TEST_F(ObjectCommandTest, AUsedPlyShowsItsUsersAndStays)
{
    Handle ply = MakePly("P");
    MakeLaminate("L");
    Layer("P", 0);
    LamRebuildPlyRefs();
    Handle joint = Object(IT_JOINT, VRJ_Name, "J");
    SetItemStringVar(VRJ_Adh1, joint, "P");
    MessageRecorder recorder;
    AppSetScriptedAnswers({"yes"});
    EXPECT_EQ(Delete({ply}), 0);
    EXPECT_EQ(GetItemCount(IT_PLY), 1);
    const std::vector<std::string> expected = {"Ply cannot be deleted. The following", "objects use ply P",
                                               "Laminates", " - L", "Bonded joints", " - J"};
    EXPECT_TRUE(HoldsRun(RecordedMessages(), expected)) << ::testing::PrintToString(RecordedMessages());
}

TEST_F(ObjectCommandTest, LaminateUsersFollowTheirFieldsAndCounts)
{
    Handle laminate = MakeLaminate("L");
    Handle joint = Object(IT_JOINT, VRJ_Name, "J3");
    SetItemStringVar(VRJ_Lam3, joint, "L");
    Handle mjoint = Object(IT_MJOINT, VRMJ_Name, "MJ");
    SetItemStringVar(VRMJ_Lam1, mjoint, "L");
    SetItemStringVar(VRMJ_Lam2, mjoint, "L");
    MessageRecorder recorder;
    EXPECT_EQ(CheckLaminateDeletable(nullptr, laminate), 0);
    const std::vector<std::string> expected = {"Laminate cannot be deleted. The following", "objects use laminate L",
                                               "Bonded joints", " - J3", "Mechanical joints", " - MJ", " - MJ"};
    EXPECT_TRUE(HoldsRun(RecordedMessages(), expected)) << ::testing::PrintToString(RecordedMessages());

    // Named only in an FE import's laminate table: the laminate may go.
    DeleteStoreItem(joint);
    DeleteStoreItem(mjoint);
    Handle rows = Object(IT_FEIMPORT, VRIM_Name, "Rows");
    SetItemStrTblVar(VRIM_LaminateRef, rows, 0, "L");
    EXPECT_EQ(CheckLaminateDeletable(nullptr, laminate), 1);
}

TEST_F(ObjectCommandTest, SeveralObjectsAreConfirmedOneByOneOrAllAtOnce)
{
    std::vector<std::string> questions;
    std::vector<int> answers;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        questions.push_back(AppGetText(AppGetControl(dialog, 250)));
        const int answer = answers.at(questions.size() - 1);
        AppDispatchMessage(AnyWidget(dialog), answer, EV_CLICKED);
    };
    Handle a = Object(IT_FIBER, VRFI_Name, "A");
    Handle b = Object(IT_FIBER, VRFI_Name, "B");
    Handle c = Object(IT_FIBER, VRFI_Name, "C");
    answers = {1054, DLG_CANCEL};
    EXPECT_EQ(Delete({a, b, c}), 1);
    EXPECT_EQ(Names(IT_FIBER), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Delete Fiber 'A'?");

    questions.clear();
    answers = {1053, 1052};
    Handle d = Object(IT_FIBER, VRFI_Name, "D");
    EXPECT_EQ(Delete({b, c, d}), 1);
    EXPECT_EQ(Names(IT_FIBER), (std::vector<std::string>{"B"}));
    EXPECT_EQ(questions.size(), 2u) << "Yes to all asks no more";
}

TEST_F(ObjectCommandTest, OneObjectIsAskedWithYesOrNo)
{
    Handle a = Object(IT_FIBER, VRFI_Name, "A");
    AppSetScriptedAnswers({"no"});
    EXPECT_EQ(Delete({a}), 0);
    AppSetScriptedAnswers({"yes"});
    EXPECT_EQ(Delete({a}), 1);
    EXPECT_EQ(GetItemCount(IT_FIBER), 0);
}

TEST_F(ObjectCommandTest, InBatchRunsNothingIsDeleted)
{
    Handle a = Object(IT_FIBER, VRFI_Name, "A");
    Handle b = Object(IT_FIBER, VRFI_Name, "B");
    MessageRecorder recorder;
    EXPECT_EQ(Delete({a}), 0);
    EXPECT_EQ(Delete({a, b}), 0);
    EXPECT_EQ(GetItemCount(IT_FIBER), 2);
}

TEST_F(ObjectCommandTest, ACylinderTakesItsFeSpecificationsAlong)
{
    Handle cylinder = Object(IT_CYLSHELL, VRSH_Name, "Cyl");
    Handle own = CreateStoreItem(IT_CYL_SPEC);
    SetItemStringVar(VRYS_CylinderName, own, "Cyl");
    Handle other = CreateStoreItem(IT_CYL_SPEC);
    SetItemStringVar(VRYS_CylinderName, other, "Other");
    AppSetScriptedAnswers({"yes"});
    EXPECT_EQ(Delete({cylinder}), 1);
    EXPECT_EQ(GetItemCount(IT_CYL_SPEC), 1);
    EXPECT_EQ(GetNthItem(0, IT_CYL_SPEC), other);
    (void)own;
}

TEST_F(ObjectCommandTest, ALoadOfTheFirstDesignSpecificationIsRefused)
{
    Handle load = Object(IT_LOADING, VRD_Name, "Load");
    Handle first = CreateStoreItem(IT_DESSPEC);
    Handle second = CreateStoreItem(IT_DESSPEC);
    SetItemStrTblVar(VRDS_Loadings, second, 0, "Load");
    MessageRecorder recorder;
    EXPECT_EQ(CanDeleteObject(load, nullptr), 1) << "only the first specification counts";
    SetItemStrTblVar(VRDS_Loadings, first, 0, "Load");
    EXPECT_EQ(CanDeleteObject(load, nullptr), 0);
}

TEST_F(ObjectCommandTest, NothingSelectedSaysSo)
{
    MessageRecorder recorder;
    EXPECT_EQ(DeleteSelectedObjects(nullptr), 0);
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_NE(RecordedMessages().back().find("Select at least one object"), std::string::npos);
}

} // namespace
