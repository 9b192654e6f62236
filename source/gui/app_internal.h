// Internals of the App layer shared by the files of source/gui (and its tests):
// the platform table behind the user-facing App functions, the path-resource
// table and the file helpers.
//
// Platform table:  AppMessage / AppQuestion / AppSetWaitCursor / SetFontSetting
//                  call through CurrentAppPlatform; HeadlessPlatform is the
//                  default, the Qt side (app_qt.cpp) installs its own.
#pragma once

#include "gui/app.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// The half of the App layer that differs between a run with widgets and one
// without. Every entry is set.
struct AppPlatform {
    // Takes down one level of the application's override cursor; true when it
    // was the wait cursor.
    bool (*releaseOverrideCursor)();
    // Puts up the wait cursor (one level).
    void (*setWaitCursor)();
    // Shows the message box; returns false when this side has no boxes.
    bool (*showMessage)(void* parent, const std::string& text);
    // Asks with a box and returns an AppAnswer; ANSWER_NONE without boxes.
    int (*askQuestion)(void* parent, int kind, const std::string& text);
    // Applies the application-wide font.
    void (*applyApplicationFont)(const std::string& family, int pointSize);
    // The desktop's size in pixels.
    AppRect (*desktopSize)();
    // True when this side can show boxes.
    bool hasBoxes;
};

extern const AppPlatform HeadlessPlatform;
extern const AppPlatform* CurrentAppPlatform;

// Hands a text meant for the batch log to the installed sink at `level` during a
// batch run (RunMode has RUN_BATCH); otherwise, or while no sink is installed,
// writes it to stderr.
void AppLogLine(int level, const std::string& text);

// Answers a question of `kind` without asking (app_headless.cpp): the next
// scripted answer when it is one of the kind's buttons, else the answer of the
// escape button; logs the question and the answer with AppLogLine.
int AnswerWithoutAsking(int kind, const std::string& text);

// ---- path resources (app_resource.cpp) ----

// One path resource: a single text or a list of folders.
struct PathResource {
    const char* name;
    bool isList;
    std::string value;                // single resources
    std::vector<std::string> entries; // list resources
};

// The resource of that exact name, or null.
PathResource* FindPathResource(std::string_view name);

// The system's temporary folder: $TMPDIR when set, else /tmp.
std::string SystemTempFolder();

// The program's temporary folder: the first "TempPath" entry, else
// SystemTempFolder().
std::string TempFolder();

// ---- files (app_file.cpp) ----

// The longest line ReadTextLines reads.
constexpr size_t TextLineMaxLength = 4096;

// The lines of a text file without their line ends (LF or CRLF; a UTF-8 byte
// order mark at the start is dropped); false when it is not a regular file
// that opens, or at a line longer than TextLineMaxLength, where reading stops
// (the lines before it are kept).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// `text` without white space at either end.
std::string StripWhite(std::string_view text);

// `text` with its ASCII letters in lower case.
std::string Lowered(std::string text);

// True when `path` names a folder (a symbolic link to one included).
bool IsFolder(const std::string& path);

// ---- settings and session (app_settings.cpp, app_session.cpp) ----

// The folder of the user's korvanrc: $HOME, else the home folder of the user's
// account; empty when neither is known.
std::string UserSettingsFolder();

// One action of the "Recent cases" menu.
struct RecentCaseMenuEntry {
    int command;      // 2147 + list position
    std::string text; // the file name without its folder
};

// The actions of the "Recent cases" menu: one per list position whose file
// exists, in list order.
std::vector<RecentCaseMenuEntry> RecentCasesMenuEntries();

constexpr int CMD_RECENT_CASE_FIRST = 2147;
constexpr int CMD_CLEAR_RECENT_CASES = 2157;
constexpr int RECENT_CASES_MAX = 10;

// The words a person reads for a command of a menu: the entry's text without
// "..." and "&", led by "Export to " in the Export menu, "Import from " in the
// Import menu and "New " in the New sub-menu; the buttons of the toolbar
// pane take the words of their menu commands. Empty for any other command.
std::string MenuCommandWords(int command);

// Marks `command` as the menu command being carried out while it lives (the
// previous one again afterwards).
class MenuCommandScope {
public:
    explicit MenuCommandScope(int command);
    ~MenuCommandScope();
    MenuCommandScope(const MenuCommandScope&) = delete;
    MenuCommandScope& operator=(const MenuCommandScope&) = delete;
    // The words of the command being carried out; empty outside one.
    static std::string CurrentWords();

private:
    int previous_;
};
