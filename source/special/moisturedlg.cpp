// The moisture diffusion specification dialog LAMOISTUREDIFFDLG: the laminate,
// the initial state, up to ten environment cycles and the final state, edited
// in the specification record; OK checks the input, runs the analysis and the
// chosen report macro into a result window, and the dialog stays open.
#include "special/moisturedlg_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int HELP_MOISTDIFF = 184;
// Picks the report macros offered in the dialog and names the analysis whose prerequisites are
// checked before a run; RegisterMoistureDialogTemplates uses the same number for the opener.
constexpr int MOISTURE_MACRO_SLOT = 60;
// A message the dialog sends to itself at the end of HandleMoistureDiffusionDlg, so that each
// handled change is followed by StoreSilently.
constexpr int MSG_STORE = 1150;
constexpr int ID_UNITS = 155;

// The four edits of each environment row (T_t, T_b, Phi_t, Phi_b), their
// units, its uniform box and the record fields they edit.
struct EnvironmentRow {
    // The order is that of the columns: an even index is a top value, an odd one the bottom value
    // that follows it under the uniform rule. FieldsOf relies on the same order.
    int edits[4];
    int uniform;
    int uniformSlot; // index into MoistureSpec.uniform
};
// The three rows are told apart by their address, not their contents. Pass them by reference or
// pointer: a copy of InitialRow would match neither comparison and be taken for the final row.
constexpr EnvironmentRow InitialRow = {{MD_TT_1, MD_TB_1, MD_PHIT_1, MD_PHIB_1}, MD_UNIFORM1, 0};
constexpr EnvironmentRow CycleRow = {{MD_TT_N, MD_TB_N, MD_PHIT_N, MD_PHIB_N}, MD_UNIFORM2, 1};
constexpr EnvironmentRow FinalRow = {{MD_TT_E, MD_TB_E, MD_PHIT_E, MD_PHIB_E}, MD_UNIFORM3, 2};

// CT_END closes the table. The unit labels hold only placeholders here; SetUnitLabels writes the
// texts for the units in force.
const ControlTemplate MoistureControls[] = {
    {CT_LABEL, MD_TXT, "DLG_TXT", 8, 8, 50, 10, 0, "Laminate"},
    {CT_COMBOBOX, MD_CB_LAM1, "DLG_CB_LAM1", 60, 6, 200, 60, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 4, 22, 340, 46, 0, "Initial state"},
    {CT_RADIOBUTTON, MD_RB_DRY, "DLG_RB_DRY", 10, 34, 46, 12, 0, "Dry"},
    {CT_RADIOBUTTON, MD_RB_SAT, "DLG_RB_SAT", 10, 50, 50, 12, 0, "Saturated"},
    {CT_CHECKBOX, MD_UNIFORM1, "DLG_UNIFORM1", 60, 50, 46, 12, 0, "Uniform"},
    {CT_LABEL, MD_TXT1, "DLG_TXT1", 110, 30, 40, 10, 0, "T_t"},
    {CT_LABEL, MD_TXT2, "DLG_TXT2", 166, 30, 40, 10, 0, "T_b"},
    {CT_LABEL, MD_TXT3, "DLG_TXT3", 222, 30, 40, 10, 0, "Phi_t"},
    {CT_LABEL, MD_TXT4, "DLG_TXT4", 278, 30, 40, 10, 0, "Phi_b"},
    {CT_EDIT, MD_TT_1, "DLG_TT_1", 110, 44, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT1, "DLG_UNIT1", 152, 46, 14, 10, 0, ""},
    {CT_EDIT, MD_TB_1, "DLG_TB_1", 166, 44, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT2, "DLG_UNIT2", 208, 46, 14, 10, 0, ""},
    {CT_EDIT, MD_PHIT_1, "DLG_PHIT_1", 222, 44, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT3, "DLG_UNIT3", 264, 46, 14, 10, 0, "%"},
    {CT_EDIT, MD_PHIB_1, "DLG_PHIB_1", 278, 44, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT4, "DLG_UNIT4", 320, 46, 14, 10, 0, "%"},
    {CT_GROUPBOX, -1, nullptr, 4, 72, 340, 82, 0, "Environment cycles"},
    {CT_RADIOBUTTON, MD_RB_multiple, "DLG_RB_multiple", 10, 84, 46, 12, 0, "Cycles"},
    {CT_RADIOBUTTON, MD_RB_NONE, "DLG_RB_NONE", 10, 100, 46, 12, 0, "None"},
    {CT_COMBOBOX, MD_COMBO1, "DLG_COMBO1", 60, 92, 40, 60, 0, nullptr},
    {CT_LABEL, MD_TXT5, "DLG_TXT5", 110, 80, 40, 10, 0, "T_t"},
    {CT_LABEL, MD_TXT6, "DLG_TXT6", 166, 80, 40, 10, 0, "T_b"},
    {CT_LABEL, MD_TXT7, "DLG_TXT7", 222, 80, 40, 10, 0, "Phi_t"},
    {CT_LABEL, MD_TXT8, "DLG_TXT8", 278, 80, 40, 10, 0, "Phi_b"},
    {CT_EDIT, MD_TT_N, "DLG_TT_N", 110, 94, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT5, "DLG_UNIT5", 152, 96, 14, 10, 0, ""},
    {CT_EDIT, MD_TB_N, "DLG_TB_N", 166, 94, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT6, "DLG_UNIT6", 208, 96, 14, 10, 0, ""},
    {CT_EDIT, MD_PHIT_N, "DLG_PHIT_N", 222, 94, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT7, "DLG_UNIT7", 264, 96, 14, 10, 0, "%"},
    {CT_EDIT, MD_PHIB_N, "DLG_PHIB_N", 278, 94, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT8, "DLG_UNIT8", 320, 96, 14, 10, 0, "%"},
    {CT_LABEL, MD_TXT29, "DLG_TXT29", 110, 116, 14, 10, 0, "t"},
    {CT_EDIT, MD_TIME, "DLG_TIME", 126, 114, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT9, "DLG_UNIT9", 168, 116, 14, 10, 0, ""},
    {CT_CHECKBOX, MD_UNIFORM2, "DLG_UNIFORM2", 222, 114, 50, 12, 0, "Uniform"},
    {CT_PUSHBUTTON, MD_ADD, "DLG_ADD", 10, 134, 40, 14, 0, "Add"},
    {CT_PUSHBUTTON, MD_DELETE, "DLG_DELETE", 56, 134, 40, 14, 0, "Delete"},
    {CT_LABEL, MD_INFO1, "DLG_INFO1", 110, 136, 230, 10, 0, "Total of 0 cycles, 0 d"},
    {CT_GROUPBOX, -1, nullptr, 4, 158, 340, 72, 0, "Final state"},
    {CT_RADIOBUTTON, MD_RB_DL, "DLG_RB_DL", 10, 170, 200, 12, 0, "End of cycle"},
    {CT_RADIOBUTTON, MD_RB_FU, "DLG_RB_FU", 10, 184, 200, 12, 0, "Compute time for 99.9% moisture content"},
    {CT_CHECKBOX, MD_UNIFORM3, "DLG_UNIFORM3", 60, 212, 46, 12, 0, "Uniform"},
    {CT_LABEL, MD_TXT9, "DLG_TXT9", 110, 198, 40, 10, 0, "T_t"},
    {CT_LABEL, MD_TXT10, "DLG_TXT10", 166, 198, 40, 10, 0, "T_b"},
    {CT_LABEL, MD_TXT11, "DLG_TXT11", 222, 198, 40, 10, 0, "Phi_t"},
    {CT_LABEL, MD_TXT12, "DLG_TXT12", 278, 198, 40, 10, 0, "Phi_b"},
    {CT_EDIT, MD_TT_E, "DLG_TT_E", 110, 210, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT10, "DLG_UNIT10", 152, 212, 14, 10, 0, ""},
    {CT_EDIT, MD_TB_E, "DLG_TB_E", 166, 210, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT11, "DLG_UNIT11", 208, 212, 14, 10, 0, ""},
    {CT_EDIT, MD_PHIT_E, "DLG_PHIT_E", 222, 210, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT12, "DLG_UNIT12", 264, 212, 14, 10, 0, "%"},
    {CT_EDIT, MD_PHIB_E, "DLG_PHIB_E", 278, 210, 40, 13, 0, nullptr},
    {CT_LABEL, MD_UNIT13, "DLG_UNIT13", 320, 212, 14, 10, 0, "%"},
    {CT_LABEL, MD_TXT13, "DLG_TXT13", 8, 238, 50, 10, 0, "Report"},
    {CT_COMBOBOX, MD_RESULTMACRO, "DLG_RESULTMACRO", 60, 236, 200, 60, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 8, 256, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 62, 256, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 116, 256, 50, 14, 0, "Help"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 170, 256, 56, 14, 0, "Units..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate MoistureTemplates[] = {
    {"LAMOISTUREDIFFDLG", "Moisture diffusion - analysis specification", MoistureControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Cleared by the first opening, so the record outlives the dialog and a later opening shows the
// previous input again.
bool FirstOpening = true;
// Parallel to the entries of the laminate box: entry k stands for Laminates[k], and
// MoistureSpec.laminateIndex indexes both.
std::vector<Handle> Laminates;
std::vector<int> MacroIndexes;
int MacroIndex = 0;
// The record as it was at the last successful run; it means something only while HaveSnapshot is
// set.
MoistureDiffusionSpec Snapshot;
bool HaveSnapshot = false;
// Set when the dialog handles MSG_INIT; OpenMoistureDiffusionSpecDialog reads it to tell whether
// the opening succeeded.
kvDialog* OpenDialog = nullptr;

// Both extremes mark a field without a number. StoreEdit writes the negative one into the record
// as DBL_MAX, so edits leave a single marker there.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

// Returns a reference into the global record, so writing through it changes the specification
// directly.
MoistureEnvironment& EnvironmentOf(const EnvironmentRow& row)
{
    return &row == &InitialRow ? MoistureSpec.initial : &row == &CycleRow ? MoistureSpec.cycle : MoistureSpec.final;
}

// Treats the environment as an array indexed by column. Reordering its four doubles, or putting
// another field between them, would send edits to the wrong value.
double* FieldsOf(MoistureEnvironment& env)
{
    return &env.Tt; // Tt, Tb, Phit, Phib in order
}

QuantityCode QuantityOfColumn(int column)
{
    return column < 2 ? static_cast<QuantityCode>(QC_TEMPERATURE) : static_cast<QuantityCode>(QC_MOISTURE);
}

// The flag that enables the row.
bool RowActive(const EnvironmentRow& row)
{
    // The initial environment is needed only for the saturated state; with the dry state, 0, its
    // fields are disabled and CheckInput skips them.
    if (&row == &InitialRow)
        return MoistureSpec.initialState == 1;
    if (&row == &CycleRow)
        return MoistureSpec.cyclesInUse == 1;
    // State 1 computes a time and needs its own environment, while state 0 ends with the last
    // cycle and needs none.
    return MoistureSpec.finalState == 1;
}

void ShowRow(kvDialog* dialog, const EnvironmentRow& row)
{
    double* fields = FieldsOf(EnvironmentOf(row));
    for (int c = 0; c < 4; ++c)
        DlgSetEditDouble(dialog, row.edits[c], QuantityOfColumn(c), fields[c]);
}

// The row's uniform rule: the bottom values follow the top ones.
void CopyTopToBottom(kvDialog* dialog, const EnvironmentRow& row)
{
    // Without the uniform flag the bottom values are independent and must be left as entered.
    if (!MoistureSpec.uniform[row.uniformSlot])
        return;
    MoistureEnvironment& env = EnvironmentOf(row);
    // Record and edits are both updated. The bottom edits are disabled under this rule in
    // EnableRow, so nobody types there and the copy is their only source.
    env.Tb = env.Tt;
    env.Phib = env.Phit;
    DlgSetEditDouble(dialog, row.edits[1], QuantityOfColumn(1), env.Tb);
    DlgSetEditDouble(dialog, row.edits[3], QuantityOfColumn(3), env.Phib);
}

// Top edits and the uniform box follow the row's flag; bottom edits also need the box to be off.
// An active row with the box set thus has columns 0 and 2 enabled and 1 and 3 disabled. The
// disabled state matters beyond appearance, because CheckRow, AddCycle and StoreSilently skip
// disabled edits.
void EnableRow(kvDialog* dialog, const EnvironmentRow& row)
{
    const bool active = RowActive(row);
    const bool uniform = MoistureSpec.uniform[row.uniformSlot] != 0;
    DlgEnable(dialog, row.edits[0], active);
    DlgEnable(dialog, row.edits[2], active);
    DlgEnable(dialog, row.uniform, active);
    DlgEnable(dialog, row.edits[1], active && !uniform);
    DlgEnable(dialog, row.edits[3], active && !uniform);
    // Done even for an inactive row, so its bottom values already agree with the top ones when it
    // is enabled.
    if (uniform)
        CopyTopToBottom(dialog, row);
}

void EnableCycleControls(kvDialog* dialog)
{
    const bool inUse = MoistureSpec.cyclesInUse == 1;
    // A first pass by the cycles flag alone; the block below then narrows Add and Delete, so the
    // order of the two matters.
    for (int id : {MD_COMBO1, MD_TIME, MD_ADD, MD_DELETE})
        DlgEnable(dialog, id, inUse);
    if (inUse) {
        // Number 0 marks a free slot. Add needs at least one of them, Delete needs a cycle that is
        // shown.
        int free = 0;
        for (const MoistureCycle& cycle : MoistureSpec.cycles)
            free += cycle.number == 0 ? 1 : 0;
        DlgEnable(dialog, MD_ADD, free > 0);
        DlgEnable(dialog, MD_DELETE, MoistureSpec.currentCycle > 0);
    }
    EnableRow(dialog, CycleRow);
}

// Every button is set from the record, both members of each pair included, so the display cannot
// disagree with the state after code such as RefreshInformation changes it.
void SetRadios(kvDialog* dialog)
{
    AppSetCheck(dialog, MD_RB_DRY, MoistureSpec.initialState == 0);
    AppSetCheck(dialog, MD_RB_SAT, MoistureSpec.initialState == 1);
    AppSetCheck(dialog, MD_RB_multiple, MoistureSpec.cyclesInUse == 1);
    AppSetCheck(dialog, MD_RB_NONE, MoistureSpec.cyclesInUse == 0);
    AppSetCheck(dialog, MD_RB_DL, MoistureSpec.finalState == 0);
    AppSetCheck(dialog, MD_RB_FU, MoistureSpec.finalState == 1);
    for (const EnvironmentRow* row : {&InitialRow, &CycleRow, &FinalRow})
        AppSetCheck(dialog, row->uniform, MoistureSpec.uniform[row->uniformSlot]);
}

void ApplyEnabling(kvDialog* dialog)
{
    EnableRow(dialog, InitialRow);
    EnableCycleControls(dialog);
    EnableRow(dialog, FinalRow);
    SetRadios(dialog);
}

// Rebuilds the numbers from cycleCount. Entry k - 1 stands for cycle k, so cycle 3 is picked with
// index 2; with no current cycle, nothing is picked.
void FillCycleCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, MD_COMBO1);
    AppCombo_Clear(combo);
    for (int k = 1; k <= MoistureSpec.cycleCount; ++k)
        AppCombo_Insert(std::to_string(k).c_str(), combo, -1);
    if (MoistureSpec.currentCycle > 0)
        AppCombo_SetIndex(combo, MoistureSpec.currentCycle - 1);
}

// The shown cycle's values into the row, its duration and uniform box.
void ShowCurrentCycle(kvDialog* dialog)
{
    const MoistureCycle* cycle = FindMoistureCycle(MoistureSpec.currentCycle);
    // When no entry is found the row keeps its edited values, which can then serve as input for
    // the next Add.
    if (cycle != nullptr) {
        MoistureSpec.cycle = {cycle->Tt, cycle->Tb, cycle->Phit, cycle->Phib};
        MoistureSpec.editedDuration = cycle->duration;
        MoistureSpec.uniform[1] = cycle->uniform;
    }
    ShowRow(dialog, CycleRow);
    DlgSetEditDouble(dialog, MD_TIME, static_cast<QuantityCode>(QC_TIME), MoistureSpec.editedDuration);
    AppSetCheck(dialog, MD_UNIFORM2, MoistureSpec.uniform[1]);
    // The box counts from 0 and cycles from 1; a current cycle of 0 passes -1.
    AppCombo_SetIndex(AppGetControl(dialog, MD_COMBO1), MoistureSpec.currentCycle - 1);
    EnableCycleControls(dialog);
}

// The shown row into the entry of the current cycle.
void StoreShownCycle()
{
    // The counterpart of ShowCurrentCycle. Call it before currentCycle changes; afterwards the
    // shown values would overwrite the entry of the newly chosen cycle.
    MoistureCycle* cycle = FindMoistureCycle(MoistureSpec.currentCycle);
    if (cycle == nullptr)
        return;
    cycle->Tt = MoistureSpec.cycle.Tt;
    cycle->Tb = MoistureSpec.cycle.Tb;
    cycle->Phit = MoistureSpec.cycle.Phit;
    cycle->Phib = MoistureSpec.cycle.Phib;
    cycle->duration = MoistureSpec.editedDuration;
    cycle->uniform = MoistureSpec.uniform[1];
}

double TotalCycleTime()
{
    double total = 0.0;
    // Free slots and cycles without a duration are left out; adding DBL_MAX would swamp the sum.
    // Durations of 10, undefined and 20 give 30. The result is in the record's unit and is
    // converted by the caller.
    for (const MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > 0 && Defined(cycle.duration))
            total += cycle.duration;
    return total;
}

// Besides the texts, this keeps the final state possible: "End of cycle" needs cycles in use and
// at least one defined. It can therefore change finalState, and callers that set that state do so
// before calling it.
void RefreshInformation(kvDialog* dialog)
{
    const int count = MoistureSpec.cycleCount;
    const std::string number = count == 0 ? "No" : std::to_string(count);
    const char* plural = count == 1 ? "" : "s";
    char text[160];
    if (MoistureSpec.cyclesInUse == 1) {
        // The returned length is where the second part is appended, and it is subtracted from the
        // space left in the buffer. Two cycles give "2 cycles defined" followed by the total time;
        // none gives "No cycles defined" and nothing more.
        int length = std::snprintf(text, sizeof text, "%s cycle%s defined", number.c_str(), plural);
        if (count > 0) {
            const char* unit = GetUnitLabel(QC_TIME);
            std::snprintf(text + length, sizeof text - length, ", total time %g %s",
                          ConvertToUnit(QC_TIME, TotalCycleTime()), unit != nullptr ? unit : "");
        }
    } else {
        int length = std::snprintf(text, sizeof text, "No cycles included");
        // Cycles stay defined while they are switched off, so the text still mentions them and
        // they come back with the "Cycles" button.
        if (count > 0)
            std::snprintf(text + length, sizeof text - length, " (%s cycle%s defined)", number.c_str(), plural);
    }
    DlgSetLabelText(dialog, MD_INFO1, text);
    char endText[48];
    std::snprintf(endText, sizeof endText, "End of cycle %d", count);
    DlgSetButtonText(dialog, MD_RB_DL, endText);
    const bool canEnd = MoistureSpec.cyclesInUse == 1 && count > 0;
    DlgEnable(dialog, MD_RB_DL, canEnd);
    // The choice just disabled must not stay selected, so the state moves to 1 and the final row,
    // now needed, is enabled.
    if (!canEnd && MoistureSpec.finalState == 0) {
        MoistureSpec.finalState = 1;
        EnableRow(dialog, FinalRow);
    }
    // Comes last because finalState may have changed just above.
    SetRadios(dialog);
}

void SetUnitLabels(kvDialog* dialog)
{
    const char* temperature = GetUnitLabel(QC_TEMPERATURE);
    const char* moisture = GetUnitLabel(QC_MOISTURE);
    const char* time = GetUnitLabel(QC_TIME);
    for (int id : {MD_UNIT1, MD_UNIT2, MD_UNIT5, MD_UNIT6, MD_UNIT10, MD_UNIT11})
        DlgSetLabelText(dialog, id, temperature != nullptr ? temperature : "");
    // Without a moisture label the texts fall back to the percent sign; the temperature and time
    // labels fall back to empty.
    for (int id : {MD_UNIT3, MD_UNIT4, MD_UNIT7, MD_UNIT8, MD_UNIT12, MD_UNIT13})
        DlgSetLabelText(dialog, id, moisture != nullptr ? moisture : "%");
    DlgSetLabelText(dialog, MD_UNIT9, time != nullptr ? time : "");
}

// Rewrites the numbers and the unit labels together, so after a change of units the two agree. The
// record itself is not changed.
void ShowAll(kvDialog* dialog)
{
    ShowRow(dialog, InitialRow);
    ShowRow(dialog, CycleRow);
    ShowRow(dialog, FinalRow);
    DlgSetEditDouble(dialog, MD_TIME, static_cast<QuantityCode>(QC_TIME), MoistureSpec.editedDuration);
    SetUnitLabels(dialog);
}

// Stores the edit's value (its row and column, or the duration) into the
// record; reports a malformed cycle value when report is set. False when the
// field holds no valid number.
bool StoreEdit(kvDialog* dialog, int id, FieldReport report)
{
    // The duration belongs to no row's edit list, so it is handled before the search through the
    // rows.
    if (id == MD_TIME) {
        const double value = DlgGetEditDouble(dialog, id, static_cast<QuantityCode>(QC_TIME), report);
        MoistureSpec.editedDuration = value == -DBL_MAX ? DBL_MAX : value;
        return Defined(value);
    }
    for (const EnvironmentRow* row : {&InitialRow, &CycleRow, &FinalRow})
        for (int c = 0; c < 4; ++c) {
            if (row->edits[c] != id)
                continue;
            const double value = DlgGetEditDouble(dialog, id, QuantityOfColumn(c), report);
            // A field without a valid number still overwrites the old value, with DBL_MAX. The
            // record then holds no stale number that the edit no longer shows.
            FieldsOf(EnvironmentOf(*row))[c] = value == -DBL_MAX ? DBL_MAX : value;
            // Columns 0 and 2 are the top values; if the row is uniform, their change has to reach
            // columns 1 and 3 at once.
            if (c % 2 == 0)
                CopyTopToBottom(dialog, *row);
            return Defined(value);
        }
    return false;
}

// Reads the enabled edits of the row with messages: a malformed value is
// reported by the reader, an empty one by TXI_GEN_VALUE_NEEDED; the focus goes
// to the field. False at the first that fails.
bool CheckRow(kvDialog* dialog, const EnvironmentRow& row)
{
    for (int c = 0; c < 4; ++c) {
        const int id = row.edits[c];
        // Disabled edits are passed over; in a uniform row these are the bottom values, which
        // StoreEdit fills from the top ones.
        if (!AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))))
            continue;
        // Emptiness is tested before the value is read, so that an empty field gets the message
        // asking for a value and the focus.
        if (!DlgGetEditText(dialog, id)) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
            DlgSetFocus(dialog, id);
            return false;
        }
        if (!StoreEdit(dialog, id, FieldReport::Report))
            return false;
    }
    return true;
}

// Inserts the shown row after the current cycle and makes it current; false, after a message, when
// a field is unusable or no slot is free. With cycles 1, 2, 3 and 1 current, the old 2 and 3
// become 3 and 4 and the new one gets number 2.
bool AddCycle(kvDialog* dialog)
{
    // The fields are checked before any slot or number is touched, so a refused Add leaves the
    // list of cycles as it was.
    for (int c = 0; c < 4; ++c) {
        const int id = CycleRow.edits[c];
        if (!AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))))
            continue;
        if (!DlgGetEditText(dialog, id)) {
            DlgSetFocus(dialog, id);
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
            return false;
        }
        if (!StoreEdit(dialog, id, FieldReport::Report))
            return false;
    }
    MoistureCycle* entry = nullptr;
    // Takes the first free slot. The place in the array says nothing about the order of the
    // cycles; only the number does.
    for (MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number == 0 && entry == nullptr)
            entry = &cycle;
    if (entry == nullptr) {
        AppMessage(dialog, "Maximum %d cycles allowed", MOISTURE_CYCLE_SLOTS);
        return false;
    }
    // Opens a gap after the current cycle. The chosen slot still has number 0 and is not shifted;
    // assigning its number before this loop would shift it as well.
    for (MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > MoistureSpec.currentCycle)
            ++cycle.number;
    ++MoistureSpec.currentCycle;
    *entry = {MoistureSpec.currentCycle, DlgIsChecked(dialog, MD_UNIFORM2), MoistureSpec.editedDuration,
              MoistureSpec.cycle.Tt, MoistureSpec.cycle.Tb, MoistureSpec.cycle.Phit, MoistureSpec.cycle.Phib};
    ++MoistureSpec.cycleCount;
    return true;
}

// Frees the entry of the current cycle and closes the gap in the numbers, keeping them 1 to
// cycleCount. Deleting 2 of 1, 2, 3 turns the old 3 into 2, which is then shown.
void DeleteCycle(kvDialog* dialog)
{
    MoistureCycle* entry = FindMoistureCycle(MoistureSpec.currentCycle);
    if (MoistureSpec.currentCycle <= 0 || entry == nullptr) {
        AppMessage(dialog, "No cycles to be deleted");
        return;
    }
    // Kept aside because the next statement resets the entry, and the renumbering below still
    // needs the old number.
    const int number = entry->number;
    *entry = MoistureCycle();
    // Matches ResetRecord, where each free slot starts out uniform.
    entry->uniform = 1;
    for (MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > number)
            --cycle.number;
    --MoistureSpec.cycleCount;
    // Needed when the last cycle was deleted: removing 3 of 3 makes 2 current, and removing the
    // only one leaves 0, meaning none.
    if (MoistureSpec.cycleCount < MoistureSpec.currentCycle)
        MoistureSpec.currentCycle = MoistureSpec.cycleCount;
    ShowCurrentCycle(dialog);
}

bool SameEnvironment(const MoistureEnvironment& a, const MoistureEnvironment& b)
{
    return a.Tt == b.Tt && a.Tb == b.Tb && a.Phit == b.Phit && a.Phib == b.Phib;
}

// Compares field by field and exactly, so that even the smallest edit counts as a change. A field
// added to the specification must be added here too, or its edits go unnoticed by RefreshMacros.
// The current cycle is compared as well, so showing another cycle also makes the records differ.
bool SameRecord(const MoistureDiffusionSpec& a, const MoistureDiffusionSpec& b)
{
    if (a.laminateIndex != b.laminateIndex || a.initialState != b.initialState || a.cyclesInUse != b.cyclesInUse ||
        a.finalState != b.finalState || !SameEnvironment(a.initial, b.initial) ||
        !SameEnvironment(a.cycle, b.cycle) || !SameEnvironment(a.final, b.final) ||
        a.editedDuration != b.editedDuration || a.cycleCount != b.cycleCount || a.currentCycle != b.currentCycle)
        return false;
    for (int k = 0; k < 3; ++k)
        if (a.uniform[k] != b.uniform[k])
            return false;
    // Slots are compared by position: the same cycles held in different slots count as different
    // records.
    for (int k = 0; k < MOISTURE_CYCLE_SLOTS; ++k) {
        const MoistureCycle& x = a.cycles[k];
        const MoistureCycle& y = b.cycles[k];
        if (x.number != y.number || x.uniform != y.uniform || x.duration != y.duration ||
            !SameEnvironment({x.Tt, x.Tb, x.Phit, x.Phib}, {y.Tt, y.Tb, y.Phit, y.Phib}))
            return false;
    }
    return true;
}

// Refills the report box and keeps the chosen macro while the list stays the same. force is for
// the opening, when the box needs its selection set even if the list has not changed.
void RefreshMacros(kvDialog* dialog, bool force)
{
    std::vector<int> previous = MacroIndexes;
    FillMacroComboBox(AppGetControl(dialog, MD_RESULTMACRO), MOISTURE_MACRO_SLOT, 1, MacroIndexes);
    // An index into the old list may point to another macro, or to none, in the new one, so the
    // choice returns to the first.
    if (MacroIndexes != previous)
        MacroIndex = 0;
    if (MacroIndexes != previous || force)
        AppCombo_SetIndex(AppGetControl(dialog, MD_RESULTMACRO), MacroIndex);
    // With one macro or none there is nothing to choose.
    DlgEnable(dialog, MD_RESULTMACRO, MacroIndexes.size() > 1);
    // Applies only after a successful run, and only once the record has been edited away from what
    // that run used.
    if (HaveSnapshot && !SameRecord(MoistureSpec, Snapshot))
        SaveOpenResultWindowList();
}

// The uniform flags of the three rows and of each cycle slot are set to 1 after the reset, so a
// new record starts with bottom values following the top ones.
void ResetRecord()
{
    MoistureSpec = MoistureDiffusionSpec();
    for (MoistureCycle& cycle : MoistureSpec.cycles)
        cycle.uniform = 1;
    for (int& uniform : MoistureSpec.uniform)
        uniform = 1;
}

void InitialiseMoistureDialog(kvDialog* dialog)
{
    // The handles of an earlier opening are dropped, since the list is rebuilt together with the
    // box.
    Laminates.clear();
    if (FirstOpening) {
        ResetRecord();
        FirstOpening = false;
    }
    SetRadios(dialog);
    Handle current = GetCurrentItem(IT_LAMINATE);
    kvWidget* combo = AppGetControl(dialog, MD_CB_LAM1);
    AppCombo_Clear(combo);
    // Only laminates whose VRL_Type is 0 are offered. Positions therefore count the accepted
    // laminates and not all items of the type.
    for (Handle laminate : GetItemsOfType(IT_LAMINATE)) {
        if (GetItemIntVar(laminate, VRL_Type) != 0)
            continue;
        // Done before the laminate is appended, when the size of the list equals the index it is
        // about to get: with two accepted before it, its index is 2.
        if (laminate == current)
            MoistureSpec.laminateIndex = static_cast<int>(Laminates.size());
        Laminates.push_back(laminate);
        AppCombo_Insert(GetItemStringVar(VRL_Name, laminate), combo, -1);
    }
    // The index may come from an earlier opening with more laminates, so it is brought back into
    // range before it is used.
    if (MoistureSpec.laminateIndex >= static_cast<int>(Laminates.size()))
        MoistureSpec.laminateIndex = 0;
    AppCombo_SetIndex(combo, MoistureSpec.laminateIndex);
    // Makes the laminate shown in the box the current item, also when the current one was not of
    // the accepted type.
    if (!Laminates.empty())
        SetCurrentItem(Laminates[static_cast<size_t>(MoistureSpec.laminateIndex)]);
    FillCycleCombo(dialog);
    ShowAll(dialog);
    ApplyEnabling(dialog);
    // The record's row may differ from the stored cycle; when there is a current cycle, its entry
    // decides what is displayed.
    if (MoistureSpec.currentCycle > 0)
        ShowCurrentCycle(dialog);
    // Follows the enabling because it may switch the final state and enable the final row.
    RefreshInformation(dialog);
    RefreshMacros(dialog, true);
}

// Reads every enabled edit into the record without messages; the shown cycle
// goes into its entry and the current laminate becomes the selection.
void StoreSilently(kvDialog* dialog)
{
    for (const EnvironmentRow* row : {&InitialRow, &CycleRow, &FinalRow})
        for (int id : row->edits)
            if (AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))))
                StoreEdit(dialog, id, FieldReport::Silent);
    if (AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, MD_TIME))))
        StoreEdit(dialog, MD_TIME, FieldReport::Silent);
    // The row describes a cycle that has not been added yet, so there is no entry to store it in;
    // the laminate selection is left alone too.
    if (MoistureSpec.cyclesInUse == 1 && MoistureSpec.cycleCount == 0)
        return;
    StoreShownCycle();
    if (Handle laminate = GetCurrentItem(IT_LAMINATE)) {
        Array* list = EnsureSelectionList(&AnalysisSelection.laminates);
        if (list != nullptr) {
            // The list is emptied first so that it holds the current laminate alone.
            ClearArray(list);
            SetHandleArrayElem(0, list, laminate);
        }
    }
}

// The checks of OK with messages; false stops the run.
bool CheckInput(kvDialog* dialog)
{
    // Rows that are not in use are skipped, so leftover or empty values there do not stop a run.
    if (MoistureSpec.initialState == 1 && !CheckRow(dialog, InitialRow))
        return false;
    if (MoistureSpec.cyclesInUse == 1) {
        // The environment fields are checked only when a cycle exists to receive them. The
        // duration below is checked in either case, before the message that no cycle was added.
        if (MoistureSpec.cycleCount > 0 && !CheckRow(dialog, CycleRow))
            return false;
        if (!DlgGetEditText(dialog, MD_TIME)) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
            DlgSetFocus(dialog, MD_TIME);
            return false;
        }
        if (!StoreEdit(dialog, MD_TIME, FieldReport::Report))
            return false;
        if (MoistureSpec.cycleCount == 0) {
            AppMessage(dialog, "Cycle selected, but not added!");
            return false;
        }
    }
    if (MoistureSpec.finalState == 1 && !CheckRow(dialog, FinalRow))
        return false;
    // Comes after the checks, so the entry of the current cycle gets the values just read from the
    // edits and the run uses them.
    StoreShownCycle();
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    Array* list = EnsureSelectionList(&AnalysisSelection.laminates);
    if (list != nullptr) {
        // Cleared even without a current laminate; the list is then left empty instead of keeping
        // an earlier selection.
        ClearArray(list);
        if (laminate != nullptr)
            SetHandleArrayElem(0, list, laminate);
    }
    return true;
}

// Goes on only while each stage succeeds: input, prerequisites, analysis, then report. A failure
// returns early and leaves the snapshot of the previous run in place.
void RunMoistureSpec(kvDialog* dialog)
{
    if (!CheckInput(dialog))
        return;
    if (CheckAnalysisPrerequisites(dialog, MOISTURE_MACRO_SLOT) == 0)
        return;
    int ran = 0;
    {
        // The block limits the wait cursor to the analysis itself; it is gone before the report
        // macro opens its window.
        AppWaitCursor wait;
        ran = RunMoistureDiffusion();
    }
    if (ran == 0)
        return;
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options != nullptr)
        SetItemIntVar(VRG_IsComputed, 0, options);
    // Paired with the restore after the macro; a return added between the two would have to
    // restore the selection as well.
    SaveAnalysisSelection();
    // Taken before the macro runs, as the state against which RefreshMacros compares later edits.
    Snapshot = MoistureSpec;
    HaveSnapshot = true;
    RunChosenResultMacro(dialog, MacroIndexes, MacroIndex);
    RestoreAnalysisSelection();
}

void CloseMoistureDialog(kvDialog* dialog, int code)
{
    CloseAnalysisSpecDialog(dialog, code, OpenDialog);
}

} // namespace

// Cases that change the specification leave by break and reach the common end, which stores the
// edits and refreshes the macros. The others return directly. value carries the kind of event, and
// combo boxes and edits ignore the kinds they do not need.
int HandleMoistureDiffusionDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        InitialiseMoistureDialog(dialog);
        return 0;
    case MSG_CLOSE:
        CloseMoistureDialog(dialog, MSG_CLOSE);
        return 0;
    case DLG_CANCEL:
        CloseMoistureDialog(dialog, DLG_CANCEL);
        return 0;
    case DLG_OK:
        RunMoistureSpec(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_MOISTDIFF);
        return 0;
    case ID_UNITS:
        // The edits show converted numbers, so after new units they are written again from the
        // record, along with the total time.
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowAll(dialog);
            RefreshInformation(dialog);
        }
        return 0;
    // Must return and not break: a break would reach the dispatch below and send this message
    // again without end.
    case MSG_STORE:
        StoreSilently(dialog);
        return 0;
    case MD_RESULTMACRO:
        // The chosen macro is not part of the record, so there is nothing to store.
        if (value == EV_COMBO_PICKED)
            MacroIndex = DlgGetComboIndex(dialog, MD_RESULTMACRO);
        return 0;
    case MD_CB_LAM1:
        if (value != EV_COMBO_PICKED)
            return 0;
        MoistureSpec.laminateIndex = DlgGetComboIndex(dialog, MD_CB_LAM1);
        // The index is tested because the box may have no valid pick; the current laminate is then
        // left as it is.
        if (MoistureSpec.laminateIndex >= 0 && MoistureSpec.laminateIndex < static_cast<int>(Laminates.size()))
            SetCurrentItem(Laminates[static_cast<size_t>(MoistureSpec.laminateIndex)]);
        break;
    case MD_RB_DRY:
    case MD_RB_SAT:
        MoistureSpec.initialState = code == MD_RB_SAT ? 1 : 0;
        EnableRow(dialog, InitialRow);
        SetRadios(dialog);
        break;
    case MD_RB_multiple:
    case MD_RB_NONE:
        MoistureSpec.cyclesInUse = code == MD_RB_multiple ? 1 : 0;
        EnableCycleControls(dialog);
        // Switching the cycles off can make "End of cycle" impossible, in which case this also
        // moves the final state to 1.
        RefreshInformation(dialog);
        break;
    case MD_COMBO1:
        if (value != EV_COMBO_PICKED)
            return 0;
        // The order matters: the edits belong to the cycle shown so far and are saved before
        // another becomes current. Picking entry 2 then shows cycle 3.
        StoreShownCycle();
        MoistureSpec.currentCycle = DlgGetComboIndex(dialog, MD_COMBO1) + 1;
        ShowCurrentCycle(dialog);
        RefreshInformation(dialog);
        break;
    case MD_ADD:
        // AddCycle reads only the four environment edits; without this the new entry could take an
        // older duration than the one displayed.
        StoreEdit(dialog, MD_TIME, FieldReport::Silent);
        if (AddCycle(dialog)) {
            // The box needs the additional number before the new cycle can be picked in it;
            // enabling follows because the last free slot may now be taken.
            FillCycleCombo(dialog);
            EnableCycleControls(dialog);
            RefreshInformation(dialog);
        }
        break;
    case MD_DELETE:
        DeleteCycle(dialog);
        // DeleteCycle has already shown the remaining cycle, but the box still lists the old
        // count, so it is refilled and the pick set again.
        FillCycleCombo(dialog);
        EnableCycleControls(dialog);
        RefreshInformation(dialog);
        break;
    case MD_RB_DL:
        // The final state refers to the last cycle, so that one is shown; the cycle on display is
        // saved first.
        StoreShownCycle();
        MoistureSpec.currentCycle = MoistureSpec.cycleCount;
        ShowCurrentCycle(dialog);
        // Set before RefreshInformation, which returns it to 1 if there is no cycle to end with.
        // The enabling after it then uses the state that was settled.
        MoistureSpec.finalState = 0;
        RefreshInformation(dialog);
        EnableRow(dialog, FinalRow);
        SetRadios(dialog);
        break;
    case MD_RB_FU:
        MoistureSpec.finalState = 1;
        EnableRow(dialog, FinalRow);
        SetRadios(dialog);
        break;
    case MD_UNIFORM1:
    case MD_UNIFORM2:
    case MD_UNIFORM3: {
        const EnvironmentRow& row = code == MD_UNIFORM1 ? InitialRow : code == MD_UNIFORM2 ? CycleRow : FinalRow;
        // The flag is stored first because EnableRow reads it, both to disable the bottom edits
        // and to copy the top values into them.
        MoistureSpec.uniform[row.uniformSlot] = DlgIsChecked(dialog, code);
        EnableRow(dialog, row);
        break;
    }
    case MD_TIME:
    case MD_TT_1: case MD_TB_1: case MD_PHIT_1: case MD_PHIB_1:
    case MD_TT_N: case MD_TB_N: case MD_PHIT_N: case MD_PHIB_N:
    case MD_TT_E: case MD_TB_E: case MD_PHIT_E: case MD_PHIB_E:
        // Values are taken when the edit loses the focus, not at each keystroke, so a half-typed
        // number is not judged.
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        // The duration and the cycle row report a malformed number at once; the other rows wait
        // for the checks of OK. The comparison relies on the four cycle edits having consecutive
        // ids from MD_TT_N to MD_PHIB_N.
        StoreEdit(dialog, code, code == MD_TIME || (code >= MD_TT_N && code <= MD_PHIB_N) ? FieldReport::Report
                                                                                          : FieldReport::Silent);
        // The duration enters the total time in the information line; no other edit does.
        if (code == MD_TIME)
            RefreshInformation(dialog);
        break;
    default:
        return 0;
    }
    // Handled by the MSG_STORE case. It comes before the refresh so that the comparison with the
    // snapshot sees the latest edits.
    AppDispatchMessage(dialog, MSG_STORE, 0);
    RefreshMacros(dialog, false);
    return 0;
}

kvDialog* MoistureDiffusionDialog()
{
    return OpenDialog;
}

// Only sets the flag: the record stays as it is until the next MSG_INIT resets it.
void ForgetMoistureDialogOpening()
{
    FirstOpening = true;
}

int OpenMoistureDiffusionSpecDialog(int, kvWidget*, int)
{
    // Prepares the list of laminates before the dialog opens, because StoreSilently and CheckInput
    // write the current laminate into it.
    EnsureSelectionList(&AnalysisSelection.laminates);
    AppRegisterDialogTemplates(MoistureTemplates);
    AppOpenModelessDialog("LAMOISTUREDIFFDLG", "Moisture diffusion - analysis specification",
                          HandleMoistureDiffusionDlg, 0);
    // OpenDialog is set while the dialog initialises, so a null pointer here means that no dialog
    // came up.
    return OpenDialog != nullptr;
}

void RegisterMoistureDialogTemplates()
{
    AppRegisterDialogTemplates(MoistureTemplates);
    RegisterAnalysisSpecOpener(60, OpenMoistureDiffusionSpecDialog);
}
