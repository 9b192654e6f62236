// The compiler of macro bodies: looks each token up in the active keyword
// table, lets the row's compile function fill the node and open or close
// nested blocks, reads named constants and numbers, and writes the compile
// error reports into the page.
#include "macro/macro_internal.h"

#include "gui/app.h"
#include "results/results.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Compiles macro text into a tree of MacroNode. CompileMacroBlock reads tokens, finds the table
// row of each and calls the row's compile function, whose result steers it: negative fails, 0
// keeps the row's run function, 1 and 2 close the block, 3 and 4 open a child block by recursion,
// and 5 leaves the node without a run function. Blocks pass opener, table, closeStatus and
// elseMarker to each other through MacroContext, while the tokenizer, argument cursor and
// collected menu entries live in the run state that includes share.
constexpr int IncludeDepthLimit = 16;

// Reads the decimal floating-point number at the start of the token (the rest
// is ignored); false when the token does not begin with one.
bool ReadLeadingNumber(const std::string& token, double* value)
{
    size_t end = 0;
    if (end < token.size() && (token[end] == '+' || token[end] == '-'))
        ++end;
    const size_t digitsFrom = end;
    while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end])))
        ++end;
    size_t digits = end - digitsFrom;
    if (end < token.size() && token[end] == '.') {
        const size_t fractionFrom = ++end;
        while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end])))
            ++end;
        digits += end - fractionFrom;
    }
    if (digits == 0)
        return false;
    // The exponent is taken only if a digit follows: "3e-2x" reads as 0.03, "3east" as 3.
    if (end < token.size() && (token[end] == 'e' || token[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < token.size() && (token[exponent] == '+' || token[exponent] == '-'))
            ++exponent;
        if (exponent < token.size() && std::isdigit(static_cast<unsigned char>(token[exponent]))) {
            while (exponent < token.size() && std::isdigit(static_cast<unsigned char>(token[exponent])))
                ++exponent;
            end = exponent;
        }
    }
    const size_t from = token[0] == '+' ? 1 : 0;
    const std::from_chars_result read = std::from_chars(token.data() + from, token.data() + end, *value);
    return read.ec == std::errc() || read.ec == std::errc::result_out_of_range;
}

// Compiles a token that no row matches: a named constant or a number becomes
// a literal node (or a collected menu number); anything else is reported.
int CompileLiteral(MacroContext* ctx, MacroNode* node, const std::string& token)
{
    const MacroRunFn literal = ctx->table == MacroCalculatorTable ? RunPushNumber : RunPrintNumber;
    if (LookupMacroConstant(token.c_str()) == 0) {
        node->run = literal;
        return 0;
    }
    double value = 0.0;
    if (!ReadLeadingNumber(token, &value)) {
        ReportUnknownToken(ctx, token.c_str());
        return -1;
    }
    if (ctx->menuCollect) {
        // From 0 upward this rounds to the nearest whole number, so 2.5 becomes 3. The range test
        // comes before the cast because converting a double that does not fit an int is undefined.
        const double rounded = value + 0.5;
        if (!(rounded > INT_MIN && rounded < INT_MAX))
            return -1;
        CurrentMacroRun().collectedNumbers.push_back(static_cast<int>(rounded));
        return 0;
    }
    if (AddDoubleArg(value) != 0)
        return -1;
    node->run = literal;
    return 0;
}

void FreePageMacroTree(void* tree)
{
    MacroNode* nodes = static_cast<MacroNode*>(tree);
    FreeMacroNodes(&nodes);
}

} // namespace

std::string MacroLowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first matching row wins, so row order matters. A keyword that ends in a dot or starts with a
// quote matches as a prefix; others must equal the whole token. Table keywords have to be lower
// case, since only the token is lowered.
int LookupMacroKeyword(const MacroKeyword* table, const char* token, MacroContext* ctx)
{
    if (table == nullptr || token == nullptr)
        return -1;
    const std::string lowered = MacroLowerCase(token);
    for (int row = 0; table[row].keyword != nullptr; ++row) {
        const char* keyword = table[row].keyword;
        const size_t length = std::strlen(keyword);
        const bool prefix = (length > 0 && keyword[length - 1] == '.') || keyword[0] == '"';
        const bool match = prefix ? lowered.compare(0, length, keyword) == 0 : lowered == keyword;
        if (!match)
            continue;
        // The attribute is cut from the original token, which keeps its case; lowering keeps the
        // length, so the offset fits both. A whole-word match clears it, so no earlier attribute
        // lingers.
        if (ctx != nullptr)
            ctx->attribute = prefix ? std::string(token + length) : std::string();
        return row;
    }
    return -1;
}

MacroNode* CompileMacroBlock(MacroContext* ctx)
{
    MacroRunState& run = CurrentMacroRun();
    // Depth counts nested blocks and includes alike, so the collected menu entries are reset by
    // the outermost call and not by an include in the middle of a menu.
    if (++run.compileDepth == 1) {
        run.lastReportedFile.clear();
        run.collectedNumbers.clear();
        run.collectedTexts.clear();
        run.menuNames.clear();
    }
    int status = 0;
    MacroNode* head = nullptr;
    const MacroKeyword* table = ctx->table;
    if (table == nullptr) {
        status = -1;
    } else {
        // The first node stands for the opener, or stays blank without one, so even an empty block
        // returns a list and null can mean failure.
        head = new MacroNode;
        // The opening keyword's compile function runs a second time here, now for the child's
        // first node. ctx->opener is set during this call and cleared after it, which is how
        // CompileIf, CompileThen and CompileFor tell the two calls apart.
        if (ctx->opener != nullptr) {
            SetMacroArgCursor(&head->args);
            const MacroKeyword* opener = ctx->opener;
            const int code = opener->compile != nullptr ? opener->compile(ctx) : 0;
            if (code < 0)
                status = code;
            else if (code == 0 || code == 4)
                head->run = opener->run;
            ctx->opener = nullptr;
        }
    }
    bool hadElse = false;
    MacroNode* last = head;
    std::string token;
    while (status == 0 && ReadMacroToken(ctx, MTM_NORMAL, token)) {
        MacroNode* node = new MacroNode;
        last->next = node;
        last = node;
        SetMacroArgCursor(&node->args);
        const int row = LookupMacroKeyword(table, token.c_str(), ctx);
        if (row < 0) {
            status = CompileLiteral(ctx, node, token);
            continue;
        }
        const MacroKeyword& keyword = table[row];
        const int code = keyword.compile != nullptr ? keyword.compile(ctx) : 0;
        if (code < 0) {
            status = code;
        } else if (code == 0) {
            node->run = keyword.run;
        } else if (code == 1 && ctx->elseMarker && hadElse) {
            status = -1;
        } else if (code == 1 || code == 2) {
            node->run = keyword.run;
            // Without an else, endif stands in the then block and must end the if block as well,
            // so closeStatus 1 asks the parent to close too. After an else, the then block is
            // already closed and endif ends just the if block.
            ctx->closeStatus = code == 2 && !hadElse ? 1 : 0;
            status = 1;
        } else if (code == 3 || code == 4) {
            if (code == 4)
                node->run = keyword.run;
            ctx->opener = &keyword;
            node->child = CompileMacroBlock(ctx);
            if (node->child == nullptr) {
                status = ctx->closeStatus < 0 ? ctx->closeStatus : -1;
            } else if (ctx->closeStatus < 0) {
                status = ctx->closeStatus;
            } else if (ctx->closeStatus > 0) {
                status = 1;
                ctx->closeStatus = 0;
            } else if (ctx->elseMarker) {
                if (hadElse)
                    status = -1;
                hadElse = true;
                ctx->elseMarker = false;
            }
            // Lookups here use the local table, but CompileLiteral and child blocks read
            // ctx->table, which a parenthesis has changed, so it is put back.
            ctx->table = table;
        }
    }
    if (ctx->column != 0) {
        ++ctx->row;
        ctx->column = 0;
    }
    if (status < 0) {
        ctx->closeStatus = status;
        FreeMacroNodes(&head);
        // A failure passes here once for each enclosing block, yet is reported once per file:
        // first for a broken include, then for the file that includes it.
        if (ctx->path != run.lastReportedFile) {
            ReportCompileError(ctx);
            run.lastReportedFile = ctx->path;
        }
    }
    if (--run.compileDepth == 0) {
        if (status == 0 && CheckOpenBlocks(ctx))
            FreeMacroNodes(&head);
        if (ctx->page != nullptr) {
            // The page takes the tree together with the function that frees it, so a caller that
            // compiles for a page must not free the returned head.
            ctx->page->macroTree = head;
            ctx->page->freeMacroTree = FreePageMacroTree;
            ctx->page->chosenIndex = -1;
        }
        run.collectedNumbers.clear();
        run.collectedTexts.clear();
        run.menuNames.clear();
    }
    return head;
}

void ReportCompileError(MacroContext* ctx)
{
    MacroRunState& run = CurrentMacroRun();
    const MacroTokenizer& tk = run.tokenizer;
    // The outcome keeps the first failure, so with a broken include it names the included file
    // rather than the one that includes it.
    if (!run.outcome.compileFailed) {
        run.outcome.compileFailed = true;
        run.outcome.file = ctx->path;
        run.outcome.line = tk.lineCount + 1;
    }
    AddMacroReportLine(ctx, "Error in file %s on line %d:", ctx->path.c_str(), tk.lineCount + 1);
    std::string line = tk.line;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    AddMacroReportLine(ctx, "%s", line.c_str());
    AddMacroReportLine(ctx, "%s^", std::string(tk.caret, '-').c_str());
    ++ctx->row;
}

int CheckOpenBlocks(MacroContext* ctx)
{
    if (ctx->openIfs > 0)
        AddMacroReportLine(ctx, "If(s) without endif(s).");
    else if (ctx->openLoops > 0)
        AddMacroReportLine(ctx, "For(s) without forend(s).");
    else
        return 0;
    return 1;
}

void ReportUnknownToken(MacroContext* ctx, const char* token)
{
    ++ctx->row;
    ctx->column = 0;
    const std::string text = "PARSE file " + ctx->path + ": unknown string >" + token + "< in line " +
                             std::to_string(CurrentMacroRun().tokenizer.lineCount + 1);
    AddMacroPageText(ctx, ctx->row, 0, ctx->font, 0, ctx->colour, text.c_str());
}

// ---------------------------------------------------------------------------
// Compile functions of the core rows
// ---------------------------------------------------------------------------

int CompileSemicolon(MacroContext*)
{
    return 0;
}

int CompileProvisionalWord(MacroContext*)
{
    return 5;
}

int CompileString(MacroContext* ctx)
{
    // The attribute starts after the opening quote and must still end with the closing one, which
    // is then removed. An empty string passes, a lone quote fails.
    std::string& text = ctx->attribute;
    if (text.empty() || text.back() != '"')
        return -1;
    text.pop_back();
    if (ctx->menuCollect) {
        CurrentMacroRun().collectedTexts.push_back(text);
        return 5;
    }
    return AddTextArg(text.c_str()) == 0 ? 0 : -1;
}

int CompileParenthesis(MacroContext* ctx)
{
    ctx->table = MacroCalculatorTable;
    return 3;
}

int CompileCloseParenthesis(MacroContext*)
{
    return 1;
}

int CompileIf(MacroContext* ctx)
{
    // Second call, from the child block: the if was counted and its condition opened the first
    // time, so nothing may be counted again.
    if (ctx->opener != nullptr)
        return 5;
    ++ctx->openIfs;
    ctx->condition = true;
    return 4;
}

int CompileThen(MacroContext* ctx)
{
    if (ctx->opener != nullptr)
        return 5;
    if (!ctx->condition)
        return -1;
    ctx->condition = false;
    return 4;
}

int CompileElse(MacroContext* ctx)
{
    if (ctx->condition) {
        AddMacroReportLine(ctx, "IF without THEN");
        return -1;
    }
    ctx->elseMarker = true;
    return 1;
}

int CompileEndif(MacroContext* ctx)
{
    if (ctx->condition) {
        AddMacroReportLine(ctx, "IF without THEN");
        return -1;
    }
    if (ctx->openIfs <= 0)
        return -1;
    --ctx->openIfs;
    return 2;
}

int CompileFor(MacroContext* ctx)
{
    // The first call just opens the block; the loop is counted on the second, inside the child.
    if (ctx->opener == nullptr)
        return 4;
    ++ctx->openLoops;
    return 5;
}

int CompileForTableVar(MacroContext* ctx)
{
    // Runs twice like CompileFor and reads a token each time, so two words follow the keyword: the
    // first becomes an argument of the loop's node, the second of the child's first node.
    std::string name;
    if (!ReadMacroToken(ctx, MTM_NORMAL, name) || AddTextArg(name.c_str()) != 0)
        return -1;
    return CompileFor(ctx);
}

int CompileForEnd(MacroContext* ctx)
{
    if (ctx->openLoops <= 0)
        return -1;
    --ctx->openLoops;
    return 1;
}

int CompileHeaderKey(MacroContext* ctx)
{
    std::string rest;
    ReadMacroToken(ctx, MTM_LINE, rest);
    return 5;
}

int CompileConversion(MacroContext* ctx)
{
    static const struct {
        const char* word;
        double factor;
    } Units[] = {{"in", 0.0254}, {"ft", 0.3048}, {"lbf", 4.4482216152605}, {"lbm", 0.45359237}, {"psi", 6894.757}};
    for (const auto& unit : Units)
        if (ctx->attribute == unit.word)
            return AddDoubleArg(unit.factor) == 0 ? 0 : -1;
    return -1;
}

namespace {

// Opens `name` in the first MacroPath folder that holds it; null with the
// error page rows when none does.
std::FILE* OpenIncludedFile(MacroContext* ctx, const std::string& name, std::string& path)
{
    std::string folders;
    // Starting with ENOENT means that an empty MacroPath is reported as file not found. Another
    // error, such as denied access, does not stop the search but is kept for the report.
    int error = ENOENT;
    for (int n = 0;; ++n) {
        const std::optional<std::string> folder = AppGetResource("MacroPath", n);
        if (!folder)
            break;
        folders += (folders.empty() ? "" : " ") + *folder;
        path = *folder + AppDirSeparator() + name;
        if (std::FILE* file = std::fopen(path.c_str(), "r"))
            return file;
        if (errno != ENOENT)
            error = errno;
    }
    ++ctx->row;
    AddMacroPageText(ctx, ctx->row, 0, 2, 0, 255, "Error: ");
    if (error == ENOENT) {
        AddMacroPageText(ctx, ctx->row, 1, 2, 0, 255, ("No " + name + " in").c_str());
        ++ctx->row;
        AddMacroPageText(ctx, ctx->row, 0, 2, 0, 255, folders.c_str());
    } else {
        AddMacroPageText(ctx, ctx->row, 1, 2, 0, 255, std::strerror(error));
        AddMacroPageText(ctx, ctx->row, 2, 2, 0, 255, ": ");
        AddMacroPageText(ctx, ctx->row, 3, 2, 0, 255, path.c_str());
    }
    return nullptr;
}

// The file's identity for the include chain: its resolved path.
std::string ResolvedPath(const std::string& path)
{
    // One file reached by two spellings or through a link gets one identity this way. With a null
    // buffer realpath allocates the result, which has to be freed here.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string text(resolved);
    std::free(resolved);
    return text;
}

} // namespace

int CompileInclude(MacroContext* ctx)
{
    std::string name;
    if (!ReadMacroToken(ctx, MTM_NORMAL, name) || name == "\n")
        return -1;
    std::string path;
    std::FILE* file = OpenIncludedFile(ctx, name, path);
    if (file == nullptr)
        return -1;
    MacroRunState& run = CurrentMacroRun();
    const std::string identity = ResolvedPath(path);
    std::vector<std::string>& chain = run.includeChain;
    const bool onChain = std::find(chain.begin(), chain.end(), identity) != chain.end();
    // A file already on the chain would include itself without end. The length is tested before
    // the push, so 16 entries still admit one more and 17 do not.
    if (onChain || chain.size() > IncludeDepthLimit) {
        std::fclose(file);
        AddMacroReportLine(ctx, onChain ? "Include of %s refused: the file is already being compiled."
                                        : "Include of %s refused: more than 16 nested includes.",
                           path.c_str());
        return -1;
    }
    chain.push_back(identity);
    // The included text is read through the same tokenizer, argument cursor and context, so their
    // state is saved and later restored to go on just after the include.
    const MacroTokenizer savedTokenizer = run.tokenizer;
    MacroArg** const savedCursor = run.argCursor;
    const MacroKeyword* const savedOpener = ctx->opener;
    std::FILE* const savedFile = ctx->file;
    const std::string savedPath = ctx->path;
    std::string savedTitle;
    if (ctx->page != nullptr) {
        savedTitle = ctx->page->macroTitle;
        ctx->page->macroTitle = name;
    }
    ResetMacroTokenizer(path);
    run.tokenizer.lineCount = 0;
    ctx->file = file;
    ctx->path = path;
    ctx->opener = nullptr;
    MacroNode* tree = CompileMacroBlock(ctx);
    run.tokenizer = savedTokenizer;
    // The nested compile moved the cursor to its own nodes; AddIncludeArg below needs it back on
    // the include's node.
    run.argCursor = savedCursor;
    ctx->opener = savedOpener;
    ctx->file = savedFile;
    ctx->path = savedPath;
    if (ctx->page != nullptr)
        ctx->page->macroTitle = savedTitle;
    std::fclose(file);
    // Taken off on failure too, so a file may be included twice in a row but not within itself.
    chain.pop_back();
    if (tree == nullptr)
        return ctx->closeStatus == -2 ? -2 : -1;
    // On success the tree belongs to the include's argument; only a failed hand-over is freed
    // here.
    if (AddIncludeArg(tree) != 0) {
        FreeMacroNodes(&tree);
        return -1;
    }
    return 0;
}
