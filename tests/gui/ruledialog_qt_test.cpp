// A dialog built by rules on the Qt side under the offscreen platform: its
// facts in order, the controls its rules add, a click, an edit field read in
// the display unit, and the close from the rules.
#include "dialog_fixture.h"
#include "rules/script_support.h"

#include "gui/dialog_internal.h"
#include "rules/rules.h"
#include "startup/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

class RuleDialogQtTest : public DialogTest {
protected:
    RuleDialogQtTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        SetClipsOutputSink(CaptureLine);
        SetClipsPathSource(TestFolderEntry);
        TestFolders() = {folder_.path()};
        EXPECT_EQ(CreateClipsEnvironment(), 0);
        ClearClipsEnvironment();
        CapturedLines().clear();
    }
    ~RuleDialogQtTest() override
    {
        ClearClipsEnvironment();
        TestFolders().clear();
        SetClipsPathSource(nullptr);
        SetClipsOutputSink(nullptr);
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }
    ScratchFolder folder_;
    ScratchFolder scratch_;
    int oldRunMode_;
};

// Every event fact is printed; the INITDLG rule builds the controls, the
// click on button 7 reads the edit field and closes the dialog.
const char* const DialogRules = R"(
(defrule show (declare (salience 10)) (myDlg ?h ?event ?value) => (printout t ?event " " ?value crlf))
(defrule build (myDlg ?h INITDLG ?) =>
   (add-label ?h 1 "Thickness" 5 5 50 10)
   (add-edit-field ?h 6 60 5 60 12)
   (add-pushbutton ?h 7 "Apply" 60 25 40 14)
   (set-edit-double ?h 6 0.125 0))
(defrule apply (myDlg ?h 7 0) =>
   (printout t "read " (get-edit-double ?h 6 0) " " (get-edit-text ?h 6) crlf)
   (close-dialog "myDlg"))
(deffunction open-dialog () (create-dialog "myDlg") (printout t "returned" crlf))
)";

TEST_F(RuleDialogQtTest, FactsArriveInOrderAndTheRulesReadTheFieldAndClose)
{
    folder_.Write("qtdialog.clp", DialogRules);
    ASSERT_EQ(LoadClipsFile("qtdialog.clp"), 1);
    AppHooks.dialogShown = [](kvDialog* dialog) {
        kvWidget* edit = AppGetControl(dialog, 6);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(static_cast<QLineEdit*>(edit->asQWidget())->text(), "0.125");
        EXPECT_NE(AppGetControl(dialog, 7), nullptr);
        static_cast<QLineEdit*>(edit->asQWidget())->setText("0.5");
        QApplication::processEvents();
        static_cast<QAbstractButton*>(AppGetControl(dialog, 7)->asQWidget())->click();
    };
    std::string reason;
    ASSERT_EQ(RunClipsBatchFile(scratch_.Write("open.kvb", "(reset)\n(open-dialog)\n").c_str(), reason), 1) << reason;

    std::vector<std::string> lines = CapturedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "INITDLG 0");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "7 0"), 1);
    const auto read = std::find(lines.begin(), lines.end(), "read 0.5 0.5");
    ASSERT_NE(read, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(*(read - 1), "7 0");
    EXPECT_EQ(lines.back(), "returned");
}

} // namespace
