// The case browser of the Database tab on real widgets offscreen, over a
// folder of case files written by the program: the listing, the object tree
// of an expanded case, importing and dropping objects, opening cases, and the
// selection the Analyze menu and the analysis dialogs read from it.
#include "mainwindow_fixture.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class QtCaseBrowserTest : public QtMainWindowTest {
protected:
    void SetUp() override
    {
        QtMainWindowTest::SetUp();
        // The example case as case files, a file that is no case, a name
        // with the extension in capitals and a link back to the folder above.
        lib_ = folder_.path() + "/lib";
        std::filesystem::create_directories(lib_);
        ASSERT_EQ(WriteCaseFile((lib_ + "/quick.kdf").c_str()), 1);
        std::filesystem::copy_file(lib_ + "/quick.kdf", lib_ + "/again.kdf");
        std::filesystem::copy_file(lib_ + "/quick.kdf", lib_ + "/UPPER.KDF");
        folder_.Write("lib/bad.kdf", "no case\n");
        std::filesystem::create_directory_symlink(folder_.path(), lib_ + "/loop");
        // The browser lists the base folders when it is built.
        DeleteMainWindowAndSplash();
        CreateMainWindow();
        ShowInitialScenario(206);
        static_cast<QWidget*>(MainWindow->asQWidget())->resize(1200, 700);
        SetMainTab(MAIN_TAB_DATABASE);
        Settle();
        database_ = Page()->findChild<QTreeWidget*>("databaseList");
        active_ = Page()->findChild<QTreeWidget*>("activeCaseTree");
        ASSERT_NE(database_, nullptr);
        ASSERT_NE(active_, nullptr);
    }

    static QWidget* Page()
    {
        auto* window = static_cast<QWidget*>(MainWindow->asQWidget());
        auto* tabs = window->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Database")
                return tabs->widget(i);
        return nullptr;
    }

    static std::vector<std::string> Texts(QTreeWidgetItem* parent, bool visibleOnly = true)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < parent->childCount(); ++i)
            if (!visibleOnly || !parent->child(i)->isHidden())
                texts.push_back(parent->child(i)->text(0).toStdString());
        return texts;
    }

    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }

    QTreeWidgetItem* Top(const char* text)
    {
        for (int i = 0; i < database_->topLevelItemCount(); ++i)
            if (database_->topLevelItem(i)->text(0) == text)
                return database_->topLevelItem(i);
        return nullptr;
    }

    // The entry of the case file in the lib folder, expanded.
    QTreeWidgetItem* CaseEntry(const char* file)
    {
        QTreeWidgetItem* lib = Child(Top("User Cases"), "lib");
        lib->setExpanded(true);
        QTreeWidgetItem* entry = Child(lib, file);
        if (entry)
            entry->setExpanded(true);
        Settle();
        return entry;
    }

    void Click(const char* tip)
    {
        for (QPushButton* button : Page()->findChildren<QPushButton*>())
            if (button->toolTip() == tip) {
                QTest::mouseClick(button, Qt::LeftButton);
                Settle();
                return;
            }
        ADD_FAILURE() << "no button " << tip;
    }

    std::string lib_;
    QTreeWidget* database_ = nullptr;
    QTreeWidget* active_ = nullptr;
};

TEST_F(QtCaseBrowserTest, TheDatabaseListShowsFoldersCaseFilesAndTheirObjects)
{
    std::vector<std::string> top;
    for (int i = 0; i < database_->topLevelItemCount(); ++i)
        top.push_back(database_->topLevelItem(i)->text(0).toStdString());
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top.front(), "User Cases");
    EXPECT_EQ(std::vector<std::string>(top.end() - 2, top.end()),
              (std::vector<std::string>{"Other directories", "Recent cases"}));
    for (int i = 0; i < database_->topLevelItemCount(); ++i)
        EXPECT_FALSE(database_->topLevelItem(i)->icon(0).isNull()) << top[i] << " has its picture";

    QTreeWidgetItem* quick = CaseEntry("quick.kdf");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(Texts(Child(Top("User Cases"), "lib")),
              (std::vector<std::string>{"again.kdf", "bad.kdf", "quick.kdf"}))
        << "no capital extension, no link back to the folder above";
    EXPECT_EQ(quick->text(2), "Case file");
    EXPECT_TRUE(quick->text(1).endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_EQ(Texts(quick), (std::vector<std::string>{"Laminate", "Laminate load", "Ply"}));
    EXPECT_EQ(Texts(Child(quick, "Ply")), (std::vector<std::string>{"Aramid-fabric", "CFRP-UD", "GFRP-UD"}));
    EXPECT_EQ(Child(Child(quick, "Laminate"), "QI-8")->text(2), "Laminate");

    // A second expansion lists from memory: the file is gone by then.
    QTreeWidgetItem* again = CaseEntry("again.kdf");
    std::filesystem::remove(lib_ + "/again.kdf");
    again->setExpanded(false);
    again->setExpanded(true);
    Settle();
    EXPECT_EQ(Texts(again), (std::vector<std::string>{"Laminate", "Laminate load", "Ply"}));

    if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        database_->setCurrentItem(Child(Child(quick, "Laminate"), "QI-8"));
        Settle();
        static_cast<QWidget*>(MainWindow->asQWidget())->grab().save(folder + "/database-tab.png");
    }
}

TEST_F(QtCaseBrowserTest, ImportAndDropCopyObjectsAndTheTreeAnswersTheSelection)
{
    NewCaseCommand();
    Settle();
    EXPECT_EQ(active_->topLevelItem(0)->text(2), "Active Case");
    EXPECT_EQ(active_->topLevelItem(0)->childCount(), 0);

    QTreeWidgetItem* quick = CaseEntry("quick.kdf");
    database_->setCurrentItem(Child(Child(quick, "Laminate"), "QI-8"));
    Click("Import Object");
    QTreeWidgetItem* root = active_->topLevelItem(0);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Laminate", "Ply"}));
    EXPECT_EQ(Texts(Child(root, "Ply")), (std::vector<std::string>{"CFRP-UD"})) << "only the plies it uses";

    // Dropping a load from the database list copies it too.
    database_->setCurrentItem(Child(Child(quick, "Laminate load"), "Biaxial"));
    CaseBrowserDrop(database_);
    root = active_->topLevelItem(0);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Laminate", "Laminate load", "Ply"}));

    // The tree's entry is the selection of the Analyze menu and the dialogs.
    active_->setCurrentItem(Child(Child(root, "Laminate"), "QI-8"));
    CaseListFocus = 2;
    EXPECT_EQ(GetSelectedItemType(), IT_LAMINATE);
    Array* laminates = CaseBrowserGetSelectionOfType(IT_LAMINATE);
    ASSERT_NE(laminates, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetHandleArrayElem(laminates, 0)), "QI-8");
    DeleteArray(&laminates);
    EXPECT_EQ(CaseBrowserGetSelectionOfType(IT_PLY), nullptr);
    active_->setCurrentItem(Child(root, "Ply"));
    EXPECT_EQ(CaseBrowserGetSelectedType(), IT_PLY) << "a folder answers by its first object";
    Array* none = CaseBrowserGetActiveCaseSelection();
    EXPECT_EQ(none->count, 0);
    DeleteArray(&none);
    CaseListFocus = 1;
    Array* database = GetSelectedItems();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->count, 1) << "the database list's load";
    DeleteArray(&database);
    EXPECT_EQ(GetSelectedItemType(), 0);
}

TEST_F(QtCaseBrowserTest, OpenCaseAsksToSaveFirstAndAnUnreadableFileSaysSo)
{
    NewCaseCommand();
    SetIntVar(VRC_Modified, 1);
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "Scratch");
    MessageRecorder messages;
    AppSetScriptedAnswers({"no"});
    database_->setCurrentItem(CaseEntry("quick.kdf"));
    Click("Open Case");
    EXPECT_TRUE(std::any_of(MessageRecorder::Lines().begin(), MessageRecorder::Lines().end(),
                            [](const std::string& line) { return line.find("Save the changes") != std::string::npos; }));
    ASSERT_FALSE(RecentCases.empty());
    EXPECT_EQ(RecentCases.front(), lib_ + "/quick.kdf");
    EXPECT_EQ(Texts(Top("Recent cases"), false), std::vector<std::string>{"quick.kdf"});
    EXPECT_EQ(Texts(active_->topLevelItem(0)), (std::vector<std::string>{"Laminate", "Laminate load", "Ply"}));

    Handle opened = GetCurrentItem(IT_CASE);
    database_->setCurrentItem(Child(Child(Top("User Cases"), "lib"), "bad.kdf"));
    Click("Open Case");
    EXPECT_TRUE(std::any_of(MessageRecorder::Lines().begin(), MessageRecorder::Lines().end(),
                            [](const std::string& line) { return line.find("Opening case file failed") != std::string::npos; }));
    EXPECT_EQ(GetCurrentItem(IT_CASE), opened) << "the open case stays";
}

// The actions of a menu as text and command, and a sub-menu by its title.
using MenuRows = std::vector<std::pair<std::string, int>>;

QMenu* SubMenu(kvWidget* menu, const char* title)
{
    for (QAction* action : qobject_cast<QMenu*>(menu->asQWidget())->actions())
        if (action->menu() != nullptr && action->text().remove('&') == title)
            return action->menu();
    return nullptr;
}

TEST_F(QtCaseBrowserTest, TheTreeMenuRunsTheMainWindowsCommandsOnTheSelectedObject)
{
    // A bonded joint of the example laminate with a matrix as adhesive, and a
    // matrix no object uses.
    Handle adhesive = CreateStoreItem(IT_MATRIX);
    SetItemStringVar(VRMA_Name, adhesive, "EA9394");
    SetItemStringVar(VRMA_Name, CreateStoreItem(IT_MATRIX), "Spare");
    Handle joint = CreateStoreItem(IT_JOINT);
    SetItemStringVar(VRJ_Name, joint, "Lap");
    SetItemStringVar(VRJ_Lam1, joint, "QI-8");
    SetItemStringVar(VRJ_Lam2, joint, "QI-8");
    SetItemStringVar(VRJ_Adh1, joint, "EA9394");
    SetItemStringVar(VRL_Name, CreateStoreItem(IT_LAMINATE), "Other");
    CaseBrowserRefreshActiveCase();
    QTreeWidgetItem* root = active_->topLevelItem(0);
    QTreeWidgetItem* laminate = Child(Child(root, "Laminate"), "QI-8");
    ASSERT_NE(laminate, nullptr);

    // The root offers the new objects, a type folder "New" only.
    active_->setCurrentItem(root);
    MenuRows rows = AppMenuActions(CaseBrowserActiveCaseMenu());
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows.front(), (std::pair<std::string, int>{"New Fiber", 2076}));
    EXPECT_EQ(rows.back(), (std::pair<std::string, int>{"New Delamination", 2092}));
    active_->setCurrentItem(Child(root, "Ply"));
    EXPECT_EQ(AppMenuActions(CaseBrowserActiveCaseMenu()), (MenuRows{{"New", 1158}}));

    // An object: the object commands, FE export, XML export and the rows of
    // the Analyze menu for it.
    active_->setCurrentItem(laminate);
    kvWidget* menu = CaseBrowserActiveCaseMenu();
    rows = AppMenuActions(menu);
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(MenuRows(rows.begin(), rows.begin() + 8),
              (MenuRows{{"New", 1158}, {"Modify", 1159}, {"Duplicate", 1160}, {"View", 1162}, {"Delete", 1161},
                        {"FE Export", -1}, {"Export As XML...", 2056}, {"--", -1}}));
    SetMainTab(MAIN_TAB_DATABASE);
    kvWidget* analyze = AppCreatePopupMenu(MainWindow, "Rows check");
    FillAnalyzeMenu(analyze);
    const MenuRows analyzeRows = AppMenuActions(analyze);
    EXPECT_EQ(MenuRows(rows.begin() + 8, rows.end()), analyzeRows) << "the Analyze menu takes the tree's entry";
    ASSERT_GE(analyzeRows.front().second, 2159);
    EXPECT_EQ(AppIsMenuCommandEnabled(analyze, analyzeRows.front().second), 1);
    EXPECT_EQ(AppIsMenuCommandEnabled(menu, analyzeRows.front().second), 1);
    ASSERT_NE(SubMenu(menu, "FE Export"), nullptr);
    EXPECT_TRUE(SubMenu(menu, "FE Export")->isEnabled());
    if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        auto* popup = qobject_cast<QMenu*>(menu->asQWidget());
        popup->adjustSize();
        popup->grab().save(folder + "/active-case-tree-menu.png");
    }

    // The FE exports act on the entry: ABAQUS opens its dialog for the
    // laminate, an export of plies only refuses it.
    std::vector<std::string> shown;
    answerDialog_ = [&shown](kvDialog* dialog) {
        std::string names;
        if (AnalysisSelection.laminates != nullptr)
            for (int i = 0; i < AnalysisSelection.laminates->count; ++i)
                names += std::string(" ") + GetItemStringVar(VRL_Name, GetHandleArrayElem(AnalysisSelection.laminates, i));
        shown.push_back(dialog->templateName + names);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    {
        MessageRecorder messages;
        EXPECT_EQ(AppTriggerMenuCommand(menu, 2009), 1);
        Settle();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("FEXPORTNASTRANDLG", 0), 0u) << shown[0];
        menu = CaseBrowserActiveCaseMenu();
        AppTriggerMenuCommand(menu, 2005);
        Settle();
        ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
        EXPECT_EQ(MessageRecorder::Lines()[0].rfind("Select Ply first", 0), 0u) << MessageRecorder::Lines()[0];
    }

    // The load response row opens its dialog with the entry as the one
    // chosen laminate of the two.
    RegisterLaminateSpecDialogs();
    static kvDialog* opened = nullptr;
    RegisterAnalysisSpecDialog(34, [](kvDialog* dialog, int code, intptr_t value) {
        if (code == MSG_INIT)
            opened = dialog;
        return LamLoadRespDlgProc(dialog, code, value);
    });
    menu = CaseBrowserActiveCaseMenu();
    int loadResponse = -1;
    for (int n = 0, index = 0; loadResponse < 0; ++n) {
        const AnalysisMenuId entry = GetMenuIdEntry(IT_LAMINATE, n, &index);
        ASSERT_NE(entry.name, nullptr);
        if (std::string(entry.name) == "lamloadrsp")
            loadResponse = 2159 + index;
    }
    opened = nullptr;
    EXPECT_EQ(AppTriggerMenuCommand(menu, loadResponse), 1);
    Settle();
    RegisterLaminateSpecDialogs();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(OpenAnalysisSpecClass(), IT_LAMINATE);
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), GetNthItem(0, IT_LAMINATE));
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetHandleArrayElem(AnalysisSelection.laminates, 0)), "QI-8");
    AppDispatchMessage(AnyWidget(opened), DLG_CANCEL, EV_CLICKED);
    Settle();
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);

    // Each showing builds its sub-menu anew; the earlier ones are gone.
    for (int i = 0; i < 3; ++i)
        CaseBrowserActiveCaseMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int subMenus = 0;
    for (QMenu* sub : static_cast<QWidget*>(MainWindow->asQWidget())->findChildren<QMenu*>())
        subMenus += sub->title().remove('&') == "FE Export";
    EXPECT_EQ(subMenus, 1);

    // A load is no FE export object.
    active_->setCurrentItem(Child(Child(active_->topLevelItem(0), "Laminate load"), "Biaxial"));
    EXPECT_FALSE(SubMenu(CaseBrowserActiveCaseMenu(), "FE Export")->isEnabled());

    // Export As XML of the joint writes the joint with its laminate, the
    // laminate's ply and the adhesive, and nothing else.
    active_->setCurrentItem(Child(Child(active_->topLevelItem(0), "Bonded joint"), "Lap"));
    ASSERT_NE(active_->currentItem(), nullptr);
    const std::string xml = folder_.path() + "/joint.xml";
    fileAnswers_ = {xml};
    AppTriggerMenuCommand(CaseBrowserActiveCaseMenu(), 2056);
    Settle();
    ASSERT_TRUE(std::filesystem::exists(xml));
    SetCurrentItem(CurrentCase);
    CreateStoreItem(IT_CASE);
    {
        MessageRecorder quiet;
        CaseReadContext = CRC_XML_IMPORT;
        ASSERT_EQ(ImportXmlFile(xml.c_str(), 0x8100), 1);
    }
    auto names = [](int type, int nameVar) {
        std::vector<std::string> found;
        for (int i = 0; i < GetItemCount(type); ++i)
            found.push_back(GetItemStringVar(nameVar, GetNthItem(i, type)));
        return found;
    };
    EXPECT_EQ(names(IT_JOINT, VRJ_Name), std::vector<std::string>{"Lap"});
    EXPECT_EQ(names(IT_LAMINATE, VRL_Name), std::vector<std::string>{"QI-8"});
    EXPECT_EQ(names(IT_PLY, VRP_Name), std::vector<std::string>{"CFRP-UD"});
    EXPECT_EQ(names(IT_MATRIX, VRMA_Name), std::vector<std::string>{"EA9394"});
    EXPECT_EQ(GetItemCount(IT_LOADING), 0);
    CaseListFocus = 0;
}

// Delete Case File asks first: No keeps the file and its entry, Yes removes
// both; from an object entry it is the object's case file.
TEST_F(QtCaseBrowserTest, DeleteCaseFileAsksAndRemovesTheFileAndItsEntry)
{
    QTreeWidgetItem* again = CaseEntry("again.kdf");
    database_->setCurrentItem(Child(Child(again, "Ply"), "CFRP-UD"));
    MessageRecorder messages;
    AppSetScriptedAnswers({"No"});
    Click("Delete Case File");
    EXPECT_TRUE(std::filesystem::exists(lib_ + "/again.kdf"));
    QTreeWidgetItem* lib = Child(Top("User Cases"), "lib");
    EXPECT_NE(Child(lib, "again.kdf"), nullptr);
    AppSetScriptedAnswers({"Yes"});
    Click("Delete Case File");
    EXPECT_FALSE(std::filesystem::exists(lib_ + "/again.kdf"));
    EXPECT_EQ(Child(lib, "again.kdf"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(lib_ + "/quick.kdf"));
}

// The Case Info button shows the case view as the File menu's command does.
TEST_F(QtCaseBrowserTest, TheCaseInfoButtonShowsTheCaseInformation)
{
    ScratchFolder home;
    EnvSetting homeSetting("HOME", home.path().c_str());
    home.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_TEST_DATA_DIR) + "/../../data/macros\"\n");
    ReadSettingsFile();
    ASSERT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);
    const int savedMode = RunMode;
    RunMode = RUN_WINDOWED;
    AppUseQtPlatform();
    Click("Case Info");
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().contains("Case information"))
            shown.push_back(widget);
    AppUseHeadlessPlatform();
    RunMode = savedMode;
    FreeMacroRegistry();
    ASSERT_EQ(shown.size(), 1u);
    shown.front()->close();
    Settle();
}

// The tab change: the Database tab rebuilds the active-case tree, the menu
// bar works on both case tabs and not on the Search tab, and which entries
// are enabled follows the list that had the focus last.
TEST_F(QtCaseBrowserTest, TheMenuBarFollowsTheTabAndTheListInFocus)
{
    SetMainTab(MAIN_TAB_ACTIVE_CASE);
    Settle();
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "Added");
    SetMainTab(MAIN_TAB_DATABASE);
    Settle();
    EXPECT_NE(Child(Child(active_->topLevelItem(0), "Ply"), "Added"), nullptr);

    auto* window = static_cast<QMainWindow*>(MainWindow->asQWidget());
    auto enabled = [](int menu, int command) {
        kvWidget* popup = MainMenuTable[menu].popup;
        AppDispatchMessage(MainWindow, MSG_MENU_ABOUT_TO_SHOW, reinterpret_cast<intptr_t>(popup));
        return AppIsMenuCommandEnabled(popup, command);
    };
    struct Case {
        int tab;
        int focus;
        int open, modify, abaqus, evaluate, plyList;
    };
    const Case cases[] = {
        {MAIN_TAB_ACTIVE_CASE, 1, 1, 1, 1, 1, 1},
        {MAIN_TAB_DATABASE, 1, 1, 0, 0, 0, 0},
        {MAIN_TAB_DATABASE, 2, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SetMainTab(c.tab);
        Settle();
        CaseListFocus = c.focus;
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << ", focus " << c.focus);
        EXPECT_TRUE(window->menuBar()->isEnabled());
        EXPECT_EQ(enabled(0, 2045), c.open);
        EXPECT_EQ(enabled(1, 2035), c.modify);
        EXPECT_EQ(enabled(3, 2009), c.abaqus);
        EXPECT_EQ(enabled(5, 2025), c.evaluate);
        EXPECT_EQ(enabled(7, 2102), c.plyList);
    }

    auto* tabs = window->findChild<QTabWidget*>();
    auto* search = new QWidget;
    tabs->addTab(search, "Search");
    tabs->setCurrentWidget(search);
    Settle();
    EXPECT_FALSE(window->menuBar()->isEnabled());
    SetMainTab(MAIN_TAB_DATABASE);
    Settle();
    EXPECT_TRUE(window->menuBar()->isEnabled());
    delete search;
    CaseListFocus = 0;
}

} // namespace

namespace {

QTreeWidgetItem* FindEntry(QTreeWidgetItem* parent, const QString& name, const QString& type)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->text(0) == name && child->text(1) == type)
            return child;
        if (QTreeWidgetItem* found = FindEntry(child, name, type))
            return found;
    }
    return nullptr;
}

TEST_F(QtCaseBrowserTest, TheStoreBrowserShowsItemsAndTheChosenItemsVariables)
{
    Handle ply = GetNthItem(0, IT_PLY);
    SetCurrentItem(ply);
    const std::string plyName = GetItemStringVar(VRP_Name, ply);
    std::unique_ptr<QDialog> browser(CreateStoreBrowser());
    browser->show();
    auto* items = browser->findChild<QTreeWidget*>("storeItems");
    auto* variables = browser->findChild<QTreeWidget*>("storeVariables");
    ASSERT_NE(items, nullptr);
    QTreeWidgetItem* root = items->topLevelItem(0);
    EXPECT_EQ(root->text(0), "ROOT");
    EXPECT_EQ(root->child(0)->text(1), "IT_CASE");
    QTreeWidgetItem* entry = FindEntry(root, QString::fromStdString(plyName), "IT_PLY");
    ASSERT_NE(entry, nullptr);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(ply));
    EXPECT_EQ(entry->text(2), address);
    EXPECT_EQ(entry->background(0).color(), QColor(Qt::yellow)) << "the current ply";

    items->setCurrentItem(entry);
    bool named = false;
    for (int i = 0; i < variables->topLevelItemCount(); ++i)
        named = named || (variables->topLevelItem(i)->text(0) == "VRP_Name" &&
                          variables->topLevelItem(i)->text(1).toStdString() == plyName);
    EXPECT_TRUE(named);
    if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty())
        browser->grab().save(folder + "/store-browser.png");
    items->setCurrentItem(root);
    EXPECT_EQ(variables->topLevelItemCount(), 0);
}

} // namespace
