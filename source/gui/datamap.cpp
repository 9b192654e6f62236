// Dialog helpers and data maps: reading and writing one control by its id,
// the one field reader of numbers typed by a person, the maps that bind
// controls to store variables, and the one-line text question AskText.
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "store/store.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// DBL_MAX and -DBL_MAX are markers and not numbers to calculate with: DlgGetEditDouble returns
// -DBL_MAX for a text it refuses and passes DBL_MAX on as it gets it.
bool IsUndefined(double value)
{
    return value == DBL_MAX || value == -DBL_MAX;
}

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The caption of the label that stands before control `id` in the dialog,
// without a trailing colon; empty when none does.
std::string FieldLabel(kvDialog* dialog, int id)
{
    // The last label met before the control wins, so the result depends on the order of
    // dialog->controls. The caption "Thickness: " comes out as "Thickness", because ReportField
    // adds its own colon.
    std::string label;
    for (kvWidget* control : dialog->controls) {
        if (control->id == id)
            break;
        if (control->controlKind == CT_LABEL)
            label = control->text();
    }
    while (!label.empty() && (label.back() == ':' || label.back() == ' '))
        label.pop_back();
    return label;
}

// Reports a bad field: the message, prefixed by the field's label, and the
// focus on the field.
void ReportField(kvDialog* dialog, int id, const std::string& message)
{
    std::string label = FieldLabel(dialog, id);
    // The texts are passed as arguments to "%s" and not as the format, because a label or a typed
    // value may contain a percent sign.
    if (label.empty())
        AppMessage(dialog, "%s", message.c_str());
    else
        AppMessage(dialog, "%s: %s", label.c_str(), message.c_str());
    DlgSetFocus(dialog, id);
}

// A data-map failure: the message and the focus on the entry's control.
int MapFails(kvDialog* dialog, const DataMapEntry& entry, const std::string& message)
{
    AppMessage(dialog, "%s", message.c_str());
    DlgSetFocus(dialog, entry.id);
    // The fixed 0 lets a caller report the failure and leave in one return statement.
    return 0;
}

// A refused field value: the message naming the field by its label, and the
// focus on the field.
int FieldFails(kvDialog* dialog, const DataMapEntry& entry, const std::string& message)
{
    ReportField(dialog, entry.id, message);
    return 0;
}

// The format must hold one conversion for an int; the text is cut at 159 characters.
std::string WithNumber(const char* format, int number)
{
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

QuantityCode QuantityOf(int var)
{
    return static_cast<QuantityCode>(GetVarQuantity(var));
}

} // namespace

// Gives the same result as DlgGetCheck; both return 0 when the dialog has no control with the id.
int DlgIsChecked(kvDialog* dialog, int id)
{
    return AppGetCheck(AppGetControl(dialog, id));
}

int DlgGetCheck(kvDialog* dialog, int id)
{
    return AppGetCheck(AppGetControl(dialog, id));
}

void DlgEnable(kvDialog* dialog, int id, int enable)
{
    AppEnableWidget(AppGetControl(dialog, id), enable);
}

void DlgSetFocus(kvDialog* dialog, int id)
{
    AppSetFocus(AppGetControl(dialog, id));
}

int DlgGetComboIndex(kvDialog* dialog, int id)
{
    return AppCombo_GetIndex(AppGetControl(dialog, id));
}

// An empty field and a missing control both give nullopt, because AppEdit_GetText returns an empty
// string for null.
std::optional<std::string> DlgGetEditText(kvDialog* dialog, int id)
{
    std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> DlgGetListSelectionText(kvDialog* dialog, int id)
{
    kvWidget* list = AppGetControl(dialog, id);
    int row = AppListBox_GetSelectedRow(list);
    if (row < 0)
        return std::nullopt;
    return AppListBox_GetText(list, row);
}

std::vector<std::string> DlgGetListStrings(const kvWidget* list)
{
    std::vector<std::string> rows;
    for (int row = 0; row < AppListBox_Count(list); ++row)
        rows.push_back(AppListBox_GetText(list, row));
    return rows;
}

void DlgSetEditInt(kvDialog* dialog, int id, int value)
{
    AppEdit_SetText(std::to_string(value).c_str(), AppGetControl(dialog, id));
}

void DlgSetLabelText(kvDialog* dialog, int id, const char* text)
{
    AppLabel_SetText(AppGetControl(dialog, id), text);
}

void DlgSetButtonText(kvDialog* dialog, int id, const char* text)
{
    AppButton_SetText(AppGetControl(dialog, id), text ? text : "");
}

void DlgSetEditDouble(kvDialog* dialog, int id, QuantityCode quantity, double value)
{
    std::string text;
    if (!IsUndefined(value)) {
        double shown = ConvertToUnit(quantity, value);
        // Rounds to 14 decimals, which removes the residue of a unit conversion: 3e-15 times 1e14
        // plus 0.5 is 0.8, whose floor is 0, so the field shows 0 where "%.14g" alone would print
        // 3e-15.
        shown = std::floor(shown * 1e14 + 0.5) / 1e14;
        text = Printed("%.14g", shown);
    }
    AppEdit_SetText(text.c_str(), AppGetControl(dialog, id));
}

void DlgSetLabelDouble(kvDialog* dialog, int id, QuantityCode quantity, double value)
{
    std::string text = IsUndefined(value) ? std::string() : Printed("%.15g", ConvertToUnit(quantity, value));
    DlgSetLabelText(dialog, id, text.c_str());
}

void DlgSetLabelQuantity(kvDialog* dialog, int id, QuantityCode quantity, double value)
{
    std::string text;
    // The special values are compared before the conversion, since ConvertToUnit could turn them
    // into ordinary numbers. An undefined value gives an empty label.
    if (IsUndefined(value))
        text.clear();
    else if (value == RF_CRIT)
        text = GetTxiText(TXI_RCLA_RFCRITICAL);
    else if (value == DBL_INF)
        text = GetTxiText(TXI_RCLA_INFINITE);
    else
        text = Printed(GetUnitFormat(quantity), ConvertToUnit(quantity, value));
    DlgSetLabelText(dialog, id, text.c_str());
}

// Reads a field in the shown unit and returns the value converted from it. -DBL_MAX means a
// refused text or, when reporting, a value outside the limits; DBL_MAX is passed on without a
// message, so callers have to test for both.
double DlgGetEditDouble(kvDialog* dialog, int id, QuantityCode quantity, FieldReport report)
{
    std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    double number = TextToDouble(text.c_str());
    if (number == -DBL_MAX) {
        if (report == FieldReport::Report)
            ReportField(dialog, id, FormatTxiText(TXI_FMT_BADNUMBER, text.c_str()));
        return -DBL_MAX;
    }
    if (number == DBL_MAX)
        return DBL_MAX;
    double value = ConvertFromUnit(quantity, number);
    // The limits are checked only when reporting; a silent read returns an out-of-range value as
    // it is. The check uses the converted value, so the limits are converted back to the shown
    // unit for the message.
    if (report == FieldReport::Report && CheckQuantityLimits(quantity, value) != 0) {
        double minimum = DBL_MAX, maximum = DBL_MAX;
        GetQuantityLimits(quantity, &minimum, &maximum);
        const char* unit = GetUnitLabel(quantity);
        ReportField(dialog, id,
                    FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(quantity, minimum),
                                  ConvertToUnit(quantity, maximum), unit ? unit : ""));
        return -DBL_MAX;
    }
    return value;
}

void DlgReportField(kvDialog* dialog, int id, const char* message)
{
    ReportField(dialog, id, message ? message : "");
}

// INT_MAX stands for an empty field and INT_MIN for a text that does not begin with a number.
// sscanf stops at the first character that does not fit, so "12 mm" gives 12.
int DlgGetEditInt(kvDialog* dialog, int id, FieldReport report)
{
    std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    if (text.empty())
        return INT_MAX;
    int number = 0;
    if (std::sscanf(text.c_str(), "%d", &number) != 1) {
        if (report == FieldReport::Report)
            ReportField(dialog, id, FormatTxiText(TXI_FMT_BADNUMBER, text.c_str()));
        return INT_MIN;
    }
    return number;
}

// Fills list box 106 and returns 1 when the items all have names. It stops at the first item
// without one and returns 0; the names inserted before it stay in the list.
int DlgFillItemNames(kvDialog* dialog, const std::vector<Item*>& items)
{
    kvWidget* list = AppGetControl(dialog, 106);
    if (!list)
        return 0;
    AppListBox_Clear(list);
    for (Item* item : items) {
        const char* name = GetItemStringVar(VRP_Name, item);
        if (!name || name == NullText)
            return 0;
        AppListBox_Insert(name, list, -1);
    }
    return 1;
}

// Walks the rows up to the label id -1. A text id of -1 gives an empty caption, and an edit id of
// -1 means that no field is filled along with the label.
void DlgSetUnitLabels(kvDialog* dialog, const UnitLabelEntry* list)
{
    for (const UnitLabelEntry* row = list; row->labelId != -1; ++row) {
        QuantityCode quantity = QuantityOf(row->var);
        const char* unit = GetUnitLabel(quantity);
        std::string caption;
        if (row->txi != -1) {
            char text[256];
            std::snprintf(text, sizeof text, "%s", FormatTxiText(row->txi, unit ? unit : "").c_str());
            caption = text;
        }
        DlgSetLabelText(dialog, row->labelId, caption.c_str());
        if (row->editId != -1)
            DlgSetEditDouble(dialog, row->editId, quantity, GetDoubleVar(row->var));
    }
}

// Copies store variables into the controls, entry by entry up to kind -1; the variable's storage
// kind has to suit the control. An unsuitable edit field, check box or control kind ends the work
// with 0, while an unsuitable combo box gives a message and the loop goes on.
int AppInitDataMap(kvDialog* dialog, const DataMapEntry* map)
{
    for (const DataMapEntry* entry = map; entry->kind != -1; ++entry) {
        int storage = GetVarStorageKind(entry->var);
        switch (entry->kind) {
        case CT_EDIT:
            if (storage == SK_DOUBLE)
                DlgSetEditDouble(dialog, entry->id, QuantityOf(entry->var), GetDoubleVar(entry->var));
            else if (storage == SK_INT)
                DlgSetEditInt(dialog, entry->id, GetIntVar(entry->var));
            else
                return MapFails(dialog, *entry, WithNumber("AppInitDataMap: unknown edit variable type %d", storage));
            break;
        case CT_COMBOBOX: {
            kvWidget* combo = AppGetControl(dialog, entry->id);
            // Clearing first keeps the texts from appearing twice when the map is loaded again.
            AppCombo_Clear(combo);
            if (storage == SK_INT && GetVarQuantity(entry->var) == QC_TEXT_CODE) {
                // The stored integer is used as the row index, so the texts must be inserted in
                // the order of GetTextN, from 0 up.
                for (int n = 0; n < GetTextCount(entry->var); ++n)
                    AppCombo_Insert(GetTextN(entry->var, n), combo, -1);
                AppCombo_SetIndex(combo, GetIntVar(entry->var));
            } else if (storage == SK_INT) {
                AppMessage(dialog, "AppInitDataMap: unknown combo int type %d", GetVarQuantity(entry->var));
            } else {
                AppMessage(dialog, "AppInitDataMap: unknown combo variable type %d", storage);
            }
            break;
        }
        case CT_CHECKBOX:
            if (storage != SK_INT)
                return MapFails(dialog, *entry, WithNumber("AppInitDataMap: unknown check variable type %d", storage));
            AppSetCheck(dialog, entry->id, GetIntVar(entry->var) != 0);
            break;
        default:
            return MapFails(dialog, *entry, WithNumber("AppInitDataMap: unknown control type %d", entry->kind));
        }
    }
    return 1;
}

namespace {

// Reads and stores one edit field; 0 after its message.
int StoreEditField(kvDialog* dialog, const DataMapEntry& entry)
{
    int storage = GetVarStorageKind(entry.var);
    const DataMapLimit* limits = entry.limits;
    if (storage == SK_DOUBLE) {
        QuantityCode quantity = QuantityOf(entry.var);
        // A double without limits goes through the checking reader. An undefined result is not
        // stored, so the variable keeps its old value.
        if (!limits) {
            double value = DlgGetEditDouble(dialog, entry.id, quantity, FieldReport::Report);
            if (IsUndefined(value)) {
                DlgSetFocus(dialog, entry.id);
                return 0;
            }
            SetDoubleVar(entry.var, value);
            return 1;
        }
        // Limit kind 2 takes the field without a message or a range check, and even an undefined
        // value is stored. The markers skip the conversion, which could change them so that
        // IsUndefined no longer recognised them.
        if (limits->kind != 2)
            return MapFails(dialog, entry, WithNumber("AppDataMapOK: unknown edit limit type %d", limits->kind));
        double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, entry.id)).c_str());
        SetDoubleVar(entry.var, IsUndefined(value) ? value : ConvertFromUnit(quantity, value));
        return 1;
    }
    if (storage != SK_INT)
        return MapFails(dialog, entry, WithNumber("AppDataMapOK: unknown edit variable type %d", storage));
    int number = DlgGetEditInt(dialog, entry.id, FieldReport::Report);
    if (limits && limits->kind != 1)
        return MapFails(dialog, entry, WithNumber("AppDataMapOK: unknown edit limit type %d", limits->kind));
    // The two markers are handled before the range, or an empty field would be reported as too
    // large. Both bounds belong to the range: with 1 and 10, the values 1 and 10 are stored while
    // 0 and 11 are refused.
    if (limits) {
        if (number == INT_MIN)
            return 0; // reported by the reader
        if (number == INT_MAX)
            return FieldFails(dialog, entry, "Value must be given");
        if (number < limits->minimum)
            return FieldFails(dialog, entry, WithNumber("Value must at least %d", limits->minimum));
        if (number > limits->maximum)
            return FieldFails(dialog, entry, WithNumber("Value must less than %d", limits->maximum));
    }
    SetIntVar(entry.var, number);
    return 1;
}

} // namespace

// Moves the control values back into the store in map order. It stops at the first entry that
// fails and returns 0; the entries before it are already stored by then, and the later ones keep
// their old values.
int AppDataMapOK(kvDialog* dialog, const DataMapEntry* map)
{
    for (const DataMapEntry* entry = map; entry->kind != -1; ++entry) {
        int storage = GetVarStorageKind(entry->var);
        switch (entry->kind) {
        case CT_EDIT:
            if (!StoreEditField(dialog, *entry))
                return 0;
            break;
        case CT_COMBOBOX:
            if (storage == SK_INT && GetVarQuantity(entry->var) == QC_TEXT_CODE)
                SetIntVar(entry->var, DlgGetComboIndex(dialog, entry->id));
            else if (storage == SK_INT)
                return MapFails(dialog, *entry, "AppDataMapOK: unknown combo int type");
            else
                return MapFails(dialog, *entry, WithNumber("AppDataMapOK: unknown combo variable type %d", storage));
            break;
        case CT_CHECKBOX:
            if (storage != SK_INT)
                return MapFails(dialog, *entry, WithNumber("AppDataMapOK: unknown check variable type %d", storage));
            SetIntVar(entry->var, DlgIsChecked(dialog, entry->id));
            break;
        default:
            return MapFails(dialog, *entry, WithNumber("AppDataMapOK: unknown control type %d", entry->kind));
        }
    }
    return 1;
}

// ---- AskText ----

namespace {

// The question of the one open ASKDIALOG.
struct AskState {
    std::string title;
    std::string prompt;
    std::string defaultText;
    std::optional<std::string> result;
};
// AskText fills this before the dialog runs; AskDlgProc reads it and writes the result. As there
// is one such object, a second question must not be started while one is open.
AskState ask;

constexpr int ASK_LABEL = 381;
constexpr int ASK_EDIT = 218;

} // namespace

int AskDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        AppSetWindowTitle(dialog, ask.title.c_str());
        DlgSetLabelText(dialog, ASK_LABEL, ask.prompt.c_str());
        AppEdit_SetText(ask.defaultText.c_str(), AppGetControl(dialog, ASK_EDIT));
        DlgSetFocus(dialog, ASK_EDIT);
        break;
    case DLG_OK:
        if (value == EV_CLICKED) {
            // The result is taken only here, so after a cancel it is still the nullopt that
            // AskText put in. An empty field gives nullopt as well.
            ask.result = DlgGetEditText(dialog, ASK_EDIT);
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        // The topic is chosen by comparing the title, so a caller that changes its title text
        // loses its help. With other titles the help button does nothing.
        if (ask.title == GetTxiText(TXI_FMT_CREATEDIR))
            ShowHelpTopic(dialog, HELPID_CREATE_DIR);
        else if (ask.title == "FE Export file name")
            ShowHelpTopic(dialog, HELPID_FEXPORTFILENAME);
        break;
    default:
        break;
    }
    return 0;
}

// Returns nullopt both after a cancel and after OK on an empty field, so callers cannot tell the
// two apart. Null texts are taken as empty, and assigning the whole struct also drops the result
// of an earlier question.
std::optional<std::string> AskText(AnyWidget parent, const char* title, const char* prompt, const char* defaultText)
{
    ask = {title ? title : "", prompt ? prompt : "", defaultText ? defaultText : "", std::nullopt};
    int code = AppRunDialog(parent, "ASKDIALOG", AskDlgProc, 0);
    if (code != DLG_OK)
        return std::nullopt;
    return ask.result;
}
