// The main window inside source/gui: what its files share beyond gui.h.
//
//   main window (kvWindow, mainwindow_qt.cpp)
//     menu bar            MainMenuTable (mainmenu.cpp)
//     tab "Database"      the case browser page (empty until the case browser)
//     tab "Active Case"   an MDI area: toolbar pane, scenario pane, object lists
//     tab "Object info"   the info pane
//   MainWindowProc (mainproc.cpp) answers its messages and commands; the panes
//   and scenarios live in mainpanes.cpp, the object lists in objectlists.cpp,
//   the case commands and the title in casecommands.cpp.
#pragma once

#include "gui/gui.h"

#include <string>
#include <vector>

class QPushButton;
class QTabWidget;
class QWidget;

// The batch file chosen last with Run batch ("" before).
const std::string& RememberedBatchFile();

// 1 when the object list of the type exists.
int ItemViewExists(int type);

// Enables or disables every existing object list view.
void EnableItemViews(int enabled);

// The Qt side of the main window (nothing without widgets):
// creates the object list view of `type` titled `title` in the Active Case
// area; null without widgets.
kvWidget* CreateItemViewWindow(const char* title, int type);
// Closes the window of an object list view.
void CloseItemViewWindow(kvWidget* view);
// Moves and sizes the sub-window of an object list view.
void PlaceItemViewWindow(kvWidget* view, int x, int y, int width, int height);
// Selects the rows (by position) of a view without sending messages.
void ItemViewSelectRows(kvWidget* view, const std::vector<int>& rows);
// Sets the columns of a row from a text split at tabs.
void ItemViewSetRowText(kvWidget* view, int row, const char* text);
// Stores the new view of a list type in the item-view table (before its
// set-up message).
void RegisterItemView(kvWidget* view, int type);

// The geometry the layouts work in: the list area's origin (scenario pane
// width, toolbar height), its size, and the main window's bottom below the
// menu and info pane.
struct ListArea {
    int left, top, width, height;
};
ListArea MainListArea();

// Disables or enables the pages of the Database and Active Case tabs.
void EnableMainPages(int enabled);

// The toolbar pane (null before the window is built).
kvDialog* ToolbarPane();
kvDialog* ScenarioPane();
kvDialog* InfoPane();

// Makes the tab current (MAIN_TAB_ACTIVE_CASE or MAIN_TAB_DATABASE).
void SetMainTab(int tab);
// The main window's tab widget (null before the window is built).
QTabWidget* MainTabWidget();
// A 42 x 42 button of the case browser's strips at (x, 0) with the picture
// of Data/ (its tip's first word without it) and the tip.
QPushButton* StripButton(QWidget* parent, int x, const char* bitmap, const char* tip);

// The templates of the three panes (INFODLG, TOOLBARDLG, SCENARIOBUTTONDLG).
extern const DialogTemplate PaneTemplates[];

// The procedures of the panes: the info pane ignores everything; the
// scenario pane places its buttons and switches scenarios; the toolbar pane
// posts the case and object commands and opens the analysis launchers. Both
// ignore every message while a dialog holds the menu lock.
int EmptyDlgProc(kvDialog* pane, int code, intptr_t value);
int ScenarioDlgProc(kvDialog* pane, int code, intptr_t value);
int ToolbarDlgProc(kvDialog* pane, int code, intptr_t value);

// The tooltip and the visibility of a widget (nothing without widgets).
void SetWidgetToolTip(kvWidget* widget, const char* text);
void SetWidgetVisible(kvWidget* widget, int visible);

// The shared item context menu "Popup" of the object lists (null before the
// main window is built).
kvWidget* ItemContextMenu();

// Rebuilds the item context menu for the selection of an object list view:
// New, Modify, Duplicate, View, Delete, the "FE Export" submenu, "Export As
// XML...", a separator and the analysis actions of the selected type; the
// commands that need a selection are disabled without one.
void AppBuildItemContextMenu(kvWidget* view);

// Adds the "FE Export" submenu with the eleven FE export commands; enabled
// only for plies and laminates when the case holds such items.
void AppAddFeExportMenu(kvWidget* menu, int type);

// Appends the analysis actions of the type (command 2159 plus the row of the
// analysis menu table); theta and P laminates offer only the first row, metal
// sandwiches the first three; enabled only with a selection and no menu
// lock.
void AppAddAnalysisActions(kvWidget* menu, int type, int count);

// The rows of the Analyze menu: every row of the type's analysis menu, those
// beyond the laminate kind's limit disabled.
void FillAnalyzeMenuRows(kvWidget* menu, int type, int count);

// The case browser page of the Database tab.
QWidget* AppCreateCaseBrowser();

// A drop on the active-case tree from the widget a drag started in: an object
// of the database list is imported into the current case, a case file opened;
// anything else changes nothing. The tree is rebuilt.
void CaseBrowserDrop(QWidget* source);

// The context menu of the active-case tree for its current entry (none: the
// new-object menu), filled and not shown; null without the browser.
kvWidget* CaseBrowserActiveCaseMenu();

// A change of the main tab: the Active Case tab refreshes the main window,
// the Database tab the active-case tree, both enable the menu bar; the Search
// tab disables it.
void CaseBrowserTabChange();

// The store browser dialog of AppRunStoreBrowser, not yet shown.
class QDialog;
QDialog* CreateStoreBrowser();

// The items of the type under the current item of its parent type, in store
// order.
std::vector<Handle> ItemsOfType(int type);
