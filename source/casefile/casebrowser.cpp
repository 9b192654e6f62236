// What the case browser shows and does, without its windows: the listing of
// a case folder, the order of the entries, the object tree of a case with the
// specifications below their objects, the quiet reading of a case file for
// listing, the view of an object of a case on disk and the import of an
// object into another case.
#include "casefile/casefile.h"

#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Text(const char* text)
{
    return text != nullptr && text != NullText ? text : "";
}

// The folders of the tree: the type whose folder it is, the type it lists,
// the boundary-condition or FE import kind that admits an item, the caption.
struct TreeFolderRow {
    int type;
    int listed;
    const char* caption;
};

constexpr TreeFolderRow TreeFolders[] = {
    {IT_FIBER, IT_FIBER, "Fiber"},
    {IT_MATRIX, IT_MATRIX, "Matrix"},
    {IT_JOINT, IT_JOINT, "Bonded joint"},
    {IT_JOINTLOAD, IT_JOINTLOAD, "Bonded joint load"},
    {IT_MJOINT, IT_MJOINT, "Mechanical joint"},
    {IT_PLY, IT_PLY, "Ply"},
    {IT_LAMINATE, IT_LAMINATE, "Laminate"},
    {IT_BEAM, IT_BEAM, "Beam load"},
    {IT_PLATE, IT_PLATE, "Plate"},
    {IT_PLATELOAD, IT_PLATELOAD, "Panel load"},
    {IT_CPLATE, IT_CPLATE, "Panel"},
    {IT_CPLATEBCOND, IT_BCOND, "Panel boundary cond."},
    {IT_LOADING, IT_LOADING, "Laminate load"},
    {IT_CROSSEC, IT_CROSSEC, "Beam/stiffener cross section"},
    {IT_FEIMPORT, IT_FEIMPORT, "FE Import"},
    {IT_CYLSHELL, IT_CYLSHELL, "Cylindrical shell"},
    {IT_DELAM, IT_DELAM, "Delamination"},
    {IT_BCOND, IT_BCOND, "Cyl.shell boundary cond."},
    {IT_LOADCYL, IT_LOADCYL, "Cylindrical shell load"},
};

bool Admitted(const TreeFolderRow& row, Handle item)
{
    if (item->type != row.listed)
        return false;
    if (row.listed == IT_BCOND)
        return GetItemIntVar(item, VRBC_Type) == (row.type == IT_CPLATEBCOND ? 1 : 0);
    if (row.listed == IT_FEIMPORT) {
        const int kind = GetItemIntVar(item, VRIM_Type);
        return kind != 6 && kind != 7 && kind != 8;
    }
    return true;
}

// The analysis specifications that hang below an object of the type.
struct SpecificationRow {
    int objectType;
    int type;
    int name;
    int link;
    int time;
    int kind;
    const char* kinds[4];
};

constexpr SpecificationRow Specifications[] = {
    {IT_CYLSHELL,
     IT_CYL_SPEC,
     VRYS_Name,
     VRYS_CylinderName,
     VRYS_Time,
     VRYS_Type,
     {"Cylinder load resp.", "Cylinder nat.freq.", "Cylinder buckling", "Cylinder nonlinear"}},
    {IT_CPLATE,
     IT_PANEL_SPEC,
     VRPS_Name,
     VRPS_PanelName,
     VRPS_Time,
     VRPS_Type,
     {"Panel load resp./failure", "Panel nat.freq.", "Panel buckling", "Panel nonlinear"}},
    {IT_DELAM,
     IT_DELAM_SPEC,
     VRES_Name,
     VRES_DelamName,
     VRES_Time,
     VRES_Type,
     {"Delamination load resp./failure", "Delamination nonlinear", nullptr, nullptr}},
};

int64_t IdentityTime(Handle item)
{
    const int var = GetItemIdentVar(item->type, IDENT_TIME);
    return var != 0 ? GetItemTimeVar(var, item) : -1;
}

std::string IdentityName(Handle item)
{
    const int var = GetItemIdentVar(item->type, IDENT_NAME);
    return var != 0 ? Text(GetItemStringVar(var, item)) : std::string();
}

} // namespace

std::string CaseBrowserDateText(int64_t seconds)
{
    if (seconds < 0)
        return std::string();
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  1900 + local.tm_year);
    return text;
}

std::string CaseBrowserSortKey(int kind, const std::string& text, const std::string& folderPath, int order,
                               bool timeColumn, int64_t modified)
{
    if (timeColumn) {
        char key[32];
        std::snprintf(key, sizeof key, "%020llu", static_cast<unsigned long long>(modified < 0 ? 0 : modified));
        return key;
    }
    std::string prefix;
    if (kind == CB_DIRECTORY) {
        prefix = folderPath == AppSettings.UserCaseDir      ? "a"
                 : folderPath == AppSettings.CompanyCaseDir ? "b"
                 : folderPath == AppSettings.DataBankDir    ? "c"
                 : folderPath == AppSettings.DemoCaseDir    ? "d"
                                                            : "e";
    } else if (kind == CB_GROUP) {
        prefix = "e";
    } else if (kind == CB_CASEFILE) {
        prefix = order < 0 ? "f" : "f" + std::to_string(order);
    }
    return Lower(prefix + text);
}

bool ListCaseFolder(const std::string& path, std::vector<CaseFolderEntry>& entries)
{
    entries.clear();
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error)
        return false;
    const fs::path here = fs::weakly_canonical(path, error);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        CaseFolderEntry entry;
        entry.folder = path;
        entry.name = name;
        std::error_code linkError;
        fs::path target = it->path();
        if (fs::is_symlink(it->symlink_status(linkError))) {
            target = fs::canonical(it->path(), linkError);
            if (linkError)
                continue;
            entry.folder = target.parent_path().string();
            entry.name = target.filename().string();
        }
        if (fs::is_directory(target, linkError)) {
            // A link to the listed folder or one that holds it would list
            // the same folders for ever.
            if (target != it->path()) {
                const fs::path real = fs::weakly_canonical(target, linkError);
                auto [end, unused] = std::mismatch(real.begin(), real.end(), here.begin(), here.end());
                if (end == real.end())
                    continue;
            }
            entries.push_back(entry);
        } else if (fs::is_regular_file(target, linkError) && entry.name.size() >= 4 &&
                   entry.name.compare(entry.name.size() - 4, 4, ".kdf") == 0) {
            entry.caseFile = true;
            struct stat status {};
            if (::stat(target.c_str(), &status) == 0)
                entry.modified = static_cast<int64_t>(status.st_mtime);
            entries.push_back(entry);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const CaseFolderEntry& a, const CaseFolderEntry& b) {
        return Lower(a.name) < Lower(b.name);
    });
    return true;
}

std::vector<CaseTreeFolder> CaseObjectFolders(Handle caseItem, const SearchCriteria* criteria)
{
    std::vector<CaseTreeFolder> folders;
    if (caseItem == nullptr)
        return folders;
    for (const TreeFolderRow& row : TreeFolders) {
        bool any = false;
        for (Handle child = FirstChild(caseItem); child != nullptr && !any; child = child->next)
            any = Admitted(row, child);
        if (!any)
            continue;
        CaseTreeFolder folder;
        folder.type = row.type;
        folder.caption = row.caption;
        int position = -1;
        for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next) {
            ++position;
            if (!Admitted(row, child) || (criteria != nullptr && CaseSearchMatch(*criteria, child) == 0))
                continue;
            CaseTreeObject object;
            object.object = child;
            object.position = position;
            object.name = IdentityName(child);
            object.time = IdentityTime(child);
            object.typeText = row.caption;
            if (criteria != nullptr)
                for (size_t i = 0; i < criteria->variables.size(); ++i)
                    object.values.push_back(CaseSearchValueText(*criteria, static_cast<int>(i), child));
            for (const SpecificationRow& spec : Specifications) {
                if (spec.objectType != child->type)
                    continue;
                for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next) {
                    if (item->type != spec.type || Text(GetItemStringVar(spec.link, item)) != object.name)
                        continue;
                    CaseTreeObject specification;
                    specification.object = item;
                    specification.name = Text(GetItemStringVar(spec.name, item));
                    specification.time = GetItemTimeVar(spec.time, item);
                    const int kind = GetItemIntVar(item, spec.kind);
                    if (kind >= 0 && kind < 4 && spec.kinds[kind] != nullptr)
                        specification.typeText = spec.kinds[kind];
                    object.specifications.push_back(std::move(specification));
                }
            }
            folder.objects.push_back(std::move(object));
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

Handle ReadListedCaseFile(const std::string& folder, const std::string& name)
{
    Handle active = CurrentCase;
    Handle reading = AllocItem(IT_CASE);
    if (reading == nullptr)
        return nullptr;
    SetItemByHandle(reading);
    SetItemStringVar(VRC_CaseDir, reading, folder.c_str());
    SetItemStringVar(VRC_CaseFile, reading, name.c_str());
    const int savedContext = CaseReadContext;
    CaseReadContext = CRC_LISTED;
    const int result = ReadCaseFile(1, 0);
    CaseReadContext = savedContext;
    Handle read = CurrentCase;
    SetCurrentItemOnly(active);
    // A file with an unknown section leaves a fresh empty case current.
    if (result == -1)
        UpdateMainWindowTitle();
    return read != active ? read : nullptr;
}

void CaseBrowserViewObject(kvWidget* parent, Handle caseItem, Handle object)
{
    if (object == nullptr)
        return;
    struct ViewRow {
        int type;
        int view;
    };
    static constexpr ViewRow views[] = {
        {IT_FIBER, 39},    {IT_MATRIX, 41},      {IT_JOINT, 47},     {IT_JOINTLOAD, 51},      {IT_MJOINT, 49},
        {IT_PLY, 37},      {IT_LAMINATE, 43},    {IT_BEAM, 55},      {IT_PLATE, 58},          {IT_PLATELOAD, 60},
        {IT_CPLATE, 62},   {IT_CPLATEBCOND, 64}, {IT_LOADING, 45},   {IT_CROSSEC, 53},        {IT_FEIMPORT, 125},
        {IT_CYLSHELL, 127}, {IT_BCOND, 129},     {IT_LOADCYL, 131},
    };
    int type = object->type;
    if (type == IT_BCOND && GetItemIntVar(object, VRBC_Type) == 1)
        type = IT_CPLATEBCOND;
    const auto row = std::find_if(std::begin(views), std::end(views), [type](const ViewRow& r) { return r.type == type; });
    if (row == std::end(views))
        return;
    Handle active = CurrentCase;
    if (caseItem != nullptr)
        SetCurrentItemOnly(caseItem);
    SetCurrentItem(object);
    // A beam's page shows the loads of its load part.
    if (object->type == IT_BEAM)
        if (Handle part = GetNthItem(0, IT_BEAMLOAD))
            SetCurrentItem(part);
    if (CountMacrosOfViewType(row->view) == 0)
        AppMessage(parent, "No view macro for this object type");
    else
        RegisterPinUpResultWindow(static_cast<kvWidget*>(ShowViewMacro(parent, row->view, 0)));
    SetCurrentItemOnly(active);
}

int ImportCaseBrowserObject(Handle sourceCase, Handle object, Handle targetCase)
{
    if (sourceCase == nullptr || object == nullptr || targetCase == nullptr)
        return 0;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "korvan-drag-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        AppMessage(nullptr, "Cannot write %s", pattern.c_str());
        return 0;
    }
    close(descriptor);
    Handle active = CurrentCase;
    SetCurrentItemOnly(sourceCase);
    Array* selection = CreateArray(0, SK_HND_TBL);
    SetHandleArrayElem(0, selection, object);
    BuildSelectionExportFilter(selection);
    DeleteArray(&selection);
    const int written = ExportItemToXmlFile(sourceCase, pattern.c_str());
    int changed = 0;
    SetCurrentItemOnly(targetCase);
    if (written == 1) {
        const int savedContext = CaseReadContext;
        CaseReadContext = CRC_XML_IMPORT;
        SetupFEUnitScales();
        changed = ImportXmlFile(pattern.c_str(), 0x8140);
        CaseReadContext = savedContext;
        if (changed == 1)
            MarkItemChanged(1);
    }
    fs::remove(pattern, error);
    SetCurrentItemOnly(active);
    return changed;
}
