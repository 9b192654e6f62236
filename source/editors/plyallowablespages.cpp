// The allowables pages of the ply editor: STRAINDLG edits the first-failure
// allowables (a typed stress or strain shows its partner from the ply's
// modulus), USTRAINDLG the ultimate ones, checked against the first-failure
// values on OK. Both copy a typed value into the components the ply's
// behaviour ties to it and switch between the strength sets of the ply's
// selected environment.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// One component of the allowables with its controls, in the order every walk
// uses.
struct PageComponent {
    // Entered variables hold what the user typed, completed ones the pair read after
    // ResolvePlyStressType has run. The first-failure page shows the entered pair and the ultimate
    // page the completed pair. The modulus is a variable of the ply, not of the allowables item,
    // and converts between this row's stress and strain.
    int enteredStress, enteredStrain, completedStress, completedStrain, modulus;
    int stressEdit, strainEdit, stressMark, strainMark;
    // Indexed with the behaviour code minus 1. A false entry means that the component follows
    // another one under that behaviour, so its fields are locked and Coupled fills them from the
    // row that leads.
    bool enabled[4]; // by behaviour 1 to 4
};

// Coupled refers to these rows by position, so moving or inserting a row means renumbering its
// ties as well. Rows 0 to 3 are directions 1 and 2, row 4 is shear 6, rows 5 and 6 are direction
// 3, rows 7 and 8 are shears 5 and 4.
constexpr PageComponent Components[] = {
    {VRS_is1t, VRS_ie1t, VRS_s1t, VRS_e1t, VRP_E_1, 181, 182, 448, 446, {true, true, true, true}},
    {VRS_is1c, VRS_ie1c, VRS_s1c, VRS_e1c, VRP_E_1, 190, 191, 449, 447, {true, true, true, true}},
    {VRS_is2t, VRS_ie2t, VRS_s2t, VRS_e2t, VRP_E_2, 184, 185, 450, 454, {false, false, true, true}},
    {VRS_is2c, VRS_ie2c, VRS_s2c, VRS_e2c, VRP_E_2, 193, 194, 452, 456, {false, false, true, true}},
    {VRS_is6, VRS_ie6, VRS_s6, VRS_e6, VRP_G_12, 226, 227, 458, 460, {true, true, true, true}},
    {VRS_is3t, VRS_ie3t, VRS_s3t, VRS_e3t, VRP_E_3, 187, 188, 467, 472, {false, true, false, true}},
    {VRS_is3c, VRS_ie3c, VRS_s3c, VRS_e3c, VRP_E_3, 196, 197, 468, 470, {false, true, false, true}},
    {VRS_is5, VRS_ie5, VRS_s5, VRS_e5, VRP_G_31, 232, 233, 475, 479, {false, true, false, true}},
    {VRS_is4, VRS_ie4, VRS_s4, VRS_e4, VRP_G_23, 229, 230, 476, 480, {false, false, true, true}},
};
constexpr size_t ComponentCount = std::size(Components);

// The components the behaviour ties to an edited one (by row).
std::vector<size_t> Coupled(int behaviour, size_t row)
{
    struct Tie {
        int behaviour;
        size_t row;
        std::vector<size_t> others;
    };
    // The tied rows are exactly the ones the enabled flags switch off for the same behaviour.
    // Under behaviour 2, for example, an edit of row 0 (VRS_is1t) is repeated in row 2 (VRS_is2t),
    // whose flag for behaviour 2 is false. Keep both tables in step, or a locked field would stop
    // following its leader.
    static const Tie Ties[] = {
        {1, 0, {2, 5}}, {1, 1, {3, 6}}, {1, 4, {7, 8}}, {2, 0, {2}}, {2, 1, {3}},
        {2, 7, {8}},    {3, 2, {5}},    {3, 3, {6}},    {3, 4, {7}},
    };
    for (const Tie& tie : Ties)
        if (tie.behaviour == behaviour && tie.row == row)
            return tie.others;
    // Behaviour 4 has no ties, and neither has a row that leads no other, so the callers' loops
    // simply do nothing.
    return {};
}

constexpr int NameLabel = 314;
constexpr int SetCombo = 1235;
constexpr int DefineButton = 1236;
constexpr int UnitsButton = 155;
// The smallest normalised positive double. PositiveGiven requires more than this, so both 0 and
// this value count as not given.
constexpr double NotGiven = 2.2250738585072014e-308;

bool UsableValue(double value)
{
    // DBL_MAX stands for an undefined value and -DBL_MAX for a field whose text was rejected.
    // Neither may enter the conversion through the modulus.
    return value != DBL_MAX && value != -DBL_MAX;
}

// The open page: its type (1 first failure, 0 ultimate), items, computed
// flags and the text of the field last entered.
struct AllowablesPage {
    int type = 1;
    // The stored allowables item being edited. It stays in the store until KeepCopy deletes it in
    // favour of the copy.
    Handle source = nullptr;
    // The working copy, a child of the ply while the page is open. Null when no copy could be
    // made, which keeps DropCopy from deleting anything.
    Handle copy = nullptr;
    // Set on the ultimate page alone, where it decides which components are open and serves as the
    // lower bound in the checks on OK.
    Handle firstFailure = nullptr;
    // Taken when a field gains the focus and compared when it loses it.
    std::optional<std::string> entered;
    // True while the shown stress was worked out from the strain. At most one of the two flags of
    // a row is set, and a flagged value is stored as undefined, so that just the typed one counts
    // as entered.
    bool stressComputed[ComponentCount] = {};
    bool strainComputed[ComponentCount] = {};
};
// A single static state, reset on MSG_INIT, so two allowables pages cannot be open at the same
// time.
AllowablesPage Page;

Handle Ply()
{
    return GetCurrentItem(IT_PLY);
}

double Modulus(const PageComponent& c)
{
    return GetItemDoubleVar(c.modulus, Ply());
}

void Mark(kvDialog* dialog, int id, bool computed)
{
    DlgSetLabelText(dialog, id, computed ? "(c)" : " ");
}

Handle SelectedEnvironment()
{
    Handle ply = Ply();
    // The ply refers to its environment by temperature and moisture instead of by handle, so the
    // lookup may find none and callers have to test for null.
    return FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply), GetItemDoubleVar(VRP_Env_Moist, ply));
}

void FillSetCombo(kvDialog* dialog)
{
    // Lists the sets of the selected environment that belong to this page's type and selects the
    // one whose name the environment holds. Without an environment the combo stays empty.
    kvWidget* combo = AppGetControl(dialog, SetCombo);
    AppCombo_Clear(combo);
    Handle environment = SelectedEnvironment();
    if (environment == nullptr)
        return;
    const char* selectedName = GetItemStringVar(VRPV_StrengthSetName, environment);
    const std::string selected = selectedName != nullptr && selectedName != NullText ? selectedName : "";
    int row = 0, selectedRow = -1;
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next) {
        // Skipped sets must not advance row, because row has to equal the index in the combo. With
        // set types 1, 0, 1 on the first-failure page the third set becomes row 1, not 2.
        if (set->type != IT_STRESSSET || GetItemIntVar(set, VRSS_Type) != Page.type)
            continue;
        const char* name = GetItemStringVar(VRSS_Name, set);
        const std::string text = name != nullptr && name != NullText ? name : "";
        AppCombo_Insert(text.c_str(), combo, -1);
        // With duplicate names the first one is selected.
        if (text == selected && selectedRow < 0)
            selectedRow = row;
        ++row;
    }
    if (selectedRow >= 0)
        AppCombo_SetIndex(combo, selectedRow);
}

void ShowHeaders(kvDialog* dialog)
{
    // Part of ShowFields, so that the captions are rebuilt together with the numbers after a
    // change of units.
    for (int id : {541, 542})
        DlgSetLabelText(dialog, id, UnitCaption(TXI_FMT_STRESSES, QC_STRESS).c_str());
    for (int id : {543, 544})
        DlgSetLabelText(dialog, id, UnitCaption(TXI_FMT_STRAINS, QC_STRAIN).c_str());
}

// Shows a value in one field of a component and the partner derived from it
// (stress: true when the value is the stress).
void ShowWithPartner(kvDialog* dialog, size_t row, bool stress, double value)
{
    // The flags are cleared first and then one is set for the derived side. With a modulus of 70e9
    // a stress of 350e6 gives a strain of 0.005 marked "(c)", and a strain of 0.002 gives a stress
    // of 140e6.
    const PageComponent& c = Components[row];
    const double modulus = Modulus(c);
    DlgSetEditDouble(dialog, stress ? c.stressEdit : c.strainEdit, stress ? QC_STRESS : QC_STRAIN, value);
    Page.stressComputed[row] = Page.strainComputed[row] = false;
    // A zero modulus would divide by zero, and an undefined value or modulus would yield a
    // meaningless partner.
    if (UsableValue(value) && UsableValue(modulus) && modulus != 0) {
        if (stress) {
            DlgSetEditDouble(dialog, c.strainEdit, QC_STRAIN, value / modulus);
            Page.strainComputed[row] = true;
        } else {
            DlgSetEditDouble(dialog, c.stressEdit, QC_STRESS, value * modulus);
            Page.stressComputed[row] = true;
        }
    } else {
        // Nothing can be derived, so the partner becomes undefined. Leaving the old number there
        // would pair it with a value it does not belong to.
        DlgSetEditDouble(dialog, stress ? c.strainEdit : c.stressEdit, stress ? QC_STRAIN : QC_STRESS, DBL_MAX);
    }
    Mark(dialog, c.stressMark, Page.stressComputed[row]);
    Mark(dialog, c.strainMark, Page.strainComputed[row]);
}

void ShowFields(kvDialog* dialog)
{
    ShowHeaders(dialog);
    // Reads the current allowables item, so the working copy has to be made current before this is
    // called.
    Handle item = GetCurrentItem(IT_STRESS);
    for (size_t row = 0; row < ComponentCount; ++row) {
        const PageComponent& c = Components[row];
        // Ultimate values are shown as completed, and no partner is derived or marked here.
        if (Page.type == 0) {
            DlgSetEditDouble(dialog, c.stressEdit, QC_STRESS, GetItemDoubleVar(c.completedStress, item));
            DlgSetEditDouble(dialog, c.strainEdit, QC_STRAIN, GetItemDoubleVar(c.completedStrain, item));
            Mark(dialog, c.stressMark, false);
            Mark(dialog, c.strainMark, false);
            continue;
        }
        const double s = GetItemDoubleVar(c.enteredStress, item);
        const double e = GetItemDoubleVar(c.enteredStrain, item);
        const double modulus = Modulus(c);
        // The stress is tried first. If both values were entered and the modulus is usable, the
        // strain shown is the one computed from the stress.
        if (UsableValue(s) && UsableValue(modulus) && modulus != 0) {
            ShowWithPartner(dialog, row, true, s);
        } else if (UsableValue(e) && UsableValue(modulus) && modulus != 0) {
            ShowWithPartner(dialog, row, false, e);
        } else {
            // Without a usable modulus both entered values are shown as they are, and both count
            // as typed.
            DlgSetEditDouble(dialog, c.stressEdit, QC_STRESS, s);
            DlgSetEditDouble(dialog, c.strainEdit, QC_STRAIN, e);
            Page.stressComputed[row] = Page.strainComputed[row] = false;
            Mark(dialog, c.stressMark, false);
            Mark(dialog, c.strainMark, false);
        }
    }
}

bool PositiveGiven(double value)
{
    // Undefined (DBL_MAX), zero and negative values all fail.
    return value > NotGiven && value < DBL_MAX;
}

void EnableComponents(kvDialog* dialog)
{
    const int behaviour = GetItemIntVar(Ply(), VRP_Mechanical);
    // The completed values tested in the loop must be up to date before they are read.
    if (Page.type == 0 && Page.firstFailure != nullptr)
        ResolvePlyStressType(Page.firstFailure);
    for (const PageComponent& c : Components) {
        // The range test also protects the index: behaviour 0 would otherwise read enabled[-1].
        bool on = behaviour >= 1 && behaviour <= 4 && c.enabled[behaviour - 1];
        // An ultimate component opens only where the first failure has both a positive stress and
        // a positive strain, since these are what the ultimate values are compared with.
        if (on && Page.type == 0)
            on = Page.firstFailure != nullptr && PositiveGiven(GetItemDoubleVar(c.completedStress, Page.firstFailure))
                 && PositiveGiven(GetItemDoubleVar(c.completedStrain, Page.firstFailure));
        for (int id : {c.stressEdit, c.strainEdit, c.stressMark, c.strainMark})
            DlgEnable(dialog, id, on);
    }
}

// Reads the fields into the current allowables item; the edit of the first
// rejected field, else 0 when a component has a value, else -1.
int ReadFirstFailureFields(kvDialog* dialog, FieldReport report)
{
    // Rows are stored as the walk goes, so when a field is rejected the rows above it have already
    // been written to the item.
    Handle item = GetCurrentItem(IT_STRESS);
    // Looked up because an emptied first-failure component takes its ultimate counterpart with it.
    Handle ultimate = FindChildItemByIntVar(Ply(), VRS_Type, IT_STRESS, 0);
    bool any = false;
    for (size_t row = 0; row < ComponentCount; ++row) {
        const PageComponent& c = Components[row];
        double s = DBL_MAX;
        // A computed stress is not read at all and remains undefined in the item. Storing it would
        // turn a derived number into an entered one.
        if (!Page.stressComputed[row]) {
            s = DlgGetEditDouble(dialog, c.stressEdit, QC_STRESS, report);
            if (s == -DBL_MAX)
                return c.stressEdit;
        }
        double e = DlgGetEditDouble(dialog, c.strainEdit, QC_STRAIN, report);
        if (e == -DBL_MAX)
            return c.strainEdit;
        // The strain field is read even when computed, so a rejected text there still ends the
        // walk, but its number is then dropped like a computed stress.
        if (Page.strainComputed[row])
            e = DBL_MAX;
        SetItemDoubleVar(s, c.enteredStress, item);
        SetItemDoubleVar(e, c.enteredStrain, item);
        // No first-failure value is left, and an ultimate value without one could not be checked.
        // Entered and completed variables are both cleared, so that no old completed number
        // survives.
        if (s == DBL_MAX && e == DBL_MAX) {
            if (ultimate != nullptr)
                for (int var : {c.enteredStress, c.enteredStrain, c.completedStress, c.completedStrain})
                    SetItemDoubleVar(DBL_MAX, var, ultimate);
        } else {
            any = true;
        }
    }
    return any ? 0 : -1;
}

int ReadUltimateFields(kvDialog* dialog, FieldReport report)
{
    // Unlike the first-failure reader this one stores stress and strain as two independent entries
    // and ignores the computed flags. It returns the same codes: an edit id, 0 or -1.
    Handle item = GetCurrentItem(IT_STRESS);
    bool any = false;
    for (const PageComponent& c : Components) {
        // Cleared before reading, so that completed values from an earlier pass cannot outlast the
        // entries they came from.
        for (int var : {c.enteredStress, c.enteredStrain, c.completedStress, c.completedStrain})
            SetItemDoubleVar(DBL_MAX, var, item);
        const double s = DlgGetEditDouble(dialog, c.stressEdit, QC_STRESS, report);
        if (s == -DBL_MAX)
            return c.stressEdit;
        const double e = DlgGetEditDouble(dialog, c.strainEdit, QC_STRAIN, report);
        if (e == -DBL_MAX)
            return c.strainEdit;
        SetItemDoubleVar(s, c.enteredStress, item);
        SetItemDoubleVar(e, c.enteredStrain, item);
        any = any || s != DBL_MAX || e != DBL_MAX;
    }
    return any ? 0 : -1;
}

int ReadFields(kvDialog* dialog, FieldReport report)
{
    return Page.type == 0 ? ReadUltimateFields(dialog, report) : ReadFirstFailureFields(dialog, report);
}

// A field of the component table left with a changed text.
void FieldLeft(kvDialog* dialog, int id)
{
    const std::string text = AppEdit_GetText(AppGetControl(dialog, id));
    // Without this test, tabbing through a computed field would make it the entered one and
    // recompute its partner from a displayed number.
    if (Page.entered && *Page.entered == text)
        return;
    for (size_t row = 0; row < ComponentCount; ++row) {
        const PageComponent& c = Components[row];
        if (id != c.stressEdit && id != c.strainEdit)
            continue;
        const bool stress = id == c.stressEdit;
        const double value = RawSi(dialog, id, stress ? QC_STRESS : QC_STRAIN);
        // The text is not a usable number. The other fields stay untouched, and the reader that
        // runs on OK reports it.
        if (value == -DBL_MAX)
            return;
        const int behaviour = GetItemIntVar(Ply(), VRP_Mechanical);
        if (Page.type == 0) {
            // On the ultimate page the tied rows receive the same kind of value, and no partner is
            // derived.
            for (size_t other : Coupled(behaviour, row))
                DlgSetEditDouble(dialog, stress ? Components[other].stressEdit : Components[other].strainEdit,
                                 stress ? QC_STRESS : QC_STRAIN, value);
            return;
        }
        // The typed field is now the entered one; its partner is derived.
        Page.stressComputed[row] = Page.strainComputed[row] = false;
        ShowWithPartner(dialog, row, stress, value);
        // Each tied row gets the same typed value but derives its partner with its own modulus.
        for (size_t other : Coupled(behaviour, row))
            ShowWithPartner(dialog, other, stress, value);
        return;
    }
}

// Saves the page into the selected strength set before another is chosen.
void SavePage(kvDialog* dialog)
{
    if (Page.type == 1) {
        // Read silently, since the user is only moving to the combo. The result is ignored, and
        // what was read up to a rejected field is kept.
        ReadFirstFailureFields(dialog, FieldReport::Silent);
        ResolvePlyStressType(GetCurrentItem(IT_STRESS));
        return;
    }
    // ReadUltimateFields writes to whichever allowables item is current, so the copy is selected
    // first.
    SetCurrentItem(Page.copy);
    if (Page.firstFailure != nullptr)
        ResolvePlyStressType(Page.firstFailure);
    // An empty or partly rejected page is not completed.
    if (ReadUltimateFields(dialog, FieldReport::Silent) == 0)
        ResolvePlyStressType(Page.copy);
}

void ChooseSet(kvDialog* dialog)
{
    Handle environment = SelectedEnvironment();
    const std::optional<std::string> name = AppCombo_GetText(AppGetControl(dialog, SetCombo));
    if (environment == nullptr || !name)
        return;
    // The environment holds its selected set by name. The page is then shown again from the
    // current item.
    SetItemStringVar(VRPV_StrengthSetName, environment, name->c_str());
    ShowFields(dialog);
}

void InitPage(kvDialog* dialog)
{
    Handle ply = Ply();
    const int titleText = Page.type == 0 ? TXI_FMT_FINALSTR : TXI_FMT_FIRSTSTR;
    const std::string title =
        std::string(GetTxiText(titleText)) + " - " + GetTextN(VRP_Mechanical, GetItemIntVar(ply, VRP_Mechanical));
    AppSetWindowTitle(dialog, title.c_str());
    const char* name = GetItemStringVar(VRP_Name, ply);
    DlgSetLabelText(dialog, NameLabel, name != nullptr && name != NullText ? name : "");
    EnableComponents(dialog);
    Page.copy = CopyItem(Page.source);
    // A copy that could not join the ply is freed here and the pointer cleared, so that the
    // DropCopy of a later close does not treat it as a stored item. The dialog then ends as
    // cancelled.
    if (Page.copy == nullptr || AppendChildItem(ply, Page.copy) != 0) {
        FreeItem(Page.copy);
        Page.copy = nullptr;
        AppMessage(dialog, "The object cannot be edited: no working copy of it can be made.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return;
    }
    // Must come before ShowFields, which reads the current item.
    SetCurrentItem(Page.copy);
    FillSetCombo(dialog);
    ShowFields(dialog);
}

void DropCopy(kvDialog* dialog, int code)
{
    // The source was not changed through the copy, so deleting the copy and making the source
    // current again is enough to undo the page. The caller chooses the end code: cancelling passes
    // its own, an empty ultimate page passes DLG_OK.
    if (Page.copy != nullptr)
        DeleteStoreItem(Page.copy);
    Page.copy = nullptr;
    if (Page.source != nullptr)
        SetCurrentItem(Page.source);
    AppSetEndCode(dialog, code);
}

// The copy takes the source's place.
void KeepCopy(kvDialog* dialog)
{
    Handle copy = Page.copy;
    ResolvePlyStressType(copy);
    DeleteStoreItem(Page.source);
    // The item is gone, and a cleared pointer keeps DropCopy from making it current again.
    Page.source = nullptr;
    SetCurrentItem(copy);
    AppSetEndCode(dialog, DLG_OK);
}

void FirstFailureOk(kvDialog* dialog)
{
    // Only a rejected field stops OK. A result of -1, no value at all, is accepted here, so the
    // allowables can be emptied, while UltimateOk discards the copy in that case.
    const int result = ReadFirstFailureFields(dialog, FieldReport::Report);
    if (result > 0) {
        DlgSetFocus(dialog, result);
        return;
    }
    // Compares with the copy, which at this point already holds the values just read.
    ClearInconsistentUltimateValues(dialog, Page.copy, FindChildItemByIntVar(Ply(), VRS_Type, IT_STRESS, 0));
    KeepCopy(dialog);
}

void UltimateOk(kvDialog* dialog)
{
    SetCurrentItem(Page.copy);
    const int result = ReadUltimateFields(dialog, FieldReport::Report);
    // The tests below compare completed values, so both items have to be completed before they
    // run.
    if (Page.firstFailure != nullptr)
        ResolvePlyStressType(Page.firstFailure);
    if (result > 0) {
        DlgSetFocus(dialog, result);
        return;
    }
    // No ultimate value was given. The copy is dropped, the source stays as it was, and the dialog
    // still ends with OK.
    if (result < 0) {
        DropCopy(dialog, DLG_OK);
        return;
    }
    ResolvePlyStressType(Page.copy);
    using Test = int (*)(Handle, Handle);
    // Each test returns 0 or the id of the field to focus. They run in this order and the first
    // failure ends OK, so the user sees one message at a time and the page stays open with its
    // copy.
    const std::pair<Test, const char*> tests[] = {
        {UltimateStressBelowFirstFailure, "Ultimate stress may not be smaller than first failure stress"},
        {UltimateStrainBelowFirstFailure, "Ultimate strain may not be smaller than first failure strain"},
        {[](Handle, Handle ultimate) { return UltimateSecantModulusTooLarge(ultimate); },
         "Secant modulus defined by ultimate values is too large"},
    };
    for (const auto& [test, message] : tests)
        if (int field = test(Page.firstFailure, Page.copy)) {
            AppMessage(dialog, "%s", message);
            DlgSetFocus(dialog, field);
            return;
        }
    KeepCopy(dialog);
}

int AllowablesDlgProc(kvDialog* dialog, int code, intptr_t value, int type)
{
    switch (code) {
    case MSG_INIT:
        // Wipes the handles and flags of the previous page before anything is looked up.
        Page = {};
        Page.type = type;
        if (type == 0) {
            Page.firstFailure = FindChildItemByIntVar(Ply(), VRS_Type, IT_STRESS, 1);
            Page.source = FindChildItemByIntVar(Ply(), VRS_Type, IT_STRESS, 0);
            // The ultimate page displays completed values, so the source is completed before
            // InitPage copies it.
            if (Page.source != nullptr)
                ResolvePlyStressType(Page.source);
        } else {
            Page.source = GetCurrentItem(IT_STRESS);
        }
        if (Page.source == nullptr || Ply() == nullptr)
            AppSetEndCode(dialog, DLG_CANCEL);
        else
            InitPage(dialog);
        return 0;
    case DLG_OK:
        if (type == 0)
            UltimateOk(dialog);
        else
            FirstFailureOk(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        DropCopy(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, type == 0 ? HELPID_PLYULTIMATE : HELPID_PLYSTRESSSTRAIN);
        return 0;
    case UnitsButton: {
        // The fields are stored under the old units first. ShowFields then writes the stored
        // values back in the new ones, so reading after the change would misinterpret the texts.
        const int result = ReadFields(dialog, FieldReport::Report);
        if (result > 0)
            DlgSetFocus(dialog, result);
        else if (RunUnitsFromEditor(dialog))
            ShowFields(dialog);
        return 0;
    }
    case SetCombo:
        // Gaining the focus precedes the pick, so the values typed so far are saved before
        // ChooseSet shows the page again.
        if (value == EV_COMBO_FOCUS)
            SavePage(dialog);
        else if (value == EV_COMBO_PICKED)
            ChooseSet(dialog);
        return 0;
    case DefineButton:
        if (value != EV_CLICKED)
            return 0;
        if (AppRunDialog(dialog, "PLYENVIRONMENTDLG", StrengthSetDlgProc, 0) == DLG_OK)
            ShowFields(dialog);
        // Refilled whatever the end code, because the list of sets may differ after the dialog.
        FillSetCombo(dialog);
        return 0;
    default:
        break;
    }
    for (const PageComponent& c : Components)
        if (code == c.stressEdit || code == c.strainEdit) {
            if (value == EV_EDIT_FOCUS_IN)
                Page.entered = AppEdit_GetText(AppGetControl(dialog, code));
            else if (value == EV_EDIT_FOCUS_OUT)
                FieldLeft(dialog, code);
            return 0;
        }
    return 0;
}

} // namespace

int FirstFailureStressDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return AllowablesDlgProc(dialog, code, value, 1);
}

int UltimateStressDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return AllowablesDlgProc(dialog, code, value, 0);
}
