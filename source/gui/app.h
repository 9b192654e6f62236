// The App layer: the plain functions through which the core reaches the user,
// the file system and the settings. The core never includes Qt headers; it calls
// these. A Qt implementation stands behind the user-facing ones in windowed mode
// and a headless one in batch and service mode and in tests.
#pragma once

#include <cstdarg>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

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

// Starts `program` with `arguments` (split into words as a shell would, double
// quotes grouping) as a separate process and returns 0 at once without waiting.
// A program that cannot be started is reported with "Could not start %s".
int AppStartProcess(const char* program, const char* arguments);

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

// Refills `menu` (a QMenu) as the "Recent cases" menu: one action per existing
// file, command 2147 plus its list position, then a separator and "Clear recent
// cases" (command 2157).
void FillRecentCasesMenu(void* menu);

// Refills the "Recent cases" node of the case browser.
void FillRecentCasesTree();

// ---------------------------------------------------------------------------
// Drawing: the App painter through which result pages are drawn. A painter is
// an opaque handle of the toolkit's painter.
// ---------------------------------------------------------------------------

class kvWidget;

// Selects result font kind 0 to 14 into the painter.
void AppSetResultFont(void* painter, int kind);
// The width of `text` and the line spacing of the painter's font; either
// output may be null.
void AppTextExtent(void* painter, const char* text, int* width, int* height);
// Draws `text` anchored at (x, y) by `flags`: 0x1 centred, 0x2 right-aligned,
// 0x4 middle, 0x8 bottom; without flags (x, y) is its top-left corner.
void AppDrawText(void* painter, int x, int y, int flags, const char* text);
// The colour (0x00BBGGRR) of text; black when `printing` and the printer is
// not in colour mode.
void AppSetTextColor(int color, int printing);
// The style (0 solid to 4 dash-dot-dot), width 1 and colour of lines.
void AppSetLinePen(int style, int color, int printing);
// Draws the count - 1 segments between `count` points (x, y pairs).
void AppDrawPolyline(void* painter, const int* points, int count);
// Starts the next page of the print job that `painter` draws.
void AppPrinterNewPage(void* painter);
// Closes a result window (its handler receives message 7).
void AppCloseResultWindow(kvWidget* view);
