// The main window's information pane: the title and lines of the selected
// object and the status of the ply environments.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "casefile/casefile.h"

#include <string>

namespace {

void SetLabel(kvDialog* pane, int id, const std::string& text)
{
    if (pane != nullptr && AppGetControl(pane, id) != nullptr)
        DlgSetLabelText(pane, id, text.c_str());
}

bool HasFourthLine(int type)
{
    return type == IT_FIBER || type == IT_MATRIX || type == IT_PLY || type == IT_LAMINATE;
}

} // namespace

void ClearItemInfoPanel()
{
    kvDialog* pane = InfoPane();
    SetLabel(pane, 1167, "");
    ClearItemInfoLabels(IT_CASE, pane);
    SetLabel(pane, 650, "");
}

void ShowBrowserItemInfo(int type)
{
    kvDialog* pane = InfoPane();
    ClearItemInfoPanel();
    SetLabel(pane, 1104, GetEnvStrengthStatusText());
    if (ActiveItemView == nullptr)
        return;
    if (type != IT_CASE) {
        Array* selection = GetSelectedItems();
        Handle first = selection != nullptr && selection->count > 0 ? GetHandleArrayElem(selection, 0) : nullptr;
        DeleteArray(&selection);
        if (first == nullptr || !IsLiveItemOfType(first))
            return;
        SetItemByHandle(first);
    }
    const int infoType = type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE ? IT_LAMINATE : type;
    if (GetCurrentItem(ItemViewStoreType(infoType)) == nullptr)
        return;
    const ItemInfoTexts& texts = FormatItemInfoText(infoType);
    SetLabel(pane, 1167, texts.title);
    SetLabel(pane, 100, texts.line1);
    SetLabel(pane, 101, texts.line2);
    SetLabel(pane, 102, texts.line3);
    if (HasFourthLine(infoType))
        SetLabel(pane, 650, texts.line4);
}
