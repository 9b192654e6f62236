// The scenarios of the main window and its panes: which object lists a
// scenario opens, the toolbar pane with the case and object buttons and the
// four analysis launchers, the scenario pane, the info pane, and the three
// layouts of the object lists.
#include "gui/gui.h"
#include "gui/mainwindow_internal.h"

#include "analysis/analysis.h"

#include <algorithm>
#include <iterator>
#include <vector>

int CurrentScenarioType = 0;
int LayoutMode = 0;

namespace {

struct TypeScenario {
    int type;
    int scenario;
};

constexpr TypeScenario TypeScenarios[] = {
    {IT_FIBER, 639},     {IT_MATRIX, 199},       {IT_JOINT, 642},     {IT_JOINTLOAD, 776},
    {IT_MJOINT, 1006},   {IT_PLY, 202},          {IT_BEAM, 893},      {IT_PLATE, 212},
    {IT_PLATELOAD, 971}, {IT_CPLATE, 1361},      {IT_CPLATEBCOND, 1390}, {IT_LOADING, 214},
    {IT_RESULT, 216},    {IT_CROSSEC, 641},      {IT_FEIMPORT, 918},  {IT_MS_LAMINATE, 1169},
    {IT_CYLSHELL, 1240},
};

// Scenario ids of ScenarioItemType beyond the rows above.
constexpr TypeScenario ExtraScenarios[] = {
    {IT_MATRIX, 204}, {IT_FIBER, 200}, {IT_LAMINATE, 206}, {IT_OC_UNIT, 1414}, {IT_DELAM, 1534},
};

constexpr int DefaultScenario = 206;

struct ScenarioLists {
    int scenarioType;
    int lists[3];
};

constexpr ScenarioLists ScenarioLayout[] = {
    {0, {IT_LAMINATE, IT_PLY, IT_LOADING}},
    {IT_FIBER, {IT_MATRIX, IT_FIBER, IT_PLY}},
    {IT_PLY, {0, IT_PLY, IT_LAMINATE}},
    {IT_LAMINATE, {IT_PLY, IT_LAMINATE, IT_LOADING}},
    {IT_MS_LAMINATE, {IT_PLY, IT_MS_LAMINATE, IT_LOADING}},
    {IT_JOINT, {IT_LAMINATE, IT_JOINT, IT_JOINTLOAD}},
    {IT_MJOINT, {IT_LAMINATE, IT_MJOINT, 0}},
    {IT_CROSSEC, {IT_LAMINATE, IT_CROSSEC, IT_BEAM}},
    {IT_FEIMPORT, {IT_LAMINATE, IT_FEIMPORT, IT_LOADING}},
    {IT_CYLSHELL, {IT_BCOND, IT_CYLSHELL, IT_LOADCYL}},
    {IT_CPLATE, {IT_CPLATEBCOND, IT_CPLATE, IT_PLATELOAD}},
    {IT_OC_UNIT, {IT_OC_UNIT, IT_OC_PANEL, IT_OC_LOAD}},
    {IT_DELAM, {IT_CPLATEBCOND, IT_DELAM, IT_PLATELOAD}},
};

const ScenarioLists* LayoutOf(int scenarioType)
{
    for (const ScenarioLists& row : ScenarioLayout)
        if (row.scenarioType == scenarioType)
            return &row;
    return nullptr;
}

// The scenario buttons in the order the pane stacks them; 212 is hidden.
constexpr int ScenarioButtons[] = {639, 202, 206, 1361, 641, 918, 642, 1006, 1240, 1414, 1169, 1534};
constexpr int PlatesButton = 212;

struct ButtonPicture {
    int id;
    const char* picture; // null: none
    const char* tooltip;
};

constexpr ButtonPicture ToolbarPictures[] = {
    {1153, "new_case.bmp", "New Case"},         {1154, "open_case.bmp", "Open Case"},
    {1155, "save_case.bmp", "Save Case"},       {1156, "search_case.bmp", "Search Database"},
    {1168, "case_info.bmp", "Case Info"},       {1158, "new_object.bmp", "New Object"},
    {1159, "mod_object.bmp", "Modify Object"},  {1160, "copy_object.bmp", "Duplicate Object"},
    {1161, "delete_object.bmp", "Delete Object"}, {1162, "view_object.bmp", "View Object"},
};

constexpr ButtonPicture ScenarioPictures[] = {
    {639, "Fiber-matrix.bmp", "Fibers and Matrices"}, {202, "Plies.bmp", "Plies"},
    {206, "laminates.bmp", "Laminates"},              {212, nullptr, "Plates"},
    {1361, "cplates.bmp", "Panels"},                  {641, "beams.bmp", "Beams/stiffeners"},
    {918, "feimports.bmp", "FE Imports"},             {642, "bjoints.bmp", "Bonded Joints"},
    {1006, "mjoints.bmp", "Mechanical Joints"},       {1240, "cylshell.bmp", "Cylindrical Shells"},
    {1169, "ms-button.bmp", "Metal Sandwiches"},      {1414, "Opencell-button.bmp", "Open Cells"},
    {1534, "delamination.bmp", "Delaminations"},
};

const ControlTemplate InfoControls[] = {
    {CT_LABEL, 1167, "DLG_INFO", 9, 1, 250, 8, 0, ""},
    {CT_LABEL, 100, "DLG_INFO1", 9, 16, 250, 8, 0, ""},
    {CT_LABEL, 101, "DLG_INFO2", 9, 26, 250, 8, 0, ""},
    {CT_LABEL, 102, "DLG_INFO3", 9, 36, 250, 8, 0, ""},
    {CT_LABEL, 650, "DLG_INFO4", 9, 46, 250, 8, 0, ""},
    {CT_LABEL, 1104, "DLG_INFO5", 264, 1, 130, 8, 0, ""},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const ControlTemplate ToolbarControls[] = {
    {CT_PUSHBUTTON, 1153, "DLG_CASE_NEW", 0, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1154, "DLG_CASE_OPEN", 24, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1155, "DLG_CASE_SAVE", 48, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1156, "DLG_CASE_SEARCH", 72, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1168, "DLG_CASE_INFO", 96, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1158, "DLG_OBJECT_NEW", 125, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1159, "DLG_OBJECT_MODIFY", 149, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1160, "DLG_OBJECT_COPY", 173, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1162, "DLG_OBJECT_VIEW", 197, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1161, "DLG_OBJECT_DELETE", 221, 0, 24, 22, 0, ""},
    {CT_PUSHBUTTON, 1163, "DLG_OBJECT_ANALYSIS1", 0, 24, 96, 18, 0, ""},
    {CT_PUSHBUTTON, 1164, "DLG_OBJECT_ANALYSIS2", 96, 24, 96, 18, 0, ""},
    {CT_PUSHBUTTON, 1165, "DLG_OBJECT_ANALYSIS3", 192, 24, 96, 18, 0, ""},
    {CT_PUSHBUTTON, 1166, "DLG_OBJECT_ANALYSIS4", 288, 24, 96, 18, 0, ""},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const ControlTemplate ScenarioControls[] = {
    {CT_PUSHBUTTON, 639, "DLG_FIBERS_MATRICES", 0, 0, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 202, "DLG_PLIES", 0, 24, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 206, "DLG_LAMINATES", 0, 48, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 212, "DLG_PLATES", 0, 72, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1361, "DLG_CPLATES", 0, 96, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 641, "DLG_BARS_BEAMS", 0, 120, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 918, "DLG_FEIMPORT", 0, 144, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 642, "DLG_JOINTS", 0, 168, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1006, "DLG_MJOINTS", 0, 192, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1240, "DLG_CYLSHELLS", 0, 216, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1169, "DLG_MS_LAMINATES", 0, 240, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1414, "DLG_OPENCELLS", 0, 264, 52, 24, 0, ""},
    {CT_PUSHBUTTON, 1534, "DLG_DELAMINATIONS", 0, 288, 52, 24, 0, ""},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The launcher texts of a scenario: text identifiers (or texts) of the four
// buttons and how many of them are enabled.
struct Launchers {
    int type;
    const char* texts[4]; // resolved from txi when txi[i] is set
    int txi[4];
    int enabled;
};

constexpr int NoTxi = -1;

const Launchers ScenarioLaunchers[] = {
    {IT_FIBER, {}, {TXI_MENU_FIBER_MICROMECH, NoTxi, NoTxi, NoTxi}, 1},
    {IT_JOINT, {}, {TXI_MENU_BJOINT_LOADRESP, NoTxi, NoTxi, NoTxi}, 1},
    {IT_MJOINT, {}, {TXI_MENU_MJOINT_LOADRESP, NoTxi, NoTxi, NoTxi}, 1},
    {IT_PLY, {}, {TXI_MENU_PLY_2D_BEHAVIOR, TXI_MENU_PLY_CARPET_PLOT, NoTxi, NoTxi}, 2},
    {IT_LAMINATE, {}, {TXI_MENU_LAM_2D_BEHAVIOR, TXI_MENU_LAM_STRENGTH, TXI_MENU_LAM_LOAD_RSP, TXI_MENU_LAM_ENV_FD}, 4},
    {IT_MS_LAMINATE, {}, {TXI_MENU_LAM_2D_BEHAVIOR, TXI_MENU_LAM_STRENGTH, TXI_MENU_LAM_LOAD_RSP, NoTxi}, 3},
    {IT_CPLATE, {"Load response / failure", "Natural frequencies", "Buckling", "Nonlinear"}, {NoTxi, NoTxi, NoTxi, NoTxi}, 4},
    {IT_CYLSHELL, {"Load response / failure", "Natural frequencies", "Buckling", "Nonlinear"}, {NoTxi, NoTxi, NoTxi, NoTxi}, 4},
    {IT_CROSSEC, {}, {TXI_MENU_CS_PROPERTIES, TXI_MENU_CS_ALOAD, TXI_MENU_CS_TLOAD, TXI_MENU_CS_NFREQ}, 4},
    {IT_FEIMPORT, {}, {TXI_MENU_FEI_DP_FPF, TXI_MENU_FEI_SET_FPF, NoTxi, NoTxi}, 2},
    {IT_DELAM, {"Load response / failure"}, {NoTxi, NoTxi, NoTxi, NoTxi}, 1},
    {IT_OC_UNIT, {"Beam/Plate properties", "Load response / failure", "FE Export"}, {NoTxi, NoTxi, NoTxi, NoTxi}, 3},
};

constexpr int FirstLauncher = 1163;

void SetButtonPictures(kvDialog* pane, const ButtonPicture* pictures, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (kvWidget* button = AppGetControl(pane, pictures[i].id)) {
            if (pictures[i].picture)
                AppSetButtonBitmap(pictures[i].picture, button);
            SetWidgetToolTip(button, pictures[i].tooltip);
        }
}

void LabelLaunchers(int type)
{
    kvDialog* pane = ToolbarPane();
    if (pane == nullptr)
        return;
    for (const Launchers& row : ScenarioLaunchers) {
        if (row.type != type)
            continue;
        for (int b = 0; b < 4; ++b) {
            const char* text = row.txi[b] != NoTxi ? GetTxiText(row.txi[b]) : row.texts[b];
            DlgSetButtonText(pane, FirstLauncher + b, text ? text : "");
            DlgEnable(pane, FirstLauncher + b, b < row.enabled);
        }
        return;
    }
}

// The lock of a modal dialog freezes the panes; two nested ones too.
bool PanesFrozen()
{
    return MainMenuLockCount() != 0;
}

int LauncherType()
{
    return CurrentScenarioType == IT_MS_LAMINATE ? IT_LAMINATE : CurrentScenarioType;
}

void OpenLauncher(kvDialog* pane, int button)
{
    const int type = LauncherType();
    if (type <= 0 || GetItemCount(ItemViewStoreType(type)) == 0)
        return;
    int index = 0;
    const AnalysisMenuId row = GetMenuIdEntry(CurrentScenarioType, button, &index);
    if (row.name == nullptr)
        return;
    OpenAnalysisSpecDialog(CurrentScenarioType, AnyWidget(pane), index);
}

void Place(kvWidget* view, int x, int y, int width, int height)
{
    if (view)
        PlaceItemViewWindow(view, x, y, width, height);
}

kvWidget* ViewOf(int type)
{
    const ItemViewEntry* row = type > 0 ? FindItemViewColumns(type) : nullptr;
    return row ? row->widget : nullptr;
}

std::vector<kvWidget*> ExistingViews()
{
    std::vector<kvWidget*> views;
    for (const ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->widget)
            views.push_back(row->widget);
    return views;
}

} // namespace

int ItemTypeScenario(int type)
{
    for (const TypeScenario& row : TypeScenarios)
        if (row.type == type)
            return row.scenario;
    return DefaultScenario;
}

int ScenarioItemType(int scenario)
{
    for (const TypeScenario& row : TypeScenarios)
        if (row.scenario == scenario)
            return row.type;
    for (const TypeScenario& row : ExtraScenarios)
        if (row.scenario == scenario)
            return row.type;
    return -1;
}

const DialogTemplate PaneTemplates[] = {
    {"INFODLG", "", InfoControls, 0},
    {"TOOLBARDLG", "", ToolbarControls, 0},
    {"SCENARIOBUTTONDLG", "", ScenarioControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

int EmptyDlgProc(kvDialog*, int, intptr_t)
{
    return 0;
}

int ScenarioDlgProc(kvDialog* pane, int code, intptr_t)
{
    // The pictures are set up whatever the start: a case opened from the
    // command line may hold the menu lock while the pane is built.
    if (code == MSG_INIT) {
        SetButtonPictures(pane, ScenarioPictures, std::size(ScenarioPictures));
        AppPostMessage(AnyWidget(pane), MSG_REFRESH, 0);
        return 0;
    }
    if (PanesFrozen() && code != MSG_REFRESH)
        return 0;
    if (code == MSG_REFRESH) {
        const int width = AppGetGeometry(AnyWidget(pane)).width * 4 / 7; // pixels / 1.75
        int y = 0;
        for (int id : ScenarioButtons) {
            AppSetGeometry(AppGetControl(pane, id), 0, y, width, 24);
            y += 24;
        }
        SetWidgetVisible(AppGetControl(pane, PlatesButton), 0);
    } else if (std::find(std::begin(ScenarioButtons), std::end(ScenarioButtons), code) != std::end(ScenarioButtons)) {
        if (AppGetMainTab() == MAIN_TAB_ACTIVE_CASE)
            SelectScenario(code);
    }
    return 0;
}

int ToolbarDlgProc(kvDialog* pane, int code, intptr_t)
{
    if (PanesFrozen() && code != MSG_INIT)
        return 0;
    static constexpr int ButtonCommands[][2] = {
        {1153, 2043}, {1154, 2045}, {1155, 2057}, {1158, 2075}, {1159, 2035},
        {1160, 2037}, {1161, 2095}, {1162, 2069}, {1168, 2013}, {1157, 2019},
    };
    switch (code) {
    case MSG_INIT:
        SetButtonPictures(pane, ToolbarPictures, std::size(ToolbarPictures));
        return 0;
    case MSG_REFRESH:
        if (LauncherType() == IT_LAMINATE) {
            const int selected = GetSelectedItemType();
            const bool special = selected == IT_THETA_LAMINATE || selected == IT_P_LAMINATE;
            for (int id = 1164; id <= 1166; ++id)
                DlgEnable(pane, id, !special);
        }
        return 0;
    case 1156:
        ShowSearchTab();
        return 0;
    default:
        break;
    }
    for (const auto& row : ButtonCommands)
        if (row[0] == code && MainWindow) {
            AppPostMessage(MainWindow, row[1], 0);
            return 0;
        }
    if (code >= FirstLauncher && code <= FirstLauncher + 3)
        OpenLauncher(pane, code - FirstLauncher);
    return 0;
}

void SelectScenario(int scenario)
{
    if (scenario == 0)
        return;
    for (ItemViewEntry* row = ItemViewTable; row->type != -1; ++row)
        if (row->widget)
            CloseItemViewWindow(row->widget);
    SetIntVar(VRC_Scenario, scenario);
    const int type = ScenarioItemType(scenario);
    CurrentScenarioType = type;
    if (const ScenarioLists* layout = LayoutOf(type))
        for (int list : layout->lists)
            if (list != 0)
                OpenItemView(list);
    if (type == IT_LAMINATE)
        MainUpdateLayout();
    else if (type == IT_OC_UNIT)
        OpenItemView(IT_OC_BCOND);
    else if (type == IT_MJOINT)
        AppSetFocus(ViewOf(IT_LAMINATE));
    if (ItemViewEntry* row = FindItemViewColumns(type)) {
        ActiveItemView = row;
        AppSetFocus(row->widget);
    }
    ApplyLayoutMode();
    LabelLaunchers(type);
}

void ShowInitialScenario(int scenario)
{
    SetMainTab(MAIN_TAB_ACTIVE_CASE);
    if (kvDialog* pane = ScenarioPane())
        AppSendMessage(AnyWidget(pane), scenario, 0);
    SetMainTab(MAIN_TAB_DATABASE);
}

void MainUpdateLayout()
{
    bool theta = false, parametric = false;
    const int count = GetItemCount(IT_LAMINATE);
    for (int n = 0; n < count; ++n) {
        const int kind = GetItemIntVar(GetNthItem(n, IT_LAMINATE), VRL_Type);
        theta = theta || kind == 1;
        parametric = parametric || kind == 2;
    }
    if (theta)
        OpenItemView(IT_THETA_LAMINATE);
    if (parametric)
        OpenItemView(IT_P_LAMINATE);
    ApplyLayoutMode();
}

void ApplyLayoutMode()
{
    if (LayoutMode == 1)
        TileItemViewsInRows();
    else if (LayoutMode == 2)
        TileItemViewsInColumns();
    else
        ArrangeScenarioLayout();
}

void TileItemViewsInRows()
{
    LayoutMode = 1;
    const ListArea area = MainListArea();
    const std::vector<kvWidget*> views = ExistingViews();
    const int n = static_cast<int>(views.size());
    for (int i = 0; i < n; ++i)
        Place(views[static_cast<size_t>(i)], area.left, area.top + i * (area.height / n), area.width, area.height / n);
}

void TileItemViewsInColumns()
{
    LayoutMode = 2;
    const ListArea area = MainListArea();
    const std::vector<kvWidget*> views = ExistingViews();
    const int n = static_cast<int>(views.size());
    for (int i = 0; i < n; ++i)
        Place(views[static_cast<size_t>(i)], area.left + i * (area.width / n), area.top, area.width / n, area.height);
}

void ArrangeScenarioLayout()
{
    LayoutMode = 0;
    const ListArea area = MainListArea();
    const int E = area.left, D = area.top, H = area.height, W2 = area.width / 2;
    if (CurrentScenarioType == -1) {
        const std::vector<kvWidget*> views = ExistingViews();
        if (views.empty())
            return;
        Place(views.front(), E, D, W2, H);
        const int others = static_cast<int>(views.size()) - 1;
        for (int i = 1; i <= others; ++i)
            Place(views[static_cast<size_t>(i)], E + W2, D + (i - 1) * (H / others), W2, H / others);
        return;
    }
    const ScenarioLists* layout = LayoutOf(CurrentScenarioType);
    if (layout == nullptr)
        return;
    kvWidget* v1 = ViewOf(layout->lists[0]);
    kvWidget* v2 = ViewOf(layout->lists[1]);
    kvWidget* v3 = ViewOf(layout->lists[2]);
    kvWidget* theta = CurrentScenarioType == IT_LAMINATE ? ViewOf(IT_THETA_LAMINATE) : nullptr;
    kvWidget* parametric = CurrentScenarioType == IT_LAMINATE ? ViewOf(IT_P_LAMINATE) : nullptr;
    kvWidget* bcond = CurrentScenarioType == IT_OC_UNIT ? ViewOf(IT_OC_BCOND) : nullptr;
    // The right half holds the scenario's first and third lists and, below
    // them, any list opened from the Window menu, in equal parts.
    std::vector<kvWidget*> right;
    for (kvWidget* view : {v1, v3})
        if (view)
            right.push_back(view);
    for (kvWidget* view : ExistingViews())
        if (std::find(right.begin(), right.end(), view) == right.end() && view != v2 && view != theta &&
            view != parametric && view != bcond)
            right.push_back(view);
    if (right.size() <= 2) {
        Place(v1, E + W2, D, W2, H / 2);
        Place(v3, E + W2, D + H / 2, W2, H / 2);
    } else {
        const int n = static_cast<int>(right.size());
        for (int i = 0; i < n; ++i)
            Place(right[static_cast<size_t>(i)], E + W2, D + i * (H / n), W2, H / n);
    }
    if (CurrentScenarioType == IT_LAMINATE) {
        if (theta && parametric) {
            Place(v2, E, D, W2, H / 3);
            Place(theta, E, D + H / 3, W2, H / 3);
            Place(parametric, E, D + 2 * (H / 3), W2, H / 3);
        } else if (theta || parametric) {
            Place(v2, E, D, W2, H / 2);
            Place(theta ? theta : parametric, E, D + H / 2, W2, H / 2);
        } else {
            Place(v2, E, D, W2, H);
        }
    } else if (CurrentScenarioType == IT_OC_UNIT) {
        Place(v2, E, D, W2, H / 2);
        Place(bcond, E, D + H / 2, W2, H / 2);
    } else {
        Place(v2, E, D, W2, H);
    }
}
