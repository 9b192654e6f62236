// The Qt side of messages and questions under the offscreen platform: the
// boxes, their answers, the override cursor, the application font and the
// "Recent cases" menu. Every box is closed by the test's hook, so nothing waits.
#include "support/qtenvironment.h"
#include "scratch.h"
#include "gui/app_qt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// What a box looked like when it was about to run.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;
    bool onTop = false;
    bool plainText = false;
    bool overrideCursor = false;
    QRect geometry; // where the box stands when it opens
};

std::vector<BoxSeen> boxesSeen;
// How the hook ends a box: the button to click, or Escape when none.
QMessageBox::StandardButton buttonToClick = QMessageBox::NoButton;

void RecordAndClose(QMessageBox* box)
{
    boxesSeen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget(),
                         (box->windowFlags() & Qt::WindowStaysOnTopHint) != 0,
                         box->textFormat() == Qt::PlainText, QGuiApplication::overrideCursor() != nullptr,
                         QRect(box->pos(), box->size())});
    QMessageBox::StandardButton button = buttonToClick;
    QTimer::singleShot(0, box, [box, button] {
        if (button != QMessageBox::NoButton) {
            box->button(button)->click();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &escape);
        }
    });
}

class QtSideTest : public testing::Test {
protected:
    QtSideTest() : oldRunMode_(RunMode)
    {
        boxesSeen.clear();
        SinkLines().clear();
        buttonToClick = QMessageBox::NoButton;
        AppUseQtPlatform();
        AppBoxHook = RecordAndClose;
        RunMode = RUN_WINDOWED;
    }
    ~QtSideTest() override
    {
        AppUseHeadlessPlatform();
        AppBoxHook = nullptr;
        AppSetBatchLogSink(nullptr);
        RunMode = oldRunMode_;
        MainWindowWidget = nullptr;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    int oldRunMode_;
};

TEST_F(QtSideTest, MessageBoxShowsTheTextWithOneOkButton)
{
    QWidget mainWindow;
    MainWindowWidget = &mainWindow;
    testing::internal::CaptureStderr();
    EXPECT_EQ(AppMessage(nullptr, "Ply %s <b>saved</b>", "P1"), 19);
    std::string err = testing::internal::GetCapturedStderr(); // the platform may note things here
    EXPECT_EQ(err.find("Ply P1"), std::string::npos);
    ASSERT_EQ(boxesSeen.size(), 1u);
    const BoxSeen& box = boxesSeen[0];
    EXPECT_EQ(box.title, "Korvan") << "every box carries the program's name in one spelling";
    EXPECT_EQ(box.text, "Ply P1 <b>saved</b>");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.parent, &mainWindow);
    EXPECT_TRUE(box.onTop);
    EXPECT_TRUE(box.plainText);
}

TEST_F(QtSideTest, EscapeGivesTheAnswerOfTheEscapeButton)
{
    struct Case {
        int kind;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        int answer;
    } cases[] = {
        {0, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoIcon, ANSWER_CANCEL},
        {1, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, ANSWER_NO},
        {2, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, ANSWER_CANCEL},
        {3, QMessageBox::Ok, QMessageBox::Information, ANSWER_OK},
    };
    for (const Case& c : cases) {
        boxesSeen.clear();
        EXPECT_EQ(AppQuestion(nullptr, c.kind, 0, "Question %d", c.kind), c.answer) << c.kind;
        ASSERT_EQ(boxesSeen.size(), 1u);
        EXPECT_EQ(boxesSeen[0].title, "Korvan");
        EXPECT_EQ(boxesSeen[0].text, QString("Question %1").arg(c.kind));
        EXPECT_EQ(boxesSeen[0].buttons, c.buttons);
        EXPECT_EQ(boxesSeen[0].icon, c.icon);
    }
}

TEST_F(QtSideTest, TheClickedButtonGivesTheAnswer)
{
    struct Case {
        int kind;
        QMessageBox::StandardButton button;
        int answer;
    } cases[] = {
        {0, QMessageBox::Yes, ANSWER_YES}, {0, QMessageBox::No, ANSWER_NO},
        {1, QMessageBox::Yes, ANSWER_YES}, {2, QMessageBox::Ok, ANSWER_OK},
    };
    for (const Case& c : cases) {
        buttonToClick = c.button;
        EXPECT_EQ(AppQuestion(nullptr, c.kind, 0, "q"), c.answer) << c.kind << " " << c.button;
    }
}

TEST_F(QtSideTest, TheWaitCursorIsDownDuringTheBoxAndBackAfterwards)
{
    AppSetWaitCursor();
    AppMessage(nullptr, "while busy");
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_FALSE(boxesSeen[0].overrideCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    AppMessage(nullptr, "other cursor");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtSideTest, ABatchFileFromTheMainWindowShowsAndLogsMessagesButAsksNobody)
{
    RunMode = RUN_WINDOWED | RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    AppMessage(nullptr, "logged");
    EXPECT_EQ(AppQuestion(nullptr, 1, 0, "Overwrite?"), ANSWER_NO);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, "logged");
    EXPECT_EQ(SinkLines(), (std::vector<std::pair<int, std::string>>{
                               {BL_PLAIN, "logged"}, {BL_PLAIN, "Question: Overwrite? [answered No by default]"}}));
}

TEST_F(QtSideTest, BoxesOpenCentredOverTheWindowOrTheScreen)
{
    QWidget mainWindow;
    mainWindow.setGeometry(700, 300, 600, 400);
    MainWindowWidget = &mainWindow;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Before the main window is up a box stands in the middle of the screen.
    AppMessage(nullptr, "Case options ignored.");
    mainWindow.show();
    AppQuestion(nullptr, 1, 0, "Save changes?");
    ASSERT_EQ(boxesSeen.size(), 2u);
    const QRect areas[] = {screen, mainWindow.frameGeometry()};
    for (size_t i = 0; i < 2; ++i) {
        const QPoint offset = boxesSeen[i].geometry.center() - areas[i].center();
        EXPECT_LE(offset.manhattanLength(), 2) << "box " << i << " stands off centre by " << offset.x() << ", "
                                               << offset.y();
    }
}

TEST_F(QtSideTest, ABatchRunShowsNoBoxes)
{
    AppBoxHook = [](QMessageBox* box) {
        ADD_FAILURE() << "a box was shown: " << box->text().toStdString();
        RecordAndClose(box);
    };
    RunMode = RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    AppMessage(nullptr, "logged");
    EXPECT_EQ(SinkLines(), (std::vector<std::pair<int, std::string>>{{BL_PLAIN, "logged"}}));
}

TEST_F(QtSideTest, ServiceModeShowsNoBoxes)
{
    AppBoxHook = [](QMessageBox* box) {
        ADD_FAILURE() << "a box was shown: " << box->text().toStdString();
        RecordAndClose(box);
    };
    RunMode = RUN_SERVICE;
    testing::internal::CaptureStderr();
    AppMessage(nullptr, "to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST_F(QtSideTest, TheApplicationFontIsAppliedAtOnce)
{
    ScratchFolder scratch;
    EnvSetting home("HOME", scratch.path().c_str());
    SetFontSetting("Korvan Test Sans", 1, 17);
    EXPECT_EQ(QApplication::font().family(), "Korvan Test Sans");
    EXPECT_EQ(QApplication::font().pointSize(), 17);
    EXPECT_FALSE(QApplication::font().italic());
    EXPECT_EQ(ReadFile(scratch / "korvanrc"), "ApplicationFont=Korvan Test Sans\nApplicationFontSize=17\n");
}

} // namespace
