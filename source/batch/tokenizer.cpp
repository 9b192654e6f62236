// The tokenizer of the batch command language and its $-substitution of the
// batch variables $0 to $9.
#include "batch/batch.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <cctype>
#include <cstring>

namespace {

// The position after the last token in the text being tokenized; null when the
// text is exhausted.
char* SavedPosition = nullptr;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

char* SkipBlanks(char* at)
{
    while (*at != '\0' && IsBlank(*at))
        ++at;
    return at;
}

} // namespace

// With restart set, begins on text; otherwise text is ignored and the saved position is used.
// Tokens are cut in place, so the buffer must be writable and stay alive until the last one is
// read.
std::optional<std::string> NextBatchToken(char* text, int restart)
{
    char* at = restart ? text : SavedPosition;
    // Cleared first, so that the early returns leave the text exhausted.
    SavedPosition = nullptr;
    if (!at)
        return std::nullopt;
    at = SkipBlanks(at);
    if (*at == '\0')
        return std::nullopt;
    // A leading quote makes the quote the sole delimiter: "a b" c gives the token a b, then c.
    const char* delimiters = *at == '"' ? "\"" : " \t\n";
    at += std::strspn(at, delimiters);
    if (*at == '\0')
        return std::nullopt;
    char* end = at + std::strcspn(at, delimiters);
    if (*end != '\0') {
        *end = '\0';
        SavedPosition = end + 1;
    }
    // Gives nullopt for an undefined variable although tokens may remain; BatchTokensExhausted
    // tells the two cases apart.
    return SubstituteBatchVariable(at);
}

bool BatchTokensExhausted()
{
    return !SavedPosition || *SkipBlanks(SavedPosition) == '\0';
}

std::optional<std::string> SubstituteBatchVariable(const char* token)
{
    if (!token)
        return std::nullopt;
    std::string_view text = token;
    // Looks at the first dollar sign alone, and inserted values are not scanned again.
    size_t dollar = text.find('$');
    if (dollar == std::string_view::npos || dollar + 1 >= text.size()
        || !std::isdigit(static_cast<unsigned char>(text[dollar + 1])))
        return std::string(text);
    char digit = text[dollar + 1];
    const std::optional<std::string>& value = BatchVariables[static_cast<size_t>(digit - '0')];
    if (!value) {
        BatchLog(BL_ERROR, "Variable $%c is undefined (use command line option -p)", digit);
        return std::nullopt;
    }
    // Takes one digit: with $1 set to x, "a$12" becomes "ax2".
    return std::string(text.substr(0, dollar)) + *value + std::string(text.substr(dollar + 2));
}

void TrimRight(char* text)
{
    if (!text)
        return;
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        text[--length] = '\0';
}
