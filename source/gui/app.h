// The App layer: the plain functions through which the core reaches the user,
// the file system and the settings. The core never includes Qt headers; it calls
// these. A Qt implementation stands behind the user-facing ones in windowed mode
// and a headless one in batch and service mode and in tests.
#pragma once

#include <atomic>
#include <cstdarg>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

class kvWidget;
class kvDialog;
struct Item;

// Any App handle: a widget, a dialog (which is a kind of widget) or null.
// Functions that take any widget take this, so that a dialog handle passes.
struct AnyWidget {
    kvWidget* widget;
    AnyWidget(kvWidget* handle) : widget(handle) {}
    AnyWidget(kvDialog* dialog); // gui/dialog.cpp
    AnyWidget(std::nullptr_t) : widget(nullptr) {}
    kvWidget* operator->() const { return widget; }
    operator kvWidget*() const { return widget; }
};

// ---------------------------------------------------------------------------
// Run modes
// ---------------------------------------------------------------------------

// Makes the Qt side answer for messages, questions, cursors and fonts. Call it
// once a QApplication exists, before the first window is shown.
void AppUseQtPlatform();

// Makes the headless side answer again (the default): messages go to the batch
// log or stderr, questions are answered without asking.
void AppUseHeadlessPlatform();

// ---------------------------------------------------------------------------
// User messages and questions
// ---------------------------------------------------------------------------

// Formats printf arguments into a string of any length (empty when the format
// produces nothing). The format must be the program's own, never a text read
// from a file.
std::string FormatText(const char* format, va_list args);

// The diagnostic hook of the store's accessors: an empty function that ignores
// its arguments. Failure paths format their message for it so that they stay
// silent; callers rely on it returning.
void NoOp(void* unused, const char* format, ...);

// The levels of the batch log. AppMessage writes plain lines; the others are for
// the batch runner and its commands.
enum BatchLogLevel : int {
    BL_OPEN_NEW = 0,    // open a new log (truncated) and write its header
    BL_OPEN_APPEND = 1, // open the log for appending
    BL_CLOSE = 2,       // write the line and the error and warning totals, close
    BL_PLAIN = 3,       // plain line
    BL_WARNING = 4,     // "Warning: " line, counted
    BL_ERROR = 5,       // "Error: " line, counted
};

// Receives one line for the batch log at a level of BatchLogLevel. The text is
// the finished line, never a format.
using BatchLogSinkFn = void (*)(int level, const char* text);

// Installs the batch log's writer (null removes it). Until one is installed,
// lines meant for the batch log go to stderr.
void AppSetBatchLogSink(BatchLogSinkFn sink);

// `parent` of a message or question is an App handle (kvWidget*: a dialog or
// window) or null for the main window.
// Shows a printf-formatted message to the user and returns the length of the
// text. In a batch run (RunMode has RUN_BATCH) the text becomes a plain line of
// the batch log and no box is shown; otherwise, in a windowed run with the Qt
// side installed, a modal message box shows it. A text that reaches neither goes
// to stderr. With the Console setting on it is also echoed on stdout. An
// override cursor is taken down for the box (one level); a wait cursor is put
// back afterwards. The text has no length limit.
int AppMessage(void* parent, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The answers of AppQuestion.
enum AppAnswer : int {
    ANSWER_NONE = -1,
    ANSWER_NO = 0,
    ANSWER_YES = 1,
    ANSWER_CANCEL = 2,
    ANSWER_OK = 3,
};

// Asks a printf-formatted question and returns an AppAnswer. `kind` selects the
// buttons: 0 Yes/No/Cancel, 1 Yes/No, 2 OK/Cancel, any other OK alone (with the
// information icon). `reserved` is 0 and has no effect. A windowed run outside
// a batch run shows a modal box captioned "Korvan"; every other run answers
// without waiting: with the next scripted answer (AppSetScriptedAnswers) when
// one is queued and fits the buttons, else with the answer of the box's escape
// button (Cancel where there is one, No for Yes/No, OK for OK alone), and logs
// the question and its answer as a plain line.
int AppQuestion(void* parent, int kind, int reserved, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Queues the answers that questions asked without a window receive, in order:
// words such as "yes", "no", "ok", "cancel". Replaces any queued answers.
void AppSetScriptedAnswers(std::vector<std::string> answers);

// The answer a button or answer word stands for: its lower-cased text tested in
// this order: contains "ok": ANSWER_OK; "cancel": ANSWER_CANCEL; "yes":
// ANSWER_YES; "no": ANSWER_NO; else ANSWER_NONE.
int AnswerFromButtonText(std::string_view text);

// Sets the application-wide wait cursor (one level of the override-cursor
// stack); does nothing without the Qt side.
void AppSetWaitCursor();
// Takes down one level of the override-cursor stack that AppSetWaitCursor put
// up; does nothing when none is up or without the Qt side.
void AppRestoreCursor();

// The wait cursor for the life of a scope: AppSetWaitCursor when made,
// AppRestoreCursor when it goes.
class AppWaitCursor {
public:
    AppWaitCursor() { AppSetWaitCursor(); }
    ~AppWaitCursor() { AppRestoreCursor(); }
    AppWaitCursor(const AppWaitCursor&) = delete;
    AppWaitCursor& operator=(const AppWaitCursor&) = delete;
};

// ---------------------------------------------------------------------------
// Path resources
// ---------------------------------------------------------------------------

// Reads a path resource. Single resources ("WorkBatchPath", "LaunchPath",
// "ElmerHome", "ElmerData"): the value for any index below 1; nothing for index
// 1 or more or while the value is empty. List resources ("MacroPath",
// "ClipsPath", "PythonPath", "TempPath"): for index -1 all entries, each followed
// by one blank; for 0 to count-1 that entry; nothing for other indexes or an
// empty list. Names are compared exactly. Another name: the message
// "AppGetResource: unknown resource %s" and nothing.
std::optional<std::string> AppGetResource(const char* name, int index);

// Sets a single path resource ("WorkBatchPath", "LaunchPath", "ElmerHome",
// "ElmerData") to `value`. Another name, list resources included (they come from
// the settings file): the message "AppSetResource: unknown resource %s" and
// nothing changes.
void AppSetResource(const char* name, const char* value);

// ---------------------------------------------------------------------------
// The current folder and its listing
// ---------------------------------------------------------------------------

// Which entries AppListDir lists.
enum AppDirFilter : int {
    DIR_ALL = 0,     // every entry, "." and ".." included (the filter at start)
    DIR_FILES = 1,   // plain files (symbolic links to files included)
    DIR_FOLDERS = 2, // folders, "." and ".." included
};

// Sets the filter of the App layer's current folder listing; it stays until the
// next call.
void AppSetDirFilter(int filter);

// Makes `path` the process's working folder and the App layer's current folder.
// Returns 0 on success; 1 when the folder cannot be entered (nothing changes).
int AppChangeDir(const char* path);

// The absolute path of the App layer's current folder (the process's working
// folder at start).
std::string AppGetCurrentDir();

// The absolute folder that holds the file of the path, after every double and
// single quote is removed; a relative path counts from the current folder.
std::string AppAbsoluteFolder(const std::string& path);

// Entry `index` of the current folder's listing under the present filter,
// sorted by name without regard to case. Returns 1 and sets `name`; returns 0
// (name untouched) when `index` is past the end. Index 0 reads the folder anew;
// later indexes use that reading.
int AppListDir(int index, std::string& name);

// 1 when the current folder may be written, else 0.
int AppIsCurrentDirWritable();

// The platform's directory separator, '/'.
char AppDirSeparator();

// The root path of drive `index` (0 first) in the platform's order: "/" for 0;
// nothing past the last drive.
std::optional<std::string> AppGetDrive(int index);

// ---------------------------------------------------------------------------
// Files, folders and processes
// ---------------------------------------------------------------------------

// Creates every missing folder along `path` (backslashes are taken as '/') and
// returns 1. When one cannot be created: the message "Could not create
// directory: %s" with that prefix, the rest is not attempted, and 0.
int AppCreateDir(const char* path);

// Creates the folder "<TempPath 0>/<name>(n)" with the smallest n from 0 whose
// folder does not exist yet, records it in TempDirList and returns its path.
// Returns an empty text when it cannot be created (after AppCreateDir's message).
std::string AppCreateTempDir(const char* name);

// The folders made by AppCreateTempDir during the run, in order; the clean-up at
// exit deletes them.
extern std::vector<std::string> TempDirList;

// Copies the bytes of `source` to `target`, replacing an existing target only
// once the copy is complete (through a temporary file in the target's folder).
// Returns 1 on success. Failures leave the target as it was and return 0 after
// the message "Could not open file %s for reading." (source), "Could not open
// file %s for writing." (target) or "Could not write file %s." (target).
int AppCopyFile(const char* source, const char* target);

// Every file the program writes whole goes to a temporary file made with
// mkstemp beside its target, is written, synced and closed, and only then is
// renamed over the old file. A symbolic link is followed, so the link stays and
// the file it names is replaced; the new file keeps the permission bits of the
// file it replaces (else the usual ones under the umask).

// The system calls of the safe writer; tests replace entries to fail any one of
// them and put SystemFileIo back afterwards.
struct FileIoCalls {
    int (*makeTemp)(char* pattern); // mkstemp
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);            // fsync
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
extern const FileIoCalls SystemFileIo;
extern FileIoCalls FileIo;

// Writes a file safely: Open makes the temporary file, Write appends, Commit
// syncs, closes and renames it over the target. After the first failure every
// later call fails and Error() holds the system's text for it. A writer
// destroyed without a successful Commit removes its temporary file, so the
// target never holds a partial file.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter();

    // Creates the temporary file beside `target`; false when it cannot be made.
    bool Open(const std::string& target);
    // Appends the bytes; false when a write fails.
    bool Write(std::string_view bytes);
    // Syncs, closes and renames the temporary file over the target; false on
    // failure, the target then unchanged.
    bool Commit();
    // The system's text for the first failure; empty while none happened.
    const std::string& Error() const { return error_; }

private:
    bool Fail();

    std::string target_;
    std::string tempPath_;
    std::string error_;
    int fd_ = -1;
    bool committed_ = false;
};

// Result of AppReplaceFile.
enum ReplaceResult : int {
    REPLACE_DONE = 0,
    REPLACE_NO_TEMP = 1,      // the temporary file could not be created
    REPLACE_WRITE_FAILED = 2, // writing, syncing or renaming failed
};

// Replaces the file at `path` by `text` through SafeFileWriter and returns a
// ReplaceResult. On failure the old file is unchanged, no temporary file is
// left and *error (when not null) holds the system's text for the failure.
int AppReplaceFile(const std::string& path, std::string_view text, std::string* error);

// Starts `program` with `arguments` (each one word, passed as it is, blanks
// included) as a separate process and returns 0 at once without waiting. A
// program that cannot be started is reported with "Could not start %s". The
// start goes through AppHooks.startProcess when a test installed one.
int AppStartProcess(const char* program, const std::vector<std::string>& arguments);

// How a child process run by AppRunChildProcess ended.
enum AppChildEnd : int {
    CHILD_FINISHED = 0,       // it ended by itself (any exit code)
    CHILD_FAILED_TO_START = 1,
    CHILD_CRASHED = 2,        // killed by a signal it did not ask for
    CHILD_CANCELLED = 3,      // the cancel flag was set: stopped, or never started
    CHILD_BUSY = 4,           // another child process of this service was running
};

// One child process for AppRunChildProcess: the program and its arguments
// (each one word), its whole environment ("NAME=value" entries; nothing of
// the program's own environment is passed on), its working folder, the
// receiver of its merged standard output and error (called on the caller's
// thread with every chunk as it arrives) and the cancel flag polled every
// 100 ms (null: none).
struct AppChildProcess {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string folder;
    std::function<void(std::string_view chunk)> output;
    const std::atomic<int>* cancel = nullptr;
};

// Runs `child` and waits for it on the calling thread (the GUI thread or a
// worker) and returns an AppChildEnd. A cancel flag already set means nothing
// is started; set during the run it stops the process. Only one child runs
// at a time: a second call while one runs returns CHILD_BUSY at once. Shows
// no message: the caller words the failures.
int AppRunChildProcess(const AppChildProcess& child);

// Opens a document or a web address (a help page, an exported file) with the
// desktop's program for it. Returns 1 when the desktop took it; 0 after "Could
// not open %s", also without widgets.
int AppOpenDocument(const std::string& pathOrUrl);

// ---------------------------------------------------------------------------
// Small text helpers
// ---------------------------------------------------------------------------

// Copies the zero-terminated `source` into `target` of `size` bytes, cutting it
// to size-1 characters, and returns `target`.
char* StrCopy(char* target, std::size_t size, const char* source);

// Makes `text` (zero-terminated, may be null) valid text of this program's
// 8-bit encoding, UTF-8: valid text is left unchanged, every byte that starts no
// valid UTF-8 sequence becomes '?'. Works in place; the length never grows.
void Utf8ToLocal(char* text);

// Field `n` (from 0) of the comma-separated `text`, with leading and trailing
// white space removed; empty when the text has fewer fields.
std::string GetCommaField(int n, std::string_view text);

// 1 when BatchFileName ends in ".py" (without regard to case), else 0.
int IsPythonBatchRun();

// ---------------------------------------------------------------------------
// The settings file korvanrc
// ---------------------------------------------------------------------------

// The settings read from korvanrc at start-up. The folder lists MacroPath,
// ClpPath, PythonPath and TempDir and the Elmer folder ElmerDir are kept as the
// path resources "MacroPath", "ClipsPath", "PythonPath", "TempPath" and
// "ElmerHome".
struct SettingsRecord {
    std::string UserCaseDir;    // the user's case folder (quotes removed)
    std::string CompanyCaseDir; // the company case folder
    std::string DataBankDir;    // the data bank folder
    std::string DemoCaseDir;    // the demonstration case folder
    std::string HelpDir;        // help pages and helpid.txt
    int WindowHeight = 600;     // main window, pixels
    int WindowWidth = 700;
    int PreviewWindowHeight = 600; // panel and cylinder previews, pixels
    int PreviewWindowWidth = 800;
    bool Console = false;          // echo every message on stdout
    std::string ExternalBrowser;   // program that shows help pages
    int ApplicationFontSize = 12;  // points
    int ResultFontSize = 12;       // points
    bool DesignSystem = false;     // the Tools menu is shown
    std::string ApplicationFont;   // family; empty: the toolkit's
    std::string ResultFont;        // family of the proportional result fonts
    std::string FixedResultFont;   // family of the fixed-pitch result fonts
};
extern SettingsRecord AppSettings;

// Fills AppSettings and the path resources from the installation's korvanrc (in
// ApplicationFolder) and the user's (in $HOME), the user's non-empty values winning
// key by key. Missing files give empty values and the defaults; "TempPath" gets
// $TMPDIR (else /tmp) when the files name no temporary folder. Always returns 1.
int ReadSettingsFile();

// The value of `key` (written with its '=', as "UserCaseDir=") by the two-file
// rule: the user's value when not empty, else the installation's, else empty.
// Each file's value is stripped and has its environment reference expanded.
std::string ReadSettingsValue(const std::string& key);

// ReadSettingsValue(key) split into its double-quoted entries, up to the first
// empty one; a value without quotes gives an empty list.
std::vector<std::string> ReadSettingsList(const std::string& key);

// The stripped text after `key` (with its '=') on the first line of the file at
// `path` that begins with `key`; empty when the file cannot be read or no line
// matches. LF and CRLF line ends are both read.
std::string ReadFileKeyValue(const std::string& path, const std::string& key);

// `value` with its first '$' reference replaced: the name runs to the nearest
// following blank or '/', which stays; an unset variable gives nothing. A '$'
// with neither after it leaves the value unchanged.
std::string ExpandEnvReference(const std::string& value);

// Writes "key=value" into the user's korvanrc: replaces every line whose text
// before its first '=' is `key`, appends the line when none was, drops blank
// lines and keeps every other line. The file is replaced only when the new one is
// complete. Returns true when done or when `value` is empty (nothing written);
// false, with the file unchanged, after "Cannot open temporary resource file for
// writing" or "Writing resource file %s failed".
bool UpdateSettingsValue(const std::string& key, const std::string& value);

// Sets a font setting and writes it to the user's korvanrc: kind 1 the
// application font (applied at once) and its size, 2 the result font and size,
// 3 the fixed result font (size unused); any other kind does nothing. Every
// failed write is reported with "Resource update failed"; the setting stays in
// effect for the session.
void SetFontSetting(const std::string& family, int kind, int pointSize);

// A copy of one font setting: its family and point size (0 where the setting
// has no size).
struct FontSettingCopy {
    std::string family;
    int pointSize = 0;
};
// The application font (ApplicationFont, ApplicationFontSize), the result font
// (ResultFont, ResultFontSize) and the fixed result font (FixedResultFont, no
// size) as AppSettings holds them now.
FontSettingCopy AppGetApplicationFontSetting();
FontSettingCopy AppGetResultFontSetting();
FontSettingCopy AppGetFixedFontSetting();

// Removes repeated entries (exact comparison; the first stays) from the path
// resources MacroPath, ClipsPath and PythonPath, with the message "korvanrc
// contains duplicate directories in %s. Duplicate entries are ignored" for each
// list that had some.
void CheckSettingsDuplicates();

// Creates the missing folders of the user's area: UserCaseDir and the entries of
// MacroPath, ClipsPath and PythonPath that contain the user's root folder
// (UserCaseDir with every "Cases" removed). Announces them with "Some
// directories defined in korvanrc do not exist\nand will be created." and
// "%s\nwas created."; empty entries and, without a UserCaseDir, the lists are
// left alone.
void CheckSettingsFolders();

// ---------------------------------------------------------------------------
// Session data and the recent cases
// ---------------------------------------------------------------------------

// The recently used case files, newest first, at most ten.
extern std::vector<std::string> RecentCases;
// The folder in which the last file dialog ended.
extern std::string LastSelectedDirectory;

// Reads "sessiondata" in the first TempPath folder into RecentCases (the first
// ten "RecentCase=" lines) and LastSelectedDirectory (the last
// "LastSelectedDirectory=" line); both start empty, and a missing file leaves
// them so.
void ReadSessionData();

// Writes LastSelectedDirectory and RecentCases to "sessiondata" in the first
// TempPath folder, replacing the old file only once the new one is complete.
// Returns false (old file unchanged) when it cannot be written.
bool WriteSessionData();

// Puts `path` at the head of RecentCases (an equal entry elsewhere is removed,
// an eleventh entry dropped) and refreshes the case browser's node.
void AddRecentCase(const std::string& path);

// Opens the recent case at list position `position` in the main window and
// moves it to the head of the list. Positions outside the list do nothing.
void OpenRecentCase(int position);

// Refills `menu` (a popup menu) as the "Recent cases" menu: one plain action
// per existing file, command 2147 plus its list position, then a separator and
// "Clear recent cases" (command 2157). Nothing for a widget that is no menu.
void FillRecentCasesMenu(kvWidget* menu);

// Refills the "Recent cases" node of the case browser.
void FillRecentCasesTree();

// ---------------------------------------------------------------------------
// Dialog templates
// ---------------------------------------------------------------------------
// A dialog is a template (a reviewable table of controls) plus a procedure. The
// core sees dialogs and their controls only as the opaque kvDialog and kvWidget
// handles. Two sides stand behind them: Qt widgets in a windowed run, and one
// record per control (text, check, rows, selection, index, enabled, visible,
// focus, geometry) in batch and service runs and in headless tests. The same
// procedure runs on both.

// Control kinds of ControlTemplate; 7, 10, 12 and 13 are skipped when built.
enum ControlKind : int32_t {
    CT_END = 0,
    CT_PUSHBUTTON = 1,
    CT_RADIOBUTTON = 2,
    CT_GROUPBOX = 3,
    CT_EDIT = 4,
    CT_LISTBOX = 5,
    CT_LABEL = 6,
    CT_FRAME = 8,
    CT_COMBOBOX = 9,
    CT_CHECKBOX = 11,
    CT_BITMAP = 14,
    CT_LISTVIEW = 15,
};

// Style bit of a control: a multi-line edit, an extended-selection list box.
constexpr uint32_t CS_MULTI = 1;

// One control of a template; geometry in dialog units (pixels = units * 1.75,
// truncated). A record of kind CT_END ends the list.
struct ControlTemplate {
    int32_t kind;
    int32_t id;         // -1 for controls nobody addresses
    const char* idName; // base of a list view's registry name
    int32_t x, y, width, height;
    uint32_t style;
    const char* text; // caption, label or frame title; null for edits and lists
};

// One dialog template; a table of them ends with a row whose name is null.
struct DialogTemplate {
    const char* name;  // upper case, e.g. "ASKDIALOG"
    const char* title; // window title; null shows "(null)"
    const ControlTemplate* controls;
    int32_t reserved;
};

// The names of the program's dialog templates, in order. A name that no folder
// has given controls builds a dialog titled "(null)" without controls.
constexpr int DIALOG_TEMPLATE_NAME_COUNT = 231;
extern const char* const DialogTemplateNames[DIALOG_TEMPLATE_NAME_COUNT];

// Adds a folder's table of templates (ended by a null name) to the tables that
// AppFindDialogTemplate searches; a later table wins for a name that two give.
// The table must live for the run. Adding the same table again does nothing.
void AppRegisterDialogTemplates(const DialogTemplate* table);

// The template of that exact name, or null when no registered table has it.
const DialogTemplate* AppFindDialogTemplate(const char* name);

// ---------------------------------------------------------------------------
// Dialog procedures, events and messages
// ---------------------------------------------------------------------------

// A dialog procedure: `code` is a control id (then `value` is the control's
// event) or a message number (then `value` is the message's value). The result
// goes back to whoever sent a message; senders of events ignore it.
using DialogProc = int (*)(kvDialog* dialog, int code, intptr_t value);

// Standard buttons; a click arrives as their id with event EV_CLICKED.
enum StandardControlId : int { DLG_OK = 111, DLG_CANCEL = 112, DLG_HELP = 113 };

// Events that controls send with their id.
enum ControlEvent : int {
    EV_CLICKED = 0,          // push button, radio button, check box
    EV_COMBO_PICKED = 1,     // the user picked a combo entry
    EV_COMBO_FOCUS = 2,      // combo box got the focus
    EV_SELECTION = 3,        // list selection changed (list box: only while focused)
    EV_DOUBLE_CLICK = 4,     // list box row double-clicked
    EV_LIST_FOCUS_IN = 5,    // list box got the focus
    EV_LIST_FOCUS_OUT = 6,   // list box lost the focus
    EV_EDIT_FOCUS_IN = 256,  // edit field got the focus
    EV_EDIT_FOCUS_OUT = 512, // edit field left, changed or not
    EV_EDIT_CHANGED = 1024,  // edit text changed, by the user or the program
};

// Messages of the App layer.
enum AppMessageCode : int {
    MSG_CLOSE = 2,             // the user asks to close the dialog
    MSG_INIT = 4,              // initialise; value: the opener's value
    MSG_VIEW_RESIZED = 6,      // width + 65536 * height
    MSG_VIEW_CLOSING = 7,
    MSG_MENU_ABOUT_TO_SHOW = 17, // value: the popup menu (kvWidget*)
    MSG_LIST_FOCUS = 20,
    MSG_REFRESH = 115,
    MSG_THREAD_DONE = 2000,    // posted by a worker when it ends
};

// Set to 1 when the user quits; every modal run then ends and returns 0.
extern int QuitRequested;

// The parent of modeless dialogs: the main window once it is built.
extern kvWidget* ModelessParent;

// The procedure of dialogs that rules build (AppRunRuleDialog); the rule engine
// installs it. Null: events to such dialogs are dropped.
extern DialogProc RuleDialogProc;

// Runs the dialog of template `name` modally with `proc` (message 4 carries
// `value`) and returns its closed code: the end code the procedure set while
// handling an event or message, 2 when the user closed it and the procedure set
// none, 0 when the run ended through QuitRequested or the end code was set
// while handling message 4. The main menu is locked during the run and a
// kvDialog parent is made busy. Where no person can answer (batch and service
// runs, headless), the procedure gets message 4, then AppHooks.dialogShown (a
// test's driver) when set, then the messages posted to it while workers run,
// and then message 2 if it is still open; that last close is logged with the
// dialog's name.
int AppRunDialog(AnyWidget parent, const char* name, DialogProc proc, intptr_t value);

// Opens the dialog of template `name` beside the main window with window title
// `title` ("(null)" when null), delivers message 4 with `value`, shows it and
// returns 0. It takes the menu lock, which its procedure releases
// (MainMenuEnable) when it ends; the dialog deletes itself once closed.
int AppOpenModelessDialog(const char* name, const char* title, DialogProc proc, intptr_t value);

// Runs an empty dialog without template or parent whose procedure is
// RuleDialogProc, registered under `name` while it runs (FindNamedWidget finds
// it); the procedure adds the controls on message 4 (value 0). Returns the
// closed code. The menu is not locked.
int AppRunRuleDialog(const char* name);

// Delivers an event or message synchronously. A dialog: its procedure is
// called (0 when it has none); if it then has an end code and has not closed,
// the closed code becomes the end code and the dialog closes. Another widget
// with a handler (a window or a view) has it called. Returns the handler's
// result, 0 for anything else. Control events travel through it; tests drive
// dialogs with it.
int AppDispatchMessage(AnyWidget widget, int code, intptr_t value);

// As AppDispatchMessage without the end-code rule. A widget without a handler
// gets "kvWidget warning: message fell through!" on stdout and 0.
int AppSendMessage(AnyWidget widget, int code, intptr_t value);

// Queues `code` and `value` for `widget`, to be delivered on the GUI thread by
// AppDispatchMessage (through the event loop, or a modal run's loop). The one
// App function any thread may call. A message for a widget that no longer
// exists when it would be delivered is dropped.
void AppPostMessage(AnyWidget widget, int code, intptr_t value);

// Delivers every message posted so far on the GUI thread (the event loop and
// the modal runs do this themselves); returns how many were delivered.
int AppDeliverPostedMessages();

// Posts MSG_REFRESH to the main window (nothing before it exists).
void AppPostRefresh();

// The end code of a dialog: 0 while it runs; the procedure sets it to end the
// dialog, as a rule DLG_OK or DLG_CANCEL.
void AppSetEndCode(kvDialog* dialog, int code);
int AppGetEndCode(const kvDialog* dialog);
// The code the dialog closed with; 0 while it is open.
int AppGetClosedCode(const kvDialog* dialog);
// A pointer the procedure keeps with its dialog (null at start).
void AppSetDialogData(kvDialog* dialog, void* data);
void* AppGetDialogData(const kvDialog* dialog);
// Escape does nothing in a dialog marked so (panes of the main window).
void AppSetNoEscape(kvDialog* dialog);
// 1 while a modal child dialog runs over this dialog, else 0.
int AppIsBusy(const kvDialog* dialog);
// True when the dialog has Qt widgets behind it (a windowed run).
bool AppDialogHasWindow(const kvDialog* dialog);
// The kvDialog of a widget handle, or null when it is none.
kvDialog* AppAsDialog(AnyWidget widget);

// The hooks through which the App layer asks outside the program. Tests
// install their own, so nothing waits for a person; null entries use the
// platform's own dialogs (or, without widgets, answer "cancelled").
struct AppHookTable {
    // Called with every dialog that a modal run has initialised and shown.
    std::function<void(kvDialog*)> dialogShown;
    // Asks for a file: mode "Open", "Save" or "Delete", the filter text, the
    // start path and the title; returns the chosen path or empty (cancelled).
    std::function<std::string(const std::string& mode, const std::string& filter,
                              const std::string& start, const std::string& title)> fileDialog;
    // Asks for the PDF file and the colour mode of a print; true when accepted.
    std::function<bool(std::string& pdfPath, bool& colour)> printDialog;
    // Asks for a font: family and point size in and out; true when accepted.
    std::function<bool(std::string& family, int& pointSize)> fontDialog;
    // Starts a program; returns false when it could not start.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> startProcess;
};
extern AppHookTable AppHooks;

// Where the owner of a command is not built yet: "%s is not available in this
// version." with the menu command's words (MenuCommandWords), else `what`.
void CommandNotAvailable(void* parent, const char* what);

// A dialog whose owner is not built yet: at message 4 it says "%s is not
// available in this version." with its user's words (an option window's, the
// menu command's, its title, "This window"; never the template name).
int CommandNotAvailableDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// Building controls (the template builder and the rule engine's dialogs)
// ---------------------------------------------------------------------------
// Each creator makes the control as a child of `dialog` at the dialog-unit
// geometry (times 1.75, truncated), appends it to the dialog's controls, shows
// it and returns it. Text arrives as UTF-8.

// Builds the controls of template `name` into `dialog` and sets its title
// (both "(null)" and no controls for an unknown name). Frames open a new
// exclusive group for the radio buttons after them; an untitled frame is
// hidden; a combo box is always 21 pixels high.
void AppBuildDialog(const char* name, kvDialog* dialog);

kvWidget* AppAddPushButton(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height);
kvWidget* AppAddRadioButton(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height);
kvWidget* AppAddCheckBox(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height);
kvWidget* AppAddLabel(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height);
kvWidget* AppAddBitmap(kvDialog* dialog, int id, int x, int y, int width, int height);
kvWidget* AppAddEditField(kvDialog* dialog, int id, int x, int y, int width, int height, uint32_t style);
kvWidget* AppAddListBox(kvDialog* dialog, int id, int x, int y, int width, int height, uint32_t style);
kvWidget* AppAddComboBox(kvDialog* dialog, int id, int x, int y, int width, int height);
kvWidget* AppAddListView(kvDialog* dialog, int id, const char* idName, int x, int y, int width, int height);
// A frame with `text` as title; it opens the new current radio-button group.
kvWidget* AppAddGroupBox(kvDialog* dialog, int id, const char* text, int x, int y, int width, int height);

// Pixels of a length in dialog units: units * 1.75 truncated toward zero.
int DialogUnitsToPixels(int units);

// ---------------------------------------------------------------------------
// Named widgets
// ---------------------------------------------------------------------------

constexpr int WIDGET_REGISTRY_SLOTS = 100;

// Makes the widget's name unique among registered widgets (appending the
// "%.2d" form of the number its last two characters spell while the name is
// taken: Edit, Edit00, Edit0000) and registers it in the first free slot. A
// full registry leaves it unregistered, silently.
void RegisterWidgetName(AnyWidget widget, const std::string& name);

// The first registered widget whose name equals `text`, or null.
kvWidget* FindNamedWidget(const char* text);

// The registry name of a widget (empty when it has none).
std::string AppGetWidgetName(AnyWidget widget);

// The registry slot (0 to WIDGET_REGISTRY_SLOTS - 1) that the widget holds, or
// -1 when it holds none. Every open dialog holds one.
int AppGetRegistrySlot(AnyWidget widget);

// The widget in registry slot `slot`; null for an empty slot and for a number
// outside the registry.
kvWidget* AppGetRegistryWidget(int slot);

// ---------------------------------------------------------------------------
// Control access
// ---------------------------------------------------------------------------
// Rows and indexes count from 0; "none" is -1. Texts are UTF-8. A function
// given a control of another kind does nothing and answers empty, -1 or 0,
// except where said.

// The first control of `dialog` with control id `id`, or null (also for a
// widget that is no dialog).
kvWidget* AppGetControl(kvDialog* dialog, int id);

// The control kind (CT_...) of a control; CT_END for any other widget.
int AppControlKind(const kvWidget* control);

// List boxes
void AppListBox_Insert(const char* text, kvWidget* list, int row); // row -1 appends
// Inserts the text at the row (-1 appends) unless a row holds exactly this
// text (letter case counts). 1 when inserted; 0 when it was there or the
// widget is no list box.
int AppListBox_InsertUnique(kvWidget* list, int row, const char* text);
void AppListBox_Clear(kvWidget* list);
int AppListBox_Count(const kvWidget* list);
int AppListBox_GetSelectedRow(const kvWidget* list);
std::vector<int> AppListBox_GetSelectedRows(const kvWidget* list); // selection order
std::vector<std::string> AppListBox_GetSelectedTexts(const kvWidget* list);
std::string AppListBox_GetText(const kvWidget* list, int row); // empty outside
// The first row whose text contains `text` (case-sensitive), -1 when none.
int AppListBox_FindText(const char* text, const kvWidget* list);
// Selects the row (an extended list keeps its other rows selected); a row
// outside the list does nothing. No event reaches the procedure unless the
// list has the focus.
void AppListBox_Select(int row, kvWidget* list);
void AppListBox_ScrollTo(int row, kvWidget* list);

// Multi-column lists
// Appends a top-level row; the text is split at tabs, field i into column i.
void AppTree_AddRow(const char* text, kvWidget* list);
// As AppTree_AddRow unless a row's first column equals the whole text.
void AppTree_AddRowUnique(kvWidget* list, const char* text);
// The list's column headers (replacing any).
void AppTree_SetColumns(kvWidget* list, const std::vector<std::string>& headers);
void AppTree_Clear(kvWidget* list);
int AppTree_Count(const kvWidget* list);
// First column of row `index`; nothing outside the rows.
std::optional<std::string> AppTree_GetTopItemText(int index, const kvWidget* list);
// The text of a cell; empty outside.
std::string AppTree_GetCellText(const kvWidget* list, int row, int column);
int AppTree_GetSelectedTopItem(const kvWidget* list);
int AppTree_SelectTopItem(int index, kvWidget* list);

// Object list views of the main window
// Appends to the handle array `handles` the item of every selected row, in
// row order (all levels): the item of the view's type under the current
// parent whose name is the row's second column (panel and open-cell boundary
// conditions are looked up as IT_BCOND; theta, p and metal-sandwich
// laminates as IT_LAMINATE). Nothing for an array of another kind or a widget
// that is no object list view.
void AppItemView_GetSelectedItems(kvWidget* view, struct Array* handles);
// Finds the name of item number `index` (from 0) of `type` under the current
// parent (mapped as above), then the first top-level row whose second column
// is that name, and sets that row's columns from `text` split at tabs. No
// such item or row: nothing changes.
void AppItemView_UpdateRow(int index, int type, kvWidget* view, const char* text);

// Combo boxes
void AppCombo_Insert(const char* text, kvWidget* combo, int row); // row -1 appends
void AppCombo_Clear(kvWidget* combo);
int AppCombo_Count(const kvWidget* combo);
int AppCombo_GetIndex(const kvWidget* combo);      // -1 without entries
void AppCombo_SetIndex(kvWidget* combo, int index); // outside the entries: nothing
std::optional<std::string> AppCombo_GetText(const kvWidget* combo); // nothing without entries

// Edit fields (single and multi-line)
std::string AppEdit_GetText(const kvWidget* edit); // lines joined by '\n'
// Characters of the text; another kind: "AppEdit_GetTextLength called for
// widget of ambiguous type" and 0.
int AppEdit_GetTextLength(const kvWidget* edit);
// Replaces the text (the field shows its start) and sends EV_EDIT_CHANGED.
void AppEdit_SetText(const char* text, kvWidget* edit);
// Makes a multi-line edit read-only; another kind: "AppEdit_SetReadOnly called
// for widget of ambiguous type".
void AppEdit_SetReadOnly(kvWidget* edit);

// Buttons, labels, titles, state and geometry
// Sets the check box or radio button `id` when its state differs; no event.
void AppSetCheck(kvDialog* dialog, int id, int checked);
int AppGetCheck(const kvWidget* button);
void AppButton_SetText(kvWidget* button, const char* text);
void AppLabel_SetText(kvWidget* label, const char* text);
std::string AppGetText(const kvWidget* widget); // caption, label text or edit text
void AppSetWindowTitle(AnyWidget widget, const char* title); // null: "(null)"
std::string AppGetWindowTitle(AnyWidget widget);
void AppSetWidgetFont(AnyWidget widget, const char* family);
void AppEnableWidget(AnyWidget widget, int enabled);
int AppIsWidgetEnabled(AnyWidget widget);
int AppIsWidgetVisible(AnyWidget widget);
void AppSetFocus(kvWidget* widget);
// The control of the dialog that has the focus, or null.
kvWidget* AppGetFocusControl(kvDialog* dialog);

// A rectangle in pixels.
struct AppRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AppRect&) const = default;
};
AppRect AppGetGeometry(AnyWidget widget);
// In dialog units: resizes, then moves the widget.
void AppSetGeometry(AnyWidget widget, int x, int y, int width, int height);
// In pixels: moves, then resizes the widget's window.
void AppSetParentGeometry(AnyWidget widget, int x, int y, int width, int height);
// Resizes in pixels, the width cut to the desktop's, the height to the
// desktop's less 50 when above the desktop's.
void AppResizeToDesktop(AnyWidget widget, int width, int height);

// ---------------------------------------------------------------------------
// Dialog helpers and data maps
// ---------------------------------------------------------------------------

// Quantity codes (store.h) are an enum, so that a control id and a quantity
// cannot be swapped in the calls below.
enum QuantityCode : int;

// Whether a field reader reports a bad field (message, focus on the field).
enum class FieldReport : bool { Silent = false, Report = true };

int DlgIsChecked(kvDialog* dialog, int id); // 0 also without the control
int DlgGetCheck(kvDialog* dialog, int id);
void DlgEnable(kvDialog* dialog, int id, int enable);
void DlgSetFocus(kvDialog* dialog, int id);
int DlgGetComboIndex(kvDialog* dialog, int id);
// The field's text; nothing when it is empty.
std::optional<std::string> DlgGetEditText(kvDialog* dialog, int id);
// Text of the first selected list-box row; nothing when none.
std::optional<std::string> DlgGetListSelectionText(kvDialog* dialog, int id);
// Every row of a list box in order.
std::vector<std::string> DlgGetListStrings(const kvWidget* list);
void DlgSetEditInt(kvDialog* dialog, int id, int value);
void DlgSetLabelText(kvDialog* dialog, int id, const char* text);
void DlgSetButtonText(kvDialog* dialog, int id, const char* text); // null: empty
// Writes an SI value in the display unit of `quantity`: rounded to 14
// decimals, "%.14g"; the undefined value (DBL_MAX or -DBL_MAX) gives "".
void DlgSetEditDouble(kvDialog* dialog, int id, QuantityCode quantity, double value);
// A label: "" when undefined, else the display value with "%.15g".
void DlgSetLabelDouble(kvDialog* dialog, int id, QuantityCode quantity, double value);
// A label: "" when undefined, the critical or infinite text for RF_CRIT and
// DBL_INF, else the display value in the quantity's own format.
void DlgSetLabelQuantity(kvDialog* dialog, int id, QuantityCode quantity, double value);

// The one field reader of numbers typed by a person (C locale). Reads the edit
// field `id`: an empty or blank field gives DBL_MAX (no message); a text that is
// no number gives -DBL_MAX; a number is converted from the display unit to SI.
// With FieldReport::Report a malformed text shows the TXI_FMT_BADNUMBER message
// with the text, a value outside the quantity's limits shows the
// TXI_FMT_OUT_OF_RANGE message (and gives -DBL_MAX); each message names the
// field by the label that stands before it, and the focus goes to the field.
double DlgGetEditDouble(kvDialog* dialog, int id, QuantityCode quantity, FieldReport report);
// Reports a refused field the way the field readers do: the message after the
// field's label (the label that stands before it) and the focus on the field.
void DlgReportField(kvDialog* dialog, int id, const char* message);
// The integer field reader: INT_MAX when empty, INT_MIN (with the
// TXI_FMT_BADNUMBER message when reporting) when no integer starts the text;
// the integer the text begins with otherwise ("12ab" gives 12).
int DlgGetEditInt(kvDialog* dialog, int id, FieldReport report);
// Clears list box 106 and lists the VRP_Name of each handle; stops at the first
// without one. 1 when all were listed, else 0 (also without control 106).
int DlgFillItemNames(kvDialog* dialog, const std::vector<Item*>& items);

// One row of DlgSetUnitLabels' list; a label id of -1 ends it.
struct UnitLabelEntry {
    int32_t labelId;
    int32_t editId; // -1: no field
    int32_t var;    // a double variable
    int32_t txi;    // a format with one %s for the unit label; -1: empty caption
};
// Writes each row's caption (its format applied to the unit label of the
// variable's quantity) and, with an edit id, the variable's value.
void DlgSetUnitLabels(kvDialog* dialog, const UnitLabelEntry* list);

// Checks of a data map's edit field.
struct DataMapLimit {
    int32_t kind; // 1 integer range, 2 optional number
    int32_t reserved;
    int32_t minimum;
    int32_t maximum;
};
// One row of a data map; a row of kind -1 ends it.
struct DataMapEntry {
    int32_t kind; // CT_EDIT, CT_COMBOBOX or CT_CHECKBOX
    int32_t id;
    int32_t var;
    const DataMapLimit* limits; // may be null
};
// Fills the controls from the current items' variables (doubles in display
// units, integers, text-code combos, check boxes). 1 on success; 0 after a
// message at an entry it cannot serve (focus on its control).
int AppInitDataMap(kvDialog* dialog, const DataMapEntry* map);
// Reads every control back through the field readers and stores each accepted
// value in SI at once. 1 when all were stored; 0 at the first bad entry, after
// its message, with the focus on its control (the entries before stay stored).
int AppDataMapOK(kvDialog* dialog, const DataMapEntry* map);

// Asks for one line of text with ASKDIALOG under `parent`; nothing when
// cancelled, closed or left empty.
std::optional<std::string> AskText(AnyWidget parent, const char* title, const char* prompt,
                                   const char* defaultText);
// The procedure of ASKDIALOG.
int AskDlgProc(kvDialog* dialog, int code, intptr_t value);

// ---------------------------------------------------------------------------
// Worker threads
// ---------------------------------------------------------------------------

// Runs `function(argument)` on a new thread and returns at once. The worker may
// call AppPostMessage and nothing else of the App layer; flags it shares with
// the GUI thread are std::atomic. Finished threads are released.
void AppStartThread(void (*function)(void*), void* argument = nullptr);

// The number of worker threads started and not yet finished.
int AppRunningThreads();

// Waits (processing posted messages on the GUI thread) until every worker has
// finished; for the end of the program and for tests.
void AppJoinThreads();

// True on the thread that runs the GUI (the one that first used the App layer).
bool AppOnGuiThread();

// ---------------------------------------------------------------------------
// The menu lock
// ---------------------------------------------------------------------------

// Takes the menu lock (every modal dialog holds it for its run): raises the
// lock counter and calls MenuLockChanged.
void MainMenuDisable();
// Releases the menu lock. At 0 MenuLockChanged is called; below 0 the message
// "Warning: MainMenuEnable is called too many times\n" is shown and the counter
// stays negative until later MainMenuDisable calls bring it back.
void MainMenuEnable();
// The lock counter (0 unlocked).
int MainMenuLockCount();
// What the main window disables while locked and enables again at 0: called
// with the counter after every MainMenuDisable and after a MainMenuEnable that
// brings it to 0. Null: nothing.
extern void (*MenuLockChanged)(int lockCount);

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

// One entry of a menu table; a list ends with an entry whose txi is -1.
struct MenuEntry {
    int32_t txi;      // TXI_ text identifier; -1 ends the list
    int32_t reserved; // -1
    int32_t command;  // sent when chosen; -1 for sub-menus and separators
    const char* text; // null in tables; set by MenuResolveTexts; owned in copies
    MenuEntry* subList;
    int (*enable)(void* context, int userValue); // 1 on, 0 off, -1 left out when built
    int (*check)(void* context);                 // checkable when set; checked on 1
    int (*visible)();                            // 0 leaves the entry without text
    kvWidget* popup;                             // the popup built for the sub-list
    int32_t userValue;
};

// Sets the texts of a list and its sub-lists from the text table; an entry
// whose visibility predicate answers 0 keeps no text (and its sub-list stays
// unresolved).
void MenuResolveTexts(MenuEntry* list);
// A deep copy (owned texts and sub-lists); null for a null list or when memory
// runs out.
MenuEntry* MenuCopy(const MenuEntry* list);
// Joins two lists made by MenuCopy or MenuAppend: the second's entries move
// behind the first's and its array is freed. A null list gives the other; when
// memory runs out both are freed and the result is null.
MenuEntry* MenuAppend(MenuEntry* first, MenuEntry* second);
// Frees a list made by MenuCopy or MenuAppend with its texts and sub-lists; a
// null list is ignored. Never for static tables.
void MenuFree(MenuEntry* list);
// Refreshes the actions of `popup` (a popup built for a top-level entry of
// `list`) from the enable and check predicates of its entries.
void MenuUpdateState(const MenuEntry* list, void* context, kvWidget* popup);

// Builds a menu bar in `parent` (a window or dialog with widgets) from the
// top-level entries of `table`: one popup per entry, stored in the entry.
// Choosing an action sends its command with event 0 to `parent`; opening a
// popup sends MSG_MENU_ABOUT_TO_SHOW with the popup. Null without widgets.
kvWidget* AppCreateMenuBar(MenuEntry* table, AnyWidget parent);
// A stand-alone popup menu titled `title` whose commands go to `parent` (for
// context menus); registered under its title. Null without widgets.
kvWidget* AppCreatePopupMenu(AnyWidget parent, const char* title);
// Appends the entries of `list` to `menu`: sub-lists become sub-menus (stored
// in their entries), "--" a separator, other texts actions carrying their
// command; an entry whose enable predicate answers -1 is left out.
void AppFillPopupMenu(AnyWidget parent, kvWidget* menu, MenuEntry* list);
// Adds a sub-menu titled `title` to `menu` whose commands go to `parent`;
// returns it (null without widgets). AppEnableWidget enables or disables it.
kvWidget* AppAddSubMenu(kvWidget* menu, const char* title, AnyWidget parent);
// Adds one action (checkable on request) or, for the text "--", a separator.
void AppAddMenuAction(kvWidget* menu, const char* text, int command, bool checkable);
void AppClearMenu(kvWidget* menu);
// Enables or checks every action directly in `menu` that carries `command`.
void AppEnableMenuCommand(kvWidget* menu, int command, int enabled);
void AppCheckMenuCommand(kvWidget* menu, int command, int checked);
// The actions directly in `menu`: text ("--" for a separator) and command.
std::vector<std::pair<std::string, int>> AppMenuActions(const kvWidget* menu);
int AppIsMenuCommandEnabled(const kvWidget* menu, int command);
int AppIsMenuCommandChecked(const kvWidget* menu, int command);
// Triggers the first action in `menu` or its sub-menus carrying `command`, as
// a click would; 0 when there is none. Opening a popup: AppShowMenu.
int AppTriggerMenuCommand(kvWidget* menu, int command);
// Makes the popup run its about-to-show handling, as opening it would.
void AppShowMenu(kvWidget* menu);
// Refills the Analyze menu before it shows (the main window installs it).
extern void (*AnalyzeMenuFiller)(kvWidget* menu);

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
// Results, graphs and printed pages are drawn through an AppPainter: the Qt
// side paints with QPainter (on screen, into images and into PDF); the
// recording side keeps every operation, with a fixed character width and line
// height, for layout tests. Colours are 0xBBGGRR (red in the low byte).

struct AppPoint {
    int x, y;
    bool operator==(const AppPoint&) const = default;
};

// A font: family, point size, weight and slant.
struct AppFont {
    std::string family;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool operator==(const AppFont&) const = default;
};

// A pen: colour, style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot)
// and width in pixels.
struct AppPen {
    uint32_t color = 0;
    int style = 0;
    int width = 1;
    bool operator==(const AppPen&) const = default;
};

// Brush patterns: 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward
// diagonal, 4 cross, 5 diagonal cross, 6 solid; anything else no fill.
class AppPainter {
public:
    virtual ~AppPainter() = default;
    virtual void setFont(const AppFont& font) = 0;
    virtual void setPen(const AppPen& pen) = 0;
    virtual void setBrush(uint32_t color, int pattern) = 0;
    // Text with its baseline at `baseline`, starting at x.
    virtual void drawText(int x, int baseline, const std::string& text) = 0;
    // The advance width of the text in the current font: blanks count, so
    // texts placed one after the other keep the spaces between them.
    virtual int textWidth(const std::string& text) = 0;
    // The current font's line spacing.
    virtual int lineSpacing() = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawPolyline(const AppPoint* points, int count) = 0;
    virtual void drawPolygon(const AppPoint* points, int count) = 0;
    virtual void drawRect(int x, int y, int width, int height) = 0;
    virtual void fillRect(int x, int y, int width, int height, uint32_t color) = 0;
    virtual void translate(int dx, int dy) = 0;
    virtual void rotate(double degrees) = 0;
    virtual void save() = 0;
    virtual void restore() = 0;
    // Starts a new page (printers); nothing elsewhere.
    virtual void newPage() {}
    // Limits what is drawn next to the rectangle (within the clip already
    // set) until the next restore; graphs clip their curves to the plot area.
    virtual void clipRect(int x, int y, int width, int height) = 0;
    // The opacity of what is drawn next, 0 to 1, until the next restore:
    // graphs draw their translucent areas with 0.5.
    virtual void setOpacity(double opacity) = 0;
};

// The recording painter: every operation as one line of text ("text 10 26
// Ply", "line 0 0 5 5", "font Sans 12 bold", ...), a character width of
// `charWidth` and a line spacing of `lineHeight` pixels.
class AppRecordingPainter : public AppPainter {
public:
    explicit AppRecordingPainter(int charWidth = 8, int lineHeight = 16);
    void setFont(const AppFont& font) override;
    void setPen(const AppPen& pen) override;
    void setBrush(uint32_t color, int pattern) override;
    void drawText(int x, int baseline, const std::string& text) override;
    int textWidth(const std::string& text) override;
    int lineSpacing() override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawPolyline(const AppPoint* points, int count) override;
    void drawPolygon(const AppPoint* points, int count) override;
    void drawRect(int x, int y, int width, int height) override;
    void fillRect(int x, int y, int width, int height, uint32_t color) override;
    void translate(int dx, int dy) override;
    void rotate(double degrees) override;
    void save() override;
    void restore() override;
    void newPage() override;
    void clipRect(int x, int y, int width, int height) override;
    void setOpacity(double opacity) override;

    std::vector<std::string> operations;
    AppFont font;
    AppPen pen;
    uint32_t brushColor = 0;
    int brushPattern = -1;

private:
    int charWidth_;
    int lineHeight_;
};

// Anchors of AppDrawText.
enum TextAnchor : int {
    TA_HCENTER = 0x1, TA_RIGHT = 0x2, TA_VCENTER = 0x4, TA_BOTTOM = 0x8, TA_ROTATED = 0x10,
};

// The pens of all text and of lines, polylines and outlines.
extern AppPen TextPen;
extern AppPen LinePen;
// The result font last selected with AppSetResultFont.
extern AppFont CurrentResultFont;

// Draws `text` (tabs shown as blanks) with TextPen so that (x, y) is the
// anchor `flags` names: 0x2 right edge, else 0x1 centre; 0x8 bottom, else 0x4
// middle; without flags the top left. With 0x10 the painter is rotated a
// quarter turn and the anchor moves along the rotated axes.
void AppDrawText(AppPainter* painter, int x, int y, int flags, const std::string& text);
// The width of the text and the line spacing of the painter's font; either
// output may be null.
void AppTextExtent(AppPainter* painter, const std::string& text, int* width, int* height);
// Selects result font kind 0 to 14 (families ResultFont / FixedResultFont, the
// sizes from ResultFontSize as the settings are now) and makes it
// CurrentResultFont.
void AppSetResultFont(AppPainter* painter, int kind);
// The font of a result font kind under the present settings.
AppFont ResultFontOfKind(int kind);
// TextPen's colour; with `printing`, black unless the printer prints colour.
void AppSetTextColor(uint32_t color, int printing);
// LinePen's style (other values keep it), width 1 and colour (printer rule as
// for text).
void AppSetLinePen(int style, uint32_t color, int printing);
// The painter's brush; with `printing` and no colour printer, white stays
// white and every other colour becomes black.
void AppSetFillBrush(uint32_t color, AppPainter* painter, int pattern, int printing);
// The count-1 segments between consecutive points, with LinePen.
void AppDrawPolyline(AppPainter* painter, const AppPoint* points, int count);
// The closed polygon through the first count-1 points, LinePen and the brush.
void AppDrawPolygon(int count, const AppPoint* points, AppPainter* painter);

// Asks for the PDF file and the colour mode of a print (AppHooks.printDialog
// when set, else the file dialog and a question; nothing without widgets).
// Returns 1 when accepted.
int AppPrintDialog();
// True when the printer exists and prints in colour.
bool AppPrinterInColour();
// The resolution of printed pages, dots per inch (600 at start).
void AppSetPrinterResolution(int dotsPerInch);
// Begins the print: a painter on a new PDF page whose origin lies 12 mm in
// from the left and top edges (the margins in printer pixels, rounded), or
// null when the file cannot be written. AppEndPrint finishes the file.
std::unique_ptr<AppPainter> AppBeginPrint();
void AppEndPrint(std::unique_ptr<AppPainter> painter);
// The margins of the last AppBeginPrint in printer pixels.
AppPoint AppPrinterMargins();
// Margin in printer pixels of 12 mm at `dotsPerInch`.
int PrinterMarginPixels(int dotsPerInch);
// A painter on a new white image of width by height pixels (brush black);
// AppSavePainterImage writes the image as PNG (1 on success).
std::unique_ptr<AppPainter> AppCreatePixmapPainter(int width, int height);
int AppSavePainterImage(AppPainter* painter, const std::string& path);
// Puts the text on the clipboard (nothing without widgets).
void AppSetClipboardText(const std::string& text);
// Puts the image of a painter made by AppCreatePixmapPainter on the clipboard;
// 1 when it did, 0 for another painter or without widgets.
int AppSetClipboardPainterImage(AppPainter* painter);

// The picture image that a page picture is taken from. AppLoadImage makes it
// anew, white and 500 by 450 pixels, and loads the file into it; it returns 1
// when the file was read, 0 when it could not be (the picture stays white).
// AppTakeScaledImage returns the picture scaled smoothly to fit width by
// height with its aspect ratio kept, and discards the picture; without a
// picture it says "Painter image source not defined" and returns null (null
// too for a width or height below 1).
struct AppImage;
struct AppImageDeleter {
    void operator()(AppImage* image) const;
};
using AppImagePtr = std::unique_ptr<AppImage, AppImageDeleter>;
int AppLoadImage(const std::string& path);
AppImagePtr AppTakeScaledImage(int width, int height);
// Width and height of an image in pixels (0 for null).
AppRect AppImageSize(const AppImage* image);

// ---------------------------------------------------------------------------
// File and font dialogs
// ---------------------------------------------------------------------------

// File kinds offered by AppFileDialog (bits), in the order their filter
// entries are added; "All files (*.*)" (bit 0x1) always comes last.
enum FileKindFlag : int {
    FK_ALL = 0x1, FK_CASE = 0x2, FK_BATCH = 0x4, FK_XML = 0x8, FK_TEXT = 0x10, FK_NASTRAN = 0x20,
    FK_IDEAS = 0x40, FK_ANSYS = 0x80, FK_ASKA = 0x100, FK_ABAQUS = 0x200, FK_NISA = 0x400, FK_LSDYNA = 0x800,
    FK_PYTHON = 0x1000, FK_CSV = 0x2000, FK_FEM = 0x4000,
};

// The filter text of the file kinds: their entries joined, each ended by
// ";;", the first selected; "All files (*.*);;" when no bit adds one.
std::string FileDialogFilter(int flags);

// Asks for a file: `mode` "Open" (an existing file), "Save" (starting at
// `name` in the last folder when a name is proposed; replacing a file is
// confirmed) or "Delete" (case files only). It starts in LastSelectedDirectory.
// Returns 1 with the chosen folder and file name, the folder becoming
// LastSelectedDirectory; 0 when cancelled (folder = the last folder, name
// unchanged); 0 after "Unknown dialog type %s" for another mode. The question
// goes through AppHooks.fileDialog when set; without widgets it is cancelled.
int AppFileDialog(const char* mode, int flags, std::string& folder, const char* title, std::string& name);

// Asks for a font starting at `family` and `*size` (size may be null); on
// confirmation writes the choice back and returns 1, else 0.
int AppFontDialog(int* size, std::string& family);

// ---------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------

struct AppBitmap; // a picture of the bitmap cache; opaque

constexpr int BITMAP_CACHE_SLOTS = 100;

// The cached bitmap of `name`, else the file Data/<name> beside the program
// loaded into the first free slot (a file that cannot be read gives an empty
// bitmap, cached like any other); with `mask` its corner colour shows
// through. A name is loaded once: later callers get it as it was made. Null
// after "ERROR: Bitmap name too long" (64 characters or more), "ERROR: Maximum
// number of bitmaps reached." or, without widgets, "Bitmap error".
const AppBitmap* AppLoadBitmap(const char* name, int mask);
// Width and height of a bitmap in pixels.
AppRect AppBitmapSize(const AppBitmap* bitmap);
// Shows the unmasked bitmap in the label `id` and sizes the label to it.
void AppSetLabelBitmap(kvDialog* dialog, int id, const char* name);
// Gives a push button the masked bitmap as its icon, at the bitmap's size.
void AppSetButtonBitmap(const char* name, kvWidget* button);
// Empties the cache (at the end of the program, before the application
// object goes).
void FreeBitmapCache();

// ---------------------------------------------------------------------------
// Result canvas: the window that shows a result page
// ---------------------------------------------------------------------------

// Closes a result window (its handler receives message 7).
void AppCloseResultWindow(kvWidget* view);

// The handler of a result window: (view, message, value). Message 4 brings
// the view data (the page), 5 asks for the first layout, 6 reports a resize
// (width + 65536 * height), 7 the close.
using ResultWindowHandler = int (*)(kvWidget* view, int code, intptr_t value);

// Creates a top-level result window whose messages go to `handler`, with a
// menu bar built from `menus` (AppCreateMenuBar; null: none; the table stays
// the caller's and must outlive the window): the handler receives (view, 4,
// value) before the window shows and message 5 is posted to it. Null without
// widgets (batch runs, headless tests).
kvWidget* AppCreateResultWindow(ResultWindowHandler handler, MenuEntry* menus, intptr_t value);
// The menu bar of a result window (null when it has none).
kvWidget* AppMacroViewMenuBar(const kvWidget* view);
// The data pointer of a result window (null for other widgets).
void AppSetViewData(kvWidget* view, void* data);
void* AppGetViewData(const kvWidget* view);
// Sets the size of the page the window scrolls over, in pixels.
void AppMacroViewSetPageSize(kvWidget* view, int width, int height);
// Asks for a repaint; the window paints the visible part of its page with the
// page painter installed below.
void AppMacroViewRepaint(kvWidget* view);
// Draws the part of the page that lies in the rectangle at (x, y) of the
// given size (page pixels) with `painter`, whose origin is the rectangle's
// top-left corner. The result window code installs it.
using ResultRegionPainter = void (*)(kvWidget* view, AppPainter* painter, int x, int y, int width, int height);
extern ResultRegionPainter ResultPagePainter;

// ---------------------------------------------------------------------------
// FE model views
// ---------------------------------------------------------------------------

// Shows the current FE import item's model and results in the main window's
// 3D viewer tab.
// provisional: the 3D viewer is not built; it shows "The 3D viewer is not
// available in this version." and opens nothing.
void AppOpen3DViewer(void* parent);

// Opens, or updates and raises, the preview window of the panel (IT_CPLATE) or
// cylinder (IT_CYLSHELL) being defined.
// provisional: shows "The model preview is not available in this version."
// and opens nothing.
void AppOpenModelPreview(int itemType, void* parent);

// Runs the store browser dialog modally, without parent, until it is closed:
// the tree of the items from the current case on (names, types, addresses,
// current items marked) and the chosen item's variables with their table
// rows. A run without the program's window says that it needs one.
void AppRunStoreBrowser();
