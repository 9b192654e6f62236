// Extension variables: the variables that users add to the item types at
// start-up, defined from the userextvar.txt files of the Python path (with the
// named integer constants of variable.clp) and by the rule engine, while the
// store is being built.
#include "store/store_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t MAX_NAME_LENGTH = 59;    // the longest name GetVarId finds
constexpr size_t MAX_LINE_LENGTH = 1023;  // lines of the two files
constexpr size_t MAX_FIELD_LENGTH = 255;  // fields of userextvar.txt
constexpr int USEREXTVAR_FIELDS = 5;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The singular display name of a type for messages; the type's own name when it
// has no display name.
std::string TypeDisplayName(int type)
{
    if (const char* name = GetItemTypeDisplayName(type, 0))
        return name;
    if (type >= 0 && type < ITEM_TYPE_COUNT)
        return ItemTypes[type].name;
    return "item type " + std::to_string(type);
}

// The decimal integer at the start of the text, read as atoi reads it but
// bounded to the range of int.
int LeadingInteger(const std::string& text)
{
    long value = strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Scans one line of variable.clp: blanks are skipped, an asterisk opens or
// closes the name, and after an equals sign every character other than an
// asterisk or an equals sign belongs to the value.
void ScanConstantLine(const std::string& line, std::string* name, std::string* value)
{
    bool inName = false;
    bool afterEquals = false;
    for (char c : line) {
        if (IsBlank(c))
            continue;
        if (c == '*')
            inName = !inName;
        else if (c == '=')
            afterEquals = true;
        else if (afterEquals)
            *value += c;
        else if (inName)
            *name += c;
    }
}

// The variable.clp of the first folder of the "ClipsPath" resource that has
// one, opened; not open when none has.
std::ifstream OpenVariableClp()
{
    std::ifstream file;
    for (int index = 0;; ++index) {
        std::optional<std::string> folder = AppGetResource("ClipsPath", index);
        if (!folder)
            return file;
        file.open(*folder + "/variable.clp", std::ios::binary);
        if (file.is_open())
            return file;
        file.clear();
    }
}

// One definition line of userextvar.txt, split into its five fields.
enum class LineKind { Comment, Ignored, Definition, EndOfFile };

LineKind SplitDefinition(std::string line, std::vector<std::string>* fields)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() >= MAX_LINE_LENGTH)
        return LineKind::EndOfFile;
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#')
        return LineKind::Comment;
    if (std::count(line.begin(), line.end(), ',') != USEREXTVAR_FIELDS - 1)
        return LineKind::Ignored;
    fields->assign(1, std::string());
    for (char c : line) {
        if (c == ',')
            fields->emplace_back();
        else if (!IsBlank(c))
            fields->back() += c;
    }
    for (const std::string& field : *fields)
        if (field.size() > MAX_FIELD_LENGTH)
            return LineKind::EndOfFile;
    return LineKind::Definition;
}

// Reads the next line of the file into `line`, stopping after MAX_LINE_LENGTH
// + 1 characters (enough for SplitDefinition to see that the line is too long,
// which ends the file); false at the end of the file.
bool ReadBoundedLine(std::istream& file, std::string& line)
{
    line.clear();
    std::streambuf* buffer = file.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    for (; c != std::char_traits<char>::eof() && c != '\n' && line.size() <= MAX_LINE_LENGTH; c = buffer->sbumpc())
        line.push_back(static_cast<char>(c));
    return true;
}

} // namespace

void ReadExtensionFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    std::vector<std::string> fields;
    while (file && ReadBoundedLine(file, line)) {
        LineKind kind = SplitDefinition(line, &fields);
        if (kind == LineKind::EndOfFile)
            return;
        if (kind != LineKind::Definition)
            continue;
        const std::string& word = fields[0];
        const std::string& kindWord = fields[2];
        int type = GetVariableClpConstant(fields[1].c_str());
        int storageKind;
        int quantity;
        if (kindWord == "DOUBLE") {
            storageKind = SK_DOUBLE;
            quantity = GetVariableClpConstant(fields[3].c_str());
        } else if (kindWord == "INT") {
            storageKind = SK_INT;
            quantity = QC_INT;
        } else if (kindWord == "STRING") {
            storageKind = SK_STRING;
            quantity = QC_STRING;
        } else {
            return;
        }
        int keywordFlag = fields[4] == "TRUE" ? 1 : 0;
        if (type < 0 || quantity < 0)
            continue;
        AddExtensionVar(type, word.c_str(), storageKind, quantity, keywordFlag);
    }
}

namespace {

int ExtensionCount()
{
    return ExtensionVars != nullptr ? ExtensionVars->count : 0;
}

const VarDef* ExtensionRow(int index)
{
    return reinterpret_cast<const VarDef*>(GetHandleArrayElem(ExtensionVars, index));
}

} // namespace

int AddExtensionVar(int type, const char* word, int kind, int quantity, int keywordFlag)
{
    std::string prefix = GetItemTypeVarPrefix(type);
    if (prefix.empty()) {
        AppMessage(nullptr, "Cannot add extension variable to %s", TypeDisplayName(type).c_str());
        return 0;
    }
    std::string name = prefix + (word != nullptr ? word : "");
    int existing = GetVarId(name.c_str());
    if (!DefiningExtensionVars)
        return existing;
    if (existing >= 0) {
        const VarDef* def = FindVarDef(existing);
        if (def->kind == kind && def->quantity == quantity)
            AppMessage(nullptr, "Variable %s is defined multiple times", name.c_str());
        else
            AppMessage(nullptr, "Conflicting definitions for variable %s found", name.c_str());
        return 0;
    }
    if (word == nullptr || word[0] == '\0' || name.size() > MAX_NAME_LENGTH) {
        AppMessage(nullptr, "Invalid name for extension variable %s", name.c_str());
        return 0;
    }
    if (KindSize(kind) == 0) {
        AppMessage(nullptr, "Invalid storage kind %d for extension variable %s", kind, name.c_str());
        return 0;
    }
    int number = AddExtensionVarRow(type, name.c_str(), word, kind, quantity, keywordFlag);
    return number >= 0 ? number : 0;
}

// Reads userextvar.txt in every folder of the "PythonPath" resource, in order;
// a folder without one is skipped. Each line of five comma-separated fields
// (word, item-type word, kind word, quantity word, keyword-flag word; blanks
// dropped) defines a variable through AddExtensionVar: the type and, for
// "DOUBLE", the quantity are the variable.clp constants of their words; "INT"
// and "STRING" take QC_INT and QC_STRING; the flag is 1 for "TRUE". Comment
// lines ("#" first) and lines without exactly four commas are passed over, as
// are definitions whose type or quantity word variable.clp does not know. A
// line of 1023 characters or more, a field longer than 255 or another kind
// word ends the reading of that file, silently.
void ReadUserExtensionVariables()
{
    for (int index = 0;; ++index) {
        std::optional<std::string> folder = AppGetResource("PythonPath", index);
        if (!folder)
            return;
        ReadExtensionFile(*folder + "/userextvar.txt");
    }
}

int GetVariableClpConstant(const char* word)
{
    if (word == nullptr)
        return -1;
    std::ifstream file = OpenVariableClp();
    std::string line;
    while (std::getline(file, line)) {
        // A longer line is read as several lines of at most MAX_LINE_LENGTH characters.
        for (size_t start = 0; start == 0 || start < line.size(); start += MAX_LINE_LENGTH) {
            std::string name;
            std::string value;
            ScanConstantLine(line.substr(start, MAX_LINE_LENGTH), &name, &value);
            if (!name.empty() && name == word)
                return LeadingInteger(value);
        }
    }
    return -1;
}

int GetNthExtVarOfType(int type, int n)
{
    for (int index = 0; index < ExtensionCount(); ++index)
        if (ExtensionRow(index)->ownerType == type && n-- == 0)
            return EXT_VAR_FIRST + index;
    return 0;
}

int IsExtVarOwnerType(int type)
{
    return GetNthExtVarOfType(type, 0) != 0 ? 1 : 0;
}
