// The KEYOPT parameter dialogs of the ANSYS element types: element, real
// constant and material numbers, orientation, failure criteria and the
// element's KEYOPT settings. Each dialog is driven by three tables of its own
// (KEYOPT numbers, combo entries, fields with their defaults) through the same
// table helpers, which other export targets share.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <climits>
#include <cstdio>

// ---- the table helpers ----

void SetControlTexts(kvDialog* dialog, const ControlText* table)
{
    // The rows run up to the first id that is not positive, so a table needs its closing {0,
    // nullptr} row. The texts are KEYOPT numbers such as "K4" and go into edit controls that no
    // field table lists, so they are shown but not read back.
    for (const ControlText* row = table; row->id > 0; ++row)
        AppEdit_SetText(row->text, AppGetControl(dialog, row->id));
}

// Appends the entry texts in table order, at -1 for the end of the list. That order is the
// contract between the helpers: the index of an entry in its combo equals its distance from the
// first row with the same id. ShowOptionCombos and StoreOptionCombos convert between index and
// stored value on that basis, so a combo has to be filled once and before either of them runs.
void FillOptionCombos(kvDialog* dialog, const OptionTable* table)
{
    for (const OptionTable* row = table; row->id > 0; ++row)
        AppCombo_Insert(row->text, AppGetControl(dialog, row->id), -1);
}

// Selects in each combo the entry whose value equals the stored variable. The rows of one combo
// must be adjacent in the table, because a group is recognised by comparing the id with that of
// the row before. Example: combo 627 of SHELL91 has the values 0, 4 and 5, so a stored 4 selects
// index 1.
void ShowOptionCombos(const OptionTable* table, kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    for (const OptionTable* row = table; row->id > 0; ++row) {
        // The first row has no predecessor, so the test for the table start must come before the
        // access to row[-1].
        if (row != table && row[-1].id == row->id)
            continue; // the combo's first row handles it
        kvWidget* combo = AppGetControl(dialog, row->id);
        // Without a current export item the combos show the entry with value 0, if they have one.
        const int stored = options != nullptr ? GetItemIntVar(options, row->var) : 0;
        int position = -1;
        // The closing row also ends this loop: its id 0 differs from the positive id of the group.
        for (const OptionTable* entry = row; entry->id == row->id; ++entry)
            if (entry->value == stored) {
                position = static_cast<int>(entry - row);
                break;
            }
        // A stored value that matches no entry, such as the -1 written for an empty selection,
        // leaves the combo as it is.
        if (position >= 0)
            AppCombo_SetIndex(combo, position);
    }
}

// The inverse of ShowOptionCombos: turns the chosen index of each combo back into the value of its
// table row and stores that. Index 1 in combo 627 of SHELL91 is stored as 4, not as 1. Whether a
// combo is enabled is not tested here, so the choices in disabled ones are stored as well.
void StoreOptionCombos(const OptionTable* table, kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    for (const OptionTable* row = table; row->id > 0; ++row) {
        if (row != table && row[-1].id == row->id)
            continue;
        const int chosen = DlgGetComboIndex(dialog, row->id);
        // Starts from the index itself, which stays the result if the group has no row at that
        // position.
        int value = chosen;
        int position = 0;
        for (const OptionTable* entry = row; entry->id == row->id; ++entry, ++position)
            if (position == chosen)
                value = entry->value;
        // No selection is stored as -1, which keeps it apart from the valid option value 0.
        SetItemIntVar(row->var, chosen < 0 ? -1 : value, options);
    }
}

// Writes the default of each row whatever its control, so check boxes and combos are covered too:
// their rows are of kind KeyoptInt. Rows with a physical quantity as their kind match neither
// branch and keep the value they had, as the user offset does.
void SetKeyoptFieldDefaults(const KeyoptFieldTable* table)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    for (const KeyoptFieldTable* row = table; row->var != -1; ++row) {
        // Mind the argument order in these calls: the integer setter takes the variable before the
        // value, the double setter the value before the variable.
        if (row->kind == KeyoptInt)
            SetItemIntVar(row->var, row->intDefault, options);
        else if (row->kind == KeyoptPlain)
            SetItemDoubleVar(row->doubleDefault, row->var, options);
    }
}

// Fills the edit controls only. Check boxes are left to ShowKeyoptChecks and combos to
// ShowOptionCombos, which works from the option table. The kind of the row selects the format:
// integer, plain number with three decimals, or a quantity handed on with its code.
void ShowKeyoptFields(const KeyoptFieldTable* table, kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    for (const KeyoptFieldTable* row = table; row->var != -1; ++row) {
        if (row->control != KC_EDIT)
            continue;
        if (row->kind == KeyoptInt) {
            DlgSetEditInt(dialog, row->id, options != nullptr ? GetItemIntVar(options, row->var) : 0);
        } else if (row->kind == KeyoptPlain) {
            // DBL_MAX stands for "no value" and gives an empty field, which is also what appears
            // without a current export item. The integer fields show 0 in that case.
            const double value = options != nullptr ? GetItemDoubleVar(row->var, options) : DBL_MAX;
            char text[64] = "";
            // snprintf cuts the text to the buffer, so a very large number cannot write past its
            // end.
            if (value != DBL_MAX)
                std::snprintf(text, sizeof text, "%.3f", value);
            AppEdit_SetText(text, AppGetControl(dialog, row->id));
        } else {
            // For all other rows the kind is itself the quantity code, for example QC_DISPLACEMENT
            // for the user offset.
            DlgSetEditDouble(dialog, row->id, static_cast<QuantityCode>(row->kind),
                             options != nullptr ? GetItemDoubleVar(row->var, options) : DBL_MAX);
        }
    }
}

// Reads the edit controls back and returns 0 at the first one that the reader rejects, otherwise
// 1. Values are stored row by row as they are read, so the rows above a rejected one have already
// been written when it returns 0.
int StoreKeyoptFields(kvDialog* dialog, const KeyoptFieldTable* table)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    // With no export item there is nothing to store. That counts as success, so the caller carries
    // on; the other store helpers return early on the same condition.
    if (options == nullptr)
        return 1;
    for (const KeyoptFieldTable* row = table; row->var != -1; ++row) {
        if (row->control != KC_EDIT)
            continue;
        if (row->kind == KeyoptInt) {
            const int value = DlgGetEditInt(dialog, row->id, FieldReport::Report);
            if (value == INT_MIN)
                return 0; // reported by the reader
            // INT_MAX is the reader's second special result and is stored as 0, so that it does
            // not end up as an element or material number.
            SetItemIntVar(row->var, value == INT_MAX ? 0 : value, options);
        } else {
            // KeyoptPlain is a kind of these tables and not a quantity, so it is translated to
            // QC_PLAIN before the cast. The other kinds left at this point are quantity codes
            // already.
            const QuantityCode quantity = static_cast<QuantityCode>(row->kind == KeyoptPlain ? QC_PLAIN : row->kind);
            const double value = DlgGetEditDouble(dialog, row->id, quantity, FieldReport::Report);
            if (value == -DBL_MAX)
                return 0; // reported by the reader
            // Only -DBL_MAX is filtered out. A DBL_MAX is stored unchanged and comes back as an
            // empty field in the plain rows of ShowKeyoptFields.
            SetItemDoubleVar(value, row->var, options);
        }
    }
    return 1;
}

// Sets the check boxes from their integer variables, where any value other than 0 counts as
// checked. Without an export item they are all cleared.
void ShowKeyoptChecks(const KeyoptFieldTable* table, kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    for (const KeyoptFieldTable* row = table; row->var != -1; ++row)
        if (row->control == KC_CHECK)
            AppSetCheck(dialog, row->id, options != nullptr && GetItemIntVar(options, row->var) != 0);
}

// Stores exactly 1 or 0 for each check box, so another non-zero value that was there before is
// normalised on the way.
void StoreKeyoptChecks(kvDialog* dialog, const KeyoptFieldTable* table)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    for (const KeyoptFieldTable* row = table; row->var != -1; ++row)
        if (row->control == KC_CHECK)
            SetItemIntVar(row->var, DlgIsChecked(dialog, row->id) ? 1 : 0, options);
}

// Derives the effective Tsai-Wu setting from two stored variables: the combo's value if the check
// is set, otherwise 0. With the SHELL91 values, a set check and "Inverse Tsai-Wu" give 2, and a
// cleared check gives 0 while the combo's choice stays remembered. It reads the export item and
// not the dialog, so the check and the combo must be stored first.
void UpdateAnsysTsaiWuChoice()
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    SetItemIntVar(VRX_an_fctsai,
                  GetItemIntVar(options, VRX_an_fctsaiche) != 0 ? GetItemIntVar(options, VRX_an_fctsaicom) : 0,
                  options);
}

namespace {

// Help topics, one for each dialog, handed to ParamDialogMessage through the helpTopic of the
// dialog's KeyoptDialog.
constexpr int HelpShell91 = 39;
constexpr int HelpShell99 = 40;
constexpr int HelpShell131 = 41;
constexpr int HelpShell181 = 42;
constexpr int HelpShell281 = 43;
constexpr int HelpSolid46 = 44;
constexpr int HelpSolid64 = 45;

// Control ids are local to a dialog. 160 is the offset combo in the SHELL131, SHELL181 and
// SHELL281 dialogs, but the Tsai-Wu combo in SHELL91 and SHELL99 and the reference plane in
// SOLID46.
constexpr int OffsetCombo = 160;
constexpr int UserOffset = 203;
constexpr int UserOffsetUnit = 573;

// ---- the tables of each element type ----

// The KEYOPT numbers beside the combos, by the combo's field.
#define KV_K(field, number) {field, "K" #number}
// The name carries the id of the combo and the value is the id of the small field beside it: K627
// is control 619, next to combo 627. The text tables and the dialog templates both use these
// constants, which keeps a number beside its own combo.
constexpr int K627 = 619, K622 = 621, K624 = 623, K626 = 625, K629 = 628, K631 = 630, K633 = 632, K635 = 634,
              K637 = 636;

// The same combo holds a different KEYOPT in each element type, so every type has its own list.
// The number here has to agree with the variable in the option table: K627 shows "K4" because
// combo 627 stores VRX_an_key91_4.
const ControlText Shell91Texts[] = {KV_K(K627, 4), KV_K(K622, 5),  KV_K(K624, 6),  KV_K(K626, 8),
                                    KV_K(K629, 9), KV_K(K631, 10), KV_K(K633, 11), {0, nullptr}};
// The third column is the value stored for the entry and need not count up from 0: the orientation
// choices are 0, 4 and 5, and the Tsai-Wu choices start at 1. Rows of one combo must stay
// together, while the order of the combos among themselves is free.
const OptionTable Shell91Options[] = {
    {160, "Tsai-Wu", 1, VRX_an_fctsaicom},
    {160, "Inverse Tsai-Wu", 2, VRX_an_fctsaicom},
    {627, "Element orientation", 0, VRX_an_key91_4},
    {627, "User subroutine USERAN", 4, VRX_an_key91_4},
    {627, "USERAN and USANLY", 5, VRX_an_key91_4},
    {622, "Face far from center", 0, VRX_an_key91_5},
    {622, "Middle of layer", 1, VRX_an_key91_5},
    {622, "Top and bottom of layer", 2, VRX_an_key91_5},
    {622, "Top, bottom and 4 int pts", 3, VRX_an_key91_5},
    {622, "Top, bottom and 4 corners", 4, VRX_an_key91_5},
    {624, "Exclude", 0, VRX_an_key91_6},
    {624, "Include", 1, VRX_an_key91_6},
    {626, "Bottom and top faces", 0, VRX_an_key91_8},
    {626, "All layers", 1, VRX_an_key91_8},
    {629, "Exclude", 0, VRX_an_key91_9},
    {629, "Include", 1, VRX_an_key91_9},
    {631, "Maximum", 0, VRX_an_key91_10},
    {631, "All", 1, VRX_an_key91_10},
    {633, "Nodes at midsurface", 0, VRX_an_key91_11},
    {633, "Nodes at bottom surface", 1, VRX_an_key91_11},
    {633, "Nodes at top surface", 2, VRX_an_key91_11},
    {0, nullptr, 0, 0},
};
// The columns are variable, integer default, double default, kind, control id and control type.
// The control type decides which helper handles the row, so it has to match the control that the
// dialog template creates under that id.
#define KV_INT(var, value, id) {var, value, 0.0, KeyoptInt, id, KC_EDIT}
#define KV_PLAIN(var, value, id) {var, 0, value, KeyoptPlain, id, KC_EDIT}
#define KV_CHECK(var, value, id) {var, value, 0.0, KeyoptInt, id, KC_CHECK}
// Combo rows are there for their defaults only. Showing and storing skip them here, since an index
// can be turned into a value only with the option table.
#define KV_COMBO(var, value, id) {var, value, 0.0, KeyoptInt, id, KC_COMBO}
// Field tables end at variable -1, unlike the text and option tables, which end at id 0.
#define KV_END {-1, 0, 0.0, 0, 0, 0}
// Combo 160, the Tsai-Wu choice, has no row in this table, so its default does not come from here;
// SetAnsysKeyoptDefaults sets it separately.
const KeyoptFieldTable Shell91Fields[] = {
    KV_INT(VRX_an_eid, 1, 491),      KV_INT(VRX_an_rid, 1, 337),        KV_INT(VRX_an_mid, 1, 492),
    KV_PLAIN(VRX_orientation, 0.0, 493), KV_CHECK(VRX_an_sym, 1, 494),  KV_CHECK(VRX_an_fcstrain, 0, 498),
    KV_CHECK(VRX_an_fcstress, 0, 499), KV_CHECK(VRX_an_fctsaiche, 0, 495), KV_CHECK(VRX_an_fc4, 0, 500),
    KV_CHECK(VRX_an_fc5, 0, 501),    KV_CHECK(VRX_an_fc6, 0, 502),      KV_COMBO(VRX_an_key91_4, 0, 627),
    KV_COMBO(VRX_an_key91_5, 0, 622), KV_COMBO(VRX_an_key91_6, 0, 624), KV_COMBO(VRX_an_key91_8, 0, 626),
    KV_COMBO(VRX_an_key91_9, 0, 629), KV_COMBO(VRX_an_key91_10, 0, 631), KV_COMBO(VRX_an_key91_11, 0, 633),
    KV_END,
};

// Shows nine KEYOPT numbers, two more than SHELL91, which is why the fields beside combos 635 and
// 637 come into use.
const ControlText Shell99Texts[] = {KV_K(K627, 2),  KV_K(K622, 3),  KV_K(K624, 4),  KV_K(K626, 5),
                                    KV_K(K629, 6),  KV_K(K631, 8),  KV_K(K633, 9),  KV_K(K635, 10),
                                    KV_K(K637, 11), {0, nullptr}};
// The order of the rows for 622 matters beyond the display: ApplyShell99InputForm keeps just the
// first three of them for a matrix input. The rows for 627 are also tied to that function, which
// tests for index 1, the entry stored as 2.
const OptionTable Shell99Options[] = {
    {160, "Tsai-Wu", 0, VRX_an_fctsaicom},
    {160, "Inverse Tsai-Wu", 1, VRX_an_fctsaicom},
    {627, "Const thick layers", 0, VRX_an_key99_2},
    {627, "Matrix input linear", 2, VRX_an_key99_2},
    {622, "No extra output", 0, VRX_an_key99_3},
    {622, "Integration pt strain", 1, VRX_an_key99_3},
    {622, "Nodal force and moment", 2, VRX_an_key99_3},
    {622, "Force and moment", 3, VRX_an_key99_3},
    {622, "Combination of all three", 4, VRX_an_key99_3},
    {624, "Element orientation", 0, VRX_an_key99_4},
    {624, "User subroutine USERAN", 4, VRX_an_key99_4},
    {624, "USERAN and USANLY", 5, VRX_an_key99_4},
    {626, "Strains only", 0, VRX_an_key99_5},
    {626, "Stresses only", 1, VRX_an_key99_5},
    {626, "Strains and stresses", 2, VRX_an_key99_5},
    {629, "No extra output", 0, VRX_an_key99_6},
    {629, "Failure and shear summary", 1, VRX_an_key99_6},
    {629, "Integration pts top and bottom", 2, VRX_an_key99_6},
    {629, "All layer centroids", 3, VRX_an_key99_6},
    {629, "All layer corners", 4, VRX_an_key99_6},
    {629, "All layer failure and shear", 5, VRX_an_key99_6},
    {631, "Bottom and top faces", 0, VRX_an_key99_8},
    {631, "All layers", 1, VRX_an_key99_8},
    {633, "Top and bot of layers", 0, VRX_an_key99_9},
    {633, "Midthickness of layers", 1, VRX_an_key99_9},
    {635, "Exclude", 0, VRX_an_key99_10},
    {635, "Include", 1, VRX_an_key99_10},
    {635, "+ file.abd(lin)", 2, VRX_an_key99_10},
    {635, "+ file.abd(quad)", 3, VRX_an_key99_10},
    {637, "Nodes at midsurface", 0, VRX_an_key99_11},
    {637, "Nodes at bottom surface", 1, VRX_an_key99_11},
    {637, "Nodes at top surface", 2, VRX_an_key99_11},
    {0, nullptr, 0, 0},
};
// Several ids mean something else than in SHELL91: 492 is the first output layer instead of the
// material, and 499 is the orientation edit instead of a check box. Rows therefore cannot be
// copied between the tables without checking the ids against the template.
const KeyoptFieldTable Shell99Fields[] = {
    KV_INT(VRX_an_eid, 1, 491),       KV_INT(VRX_an_rid, 1, 337),          KV_INT(VRX_an_lp1, 1, 492),
    KV_INT(VRX_an_lp2, 0, 493),       KV_PLAIN(VRX_an_efs, 0.0, 494),      KV_INT(VRX_an_mid, 1, 498),
    KV_PLAIN(VRX_orientation, 0.0, 499), KV_CHECK(VRX_an_sym, 0, 495),     KV_CHECK(VRX_an_fcstrain, 0, 500),
    KV_CHECK(VRX_an_fcstress, 0, 501), KV_CHECK(VRX_an_fctsaiche, 0, 502), KV_CHECK(VRX_an_fc4, 0, 496),
    KV_CHECK(VRX_an_fc5, 0, 497),     KV_CHECK(VRX_an_fc6, 0, 503),        KV_COMBO(VRX_an_fctsaicom, 0, 160),
    KV_COMBO(VRX_an_key99_2, 0, 627), KV_COMBO(VRX_an_key99_3, 0, 622),    KV_COMBO(VRX_an_key99_4, 0, 624),
    KV_COMBO(VRX_an_key99_5, 0, 626), KV_COMBO(VRX_an_key99_6, 0, 629),    KV_COMBO(VRX_an_key99_8, 0, 631),
    KV_COMBO(VRX_an_key99_9, 0, 633), KV_COMBO(VRX_an_key99_10, 0, 635),   KV_COMBO(VRX_an_key99_11, 0, 637),
    KV_END,
};

// The stored value is the number of points itself, so the indexes 0 to 4 become 1, 3, 5, 7 and 9.
// The default 3 in the field tables thus selects the second entry.
#define KV_INTEGRATION_POINTS                                                                                    \
    {629, "1", 1, VRX_an_integrpts}, {629, "3", 3, VRX_an_integrpts}, {629, "5", 5, VRX_an_integrpts},           \
        {629, "7", 7, VRX_an_integrpts}, {629, "9", 9, VRX_an_integrpts}
// Combos 160 and 629 are missing here because they hold shell section settings and not KEYOPTs;
// the template has no number field beside them.
const ControlText Shell131Texts[] = {KV_K(K627, 2), KV_K(K622, 3), KV_K(K624, 4), KV_K(K626, 6), {0, nullptr}};
// ApplyShell131Variation depends on "No variation" being the third entry of combo 622, at index 2.
const OptionTable Shell131Options[] = {
    {627, "Average film temp", 0, VRX_an_key131_2},
    {627, "Element surf temp", 1, VRX_an_key131_2},
    {627, "Fluid bulk temp", 2, VRX_an_key131_2},
    {627, "Differential temp", 3, VRX_an_key131_2},
    {622, "Quadratic", 0, VRX_an_key131_3},
    {622, "Linear", 1, VRX_an_key131_3},
    {622, "No variation", 2, VRX_an_key131_3},
    {624, "0", 0, VRX_an_key131_4},
    {624, "From laminate", 1, VRX_an_key131_4},
    {626, "Thermal shell", 0, VRX_an_key131_6},
    {626, "Paint (TBOT -> TEMP)", 1, VRX_an_key131_6},
    {160, "Mid", 0, VRX_an_offset},
    {160, "Top", 1, VRX_an_offset},
    {160, "Bot", 2, VRX_an_offset},
    KV_INTEGRATION_POINTS,
    {0, nullptr, 0, 0},
};
// The default of VRX_an_integrpts is a value, not an index: 3 means three integration points.
const KeyoptFieldTable Shell131Fields[] = {
    KV_INT(VRX_an_eid, 1, 491),       KV_INT(VRX_an_mid, 1, 498),       KV_PLAIN(VRX_orientation, 0.0, 499),
    KV_INT(VRX_an_shellid, 1, 851),   KV_COMBO(VRX_an_key131_2, 0, 627), KV_COMBO(VRX_an_key131_3, 0, 622),
    KV_COMBO(VRX_an_key131_4, 0, 624), KV_COMBO(VRX_an_key131_6, 0, 626), KV_COMBO(VRX_an_offset, 0, 160),
    KV_COMBO(VRX_an_integrpts, 3, 629), KV_END,
};

// Rows may come in any order, since each names its own field; here they follow the KEYOPT numbers.
const ControlText Shell181Texts[] = {KV_K(K631, 1), KV_K(K627, 3), KV_K(K622, 8), KV_K(K624, 9),
                                     KV_K(K626, 10), {0, nullptr}};
#define KV_OFFSETS                                                                                               \
    {160, "Mid", 0, VRX_an_offset}, {160, "Top", 1, VRX_an_offset}, {160, "Bot", 2, VRX_an_offset},              \
        {160, "User", 3, VRX_an_offset}
// Combo 627 shows that index and value differ: "Full with incompatible modes" is index 1 but is
// stored as 2. For the offset entries both are equal, and ApplyUserOffset relies on "User" being
// at index 3.
const OptionTable Shell181Options[] = {
    {631, "Bending and membrane", 0, VRX_an_key181_1},
    {631, "Membrane only", 1, VRX_an_key181_1},
    {627, "Reduced with hourglass control", 0, VRX_an_key181_3},
    {627, "Full with incompatible modes", 2, VRX_an_key181_3},
    {622, "Bottom of bottom and top of top layer", 0, VRX_an_key181_8},
    {622, "All layers", 1, VRX_an_key181_8},
    {622, "All layers + Mid", 2, VRX_an_key181_8},
    {624, "No user subroutine", 0, VRX_an_key181_9},
    {624, "User subroutine", 1, VRX_an_key181_9},
    {626, "No user subroutine", 0, VRX_an_key181_10},
    {626, "User subroutine", 1, VRX_an_key181_10},
    KV_OFFSETS,
    KV_INTEGRATION_POINTS,
    {0, nullptr, 0, 0},
};
// The user offset is a length in its display unit and has no default.
#define KV_SHELL_SECTION_FIELDS                                                                                  \
    KV_INT(VRX_an_eid, 1, 491), KV_INT(VRX_an_mid, 1, 498), KV_PLAIN(VRX_orientation, 0.0, 499),                 \
        KV_INT(VRX_an_shellid, 1, 851), {VRX_an_useroffset, 0, 0.0, QC_DISPLACEMENT, UserOffset, KC_EDIT},        \
        KV_CHECK(VRX_an_stiffnessComputed, 0, 1074), KV_COMBO(VRX_an_offset, 0, 160),                            \
        KV_COMBO(VRX_an_integrpts, 3, 629)
// Adds the KEYOPT combos of SHELL181 to the section rows that it shares with SHELL281. The
// defaults for both element codes 7 and 8 come from this table.
const KeyoptFieldTable Shell181Fields[] = {
    KV_SHELL_SECTION_FIELDS,           KV_COMBO(VRX_an_key181_1, 0, 631), KV_COMBO(VRX_an_key181_3, 0, 627),
    KV_COMBO(VRX_an_key181_8, 0, 622), KV_COMBO(VRX_an_key181_9, 0, 624), KV_COMBO(VRX_an_key181_10, 0, 626),
    KV_END,
};

// There is no entry for K627, as the SHELL281 dialog has no integration combo.
const ControlText Shell281Texts[] = {KV_K(K631, 1), KV_K(K622, 8), KV_K(K624, 9), KV_K(K626, 10), {0, nullptr}};
// Same choices as SHELL181 without combo 627, but with variables of its own, so the two element
// types keep separate KEYOPT settings. The offset and the integration points are shared variables.
const OptionTable Shell281Options[] = {
    {631, "Bending and membrane", 0, VRX_an_key281_1},
    {631, "Membrane only", 1, VRX_an_key281_1},
    {622, "Bottom of bottom and top of top layer", 0, VRX_an_key281_8},
    {622, "All layers", 1, VRX_an_key281_8},
    {622, "All layers + Mid", 2, VRX_an_key281_8},
    {624, "No user subroutine", 0, VRX_an_key281_9},
    {624, "User subroutine", 1, VRX_an_key281_9},
    {626, "No user subroutine", 0, VRX_an_key281_10},
    {626, "User subroutine", 1, VRX_an_key281_10},
    KV_OFFSETS,
    KV_INTEGRATION_POINTS,
    {0, nullptr, 0, 0},
};
// Through the shared rows, setting the defaults of this type also resets the section id, offset
// and integration points that SHELL181 uses.
const KeyoptFieldTable Shell281Fields[] = {
    KV_SHELL_SECTION_FIELDS,           KV_COMBO(VRX_an_key281_1, 0, 631), KV_COMBO(VRX_an_key281_8, 0, 622),
    KV_COMBO(VRX_an_key281_9, 0, 624), KV_COMBO(VRX_an_key281_10, 0, 626), KV_END,
};

// Combos 622, 624, 633 and 635 are not used by this element type, so the template leaves out their
// number fields too.
const ControlText Solid64Texts[] = {KV_K(K627, 1), KV_K(K626, 4), KV_K(K629, 5), KV_K(K631, 6), KV_K(K637, 9),
                                    {0, nullptr}};
// For combo 631 the third entry is stored as 4, so the value has to be looked up in the table and
// cannot be taken from the index.
const OptionTable Solid64Options[] = {
    {627, "Include", 0, VRX_an_key64_1},
    {627, "Exclude", 1, VRX_an_key64_1},
    {626, "Inverted", 0, VRX_an_key64_4},
    {626, "Not inverted", 1, VRX_an_key64_4},
    {629, "No extra output", 0, VRX_an_key64_5},
    {629, "Integration points", 1, VRX_an_key64_5},
    {629, "Nodal stresses", 2, VRX_an_key64_5},
    {631, "Parallel to global", 0, VRX_an_key64_6},
    {631, "By element I-J side", 1, VRX_an_key64_6},
    {631, "User subroutine USERAN", 4, VRX_an_key64_6},
    {637, "Exclude", 0, VRX_an_key64_9},
    {637, "Include", 1, VRX_an_key64_9},
    {0, nullptr, 0, 0},
};
// Holds edit and combo rows only; the check box helpers run over this table without finding
// anything to do.
const KeyoptFieldTable Solid64Fields[] = {
    KV_INT(VRX_an_eid, 1, 491),       KV_INT(VRX_an_rid, 1, 337),       KV_INT(VRX_an_mid, 1, 492),
    KV_PLAIN(VRX_orientation, 0.0, 493), KV_COMBO(VRX_an_key64_1, 0, 627), KV_COMBO(VRX_an_key64_4, 0, 626),
    KV_COMBO(VRX_an_key64_5, 0, 629), KV_COMBO(VRX_an_key64_6, 0, 631), KV_COMBO(VRX_an_key64_9, 0, 637),
    KV_END,
};

// Uses all nine number fields. Combo 622 is KEYOPT 2 here and KEYOPT 3 in SHELL99, although the
// input form text is the same as an entry of combo 627 there.
const ControlText Solid46Texts[] = {KV_K(K627, 1), KV_K(K622, 2), KV_K(K624, 3),  KV_K(K626, 4), KV_K(K629, 5),
                                    KV_K(K631, 6), KV_K(K633, 8), KV_K(K635, 9), KV_K(K637, 10), {0, nullptr}};
// The reference plane counts Middle, Bottom, Top as 0, 1, 2, whereas the shell offsets count Mid,
// Top, Bot. The two lists store into different variables and must not be merged.
const OptionTable Solid46Options[] = {
    {160, "Middle", 0, VRX_an_kref},
    {160, "Bottom", 1, VRX_an_kref},
    {160, "Top", 2, VRX_an_kref},
    {627, "Include", 0, VRX_an_key46_1},
    {627, "Exclude", 1, VRX_an_key46_1},
    {622, "Const thick layers", 0, VRX_an_key46_2},
    {624, "No extra output", 0, VRX_an_key46_3},
    {624, "Integration pt strain", 1, VRX_an_key46_3},
    {624, "Nodal force and moment", 2, VRX_an_key46_3},
    {624, "Combination", 3, VRX_an_key46_3},
    {626, "Element orientation", 0, VRX_an_key46_4},
    {626, "User subroutine USERAN", 4, VRX_an_key46_4},
    {626, "USERAN and USANLY", 5, VRX_an_key46_4},
    {629, "Strains only", 0, VRX_an_key46_5},
    {629, "Stresses only", 1, VRX_an_key46_5},
    {629, "Strains and stresses", 2, VRX_an_key46_5},
    {631, "No extra output", 0, VRX_an_key46_6},
    {631, "Failure and shear summary", 1, VRX_an_key46_6},
    {631, "Integration pts top and bottom", 2, VRX_an_key46_6},
    {631, "All layer centroids", 3, VRX_an_key46_6},
    {631, "All layer corners", 4, VRX_an_key46_6},
    {631, "Failure and shear all layers", 5, VRX_an_key46_6},
    {633, "Bottom and top faces", 0, VRX_an_key46_8},
    {633, "All layers", 1, VRX_an_key46_8},
    {635, "Top and bot of layers", 0, VRX_an_key46_9},
    {635, "Mid thickness of layers", 1, VRX_an_key46_9},
    {637, "Exclude", 0, VRX_an_key46_10},
    {637, "Include", 1, VRX_an_key46_10},
    {0, nullptr, 0, 0},
};
// The temperature is a plain number: it is shown with three decimals and read as QC_PLAIN, with
// the unit written into the label text of the template.
const KeyoptFieldTable Solid46Fields[] = {
    KV_INT(VRX_an_eid, 1, 491),        KV_INT(VRX_an_rid, 1, 337),        KV_INT(VRX_an_lp1, 1, 492),
    KV_INT(VRX_an_lp2, 0, 493),        KV_INT(VRX_an_mid, 1, 494),        KV_PLAIN(VRX_orientation, 0.0, 498),
    KV_PLAIN(VRX_an_temp, 0.0, 495),   KV_CHECK(VRX_an_sym, 0, 499),      KV_COMBO(VRX_an_kref, 0, 160),
    KV_COMBO(VRX_an_key46_1, 0, 627),  KV_COMBO(VRX_an_key46_2, 0, 622),  KV_COMBO(VRX_an_key46_3, 0, 624),
    KV_COMBO(VRX_an_key46_4, 0, 626),  KV_COMBO(VRX_an_key46_5, 0, 629),  KV_COMBO(VRX_an_key46_6, 0, 631),
    KV_COMBO(VRX_an_key46_8, 0, 633),  KV_COMBO(VRX_an_key46_9, 0, 635),  KV_COMBO(VRX_an_key46_10, 0, 637),
    KV_END,
};
#undef KV_SHELL_SECTION_FIELDS
#undef KV_OFFSETS
#undef KV_INTEGRATION_POINTS
#undef KV_END
#undef KV_COMBO
#undef KV_CHECK
#undef KV_PLAIN
#undef KV_INT
#undef KV_K

// ---- the dialog templates ----

#define KV_EDIT(id, y, text)                                                                                     \
    {CT_LABEL, -1, nullptr, 6, (y) + 2, 110, 8, 0, text}, { CT_EDIT, id, nullptr, 120, y, 50, 12, 0, nullptr }
// Reuses the name of the table macro undefined above. This one builds a control of a dialog
// template and not a row of a field table.
#define KV_CHECK(id, y, text) {CT_CHECKBOX, id, nullptr, 6, y, 164, 12, 0, text}
// One line of the right-hand column: label, number field and combo. The label sits 2 units lower
// than the other two so that its text lines up with theirs.
#define KV_KEYOPT(combo, field, y, text)                                                                         \
    {CT_LABEL, -1, nullptr, 196, (y) + 2, 150, 8, 0, text}, {CT_EDIT, field, nullptr, 348, y, 18, 12, 0, nullptr}, \
    {                                                                                                             \
        CT_COMBOBOX, combo, nullptr, 370, y, 150, 80, 0, nullptr                                                  \
    }
// Includes the CT_END entry that closes the control list, so it has to be the last item of every
// template.
#define KV_BUTTONS(y)                                                                                            \
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 362, y, 50, 14, 0, "OK"},                                                   \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 416, y, 50, 14, 0, "Cancel"},                                   \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 470, y, 50, 14, 0, "Help"},                                         \
    {                                                                                                             \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                \
    }

// The Tsai-Wu check box is written out instead of using KV_CHECK, whose width of 164 would run
// under combo 160 on the same line. The group box spans y 90 to 196 and the buttons start at 204,
// so a further criterion needs both moved.
const ControlTemplate Shell91Controls[] = {
    KV_EDIT(491, 8, "Element id number"),
    KV_EDIT(337, 24, "Real constant set number"),
    KV_EDIT(492, 40, "Material id number"),
    KV_EDIT(493, 56, "Laminate orientation (\u00b0)"),
    KV_CHECK(494, 74, "Symmetric definition option"),
    {CT_GROUPBOX, -1, nullptr, 4, 90, 170, 106, 0, "Failure criteria"},
    KV_CHECK(498, 102, "Maximum strain"),
    KV_CHECK(499, 116, "Maximum stress"),
    {CT_CHECKBOX, 495, nullptr, 10, 130, 60, 12, 0, "Tsai-Wu"},
    {CT_COMBOBOX, 160, nullptr, 72, 130, 98, 60, 0, nullptr},
    KV_CHECK(500, 146, "User-defined FC4"),
    KV_CHECK(501, 160, "User-defined FC5"),
    KV_CHECK(502, 174, "User-defined FC6"),
    KV_KEYOPT(627, K627, 8, "Element coordinate system defined by"),
    KV_KEYOPT(622, K622, 24, "Element output per layer"),
    KV_KEYOPT(624, K624, 40, "Interlaminar shear stress output"),
    KV_KEYOPT(626, K626, 56, "Storage of layer data"),
    KV_KEYOPT(629, K629, 72, "Thick sandwich option"),
    KV_KEYOPT(631, K631, 88, "Failure criteria print summary"),
    KV_KEYOPT(633, K633, 104, "Node offset option"),
    KV_BUTTONS(204),
};
// The left column is longer than in SHELL91 by three edit lines of 16 units, which shifts the
// criteria and the buttons down by 48: the buttons go from 204 to 252.
const ControlTemplate Shell99Controls[] = {
    KV_EDIT(491, 8, "Element id number"),
    KV_EDIT(337, 24, "Real constant set number"),
    KV_EDIT(492, 40, "First layer for output"),
    KV_EDIT(493, 56, "Second layer for output"),
    KV_EDIT(494, 72, "Elastic foundation stiffness (Pa)"),
    KV_EDIT(498, 88, "Material id number"),
    KV_EDIT(499, 104, "Laminate orientation (\u00b0)"),
    KV_CHECK(495, 122, "Symmetric definition option"),
    {CT_GROUPBOX, -1, nullptr, 4, 138, 170, 106, 0, "Failure criteria"},
    KV_CHECK(500, 150, "Maximum strain"),
    KV_CHECK(501, 164, "Maximum stress"),
    {CT_CHECKBOX, 502, nullptr, 10, 178, 60, 12, 0, "Tsai-Wu"},
    {CT_COMBOBOX, 160, nullptr, 72, 178, 98, 60, 0, nullptr},
    KV_CHECK(496, 194, "User-defined FC4"),
    KV_CHECK(497, 208, "User-defined FC5"),
    KV_CHECK(503, 222, "User-defined FC6"),
    KV_KEYOPT(627, K627, 8, "Input form"),
    KV_KEYOPT(622, K622, 24, "Extra element output"),
    KV_KEYOPT(624, K624, 40, "Element coordinate system defined by"),
    KV_KEYOPT(626, K626, 56, "Strain or stress output"),
    KV_KEYOPT(629, K629, 72, "Extra element output"),
    KV_KEYOPT(631, K631, 88, "Storage of layer data"),
    KV_KEYOPT(633, K633, 104, "Evaluation of strains and stresses at"),
    KV_KEYOPT(635, K635, 120, "Material property matrix output"),
    KV_KEYOPT(637, K637, 136, "Node offset option"),
    KV_BUTTONS(252),
};
// Combo 629 is in the section group on the left, so it is placed by hand and gets no KEYOPT number
// field.
const ControlTemplate Shell131Controls[] = {
    KV_EDIT(491, 8, "Id number"),
    KV_EDIT(498, 24, "Property id number"),
    KV_EDIT(499, 40, "Laminate orientation (\u00b0)"),
    {CT_GROUPBOX, -1, nullptr, 4, 58, 170, 60, 0, "Shell section"},
    {CT_LABEL, -1, nullptr, 10, 72, 106, 8, 0, "Id number"},
    {CT_EDIT, 851, nullptr, 120, 70, 50, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 10, 88, 106, 8, 0, "Offset"},
    {CT_COMBOBOX, OffsetCombo, nullptr, 120, 86, 50, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 10, 104, 106, 8, 0, "Integration points"},
    {CT_COMBOBOX, 629, nullptr, 120, 102, 50, 60, 0, nullptr},
    KV_KEYOPT(627, K627, 8, "Evaluate film coefficient at"),
    KV_KEYOPT(622, K622, 24, "Temp variation through layer"),
    KV_KEYOPT(624, K624, 40, "Number of layers"),
    KV_KEYOPT(626, K626, 56, "Application"),
    KV_BUTTONS(126),
};
// The left half shared by the SHELL181 and SHELL281 templates. The unit label is created empty and
// gets its text from ApplyUserOffset. The last control ends at y 154, just above the buttons that
// both templates put at 158.
#define KV_SHELL_SECTION_CONTROLS                                                                                \
    KV_EDIT(491, 8, "Id number"), KV_EDIT(498, 24, "Property id number"),                                        \
        KV_EDIT(499, 40, "Laminate orientation (\u00b0)"),                                                       \
        {CT_GROUPBOX, -1, nullptr, 4, 58, 170, 78, 0, "Shell section"},                                          \
        {CT_LABEL, -1, nullptr, 10, 72, 106, 8, 0, "Id number"}, {CT_EDIT, 851, nullptr, 120, 70, 50, 12, 0, nullptr}, \
        {CT_LABEL, -1, nullptr, 10, 88, 106, 8, 0, "Offset"},                                                     \
        {CT_COMBOBOX, OffsetCombo, nullptr, 120, 86, 50, 60, 0, nullptr},                                         \
        {CT_LABEL, -1, nullptr, 10, 104, 72, 8, 0, "User defined value"},                                         \
        {CT_LABEL, UserOffsetUnit, nullptr, 84, 104, 30, 8, 0, ""},                                               \
        {CT_EDIT, UserOffset, nullptr, 120, 102, 50, 12, 0, nullptr},                                             \
        {CT_LABEL, -1, nullptr, 10, 120, 106, 8, 0, "Integration points"},                                        \
        {CT_COMBOBOX, 629, nullptr, 120, 118, 50, 60, 0, nullptr},                                                \
        {CT_CHECKBOX, 1074, nullptr, 6, 142, 260, 12, 0, "Transverse shear stiffness computed by Korvan"}
// Combos follow the KEYOPT numbers and not the ids: 631 is on top because it holds KEYOPT 1.
const ControlTemplate Shell181Controls[] = {
    KV_SHELL_SECTION_CONTROLS,
    KV_KEYOPT(631, K631, 8, "Element stiffness"),
    KV_KEYOPT(627, K627, 24, "Integration"),
    KV_KEYOPT(622, K622, 40, "Data store"),
    KV_KEYOPT(624, K624, 56, "Initial thickness"),
    KV_KEYOPT(626, K626, 72, "Initial stress"),
    KV_BUTTONS(158),
};
// With one combo fewer than SHELL181 the rest move up by one line of 16 units; the buttons stay,
// as the left half sets the height.
const ControlTemplate Shell281Controls[] = {
    KV_SHELL_SECTION_CONTROLS,
    KV_KEYOPT(631, K631, 8, "Element stiffness"),
    KV_KEYOPT(622, K622, 24, "Data store"),
    KV_KEYOPT(624, K624, 40, "Initial thickness"),
    KV_KEYOPT(626, K626, 56, "Initial stress"),
    KV_BUTTONS(158),
};
// Short enough for the buttons to sit at 94, below the combo line at 72 and clear of its 12-unit
// number field.
const ControlTemplate Solid64Controls[] = {
    KV_EDIT(491, 8, "Element id number"),
    KV_EDIT(337, 24, "Real constant set number"),
    KV_EDIT(492, 40, "Material id number"),
    KV_EDIT(493, 56, "Laminate orientation (\u00b0)"),
    KV_KEYOPT(627, K627, 8, "Extra displacement shapes"),
    KV_KEYOPT(626, K626, 24, "Material property matrix"),
    KV_KEYOPT(629, K629, 40, "Extra stress output"),
    KV_KEYOPT(631, K631, 56, "Element coordinate system defined by"),
    KV_KEYOPT(637, K637, 72, "Material matrix output"),
    KV_BUTTONS(94),
};
// The reference plane combo at y 138 is the lowest control of the left column. Its label is 2
// units lower, the same shift that KV_EDIT and KV_KEYOPT apply.
const ControlTemplate Solid46Controls[] = {
    KV_EDIT(491, 8, "Element id number"),
    KV_EDIT(337, 24, "Real constant set number"),
    KV_EDIT(492, 40, "First layer for output"),
    KV_EDIT(493, 56, "Second layer for output"),
    KV_EDIT(494, 72, "Material id number"),
    KV_EDIT(498, 88, "Laminate orientation (\u00b0)"),
    KV_EDIT(495, 104, "Material temperature (\u00b0C)"),
    KV_CHECK(499, 122, "Symmetric definition option"),
    {CT_LABEL, -1, nullptr, 6, 140, 110, 8, 0, "Element reference plane"},
    {CT_COMBOBOX, 160, nullptr, 120, 138, 50, 60, 0, nullptr},
    KV_KEYOPT(627, K627, 8, "Extra displacement shapes"),
    KV_KEYOPT(622, K622, 24, "Input form"),
    KV_KEYOPT(624, K624, 40, "Extra element output"),
    KV_KEYOPT(626, K626, 56, "Element coordinate system defined by"),
    KV_KEYOPT(629, K629, 72, "Strain or stress output"),
    KV_KEYOPT(631, K631, 88, "Extra strain or stress output"),
    KV_KEYOPT(633, K633, 104, "Storage layer data"),
    KV_KEYOPT(635, K635, 120, "Evaluation of strains and stresses"),
    KV_KEYOPT(637, K637, 136, "Material property matrix output"),
    KV_BUTTONS(160),
};
#undef KV_SHELL_SECTION_CONTROLS
#undef KV_BUTTONS
#undef KV_KEYOPT
#undef KV_CHECK
#undef KV_EDIT

// The list ends with a row of null pointers, which has to stay last when a dialog is added.
const DialogTemplate AnsysKeyoptTemplates[] = {
    {"ANSYSSHELL91", "FE Export ANSYS SHELL91 parameters", Shell91Controls, 0},
    {"ANSYSSHELL99", "FE Export ANSYS SHELL99 parameters", Shell99Controls, 0},
    {"ANSYSSHELL131", "FE Export ANSYS SHELL 131 parameters", Shell131Controls, 0},
    {"ANSYSSHELL181", "FE Export ANSYS SHELL181 parameters", Shell181Controls, 0},
    {"ANSYSSHELL281", "FE Export ANSYS SHELL281 parameters", Shell281Controls, 0},
    {"ANSYSSOLID64", "FE Export ANSYS SOLID64 parameters", Solid64Controls, 0},
    {"ANSYSSOLID46", "FE Export ANSYS SOLID46 parameters", Solid46Controls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// One member of the family: its tables, help topic and own rules.
struct KeyoptDialog {
    // These three tables and the dialog template describe the same controls from different sides,
    // so a new control usually means a change in more than one of them.
    const ControlText* texts;
    const OptionTable* options;
    const KeyoptFieldTable* fields;
    int helpTopic;
    // Otherwise the id of the check box, 495 in SHELL91 and 502 in SHELL99.
    int tsaiWuCheck; // 0: no Tsai-Wu choice
    // Null if the dialog has no dependent controls. A rule reads the current combo indexes, so it
    // may run only after the combos are filled and selected. A new rule also needs its combo in
    // RuleCombo, or it is applied at the start of the dialog and not on a change.
    void (*rule)(kvDialog*);
};

// The input form of SHELL99: a matrix input has no thick-layer options and
// offers the first three extra outputs only.
void ApplyShell99InputForm(kvDialog* dialog)
{
    // Index 1 is "Matrix input linear". Anything else, including no selection, is treated as
    // constant thickness.
    const bool constantLayers = DlgGetComboIndex(dialog, 627) != 1;
    DlgEnable(dialog, 629, constantLayers);
    DlgEnable(dialog, 633, constantLayers);
    kvWidget* output = AppGetControl(dialog, 622);
    // The choice has to be read before the list is cleared, because it is restored from this index
    // at the end.
    const int chosen = AppCombo_GetIndex(output);
    AppCombo_Clear(output);
    int shown = 0;
    // Only entries at the end of the list are dropped, so the remaining indexes still match the
    // rows of Shell99Options and StoreOptionCombos keeps working on the shortened combo.
    for (const OptionTable* row = Shell99Options; row->id > 0; ++row)
        if (row->id == 622 && (constantLayers || shown < 3)) {
            AppCombo_Insert(row->text, output, -1);
            ++shown;
        }
    // A choice that is no longer in the list falls back to the first entry. With a matrix input
    // three entries are shown: index 4 becomes 0, index 2 is kept, and -1 for no selection passes
    // through.
    AppCombo_SetIndex(output, chosen >= shown ? 0 : chosen);
}

// SHELL131: without a temperature variation through the layer the
// application and the property id do not apply.
void ApplyShell131Variation(kvDialog* dialog)
{
    // Index 2 is "No variation".
    const bool varies = DlgGetComboIndex(dialog, 622) != 2;
    DlgEnable(dialog, 626, varies);
    DlgEnable(dialog, 498, varies);
}

// SHELL181 and SHELL281: the offset value is the user's for "User" only.
void ApplyUserOffset(kvDialog* dialog)
{
    // Index 3 is "User". The value field is switched off for the other entries, but its content is
    // not cleared.
    DlgEnable(dialog, UserOffset, DlgGetComboIndex(dialog, OffsetCombo) == 3);
    // The label is empty in the template, so this call during the initialisation is what makes the
    // unit appear.
    DlgSetLabelText(dialog, UserOffsetUnit, GetUnitLabel(QC_DISPLACEMENT));
}

// RuleCombo tells some of these objects apart by address, so they are passed on by reference and
// must not be copied.
const KeyoptDialog Shell91Dialog = {Shell91Texts, Shell91Options, Shell91Fields, HelpShell91, 495, nullptr};
const KeyoptDialog Shell99Dialog = {Shell99Texts, Shell99Options, Shell99Fields, HelpShell99, 502,
                                    ApplyShell99InputForm};
const KeyoptDialog Shell131Dialog = {Shell131Texts, Shell131Options, Shell131Fields, HelpShell131, 0,
                                     ApplyShell131Variation};
// SHELL181 and SHELL281 share one rule, and RuleCombo recognises both by it.
const KeyoptDialog Shell181Dialog = {Shell181Texts, Shell181Options, Shell181Fields, HelpShell181, 0, ApplyUserOffset};
const KeyoptDialog Shell281Dialog = {Shell281Texts, Shell281Options, Shell281Fields, HelpShell281, 0, ApplyUserOffset};
const KeyoptDialog Solid64Dialog = {Solid64Texts, Solid64Options, Solid64Fields, HelpSolid64, 0, nullptr};
const KeyoptDialog Solid46Dialog = {Solid46Texts, Solid46Options, Solid46Fields, HelpSolid46, 0, nullptr};

// The member of the open dialog (modal, so one at a time).
const KeyoptDialog* OpenMember = nullptr;

// The callback that ParamDialogMessage is given. It receives nothing but the dialog, so it finds
// its tables through OpenMember. It returns 0 if an edit field was rejected and 1 once everything
// is stored.
int CommitKeyoptDialog(kvDialog* dialog)
{
    const KeyoptDialog& member = *OpenMember;
    // The edit fields come first because they are the only controls that can be rejected; checks
    // and combos are then left unstored.
    if (!StoreKeyoptFields(dialog, member.fields))
        return 0;
    StoreKeyoptChecks(dialog, member.fields);
    StoreOptionCombos(member.options, dialog);
    if (member.tsaiWuCheck != 0) {
        // Works on the stored check and combo, so it has to follow the two store calls above.
        UpdateAnsysTsaiWuChoice();
        if (!DlgIsChecked(dialog, member.tsaiWuCheck))
            if (Handle options = GetCurrentItem(IT_FEXPORT))
                SetItemIntVar(VRX_an_fctsai, 0, options);
    }
    return 1;
}

// The combo whose change re-applies the member's own rule.
int RuleCombo(const KeyoptDialog& member)
{
    // Compares the address, not the contents. Members without a rule fall through to the 0 at the
    // end, so a non-zero result goes with a rule that can be called.
    if (&member == &Shell99Dialog)
        return 627;
    if (&member == &Shell131Dialog)
        return 622;
    if (member.rule == ApplyUserOffset)
        return OffsetCombo;
    return 0;
}

// Common message handler of all the dialogs. It fills the controls at the start, re-applies the
// member's rule when the combo that governs it changes, and hands everything else to
// ParamDialogMessage.
int KeyoptDialogMessage(const KeyoptDialog& member, kvDialog* dialog, int code, intptr_t value)
{
    // Set with every message, so that CommitKeyoptDialog sees the right member whenever it is
    // called from within ParamDialogMessage.
    OpenMember = &member;
    if (code == MSG_INIT) {
        SetControlTexts(dialog, member.texts);
        // The order of these calls matters: an entry can be selected only once the combos are
        // filled, and the rule needs the selections. For SHELL99 with a matrix input and a stored
        // extra output of 4, index 4 is selected first and the rule then shortens the list and
        // falls back to index 0.
        FillOptionCombos(dialog, member.options);
        ShowOptionCombos(member.options, dialog);
        ShowKeyoptFields(member.fields, dialog);
        ShowKeyoptChecks(member.fields, dialog);
        if (member.rule != nullptr)
            member.rule(dialog);
        return 0;
    }
    // For control events the code is the control id. The test against 0 is needed because
    // RuleCombo returns 0 for members without a rule: a code of 0 would otherwise match and call a
    // null pointer.
    if (code != 0 && code == RuleCombo(member) && (value == EV_COMBO_PICKED || value == EV_SELECTION)) {
        member.rule(dialog);
        return 0;
    }
    return ParamDialogMessage(dialog, code, member.helpTopic, CommitKeyoptDialog);
}

} // namespace

// Resets the export item to the defaults of one element type, chosen by its code from 4 to 11.
// Many variables are shared between the types, so this also overwrites values that were entered
// for another one.
void SetAnsysKeyoptDefaults(int code)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    // Done before the code is examined, so the orientation is reset even for codes that have no
    // table here.
    SetItemDoubleVar(0.0, VRX_orientation, options);
    const KeyoptFieldTable* table = nullptr;
    switch (code) {
    case 4: table = Shell91Fields; break;
    case 5: table = Shell99Fields; break;
    case 6: table = Shell131Fields; break;
    // Both codes use the SHELL181 table.
    case 7:
    case 8: table = Shell181Fields; break;
    case 9: table = Shell281Fields; break;
    case 10: table = Solid64Fields; break;
    case 11: table = Solid46Fields; break;
    default: return;
    }
    SetKeyoptFieldDefaults(table);
    // Shell91Fields has no row for this combo. Its values are 1 and 2, while the SHELL99 table
    // sets the same variable to 0, which would match no entry in the SHELL91 dialog.
    if (code == 4)
        SetItemIntVar(VRX_an_fctsaicom, 1, options);
}

// The dialog procedures have the same signature without a place for the member, so each type needs
// a small one of its own that adds it.
int AnsysShell91DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Shell91Dialog, dialog, code, value);
}
int AnsysShell99DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Shell99Dialog, dialog, code, value);
}
int AnsysShell131DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Shell131Dialog, dialog, code, value);
}
int AnsysShell181DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Shell181Dialog, dialog, code, value);
}
int AnsysShell281DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Shell281Dialog, dialog, code, value);
}
int AnsysSolid64DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Solid64Dialog, dialog, code, value);
}
int AnsysSolid46DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return KeyoptDialogMessage(Solid46Dialog, dialog, code, value);
}

void RegisterAnsysKeyoptDialogs()
{
    // The template list and the control lists it points to are static, so these pointers stay
    // valid for the whole run of the program.
    AppRegisterDialogTemplates(AnsysKeyoptTemplates);
}
