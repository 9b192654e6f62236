// The pages of the design specification: the lay-up page (ply types,
// stacking rules, layer angles), the attribute page of a quantitative group
// (constraints and objectives) and the qualitative page (allowed values).
// Each works on the DesignState and, on an accepted OK, rewrites the case's
// specification items.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int MSG_LOAD_LAYUP = 2000;
// Posted by CommitAttributeField to a field whose value it refused; DesignAttributePageProc then
// makes that field the pending one again.
constexpr int EV_RECHECK = 256;
constexpr int ID_ATTRIBUTES = 106;
constexpr int ID_SELECTED = 224;
constexpr int ID_ADD = 220;
constexpr int ID_REMOVE = 221;
constexpr int ID_ANGLE_SET = 383;
constexpr int ID_ANGLE_RANGE = 590;
constexpr int ID_LAYER_ANGLE = 136;
constexpr int ID_FROM = 358;
constexpr int ID_TO = 359;
// Same number as ID_ANGLE_RANGE. The two sit on different pages, as do the two uses of lists 106
// and 224 for angles and for attribute names, so an id has a meaning only together with its page
// procedure.
constexpr int ID_OBJ_RANGE = 590;
constexpr int ID_OBJ_FROM = 593;
constexpr int ID_OBJ_TO = 594;
constexpr int ID_MINIMIZE = 241;
constexpr int ID_MAXIMIZE = 239;
constexpr int ID_WEIGHT = 592;
constexpr int ID_UNITS = 155;
constexpr int ID_VALUES = 596;
constexpr int ID_ALLOWED_VALUES = 597;
constexpr int ID_ADD_VALUE = 598;
constexpr int ID_REMOVE_VALUE = 599;
constexpr int HELP_LAYUP = 159;
constexpr int HELP_QUALITATIVE = 165;
constexpr int QC_CURRENCY = 7;
// The position in this table is the index into DesignState.plyTypeAllowed, so the order must match
// that array.
const int PlyTypeBoxes[DESIGN_PLY_TYPE_COUNT] = {315, 316, 317, 318, 751};
// Indexed like DesignState.stacking.
const int StackingBoxes[DESIGN_STACKING_COUNT] = {588, 589};
const QuantityCode QC_ANGLE = QC_PLAIN;

// Both DBL_MAX and -DBL_MAX count as undefined. CommitAttributeField still tells them apart: it
// refuses -DBL_MAX and stores DBL_MAX as a bound without a value.
bool IsDefined(double value)
{
    return std::fabs(value) != DBL_MAX;
}

kvWidget* Control(kvDialog* dialog, int id)
{
    return AppGetControl(dialog, id);
}

// The attributes of a group end at the first null name or at DESIGN_MAX_ATTRIBUTES, whichever
// comes first, so a completely filled group needs no terminator.
int AttributeCount(int group)
{
    int count = 0;
    while (count < DESIGN_MAX_ATTRIBUTES && DesignAttributeGroups[group].attributes[count].name != nullptr)
        ++count;
    return count;
}

// Maps the button that opened a page to its group. The result is -1 for an unknown button, and the
// page initialisers must test it before they index DesignAttributeGroups.
int GroupOfButton(int pageButton)
{
    for (int group = 0; group < DESIGN_GROUP_COUNT; ++group)
        if (DesignAttributeGroups[group].pageButton == pageButton)
            return group;
    return -1;
}

// The position in the group of the attribute with the shown name, -1 when none.
int AttributeByName(int group, const std::string& name)
{
    for (int k = 0; k < AttributeCount(group); ++k)
        if (name == DesignAttributeGroups[group].attributes[k].name)
            return k;
    return -1;
}

// Fills list 106 with every attribute name of the group and list 224 with
// the selected ones of the working copy, in group order.
void FillAttributeLists(kvDialog* dialog, int group, const DesignCriterionState* work)
{
    kvWidget* all = Control(dialog, ID_ATTRIBUTES);
    AppListBox_Clear(all);
    for (int k = 0; k < AttributeCount(group); ++k)
        AppListBox_Insert(DesignAttributeGroups[group].attributes[k].name, all, -1);
    // Clearing the list loses its selected row, so callers read the row or name beforehand and
    // select again afterwards.
    kvWidget* selected = Control(dialog, ID_SELECTED);
    AppListBox_Clear(selected);
    for (int k = 0; k < AttributeCount(group); ++k)
        if (work[k].selected)
            AppListBox_Insert(DesignAttributeGroups[group].attributes[k].name, selected, -1);
}

// Posting rather than calling lets the current event finish first. On the attribute page
// lastControl is then the button just used and not an edit field, so the posted event commits
// nothing into the wrong attribute.
void PostSelectionChange(kvDialog* dialog, int listId)
{
    AppPostMessage(AnyWidget(dialog), listId, EV_SELECTION);
}

// Page end after an accepted OK: the case's specification is rewritten and
// the main window refreshed.
void StoreAndEnd(kvDialog* dialog)
{
    // DesignSpecWrite takes no arguments, so callers must have copied their working values into
    // DesignState before they come here.
    DesignSpecWrite();
    MarkItemChanged(IT_DESSPEC);
    AppPostRefresh();
    AppSetEndCode(dialog, DLG_OK);
}

// ---- lay-up page ----

Array* CandidateAngles()
{
    // Created on first use and kept in AnalysisSelection, which owns it. Callers must not delete
    // the result, and angles added on this page stay in that list even when the page is cancelled.
    if (AnalysisSelection.values == nullptr)
        AnalysisSelection.values = CreateArray(0, SK_DBL_TBL);
    return AnalysisSelection.values;
}

// Switches between a set of single angles (true) and a lowest-to-highest range (false). The two
// boxes are kept opposite, and the controls of the mode not in use are disabled.
void SetAngleModeControls(kvDialog* dialog, bool setMode)
{
    AppSetCheck(dialog, ID_ANGLE_SET, setMode);
    AppSetCheck(dialog, ID_ANGLE_RANGE, !setMode);
    for (int id : {ID_ATTRIBUTES, ID_SELECTED, ID_ADD, ID_REMOVE, ID_LAYER_ANGLE})
        DlgEnable(dialog, id, setMode);
    for (int id : {ID_FROM, ID_TO})
        DlgEnable(dialog, id, !setMode);
}

// List 224: the candidate angles reduced to those of the working allowed set.
void FillAllowedAngles(kvDialog* dialog)
{
    FillAngleListWidget(CandidateAngles(), ID_SELECTED, dialog, 0);
    Array* working = CreateArray(0, SK_DBL_TBL);
    for (double angle : DesignState.workingAngles)
        SetDoubleArrayElem(working->count, working, angle);
    FilterOrientationList(ID_SELECTED, dialog, working);
    DeleteArray(&working);
}

// Loads the controls from DesignState and records the mode there. The candidates must be completed
// before either angle list is filled, because both lists are built from them.
void InitLayupPage(kvDialog* dialog, int mode)
{
    DesignStateRecord& s = DesignState;
    s.mode = mode;
    for (int row = 0; row < DESIGN_PLY_TYPE_COUNT; ++row)
        AppSetCheck(dialog, PlyTypeBoxes[row], s.plyTypeAllowed[row]);
    // Stacking rules can be edited only when a laminate is evaluated and target is 0. In the other
    // cases both boxes show as checked and disabled, and AcceptLayupPage copies the boxes without
    // asking whether they are enabled.
    const bool ownStacking = mode == DESIGN_MODE_LAMINATE_EVALUATION && s.target == 0;
    for (int row = 0; row < DESIGN_STACKING_COUNT; ++row) {
        AppSetCheck(dialog, StackingBoxes[row], ownStacking ? s.stacking[row] : 1);
        DlgEnable(dialog, StackingBoxes[row], ownStacking);
    }
    SetAngleModeControls(dialog, s.angleMode != 0);
    Array* candidates = CandidateAngles();
    // With no candidate or a single one, 0, 45 and 90 are offered as a start. An existing 45 is
    // not doubled, since the values are added as unique ones.
    if (candidates->count <= 1)
        for (double angle : {0.0, 45.0, 90.0})
            AddUniqueSortedValue(candidates, 1, angle);
    FillAngleListWidget(candidates, ID_ATTRIBUTES, dialog, 0);
    FillAllowedAngles(dialog);
    DlgSetEditDouble(dialog, ID_FROM, QC_ANGLE, s.rangeLowest);
    DlgSetEditDouble(dialog, ID_TO, QC_ANGLE, s.rangeHighest);
}

// The row of the list whose text reads as the value, -1 when none.
int RowOfValue(kvWidget* list, double value)
{
    const std::vector<std::string> rows = DlgGetListStrings(list);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::atof(rows[i].c_str()) == value)
            return static_cast<int>(i);
    return -1;
}

// Works in two steps: a usable typed angle becomes a candidate and the selected row, then the
// selected row goes into the working set. Typing 30 with a working set of 0 and 90 gives 0, 30,
// 90. Without a usable typed angle, the row already selected in list 106 is taken.
void AddLayupAngle(kvDialog* dialog)
{
    kvWidget* candidatesList = Control(dialog, ID_ATTRIBUTES);
    const double typed = DlgGetEditDouble(dialog, ID_LAYER_ANGLE, QC_ANGLE, FieldReport::Report);
    if (IsDefined(typed) && typed >= 0.0 && typed <= 90.0) {
        AddUniqueSortedValue(CandidateAngles(), 1, typed);
        FillAngleListWidget(CandidateAngles(), ID_ATTRIBUTES, dialog, 0);
        AppListBox_Select(RowOfValue(candidatesList, std::fabs(typed)), candidatesList);
    }
    const std::optional<std::string> chosen = DlgGetListSelectionText(dialog, ID_ATTRIBUTES);
    if (!chosen)
        return;
    const double angle = std::atof(chosen->c_str());
    std::vector<double>& working = DesignState.workingAngles;
    // The angle was read back from list text, as were those added earlier, so an exact comparison
    // finds duplicates.
    if (std::find(working.begin(), working.end(), angle) != working.end())
        return;
    working.push_back(angle);
    std::sort(working.begin(), working.end());
    FillAllowedAngles(dialog);
}

// Rebuilds the working set from the text of all rows except the selected one. With rows 0, 45, 90
// and row 1 selected, 0 and 90 remain. The texts are copied before the list is refilled.
void RemoveLayupAngle(kvDialog* dialog)
{
    kvWidget* allowed = Control(dialog, ID_SELECTED);
    const int row = AppListBox_GetSelectedRow(allowed);
    if (row < 0)
        return;
    std::vector<std::string> rows = DlgGetListStrings(allowed);
    std::vector<double>& working = DesignState.workingAngles;
    working.clear();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int>(i) != row)
            working.push_back(std::atof(rows[i].c_str()));
    FillAllowedAngles(dialog);
}

// Takes the page over into DesignState. A refused entry returns without setting an end code, which
// keeps the page open with the case's specification unwritten.
void AcceptLayupPage(kvDialog* dialog)
{
    DesignStateRecord& s = DesignState;
    s.angleMode = DlgIsChecked(dialog, ID_ANGLE_SET) ? 1 : 0;
    int anyType = 0;
    // Ors the boxes together, so one checked ply type is enough.
    for (int box : PlyTypeBoxes)
        anyType |= DlgIsChecked(dialog, box);
    if (!anyType) {
        AppMessage(dialog, "At least one plytype must be selected!");
        return;
    }
    for (int row = 0; row < DESIGN_PLY_TYPE_COUNT; ++row)
        s.plyTypeAllowed[row] = DlgIsChecked(dialog, PlyTypeBoxes[row]);
    for (int row = 0; row < DESIGN_STACKING_COUNT; ++row)
        s.stacking[row] = DlgIsChecked(dialog, StackingBoxes[row]);
    s.allowedAngles = s.workingAngles;
    const double lowest = ReadLayupAngleField(0.0, 90.0, dialog, ID_FROM);
    // DBL_MAX means the field was refused. ReadLayupAngleField has already shown the message and
    // set the focus, so nothing more is reported here.
    if (!IsDefined(lowest))
        return;
    s.rangeLowest = lowest;
    const double highest = ReadLayupAngleField(0.0, 90.0, dialog, ID_TO);
    if (!IsDefined(highest))
        return;
    s.rangeHighest = highest;
    // A range entered backwards is accepted and turned round: from 60 to 30 is stored as 30 to 60.
    if (s.rangeLowest > s.rangeHighest)
        std::swap(s.rangeLowest, s.rangeHighest);
    StoreAndEnd(dialog);
}

// ---- attribute page ----

// The attribute page's working copy and where it stands.
struct AttributePage {
    int pageButton = 0;
    int group = -1;
    DesignCriterionState work[DESIGN_MAX_ATTRIBUTES]{};
    int current = -1;     // attribute shown in the fields
    int lastControl = 0;  // the control of the previous event
    bool committing = false;
    bool showing = false; // fields being filled by the page itself
};
// One shared instance serves the page. InitAttributePage resets it completely, so nothing is
// carried over from an earlier opening except what DesignState keeps.
AttributePage Page;

const DesignAttribute& AttributeOf(int k)
{
    return DesignAttributeGroups[Page.group].attributes[k];
}

// The quantity decides the unit for both showing and reading a field. Both directions must use the
// same one, or a value would change merely by being shown and committed.
QuantityCode QuantityOf(int k)
{
    return static_cast<QuantityCode>(GetVarQuantity(AttributeOf(k).var));
}

// The attribute of the selected row of list 224, -1 when none.
int SelectedAttribute(kvDialog* dialog)
{
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ID_SELECTED);
    return name ? AttributeByName(Page.group, *name) : -1;
}

// Blanks the fields when no attribute is left to show. Page.work is not touched; the showing flag
// keeps the events raised by these changes from being taken as user input.
void ClearAttributeFields(kvDialog* dialog)
{
    Page.showing = true;
    for (int id : {ID_FROM, ID_TO, ID_OBJ_FROM, ID_OBJ_TO, ID_WEIGHT})
        AppEdit_SetText("", Control(dialog, id));
    for (int id : {ID_OBJ_RANGE, ID_MINIMIZE, ID_MAXIMIZE})
        AppSetCheck(dialog, id, 0);
    DlgEnable(dialog, ID_OBJ_FROM, 0);
    DlgEnable(dialog, ID_OBJ_TO, 0);
    for (int id : {567, 565, 288, 289})
        DlgSetLabelText(dialog, id, "");
    Page.showing = false;
}

// Fills the fields from the working copy of attribute k, which must be a valid index. Goal codes
// are 0 for none, 1 for a range, 2 for minimize and 3 for maximize, so at most one box is checked
// and the objective limits are enabled for goal 1 alone.
void ShowAttribute(kvDialog* dialog, int k)
{
    Page.showing = true;
    const DesignCriterionState& c = Page.work[k];
    const QuantityCode quantity = QuantityOf(k);
    DlgSetEditDouble(dialog, ID_FROM, quantity, c.constraintLower);
    DlgSetEditDouble(dialog, ID_TO, quantity, c.constraintUpper);
    DlgSetEditDouble(dialog, ID_OBJ_FROM, quantity, c.objectiveLower);
    DlgSetEditDouble(dialog, ID_OBJ_TO, quantity, c.objectiveUpper);
    AppSetCheck(dialog, ID_OBJ_RANGE, c.goal == 1);
    AppSetCheck(dialog, ID_MINIMIZE, c.goal == 2);
    AppSetCheck(dialog, ID_MAXIMIZE, c.goal == 3);
    DlgEnable(dialog, ID_OBJ_FROM, c.goal == 1);
    DlgEnable(dialog, ID_OBJ_TO, c.goal == 1);
    DlgSetEditDouble(dialog, ID_WEIGHT, QC_FACTOR, c.weight);
    std::string unit;
    // The price's unit is built from the currency label: a label "EUR" would show as "EUR/m²". A
    // missing label leaves just "/m²".
    if (AttributeOf(k).var == VRL_PricePerUnit) {
        const char* currency = GetUnitLabel(QC_CURRENCY);
        unit = std::string(currency != nullptr ? currency : "") + "/m²";
    } else {
        const char* label = GetUnitLabel(quantity);
        unit = label != nullptr ? label : "";
    }
    for (int id : {567, 565, 288, 289})
        DlgSetLabelText(dialog, id, unit.c_str());
    Page.showing = false;
}

bool FieldEmpty(kvDialog* dialog, int id)
{
    return !DlgGetEditText(dialog, id).has_value();
}

// A disabled box may still carry its check mark; such a mark must not count when the constraint
// fields are enabled.
bool EnabledAndChecked(kvDialog* dialog, int id)
{
    return AppIsWidgetEnabled(AnyWidget(Control(dialog, id))) && DlgIsChecked(dialog, id);
}

// The edit fields whose values CommitAttributeField can store. A new edit field must be added here
// and given a branch there, because the final else of that method writes objectiveUpper.
bool IsBoundField(int id)
{
    return id == ID_FROM || id == ID_TO || id == ID_WEIGHT || id == ID_OBJ_FROM || id == ID_OBJ_TO;
}

} // namespace

// Accepts a value within the inclusive limits. Anything else, including an undefined value, gets a
// message and the focus, and DBL_MAX is returned. The field is read silently so that this message
// is the one shown.
double ReadLayupAngleField(double lowest, double highest, kvDialog* dialog, int field)
{
    const double value = DlgGetEditDouble(dialog, field, QC_ANGLE, FieldReport::Silent);
    if (IsDefined(value) && value >= lowest && value <= highest)
        return value;
    AppMessage(dialog, "%s", GetTxiText(TXI_GEN_INVALID_PLYANGLE1));
    DlgSetFocus(dialog, field);
    return DBL_MAX;
}

// Keeps a lowest constraint and minimize from being used together, and likewise a highest
// constraint and maximize. With an attribute index outside the group, such as -1, both bounds
// count as permitted; with an empty list 224 all the controls handled here are disabled.
void UpdateAttributePageControls(kvDialog* dialog, int pageButton, int attribute)
{
    const int group = GroupOfButton(pageButton);
    const bool empty = AppListBox_Count(Control(dialog, ID_SELECTED)) == 0;
    int lowerAllowed = 1;
    int upperAllowed = 1;
    if (group >= 0 && attribute >= 0 && attribute < AttributeCount(group)) {
        lowerAllowed = DesignAttributeGroups[group].attributes[attribute].lowerAllowed;
        upperAllowed = DesignAttributeGroups[group].attributes[attribute].upperAllowed;
    }
    DlgEnable(dialog, ID_FROM, !empty && lowerAllowed && !EnabledAndChecked(dialog, ID_MINIMIZE));
    DlgEnable(dialog, ID_TO, !empty && upperAllowed && !EnabledAndChecked(dialog, ID_MAXIMIZE));
    DlgEnable(dialog, ID_OBJ_RANGE, !empty);
    // Must follow the two calls above, as it reads the enabled state they set. Example: with 5 in
    // the lowest field and minimize unchecked, the field is enabled and filled, so minimize is
    // disabled; once the field is emptied, minimize becomes available.
    const bool fromOff = !AppIsWidgetEnabled(AnyWidget(Control(dialog, ID_FROM))) || FieldEmpty(dialog, ID_FROM);
    const bool toOff = !AppIsWidgetEnabled(AnyWidget(Control(dialog, ID_TO))) || FieldEmpty(dialog, ID_TO);
    DlgEnable(dialog, ID_MINIMIZE, !empty && fromOff);
    DlgEnable(dialog, ID_MAXIMIZE, !empty && toOff);
    const bool range = DlgIsChecked(dialog, ID_OBJ_RANGE) != 0;
    DlgEnable(dialog, ID_OBJ_FROM, range && !empty);
    DlgEnable(dialog, ID_OBJ_TO, range && !empty);
    // A weight has meaning only for an objective, so its field follows the three goal boxes.
    const bool anyGoal = range || DlgIsChecked(dialog, ID_MINIMIZE) || DlgIsChecked(dialog, ID_MAXIMIZE);
    DlgEnable(dialog, ID_WEIGHT, anyGoal && !empty);
}

// Stores the pending field, named by Page.lastControl, in the working copy. Returns 1 when the
// value was taken or nothing was pending, and 0 when the caller must not go on with its event.
int CommitAttributeField(kvDialog* dialog)
{
    if (Page.committing || !IsBoundField(Page.lastControl))
        return 1;
    // The values go into the attribute the fields show: after a change of
    // the selected row the fields still show the previous one.
    const int k = Page.current;
    if (k < 0)
        return 0;
    // Reading a field can report an error and the weight branch can show a message. The flag makes
    // a nested call during that time return at once instead of committing the same field twice.
    Page.committing = true;
    DesignCriterionState& c = Page.work[k];
    int accepted = 1;
    const int field = Page.lastControl;
    if (field == ID_WEIGHT) {
        const double value = DlgGetEditDouble(dialog, ID_WEIGHT, QC_FACTOR, FieldReport::Report);
        // 0.5 is stored as it is. 1.5 puts the weight back to 1, shows the message and refuses the
        // commit. An undefined value also becomes 1 but is accepted without the range message.
        if (value > 0.0 && value <= 1.0) {
            c.weight = value;
        } else {
            c.weight = 1.0;
            if (IsDefined(value)) {
                AppMessage(dialog, "Weight must be in range ]0,1]");
                DlgSetFocus(dialog, ID_WEIGHT);
                accepted = 0;
            }
            Page.showing = true;
            DlgSetEditDouble(dialog, ID_WEIGHT, QC_FACTOR, 1.0);
            Page.showing = false;
        }
    } else {
        const double value = DlgGetEditDouble(dialog, field, QuantityOf(k), FieldReport::Report);
        if (value == -DBL_MAX) {
            // The refused field is not pending any more once the procedure has recorded the new
            // control. The posted recheck makes it pending again, so the next commit reads it once
            // more.
            AppPostMessage(AnyWidget(dialog), field, EV_RECHECK);
            accepted = 0;
        } else if (field == ID_FROM) {
            c.constraintLower = value;
        } else if (field == ID_TO) {
            c.constraintUpper = value;
        } else if (field == ID_OBJ_FROM) {
            c.objectiveLower = value;
        } else {
            c.objectiveUpper = value;
        }
    }
    Page.committing = false;
    return accepted;
}

// Checks the selected attributes in group order and stops at the first fault. Returns its row or
// -1 when all pass; focusControl is written on a fault only.
int ValidateAttributePage(kvDialog* dialog, int* focusControl)
{
    // Counts selected attributes alone. FillAttributeLists inserts them in the same order, so the
    // count is also the row in list 224.
    int row = 0;
    for (int k = 0; k < AttributeCount(Page.group); ++k) {
        const DesignCriterionState& c = Page.work[k];
        if (!c.selected)
            continue;
        const char* message = nullptr;
        int focus = 0;
        const bool lowDefined = IsDefined(c.constraintLower);
        const bool highDefined = IsDefined(c.constraintUpper);
        // An undefined bound limits nothing. With a constraint from 10 to 20, an objective limit
        // of 5 is outside; with only the upper bound 20 defined, 5 is accepted.
        auto outside = [&](double value) {
            return (lowDefined && value < c.constraintLower) || (highDefined && value > c.constraintUpper);
        };
        if (lowDefined && highDefined && c.constraintUpper < c.constraintLower) {
            message = "Constraint lowest value exceeds highest value";
            focus = ID_FROM;
        } else if (c.goal == 1) {
            const bool objLow = IsDefined(c.objectiveLower);
            const bool objHigh = IsDefined(c.objectiveUpper);
            if (objLow && objHigh && c.objectiveUpper < c.objectiveLower) {
                message = "Objective lowest value exceeds highest value";
                focus = ID_OBJ_FROM;
            } else if (objLow && outside(c.objectiveLower)) {
                message = "Objective lowest value not within constraint";
                focus = ID_OBJ_FROM;
            } else if (objHigh && outside(c.objectiveUpper)) {
                message = "Objective highest value not within constraint";
                focus = ID_OBJ_TO;
            } else if (!objLow && !objHigh) {
                message = "Specify objective";
                focus = ID_OBJ_FROM;
            }
        } else if (c.goal == 0 && !lowDefined && !highDefined) {
            message = "Specify constraint or objective";
            focus = ID_FROM;
        }
        if (message == nullptr && c.goal != 0 && (c.weight <= 0.0 || c.weight > 1.0)) {
            message = "Weight within ]0,1] must be given for objective";
            focus = ID_WEIGHT;
        }
        if (message != nullptr) {
            AppMessage(dialog, "%s", message);
            *focusControl = focus;
            return row;
        }
        ++row;
    }
    return -1;
}

namespace {

// Loads the working copy and picks the row to show: the remembered row if it still exists, else
// the first. An unknown button or a qualitative group ends the page with DLG_CANCEL before
// anything is indexed.
void InitAttributePage(kvDialog* dialog, int pageButton)
{
    Page = AttributePage{};
    Page.pageButton = pageButton;
    Page.group = GroupOfButton(pageButton);
    if (Page.group < 0 || DesignAttributeGroups[Page.group].qualitative) {
        AppSetEndCode(dialog, DLG_CANCEL);
        return;
    }
    const std::string title = std::string("Design specification - ") + DesignAttributeGroups[Page.group].titleWord;
    AppSetWindowTitle(AnyWidget(dialog), title.c_str());
    std::copy(std::begin(DesignState.criteria[Page.group]), std::end(DesignState.criteria[Page.group]), Page.work);
    FillAttributeLists(dialog, Page.group, Page.work);
    kvWidget* selected = Control(dialog, ID_SELECTED);
    const int remembered = DesignState.rememberedRow[Page.group];
    if (remembered >= 0 && remembered < AppListBox_Count(selected)) {
        AppListBox_Select(remembered, selected);
        PostSelectionChange(dialog, ID_SELECTED);
    } else if (AppListBox_Count(selected) == 0) {
        ClearAttributeFields(dialog);
    } else {
        AppListBox_Select(0, selected);
        PostSelectionChange(dialog, ID_SELECTED);
    }
    // Page.current is still -1 here, because the selection change was only posted. Handling that
    // event sets the attribute and updates the controls again.
    UpdateAttributePageControls(dialog, pageButton, Page.current);
}

void SelectAttributeRow(kvDialog* dialog, const char* name)
{
    kvWidget* selected = Control(dialog, ID_SELECTED);
    AppListBox_Select(AppListBox_FindText(name, selected), selected);
    PostSelectionChange(dialog, ID_SELECTED);
}

// Selects the attribute of list 106's selected row in the working copy and
// shows it as the selected row of list 224 (a selection change is posted).
void AddAttribute(kvDialog* dialog, int group, DesignCriterionState* work)
{
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ID_ATTRIBUTES);
    const int k = name ? AttributeByName(group, *name) : -1;
    if (k < 0)
        return;
    work[k].selected = 1;
    FillAttributeLists(dialog, group, work);
    SelectAttributeRow(dialog, name->c_str());
}

// Removes the attribute of list 224's selected row from the working copy's
// selection; the row that takes its place is selected (a selection change is
// posted). Returns -1 when no row was selected, 1 when rows remain, else 0.
int RemoveAttribute(kvDialog* dialog, int group, DesignCriterionState* work)
{
    // Row and name are read before the lists are refilled, which loses the selection.
    kvWidget* selected = Control(dialog, ID_SELECTED);
    const int row = AppListBox_GetSelectedRow(selected);
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ID_SELECTED);
    const int k = name ? AttributeByName(group, *name) : -1;
    if (row < 0 || k < 0)
        return -1;
    // Only the flag is cleared. Constraints, goal and weight stay in the working copy and reappear
    // if the attribute is added again.
    work[k].selected = 0;
    FillAttributeLists(dialog, group, work);
    const int rows = AppListBox_Count(selected);
    if (rows > 0) {
        // The same row number now holds the following attribute. If the last row was removed, say
        // row 2 of rows 0 to 2, the new last row 1 is taken.
        AppListBox_Select(std::min(row, rows - 1), selected);
        PostSelectionChange(dialog, ID_SELECTED);
        return 1;
    }
    return 0;
}

// Makes the three goal boxes exclusive and stores the resulting goal; unchecking the active box
// gives goal 0. The pending field is committed first, and if that is refused the click is undone
// so that box and stored goal still agree.
void ClickObjectiveBox(kvDialog* dialog, int box)
{
    const int checked = DlgIsChecked(dialog, box);
    if (!CommitAttributeField(dialog)) {
        AppSetCheck(dialog, box, !checked);
        return;
    }
    if (checked)
        for (int other : {ID_OBJ_RANGE, ID_MINIMIZE, ID_MAXIMIZE})
            if (other != box)
                AppSetCheck(dialog, other, 0);
    const int k = SelectedAttribute(dialog);
    if (k >= 0) {
        int goal = 0;
        if (DlgIsChecked(dialog, ID_OBJ_RANGE))
            goal = 1;
        else if (DlgIsChecked(dialog, ID_MINIMIZE))
            goal = 2;
        else if (DlgIsChecked(dialog, ID_MAXIMIZE))
            goal = 3;
        Page.work[k].goal = goal;
    }
    UpdateAttributePageControls(dialog, Page.pageButton, Page.current);
}

// Commits, validates and only then copies the working values to DesignState. On a fault the page
// stays open with the faulty attribute selected, and the posted selection change fills the fields
// with its values.
void AcceptAttributePage(kvDialog* dialog)
{
    if (!CommitAttributeField(dialog))
        return;
    int focus = 0;
    const int failedRow = ValidateAttributePage(dialog, &focus);
    if (failedRow >= 0) {
        DlgSetFocus(dialog, focus);
        AppListBox_Select(failedRow, Control(dialog, ID_SELECTED));
        PostSelectionChange(dialog, ID_SELECTED);
        return;
    }
    std::copy(std::begin(Page.work), std::end(Page.work), DesignState.criteria[Page.group]);
    DesignState.rememberedRow[Page.group] = AppListBox_GetSelectedRow(Control(dialog, ID_SELECTED));
    StoreAndEnd(dialog);
}

// Runs after the pending field has been committed, so each case may change the selection or
// Page.current without losing typed input.
void HandleAttributeEvent(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case ID_ADD:
        AddAttribute(dialog, Page.group, Page.work);
        return;
    case ID_REMOVE:
        // Only 0, an emptied list, needs work here. With rows left, the posted selection change
        // shows the next attribute, and with -1 nothing has changed.
        if (RemoveAttribute(dialog, Page.group, Page.work) == 0) {
            ClearAttributeFields(dialog);
            UpdateAttributePageControls(dialog, Page.pageButton, -1);
            Page.current = -1;
        }
        return;
    case ID_SELECTED:
        if (value != EV_SELECTION)
            return;
        // The fields move on to another attribute here. The previous one has already received its
        // pending value, since the procedure commits before calling this handler.
        Page.current = SelectedAttribute(dialog);
        if (Page.current >= 0)
            ShowAttribute(dialog, Page.current);
        UpdateAttributePageControls(dialog, Page.pageButton, Page.current);
        return;
    case ID_OBJ_RANGE:
    case ID_MINIMIZE:
    case ID_MAXIMIZE:
        return;
    case ID_FROM:
    case ID_TO:
    case ID_OBJ_FROM:
    case ID_OBJ_TO:
        // Whether the field is empty decides if minimize or maximize is available, so the controls
        // are updated when the field is left.
        if (value == EV_EDIT_FOCUS_OUT)
            UpdateAttributePageControls(dialog, Page.pageButton, Page.current);
        return;
    case ID_UNITS: {
        const int k = SelectedAttribute(dialog);
        if (k < 0)
            return;
        Page.current = k;
        // After a change of units the working values are shown again in the new unit; the values
        // themselves are not altered here.
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            ShowAttribute(dialog, k);
        return;
    }
    case DLG_OK:
        AcceptAttributePage(dialog);
        return;
    default:
        return;
    }
}

} // namespace

// The order of the tests matters. Cancel and help come before any commit, so an unusable entry
// can't block them; events raised by the page's own filling are dropped next; the goal boxes are
// handled apart because a refused commit must undo their click.
int DesignAttributePageProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT) {
        InitAttributePage(dialog, static_cast<int>(value));
        return 0;
    }
    if (code == DLG_CANCEL || code == MSG_CLOSE) {
        AppSetEndCode(dialog, code);
        return 0;
    }
    if (code == DLG_HELP) {
        if (Page.group >= 0)
            ShowHelpTopic(dialog, DesignAttributeGroups[Page.group].helpTopic);
        return 0;
    }
    if (Page.showing)
        return 0;
    if (value == EV_RECHECK && IsBoundField(code)) {
        if ((code == ID_FROM || code == ID_TO) && Page.lastControl != code)
            DlgEnable(dialog, code == ID_FROM ? ID_MINIMIZE : ID_MAXIMIZE, 0);
        else if (code == ID_WEIGHT && Page.lastControl != code)
            CommitAttributeField(dialog);
        Page.lastControl = code;
        return 0;
    }
    if (code == ID_OBJ_RANGE || code == ID_MINIMIZE || code == ID_MAXIMIZE) {
        ClickObjectiveBox(dialog, code);
        Page.lastControl = code;
        return 0;
    }
    // Typing only marks the field; its value is taken over when it is left
    // or another control is used.
    if (value == EV_EDIT_CHANGED) {
        Page.lastControl = code;
        return 0;
    }
    // Example: after typing in field 358, lastControl is 358. Clicking Add commits that number to
    // the shown attribute first and then adds the new one; if the number is refused, nothing is
    // added.
    const bool committed = CommitAttributeField(dialog) != 0;
    if (committed)
        HandleAttributeEvent(dialog, code, value);
    if (AppGetEndCode(dialog) == 0)
        Page.lastControl = code;
    return 0;
}

// Angles are changed in DesignState as soon as Add or Remove is pressed, whereas check boxes and
// range limits are read on OK.
int DesignLayupPageProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitLayupPage(dialog, static_cast<int>(value));
        return 0;
    case MSG_LOAD_LAYUP:
        DesignLayupLoad(static_cast<int>(value));
        return 0;
    case ID_ANGLE_SET:
    case ID_ANGLE_RANGE:
        if (value == EV_CLICKED)
            SetAngleModeControls(dialog, code == ID_ANGLE_SET);
        return 0;
    case ID_ADD:
        AddLayupAngle(dialog);
        return 0;
    case ID_REMOVE:
        RemoveLayupAngle(dialog);
        return 0;
    case DLG_OK:
        AcceptLayupPage(dialog);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAYUP);
        return 0;
    default:
        return 0;
    }
}

// ---- qualitative page ----

namespace {

// Working copy of the qualitative page. In its criteria, allowed[v] stands for value code v + 1.
struct QualitativePage {
    int group = -1;
    DesignCriterionState work[DESIGN_MAX_ATTRIBUTES]{};
};
QualitativePage Qual;

// The text of value code `code` (1 to n) of the attribute.
std::string ValueText(int k, int code)
{
    const char* text = GetTextN(DesignAttributeGroups[Qual.group].attributes[k].var, code);
    return text != nullptr ? text : std::to_string(code);
}

// The cap keeps the loops over the values within the allowed array, even for a variable with more
// values than the array holds.
int ValueCount(int k)
{
    return std::min(DesignAttributeGroups[Qual.group].attributes[k].valueCount, DESIGN_MAX_VALUES);
}

// Looks the name up in Qual.group. SelectedAttribute does the same for the quantitative page's
// group, so the two can't be exchanged.
int QualSelectedAttribute(kvDialog* dialog)
{
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ID_SELECTED);
    return name ? AttributeByName(Qual.group, *name) : -1;
}

// Leaves an existing selection alone and does nothing on an empty list.
void SelectFirstRowIfNone(kvDialog* dialog, int listId)
{
    kvWidget* list = Control(dialog, listId);
    if (AppListBox_GetSelectedRow(list) < 0 && AppListBox_Count(list) > 0)
        AppListBox_Select(0, list);
}

// Rebuilds the list in code order, whatever the order in which the values were allowed. The
// selected row is lost, so callers select one afterwards.
void FillAllowedValues(kvDialog* dialog, int k)
{
    kvWidget* allowed = Control(dialog, ID_ALLOWED_VALUES);
    AppListBox_Clear(allowed);
    for (int v = 0; v < ValueCount(k); ++v)
        if (Qual.work[k].allowed[v])
            AppListBox_Insert(ValueText(k, v + 1).c_str(), allowed, -1);
}

// Shows all values of the selected attribute beside the allowed ones. With no attribute selected
// it returns before clearing, so the lists keep their contents.
void ShowQualitativeValues(kvDialog* dialog)
{
    const int k = QualSelectedAttribute(dialog);
    if (k < 0)
        return;
    kvWidget* values = Control(dialog, ID_VALUES);
    AppListBox_Clear(values);
    for (int v = 0; v < ValueCount(k); ++v)
        AppListBox_Insert(ValueText(k, v + 1).c_str(), values, -1);
    FillAllowedValues(dialog, k);
    SelectFirstRowIfNone(dialog, ID_VALUES);
    SelectFirstRowIfNone(dialog, ID_ALLOWED_VALUES);
}

// The value code (1 to n) of the attribute whose text is `text`, 0 when none.
int ValueCodeOfText(int k, const std::string& text)
{
    for (int v = 0; v < ValueCount(k); ++v)
        if (ValueText(k, v + 1) == text)
            return v + 1;
    return 0;
}

// Marks the value as allowed and selects it in the refilled list. Adding a value that is already
// allowed sets the same flag again, so no second row appears.
void AddQualitativeValue(kvDialog* dialog)
{
    const int k = QualSelectedAttribute(dialog);
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, ID_VALUES);
    const int code = k >= 0 && text ? ValueCodeOfText(k, *text) : 0;
    if (code == 0)
        return;
    Qual.work[k].allowed[code - 1] = 1;
    FillAllowedValues(dialog, k);
    kvWidget* allowed = Control(dialog, ID_ALLOWED_VALUES);
    AppListBox_Select(AppListBox_FindText(text->c_str(), allowed), allowed);
}

void RemoveQualitativeValue(kvDialog* dialog)
{
    const int k = QualSelectedAttribute(dialog);
    kvWidget* allowed = Control(dialog, ID_ALLOWED_VALUES);
    const int row = AppListBox_GetSelectedRow(allowed);
    if (k < 0 || row < 0)
        return;
    // The code must be found before the refill, while the row still holds the value to be removed.
    const int code = ValueCodeOfText(k, AppListBox_GetText(allowed, row));
    if (code > 0)
        Qual.work[k].allowed[code - 1] = 0;
    FillAllowedValues(dialog, k);
    const int rows = AppListBox_Count(allowed);
    if (rows > 0)
        AppListBox_Select(std::min(row, rows - 1), allowed);
}

// Counterpart of InitAttributePage for qualitative groups; a quantitative group or an unknown
// button ends the page with DLG_CANCEL. The selection change is posted in every other case, and it
// fills the value lists if a row is selected.
void InitQualitativePage(kvDialog* dialog, int pageButton)
{
    Qual = QualitativePage{};
    Qual.group = GroupOfButton(pageButton);
    if (Qual.group < 0 || !DesignAttributeGroups[Qual.group].qualitative) {
        AppSetEndCode(dialog, DLG_CANCEL);
        return;
    }
    std::copy(std::begin(DesignState.criteria[Qual.group]), std::end(DesignState.criteria[Qual.group]), Qual.work);
    FillAttributeLists(dialog, Qual.group, Qual.work);
    const int remembered = DesignState.rememberedRow[Qual.group];
    kvWidget* selected = Control(dialog, ID_SELECTED);
    if (remembered >= 0 && remembered < AppListBox_Count(selected))
        AppListBox_Select(remembered, selected);
    PostSelectionChange(dialog, ID_SELECTED);
}

} // namespace

// Values change through list clicks alone, so unlike the quantitative page there is no pending
// field to commit, and each event acts on Qual.work at once. Cancel leaves DesignState.criteria as
// it was.
int DesignQualitativePageProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitQualitativePage(dialog, static_cast<int>(value));
        return 0;
    case ID_SELECTED:
        if (value == EV_SELECTION)
            ShowQualitativeValues(dialog);
        return 0;
    case ID_ADD_VALUE:
        AddQualitativeValue(dialog);
        return 0;
    case ID_REMOVE_VALUE:
        RemoveQualitativeValue(dialog);
        return 0;
    case ID_ADD:
        AddAttribute(dialog, Qual.group, Qual.work);
        return 0;
    case ID_REMOVE:
        // 0 means the last attribute was removed. No selection change is posted then, so the value
        // lists must be emptied here.
        if (RemoveAttribute(dialog, Qual.group, Qual.work) == 0) {
            AppListBox_Clear(Control(dialog, ID_VALUES));
            AppListBox_Clear(Control(dialog, ID_ALLOWED_VALUES));
        }
        return 0;
    case DLG_OK:
        std::copy(std::begin(Qual.work), std::end(Qual.work), DesignState.criteria[Qual.group]);
        // May be -1 when no row is selected; the range test in InitQualitativePage allows for
        // that.
        DesignState.rememberedRow[Qual.group] = AppListBox_GetSelectedRow(Control(dialog, ID_SELECTED));
        StoreAndEnd(dialog);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_QUALITATIVE);
        return 0;
    default:
        return 0;
    }
}
