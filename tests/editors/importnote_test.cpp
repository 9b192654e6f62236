// Tests of the notes shown before imported objects replace objects of the
// case: what they list, and that declining either one stops the import.
#include "laminate/laminate_fixture.h"

#include "editors/editors.h"
#include "gui/gui.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Runs ShowImportConflictNote on a case of two laminates, L and L2, that both use ply P. Each test
// queues items in the imported array, and Check answers the dialogs through the dialogShown hook
// while recording the lines they list. The queued items are never linked into the case, so the
// fixture owns them and frees them in TearDown.
class ImportNoteTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        RegisterSharedDialogTemplates();
        ply = MakePly("P");
        MakeLaminate("L");
        Layer("P", 0);
        // Takes no laminate, so it has to run after each lay-up, before the next MakeLaminate.
        LamRebuildPlyRefs();
        MakeLaminate("L2");
        Layer("P", 90);
        LamRebuildPlyRefs();
        imported = CreateArray(0, SK_HND_TBL);
    }
    void TearDown() override
    {
        // The hook holds a lambda with a reference to a vector local to the test, so it must go
        // before another test shows a dialog.
        AppHooks.dialogShown = nullptr;
        for (int i = 0; i < imported->count; ++i)
            FreeItem(GetHandleArrayElem(imported, i));
        DeleteArray(&imported);
        LaminateTest::TearDown();
    }

    // An unlinked item of the type and name, as the import reads it.
    void Import(int type, int nameVar, const char* name)
    {
        Handle item = AllocItem(type);
        SetItemStringVar(nameVar, item, name);
        // Writing at index count appends.
        SetHandleArrayElem(imported->count, imported, item);
    }

    // Runs the check answering the notes in turn; the lines of each note shown.
    int Check(std::vector<int> answers, std::vector<Lines>& notes)
    {
        AppHooks.dialogShown = [&notes, answers](kvDialog* dialog) {
            notes.push_back(DlgGetListStrings(AppGetControl(dialog, 106)));
            // The note just recorded is already counted, so the first one takes answers[0]. A note
            // beyond the given answers is cancelled, which turns the result into 0.
            const int answer = notes.size() <= answers.size() ? answers[notes.size() - 1] : DLG_CANCEL;
            AppDispatchMessage(AnyWidget(dialog), answer, EV_CLICKED);
        };
        return ShowImportConflictNote(imported);
    }

    Handle ply = nullptr;
    Array* imported = nullptr;
};

TEST_F(ImportNoteTest, AReplacedPlyIsListedAndThenTheLaminatesUsingItAndEitherCancelStopsTheImport)
{
    Import(IT_PLY, VRP_Name, "P");
    // A loading the case does not have: it must appear in neither note.
    Import(IT_LOADING, VRD_Name, "New load");
    const std::string plies = GetItemTypeCaption(IT_PLY, 1);
    const std::string laminates = GetItemTypeCaption(IT_LAMINATE, 1);
    const Lines replaced = {"Following objects exist in case", "and will be replaced", plies, "     P"};
    const Lines users = {"Following objects use some of the", "imported objects and will be modified", laminates,
                         "     L", "     L2"};
    struct Case {
        std::vector<int> answers;
        int result;
        std::vector<Lines> notes;
    };
    // After a Cancel on the first note the second is not shown at all, so only one entry is
    // recorded.
    const Case cases[] = {
        {{DLG_OK, DLG_OK}, 1, {replaced, users}},
        {{DLG_CANCEL}, 0, {replaced}},
        {{DLG_OK, DLG_CANCEL}, 0, {replaced, users}},
    };
    for (const Case& c : cases) {
        std::vector<Lines> notes;
        EXPECT_EQ(Check(c.answers, notes), c.result);
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(ImportNoteTest, NewObjectsAndUnusedReplacementsNeedFewerNotes)
{
    std::vector<Lines> notes;
    Import(IT_PLY, VRP_Name, "Q");
    // With no answers given, a note would be cancelled and yield 0, so the result 1 also shows
    // that none came up.
    EXPECT_EQ(Check({}, notes), 1);
    EXPECT_TRUE(notes.empty()) << "nothing of the case is replaced";

    // Q is still queued, so this check sees one new and one replaced object.
    Import(IT_LAMINATE, VRL_Name, "L2");
    EXPECT_EQ(Check({DLG_OK}, notes), 1);
    ASSERT_EQ(notes.size(), 1u) << "nothing uses L2";
    EXPECT_EQ(notes[0].back(), "     L2");
}

} // namespace
