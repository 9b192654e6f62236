// The case-file dialog OPENDLG, which lists the case files of the user,
// company or data-bank folder and reads the chosen one into a case of its own,
// and the Import and Export commands that move objects between the active
// case and such a library case. The active case is current again on every way
// out of either command; a library case is written only after an export that
// copied something, through the safe writer.
#include "casefile/casefile.h"

#include "gui/gui.h"

#include <string>
#include <vector>

namespace {

// Runs the case dialog and the two commands built on it, which pass cases along through
// CurrentCase. A command makes a temporary case current and runs OpenDlgProc; an accepted OK
// replaces that case with the one read and leaves it current for the command to pick up. Import
// then runs the copy dialog and starts again until the user stops, while export copies the chosen
// names once and saves. OpenState holds the dialog's mode and the case to return to when a read
// fails. Each command deletes the library or temporary case itself, and ActiveCaseRestore brings
// back the user's surroundings.
constexpr int UserLevelId = 203;
constexpr int CompanyLevelId = 204;
constexpr int DataBankLevelId = 205;
constexpr int BaseFolderId = 312;
constexpr int CaseListId = 206;
constexpr int FolderListId = 207;
constexpr int ChangeFolderId = 311;
constexpr int LevelLabelId = 202;
constexpr int ModifiedLabelId = 208;
constexpr int ReadOnlyLabelId = 209;
constexpr int FolderFieldId = 158;
constexpr int HelpOpenCopyFrom = 57;
constexpr int HelpOpenCopyTo = 25;
constexpr int HelpSelectObject = 180;

const ControlTemplate OpenControls[] = {
    {CT_GROUPBOX, -1, "IDC_STATIC", 6, 4, 110, 50, 0, "Data level"},
    {CT_RADIOBUTTON, UserLevelId, "DLG_USER", 12, 15, 100, 10, 0, "User"},
    {CT_RADIOBUTTON, CompanyLevelId, "DLG_COMPANY", 12, 27, 100, 10, 0, "Company"},
    {CT_RADIOBUTTON, DataBankLevelId, "DLG_DATABANK", 12, 39, 100, 10, 0, "Korvan Data Bank"},
    {CT_PUSHBUTTON, BaseFolderId, "DLG_BASEDIR", 124, 10, 70, 14, 0, "Base directory"},
    {CT_LABEL, LevelLabelId, "DLG_LEVEL", 6, 60, 150, 8, 0, "Cases in /"},
    {CT_LISTBOX, CaseListId, "DLG_CASES", 6, 70, 150, 112, 0, nullptr},
    {CT_LABEL, ModifiedLabelId, "DLG_MODIFIED", 6, 186, 150, 8, 0, "Modified"},
    {CT_LABEL, ReadOnlyLabelId, "DLG_READONLY", 6, 196, 150, 8, 0, "Read only"},
    {CT_LABEL, -1, "IDC_STATIC", 164, 60, 100, 8, 0, "Directories"},
    {CT_LISTBOX, FolderListId, "DLG_DIRS", 164, 70, 100, 94, 0, nullptr},
    {CT_PUSHBUTTON, ChangeFolderId, "DLG_CHANGEDIR", 164, 168, 100, 14, 0, "Change directory"},
    {CT_EDIT, FolderFieldId, "DLG_FOLDER", 6, 208, 258, 12, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 116, 228, 46, 14, 0, "Open"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 167, 228, 46, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 218, 228, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate OpenTemplates[] = {
    {"OPENDLG", "Open case", OpenControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The state of the one OPENDLG that can be open: its mode (1 import, 2
// export), the case current when it opened, and whether an OK is being
// handled (a double click posts a second one).
struct OpenDialogState {
    int mode = 1;
    Handle remembered = nullptr;
    bool busy = false;
};
OpenDialogState OpenState;

// A null pointer and the NullText marker both become an empty string. The marker is recognized by
// its address, not its characters. The result is a copy, so it stays usable when the store item
// later changes.
std::string Text(const char* text)
{
    return text != nullptr && text != NullText ? text : "";
}

// The base folder of a data level: 0 data bank, 1 company, 2 user.
const std::string& BaseFolder(int level)
{
    // Any level other than 0 and 1 is treated as the user level, here and in LevelButton.
    switch (level) {
    case 0: return AppSettings.DataBankDir;
    case 1: return AppSettings.CompanyCaseDir;
    default: return AppSettings.UserCaseDir;
    }
}

int LevelButton(int level)
{
    return level == 0 ? DataBankLevelId : level == 1 ? CompanyLevelId : UserLevelId;
}

// The wait cursor for the life of the scope.
class WaitCursor {
public:
    WaitCursor() { AppSetWaitCursor(); }
    ~WaitCursor() { AppRestoreCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A case made for one command, not listed, holding the active case's folders
// so that the dialog opens where the user works; made current.
Handle NewTemporaryCase(Handle active)
{
    Handle temporary = AllocItem(IT_CASE);
    if (temporary == nullptr)
        return nullptr;
    // The active case's options must be fetched before the switch, because GetCurrentItem takes no
    // case and answers for the current one. The caller therefore has to call this while the active
    // case is current.
    Handle activeOptions = active != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    SetItemByHandle(temporary);
    Handle options = GetCurrentItem(IT_GENERAL);
    if (activeOptions != nullptr && options != nullptr)
        for (int var : {VRG_CurrentDir, VRG_GeneralDir, VRG_CompanyDir, VRG_UserDir}) {
            // Folders that are empty in the active case are skipped, so the new case keeps its own
            // setting for them.
            const std::string folder = Text(GetItemStringVar(var, activeOptions));
            if (!folder.empty())
                SetItemStringVar(var, options, folder.c_str());
        }
    return temporary;
}

// Puts back what a library-case command changes around the active case: the
// current case, the folder kind and the process's folder.
class ActiveCaseRestore {
public:
    // The state is captured at construction, so the guard must be created before a temporary case
    // becomes current.
    ActiveCaseRestore() : active_(CurrentCase), folderKind_(CurrentFolderKind), folder_(AppGetCurrentDir()) {}
    ~ActiveCaseRestore()
    {
        SetCurrentItemOnly(active_);
        CurrentFolderKind = folderKind_;
        AppChangeDir(folder_.c_str());
        // An unreadable library file renames the window after the empty case
        // that replaced it.
        UpdateMainWindowTitle();
    }
    ActiveCaseRestore(const ActiveCaseRestore&) = delete;
    ActiveCaseRestore& operator=(const ActiveCaseRestore&) = delete;
    Handle active() const { return active_; }

private:
    // Only the handle is held. The case must outlive the guard, which is why the commands pass it
    // to DeleteCaseUnless as the one to keep.
    Handle active_;
    int folderKind_;
    std::string folder_;
};

// Deletes the case unless it is the one to keep.
void DeleteCaseUnless(Handle caseItem, Handle keep)
{
    if (caseItem != nullptr && caseItem != keep)
        DeleteStoreItem(caseItem);
}

// The names of the selected objects of the type's list, else of the objects
// the user chooses in SELECTDLG; empty when there is none or the user
// cancelled.
std::vector<std::string> ExportNames(kvWidget* parent, int type)
{
    // Multi-select laminates have a list of their own but are copied as ordinary laminates: the
    // selection is looked up under the original type, while names and the type check use
    // IT_LAMINATE.
    const int copiedType = type == IT_MS_LAMINATE ? IT_LAMINATE : type;
    const int nameVar = GetItemIdentVar(copiedType, IDENT_NAME);
    std::vector<std::string> names;
    auto addNames = [&](const Array* items) {
        // Handles that are no longer live, or are of another type, are passed over.
        for (int i = 0; items != nullptr && i < items->count; ++i)
            if (Handle item = GetHandleArrayElem(items, i); IsLiveItemOfType(item, copiedType))
                names.push_back(Text(GetItemStringVar(nameVar, item)));
    };
    // A selection in the list settles the matter: the selection dialog is not shown even if none
    // of its entries passes the check above.
    if (const Array* selection = FindItemViewSelection(type); selection != nullptr && selection->count > 0) {
        addNames(selection);
        return names;
    }
    Array* chosen = CreateArray(0, SK_HND_TBL);
    SelectRequest request;
    request.result = chosen;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.helpTopic = HelpSelectObject;
    request.itemType = copiedType;
    if (RunSelectDialog(parent, "SELECTDLG", &request) == DLG_OK)
        addNames(chosen);
    // The array is freed after OK and Cancel alike; the names are copies and do not depend on it.
    DeleteArray(&chosen);
    return names;
}

} // namespace

// Rebuilds both lists and the labels from the current case's options. With init 0 it stops before
// the level buttons, leaving their checks and enabling alone.
void OpenDlgRefresh(kvDialog* dialog, int init, int mode)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    kvWidget* folders = AppGetControl(dialog, FolderListId);
    AppListBox_Clear(folders);
    // Row numbers double as indexes into VRG_DirList in OpenDlgChangeDirectory, so no entry may be
    // skipped or reordered.
    for (int i = 0, n = GetItemTblCount(VRG_DirList, options); i < n; ++i)
        AppListBox_Insert(GetItemStrTblVar(VRG_DirList, options, i), folders, -1);
    kvWidget* cases = AppGetControl(dialog, CaseListId);
    AppListBox_Clear(cases);
    for (Handle listed = CaseList; listed != nullptr; listed = listed->next) {
        const std::string name = Text(GetItemStringVar(VRC_Name, listed));
        // A case without a name still gets a row, because SetNthCase and ReadListedCase are given
        // the row number.
        AppListBox_Insert(name.empty() ? "(untitled)" : name.c_str(), cases, -1);
    }
    const int level = CurrentFolderKind;
    const std::string current = Text(GetItemStringVar(VRG_CurrentDir, options));
    static constexpr int LevelTexts[3] = {TXI_GEN_GENERAL, TXI_GEN_COMPANY, TXI_FMT_CASES_IN};
    DlgSetLabelText(dialog, LevelLabelId, FormatTxiText(LevelTexts[level >= 0 && level <= 2 ? level : 2], "").c_str());
    std::string shown = current;
    if (level == 0 || level == 1) {
        const std::string& base = BaseFolder(level);
        // For the data bank and company levels only the part below the base is shown: base
        // "/data/co" and folder "/data/co/wing" give "/wing". The cut is made by length, so it
        // relies on the folder lying under the base. At the base itself the field is empty.
        shown = current.size() > base.size() ? current.substr(base.size()) : std::string();
    }
    AppEdit_SetText(shown.c_str(), AppGetControl(dialog, FolderFieldId));
    // Refilling the list drops the selection, so the details of the case last selected are
    // blanked.
    DlgSetLabelText(dialog, ModifiedLabelId, " ");
    DlgSetLabelText(dialog, ReadOnlyLabelId, " ");
    if (init == 0)
        return;
    for (int kind = 0; kind <= 2; ++kind)
        AppSetCheck(dialog, LevelButton(kind), kind == level ? 1 : 0);
    // Export offers the user level alone, and import offers the other two only if a base folder is
    // configured for them.
    DlgEnable(dialog, CompanyLevelId, mode == 1 && !BaseFolder(1).empty() ? 1 : 0);
    DlgEnable(dialog, DataBankLevelId, mode == 1 && !BaseFolder(0).empty() ? 1 : 0);
}

void OpenDlgShowCaseInfo(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, CaseListId));
    if (row < 0)
        return;
    // SetNthCase changes the current case in order to read the row's details, so the previous one
    // is put back afterwards, also when the row has no case.
    Handle previous = CurrentCase;
    if (Handle listed = SetNthCase(row)) {
        const std::string when =
            GetItemTimeVar(VRC_Time, listed) != 0 ? Text(GetItemTimeStr(VRC_Time, listed)) : std::string();
        DlgSetLabelText(dialog, ModifiedLabelId,
                        FormatTxiText(TXI_FMT_MODIFIED, when.empty() ? NullText : when.c_str()).c_str());
        DlgSetLabelText(dialog, ReadOnlyLabelId,
                        GetItemIntVar(listed, VRC_ReadOnly) != 0 ? GetTxiText(TXI_GEN_READONLY) : " ");
    }
    SetCurrentItemOnly(previous);
}

void OpenDlgBaseDirectory(kvDialog* dialog)
{
    const int level = CurrentFolderKind >= 0 && CurrentFolderKind <= 2 ? CurrentFolderKind : 2;
    const std::string base = BaseFolder(level);
    // A level without a configured base folder leaves the folder unchanged, and the dialog is only
    // refreshed.
    if (!base.empty())
        SetWorkDirectory(base.c_str(), dialog);
    OpenDlgRefresh(dialog, 1, OpenState.mode);
}

int OpenDlgChangeDirectory(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, FolderListId));
    Handle options = GetCurrentItem(IT_GENERAL);
    // The row is checked against the table as well as for being selected. 0 tells the caller that
    // nothing changed and no refresh is needed.
    if (row < 0 || row >= GetItemTblCount(VRG_DirList, options))
        return 0;
    const std::string folder = Text(GetItemStrTblVar(VRG_DirList, options, row));
    WaitCursor wait;
    SetWorkDirectory(folder.c_str(), dialog);
    return 1;
}

int OpenDlgReadSelectedCase(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, CaseListId));
    if (row < 0)
        return 0;
    const int savedContext = CaseReadContext;
    // The reading context is global, so it is switched for this one call and restored before the
    // result is examined.
    CaseReadContext = CRC_LISTED;
    const int result = ReadListedCase(row);
    CaseReadContext = savedContext;
    // The object lists are sorted and a refresh is posted before -1 is turned into 0. The OK
    // handler accepts only 1, so other results count as failure there.
    if (result == -1) {
        SortAllObjectLists();
        AppPostRefresh();
        return 0;
    }
    return result;
}

int OpenDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        // The value is the mode passed to MainRunDialog. The case remembered is the command's
        // temporary case, not the user's active one, so the OK branch may delete it.
        OpenState = {static_cast<int>(value), CurrentCase, false};
        const bool exporting = OpenState.mode == 2;
        AppSetWindowTitle(AnyWidget(dialog), exporting ? "Export - select case" : "Import - select case");
        DlgSetButtonText(dialog, DLG_OK, "OK");
        DlgSetButtonText(dialog, DLG_CANCEL, exporting ? "Cancel" : "Close");
        // This agrees with the level buttons, of which only the user level is enabled for an
        // export.
        if (exporting)
            SelectWorkDirectoryKind(2, dialog);
        const std::string folder = Text(GetItemStringVar(VRG_CurrentDir, GetCurrentItem(IT_GENERAL)));
        if (!folder.empty())
            SetWorkDirectory(folder.c_str(), dialog);
        OpenDlgRefresh(dialog, 1, OpenState.mode);
        return 0;
    }
    case DLG_OK: {
        if (OpenState.busy)
            return 0;
        OpenState.busy = true;
        // Every OK reads into a case of its own, so a failed read leaves the remembered case
        // intact and the dialog can go on with it.
        Handle fresh = AllocItem(IT_CASE);
        if (fresh == nullptr) {
            OpenState.busy = false;
            return 0;
        }
        SetItemByHandle(fresh);
        if (OpenDlgReadSelectedCase(dialog) != 1) {
            // An unreadable file may have left a fresh empty case in place of
            // the new one: whichever is current goes, once.
            DeleteCaseUnless(CurrentCase, OpenState.remembered);
            SetCurrentItemOnly(OpenState.remembered);
            OpenState.busy = false;
            // After a failed read the dialog stays open and acts on the folder list instead, so
            // pressing OK with only a folder selected opens that folder.
            AppPostMessage(AnyWidget(dialog), ChangeFolderId, 0);
            return 0;
        }
        // The remembered case goes before its handle is overwritten, as nothing else here would
        // delete it. From then on the case just read is both current and remembered.
        DeleteCaseUnless(OpenState.remembered, CurrentCase);
        OpenState.remembered = CurrentCase;
        OpenState.busy = false;
        SetWorkDirectory(nullptr, dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    }
    case MSG_CLOSE:
    case DLG_CANCEL:
        SetWorkDirectory(nullptr, dialog);
        // The end code is the message itself and so differs from DLG_OK. The temporary case stays
        // current, and the command deletes it.
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, OpenState.mode == 2 ? HelpOpenCopyTo : HelpOpenCopyFrom);
        return 0;
    case UserLevelId:
    case CompanyLevelId:
    case DataBankLevelId: {
        {
            // The inner block ends the wait cursor before the dialog is refreshed.
            WaitCursor wait;
            SelectWorkDirectoryKind(code == UserLevelId ? 2 : code == CompanyLevelId ? 1 : 0, dialog);
        }
        OpenDlgRefresh(dialog, 1, OpenState.mode);
        return 0;
    }
    case CaseListId:
        // The double click is posted as an OK rather than handled here, so it takes the same path
        // as the button, after this event is finished.
        if (value == EV_DOUBLE_CLICK)
            AppPostMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        else if (value == EV_SELECTION)
            OpenDlgShowCaseInfo(dialog);
        return 0;
    case FolderListId:
        if (value == EV_DOUBLE_CLICK)
            AppPostMessage(AnyWidget(dialog), ChangeFolderId, EV_CLICKED);
        return 0;
    case ChangeFolderId:
        if (OpenDlgChangeDirectory(dialog) == 1)
            OpenDlgRefresh(dialog, 1, OpenState.mode);
        return 0;
    case BaseFolderId:
        OpenDlgBaseDirectory(dialog);
        return 0;
    default:
        return 0;
    }
}

void RegisterOpenDialogTemplates()
{
    // Both sets are registered before a command runs its first dialog, since dialogs are looked up
    // by template name.
    AppRegisterDialogTemplates(OpenTemplates);
    RegisterCaseCopyTemplates();
}

void ImportFromLibraryCase(kvWidget* parent)
{
    RegisterOpenDialogTemplates();
    ActiveCaseRestore restore;
    Handle active = restore.active();
    for (;;) {
        // Each round needs a new temporary case, because the previous round's case was replaced by
        // the library case and deleted.
        if (NewTemporaryCase(active) == nullptr)
            break;
        // Any ending other than OK leaves the temporary case current; it is removed and the loop
        // ends.
        if (MainRunDialog(OpenDlgProc, parent, "OPENDLG", 1) != DLG_OK) {
            DeleteCaseUnless(CurrentCase, active);
            break;
        }
        Handle library = CurrentCase;
        ImportRequest request{-1, active, library};
        // The library case is current after the dialog, so the active case is put back before
        // objects are copied into it.
        SetCurrentItemOnly(active);
        MainRunDialog(CopyFromDlgProc, parent, "COPYFROMDLG", reinterpret_cast<intptr_t>(&request));
        DeleteCaseUnless(library, active);
        // The next round depends on this: NewTemporaryCase takes its folders from whichever case
        // is current.
        SetCurrentItemOnly(active);
    }
    SetCurrentItemOnly(active);
    AppPostRefresh();
}

int ExportToLibraryCase(kvWidget* parent, int type)
{
    RegisterOpenDialogTemplates();
    // Names are gathered while the active case is still current, since the list selection and the
    // selection dialog work on its objects. With no names the command ends before any case is
    // created.
    std::vector<std::string> names = ExportNames(parent, type);
    if (names.empty())
        return 0;
    ActiveCaseRestore restore;
    Handle active = restore.active();
    if (NewTemporaryCase(active) == nullptr)
        return 0;
    int written = 0;
    const int answer = MainRunDialog(OpenDlgProc, parent, "OPENDLG", 2);
    // The library case read on OK, or the temporary case after a Cancel.
    Handle library = CurrentCase;
    if (answer == DLG_OK) {
        const ExportRequest request{type, active, library};
        if (ExportObjects(names, request, nullptr) != 0) {
            // MarkItemChanged and SaveCaseFile take no case argument, so the library case must be
            // current for both.
            SetCurrentItemOnly(library);
            MarkItemChanged(IT_CASE);
            written = SaveCaseFile();
        }
    }
    // This removes the library case after a save and the temporary case after a Cancel. The active
    // case becomes current again when the guard is destroyed, after this deletion. The result is 0
    // when nothing was copied, otherwise what SaveCaseFile returned.
    DeleteCaseUnless(library, active);
    return written;
}
