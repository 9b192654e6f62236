// What every object definition reader shares: lines, keyword lines, decimal
// prefixes, name lines, identity and replacement of objects, messages naming
// file and line, and the unit scaling of values given in batch units.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "batch/batch.h"
#include "gui/app.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cctype>
#include <cstring>

namespace {

// Points at the reader whose file and line the messages name, and is null while no ObjFileScope is
// alive, when messages go out without a location. It is borrowed, not owned.
ObjFileReader* ActiveReader = nullptr;

void LogWithLocation(int level, const char* format, va_list args)
{
    // Text beyond 1023 characters is cut off. The result is passed on as a "%s" argument, so a
    // percent sign quoted from a file is not taken for a format.
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    if (ActiveReader != nullptr)
        BatchLog(level, "%s:%d: %s", ActiveReader->path.c_str(), ActiveReader->lineNumber, text);
    else
        BatchLog(level, "%s", text);
}

bool IsObjFileBlank(char c)
{
    // Counting '\r' as blank lets lines ending in CR LF trim to the same text as lines ending in
    // LF.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads one physical line (without its LF) into text, keeping at most
// ObjFileMaxLine bytes of it (the rest is read and dropped); false at the end
// of the file.
bool ReadPhysicalLine(std::FILE* file, std::string& text)
{
    text.clear();
    int c;
    // Tells a last line without LF, which is still returned, from the real end of the file.
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        if (text.size() < ObjFileMaxLine)
            text.push_back(static_cast<char>(c));
    }
    return any;
}

} // namespace

// Scopes nest: each remembers the reader active before it and its destructor puts that one back.
// The reader must outlive the scope, since only its address is kept.
ObjFileScope::ObjFileScope(ObjFileReader& reader) : previous_(ActiveReader)
{
    ActiveReader = &reader;
}

ObjFileScope::~ObjFileScope()
{
    ActiveReader = previous_;
}

void ObjFileWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithLocation(BL_WARNING, format, args);
    va_end(args);
}

void ObjFileError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWithLocation(BL_ERROR, format, args);
    va_end(args);
}

// Moves to the next line with content and stores it trimmed. Skipped lines are counted too, so
// lineNumber stays the physical line that messages quote. At the end of the file reader.line keeps
// its old text.
bool NextObjFileLine(ObjFileReader& reader)
{
    std::string raw;
    while (ReadPhysicalLine(reader.file, raw)) {
        ++reader.lineNumber;
        // ReadPhysicalLine stops storing at ObjFileMaxLine bytes, so a full buffer means the line
        // may have been cut. The length is tested before trimming, so blanks and a CR count
        // towards it.
        if (raw.size() + 1 > ObjFileMaxLine) {
            ObjFileWarning("Line longer than %zu characters ignored", ObjFileMaxLine - 1);
            continue;
        }
        size_t first = 0;
        while (first < raw.size() && IsObjFileBlank(raw[first]))
            ++first;
        size_t last = raw.size();
        while (last > first && IsObjFileBlank(raw[last - 1]))
            --last;
        // A '#' starts a comment only as the first non-blank character; later in a line it is
        // ordinary text.
        if (first == last || raw[first] == '#')
            continue;
        reader.line = raw.substr(first, last - first);
        return true;
    }
    return false;
}

void WarnUnknownObjFileKeyword(const std::string& keyword)
{
    ObjFileWarning("Unknown keyword '%s' ignored", keyword.c_str());
}

std::vector<std::string> SplitObjFileTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < text.size()) {
        // strchr also matches the terminating zero, so a NUL byte in the text separates tokens as
        // well.
        while (at < text.size() && std::strchr(" \t\n", text[at]) != nullptr)
            ++at;
        size_t end = at;
        while (end < text.size() && std::strchr(" \t\n", text[end]) == nullptr)
            ++end;
        if (end > at)
            tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// "t = 1 2" gives the value "1 2", while "t 1 2" gives only "1". The '=' must stand alone: "t=1"
// is a single token and becomes the keyword, with no value set.
KeywordLine SplitKeywordLine(const std::string& line)
{
    KeywordLine result;
    const std::vector<std::string> tokens = SplitObjFileTokens(line);
    if (tokens.empty())
        return result;
    result.keyword = tokens[0];
    if (tokens.size() < 2)
        return result;
    if (tokens[1] != "=") {
        result.value = tokens[1];
        return result;
    }
    // The value after "=" is the rest of the line after one separator.
    size_t equals = line.find('=', line.find(tokens[0]) + tokens[0].size());
    // Skips the '=' and the one separator after it; further blanks stay in the value. For a line
    // ending in '=' the start lies past the end, and no value is set.
    size_t start = equals + 2;
    if (start < line.size())
        result.value = line.substr(start);
    return result;
}

// Reads the number a text starts with: "12.5mm" gives 12.5, and text without leading digits gives
// 0. Only a number out of range returns nullopt.
std::optional<double> ReadDecimalPrefix(const std::string& text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // An exponent counts only if it has a digit, so "3e" and "3e+x" both read as 3.
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            at = exponent;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                ++at;
        }
    }
    // strtod sees only the characters accepted above, so its hexadecimal, "inf" and "nan" forms
    // cannot get in: "0x10" reads as 0.
    const std::string prefix = text.substr(0, at);
    const double value = std::strtod(prefix.c_str(), nullptr);
    // DBL_MAX itself is refused because it is the mark of an undefined value.
    if (!std::isfinite(value) || std::fabs(value) >= DBL_MAX) {
        ObjFileWarning("Number '%s' out of range, line ignored", prefix.c_str());
        return std::nullopt;
    }
    return value;
}

ObjFileNames StartObjFileNames(const char* commandName)
{
    ObjFileNames names;
    if (commandName != nullptr)
        names.commandName = commandName;
    names.name = names.commandName;
    return names;
}

// A missing or empty value changes nothing and returns false. Otherwise the name from the file
// replaces the command's, and with several name lines the last one wins.
bool TakeObjFileName(ObjFileNames& names, const char* kindWord, const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return false;
    ++names.nameLines;
    if (!names.commandName.empty())
        ObjFileWarning("%s name given in two places - using '%s'", kindWord, value->c_str());
    names.name = *value;
    return true;
}

std::string ObjFileComment(const std::string& path, int ordinal)
{
    std::string comment = "Read from file " + path;
    if (ordinal != 0)
        comment += " (#" + std::to_string(ordinal) + ")";
    return comment;
}

void SetObjFileIdentity(Handle item, const std::string& name, const std::string& path, int ordinal)
{
    const ObjectIdentity* identity = FindObjectIdentity(item->type);
    if (identity == nullptr)
        return;
    SetItemStringVar(identity->nameVar, item, name.c_str());
    SetItemStringVar(identity->keysVar, item, "");
    SetItemStringVar(identity->commentVar, item, ObjFileComment(path, ordinal).c_str());
}

// Only looks up and warns; nothing is deleted here, and the caller gets the existing object or
// null.
Handle FindReplacedObject(int type, const char* kindWord, const std::string& name)
{
    Handle existing = FindItemByTypeName(type, name.c_str());
    if (existing != nullptr)
        ObjFileWarning("%s '%s' already exists and is now replaced", kindWord, name.c_str());
    return existing;
}

void DeleteIfPresent(Handle item)
{
    if (item != nullptr)
        DeleteStoreItem(item);
}

double UndefinedValue()
{
    return DBL_MAX;
}

bool IsDefinedValue(double value)
{
    // An exact comparison is enough because the mark is stored, not calculated. Infinity and NaN
    // count as defined.
    return value != DBL_MAX;
}

double ScaleBatchInputValue(int var, double value)
{
    // The undefined mark must pass unscaled, or a division would turn it into an ordinary number.
    if (!IsDefinedValue(value))
        return value;
    const double L = BatchLengthScale != 0 ? BatchLengthScale : 1;
    const double F = BatchForceScale != 0 ? BatchForceScale : 1;
    const double M = BatchMassScale != 0 ? BatchMassScale : 1;
    double scaled = value;
    switch (GetVarQuantity(var)) {
    case 74: scaled = value / L; break;              // thickness
    case 21: scaled = value * L / F; break;          // force per length
    case 49: scaled = value / F; break;              // moment per length
    case 42:                                         // modulus
    case 64: scaled = value * L * L / F; break;      // stress
    case 12: scaled = value * L * L * L * M; break;  // density
    case 40: scaled = value * L * L * M; break;      // mass per area
    // Other quantities keep the value as given.
    default: break;
    }
    // A result that overflows is returned as undefined, without a message.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= DBL_MAX)
        return DBL_MAX;
    return scaled;
}
