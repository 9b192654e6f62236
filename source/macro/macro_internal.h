// Internals of the macro language shared by the files of source/macro.
//
// The state of one macro run lives in one record, MacroRunState:
//
//   tokenizer     the line being read, the position in it, the caret where
//                 the current token began, the line counter and the file name
//   stack         the value stack (20 slots, at most 19 values)
//   stores        the double store, the string store and the legend texts
//   one-shot fmt  the format the next closing parenthesis uses once
//   run lists     two int lists and two text lists of select blocks and menus
//   compile       depth, the file last reported, the argument cursor, the
//                 scratch lists of menuselect and the include chain
//
// A nested ExecuteMacro (a batch file, rule tool or script started by a macro
// runs another macro) gets a fresh record and the outer one is put back after
// it, so the outer run keeps its stack, stores and lists.
#pragma once

#include "macro/macro.h"

#include <optional>
#include <string>
#include <vector>

struct MacroTokenizer {
    std::string line;       // current line, its line end kept as '\n'
    size_t position = 0;    // next character to read
    size_t caret = 0;       // where the current token began
    int lineCount = 0;      // newline tokens and joined lines read
    std::string path;       // file being read, for messages
};

struct MacroRunState {
    MacroTokenizer tokenizer;
    MacroStack stack;
    std::vector<std::vector<double>> doubleStore;
    std::vector<std::optional<std::string>> stringStore;
    std::vector<std::optional<std::string>> legendTexts;
    std::string oneShotFormat;
    std::vector<int> runInts[2];        // select candidates, chosen ids
    std::vector<std::string> runTexts[2]; // select labels, chosen labels
    int compileDepth = 0;
    std::string lastReportedFile;
    MacroArg** argCursor = nullptr;
    std::vector<int> collectedNumbers;
    std::vector<std::string> collectedTexts;
    std::vector<std::string> menuNames;
    std::vector<std::string> includeChain;
    MacroRunOutcome outcome;
    bool running = false;   // a macro runs on this record
};

// The record of the run in progress (or of the idle state between runs).
MacroRunState& CurrentMacroRun();

// Puts a fresh record in place for a run started while another runs, and the
// old one back after it; false (nothing changed) when 8 runs are already
// nested. A run started while none runs uses the idle record.
bool PushMacroRun();
void PopMacroRun();
int MacroRunDepth();

// The text with its ASCII letters in lower case.
std::string MacroLowerCase(std::string text);

// Resets the tokenizer for a new file.
void ResetMacroTokenizer(const std::string& path);

// Points the argument cursor at a cell (a node's argument list head).
void SetMacroArgCursor(MacroArg** cell);

// Writes the compile error report of the current file once per failing file.
void ReportCompileError(MacroContext* ctx);
// "If(s) without endif(s)." or "For(s) without forend(s)."; 1 when reported.
int CheckOpenBlocks(MacroContext* ctx);
void ReportUnknownToken(MacroContext* ctx, const char* token);

// Adds one text element to the page at a row and column (the page-output door
// of the macro language); the page pointer of the context is kept current.
void AddMacroPageText(MacroContext* ctx, int row, int column, int font, int flags, int32_t colour,
                      const char* text);

// The compile and run functions of the core rows.
int CompileSemicolon(MacroContext* ctx);
int CompileString(MacroContext* ctx);
int CompileParenthesis(MacroContext* ctx);
int CompileCloseParenthesis(MacroContext* ctx);
int CompileIf(MacroContext* ctx);
int CompileThen(MacroContext* ctx);
int CompileElse(MacroContext* ctx);
int CompileEndif(MacroContext* ctx);
int CompileFor(MacroContext* ctx);
int CompileForTableVar(MacroContext* ctx);
int CompileForEnd(MacroContext* ctx);
int CompileInclude(MacroContext* ctx);
int CompileHeaderKey(MacroContext* ctx);
int CompileConversion(MacroContext* ctx);
// provisional: the compile side of a word whose family is not built yet; the
// node gets nothing and the word does nothing.
int CompileProvisionalWord(MacroContext* ctx);

// Statement side.
int RunPrintText(MacroContext* ctx);
int RunPrintNumber(MacroContext* ctx);
int RunNewline(MacroContext* ctx);
int RunSemicolon(MacroContext* ctx);
int RunIf(MacroContext* ctx);
int RunThen(MacroContext* ctx);
int RunInclude(MacroContext* ctx);
int RunMatrixClear(MacroContext* ctx);
int RunPrintConversion(MacroContext* ctx);

// Calculator side.
int RunPushText(MacroContext* ctx);
int RunPushNumber(MacroContext* ctx);
int RunCloseParenthesis(MacroContext* ctx);
int RunAdd(MacroContext* ctx);
int RunSubtract(MacroContext* ctx);
int RunMultiply(MacroContext* ctx);
int RunDivide(MacroContext* ctx);
int RunMod(MacroContext* ctx);
int RunChs(MacroContext* ctx);
int RunSin(MacroContext* ctx);
int RunCos(MacroContext* ctx);
int RunEqual(MacroContext* ctx);
int RunLess(MacroContext* ctx);
int RunGreater(MacroContext* ctx);
int RunAnd(MacroContext* ctx);
int RunOr(MacroContext* ctx);
int RunBitAnd(MacroContext* ctx);
int RunNot(MacroContext* ctx);
int RunSwap(MacroContext* ctx);
int RunDrop(MacroContext* ctx);
int RunStore(MacroContext* ctx);
int RunRecall(MacroContext* ctx);
