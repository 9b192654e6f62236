// The word `quote` and the quoted forms of printed texts: a macro that writes
// a script or an XML file for another program prints names as that program's
// string literals, escaped character data or quoted CSV fields, so that no
// name (a quote, a line end, "<", "&" or a comma in it) can end the literal
// and add statements, elements or fields.
#include "macro/words_internal.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not a well-formed sequence.
size_t Utf8Sequence(const std::string& text, size_t i, unsigned& code)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned first = byte(i);
    size_t length = 0;
    if (first < 0x80) {
        code = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Calls `each(code, sequence)` for each character of the UTF-8 text; a byte
// that starts no well-formed sequence comes as U+FFFD.
template <typename Each>
void ForEachCharacter(const std::string& text, Each each)
{
    for (size_t i = 0; i < text.size();) {
        unsigned code = 0;
        const size_t length = Utf8Sequence(text, i, code);
        if (length == 0) {
            each(0xFFFDu, std::string_view(Replacement));
            ++i;
        } else {
            each(code, std::string_view(text).substr(i, length));
            i += length;
        }
    }
}

std::string PythonLiteral(const std::string& text)
{
    std::string out = "'";
    ForEachCharacter(text, [&](unsigned code, std::string_view sequence) {
        if (sequence.size() > 1) {
            // U+2028, U+2029 and U+0085 are no line ends to Python, but some
            // editors break lines there; escaped they read back alike.
            if (code == 0x85 || code == 0x2028 || code == 0x2029) {
                char escape[12];
                std::snprintf(escape, sizeof escape, code > 0xFF ? "\\u%04x" : "\\x%02x", code);
                out += escape;
            } else {
                out += sequence;
            }
        } else if (code == '\\' || code == '\'' || code == '"') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x20 || code == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", code);
            out += escape;
        } else {
            out += static_cast<char>(code);
        }
    });
    return out + "'";
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    ForEachCharacter(text, [&](unsigned code, std::string_view sequence) {
        switch (code) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // XML 1.0 holds no other control character, nor U+FFFE, U+FFFF.
            if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
                out += Replacement;
            else
                out += sequence;
        }
    });
    return out;
}

std::string CsvField(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string QuoteMacroText(int quoting, const std::string& text)
{
    switch (quoting) {
    case MTQ_PYTHON:
        return PythonLiteral(text);
    case MTQ_XML:
        return XmlEscaped(text);
    case MTQ_CSV:
        return CsvField(text);
    default:
        return text;
    }
}

int CompileQuote(MacroContext* ctx)
{
    std::string word;
    if (!ReadMacroToken(ctx, MTM_NORMAL, word) || word == "\n")
        return -1;
    const struct {
        const char* word;
        int quoting;
    } Forms[] = {{"none", MTQ_NONE}, {"python", MTQ_PYTHON}, {"xml", MTQ_XML}, {"csv", MTQ_CSV}};
    for (const auto& form : Forms)
        if (word == form.word)
            return AddIntArg(form.quoting) == 0 ? 0 : -1;
    AddMacroReportLine(ctx, "Bad quote type.");
    return -1;
}

int RunQuote(MacroContext* ctx)
{
    ctx->textQuoting = NextIntArg();
    return 0;
}
