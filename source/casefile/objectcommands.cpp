// The object commands of the main window that act on the objects of the
// current case, the relation between objects and the information pane text.
#include "casefile/casefile.h"

#include "gui/gui.h"

void NewObjectOfType(kvWidget* parent, int)
{
    CommandNotAvailable(parent, "New object");
}

int DuplicateSelectedObjects(kvWidget* parent, int)
{
    CommandNotAvailable(parent, "Duplicate object");
    return 0;
}

int DeleteSelectedObjects(kvWidget* parent)
{
    CommandNotAvailable(parent, "Delete object");
    return 0;
}

void ViewObjects(kvWidget* parent, Array*)
{
    CommandNotAvailable(parent, "View object");
}

void CopyFromCaseCommand(kvWidget* parent)
{
    CommandNotAvailable(parent, "Copy from case");
}

void ExportObjectsToCase(kvWidget* parent, int)
{
    CommandNotAvailable(parent, "Export to case");
}

void ShowBrowserItemInfo(int type)
{
    Handle item = type > 0 ? GetCurrentItem(ItemViewStoreType(type)) : nullptr;
    const int nameVar = type > 0 ? GetItemIdentVar(type, IDENT_NAME) : 0;
    const char* name = item && nameVar ? GetItemStringVar(nameVar, item) : nullptr;
    if (name == nullptr || name == NullText) {
        ClearItemInfoPanel();
        return;
    }
    const std::string text = std::string(GetItemTypeCaption(type, 0)) + ": " + name;
    SetInfoPaneText(text.c_str());
}

void ClearItemInfoPanel()
{
    SetInfoPaneText("");
}
