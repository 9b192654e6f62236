// The one tokenizer of macro files: headers and bodies are read through it.
// Only the blank separates tokens; the line end is a token of its own; "#" at
// the start of a token comments out the rest of the line; a backslash right
// before the line end joins the next line; a quoted token runs to the next
// quote. Lines may be of any length; carriage returns are dropped.
#include "macro/macro_internal.h"

#include "gui/app.h"

namespace {

constexpr size_t MacroTokenLimit = 128;

// Reads the next physical line into the tokenizer (its line end kept as '\n',
// carriage returns dropped); false at the end of the file.
bool ReadMacroLine(std::FILE* file, MacroTokenizer& tk)
{
    tk.line.clear();
    tk.position = 0;
    tk.caret = 0;
    if (file == nullptr)
        return false;
    int c;
    while ((c = std::getc(file)) != EOF) {
        if (c == '\r')
            continue;
        tk.line.push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
    return !tk.line.empty();
}

// Makes sure a character is available; false at the end of the file.
bool FillMacroLine(std::FILE* file, MacroTokenizer& tk)
{
    while (tk.position >= tk.line.size())
        if (!ReadMacroLine(file, tk))
            return false;
    return true;
}

void SkipBlanks(std::FILE* file, MacroTokenizer& tk)
{
    while (FillMacroLine(file, tk) && tk.line[tk.position] == ' ')
        ++tk.position;
}

bool AtLineEnd(const MacroTokenizer& tk)
{
    return tk.position < tk.line.size() && tk.line[tk.position] == '\n';
}

// Appends a character to the token; at the limit the message goes out, the
// rest of the token up to the next blank or line end is skipped and the
// character after it is lost. False when the token is complete.
bool StoreTokenChar(MacroTokenizer& tk, std::string& token, char c)
{
    token.push_back(c);
    if (token.size() < MacroTokenLimit)
        return true;
    AppMessage(nullptr, "Macro token too long in file %s on line %d", tk.path.c_str(), tk.lineCount + 1);
    ++tk.position;
    while (tk.position < tk.line.size() && tk.line[tk.position] != ' ' && tk.line[tk.position] != '\n')
        ++tk.position;
    if (tk.position < tk.line.size())
        ++tk.position;
    return false;
}

bool ReadNormalToken(std::FILE* file, MacroTokenizer& tk, std::string& token)
{
    for (;;) {
        SkipBlanks(file, tk);
        if (!FillMacroLine(file, tk))
            return false;
        tk.caret = tk.position;
        const char c = tk.line[tk.position];
        if (c == '\n') {
            ++tk.position;
            ++tk.lineCount;
            token = "\n";
            return true;
        }
        if (c == '#') {
            const size_t end = tk.line.find('\n', tk.position);
            tk.position = end == std::string::npos ? tk.line.size() : end;
            continue;
        }
        if (c == '\\' && tk.position + 1 < tk.line.size() && tk.line[tk.position + 1] == '\n') {
            ++tk.lineCount;
            tk.position = tk.line.size();
            continue;
        }
        if (c == '"') {
            token = "\"";
            ++tk.position;
            while (tk.position < tk.line.size() && tk.line[tk.position] != '\n') {
                const char q = tk.line[tk.position];
                if (!StoreTokenChar(tk, token, q))
                    return true;
                ++tk.position;
                if (q == '"')
                    break;
            }
            return true;
        }
        while (tk.position < tk.line.size() && tk.line[tk.position] != ' ' && tk.line[tk.position] != '\n') {
            if (!StoreTokenChar(tk, token, tk.line[tk.position]))
                return true;
            ++tk.position;
        }
        return true;
    }
}

} // namespace

void ResetMacroTokenizer(const std::string& path)
{
    MacroTokenizer& tk = CurrentMacroRun().tokenizer;
    tk.line.clear();
    tk.position = 0;
    tk.caret = 0;
    tk.path = path;
}

bool ReadMacroToken(MacroContext* ctx, MacroTokenMode mode, std::string& token)
{
    MacroTokenizer& tk = CurrentMacroRun().tokenizer;
    std::FILE* file = ctx != nullptr ? ctx->file : nullptr;
    token.clear();
    if (mode == MTM_NORMAL)
        return ReadNormalToken(file, tk, token);
    SkipBlanks(file, tk);
    if (!FillMacroLine(file, tk))
        return false;
    tk.caret = tk.position;
    if (mode == MTM_LINE) {
        while (tk.position < tk.line.size() && tk.line[tk.position] != '\n')
            token.push_back(tk.line[tk.position++]);
        if (AtLineEnd(tk)) {
            ++tk.position;
            ++tk.lineCount;
        }
        return true;
    }
    if (AtLineEnd(tk)) {
        ++tk.position;
        ++tk.lineCount;
        token = "\n";
        return true;
    }
    if (tk.line[tk.position] == '"')
        ++tk.position;
    while (tk.position < tk.line.size() && tk.line[tk.position] != '\n') {
        const char c = tk.line[tk.position];
        if (c == '"') {
            ++tk.position;
            break;
        }
        token.push_back(c);
        ++tk.position;
    }
    return true;
}
