// Tests of the main window: the command dispatch of MainWindowProc, the menu
// predicates, the case commands with the save question, the title, and (with
// real widgets offscreen) the menus, scenarios, object lists and layouts.
#include "scratch.h"
#include "mainwindow_fixture.h"

#include "failure/failure.h"

namespace {

TEST_F(MainWindowTest, EveryCommandReachesItsActionOrItsOwner)
{
    // Commands whose owners are not built say so; the window's own commands
    // show their dialogs, file dialogs, help pages or refusals.
    const std::map<int, std::string> expected = {
        {2002, "Select Ply or Laminate first"}, {2003, "Select Ply or Laminate first"},
        {2004, "Select Ply first"}, {2005, "Select Ply first"}, {2006, "Select Ply or Laminate first"},
        {2007, "Select Ply or Laminate first"}, {2008, "Select Ply or Laminate first"},
        {2009, "Select Ply or Laminate first"}, {2033, "Select Ply or Laminate first"},
        {2039, "Select Ply or Laminate first"}, {2040, "Select Ply or Laminate first"},
        {2041, "Select Ply or Laminate first"}, {2042, "Select Ply or Laminate first"},
        {2010, "dialog LAMADLG"}, {2012, "file Open Select batch"},
        {2014, "dialog COMMENTDLG"}, {2015, "Import from ANSYS ACP is not available"},
        {2016, "Import from Composite pressure vessel is not available"}, {2019, "dialog OPENDLG"},
        {2020, "Export for this item type is not implemented"}, {2021, "file Delete Delete"},
        {2023, "HELPID_DESIGNG"}, {2028, "HELPID_GETTING_STARTED"},
        {2029, "HELPID_GLOSSARY"}, {2030, "HELPID_HELP"}, {2031, "dialog HOPTIONDLG"},
        {2032, "dialog APPOPTIONDLG"}, {2036, "HELPID_MS_HELP"},
        {2038, "Import from Ondravelix is not available"},
        {2045, "file Open Open"}, {2047, "dialog PRINTDOSDLG"}, {2048, "dialog ROPTIONDLG"},
        {2049, "dialog FEXPORTUNITS"}, {2050, "dialog OPTIONDLG"},
        {2052, "dialog RESOURCEDLG"}, {2053, "dialog CASEENVIRONMENTDLG"},
        {2054, "file Open Select XML"}, {2055, "file Save Save as"}, {2056, "file Save Save as"},
        {2057, "file Save Save"}, {2058, "file Save Save as"}, // 2060: the Search tab, windows only
        {2065, "HELPID_SYMBOLS"}, {2067, "HELPID_USERG"}, {2068, "dialog UNITSDIALOG"},
        {2075, "cannot be added"},
        {2095, "Select at least one object"}, {2096, "dialog USEREXTVARDLG"},
        {2158, "start browser file://"}, {1158, "cannot be added"},
        {1161, "Select at least one object"},
    };
    std::vector<int> commands;
    for (int command = 2001; command <= 2158; ++command)
        commands.push_back(command);
    for (int command = 1158; command <= 1162; ++command)
        commands.push_back(command);
    for (int command : commands) {
        if (command == 2024 || command == 2001 || command == 2099 || command == 2011)
            continue; // quit, splash, start-up and the batch rerun: tested on their own
        const Recorded record = Run(command);
        if (command == 2025 || command == 2026) {
            // The design tools open modeless; Close ends them.
            kvDialog* tool = DesignToolDialogOpen();
            ASSERT_NE(tool, nullptr) << command;
            AppDispatchMessage(AnyWidget(tool), 149, EV_CLICKED);
            continue;
        }
        if (command >= 2076 && command <= 2094) {
            // A new object's editor opens, or says that it is not built yet;
            // a type whose prerequisites an empty case does not meet says
            // what is missing.
            EXPECT_TRUE(record.Has("dialog ") || record.Has("is not available") || record.Has("in the active case"))
                << command << ": " << record.All();
            continue;
        }
        const auto row = expected.find(command);
        if (row != expected.end())
            EXPECT_TRUE(record.Has(row->second)) << command << ": " << record.All();
        else
            EXPECT_TRUE(record.events.empty()) << command << " did something: " << record.All();
    }
}

TEST_F(MainWindowTest, WindowCommandsChangeScenarioAndLayout)
{
    Run(2124);
    EXPECT_EQ(LayoutMode, 0);
    Run(2122);
    EXPECT_EQ(LayoutMode, 1);
    Run(2123);
    EXPECT_EQ(LayoutMode, 2);
    Run(2126);
    EXPECT_EQ(CurrentScenarioType, IT_PLY);
    EXPECT_EQ(GetIntVar(VRC_Scenario), 202);
    Run(2127);
    EXPECT_EQ(CurrentScenarioType, IT_LAMINATE);
    Run(2124);
}

TEST_F(MainWindowTest, ExitAsksFirstAndCancelKeepsTheCase)
{
    AddPly("P1");
    MarkItemChanged(IT_PLY);
    AppSetScriptedAnswers({"Cancel"});
    Recorded record = Run(2024);
    EXPECT_TRUE(record.Has("Save the changes")) << record.All();
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(GetCurrentItem(IT_CASE), caseItem_);

    // Yes, then a cancelled Save as: nothing saved, so nothing quits.
    AppSetScriptedAnswers({"Yes"});
    record = Run(2024);
    EXPECT_TRUE(record.Has("file Save Save as")) << record.All();
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(MainWindowProc(nullptr, MSG_CLOSE, 0), 1) << "the close request asks again; Cancel by default";

    AppSetScriptedAnswers({"No"});
    Run(2024);
    EXPECT_EQ(QuitRequested, 1);
}

TEST_F(MainWindowTest, ChangedCaseOfAnyObjectTypeIsOfferedForSaving)
{
    // A case holding only a panel was discarded without a question before.
    Handle panel = CreateStoreItem(IT_CPLATE);
    SetItemStringVar(VRCT_Name, panel, "Panel");
    MarkItemChanged(IT_CPLATE);
    EXPECT_EQ(CountCaseObjects(), 1);
    AppSetScriptedAnswers({"Cancel"});
    MessageRecorder messages;
    EXPECT_EQ(AskSaveModifiedCase(nullptr, 0), 2);
}

TEST_F(MainWindowTest, SaveAsNamesTheCaseAfterTheFile)
{
    AddPly("P1");
    MarkItemChanged(IT_PLY);
    const std::string folder = folder_.path();
    for (const auto& [typed, caseName, file] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"a.kdf", "a", "a.kdf"}, {"beam", "beam", "beam.kdf"}}) {
        fileAnswers_ = {folder + "/" + typed};
        MessageRecorder messages;
        EXPECT_EQ(SaveCaseAsCommand(), 1);
        EXPECT_STREQ(GetStringVar(VRC_Name), caseName.c_str());
        EXPECT_STREQ(GetStringVar(VRC_CaseFile), file.c_str());
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + file));
        EXPECT_EQ(GetIntVar(VRC_Modified), 0);
        EXPECT_EQ(RecentCases.front(), folder + "/" + file);
        EXPECT_EQ(MainWindowTitle().find("Morvel Korvan "), 0u);
        EXPECT_NE(MainWindowTitle().find(" - " + caseName + " ("), std::string::npos) << MainWindowTitle();
    }
    MarkItemChanged(IT_PLY);
    UpdateMainWindowTitle();
    EXPECT_NE(MainWindowTitle().find("beam (modified)"), std::string::npos) << MainWindowTitle();
}

TEST_F(MainWindowTest, EmptyDataBankSettingDoesNotTurnSaveIntoSaveAs)
{
    AddPly("P1");
    SetStringVar(VRC_Name, "named");
    SetStringVar(VRC_CaseDir, folder_.path().c_str());
    SetStringVar(VRC_CaseFile, "named.kdf");
    AppSettings.DataBankDir.clear();
    AppSettings.DemoCaseDir.clear();
    AppChangeDir(folder_.path().c_str());
    MessageRecorder messages;
    record_ = Recorded();
    EXPECT_EQ(SaveCaseCommand(nullptr), 1);
    EXPECT_FALSE(record_.Has("file")) << record_.All();
    AppSettings.DataBankDir = folder_.path();
    EXPECT_EQ(SaveCaseCommand(nullptr), 0) << "a case in the data bank is saved elsewhere";
    EXPECT_TRUE(record_.Has("file Save Save as"));
}

TEST_F(MainWindowTest, OpenReadsTheCaseAndListsItAsRecent)
{
    AddPly("P1");
    fileAnswers_ = {folder_.path() + "/first.kdf"};
    {
        MessageRecorder messages;
        ASSERT_EQ(SaveCaseAsCommand(), 1);
    }
    NewCaseCommand();
    EXPECT_EQ(GetItemCount(IT_PLY), 0);
    RecentCases.clear();
    fileAnswers_ = {folder_.path() + "/first.kdf"};
    MessageRecorder messages;
    EXPECT_EQ(OpenCaseCommand(), 1);
    EXPECT_EQ(GetItemCount(IT_PLY), 1);
    ASSERT_FALSE(RecentCases.empty());
    EXPECT_EQ(RecentCases.front(), folder_.path() + "/first.kdf");

    // A recent case that cannot be read leaves the current case as it was.
    Handle current = GetCurrentItem(IT_CASE);
    RecentCases.insert(RecentCases.begin(), folder_.path() + "/missing.kdf");
    OpenRecentCase(0);
    EXPECT_EQ(GetCurrentItem(IT_CASE), current);
    EXPECT_TRUE(std::find(MessageRecorder::Lines().begin(), MessageRecorder::Lines().end(),
                          "Opening case 'missing.kdf' failed") != MessageRecorder::Lines().end());
}

TEST_F(MainWindowTest, DeleteCaseFileAsksAndRemoves)
{
    const std::string path = folder_.path() + "/gone.kdf";
    WriteFile(path, "[Korvan casefile]\n");
    fileAnswers_ = {path};
    AppSetScriptedAnswers({"Yes"});
    MessageRecorder messages;
    DeleteCaseFileCommand(nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MainWindowTest, CaseCommandsWaitForAnOpenAnalysisDialog)
{
    // While an analysis dialog holds handles of the case, nothing replaces it.
    AddPly("P1");
    int row = 0;
    const AnalysisMenuId entry = GetMenuIdEntry(IT_PLY, 0, &row);
    RegisterAnalysisSpecOpener(entry.kind, [](int, kvWidget*, int) { return 1; });
    MessageRecorder messages;
    OpenAnalysisSpecDialog(IT_PLY, nullptr, row);
    ASSERT_EQ(OpenAnalysisSpecClass(), IT_PLY);
    Recorded record = Run(2043);
    EXPECT_TRUE(record.Has("analysis first")) << record.All();
    EXPECT_EQ(GetCurrentItem(IT_CASE), caseItem_);
    AnalysisSpecDialogClosed();
}

TEST_F(MainWindowTest, MenuPredicatesTestTheLockForNonZero)
{
    EXPECT_EQ(MainMenuUnlocked(nullptr, 0), 1);
    EXPECT_EQ(ObjectCommandEnabled(nullptr, 0), 1);
    MainMenuDisable();
    MainMenuDisable();
    EXPECT_EQ(MainMenuUnlocked(nullptr, 0), 0);
    EXPECT_EQ(ObjectCommandEnabled(nullptr, 0), 0) << "FE export stays off under two nested dialogs";
    MainMenuEnable();
    MainMenuEnable();
    EXPECT_EQ(WindowCommandItemType(2120), IT_BCOND);
    EXPECT_EQ(WindowCommandItemType(2118), -1);
}

TEST_F(MainWindowTest, CommentDialogStoresTheCommentAndRefusesASecondWindow)
{
    SetStringVar(VRC_Name, "Wing");
    answerDialog_ = [this](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 314)), "Wing");
        EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "Case comment");
        // A second comment window while this one is open is refused.
        MessageRecorder inner;
        EXPECT_EQ(AppRunDialog(nullptr, "COMMENTDLG", CommentDlgProc, IT_PLY), 0);
        EXPECT_EQ(MessageRecorder::Lines().front(), "Close case comment window first");
        AppEdit_SetText("first line\nsecond", AppGetControl(dialog, 218));
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    Recorded record = Run(2014);
    EXPECT_TRUE(record.Has("dialog COMMENTDLG"));
    EXPECT_STREQ(GetStringVar(VRC_Comment), "first line\nsecond");
    EXPECT_EQ(GetIntVar(VRC_Modified), 1);
}

TEST_F(MainWindowTest, PrintSetupSetsTheResultOutput)
{
    answerDialog_ = [](kvDialog* dialog) {
        AppEdit_SetText("", AppGetControl(dialog, 218));
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        EXPECT_EQ(AppGetClosedCode(dialog), 0) << "an empty file name is refused";
        AppDispatchMessage(AnyWidget(dialog), 246, EV_CLICKED);
        AppEdit_SetText("out.txt", AppGetControl(dialog, 218));
        AppSetCheck(dialog, 247, 1);
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    Run(2047);
    EXPECT_EQ(ResultOutputToFile, 1);
    EXPECT_EQ(ResultOutputFileName, "out.txt");
    EXPECT_EQ(ResultOutputAppend, 1);
    ResultOutputToFile = 0;
    ResultOutputFileName = "result.txt";
    ResultOutputAppend = 0;
}

TEST_F(MainWindowTest, HelpHandsOneFileAddressToTheBrowser)
{
    constexpr int UnitsTopic = 66;
    HelpTopics[UnitsTopic].file = "units.htm";
    AppSettings.HelpDir = "/help";
    record_ = Recorded();
    ShowHelpTopic(nullptr, UnitsTopic);
    ASSERT_EQ(record_.events.size(), 1u);
    EXPECT_EQ(record_.events.front(), "start browser file:///help/usg/units.htm");
    HelpTopics[UnitsTopic].file.clear();
}

TEST_F(QtMainWindowTest, ShowsTheMenusTabsPanesAndTitle)
{
    auto* window = static_cast<QWidget*>(MainWindow->asQWidget());
    QStringList titles;
    for (QAction* action : window->findChild<QMenuBar*>()->actions())
        titles << action->text().remove(QLatin1Char('&'));
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Import", "Export", "Analyze", "Tools", "Options", "Window", "Help"}));
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Database");
    EXPECT_EQ(tabs->tabText(1), "Active Case");
    EXPECT_NE(AppGetControl(ToolbarPane(), 1163), nullptr);
    EXPECT_EQ(AppGetText(AppGetControl(ToolbarPane(), 1163)), GetTxiText(TXI_MENU_LAM_2D_BEHAVIOR));
    EXPECT_NE(AppGetControl(ScenarioPane(), 206), nullptr);
    EXPECT_EQ(MainWindowTitle().rfind("Morvel Korvan ", 0), 0u);
    EXPECT_NE(MainWindowTitle().find(GetTxiText(TXI_GEN_UNTITLED)), std::string::npos) << MainWindowTitle();
    MarkItemChanged(IT_PLY);
    RefreshMainWindow();
    SetStringVar(VRC_Name, "Wing");
    RefreshMainWindow();
    EXPECT_NE(MainWindowTitle().find("Wing (modified)"), std::string::npos) << MainWindowTitle();

    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        SetItemViewSelection({GetNthItem(0, IT_PLY)}, IT_PLY);
        MarkRelatedItems(View(IT_PLY));
        FillItemView(View(IT_PLY));
        Settle();
        window->grab().save(folder + "/main-window.png");
    }
}

TEST_F(QtMainWindowTest, LaminateScenarioOpensItsListsAtTheLayout)
{
    EXPECT_EQ(CurrentScenarioType, IT_LAMINATE);
    ASSERT_NE(View(IT_PLY), nullptr);
    ASSERT_NE(View(IT_LAMINATE), nullptr);
    ASSERT_NE(View(IT_LOADING), nullptr);
    EXPECT_EQ(Column(View(IT_PLY), 1), (std::vector<std::string>{"CFRP-UD", "GFRP-UD", "Aramid-fabric"}));
    EXPECT_EQ(Column(View(IT_LAMINATE), 1), (std::vector<std::string>{"QI-8"}));
    EXPECT_EQ(Column(View(IT_LOADING), 1), (std::vector<std::string>{"Biaxial"}));

    const ListArea area = MainListArea();
    const int W2 = area.width / 2, H = area.height;
    const AppRect laminates = AppGetGeometry(View(IT_LAMINATE));
    const AppRect plies = AppGetGeometry(View(IT_PLY));
    const AppRect loads = AppGetGeometry(View(IT_LOADING));
    EXPECT_EQ((std::vector<int>{laminates.x, laminates.y, laminates.width, laminates.height}),
              (std::vector<int>{area.left, area.top, W2, H}));
    EXPECT_EQ((std::vector<int>{plies.x, plies.y, plies.width, plies.height}),
              (std::vector<int>{area.left + W2, area.top, W2, H / 2}));
    EXPECT_EQ((std::vector<int>{loads.x, loads.y}), (std::vector<int>{area.left + W2, area.top + H / 2}));

    MainWindowProc(MainWindow, 2122, 0); // rows
    const std::vector<kvWidget*> order = {View(IT_PLY), View(IT_LAMINATE), View(IT_LOADING)};
    for (size_t i = 0; i < order.size(); ++i) {
        const AppRect r = AppGetGeometry(order[i]);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{area.left, area.top + static_cast<int>(i) * (H / 3), area.width, H / 3}));
    }
    MainWindowProc(MainWindow, 2123, 0); // columns
    for (size_t i = 0; i < order.size(); ++i) {
        const AppRect r = AppGetGeometry(order[i]);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{area.left + static_cast<int>(i) * (area.width / 3), area.top, area.width / 3, H}));
    }
    MainWindowProc(MainWindow, 2124, 0);
}

TEST_F(QtMainWindowTest, HeaderClicksSortDescendingThenAscending)
{
    kvWidget* plies = View(IT_PLY);
    ItemViewProc(plies, 395, 1);
    EXPECT_EQ(Column(plies, 1), (std::vector<std::string>{"GFRP-UD", "CFRP-UD", "Aramid-fabric"}));
    ItemViewProc(plies, 395, 1);
    EXPECT_EQ(Column(plies, 1), (std::vector<std::string>{"Aramid-fabric", "CFRP-UD", "GFRP-UD"}));
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetNthItem(0, IT_PLY)), "Aramid-fabric") << "the store is reordered";
}

TEST_F(QtMainWindowTest, SelectingAPlyMarksItAndItsLaminates)
{
    Handle cfrp = nullptr;
    for (int n = 0; n < GetItemCount(IT_PLY); ++n)
        if (std::string(GetItemStringVar(VRP_Name, GetNthItem(n, IT_PLY))) == "CFRP-UD")
            cfrp = GetNthItem(n, IT_PLY);
    ASSERT_NE(cfrp, nullptr);
    SetItemViewSelection({cfrp}, IT_PLY);
    MarkRelatedItems(View(IT_PLY));
    EXPECT_EQ(GetCurrentItem(IT_PLY), cfrp);
    EXPECT_EQ(Column(View(IT_PLY), 0), (std::vector<std::string>{"*", " ", " "}));
    EXPECT_EQ(Column(View(IT_LAMINATE), 0), (std::vector<std::string>{">"}));

    // The selected object is deleted: the next refresh selects the current
    // or the first one and makes it current.
    DeleteStoreItem(cfrp);
    RefreshMainWindow();
    Settle();
    Array* selection = FindItemViewSelection(IT_PLY);
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->count, 1);
    EXPECT_EQ(GetHandleArrayElem(selection, 0), GetCurrentItem(IT_PLY));
    EXPECT_NE(GetCurrentItem(IT_PLY), nullptr);
}

// The rows of an object list name their items by the second column: the
// selection is read back in row order, and a row is updated by the name of
// the item, not by its position.
TEST_F(QtMainWindowTest, ItemViewRowsAreFoundByTheNameOfTheirItem)
{
    kvWidget* plies = View(IT_PLY);
    ItemViewSelectRows(plies, {2, 0});
    Array* selected = CreateArray(4, SK_HND_TBL);
    AppItemView_GetSelectedItems(plies, selected);
    ASSERT_EQ(selected->count, 2);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetHandleArrayElem(selected, 0)), "CFRP-UD");
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetHandleArrayElem(selected, 1)), "Aramid-fabric");
    DeleteArray(&selected);
    Array* numbers = CreateArray(4, SK_DBL_TBL);
    AppItemView_GetSelectedItems(plies, numbers);
    EXPECT_EQ(numbers->count, 0) << "only a handle array takes items";
    DeleteArray(&numbers);

    AppTree_Clear(plies);
    for (const char* row : {" \tGFRP-UD\tb\tt", " \tCFRP-UD\ta\tt"})
        AppTree_AddRow(row, plies);
    AppItemView_UpdateRow(1, IT_PLY, plies, "*\tGFRP-UD\tB\tT");
    EXPECT_EQ(Column(plies, 2), (std::vector<std::string>{"B", "a"}));
    AppItemView_UpdateRow(2, IT_PLY, plies, "*\tAramid-fabric\tC\tT");
    AppItemView_UpdateRow(7, IT_PLY, plies, "*\tnone\tD\tT");
    EXPECT_EQ(Column(plies, 1), (std::vector<std::string>{"GFRP-UD", "CFRP-UD"})) << "no row shows the name";
    EXPECT_EQ(Column(plies, 2), (std::vector<std::string>{"B", "a"}));
}

// Case information runs the shipped case view macro into a result window.
TEST_F(QtMainWindowTest, CaseInformationOpensTheShippedCaseView)
{
    const std::vector<QWidget*> shown = ResultWindowsOfCommand(2013, "Case information");
    ASSERT_EQ(shown.size(), 1u);
    shown.front()->close();
    Settle();
}

// View shows each selected object by the shipped view macro of its type, each
// in its own result window, and leaves the current object as it was.
TEST_F(QtMainWindowTest, ViewShowsTheResultsOfTheSelectedObjectInAWindow)
{
    ActiveItemView = FindItemViewColumns(IT_PLY);
    SetItemViewSelection({GetNthItem(2, IT_PLY)}, IT_PLY);
    const std::vector<QWidget*> shown = ResultWindowsOfCommand(2069, "Ply");
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_PLY), GetNthItem(2, IT_PLY));
    for (QWidget* widget : shown)
        widget->close();
    Settle();
}

TEST_F(QtMainWindowTest, FeExportRefusalsNameWhatIsMissing)
{
    ActiveItemView = FindItemViewColumns(IT_FIBER);
    Recorded record = Run(2039);
    EXPECT_TRUE(record.Has("Select Ply or Laminate first")) << record.All();
    ActiveItemView = FindItemViewColumns(IT_LAMINATE);
    DeleteStoreItem(GetNthItem(0, IT_LAMINATE));
    record = Run(2039);
    EXPECT_TRUE(record.Has("No laminates in the active case")) << record.All();
    ActiveItemView = FindItemViewColumns(IT_PLY);
    record = Run(2004);
    EXPECT_TRUE(record.Has("dialog FEXPORTNASTRANDLG")) << record.All();
}

TEST_F(QtMainWindowTest, SortDialogReordersTheStore)
{
    ActiveItemView = FindItemViewColumns(IT_PLY);
    answerDialog_ = [](kvDialog* dialog) {
        kvWidget* combo = AppGetControl(dialog, 160);
        for (int i = 0; i < AppCombo_Count(combo); ++i) {
            AppCombo_SetIndex(combo, i);
            if (AppCombo_GetText(combo) == std::optional<std::string>("identification"))
                break;
        }
        AppSetCheck(dialog, 398, 1);
        AppDispatchMessage(AnyWidget(dialog), 395, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    Recorded record = Run(2064);
    EXPECT_TRUE(record.Has("dialog SORTDLG")) << record.All();
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetNthItem(0, IT_PLY)), "GFRP-UD");
    EXPECT_EQ(FindItemSortSetting(IT_PLY)->ascending, 0);
    FindItemSortSetting(IT_PLY)->ascending = 1;
}

TEST_F(QtMainWindowTest, ContextMenuEnablesObjectCommandsWithASelection)
{
    SetItemViewSelection({}, IT_PLY);
    ItemViewSelectRows(View(IT_PLY), {});
    AppBuildItemContextMenu(View(IT_PLY));
    kvWidget* menu = ItemContextMenu();
    EXPECT_EQ(AppIsMenuCommandEnabled(menu, 1158), 1);
    EXPECT_EQ(AppIsMenuCommandEnabled(menu, 1159), 0);
    ItemViewSelectRows(View(IT_PLY), {0});
    AppBuildItemContextMenu(View(IT_PLY));
    EXPECT_EQ(AppIsMenuCommandEnabled(menu, 1159), 1);
    EXPECT_EQ(AppIsMenuCommandEnabled(menu, 2056), 1);
}

} // namespace
