// The extension-variable dialogs: USEREXTVARDLG edits the extension variables
// of any object of the case on copies committed together on OK, OBJEXTVARDLG
// those of the one object an editor hands it, in place with a backup for
// Cancel. Both list the variables with their value, unit, data type and
// whether case files keep them, and take a typed value with Apply.
#include "editors/editors_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int ObjectTree = 1337;
constexpr int VariableTree = 1338;
constexpr int ValueField = 572;
constexpr int ApplyButton = 1327;
constexpr int ShowAllBox = 252;
constexpr int HELPID_USEREXTVARVAL = 206;

const char* const NoObjectsRow = "No applicable objects in case";

// The n-th extension variable of the type, in definition order; 0 past the end.
std::vector<int> ExtVarsOfType(int type)
{
    std::vector<int> vars;
    for (int n = 0;; ++n) {
        const int var = GetNthExtVarOfType(type, n);
        if (var == 0)
            return vars;
        vars.push_back(var);
    }
}

std::string Keyword(int var)
{
    const VarDef* def = GetVarDef(var);
    return def != nullptr && def->keyword != nullptr ? def->keyword : "";
}

bool Saved(int var)
{
    const VarDef* def = GetVarDef(var);
    return def != nullptr && def->keywordFlag != 0;
}

// The value of the variable as the list and the value field show it: a double
// in its display unit and number format ("-" undefined), an int as "%d", a
// text as stored (empty without one); nothing for another kind.
std::optional<std::string> ValueText(Handle item, int var)
{
    char text[64];
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE: {
        const double value = GetItemDoubleVar(var, item);
        if (value == DBL_MAX)
            return std::string("-");
        const char* format = GetUnitFormat(GetVarQuantity(var));
        snprintf(text, sizeof text, format != nullptr && *format != '\0' ? format : "%g",
                 ConvertToUnit(GetVarQuantity(var), value));
        return std::string(text);
    }
    case SK_INT:
        snprintf(text, sizeof text, "%d", GetItemIntVar(item, var));
        return std::string(text);
    case SK_STRING: {
        const char* value = GetItemStringVar(var, item);
        return std::string(value != nullptr && value != NullText ? value : "");
    }
    default:
        return std::nullopt;
    }
}

// "keyword\tvalue\tunit\tdata type\tsaved"; the keyword alone for another kind.
std::string RowText(Handle item, int var)
{
    const std::optional<std::string> value = ValueText(item, var);
    if (!value)
        return Keyword(var);
    const int kind = GetVarStorageKind(var);
    const char* unit = kind == SK_DOUBLE ? GetUnitLabel(GetVarQuantity(var)) : "";
    const char* dataType = kind == SK_DOUBLE ? "double" : kind == SK_INT ? "int" : "string";
    return Keyword(var) + "\t" + *value + "\t" + unit + "\t" + dataType + "\t" + (Saved(var) ? "yes" : "no");
}

void SetVariableColumns(kvDialog* dialog)
{
    AppTree_SetColumns(AppGetControl(dialog, VariableTree), {"Name", "Value", "Unit", "Data Type", "Saved"});
}

// Shows the variable's value of the item in the value field; another kind
// leaves the field as it is.
void ShowValue(kvDialog* dialog, Handle item, int var)
{
    if (const std::optional<std::string> value = ValueText(item, var))
        AppEdit_SetText(value->c_str(), AppGetControl(dialog, ValueField));
}

// Reads the value field into the variable of the item. A double takes a
// number in the display unit, and an empty field or "-" clears it; an int
// takes the integer the text begins with (an empty field gives 2147483647);
// a text is stored as typed, an empty field clears it. A text that is no
// number is refused with a message naming the variable and quoting the text,
// the focus on the field, and nothing is stored. Returns 1 when stored.
int ReadValue(kvDialog* dialog, Handle item, int var)
{
    const std::string text = DlgGetEditText(dialog, ValueField).value_or("");
    const size_t first = text.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    auto refuse = [&] {
        char message[512];
        snprintf(message, sizeof message, "The value \"%.200s\" of %.200s is not a number.", text.c_str(),
                 Keyword(var).c_str());
        DlgReportField(dialog, ValueField, message);
        return 0;
    };
    switch (GetVarStorageKind(var)) {
    case SK_DOUBLE: {
        double value = DBL_MAX;
        if (!trimmed.empty() && trimmed != "-") {
            value = DlgGetEditDouble(dialog, ValueField, static_cast<QuantityCode>(GetVarQuantity(var)),
                                     FieldReport::Silent);
            if (value == -DBL_MAX)
                return refuse();
        }
        SetItemDoubleVar(value, var, item);
        return 1;
    }
    case SK_INT: {
        const int value = DlgGetEditInt(dialog, ValueField, FieldReport::Silent);
        if (value == INT_MIN)
            return refuse();
        SetItemIntVar(var, value, item);
        return 1;
    }
    case SK_STRING:
        if (text.empty())
            free(SetItemStringVar(var, item, nullptr));
        else
            SetItemStringVar(var, item, text.c_str());
        return 1;
    default:
        return 0;
    }
}

// Lists the variables of the item, keeping the selected row.
void FillVariables(kvDialog* dialog, Handle item, const std::vector<int>& vars)
{
    kvWidget* tree = AppGetControl(dialog, VariableTree);
    const int selected = AppTree_GetSelectedTopItem(tree);
    AppTree_Clear(tree);
    for (int var : vars)
        AppTree_AddRow(RowText(item, var).c_str(), tree);
    if (selected >= 0)
        AppTree_SelectTopItem(selected, tree);
}

// ---- USEREXTVARDLG ----

// The listed objects and, row by row, the copy that Apply made (null before).
struct UserExtVarState {
    std::vector<Handle> objects;
    std::vector<Handle> copies;
};
UserExtVarState UserState;

constexpr int OfferedTypes[] = {
    IT_GENERAL, IT_MATRIX,  IT_FIBER,   IT_PLY,    IT_LAMINATE, IT_LOADING,  IT_PLATE,   IT_PLATELOAD,
    IT_CROSSEC, IT_BEAM,    IT_BEAMLOAD, IT_FEIMPORT, IT_JOINT, IT_JOINTLOAD, IT_MJOINT, IT_CYLSHELL,
    IT_LOADCYL, IT_BCOND,   IT_CPLATE,  IT_OC_UNIT, IT_OC_PANEL, IT_OC_BCOND, IT_OC_LOAD,
};

bool Offered(int type)
{
    if (!IsExtVarOwnerType(type))
        return false;
    for (int offered : OfferedTypes)
        if (offered == type)
            return type == IT_GENERAL || GetItemIdentVar(type, IDENT_NAME) != 0;
    return false;
}

// The items of the type under the current item of its parent type.
std::vector<Handle> ItemsOfType(int type)
{
    std::vector<Handle> items;
    const int parentType = ItemTypes[type].parentType;
    Handle parent = parentType == IT_CASE ? CurrentCase : GetCurrentItem(parentType);
    for (Handle child = parent != nullptr ? FirstChild(parent) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            items.push_back(child);
    return items;
}

void FillObjects(kvDialog* dialog)
{
    UserState = {};
    kvWidget* tree = AppGetControl(dialog, ObjectTree);
    AppTree_SetColumns(tree, {"Type", "Name"});
    SetVariableColumns(dialog);
    AppTree_Clear(tree);
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        if (!Offered(type))
            continue;
        for (Handle item : ItemsOfType(type)) {
            std::string row = "General\t";
            if (type != IT_GENERAL) {
                const char* name = GetItemStringVar(GetItemIdentVar(type, IDENT_NAME), item);
                row = std::string(GetItemTypeCaption(type, 0)) + "\t" +
                      (name != nullptr && name != NullText ? name : "");
            }
            AppTree_AddRow(row.c_str(), tree);
            UserState.objects.push_back(item);
            UserState.copies.push_back(nullptr);
        }
    }
    if (UserState.objects.empty())
        AppTree_AddRow(NoObjectsRow, tree);
}

// The selected object row, or -1 (also for the row without object).
int SelectedObject(kvDialog* dialog)
{
    const int row = AppTree_GetSelectedTopItem(AppGetControl(dialog, ObjectTree));
    return row >= 0 && row < static_cast<int>(UserState.objects.size()) ? row : -1;
}

// The edited item of an object row: its copy when Apply made one.
Handle EditedObject(int row)
{
    return UserState.copies[row] != nullptr ? UserState.copies[row] : UserState.objects[row];
}

void FillUserVariables(kvDialog* dialog)
{
    const int row = SelectedObject(dialog);
    if (row < 0) {
        AppTree_Clear(AppGetControl(dialog, VariableTree));
        return;
    }
    Handle item = EditedObject(row);
    FillVariables(dialog, item, ExtVarsOfType(item->type));
}

// The variable of the selected variable row of the object row; 0 without one.
int SelectedUserVariable(kvDialog* dialog, int row)
{
    const int selected = AppTree_GetSelectedTopItem(AppGetControl(dialog, VariableTree));
    const std::vector<int> vars = ExtVarsOfType(UserState.objects[row]->type);
    return selected >= 0 && selected < static_cast<int>(vars.size()) ? vars[selected] : 0;
}

void ApplyUserValue(kvDialog* dialog)
{
    const int row = SelectedObject(dialog);
    const int var = row >= 0 ? SelectedUserVariable(dialog, row) : 0;
    if (var == 0)
        return;
    Handle copy = UserState.copies[row] != nullptr ? UserState.copies[row] : CopyItem(UserState.objects[row]);
    if (copy == nullptr)
        return;
    const bool fresh = UserState.copies[row] == nullptr;
    if (ReadValue(dialog, copy, var) == 0) {
        if (fresh)
            FreeItem(copy);
        return;
    }
    UserState.copies[row] = copy;
    FillUserVariables(dialog);
}

// Commits the copy of object row over the object; a refused commit drops it.
void CommitCopy(kvDialog* dialog, size_t row)
{
    Handle object = UserState.objects[row];
    Handle copy = UserState.copies[row];
    UserState.copies[row] = nullptr;
    if (copy->type == IT_GENERAL) {
        ReplaceItem(copy, object);
        SetCurrentItem(copy);
        return;
    }
    SetCurrentItem(copy);
    if (CommitEditedObject(dialog, object, copy) == 0) {
        SetCurrentItem(object);
        FreeItem(copy);
    }
}

void DropCopies()
{
    for (Handle& copy : UserState.copies)
        if (copy != nullptr) {
            FreeItem(copy);
            copy = nullptr;
        }
}

// ---- OBJEXTVARDLG ----

struct ObjExtVarState {
    Handle object = nullptr;
    Handle backup = nullptr;
    std::vector<int> rows; // the variable of each list row
};
ObjExtVarState ObjState;

void FillObjectVariables(kvDialog* dialog)
{
    const bool showAll = DlgIsChecked(dialog, ShowAllBox) != 0;
    ObjState.rows.clear();
    for (int var : ExtVarsOfType(ObjState.object->type))
        if (showAll || Saved(var))
            ObjState.rows.push_back(var);
    FillVariables(dialog, ObjState.object, ObjState.rows);
}

int SelectedObjectVariable(kvDialog* dialog)
{
    const int row = AppTree_GetSelectedTopItem(AppGetControl(dialog, VariableTree));
    return row >= 0 && row < static_cast<int>(ObjState.rows.size()) ? ObjState.rows[row] : 0;
}

} // namespace

int UserExtVarDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        FillObjects(dialog);
        break;
    case ObjectTree:
        if (value == EV_SELECTION)
            FillUserVariables(dialog);
        break;
    case VariableTree:
        if (value == EV_SELECTION)
            if (const int row = SelectedObject(dialog); row >= 0)
                if (const int var = SelectedUserVariable(dialog, row))
                    ShowValue(dialog, EditedObject(row), var);
        break;
    case ApplyButton:
        if (value == EV_CLICKED)
            ApplyUserValue(dialog);
        break;
    case DLG_OK:
        for (size_t row = 0; row < UserState.copies.size(); ++row)
            if (UserState.copies[row] != nullptr && UserState.copies[row]->type == IT_LAMINATE)
                CommitCopy(dialog, row);
        for (size_t row = 0; row < UserState.copies.size(); ++row)
            if (UserState.copies[row] != nullptr)
                CommitCopy(dialog, row);
        AppPostRefresh();
        AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_CANCEL:
    case MSG_CLOSE:
        DropCopies();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_USEREXTVARVAL);
        break;
    default:
        break;
    }
    return 0;
}

int ObjExtVarDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        ObjState = {};
        ObjState.object = reinterpret_cast<Handle>(value);
        ObjState.backup = ObjState.object != nullptr ? CopyItem(ObjState.object) : nullptr;
        if (ObjState.backup == nullptr) {
            AppSetEndCode(dialog, DLG_CANCEL);
            break;
        }
        SetVariableColumns(dialog);
        FillObjectVariables(dialog);
        break;
    case ShowAllBox:
        if (value == EV_CLICKED)
            FillObjectVariables(dialog);
        break;
    case VariableTree:
        if (value == EV_SELECTION)
            if (const int var = SelectedObjectVariable(dialog))
                ShowValue(dialog, ObjState.object, var);
        break;
    case ApplyButton:
        if (value == EV_CLICKED)
            if (const int var = SelectedObjectVariable(dialog))
                if (ReadValue(dialog, ObjState.object, var) != 0)
                    FillObjectVariables(dialog);
        break;
    case DLG_OK:
        FreeItem(ObjState.backup);
        ObjState = {};
        AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_CANCEL:
    case MSG_CLOSE:
        if (ObjState.backup != nullptr) {
            ReplaceItem(ObjState.backup, ObjState.object);
            SetCurrentItem(ObjState.backup);
        }
        ObjState = {};
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_USEREXTVARVAL);
        break;
    default:
        break;
    }
    return 0;
}
