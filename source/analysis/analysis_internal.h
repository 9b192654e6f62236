// Helpers shared by the files of source/analysis and not called elsewhere.
#pragma once

#include "store/store.h"

#include <string>
#include <vector>

#include "analysis/analysis.h"

// The failure-criterion part of the options summary: the text of
// VRG_FailureFuncUD (or "Multiple" when the flag is set and a multiple-criteria
// run covers unidirectional plies, VRG_MultiFFPlyType 1), then "; " and the
// registry name of VRG_FFuncN (or "; Multiple" for a multiple run of the other
// reinforced plies, type 12), then "; " and VRG_FailureFuncH, VRG_FailureFuncCH,
// VRG_FailureFuncC and VRG_FailureFuncADH. Without an options item every text
// is "(NULL)" and the criterion is registry entry 0.
std::string FailureCriteriaSummary(int multipleFlag);

// The selections the applicability check copies at its beginning and frees at
// its end; handlers collect from them and may replace the laminate copy by a
// list of their own.
struct ApplicabilitySelectionCopies {
    Array* laminates;
    Array* plies;
    Array* loads;
    Array* fibers;
    Array* matrices;
};
extern ApplicabilitySelectionCopies ApplicabilityCopies;

// The whole check of one kind, with or without the nominal-strength step of
// the probabilistic kinds.
int CheckApplicability(void* parent, int kind, bool withNominalStrengthSets);

// The options item of the current case; null without a current case.
inline Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// Shows the note lines of a failed check as one NOTE list over the parent,
// unless the options item's VRG_check_quiet is set.
void ShowCheckNotes(void* parent, const Array* lines);

// ---- the shared cycle of the specification dialogs (spechelpers.cpp) ----

// The report macros offered in combo 1137: their registry indexes in combo
// order and the chosen entry.
struct SpecMacroChoice {
    std::vector<int> macros;
    int selected = 0;
};

// Refills combo 1137 with the macros of the menu slot and view type (none
// for view type 0). The chosen entry goes back to 0 when the list changed,
// else it stays; the combo is enabled with two or more entries.
void RefreshSpecMacros(kvDialog* dialog, SpecMacroChoice& choice, int menuSlot, int viewType, bool first);

// Runs the chosen macro into a result window registered as open; "No result
// macros for this specification" when there is none (0 returned).
int RunSpecMacro(kvDialog* dialog, const SpecMacroChoice& choice);

// The handles of a handle list, in order (none for a null list).
std::vector<Handle> HandlesOf(const Array* list);

// What a specification ran with, compared at each refresh with what it
// would run with now: item lists, values, the dialog's own numbers and,
// when taken, the analysis options.
struct SpecSnapshot {
    std::vector<Handle> items;
    std::vector<Handle> loads;
    std::vector<double> values;
    std::vector<double> numbers;
    bool withOptions = false;
    AnalysisOptions options;
};

// Fills the snapshot from the lists (null: empty), the numbers and, with
// `withOptions`, the current options.
void TakeSpecSnapshot(SpecSnapshot& snapshot, const Array* items, const Array* loads, const Array* values,
                      std::vector<double> numbers, bool withOptions);
// Empties the snapshot; a reset snapshot differs from any non-empty one.
void ResetSpecSnapshot(SpecSnapshot& snapshot);
bool SameSpecSnapshot(const SpecSnapshot& a, const SpecSnapshot& b);
void CopySpecSnapshot(SpecSnapshot& target, const SpecSnapshot& source);

// A change of the specification: the open result windows are remembered and
// VRG_IsComputed is cleared.
void MarkSpecificationChanged();

// The end of a modeless specification dialog: its end code set, the menu
// lock released.
void EndSpecDialog(kvDialog* dialog, int code);

// The start values of each dialog's remembered choices (ResetLaminateSpecDialogs).
void ResetLoadResponseState();
void ResetStrengthState();
void ResetBehaviorState();

// Prepares the selected laminates of a run of the kind: VRG_LamAngle the
// first value of the value list (0 without one), the current laminate result
// cleared, each laminate's stack rebuilt under the wait cursor, the first one
// current again, with `deleteResults` their analysis results deleted, then
// the environment and applicability checks. 1 when the run may go on.
int PrepareSelectedLaminates(kvDialog* dialog, int kind, bool deleteResults);

// Opens the free-edge result dialog (closing one that is open); `fromMenu`
// when the analysis menu opened it, so that its end also ends the menu's
// open specification.
void OpenFreeEdgeResults(bool fromMenu);
// Forgets the state the free-edge result dialog keeps between openings.
void ResetFreeEdgeResultState();
// Forgets the analysis type and tolerances the orientation sensitivity keeps.
void ResetSensOrientState();

// Choosing a combo entry of the sensitivity dialogs puts the item of that
// name (of the type, passing the filter) alone into the selection list;
// nothing changes when no item has the name.
void ChooseFromCombo(kvDialog* dialog, int comboId, Array** cell, int type, ItemFilter filter);

// ---- what the two laminate sensitivity dialogs share (lamsensshared.cpp) ----

// What a sensitivity dialog keeps from program start to exit besides its
// tolerances: the analysis type of the last apply and the one the radio
// buttons show, the macro choice and the snapshots of the last run and of
// now.
struct SensSpecState {
    bool remembered25D = true;
    bool failure = false;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
};

// One sensitivity dialog: its template and title, procedure, the report
// slots of the 2.5D behaviour and of failure, its help topic, whether
// several laminates list the macros of the laminate view type, and the
// tolerance numbers its snapshot holds besides the selection (read from the
// first selected laminate, null when there is none).
struct SensSpecKind {
    const char* templateName;
    const char* title;
    AnalysisDialogProc proc;
    int slot25D;
    int slotFailure;
    int helpTopic;
    bool laminateViewForSeveral;
    void (*toleranceNumbers)(Handle laminate, std::vector<double>& numbers);
};

// The report slot of the analysis type of the last apply.
int SensSpecSlot(const SensSpecKind& kind, const SensSpecState& state);
// 1 when the load combo shows a load of the selection.
int SensLoadChosen(kvDialog* dialog);
// The refresh of every change: the dialog applies itself (message 1150), the
// macro list follows the slot, and a specification that differs from the
// last run's drops the laminate's load responses and marks the change.
void RefreshSensSpec(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state, bool first);
// The opening steps before the dialog's own lists: snapshots reset, the
// remembered analysis type shown, the laminate and load combos filled.
void BeginSensSpecInit(kvDialog* dialog, SensSpecState& state);
// The opening steps after them: a case without loads says so in the load
// combo (OK then follows the analysis type), the macro list is built anew.
void EndSensSpecInit(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state);
// OK after the dialog's own checks: the laminates prepared, the load made
// current for failure, the snapshot of the run kept and the macro run.
void RunSensSpec(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state);
// The messages both dialogs handle alike (load combo, analysis type,
// options, macro combo, help, cancel, close); true when the message was
// one of them.
bool HandleSensSpecMessage(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state, int code,
                           intptr_t value);
// The opener: the selected laminates and loads collected, the value list
// reset, the dialog opened modelessly.
int OpenSensSpec(const SensSpecKind& kind);
// Back to the start values, the snapshots' options freed.
void ResetSensSpecState(SensSpecState& state);

// The sweep specification dialogs and the "Create ply" dialog of the
// micromechanics specification: their templates registered with the App
// layer and their openers with the analysis menu; and the choices they keep
// forgotten.
void RegisterSweepSpecDialogs();
void ResetSensPlyPropState();
void ResetCarpetSpecState();
