// The object commands of the main window that act on the objects of the
// current case, the relation between objects and the information pane text.
#include "casefile/casefile.h"

#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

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

namespace {

// The view macro type that shows one object of an item type; 0 for none.
int SingleObjectViewType(int itemType)
{
    static const struct {
        int itemType;
        int viewType;
    } views[] = {
        {IT_PLY, 37},      {IT_FIBER, 39},     {IT_MATRIX, 41},     {IT_LAMINATE, 43},
        {IT_LOADING, 45},  {IT_JOINT, 47},     {IT_MJOINT, 49},     {IT_JOINTLOAD, 51},
        {IT_CROSSEC, 53},  {IT_BEAMLOAD, 55},  {IT_PLATE, 58},      {IT_PLATELOAD, 60},
        {IT_FEIMPORT, 125}, {IT_CYLSHELL, 127},
    };
    for (const auto& view : views)
        if (view.itemType == itemType)
            return view.viewType;
    return 0;
}

} // namespace

// Each object is made current in turn and shown by the view macro of its type
// (the user picks among several) in a result window that remembers the object
// by name. Objects whose type has no view macro are passed over; when no object
// has one the user is told.
void ViewObjects(kvWidget* parent, Array* objects)
{
    int shown = 0;
    for (int i = 0; objects != nullptr && i < objects->count; ++i) {
        Handle object = GetHandleArrayElem(objects, i);
        if (!IsLiveItemOfType(object))
            continue;
        const int type = object->type;
        const int viewType = SingleObjectViewType(type);
        if (viewType == 0 || CountMacrosOfViewType(viewType) == 0)
            continue;
        Handle previous = GetCurrentItem(type);
        SetCurrentItem(object);
        ++shown;
        RegisterPinUpResultWindow(static_cast<kvWidget*>(ShowViewMacro(parent, viewType, 0)));
        if (previous != nullptr && IsLiveItemOfType(previous, type))
            SetCurrentItem(previous);
    }
    if (shown == 0)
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
