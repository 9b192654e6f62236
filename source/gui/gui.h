// The GUI platform's services to the core beyond the App layer: the application
// object and its event loop, the start-up screens and the main window, the help
// topics and the option defaults. The App functions and the settings are
// declared in gui/app.h.
#pragma once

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

// Shows the start-up splash screen with the product name and the version text
// until the main window appears. Does nothing without widgets.
void ShowSplashScreen();

// Builds the main window and shows it; closing it ends the event loop. Does
// nothing without widgets.
// provisional: the menus, panes, tabs and case browser come with the main
// window; until then the window shows its title (the product name and the
// current case's name, or the untitled text) and a notice of what is still
// missing, with a File menu whose Exit closes it.
void CreateMainWindow();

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
constexpr int HELPID_CREATE_DIR = 23;
constexpr int HELPID_FEXPORTFILENAME = 182;

// Shows the help page of topic `topic` (0 to HELP_TOPIC_COUNT-1): below "dsg/"
// (VRG_DesignHelp set) or "usg/" unless its file begins with one of them, in
// HelpDir, with the ExternalBrowser program when the setting names one, else
// with the desktop's browser. A topic without a file: "No help file for topic
// %s" with the topic's name, on `parent` (an App handle or null).
void ShowHelpTopic(void* parent, int topic);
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
// unchanged) when there is no UserCaseDir or options item or the file cannot
// be written.
int WriteUserDefaultOptions();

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

// The item type whose scenario the main window shows.
// provisional: the scenario pane comes with the main window; until then it is
// IT_LAMINATE, the type of the start-up scenario 206.
extern int CurrentScenarioType;

// Sets the main window's title to the product name, the version and the text
// (the untitled text for null); nothing without a main window.
// provisional: the display name "Morvel Korvan" and the short version text
// come with the main window; until then the title is "Korvan <version> - text".
void SetMainWindowTitle(const char* text);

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
// provisional: the main window has no tabs yet; the answer is always
// MAIN_TAB_NONE.
int AppGetMainTab();

// The selection (a handle Array owned by the view) of the Active Case tab's
// object list of the item type; null when the type has no list.
// provisional: the main window has no object lists yet; always null.
Array* FindItemViewSelection(int type);

// A new handle Array (the caller deletes it) holding the object selected in
// the active case's object tree when it has the item type, else null.
// provisional: the case browser is not built yet; always null.
Array* CaseBrowserGetSelectionOfType(int type);
