// The fixtures of the main-window tests: the recorded events of a command,
// the headless main window with the texts and templates, and the main window
// with real widgets offscreen holding the example objects of examples/.
#pragma once


#include "scratch.h"
#include "store/store_fixture.h"
#include "support/messages.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "gui/app_qt.h"
#include "gui/mainwindow_internal.h"
#include "macro/macro.h"

#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace mainwindow_test {


// What the commands did that a test can see: messages, questions and log
// lines, the dialogs shown, the file dialogs asked for and the programs
// started, in order, as text.
struct Recorded {
    std::vector<std::string> events;
    bool Has(const std::string& part) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& event) { return event.find(part) != std::string::npos; });
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& event : events)
            all += event + " | ";
        return all;
    }
};

class MainWindowTest : public StoreTest {
protected:
    void SetUp() override
    {
        workFolder_ = std::filesystem::current_path();
        StoreTest::SetUp();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        RegisterMainWindowTemplates();
        saved_ = AppSettings;
        AppSettings.ExternalBrowser = "browser";
        AppSettings.UserCaseDir = folder_.path();
        caseItem_ = GetCurrentItem(IT_CASE);
        AppHooks.dialogShown = [this](kvDialog* dialog) {
            record_.events.push_back("dialog " + dialog->templateName);
            if (answerDialog_)
                answerDialog_(dialog);
        };
        AppHooks.fileDialog = [this](const std::string& mode, const std::string&, const std::string& start,
                                     const std::string& title) {
            record_.events.push_back("file " + mode + " " + title);
            if (fileAnswers_.empty())
                return std::string();
            std::string answer = fileAnswers_.front();
            fileAnswers_.erase(fileAnswers_.begin());
            return answer;
        };
        AppHooks.startProcess = [this](const std::string& program, const std::vector<std::string>& arguments) {
            record_.events.push_back("start " + program + " " + (arguments.empty() ? "" : arguments.front()));
            return true;
        };
    }
    void TearDown() override
    {
        AppHooks = AppHookTable();
        AppSetScriptedAnswers({});
        AppSettings = saved_;
        QuitRequested = 0;
        RecentCases.clear();
        FreeTextTable();
        TxiValidCount = 0;
        StoreTest::TearDown();
        // The program's current folder too, not only the process's: a later
        // test must not start in this test's scratch folder.
        AppChangeDir(workFolder_.string().c_str());
        std::filesystem::current_path(workFolder_);
    }

    // Runs the command and returns what it did.
    Recorded Run(int command)
    {
        record_ = Recorded();
        MessageRecorder messages;
        MainWindowProc(nullptr, command, 0);
        for (const std::string& line : MessageRecorder::Lines())
            record_.events.push_back(line);
        return record_;
    }

    Handle AddPly(const char* name)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, name);
        return ply;
    }

    std::filesystem::path workFolder_;
    ScratchFolder folder_;
    SettingsRecord saved_;
    Handle caseItem_ = nullptr;
    Recorded record_;
    std::vector<std::string> fileAnswers_;
    std::function<void(kvDialog*)> answerDialog_;
};

// The main window with real widgets (offscreen), holding the example case of
// examples/: a ply, a quasi-isotropic laminate of it and a biaxial load, plus
// two more plies.
class QtMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const std::string examples = std::string(KORVAN_TEST_DATA_DIR) + "/../../examples/";
        MessageRecorder quiet;
        ReadDefinition(examples + "quickstart_ply.txt", ReadPlyDefinition);
        ReadDefinition(examples + "quickstart_laminate.txt", ReadLaminateDefinition);
        if (std::FILE* file = std::fopen((examples + "quickstart_load.txt").c_str(), "r")) {
            ReadLoadDefinition(file, (examples + "quickstart_load.txt").c_str(), nullptr, nullptr);
            std::fclose(file);
        }
        AddPly("GFRP-UD");
        AddPly("Aramid-fabric");
        SetIntVar(VRC_Modified, 0);
        AppSettings.WindowWidth = 900;
        AppSettings.WindowHeight = 640;
        AppSettings.DesignSystem = true;
        savedApplicationFolder_ = ApplicationFolder;
        ApplicationFolder = KORVAN_BIN_DIR; // the pictures of Data/
        CreateMainWindow();
        ShowInitialScenario(206);
        SetMainTab(MAIN_TAB_ACTIVE_CASE);
        Settle();
    }
    void TearDown() override
    {
        DeleteMainWindowAndSplash();
        ApplicationFolder = savedApplicationFolder_;
        MainWindowTest::TearDown();
    }

    using Reader = int (*)(std::FILE*, const char*, const char*);
    static void ReadDefinition(const std::string& path, Reader reader)
    {
        std::FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr) << path;
        reader(file, nullptr, path.c_str());
        std::fclose(file);
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            AppDeliverPostedMessages();
        }
    }

    static kvWidget* View(int type) { return FindItemViewColumns(type)->widget; }

    // Runs a main-window command in a windowed run with the shipped macros and
    // returns the visible top-level windows whose title holds `title`.
    static std::vector<QWidget*> ResultWindowsOfCommand(int command, const char* title)
    {
        ScratchFolder home;
        EnvSetting homeSetting("HOME", home.path().c_str());
        home.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_TEST_DATA_DIR) + "/../../data/macros\"\n");
        ReadSettingsFile();
        std::vector<QWidget*> shown;
        if (ReloadMacroFiles(1, "MacroPath") != 0)
            return shown;
        const int savedMode = RunMode;
        RunMode = RUN_WINDOWED;
        AppUseQtPlatform();
        MainWindowProc(MainWindow, command, 0);
        Settle();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().contains(title))
                shown.push_back(widget);
        AppUseHeadlessPlatform();
        RunMode = savedMode;
        FreeMacroRegistry();
        return shown;
    }

    std::string savedApplicationFolder_;

    static std::vector<std::string> Column(kvWidget* view, int column)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < AppTree_Count(view); ++row)
            cells.push_back(AppTree_GetCellText(view, row, column));
        return cells;
    }
};

} // namespace mainwindow_test

using namespace mainwindow_test;
