// Tests of the confirmation a person gives before an XML import replaces
// objects of the case: declining either note leaves the case as it was, a
// script's import is not asked about.
#include "laminate/laminate_fixture.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <string>
#include <vector>

namespace {

// Imports a one-ply document that changes the thickness of P, with a hook giving the answers of a
// person to the notes. Import sets the run mode, installs the hook, runs the import and counts the
// notes shown. The test then compares result, count and thickness with a table that covers
// refusing either note, accepting both, and a batch run that shows none.
class XmlImportNoteTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        ply = MakePly("P");
        MakeLaminate("L");
        Layer("P", 0);
        LamRebuildPlyRefs();
        thickness = GetItemDoubleVar(VRP_t, ply);
        document = scratch.Write("ply.xml", "<?xml version='1.0' ?>\n<KORVAN-XML>\n"
                                            "<OBJECT otype='IT_PLY' name='P'>\n"
                                            "\t<EVAR name='VRP_t' type='double'>1.25e-04</EVAR>\n"
                                            "</OBJECT>\n</KORVAN-XML>\n");
    }
    void TearDown() override
    {
        // Import leaves its hook installed, and the hook refers to a counter local to the test, so
        // it must not outlive the test.
        AppHooks.dialogShown = nullptr;
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Imports the document answering the notes in turn; returns the import's
    // result and counts the notes shown.
    int Import(int runMode, std::vector<int> answers, int& notes)
    {
        notes = 0;
        RunMode = runMode;
        AppHooks.dialogShown = [&notes, answers](kvDialog* dialog) {
            // A note beyond the given answers is cancelled, so it is still counted and closed
            // instead of reading past the end.
            const int answer = notes < static_cast<int>(answers.size()) ? answers[notes] : DLG_CANCEL;
            ++notes;
            AppDispatchMessage(AnyWidget(dialog), answer, EV_CLICKED);
        };
        CaseReadContext = CRC_XML_IMPORT;
        const int result = ImportXmlFile(document.c_str(), 0);
        RunMode = savedRunMode;
        return result;
    }

    // Looks the ply up by name each time, so it does not depend on the handle from SetUp after an
    // import.
    double Thickness() const { return GetItemDoubleVar(VRP_t, FindItemByTypeName(IT_PLY, "P")); }

    ScratchFolder scratch;
    std::string document;
    Handle ply = nullptr;
    double thickness = 0.0;
    int savedRunMode = 0;
};

TEST_F(XmlImportNoteTest, APersonConfirmsBothNotesOrTheCaseStaysAsItWas)
{
    struct Case {
        int runMode;
        std::vector<int> answers;
        int result;
        int notes;
    };
    const Case cases[] = {
        {RUN_WINDOWED, {DLG_CANCEL}, 0, 1},
        {RUN_WINDOWED, {DLG_OK, DLG_CANCEL}, 0, 2},
        {RUN_WINDOWED | RUN_BATCH, {}, 1, 0},
        {RUN_WINDOWED, {DLG_OK, DLG_OK}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode);
        SCOPED_TRACE(c.answers.size());
        int notes = 0;
        EXPECT_EQ(Import(c.runMode, c.answers, notes), c.result);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(Thickness(), c.result == 1 ? 1.25e-4 : thickness);
        // Puts the old thickness back, otherwise the row after a successful import would start
        // with 1.25e-4 already there.
        SetItemDoubleVar(thickness, VRP_t, FindItemByTypeName(IT_PLY, "P"));
    }
}

} // namespace
