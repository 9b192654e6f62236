// What the main window tells the analysis set-up about the user's selection:
// the current main tab, the selection of an object list and of the active
// case's object tree.
#include "gui/gui.h"

int CaseListFocus = 0;

int AppGetMainTab()
{
    return 0;
}

Array* FindItemViewSelection(int)
{
    return nullptr;
}

Array* CaseBrowserGetSelectionOfType(int)
{
    return nullptr;
}
