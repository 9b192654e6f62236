// The GUI platform's services to the core beyond the App layer: the application
// object and its event loop, the start-up screens and the main window, the help
// topics and the option defaults. The App functions and the settings are
// declared in gui/app.h.
#pragma once

#include <cstdint>

#include "gui/app.h"
#include "store/store.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The application object and the main window (application.cpp, mainwindow.cpp)
// ---------------------------------------------------------------------------

// Creates the one application object of the process from the program's
// arguments: one with widgets when `withWindows` is non-zero (and the Qt side of
// the App layer answers from then on), else one without, which needs no
// display. Does nothing when one exists.
void AppCreateApplication(int& argc, char** argv, int withWindows);

// Deletes the application object (and the main window and splash screen).
void AppDeleteApplication();

// Runs the Qt event loop until the application quits and returns its exit
// value; 0 at once without an application object.
int AppRunEventLoop();

// Makes the family and point size the application's font (windowed runs; does
// nothing without widgets).
void AppApplyApplicationFont(const std::string& family, int pointSize);

// Shows the splash picture "splashKorvan2020.png" of the Data folder with the
// version text drawn on it, on top of all windows, until CloseSplashScreen (a
// second call replaces it). Does nothing without widgets.
void ShowSplashScreen();

// Builds the main window and shows it: the menu bar of MainMenuTable, the
// tabs "Database" and "Active Case" (toolbar pane, scenario pane and object
// lists) and the "Object info" pane; MainWindowProc answers it and closing it
// ends the event loop. Does nothing without widgets.
void CreateMainWindow();

// Closes and deletes the splash screen when one is shown.
void CloseSplashScreen();

// Makes the Active Case tab current, sends the scenario id to the scenario
// pane (which opens that scenario's object lists), then makes the Database
// tab current. Start-up calls it with the case's VRC_Scenario (206 for 0).
void ShowInitialScenario(int scenario);

// ---------------------------------------------------------------------------
// Help topics (helptopics.cpp)
// ---------------------------------------------------------------------------

// One help topic: its name ("HELPID_UNITS"), and the page file and rest of its
// line that helpid.txt gives (empty until it names the topic).
struct HelpTopic {
    const char* name; // null ends the table
    std::string file;
    std::string rest;
};

// The help topics, indexed by topic number (0 to 228), ended by a row whose
// name is null.
constexpr int HELP_TOPIC_COUNT = 229;
extern HelpTopic HelpTopics[HELP_TOPIC_COUNT + 1];

// Topic numbers named by the code.
constexpr int HELPID_GETTING_STARTED = 1;
constexpr int HELPID_USERG = 2;
constexpr int HELPID_DESIGNG = 3;
constexpr int HELPID_SYMBOLS = 4;
constexpr int HELPID_GLOSSARY = 5;
constexpr int HELPID_HELP = 6;
constexpr int HELPID_CASE_COM = 22;
constexpr int HELPID_CREATE_DIR = 23;
constexpr int HELPID_PRINTSETUPDOS = 60;
constexpr int HELPID_SORT = 153;
constexpr int HELPID_RESULTOPTIONS = 64;
constexpr int HELPID_HELPOPTIONS = 65;
constexpr int HELPID_UNITS = 66;
constexpr int HELPID_OPTIONS = 67;
constexpr int HELPID_APPOPTIONS = 68;
constexpr int HELPID_SPEC_COM = 154;
constexpr int HELPID_SELECTMACRODATA = 181;
constexpr int HELPID_FEXPORTFILENAME = 182;
constexpr int HELPID_MS_HELP = 192;
constexpr int HELPID_PREFERENCES = 200;
constexpr int HELPID_PYTHON_SCRIPTING = 225;

// Shows the help page of topic `topic` (0 to HELP_TOPIC_COUNT-1): below "dsg/"
// (VRG_DesignHelp set) or "usg/" unless its file begins with one of them, in
// HelpDir, with the ExternalBrowser program (given the page's file address)
// when the setting names one, else with the desktop's browser. The scripting
// topic goes to ShowScriptingHelp. A topic without a file: "No help file for topic
// %s" with the topic's name, on `parent` (an App handle or null).
void ShowHelpTopic(void* parent, int topic);
// Shows or hides a control or window (null: nothing).
void SetWidgetVisible(kvWidget* widget, int visible);
// Shows the help page `file` as ShowHelpTopic shows a topic's file.
void ShowHelpFile(const std::string& file);

// Reads helpid.txt of the help folder (HelpDir, else the folder "online"
// beside the program) into HelpTopics: each line holds a topic name, blanks or
// tabs, the page file and optionally further text; lines with unknown names are
// ignored, the last line of a name wins. Returns 0 after reading; 1 when the
// file cannot be opened, after "%s:  %s" (path and system error text) or,
// without HelpDir, "No on line help files found.\nPlease check 'helpdir' in
// file 'korvan.ini'.".
int ReadHelpIdFile();

// Shows the help page at `name`, a path below HelpDir, as ShowHelpTopic does.
void ShowHelpFile(const char* name);

// Shows the page of the topic from the program's own documentation folder
// (doc/html beside the program) with the browser; a topic without a file
// gives the folder's address.
void ShowScriptingHelp(int topic);

// ---------------------------------------------------------------------------
// Option defaults (optiondefaults.cpp)
// ---------------------------------------------------------------------------

// The IT_GENERAL item kept by the option-defaults code, or null; a new case
// gets a deep copy of it as its options item. Replaced by a copy of the current
// options item whenever an option file of format 400 or more has been read.
extern Handle OptionsDefaultsItem;

// A copy of the current options item taken at start-up right after the system
// defaults were read; old option files take their values from it. Null before.
extern Handle SystemOptionsSnapshot;

// Writes the built-in defaults into the current options item (nothing without
// one); the FE scale factors VRG_fescale_length, _force and _Tscale (1.0) and
// VRG_fescale_Toffset (0.0) only while they are undefined. Then the
// failure-criterion registry is created when missing and the criteria of the
// ply classes are reset (ResetFailureCriterionSelection).
void ResetAnalysisOptions();

// Reads the option file named last by ReadSystemDefaultOptions or
// ReadUserDefaultOptions. With `flag` 0 returns 1 when it opens, else 0. With
// `flag` 1 reads its "[options]" section, which must be its first section,
// into the current options item with the case-file parser (ParseCaseSections,
// quiet, keeping the option defaults: when the item's VRG_FileFormat is then
// 400 or more, the unit settings apply and OptionsDefaultsItem becomes a copy of
// it), reformats the failure-criterion texts and returns 1; a missing file
// gives "Options file '%s' not found" and 0, a file whose first section is
// another one "%s:%d: an options file begins with the section %s; nothing was
// read" and 0.
int ReadOptionsFile(int flag);

// Resets the options and reads system_defaults.opt (`unitSystem` 0) or
// system_defaults_br.opt (any other) beside the program on top; when it was
// read, its unit tables are applied (ApplyUnitSettings). Returns
// ReadOptionsFile's result.
int ReadSystemDefaultOptions(int unitSystem);

// The user defaults, user_defaults.opt in UserCaseDir. With `flag` 0: 1 when
// the file exists, else 0 (also without UserCaseDir). With `flag` 1: resets the
// options, reads the file on top and applies the unit tables; a file of a
// format below 400 gives
// "Ignoring old user option defaults. Using 4.0 system defaults instead", the
// keyed options of SystemOptionsSnapshot, and 0; otherwise ReadOptionsFile's
// result.
int ReadUserDefaultOptions(int flag);

// Copies, for every options variable with a case-file keyword, the double, int,
// int table and string values of SystemOptionsSnapshot into `destination`.
// Nothing without a snapshot or destination.
void ReadOptionsSection(Handle destination);

// Writes the current options item to user_defaults.opt in UserCaseDir: the
// comment line "# Default values for Korvan Options (user defaults)" and its
// "[options]" section (WriteOptionsItem) with VRG_FileFormat set to 450,
// through a temporary file renamed over the old one; then OptionsDefaultsItem
// becomes a copy of the options. Returns 1, or 0 without message (old file
// unchanged, *error, when not null, set to the reason) when there is no
// UserCaseDir or options item or the file cannot be written.
int WriteUserDefaultOptions(std::string* error = nullptr);

// The path of the user defaults: UserCaseDir, '/', "user_defaults.opt".
std::string UserDefaultOptionsPath();

// OptionsDefaultsItem := a copy of the current options item, so that new cases
// get the options as they are now; nothing without an options item.
void KeepNewCaseOptions();

// SystemOptionsSnapshot := a copy of the current options item (start-up).
void KeepSystemOptionsSnapshot();

// Frees SystemOptionsSnapshot and OptionsDefaultsItem (end of the program,
// before the store is freed).
void FreeOptionDefaults();

// ---------------------------------------------------------------------------
// Default order of the object lists (itemsort.cpp)
// ---------------------------------------------------------------------------

// The sort setting of one object type: the variable its items are ordered by
// and the direction. The sort dialog changes a row; the rows live for the run.
struct ItemSortSettingRow {
    int itemType;  // -1 ends the table
    int var;       // a variable owned by the type
    int ascending; // 1 ascending, 0 descending
};

constexpr int ITEM_SORT_SETTING_COUNT = 13;

// The settings of the sortable object types (plies, laminates, loadings,
// matrices, fibres, FE imports, joints, mechanical joints, joint loads,
// plates, plate loads, beams, cross sections), all ascending by name at start,
// ended by a row of type -1.
extern ItemSortSettingRow ItemSortSetting[ITEM_SORT_SETTING_COUNT + 1];

// The sort setting of the type, or null for a type that has none.
ItemSortSettingRow* FindItemSortSetting(int type);

// Reorders the items of the type under the current parent item by the type's
// sort setting (SortItemsByVar); nothing for a type without a setting.
void SortItemsByDefault(int type);

// ---------------------------------------------------------------------------
// Scenarios and the title of the main window (scenario.cpp, maintitle.cpp)
// ---------------------------------------------------------------------------

// The scenario (the control id of a scenario button, stored in a case as
// VRC_Scenario) of an item type: IT_FIBER 639, IT_MATRIX 199, IT_JOINT 642,
// IT_JOINTLOAD 776, IT_MJOINT 1006, IT_PLY 202, IT_BEAM 893, IT_PLATE 212,
// IT_PLATELOAD 971, IT_CPLATE 1361, IT_CPLATEBCOND 1390, IT_LOADING 214,
// IT_RESULT 216, IT_CROSSEC 641, IT_FEIMPORT 918, IT_MS_LAMINATE 1169,
// IT_CYLSHELL 1240; any other type 206.
int ItemTypeScenario(int type);

// The item type of the scenario (a scenario button's id): 199 and 204
// IT_MATRIX, 200 and 639 IT_FIBER, 202 IT_PLY, 206 IT_LAMINATE, 212 IT_PLATE,
// 214 IT_LOADING, 216 IT_RESULT, 641 IT_CROSSEC, 642 IT_JOINT, 776
// IT_JOINTLOAD, 893 IT_BEAM, 918 IT_FEIMPORT, 971 IT_PLATELOAD, 1006
// IT_MJOINT, 1169 IT_MS_LAMINATE, 1240 IT_CYLSHELL, 1361 IT_CPLATE, 1390
// IT_CPLATEBCOND, 1414 IT_OC_UNIT, 1534 IT_DELAM; -1 for any other id.
int ScenarioItemType(int scenario);

// The item type of the scenario the main window shows: 0 before any scenario
// was chosen, -1 after a scenario id without item type.
extern int CurrentScenarioType;

// Sets the main window's title to "Morvel Korvan <short version> - text" (the
// untitled text for null); nothing without a main window.
void SetMainWindowTitle(const char* text);

// The title text of the current case: the untitled text for a case without
// name, "name (modified)" for a changed case, else "name (time)" with the
// case's VRC_Time as asctime text; "(NULL)" stands for a missing case's name
// and time. SetMainWindowTitle with it.
void UpdateMainWindowTitle();

// ---------------------------------------------------------------------------
// Interlaminar shear strength files (ilssfile.cpp)
// ---------------------------------------------------------------------------

// Reads the interlaminar shear strengths of the file at `path` into VRPI_ILSS
// of the ply interfaces of the laminates of the current case. Each line that
// is not blank holds one number, which goes to every interface of every
// laminate, or comma-separated fields: the strength and the names of the two
// plies whose interfaces (in either order, every occurrence, in every
// laminate) get it. A line whose strength field is no finite number, or that
// is longer than 4096 bytes, is ignored and described in *problems (when
// given) as "file:line: text". Values are given in the FE units: the stored
// value is L * L * value / F with L VRG_fescale_length and F VRG_fescale_force
// of the current options item (0 or undefined counts as 1). Each laminate met
// is made current in turn, so the last laminate of the case stays current.
// Returns 1 after the whole file, 0 (nothing changed) when it cannot be opened
// or is no regular file (a folder, a device).
int ReadIlssFile(const char* path, std::vector<std::string>* problems = nullptr);

// ---------------------------------------------------------------------------
// Shared small dialogs and captions (shareddialogs.cpp)
// ---------------------------------------------------------------------------

// Runs the NOTE dialog modally over the parent (a kvWidget, or null) with the
// lines (a text Array; null lists nothing) and returns its closed code: 111
// for OK. Where no person can read it (batch runs, runs without widgets) the
// lines also go to the batch log after one warning line, and the run closes
// the dialog at once (2).
int ShowNoteList(void* parent, const Array* lines);

// Runs the MULTINOTE dialog the same way and returns its closed code: 111 for
// OK, 112 for Cancel; 2 where no person can read it (the lines then go to the
// batch log), so nothing that waits for the OK goes ahead.
int ShowMultiNoteList(void* parent, const Array* lines);

// Registers the templates of the shared dialogs (NOTE, MULTINOTE, COMMENTDLG,
// PRINTDOSDLG, UNITSDIALOG, the options dialogs) and of the main window's dialogs (SORTDLG, the panes).
void RegisterSharedDialogTemplates();
void RegisterMainWindowTemplates();

// The procedures of NOTE and MULTINOTE, run modally with a text Array of note
// lines as user value. Message 4 lists the lines in list 106 (a non-text
// Array lists "(NULL)" lines) and, where no person can read them, writes them
// to the batch log after one warning; message 220 appends its text to the
// list. NOTE first takes down the wait cursor and ends on 2, 111 and 149;
// MULTINOTE ends on 2, 111, 112 and 149.
int NoteDlgProc(kvDialog* dialog, int code, intptr_t value);
int MultiNoteDlgProc(kvDialog* dialog, int code, intptr_t value);

// The display caption of an item type, plural when the flag is non-zero:
// the text-table caption of the type (beams share the beam-load captions);

// "Ply first failure" and "Ply final failure" for the two stress-result
// types; the text of TXI_CODE_AP_A0 for any other type. The text belongs to
// the text table.
const char* GetItemTypeCaption(int type, int plural);

// The caption of a dimension of the behaviour and load-response studies for
// the item type, variable and parameter codes: 1 the laminate caption of the
// text table, 2 the load caption, 5 the ply caption; 3 the theta (or p) range
// of GetBehaviorParamRange as "%g", then " to %g" when the end is given and
// " step %g" when the step is given too ("" without a range); 4 "Failure
// Criterion"; any other kind " ". Kinds 3 and 4 and the others answer a
// buffer that the next call overwrites.
const char* GetParameterKindText(int kind, int type, int variable, int parameter);

// Takes double variable numbers ended by -1 and answers 1 at the first whose
// value on the current item of its owner type is defined, or whose owner type
// has no current item; 0 when every one holds DBL_MAX (also for an empty list).
int AnyVarDefined(const int* vars);

// Clears the values of the current ply that belong to a ply form of the ply
// dialog (its radio id): for "Reinforced ply, unidirectional" (1309) and
// "Reinforced ply, other" (315) VRP_V_f, VRP_f_1 and VRP_f_2 become undefined
// and VRP_Reinforcement 0; for "Core ply, honeycomb" (317) VRP_D_cell and
// VRP_t_cell become undefined, VRP_CoreCellForm 0 and VRP_CorePly empty.
// Other forms, or no current ply, change nothing.
void ClearPlyFormValues(int plyForm);

// The object comment editor COMMENTDLG, run with the item type of the object
// (the current item of the type) as user value. One comment window at a time:
// a second one says "Close %s comment window first" and ends with 112. OK
// stores the text (an empty text clears the comment) and ends with 111.
int CommentDlgProc(kvDialog* dialog, int code, intptr_t value);

// Where the result windows print: to a text file (ResultOutputToFile 1) or the
// printer (0); the file name (initially "result.txt") and whether the text is
// appended. PRINTDOSDLG sets them (PrintSetupDlgProc); an empty file name is
// refused with the text of TXI_GEN_VALUE_NEEDED.
extern int ResultOutputToFile;
extern std::string ResultOutputFileName;
extern int ResultOutputAppend;
int PrintSetupDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// The main window's selection (mainselection.cpp)
// ---------------------------------------------------------------------------

// The main tabs.
enum MainTab : int { MAIN_TAB_NONE = 0, MAIN_TAB_ACTIVE_CASE = 1, MAIN_TAB_DATABASE = 2, MAIN_TAB_SEARCH = 3,
                     MAIN_TAB_VIEWER = 4 };

// Which list of the Database tab had the keyboard focus last: 1 the case
// list, 2 the active case's object tree; 0 before either had it.
extern int CaseListFocus;

// The current main tab (MainTab).
// MAIN_TAB_NONE also without a main window.
int AppGetMainTab();

// The selection (a handle Array owned by the list) of the Active Case tab's
// object list of the item type; null when the type has no list or the list
// has no selection yet.
Array* FindItemViewSelection(int type);

// The item type of the user's selection: in the Active Case tab the type of
// the object list that had the focus last (0 before one had it); in the
// Database tab the active-case tree's type when it had the focus last, else
// 0; in the 3D Viewer tab that of the current FE import (IT_CYL_SPEC,
// IT_PANEL_SPEC or IT_FEIMPORT); else 0.
int GetSelectedItemType();

// A new handle Array (the caller deletes it) of the user's selection: a copy
// of the active object list's selection in the Active Case tab; the case
// browser's selection in the Database tab; null in other tabs or when no list
// was active.
Array* GetSelectedItems();

// The item type whose analysis menu serves the type: IT_MATRIX IT_FIBER,
// IT_JOINTLOAD IT_JOINT, IT_BEAM IT_CROSSEC, IT_PLATELOAD IT_CPLATE;
// IT_LOADING the current scenario's type in the Active Case tab, the current
// laminate's kind in the Database tab, else itself; any other type itself.
int GetAnalysisMenuType(int type);

// Refills the Analyze menu from the analysis menu table of the selection's
// menu type: one action per row (command 2159 + its row in the table), a
// separator for TXI_MENU_SEPARATOR; each enabled only with a selection, no
// menu lock, and for theta and P laminates only the first, for metal
// sandwiches the first three. Without a selection array nothing changes.
void FillAnalyzeMenu(kvWidget* menu);

// The case browser's selection: the item type of the active-case tree's
// current entry (0 without one); new handle Arrays (the caller deletes them)
// of the object of the tree's or the database list's current entry (empty
// when it is no object); the object of the tree's current entry when it has
// the item type (76 and 77 count as 15), else null.
int CaseBrowserGetSelectedType();
Array* CaseBrowserGetActiveCaseSelection();
Array* CaseBrowserGetDatabaseSelection();
Array* CaseBrowserGetSelectionOfType(int type);

// Rebuilds the case browser's active-case tree from the current case (nothing
// without the browser); run on every refresh of the main window.
void CaseBrowserRefreshActiveCase();

// Makes the main window's Search tab current, adding it first when there is
// none (nothing without the main window).
void ShowSearchTab();
// Removes the Search tab; its view, with the search criteria, is deleted once
// control returned to the event loop. While a search runs it is cancelled and
// the tab goes after it.
void CloseSearchTab();

// The filters that limit an XML export to the selection (and the objects it
// uses) or admit every object type: each builds a filter configuration, makes
// it the case's first one in place of the one the previous call built, and
// applies it (the selection one admits the selected objects by name).
void BuildSelectionExportFilter(Array* selection);
void BuildFullExportFilter();

// ---------------------------------------------------------------------------
// The main menu (mainmenu.cpp)
// ---------------------------------------------------------------------------

// The main menu: File, Edit, Import, Export, Analyze, Tools (only with
// DesignSystem), Options, Window and Help.
extern MenuEntry MainMenuTable[];

// Resolves the texts of the main menu (start-up, after the text table).
void ResolveMainMenuTexts();

// Enable predicates of the main menu. MainMenuUnlocked: 1 while the menu lock
// is 0. ObjectCommandEnabled (object commands and FE export): 0 while locked
// or while the Database tab's case list had the focus last, else 1.
int MainMenuUnlocked(void* context, int userValue);
int ObjectCommandEnabled(void* context, int userValue);

// The item type of an object-list command of the Window menu (2100 to 2121);

// -1 for any other number.
int WindowCommandItemType(int command);

// Runs a dialog of the main window modally (AppRunDialog) with the object
// lists disabled for the outermost run; returns its closed code.
int MainRunDialog(DialogProc proc, AnyWidget parent, const char* name, intptr_t value);

// ---------------------------------------------------------------------------
// The main window procedure and the case commands (mainproc.cpp,
// casecommands.cpp)
// ---------------------------------------------------------------------------

// The main window's procedure: messages 2 (close request: 1 refuses), 3
// (initialise), 17 (a popup about to show) and 115 (refresh), and every
// command of menus, panes and tool buttons (2001 to 2158, 1158 to 1162, and
// 2159 plus an analysis menu row). Returns 0 except for a refused close.
int MainWindowProc(kvWidget* window, int code, intptr_t value);

// The main window (null before it is built; then dialogs have no parent).
extern kvWidget* MainWindow;

// Closes the main window as its close button does (message 2 first); without
// widgets the close request goes to MainWindowProc and a granted one sets
// QuitRequested.
void CloseMainWindow();

// What the duplicate, delete and view commands act on: the object list that
// was active and the selected item type, filled before those commands run.
struct ObjectSelectionContext {
    kvWidget* view = nullptr;
    int type = 0;
};
extern ObjectSelectionContext ObjectSelection;

// Writes the text into the first line of the information pane (nothing
// before the main window is built).
void SetInfoPaneText(const char* text);

// The work of message 115: the title, the object lists and their marks.
void RefreshMainWindow();

// Opens the case information window (the view_case report macro) and returns
// it; null without such a macro.
kvWidget* ShowCaseInfo(kvWidget* parent);

// Opens the editor of the current item of the type; returns its closed code,
// `fallback` when the type cannot be modified, 0 without a current item.
int ModifyItemOfType(kvWidget* parent, int fallback, int type);

// The editor of an object type (modifyobject.cpp): its dialog template
// and procedure, the value Modify opens it with and the value New opens it
// with (0: the same value).
struct ObjectEditor {
    int type;
    const char* name;
    int (*proc)(kvDialog* dialog, int code, intptr_t value);
    intptr_t value;
    intptr_t newValue = 0;
};

// The editor row of an item type or list type (76 and 77 answer for
// IT_LAMINATE; 21, 78 and 99 have rows of their own); null for a type without
// editor. New and Modify both use the row: a test may put its own procedure
// in it and must put the old one back.
ObjectEditor* FindObjectEditor(int type);

// Offers to save a changed case (question kind 0: Yes, No, Cancel) when the
// case holds objects: 2 when the user cancelled or chose Yes and the save did
// not succeed, else 0.
int AskSaveModifiedCase(kvWidget* parent, int kind);

// The case state part of the main window's initialisation: the user case
// folder becomes current, the title is set.
void MainWindowInit(kvWidget* window);

// The case commands. A case command refuses with TXI_FMT_MUSTCLOSE while an
// analysis specification dialog is open (CaseCommandAllowed). Open, save and
// save as return 1 when a case was read or written, else 0.
int CaseCommandAllowed(kvWidget* parent);
void NewCaseCommand();
int OpenCaseCommand();
// Opens the case file in the folder as the current case (the recent list and
// the title follow); "Opening case file failed" and the case as it was when
// it cannot be read. Returns 1 when read.
int OpenCaseFileCommand(const std::string& folder, const std::string& name);
int SaveCaseCommand(kvWidget* parent);
int SaveCaseAsCommand();
void DeleteCaseFileCommand(kvWidget* parent);

// The number of objects of the current case, every object type of the
// active-case tree counted.
int CountCaseObjects();

// Empties the selection lists of the analysis dialogs.
void ClearAnalysisSelections();

// The last title given to the main window (also without a window).
const std::string& MainWindowTitle();

// ---------------------------------------------------------------------------
// Scenarios and object lists (mainpanes.cpp, objectlists.cpp)
// ---------------------------------------------------------------------------

// Switches the main window to the scenario: closes every object list, stores
// the id in VRC_Scenario, opens the scenario's lists, applies the layout and
// labels the toolbar's analysis buttons. Nothing for id 0.
void SelectScenario(int scenario);

// Opens the theta and P laminate lists when the case holds such laminates and
// applies the layout again.
void MainUpdateLayout();

// The layouts of the object lists: 0 the scenario's arrangement, 1 rows, 2
// columns; each sets the layout mode.
void ArrangeScenarioLayout();
void TileItemViewsInRows();
void TileItemViewsInColumns();

// Applies the current layout mode again.
void ApplyLayoutMode();
extern int LayoutMode;

// A column of an object list: header, variable shown, the toggle of header
// clicks (0 at first: the first click sorts descending).
struct ItemViewColumn {
    const char* header; // null ends the columns
    int var;
    int toggle;
};

// One object list of the item-view table.
struct ItemViewEntry {
    int type;                       // -1 ends the table
    ItemViewColumn* columns;
    Array* selection;               // handles of the selected objects
    kvWidget* widget;               // the list view; null while none exists
    bool (*filter)(Handle item);    // null: every item of the store type
};

// The item-view table.
extern ItemViewEntry ItemViewTable[];

// The row of the list type, or null.
ItemViewEntry* FindItemViewColumns(int type);

// The store type whose items a list shows: IT_BCOND for the lists 21 and 99,
// IT_LAMINATE for 76 to 78, else the type itself.
int ItemViewStoreType(int type);

// The object list view of the type, created when missing (null without
// widgets or for a type without list).
kvWidget* OpenItemView(int type);

// The list that had the keyboard focus last (null at start).
extern ItemViewEntry* ActiveItemView;

// The procedure of every object list view: 4 set-up, 7 destroyed, 20 focus,
// 106 with 3 (selection changed) or 4 (double click), 115 refresh, 395 header
// click (value: the column). Ignores everything while the menu is locked.
int ItemViewProc(kvWidget* view, int code, intptr_t value);

// Fills the list from the store; UpdateItemView rewrites its rows in place.
void FillItemView(kvWidget* view);
void UpdateItemView(kvWidget* view);

// Makes the handles the list's selection; a single object becomes current.
void SetItemViewSelection(const std::vector<Handle>& handles, int type);

// Drops deleted objects from the list's selection; an empty selection takes
// the current item of the type (when the list accepts it) or the first item
// the list accepts, made current.
void PruneItemViewSelection(int type);

// The relation marks: " " for every object, "*" for the selection of the
// list, ">" for the objects related to it.
void ClearDependencyMarks();
void MarkRelatedItems(kvWidget* view);

// The procedure of SORTDLG (value: the item type).
int SortDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// The options dialogs (optiondialogs.cpp)
// ---------------------------------------------------------------------------
// Each works on the current options item and ends by setting its end code.

// OPTIONDLG, the option defaults (command 2050 and the "Defaults..." buttons).
// "Load" 310 (enabled only while user_defaults.opt exists) reads the user
// defaults, "Load" 434 the system defaults of the unit system chosen with the
// radio buttons 107 (SI) and 108 (British/U.S.); "Save" 530 writes the user
// defaults, and when they cannot be written says so with the path and the
// reason and stays open. Check box 206 sets VRG_SaveCaseOpt at once. Each
// ends with its control id (Close 111, close 2); a changed VRG_SaveCaseOpt
// then marks the case changed and posts a refresh.
int OptionDlgProc(kvDialog* dialog, int code, intptr_t value);

// ROPTIONDLG, the display options of result windows (command 2048; value 394
// from the report macro selection disables "Defaults..." 530). The chart
// sizes are whole numbers of at least 10 (bar width at least 1): OK refuses
// a field naming it and stays open; otherwise it stores every field, marks
// the case when the options are saved with it, and new cases take the
// options. The failure-margin combos 160 and 528 store at once; Cancel and
// close put both back. "Defaults..." stores the fields, runs OPTIONDLG and,
// when that ends non-zero, disables Cancel and shows the new values.
int DisplayOptionDlgProc(kvDialog* dialog, int code, intptr_t value);

// HOPTIONDLG (command 2031): radio buttons 190 and 193 choose the default
// help category; OK stores it in VRG_DesignHelp (marking the case when the
// options are saved with it); Cancel and close store nothing.
int HelpOptionDlgProc(kvDialog* dialog, int code, intptr_t value);

// APPOPTIONDLG (command 2032): check box 206 sets VRG_SaveCaseOpt at once;
// field 525 holds the autosave interval, a whole number of minutes of 1 or
// more, stored when the field is left with such a number. OK refuses any other
// text naming the field and quoting it (the old interval stays); Cancel and
// close put both values back.
int AppOptionDlgProc(kvDialog* dialog, int code, intptr_t value);

// RESOURCEDLG, the preferences (command 2052): the case folders and path
// resources read-only, and the application, result and fixed result fonts,
// each changed on a working copy with the font dialog ("Change..." 1206,
// 1207, 1208). OK writes the three fonts (SetFontSetting); Cancel and close
// store nothing.
int PreferencesDlgProc(kvDialog* dialog, int code, intptr_t value);

// Registers the five options dialogs (RegisterSharedDialogTemplates calls it).
void RegisterOptionDialogTemplates();

// ---------------------------------------------------------------------------
// The units dialog (unitsdialog.cpp)
// ---------------------------------------------------------------------------

// The procedure of UNITSDIALOG, which every units button and command 2068 open
// modally (value 394 disables its "Defaults..." button). Message 4 lists the
// unit categories by name in the dialog's order, starts every pending unit
// from the selected one and shows the category that was current when the
// dialog was last left (the first at program start). Picking a unit changes
// the category's pending unit only; picking a notation or a number of digits
// changes the category's format at once, to stay for the run. OK commits the
// units (CommitUnitSettings) and, when the options are saved with the case
// (VRG_SaveCaseOpt), marks the case changed and posts a refresh; it ends with
// 111. Cancel and close end with their code, pending units dropped.
// "Defaults..." commits the units and runs OPTIONDLG; when that ends with a
// non-zero code, Cancel is disabled and the lists are filled anew.
int UnitsDlgProc(kvDialog* dialog, int code, intptr_t value);

// Refreshes the unit, format and accuracy lists of the dialog for the current
// category: its unit labels with the pending unit highlighted (none for a
// category without units), its notation and its digits.
void UnitsDlgShowCategory(kvDialog* dialog);

// Registers UNITSDIALOG (RegisterSharedDialogTemplates calls it).
void RegisterUnitsDialogTemplates();
// ---------------------------------------------------------------------------
// Item selection dialogs (selectdialogs.cpp)
// ---------------------------------------------------------------------------

// What the caller of an item selection dialog hands it as the user value; the
// dialog keeps a pointer to it while it runs.
struct SelectRequest {
    // The entries offered: texts or items; null offers every item of the type
    // under the current parent item.
    Array* candidates = nullptr;
    // Texts or items: the entries chosen before, shown at the start; on OK it
    // receives the choice.
    Array* result = nullptr;
    // Label 100; null: TXI_FMT_IN_CASE with the plural caption of the type and
    // the case's name, first letter upper-cased.
    const char* listLabel = nullptr;
    // Label 101 of SELECTDLG; null: TXI_FMT_SELECTED with the plural caption.
    const char* chosenLabel = nullptr;
    // Window title of SELECTDLG; null shows "(NULL)".
    const char* title = nullptr;
    int helpTopic = 0;
    int itemType = 0;
    // SELECTDLG: an entry may leave the chosen list only when this answers
    // non-zero for its text (null: always).
    int (*removalCheck)(const char* entry) = nullptr;
    // Without candidates: an item for which this answers non-zero is not
    // offered (null: every item is).
    int (*candidateFilter)(Handle item) = nullptr;
};

// The procedure of SELECTDLG and SELECTLOADDLG (message 4 carries the
// SelectRequest). Add (220, or a double click in candidate list 106) inserts
// the selected candidates not yet chosen (exact, case-sensitive texts) above
// the selected row of chosen list 224, which ends with a one-blank entry;
// Remove (221, or a double click in list 224) removes the selected chosen rows
// that the removal check lets go, never the blank. OK writes the chosen
// entries into the result array (with candidates every entry at its place,
// items looked up by name; without candidates only names that find an item,
// without gaps) and ends with 111; Cancel (112) and close (2) end with their
// code and leave the result untouched; Help shows the request's topic.
int SelectDlgProc(kvDialog* dialog, int code, intptr_t value);

// The procedure of SELECT1DLG: lists the candidates as SelectDlgProc does and
// selects the last row equal to the result's first entry (row 0 when none
// is). OK or a double click writes the selected row as element 0 of the
// emptied result (a text, or the item of that name when there is one) and
// ends with 111; Cancel and close end with their code.
int Select1DlgProc(kvDialog* dialog, int code, intptr_t value);

// Runs SELECTDLG, SELECTLOADDLG or SELECT1DLG (by `name`) modally over the
// parent (an App handle or null) with the request and returns its closed
// code: 111 after OK. The wait cursor is taken down while the dialog is open
// and put back afterwards.
int RunSelectDialog(void* parent, const char* name, SelectRequest* request);

// True where a person sits at the program's window to answer a dialog: a
// windowed run outside a batch run. Batch, service and script runs answer for
// themselves.
bool PersonCanAnswer();
