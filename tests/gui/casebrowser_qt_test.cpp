// The case browser of the Database tab on real widgets offscreen, over a
// folder of case files written by the program: the listing, the object tree
// of an expanded case, importing and dropping objects, opening cases, and the
// selection the Analyze menu and the analysis dialogs read from it.
#include "mainwindow_fixture.h"

#include <QDialog>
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
