// Tests of the main window as a new user meets it: the start in the user's
// case folder, saving under a typed name, the close of a changed case, the
// pages of the View command, the panes when the window changes size, the
// menus and the keyboard.
#include "mainwindow_fixture.h"

#include "failure/failure.h"
#include "gui/app_qt.h"
#include "results/results.h"

#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

TEST_F(MainWindowTest, StartInAnExistingUserFolderShowsNoError)
{
    // The start-up check took the success of the change of folder for a
    // failure and said so at every start.
    record_ = Recorded();
    {
        MessageRecorder messages;
        MainWindowInit(nullptr);
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << MessageRecorder::Lines().front();
    }
    EXPECT_EQ(std::filesystem::canonical(AppGetCurrentDir()), std::filesystem::canonical(folder_.path()));

    AppSettings.UserCaseDir = folder_.path() + "/missing/deeper";
    MessageRecorder messages;
    MainWindowInit(nullptr);
    ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
    EXPECT_NE(MessageRecorder::Lines().front().find("user directory could not be accessed"), std::string::npos);
}

TEST_F(MainWindowTest, SaveAsKeepsAnExtensionTheTypedNameAlreadyHas)
{
    AddPly("P1");
    for (const char* typed : {"wing.kdf", "tail.KDF", "fin.Kdf"}) {
        fileAnswers_ = {folder_.path() + "/" + typed};
        MessageRecorder messages;
        ASSERT_EQ(SaveCaseAsCommand(), 1) << typed;
        EXPECT_STREQ(GetStringVar(VRC_CaseFile), typed);
        EXPECT_EQ(std::string(GetStringVar(VRC_Name)) + std::string(typed).substr(std::string(typed).size() - 4),
                  typed);
        EXPECT_TRUE(std::filesystem::exists(folder_.path() + "/" + typed));
        EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/" + typed + ".kdf"));
    }
}

TEST_F(MainWindowTest, YesToSaveChangesOfANamedCaseSavesUnderItsOwnName)
{
    AddPly("P1");
    SetStringVar(VRC_Name, "named");
    SetStringVar(VRC_CaseDir, folder_.path().c_str());
    SetStringVar(VRC_CaseFile, "named.kdf");
    AppSettings.DataBankDir.clear();
    AppSettings.DemoCaseDir.clear();
    AppChangeDir(folder_.path().c_str());
    MarkItemChanged(IT_PLY);
    AppSetScriptedAnswers({"Yes"});
    const Recorded record = Run(2024);
    EXPECT_FALSE(record.Has("file ")) << "no Save-as dialog: " << record.All();
    EXPECT_FALSE(record.Has("overwrite")) << record.All();
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "/named.kdf"));
    EXPECT_EQ(GetIntVar(VRC_Modified), 0);
    EXPECT_EQ(QuitRequested, 1);
}

// The main window with real widgets, as a person uses it: resized, with the
// keyboard, through the Window menu.
class QtMainWindowUseTest : public QtMainWindowTest {
protected:
    QWidget* Window() { return static_cast<QWidget*>(MainWindow->asQWidget()); }

    // Resizes the window and lets the layouts and posted messages settle.
    void ResizeTo(int width, int height)
    {
        Window()->resize(width, height);
        Settle();
    }

    static std::vector<int> Rect(kvWidget* view)
    {
        const AppRect r = AppGetGeometry(view);
        return {r.x, r.y, r.width, r.height};
    }

    // The laminate scenario's arrangement in the current list area.
    static void ExpectScenarioArrangement()
    {
        const ListArea area = MainListArea();
        const int W2 = area.width / 2, H = area.height;
        EXPECT_EQ(Rect(View(IT_LAMINATE)), (std::vector<int>{area.left, area.top, W2, H}));
        EXPECT_EQ(Rect(View(IT_PLY)), (std::vector<int>{area.left + W2, area.top, W2, H / 2}));
        EXPECT_EQ(Rect(View(IT_LOADING)), (std::vector<int>{area.left + W2, area.top + H / 2, W2, H / 2}));
    }

    // Presses the key in the window as a person would (shortcuts included) and
    // returns what the commands did.
    Recorded Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        record_ = Recorded();
        MessageRecorder messages;
        Window()->activateWindow();
        for (int i = 0; i < 50 && !Window()->isActiveWindow(); ++i)
            QApplication::processEvents();
        QTest::keyClick(target, key, modifiers);
        Settle();
        for (const std::string& line : MessageRecorder::Lines())
            record_.events.push_back(line);
        return record_;
    }

    static QAbstractButton* Button(kvDialog* pane, int id)
    {
        return qobject_cast<QAbstractButton*>(AppGetControl(pane, id)->asQWidget());
    }
};


// The view of the page of a result window, or null.
kvWidget* PageView(QWidget* window)
{
    std::vector<QWidget*> widgets = {window};
    for (QWidget* child : window->findChildren<QWidget*>())
        widgets.push_back(child);
    for (QWidget* widget : widgets)
        if (auto* view = dynamic_cast<kvWidget*>(widget))
            if (AppGetViewData(view) != nullptr)
                return view;
    return nullptr;
}

// The text of the page of a result window.
std::string PageText(QWidget* window)
{
    kvWidget* view = PageView(window);
    const auto* page = view != nullptr ? static_cast<const ResultPage*>(AppGetViewData(view)) : nullptr;
    return page != nullptr ? BuildResultPageClipboardText(page) : std::string();
}

// The text of a PDF file as pdftotext reads it (poppler-utils).
std::string PdfText(const std::string& path)
{
    QProcess reader;
    reader.start("pdftotext", {QString::fromStdString(path), "-"});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return "pdftotext failed on " + path;
    return reader.readAllStandardOutput().toStdString();
}

// A value as the pages print it: in the user's unit of its quantity.
std::string InUserUnits(int quantity, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, GetUnitFormat(quantity), ConvertToUnit(quantity, value));
    std::string shown = text;
    shown.erase(0, shown.find_first_not_of(' '));
    return shown;
}

// View shows each object kind with its stored values in the user's units; the
// load page showed the constant part (0.00) in place of the variable one.
TEST_F(QtMainWindowUseTest, ViewPagesShowTheStoredValuesInUserUnits)
{
    Handle load = GetNthItem(0, IT_LOADING);
    SetCurrentItem(load);
    Handle parts[2] = {nullptr, nullptr};
    for (int n = 0; n < GetItemCount(IT_LOADPART); ++n) {
        Handle part = GetNthItem(n, IT_LOADPART);
        const int which = GetItemIntVar(part, VRD_Part);
        if (which == 0 || which == 1)
            parts[which] = part;
    }
    ASSERT_NE(parts[0], nullptr);
    ASSERT_NE(parts[1], nullptr);
    const double constant[3] = {30000, 15000, 6000}; // N/m
    const int forces[3] = {VRD_f1, VRD_f2, VRD_f3};
    for (int i = 0; i < 3; ++i)
        SetItemDoubleVar(constant[i], forces[i], parts[1]);
    SetIntVar(VRG_LoadPart, 1); // left by an earlier macro

    ActiveItemView = FindItemViewColumns(IT_LOADING);
    SetItemViewSelection({load}, IT_LOADING);
    const std::vector<QWidget*> shown = ResultWindowsOfCommand(2069, "Load");
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = PageText(shown.front());
    const size_t variableAt = text.find("Variable part"), constantAt = text.find("Constant part");
    ASSERT_NE(variableAt, std::string::npos) << text;
    ASSERT_NE(constantAt, std::string::npos) << text;
    const char* labels[3] = {"N_x", "N_y", "N_xy"};
    const double variable[3] = {100000, 50000, 20000}; // the example load
    for (int i = 0; i < 3; ++i) {
        const size_t first = text.find(InUserUnits(QC_FORCELAM, variable[i]), variableAt);
        EXPECT_LT(first, constantAt) << labels[i] << " of the variable part\n" << text;
        EXPECT_NE(text.find(InUserUnits(QC_FORCELAM, constant[i]), constantAt), std::string::npos)
            << labels[i] << " of the constant part\n" << text;
    }
    EXPECT_NE(text.find(GetUnitLabel(QC_FORCELAM)), std::string::npos);
    for (QWidget* widget : shown)
        widget->close();

    // The ply and laminate pages.
    ActiveItemView = FindItemViewColumns(IT_PLY);
    Handle ply = GetNthItem(0, IT_PLY);
    SetItemViewSelection({ply}, IT_PLY);
    const std::vector<QWidget*> plyPages = ResultWindowsOfCommand(2069, "Ply");
    ASSERT_EQ(plyPages.size(), 1u);
    EXPECT_NE(PageText(plyPages.front()).find(InUserUnits(QC_MODULUS, GetItemDoubleVar(VRP_E_1, ply))),
              std::string::npos)
        << PageText(plyPages.front());
    plyPages.front()->close();
    ActiveItemView = FindItemViewColumns(IT_LAMINATE);
    Handle laminate = GetNthItem(0, IT_LAMINATE);
    SetItemViewSelection({laminate}, IT_LAMINATE);
    const std::vector<QWidget*> laminatePages = ResultWindowsOfCommand(2069, "Laminate");
    ASSERT_EQ(laminatePages.size(), 1u);
    EXPECT_NE(PageText(laminatePages.front()).find(InUserUnits(QC_THICKNESS, 0.001)), std::string::npos)
        << PageText(laminatePages.front());
    laminatePages.front()->close();
    Settle();
}

TEST_F(QtMainWindowUseTest, ListsAndScenarioColumnFollowTheWindow)
{
    // Resized while the Database tab is shown, the lists kept their first
    // size until Window > Arrange; they follow the area now.
    SetMainTab(MAIN_TAB_DATABASE);
    ResizeTo(1600, 1000);
    SetMainTab(MAIN_TAB_ACTIVE_CASE);
    Settle();
    const ListArea large = MainListArea();
    EXPECT_GT(large.width, 1200);
    EXPECT_GT(large.height, 600);
    ExpectScenarioArrangement();

    // Every scenario button can be reached: all of them lie inside the
    // column, which scrolls when the window is too low for them.
    auto* scroll = Window()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* column = ScenarioPane()->asQWidget();
    int lowest = 0;
    for (int id : {639, 202, 206, 1361, 641, 918, 642, 1006, 1240, 1414, 1169, 1534}) {
        QWidget* button = AppGetControl(ScenarioPane(), id)->asQWidget();
        EXPECT_TRUE(column->rect().contains(button->geometry())) << id;
        lowest = std::max(lowest, button->geometry().bottom());
    }
    EXPECT_LE(lowest, column->height());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "all buttons show at 1600 x 1000";

    ResizeTo(900, 420);
    ExpectScenarioArrangement();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "a low window scrolls the column";
    EXPECT_LE(lowest, column->height());
}

TEST_F(QtMainWindowUseTest, ScenarioPicturesAreLoadedEvenUnderTheMenuLock)
{
    // A case opened from the command line may hold the menu lock while the
    // window is built; the pictures came out missing then.
    DeleteMainWindowAndSplash();
    MainMenuDisable();
    CreateMainWindow();
    MainMenuEnable();
    Settle();
    for (int id : {639, 202, 206, 1361})
        EXPECT_FALSE(Button(ScenarioPane(), id)->icon().isNull()) << id;
    EXPECT_FALSE(Button(ToolbarPane(), 1153)->icon().isNull());
}

TEST_F(QtMainWindowUseTest, ALongButtonCaptionIsCutAtItsEndWithTheWholeAsTooltip)
{
    const std::string caption = "Beam under transverse load with a caption far wider than its button";
    DlgSetButtonText(ToolbarPane(), 1163, caption.c_str());
    Settle();
    QAbstractButton* button = Button(ToolbarPane(), 1163);
    EXPECT_TRUE(button->text().startsWith("Beam")) << button->text().toStdString();
    EXPECT_TRUE(button->text().endsWith(QChar(0x2026))) << button->text().toStdString();
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    EXPECT_EQ(button->toolTip().toStdString(), caption);
    EXPECT_EQ(AppGetText(AppGetControl(ToolbarPane(), 1163)), caption) << "the control keeps its caption";
    DlgSetButtonText(ToolbarPane(), 1163, "Short");
    EXPECT_EQ(button->text(), "Short");
    EXPECT_TRUE(button->toolTip().isEmpty());
}

TEST_F(QtMainWindowUseTest, AHiddenToolsMenuTakesNoPlaceInTheMenuBar)
{
    DeleteMainWindowAndSplash();
    AppSettings.DesignSystem = false;
    CreateMainWindow();
    Settle();
    QStringList shown;
    for (QAction* action : Window()->findChild<QMenuBar*>()->actions())
        if (action->isVisible())
            shown << action->text().remove('&');
    EXPECT_EQ(shown, (QStringList{"File", "Edit", "Import", "Export", "Analyze", "Options", "Window", "Help"}));
}

TEST_F(QtMainWindowUseTest, WindowMenuListsShowAndHideInTheArrangement)
{
    ASSERT_TRUE(ItemViewExists(IT_PLY));
    MainWindowProc(MainWindow, 2102, 0); // Plies: checked, so hidden
    Settle();
    EXPECT_FALSE(ItemViewExists(IT_PLY));
    MainWindowProc(MainWindow, 2102, 0); // shown again, in its place
    Settle();
    ASSERT_TRUE(ItemViewExists(IT_PLY));
    ExpectScenarioArrangement();

    // A list beyond the scenario's joins the right half of the arrangement.
    MainWindowProc(MainWindow, 2100, 0); // Fibers
    Settle();
    ASSERT_TRUE(ItemViewExists(IT_FIBER));
    const ListArea area = MainListArea();
    const int W2 = area.width / 2, third = area.height / 3;
    EXPECT_EQ(Rect(View(IT_LAMINATE)), (std::vector<int>{area.left, area.top, W2, area.height}));
    EXPECT_EQ(Rect(View(IT_PLY)), (std::vector<int>{area.left + W2, area.top, W2, third}));
    EXPECT_EQ(Rect(View(IT_LOADING)), (std::vector<int>{area.left + W2, area.top + third, W2, third}));
    EXPECT_EQ(Rect(View(IT_FIBER)), (std::vector<int>{area.left + W2, area.top + 2 * third, W2, third}));
    MainWindowProc(MainWindow, 2100, 0);
    Settle();
    EXPECT_FALSE(ItemViewExists(IT_FIBER));
}

TEST_F(QtMainWindowUseTest, MenusOpenWithAltAndTheirLetter)
{
    Press(Window(), Qt::Key_F, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+F opens a menu";
    EXPECT_EQ(popup->title().remove('&'), "File");
    popup->close();
    Settle();
    // Every menu of the bar has a letter of its own.
    std::set<QChar> letters;
    for (QAction* action : Window()->findChild<QMenuBar*>()->actions()) {
        if (!action->isVisible())
            continue;
        const int at = action->text().indexOf('&');
        ASSERT_GE(at, 0) << action->text().toStdString();
        EXPECT_TRUE(letters.insert(action->text()[at + 1].toLower()).second) << action->text().toStdString();
    }
}

TEST_F(QtMainWindowUseTest, TheUsualShortcutsRunTheirCommands)
{
    Handle firstCase = GetCurrentItem(IT_CASE);
    Press(Window(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(GetCurrentItem(IT_CASE), firstCase) << "Ctrl+N makes a new case";
    EXPECT_TRUE(Press(Window(), Qt::Key_O, Qt::ControlModifier).Has("file Open Open"));
    EXPECT_TRUE(Press(Window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier).Has("file Save Save as"));
    AddPly("P9");
    MarkItemChanged(IT_PLY);
    EXPECT_TRUE(Press(Window(), Qt::Key_S, Qt::ControlModifier).Has("file Save Save"));
}

TEST_F(QtMainWindowUseTest, DeleteAndReturnActOnTheSelectedRowAndF1OpensHelp)
{
    kvWidget* plies = View(IT_PLY);
    auto* list = static_cast<QWidget*>(plies->asQWidget());
    ItemViewSelectRows(plies, {0});
    ActiveItemView = FindItemViewColumns(IT_PLY);
    SetItemViewSelection({GetNthItem(0, IT_PLY)}, IT_PLY);
    list->setFocus();
    // The selected ply is used by the example laminate: Delete answers with the
    // delete command's note and keeps it.
    const Recorded deleted = Press(list, Qt::Key_Delete);
    EXPECT_TRUE(deleted.Has("Ply cannot be deleted")) << deleted.All();

    static_cast<QTreeWidget*>(list)->setCurrentItem(static_cast<QTreeWidget*>(list)->topLevelItem(0));
    const Recorded modified = Press(list, Qt::Key_Return);
    EXPECT_FALSE(modified.events.empty()) << "Return asks to modify the object";

    HelpTopics[HELPID_USERG].file = "userg.htm";
    const Recorded help = Press(list, Qt::Key_F1);
    HelpTopics[HELPID_USERG].file.clear();
    EXPECT_TRUE(help.Has("start browser file://")) << help.All();
    EXPECT_TRUE(help.Has("userg.htm")) << help.All();
}

// The menu commands of a menu table and its sub-menus.
void CollectCommands(const MenuEntry* list, std::vector<int>& commands)
{
    for (const MenuEntry* entry = list; entry && entry->txi != -1; ++entry) {
        if (entry->subList)
            CollectCommands(entry->subList, commands);
        else if (entry->command > 0)
            commands.push_back(entry->command);
    }
}

std::vector<std::string>& BoxTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// A stored number of an object and the unit category its page shows it in.
struct StoredValue {
    int var;
    int quantity;
    double value; // internal units
};

// One object kind of the main window's lists: the list it is selected in, what
// is stored in it (and in its one child, for a beam's load part), and the
// window title of its View page.
struct ViewedKind {
    int listType;
    int storeType;
    int nameVar;
    const char* title;
    std::vector<StoredValue> values;
    int childType = -1;
    std::vector<StoredValue> childValues = {};
    int kindVar = -1; // boundary conditions: 1 for a panel's, 0 for a cylinder's
    int kindValue = 0;
    int laminateVar = -1; // names the example's laminate (a table's first element)
};

// View of every object kind the lists show shows the object's page, named by
// the object and holding its stored numbers in the user's units; without a
// view macro of the kind the command said "No result macro for this operation".
TEST_F(QtMainWindowUseTest, ViewOfEveryObjectKindShowsItsStoredValues)
{
    const std::vector<ViewedKind> kinds = {
        {IT_FIBER, IT_FIBER, VRFI_Name, "Fiber",
         {{VRFI_E_l, QC_MODULUS, 230e9}, {VRFI_E_t, QC_MODULUS, 15e9}, {VRFI_rho, QC_DENSITY, 1760}}},
        {IT_MATRIX, IT_MATRIX, VRMA_Name, "Matrix",
         {{VRMA_E, QC_MODULUS, 3.5e9}, {VRMA_G, QC_MODULUS, 1.3e9}, {VRMA_rho, QC_DENSITY, 1220}}},
        {IT_JOINT, IT_JOINT, VRJ_Name, "Bonded joint", {{VRJ_Length, QC_LENGTH, 0.025}}, -1, {}, -1, 0, VRJ_Lam1},
        {IT_JOINTLOAD, IT_JOINTLOAD, VRJL_Name, "Joint load",
         {{VRJL_L_tot, QC_LENGTH, 0.2}, {VRJL_N_x_r, QC_FORCELAM, 150000}, {VRJL_M_x_r, QC_MOMENTLAM, 25}}},
        {IT_MJOINT, IT_MJOINT, VRMJ_Name, "Mechanical joint",
         {{VRMJ_Length, QC_LENGTH, 0.1}, {VRMJ_Width, QC_LENGTH, 0.04}, {VRMJ_E, QC_MODULUS, 110e9}}},
        {IT_CROSSEC, IT_CROSSEC, VRCS_Name, "Cross-section", {{VRCS_ao, QC_LENGTH, 0.06}, {VRCS_bo, QC_LENGTH, 0.03}}},
        {IT_BEAM, IT_BEAM, VRB_Name, "Beam", {{VRB_Length, QC_LENGTH, 1.5}}, IT_BEAMLOAD,
         {{VRB_P, QC_FORCE, 1200}, {VRB_a, QC_LENGTH, 0.75}}},
        {IT_PLATE, IT_PLATE, VRT_Name, "Plate",
         {{VRT_a, QC_LENGTH, 0.5}, {VRT_b, QC_LENGTH, 0.3}, {VRT_m_A, QC_MASSUNIT, 2.4}}, -1, {}, -1, 0, VRT_Lam},
        {IT_PLATELOAD, IT_PLATELOAD, VRTL_Name, "Plate load",
         {{VRTL_P, QC_FORCE, 800}, {VRTL_p00, QC_PRESSURE_LOAD, 5000}, {VRTL_e2_nxA, QC_FORCELAM, 12000}}},
        {IT_CPLATE, IT_CPLATE, VRCT_Name, "Panel",
         {{VRCT_a, QC_LENGTH, 0.6}, {VRCT_b, QC_LENGTH, 0.4}, {VRCT_r, QC_LENGTH, 1.2}}},
        {IT_CPLATEBCOND, IT_BCOND, VRBC_Name, "Panel boundary condition", {}, -1, {}, VRBC_Type, 1},
        {IT_FEIMPORT, IT_FEIMPORT, VRIM_Name, "FE import",
         {{VRIM_N_x_min, QC_FORCELAM, -5000}, {VRIM_N_x_max, QC_FORCELAM, 20000}}},
        {IT_CYLSHELL, IT_CYLSHELL, VRSH_Name, "Cylinder", {{VRSH_m, QC_MASS, 12.5}}, -1, {}, -1, 0, VRSH_Laminate},
        {IT_BCOND, IT_BCOND, VRBC_Name, "Cylinder boundary condition",
         {{VRBC_X0DX, QC_DISPLACEMENT, 0.001}, {VRBC_XLDZ, QC_DISPLACEMENT, -0.002}}, -1, {}, VRBC_Type, 0},
        {IT_LOADCYL, IT_LOADCYL, VRLC_Name, "Cylinder load",
         {{VRLC_Fx_0, QC_FORCE, 5000}, {VRLC_Mz_L, QC_MOMENT, 300}, {VRLC_Pressure, QC_PRESSURE_LOAD, 200000}}},
    };
    AppBoxHook = [](QMessageBox* box) {
        BoxTexts().push_back(box->text().toStdString());
        QTimer::singleShot(0, box, [box] { box->reject(); });
    };
    for (const ViewedKind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        Handle item = CreateStoreItem(kind.storeType);
        ASSERT_NE(item, nullptr);
        const std::string name = std::string("Viewed ") + kind.title;
        SetItemStringVar(kind.nameVar, item, name.c_str());
        if (kind.kindVar >= 0)
            SetItemIntVar(kind.kindVar, kind.kindValue, item);
        for (const StoredValue& stored : kind.values)
            SetItemDoubleVar(stored.value, stored.var, item);
        if (kind.laminateVar == VRSH_Laminate)
            SetItemStrTblVar(VRSH_Laminate, item, 0, "QI-8");
        else if (kind.laminateVar >= 0)
            SetItemStringVar(kind.laminateVar, item, "QI-8");
        if (kind.childType >= 0) {
            SetCurrentItem(item);
            Handle child = CreateStoreItem(kind.childType);
            ASSERT_NE(child, nullptr);
            for (const StoredValue& stored : kind.childValues)
                SetItemDoubleVar(stored.value, stored.var, child);
        }
        ActiveItemView = FindItemViewColumns(kind.listType);
        SetItemViewSelection({item}, kind.listType);
        BoxTexts().clear();
        const std::vector<QWidget*> pages = ResultWindowsOfCommand(2069, kind.title);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        ASSERT_FALSE(pages.empty());
        const std::string text = PageText(pages.back());
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        if (kind.laminateVar >= 0)
            EXPECT_NE(text.find("QI-8"), std::string::npos) << text;
        if (kind.laminateVar == VRSH_Laminate) // the segment's laminate, 1 mm thick
            EXPECT_NE(text.find(InUserUnits(QC_THICKNESS, 0.001) + " " + GetUnitLabel(QC_THICKNESS)), std::string::npos)
                << text;
        if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty())
            pages.back()->grab().save(folder + "/view " + kind.title + ".png");
        for (const std::vector<StoredValue>* values : {&kind.values, &kind.childValues})
            for (const StoredValue& stored : *values)
                EXPECT_NE(text.find(InUserUnits(stored.quantity, stored.value) + " " + GetUnitLabel(stored.quantity)),
                          std::string::npos)
                    << GetVarName(stored.var) << " " << InUserUnits(stored.quantity, stored.value) << "\n" << text;
        for (QWidget* page : pages)
            page->close();
        Settle();
    }
    AppBoxHook = nullptr;
}

// View of two selected objects of a kind shows one page with a row for each,
// holding its name and its stored numbers in the user's units.
TEST_F(QtMainWindowUseTest, ViewOfTwoObjectsShowsBothSideBySide)
{
    struct SeveralKind {
        int type;
        int nameVar;
        const char* title;
        StoredValue value;
    };
    const SeveralKind kinds[] = {
        {IT_PLY, VRP_Name, "Plies", {VRP_E_1, QC_MODULUS, 61e9}},
        {IT_FIBER, VRFI_Name, "Fibers", {VRFI_E_l, QC_MODULUS, 294e9}},
        {IT_MATRIX, VRMA_Name, "Matrices", {VRMA_E, QC_MODULUS, 4.1e9}},
        {IT_LOADING, VRD_Name, "Loads", {VRD_f2, QC_FORCELAM, 75000}},
    };
    AppBoxHook = [](QMessageBox* box) {
        BoxTexts().push_back(box->text().toStdString());
        QTimer::singleShot(0, box, [box] { box->reject(); });
    };
    for (const SeveralKind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        std::vector<Handle> selected;
        for (const char* name : {"First", "Second"}) {
            Handle item = CreateStoreItem(kind.type);
            SetItemStringVar(kind.nameVar, item, name);
            Handle holder = item;
            if (kind.type == IT_LOADING) {
                SetItemIntVar(VRD_Type, 1, item);
                SetCurrentItem(item);
                holder = CreateStoreItem(IT_LOADPART);
                SetItemIntVar(VRD_Part, 0, holder);
            }
            if (selected.size() == 1)
                SetItemDoubleVar(kind.value.value, kind.value.var, holder);
            selected.push_back(item);
        }
        ActiveItemView = FindItemViewColumns(kind.type);
        SetItemViewSelection(selected, kind.type);
        BoxTexts().clear();
        const std::vector<QWidget*> pages = ResultWindowsOfCommand(2069, kind.title);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        ASSERT_EQ(pages.size(), 1u);
        const std::string text = PageText(pages.front());
        if (const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR"); !folder.isEmpty())
            pages.front()->grab().save(folder + "/view " + kind.title + ".png");
        const size_t first = text.find("\nFirst"), second = text.find("\nSecond");
        ASSERT_NE(first, std::string::npos) << text;
        ASSERT_NE(second, std::string::npos) << text;
        const std::string value = InUserUnits(kind.value.quantity, kind.value.value);
        EXPECT_EQ(text.find(value, first), text.find(value, second)) << value << "\n" << text;
        EXPECT_NE(text.find(value, second), std::string::npos) << value << "\n" << text;
        EXPECT_NE(text.find(GetUnitLabel(kind.value.quantity)), std::string::npos) << text;
        pages.front()->close();
        Settle();
    }
    AppBoxHook = nullptr;
}

// The example case as a new user opens it, the window maximised under a
// window manager (scripts/walk-under-wm.sh) or at 1600 x 1000 offscreen, and
// every entry of every menu chosen in turn on real widgets: message boxes are
// read and closed, every dialog is drawn (into KORVAN_SCREENSHOT_DIR when set)
// and cancelled. Nothing names an internal dialog or variable name. Exit with
// a changed case asks first; then the laminate's page is viewed and printed to
// PDF.
TEST_F(QtMainWindowUseTest, TheExampleCaseOpensAndEveryMenuEntryAnswersInTheUsersWords)
{
    // A copy, so that Save writes nothing into the source tree.
    const std::string example = folder_.path() + "/quickstart.kdf";
    std::filesystem::copy_file(std::string(KORVAN_TEST_DATA_DIR) + "/../../examples/quickstart.kdf", example);
    fileAnswers_ = {example};
    {
        MessageRecorder quiet;
        ASSERT_EQ(OpenCaseCommand(), 1);
    }
    if (QGuiApplication::platformName() == "xcb") {
        // On a desktop with a window manager the window is maximised, as a
        // user would have it.
        Window()->showMaximized();
        for (int i = 0; i < 200 && !(Window()->isMaximized() && Window()->width() > 1000); ++i) {
            QTest::qWait(10);
            Settle();
        }
        ASSERT_TRUE(Window()->isMaximized());
        EXPECT_GT(Window()->width(), 1500);
    } else {
        ResizeTo(1600, 1000);
    }
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    // The Database tab: the opened case among the recent cases, expanded,
    // and its laminate chosen in the active-case tree.
    SetMainTab(MAIN_TAB_DATABASE);
    Settle();
    auto* database = Window()->findChild<QTreeWidget*>("databaseList");
    auto* active = Window()->findChild<QTreeWidget*>("activeCaseTree");
    ASSERT_NE(database, nullptr);
    ASSERT_NE(active, nullptr);
    QTreeWidgetItem* recent = database->findItems("Recent cases", Qt::MatchExactly).value(0);
    ASSERT_NE(recent, nullptr);
    recent->setExpanded(true);
    Settle();
    ASSERT_EQ(recent->childCount(), 1);
    QTreeWidgetItem* opened = recent->child(0);
    opened->setExpanded(true);
    Settle();
    ASSERT_EQ(opened->childCount(), 3);
    for (int i = 0; i < opened->childCount(); ++i)
        opened->child(i)->setExpanded(true);
    database->setCurrentItem(opened->child(0)->child(0));
    QTreeWidgetItem* laminateFolder = active->findItems("Laminate", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(laminateFolder, nullptr);
    active->setCurrentItem(laminateFolder->child(0));
    Settle();
    if (!folder.isEmpty())
        Window()->grab().save(folder + "/main-window-database-tab.png");

    SetMainTab(MAIN_TAB_ACTIVE_CASE);
    MainWindowProc(MainWindow, 2127, 0); // the laminates scenario
    Settle();
    EXPECT_EQ(Column(View(IT_LAMINATE), 1), (std::vector<std::string>{"QI-8"}));
    EXPECT_EQ(Column(View(IT_LOADING), 1), (std::vector<std::string>{"Biaxial"}));
    EXPECT_EQ(Column(View(IT_PLY), 1), (std::vector<std::string>{"CFRP-UD"}));
    ExpectScenarioArrangement();
    SetItemViewSelection({GetNthItem(0, IT_LAMINATE)}, IT_LAMINATE);
    ActiveItemView = FindItemViewColumns(IT_LAMINATE);
    MarkRelatedItems(View(IT_LAMINATE));
    Settle();
    if (!folder.isEmpty())
        Window()->grab().save(folder + "/main-window.png");

    // The menus' entries, then the commands of the toolbar and the list
    // context menu that no menu holds (print setup, sort).
    std::vector<int> commands;
    CollectCommands(MainMenuTable, commands);
    commands.insert(commands.end(), {2047, 2064, 1158, 1159, 1160, 1161, 1162});
    const int savedMode = RunMode;
    RunMode = RUN_WINDOWED;
    AppUseQtPlatform();
    BoxTexts().clear();
    AppBoxHook = [](QMessageBox* box) {
        BoxTexts().push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        QTimer::singleShot(0, box, [box] { box->reject(); });
    };
    std::set<std::string> drawn;
    HelpTopics[HELPID_CASE_COM].file = "userg.htm#cases";
    bool dialogHelpShown = false;
    AppHooks.dialogShown = [&](kvDialog* dialog) {
        Settle();
        if (dialog->templateName == "COMMENTDLG") {
            // F1 in a dialog asks for its help, as its Help button does.
            record_ = Recorded();
            QTest::keyClick(AnyWidget(dialog)->asQWidget(), Qt::Key_F1);
            dialogHelpShown = record_.Has("userg.htm#cases");
        }
        // A dialog the template tests drew keeps their picture: here it is
        // grabbed before it has its size.
        const QString picture = folder + "/" + QString::fromStdString(dialog->templateName) + ".png";
        if (!folder.isEmpty() && drawn.insert(dialog->templateName).second && !QFile::exists(picture))
            AnyWidget(dialog)->asQWidget()->grab().save(picture);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    for (int command : commands) {
        if (command == 2024 || command == 2043 || command == 2011 || command == 2012)
            continue; // Exit and New would end the walk; the batch runs are tested on their own
        SCOPED_TRACE(command);
        BoxTexts().clear();
        MainWindowProc(MainWindow, command, 0);
        Settle();
        if (kvDialog* tool = DesignToolDialogOpen())
            AppDispatchMessage(AnyWidget(tool), 149, EV_CLICKED); // modeless: closed before the next command
        if (command == 2060) { // the Search tab, closed as the dialogs are
            EXPECT_EQ(AppGetMainTab(), MAIN_TAB_SEARCH);
            CloseSearchTab();
            Settle();
        }
        for (const std::string& text : BoxTexts()) {
            EXPECT_EQ(text.rfind("Korvan: ", 0), 0u) << text;
            EXPECT_EQ(text.find("DLG"), std::string::npos) << text;
            EXPECT_EQ(text.find("DIALOG"), std::string::npos) << text;
        }
    }
    HelpTopics[HELPID_CASE_COM].file.clear();
    EXPECT_TRUE(dialogHelpShown);
    // Exit with a changed case asks first; the closed box is a Cancel.
    MarkItemChanged(IT_PLY);
    BoxTexts().clear();
    MainWindowProc(MainWindow, 2024, 0);
    Settle();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts().front().find("Save the changes"), std::string::npos) << BoxTexts().front();
    EXPECT_EQ(QuitRequested, 0);
    CloseAllResultWindows();
    AppBoxHook = nullptr;
    AppHooks.dialogShown = nullptr;
    AppUseHeadlessPlatform();
    RunMode = savedMode;

    // View of the laminate, and its page printed to PDF as the print dialog
    // chose: the PDF holds the page's text.
    SetItemViewSelection({GetNthItem(0, IT_LAMINATE)}, IT_LAMINATE);
    ActiveItemView = FindItemViewColumns(IT_LAMINATE);
    const std::vector<QWidget*> pages = ResultWindowsOfCommand(2069, "Laminate");
    ASSERT_EQ(pages.size(), 1u);
    kvWidget* page = PageView(pages.front());
    ASSERT_NE(page, nullptr);
    const std::string pdf = folder_.path() + "/laminate page.pdf";
    AppHooks.printDialog = [&](std::string& path, bool& colour) {
        path = pdf;
        colour = false;
        return true;
    };
    AppUseQtPlatform();
    RunMode = RUN_WINDOWED;
    AppDispatchMessage(page, 380, 0); // Print
    Settle();
    AppUseHeadlessPlatform();
    RunMode = savedMode;
    AppHooks.printDialog = nullptr;
    const std::string printed = PdfText(pdf);
    EXPECT_NE(printed.find("Laminate QI-8"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Thickness"), std::string::npos) << printed;
    pages.front()->close();
    Settle();
}

} // namespace
