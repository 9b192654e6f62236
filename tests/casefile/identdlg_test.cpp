// Tests of the identification dialog and the keyword file, driven headless,
// and of the name field helpers of the object editors.
#include "casefile/identdlg_support.h"
#include "laminate/laminate_fixture.h"
#include "support/messages.h"

#include <algorithm>

namespace {

// Drives the identification dialog and its keyword tree without a user. A dialogShown hook runs
// once the dialog is up, reads the lists and presses the buttons; the test then checks the closing
// code and the strings stored in the ply. The dialog gets an object type but no item, so the ply
// has to be current when it opens. The keyword folder and the hook are global, so the fixture
// restores the one and clears the other after each test.
class IdentDlgTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedBank = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        ply = MakePly("P");
    }
    void TearDown() override
    {
        // RunAndConfirm leaves its hook set, and that hook keeps pointers to variables of the
        // finished test.
        AppHooks.dialogShown = nullptr;
        AppSettings.DataBankDir = savedBank;
        LaminateTest::TearDown();
    }

    // Runs the dialog on the current ply and presses OK at once.
    static int RunAndConfirm(std::vector<std::string>* idRows = nullptr, std::string* freeText = nullptr)
    {
        AppHooks.dialogShown = [=](kvDialog* dialog) {
            // The lists are read before OK, which may close the dialog. The hook holds the
            // caller's pointers, so what they point to must live until the run ends.
            if (idRows != nullptr)
                *idRows = ListRows(dialog, 106);
            if (freeText != nullptr)
                *freeText = DlgGetEditText(dialog, 218).value_or("");
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        };
        return RunIdentDlg(nullptr, IT_PLY);
    }

    std::string savedBank;
    Handle ply = nullptr;
};

TEST_F(IdentDlgTest, ExpandAddChildAndStore)
{
    MessageRecorder recorder;
    // Carbon is added from under T300, so the name "P" becomes "Carbon;P" and its parent keyword
    // is stored in VRP_Keys as "T300;".
    ExpectMainPath(RunIdentDlgMainPath(), ply);
}

TEST_F(IdentDlgTest, KeywordIdentificationIsShownAndStoredBackUnchanged)
{
    MessageRecorder recorder;
    // A part closed by ';' is a keyword and the rest is free text: "k1;k2;free" gives the rows k1
    // and k2 and the text "free", while "k1;k2;" gives the same rows and no text. The last ';'
    // must survive the way back.
    for (const char* name : {"k1;k2;free", "k1;k2;"}) {
        SetItemStringVar(VRP_Name, ply, name);
        std::vector<std::string> rows;
        std::string freeText;
        EXPECT_EQ(RunAndConfirm(&rows, &freeText), DLG_OK);
        EXPECT_EQ(rows, (std::vector<std::string>{"k1", "k2", " "})) << name;
        EXPECT_EQ(freeText, std::string(name) == "k1;k2;" ? "" : "free");
        EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), name);
    }
}

TEST_F(IdentDlgTest, UsedPlyShowsTheLockAndKeepsItsIdentification)
{
    MessageRecorder recorder;
    Handle joint = CreateStoreItem(IT_JOINT);
    // The joint names P as an adhesive, and this use is what locks the identification.
    SetItemStringVar(VRJ_Adh1, joint, "P");
    SetCurrentItem(ply);
    int freeTextEnabled = -1;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        freeTextEnabled = AppIsWidgetEnabled(AppGetControl(dialog, 218));
        AppListBox_Select(0, AppGetControl(dialog, 313));
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    EXPECT_EQ(RunIdentDlg(nullptr, IT_PLY), DLG_OK);
    EXPECT_EQ(freeTextEnabled, 0);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "P");
    const auto& lines = recorder.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ply identification cannot be changed. Ply used in bonded joints."),
              lines.end());
}

TEST_F(IdentDlgTest, KeywordFileRules)
{
    MessageRecorder recorder;
    Handle tree = ReadKeywordTree(nullptr, IT_LAMINATE);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRG_Text, tree), "Quasi-isotropic");
    FreeItemList(tree);
    EXPECT_EQ(ReadKeywordTree(nullptr, IT_MATRIX), nullptr) << "no section";
    // The same keywords with CR LF line ends: a CR left on a line would become part of the
    // keyword.
    AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords/crlf";
    tree = ReadKeywordTree(nullptr, IT_PLY);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(FirstChild(tree), nullptr);
    EXPECT_STREQ(GetItemStringVar(VRG_Text, tree), "T300") << "CR removed";
    EXPECT_STREQ(GetItemStringVar(VRG_Text, FirstChild(tree)), "Carbon");
    FreeItemList(tree);
}

TEST_F(IdentDlgTest, BlankIdentificationIsRefused)
{
    MessageRecorder recorder;
    SetItemStringVar(VRP_Name, ply, " ");
    EXPECT_EQ(RunAndConfirm(), MSG_CLOSE) << "stays open until the run closes it";
    const auto& lines = recorder.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetTxiText(TXI_GEN_NEED_ID)), lines.end());
}

// The name field of an editor: the identification button needs the keyword
// file, a ';' locks the field, a ';' typed is stored as ':'.
TEST_F(IdentDlgTest, NameFieldHelpers)
{
    MessageRecorder recorder;
    static const ControlTemplate controls[] = {
        {CT_EDIT, 314, "DLG_EDIT", 6, 6, 100, 12, 0, nullptr},
        {CT_PUSHBUTTON, 313, "DLG_BUTTON", 110, 6, 40, 14, 0, "Ident"},
        {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
    };
    static const DialogTemplate templates[] = {{"NAMEFIELDTEST", "Test", controls, 0}, {nullptr, nullptr, nullptr, 0}};
    AppRegisterDialogTemplates(templates);
    struct Seen {
        int button = -1;
        int field = -1;
    } seen;
    auto run = [&](const char* typed) {
        AppHooks.dialogShown = [&, typed](kvDialog* dialog) {
            InitIdentFields(dialog, IT_PLY);
            seen.button = AppIsWidgetEnabled(AppGetControl(dialog, 313));
            seen.field = AppIsWidgetEnabled(AppGetControl(dialog, 314));
            if (typed != nullptr) {
                AppEdit_SetText(typed, AppGetControl(dialog, 314));
                if (CheckObjectNameGiven(dialog))
                    StoreObjectName(IT_PLY, dialog);
            }
        };
        AppRunDialog(nullptr, "NAMEFIELDTEST", [](kvDialog* d, int code, intptr_t) {
            if (code == MSG_CLOSE)
                AppSetEndCode(d, code);
            return 0;
        }, 0);
    };
    // Kept as typed, the ';' would make "a" a keyword and lock the field at the next opening.
    run("a;b");
    EXPECT_EQ(seen.button, 1);
    EXPECT_EQ(seen.field, 1);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "a:b");
    SetItemStringVar(VRP_Name, ply, "k1;free");
    // Code can set the text of a locked field, so the name check is still reached and has to
    // refuse it.
    run(GetTxiText(TXI_GEN_UNTITLED));
    EXPECT_EQ(seen.field, 0);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "k1;free") << "the untitled text is refused";

    // TearDown puts the earlier folder back. The message expected below ends with the system's
    // text for a file that does not exist.
    AppSettings.DataBankDir = "/nonexistent-korvan-bank";
    run(nullptr);
    EXPECT_EQ(seen.button, 0);
    const std::string missing = "/nonexistent-korvan-bank/keywords.txt: No such file or directory";
    EXPECT_NE(std::find(recorder.Lines().begin(), recorder.Lines().end(), missing), recorder.Lines().end());
    AppHooks.dialogShown = nullptr;
}

} // namespace
