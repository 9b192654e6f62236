// The user-interface text table: reads the texts of the TXI_ identifiers from
// the text file beside the executable, checks the placeholders of each against
// its built-in text, and answers lookups by identifier.

#include "store/store.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>

TxiText TxiTexts[TXI_COUNT + 1] = {
#define TXI(number, name) {#name, std::nullopt},
#include "store/txi.def"
#undef TXI
    {nullptr, std::nullopt},
};

int TxiValidCount = 0;

namespace {

// The longest line of the text file; a longer one refuses the whole file.
constexpr size_t TextTableMaxLine = 4096;

struct DefaultText {
    int id;
    const char* text;
};

constexpr DefaultText kDefaultTexts[] = {
#define TXI_TEXT(name, text) {name, text},
#include "store/txi_texts.def"
#undef TXI_TEXT
};
static_assert(std::size(kDefaultTexts) == TXI_COUNT, "one built-in text per identifier");

constexpr bool DefaultTextsInTableOrder()
{
    for (int i = 0; i < TXI_COUNT; ++i) {
        if (kDefaultTexts[i].id != i)
            return false;
    }
    return true;
}
static_assert(DefaultTextsInTableOrder(), "txi_texts.def follows the order of txi.def");

// The overflow text handed out by GetTxiText; rewritten by the next overflow.
// The overflow texts handed out, one per index, so that a pointer returned
// earlier stays valid when another index overflows.
std::unordered_map<int, std::string> OverflowTexts;

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

// Every report of the reader reaches the user as the single argument of "%s".
void Report(const std::string& message)
{
    AppMessage(nullptr, "%s", message.c_str());
}

enum class FormatStatus { Good, UsesN, Malformed };

// The printf placeholders of a text: one letter per argument they take (i int,
// l long, L long long, j intmax_t, z size_t, t ptrdiff_t, d double, D long
// double, s string, S wide string, W wide character, p pointer) and the
// placeholders themselves for messages. Signed and unsigned conversions of one
// width take the same letter; a '*' width or precision takes an int.
struct Placeholders {
    FormatStatus status = FormatStatus::Good;
    std::string arguments;
    std::string written;
};

char IntegerArgument(std::string_view length)
{
    if (length.empty() || length == "h" || length == "hh")
        return 'i';
    if (length == "l")
        return 'l';
    if (length == "ll" || length == "q" || length == "L")
        return 'L';
    if (length == "j")
        return 'j';
    if (length == "z" || length == "Z")
        return 'z';
    return 't';
}

// Returns the argument letter of a conversion with its length modifier, 'n'
// for %n, or 0 for a conversion that is not allowed.
char ConversionArgument(char conversion, std::string_view length)
{
    switch (conversion) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        return IntegerArgument(length);
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return length.empty() || length == "l" ? 'd' : length == "L" ? 'D' : 0;
    case 'c':
        return length.empty() ? 'i' : length == "l" ? 'W' : 0;
    case 'C':
        return length.empty() ? 'W' : 0;
    case 's':
        return length.empty() ? 's' : length == "l" ? 'S' : 0;
    case 'S':
        return length.empty() ? 'S' : 0;
    case 'p':
        return length.empty() ? 'p' : 0;
    case 'n':
        return 'n';
    default:
        return 0;
    }
}

Placeholders ParsePlaceholders(std::string_view text)
{
    Placeholders result;
    auto fail = [&result](FormatStatus status) {
        if (result.status != FormatStatus::UsesN)
            result.status = status;
    };
    auto digits = [&text](size_t& i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        size_t start = i++;
        if (i < text.size() && text[i] == '%')
            continue;
        std::string arguments;
        while (i < text.size() && std::strchr("-+ #0'I", text[i]) != nullptr)
            ++i;
        if (i < text.size() && text[i] == '*') {
            arguments += 'i';
            ++i;
        } else {
            digits(i);
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (i < text.size() && text[i] == '*') {
                arguments += 'i';
                ++i;
            } else {
                digits(i);
            }
        }
        size_t lengthStart = i;
        while (i < text.size() && std::strchr("hlLqjzZt", text[i]) != nullptr)
            ++i;
        std::string_view length = text.substr(lengthStart, i - lengthStart);
        char argument = i < text.size() ? ConversionArgument(text[i], length) : 0;
        if (argument == 'n') {
            result.status = FormatStatus::UsesN;
            continue;
        }
        if (argument == 0) {
            fail(FormatStatus::Malformed);
            if (i >= text.size())
                break;
            continue;
        }
        result.arguments += arguments + argument;
        if (!result.written.empty())
            result.written += ' ';
        result.written += text.substr(start, i + 1 - start);
    }
    return result;
}

// The path of the text file: the executable's path with everything from the
// first '.' of its file name replaced by ".txi".
std::string TextFilePath()
{
    std::string path = ApplicationFolder + "/" + ExecutableName;
    size_t nameStart = path.rfind('/') + 1;
    size_t dot = path.find('.', nameStart);
    if (dot != std::string::npos)
        path.erase(dot);
    return path + ".txi";
}

// The text to keep for row `id` read from `text` at `line`: the text itself,
// or the built-in text (after a report) when its placeholders do not fit.
std::string CheckedText(const std::string& path, int line, int id, std::string text)
{
    const char* builtIn = kDefaultTexts[id].text;
    Placeholders read = ParsePlaceholders(text);
    if (read.status == FormatStatus::UsesN) {
        Report(Format("%s:%d: %s: %%n is not allowed in a text; the built-in text is used",
                      path.c_str(), line, TxiTexts[id].name));
        return builtIn;
    }
    Placeholders expected = ParsePlaceholders(builtIn);
    if (read.status != FormatStatus::Good || read.arguments != expected.arguments) {
        Report(Format("%s:%d: %s: the placeholders of the text do not match those of the "
                      "built-in text (%s); the built-in text is used",
                      path.c_str(), line, TxiTexts[id].name,
                      expected.written.empty() ? "none" : expected.written.c_str()));
        return builtIn;
    }
    return text;
}

}  // namespace

int ReadTextTable()
{
    FreeTextTable();
    TxiValidCount = 0;
    const std::string path = TextFilePath();
    // Only a regular file: a device or a pipe given in its place may never end.
    std::ifstream file;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        const int reason = !std::filesystem::exists(status) ? ENOENT
                           : !std::filesystem::is_regular_file(status) ? EINVAL
                                                                        : errno;
        Report(Format("%s %s", path.c_str(), std::strerror(reason)));
        return 1;
    }

    std::unordered_map<std::string_view, int> rowOfName;
    for (int i = 0; i < TXI_COUNT; ++i)
        rowOfName.emplace(TxiTexts[i].name, i);

    bool failed = false;
    int lineNumber = 0;
    std::string raw;
    for (LineRead read; !failed && (read = ReadLimitedLine(file, raw, TextTableMaxLine)) != LineRead::End;) {
        ++lineNumber;
        if (read == LineRead::TooLong) {
            Report(Format("%s:%d: line longer than %zu bytes", path.c_str(), lineNumber, TextTableMaxLine));
            failed = true;
            break;
        }
        std::string_view line(raw);
        if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 4) != "TXI_")
            continue;

        // The name ends only at a blank or tab: a name alone on its line is not found.
        size_t separator = line.find_first_of(" \t");
        std::string name(line.substr(0, separator));
        auto row = rowOfName.find(name);
        if (separator == std::string_view::npos || row == rowOfName.end()) {
            Report(Format("Item '%s' at line %d not found", name.c_str(), lineNumber));
            failed = true;
        } else if (TxiTexts[row->second].text.has_value()) {
            Report(Format("Duplicate '%s' at line %d", name.c_str(), lineNumber));
            failed = true;
        } else {
            std::string_view text = line.substr(separator + 1);
            size_t first = text.find_first_not_of(" \t");
            text.remove_prefix(first == std::string_view::npos ? text.size() : first);
            TxiTexts[row->second].text = CheckedText(path, lineNumber, row->second, std::string(text));
        }
    }

    int validCount = failed ? 0 : TXI_COUNT;
    for (int i = 0; i < TXI_COUNT && !failed; ++i) {
        if (!TxiTexts[i].text.has_value()) {
            Report(Format("Item '%s' not defined", TxiTexts[i].name));
            failed = true;
            validCount = i + 1;
        }
    }
    if (failed) {
        FreeTextTable();
        Report(Format("%s: the texts of this file are not used", path.c_str()));
    }
    TxiValidCount = validCount;
    return failed ? 1 : 0;
}

void FreeTextTable()
{
    for (int i = 0; i < TXI_COUNT; ++i)
        TxiTexts[i].text.reset();
}

const char* GetTxiText(int index)
{
    if (index == -1)
        return "";
    if (index >= 0 && index < TxiValidCount) {
        const TxiText& row = TxiTexts[index];
        return row.text.has_value() ? row.text->c_str() : row.name;
    }
    auto [slot, added] = OverflowTexts.try_emplace(index);
    if (added)
        slot->second = Format("TXI_index overflow (%d)", index);
    return slot->second.c_str();
}

std::string FormatTxiText(int index, ...)
{
    const char* format = GetTxiText(index);
    va_list args;
    va_start(args, index);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

const char* GetTxiDefaultText(int index)
{
    return index >= 0 && index < TXI_COUNT ? kDefaultTexts[index].text : nullptr;
}

bool FormatConversionsMatch(const char* format, const char* reference)
{
    Placeholders checked = ParsePlaceholders(format);
    Placeholders expected = ParsePlaceholders(reference);
    return checked.status == FormatStatus::Good && expected.status == FormatStatus::Good &&
           checked.arguments == expected.arguments;
}
