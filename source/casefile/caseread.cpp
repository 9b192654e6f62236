// Reading a whole case file into the current case: the checks before anything
// is read, the section loop, recovery from an unknown section, and the
// reconciliation of scenario, case name and options afterwards.
#include "casefile/casefile.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

int CaseReadContext = CRC_UNSET;
bool PlatesConverted = false;

namespace {

constexpr int FormatWithCaseNames = 400;
constexpr int PlateScenario = 212;

const char* const CaseHeaders[] = {"[Korvan casefile]", "[Korvan datafile]"};

// Checks the file before anything is read from it: its first line must hold
// a case header, it must hold no zero byte, and its last line must end with a
// line end and not in the middle of a long text (a file cut short). Returns
// true, or false after a message (unless quiet).
bool CheckCaseFile(const std::string& path, int quiet)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string line;
    std::string lastLine;
    int lineNumber = 0;
    bool terminated = true;
    bool zeroByte = false;
    bool tooLong = false;
    int c = 0;
    do {
        line.clear();
        while ((c = getc_unlocked(file)) != EOF && c != '\n' && !zeroByte && !tooLong) {
            line.push_back(static_cast<char>(c));
            zeroByte = c == '\0';
            tooLong = line.size() > CASE_FILE_MAX_LINE;
        }
        if (c == EOF && line.empty() && lineNumber > 0)
            break;
        ++lineNumber;
        terminated = c == '\n';
        lastLine.swap(line);
        if (lineNumber == 1 && std::strstr(lastLine.c_str(), CaseHeaders[0]) == nullptr
            && std::strstr(lastLine.c_str(), CaseHeaders[1]) == nullptr) {
            std::fclose(file);
            if (!quiet)
                AppMessage(nullptr, "%s is not Korvan casefile", path.c_str());
            return false;
        }
    } while (c != EOF && !zeroByte && !tooLong);
    std::fclose(file);
    const std::string longLine = "a line is longer than " + std::to_string(CASE_FILE_MAX_LINE)
                               + " bytes; the file is not read";
    const char* problem = nullptr;
    if (tooLong) {
        problem = longLine.c_str();
    } else if (zeroByte) {
        problem = "the file holds binary data (a zero byte); it is not read";
    } else if (!terminated) {
        problem = "the last line has no line end: the file was cut short; it is not read";
    } else {
        if (!lastLine.empty() && lastLine.back() == '\r')
            lastLine.pop_back();
        size_t start = lastLine.find_first_not_of(" \t");
        if (start != std::string::npos && lastLine[start] == '+' && lastLine.size() > start + 1
            && lastLine.back() == '\\')
            problem = "a long text breaks off at the end of the file: the file was cut short; it is not read";
    }
    if (problem != nullptr && !quiet)
        AppMessage(nullptr, "%s:%d: %s", path.c_str(), lineNumber, problem);
    return problem == nullptr;
}

// After an unknown section: the half-read case goes and a new empty, untitled
// case takes its place.
void ReplaceWithEmptyCase()
{
    DeleteStoreItem(GetCurrentItem(IT_CASE));
    Handle fresh = AllocItem(IT_CASE);
    if (fresh == nullptr)
        return;
    SetCurrentItem(fresh);
    std::free(SetItemStringVar(VRC_Name, fresh, nullptr));
    SetItemStringVar(VRC_CaseDir, fresh, AppGetCurrentDir().c_str());
    SetMainWindowTitle(GetTxiText(TXI_GEN_UNTITLED));
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRG_DesignSpec, 0, options);
    SetItemIntVar(VRG_SaveCaseOpt, 0, options);
}

// The files read in part, by case: the mark is valid while the case's
// VRC_ReadOnly is 1 (a new case has 0, so a reused handle carries no mark).
std::map<Handle, std::string> PartlyReadFiles;

void MarkReadInPart(Handle caseItem, const std::string& path)
{
    SetItemIntVar(VRC_ReadOnly, 1, caseItem);
    PartlyReadFiles[caseItem] = path;
}

// Reports every laminate read whose lay-up expands past the stack limit; the
// rebuild of the post-processing leaves it without a stack.
void ReportOversizedLaminates(const CaseFileReader& reader)
{
    for (const auto& [laminate, line] : reader.laminateLines) {
        if (CountLaminateStackLayers(laminate) <= MAX_STACK_LAYERS)
            continue;
        const char* name = GetItemStringVar(VRL_Name, laminate);
        AppMessage(nullptr,
                   "%s:%d: laminate '%s' expands to more than %lld layers or nests groups more than %d deep; "
                   "it is left without a stack",
                   reader.path.c_str(), line, name != nullptr && name != NullText ? name : "",
                   static_cast<long long>(MAX_STACK_LAYERS), MAX_GROUP_DEPTH);
    }
}

void SetDefaultScenario(Handle caseItem)
{
    int scenario = GetItemIntVar(caseItem, VRC_Scenario);
    if (scenario == 0) {
        int type = CurrentScenarioType;
        SetItemIntVar(VRC_Scenario, type >= 2 && type <= 82 ? ItemTypeScenario(type) : 206, caseItem);
    } else if (scenario == PlateScenario) {
        SetItemIntVar(VRC_Scenario, ItemTypeScenario(IT_CPLATE), caseItem);
    }
}

bool HoldsText(const char* text)
{
    return text != nullptr && text != NullText && *text != '\0';
}

// A case file of a current format names its case after the file; an older one
// keeps its name and says so when the two differ.
void ReconcileCaseName(Handle caseItem, int quiet)
{
    const char* file = GetItemStringVar(VRC_CaseFile, caseItem);
    const char* name = GetItemStringVar(VRC_Name, caseItem);
    if (!HoldsText(file) || !HoldsText(name))
        return;
    std::string base(file);
    base.resize(base.size() > 4 ? base.size() - 4 : 0);
    if (GetItemIntVar(caseItem, VRC_FileFormat) >= FormatWithCaseNames) {
        std::erase(base, '"');
        SetItemStringVar(VRC_Name, caseItem, base.c_str());
    } else if (base != name && !quiet) {
        AppMessage(nullptr, "File name and case name are not the same. Save file to resolve the conflict.");
    }
}

// The key lines of the options item that hold settings: the stamps of the
// file (its format and the save-with-case switch) are left out, so that two
// items with the same settings give the same lines.
std::string OptionSettingsText(Handle options)
{
    CaseFileWriter out;
    if (options != nullptr)
        WriteItemKeys(out, options);
    std::string settings;
    size_t start = 0;
    while (start < out.text.size()) {
        size_t end = out.text.find('\n', start);
        end = end == std::string::npos ? out.text.size() : end + 1;
        std::string_view line(out.text.data() + start, end - start);
        const size_t blank = line.find_first_not_of(' ');
        const std::string_view key = blank == std::string_view::npos ? line : line.substr(blank);
        if (!key.starts_with("FileFormat=") && !key.starts_with("SaveWithCase="))
            settings += line;
        start = end;
    }
    return settings;
}

// After the options of a file were read: a current format keeps them and says
// so only when they differ from the settings in effect before the file was
// read (settingsBefore); an older one is replaced by the built-in options.
void ReconcileOptions(int quiet, const std::string& settingsBefore)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (GetItemIntVar(options, VRG_FileFormat) >= FormatWithCaseNames) {
        if (!quiet && OptionSettingsText(options) != settingsBefore)
            AppMessage(nullptr, "Reverting to saved option settings of this case");
        return;
    }
    if (!quiet)
        AppMessage(nullptr, "Case options ignored. Using current 4.0 options instead.");
    ReadOptionsSection(options);
}

} // namespace

int ReadCaseFile(int quiet, int keepDefaults)
{
    CaseFileReader reader;
    const std::string path = GetCaseFilePath();
    int result = 0;
    Handle reading = GetCurrentItem(IT_CASE);
    SetItemIntVar(VRC_ReadOnly, 0, reading);
    PartlyReadFiles.erase(reading);
    std::string settingsBefore;
    if (OpenCaseFileReader(reader, path) && CheckCaseFile(path, quiet)) {
        SetItemIntVar(VRG_SaveCaseOpt, 0, GetCurrentItem(IT_GENERAL));
        settingsBefore = OptionSettingsText(GetCurrentItem(IT_GENERAL));
        int parsed = 0;
        bool first = true;
        while ((parsed = ParseCaseSections(reader, 0, quiet, keepDefaults)) == 1) {
            if (first && GetItemIntVar(GetCurrentItem(IT_CASE), VRC_FileFormat) > CASE_FILE_FORMAT) {
                AppMessage(nullptr, "%s", GetTxiText(TXI_GEN_VERSION_CONFLICT));
                MarkReadInPart(GetCurrentItem(IT_CASE), path);
                break;
            }
            first = false;
        }
        reader.pushedBack = false;
        if (parsed == -1) {
            ShowCaseFileWarnings(reader, quiet);
            ReplaceWithEmptyCase();
            return -1;
        }
        ReportOversizedLaminates(reader);
        ReadCase_PostProcess();
        ShowCaseFileWarnings(reader, quiet);
        result = 1;
    }
    Handle caseItem = GetCurrentItem(IT_CASE);
    SetDefaultScenario(caseItem);
    if (result == 1) {
        ReconcileCaseName(caseItem, quiet);
        if (reader.optionsRead)
            ReconcileOptions(quiet, settingsBefore);
    }
    return result;
}

std::string CasePartlyReadFrom(Handle caseItem)
{
    if (caseItem == nullptr || GetItemIntVar(caseItem, VRC_ReadOnly) != 1)
        return {};
    auto found = PartlyReadFiles.find(caseItem);
    return found != PartlyReadFiles.end() ? found->second : std::string();
}
