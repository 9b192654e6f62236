// Reading a whole case file into the current case: the checks before anything
// is read, the section loop, recovery from an unknown section, and the
// reconciliation of scenario, case name and options afterwards.
#include "casefile/casefile.h"

#include "gui/app.h"
#include "gui/gui.h"

#include <cstdlib>
#include <cstring>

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
    int c = 0;
    do {
        line.clear();
        while ((c = getc_unlocked(file)) != EOF && c != '\n') {
            line.push_back(static_cast<char>(c));
            zeroByte = zeroByte || c == '\0';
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
    } while (c != EOF && !zeroByte);
    std::fclose(file);
    const char* problem = nullptr;
    if (zeroByte) {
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

void ReconcileOptions(int quiet)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (GetItemIntVar(options, VRG_FileFormat) >= FormatWithCaseNames) {
        if (!quiet)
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
    if (OpenCaseFileReader(reader, path) && CheckCaseFile(path, quiet)) {
        SetItemIntVar(VRG_SaveCaseOpt, 0, GetCurrentItem(IT_GENERAL));
        int parsed = 0;
        bool first = true;
        while ((parsed = ParseCaseSections(reader, 0, quiet, keepDefaults)) == 1) {
            if (first && GetItemIntVar(GetCurrentItem(IT_CASE), VRC_FileFormat) > CASE_FILE_FORMAT) {
                AppMessage(nullptr, "%s", GetTxiText(TXI_GEN_VERSION_CONFLICT));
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
        ReadCase_PostProcess();
        ShowCaseFileWarnings(reader, quiet);
        result = 1;
    }
    Handle caseItem = GetCurrentItem(IT_CASE);
    SetDefaultScenario(caseItem);
    if (result == 1) {
        ReconcileCaseName(caseItem, quiet);
        if (reader.optionsRead)
            ReconcileOptions(quiet);
    }
    return result;
}
