// The search of case files by criteria: the criteria record and its editing,
// the test of one object against the criteria with the values shown for it,
// the walk that finds the case files below chosen folders (each real folder
// once, so a link to an ancestor ends), and the run that reads each file into
// a case of its own and keeps what it shows of the objects that match.
// Nothing here needs a window; the Search tab shows what it finds.
#include "casefile/casefile.h"

#include "gui/gui.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <sys/stat.h>

namespace {

constexpr int TextCodeQuantity = 68;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const char* text, const std::string& part)
{
    return Lower(text != nullptr && text != NullText ? text : "").find(Lower(part)) != std::string::npos;
}

// The number test: an undefined value passes only when undefined values are
// accepted; a defined one must lie within the defined bounds (inclusive).
bool NumberMeets(double value, double minimum, double maximum, int acceptUndefined)
{
    if (value == DBL_MAX)
        return acceptUndefined != 0;
    return !(minimum != DBL_MAX && value < minimum) && !(maximum != DBL_MAX && value > maximum);
}

bool IntegerMeets(int value, double minimum, double maximum)
{
    return !(minimum != DBL_MAX && value < static_cast<int>(std::trunc(minimum))) &&
           !(maximum != DBL_MAX && value > static_cast<int>(std::trunc(maximum)));
}

// The stress child of a ply that a criterion of the object type reads: first
// ply failure (VRS_Type 1) for IT_FIRST_STRESS, else final failure (0).
Handle StressChild(Handle ply, int objectType)
{
    return FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, objectType == IT_FIRST_STRESS ? 1 : 0);
}

// The item whose variable criterion i reads for the object, or null when the
// criterion does not apply to it.
Handle CriterionItem(const SearchCriteria& criteria, size_t i, Handle object, const VarDef** def)
{
    *def = GetVarDef(criteria.variables[i]);
    if (*def == nullptr || object == nullptr)
        return nullptr;
    if (object->type == IT_PLY && (*def)->ownerType == IT_STRESS)
        return StressChild(object, criteria.objectTypes[i]);
    return (*def)->ownerType == object->type ? object : nullptr;
}

// The name variable of the object type of a criterion (laminate lists and
// stress kinds counted as their store types); 0 when it has none.
int NameVarOf(int objectType)
{
    if (objectType == IT_THETA_LAMINATE || objectType == IT_P_LAMINATE || objectType == IT_MS_LAMINATE)
        objectType = IT_LAMINATE;
    if (objectType == IT_FIRST_STRESS || objectType == IT_FINAL_STRESS)
        return 0;
    return GetItemIdentVar(objectType, IDENT_NAME);
}

bool IsCaseFile(const std::filesystem::path& path)
{
    return path.extension() == ".kdf";
}

// Adds the case files below the folder, sub-folders in name order after the
// files of the folder; a folder whose real path was walked already is left.
void WalkFolder(const std::filesystem::path& folder, std::set<std::filesystem::path>& walked,
                std::vector<std::string>& files, const std::function<bool(const std::string&)>& progress,
                bool& cancelled)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error || cancelled || !walked.insert(real).second)
        return;
    if (progress && !progress(folder.string())) {
        cancelled = true;
        return;
    }
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                error),
         end;
         !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (!name.empty() && name[0] == '.')
            continue;
        if (std::filesystem::is_directory(entry, error))
            folders.push_back(entry);
        else if (std::filesystem::is_regular_file(entry, error) && IsCaseFile(entry))
            files.push_back(entry.string());
    }
    for (const std::filesystem::path& sub : folders)
        WalkFolder(sub, walked, files, progress, cancelled);
}

} // namespace

void InitSearchCriteria(SearchCriteria& criteria)
{
    criteria = SearchCriteria{};
}

void FreeSearchCriteria(SearchCriteria& criteria)
{
    criteria = SearchCriteria{};
    criteria.acceptUndefined = 0;
}

void AppendSearchCriterion(int variable, const char* text, double minimum, double maximum, int objectType,
                           SearchCriteria& criteria)
{
    criteria.objectTypes.push_back(objectType);
    criteria.variables.push_back(variable);
    criteria.minima.push_back(minimum);
    criteria.maxima.push_back(maximum);
    criteria.texts.emplace_back(text != nullptr ? text : "");
    criteria.columns.push_back(0);
}

int UpdateSearchCriterion(SearchCriteria& criteria, int objectType, int variable, const char* text, double minimum,
                          double maximum)
{
    for (size_t i = 0; i < criteria.variables.size(); ++i) {
        if (criteria.variables[i] != variable || criteria.objectTypes[i] != objectType)
            continue;
        criteria.minima[i] = minimum;
        criteria.maxima[i] = maximum;
        criteria.texts[i] = text != nullptr ? text : "";
        return 1;
    }
    return 0;
}

void RemoveSearchCriterion(int index, SearchCriteria& criteria)
{
    if (index < 0 || static_cast<size_t>(index) >= criteria.variables.size())
        return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    criteria.objectTypes.erase(criteria.objectTypes.begin() + at);
    criteria.variables.erase(criteria.variables.begin() + at);
    criteria.minima.erase(criteria.minima.begin() + at);
    criteria.maxima.erase(criteria.maxima.begin() + at);
    criteria.texts.erase(criteria.texts.begin() + at);
    criteria.columns.erase(criteria.columns.begin() + at);
}

int CaseSearchMatch(const SearchCriteria& criteria, Handle object)
{
    int matched = 0;
    for (size_t i = 0; i < criteria.variables.size(); ++i) {
        const VarDef* def = nullptr;
        Handle item = CriterionItem(criteria, i, object, &def);
        const bool stressOfPly = def != nullptr && object != nullptr && object->type == IT_PLY &&
                                 def->ownerType == IT_STRESS;
        if (!stressOfPly && item == nullptr)
            continue;
        matched = 1;
        const int var = criteria.variables[i];
        const double minimum = criteria.minima[i];
        const double maximum = criteria.maxima[i];
        switch (def->kind) {
        case SK_DOUBLE: {
            // A ply without the stress child has the value undefined.
            const double value = item != nullptr ? GetItemDoubleVar(var, item) : DBL_MAX;
            if (!NumberMeets(value, minimum, maximum, criteria.acceptUndefined))
                return 0;
            break;
        }
        case SK_INT:
            if (stressOfPly)
                break;
            if (def->quantity == TextCodeQuantity) {
                if (!Contains(GetTextN(var, GetItemIntVar(item, var)), criteria.texts[i]))
                    return 0;
            } else if (!IntegerMeets(GetItemIntVar(item, var), minimum, maximum)) {
                return 0;
            }
            break;
        case SK_STRING:
            if (!stressOfPly && !Contains(GetItemStringVar(var, item), criteria.texts[i]))
                return 0;
            break;
        default:
            break;
        }
    }
    return matched;
}

void AssignSearchColumns(SearchCriteria& criteria)
{
    int column = 3;
    for (size_t i = 0; i < criteria.variables.size(); ++i)
        criteria.columns[i] = criteria.variables[i] == NameVarOf(criteria.objectTypes[i]) ? 0 : column++;
}

std::string CaseSearchValueText(const SearchCriteria& criteria, int index, Handle object)
{
    if (index < 0 || static_cast<size_t>(index) >= criteria.variables.size())
        return {};
    const VarDef* def = nullptr;
    Handle item = CriterionItem(criteria, static_cast<size_t>(index), object, &def);
    if (item == nullptr)
        return {};
    const int var = criteria.variables[static_cast<size_t>(index)];
    char text[64] = "";
    switch (def->kind) {
    case SK_DOUBLE: {
        const double value = GetItemDoubleVar(var, item);
        if (value == DBL_MAX)
            return "-";
        // The program's own number format of typed-in values.
        const char* format = GetUnitFormat(QC_INPUT);
        if (format == nullptr || *format == '\0')
            format = "%g";
        std::snprintf(text, sizeof text, format, ConvertToUnit(def->quantity, value));
        return text;
    }
    case SK_INT:
        if (def->quantity == TextCodeQuantity) {
            const char* code = GetTextN(var, GetItemIntVar(item, var));
            return code != nullptr ? code : "";
        }
        std::snprintf(text, sizeof text, "%d", GetItemIntVar(item, var));
        return text;
    case SK_STRING: {
        const char* value = GetItemStringVar(var, item);
        return value != nullptr && value != NullText ? value : "";
    }
    default:
        return {};
    }
}

std::vector<std::string> CollectSearchCaseFiles(const std::vector<std::string>& folders,
                                                const std::function<bool(const std::string&)>& progress)
{
    std::vector<std::string> files;
    std::set<std::filesystem::path> walked;
    bool cancelled = false;
    for (const std::string& folder : folders)
        WalkFolder(folder, walked, files, progress, cancelled);
    return files;
}

CaseSearchView::CaseSearchView() = default;
CaseSearchView::~CaseSearchView() = default;

Handle FindCaseSearchObject(const CaseSearchCase& found, const CaseTreeObject& object, Handle* caseTree)
{
    *caseTree = ReadListedCaseFile(found.folder, found.name);
    if (*caseTree == nullptr || object.position < 0)
        return nullptr;
    Handle child = FirstChild(*caseTree);
    for (int i = 0; child != nullptr && i < object.position; ++i)
        child = child->next;
    if (child == nullptr)
        return nullptr;
    const int nameVar = GetItemIdentVar(child->type, IDENT_NAME);
    const char* name = nameVar != 0 ? GetItemStringVar(nameVar, child) : nullptr;
    return (name != nullptr && name != NullText ? name : "") == object.name ? child : nullptr;
}

bool CaseSearchResult::Empty() const
{
    return cases.empty();
}

std::unique_ptr<CaseSearchResult> RunCaseSearch(const std::vector<std::string>& folders, SearchCriteria& criteria,
                                                const std::function<bool(int phase, const std::string& path)>& progress)
{
    auto result = std::make_unique<CaseSearchResult>();
    result->folders = folders;
    result->found.resize(folders.size());
    if (criteria.variables.empty())
        return result;
    AssignSearchColumns(criteria);
    // Each file is read once: its position in cases, or none for a file
    // without a match.
    std::map<std::string, std::optional<size_t>> read;
    for (size_t root = 0; root < folders.size() && !result->cancelled; ++root) {
        const std::vector<std::string> files =
            CollectSearchCaseFiles({folders[root]}, [&](const std::string& folder) {
                if (progress && !progress(CASE_SEARCH_FOLDER, folder))
                    result->cancelled = true;
                return !result->cancelled;
            });
        for (const std::string& file : files) {
            if (result->cancelled || (progress && !progress(CASE_SEARCH_FILE, file))) {
                result->cancelled = true;
                break;
            }
            auto [at, added] = read.try_emplace(file);
            if (added) {
                const std::filesystem::path path(file);
                CaseSearchCase found;
                found.folder = path.parent_path().string();
                found.name = path.filename().string();
                Handle caseTree = ReadListedCaseFile(found.folder, found.name);
                if (caseTree == nullptr)
                    continue;
                for (CaseTreeFolder& folder : CaseObjectFolders(caseTree, &criteria)) {
                    if (folder.objects.empty())
                        continue;
                    for (CaseTreeObject& object : folder.objects) {
                        object.object = nullptr;
                        for (CaseTreeObject& specification : object.specifications)
                            specification.object = nullptr;
                    }
                    found.folders.push_back(std::move(folder));
                }
                DeleteStoreItem(caseTree);
                if (found.folders.empty())
                    continue;
                struct stat status {};
                if (::stat(file.c_str(), &status) == 0)
                    found.modified = static_cast<int64_t>(status.st_mtime);
                at->second = result->cases.size();
                result->cases.push_back(std::move(found));
            }
            if (at->second)
                result->found[root].push_back(*at->second);
        }
    }
    return result;
}
