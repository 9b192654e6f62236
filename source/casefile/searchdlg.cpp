// The criteria controls of the case search, CASEBROWSERSEARCHDLG: the object
// types and variables a search offers, editing the criteria list in display
// units, and OK running the search over the view's folders.
#include "casefile/casefile.h"

#include "gui/gui.h"

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ObjectComboId = 1330;
constexpr int VariableComboId = 341;
constexpr int MinimumId = 1331;
constexpr int MaximumId = 1328;
constexpr int TextId = 1329;
constexpr int MinimumUnitId = 573;
constexpr int MaximumUnitId = 288;
constexpr int ApplyId = 1327;
constexpr int RemoveId = 221;
constexpr int CriteriaListId = 106;
constexpr int AcceptUndefinedId = 1074;
constexpr int HelpSearch = 185;
constexpr int TextCodeQuantity = 68;

const ControlTemplate SearchControls[] = {
    {CT_LABEL, -1, "IDC_STATIC", 6, 8, 50, 8, 0, "Object"},
    {CT_COMBOBOX, ObjectComboId, "DLG_ITEM", 60, 6, 160, 100, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 6, 24, 50, 8, 0, "Variable"},
    {CT_COMBOBOX, VariableComboId, "DLG_VARIABLE", 60, 22, 160, 100, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 6, 40, 50, 8, 0, "Minimum"},
    {CT_EDIT, MinimumId, "DLG_MIN", 60, 38, 80, 12, 0, nullptr},
    {CT_LABEL, MinimumUnitId, "DLG_UNIT", 144, 40, 60, 8, 0, ""},
    {CT_LABEL, -1, "IDC_STATIC", 6, 56, 50, 8, 0, "Maximum"},
    {CT_EDIT, MaximumId, "DLG_MAX", 60, 54, 80, 12, 0, nullptr},
    {CT_LABEL, MaximumUnitId, "DLG_UNIT1", 144, 56, 60, 8, 0, ""},
    {CT_LABEL, -1, "IDC_STATIC", 6, 72, 50, 8, 0, "String value"},
    {CT_EDIT, TextId, "DLG_STRING", 60, 70, 160, 12, 0, nullptr},
    {CT_PUSHBUTTON, ApplyId, "DLG_APPLY", 124, 88, 46, 14, 0, "Apply"},
    {CT_PUSHBUTTON, RemoveId, "DLG_REMOVE", 174, 88, 46, 14, 0, "Remove"},
    {CT_LISTVIEW, CriteriaListId, "DLG_LIST", 6, 108, 330, 100, 0, nullptr},
    {CT_CHECKBOX, AcceptUndefinedId, "DLG_CHECK", 6, 214, 140, 10, 0, "Accept undefined values"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 190, 230, 46, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 240, 230, 46, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 290, 230, 46, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate SearchTemplates[] = {
    {"CASEBROWSERSEARCHDLG", "Dialog", SearchControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

const std::vector<int> FibreVars = {
    VRFI_Name, VRFI_Keys, VRFI_t, VRFI_rho, VRFI_E_l, VRFI_E_t, VRFI_G_lt, VRFI_G_tt, VRFI_nu_lt, VRFI_nu_tt,
    VRFI_alpha_l, VRFI_alpha_t, VRFI_beta_l, VRFI_beta_t, VRFI_oper_temp_min, VRFI_oper_pres_min,
    VRFI_oper_temp_max, VRFI_oper_pres_max, VRFI_Manufacturer, VRFI_ProductType, VRFI_Specification};
const std::vector<int> MatrixVars = {
    VRMA_Name, VRMA_Keys, VRMA_rho, VRMA_E, VRMA_G, VRMA_nu, VRMA_alpha, VRMA_beta, VRMA_oper_temp_min,
    VRMA_oper_pres_min, VRMA_oper_temp_max, VRMA_oper_pres_max, VRMA_temp, VRMA_p, VRMA_p_vac,
    VRMA_Manufacturer, VRMA_ProductType, VRMA_Specification};
const std::vector<int> PlyVars = {
    VRP_Name, VRP_Keys, VRP_t, VRP_rho, VRP_m_A, VRP_V_f, VRP_f_1, VRP_f_2, VRP_Reinforcement, VRP_D_cell,
    VRP_t_cell, VRP_E_1, VRP_E_2, VRP_E_3, VRP_G_12, VRP_G_23, VRP_G_31, VRP_nu_12, VRP_nu_23, VRP_nu_13,
    VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2, VRP_lambda_1, VRP_lambda_2, VRP_lambda_3, VRP_diffus_d,
    VRP_diffus_c, VRP_moist_max_a, VRP_moist_max_b, VRP_oper_temp_min, VRP_oper_pres_min, VRP_oper_temp_max,
    VRP_oper_pres_max, VRP_temp, VRP_p, VRP_p_vac, VRP_Manufacturer, VRP_ProductType, VRP_Specification,
    VRP_G_IC, VRP_G_IIC, VRP_G_IIIC, VRP_MMIP};
const std::vector<int> StrengthVars = {VRS_e1c, VRS_e1t, VRS_e2c, VRS_e2t, VRS_s1c, VRS_s1t,
                                       VRS_s2c, VRS_s2t, VRS_s4,  VRS_s5,  VRS_s6};
const std::vector<int> LaminateVars = {VRL_Name, VRL_Keys, VRL_n,   VRL_ntheta, VRL_nplies, VRL_h, VRL_h_t,
                                       VRL_h_b,  VRL_h_c,  VRL_m_A, VRL_rho,    VRL_mr,     VRL_Tr};

// The object types offered, in order, with the variables of each.
struct SearchType {
    int type;
    std::vector<int> vars;
};
const SearchType SearchTypes[] = {
    {IT_FIBER, FibreVars},         {IT_MATRIX, MatrixVars},         {IT_PLY, PlyVars},
    {IT_FIRST_STRESS, StrengthVars}, {IT_FINAL_STRESS, StrengthVars}, {IT_LAMINATE, LaminateVars},
    {IT_LOADING, {VRD_Name}},      {IT_CPLATE, {VRCT_Name}},        {IT_PLATELOAD, {VRTL_Name}},
    {IT_CROSSEC, {VRCS_Name}},     {IT_BEAM, {VRB_Name}},           {IT_FEIMPORT, {VRIM_Name}},
    {IT_JOINT, {VRJ_Name}},        {IT_JOINTLOAD, {VRJL_Name}},     {IT_MJOINT, {VRMJ_Name}},
};

std::string Description(int var)
{
    const VarDef* def = GetVarDef(var);
    if (def == nullptr)
        return "Bad variable " + std::to_string(var);
    return def->description != nullptr ? def->description : def->name;
}

CaseSearchView* ViewOf(kvDialog* dialog)
{
    return static_cast<CaseSearchView*>(AppGetDialogData(dialog));
}

const SearchType& ChosenType(kvDialog* dialog)
{
    const int index = AppCombo_GetIndex(AppGetControl(dialog, ObjectComboId));
    return SearchTypes[index >= 0 && static_cast<size_t>(index) < std::size(SearchTypes) ? index : 0];
}

int ChosenVariable(kvDialog* dialog)
{
    const SearchType& type = ChosenType(dialog);
    const int index = AppCombo_GetIndex(AppGetControl(dialog, VariableComboId));
    return index >= 0 && static_cast<size_t>(index) < type.vars.size() ? type.vars[static_cast<size_t>(index)]
                                                                         : type.vars.front();
}

// Texts and text codes take a text; numbers take bounds.
bool TakesText(const VarDef& def)
{
    return def.kind == SK_STRING || (def.kind == SK_INT && def.quantity == TextCodeQuantity);
}

void FillVariables(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, VariableComboId);
    AppCombo_Clear(combo);
    for (int var : ChosenType(dialog).vars)
        AppCombo_Insert(Description(var).c_str(), combo, -1);
    AppCombo_SetIndex(combo, 0);
}

std::string BoundText(const VarDef& def, int var, double bound)
{
    if (bound == DBL_MAX || bound == -DBL_MAX)
        return "-";
    char text[64];
    if (def.kind == SK_DOUBLE) {
        std::snprintf(text, sizeof text, "%.2f", ConvertToUnit(def.quantity, bound));
        return text;
    }
    const int value = static_cast<int>(bound);
    if (var == VRL_n && value == 0)
        return "-";
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void FillCriteria(kvDialog* dialog)
{
    const SearchCriteria& criteria = *ViewOf(dialog)->criteria;
    kvWidget* list = AppGetControl(dialog, CriteriaListId);
    AppTree_Clear(list);
    for (size_t i = 0; i < criteria.variables.size(); ++i) {
        const int var = criteria.variables[i];
        const VarDef* def = GetVarDef(var);
        const std::string head = std::string(GetItemTypeCaption(criteria.objectTypes[i], 0)) + "\t" + Description(var);
        std::string row;
        if (def != nullptr && TakesText(*def))
            row = head + "\t\t\t" + criteria.texts[i];
        else if (def != nullptr)
            row = head + "\t" + BoundText(*def, var, criteria.minima[i]) + "\t" + BoundText(*def, var, criteria.maxima[i]) +
                  "\t";
        else
            row = head + "\t\t\t";
        AppTree_AddRow(row.c_str(), list);
    }
}

int FindCriterion(const SearchCriteria& criteria, int type, int var)
{
    for (size_t i = 0; i < criteria.variables.size(); ++i)
        if (criteria.objectTypes[i] == type && criteria.variables[i] == var)
            return static_cast<int>(i);
    return -1;
}

void ShowVariable(kvDialog* dialog)
{
    const int var = ChosenVariable(dialog);
    const VarDef* def = GetVarDef(var);
    if (def == nullptr)
        return;
    const bool text = TakesText(*def);
    DlgEnable(dialog, MinimumId, text ? 0 : 1);
    DlgEnable(dialog, MaximumId, text ? 0 : 1);
    DlgEnable(dialog, TextId, text ? 1 : 0);
    const char* unit = text ? "" : GetUnitLabel(def->quantity);
    DlgSetLabelText(dialog, MinimumUnitId, unit != nullptr ? unit : "");
    DlgSetLabelText(dialog, MaximumUnitId, unit != nullptr ? unit : "");
    for (int id : {MinimumId, MaximumId, TextId})
        AppEdit_SetText("", AppGetControl(dialog, id));
    const SearchCriteria& criteria = *ViewOf(dialog)->criteria;
    const int i = FindCriterion(criteria, ChosenType(dialog).type, var);
    if (i < 0)
        return;
    const auto quantity = static_cast<QuantityCode>(def->quantity);
    DlgSetEditDouble(dialog, MinimumId, quantity, criteria.minima[static_cast<size_t>(i)]);
    DlgSetEditDouble(dialog, MaximumId, quantity, criteria.maxima[static_cast<size_t>(i)]);
    AppEdit_SetText(criteria.texts[static_cast<size_t>(i)].c_str(), AppGetControl(dialog, TextId));
}

// The bound typed in the field in internal units (DBL_MAX for an empty
// field); false after the message when it is no number.
bool ReadBound(kvDialog* dialog, int id, int quantity, double& bound)
{
    const std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    const double value = TextToDouble(text.c_str());
    if (value == -DBL_MAX) {
        AppMessage(dialog, "Numeric value must be entered");
        DlgSetFocus(dialog, id);
        return false;
    }
    bound = value == DBL_MAX ? DBL_MAX : ConvertFromUnit(quantity, value);
    return true;
}

void ApplyCriterion(kvDialog* dialog)
{
    const int var = ChosenVariable(dialog);
    const VarDef* def = GetVarDef(var);
    if (def == nullptr)
        return;
    double minimum = DBL_MAX;
    double maximum = DBL_MAX;
    if (!ReadBound(dialog, MinimumId, def->quantity, minimum) || !ReadBound(dialog, MaximumId, def->quantity, maximum))
        return;
    const std::string text = AppEdit_GetText(AppGetControl(dialog, TextId));
    SearchCriteria& criteria = *ViewOf(dialog)->criteria;
    const int type = ChosenType(dialog).type;
    if (UpdateSearchCriterion(criteria, type, var, text.c_str(), minimum, maximum) == 0)
        AppendSearchCriterion(var, text.empty() ? nullptr : text.c_str(), minimum, maximum, type, criteria);
    FillCriteria(dialog);
}

void Init(kvDialog* dialog, CaseSearchView* view)
{
    AppSetDialogData(dialog, view);
    if (view->criteria == nullptr) {
        view->ownCriteria = std::make_unique<SearchCriteria>();
        view->criteria = view->ownCriteria.get();
        InitSearchCriteria(*view->criteria);
    }
    kvWidget* objects = AppGetControl(dialog, ObjectComboId);
    AppCombo_Clear(objects);
    for (const SearchType& type : SearchTypes)
        AppCombo_Insert(GetItemTypeCaption(type.type, 0), objects, -1);
    AppCombo_SetIndex(objects, 0);
    FillVariables(dialog);
    AppTree_SetColumns(AppGetControl(dialog, CriteriaListId), {"Object", "Variable", "Min", "Max", "String"});
    FillCriteria(dialog);
    ShowVariable(dialog);
    AppSetCheck(dialog, AcceptUndefinedId, view->criteria->acceptUndefined);
}

} // namespace

void RegisterSearchDialogTemplates()
{
    AppRegisterDialogTemplates(SearchTemplates);
}

int SearchDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT) {
        Init(dialog, reinterpret_cast<CaseSearchView*>(value));
        return 0;
    }
    CaseSearchView* view = ViewOf(dialog);
    if (view == nullptr)
        return 0;
    switch (code) {
    case ObjectComboId:
        if (value == EV_COMBO_PICKED) {
            FillVariables(dialog);
            ShowVariable(dialog);
        }
        return 0;
    case VariableComboId:
        if (value == EV_COMBO_PICKED)
            ShowVariable(dialog);
        return 0;
    case ApplyId:
        ApplyCriterion(dialog);
        return 0;
    case RemoveId:
        RemoveSearchCriterion(AppTree_GetSelectedTopItem(AppGetControl(dialog, CriteriaListId)), *view->criteria);
        FillCriteria(dialog);
        return 0;
    case DLG_OK: {
        if (view->running)
            return 0;
        view->criteria->acceptUndefined = DlgIsChecked(dialog, AcceptUndefinedId);
        const std::vector<std::string> folders = view->tickedFolders ? view->tickedFolders() : view->folders;
        view->running = true;
        if (view->runningChanged)
            view->runningChanged(dialog, true);
        std::unique_ptr<CaseSearchResult> found = RunCaseSearch(folders, *view->criteria, view->progress);
        view->running = false;
        if (view->runningChanged)
            view->runningChanged(dialog, false);
        // The entries showing the last result point into its cases: they go
        // before the cases do.
        std::unique_ptr<CaseSearchResult> previous = std::move(view->result);
        view->result = std::move(found);
        if (view->showResults)
            view->showResults(dialog, *view);
        previous.reset();
        return 0;
    }
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpSearch);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // The criteria go only once the view no longer shows them.
        // During a search the view cancels it and closes after it.
        if (!view->running)
            AppSetEndCode(dialog, code);
        if (view->close)
            view->close();
        return 0;
    default:
        return 0;
    }
}
