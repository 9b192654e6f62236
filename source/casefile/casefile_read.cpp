// The case-file section parser: lines of any length, section tags, key lines
// stored into the items of the sections, long and escaped texts, times and
// text codes.
#include "casefile/casefile.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace {

// The lowest VRG_FileFormat at which FinishOptionsSection applies the unit settings. Options of a
// lower format are stored in the item but not applied there.
constexpr int OptionsFormatCurrent = 400;

// The most characters of a text from a file quoted in a message.
constexpr size_t QuotedLength = 60;

// The most warning lines one message shows.
constexpr size_t ShownWarnings = 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsBlankText(std::string_view text)
{
    // An empty text counts as blank too, so for a number key "key=" and "key=  " are treated
    // alike.
    for (char c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts
// there (overlong forms, surrogates and values above U+10FFFF are invalid).
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    // Continuation bytes (80 to BF), C0, C1 and everything from F5 up start no sequence and give
    // length 0.
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of the text is invalid as a whole.
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // Four lead bytes narrow the range of the second byte. ED A0 80, for example, has well-formed
    // continuation bytes but would encode the surrogate U+D800, so it is refused here.
    unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)
        || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// Replaces every byte that starts no valid UTF-8 sequence by '?'; true when
// one was replaced.
bool RepairUtf8(std::string& text)
{
    bool repaired = false;
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            text[i] = '?';
            repaired = true;
            length = 1;
        }
        i += length;
    }
    return repaired;
}

// A text from a file as a message may quote it: at most QuotedLength bytes
// (not cutting a UTF-8 sequence, "..." after a cut), control characters and
// bytes that are not UTF-8 shown as '?'.
std::string Quoted(std::string_view text)
{
    // Four bytes beyond the limit are kept so that a character straddling byte 60 is still whole
    // when the text is repaired. Any sequence broken by this first cut starts behind the limit and
    // is dropped below.
    std::string shown(text.substr(0, QuotedLength + 4));
    RepairUtf8(shown);
    if (shown.size() > QuotedLength) {
        size_t cut = QuotedLength;
        // Steps back to the start of a character. If a two-byte character occupies bytes 59 and
        // 60, the cut moves from 60 to 59 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown.resize(cut);
        shown += "...";
    }
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

void AddWarning(CaseFileReader& reader, const std::string& text)
{
    reader.warnings.push_back(reader.path + ":" + std::to_string(reader.lineNumber) + ": " + text);
}

locale_t CLocale()
{
    // Created once and kept for the life of the program. Numbers in the file are thus read with a
    // decimal point whatever locale the user interface has set.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// A double of a key line: the marker words give their values; otherwise the
// leading number of the text in the C locale, 0 when there is none.
double ParseDouble(const std::string& value)
{
    size_t start = value.find_first_not_of(" \t");
    size_t end = value.find_last_not_of(" \t");
    // A marker word must be the whole value apart from blanks around it, in exactly this spelling.
    // Anything else goes to the number parser, which reads "1.5 mm" as 1.5 and "1,5" as 1.
    std::string_view word = start == std::string::npos ? std::string_view()
                                                       : std::string_view(value).substr(start, end - start + 1);
    if (word == "DBL_MAX")
        return DBL_MAX;
    if (word == "DBL_INF")
        return DBL_INF;
    if (word == "RF_CRIT")
        return RF_CRIT;
    return strtod_l(value.c_str(), nullptr, CLocale());
}

// The leading decimal integer of the text, bounded to the int range; 0 when
// there is none.
int ParseInt(const std::string& value)
{
    // The text is parsed in the wider type first so that the bounds can be tested before
    // narrowing: 99999999999 gives INT_MAX instead of a wrapped value.
    long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

// Undoes the escapes of a "|" piece: "\\", "\r" and "\n"; any other backslash
// stays as it is.
void AppendUnescaped(std::string& text, std::string_view piece)
{
    for (size_t i = 0; i < piece.size(); ++i) {
        char c = piece[i];
        if (c == '\\' && i + 1 < piece.size()) {
            char next = piece[i + 1];
            if (next == '\\' || next == 'r' || next == 'n') {
                text += next == '\\' ? '\\' : next == 'r' ? '\r' : '\n';
                // Both characters of the escape are consumed together. In "a\\nb" the pair of
                // backslashes becomes one, and the n after it remains a letter instead of turning
                // into a line break.
                ++i;
                continue;
            }
        }
        text += c;
    }
}

// The text of a key line that may continue on "|" lines or, for a long text,
// on "+" lines.
std::string ReadTextValue(CaseFileReader& reader, const std::string& value, bool longText)
{
    // Whether the text continues shows only on the next line, so one line is read ahead. At the
    // end of the file the value stands alone.
    if (!ReadCaseLine(reader))
        return value;
    if (reader.line[0] != '|') {
        // The line is handed back, and ReadLongText then reads the same line again to look for
        // "+".
        reader.pushedBack = true;
        return longText ? ReadLongText(value, reader) : value;
    }
    // Only the "|" pieces are unescaped; the value on the key line is taken as it stands. Pieces
    // are joined without a separator, so line breaks come from the escapes alone. A blank or
    // comment line ends the text, because it does not start with "|".
    std::string text = value;
    do {
        if (reader.line[0] != '|') {
            reader.pushedBack = true;
            break;
        }
        AppendUnescaped(text, std::string_view(reader.line).substr(1));
    } while (ReadCaseLine(reader));
    return text;
}

int64_t ParseTimeValue(CaseFileReader& reader, const std::string& value)
{
    if (value.empty())
        return 0;
    // A leading digit means a plain count of seconds; characters after the digits are ignored. A
    // number too large for 64 bits leaves the 0 set here.
    if (std::isdigit(static_cast<unsigned char>(value[0]))) {
        int64_t seconds = 0;
        std::from_chars(value.data(), value.data() + value.size(), seconds);
        return seconds;
    }
    int64_t seconds = 0;
    if (ParseTimeString(value.c_str(), &seconds))
        return seconds;
    AddWarning(reader, "time '" + Quoted(value)
                           + "' is not in the layout 'Www Mmm dd hh:mm:ss yyyy'; 0 is stored");
    return 0;
}

// The first variable of the type whose keyword equals the key, or -1.
int FindKeyVar(int itemType, const std::string& key)
{
    // The range check protects the index into ItemTypes.
    if (itemType < 0 || itemType >= ITEM_TYPE_COUNT)
        return -1;
    const Array* vars = ItemTypes[itemType].varList;
    for (int i = 0; vars && i < vars->count; ++i) {
        int var = GetIntArrayElem(vars, i);
        if (var < 0)
            break;
        const VarDef* def = GetVarDef(var);
        if (def && def->keyword && key == def->keyword)
            return var;
    }
    return -1;
}

int ParseIntOfVar(int var, const VarDef& def, const std::string& value)
{
    // Variables with a text code hold a word in the file and a number in the item. An unknown word
    // becomes 0.
    return def.quantity == QC_TEXT_CODE ? TextCodeFromWord(var, value.c_str()) : ParseInt(value);
}

// The variables that hold a failure-criterion registry index.
constexpr int FailureCriterionVars[] = {
    VRG_FFuncN,  VRG_FFuncNC,    VRG_FFuncNH,   VRG_FFuncNCH, VRG_FFuncNUD,
    VRG_FFuncNADH, VRIM_FFuncN, VRIM_FFuncNC, VRIM_FFuncNH,
};

// The criterion index read for the key: itself when it is registered, else
// None (23) after a warning naming the key.
int CheckedCriterionOfKey(CaseFileReader& reader, int var, const std::string& key, int index)
{
    // Variables outside the list pass unchanged, so ReadKeyValue can send every plain int through
    // this check.
    if (std::find(std::begin(FailureCriterionVars), std::end(FailureCriterionVars), var) == std::end(FailureCriterionVars)
        || IsFailureCriterionIndex(index))
        return index;
    AddWarning(reader, "failure criterion " + std::to_string(index) + " of key '" + Quoted(key)
                           + "' is not defined; None (" + std::to_string(CRIT_NONE) + ") is stored");
    return CRIT_NONE;
}

// Makes the current options item ready for the options section of a file.
void StartOptionsSection(CaseFileReader& reader, Handle options)
{
    // Table keys are appended at the current count, so without this the entries of the file would
    // follow those already in the options item.
    for (int var : {VRG_Units, VRG_Formats, VRG_Accuracies, VRG_FailureFunctionsC})
        ClearItemTblVar(var, options);
    // With the format at 0, a section without a format key counts as old instead of inheriting the
    // number of the previous options.
    SetItemIntVar(VRG_FileFormat, 0, options);
    reader.optionsRead = true;
}

// After a whole options section of a current format: the unit settings apply
// and, when asked, new cases take a copy of the options.
void FinishOptionsSection(CaseFileReader& reader, Handle options, int keepDefaults)
{
    if (!reader.optionsRead || GetItemIntVar(options, VRG_FileFormat) < OptionsFormatCurrent)
        return;
    ApplyUnitSettings();
    if (!keepDefaults)
        return;
    // The copy is made before the old defaults are freed, so the old ones stay in use when copying
    // fails.
    if (Handle copy = CopyItem(options)) {
        if (OptionsDefaultsItem)
            FreeItem(OptionsDefaultsItem);
        OptionsDefaultsItem = copy;
    }
}

// The item that the keys of a section of the type go to: the case, the
// options item, or a new item under the current item of the type's parent
// type. Null (after a warning) when there is no parent item.
Handle SectionItem(CaseFileReader& reader, int type, const std::string& tag)
{
    // The case and the options are not created here: the keys of the file are stored into the
    // items that are current now.
    if (type == IT_CASE || type == IT_GENERAL)
        return GetCurrentItem(type);
    int parentType = ItemTypes[type].parentType;
    if (GetCurrentItem(parentType) == nullptr) {
        AddWarning(reader, "section '" + Quoted(tag) + "' stands where it has no parent object; it is skipped");
        return nullptr;
    }
    Handle item = CreateStoreItem(type);
    if (item == nullptr)
        return nullptr;
    // An ident variable of 0 means the type has no keys text. Where there is one, a new item
    // starts with an empty text.
    if (int keysVar = GetItemIdentVar(type, IDENT_KEYS))
        SetItemStringVar(keysVar, item, "");
    return item;
}

} // namespace

CaseFileReader::~CaseFileReader()
{
    if (file)
        std::fclose(file);
}

bool OpenCaseFileReader(CaseFileReader& reader, const std::string& path)
{
    // A reader can be used again: a file still open is closed, and the line state and warnings
    // start afresh.
    if (reader.file)
        std::fclose(reader.file);
    reader.file = std::fopen(path.c_str(), "rb");
    reader.path = path;
    reader.line.clear();
    reader.lineNumber = 0;
    reader.pushedBack = false;
    reader.repairedUtf8 = false;
    reader.warnings.clear();
    reader.laminateLines.clear();
    return reader.file != nullptr;
}

bool ReadCaseLine(CaseFileReader& reader)
{
    // The pushed-back line is still in reader.line and its number in lineNumber, so nothing is
    // read again. There is room for a single line, which is enough because each caller looks only
    // one line ahead.
    if (reader.pushedBack) {
        reader.pushedBack = false;
        return true;
    }
    if (!reader.file)
        return false;
    std::string line;
    int c = 0;
    // Reading stops one byte past the limit, which is how the test below tells a line that is too
    // long from one that just fits.
    while ((c = getc_unlocked(reader.file)) != EOF && c != '\n' && line.size() <= CASE_FILE_MAX_LINE)
        line.push_back(static_cast<char>(c));
    // A last line without a line break is still delivered; only an end with nothing read counts as
    // the end.
    if (c == EOF && line.empty())
        return false;
    ++reader.lineNumber;
    if (line.size() > CASE_FILE_MAX_LINE) {
        AddWarning(reader, "line longer than " + std::to_string(CASE_FILE_MAX_LINE) + " bytes; reading stops here");
        std::fclose(reader.file);
        // With the file gone, every later read fails, so the callers stop as they do at the end of
        // the file. The null also keeps the destructor from closing it twice.
        reader.file = nullptr;
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The byte order mark has to go before the tags are compared, otherwise the first tag would
    // not match.
    if (reader.lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    // Every line is repaired, but only the first one is reported, so a file in another encoding
    // does not flood the warnings.
    if (RepairUtf8(line) && !reader.repairedUtf8) {
        reader.repairedUtf8 = true;
        AddWarning(reader, "bytes that are not UTF-8 were read as '?' (the first on this line)");
    }
    size_t start = line.find_first_not_of(" \t");
    // A blank line becomes "#", the comment mark. The line is therefore never empty, and callers
    // may look at line[0] without a test. Leading blanks are dropped, trailing ones are kept.
    reader.line = start == std::string::npos ? "#" : line.substr(start);
    return true;
}

// Reads one section per call. The result is 1 after a section, 0 at the end of the file and -1 at
// an unknown tag. The tag selects the item, each key line goes through ReadKeyValue, and the line
// that ends the section is pushed back for the next call.
int ParseCaseSections(CaseFileReader& reader, int headerOnly, int quiet, int keepDefaults)
{
    do {
        if (!ReadCaseLine(reader))
            return 0;
    } while (reader.line[0] == '#');
    const std::string tag = reader.line.substr(0, reader.line.find_first_of("\t\r"));
    int type = -1;
    // In header mode any tag that starts with "[" is taken as the case.
    if (headerOnly) {
        if (tag[0] == '[')
            type = IT_CASE;
    } else if (tag == "[Korvan datafile]") {
        type = IT_CASE;
    } else if (const CaseFileSection* section = FindCaseFileSectionByTag(tag.c_str())) {
        type = section->itemType;
    }
    if (type < 0) {
        if (!quiet)
            AppMessage(nullptr, "Unknown keyword at line %d : %s", reader.lineNumber, Quoted(tag).c_str());
        // The unknown line is pushed back, so a caller that wants to go on must first consume it
        // with ReadCaseLine; otherwise the next call stops at the same line again.
        reader.pushedBack = true;
        return -1;
    }
    Handle item = SectionItem(reader, type, tag);
    if (type == IT_LAMINATE && item != nullptr)
        reader.laminateLines.emplace_back(item, reader.lineNumber);
    if (type == IT_GENERAL && item != nullptr)
        StartOptionsSection(reader, item);
    while (ReadCaseLine(reader)) {
        char first = reader.line[0];
        if (first == '#')
            continue;
        if (first == '[' || first == '-') {
            reader.pushedBack = true;
            break;
        }
        // Without an item the lines are still consumed up to the next tag, so a skipped section
        // does not upset the following ones.
        if (item == nullptr)
            continue;
        // The first "=" splits the line, so a value may contain more of them. The key is not
        // trimmed: "Name =x" gives "Name " with a blank, which matches no keyword "Name".
        size_t equals = reader.line.find('=');
        std::string key = reader.line.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : reader.line.substr(equals + 1);
        ReadKeyValue(reader, type, key, value);
    }
    if (type == IT_GENERAL && item != nullptr)
        FinishOptionsSection(reader, item, keepDefaults);
    return 1;
}

void ReadKeyValue(CaseFileReader& reader, int itemType, const std::string& key, const std::string& value)
{
    int var = FindKeyVar(itemType, key);
    // The values go to the current item of the type, not to a handle passed in. This relies on the
    // item of the section being current. Unknown keys are dropped without a warning.
    Handle item = GetCurrentItem(itemType);
    const VarDef* def = var >= 0 ? GetVarDef(var) : nullptr;
    if (def == nullptr || item == nullptr)
        return;
    bool blank = IsBlankText(value);
    switch (def->kind) {
    case SK_DOUBLE:
        if (!blank)
            SetItemDoubleVar(ParseDouble(value), var, item);
        break;
    case SK_DBL_TBL:
        if (!blank)
            SetItemDoubleTblVar(GetItemTblCount(var, item), ParseDouble(value), var, item);
        break;
    case SK_INT:
        if (!blank)
            SetItemIntVar(var, CheckedCriterionOfKey(reader, var, key, ParseIntOfVar(var, *def, value)), item);
        break;
    case SK_INT_TBL:
        if (!blank)
            SetItemIntTblVar(var, GetItemTblCount(var, item), item, ParseIntOfVar(var, *def, value));
        break;
    case SK_STRING: {
        std::string text = ReadTextValue(reader, value, def->quantity == QC_COMMENT);
        // An empty text leaves the variable untouched, whereas in the table below it is stored as
        // an entry, so the later entries keep their positions.
        if (!text.empty())
            SetItemStringVar(var, item, text.c_str());
        break;
    }
    case SK_STR_TBL: {
        std::string text = ReadTextValue(reader, value, false);
        SetItemStrTblVar(var, item, GetItemTblCount(var, item), text.c_str());
        break;
    }
    case SK_TIME:
        SetItemTimeVar(var, item, ParseTimeValue(reader, value));
        break;
    default:
        break;
    }
}

std::string ReadLongText(const std::string& firstPiece, CaseFileReader& reader)
{
    std::string text = firstPiece;
    bool first = true;
    bool continued = false;
    while (ReadCaseLine(reader)) {
        if (reader.line[0] != '+') {
            reader.pushedBack = true;
            break;
        }
        // The first "+" piece joins the key line directly; later ones start a new line unless the
        // piece before ended in a backslash. The value "ab" followed by "+cd\", "+ef" and "+gh"
        // gives "abcdef", a line break and "gh".
        if (!first && !continued)
            text += "\r\n";
        std::string_view piece = std::string_view(reader.line).substr(1);
        continued = !piece.empty() && piece.back() == '\\';
        if (continued)
            piece.remove_suffix(1);
        text += piece;
        first = false;
    }
    return text;
}

bool ParseTimeString(const char* text, int64_t* seconds)
{
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text == nullptr)
        return false;
    std::string_view t(text);
    size_t end = t.find_last_not_of(" \t\r\n");
    t = end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
    // The layout has fixed columns: month at 4, day at 8, time at 11, year from 20. A length of 21
    // makes all of them readable and leaves at least one digit for the year.
    if (t.size() < 21)
        return false;
    auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(t[i])) != 0; };
    auto number = [&](size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    // The weekday only has to consist of letters; it is not compared with the date.
    for (size_t i = 0; i < 3; ++i)
        if (!std::isalpha(static_cast<unsigned char>(t[i])))
            return false;
    if (t[3] != ' ' || t[7] != ' ' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != ' ')
        return false;
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (t.substr(4, 3) == Months[m])
            month = m;
    if (month < 0 || !(t[8] == ' ' || digit(8)) || !digit(9))
        return false;
    for (size_t i : {11, 12, 14, 15, 17, 18})
        if (!digit(i))
            return false;
    std::string_view yearText = t.substr(20);
    // Nine digits at most keep the year within an int.
    if (yearText.empty() || yearText.size() > 9)
        return false;
    for (size_t i = 20; i < t.size(); ++i)
        if (!digit(i))
            return false;
    struct tm local = {};
    local.tm_mday = t[8] == ' ' ? t[9] - '0' : number(8);
    local.tm_hour = number(11);
    local.tm_min = number(14);
    local.tm_sec = number(17);
    local.tm_mon = month;
    int year = 0;
    std::from_chars(yearText.data(), yearText.data() + yearText.size(), year);
    local.tm_year = year - 1900;
    // The text is local time, and -1 lets mktime work out whether daylight saving applied.
    local.tm_isdst = -1;
    // The day is checked against 31 for every month; mktime carries a surplus over, so day 31 of a
    // month with 30 days becomes the first of the next. Second 60 is allowed for a leap second.
    if (local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 60)
        return false;
    *seconds = static_cast<int64_t>(std::mktime(&local));
    return true;
}

int TextCodeFromWord(int var, const char* text)
{
    std::string_view value(text ? text : "");
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return 0;
    // Only the first word counts; text after a blank is ignored.
    std::string_view word = value.substr(start, value.find_first_of(" \t", start) - start);
    for (const TextCode* row = GetTCTable(var); row && row->code != -1; ++row)
        if (row->word && word == row->word)
            return row->code;
    return 0;
}

int TextCodeFromLabel(int var, const char* text)
{
    if (text == nullptr)
        return -1;
    // The whole label must match. Code -1 ends the table, so as a result it cannot be confused
    // with the code of a row.
    for (const TextCode* row = GetTCTable(var); row && row->code != -1; ++row)
        if (std::strcmp(GetTxiText(row->text), text) == 0)
            return row->code;
    return -1;
}

void ShowCaseFileWarnings(CaseFileReader& reader, int quiet)
{
    if (!quiet && !reader.warnings.empty()) {
        std::string text;
        for (size_t i = 0; i < reader.warnings.size() && i < ShownWarnings; ++i)
            text += (i ? "\n" : "") + reader.warnings[i];
        // With 23 warnings the message shows 20 lines and then "... and 3 more".
        if (reader.warnings.size() > ShownWarnings)
            text += "\n... and " + std::to_string(reader.warnings.size() - ShownWarnings) + " more";
        // The text is passed through "%s" because paths and quoted file text may contain percent
        // signs.
        AppMessage(nullptr, "%s", text.c_str());
    }
    // The list is emptied in quiet mode too, so old warnings do not appear in a later message.
    reader.warnings.clear();
}
