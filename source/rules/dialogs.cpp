// Dialogs built by rules: a rule creates an empty modal dialog, every event of
// the dialog becomes a fact for one run of the engine, and the rules add the
// controls, read and write them and close the dialog. Rules address a dialog by
// its slot in the App layer's widget registry; a number that names no open
// rule dialog is refused with a warning.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The rule dialogs that are open, innermost last: each is added when its
// procedure first sees it and removed when AppRunRuleDialog has returned.
std::vector<kvDialog*> OpenRuleDialogs;

bool IsOpenRuleDialog(const kvDialog* dialog)
{
    return dialog != nullptr && std::find(OpenRuleDialogs.begin(), OpenRuleDialogs.end(), dialog) !=
                                    OpenRuleDialogs.end();
}

// The open rule dialog whose registry slot argument 1 gives; null after a
// warning naming the function for anything else.
kvDialog* DialogArgument(void* environment, const char* function)
{
    const int slot = IntArgument(environment, 1);
    kvDialog* dialog = AppAsDialog(AppGetRegistryWidget(slot));
    if (IsOpenRuleDialog(dialog))
        return dialog;
    WarnRuleFunction(environment, std::string(function) + ": " + std::to_string(slot) + " is not an open rule dialog");
    return nullptr;
}

// A dialog of argument 1 and its control `id` of argument 2.
struct DialogControl {
    kvDialog* dialog;
    kvWidget* control;
    int id;
};

// The control `id` (argument 2) of the dialog of argument 1; a null control,
// after a warning, when the dialog or the control does not exist.
DialogControl ControlArgument(void* environment, const char* function)
{
    DialogControl found{DialogArgument(environment, function), nullptr, IntArgument(environment, 2)};
    if (found.dialog == nullptr)
        return found;
    found.control = AppGetControl(found.dialog, found.id);
    if (found.control == nullptr)
        WarnRuleFunction(environment, std::string(function) + ": the dialog has no control " + std::to_string(found.id));
    return found;
}

// The geometry arguments from `first` on: x, y, width, height.
struct Geometry {
    int x, y, width, height;
};

Geometry GeometryArguments(void* environment, int first)
{
    return {IntArgument(environment, first), IntArgument(environment, first + 1), IntArgument(environment, first + 2),
            IntArgument(environment, first + 3)};
}

// The edit field's text; empty for another control.
std::string EditText(kvWidget* control)
{
    return control != nullptr && AppControlKind(control) == CT_EDIT ? AppEdit_GetText(control) : std::string();
}

} // namespace

int ClipsDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    assert(AppOnGuiThread());
    void* environment = GetClipsEnvironment();
    if (environment == nullptr)
        return 0;
    if (!IsOpenRuleDialog(dialog))
        OpenRuleDialogs.push_back(dialog);
    const std::string word = code == MSG_INIT ? std::string("INITDLG") : std::to_string(code);
    const std::string fact = "(" + AppGetWidgetName(dialog) + " " + std::to_string(AppGetRegistrySlot(dialog)) + " " +
                             word + " " + std::to_string(static_cast<long long>(value)) + ")";
    void* asserted = EnvAssertString(environment, fact.c_str());
    EnvRun(environment, -1);
    if (asserted != nullptr)
        EnvRetract(environment, asserted);
    FlushClipsOutput();
    return 0;
}

int OpenPlyExtensionDialog()
{
    LoadClipsFile("ply-ext-dialog.clp");
    void* environment = GetClipsEnvironment();
    if (environment == nullptr)
        return 1;
    DATA_OBJECT result;
    const int failed = EnvFunctionCall(environment, "OpenPlyExtDialog", nullptr, &result);
    FlushClipsOutput();
    return failed;
}

void ClipsCreateDialog(void* environment)
{
    const std::string name = LexemeArgument(environment, 1);
    RuleDialogProc = ClipsDlgProc;
    const size_t openBefore = OpenRuleDialogs.size();
    AppRunRuleDialog(name.c_str());
    OpenRuleDialogs.resize(openBefore);
}

void ClipsCloseDialog(void* environment)
{
    kvDialog* dialog = AppAsDialog(FindNamedWidget(LexemeArgument(environment, 1).c_str()));
    if (IsOpenRuleDialog(dialog))
        AppSetEndCode(dialog, MSG_CLOSE);
}

void ClipsAddPushButton(void* environment)
{
    if (kvDialog* dialog = DialogArgument(environment, "add-pushbutton")) {
        const Geometry at = GeometryArguments(environment, 4);
        AppAddPushButton(dialog, IntArgument(environment, 2), LexemeArgument(environment, 3).c_str(), at.x, at.y,
                         at.width, at.height);
    }
}

void ClipsAddLabel(void* environment)
{
    if (kvDialog* dialog = DialogArgument(environment, "add-label")) {
        const Geometry at = GeometryArguments(environment, 4);
        AppAddLabel(dialog, -1, LexemeArgument(environment, 3).c_str(), at.x, at.y, at.width, at.height);
    }
}

void ClipsAddEditField(void* environment)
{
    if (kvDialog* dialog = DialogArgument(environment, "add-edit-field")) {
        const Geometry at = GeometryArguments(environment, 3);
        AppAddEditField(dialog, IntArgument(environment, 2), at.x, at.y, at.width, at.height, 0);
    }
}

void ClipsAddCombo(void* environment)
{
    if (kvDialog* dialog = DialogArgument(environment, "add-combo")) {
        const Geometry at = GeometryArguments(environment, 3);
        AppAddComboBox(dialog, IntArgument(environment, 2), at.x, at.y, at.width, at.height);
    }
}

void* ClipsGetEditText(void* environment)
{
    const std::string text = EditText(ControlArgument(environment, "get-edit-text").control);
    return ReturnText(environment, text.empty() ? nullptr : text.c_str());
}

// The integer at the start of the text as "%d" reads it (leading white space
// skipped); INT_MIN when none starts it, also for an empty field.
int ClipsGetEditInt(void* environment)
{
    const std::string text = EditText(ControlArgument(environment, "get-edit-int").control);
    const char* start = text.c_str();
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end == start)
        return INT_MIN;
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

double ClipsGetEditDouble(void* environment)
{
    const DialogControl edit = ControlArgument(environment, "get-edit-double");
    if (edit.control == nullptr)
        return DBL_MAX;
    return DlgGetEditDouble(edit.dialog, edit.id, static_cast<QuantityCode>(IntArgument(environment, 3)),
                            FieldReport::Silent);
}

void ClipsSetEditDouble(void* environment)
{
    const DialogControl edit = ControlArgument(environment, "set-edit-double");
    if (edit.control != nullptr)
        DlgSetEditDouble(edit.dialog, edit.id, static_cast<QuantityCode>(IntArgument(environment, 4)),
                         DoubleArgument(environment, 3, DBL_MAX));
}

void ClipsSetEditText(void* environment)
{
    const DialogControl edit = ControlArgument(environment, "set-edit-text");
    if (edit.control != nullptr && AppControlKind(edit.control) == CT_EDIT)
        AppEdit_SetText(LexemeArgument(environment, 3).c_str(), edit.control);
}

double ClipsComboAddString(void* environment)
{
    kvWidget* combo = ControlArgument(environment, "combo-add-string").control;
    if (combo != nullptr && AppControlKind(combo) == CT_COMBOBOX)
        AppCombo_Insert(LexemeArgument(environment, 3).c_str(), combo, -1);
    return 0.0;
}

int ClipsComboGetSelection(void* environment)
{
    kvWidget* combo = ControlArgument(environment, "combo-get-selection").control;
    return combo != nullptr && AppControlKind(combo) == CT_COMBOBOX ? AppCombo_GetIndex(combo) : -1;
}

// The text reaches the person as every message does: a message box in a
// windowed run, a line of the batch log in a batch run (the run mode stays).
void ClipsAppInfo(void* environment)
{
    AppMessage(nullptr, "%s", LexemeArgument(environment, 1).c_str());
}
