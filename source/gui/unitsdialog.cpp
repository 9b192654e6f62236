// The units dialog UNITSDIALOG: for each unit category the unit in which its
// values are shown and typed, and the notation and digits of their number
// format. Unit choices wait in the categories' pending units until OK commits
// them; notation and digits take effect at once.
#include "gui/app.h"
#include "gui/gui.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int CategoryListId = 255;
constexpr int UnitListId = 155;
constexpr int AccuracyListId = 385;
constexpr int FormatListId = 387;
constexpr int DefaultsId = 530;
// The opener's value that disables the defaults button (the report macro
// selection dialog passes it).
constexpr intptr_t NoDefaultsValue = 394;

const ControlTemplate UnitsControls[] = {
    {CT_LABEL, -1, "IDC_STATIC", 6, 6, 130, 8, 0, "Category"},
    {CT_LISTBOX, CategoryListId, "DLG_UNITLIST", 6, 16, 130, 160, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 144, 6, 60, 8, 0, "Unit"},
    {CT_LISTBOX, UnitListId, "DLG_UNITS", 144, 16, 60, 160, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 212, 6, 40, 8, 0, "Format"},
    {CT_LISTBOX, FormatListId, "DLG_FORMAT", 212, 16, 40, 40, 0, nullptr},
    {CT_LABEL, -1, "IDC_STATIC", 212, 62, 40, 8, 0, "Accuracy"},
    {CT_LISTBOX, AccuracyListId, "DLG_DECIMAL", 212, 72, 40, 104, 0, nullptr},
    {CT_PUSHBUTTON, DefaultsId, "DLG_DEFAULTS", 6, 184, 56, 14, 0, "Defaults..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 116, 184, 42, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 163, 184, 42, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 210, 184, 42, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The category keywords in the order of the category list, which is not the
// order of the category table.
const char* const DialogOrder[] = {
    "input", "area", "beam-axial-stiffness", "beam-bending-stiffness", "beam-shear-stiffness", "currency",
    "curvature", "density", "directionality", "displacement", "fiber-volume-content", "force", "forcelam",
    "frequency", "lamcompl", "lamcompln", "lamstiffn", "lamstiff", "length", "ms", "mass", "mass-per-length",
    "massunit", "modulus", "moisture", "moistureexc", "moist-diffusion-D", "moist-diffusion-E", "moistureex",
    "moisturestr", "moment", "momentlam", "plycompl", "plystiff", "poisson", "preference", "pressure",
    "pressure-load", "area-price", "mass-price", "volume-price", "rf", "rotation", "shear-correction-factor",
    "strain", "lstrain", "stress", "lstress", "temperature", "thermal-conductivity", "thermalexc", "thermalex",
    "thermalstr", "thickness", "time", "vacuum",
};
static_assert(sizeof DialogOrder / sizeof DialogOrder[0] == UNIT_CATEGORY_COUNT, "every category listed once");

const char* const Notations[] = {"Gen", "Fix", "Sci"};

// The category row whose units the dialog shows; kept for the run.
int CurrentCategory = 0;

// The row of the category list that shows category row `row`.
int ListRowOfCategory(int row)
{
    for (int n = 0; n < UNIT_CATEGORY_COUNT; ++n)
        if (std::strcmp(DialogOrder[n], UnitCategories[row].keyword) == 0)
            return n;
    return -1;
}

// The selected row of list `id`, or -1.
int SelectedRow(kvDialog* dialog, int id)
{
    return AppListBox_GetSelectedRow(AppGetControl(dialog, id));
}

void FillLists(kvDialog* dialog, intptr_t value)
{
    if (value == NoDefaultsValue)
        DlgEnable(dialog, DefaultsId, 0);
    kvWidget* categories = AppGetControl(dialog, CategoryListId);
    AppListBox_Clear(categories);
    for (const char* keyword : DialogOrder) {
        const int row = FindUnitCategory(keyword);
        UnitCategory& category = UnitCategories[row];
        AppListBox_Insert(GetTxiText(category.nameText), categories, -1);
        category.pending = category.selected;
    }
    kvWidget* accuracy = AppGetControl(dialog, AccuracyListId);
    AppListBox_Clear(accuracy);
    for (int digits = 0; digits <= UNIT_MAX_DIGITS; ++digits) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", digits);
        AppListBox_Insert(text, accuracy, -1);
    }
    kvWidget* formats = AppGetControl(dialog, FormatListId);
    AppListBox_Clear(formats);
    for (const char* notation : Notations)
        AppListBox_Insert(notation, formats, -1);
    UnitsDlgShowCategory(dialog);
    AppListBox_Select(ListRowOfCategory(CurrentCategory), categories);
    AppListBox_ScrollTo(ListRowOfCategory(CurrentCategory), categories);
}

// A new row picked in the category list: the category whose name text it
// shows becomes current.
void PickCategory(kvDialog* dialog)
{
    const std::string text = AppListBox_GetText(AppGetControl(dialog, CategoryListId),
                                                SelectedRow(dialog, CategoryListId));
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row)
        if (text == GetTxiText(UnitCategories[row].nameText)) {
            CurrentCategory = row;
            break;
        }
    UnitsDlgShowCategory(dialog);
}

const DialogTemplate UnitsTemplates[] = {
    {"UNITSDIALOG", "Unit / format options", UnitsControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

void RegisterUnitsDialogTemplates()
{
    AppRegisterDialogTemplates(UnitsTemplates);
}

void UnitsDlgShowCategory(kvDialog* dialog)
{
    const UnitCategory& category = UnitCategories[CurrentCategory];
    kvWidget* units = AppGetControl(dialog, UnitListId);
    AppListBox_Clear(units);
    for (int n = 0; n < category.unitCount; ++n)
        AppListBox_Insert(category.units[n].label, units, -1);
    if (category.unitCount > 0)
        AppListBox_Select(category.pending, units);
    AppListBox_Select(category.notation, AppGetControl(dialog, FormatListId));
    AppListBox_Select(category.digits, AppGetControl(dialog, AccuracyListId));
}

int UnitsDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    UnitCategory& category = UnitCategories[CurrentCategory];
    switch (code) {
    case MSG_INIT:
        FillLists(dialog, value);
        break;
    case CategoryListId:
        if (value == EV_SELECTION)
            PickCategory(dialog);
        break;
    case UnitListId:
        if (value == EV_SELECTION && SelectedRow(dialog, UnitListId) >= 0)
            category.pending = SelectedRow(dialog, UnitListId);
        break;
    case AccuracyListId:
        if (value == EV_SELECTION && SelectedRow(dialog, AccuracyListId) >= 0) {
            category.digits = SelectedRow(dialog, AccuracyListId);
            RebuildUnitFormat(CurrentCategory);
        }
        break;
    case FormatListId:
        if (value == EV_SELECTION && SelectedRow(dialog, FormatListId) >= 0) {
            category.notation = SelectedRow(dialog, FormatListId);
            RebuildUnitFormat(CurrentCategory);
            AppListBox_Select(category.digits, AppGetControl(dialog, AccuracyListId));
        }
        break;
    case DefaultsId:
        CommitUnitSettings();
        if (AppRunDialog(dialog, "OPTIONDLG", OptionDlgProc, 0) != 0) {
            DlgEnable(dialog, DLG_CANCEL, 0);
            AppPostMessage(dialog, MSG_INIT, 0);
        }
        break;
    case DLG_OK:
        CommitUnitSettings();
        if (Handle options = GetCurrentItem(IT_GENERAL); options && GetItemIntVar(options, VRG_SaveCaseOpt)) {
            MarkItemChanged(IT_CASE);
            AppPostRefresh();
        }
        AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_CANCEL:
    case MSG_CLOSE:
        // The pending units live only while the dialog is open: a later
        // commit (the option defaults fill the unit tables) must not take them.
        for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row)
            UnitCategories[row].pending = UnitCategories[row].selected;
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_UNITS);
        break;
    default:
        break;
    }
    return 0;
}
