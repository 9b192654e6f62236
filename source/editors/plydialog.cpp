// The ply editor PLYDIALOG: the ply's physical nature and mechanical
// behaviour with the data each change clears or copies, the data marks of its
// pages, and OK, which commits the edited copy and derives the ply's
// generated environments anew.
#include "editors/editors_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "rules/rules.h"

#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The radio ids also serve as the selection kept in PlyDialogState, with 0 for none. They are not
// the codes stored in the ply; the two tables below translate between them.
enum PlyDlgControl : int {
    ReinforcedUniRadio = 1309, ReinforcedRadio = 315, HomogeneousRadio = 316, AdhesiveRadio = 751,
    HoneycombRadio = 317, CoreRadio = 318, OrthotropicRadio = 319, Trans12Radio = 320, Trans23Radio = 321,
    IsotropicRadio = 322, CompositionButton = 323, MechanicalButton = 324, MoistureButton = 123,
    ExtVarButton = 1461, OperEnvButton = 603, ProcessingButton = 325, ProductButton = 326, CommentButton = 327,
    RuleExtButton = 1238, CompositionMark = 328, MechanicalMark = 329, MoistureMark = 122, ExtVarMark = 1462,
    OperEnvMark = 604, ProcessingMark = 330, ProductMark = 331, CommentMark = 332,
};

// The physical radios with their VRP_Physical codes (both reinforced radios
// stand for 4, told apart by the form of reinforcement).
constexpr std::pair<int, int> PhysicalRadios[] = {
    {ReinforcedUniRadio, 4}, {ReinforcedRadio, 4}, {HomogeneousRadio, 3},
    {AdhesiveRadio, 5},      {HoneycombRadio, 2},  {CoreRadio, 1},
};
// The mechanical radios with their VRP_Mechanical codes.
constexpr std::pair<int, int> MechanicalRadios[] = {
    {OrthotropicRadio, 4}, {Trans23Radio, 3}, {Trans12Radio, 2}, {IsotropicRadio, 1}};

// The open ply dialog: the stored ply, the radios selected, and the
// environment and strength set the ply had selected when it opened.
struct PlyDialogState {
    // Keeps the stored ply apart from the one being edited, which is the current IT_PLY item while
    // the dialog is open.
    EditorCopy editor;
    // A radio id, not a VRP_Physical code, because code 4 alone would not tell the two reinforced
    // radios apart.
    int physical = 0;
    int mechanical = 0;
    // Whether composition data exist, remembered so that ChangePhysical can decide if it must ask.
    // It has to be renewed whenever such data may have changed.
    bool compositionGiven = false;
    // Likewise for the mechanical data, used by ChangeMechanical.
    bool mechanicalData = false;
    // Temperature and moisture together identify the environment selected on opening. They are
    // kept as values because the environment item itself may be deleted and made anew on OK.
    double envTemperature = DBL_MAX;
    double envMoisture = DBL_MAX;
    // An own copy of the name for the same reason; empty when no set was selected.
    std::optional<std::string> strengthSet;
};
PlyDialogState Ply;

Handle CurrentPly()
{
    return GetCurrentItem(IT_PLY);
}

bool DefinedOn(Handle item, int var)
{
    // DBL_MAX is the value of a variable that was not given.
    return GetItemDoubleVar(var, item) != DBL_MAX;
}

bool IsUnidirectional(int reinforcement)
{
    // Forms 1 to 3 belong to the unidirectional radio. Form 0, no form given, does not, so such a
    // ply shows the general reinforced radio.
    return reinforcement >= 1 && reinforcement <= 3;
}

// The physical radio of the ply's codes; 0 for none (0 and 6).
int PhysicalRadioOf(Handle ply)
{
    const int physical = GetItemIntVar(ply, VRP_Physical);
    // Handled before the table, where code 4 occurs twice.
    if (physical == 4)
        return IsUnidirectional(GetItemIntVar(ply, VRP_Reinforcement)) ? ReinforcedUniRadio : ReinforcedRadio;
    for (const auto& [radio, code] : PhysicalRadios)
        if (code == physical && radio != ReinforcedUniRadio)
            return radio;
    return 0;
}

int MechanicalRadioOf(int code)
{
    for (const auto& [radio, value] : MechanicalRadios)
        if (value == code)
            return radio;
    return 0;
}

int MechanicalCodeOf(int radio)
{
    for (const auto& [id, code] : MechanicalRadios)
        if (id == radio)
            return code;
    return 0;
}

void CheckRadio(kvDialog* dialog, const std::pair<int, int>* radios, size_t count, int checked)
{
    // Sets or clears each radio of the group, so passing 0, which matches none, clears them all.
    for (size_t n = 0; n < count; ++n)
        AppSetCheck(dialog, radios[n].first, radios[n].first == checked);
}

void CheckPhysical(kvDialog* dialog, int radio)
{
    CheckRadio(dialog, PhysicalRadios, std::size(PhysicalRadios), radio);
}

void CheckMechanical(kvDialog* dialog, int radio)
{
    CheckRadio(dialog, MechanicalRadios, std::size(MechanicalRadios), radio);
}

// Copies variable `from` into `to` on the item (an undefined value too).
void CopyValue(Handle item, int from, int to)
{
    SetItemDoubleVar(GetItemDoubleVar(from, item), to, item);
}

using CopyList = std::vector<std::pair<int, int>>; // {from, to}

// Copies the pairs on the ply, then on each of its allowables items the
// allowable pairs, each item completed afterwards.
void CopyPlyConstants(Handle ply, const CopyList& plyPairs, const CopyList& stressPairs)
{
    // The pairs are applied in the given order, so a pair that reads a variable written by an
    // earlier one would see the new value.
    for (const auto& [from, to] : plyPairs)
        CopyValue(ply, from, to);
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
        if (child->type != IT_STRESS)
            continue;
        for (const auto& [from, to] : stressPairs)
            CopyValue(child, from, to);
        // The copied stresses and strains are entered values, so the item has to be completed
        // again afterwards.
        ResolvePlyStressType(child);
    }
}

void ShowInfo(kvDialog* dialog)
{
    ShowDialogItemInfo(IT_PLY, dialog);
}

bool AskChange(kvDialog* dialog, int txi)
{
    return AppQuestion(dialog, 1, 0, "%s", GetTxiText(txi)) == ANSWER_YES;
}

// Puts the previous radio back after a refused change.
void RestoreRadio(kvDialog* dialog, bool physical, int previous)
{
    // The click has already moved the check mark, so the group is set back explicitly. If nothing
    // was selected before, the group is cleared and the focus stays where it is.
    if (physical)
        CheckPhysical(dialog, previous);
    else
        CheckMechanical(dialog, previous);
    if (previous != 0)
        DlgSetFocus(dialog, previous);
}

void SelectMechanical(kvDialog* dialog, int radio)
{
    // Changes the radio, the remembered selection and the code, but copies no constants.
    // ChangeMechanical is the path that also carries the constants over.
    CheckMechanical(dialog, radio);
    Ply.mechanical = radio;
    SetItemIntVar(VRP_Mechanical, MechanicalCodeOf(radio), CurrentPly());
}

void ApplyDefaultMechanicalBehaviour(int radio, kvDialog* dialog)
{
    // With mechanical data present, the behaviour changes only if the new physical nature does not
    // permit it. A honeycomb must be orthotropic, and a unidirectional ply may be neither
    // transversely isotropic in 12 nor isotropic. Other combinations stay as they are.
    if (UpdateMechanicalDataMarks(0, dialog) == 1) {
        if (radio == HoneycombRadio && Ply.mechanical != OrthotropicRadio)
            SelectMechanical(dialog, OrthotropicRadio);
        else if (radio == ReinforcedUniRadio && (Ply.mechanical == Trans12Radio || Ply.mechanical == IsotropicRadio))
            SelectMechanical(dialog, Trans23Radio);
        return;
    }
    // Without data nothing can be lost, so the usual behaviour of the nature is chosen whatever
    // was selected before.
    switch (radio) {
    case ReinforcedRadio:
    case HoneycombRadio:
        SelectMechanical(dialog, OrthotropicRadio);
        break;
    case ReinforcedUniRadio:
        SelectMechanical(dialog, Trans23Radio);
        break;
    default:
        SelectMechanical(dialog, IsotropicRadio);
        break;
    }
}

// Whether leaving the previous physical selection for the new radio asks
// first (when the ply has composition data).
bool PhysicalChangeAsks(int previous, int radio)
{
    // Homogeneous or adhesive and core can be exchanged without a question, but homogeneous and
    // adhesive with one another cannot. Honeycomb asks when coming from either reinforced radio,
    // and the reinforced radios ask only when coming from honeycomb, so changing between those two
    // does not ask.
    switch (radio) {
    case HomogeneousRadio:
    case AdhesiveRadio:
        return previous != CoreRadio;
    case CoreRadio:
        return previous != HomogeneousRadio && previous != AdhesiveRadio;
    case HoneycombRadio:
        return previous == ReinforcedRadio || previous == ReinforcedUniRadio;
    default:
        return previous == HoneycombRadio;
    }
}

void ChangePhysical(kvDialog* dialog, int radio)
{
    if (radio == Ply.physical)
        return;
    // The question comes last in the condition, so it is put only if there are data and the change
    // affects them. A refusal leaves the ply untouched, because nothing has been written yet.
    if (Ply.compositionGiven && PhysicalChangeAsks(Ply.physical, radio) && !AskChange(dialog, TXI_GEN_PHYSICAL_CHANGE)) {
        RestoreRadio(dialog, true, Ply.physical);
        return;
    }
    Handle ply = CurrentPly();
    for (const auto& [id, code] : PhysicalRadios)
        if (id == radio)
            SetItemIntVar(VRP_Physical, code, ply);
    // Needs the radio being left, so it must run before Ply.physical takes the new one.
    ClearPlyFormValues(Ply.physical);
    // Both reinforced radios store code 4. Form 1 lies in the unidirectional range, so
    // PhysicalRadioOf finds this radio again when the ply is next opened.
    if (radio == ReinforcedUniRadio)
        SetItemIntVar(VRP_Reinforcement, 1, ply);
    CheckPhysical(dialog, radio);
    ShowInfo(dialog);
    Ply.physical = radio;
    // Depends on the physical code and the form of reinforcement, both of which are stored by now.
    EnableMechanicalBehaviourRadios(dialog);
    // An adhesive becomes isotropic whatever data it has, with its constants copied to match. The
    // other natures go through the default behaviour, which leaves the constants alone.
    if (radio != AdhesiveRadio) {
        ApplyDefaultMechanicalBehaviour(radio, dialog);
    } else {
        CheckMechanical(dialog, IsotropicRadio);
        Ply.mechanical = IsotropicRadio;
        MakePlyIsotropic(ply);
        ShowInfo(dialog);
    }
    // The clearing above may have removed composition data, and the next change must not ask about
    // data that are gone.
    Ply.compositionGiven = CheckPlyKindConstantsGiven(ply) != 0;
    UpdatePlyDataMarks(dialog, ply);
}

void ChangeMechanical(kvDialog* dialog, int radio)
{
    if (radio == Ply.mechanical)
        return;
    const int previous = Ply.mechanical;
    Handle ply = CurrentPly();
    // Asks where independent constants would be overwritten: towards 12 isotropy from orthotropic
    // or 23, and towards isotropic from any of the other three. Changing to 23 isotropy does not
    // ask; EnableMechanicalBehaviourRadios locks that radio for an orthotropic ply with
    // out-of-plane data.
    const bool asks = Ply.mechanicalData
                      && ((radio == Trans12Radio && (previous == OrthotropicRadio || previous == Trans23Radio))
                          || (radio == IsotropicRadio
                              && (previous == OrthotropicRadio || previous == Trans12Radio
                                  || previous == Trans23Radio)));
    if (asks && !AskChange(dialog, TXI_GEN_PLYTYPE_CHANGE)) {
        RestoreRadio(dialog, false, previous);
        return;
    }
    switch (radio) {
    case OrthotropicRadio:
        // Nothing is tied in an orthotropic ply, so the constants stay and just the code changes.
        SetItemIntVar(VRP_Mechanical, 4, ply);
        break;
    case Trans12Radio:
        // Direction 2 takes the values of direction 1, and 23 those of 31: with E_1 = 70e9 and E_2
        // = 60e9 both end at 70e9. The strength pairs match the ties of behaviour 2 in Coupled of
        // the allowables pages, and the two must agree.
        CopyPlyConstants(ply,
                         {{VRP_alpha_1, VRP_alpha_2}, {VRP_beta_1, VRP_beta_2}, {VRP_E_1, VRP_E_2},
                          {VRP_G_31, VRP_G_23}, {VRP_nu_13, VRP_nu_23}},
                         {{VRS_is1t, VRS_is2t}, {VRS_ie1t, VRS_ie2t}, {VRS_is1c, VRS_is2c}, {VRS_ie1c, VRS_ie2c},
                          {VRS_is5, VRS_is4}, {VRS_ie5, VRS_ie4}});
        SetItemIntVar(VRP_Mechanical, 2, ply);
        break;
    case Trans23Radio:
        // Direction 3 takes the values of direction 2, and 31 those of 12. The strength pairs
        // correspond to behaviour 3 in Coupled.
        CopyPlyConstants(ply,
                         {{VRP_alpha_2, VRP_alpha_3}, {VRP_beta_2, VRP_beta_3}, {VRP_E_2, VRP_E_3},
                          {VRP_G_12, VRP_G_31}, {VRP_nu_12, VRP_nu_13}, {VRP_lambda_2, VRP_lambda_3}},
                         {{VRS_is2t, VRS_is3t}, {VRS_ie2t, VRS_ie3t}, {VRS_is2c, VRS_is3c}, {VRS_ie2c, VRS_ie3c},
                          {VRS_is6, VRS_is5}, {VRS_ie6, VRS_ie5}});
        SetItemIntVar(VRP_Mechanical, 3, ply);
        break;
    default:
        // Sets the code itself, so no SetItemIntVar follows here.
        MakePlyIsotropic(ply);
        break;
    }
    CheckMechanical(dialog, radio);
    ShowInfo(dialog);
    Ply.mechanical = radio;
    // Which radios are open depends on the code just stored.
    EnableMechanicalBehaviourRadios(dialog);
}

// Creates the two allowables items of a ply without any: first failure, then
// ultimate; else makes the first one current.
void EnsureStressItems(Handle ply)
{
    Handle first = nullptr;
    // The search ends at the first allowables item of either type. If one exists, none is added,
    // even when the other type is missing.
    for (Handle child = FirstChild(ply); child != nullptr && first == nullptr; child = child->next)
        if (child->type == IT_STRESS)
            first = child;
    if (first != nullptr) {
        SetCurrentItem(first);
        return;
    }
    for (int type : {1, 0}) {
        Handle stress = CreateStoreItem(IT_STRESS);
        if (stress != nullptr)
            SetItemIntVar(VRS_Type, type, stress);
    }
}

void InitPlyKindRadios(kvDialog* dialog)
{
    Handle ply = CurrentPly();
    InitIdentFields(dialog, IT_PLY);
    CheckPhysical(dialog, PhysicalRadioOf(ply));
    CheckMechanical(dialog, MechanicalRadioOf(GetItemIntVar(ply, VRP_Mechanical)));
}

void InitPlyDialog(kvDialog* dialog)
{
    Handle ply = CurrentPly();
    // Results stored with the ply belong to its old data and are removed before editing starts.
    DeleteChildItems(ply, IT_PLYRES);
    EnsureStressItems(ply);
    // A ply without an environment receives the default one, and its nominal strength set is taken
    // from the ply's own values.
    if (CountChildItemsOfType(ply, IT_PLYENVIRON) == 0)
        if (Handle nominal = EnsureDefaultPlyEnvironment(ply))
            SetNominalStrengthSetFromPly(nominal);
    // Remembered now, because RederiveEnvironments needs the selection as it was before the user
    // changed anything.
    Ply.envTemperature = GetItemDoubleVar(VRP_Env_Temp, ply);
    Ply.envMoisture = GetItemDoubleVar(VRP_Env_Moist, ply);
    Ply.strengthSet.reset();
    if (Handle environment = FindPlyEnvironment(ply, Ply.envTemperature, Ply.envMoisture)) {
        const char* name = GetItemStringVar(VRPV_StrengthSetName, environment);
        if (name != nullptr && name != NullText)
            Ply.strengthSet = name;
    }
    ShowInfo(dialog);
    InitPlyKindRadios(dialog);
    UpdatePlyDataMarks(dialog, ply);
    // From here on ChangePhysical and ChangeMechanical rely on these remembered flags and radios,
    // so they are taken once the ply has its allowables items.
    Ply.compositionGiven = CheckPlyKindConstantsGiven(ply) != 0;
    Ply.mechanicalData = UpdateMechanicalDataMarks(0, dialog) != 0;
    Ply.physical = PhysicalRadioOf(ply);
    Ply.mechanical = MechanicalRadioOf(GetItemIntVar(ply, VRP_Mechanical));
    // Skipped for a ply without a known behaviour, whose radios are left as the dialog template
    // has them.
    if (Ply.mechanical != 0)
        EnableMechanicalBehaviourRadios(dialog);
}

// After OK committed the ply: its generated environments are made anew at
// their conditions, and the environment and strength set selected when the
// dialog opened are selected again where they still exist.
void RederiveEnvironments(Handle ply)
{
    // The conditions are read out before any environment is deleted, as they could not be asked
    // from a deleted item.
    std::vector<std::pair<double, double>> conditions;
    std::vector<Handle> generated;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_PLYENVIRON && GetItemIntVar(child, VRPV_type) == 1) {
            generated.push_back(child);
            conditions.emplace_back(GetItemDoubleVar(VRPV_temperature, child), GetItemDoubleVar(VRPV_moisture, child));
        }
    // A separate pass, because deleting or adding children during the walk above would change the
    // chain being followed.
    for (size_t n = 0; n < generated.size(); ++n) {
        DeleteStoreItem(generated[n]);
        FindOrCreatePlyEnvironment(ply, NOMINAL_NAME, conditions[n].first, conditions[n].second);
    }
    Handle environment = FindPlyEnvironment(ply, Ply.envTemperature, Ply.envMoisture);
    // The remembered environment no longer exists, so the first remaining one takes its place.
    if (environment == nullptr) {
        for (Handle child = FirstChild(ply); child != nullptr && environment == nullptr; child = child->next)
            if (child->type == IT_PLYENVIRON)
                environment = child;
    }
    if (environment == nullptr)
        return;
    // The ply refers to its environment through these two values. They are written even if the
    // environment was found, and in the fallback case they make the ply point to one that exists.
    SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, environment), VRP_Env_Temp, ply);
    SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, environment), VRP_Env_Moist, ply);
    const char* name = nullptr;
    for (Handle set = FirstChild(environment); set != nullptr; set = set->next) {
        if (set->type != IT_STRESSSET)
            continue;
        const char* setName = GetItemStringVar(VRSS_Name, set);
        // The first named set is the fallback, and a set with the remembered name overrides it.
        // With the sets "Nominal" and "Hot", a remembered "Hot" selects "Hot", while a remembered
        // "Cold" selects "Nominal".
        if (name == nullptr)
            name = setName;
        if (Ply.strengthSet && setName != nullptr && *Ply.strengthSet == setName) {
            name = setName;
            break;
        }
    }
    if (name != nullptr) {
        // Copied first, because the pointer refers to text held by an item and the next call
        // writes to an item.
        const std::string chosen = name;
        SetItemStringVar(VRPV_StrengthSetName, environment, chosen.c_str());
    }
}

void CommitPly(kvDialog* dialog)
{
    // The checks come first and the name is stored next, so a missing name or a declined warning
    // ends OK before the ply is written back.
    if (!CheckObjectNameGiven(dialog))
        return;
    // Missing or out-of-range in-plane constants are a warning only; the user may confirm and
    // commit the ply nevertheless.
    if (!PlyInPlaneConstantsValid()
        && AppQuestion(dialog, 2, 0, "Ply in-plane engineering constants not specified") != ANSWER_OK)
        return;
    StoreObjectName(IT_PLY, dialog);
    // Anything but 1 means that the ply was not committed. The state is then kept, so that editing
    // can go on.
    if (CommitEditedObject(dialog, Ply.editor.stored, CurrentPly()) != 1)
        return;
    // Taken after the commit, since the item that is current may have changed with it.
    Handle ply = CurrentPly();
    LamRebuildAllPlyRefs();
    RederiveEnvironments(ply);
    // Cleared only now, because RederiveEnvironments still needs the remembered selection.
    Ply.strengthSet.reset();
    Ply.editor = {};
}

// The pages of the dialog: template, procedure, whether the item type is the
// user value, and what is refreshed after their OK.
struct PlyPage {
    int button;
    const char* name;
    DialogProc proc;
    // Passed to the page on MSG_INIT: the item type for pages shared with other objects, else 0.
    intptr_t value;
    // The two flags tell AfterPage which remembered state the page may have made outdated.
    bool composition;
    bool mechanical;
};

// The composition page is missing here because its template depends on the physical nature;
// RunComposition starts it.
const PlyPage PlyPages[] = {
    {MechanicalButton, "MECHANICALDLG", MechanicalDlgProc, 0, false, true},
    {OperEnvButton, "PLYOPERENV", PlyOperEnvDlgProc, 0, false, true},
    {ProcessingButton, "PROCESSINGDLG", ProcessingDlgProc, IT_PLY, false, false},
    {ProductButton, "PRODUCTDLG", ProductDlgProc, IT_PLY, false, false},
    {CommentButton, "COMMENTDLG", CommentDlgProc, IT_PLY, false, false},
    {MoistureButton, "MOISTDIFFDLG", MoistureDiffusionDlgProc, 0, false, false},
};

void AfterPage(kvDialog* dialog, bool composition, bool mechanical)
{
    Handle ply = CurrentPly();
    ShowInfo(dialog);
    // The marks are renewed after each page, while the remembered flags follow only where the page
    // can alter them.
    UpdatePlyDataMarks(dialog, ply);
    if (composition)
        Ply.compositionGiven = CheckPlyKindConstantsGiven(ply) != 0;
    if (mechanical) {
        Ply.mechanicalData = UpdateMechanicalDataMarks(0, dialog) != 0;
        // The presence of mechanical data decides which behaviours may be chosen, so the radios
        // follow the flag.
        EnableMechanicalBehaviourRadios(dialog);
    }
}

void RunComposition(kvDialog* dialog)
{
    // The template follows the stored code, but the page receives the radio id, which also tells
    // the two reinforced selections apart.
    const int physical = GetItemIntVar(CurrentPly(), VRP_Physical);
    const char* name = physical == 2 ? "HONEYCOMBDLG" : physical == 4 ? "REINFORCEDDLG" : "PLYPHYSICALDLG";
    if (AppRunDialog(dialog, name, CompositionDlgProc, Ply.physical) == DLG_OK)
        AfterPage(dialog, true, false);
}

} // namespace

Handle PlyBeingEdited()
{
    // The stored ply, not the copy on which the dialog works; null while no copy is being edited.
    return Ply.editor.copied ? Ply.editor.stored : nullptr;
}

int CheckPlyKindConstantsGiven(Handle ply)
{
    if (ply == nullptr)
        return 0;
    // Thickness and the two masses count for any physical nature, so they are tested before the
    // kinds are told apart.
    if (DefinedOn(ply, VRP_t) || DefinedOn(ply, VRP_rho) || DefinedOn(ply, VRP_m_A))
        return 1;
    // Honeycomb (2) and reinforced (4) plies have data of their own. For the other natures the
    // three values above are all that counts.
    switch (GetItemIntVar(ply, VRP_Physical)) {
    case 2: {
        const char* corePly = GetItemStringVar(VRP_CorePly, ply);
        return DefinedOn(ply, VRP_t_cell) || DefinedOn(ply, VRP_D_cell) || GetItemIntVar(ply, VRP_CoreCellForm) != 0
                       || (corePly != nullptr && corePly != NullText && *corePly != '\0')
                   ? 1
                   : 0;
    }
    case 4:
        return GetItemIntVar(ply, VRP_Reinforcement) != 0 || DefinedOn(ply, VRP_V_f) || DefinedOn(ply, VRP_f_1)
                       || DefinedOn(ply, VRP_f_2)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int UpdateDataMark(kvDialog* dialog, int label, int show, const int* vars)
{
    const int defined = AnyVarDefined(vars);
    // Two modes: with show 0 the label is left alone and the result tells whether a variable is
    // defined. Otherwise the mark is set and the result is 0 whatever was found, so callers that
    // need the answer must pass 0.
    if (show == 0)
        return defined;
    SetDataMark(dialog, label, defined != 0);
    return 0;
}

int FindPlyStressItem(int type, int create)
{
    Handle ply = CurrentPly();
    if (ply == nullptr)
        return 0;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
        if (child->type != IT_STRESS)
            continue;
        // A side effect to watch: each allowables item visited becomes the current one. After a
        // match that item is current, after a failed search the last one visited, so a caller has
        // to remember and restore its own.
        SetCurrentItem(child);
        // For types 0 and 1 finding the item is not enough; the result tells whether it has
        // allowables. An item without values gives 0 and does not lead to a new one being created.
        if (GetItemIntVar(child, VRS_Type) == type)
            return type == 0 || type == 1 ? FirstFailureAllowablesGiven(child) : 1;
    }
    if (create == 0)
        return 0;
    Handle stress = CreateStoreItem(IT_STRESS);
    if (stress == nullptr)
        return 0;
    // A newly created item returns 1 although it has no values yet.
    SetItemIntVar(VRS_Type, type, stress);
    SetItemStringVar(VRS_Name, stress, nullptr);
    return 1;
}

int UpdateMechanicalDataMarks(int show, kvDialog* dialog)
{
    // The variable lists end with -1, which an added variable has to precede.
    static const int Engineering[] = {VRP_E_1,  VRP_E_2,  VRP_E_3,   VRP_G_12, VRP_G_23,
                                      VRP_G_31, VRP_nu_12, VRP_nu_23, VRP_nu_13, -1};
    static const int Expansion[] = {VRP_alpha_1, VRP_alpha_2, VRP_alpha_3, VRP_beta_1, VRP_beta_2, VRP_beta_3, -1};
    static const int Conductivity[] = {VRP_lambda_1, VRP_lambda_2, VRP_lambda_3, -1};
    static const int Toughness[] = {VRP_G_IC, VRP_G_IIC, VRP_G_IIIC, VRP_MMIP, -1};
    static const int FirstFailure[] = {VRS_ie1c, VRS_ie1t, VRS_ie2c, VRS_ie2t, VRS_ie3c, VRS_ie3t, VRS_ie4,
                                       VRS_ie5,  VRS_ie6,  VRS_is1c, VRS_is1t, VRS_is2c, VRS_is2t, VRS_is3c,
                                       VRS_is3t, VRS_is4,  VRS_is5,  VRS_is6,  -1};
    const std::pair<int, const int*> marks[] = {
        {370, Engineering}, {368, Expansion}, {285, Conductivity}, {1530, Toughness}};
    // When asking, the first group with data settles the answer. When showing, the walk must go on
    // so that each label is set.
    for (const auto& [label, vars] : marks)
        if (int result = UpdateDataMark(dialog, label, show, vars); show == 0 && result != 0)
            return result;
    Handle ply = CurrentPly();
    // FindPlyStressItem changes the current allowables item, and this function is called in the
    // middle of editing, so the previous one is put back before returning.
    Handle keptStress = GetCurrentItem(IT_STRESS);
    auto restoreStress = [keptStress] {
        if (keptStress != nullptr)
            SetCurrentItem(keptStress);
    };
    const bool statistics = ply != nullptr && GetItemTblCount(VRP_StatVarName, ply) > 0;
    if (show == 0) {
        // The order matters: FindPlyStressItem makes the first-failure item current, and
        // UpdateDataMark receives no item, just variable numbers.
        int result = FindPlyStressItem(1, 0) == 1 ? UpdateDataMark(dialog, 371, 0, FirstFailure) : 0;
        if (result == 0 && FindPlyStressItem(0, 0) == 1)
            result = 1;
        restoreStress();
        // Statistical variables count as mechanical data too, but are considered only after the
        // constants and allowables.
        return result != 0 ? result : statistics ? 1 : 0;
    }
    if (FindPlyStressItem(1, 0) == 1)
        UpdateDataMark(dialog, 371, 1, FirstFailure);
    else
        SetDataMark(dialog, 371, false);
    // The ultimate mark rests on the item alone, without a list of entered variables.
    SetDataMark(dialog, 373, FindPlyStressItem(0, 0) == 1);
    restoreStress();
    SetDataMark(dialog, 1228, statistics);
    return 0;
}

void UpdatePlyDataMarks(kvDialog* dialog, Handle ply)
{
    if (ply == nullptr)
        return;
    auto defined = [ply](std::initializer_list<int> vars) {
        for (int var : vars)
            if (DefinedOn(ply, var))
                return true;
        return false;
    };
    // A text counts as given only if it is neither null nor the NullText marker nor empty.
    auto textSet = [ply](std::initializer_list<int> vars) {
        for (int var : vars) {
            const char* text = GetItemStringVar(var, ply);
            if (text != nullptr && text != NullText && *text != '\0')
                return true;
        }
        return false;
    };
    SetDataMark(dialog, CompositionMark, CheckPlyKindConstantsGiven(ply) != 0);
    // Data in the ply's environments set the mechanical mark too, even if the ply itself has none.
    SetDataMark(dialog, MechanicalMark, UpdateMechanicalDataMarks(0, dialog) != 0 || PlyEnvironmentsHaveData(ply) == 1);
    // The count is tested first, so that entry 0 is not read from an empty table.
    const bool applicability = GetItemTblCount(VRP_Applicability, ply) > 0 && GetItemIntTblVar(VRP_Applicability, ply, 0) != 0;
    SetDataMark(dialog, ProcessingMark,
                applicability || defined({VRP_temp, VRP_p, VRP_p_vac}) || textSet({VRP_ProcComment}));
    SetDataMark(dialog, OperEnvMark,
                defined({VRP_oper_temp_min, VRP_oper_temp_max, VRP_oper_pres_min, VRP_oper_pres_max}));
    SetDataMark(dialog, ProductMark,
                textSet({VRP_Manufacturer, VRP_ProductType, VRP_Specification})
                    || defined({VRP_PricePerArea, VRP_PricePerMass, VRP_PricePerVolume}));
    SetDataMark(dialog, CommentMark, textSet({VRP_Comment}));
    SetDataMark(dialog, ExtVarMark, IsExtVarOwnerType(IT_PLY) != 0);
    SetDataMark(dialog, MoistureMark, defined({VRP_diffus_d, VRP_diffus_c, VRP_moist_max_a, VRP_moist_max_b}));
}

int PlyOutOfPlaneDataEmpty(Handle ply)
{
    // No ply counts as empty, so a caller does not treat it as having data to lose.
    if (ply == nullptr)
        return 1;
    // The constants with index 3 in them: 3, 31, 23 and 13. One defined value is enough for the
    // answer 0.
    for (int var : {VRP_E_3, VRP_G_31, VRP_G_23, VRP_nu_13, VRP_nu_23, VRP_alpha_3, VRP_beta_3, VRP_lambda_3})
        if (DefinedOn(ply, var))
            return 0;
    for (int type : {1, 0}) {
        Handle stress = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, type);
        if (stress == nullptr)
            continue;
        // Tests the completed allowables, so a strain that was worked out from a stress counts as
        // well. Both the first-failure and the ultimate item are looked at, and a missing one is
        // skipped.
        for (int var : {VRS_e3c, VRS_e3t, VRS_e4, VRS_e5, VRS_s3c, VRS_s3t, VRS_s4, VRS_s5})
            if (DefinedOn(stress, var))
                return 0;
    }
    return 1;
}

void EnableMechanicalBehaviourRadios(kvDialog* dialog)
{
    Handle ply = CurrentPly();
    // Parallel to MechanicalRadios: index 0 is orthotropic, 1 is 23, 2 is 12, 3 is isotropic.
    // Rules only switch radios off, and none of them touches orthotropic, so at least that one
    // stays open.
    bool enabled[] = {true, true, true, true}; // 319, 321, 320, 322 as MechanicalRadios
    auto disable = [&enabled](std::initializer_list<int> radios) {
        for (int radio : radios)
            for (size_t n = 0; n < std::size(MechanicalRadios); ++n)
                if (MechanicalRadios[n].first == radio)
                    enabled[n] = false;
    };
    const int physical = GetItemIntVar(ply, VRP_Physical);
    // First the limits of the physical nature: a honeycomb leaves orthotropic alone, and a
    // unidirectional ply leaves orthotropic and 23.
    if (physical == 2)
        disable({Trans23Radio, Trans12Radio, IsotropicRadio});
    else if (physical == 4 && IsUnidirectional(GetItemIntVar(ply, VRP_Reinforcement)))
        disable({Trans12Radio, IsotropicRadio});
    // Then the limits of existing data, which add to those above. An orthotropic ply with E_3
    // given keeps just its own radio; if its out-of-plane data are empty, 23 stays open because
    // copying direction 2 into 3 overwrites nothing.
    if (UpdateMechanicalDataMarks(0, dialog) == 1) {
        switch (GetItemIntVar(ply, VRP_Mechanical)) {
        case 2:
            disable({Trans23Radio});
            break;
        case 3:
            disable({Trans12Radio, IsotropicRadio});
            break;
        case 4:
            if (PlyOutOfPlaneDataEmpty(ply) == 0)
                disable({Trans23Radio});
            disable({Trans12Radio, IsotropicRadio});
            break;
        default:
            break;
        }
    }
    for (size_t n = 0; n < std::size(MechanicalRadios); ++n)
        DlgEnable(dialog, MechanicalRadios[n].first, enabled[n]);
}

void MakePlyIsotropic(Handle ply)
{
    if (ply == nullptr)
        return;
    // Direction 1 and shear 12 are the sources and are not overwritten by any pair, so the order
    // of the pairs does not matter. The other shear moduli are copied from G_12, not calculated
    // from E_1 and nu_12. The strength pairs correspond to behaviour 1 in Coupled.
    CopyPlyConstants(ply,
                     {{VRP_alpha_1, VRP_alpha_2}, {VRP_alpha_1, VRP_alpha_3}, {VRP_beta_1, VRP_beta_2},
                      {VRP_beta_1, VRP_beta_3}, {VRP_E_1, VRP_E_2}, {VRP_E_1, VRP_E_3}, {VRP_G_12, VRP_G_23},
                      {VRP_G_12, VRP_G_31}, {VRP_nu_12, VRP_nu_13}, {VRP_nu_12, VRP_nu_23}},
                     {{VRS_is1t, VRS_is2t}, {VRS_is1t, VRS_is3t}, {VRS_ie1t, VRS_ie2t}, {VRS_ie1t, VRS_ie3t},
                      {VRS_is1c, VRS_is2c}, {VRS_is1c, VRS_is3c}, {VRS_ie1c, VRS_ie2c}, {VRS_ie1c, VRS_ie3c},
                      {VRS_is6, VRS_is5}, {VRS_is6, VRS_is4}, {VRS_ie6, VRS_ie5}, {VRS_ie6, VRS_ie4}});
    SetItemIntVar(VRP_Mechanical, 1, ply);
}

int PlyInPlaneConstantsValid()
{
    Handle ply = CurrentPly();
    if (ply == nullptr)
        return 0;
    for (int var : {VRP_E_1, VRP_E_2, VRP_G_12, VRP_nu_12}) {
        const double value = GetItemDoubleVar(var, ply);
        // Undefined is tested first, then the limits that belong to the variable's quantity. One
        // failing constant makes the whole set invalid.
        if (value == DBL_MAX || CheckQuantityLimits(GetVarQuantity(var), value) != 0)
            return 0;
    }
    return 1;
}

int PlyDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Ply = {};
        // If no copy could be opened, the ply is not touched and the controls are not filled.
        if (Ply.editor.Open(dialog, IT_PLY))
            InitPlyDialog(dialog);
        return 0;
    case DLG_OK:
        CommitPly(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        Ply.strengthSet.reset();
        Ply.editor.Close(dialog, code);
        Ply.editor = {};
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_PLY);
        return 0;
    case CompositionButton:
        if (value == EV_CLICKED)
            RunComposition(dialog);
        return 0;
    case ExtVarButton:
        if (value == EV_CLICKED) {
            AppRunDialog(dialog, "OBJEXTVARDLG", ObjExtVarDlgProc, reinterpret_cast<intptr_t>(CurrentPly()));
            // Refreshed whatever the end code of the dialog.
            UpdatePlyDataMarks(dialog, CurrentPly());
        }
        return 0;
    case RuleExtButton:
        OpenPlyExtensionDialog();
        return 0;
    default:
        break;
    }
    // Asked before the filter for clicks, so that the identification fields also receive their
    // other events.
    if (HandleIdentControls(dialog, IT_PLY, code, value))
        return 0;
    if (value != EV_CLICKED)
        return 0;
    for (const auto& [radio, physicalCode] : PhysicalRadios)
        if (radio == code) {
            // The change functions compare with the remembered radio, so clicking the one already
            // selected has no effect.
            ChangePhysical(dialog, radio);
            return 0;
        }
    for (const auto& [radio, mechanicalCode] : MechanicalRadios)
        if (radio == code) {
            ChangeMechanical(dialog, radio);
            return 0;
        }
    // The remembered flags and marks are renewed only after OK; a cancelled page leaves them as
    // they are.
    for (const PlyPage& page : PlyPages)
        if (page.button == code && AppRunDialog(dialog, page.name, page.proc, page.value) == DLG_OK)
            AfterPage(dialog, page.composition, page.mechanical);
    return 0;
}
