// The case-file writer: the text of a case's sections and keys, written to disk
// through the App layer's safe writer.
#include "casefile/casefile.h"

#include "gui/app.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr char LineEnd[] = "\r\n";

// The most bytes of text on one continuation line.
constexpr size_t PieceLength = 75;

void AppendKeyLine(CaseFileWriter& out, const char* keyword, std::string_view value)
{
    WriteIndent(out);
    out.text += keyword;
    out.text += '=';
    out.text += value;
    out.text += LineEnd;
}

// The shortest text that reads back (strtod, C locale) to the same double.
std::string ShortestDouble(double value)
{
    char buffer[64];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A table element: the marker words for the three marker values.
std::string TableDouble(double value)
{
    if (value == DBL_MAX)
        return "DBL_MAX";
    if (value == DBL_INF)
        return "DBL_INF";
    if (value == RF_CRIT)
        return "RF_CRIT";
    return ShortestDouble(value);
}

// "word # text" of the variable's text-code row of the code; nothing for a
// code that names no row. Line ends in the text become blanks.
bool TextCodeValue(int var, int code, std::string* value)
{
    const TextCode* row = GetTCTable(var);
    for (; row && row->code != -1; ++row) {
        if (row->code != code)
            continue;
        *value = std::string(row->word ? row->word : "") + " # " + GetTxiText(row->text);
        for (char& c : *value)
            if (c == '\r' || c == '\n')
                c = ' ';
        return true;
    }
    return false;
}

// The number of bytes of the text from `start` that fit a piece of at most
// PieceLength bytes without cutting a UTF-8 sequence (at least one byte).
size_t PieceEnd(std::string_view text, size_t start)
{
    size_t end = std::min(text.size(), start + PieceLength);
    if (end == text.size())
        return end;
    size_t cut = end;
    while (cut > start + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// True when the "+" lines of a long text give the text back byte for byte:
// every line end is CR LF, none ends the text, no line ends in a backslash.
bool LongTextIsExact(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (c == '\n' && (i == 0 || text[i - 1] != '\r' || i + 1 == text.size()))
            return false;
        if (c == '\\' && (i + 1 == text.size() || text[i + 1] == '\r'))
            return false;
    }
    return true;
}

// Writes "keyword=" and the text in the "|" form: escaped, cut after each
// escaped LF and every PieceLength bytes, never inside an escape or a UTF-8
// sequence.
void WriteEscapedText(std::string_view text, CaseFileWriter& out, const char* keyword)
{
    AppendKeyLine(out, keyword, "");
    out.level += 2;
    std::string piece;
    auto flush = [&] {
        WriteIndent(out);
        out.text += '|';
        out.text += piece;
        out.text += LineEnd;
        piece.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool startsCharacter = (c & 0xC0) != 0x80;
        if (startsCharacter && piece.size() >= PieceLength)
            flush();
        if (c == '\\')
            piece += "\\\\";
        else if (c == '\r')
            piece += "\\r";
        else if (c == '\n')
            piece += "\\n";
        else
            piece += static_cast<char>(c);
        if (c == '\n')
            flush();
    }
    if (!piece.empty())
        flush();
    out.level -= 2;
}

bool HasLineEnd(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A text variable or element: as it is, or in the "|" form when it holds a
// line end.
void WriteText(CaseFileWriter& out, const char* keyword, std::string_view text)
{
    if (HasLineEnd(text))
        WriteEscapedText(text, out, keyword);
    else
        AppendKeyLine(out, keyword, text);
}

// The asctime layout "Www Mmm dd hh:mm:ss yyyy" of the local time, with the
// English names whatever the process's locale.
bool AsctimeText(int64_t seconds, std::string* text)
{
    static constexpr const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t value = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&value, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6
        || local.tm_mon < 0 || local.tm_mon > 11)
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %s%3d %.2d:%.2d:%.2d %d", Days[local.tm_wday],
                  Months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    *text = buffer;
    return true;
}

bool IsText(const char* text)
{
    return text != nullptr && text != NullText;
}

void WriteSectionTag(CaseFileWriter& out, const char* tag)
{
    if (tag[0] == '-')
        out.text.append(static_cast<size_t>(std::max(out.level - 2, 0)), ' ');
    out.text += tag;
    out.text += LineEnd;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool ParentHasEnvironment(Handle item)
{
    return item->parent != nullptr && CountChildItemsOfType(item->parent, IT_PLYENVIRON) > 0;
}

bool IsSkippedByWriter(Handle item)
{
    switch (item->type) {
    case IT_STRESS: return ParentHasEnvironment(item);
    case IT_GENERAL: return GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_SaveCaseOpt) == 0;
    case IT_PLYENVIRON: return GetItemIntVar(item, VRPV_type) == 1;
    default: return FindCaseFileSectionByType(item->type) == nullptr;
    }
}

// The keys of the one variable of the item.
void WriteVariable(CaseFileWriter& out, Handle item, int var, const VarDef& def)
{
    const char* keyword = def.keyword;
    switch (def.kind) {
    case SK_DOUBLE: {
        double value = GetItemDoubleVar(var, item);
        if (value != DBL_MAX)
            AppendKeyLine(out, keyword, ShortestDouble(value));
        break;
    }
    case SK_DBL_TBL:
        for (int n = 0, count = GetItemTblCount(var, item); n < count; ++n)
            AppendKeyLine(out, keyword, TableDouble(GetItemDoubleTblVar(var, item, n)));
        break;
    case SK_INT:
    case SK_INT_TBL: {
        bool table = def.kind == SK_INT_TBL;
        int count = table ? GetItemTblCount(var, item) : 1;
        for (int n = 0; n < count; ++n) {
            int value = table ? GetItemIntTblVar(var, item, n) : GetItemIntVar(item, var);
            std::string text;
            if (def.quantity != QC_TEXT_CODE)
                AppendKeyLine(out, keyword, std::to_string(value));
            else if (TextCodeValue(var, value, &text))
                AppendKeyLine(out, keyword, text);
        }
        break;
    }
    case SK_STRING: {
        const char* text = GetItemStringVar(var, item);
        if (!IsText(text) || *text == '\0')
            break;
        if (def.quantity == QC_COMMENT)
            WriteLongText(text, out, keyword);
        else
            WriteText(out, keyword, text);
        break;
    }
    case SK_STR_TBL:
        for (int n = 0, count = GetItemTblCount(var, item); n < count; ++n)
            if (const char* text = GetItemStrTblVar(var, item, n); IsText(text))
                WriteText(out, keyword, text);
        break;
    case SK_TIME: {
        std::string text;
        if (int64_t seconds = GetItemTimeVar(var, item); seconds != 0 && AsctimeText(seconds, &text))
            AppendKeyLine(out, keyword, text);
        break;
    }
    default:
        AppMessage(nullptr, "No save info for key type %d", def.kind);
        break;
    }
}

void StampCase(Handle caseItem)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRC_FileFormat, CASE_FILE_FORMAT, caseItem);
    SetItemIntVar(VRG_FileFormat, CASE_FILE_FORMAT, options);
    SetItemStringVar(VRC_FileVersion, caseItem, CASE_FILE_VERSION);
    const char* author = options ? GetItemStringVar(VRG_Author, options) : NullText;
    if (author == nullptr)
        std::free(SetItemStringVar(VRC_Author, caseItem, nullptr));
    else
        SetItemStringVar(VRC_Author, caseItem, author);
}

} // namespace

void WriteIndent(CaseFileWriter& out)
{
    out.text.append(static_cast<size_t>(std::max(out.level, 0)), ' ');
}

void WriteLongText(const char* text, CaseFileWriter& out, const char* keyword)
{
    if (!IsText(text) || *text == '\0')
        return;
    std::string_view all(text);
    if (!LongTextIsExact(all)) {
        WriteEscapedText(all, out, keyword);
        return;
    }
    AppendKeyLine(out, keyword, "");
    out.level += 2;
    size_t start = 0;
    for (;;) {
        size_t lineEnd = all.find("\r\n", start);
        std::string_view paragraph = all.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        size_t at = 0;
        do {
            size_t end = paragraph.size() - at > PieceLength ? PieceEnd(paragraph, at) : paragraph.size();
            WriteIndent(out);
            out.text += '+';
            out.text += paragraph.substr(at, end - at);
            if (end < paragraph.size())
                out.text += '\\';
            out.text += LineEnd;
            at = end;
        } while (at < paragraph.size());
        if (lineEnd == std::string_view::npos)
            break;
        start = lineEnd + 2;
    }
    out.level -= 2;
}

void WriteItemKeys(CaseFileWriter& out, Handle item)
{
    if (item == nullptr)
        return;
    const Array* vars = ItemTypes[item->type].varList;
    for (int i = 0; vars && i < vars->count; ++i) {
        int var = GetIntArrayElem(vars, i);
        if (var < 0)
            break;
        const VarDef* def = GetVarDef(var);
        if (!def || !def->keyword || def->keywordFlag == 0)
            continue;
        if (item->type == IT_LAMINATE && StartsWith(def->keyword, "met.sandw")
            && GetItemIntVar(item, VRL_Type) != 3)
            continue;
        if (std::strcmp(def->keyword, "attribute") == 0 || std::strcmp(def->keyword, "lam_type") == 0)
            continue;
        WriteVariable(out, item, var, *def);
    }
}

void WriteItemTree(Handle item, CaseFileWriter& out)
{
    for (; item != nullptr; item = item->parent != nullptr ? item->next : nullptr) {
        if (IsSkippedByWriter(item))
            continue;
        WriteSectionTag(out, FindCaseFileSectionByType(item->type)->tag);
        WriteItemKeys(out, item);
        if (FirstChild(item) != nullptr) {
            out.level += 2;
            WriteItemTree(FirstChild(item), out);
            out.level -= 2;
        }
    }
}

int WriteOptionsItem(const CaseFileSection* row, CaseFileWriter& out)
{
    Handle options = GetNthItem(0, IT_GENERAL);
    if (row == nullptr || options == nullptr)
        return 0;
    WriteSectionTag(out, row->tag);
    out.level += 2;
    WriteItemKeys(out, options);
    out.level -= 2;
    return 1;
}

bool CommitCaseFileText(const std::string& path, const std::string& text, std::string* error)
{
    return AppReplaceFile(path, text, error) == REPLACE_DONE;
}

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The refusal to write a case read in part over its own file; empty when the
// write may go ahead.
std::string PartialCaseRefusal(Handle caseItem, const char* path)
{
    const std::string source = CasePartlyReadFrom(caseItem);
    if (source.empty() || !SameFile(source, path))
        return {};
    return "was read in part (it is of a newer file format); saving over it would lose what was not read. "
           "Save the case under another name.";
}

} // namespace

int WriteCaseFile(const char* path, std::string* error)
{
    auto fail = [&](const std::string& reason) {
        if (error != nullptr)
            *error = std::string(path) + " " + reason;
        else
            AppMessage(nullptr, "%s %s", path, reason.c_str());
        return 0;
    };
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem == nullptr)
        return fail("No case to save");
    const std::string refusal = PartialCaseRefusal(caseItem, path);
    if (!refusal.empty())
        return fail(refusal);
    SafeFileWriter file;
    if (!file.Open(path))
        return fail(file.Error());
    {
        // The stamp writes the case's file keys only, which no run reads: a
        // chain of load-part edits that held before goes on past it.
        const store_changes::CarriedLoadEditChain carried;
        StampCase(caseItem);
    }
    CaseFileWriter out;
    WriteItemTree(caseItem, out);
    if (!file.Write(out.text) || !file.Commit())
        return fail(file.Error());
    return 1;
}

int SaveCaseFile()
{
    std::string path = GetCaseFilePath();
    return WriteCaseFile(path.c_str());
}
