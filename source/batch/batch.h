// Batch files: the runner of the three kinds of batch file (the command
// language, rule-engine batches and Python scripts), the line reader,
// tokenizer and $-substitution of the command language, its command table, and
// the batch log with its levels and totals.
//
// This is the public header of source/batch: it declares what other folders
// may call. Everything here runs on the GUI thread; the tokenizer position and
// the log are single process-wide states that a command, its rule-engine twin
// and a nested include share in turn.
#pragma once

#include "store/store.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// The batch log
// ---------------------------------------------------------------------------

// The text of the separator line that a later batch run of the same process
// writes before its own lines.
inline constexpr char BatchLogSeparator[] = "________________________";

// Writes one line of the batch log, `batch_log.txt` in the folder
// "WorkBatchPath" (the launch folder while that is empty), at a level of
// BatchLogLevel (gui/app.h):
// - BL_OPEN_NEW and BL_OPEN_APPEND (re)open the log, new (truncated) or for
//   appending; any other level opens a new log when none is open. A new log
//   begins with "Korvan <version>" and an empty line. Opening resets both
//   counters, and so does a failed opening, which prints "Error opening log
//   file '%s'" on stdout once per process.
// - BL_WARNING and BL_ERROR prefix "Warning: " and "Error: " and count.
// - BL_CLOSE writes the line, then "(No errors or warnings:)" or the error and
//   warning totals and an empty line, and closes the log.
// The message has no length limit; a '%' inside the formatted message reaches
// the file literally. Lines are flushed at once. While no log is open (it
// cannot be created) the lines go to stderr.
void BatchLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats the arguments and writes the text unchanged to `file` when one is
// given; echoes it on stdout when the Console setting is on. Writes nothing
// else (no newline of its own).
void BatchLogPrint(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The batch-log writer of the App layer (AppSetBatchLogSink): writes `text` at
// `level` as BatchLog does, without the console echo, which AppMessage makes
// itself.
void WriteBatchLogLine(int level, const char* text);

// The output sink of the rule engine and the Python interpreter: writes the
// line as a plain line of the batch log.
void WriteScriptOutputToBatchLog(const char* line);

// Writes an error line of a script engine as an "Error: " line of the batch
// log, counted in its totals.
void WriteScriptErrorToBatchLog(const char* line);

// Closes the log without totals when it is open (end of the program, or a
// test that starts afresh). The next line opens a new log.
void CloseBatchLog();

// True when `path` is the batch log being written (the same file, whatever
// the name it is reached by). Every batch reader refuses it as an input: each
// line read would add a line to it, and the read would never end.
bool IsBatchLogFile(const std::string& path);

// The error line of a batch reader refusing the batch log as its input
// ("Input file '<path>' not read: it is the batch log being written") when
// `path` is that log, else the empty text.
std::string BatchLogInputRefusal(const std::string& path);

// The largest input file a batch reader takes (definition files, rule batch
// files): a larger one is refused with an error line stating the bound.
constexpr std::uintmax_t BATCH_MAX_INPUT_BYTES = std::uintmax_t{64} << 20;

// Set by the rule engine's `(exit)`: the batch run stops after the command
// that asked, the log gets its totals, and the program ends without opening a
// window. `BatchExitCode` is the code asked for (0 without one).
extern bool BatchExitRequested;
extern int BatchExitCode;

// The counters of the open log (both 0 after opening).
int BatchLogErrorCount();
int BatchLogWarningCount();

// ---------------------------------------------------------------------------
// Running batch files
// ---------------------------------------------------------------------------

// Set when the process starts, cleared by the first RunBatchFile: the first
// run starts a new log and takes the unit scale factors; later runs change to
// "WorkBatchPath" and append to the log after the separator line.
extern bool FirstBatchRun;

// The unit scale factors (length, force, mass) that the object definition
// readers of the `read` command apply; taken from VRG_fescale_length,
// VRG_fescale_force and VRG_fescale_mass at the first batch run (0 becomes 1).
extern double BatchLengthScale;
extern double BatchForceScale;
extern double BatchMassScale;

// Runs the batch file BatchFileName of the folder "WorkBatchPath" with RunMode's
// batch bit set, and writes its log: the date, the working directory, the
// batch variables, every line the runner reports, and "End of batch file '%s'"
// or "Interrupted batch file '%s'" with the totals. The runner is chosen by the
// end of the name, ignoring case: ".kba" the command language, ".kvb" a
// rule-engine batch, ".py" a Python script; another name runs nothing and
// counts as run to its end. `makeCase` 1 makes sure a current case exists
// first (start-up passes 1, the menu and the report macros 0). Returns
// non-zero when the file ran to its end, 0 when it was interrupted.
int RunBatchFile(int makeCase);

// Runs the command-language file `fileName` of the folder "WorkBatchPath" line
// by line until its end or a command that returns 0. Returns the last
// command's result (1 for an empty file); 0 after "Error opening batch file
// '%s'" when the file cannot be opened. Also used by `include`, with
// `makeCase` 0.
int RunOwnBatchFile(const char* fileName, int makeCase);

// A reserve factor of a laminate failure result (VRL_RF) that is undefined or
// beyond any bound, for a reason the input data check cannot see, becomes a
// counted warning naming the laminate, the load and the reason (the forces and
// moments of the load's variable part are all zero, or no layer's criterion
// has allowables for its stress state), once for each result however often it
// is read. Returns 1 for an unbounded reserve factor (warned now or before); 0
// for a bounded one or a null laminate or result, nothing logged.
int LogMissingReserveFactor(Handle laminate, Handle loading, Handle failureResult);

// Runs the report macro `macro` (a registered title, else a file name) and
// writes its page as text to the file `path` (appended with `append`), as the
// batch command `do` does; batch runs, rules and scripts share it. Returns the
// empty text when the macro ran and its page was written; otherwise the error
// line: the macro not found, no page made, the file not written (a pipe, a
// device, a missing folder, a write past the file-size limit), the macro not
// compiled (its page with the compile report is still written) or stopped by
// a runtime error.
std::string RunMacroIntoFile(const std::string& macro, const std::string& path, bool append);

// Runs BatchFileName of "WorkBatchPath" as a batch of rule-engine commands.
// Returns 1 when it ran without an error line (the engine's error messages
// reach the log as counted error lines); 0 when one was written, and after an
// error line naming the reason when it could not be opened or the engine has
// no environment. `(exit)` inside the file ends
// the whole process at once (the engine's own command), without a log total.
int RunRuleBatchFile(int makeCase);

// Runs BatchFileName of "WorkBatchPath" as a Python script; its printed lines
// reach the log as plain lines. Returns 1 when it ran to its end; 0 after
// "Error reading file '%s'" (an error) followed by the traceback or reason,
// one plain line each, when it raised or could not run.
int RunPythonBatchFile(int makeCase);

// The longest command line (joined lines included) that is run.
inline constexpr size_t BATCH_MAX_LINE = 1 << 20;

// Reads the next line of `file` into `line`: the newline (LF or CRLF) becomes a
// blank, and a backslash just before the newline becomes a blank too and joins
// the following line, whose text is read onto the same line. Reading stops
// once the line holds more than BATCH_MAX_LINE characters, so an endless line
// never fills the memory. Returns the number of characters read into `line`,
// 0 at the end of the file.
size_t ReadBatchLine(std::string& line, std::istream& file);

// Reads and runs one command line: a line longer than BATCH_MAX_LINE is the
// error "file:line: line longer than ..." and gives 0. Echoes it as "(%3d) %s" with `lineNumber`,
// skips blank lines and lines whose first non-blank character is '#', looks
// the command word up (ignoring case) and calls its handler with the rest of
// the line. An unknown word is the warning "Check syntax (unknown command
// '%s')" and gives 1. A handler that returns 0 without an error line of its
// own gets "Command '%s' failed; the batch file is interrupted". Returns 0 at
// the end of the file, else the handler's result (1 for comments, blank lines
// and unknown commands).
int RunBatchLine(std::istream& file, int lineNumber);

// ---------------------------------------------------------------------------
// Tokens and batch variables
// ---------------------------------------------------------------------------

// The next token of `text` (restart non-zero) or of the text being tokenized
// (restart 0, `text` ignored), after $-substitution; nothing at the end of the
// text and for a token whose variable is undefined. Blanks, tabs and newlines
// separate tokens; a token that begins with a double quote runs to the next
// double quote, without the quotes. The tokenizer writes terminating zeros into
// the text, which must stay alive while it is tokenized.
std::optional<std::string> NextBatchToken(char* text, int restart);

// True when the text being tokenized has no token left, so that a NextBatchToken
// that gave nothing was at the end rather than at an undefined variable.
bool BatchTokensExhausted();

// The token with its first "$<digit>" replaced by the value of that batch
// variable; the token unchanged when its first '$' is not followed by a digit
// or it has none; nothing, after the error "Variable $%c is undefined (use
// command line option -p)", when the variable is undefined. Only the first '$'
// is looked at.
std::optional<std::string> SubstituteBatchVariable(const char* token);

// Removes trailing white space (blanks, tabs, newlines, carriage returns) in
// place; a null text is left alone.
void TrimRight(char* text);

// ---------------------------------------------------------------------------
// The command table
// ---------------------------------------------------------------------------

// A command handler: takes the rest of the command line as a writable text,
// reads its arguments with NextBatchToken, reports through BatchLog and returns
// non-zero to go on with the next line, 0 to interrupt the batch file.
using BatchCommandHandler = int (*)(char* arguments);

// One row of the command table.
struct BatchCommand {
    const char* name;            // lower case, at most 19 characters
    BatchCommandHandler handler; // null in the end row
};

// The sixteen commands in their fixed order, then the end row named
// "dummy-I_am_last!" with a null handler.
constexpr int BATCH_COMMAND_COUNT = 16;
extern const BatchCommand BatchCommandTable[BATCH_COMMAND_COUNT + 1];

// The first row whose name equals `word` exactly (callers lower-case it), or
// null when none does.
const BatchCommand* FindBatchCommand(std::string_view word);
