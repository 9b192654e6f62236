// Tests of the extension-variable dialogs, driven headlessly through their
// procedures: the rows show value, unit, data type and whether case files keep
// the variable; Apply stores typed values in SI and refuses text that is no
// number; Cancel leaves objects as they were, OK commits the edited copies.
#include "gui/dialog_fixture.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/gui.h"
#include "store/store_internal.h"

#include <string>
#include <vector>

namespace {

// Ids handed out by AddExtensionVar. They are 0 until the fixture's constructor runs
// DefineVariables and are assigned afresh for each test of that fixture.
int VarDepth, VarLot, VarBatch, VarScratch, VarTag;

// The order of these calls is the order of the rows in the variables list, and the tests select by
// row number: for a ply 0 is Depth, 1 Lot, 2 Batch, 3 Scratch. The last argument says whether case
// files keep the variable; Scratch passes 0, so the object dialog hides it until Show all is
// checked.
void DefineVariables()
{
    VarDepth = AddExtensionVar(IT_PLY, "Depth", SK_DOUBLE, QC_LENGTH, 1);
    VarLot = AddExtensionVar(IT_PLY, "Lot", SK_INT, QC_INT, 1);
    VarBatch = AddExtensionVar(IT_PLY, "Batch", SK_STRING, QC_STRING, 1);
    VarScratch = AddExtensionVar(IT_PLY, "Scratch", SK_DOUBLE, QC_LENGTH, 0);
    VarTag = AddExtensionVar(IT_LAMINATE, "Tag", SK_STRING, QC_STRING, 1);
}

constexpr int Objects = 1337, Variables = 1338, Value = 572, Apply = 1327, ShowAll = 252;

// Moves the selection first and sends EV_SELECTION after it, so the procedure handles the event
// with the new row already in place.
void Select(kvDialog* dialog, int tree, int row)
{
    AppTree_SelectTopItem(row, AppGetControl(dialog, tree));
    AppDispatchMessage(AnyWidget(dialog), tree, EV_SELECTION);
}

void Click(kvDialog* dialog, int id)
{
    AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

// Acts on the variable selected beforehand. The selection outlasts an Apply, refused or accepted,
// so a second call without a new Select reaches the same variable.
void TypeAndApply(kvDialog* dialog, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, Value));
    Click(dialog, Apply);
}

// Joins the five cells of a row with bars. An empty cell leaves two bars side by side:
// "Lot|0||int|yes" is a variable without a unit.
std::vector<std::string> Rows(kvDialog* dialog, int tree)
{
    std::vector<std::string> rows;
    kvWidget* list = AppGetControl(dialog, tree);
    for (int row = 0; row < AppTree_Count(list); ++row) {
        std::string text;
        for (int column = 0; column < 5; ++column)
            text += (column ? "|" : "") + AppTree_GetCellText(list, row, column);
        rows.push_back(text);
    }
    return rows;
}

class ExtVarDialogTest : public DialogTest {
protected:
    ExtVarDialogTest()
    {
        // The variables must exist before the values below are set, since VarDepth and VarBatch
        // get their ids in this call.
        InitStoreWith(DefineVariables);
        ResetUnitCategories();
        RegisterEditorTemplates();
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "P1");
        // Values are set in SI, so 0.004 shows as 4.00 mm. Lot and Scratch stay unset and show as
        // 0 and "-".
        SetItemDoubleVar(0.004, VarDepth, ply);
        SetItemStringVar(VarBatch, ply, "B-1");
        SetCurrentItem(ply);
    }
    ~ExtVarDialogTest() override
    {
        // Run already resets the hook on its normal way out; this covers a Run left early, whose
        // driver may refer to locals of the finished test.
        AppHooks.dialogShown = nullptr;
        ResetUnitCategories();
        FreeStore();
    }

    // The driver works while AppRunDialog is still running, so its last click has to close the
    // dialog; that click decides the code returned here.
    int Run(const char* name, DialogProc proc, intptr_t value, std::function<void(kvDialog*)> driver)
    {
        AppHooks.dialogShown = driver;
        const int code = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    static std::string StoredState()
    {
        CaseFileWriter writer;
        WriteItemTree(CurrentCase, writer);
        return writer.text;
    }

    TextTableLoaded texts;
    Handle ply = nullptr;
};

TEST_F(ExtVarDialogTest, ObjectDialogListsSavedVariablesAndAppliesTypedValuesInPlace)
{
    MessageRecorder recorder;
    // The object dialog edits the very item it is given, so the test hands it a copy and keeps ply
    // untouched. After OK this same copy must still be the current ply.
    Handle copy = CopyItem(ply);
    SetCurrentItem(copy);
    const int code = Run("OBJEXTVARDLG", ObjExtVarDlgProc, reinterpret_cast<intptr_t>(copy), [&](kvDialog* dialog) {
        EXPECT_EQ(Rows(dialog, Variables), (std::vector<std::string>{"Depth|4.00|mm|double|yes", "Lot|0||int|yes",
                                                                     "Batch|B-1||string|yes"}));
        AppSetCheck(dialog, ShowAll, 1);
        Click(dialog, ShowAll);
        EXPECT_EQ(Rows(dialog, Variables).back(), "Scratch|-|mm|double|no") << "the unsaved one with Show all";

        Select(dialog, Variables, 0);
        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, Value)), "4.00");
        struct Step {
            int row;
            const char* typed;
            bool refused;
        };
        // Rows 0 and 1 are numeric and each takes a good value before a bad one, which shows that
        // a refusal keeps the earlier value. Row 3 is set to 7 mm and then cleared with "-", which
        // leaves DBL_MAX, the mark of an unset double.
        const Step steps[] = {{0, "2.5", false}, {0, "abc", true}, {1, "12", false}, {1, "x1", true},
                              {2, "B-77", false}, {3, "7", false},  {3, "-", false}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.typed);
            // Emptied before each step, so the count below is that of this step alone: one message
            // if refused, none otherwise.
            RecordedMessages().clear();
            Select(dialog, Variables, step.row);
            TypeAndApply(dialog, step.typed);
            EXPECT_EQ(recorder.Lines().size(), step.refused ? 1u : 0u);
            if (step.refused && !recorder.Lines().empty()) {
                EXPECT_NE(recorder.Lines()[0].find(std::string("\"") + step.typed + "\""), std::string::npos);
                EXPECT_NE(recorder.Lines()[0].find(step.row == 0 ? "Depth" : "Lot"), std::string::npos)
                    << recorder.Lines()[0];
            }
        }
        EXPECT_EQ(Rows(dialog, Variables)[0], "Depth|2.50|mm|double|yes");
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(GetCurrentItem(IT_PLY), copy);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, copy), 0.0025) << "abc kept the value typed before";
    EXPECT_EQ(GetItemIntVar(copy, VarLot), 12);
    EXPECT_STREQ(GetItemStringVar(VarBatch, copy), "B-77");
    EXPECT_EQ(GetItemDoubleVar(VarScratch, copy), DBL_MAX) << "\"-\" clears a double";
    // Makes ply current again before the copy is freed, so the store is not left with a freed item
    // as its current ply.
    SetCurrentItem(ply);
    FreeItem(copy);
}

TEST_F(ExtVarDialogTest, ObjectDialogCancelPutsTheBackupInPlaceOfTheEditedCopy)
{
    Handle copy = CopyItem(ply);
    SetCurrentItem(copy);
    const int code = Run("OBJEXTVARDLG", ObjExtVarDlgProc, reinterpret_cast<intptr_t>(copy), [](kvDialog* dialog) {
        Select(dialog, Variables, 0);
        TypeAndApply(dialog, "9");
        Select(dialog, Variables, 2);
        TypeAndApply(dialog, "");
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    // Fetched anew because Cancel exchanges the item. The backup has the same values as ply, so
    // comparing values could not tell them apart; hence the check of the handles. It is this item,
    // not copy, that is freed at the end.
    Handle current = GetCurrentItem(IT_PLY);
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, ply);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, current), 0.004);
    EXPECT_STREQ(GetItemStringVar(VarBatch, current), "B-1");
    EXPECT_EQ(current->parent, nullptr) << "the backup stands where the unlinked copy stood";
    SetCurrentItem(ply);
    FreeItem(current);
}

TEST_F(ExtVarDialogTest, UserDialogEditsCopiesThatOnlyOkCommits)
{
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "L1");
    const std::string before = StoredState();
    // Shared by both runs, so the same edits are once dropped by Cancel and once committed by OK.
    // It leaves the dialog open for the caller to close.
    auto edit = [](kvDialog* dialog) {
        const std::vector<std::string> objects = Rows(dialog, Objects);
        ASSERT_EQ(objects.size(), 2u);
        // Cutting at the first bar drops the type cell and compares the name with the three empty
        // cells after it.
        EXPECT_EQ(objects[0].substr(objects[0].find('|')), "|P1|||");
        EXPECT_EQ(objects[1].substr(objects[1].find('|')), "|L1|||");
        Click(dialog, Apply); // nothing selected: nothing happens
        Select(dialog, Objects, 0);
        // Four rows include Scratch, which the object dialog shows only with Show all.
        EXPECT_EQ(Rows(dialog, Variables).size(), 4u) << "every variable of the type";
        Select(dialog, Variables, 0);
        TypeAndApply(dialog, "abc");
        TypeAndApply(dialog, "6");
        EXPECT_EQ(Rows(dialog, Variables)[0], "Depth|6.00|mm|double|yes") << "the copy's value";
        Select(dialog, Objects, 1);
        Select(dialog, Variables, 0);
        TypeAndApply(dialog, "wing");
    };
    MessageRecorder recorder;
    EXPECT_EQ(Run("USEREXTVARDLG", UserExtVarDlgProc, 0,
                  [&](kvDialog* dialog) {
                      edit(dialog);
                      Click(dialog, DLG_CANCEL);
                  }),
              DLG_CANCEL);
    // Compares the text a case file would hold, which covers the variables edited here, as both
    // are kept in case files.
    EXPECT_EQ(StoredState(), before) << "Cancel leaves the case as it was";

    EXPECT_EQ(Run("USEREXTVARDLG", UserExtVarDlgProc, 0,
                  [&](kvDialog* dialog) {
                      edit(dialog);
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    // Looked up by name, since OK puts the edited copies in place of the originals and the old
    // handles may no longer be used. The counts of 1 below show that the copies replaced the
    // originals and were not added beside them.
    Handle committedPly = FindItemByTypeName(IT_PLY, "P1");
    Handle committedLaminate = FindItemByTypeName(IT_LAMINATE, "L1");
    ASSERT_NE(committedPly, nullptr);
    ASSERT_NE(committedLaminate, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VarDepth, committedPly), 0.006);
    EXPECT_STREQ(GetItemStringVar(VarTag, committedLaminate), "wing");
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_PLY), 1);
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_LAMINATE), 1);
}

// Starts the store without DefineVariables, so no extension variable exists here.
class ExtVarPlainStoreTest : public DialogTest {
protected:
    ExtVarPlainStoreTest()
    {
        InitStore();
        RegisterEditorTemplates();
    }
    ~ExtVarPlainStoreTest() override { FreeStore(); }
    TextTableLoaded texts;
};

// The ply is in the case but has no variable to edit, so the list holds one placeholder row.
// Selecting it and pressing Apply must change nothing, and OK must still close the dialog.
TEST_F(ExtVarPlainStoreTest, ACaseWithoutExtensionVariablesOffersNoObject)
{
    CreateStoreItem(IT_PLY);
    AppHooks.dialogShown = [](kvDialog* dialog) {
        EXPECT_EQ(Rows(dialog, Objects), (std::vector<std::string>{"No applicable objects in case||||"}));
        Select(dialog, Objects, 0);
        EXPECT_TRUE(Rows(dialog, Variables).empty());
        TypeAndApply(dialog, "1");
        Click(dialog, DLG_OK);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "USEREXTVARDLG", UserExtVarDlgProc, 0), DLG_OK);
}

} // namespace
