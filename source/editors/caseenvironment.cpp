// The case environment dialog: the temperature and moisture (top and bottom)
// at which the plies of the case are used and the strength set that applies,
// the status of every ply against them, hand-set choices per ply, and on OK
// the selection of each ply's environment and strength set, generated ones
// made where a ply has no data there.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These ids arrive as the code argument of the two dialog procedures below, next to messages such
// as MSG_INIT and DLG_OK, so within one switch they must stay distinct. EnvironmentCombo,
// StrengthCombo, LockBox and PlyLabel are used by the ply settings dialog, the others by the case
// dialog.
enum CaseEnvControl : int {
    CaseCombo = 1401, TempTop = 1402, MoistTop = 1403, TempBottom = 1404, MoistBottom = 1405,
    TempUnitTop = 1406, TempUnitBottom = 1407, MoistUnitTop = 1408, MoistUnitBottom = 1409,
    UniformBox = 1410, ApplyButton = 351, SetCombo = 1411, PlyList = 106, PlySettingButton = 383,
    PlyLabel = 1412, EnvironmentCombo = 1232, StrengthCombo = 1235, LockBox = 1413,
};
constexpr int HELPID_CASEENVIRONMENT = 207;
constexpr int HELPID_CASEENVPLYSETTINGS = 208;

// The text is both the first row of the case combo and the value stored in VRC_EnvironmentName,
// which InitCaseEnvironment compares with strcmp. With a changed text, cases stored earlier would
// be read as having a named environment.
constexpr const char* USER_SPECIFIED = "User specified";
constexpr const char* STATUS_MATCH = "match";
constexpr const char* STATUS_INTERPOLATED = "interp./extrap.";
constexpr const char* STATUS_FORCED = "forced";

// Working copy of one ply's choice. The dialogs edit only this copy, and CommitCaseEnvironment
// writes it to the store, so Cancel leaves the ply as it was. The environment is kept by name and
// looked up again when needed; "-" stands for no data environment.
struct ListedPly {
    Handle ply;
    std::string environmentName;
    std::string setName;
    std::string status;
    // Set when the ply settings dialog is confirmed and cleared by Apply unless the ply is locked.
    bool forced;
    // A locked ply keeps its environment, strength set and forced flag when Apply runs.
    bool locked;
};

struct CaseEnvState {
    std::vector<ListedPly> plies;
    std::vector<Handle> environments; // the distinct ones, after "User specified"
    // Distinct set names in the order they were first met, so the index here is also the row in
    // SetCombo.
    std::vector<std::string> setNames;
};
// Shared by both dialogs and rebuilt at each MSG_INIT of the case dialog. SettingPly points into
// State.plies, so the vector must not grow or shrink while the ply settings dialog is open.
CaseEnvState State;

bool Defined(double value)
{
    return value != DBL_MAX;
}

std::string TextOf(const char* text)
{
    // NullText is recognised by its address, not by its content; it and a null pointer both become
    // an empty string, so callers can compare names without checking first.
    return text != nullptr && text != NullText ? text : "";
}

std::vector<Handle> EnvironmentsOf(Handle ply)
{
    // The handles are collected before the caller acts on them, which lets CommitCaseEnvironment
    // delete environments while it loops over the result. Generated environments are included;
    // callers that want data only must skip them with IsGenerated.
    std::vector<Handle> environments;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_PLYENVIRON)
            environments.push_back(child);
    return environments;
}

bool IsGenerated(Handle environment)
{
    return GetItemIntVar(environment, VRPV_type) == 1;
}

bool HasSetNamed(Handle environment, const std::string& name)
{
    // A set without a name counts as named "", so an empty choice in the set combo matches only
    // such a set.
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
        if (set->type == IT_STRESSSET && TextOf(GetItemStringVar(VRSS_Name, set)) == name)
            return true;
    return false;
}

// The first environment of the ply named so; null when none is.
Handle EnvironmentNamed(Handle ply, const std::string& name)
{
    for (Handle environment : EnvironmentsOf(ply))
        if (TextOf(GetItemStringVar(VRPV_Name, environment)) == name)
            return environment;
    return nullptr;
}

// Equal within 1e-8, or both undefined.
bool Near(double a, double b)
{
    // With just one side undefined the plain comparison gives false, since a defined value cannot
    // equal DBL_MAX. For example 0.5 and 0.500000001 are near, 0.5 and 0.50001 are not.
    return Defined(a) && Defined(b) ? std::fabs(a - b) <= 1e-8 : a == b;
}


// The four values of the edits, in SI; undefined for an empty field and
// -DBL_MAX for a bad one (reported with report).
struct Condition {
    double temperatureTop, temperatureBottom, moistureTop, moistureBottom;
};

double ReadField(kvDialog* dialog, int id, int quantity, FieldReport report)
{
    return DlgGetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), report);
}

// Reads the edits; false after the field reader's message on a bad field.
bool ReadCondition(kvDialog* dialog, FieldReport report, Condition* condition)
{
    const struct {
        int id;
        int quantity;
        double Condition::*value;
    } fields[] = {{TempTop, QC_TEMPERATURE, &Condition::temperatureTop},
                  {TempBottom, QC_TEMPERATURE, &Condition::temperatureBottom},
                  {MoistTop, QC_MOISTURE, &Condition::moistureTop},
                  {MoistBottom, QC_MOISTURE, &Condition::moistureBottom}};
    for (const auto& field : fields) {
        condition->*field.value = ReadField(dialog, field.id, field.quantity, report);
        // Stopping at the first bad field gives the user a single message. The fields after it
        // keep what the caller put into the condition, so after false the values must not be
        // stored.
        if (condition->*field.value == -DBL_MAX)
            return false;
    }
    return true;
}

std::string ChosenSetName(kvDialog* dialog)
{
    return AppCombo_GetText(AppGetControl(dialog, SetCombo)).value_or("");
}

// The ply's status against the condition: walking its data environments, a
// varying condition means interpolation; an environment at the top condition
// with a set of the name is a match; otherwise the status stays.
void ComputeStatus(ListedPly& listed, const Condition& c, const std::string& setName)
{
    // The caller must set a default status first, because several paths leave it untouched: no
    // data environment at all, none at the condition, or one at the condition that lacks the named
    // set.
    for (Handle environment : EnvironmentsOf(listed.ply)) {
        if (IsGenerated(environment))
            continue;
        // The test does not depend on the environment but sits inside the loop, so it takes effect
        // only for a ply with at least one data environment. Moisture 0.5 on top and 0.2 at the
        // bottom, for instance, gives the interpolated status at the first one.
        if (c.temperatureTop != c.temperatureBottom || c.moistureTop != c.moistureBottom) {
            listed.status = STATUS_INTERPOLATED;
            return;
        }
        // Comparing the top values is enough here, since top and bottom were found equal just
        // above.
        if (Near(GetItemDoubleVar(VRPV_temperature, environment), c.temperatureTop) &&
            Near(GetItemDoubleVar(VRPV_moisture, environment), c.moistureTop)) {
            if (HasSetNamed(environment, setName))
                listed.status = STATUS_MATCH;
            // The first environment at the condition decides, even when it has no set of the name;
            // later ones at the same condition are not looked at.
            return;
        }
    }
}

// The data environment the ply matches at the condition, or null.
Handle MatchingEnvironment(Handle ply, const Condition& c)
{
    for (Handle environment : EnvironmentsOf(ply)) {
        if (IsGenerated(environment))
            continue;
        // Same walk as ComputeStatus but without the strength set. A ply can therefore show the
        // name of a matching environment while its status is still interpolated, because the
        // chosen set is missing there.
        if (c.temperatureTop != c.temperatureBottom || c.moistureTop != c.moistureBottom)
            return nullptr;
        if (Near(GetItemDoubleVar(VRPV_temperature, environment), c.temperatureTop) &&
            Near(GetItemDoubleVar(VRPV_moisture, environment), c.moistureTop))
            return environment;
    }
    return nullptr;
}

void FillPlyTree(kvDialog* dialog)
{
    kvWidget* tree = AppGetControl(dialog, PlyList);
    // Clearing the tree drops the selection, so the row is remembered and selected again at the
    // end. Rows are added in the order of State.plies, and PlySettingButton relies on that to use
    // the row as an index.
    const int selected = AppTree_GetSelectedTopItem(tree);
    Condition c{};
    // The refresh also runs while the dialog opens and after a ply setting, where a message about
    // a half-filled field would be out of place; the result is therefore not checked.
    ReadCondition(dialog, FieldReport::Silent, &c);
    const bool varies = c.temperatureTop != c.temperatureBottom || c.moistureTop != c.moistureBottom;
    AppTree_Clear(tree);
    for (const ListedPly& listed : State.plies) {
        double temperature = c.temperatureTop;
        double moisture = c.moistureTop;
        // A ply tied to one of its environments shows that environment's own values. For "-" or a
        // name it does not have, the case's top values are shown instead.
        if (Handle environment = EnvironmentNamed(listed.ply, listed.environmentName)) {
            temperature = GetItemDoubleVar(VRPV_temperature, environment);
            moisture = GetItemDoubleVar(VRPV_moisture, environment);
        }
        // The tab-separated parts must keep the order of the columns given to AppTree_SetColumns
        // in InitCaseEnvironment. Temperature and moisture show "-" when the condition varies
        // between top and bottom, as one number could not describe it.
        const std::string row = TextOf(GetItemStringVar(VRP_Name, listed.ply)) + "\t" +
                                (varies ? "-" : DisplayText(QC_TEMPERATURE, temperature)) + "\t" +
                                (varies ? "-" : DisplayText(QC_MOISTURE, moisture)) + "\t" + listed.environmentName +
                                "\t" + listed.status + "\t" + listed.setName + "\t" + (listed.locked ? "yes" : "no");
        AppTree_AddRow(row.c_str(), tree);
    }
    if (selected >= 0)
        AppTree_SelectTopItem(selected, tree);
}

void EnableBottom(kvDialog* dialog, bool enable)
{
    DlgEnable(dialog, TempBottom, enable);
    DlgEnable(dialog, MoistBottom, enable);
}

void CopyTopToBottom(kvDialog* dialog)
{
    // Copies the typed text instead of a parsed value, so nothing is rounded or converted and an
    // incomplete entry raises no message here; it is judged when the fields are read.
    for (auto [top, bottom] : {std::pair{TempTop, TempBottom}, std::pair{MoistTop, MoistBottom}})
        AppEdit_SetText(DlgGetEditText(dialog, top).value_or("").c_str(), AppGetControl(dialog, bottom));
}

void SetEnvironmentFields(kvDialog* dialog, double temperatureTop, double moistureTop, double temperatureBottom,
                          double moistureBottom)
{
    DlgSetEditDouble(dialog, TempTop, QC_TEMPERATURE, temperatureTop);
    DlgSetEditDouble(dialog, MoistTop, QC_MOISTURE, moistureTop);
    DlgSetEditDouble(dialog, TempBottom, QC_TEMPERATURE, temperatureBottom);
    DlgSetEditDouble(dialog, MoistBottom, QC_MOISTURE, moistureBottom);
}

void SetUnitLabels(kvDialog* dialog)
{
    DlgSetLabelText(dialog, TempUnitTop, GetUnitLabel(QC_TEMPERATURE));
    DlgSetLabelText(dialog, TempUnitBottom, GetUnitLabel(QC_TEMPERATURE));
    DlgSetLabelText(dialog, MoistUnitTop, GetUnitLabel(QC_MOISTURE));
    DlgSetLabelText(dialog, MoistUnitBottom, GetUnitLabel(QC_MOISTURE));
}

void EnvironmentChosen(kvDialog* dialog)
{
    const int index = DlgGetComboIndex(dialog, CaseCombo);
    // Row 0 is "User specified", so row n stands for environments[n - 1]: picking row 2 loads
    // environments[1]. Both surfaces get the same values, and the edits are locked because the
    // values belong to the environment.
    if (index > 0 && index <= static_cast<int>(State.environments.size())) {
        Handle environment = State.environments[index - 1];
        const double temperature = GetItemDoubleVar(VRPV_temperature, environment);
        const double moisture = GetItemDoubleVar(VRPV_moisture, environment);
        SetEnvironmentFields(dialog, temperature, moisture, temperature, moisture);
        for (int id : {TempTop, MoistTop, TempBottom, MoistBottom})
            DlgEnable(dialog, id, 0);
        DlgEnable(dialog, UniformBox, 0);
    } else {
        // Back at "User specified" the edits keep their last contents as a starting point. The
        // bottom stays disabled to agree with the uniform box, which is checked below in either
        // case.
        DlgEnable(dialog, TempTop, 1);
        DlgEnable(dialog, MoistTop, 1);
        EnableBottom(dialog, false);
        DlgEnable(dialog, UniformBox, 1);
    }
    AppSetCheck(dialog, UniformBox, 1);
}

// The order matters: State is collected first, the combos are filled from it, the statuses then
// read the edits and the chosen set name, and the tree is filled last from the finished statuses.
void InitCaseEnvironment(kvDialog* dialog)
{
    State = {};
    Handle caseItem = CurrentCase;
    for (Handle ply = FirstChild(caseItem); ply != nullptr; ply = ply->next) {
        // Plies without any environment are not listed, so Apply and the commit loop over
        // State.plies leave them alone.
        if (ply->type != IT_PLY || EnvironmentsOf(ply).empty())
            continue;
        ListedPly listed{ply, "", "", "", GetItemIntVar(ply, VRP_EnvForced) != 0,
                         GetItemIntVar(ply, VRP_EnvLocked) != 0};
        // The ply's stored temperature and moisture identify its present environment. A generated
        // one is shown as "-", because its name is not that of a data environment.
        Handle selected =
            FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply), GetItemDoubleVar(VRP_Env_Moist, ply));
        if (selected != nullptr) {
            listed.environmentName = IsGenerated(selected) ? "-" : TextOf(GetItemStringVar(VRPV_Name, selected));
            listed.setName = TextOf(GetItemStringVar(VRPV_StrengthSetName, selected));
        }
        State.plies.push_back(listed);
        for (Handle environment : EnvironmentsOf(ply)) {
            if (IsGenerated(environment))
                continue;
            for (Handle set = FirstChild(environment); set != nullptr; set = set->next) {
                const std::string name = TextOf(GetItemStringVar(VRSS_Name, set));
                if (set->type == IT_STRESSSET &&
                    std::find(State.setNames.begin(), State.setNames.end(), name) == State.setNames.end())
                    State.setNames.push_back(name);
            }
            bool known = false;
            // Environments of different plies with the same temperature and moisture share one
            // combo row, and the first one met supplies its name. The comparison is exact, unlike
            // Near; two undefined values count as equal.
            for (Handle other : State.environments)
                known = known || (GetItemDoubleVar(VRPV_temperature, other) ==
                                      GetItemDoubleVar(VRPV_temperature, environment) &&
                                  GetItemDoubleVar(VRPV_moisture, other) == GetItemDoubleVar(VRPV_moisture, environment));
            if (!known)
                State.environments.push_back(environment);
        }
    }

    const double temperatureTop = GetItemDoubleVar(VRC_Env_Temp_top, caseItem);
    const double moistureTop = GetItemDoubleVar(VRC_Env_Moist_top, caseItem);
    const double temperatureBottom = GetItemDoubleVar(VRC_Env_Temp_bottom, caseItem);
    const double moistureBottom = GetItemDoubleVar(VRC_Env_Moist_bottom, caseItem);
    SetEnvironmentFields(dialog, temperatureTop, moistureTop, temperatureBottom, moistureBottom);
    const char* caseName = GetItemStringVar(VRC_EnvironmentName, caseItem);
    const bool named = caseName != nullptr && caseName != NullText && strcmp(caseName, USER_SPECIFIED) != 0;
    if (named) {
        for (int id : {TempTop, MoistTop, TempBottom, MoistBottom})
            DlgEnable(dialog, id, 0);
    } else {
        // Undefined values are DBL_MAX and compare equal, so a case with no condition at all
        // counts as uniform.
        const bool uniform = temperatureTop == temperatureBottom && moistureTop == moistureBottom;
        EnableBottom(dialog, !uniform);
        AppSetCheck(dialog, UniformBox, uniform ? 1 : 0);
    }
    // Enabled for the user-specified case; the block after the combos disables it again when a
    // listed environment turns out to be chosen.
    DlgEnable(dialog, UniformBox, 1);

    kvWidget* combo = AppGetControl(dialog, CaseCombo);
    AppCombo_Clear(combo);
    AppCombo_Insert(USER_SPECIFIED, combo, -1);
    int chosen = 0;
    for (size_t i = 0; i < State.environments.size(); ++i) {
        Handle environment = State.environments[i];
        const double temperature = GetItemDoubleVar(VRPV_temperature, environment);
        const double moisture = GetItemDoubleVar(VRPV_moisture, environment);
        const std::string name = TextOf(GetItemStringVar(VRPV_Name, environment));
        const std::string entry =
            DisplayText(QC_TEMPERATURE, temperature) + (Defined(temperature) ? GetUnitLabel(QC_TEMPERATURE) : "") +
            " / " + DisplayText(QC_MOISTURE, moisture) + (Defined(moisture) ? GetUnitLabel(QC_MOISTURE) : "") +
            " - " + name;
        AppCombo_Insert(entry.c_str(), combo, -1);
        // A stored name selects the row with that name. Without one, the row whose temperature and
        // moisture are both undefined is taken. The loop does not stop at a hit, so the last
        // fitting row wins, and with none the combo stays at row 0.
        if (caseName != nullptr && caseName != NullText ? name == caseName
                                                         : !Defined(temperature) && !Defined(moisture))
            chosen = static_cast<int>(i) + 1;
    }
    AppCombo_SetIndex(combo, chosen);

    kvWidget* sets = AppGetControl(dialog, SetCombo);
    AppCombo_Clear(sets);
    const std::string caseSet = TextOf(GetItemStringVar(VRC_StrengthSetName, caseItem));
    for (size_t i = 0; i < State.setNames.size(); ++i) {
        AppCombo_Insert(State.setNames[i].c_str(), sets, -1);
        if (State.setNames[i] == caseSet)
            AppCombo_SetIndex(sets, static_cast<int>(i));
    }
    if (chosen > 0) {
        DlgEnable(dialog, UniformBox, 0);
        AppSetCheck(dialog, UniformBox, 1);
    }

    AppTree_SetColumns(AppGetControl(dialog, PlyList),
                       {"Name", "T", "m", "Comment", "Env.status", "Strength set", "Locked"});
    Condition c{};
    ReadCondition(dialog, FieldReport::Silent, &c);
    for (ListedPly& listed : State.plies) {
        // The default that ComputeStatus may replace. Locked and forced plies are not computed, so
        // they keep it.
        listed.status = listed.forced ? STATUS_FORCED : STATUS_INTERPOLATED;
        if (!listed.locked && !listed.forced)
            ComputeStatus(listed, c, ChosenSetName(dialog));
    }
    FillPlyTree(dialog);
    SetUnitLabels(dialog);
    // OK stays disabled until Apply or a confirmed ply setting enables it.
    DlgEnable(dialog, DLG_OK, 0);
}

void ApplyCondition(kvDialog* dialog)
{
    Condition c{};
    if (!ReadCondition(dialog, FieldReport::Report, &c))
        return;
    const double values[4] = {c.temperatureTop, c.temperatureBottom, c.moistureTop, c.moistureBottom};
    // With the uniform box unchecked, a value given on one side only has no partner to vary
    // towards. This check comes before the count below so that the user gets the more specific
    // message.
    if (!DlgIsChecked(dialog, UniformBox) && (Defined(c.temperatureTop) != Defined(c.temperatureBottom) ||
                                              Defined(c.moistureTop) != Defined(c.moistureBottom))) {
        AppMessage(dialog, "Corresponding top / bottom values must be given");
        return;
    }
    int defined = 0;
    for (double value : values)
        defined += Defined(value) ? 1 : 0;
    // Either the whole condition is given or none of it. Temperature on both sides without
    // moisture counts 2 and is refused; four empty fields count 0 and pass.
    if (defined != 0 && defined != 4) {
        AppMessage(dialog, "Temperature and moisture values must be defined");
        return;
    }
    const std::string setName = ChosenSetName(dialog);
    for (ListedPly& listed : State.plies) {
        listed.status = listed.forced ? STATUS_FORCED : STATUS_INTERPOLATED;
        if (listed.locked)
            continue;
        // "-" remains when no data environment of the ply lies at the condition; otherwise its
        // name replaces it below.
        listed.environmentName = "-";
        listed.setName = setName;
        ComputeStatus(listed, c, setName);
        if (Handle environment = MatchingEnvironment(listed.ply, c))
            listed.environmentName = TextOf(GetItemStringVar(VRPV_Name, environment));
        listed.forced = false;
    }
    FillPlyTree(dialog);
    DlgEnable(dialog, DLG_OK, 1);
}

// Stores the case environment and selects every listed ply's environment and
// strength set; false, changing nothing, after a message on a bad field.
bool CommitCaseEnvironment(kvDialog* dialog)
{
    Condition c{};
    // Reading comes before the first write, which is what keeps the case unchanged when a field is
    // bad.
    if (!ReadCondition(dialog, FieldReport::Report, &c))
        return false;
    Handle caseItem = CurrentCase;
    const int chosen = DlgGetComboIndex(dialog, CaseCombo);
    const std::string environmentName =
        chosen > 0 && chosen <= static_cast<int>(State.environments.size())
            ? TextOf(GetItemStringVar(VRPV_Name, State.environments[chosen - 1]))
            : USER_SPECIFIED;
    SetItemStringVar(VRC_EnvironmentName, caseItem, environmentName.c_str());
    const std::string setName = ChosenSetName(dialog);
    SetItemStringVar(VRC_StrengthSetName, caseItem, setName.c_str());
    SetItemDoubleVar(c.temperatureTop, VRC_Env_Temp_top, caseItem);
    SetItemDoubleVar(c.temperatureBottom, VRC_Env_Temp_bottom, caseItem);
    SetItemDoubleVar(c.moistureTop, VRC_Env_Moist_top, caseItem);
    SetItemDoubleVar(c.moistureBottom, VRC_Env_Moist_bottom, caseItem);

    for (const ListedPly& listed : State.plies) {
        Handle ply = listed.ply;
        // Generated environments left from an earlier condition are removed before new ones are
        // requested. The data environments remain, and names are looked up only afterwards, so a
        // deleted item cannot be picked.
        for (Handle environment : EnvironmentsOf(ply))
            if (IsGenerated(environment))
                DeleteStoreItem(environment);
        // A missing set name is passed as null, not as an empty string.
        const char* name = listed.setName.empty() ? nullptr : listed.setName.c_str();
        // A named environment is requested at its own temperature and moisture, which for a forced
        // or locked ply may differ from the case's. Otherwise the case's top values are used.
        if (Handle named = EnvironmentNamed(ply, listed.environmentName)) {
            FindOrCreatePlyEnvironment(ply, name, GetItemDoubleVar(VRPV_temperature, named),
                                       GetItemDoubleVar(VRPV_moisture, named));
        } else if (FindOrCreatePlyEnvironment(ply, name, c.temperatureTop, c.moistureTop) == nullptr) {
            // Last resort when no environment could be had at the case's condition: the ply's
            // first remaining one is requested at its own values. If none remains, nothing is
            // selected.
            const std::vector<Handle> environments = EnvironmentsOf(ply);
            if (!environments.empty())
                FindOrCreatePlyEnvironment(ply, name, GetItemDoubleVar(VRPV_temperature, environments[0]),
                                           GetItemDoubleVar(VRPV_moisture, environments[0]));
        }
        SetItemIntVar(VRP_EnvLocked, listed.locked ? 1 : 0, ply);
        SetItemIntVar(VRP_EnvForced, listed.forced ? 1 : 0, ply);
    }
    // The loop below makes one item after another current, so the user's current ply and laminate
    // are saved here and restored after it.
    Handle currentPly = GetCurrentItem(IT_PLY);
    Handle currentLaminate = GetCurrentItem(IT_LAMINATE);
    for (int type : {IT_PLY, IT_LAMINATE})
        for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next)
            if (item->type == type) {
                // MarkItemChanged is given a type and no item, so the item has to be made current
                // before the call.
                SetCurrentItem(item);
                MarkItemChanged(type);
            }
    if (currentPly != nullptr)
        SetCurrentItem(currentPly);
    if (currentLaminate != nullptr)
        SetCurrentItem(currentLaminate);
    MarkItemChanged(IT_CASE);
    return true;
}

// ---- CASEENVPLYSETDLG ----

ListedPly* SettingPly = nullptr;

void FillStrengthCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, StrengthCombo);
    AppCombo_Clear(combo);
    // Must list the environments in the same order as the combo filled at MSG_INIT, because the
    // combo's row is used as the index here. With no row selected the strength combo stays empty.
    const std::vector<Handle> environments = EnvironmentsOf(SettingPly->ply);
    const int index = DlgGetComboIndex(dialog, EnvironmentCombo);
    if (index < 0 || index >= static_cast<int>(environments.size()))
        return;
    std::vector<std::string> names;
    for (Handle set = FirstChild(environments[index]); set != nullptr; set = set->next) {
        const std::string name = TextOf(GetItemStringVar(VRSS_Name, set));
        if (set->type == IT_STRESSSET && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
            AppCombo_Insert(name.c_str(), combo, -1);
            // The name was just appended, so its row is the size minus one; the ply's present set
            // is preselected if this environment has it.
            if (name == SettingPly->setName)
                AppCombo_SetIndex(combo, static_cast<int>(names.size()) - 1);
        }
    }
}

} // namespace

std::string DisplayText(int quantity, double value)
{
    // Tested before the conversion, since scaling or shifting DBL_MAX would no longer give the
    // undefined value.
    if (value == DBL_MAX)
        return "-";
    const char* format = GetUnitFormat(quantity);
    char text[64];
    // The unit's format must take exactly one double; a null or empty one falls back to "%g". Text
    // beyond 63 characters is cut off.
    snprintf(text, sizeof text, format != nullptr && *format != '\0' ? format : "%g", ConvertToUnit(quantity, value));
    return text;
}

int CaseEnvPlySetDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        // At MSG_INIT value is the row passed to AppRunDialog. A row outside State.plies ends the
        // dialog as cancelled before SettingPly is set.
        if (value < 0 || value >= static_cast<intptr_t>(State.plies.size())) {
            AppSetEndCode(dialog, DLG_CANCEL);
            break;
        }
        SettingPly = &State.plies[value];
        DlgSetLabelText(dialog, PlyLabel, TextOf(GetItemStringVar(VRP_Name, SettingPly->ply)).c_str());
        kvWidget* combo = AppGetControl(dialog, EnvironmentCombo);
        AppCombo_Clear(combo);
        int row = 0;
        for (Handle environment : EnvironmentsOf(SettingPly->ply)) {
            const std::string name = TextOf(GetItemStringVar(VRPV_Name, environment));
            AppCombo_Insert(name.c_str(), combo, -1);
            if (name == SettingPly->environmentName)
                AppCombo_SetIndex(combo, row);
            ++row;
        }
        // Has to follow the loop above, because it reads the environment row selected there.
        FillStrengthCombo(dialog);
        AppSetCheck(dialog, LockBox, SettingPly->locked ? 1 : 0);
        break;
    }
    case EnvironmentCombo:
        if (value == EV_COMBO_PICKED)
            FillStrengthCombo(dialog);
        break;
    case DLG_OK:
        // The choice goes into State only, and the store changes when the case dialog is
        // confirmed. Without the lock, the next Apply replaces this choice and clears the forced
        // flag.
        SettingPly->environmentName = AppCombo_GetText(AppGetControl(dialog, EnvironmentCombo)).value_or("");
        SettingPly->setName = AppCombo_GetText(AppGetControl(dialog, StrengthCombo)).value_or("");
        SettingPly->status = STATUS_FORCED;
        SettingPly->forced = true;
        SettingPly->locked = DlgIsChecked(dialog, LockBox) != 0;
        AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_CASEENVPLYSETTINGS);
        break;
    default:
        break;
    }
    return 0;
}

// For a control, code is its id and value the event, so the cases test value before acting; other
// events of the same control are ignored.
int CaseEnvironmentDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitCaseEnvironment(dialog);
        break;
    case CaseCombo:
        if (value == EV_COMBO_PICKED)
            EnvironmentChosen(dialog);
        break;
    case UniformBox:
        if (value == EV_CLICKED) {
            const bool uniform = DlgIsChecked(dialog, UniformBox) != 0;
            // Unchecking only opens the bottom edits and leaves their text, so the user starts
            // from the former uniform values.
            EnableBottom(dialog, !uniform);
            if (uniform)
                CopyTopToBottom(dialog);
        }
        break;
    case TempTop:
    case MoistTop:
        // Copying waits until the edit loses the focus, so the bottom does not follow each
        // keystroke.
        if (value == EV_EDIT_FOCUS_OUT && DlgIsChecked(dialog, UniformBox))
            CopyTopToBottom(dialog);
        break;
    case ApplyButton:
        if (value == EV_CLICKED)
            ApplyCondition(dialog);
        break;
    case PlySettingButton:
        if (value == EV_CLICKED) {
            const int row = AppTree_GetSelectedTopItem(AppGetControl(dialog, PlyList));
            if (row < 0 || row >= static_cast<int>(State.plies.size())) {
                AppMessage(dialog, "Select a ply first");
                break;
            }
            // The settings dialog changes State only on its own OK, so after a cancel neither the
            // tree nor the OK button needs updating.
            if (AppRunDialog(dialog, "CASEENVPLYSETDLG", CaseEnvPlySetDlgProc, row) == DLG_OK) {
                FillPlyTree(dialog);
                DlgEnable(dialog, DLG_OK, 1);
            }
        }
        break;
    case DLG_OK:
        // OK opens only after Apply or a ply setting.
        if (AppIsWidgetEnabled(AppGetControl(dialog, DLG_OK)) && CommitCaseEnvironment(dialog))
            AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_CASEENVIRONMENT);
        break;
    default:
        break;
    }
    return 0;
}
