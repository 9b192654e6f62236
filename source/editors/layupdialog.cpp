// The lay-up editor LAYUPDLG: layers added from a ply, a thickness and an
// angle; rows of the lay-up list cut, copied, pasted, grouped, expanded and
// marked as p-layers; the derived data brought up to date after every change.
// Also the list fillers of the lay-up, ply and angle lists.
#include "editors/editors_internal.h"

#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "rules/rules.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// ---- the list fillers ----

namespace {

// Clears the list before inserting, so a repeated call replaces the rows, and a row's index in the
// list is its index in the vector passed in. A selection has to be set again afterwards, which is
// what SelectLayerRow does for the lay-up list.
void FillList(kvDialog* dialog, int listId, const std::vector<std::string>& rows)
{
    kvWidget* list = AppGetControl(dialog, listId);
    AppListBox_Clear(list);
    for (const std::string& row : rows)
        AppListBox_Insert(row.c_str(), list, -1);
}

} // namespace

void LayupListFill(kvDialog* dialog)
{
    // 146 is the id that the enum below calls LayerList. FormalLayers and this list must keep the
    // same order, since the handlers use a row number directly as an index into that vector.
    FillList(dialog, 146, LayupListLines());
}

void FillPlyNameListWidget(kvDialog* dialog)
{
    // 202 is the id that the enum below calls PlyList. PlyOfRow and GetSelectedPlyName take these
    // rows apart again, so a change to the row format has to be made there too.
    FillList(dialog, 202, PlyNameListRows());
}

void FillAngleListWidget(const Array* angles, int listId, kvDialog* dialog, int withNegatives)
{
    FillList(dialog, listId, AngleListRows(angles, withNegatives));
}

// ---- LAYUPDLG ----

namespace {

// These ids share one switch in LayupDlgProc with the message codes, so an id handled there must
// differ from each message code handled there. LayerList and PlyList are repeated as plain numbers
// in the fillers above.
enum LayupControl : int {
    NameLabel = 314, LayupText = 117, CountLabel = 126, ThicknessLabel = 127, MassLabel = 128,
    StiffnessClass = 129, LayupClass = 130, TypeLabel = 131, ThicknessCaption = 133, ThicknessField = 134,
    AngleList = 135, AngleField = 136, PlyList = 202, LayerList = 146, MultiplierField = 144, AddButton = 137,
    CutButton = 138, CopyButton = 139, PasteButton = 140, ExpandButton = 219, SymmEvenButton = 141,
    SymmOddButton = 142, AntisymButton = 143, PLayerButton = 651, MultiplyButton = 145, SimplifyButton = 487,
    ViewButton = 147, MorePliesButton = 132, ChangePliesButton = 485, UnitsButton = 155,
};

enum LayupHelpTopic : int { HELPID_LAYUP = 147, HELPID_SIMPLIFY = 152 };

constexpr const char* MixedLayersMessage = "Laminate may not contain both p- and theta-layers";

// The open editor: the laminate as it was when the editor opened, the
// angles offered, the layers Cut or Copy left, the lay-up view.
struct LayupEditor {
    // Owned by the editor until AcceptLayup frees it or RestoreLaminate puts it in the laminate's
    // place; null after either.
    Handle backup = nullptr;
    // Created at MSG_INIT and deleted by EndLayupEditor. It backs the angle list, so a new angle
    // goes in here first and the list is refilled from it.
    Array* angles = nullptr;
    // Owned items that are not children of the laminate: copies after Copy, the detached layers
    // themselves after Cut. Paste inserts copies of them, so one clipboard can be pasted
    // repeatedly.
    std::vector<Handle> clipboard;
    // The window may be gone while the pointer is still set, so IsPinUpResultWindow is asked
    // before it is closed or sent a refresh.
    kvWidget* view = nullptr;
};
// One shared instance, reset at MSG_INIT, so the code supports one open lay-up editor at a time.
LayupEditor Layup;

// Fetched afresh instead of being kept, because RestoreLaminate makes a different item current; a
// handle held across that call would no longer be the laminate.
Handle Laminate()
{
    return GetCurrentItem(IT_LAMINATE);
}

// The result is a snapshot in child order, in which an index equals a row of the lay-up list.
// Stack layers (IT_LAYER) are children of the same laminate and are skipped. After an insert or a
// detach the indexes are out of date and the vector must be fetched again.
std::vector<Handle> FormalLayers()
{
    std::vector<Handle> layers;
    for (Handle child = FirstChild(Laminate()); child != nullptr; child = child->next)
        if (child->type == IT_FLAYER)
            layers.push_back(child);
    return layers;
}

int ModifierOf(Handle formal)
{
    return GetItemIntVar(formal, VRY_FModifier);
}

// Relies on the closing modifiers being numbered without a gap from MOD_ANTISYMM_BAL to
// MOD_MULTIPLIER. A closing kind added outside that range would break the balance check,
// regrouping and expanding. MOD_STOP is tested separately by the callers that care about it.
bool IsGroupEnd(int modifier)
{
    return modifier >= MOD_ANTISYMM_BAL && modifier <= MOD_MULTIPLIER;
}

// The exact comparison works because LAYUP_THETA is a marker value that is stored unchanged, not
// the result of arithmetic.
bool IsTheta(double angle)
{
    return angle == LAYUP_THETA || angle == -LAYUP_THETA;
}

bool AnyFormalLayer(bool (*test)(Handle))
{
    for (Handle formal : FormalLayers())
        if (test(formal))
            return true;
    return false;
}

// The modifier is tested first because group markers are formal layers too, and only a real layer
// can count as a p-layer.
bool IsPLayer(Handle formal)
{
    return ModifierOf(formal) == MOD_REAL_LAYER && GetItemIntVar(formal, VRY_Fplayer) != 0;
}

bool IsThetaLayer(Handle formal)
{
    return ModifierOf(formal) == MOD_REAL_LAYER && IsTheta(GetItemDoubleVar(VRY_Ftheta, formal));
}

// Clears the vector after freeing the items, so that no freed handle can be pasted and a second
// call does nothing.
void FreeLayerClipboard()
{
    for (Handle layer : Layup.clipboard)
        FreeItem(layer);
    Layup.clipboard.clear();
}

// Leaves the pointer null whether or not there was still a window to close, so it can be called
// repeatedly.
void ForgetLayupView()
{
    if (Layup.view != nullptr && IsPinUpResultWindow(Layup.view))
        AppCloseResultWindow(Layup.view);
    Layup.view = nullptr;
}

void RefreshLayupView()
{
    if (Layup.view != nullptr && IsPinUpResultWindow(Layup.view))
        AppPostMessage(Layup.view, MSG_REFRESH, 0);
}

// "%g %s" of an SI value in the quantity's display unit; empty when the value
// is undefined or not positive.
std::string ValueWithUnit(double value, QuantityCode quantity)
{
    // The negated comparison also catches NaN, which a test for value <= 0 would let through.
    if (value == DBL_MAX || !(value > 0))
        return "";
    // DBL_INF and RF_CRIT are markers, not quantities, and dividing them by the unit factor would
    // spoil them. An ordinary value is divided: 0.00125 with a factor of 0.001 is shown as 1.25.
    const double shown = value == DBL_INF || value == RF_CRIT ? value : value / GetUnitFactor(quantity);
    char text[64];
    std::snprintf(text, sizeof text, "%g %s", shown, GetUnitLabel(quantity));
    return text;
}

void SetThicknessCaption(kvDialog* dialog)
{
    char caption[64];
    std::snprintf(caption, sizeof caption, "Layer thickness (%s)", GetUnitLabel(QC_THICKNESS));
    DlgSetLabelText(dialog, ThicknessCaption, caption);
}

// Rebuilds the stack with the stiffness at angle 0 and the lay-up text.
void RebuildStackAndText()
{
    RebuildLaminateLayers(1, 0);
    UpdateLaminateAfterEdit(LAU_STIFFNESS);
    FormatLayupText();
}

// Selects the row of the lay-up list after a refill, keeping it in sight.
void SelectLayerRow(kvDialog* dialog, int row)
{
    kvWidget* list = AppGetControl(dialog, LayerList);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a lower
    // bound no greater than the upper. With 5 rows, a request for row 6 selects row 4.
    row = std::clamp(row, 0, std::max(0, AppListBox_Count(list) - 1));
    AppListBox_ScrollTo(row, list);
    AppListBox_Select(row, list);
}

// The selected rows of the lay-up list in ascending order.
std::vector<int> SelectedRows(kvDialog* dialog)
{
    std::vector<int> rows = AppListBox_GetSelectedRows(AppGetControl(dialog, LayerList));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void InvalidSelection(kvDialog* dialog)
{
    AppMessage(dialog, "%s", GetTxiText(TXI_GEN_INVALID_SELECTION));
}

// The selected formal layers [first, end); false after a message when nothing
// or a gap is selected, or (requireRows) only the blank last row.
bool GetSelectedLayerRange(kvDialog* dialog, int* first, int* end, bool requireRows)
{
    const std::vector<int> rows = SelectedRows(dialog);
    if (rows.empty()) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_MAKE_SELECTION));
        return false;
    }
    // The rows are sorted and distinct, so they are contiguous exactly when the span equals their
    // number. Rows 2, 3 and 5 span 4 but number 3, and are refused.
    if (rows.back() - rows.front() + 1 != static_cast<int>(rows.size())) {
        InvalidSelection(dialog);
        return false;
    }
    *first = rows.front();
    int count = static_cast<int>(rows.size());
    // The last row of the list is blank and has no layer behind it, so it is dropped from the
    // range. With 4 layers there are 5 rows; selecting rows 3 and 4 gives first 3 and end 4.
    if (*first + count == AppListBox_Count(AppGetControl(dialog, LayerList)))
        --count;
    *end = *first + count;
    // Reached with an empty range when only the blank row is selected. Paste accepts that as the
    // place after the last layer; the other callers need at least one layer and may then index
    // layers[first].
    if (*end == *first && requireRows) {
        InvalidSelection(dialog);
        return false;
    }
    return true;
}

// The deepest group nesting of formal layers [first, end), or -1 after a
// message when the range does not hold whole groups.
int CheckGroupBalance(int first, int end, kvDialog* dialog)
{
    const std::vector<Handle> layers = FormalLayers();
    int depth = 0, deepest = 0;
    // The loop stops as soon as depth drops below zero, so an end marker followed by an opening
    // one is refused even though the two would add up to zero. A block, a layer and a group end
    // give depth 1, 1, 0 and return 1.
    for (int i = first; i < end && i < static_cast<int>(layers.size()) && depth >= 0; ++i) {
        const int modifier = ModifierOf(layers[i]);
        if (modifier == MOD_BLOCK)
            deepest = std::max(deepest, ++depth);
        else if (IsGroupEnd(modifier))
            --depth;
    }
    if (depth != 0) {
        InvalidSelection(dialog);
        return -1;
    }
    return deepest;
}

void ShowLayerInFields(int index, kvDialog* dialog);

} // namespace

// Only shows what the laminate already holds, so the derived data must be up to date before the
// call. It also writes the laminate type text back into the laminate, so it is not purely a
// display routine.
void RefreshLayupDlg(kvDialog* dialog)
{
    Handle laminate = Laminate();
    DlgSetLabelText(dialog, ThicknessLabel, ValueWithUnit(GetItemDoubleVar(VRL_h, laminate), QC_THICKNESS).c_str());
    const double mass = GetItemDoubleVar(VRL_m_A, laminate);
    DlgSetLabelText(dialog, MassLabel, mass == DBL_MAX ? "" : ValueWithUnit(mass, QC_MASSUNIT).c_str());
    const int layers = GetItemIntVar(laminate, VRL_n);
    // A count of zero is shown as an empty label.
    DlgSetLabelText(dialog, CountLabel, layers != 0 ? std::to_string(layers).c_str() : "");
    DlgSetLabelText(dialog, StiffnessClass, CurrentText(VRL_SMClassif));
    const std::string type = GetCurrentLaminateTypeText();
    DlgSetLabelText(dialog, TypeLabel, type.c_str());
    SetItemStringVar(VRL_LaminateClass, laminate, type.c_str());
    kvWidget* text = AppGetControl(dialog, LayupText);
    AppEdit_SetText(CurrentText(VRL_LaminateCode), text);
    AppEdit_SetReadOnly(text);
    DlgSetLabelText(dialog, LayupClass, CurrentText(VRL_LayUpClassif));
}

// The derived data is updated first, because the list rows and the labels are read from it. The
// view is a parameter, so this routine does not depend on the editor state above.
void RefreshLayupAfterChange(int flags, kvWidget* view, kvDialog* dialog)
{
    AppSetWaitCursor();
    UpdateLaminateAfterEdit(flags);
    if (view != nullptr && IsPinUpResultWindow(view))
        AppPostMessage(view, MSG_REFRESH, 0);
    // This is the list bit. Both LAYUP_REFRESH_ALL (31) and LAYUP_REFRESH_GROUPS (29) contain it;
    // without it the rows stay as they were.
    if (flags & 8)
        LayupListFill(dialog);
    RefreshLayupDlg(dialog);
    AppRestoreCursor();
}

namespace {

constexpr int LAYUP_REFRESH_ALL = 31;   // codes, stack, stiffness, list, text
// This is 31 without the bit of value 2, so the ply codes are left alone: adding or changing a
// group marker brings in no new ply.
constexpr int LAYUP_REFRESH_GROUPS = 29; // stack, stiffness, list, text

void Refresh(kvDialog* dialog, int flags)
{
    RefreshLayupAfterChange(flags, Layup.view, dialog);
}

// The ply of a row of the ply list: the row's text as a ply name, or the
// text after its code.
Handle PlyOfRow(const std::string& row)
{
    // The whole row is tried first, so a ply whose own name contains a blank is still found when
    // the row carries no code. Only then is the text up to the first blank taken as a code: "A
    // Carbon UD" is looked up as "Carbon UD".
    Handle ply = FindItemByName(row.c_str(), VRP_Name, IT_PLY);
    const size_t blank = row.find(' ');
    if (ply == nullptr && blank != std::string::npos)
        ply = FindItemByName(row.substr(blank + 1).c_str(), VRP_Name, IT_PLY);
    return ply;
}

// Field 134 takes the ply's nominal thickness and is locked, or is emptied
// and open when the ply has none.
void ShowPlyThickness(kvDialog* dialog, Handle ply)
{
    const double t = GetItemDoubleVar(VRP_t, ply);
    // DBL_MAX stands for an undefined value, here and wherever a variable or a field is read in
    // this editor.
    const bool nominal = t != DBL_MAX;
    DlgSetEditDouble(dialog, ThicknessField, QC_THICKNESS, t);
    DlgEnable(dialog, ThicknessField, !nominal);
    DlgEnable(dialog, ThicknessCaption, !nominal);
}

// Without a selected row, or when the row's ply cannot be found, the thickness field keeps its
// content and its state.
void PlySelected(kvDialog* dialog)
{
    const std::optional<std::string> row = DlgGetListSelectionText(dialog, PlyList);
    if (Handle ply = row ? PlyOfRow(*row) : nullptr)
        ShowPlyThickness(dialog, ply);
}

// Loads a layer's values back into the input fields. Cut and Copy call it for a single row, so the
// layer can be altered and added again. It reads by index, so Cut has to call it before the layer
// is detached. A group marker or an index out of range leaves the fields alone.
void ShowLayerInFields(int index, kvDialog* dialog)
{
    const std::vector<Handle> layers = FormalLayers();
    if (index < 0 || index >= static_cast<int>(layers.size()) || ModifierOf(layers[index]) != MOD_REAL_LAYER)
        return;
    Handle formal = layers[index];
    const double angle = GetItemDoubleVar(VRY_Ftheta, formal);
    if (IsTheta(angle))
        AppEdit_SetText(angle > 0 ? "theta" : "-theta", AppGetControl(dialog, AngleField));
    else
        DlgSetEditDouble(dialog, AngleField, QC_PLAIN, angle);
    // The thickness shown is the layer's own; the ply found below decides only whether the field
    // is locked.
    DlgSetEditDouble(dialog, ThicknessField, QC_THICKNESS, GetItemDoubleVar(VRY_Ft, formal));
    const char* plyName = GetItemStringVar(VRY_FPly, formal);
    kvWidget* plies = AppGetControl(dialog, PlyList);
    const std::vector<std::string> rows = DlgGetListStrings(plies);
    // In a row without a blank, find returns npos, and npos + 1 wraps to 0, so substr then
    // compares the whole row. The first matching row wins.
    for (int row = 0; plyName != nullptr && row < static_cast<int>(rows.size()); ++row)
        if (rows[row] == plyName || rows[row].substr(rows[row].find(' ') + 1) == plyName) {
            AppListBox_Select(row, plies);
            const bool nominal = GetItemDoubleVar(VRP_t, PlyOfRow(rows[row])) != DBL_MAX;
            DlgEnable(dialog, ThicknessField, !nominal);
            DlgEnable(dialog, ThicknessCaption, !nominal);
            break;
        }
    char text[32];
    // The angle is matched as text, so this format has to agree with the one used for the rows of
    // the angle list. When no row matches, the selection there stays as it is.
    std::snprintf(text, sizeof text, "%g", angle);
    kvWidget* angles = AppGetControl(dialog, AngleList);
    const std::vector<std::string> angleRows = DlgGetListStrings(angles);
    const auto match = std::find(angleRows.begin(), angleRows.end(), text);
    if (match != angleRows.end())
        AppListBox_Select(static_cast<int>(match - angleRows.begin()), angles);
}

// The selected ply's name, or nothing after the message.
std::optional<std::string> GetSelectedPlyName(kvDialog* dialog)
{
    // The row is read as a code, a blank and the name: "A Carbon" gives "Carbon". A row without a
    // blank is taken whole.
    const std::optional<std::string> row = DlgGetListSelectionText(dialog, PlyList);
    if (!row) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NEED_PLY));
        DlgSetFocus(dialog, PlyList);
        return std::nullopt;
    }
    const size_t blank = row->find(' ');
    return blank == std::string::npos ? *row : row->substr(blank + 1);
}

// The angle of field 136: +-LAYUP_THETA for "theta" and "-theta", else a
// number of six significant digits in -90 to 90 (-90 stored as 90); nothing
// after a message naming the field.
std::optional<double> ReadLayerAngle(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetEditText(dialog, AngleField);
    if (!text || TextToDouble(text->c_str()) == DBL_MAX) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NEED_PLYANGLE));
        DlgSetFocus(dialog, AngleField);
        return std::nullopt;
    }
    if (*text == "theta" || *text == "-theta") {
        // Theta layers and p-layers exclude each other. TogglePLayers refuses the opposite order
        // of entry, and SetLaminateTypeFromLayers checks the stack once more on OK.
        if (AnyFormalLayer(IsPLayer)) {
            AppMessage(dialog, "%s", MixedLayersMessage);
            return std::nullopt;
        }
        return *text == "theta" ? LAYUP_THETA : -LAYUP_THETA;
    }
    const double typed = DlgGetEditDouble(dialog, AngleField, QC_PLAIN, FieldReport::Report);
    // -DBL_MAX means the field held bad input that has already been reported, so no second message
    // is shown here. DBL_MAX means that no value was given.
    if (typed == -DBL_MAX)
        return std::nullopt;
    char rounded[32];
    // Printing and reading back rounds to the six digits of %g, so 45.12345678 becomes 45.1235.
    // The stored angle then equals what the same format shows in the fields and finds in the angle
    // list.
    std::snprintf(rounded, sizeof rounded, "%g", typed);
    const double angle = std::strtod(rounded, nullptr);
    if (CheckQuantityLimits(QC_PLY_ANGLE, angle) != 0) {
        double minimum = 0, maximum = 0;
        GetQuantityLimits(QC_PLY_ANGLE, &minimum, &maximum);
        AppMessage(dialog, "%s",
                   FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(QC_PLY_ANGLE, minimum),
                                 ConvertToUnit(QC_PLY_ANGLE, maximum), GetUnitLabel(QC_PLY_ANGLE))
                       .c_str());
        DlgSetFocus(dialog, AngleField);
        return std::nullopt;
    }
    // Fibres at -90 and 90 degrees run in the same direction, so a single value is kept for both,
    // and the angle list does not offer the pair.
    return angle == -90.0 ? 90.0 : angle;
}

// Reads and checks the ply, the thickness and the angle before anything is changed, so a refused
// entry leaves the lay-up and the angle list as they were. The new layer goes in front of the
// first selected row, or at the end when no row is selected.
void AddLayupLayer(kvDialog* dialog)
{
    const std::optional<std::string> plyName = GetSelectedPlyName(dialog);
    if (!plyName)
        return;
    const double t = DlgGetEditDouble(dialog, ThicknessField, QC_THICKNESS, FieldReport::Report);
    if (t == -DBL_MAX)
        return;
    if (t == DBL_MAX) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NEED_THICKNESS));
        DlgSetFocus(dialog, ThicknessField);
        return;
    }
    const std::optional<double> angle = ReadLayerAngle(dialog);
    if (!angle)
        return;
    AppSetWaitCursor();
    // The list is refilled only when the array really gained a value; an angle already offered
    // keeps the list and its selection.
    if (AddUniqueSortedValue(Layup.angles, 1, *angle))
        FillAngleListWidget(Layup.angles, AngleList, dialog, 1);
    const std::vector<int> rows = SelectedRows(dialog);
    const int row = rows.empty() ? -1 : rows.front();
    Handle layer = AllocItem(IT_FLAYER);
    if (layer == nullptr) {
        AppRestoreCursor();
        return;
    }
    SetItemDoubleVar(*angle, VRY_Ftheta, layer);
    SetItemDoubleVar(t, VRY_Ft, layer);
    SetItemIntVar(VRY_FModifier, MOD_REAL_LAYER, layer);
    SetItemHandleVar(VRY_FhPly, layer, FindItemByName(plyName->c_str(), VRP_Name, IT_PLY));
    SetItemStringVar(VRY_FPly, layer, plyName->c_str());
    SetItemStringVar(VRY_FCode, layer, MakeLetterSuffix(GetItemTblCount(VRL_PlyRefList, Laminate()), layer).c_str());
    InsertLayerItem(row < 0 ? static_cast<int>(FormalLayers().size()) : row, layer);
    // The references are rebuilt before the refresh, because the codes and rows it brings up to
    // date depend on which plies the layers use.
    LamRebuildPlyRefs();
    AppRestoreCursor();
    Refresh(dialog, LAYUP_REFRESH_ALL);
    // Moves on to the row the layer was put in front of, so layers added one after another keep
    // the order of entry. With row 2 selected the new layer becomes row 2, and the old row, now 3,
    // is selected; the next layer goes in at 3.
    SelectLayerRow(dialog, row < 0 ? 0 : row + 1);
}

// Takes copies, so the lay-up itself is unchanged and needs no refresh. The range must hold whole
// groups, because Paste puts the clipboard back as it is and half a group would unbalance the
// lay-up.
void CopyLayupLayers(kvDialog* dialog)
{
    int first = 0, end = 0;
    if (!GetSelectedLayerRange(dialog, &first, &end, true))
        return;
    FreeLayerClipboard();
    if (CheckGroupBalance(first, end, dialog) < 0)
        return;
    if (end - first == 1)
        ShowLayerInFields(first, dialog);
    const std::vector<Handle> layers = FormalLayers();
    for (int i = first; i < end; ++i)
        if (Handle copy = CopyItem(layers[i]))
            Layup.clipboard.push_back(copy);
}

// Detaches formal layers [first, end) into the clipboard; a single group
// marker dissolves its group instead and leaves the clipboard empty.
void DetachLayerRange(int first, int end)
{
    FreeLayerClipboard();
    if (end - first == 1) {
        const int modifier = ModifierOf(FormalLayers()[first]);
        if (modifier == MOD_BLOCK || modifier == MOD_STOP || IsGroupEnd(modifier)) {
            // An opening marker looks forward for its partner, a closing one backward. A negative
            // result means there is no partner, and then only the selected marker is removed.
            const int match = FindMatchingGroupMarker(first, modifier == MOD_BLOCK ? 1 : -1, 0);
            const int later = std::max(first, match), earlier = std::min(first, match);
            // The later marker goes first: removing the earlier one would shift the later down by
            // one and make its index wrong.
            FreeItem(DetachFormalLayer(later));
            if (earlier >= 0 && earlier != later)
                FreeItem(DetachFormalLayer(earlier));
            return;
        }
    }
    // Each detach moves the following layers up, so the next one to take is again at first while i
    // only counts. For the range 2 to 5, index 2 is detached three times, which keeps the order.
    for (int i = first; i < end; ++i)
        if (Handle layer = DetachFormalLayer(first))
            Layup.clipboard.push_back(layer);
}

void CutLayupLayers(kvDialog* dialog)
{
    int first = 0, end = 0;
    if (!GetSelectedLayerRange(dialog, &first, &end, true))
        return;
    // A single row skips the balance check because DetachLayerRange handles a lone marker by
    // removing its partner as well. Several rows must hold whole groups.
    if (end - first == 1)
        ShowLayerInFields(first, dialog);
    else if (CheckGroupBalance(first, end, dialog) < 0)
        return;
    AppSetWaitCursor();
    DetachLayerRange(first, end);
    LayupPruneModifierLayers();
    LamRebuildPlyRefs();
    AppRestoreCursor();
    Refresh(dialog, LAYUP_REFRESH_ALL);
    SelectLayerRow(dialog, first);
}

void PasteLayupLayers(kvDialog* dialog)
{
    if (Layup.clipboard.empty())
        return;
    // The blank last row is allowed here and means pasting after the last layer.
    int first = 0, end = 0;
    if (!GetSelectedLayerRange(dialog, &first, &end, false))
        return;
    // Counts the raw rows, not the range: a layer selected together with the blank row gives a
    // range of one layer and would otherwise pass as a single place.
    if (SelectedRows(dialog).size() > 1) {
        InvalidSelection(dialog);
        return;
    }
    AppSetWaitCursor();
    int at = first;
    // The index moves on only after a successful copy, so the pasted layers stay together and in
    // order.
    for (Handle layer : Layup.clipboard)
        if (Handle copy = CopyItem(layer))
            InsertLayerItem(at++, copy);
    LamRebuildPlyRefs();
    AppRestoreCursor();
    Refresh(dialog, LAYUP_REFRESH_ALL);
    SelectLayerRow(dialog, first);
}

// A formal-layer marker with the modifier (and multiplier) for a new group.
Handle NewMarker(int modifier, int multiplier)
{
    Handle marker = AllocItem(IT_FLAYER);
    if (marker != nullptr) {
        SetItemIntVar(VRY_FModifier, modifier, marker);
        if (modifier == MOD_MULTIPLIER)
            SetItemIntVar(VRY_FMultiplier, multiplier, marker);
    }
    return marker;
}

// Encloses the selected rows in a group closed by the modifier, or gives a
// selected group end that modifier.
void GroupLayers(kvDialog* dialog, int modifier)
{
    // Stays -1 for the kinds without a multiplier; NewMarker stores it only for MOD_MULTIPLIER.
    int multiplier = -1;
    if (modifier == MOD_MULTIPLIER) {
        const double m = DlgGetEditDouble(dialog, MultiplierField, QC_PLAIN, FieldReport::Report);
        if (m == -DBL_MAX)
            return;
        if (m == DBL_MAX) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_MULTIPLIERMISSING));
            DlgSetFocus(dialog, MultiplierField);
            return;
        }
        if (m < 2.0) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_MULTIPLIER_TOO_SMALL));
            DlgSetFocus(dialog, MultiplierField);
            return;
        }
        // Converting a double too large for int is undefined, hence the cap first. The cast drops
        // the fraction, so 2.9 gives 2, and the test above has already refused anything below 2.
        multiplier = m > INT32_MAX ? INT32_MAX : static_cast<int>(m);
    }
    int first = 0, end = 0;
    if (!GetSelectedLayerRange(dialog, &first, &end, true))
        return;
    // A lone group end is given the new kind in place, so the group is changed and not wrapped in
    // another one.
    if (end - first == 1 && IsGroupEnd(ModifierOf(FormalLayers()[first]))) {
        SetGroupEndKind(multiplier, first, modifier);
        Refresh(dialog, LAYUP_REFRESH_GROUPS);
        SelectLayerRow(dialog, first);
        return;
    }
    // Odd symmetry mirrors the layers about a middle one that is not repeated, so a single row
    // would leave nothing to mirror.
    if (modifier == MOD_SYMM_ODD && end - first < 2) {
        InvalidSelection(dialog);
        return;
    }
    if (CheckGroupBalance(first, end, dialog) < 0)
        return;
    Handle closing = NewMarker(modifier, multiplier);
    Handle opening = NewMarker(MOD_BLOCK, 0);
    // Both markers are made before either is inserted, so a failed allocation cannot leave a group
    // half open.
    if (closing == nullptr || opening == nullptr) {
        FreeItem(closing);
        FreeItem(opening);
        return;
    }
    // The closing marker goes in first, while end is still a valid index. For rows 1 and 2 (first
    // 1, end 3) it lands at 3, then the opening one at 1 pushes it to 4; the row after the group
    // is 5, which is end + 2.
    InsertLayerItem(end, closing);
    InsertLayerItem(first, opening);
    Refresh(dialog, LAYUP_REFRESH_GROUPS);
    SelectLayerRow(dialog, end + 2);
}

// The group that "Expand" replaces, widened from the selection; false when
// the selection is no whole group.
bool ChooseExpandedGroup(kvDialog* dialog, int* first, int* end)
{
    const std::vector<Handle> layers = FormalLayers();
    const int count = static_cast<int>(layers.size());
    const int modifier = ModifierOf(layers[*first]);
    const bool closesGroup = IsGroupEnd(modifier) || modifier == MOD_STOP;
    // A lone marker is widened to its whole group: from an opening marker forward to its partner,
    // from a closing one back to it. A lone real layer is refused, even inside a group.
    if (*end - *first == 1) {
        if (modifier == MOD_BLOCK) {
            const int match = FindMatchingGroupMarker(*first, 1, 0);
            if (match >= 0) {
                *end = match + 1;
                return true;
            }
        } else if (closesGroup) {
            const int match = FindMatchingGroupMarker(*first, -1, 0);
            if (match >= 0) {
                *end = *first + 1;
                *first = match;
                return true;
            }
        }
        return false;
    }
    const bool endsBelow = *end < count && IsGroupEnd(ModifierOf(layers[*end]));
    // True when the markers directly around the selection belong to each other, that is, when the
    // selection is the full content of a group.
    const bool enclosed = endsBelow && *first > 0 && FindMatchingGroupMarker(*end, -1, 0) == *first - 1;
    // A selection starting with an opening marker is kept as it is when it reaches the end of the
    // lay-up, fills an enclosing group, or ends on the marker's own partner. ExpandLayupGroup
    // still checks the balance of the result.
    if (modifier == MOD_BLOCK) {
        if (*end >= count)
            return true;
        if (endsBelow)
            return enclosed;
        return FindMatchingGroupMarker(*first, 1, 0) == *end - 1;
    }
    // Takes in the two enclosing markers. With a block at 0, layers at 1 and 2 and the group end
    // at 3, the range 1 to 3 becomes 0 to 4.
    if (modifier == MOD_REAL_LAYER && enclosed) {
        --*first;
        ++*end;
        return true;
    }
    return false;
}

void ExpandLayupGroup(kvDialog* dialog)
{
    int first = 0, end = 0;
    if (!GetSelectedLayerRange(dialog, &first, &end, true))
        return;
    // Kept because ChooseExpandedGroup may move first back to the opening marker, while the
    // selection should return to the row the user chose.
    const int selected = first;
    if (!ChooseExpandedGroup(dialog, &first, &end)) {
        InvalidSelection(dialog);
        return;
    }
    if (CheckGroupBalance(first, end, dialog) < 0)
        return;
    AppSetWaitCursor();
    LayupCopyLayerRange(first, end);
    RebuildStackAndText();
    LayupListFill(dialog);
    RefreshLayupDlg(dialog);
    AppRestoreCursor();
    SelectLayerRow(dialog, selected);
}

// A stack layer names its formal layer by index, and several stack layers may name the same one.
// The index has to refer to the current order, so no formal layer may be inserted or removed
// between building the stack and this call.
void CopyPLayerFlagsToLayers()
{
    const std::vector<Handle> formal = FormalLayers();
    for (Handle layer = FirstChild(Laminate()); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        const int index = GetItemIntVar(layer, VRY_FLayerInd);
        if (index >= 0 && index < static_cast<int>(formal.size()))
            SetItemIntVar(VRY_Lplayer, GetItemIntVar(formal[index], VRY_Fplayer), layer);
    }
}

void TogglePLayers(kvDialog* dialog)
{
    if (AnyFormalLayer(IsThetaLayer)) {
        AppMessage(dialog, "%s", MixedLayersMessage);
        return;
    }
    const std::vector<Handle> layers = FormalLayers();
    std::vector<Handle> selected;
    // The blank last row has an index equal to the number of layers and is left out here.
    for (int row : SelectedRows(dialog))
        if (row < static_cast<int>(layers.size()))
            selected.push_back(layers[row]);
    if (selected.empty())
        return;
    // A mixed selection is first made uniform: with two of three layers marked, the first press
    // marks the third and the next press clears all three. Group markers in the selection are not
    // written to.
    const bool allSet = std::all_of(selected.begin(), selected.end(), IsPLayer);
    for (Handle formal : selected)
        if (ModifierOf(formal) == MOD_REAL_LAYER)
            SetItemIntVar(VRY_Fplayer, allSet ? 0 : 1, formal);
    CopyPLayerFlagsToLayers();
    AppSetWaitCursor();
    AssignPlyCodes(94);
    RebuildLaminateLayers(1, 0);
    FormatLayupText();
    RefreshLayupView();
    LayupListFill(dialog);
    RefreshLayupDlg(dialog);
    AppRestoreCursor();
}

// VRL_Type from the stack layers: 1 with theta layers, 2 with p-layers; false
// after a message when both occur or every layer is a p-layer.
bool SetLaminateTypeFromLayers(kvDialog* dialog)
{
    Handle laminate = Laminate();
    int type = 0;
    bool normal = false;
    // Goes through the stack (IT_LAYER), not the formal layers, so the stack must be current;
    // AcceptLayup updates the laminate first.
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        if (IsTheta(GetItemDoubleVar(VRY_Ltheta, layer))) {
            if (type == 2)
                return AppMessage(dialog, "%s", MixedLayersMessage), false;
            type = 1;
        } else if (GetItemIntVar(layer, VRY_Lplayer) != 0) {
            if (type == 1)
                return AppMessage(dialog, "%s", MixedLayersMessage), false;
            type = 2;
        } else {
            normal = true;
        }
    }
    // VRL_Type is written only after this last test, so a refused lay-up keeps its former type.
    if (type == 2 && !normal) {
        AppMessage(dialog, "All layers cannot be p-layers");
        return false;
    }
    SetItemIntVar(VRL_Type, type, laminate);
    return true;
}

void SimplifyLayup(kvDialog* dialog)
{
    if (AnyFormalLayer(IsPLayer)) {
        AppMessage(dialog, "This functionality is not implemented for p-laminates");
        return;
    }
    // The dialog does its work on the laminate itself. On any result but DLG_OK it has put its
    // backup back, so only an accepted result has to be shown here.
    if (AppRunDialog(dialog, "SIMPLIFYDLG", SimplifyDlgProc, reinterpret_cast<intptr_t>(Layup.view)) != DLG_OK)
        return;
    AppSetWaitCursor();
    AssignPlyCodes(95);
    RebuildStackAndText();
    RefreshLayupView();
    LayupListFill(dialog);
    RefreshLayupDlg(dialog);
    AppRestoreCursor();
}

void ShowLayupView(kvDialog* dialog)
{
    // The former view is closed first, so that the editor does not lose track of a window when the
    // pointer is replaced.
    ForgetLayupView();
    // One row means just the blank one, so there is no layer to draw.
    if (AppListBox_Count(AppGetControl(dialog, LayerList)) <= 1)
        return;
    AppSetWaitCursor();
    SetCurrentItem(Laminate());
    SortItemsByVar(VRLR_Code, 1);
    Layup.view = static_cast<kvWidget*>(ShowLayupViewMacro(dialog));
    AppRestoreCursor();
}

void RunUnitsFromLayup(kvDialog* dialog)
{
    // The typed thickness is turned into SI before the units change, because afterwards the old
    // factor is gone. With a factor of 0.001, 0.125 is kept as 0.000125 and shown again in the new
    // unit at the end. An empty or unreadable field is carried as DBL_MAX.
    const std::optional<std::string> text = DlgGetEditText(dialog, ThicknessField);
    double thickness = text ? TextToDouble(text->c_str()) : DBL_MAX;
    if (thickness != DBL_MAX && thickness != -DBL_MAX)
        thickness *= GetUnitFactor(QC_THICKNESS);
    else
        thickness = DBL_MAX;
    if (!RunUnitsFromEditor(dialog))
        return;
    LayupListFill(dialog);
    FormatLayupText();
    RefreshLayupDlg(dialog);
    SetThicknessCaption(dialog);
    DlgSetEditDouble(dialog, ThicknessField, QC_THICKNESS, thickness);
}

// Offers the laminate every ply of a case with fewer than four; with more,
// the ply selection opens once the editor runs.
void OfferCasePlies(kvDialog* dialog)
{
    Handle laminate = Laminate();
    // A laminate that already names plies keeps its own selection; the rest applies to one
    // without.
    if (GetItemTblCount(VRL_PlyNameList, laminate) > 0) {
        FillPlyNameListWidget(dialog);
        return;
    }
    const int plies = GetItemCount(IT_PLY);
    if (plies >= 4) {
        // Posted, not called, because this runs while the editor is still being initialised.
        AppPostMessage(dialog, MorePliesButton, EV_CLICKED);
        return;
    }
    for (int i = 0; i < plies; ++i) {
        Handle ply = GetNthItem(i, IT_PLY);
        // The reference table and the name table are filled at the same index, so entry i of both
        // means the same ply.
        SetItemHandleTblVar(VRL_PlyRefList, i, laminate, ply);
        SetItemStrTblVar(VRL_PlyNameList, laminate, i, GetItemStringVar(VRP_Name, ply));
    }
    FillPlyNameListWidget(dialog);
}

void InitLayupDlg(kvDialog* dialog)
{
    DlgSetLabelText(dialog, NameLabel, CurrentText(VRL_Name));
    SetThicknessCaption(dialog);
    // The ply references follow the lay-up, so that the ply selection starts
    // from the plies the layers use.
    LamRebuildPlyRefs();
    RebuildPlyNameList();
    FillPlyNameListWidget(dialog);
    CollectLaminateAngles(Layup.angles, 1, 1);
    FillAngleListWidget(Layup.angles, AngleList, dialog, 1);
    AppSetWaitCursor();
    AssignPlyCodes(95);
    RebuildStackAndText();
    LayupListFill(dialog);
    RefreshLayupDlg(dialog);
    AppRestoreCursor();
    OfferCasePlies(dialog);
    // Answered by SelectFirstRows, which needs the lists that were filled above.
    AppPostMessage(dialog, MSG_THREAD_DONE, 0);
}

// Message 2000, once the editor runs: the first ply, angle and row selected.
void SelectFirstRows(kvDialog* dialog)
{
    kvWidget* plies = AppGetControl(dialog, PlyList);
    if (AppListBox_Count(plies) > 0) {
        AppListBox_Select(0, plies);
        // Called directly so that the thickness field is filled and locked as it is after a
        // selection by the user.
        PlySelected(dialog);
    }
    kvWidget* angles = AppGetControl(dialog, AngleList);
    if (AppListBox_Count(angles) > 0) {
        AppListBox_Select(0, angles);
        AppEdit_SetText(AppListBox_GetText(angles, 0).c_str(), AppGetControl(dialog, AngleField));
    }
    AppListBox_Select(0, AppGetControl(dialog, LayerList));
    RefreshLayupDlg(dialog);
}

// Gives up what the editor holds except the backup, which must be dealt with first: freed on OK,
// put back on Cancel.
void EndLayupEditor()
{
    DeleteArray(&Layup.angles);
    FreeLayerClipboard();
    ForgetLayupView();
}

// Keeps the editor open and the backup in hand until the laminate has layers and its type is
// accepted, so Cancel still works after a refused OK. Only then are the backup and the editor
// state dropped and the two kinds of child items removed.
void AcceptLayup(kvDialog* dialog)
{
    Handle laminate = Laminate();
    SetItemIntVar(VRL_nplies, GetItemTblCount(VRL_PlyRefList, laminate), laminate);
    SetItemIntVar(VRL_ntheta, CountLaminateOrientations(), laminate);
    if (GetItemIntVar(laminate, VRL_n) == 0) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NO_LAYERS_IN_LAMINATE));
        return;
    }
    AppSetWaitCursor();
    LamRebuildPlyRefs();
    UpdateLaminateAfterEdit(LAU_PLY_CODES | LAU_LAYUP_TEXT | LAU_CODES_BY_REFS);
    if (!SetLaminateTypeFromLayers(dialog)) {
        AppRestoreCursor();
        return;
    }
    RebuildPlyInterfaces();
    AppRestoreCursor();
    FreeItem(Layup.backup);
    Layup.backup = nullptr;
    EndLayupEditor();
    DeleteChildItems(Laminate(), IT_LAMRES);
    DeleteChildItems(Laminate(), IT_LAMLRSP);
    AppSetEndCode(dialog, DLG_OK);
}

// Puts the backup in the laminate's place and makes it current.
void RestoreLaminate(Handle* backup)
{
    // Null when there is nothing to go back to; the edited laminate then stays.
    if (*backup == nullptr)
        return;
    Handle edited = Laminate();
    ReplaceItem(*backup, edited);
    SetCurrentItem(*backup);
    *backup = nullptr;
}

} // namespace

// Takes messages, control ids and button codes through the same switch; value carries the event
// for the two lists. The buttons act on the current laminate at once, so Cancel depends on the
// backup taken at the start.
int LayupDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Layup = {};
        // Taken before InitLayupDlg, which already rebuilds ply references, codes and stack; a
        // later copy would not give back the laminate as it was.
        Layup.backup = CopyItem(Laminate());
        Layup.angles = CreateArray(0, SK_DBL_TBL);
        InitLayupDlg(dialog);
        break;
    case MSG_THREAD_DONE:
        SelectFirstRows(dialog);
        break;
    case PlyList:
        if (value == EV_SELECTION)
            PlySelected(dialog);
        break;
    case AngleList:
        if (value == EV_SELECTION) {
            if (const std::optional<std::string> row = DlgGetListSelectionText(dialog, AngleList))
                AppEdit_SetText(row->c_str(), AppGetControl(dialog, AngleField));
        } else if (value == EV_DOUBLE_CLICK) {
            AppPostMessage(dialog, AddButton, EV_CLICKED);
        }
        break;
    case AddButton: AddLayupLayer(dialog); break;
    case CutButton: CutLayupLayers(dialog); break;
    case CopyButton: CopyLayupLayers(dialog); break;
    case PasteButton: PasteLayupLayers(dialog); break;
    case SymmEvenButton: GroupLayers(dialog, MOD_SYMM_EVEN); break;
    case SymmOddButton: GroupLayers(dialog, MOD_SYMM_ODD); break;
    case AntisymButton: GroupLayers(dialog, MOD_ANTISYMM_BAL); break;
    case MultiplyButton: GroupLayers(dialog, MOD_MULTIPLIER); break;
    case ExpandButton: ExpandLayupGroup(dialog); break;
    case PLayerButton: TogglePLayers(dialog); break;
    case SimplifyButton: SimplifyLayup(dialog); break;
    case ViewButton: ShowLayupView(dialog); break;
    case UnitsButton: RunUnitsFromLayup(dialog); break;
    case MorePliesButton:
        RunMorePlies(dialog);
        break;
    case ChangePliesButton:
        RunChangePlies(dialog, Layup.view);
        break;
    case DLG_OK:
        AcceptLayup(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Closing the window counts as Cancel. The laminate is restored before the editor state
        // goes, and the code is passed on so that the caller can tell the two apart.
        RestoreLaminate(&Layup.backup);
        EndLayupEditor();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_LAYUP);
        break;
    case MSG_VIEW_CLOSING:
        ForgetLayupView();
        break;
    default:
        break;
    }
    return 0;
}

// ---- SIMPLIFYDLG ----

namespace {

// Separate from Layup.backup, because this dialog runs inside the editor: cancelling it returns to
// the lay-up as it was when Simplify was pressed, while cancelling the editor goes back further.
Handle SimplifyBackup = nullptr;

} // namespace

// Simplifies the laminate as soon as it opens and shows the text before and after. OK merely drops
// the backup, since the result is already in place; Cancel or closing puts the backup back. At
// MSG_INIT value holds the lay-up view passed by SimplifyLayup, which may be null.
int SimplifyDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        kvWidget* view = reinterpret_cast<kvWidget*>(value);
        // The old text has to be shown before the tool runs, since FormatLayupText then replaces
        // it; field 184 gets the new one.
        DlgSetLabelText(dialog, 181, CurrentText(VRL_LaminateCode));
        SimplifyBackup = CopyItem(Laminate());
        AppSetWaitCursor();
        RunSimplifyLayerListTool();
        RebuildLaminateLayers(1, 0);
        FormatLayupText();
        if (view != nullptr && IsPinUpResultWindow(view))
            AppPostMessage(view, MSG_REFRESH, 0);
        AppRestoreCursor();
        DlgSetLabelText(dialog, 184, CurrentText(VRL_LaminateCode));
        break;
    }
    case DLG_OK:
        FreeItem(SimplifyBackup);
        SimplifyBackup = nullptr;
        AppSetEndCode(dialog, DLG_OK);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        RestoreLaminate(&SimplifyBackup);
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_SIMPLIFY);
        break;
    default:
        break;
    }
    return 0;
}
