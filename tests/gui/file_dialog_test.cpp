// The file dialog: the filter of the file kinds, the start folder and name,
// and the folder remembered between dialogs of a run.
#include "scratch.h"

namespace {

// Checks the file dialog without showing one: a hook takes the place of the dialog, records the
// mode, filter and start path it is given and returns a prepared answer. The fixture starts each
// test from a known last folder, because that folder is a global which a successful dialog changes
// and the next one starts from.
class FileDialogTest : public testing::Test {
protected:
    FileDialogTest() : savedLast_(LastSelectedDirectory) { LastSelectedDirectory = "/data/cases"; }
    ~FileDialogTest() override
    {
        // The hook set by Answer holds a pointer to this fixture, so it must be gone before the
        // object is.
        AppHooks = AppHookTable();
        LastSelectedDirectory = savedLast_;
    }
    // Answers with `answer` and records what the dialog was asked.
    void Answer(std::string answer)
    {
        AppHooks.fileDialog = [this, answer](const std::string& mode, const std::string& filter,
                                             const std::string& start, const std::string&) {
            asked_ = {mode, filter, start};
            return answer;
        };
    }
    std::string savedLast_;
    std::vector<std::string> asked_;
};

TEST_F(FileDialogTest, TheFilterListsTheKindsInOrderWithAllFilesLast)
{
    EXPECT_EQ(FileDialogFilter(FK_ALL | FK_CASE), "Korvan case files (*.kdf);;All files (*.*);;");
    EXPECT_EQ(FileDialogFilter(0), "All files (*.*);;");
    // The order comes from the function and not from the flags as written: XML precedes CSV. All
    // files is listed when FK_ALL is set or when no kind is given at all.
    EXPECT_EQ(FileDialogFilter(FK_CSV | FK_XML), "XML files (*.xml);;CSV files (*.csv);;");
}

TEST_F(FileDialogTest, SaveProposesTheNameInTheLastFolderAndRemembersTheChosenOne)
{
    Answer("/data/other folder/Korvan export.csv");
    std::string folder, name = "Korvan export.csv";
    EXPECT_EQ(AppFileDialog("Save", FK_CSV, folder, "Export", name), 1);
    // The folder passed in was empty, so the start path is the remembered folder joined with the
    // proposed name.
    EXPECT_EQ(asked_, (std::vector<std::string>{"Save", "CSV files (*.csv);;", "/data/cases/Korvan export.csv"}));
    EXPECT_EQ(folder, "/data/other folder");
    EXPECT_EQ(name, "Korvan export.csv");
    EXPECT_EQ(LastSelectedDirectory, "/data/other folder");

    Answer(""); // cancelled: the folder stays
    std::string next;
    EXPECT_EQ(AppFileDialog("Delete", FK_XML, folder, "Delete", next), 0);
    // Delete asks for case files whatever kind is passed, and with an empty name the start is the
    // folder alone.
    EXPECT_EQ(asked_, (std::vector<std::string>{"Delete", "Korvan case files (*.kdf)", "/data/other folder"}));
    EXPECT_EQ(folder, "/data/other folder");
    EXPECT_EQ(LastSelectedDirectory, "/data/other folder");
}

TEST_F(FileDialogTest, AnUnknownModeIsReportedWithoutADialog)
{
    RecordedMessages log;
    Answer("/x/y");
    std::string folder, name;
    EXPECT_EQ(AppFileDialog("Print", FK_ALL, folder, "t", name), 0);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unknown dialog type Print"});
}

TEST_F(FileDialogTest, WithoutAPersonTheDialogIsCancelled)
{
    std::string folder, name = "keep";
    // No hook is set in this test, so the call returns 0 as for a cancelled dialog and leaves the
    // name alone.
    EXPECT_EQ(AppFileDialog("Open", FK_CASE, folder, "Open", name), 0);
    EXPECT_EQ(name, "keep");
}

} // namespace
