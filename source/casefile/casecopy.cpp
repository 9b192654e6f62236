// Copying fibres, matrices, plies, laminates and laminate loads between the
// active case and a library case read from another case file: the notes that
// show what will be copied, the settling of name clashes by time stamp, the
// plies that travel with a laminate, and the object-copy dialog COPYFROMDLG.
#include "casefile/casefile.h"

#include "gui/gui.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The five kinds that move between cases, in the order COPYFROMDLG counts
// them (the last one present is the default).
constexpr int CopiedKinds[] = {IT_FIBER, IT_MATRIX, IT_LAMINATE, IT_LOADING, IT_PLY};

// The radio buttons of COPYFROMDLG by kind.
struct KindButton {
    int type;
    int id;
};
constexpr KindButton KindButtons[] = {
    {IT_FIBER, 200}, {IT_MATRIX, 199}, {IT_PLY, 202}, {IT_LAMINATE, 206}, {IT_LOADING, 214},
};

constexpr int ObjectListId = 106;
constexpr int CaseLabelId = 314;
constexpr int HelpCopyFrom = 58;

const ControlTemplate CopyFromControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 6, 96, 84, 0, "Available objects"},
    {CT_RADIOBUTTON, 200, "DLG_FIBERS", 12, 18, 86, 10, 0, "Fibers"},
    {CT_RADIOBUTTON, 199, "DLG_MATRICES", 12, 32, 86, 10, 0, "Matrix materials"},
    {CT_RADIOBUTTON, 202, "DLG_PLIES", 12, 46, 86, 10, 0, "Plies"},
    {CT_RADIOBUTTON, 206, "DLG_LAMINATES", 12, 60, 86, 10, 0, "Laminates"},
    {CT_RADIOBUTTON, 214, "DLG_LOADS", 12, 74, 86, 10, 0, "Laminate loads"},
    {CT_LABEL, CaseLabelId, "DLG_CASE", 110, 6, 160, 8, 0, "Text"},
    {CT_LISTBOX, ObjectListId, "DLG_LIST", 110, 18, 160, 130, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 122, 156, 46, 14, 0, "Import"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 173, 156, 46, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 224, 156, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate CopyFromTemplates[] = {
    {"COPYFROMDLG", "Import - select objects", CopyFromControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The list kind 78 (metal sandwich laminates) copies as a laminate.
int CopiedType(int type)
{
    return type == IT_MS_LAMINATE ? IT_LAMINATE : type;
}

std::string Text(const char* text)
{
    return text != nullptr && text != NullText ? text : "";
}

std::string NameOf(Handle item)
{
    return item != nullptr ? Text(GetItemStringVar(GetItemIdentVar(item->type, IDENT_NAME), item)) : "";
}

int64_t TimeOf(Handle item)
{
    return item != nullptr ? GetItemTimeVar(GetItemIdentVar(item->type, IDENT_TIME), item) : 0;
}

// The time stamp as local asctime text without its line end.
std::string TimeText(Handle item)
{
    return item != nullptr ? Text(GetItemTimeStr(GetItemIdentVar(item->type, IDENT_TIME), item)) : "";
}

std::string NameAndTime(Handle item)
{
    return NameOf(item) + " " + TimeText(item);
}

// The children of the case of the type, in case order (none for type -1).
std::vector<Handle> ObjectsOfCase(Handle caseItem, int type)
{
    std::vector<Handle> objects;
    for (Handle child = caseItem != nullptr ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            objects.push_back(child);
    return objects;
}

// Makes the case current and returns its object of the type and name, or null.
Handle ObjectNamed(Handle caseItem, int type, const std::string& name)
{
    SetCurrentItemOnly(caseItem);
    return FindItemByTypeName(type, name.c_str());
}

// The ply of the case with that name, or null.
Handle PlyOfCase(Handle caseItem, const std::string& name)
{
    for (Handle child = caseItem != nullptr ? FirstChild(caseItem) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_PLY && NameOf(child) == name)
            return child;
    return nullptr;
}

// The plies the laminate's reference list names, in order, repeats included.
std::vector<Handle> ReferencedPlies(Handle laminate)
{
    std::vector<Handle> plies;
    const int count = laminate != nullptr ? GetItemTblCount(VRL_PlyRefList, laminate) : 0;
    for (int i = 0; i < count; ++i)
        if (Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, i); IsLiveItemOfType(ply, IT_PLY))
            plies.push_back(ply);
    return plies;
}

// Shows the lines in MULTINOTE over the dialog and returns its closed code.
int AskLines(kvDialog* dialog, const std::vector<std::string>& lines)
{
    Array* array = CreateArray(0, SK_STR_TBL);
    for (const std::string& line : lines)
        SetStringArrayElem(array->count, array, line.c_str());
    const int answer = ShowMultiNoteList(dialog, array);
    DeleteArray(&array);
    return answer;
}

// The lines that list the named laminates' plies: each name once for an
// import, under each laminate (repeats included) for an export.
void AddLaminatePlyLines(std::vector<std::string>& lines, const std::vector<std::string>& names, bool once)
{
    lines.emplace_back("Plies:");
    for (const std::string& name : names)
        for (Handle ply : ReferencedPlies(FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE))) {
            const std::string plyName = NameOf(ply);
            if (!once || std::find(lines.begin(), lines.end(), plyName) == lines.end())
                lines.push_back(plyName);
        }
}

std::vector<std::string> ImportNote(int type, const std::vector<std::string>& names)
{
    struct Heading {
        int type;
        const char* heading;
    };
    static constexpr Heading headings[] = {
        {IT_LAMINATE, "Laminates:"}, {IT_PLY, "Plies:"},       {IT_LOADING, "Loads:"},
        {IT_MATRIX, "Matrices:"},    {IT_FIBER, "Fibers:"},
    };
    for (const Heading& row : headings) {
        if (row.type != type)
            continue;
        std::vector<std::string> lines = {"Following objects will be imported to case:", row.heading};
        lines.insert(lines.end(), names.begin(), names.end());
        if (type == IT_LAMINATE)
            AddLaminatePlyLines(lines, names, true);
        return lines;
    }
    return {};
}

// Makes the case current again when the scope ends, whatever path it takes.
class CurrentCaseGuard {
public:
    explicit CurrentCaseGuard(Handle caseItem) : case_(caseItem) {}
    ~CurrentCaseGuard() { SetCurrentItemOnly(case_); }
    CurrentCaseGuard(const CurrentCaseGuard&) = delete;
    CurrentCaseGuard& operator=(const CurrentCaseGuard&) = delete;

private:
    Handle case_;
};

// Brings the plies of the laminate copy from the source case into the target
// (the current case): a missing ply is copied, one with another time stamp is
// replaced when the user agrees and the ply check lets it, an equal one is
// used as it is.
void ImportPliesOf(Handle laminateCopy, kvDialog* dialog)
{
    Handle target = CurrentCase;
    for (Handle ref : ReferencedPlies(laminateCopy)) {
        Handle existing = PlyOfCase(target, NameOf(ref));
        if (existing == nullptr) {
            if (Handle copy = CopyItem(ref); copy != nullptr && AppendChildItem(target, copy) != 0)
                FreeItem(copy);
            continue;
        }
        if (TimeOf(existing) == TimeOf(ref))
            continue;
        const int answer = AskLines(dialog, {"Following ply exists. Do you want to replace it?", "Existing ply :",
                                             NameAndTime(existing), "New ply :", NameAndTime(ref)});
        if (answer != DLG_OK)
            continue;
        Handle copy = CopyItem(ref);
        if (copy != nullptr && CheckPlyModification(dialog, existing, copy) != 0)
            ReplaceItem(copy, existing);
        else
            FreeItem(copy);
    }
}

// The laminate of the target case that refers to the plies of the target by
// name, its lay-up and stack rebuilt.
void SettleImportedLaminate(Handle laminate)
{
    LamRebuildAllPlyRefs();
    SetCurrentItem(laminate);
    SetItemIntVar(VRL_nplies, GetItemTblCount(VRL_PlyRefList, laminate), laminate);
    RebuildLaminateLayers(1, 0);
    SetItemIntVar(VRL_ntheta, CountLaminateOrientations(), laminate);
}

// Copies one object into the target case (the current case), in place of its
// namesake `old` when there is one; 1 when the target changed.
int ImportOne(Handle src, Handle old, int type, kvDialog* dialog)
{
    Handle copy = CopyItem(src);
    if (copy == nullptr)
        return 0;
    if (type == IT_LAMINATE) {
        SetItemIntVar(VRL_nplies, GetItemTblCount(VRL_PlyRefList, copy), copy);
        ImportLaminatePlies(copy, dialog);
        if (old != nullptr && CheckLaminateModification(dialog, old, copy) == 0) {
            FreeItem(copy);
            return 0;
        }
        ReplaceItem(copy, old);
        SettleImportedLaminate(copy);
        return 1;
    }
    if (type == IT_PLY && old != nullptr && CheckPlyModification(dialog, old, copy) == 0) {
        FreeItem(copy);
        return 0;
    }
    ReplaceItem(copy, old);
    return 1;
}

ImportRequest* RequestOf(kvDialog* dialog)
{
    return static_cast<ImportRequest*>(AppGetDialogData(dialog));
}

void CheckKind(kvDialog* dialog, int type)
{
    for (const KindButton& button : KindButtons)
        AppSetCheck(dialog, button.id, button.type == type ? 1 : 0);
}

} // namespace

std::vector<std::string> ImportNoteLines(int type, const std::vector<std::string>& names)
{
    return ImportNote(type, names);
}

std::vector<std::string> ExportNoteLines(int type, const std::vector<std::string>& names, Handle target)
{
    std::string targetName = Text(GetItemStringVar(VRC_Name, target));
    if (targetName.empty())
        targetName = GetTxiText(TXI_GEN_UNTITLED);
    type = CopiedType(type);
    if (type == IT_LAMINATE) {
        std::vector<std::string> lines = {"Following objects will be exported to case", targetName, "Laminates:"};
        lines.insert(lines.end(), names.begin(), names.end());
        AddLaminatePlyLines(lines, names, false);
        return lines;
    }
    struct Heading {
        int type;
        const char* plural;
        const char* heading;
    };
    static constexpr Heading headings[] = {
        {IT_PLY, "plies", "Plies:"},
        {IT_LOADING, "loads", "Loads:"},
        {IT_FIBER, "fibers", "Fibers:"},
        {IT_MATRIX, "matrices", "Matrices:"},
    };
    for (const Heading& row : headings) {
        if (row.type != type)
            continue;
        std::vector<std::string> lines = {std::string("Following ") + row.plural + " will be exported to case",
                                          targetName, row.heading};
        lines.insert(lines.end(), names.begin(), names.end());
        return lines;
    }
    return {};
}

int ConfirmImport(const std::vector<std::string>& names, const ImportRequest& request, kvDialog* dialog)
{
    SetCurrentItemOnly(request.source);
    const std::vector<std::string> lines = ImportNote(request.type, names);
    if (lines.empty())
        return 1;
    return AskLines(dialog, lines) == DLG_CANCEL ? 1 : 0;
}

int ConfirmExport(const std::vector<std::string>& names, const ExportRequest& request, kvDialog* dialog)
{
    SetCurrentItemOnly(request.source);
    const std::vector<std::string> lines = ExportNoteLines(request.type, names, request.target);
    if (lines.empty())
        return 1;
    return AskLines(dialog, lines) == DLG_CANCEL ? 1 : 0;
}

int ImportLaminatePlies(Handle laminateCopy, kvDialog* dialog)
{
    SetCurrentItem(laminateCopy);
    ImportPliesOf(laminateCopy, dialog);
    LamRebuildAllPlyRefs();
    SetCurrentItem(laminateCopy);
    return 1;
}

int ImportObjects(const std::vector<std::string>& names, const ImportRequest& request, kvDialog* dialog)
{
    const int type = CopiedType(request.type);
    CurrentCaseGuard restore(request.target);
    if (ConfirmImport(names, request, dialog) != 0)
        return 0;
    int count = 0;
    for (const std::string& name : names) {
        Handle src = ObjectNamed(request.source, type, name);
        if (src == nullptr)
            continue;
        Handle old = ObjectNamed(request.target, type, name);
        if (old != nullptr && TimeOf(old) == TimeOf(src)) {
            AskLines(dialog, {"Following object exists in target case and will ", "not be imported", NameAndTime(old)});
            continue;
        }
        if (old != nullptr) {
            const int answer = AskLines(dialog, {"The active case already contains:", NameOf(old), " ",
                                                 "Existing object:", "Modified: " + TimeText(old), " ",
                                                 "Imported object:", "Modified: " + TimeText(src), " ", "Replace?"});
            if (answer != DLG_OK)
                continue;
        }
        count += ImportOne(src, old, type, dialog);
    }
    return count;
}

void ExportLaminatePlies(Handle laminateCopy)
{
    Handle target = CurrentCase;
    SetItemByHandle(laminateCopy);
    const int count = GetItemTblCount(VRL_PlyRefList, laminateCopy);
    for (int i = 0; i < count; ++i) {
        Handle ref = GetItemHandleTblVar(VRL_PlyRefList, laminateCopy, i);
        if (!IsLiveItemOfType(ref, IT_PLY) || PlyOfCase(target, NameOf(ref)) != nullptr)
            continue;
        Handle copy = CopyItem(ref);
        if (copy == nullptr || AppendChildItem(target, copy) != 0) {
            FreeItem(copy);
            continue;
        }
        SetItemHandleTblVar(VRL_PlyRefList, i, laminateCopy, copy);
    }
    // Every layer now finds its ply in the library case by name, so nothing
    // of the copy points into the active case.
    LamRebuildPlyRefs();
}

int ExportObjects(const std::vector<std::string>& names, const ExportRequest& request, kvDialog* dialog)
{
    CurrentCaseGuard restore(request.source);
    if (ConfirmExport(names, request, dialog) != 0)
        return 0;
    const int type = CopiedType(request.type);
    int count = 0;
    for (const std::string& name : names) {
        Handle src = ObjectNamed(request.source, type, name);
        if (src == nullptr)
            continue;
        if (Handle existing = ObjectNamed(request.target, type, name)) {
            AskLines(dialog,
                     {"Following object exists in target case and will ", "not be exported", NameAndTime(existing)});
            continue;
        }
        if (type == IT_LAMINATE) {
            bool duplicate = false;
            for (Handle ply : ReferencedPlies(src)) {
                Handle namesake = PlyOfCase(request.target, NameOf(ply));
                if (namesake != nullptr && TimeOf(namesake) != TimeOf(ply)) {
                    duplicate = true;
                    break;
                }
            }
            if (duplicate) {
                AppMessage(nullptr, "Export was canceled because of duplicate plies");
                continue;
            }
        }
        Handle copy = CopyItem(src);
        if (copy == nullptr || AppendChildItem(request.target, copy) != 0) {
            FreeItem(copy);
            continue;
        }
        ++count;
        if (type == IT_LAMINATE)
            ExportLaminatePlies(copy);
    }
    return count;
}

int CopyFromDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        auto* request = reinterpret_cast<ImportRequest*>(value);
        AppSetDialogData(dialog, request);
        CopyFromDlgInitTypes(dialog);
        CopyFromDlgFillList(dialog, request->type);
        return 0;
    }
    case 199:
    case 200:
    case 202:
    case 206:
    case 214:
        RequestOf(dialog)->type = ScenarioItemType(code);
        CheckKind(dialog, RequestOf(dialog)->type);
        CopyFromDlgFillList(dialog, RequestOf(dialog)->type);
        return 0;
    case ObjectListId:
        if (value == EV_DOUBLE_CLICK)
            AppPostMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        return 0;
    case DLG_OK:
        CopyFromDlgImport(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpCopyFrom);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

void CopyFromDlgInitTypes(kvDialog* dialog)
{
    ImportRequest* request = RequestOf(dialog);
    DlgSetLabelText(dialog, CaseLabelId,
                    ("Selected case: " + Text(GetItemStringVar(VRC_Name, request->source))).c_str());
    int defaultKind = -1;
    for (int type : CopiedKinds) {
        const size_t count = ObjectsOfCase(request->source, type).size();
        for (const KindButton& button : KindButtons)
            if (button.type == type)
                DlgEnable(dialog, button.id, count != 0 ? 1 : 0);
        if (count != 0)
            defaultKind = type;
    }
    if (request->type == -1)
        request->type = defaultKind;
    CheckKind(dialog, request->type);
}

void CopyFromDlgFillList(kvDialog* dialog, int type)
{
    kvWidget* list = AppGetControl(dialog, ObjectListId);
    AppListBox_Clear(list);
    for (Handle item : ObjectsOfCase(RequestOf(dialog)->source, type))
        AppListBox_Insert(NameOf(item).c_str(), list, -1);
}

void CopyFromDlgImport(kvDialog* dialog)
{
    ImportRequest* request = RequestOf(dialog);
    const std::vector<std::string> names = AppListBox_GetSelectedTexts(AppGetControl(dialog, ObjectListId));
    const int count = names.empty() ? 0 : ImportObjects(names, *request, dialog);
    SetCurrentItemOnly(request->target);
    if (count != 0) {
        if (Handle spec = GetNthItem(0, IT_DESSPEC)) {
            SetItemIntVar(VRG_DesignSpec, 1, GetCurrentItem(IT_GENERAL));
            SetCurrentItem(spec);
        }
        MarkItemChanged(IT_CASE);
        AppPostRefresh();
    }
}

void RegisterCaseCopyTemplates()
{
    AppRegisterDialogTemplates(CopyFromTemplates);
}
