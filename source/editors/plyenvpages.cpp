// The ply environments page and the strength sets page (one template,
// PLYENVIRONMENTDLG) and the fracture toughness page of the ply editor.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both PlyEnvironmentDlgProc and StrengthSetDlgProc switch on these ids, since they share the
// template. A changed id affects both pages, and the strength page blanks or disables the controls
// it has no use for.
enum EnvironmentControl : int {
    EnvironmentList = 106, CreateButton = 245, DeleteButton = 246, NameField = 130, TemperatureField = 1240,
    MoistureField = 1241, TemperatureLabel = 1242, MoistureLabel = 1243, TemperatureUnit = 1244, MoistureUnit = 1245,
    ListGroup = 1501, FieldGroup = 1502,
};

// Turns null and NullText alike into an empty string, so that callers can compare and join names
// without checking first.
std::string TextOf(const char* text)
{
    return text != nullptr && text != NullText ? text : "";
}

Handle CurrentPly()
{
    return GetCurrentItem(IT_PLY);
}

int SelectedRow(kvDialog* dialog)
{
    return AppTree_GetSelectedTopItem(AppGetControl(dialog, EnvironmentList));
}

// ---- ply environments ----

struct EnvironmentsPage {
    // Opened at MSG_INIT and ended by Accept on OK or by Drop on close and cancel.
    NestedCopy copy;
    // Plain handles that own nothing. The list must be refilled after an item is deleted and
    // cleared before the copy is accepted or dropped.
    std::vector<Handle> listed; // the data environments in list order
};
// One instance serves every opening of the page, which is why MSG_INIT clears the list first.
EnvironmentsPage Environments;

// Rebuilds the rows and the handle list together, so that row n always stands for listed[n];
// SelectedEnvironment depends on that.
void FillEnvironmentList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, EnvironmentList);
    // Read before the tree is cleared, to be restored at the end.
    const int selected = AppTree_GetSelectedTopItem(list);
    AppTree_Clear(list);
    Environments.listed.clear();
    for (Handle child = FirstChild(CurrentPly()); child != nullptr; child = child->next) {
        // Environments whose VRPV_type is 1 get neither a row nor a handle, so row numbers are not
        // child positions.
        if (child->type != IT_PLYENVIRON || GetItemIntVar(child, VRPV_type) == 1)
            continue;
        Environments.listed.push_back(child);
        const std::string row = TextOf(GetItemStringVar(VRPV_Name, child)) + "\t"
                                + DisplayText(QC_TEMPERATURE, GetItemDoubleVar(VRPV_temperature, child)) + "\t"
                                + DisplayText(QC_MOISTURE, GetItemDoubleVar(VRPV_moisture, child));
        AppTree_AddRow(row.c_str(), list);
    }
    // The selection comes back by row number, not by item: after a deletion the same row may show
    // another environment, and a row beyond the end is not selected.
    if (selected >= 0 && selected < AppTree_Count(list))
        AppTree_SelectTopItem(selected, list);
}

Handle SelectedEnvironment(kvDialog* dialog)
{
    // The row is checked against the handle list, so no selection gives null instead of an access
    // out of range.
    const int row = SelectedRow(dialog);
    return row >= 0 && row < static_cast<int>(Environments.listed.size()) ? Environments.listed[static_cast<size_t>(row)]
                                                                          : nullptr;
}

void ShowEnvironmentFields(kvDialog* dialog)
{
    DlgSetLabelText(dialog, TemperatureUnit, GetUnitLabel(QC_TEMPERATURE));
    DlgSetLabelText(dialog, MoistureUnit, GetUnitLabel(QC_MOISTURE));
    Handle environment = SelectedEnvironment(dialog);
    // Without a selected environment the fields are disabled, since there would be nothing to
    // store them in.
    for (int id : {NameField, TemperatureField, MoistureField})
        DlgEnable(dialog, id, environment != nullptr);
    AppEdit_SetText(environment ? TextOf(GetItemStringVar(VRPV_Name, environment)).c_str() : "",
                    AppGetControl(dialog, NameField));
    DlgSetEditDouble(dialog, TemperatureField, QC_TEMPERATURE,
                     environment ? GetItemDoubleVar(VRPV_temperature, environment) : DBL_MAX);
    DlgSetEditDouble(dialog, MoistureField, QC_MOISTURE,
                     environment ? GetItemDoubleVar(VRPV_moisture, environment) : DBL_MAX);
}

// Stores the fields into the selected environment; a value the field reader
// refuses (its message names the field) stays as it was and the answer is
// false.
bool StoreEnvironmentFields(kvDialog* dialog)
{
    Handle environment = SelectedEnvironment(dialog);
    // Nothing selected counts as accepted; otherwise OK could not get past an empty selection.
    if (environment == nullptr)
        return true;
    const std::optional<std::string> name = DlgGetEditText(dialog, NameField);
    // The name is stored before the numbers are read, so it is kept even if a number is then
    // refused. A missing text is stored as null.
    SetItemStringVar(VRPV_Name, environment, name ? name->c_str() : nullptr);
    bool accepted = true;
    const std::pair<int, int> fields[] = {{TemperatureField, VRPV_temperature}, {MoistureField, VRPV_moisture}};
    for (const auto& [id, var] : fields) {
        const double value =
            DlgGetEditDouble(dialog, id, id == TemperatureField ? QC_TEMPERATURE : QC_MOISTURE, FieldReport::Report);
        // The reader signals refusal with -DBL_MAX, not to be confused with DBL_MAX, which stands
        // for an undefined value and is stored. The loop stops here, so a refused temperature
        // leaves moisture unread and only one message appears.
        if (value == -DBL_MAX) {
            accepted = false;
            break;
        }
        SetItemDoubleVar(value, var, environment);
    }
    // Done after a refusal too, because the name or the temperature may already have changed.
    FillEnvironmentList(dialog);
    return accepted;
}

// The first failing check of OK, by its message; nullptr when all pass.
const char* EnvironmentsRefusal()
{
    // Counts all environments of the ply, including those the list leaves out; the checks below
    // cover just the listed ones.
    if (CountChildItemsOfType(CurrentPly(), IT_PLYENVIRON) == 0)
        return "At least one environment must be defined";
    for (Handle environment : Environments.listed) {
        if (TextOf(GetItemStringVar(VRPV_Name, environment)).empty())
            return "Environment comment must be given";
        // Refuses a half defined pair: 20 with DBL_MAX fails, while two numbers or two DBL_MAX
        // pass.
        if ((GetItemDoubleVar(VRPV_temperature, environment) == DBL_MAX)
            != (GetItemDoubleVar(VRPV_moisture, environment) == DBL_MAX))
            return "Temperature and moisture must be defined for all environments";
    }
    // Compares each pair of environments once. Two environments with both values undefined are
    // equal as well, so at most one may stay undefined. FindPlyEnvironment needs this, as it would
    // only ever reach the first of two equals.
    for (size_t a = 0; a < Environments.listed.size(); ++a)
        for (size_t b = a + 1; b < Environments.listed.size(); ++b)
            if (GetItemDoubleVar(VRPV_temperature, Environments.listed[a])
                    == GetItemDoubleVar(VRPV_temperature, Environments.listed[b])
                && GetItemDoubleVar(VRPV_moisture, Environments.listed[a])
                       == GetItemDoubleVar(VRPV_moisture, Environments.listed[b]))
                return "Each environment must have unique temperature / moisture pair";
    return nullptr;
}

void EnvironmentsOk(kvDialog* dialog)
{
    // The fields are stored first, so the checks below see the latest input. A refused value keeps
    // the page open.
    if (!StoreEnvironmentFields(dialog))
        return;
    if (const char* refusal = EnvironmentsRefusal()) {
        AppMessage(dialog, "%s", refusal);
        return;
    }
    Handle environment = SelectedEnvironment(dialog);
    // With no row selected the first listed environment becomes the current one.
    if (environment == nullptr && !Environments.listed.empty())
        environment = Environments.listed.front();
    if (environment != nullptr) {
        // The ply remembers its current environment by this pair of values, which
        // StrengthEnvironment later looks up. It is written before Accept, while the copy is still
        // open.
        SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, environment), VRP_Env_Temp, CurrentPly());
        SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, environment), VRP_Env_Moist, CurrentPly());
    }
    // The handles are let go before the copy they were taken from is closed.
    Environments.listed.clear();
    Environments.copy.Accept();
    AppSetEndCode(dialog, DLG_OK);
}

// ---- strength sets ----

Handle StrengthEnvironment()
{
    // Gives null when no environment has exactly the pair stored in the ply, so callers check the
    // result.
    Handle ply = CurrentPly();
    return FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply), GetItemDoubleVar(VRP_Env_Moist, ply));
}

// Usually yields the two sets of a name, type 1 and type 0. The handles are collected first, so
// callers can delete or rename the sets without disturbing the walk along the siblings. An empty
// name finds the sets without a name.
std::vector<Handle> SetsNamed(Handle environment, const std::string& name)
{
    std::vector<Handle> sets;
    if (environment != nullptr)
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
            if (set->type == IT_STRESSSET && TextOf(GetItemStringVar(VRSS_Name, set)) == name)
                sets.push_back(set);
    return sets;
}

void FillStrengthSetList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, EnvironmentList);
    const int selected = AppTree_GetSelectedTopItem(list);
    AppTree_Clear(list);
    // Both sets of a pair arrive with the same text, so a row stands for a name and not for a
    // single set. That is why the selection is read back as text and no handle list is kept.
    if (Handle environment = StrengthEnvironment())
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
            if (set->type == IT_STRESSSET)
                AppTree_AddRowUnique(list, TextOf(GetItemStringVar(VRSS_Name, set)).c_str());
    if (selected >= 0 && selected < AppTree_Count(list))
        AppTree_SelectTopItem(selected, list);
}

std::optional<std::string> SelectedSetName(kvDialog* dialog)
{
    return AppTree_GetTopItemText(SelectedRow(dialog), AppGetControl(dialog, EnvironmentList));
}

void InitStrengthSets(kvDialog* dialog)
{
    Handle ply = CurrentPly();
    // Comes before StrengthEnvironment, which otherwise would find nothing in a ply without
    // environments.
    if (CountChildItemsOfType(ply, IT_PLYENVIRON) == 0)
        EnsureDefaultPlyEnvironment(ply);
    Handle environment = StrengthEnvironment();
    // Defaults are added only if the environment has no set at all. As long as one is left, sets
    // the user deleted do not come back.
    if (environment != nullptr && CountChildItemsOfType(environment, IT_STRESSSET) == 0)
        CreateDefaultStrengthSets(environment);
    AppSetWindowTitle(dialog, "Ply Strength Sets");
    DlgSetLabelText(dialog, ListGroup, "In Current Environment");
    DlgSetLabelText(dialog, FieldGroup, "Selected Strength Set");
    // The condition fields belong to the environments page.
    for (int id : {TemperatureLabel, MoistureLabel, TemperatureUnit, MoistureUnit})
        DlgSetLabelText(dialog, id, "");
    for (int id : {TemperatureField, MoistureField})
        DlgEnable(dialog, id, 0);
    AppTree_SetColumns(AppGetControl(dialog, EnvironmentList), {"Name"});
    FillStrengthSetList(dialog);
}

void CreateStrengthSets()
{
    Handle environment = StrengthEnvironment();
    // Only one "unnamed" pair can exist at a time: until it is renamed, a further click creates
    // nothing.
    if (environment == nullptr || !SetsNamed(environment, "unnamed").empty())
        return;
    // Creates a pair under one name, type 1 first, as the default sets do.
    for (int type : {1, 0}) {
        Handle set = AllocItem(IT_STRESSSET);
        if (set == nullptr)
            continue;
        AppendChildItem(environment, set);
        SetItemIntVar(VRSS_Type, type, set);
        SetItemStringVar(VRSS_Name, set, "unnamed");
    }
}

// Renames the sets of the selected name; a name the environment already
// uses for other sets is refused, since the ply's selection of a strength
// set by name would then reach only the first of them.
void RenameStrengthSets(kvDialog* dialog)
{
    const std::optional<std::string> selected = SelectedSetName(dialog);
    Handle environment = StrengthEnvironment();
    if (!selected || environment == nullptr)
        return;
    const std::string name = DlgGetEditText(dialog, NameField).value_or("");
    // An unchanged name has to leave here, since the check below would find the selected sets
    // themselves and refuse it.
    if (name == *selected)
        return;
    if (!SetsNamed(environment, name).empty()) {
        AppMessage(dialog, "A strength set named \"%s\" exists already in this environment", name.c_str());
        // Puts the old name back, so the field agrees with the sets again.
        AppEdit_SetText(selected->c_str(), AppGetControl(dialog, NameField));
        DlgSetFocus(dialog, NameField);
        return;
    }
    // Renames each set of the name, so the pair stays together. An empty name is stored as null.
    for (Handle set : SetsNamed(environment, *selected))
        SetItemStringVar(VRSS_Name, set, name.empty() ? nullptr : name.c_str());
    // The environment selects its strength set by name, so a selection of the old name must follow
    // the rename or it would point to nothing.
    if (TextOf(GetItemStringVar(VRPV_StrengthSetName, environment)) == *selected)
        SetItemStringVar(VRPV_StrengthSetName, environment, name.empty() ? nullptr : name.c_str());
    FillStrengthSetList(dialog);
}

// ---- fracture toughness ----

const FieldVar ToughnessFields[] = {
    {1531, VRP_G_IC, QC_LAMSTIFF}, {1532, VRP_G_IIC, QC_LAMSTIFF}, {1533, VRP_G_IIIC, QC_LAMSTIFF}, {1534, VRP_MMIP, QC_FACTOR}};

void FillToughness(kvDialog* dialog, int)
{
    FillFields(dialog, ToughnessFields, std::size(ToughnessFields));
    const std::string title = "Fracture toughness G_c [" + std::string(GetUnitLabel(QC_LAMSTIFF)) + "]";
    // The title is built on each fill, so it carries the unit label valid at that moment.
    DlgSetLabelText(dialog, 1535, title.c_str());
}

bool ReadToughness(kvDialog* dialog, int)
{
    // ReadFields answers 0 when all went well, which becomes true here.
    return ReadFields(dialog, ToughnessFields, std::size(ToughnessFields)) == 0;
}

// Ties the fill and read functions to the shared property dialog; FractureToughnessDlgProc passes
// it to RunPropertyDialog.
PropertyDialog ToughnessPage{0, {}, FillToughness, ReadToughness, &ConstituentVars::helpMechanical};

} // namespace

// Runs the environments page on a nested copy of the ply. Creating, deleting and leaving a field
// change items at once, and OK or cancel then decides about the copy as a whole.
int PlyEnvironmentDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Environments.listed.clear();
        // If the copy cannot be opened, the page is left unfilled.
        if (!Environments.copy.Open(dialog, IT_PLY))
            return 0;
        AppTree_SetColumns(AppGetControl(dialog, EnvironmentList),
                           {"Comment", "T (" + std::string(GetUnitLabel(QC_TEMPERATURE)) + ")",
                            "m (" + std::string(GetUnitLabel(QC_MOISTURE)) + ")", "Default", "Data"});
        FillEnvironmentList(dialog);
        ShowEnvironmentFields(dialog);
        return 0;
    case DLG_OK:
        EnvironmentsOk(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Same order as on OK: the handles are cleared before Drop ends the copy.
        Environments.listed.clear();
        Environments.copy.Drop();
        AppSetEndCode(dialog, code);
        return 0;
    case EnvironmentList:
        if (value == EV_SELECTION)
            ShowEnvironmentFields(dialog);
        return 0;
    case CreateButton:
        if (value == EV_CLICKED) {
            Handle environment = CreateStoreItem(IT_PLYENVIRON);
            if (environment != nullptr) {
                SetItemStringVar(VRPV_Name, environment, "unnamed");
                // A new environment starts with the full group of default strength sets.
                CreateDefaultStrengthSets(environment);
            }
            FillEnvironmentList(dialog);
        }
        return 0;
    case DeleteButton:
        if (value == EV_CLICKED) {
            if (Handle environment = SelectedEnvironment(dialog)) {
                DeleteStoreItem(environment);
                // Rebuilds the handle list right after the deletion, so that it no longer contains
                // the deleted environment.
                FillEnvironmentList(dialog);
                AppTree_SelectTopItem(0, AppGetControl(dialog, EnvironmentList));
                // The fields must match the new selection at once, because StoreEnvironmentFields
                // writes whatever they hold into the environment selected at that time.
                ShowEnvironmentFields(dialog);
            }
        }
        return 0;
    case NameField:
    case TemperatureField:
    case MoistureField:
        // The answer is ignored here: a refused value is reported, but only OK is held back by it.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreEnvironmentFields(dialog);
        return 0;
    default:
        return 0;
    }
}

// Opens no copy of its own: create, delete and rename act directly on the current ply, and OK and
// cancel differ only in the end code they set.
int StrengthSetDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitStrengthSets(dialog);
        return 0;
    case DLG_OK:
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        return 0;
    case EnvironmentList:
        // Without a selected name the field is emptied.
        if (value == EV_SELECTION)
            AppEdit_SetText(SelectedSetName(dialog).value_or("").c_str(), AppGetControl(dialog, NameField));
        return 0;
    case CreateButton:
        if (value == EV_CLICKED) {
            CreateStrengthSets();
            FillStrengthSetList(dialog);
        }
        return 0;
    case DeleteButton:
        if (value == EV_CLICKED)
            if (const std::optional<std::string> name = SelectedSetName(dialog)) {
                // Deletes each set of the selected name, whatever its type, from a list collected
                // beforehand.
                for (Handle set : SetsNamed(StrengthEnvironment(), *name))
                    DeleteStoreItem(set);
                FillStrengthSetList(dialog);
            }
        return 0;
    case NameField:
        // The rename takes place when the name field loses the focus; there is no separate button
        // for it.
        if (value == EV_EDIT_FOCUS_OUT)
            RenameStrengthSets(dialog);
        return 0;
    default:
        return 0;
    }
}

int FractureToughnessDlgProc(kvDialog* dialog, int code, intptr_t)
{
    // Help is answered before the shared dialog code sees it, because this page has a topic of its
    // own.
    if (code == DLG_HELP) {
        ShowHelpTopic(dialog, HELPID_PLY_FRACTOUGH);
        return 0;
    }
    return RunPropertyDialog(ToughnessPage, dialog, code, IT_PLY);
}
