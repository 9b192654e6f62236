// The Search tab on real widgets offscreen, over a folder of case files the
// program wrote: the folder tree with its ticks, a search listing the
// matching objects with their value columns below the ticked folders, "No
// results", Cancel and Close while a search runs, opening a found case and
// importing a found object.
#include "mainwindow_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

class QtSearchViewTest : public QtMainWindowTest {
protected:
    void SetUp() override
    {
        QtMainWindowTest::SetUp();
        // The example case twice, one copy a folder down beside a link back
        // to the folder above it, and an empty folder.
        lib_ = folder_.path() + "/lib";
        std::filesystem::create_directories(lib_ + "/sub");
        std::filesystem::create_directories(lib_ + "/empty");
        ASSERT_EQ(WriteCaseFile((lib_ + "/quick.kdf").c_str()), 1);
        std::filesystem::copy_file(lib_ + "/quick.kdf", lib_ + "/sub/copy.kdf");
        std::filesystem::create_directory_symlink(lib_, lib_ + "/sub/up");
        AppSettings.DemoCaseDir.clear();
        AppSettings.DataBankDir.clear();
        AppSettings.CompanyCaseDir.clear();
        ReadVariableDescriptions(); // shipped beside the program, as a user sees them
        DeleteMainWindowAndSplash();
        CreateMainWindow();
        ShowInitialScenario(206);
        static_cast<QWidget*>(MainWindow->asQWidget())->resize(1300, 760);
        Settle();
    }

    static QTabWidget* Tabs() { return static_cast<QWidget*>(MainWindow->asQWidget())->findChild<QTabWidget*>(); }

    static QWidget* SearchPage()
    {
        for (int i = 0; i < Tabs()->count(); ++i)
            if (Tabs()->tabText(i) == "Search")
                return Tabs()->widget(i);
        return nullptr;
    }

    static int SearchTabs()
    {
        int count = 0;
        for (int i = 0; i < Tabs()->count(); ++i)
            count += Tabs()->tabText(i) == "Search" ? 1 : 0;
        return count;
    }

    template <class T> static T* Control(const char* name)
    {
        T* control = SearchPage()->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    static void Pick(const char* combo, int index)
    {
        auto* box = Control<QComboBox>(combo);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    static void Click(const char* button) { Control<QPushButton>(button)->click(); }

    static std::vector<std::string> Texts(QTreeWidgetItem* parent)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < parent->childCount(); ++i)
            if (!parent->child(i)->isHidden())
                texts.push_back(parent->child(i)->text(0).toStdString());
        return texts;
    }

    static std::vector<std::string> TopTexts(QTreeWidget* list)
    {
        return Texts(list->invisibleRootItem());
    }

    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }

    static void Tick(QTreeWidgetItem* entry)
    {
        ASSERT_NE(entry, nullptr);
        emit entry->treeWidget()->itemClicked(entry, 1);
    }

    // Ply thickness criterion up to the bound (internal units), "Accept
    // undefined values" off.
    static void AddThicknessCriterion(double maximum)
    {
        Pick("1330", 2); // plies
        Pick("341", 2);  // thickness
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", ConvertToUnit(GetVarDef(VRP_t)->quantity, maximum));
        Control<QLineEdit>("1328")->setText(text);
        Click("1327");
        Pick("341", 0); // name
        Control<QLineEdit>("1329")->setText("frp");
        Click("1327");
        Control<QAbstractButton>("1074")->setChecked(false);
    }

    std::string lib_;
};

TEST_F(QtSearchViewTest, ASearchListsTheMatchingObjectsBelowTheTickedFoldersWithTheirValues)
{
    const double t = GetItemDoubleVar(VRP_t, FindItemByTypeName(IT_PLY, "CFRP-UD"));
    ASSERT_NE(t, DBL_MAX);
    MainWindowProc(MainWindow, 2060, 0);
    MainWindowProc(MainWindow, 2060, 0);
    Settle();
    ASSERT_EQ(SearchTabs(), 1) << "the command shows the one Search tab";
    EXPECT_EQ(AppGetMainTab(), MAIN_TAB_SEARCH);
    auto* folders = Control<QTreeWidget>("searchFolders");
    auto* results = Control<QTreeWidget>("searchResults");
    EXPECT_EQ(TopTexts(folders), (std::vector<std::string>{"Other directories", "Demo Cases", "Data Bank",
                                                          "Company Cases", "User Cases"}));
    QTreeWidgetItem* user = folders->topLevelItem(4);
    EXPECT_EQ(Texts(user), std::vector<std::string>{"lib"}) << "a base folder lists its folders, not its files";
    EXPECT_FALSE(Control<QPushButton>("openCase")->isEnabled()) << "no result to open on the Directories page";

    // Nothing ticked and no criterion: nothing found.
    Click("111");
    EXPECT_EQ(TopTexts(results), std::vector<std::string>{"No results"});

    Tick(user);
    Tick(folders->topLevelItem(2)); // Data Bank, not set
    EXPECT_EQ(user->checkState(0), Qt::Checked);
    AddThicknessCriterion(2 * t);
    if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        user->setExpanded(true);
        SearchPage()->findChild<QTabWidget*>()->setCurrentIndex(0);
        Settle();
        static_cast<QWidget*>(MainWindow->asQWidget())->grab().save(folder + "/search-tab-directories.png");
    }
    Click("111");
    // GFRP-UD and Aramid-fabric have no thickness, so only CFRP-UD is found,
    // in both files; the link back to lib below sub ends there.
    EXPECT_EQ(TopTexts(results), std::vector<std::string>{"User Cases"});
    QTreeWidgetItem* lib = Child(results->topLevelItem(1), "lib");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(Texts(lib), (std::vector<std::string>{"quick.kdf", "sub"}));
    EXPECT_EQ(Texts(Child(lib, "sub")), std::vector<std::string>{"copy.kdf"});
    QTreeWidgetItem* quick = Child(lib, "quick.kdf");
    EXPECT_EQ(Texts(quick), std::vector<std::string>{"Ply"}) << "laminates and loads do not match ply criteria";
    QTreeWidgetItem* ply = Child(Child(quick, "Ply"), "CFRP-UD");
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(Texts(Child(quick, "Ply")), std::vector<std::string>{"CFRP-UD"});
    const VarDef* thickness = GetVarDef(VRP_t);
    EXPECT_EQ(results->headerItem()->text(3).toStdString(),
              thickness->description != nullptr ? thickness->description : thickness->name);
    char shown[32];
    std::snprintf(shown, sizeof shown, GetUnitFormat(QC_INPUT), ConvertToUnit(thickness->quantity, t));
    EXPECT_EQ(ply->text(3).toStdString(), shown);
    EXPECT_EQ(results->columnCount(), 4) << "the name criterion has no column";

    if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        results->setCurrentItem(ply);
        Settle();
        static_cast<QWidget*>(MainWindow->asQWidget())->grab().save(folder + "/search-tab.png");
    }

    // A bound below the thickness finds nothing.
    Pick("341", 2);
    char below[32];
    std::snprintf(below, sizeof below, "%.14g", ConvertToUnit(thickness->quantity, t / 2));
    Control<QLineEdit>("1328")->setText(below);
    Click("1327");
    Click("111");
    EXPECT_EQ(TopTexts(results), std::vector<std::string>{"No results"});
}

TEST_F(QtSearchViewTest, FoundCasesOpenAndFoundObjectsImport)
{
    const double t = GetItemDoubleVar(VRP_t, FindItemByTypeName(IT_PLY, "CFRP-UD"));
    MainWindowProc(MainWindow, 2060, 0);
    Settle();
    auto* results = Control<QTreeWidget>("searchResults");
    Tick(Control<QTreeWidget>("searchFolders")->topLevelItem(4));
    AddThicknessCriterion(2 * t);
    Click("111");
    QTreeWidgetItem* copy = Child(Child(Child(results->topLevelItem(0), "lib"), "sub"), "copy.kdf");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Control<QPushButton>("openCase")->isEnabled());
    results->setCurrentItem(Child(Child(copy, "Ply"), "CFRP-UD"));
    Click("openCase");
    EXPECT_STREQ(GetItemStringVar(VRC_CaseFile, GetCurrentItem(IT_CASE)), "copy.kdf");

    NewCaseCommand();
    ASSERT_EQ(FindItemByTypeName(IT_PLY, "CFRP-UD"), nullptr);
    Click("importObject");
    Handle imported = FindItemByTypeName(IT_PLY, "CFRP-UD");
    ASSERT_NE(imported, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, imported), t);
}

TEST_F(QtSearchViewTest, CancelAndCloseDuringASearchAreSafe)
{
    MainWindowProc(MainWindow, 2060, 0);
    Settle();
    auto* results = Control<QTreeWidget>("searchResults");
    Tick(Control<QTreeWidget>("searchFolders")->topLevelItem(4));
    AddThicknessCriterion(1.0);
    QWidget* controls = Control<QPushButton>("111")->parentWidget();

    // Cancel pressed while the search runs: the controls are disabled meanwhile.
    bool seenRunning = false;
    QTimer::singleShot(0, [&] {
        seenRunning = !controls->isEnabled() && Control<QPushButton>("cancelSearch")->isVisible() &&
                      !Control<QPushButton>("openCase")->isEnabled();
        Click("111"); // a second search is not started
        Click("cancelSearch");
    });
    Click("111");
    EXPECT_TRUE(seenRunning);
    EXPECT_TRUE(controls->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("cancelSearch")->isVisible());
    EXPECT_EQ(TopTexts(results), (std::vector<std::string>{"No results", "Search cancelled"}));

    // The tab closed while the search runs goes after it, with its criteria.
    QPointer<QWidget> page = SearchPage();
    QTimer::singleShot(0, [] { CloseSearchTab(); });
    Click("111");
    EXPECT_EQ(SearchTabs(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_NE(AppGetMainTab(), MAIN_TAB_SEARCH);

    // Close on an idle view removes the tab; the command adds a new one.
    MainWindowProc(MainWindow, 2060, 0);
    Settle();
    page = SearchPage();
    EXPECT_EQ(Control<QTreeWidget>("searchFolders")->topLevelItem(4)->checkState(0), Qt::Unchecked);
    Click("112");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SearchTabs(), 0);
    EXPECT_TRUE(page.isNull());
}

} // namespace
