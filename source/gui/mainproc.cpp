// The main window's procedure: its messages (close request, initialise, popup
// about to show, refresh) and the dispatch of every menu, pane and tool-button
// command to its action or to the subsystem that owns it; the refresh of the
// main window, the case information window and the modify dispatcher.
#include "gui/gui.h"
#include "gui/app_internal.h"
#include "gui/mainwindow_internal.h"

#include "analysis/analysis.h"
#include "batch/batch.h"
#include "beam/beam.h"
#include "casefile/casefile.h"
#include "cylinder/cylinder.h"
#include "editors/editors.h"
#include "failure/failure.h"
#include "feexchange/feexchange.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "panel/panel.h"
#include "results/results.h"
#include "special/special.h"
#include "startup/startup.h"

#include <string>

kvWidget* MainWindow = nullptr;
ObjectSelectionContext ObjectSelection;

namespace {

kvWidget* CaseInfoWindow = nullptr;
std::string BatchFolder_;
std::string BatchFile_;
std::string XmlFolder;

constexpr int ViewCaseType = 57; // the view type "view_case"
constexpr int FirstAnalysisCommand = 2159;

// Dialogs that commands run: command, template, procedure, user value; modal
// rows run with AppRunDialog, the others with MainRunDialog; refresh rows post
// a refresh afterwards.
struct CommandDialog {
    int command;
    const char* name;
    DialogProc proc;
    intptr_t value;
    bool modal;
    bool refresh;
};

const CommandDialog CommandDialogs[] = {
    {2010, "LAMADLG", OptionDlgCallback, 0, false, false},
    {2015, "ANSYSACPDLG", AnsysAcpImportDlgProc, 0, false, false},
    {2016, "COMPOSITEPRESSUREVESSELDLG", PressureVesselDlgProc, 0, false, false},
    {2031, "HOPTIONDLG", HelpOptionDlgProc, 0, false, false},
    {2032, "APPOPTIONDLG", AppOptionDlgProc, 0, false, false},
    {2038, "ONDRAVELIXDLG", OndravelixCsvImportDlgProc, 0, false, false},
    {2047, "PRINTDOSDLG", PrintSetupDlgProc, 0, true, false},
    {2048, "ROPTIONDLG", DisplayOptionDlgProc, 0, false, false},
    {2049, "FEXPORTUNITS", FeUnitsDlgProc, 0, true, false},
    {2050, "OPTIONDLG", OptionDlgProc, 0, true, false},
    {2052, "RESOURCEDLG", PreferencesDlgProc, 0, true, false},
    {2053, "CASEENVIRONMENTDLG", CaseEnvironmentDlgProc, 0, false, true},
    {2068, "UNITSDIALOG", UnitsDlgProc, 0, false, false},
    {2096, "USEREXTVARDLG", UserExtVarDlgProc, 0, false, false},
};

struct CommandTopic {
    int command;
    int topic;
};

const CommandTopic CommandTopics[] = {
    {2023, HELPID_DESIGNG}, {2028, HELPID_GETTING_STARTED}, {2029, HELPID_GLOSSARY}, {2030, HELPID_HELP},
    {2036, HELPID_MS_HELP}, {2065, HELPID_SYMBOLS},        {2067, HELPID_USERG},
};

// The FE exports: command, procedure, and whether only plies are exported.
struct FeExport {
    int command;
    DialogProc proc;
    bool pliesOnly;
};

const FeExport FeExports[] = {
    {2002, FeExportAnsysDlgProc, false},     {2003, FeExportAcpDlgProc, false},
    {2004, FeExportWorkbenchDlgProc, true},  {2005, FeExportRavelinxDlgProc, true},
    {2006, FeExportDraventisDlgProc, false}, {2007, FeExportRadthermDlgProc, false},
    {2008, FeExportAskaDlgProc, false},      {2009, FeExportAbaqusDlgProc, false},
    {2033, FeExportIdeasDlgProc, false},     {2039, FeExportNastranDlgProc, false},
    {2040, FeExportNisaDlgProc, false},      {2041, FeExportLaminateModelerDlgProc, false},
    {2042, FeExportLsDynaDlgProc, false},
};

// New objects of a fixed type.
const int NewObjectTypes[] = {
    IT_FIBER,     IT_MATRIX, IT_PLY,       IT_LAMINATE, IT_LOADING,   IT_PLATE,   IT_PLATELOAD,
    IT_CROSSEC,   IT_BEAM,   IT_FEIMPORT,  IT_JOINT,    IT_MJOINT,    IT_JOINTLOAD, IT_CYLSHELL,
    IT_BCOND,     IT_LOADCYL, IT_DELAM,    IT_CPLATE,   IT_CPLATEBCOND,
};
static_assert(sizeof NewObjectTypes / sizeof NewObjectTypes[0] == 2094 - 2076 + 1, "commands 2076 to 2094");

// The scenario of the scenario commands 2125 to 2136.
const int ScenarioOfCommand[] = {639, 202, 206, 1169, 212, 1361, 642, 1006, 1240, 1414, 641, 918};
static_assert(sizeof ScenarioOfCommand / sizeof ScenarioOfCommand[0] == 2136 - 2125 + 1, "commands 2125 to 2136");

void FillObjectSelection()
{
    ObjectSelection.view = ActiveItemView ? ActiveItemView->widget : nullptr;
    ObjectSelection.type = GetSelectedItemType();
}

void RunFeExport(kvWidget* window, const FeExport& exportRow)
{
    int type = GetSelectedItemType();
    if (type == IT_MS_LAMINATE)
        type = IT_LAMINATE;
    // The refusals say what the chosen export takes: "Select Ply first:
    // Export to Ravelinx exports plies only."
    const std::string words = MenuCommandScope::CurrentWords();
    const char* takes = exportRow.pliesOnly ? "plies only" : "plies and laminates";
    const std::string why = words.empty() ? std::string() : ": " + words + " exports " + takes + ".";
    if (exportRow.pliesOnly && type != IT_PLY) {
        AppMessage(window, "Select Ply first%s", why.c_str());
        return;
    }
    if (type != IT_PLY && type != IT_LAMINATE) {
        AppMessage(window, "Select Ply or Laminate first%s", why.c_str());
        return;
    }
    if (GetItemCount(type) == 0) {
        AppMessage(window, "No %s in the active case", type == IT_PLY ? "plies" : "laminates");
        return;
    }
    MainRunDialog(exportRow.proc, window, "FEXPORTNASTRANDLG", type);
}

// Runs the chosen batch file and, when it is over, says so with the numbers
// of errors and warnings and where its log lies.
void RunBatchAgain()
{
    const int completed = RunBatchFile(0);
    AppPostRefresh();
    const std::string log = BatchFolder + AppDirSeparator() + "batch_log.txt";
    AppMessage(MainWindow, "Batch file '%s' %s: %d errors, %d warnings.\nLog: %s", BatchFileName.c_str(),
               completed != 0 ? "ended" : "was interrupted", BatchLogErrorCount(), BatchLogWarningCount(),
               log.c_str());
}

void ChooseAndRunBatch()
{
    std::string folder = BatchFolder_;
    std::string name;
    if (!AppFileDialog("Open", FK_BATCH, folder, "Select batch", name))
        return;
    BatchFolder_ = folder;
    BatchFile_ = name;
    AppSetResource("WorkBatchPath", folder.c_str());
    BatchFolder = folder;
    BatchFileName = name;
    RunBatchAgain();
}

std::string& XmlFolderOrUserCaseDir()
{
    if (XmlFolder.empty())
        XmlFolder = AppSettings.UserCaseDir;
    return XmlFolder;
}

void ImportXml()
{
    std::string name;
    if (!AppFileDialog("Open", FK_XML, XmlFolderOrUserCaseDir(), "Select XML", name))
        return;
    CaseReadContext = CRC_XML_IMPORT;
    if (ImportXmlFile((XmlFolder + AppDirSeparator() + name).c_str(), 0x8100))
        MarkItemChanged(IT_CASE);
    AppPostRefresh();
}

void ExportXml(int command)
{
    std::string name = "Korvan export.xml";
    if (!AppFileDialog("Save", FK_XML, XmlFolderOrUserCaseDir(), "Save as", name))
        return;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
        name += ".xml";
    if (command == 2056) {
        Array* selection = GetSelectedItems();
        BuildSelectionExportFilter(selection);
        DeleteArray(&selection);
    } else {
        BuildFullExportFilter();
    }
    ExportItemToXmlFile(GetCurrentItem(IT_CASE), (XmlFolder + AppDirSeparator() + name).c_str());
}

void ShowCaseInfoCommand(kvWidget* window)
{
    if (MainMenuLockCount() != 0)
        return;
    if (CaseInfoWindow && IsPinUpResultWindow(CaseInfoWindow))
        AppPostMessage(CaseInfoWindow, MSG_REFRESH, 0);
    else
        CaseInfoWindow = ShowCaseInfo(window);
}

void ViewSelectedObjects(kvWidget* window)
{
    FillObjectSelection();
    Array* selection = GetSelectedItems();
    ShowObjectResults(window, ObjectSelection.type, selection);
    DeleteArray(&selection);
}

// A list of the Window menu: a shown (checked) list is hidden, any other is
// shown; either way the lists are arranged anew in the current arrangement.
void ToggleItemViewOfCommand(int command)
{
    const int type = WindowCommandItemType(command);
    if (const ItemViewEntry* row = FindItemViewColumns(type); row && row->widget)
        CloseItemViewWindow(row->widget);
    else
        OpenItemView(type);
    ApplyLayoutMode();
}

void OpenAnalysisOfRow(kvWidget* window, int row)
{
    // The selection is that of an object list, or on the Database tab that
    // of the active-case tree.
    const bool selectable =
        AppGetMainTab() == MAIN_TAB_DATABASE ? CaseListFocus == 2 : ActiveItemView != nullptr;
    if (!selectable)
        return;
    OpenAnalysisSpecDialog(GetAnalysisMenuType(GetSelectedItemType()), window, row);
}

void Initialise(kvWidget* window)
{
    ModelessParent = window;
    MainWindowInit(window);
    AppPostMessage(window, 2099, 0);
    XmlFolder.clear();
}

// Posted once the main window shows: the macros are read, the splash goes
// and the user's case folder becomes current.
void FinishStartUp()
{
    AppSetWaitCursor();
    ReloadMacroFiles(0, "MacroPath");
    CurrentAppPlatform->releaseOverrideCursor();
    CloseSplashScreen();
    AppChangeDir(AppSettings.UserCaseDir.c_str());
}

// The commands that act on the window, its lists and its layout; true when
// the command is one of them.
bool WindowCommand(kvWidget* window, int command)
{
    if (command >= 2100 && command <= 2121 && command != 2118) {
        ToggleItemViewOfCommand(command);
        return true;
    }
    if (command >= 2125 && command <= 2136) {
        if (kvDialog* pane = ScenarioPane())
            AppPostMessage(AnyWidget(pane), ScenarioOfCommand[command - 2125], 0);
        else
            SelectScenario(ScenarioOfCommand[command - 2125]);
        return true;
    }
    switch (command) {
    case 2122:
        TileItemViewsInRows();
        return true;
    case 2123:
        TileItemViewsInColumns();
        return true;
    case 2124:
        ArrangeScenarioLayout();
        return true;
    case 2064:
        if (ActiveItemView) {
            MainRunDialog(SortDlgProc, window, "SORTDLG", GetSelectedItemType());
            AppPostRefresh();
        }
        return true;
    default:
        return false;
    }
}

// The case commands; true when the command is one of them.
bool CaseCommand(kvWidget* window, int command)
{
    const bool isCaseCommand = command == 2021 || command == 2024 || command == 2043 || command == 2045 ||
                               command == 2057 || command == 2058 || (command >= 2147 && command <= 2156);
    if (!isCaseCommand)
        return false;
    if (!CaseCommandAllowed(window))
        return true;
    switch (command) {
    case 2021:
        DeleteCaseFileCommand(window);
        break;
    case 2024:
        // Exit asks about a changed case first; the close request then finds
        // nothing more to ask.
        if (AskSaveModifiedCase(window, 0) == 0) {
            SetWorkDirectory(nullptr, window);
            if (Handle currentCase = GetCurrentItem(IT_CASE))
                DeleteStoreItem(currentCase);
            CloseMainWindow();
        }
        break;
    case 2043:
        if (AskSaveModifiedCase(window, 0) == 0)
            NewCaseCommand();
        break;
    case 2045:
        if (AskSaveModifiedCase(window, 0) == 0)
            OpenCaseCommand();
        break;
    case 2057:
        SaveCaseCommand(window);
        break;
    case 2058:
        SaveCaseAsCommand();
        break;
    default:
        OpenRecentCase(command - 2147);
        break;
    }
    return true;
}

// The commands on objects; true when the command is one of them.
bool ObjectCommand(kvWidget* window, int command)
{
    if (command >= 2076 && command <= 2094) {
        NewObject(window, NewObjectTypes[command - 2076]);
        AppPostRefresh();
        return true;
    }
    switch (command) {
    case 2035:
    case 1159:
        if (ModifyItemOfType(window, 0, GetSelectedItemType()) == DLG_OK)
            MarkItemChanged(ItemViewStoreType(GetSelectedItemType()));
        AppPostRefresh();
        return true;
    case 2037:
    case 1160:
        FillObjectSelection();
        DuplicateSelectedObjects(window, 106);
        AppPostRefresh();
        return true;
    case 2069:
    case 1162:
        ViewSelectedObjects(window);
        return true;
    case 2075:
    case 1158:
        NewObject(window, GetSelectedItemType());
        AppPostRefresh();
        return true;
    case 2095:
    case 1161:
        FillObjectSelection();
        if (DeleteSelectedObjects(window)) {
            MarkItemChanged(IT_CASE);
            AppPostRefresh();
        }
        return true;
    case 2019:
        ImportFromLibraryCase(window);
        return true;
    case 2020: {
        const int type = GetSelectedItemType();
        if (type == 2 || type == 3 || type == 13 || type == 15 || type == 22 || type == 78)
            ExportToLibraryCase(window, type);
        else
            AppMessage(nullptr, "Export for this item type is not implemented");
        return true;
    }
    default:
        return false;
    }
}

void RunCommand(kvWidget* window, int command)
{
    for (const CommandDialog& row : CommandDialogs)
        if (row.command == command) {
            if (row.modal)
                AppRunDialog(window, row.name, row.proc, row.value);
            else
                MainRunDialog(row.proc, window, row.name, row.value);
            if (row.refresh)
                AppPostRefresh();
            return;
        }
    for (const CommandTopic& row : CommandTopics)
        if (row.command == command) {
            ShowHelpTopic(window, row.topic);
            return;
        }
    for (const FeExport& row : FeExports)
        if (row.command == command) {
            RunFeExport(window, row);
            return;
        }
    if (WindowCommand(window, command) || CaseCommand(window, command) || ObjectCommand(window, command))
        return;
    switch (command) {
    case 2001:
        ShowSplashScreen();
        break;
    case 2011:
        RunBatchAgain();
        break;
    case 2012:
        ChooseAndRunBatch();
        break;
    case 2013:
        ShowCaseInfoCommand(window);
        break;
    case 2014:
        if (MainRunDialog(CommentDlgProc, window, "COMMENTDLG", IT_CASE) == DLG_OK) {
            MarkItemChanged(IT_CASE);
            AppPostRefresh();
        }
        break;
    case 2025:
    case 2026:
        LamEvalDisplayOpen(window, command);
        break;
    case 2054:
        ImportXml();
        break;
    case 2055:
    case 2056:
        ExportXml(command);
        break;
    case 2060:
        ShowSearchTab();
        break;
    case 2099:
        FinishStartUp();
        break;
    case 2157:
        RecentCases.clear();
        break;
    case 2158:
        ShowScriptingHelp(HELPID_PYTHON_SCRIPTING);
        break;
    default:
        if (command >= FirstAnalysisCommand)
            OpenAnalysisOfRow(window, command - FirstAnalysisCommand);
        break;
    }
}

} // namespace

const std::string& RememberedBatchFile()
{
    return BatchFile_;
}

int MainWindowProc(kvWidget* window, int code, intptr_t value)
{
    switch (code) {
    case MSG_CLOSE:
        CloseAllResultWindows();
        CaseInfoWindow = nullptr;
        if (AskSaveModifiedCase(window, 0) != 0)
            return 1;
        QuitRequested = 1;
        return 0;
    case 3:
        Initialise(window);
        return 0;
    case MSG_MENU_ABOUT_TO_SHOW:
        MenuUpdateState(MainMenuTable, window, reinterpret_cast<kvWidget*>(value));
        return 0;
    case MSG_REFRESH:
        RefreshMainWindow();
        CaseBrowserRefreshActiveCase();
        if (CaseInfoWindow && IsPinUpResultWindow(CaseInfoWindow))
            AppPostMessage(CaseInfoWindow, MSG_REFRESH, 0);
        return 0;
    case 5: // paint
        return 0;
    default:
        break;
    }
    MenuCommandScope scope(code);
    if (code >= 1158 && code <= 1162)
        ObjectCommand(window, code);
    else if (code > 2000)
        RunCommand(window, code);
    return 0;
}

void RefreshMainWindow()
{
    UpdateMainWindowTitle();
    if (AppGetMainTab() == MAIN_TAB_ACTIVE_CASE) {
        for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
            if (row->widget) {
                AppPostMessage(row->widget, MSG_REFRESH, 0);
                PruneItemViewSelection(row->type);
            }
        if (ActiveItemView && ActiveItemView->widget)
            MarkRelatedItems(ActiveItemView->widget);
    } else {
        for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
            if (row->selection)
                ClearArray(row->selection);
    }
    ShowBrowserItemInfo(GetSelectedItemType());
}

kvWidget* ShowCaseInfo(kvWidget* parent)
{
    auto* window = static_cast<kvWidget*>(ShowViewMacro(parent, ViewCaseType, 0));
    RegisterPinUpResultWindow(window);
    return window;
}
