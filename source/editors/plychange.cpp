// The plies of the lay-up editor: "More plies..." chooses the plies the
// laminate offers (a ply a layer uses stays), "Change plies..." exchanges a
// ply of the laminate for another ply of the case throughout the lay-up
// (CHANGEPLIESDLG).
#include "editors/editors_internal.h"

#include "gui/gui.h"
#include "laminate/laminate.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Edits which plies a laminate offers and which of them its layers use. Both commands copy the
// laminate's ply references into a handle array, let a dialog work on it, and delete it
// afterwards; the laminate's lists are rewritten only on OK. In the exchange dialog a switch
// changes just the row texts, and OK turns them into changes of references, layers and lists.
// Layers count as using a ply only if they are formal layers with the modifier MOD_REAL_LAYER.
// This check compares by name and returns 1 when no such layer matches, also for a null name.
int IsPlyUnusedInLayup(const char* name)
{
    for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next) {
        const char* ply = child->type == IT_FLAYER && GetItemIntVar(child, VRY_FModifier) == MOD_REAL_LAYER
                              ? GetItemStringVar(VRY_FPly, child)
                              : nullptr;
        if (ply != nullptr && name != nullptr && std::strcmp(ply, name) == 0)
            return 0;
    }
    return 1;
}

namespace {

enum ChangePliesControl : int { AllPliesList = 224, LaminatePliesList = 249, ShowAllCheck = 298, SwitchButton = 485 };

constexpr int HELPID_SELECTOBJECTS = 180;
constexpr int HELPID_ABOUTMORE = 7;

const char* TextOr(const char* text)
{
    // Lets a missing text be put into a std::string, which must not be built from a null pointer.
    return text != nullptr ? text : "";
}

int PlyUnusedInLayup(const char* entry)
{
    return IsPlyUnusedInLayup(entry);
}

// The laminate's VRL_PlyRefList as a handle array the selection edits.
Array* PlyRefArray()
{
    // The caller owns the array and releases it with DeleteArray. The result is null if the array
    // could not be created and empty if the laminate offers no ply.
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    Array* plies = CreateArray(0, SK_HND_TBL);
    for (int i = 0; plies != nullptr && i < GetItemTblCount(VRL_PlyRefList, laminate); ++i)
        SetHandleArrayElem(i, plies, GetItemHandleTblVar(VRL_PlyRefList, laminate, i));
    return plies;
}

// The laminate's ply lists from the handle array: VRL_PlyRefList the plies,
// VRL_PlyNameList their names.
void SetPlyLists(const Array* plies)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    // Cleared first, since a shorter selection would otherwise leave old entries behind the new
    // ones. Both lists are then filled with the same index, so entry i of one names entry i of the
    // other.
    ClearItemTblVar(VRL_PlyRefList, laminate);
    ClearItemTblVar(VRL_PlyNameList, laminate);
    for (int i = 0; i < plies->count; ++i) {
        Handle ply = GetHandleArrayElem(plies, i);
        SetItemHandleTblVar(VRL_PlyRefList, i, laminate, ply);
        SetItemStrTblVar(VRL_PlyNameList, laminate, i, TextOr(GetItemStringVar(VRP_Name, ply)));
    }
}

SelectRequest PlySelection(Array* plies)
{
    SelectRequest request;
    // The request only points to the array, so the caller keeps both alive until the dialog has
    // ended.
    request.result = plies;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.helpTopic = HELPID_SELECTOBJECTS;
    request.itemType = IT_PLY;
    // Keeps a ply that a layer uses from being removed from the selection.
    request.removalCheck = PlyUnusedInLayup;
    return request;
}

// The name part of a "<code> <name>" row.
std::string PlyNameOfRow(const std::string& row)
{
    // Splits at the first blank, so blanks within the name survive: "A Carbon UD" gives "Carbon
    // UD". A row without a blank is taken as the name itself.
    const size_t blank = row.find(' ');
    return blank == std::string::npos ? row : row.substr(blank + 1);
}

void FillAllPliesList(kvDialog* dialog, const Array* plies)
{
    kvWidget* list = AppGetControl(dialog, AllPliesList);
    AppListBox_Clear(list);
    // The check box widens the choice from the plies the laminate offers to those of the whole
    // case.
    if (DlgIsChecked(dialog, ShowAllCheck)) {
        for (int n = 0; n < GetItemCount(IT_PLY); ++n)
            AppListBox_Insert(TextOr(GetItemStringVar(VRP_Name, GetNthItem(n, IT_PLY))), list, -1);
        return;
    }
    for (int i = 0; i < plies->count; ++i)
        AppListBox_Insert(TextOr(GetItemStringVar(VRP_Name, GetHandleArrayElem(plies, i))), list, -1);
}

// One row per distinct code and ply of the formal lay-up's layers, in order
// of first use.
void FillLaminatePliesList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, LaminatePliesList);
    AppListBox_Clear(list);
    std::set<std::string> listed;
    for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next) {
        if (child->type != IT_FLAYER || GetItemIntVar(child, VRY_FModifier) != MOD_REAL_LAYER)
            continue;
        const std::string row = std::string(TextOr(GetItemStringVar(VRY_FCode, child))) + " " +
                                TextOr(GetItemStringVar(VRY_FPly, child));
        // The insertion reports true the first time a row text occurs, so further layers with the
        // same code and ply add nothing.
        if (listed.insert(row).second)
            AppListBox_Insert(row.c_str(), list, -1);
    }
}

void SwitchPly(kvDialog* dialog)
{
    const int from = AppListBox_GetSelectedRow(AppGetControl(dialog, AllPliesList));
    kvWidget* rows = AppGetControl(dialog, LaminatePliesList);
    const int to = AppListBox_GetSelectedRow(rows);
    // Both lists need a selection. A negative row means there is none, and it would also index
    // outside the texts.
    if (from < 0 || to < 0)
        return;
    // The row keeps its position and takes the code for that position; only the ply name changes.
    // Since ApplyChangePlies pairs rows with references by index, the order of the rows must not
    // change here.
    const std::string row = PlyCode(to) + " " + AppListBox_GetText(AppGetControl(dialog, AllPliesList), from);
    std::vector<std::string> texts = DlgGetListStrings(rows);
    texts[to] = row;
    AppListBox_Clear(rows);
    for (const std::string& text : texts)
        AppListBox_Insert(text.c_str(), rows, -1);
    AppListBox_Select(to, rows);
}

// Gives the layers of each switched row's old ply the new ply (each layer at
// most once, so that a crosswise switch exchanges two plies), with the new
// ply's nominal thickness, and the ply list the new plies.
void ApplyChangePlies(kvDialog* dialog, Array* plies)
{
    // Row i belongs to the i-th distinct ply reference. The new names are collected first, and the
    // references are then walked with that index.
    std::vector<std::string> names;
    for (const std::string& row : DlgGetListStrings(AppGetControl(dialog, LaminatePliesList)))
        names.push_back(PlyNameOfRow(row));
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    std::vector<Handle> references;
    std::set<std::string> seen;
    for (Handle child = FirstChild(laminate); child != nullptr;) {
        // Fetched before the child may be deleted, because its own link is gone afterwards.
        Handle next = child->next;
        if (child->type == IT_LAMPREF) {
            // Repeated references to one ply are removed, as a second one would shift the later
            // references against the rows.
            if (seen.insert(TextOr(GetItemStringVar(VRLR_PlyName, child))).second)
                references.push_back(child);
            else
                DeleteStoreItem(child);
        }
        child = next;
    }
    // With layers A, B and rows that exchange them, the first row turns the layers into B, B. The
    // second looks for B and would turn both into A; the set makes it skip the first layer, and
    // the result is B, A.
    std::set<Handle> changedLayers;
    // The same protection for the entries of the ply array.
    std::vector<bool> replaced(plies->count, false);
    for (size_t i = 0; i < references.size() && i < names.size(); ++i) {
        // Copied as a string, because the reference's name is overwritten below while the old name
        // is still needed to find layers and array entries.
        const std::string old = TextOr(GetItemStringVar(VRLR_PlyName, references[i]));
        Handle newPly = FindItemByName(names[i].c_str(), VRP_Name, IT_PLY);
        // Rows that were not switched, and names that no ply of the case has, leave everything as
        // it is.
        if (names[i] == old || newPly == nullptr)
            continue;
        SetItemHandleVar(VRLR_hPly, references[i], newPly);
        SetItemStringVar(VRLR_PlyName, references[i], names[i].c_str());
        const double t = GetItemDoubleVar(VRP_t, newPly);
        for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
            if (layer->type != IT_FLAYER || GetItemIntVar(layer, VRY_FModifier) != MOD_REAL_LAYER ||
                changedLayers.count(layer) || old != TextOr(GetItemStringVar(VRY_FPly, layer)))
                continue;
            SetItemHandleVar(VRY_FhPly, layer, newPly);
            SetItemStringVar(VRY_FPly, layer, names[i].c_str());
            // If the new ply has no thickness, the layer keeps the one it had.
            if (t != DBL_MAX)
                SetItemDoubleVar(t, VRY_Ft, layer);
            changedLayers.insert(layer);
        }
        for (int k = 0; k < plies->count; ++k)
            if (!replaced[k] && old == TextOr(GetItemStringVar(VRP_Name, GetHandleArrayElem(plies, k)))) {
                SetHandleArrayElem(k, plies, newPly);
                replaced[k] = true;
                break;
            }
    }
    // Two rows may now lead to the same ply. If A becomes C in the array A, B, C, it reads C, B, C
    // and is reduced to C, B, the first place being kept.
    std::vector<Handle> unique;
    std::set<std::string> names2;
    for (int k = 0; k < plies->count; ++k) {
        Handle ply = GetHandleArrayElem(plies, k);
        if (ply != nullptr && names2.insert(TextOr(GetItemStringVar(VRP_Name, ply))).second)
            unique.push_back(ply);
    }
    // Emptied before refilling, since the reduced list may be shorter.
    ClearArray(plies);
    for (size_t k = 0; k < unique.size(); ++k)
        SetHandleArrayElem(static_cast<int>(k), plies, unique[k]);
    SetPlyLists(plies);
}

} // namespace

int ChangePliesDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // Borrowed from the request passed on MSG_INIT and owned by RunChangePlies, so it is valid
    // only while that call is running.
    static Array* plies = nullptr;
    switch (code) {
    case MSG_INIT:
        plies = reinterpret_cast<SelectRequest*>(value)->result;
        FillAllPliesList(dialog, plies);
        FillLaminatePliesList(dialog);
        break;
    case ShowAllCheck:
        FillAllPliesList(dialog, plies);
        break;
    case SwitchButton:
        if (value == EV_CLICKED)
            SwitchPly(dialog);
        break;
    case DLG_OK:
        ApplyChangePlies(dialog, plies);
        AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_ABOUTMORE);
        AppSetEndCode(dialog, DLG_HELP);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    default:
        break;
    }
    return 0;
}

void RunMorePlies(kvDialog* dialog)
{
    Array* plies = PlyRefArray();
    SelectRequest request = PlySelection(plies);
    if (plies != nullptr && RunSelectDialog(dialog, "SELECTDLG", &request) == DLG_OK) {
        // The dialog has edited the array in place through the request. The lists are stored
        // before codes, layers and texts are renewed, so these steps work with the new selection.
        SetPlyLists(plies);
        FillPlyNameListWidget(dialog);
        AppSetWaitCursor();
        AssignPlyCodes(94);
        RebuildLaminateLayers(1, 0);
        FormatLayupText();
        LayupListFill(dialog);
        RefreshLayupDlg(dialog);
        AppRestoreCursor();
        AppPostMessage(dialog, MSG_THREAD_DONE, 0);
    }
    // Reached after cancelling too, so the array is released on both paths.
    DeleteArray(&plies);
}

void RunChangePlies(kvDialog* dialog, kvWidget* view)
{
    // One real layer with a nonzero VRY_Fplayer is enough to refuse the command for the whole
    // laminate, before anything is allocated or opened.
    for (Handle child = FirstChild(GetCurrentItem(IT_LAMINATE)); child != nullptr; child = child->next)
        if (child->type == IT_FLAYER && GetItemIntVar(child, VRY_FModifier) == MOD_REAL_LAYER &&
            GetItemIntVar(child, VRY_Fplayer) != 0) {
            AppMessage(dialog, "This functionality not implemented for p-laminates");
            return;
        }
    Array* plies = PlyRefArray();
    SelectRequest request = PlySelection(plies);
    if (plies != nullptr &&
        AppRunDialog(dialog, "CHANGEPLIESDLG", ChangePliesDlgProc, reinterpret_cast<intptr_t>(&request)) == DLG_OK) {
        // The layers and lists were already changed by ApplyChangePlies when OK was pressed; what
        // remains is to renew the references and the display.
        FillPlyNameListWidget(dialog);
        LamRebuildPlyRefs();
        RefreshLayupAfterChange(31, view, dialog);
    }
    DeleteArray(&plies);
}
