// The File menu's case commands (new, open, save, save as, delete case file,
// the recent cases), the question that offers to save a changed case, the
// main window's case state at start and its title.
#include "gui/gui.h"
#include "gui/app_internal.h"
#include "gui/mainwindow_internal.h"

#include "analysis/analysis.h"
#include "casefile/casefile.h"
#include "results/results.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr char DisplayName[] = "Morvel Korvan";

std::string TitleText;

// Turns both a null pointer and the NullText marker, which is recognised by its address, into an
// empty string, so that callers can test a case text with empty().
std::string CaseText(int var)
{
    const char* text = GetItemStringVar(var, GetCurrentItem(IT_CASE));
    return text != nullptr && text != NullText ? text : "";
}

// "name (time)" of the current case, "(NULL)" for what is missing.
std::string NameAndTime()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem == nullptr)
        return "(NULL) ((NULL))";
    std::time_t time = static_cast<std::time_t>(GetItemTimeVar(VRC_Time, caseItem));
    std::string when = std::asctime(std::localtime(&time));
    // asctime ends its text with a newline, which has no place inside the brackets of the title.
    if (!when.empty() && when.back() == '\n')
        when.pop_back();
    return CaseText(VRC_Name) + " (" + when + ")";
}

// A folder setting matches the current folder when it is set and the current
// folder begins with it; an empty setting matches nothing.
bool InFolder(const std::string& current, const std::string& setting)
{
    return !setting.empty() && current.compare(0, setting.size(), setting) == 0;
}

// Callers pass the current directory, so the test concerns where the program stands and not the
// folder stored in the case.
bool InReadOnlyFolder(const std::string& current)
{
    return InFolder(current, AppSettings.DataBankDir) || InFolder(current, AppSettings.DemoCaseDir);
}

// Names the case after the file: "a.kdf" (any letter case) gives the case a,
// "a" the file a.kdf.
void SetCaseFileName(const std::string& folder, const std::string& name)
{
    SetStringVar(VRC_Name, CaseNameOfFile(name).c_str());
    SetStringVar(VRC_CaseDir, folder.c_str());
    SetStringVar(VRC_CaseFile, CaseFileOfName(name).c_str());
}

// Sets VRG_DesignSpec to 1 and makes the first specification current when one exists and its
// parent type has a current item. Otherwise the flag becomes 0 and the current item stays as it
// was.
void SelectDesignSpecification()
{
    Handle parent = GetCurrentItem(ItemTypes[IT_DESSPEC].parentType);
    Handle first = GetItemCount(IT_DESSPEC) > 0 ? GetNthItem(0, IT_DESSPEC) : nullptr;
    SetIntVar(VRG_DesignSpec, parent != nullptr && first != nullptr ? 1 : 0);
    if (parent != nullptr && first != nullptr)
        SetCurrentItem(first);
}

// Reads the case file into a new current case; the previous case stays
// current (and is kept) when the file cannot be read, and is deleted once the
// new one is read. Returns 1 when read.
int ReadCaseIntoNewCase(const std::string& folder, const std::string& name)
{
    // The previous case has to be fetched before SetCurrentItem replaces it, since both the way
    // back after a failed read and the final deletion need it.
    Handle previous = GetCurrentItem(IT_CASE);
    Handle caseItem = AllocItem(IT_CASE);
    if (caseItem == nullptr)
        return 0;
    SetCurrentItem(caseItem);
    // ReadCaseFile is given neither a handle nor a path, so the new case must be current and hold
    // its folder and file name before the call.
    SetItemStringVar(VRC_CaseDir, caseItem, folder.c_str());
    SetItemStringVar(VRC_CaseFile, caseItem, name.c_str());
    SetItemTimeVar(VRC_OpenTime, caseItem, static_cast<int64_t>(std::time(nullptr)));
    CaseReadContext = CRC_GUI_OPEN;
    if (ReadCaseFile(0, 1) != 1) {
        if (GetCurrentItem(IT_CASE) != nullptr)
            DeleteStoreItem(GetCurrentItem(IT_CASE));
        if (previous != nullptr)
            SetCurrentItem(previous);
        return 0;
    }
    if (previous != nullptr)
        DeleteStoreItem(previous);
    return 1;
}

// To be called once ReadCaseIntoNewCase has returned 1, because the title and the design
// specification are taken from what is current by then.
void AfterCaseRead(const std::string& folder, const std::string& name)
{
    AddRecentCase(folder + AppDirSeparator() + name);
    UpdateMainWindowTitle();
    SelectDesignSpecification();
    AppPostRefresh();
}

} // namespace

void SetMainWindowTitle(const char* text)
{
    const char* shown = text != nullptr ? text : GetTxiText(TXI_GEN_UNTITLED);
    TitleText = std::string(DisplayName) + " " + GetShortVersionText() + " - " + shown;
    if (MainWindow != nullptr)
        AppSetWindowTitle(MainWindow, TitleText.c_str());
}

const std::string& MainWindowTitle()
{
    return TitleText;
}

// The empty name is tested first, so an unnamed case shows as untitled even when it is modified. A
// named, modified one such as wing shows as "wing (modified)", and the rest show name and time.
// Without a current case NameAndTime supplies "(NULL) ((NULL))".
void UpdateMainWindowTitle()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem != nullptr && CaseText(VRC_Name).empty())
        SetMainWindowTitle(GetTxiText(TXI_GEN_UNTITLED));
    else if (caseItem != nullptr && GetIntVar(VRC_Modified) != 0)
        SetMainWindowTitle((CaseText(VRC_Name) + " (modified)").c_str());
    else
        SetMainWindowTitle(NameAndTime().c_str());
}

void MainWindowInit(kvWidget* window)
{
    if (AppChangeDir(AppSettings.UserCaseDir.c_str()) != 0)
        AppMessage(window, "The user directory could not be accessed.\nCheck your 'korvanrc' file.");
    // The directory is read back and not taken from the setting, so that after a failed change the
    // stored value is still the one in use.
    const std::string current = AppGetCurrentDir();
    SetStringVar(VRG_CurrentDir, current.c_str());
    if (GetCurrentItem(IT_CASE) != nullptr && CaseText(VRC_Name).empty()) {
        SetStringVar(VRC_Name, nullptr);
        SetStringVar(VRC_CaseDir, current.c_str());
        SetIntVar(VRG_DesignSpec, 0);
        SetMainWindowTitle(GetTxiText(TXI_GEN_UNTITLED));
    } else {
        SetMainWindowTitle(NameAndTime().c_str());
    }
}

// Adds up the items of the types in the table, which ends at item type -1. The case itself is left
// out, so a case without objects gives 0 and AskSaveModifiedCase does not ask about it.
int CountCaseObjects()
{
    int count = 0;
    for (const ObjectIdentity* row = ObjectIdentityTable; row->itemType != -1; ++row)
        if (row->itemType != IT_CASE)
            count += GetItemCount(row->itemType);
    return count;
}

// Returns 0 when the caller may go on and 2 when it must stop. Yes leads to 0 only after a save
// that returned 1, so cancelling the file dialog also stops the caller.
int AskSaveModifiedCase(kvWidget* parent, int kind)
{
    if (GetCurrentItem(IT_CASE) == nullptr || GetIntVar(VRC_Modified) == 0 || CountCaseObjects() == 0)
        return 0;
    switch (AppQuestion(parent, kind, 0, "%s", GetTxiText(TXI_FMT_SAVECHANGES))) {
    case ANSWER_NO:
        return 0;
    case ANSWER_YES:
        // A named case is saved under its own name, as File > Save does; only
        // an untitled one asks for a name. The changes are kept only when the
        // save succeeded; otherwise the caller must not go on as if they were.
        if (!CaseText(VRC_Name).empty())
            return SaveCaseCommand(parent) == 1 ? 0 : 2;
        return SaveCaseAsCommand() == 1 ? 0 : 2;
    default:
        return 2;
    }
}

int CaseCommandAllowed(kvWidget* parent)
{
    const int openClass = OpenAnalysisSpecClass();
    if (openClass == 0)
        return 1;
    const char* format = GetTxiText(TXI_FMT_MUSTCLOSE);
    // The text serves as a printf format with one string argument. A text with other conversions
    // would make snprintf read arguments that were not passed, so the default text takes its
    // place.
    if (!FormatConversionsMatch(format, "%s"))
        format = GetTxiDefaultText(TXI_FMT_MUSTCLOSE);
    char text[512];
    std::snprintf(text, sizeof text, format, GetItemTypeCaption(openClass, 0));
    AppMessage(parent, "%s", text);
    return 0;
}

void ClearAnalysisSelections()
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if (Array** cell = SelectionListCell(type))
            DeleteArray(cell);
}

// Replaces the current case by an empty, unnamed one. It does not ask about unsaved changes, so
// that question has to come before the call.
void NewCaseCommand()
{
    ClearAnalysisSelections();
    if (Handle previous = GetCurrentItem(IT_CASE))
        DeleteStoreItem(previous);
    Handle caseItem = AllocItem(IT_CASE);
    if (caseItem == nullptr)
        return;
    SetCurrentItem(caseItem);
    SetStringVar(VRC_Name, nullptr);
    SetStringVar(VRC_CaseDir, AppGetCurrentDir().c_str());
    SetMainWindowTitle(GetTxiText(TXI_GEN_UNTITLED));
    SelectDesignSpecification();
    SetIntVar(VRG_SaveCaseOpt, 0);
    AppPostRefresh();
}

// Shows the dialog again after an empty name or a failed read, until a case is read (1) or the
// dialog is cancelled (0).
int OpenCaseCommand()
{
    for (;;) {
        std::string folder;
        std::string name;
        if (!AppFileDialog("Open", FK_CASE, folder, "Open", name))
            return 0;
        if (name.empty())
            continue;
        if (ReadCaseIntoNewCase(folder, name) == 1) {
            AfterCaseRead(folder, name);
            return 1;
        }
    }
}

int OpenCaseFileCommand(const std::string& folder, const std::string& name)
{
    if (ReadCaseIntoNewCase(folder, name) != 1) {
        AppMessage(MainWindow, "Opening case file failed");
        return 0;
    }
    AfterCaseRead(folder, name);
    return 1;
}

void OpenRecentCase(int position)
{
    if (position < 0 || static_cast<size_t>(position) >= RecentCases.size())
        return;
    if (AskSaveModifiedCase(MainWindow, 0) != 0)
        return;
    // The path is copied because erase destroys the entry. With the list a, b, c and position 2,
    // erase leaves a, b and insert gives c, a, b. This happens before the read, so a case that
    // fails to open also moves to the front.
    const std::string path = RecentCases[static_cast<size_t>(position)];
    RecentCases.erase(RecentCases.begin() + position);
    RecentCases.insert(RecentCases.begin(), path);
    const size_t cut = path.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (ReadCaseIntoNewCase(folder, name) == 1)
        AfterCaseRead(folder, name);
    else
        AppMessage(nullptr, "Opening case '%s' failed", name.c_str());
}

// Saves under the case's own name where possible, and hands over to SaveCaseAsCommand for a
// generated file name, converted plates or a read-only folder. Returns 1 when saved; a cancelled
// dialog gives 0.
int SaveCaseCommand(kvWidget* parent)
{
    if (GetCurrentItem(IT_CASE) == nullptr)
        return 0;
    if (IsGeneratedCaseFileName())
        return SaveCaseAsCommand();
    if (PlatesConverted) {
        AppMessage(parent, "Only converted panel objects are saved. Change case name if you want to\n"
                           "keep a copy of the old plate objects (only usable with older Korvan versions).");
        return SaveCaseAsCommand();
    }
    if (InReadOnlyFolder(AppGetCurrentDir()))
        return SaveCaseAsCommand();
    if (CaseText(VRC_Name).empty()) {
        std::string folder = AppGetCurrentDir();
        std::string name;
        if (AppFileDialog("Save", FK_CASE, folder, "Save", name) != 1 || name.empty())
            return 0;
        SetCaseFileName(folder, name);
    }
    const int result = SaveCaseFile();
    // The modified mark is cleared only after a successful save, so that a failed one still leads
    // to the question in AskSaveModifiedCase.
    if (result == 1) {
        SetIntVar(VRC_Modified, 0);
        UpdateMainWindowTitle();
        AppPostRefresh();
    }
    return result;
}

int SaveCaseAsCommand()
{
    if (GetCurrentItem(IT_CASE) == nullptr)
        return 0;
    // A generated file name is not offered to the user; the dialog proposes the case name with the
    // extension, so wing gives "wing.kdf".
    if (IsGeneratedCaseFileName())
        SetStringVar(VRC_CaseFile, (CaseText(VRC_Name) + ".kdf").c_str());
    std::string folder = AppGetCurrentDir();
    if (InReadOnlyFolder(folder)) {
        AppChangeDir(AppSettings.UserCaseDir.c_str());
        folder = AppGetCurrentDir();
    }
    std::string name = CaseText(VRC_CaseFile);
    if (AppFileDialog("Save", FK_CASE, folder, "Save as", name) != 1 || name.empty())
        return 0;
    SetCaseFileName(folder, name);
    MarkItemChanged(IT_CASE);
    const int result = WriteCaseFile(GetCaseFilePath().c_str());
    if (result == 1) {
        SetIntVar(VRC_Modified, 0);
        UpdateMainWindowTitle();
        PlatesConverted = false;
        // Uses the stored file name and not the chosen one, because SetCaseFileName may have added
        // the extension: "a" is listed as "a.kdf".
        AddRecentCase(folder + AppDirSeparator() + CaseText(VRC_CaseFile));
        AppPostRefresh();
    }
    return result;
}

// Removes a file from disk after a choice and a confirmation; the case held in memory is not
// touched.
void DeleteCaseFileCommand(kvWidget* parent)
{
    std::string folder = AppGetCurrentDir();
    std::string name;
    if (AppFileDialog("Delete", FK_CASE, folder, "Delete", name) != 1)
        return;
    if (AppQuestion(parent, 1, 0, "Delete %s%c%s ?", folder.c_str(), AppDirSeparator(), name.c_str()) != ANSWER_YES)
        return;
    const std::string path = folder + AppDirSeparator() + name;
    if (std::remove(path.c_str()) != 0)
        AppMessage(parent, "File could not be removed");
}
