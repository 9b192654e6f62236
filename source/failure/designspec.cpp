// The laminate design specification: its working state, the attribute
// tables, and the mappings between the state and the case's IT_DESSPEC items.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Holds a laminate design specification in the global DesignState and copies it to and from store
// items. Writing rebuilds one IT_DESSPEC item from nothing, with an IT_DESLAYUP child for the
// lay-up and one IT_DESCRIT child per selected attribute; loading walks those children back into
// the state. A group index and a position address both this table and DesignState.criteria, so the
// two must stay aligned. Many store calls act on the current item, so the order of SetCurrentItem
// calls matters. The target must be set before criteria are matched, because it decides whether
// the deformations group has a fourth attribute.
DesignAttributeGroup DesignAttributeGroups[DESIGN_GROUP_COUNT] = {
    {369, 370, 0, 160, "engineering constants",
     {{VRL_E_x, "E_x", 1, 1, 0}, {VRL_E_y, "E_y", 1, 1, 0}, {VRL_G_xy, "G_xy", 1, 1, 0}}},
    {579, 586, 0, 163, "deformations",
     {{VRL_epst, "eps_t", 0, 1, 0}, {VRL_epsc, "eps_c", 0, 1, 0}, {VRL_epss, "eps_s", 0, 1, 0}}},
    {375, 368, 0, 161, "expansion coefficients",
     {{VRL_alpha_x, "alpha_x", 1, 1, 0},
      {VRL_alpha_y, "alpha_y", 1, 1, 0},
      {VRL_beta_x, "beta_x", 1, 1, 0},
      {VRL_beta_y, "beta_y", 1, 1, 0}}},
    {580, 584, 0, 164, "other quantitative attributes",
     {{VRL_h, "h", 1, 1, 0},
      {VRL_m_A, "m_A", 0, 1, 0},
      {VRP_oper_temp_min, "T_oper,min", 0, 1, 0},
      {VRP_oper_temp_max, "T_oper,max", 1, 0, 0},
      {VRP_oper_pres_min, "p_oper,min", 0, 1, 0},
      {VRP_oper_pres_max, "p_oper,max", 1, 0, 0},
      {VRL_PricePerUnit, "Material cost", 0, 1, 0}}},
    {347, 583, 0, 162, "strength",
     {{VRL_sig_xt_FPF, "sig_xt,FPF", 1, 0, 0},
      {VRL_sig_yt_FPF, "sig_yt,FPF", 1, 0, 0},
      {VRL_sig_xc_FPF, "sig_xc,FPF", 1, 0, 0},
      {VRL_sig_yc_FPF, "sig_yc,FPF", 1, 0, 0},
      {VRL_sig_xy_FPF, "tau_xy,FPF", 1, 0, 0}}},
    {581, 582, 1, 165, nullptr, {{VRP_Applicability, "Man. tech.", 1, 1, 7}}},
};

// The position in this list is the page index used by PageMarkLabels and DesignState.pageMarks, so
// the order must change in all three together.
const int DesignPageButtons[DESIGN_PAGE_COUNT] = {117, 578, 369, 579, 375, 580, 347, 581, 1101};
// Maps a state row to the stored code: row 0 is saved as 4 and row 4 as 5. The loader searches for
// the same codes, so changing one alters the meaning of saved items.
const int DesignPlyTypeCodes[DESIGN_PLY_TYPE_COUNT] = {4, 3, 2, 1, 5};
const int DesignStackingCodes[DESIGN_STACKING_COUNT] = {1, 2};

namespace {

constexpr int PAGE_LAYUP = 117;
constexpr int PAGE_LOADS = 578;
constexpr int PAGE_DIMENSIONS = 1101;
constexpr int PLATE_DEFLECTION_SLOT = 3;
constexpr int PAGE_VIEW = 394;
constexpr int TARGET_LAMINATE = 550;
constexpr int TARGET_PLATE = 766;
constexpr int DIMENSIONS_MARK = 1102;

// The mark label of each page, in page order.
const int PageMarkLabels[DESIGN_PAGE_COUNT] = {116, 587, 370, 586, 368, 584, 583, 582, 1102};

// DBL_MAX of either sign stands for "no value entered"; zero counts as defined.
bool IsDefined(double value)
{
    return std::fabs(value) != DBL_MAX;
}

// Counting stops at the first null name, so a group's attributes must be listed without gaps. The
// limit is tested first so that a full group is not read past its end.
int AttributeCount(int group)
{
    int count = 0;
    while (count < DESIGN_MAX_ATTRIBUTES && DesignAttributeGroups[group].attributes[count].name != nullptr)
        ++count;
    return count;
}

// The candidate angle list of the lay-up page, created empty when absent.
Array* CandidateAngles()
{
    if (AnalysisSelection.values == nullptr)
        AnalysisSelection.values = CreateArray(0, SK_DBL_TBL);
    return AnalysisSelection.values;
}

// Returns the address of the cell, not the array, so that DesignLoadSelectionLoad can replace the
// array in place. Only target 1 selects the plate loads.
Array** LoadSelectionCell()
{
    return DesignState.target == 1 ? &AnalysisSelection.plateLoads : &AnalysisSelection.loadings;
}

int PageIndex(int pageButton)
{
    const int* end = DesignPageButtons + DESIGN_PAGE_COUNT;
    const int* found = std::find(DesignPageButtons, end, pageButton);
    return found == end ? -1 : static_cast<int>(found - DesignPageButtons);
}

// Any departure from the defaults counts: a forbidden ply type, a chosen stacking, single-angle
// mode, or a range other than 0 to 90. A range of 0 to 60 is enough to mark the page. These values
// must agree with DefaultDesignState, or an untouched page would show as specified.
bool LayupSpecified()
{
    const DesignStateRecord& s = DesignState;
    for (int allowed : s.plyTypeAllowed)
        if (!allowed)
            return true;
    for (int flag : s.stacking)
        if (flag)
            return true;
    return s.angleMode != 0 || s.rangeLowest != 0.0 || s.rangeHighest != 90.0;
}

// A selected quantitative attribute counts even without bounds, while a qualitative one needs at
// least one allowed value as well.
bool GroupSpecified(int group)
{
    for (int k = 0; k < AttributeCount(group); ++k) {
        const DesignCriterionState& c = DesignState.criteria[group][k];
        if (!c.selected)
            continue;
        if (!DesignAttributeGroups[group].qualitative)
            return true;
        for (int flag : c.allowed)
            if (flag)
                return true;
    }
    return false;
}

// Does the page with the index hold a specification now?
bool PageSpecified(int page)
{
    const int button = DesignPageButtons[page];
    if (button == PAGE_LAYUP)
        return LayupSpecified();
    if (button == PAGE_LOADS) {
        const Array* loads = *LoadSelectionCell();
        return loads != nullptr && loads->count > 0;
    }
    if (button == PAGE_DIMENSIONS) {
        const double a = DesignState.plateA;
        const double b = DesignState.plateB;
        // Both lengths must be defined and nonzero; a = 0.5 with b still DBL_MAX leaves the page
        // unmarked.
        return IsDefined(a) && IsDefined(b) && a != 0.0 && b != 0.0;
    }
    // The remaining buttons belong to attribute groups, found by button because page and group
    // order differ: button 579 is page 3 but group 1.
    for (int group = 0; group < DESIGN_GROUP_COUNT; ++group)
        if (DesignAttributeGroups[group].pageButton == button)
            return GroupSpecified(group);
    return false;
}

// The name written into VRDC_AttributeName; for an extension variable the
// dictionary holds its name too.
const char* AttributeVarName(int var)
{
    const char* name = GetVarName(var);
    return name != nullptr ? name : "";
}

// Fills the current item, so it must directly follow the creation of the criterion. The variable
// is stored by number and by name, and DesignSpecLoad prefers the name. The group is stored as its
// table index, so reordering the groups would misplace saved criteria.
void SetCriterionCommon(int group, int position, int attributeType)
{
    const int var = DesignAttributeGroups[group].attributes[position].var;
    SetIntVar(VRDC_Attribute, var);
    SetStringVar(VRDC_AttributeName, AttributeVarName(var));
    SetIntVar(VRDC_Group, group);
    SetIntVar(VRDC_AttributeType, attributeType);
}

// Element 0 is the lower bound and element 1 the upper; an open side is stored as DBL_MAX, which
// keeps the positions fixed.
void SetBoundPair(int var, double lower, double upper)
{
    SetDoubleTblVar(var, 0, lower);
    SetDoubleTblVar(var, 1, upper);
}

// The specification items from the state, without the page-mark check.
void WriteDesignSpecItems()
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    // The old children go before their parent, and everything is recreated, so an attribute that
    // was deselected leaves no criterion behind.
    if (spec != nullptr) {
        DeleteChildItems(spec, IT_DESLAYUP);
        DeleteChildItems(spec, IT_DESCRIT);
    }
    DeleteStoreItemsOfType(IT_DESSPEC);
    spec = CreateStoreItem(IT_DESSPEC);
    if (spec == nullptr)
        return;
    DesignLayupWrite();
    // The writers create child items and look up the specification as the current item, so it is
    // made current again after each of them.
    SetCurrentItem(spec);
    DesignCriteriaWriteQuantitative();
    SetCurrentItem(spec);
    DesignCriteriaWriteQualitative();
    SetCurrentItem(spec);
    const Array* loads = *LoadSelectionCell();
    const int nameVar = DesignState.target == 1 ? VRTL_Name : VRD_Name;
    // A separate counter keeps the stored names free of gaps when a handle is null: handles A,
    // null, B are saved as names 0 and 1. DesignLoadSelectionLoad finds the loads again by these
    // names.
    int written = 0;
    for (int i = 0; loads != nullptr && i < loads->count; ++i) {
        Handle load = GetHandleArrayElem(loads, i);
        if (load != nullptr)
            SetItemStrTblVar(VRDS_Loadings, spec, written++, GetItemStringVar(nameVar, load));
    }
}

void SetDesignSpecFlag(int value)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options != nullptr)
        SetItemIntVar(VRG_DesignSpec, value, options);
}

} // namespace

namespace {

DesignCriterionState DefaultCriterion()
{
    // The initializers are positional and must follow the field order: not selected, four
    // undefined bounds, no goal, weight 1, no allowed values.
    return DesignCriterionState{0, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, 0, 1.0, {}};
}

DesignStateRecord DefaultDesignState()
{
    // Value initialization clears the rest; only fields whose default is not zero are set below.
    DesignStateRecord s{};
    s.mode = DESIGN_MODE_LAMINATE_EVALUATION;
    s.plateA = DBL_MAX;
    s.plateB = DBL_MAX;
    std::fill(std::begin(s.plyTypeAllowed), std::end(s.plyTypeAllowed), 1);
    s.rangeHighest = 90.0;
    for (auto& group : s.criteria)
        std::fill(std::begin(group), std::end(group), DefaultCriterion());
    std::fill(std::begin(s.rememberedRow), std::end(s.rememberedRow), -1);
    return s;
}

} // namespace

DesignStateRecord DesignState = DefaultDesignState();

void ResetDesignGroup(int group)
{
    if (group < 0 || group >= DESIGN_GROUP_COUNT)
        return;
    // Covers every slot of the group, including those beyond AttributeCount, so a plate deflection
    // criterion is cleared even while its attribute is not listed.
    std::fill(std::begin(DesignState.criteria[group]), std::end(DesignState.criteria[group]), DefaultCriterion());
}

void ResetDesignState()
{
    DesignState = DefaultDesignState();
    // The target may just have changed, so the deformations table has to be brought into line. A
    // null dialog limits the call to the table.
    UpdateDesignTargetControls(nullptr);
}

// Returns 1 and fills both outputs on a match; otherwise returns 0 and leaves them untouched. The
// plate deflection is found only while the target is nonzero.
int FindDesignAttribute(int var, int* group, int* position)
{
    for (int g = 0; g < DESIGN_GROUP_COUNT; ++g)
        for (int k = 0; k < AttributeCount(g); ++k)
            if (DesignAttributeGroups[g].attributes[k].var == var) {
                *group = g;
                *position = k;
                return 1;
            }
    return 0;
}

void DesignLayupWrite()
{
    if (CreateStoreItem(IT_DESLAYUP) == nullptr)
        return;
    const DesignStateRecord& s = DesignState;
    // Allowed rows are packed into consecutive elements: with rows 0 and 2 allowed, the table
    // holds codes 4 and 2.
    int n = 0;
    for (int row = 0; row < DESIGN_PLY_TYPE_COUNT; ++row)
        if (s.plyTypeAllowed[row])
            SetIntTblVar(VRDL_PlyType, n++, DesignPlyTypeCodes[row]);
    n = 0;
    for (int row = 0; row < DESIGN_STACKING_COUNT; ++row)
        if (s.stacking[row])
            SetIntTblVar(VRDL_Stacking, n++, DesignStackingCodes[row]);
    // The loader tells the angle mode from which table has entries and looks at the range first,
    // so a range must not be written together with single angles.
    if (s.angleMode == 0) {
        SetDoubleTblVar(VRDL_AngleRange, 0, s.rangeLowest);
        SetDoubleTblVar(VRDL_AngleRange, 1, s.rangeHighest);
        return;
    }
    if (s.allowedAngles.empty())
        return;
    for (std::size_t i = 0; i < s.allowedAngles.size(); ++i)
        SetDoubleTblVar(VRDL_AngleSingle, static_cast<int>(i), s.allowedAngles[i]);
    const Array* candidates = AnalysisSelection.values;
    const int count = candidates != nullptr ? candidates->count : 0;
    // The list 0, 45, 90 is treated as the default and not stored. Any other list, such as 0, 30,
    // 60, 90, is written out in full.
    const bool isDefaultList = count == 3 && GetDoubleArrayElem(candidates, 0) == 0.0 &&
                               GetDoubleArrayElem(candidates, 1) == 45.0 && GetDoubleArrayElem(candidates, 2) == 90.0;
    if (!isDefaultList)
        for (int i = 0; i < count; ++i)
            SetDoubleTblVar(VRDL_AngleSource, i, GetDoubleArrayElem(candidates, i));
}

// Creates a criterion for each selected quantitative attribute, then puts the target, plate size
// and edges on the specification itself. The specification must be the current IT_DESSPEC.
void DesignCriteriaWriteQuantitative()
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    if (spec == nullptr)
        return;
    for (int group = 0; group < DESIGN_GROUP_COUNT; ++group) {
        if (DesignAttributeGroups[group].qualitative)
            continue;
        for (int k = 0; k < AttributeCount(group); ++k) {
            const DesignCriterionState& c = DesignState.criteria[group][k];
            if (!c.selected)
                continue;
            const bool constrained = IsDefined(c.constraintLower) || IsDefined(c.constraintUpper);
            // Goal 0 is no objective, and goal 1 is one only if at least one objective bound is
            // defined. Other goals need no bounds.
            const bool objective =
                c.goal != 0 && !(c.goal == 1 && !IsDefined(c.objectiveLower) && !IsDefined(c.objectiveUpper));
            // The previous pass left its criterion current, so the parent is restored before the
            // next one is created.
            SetCurrentItem(spec);
            if (CreateStoreItem(IT_DESCRIT) == nullptr)
                return;
            SetCriterionCommon(group, k, 0);
            // The type is 3 for constraint and objective, 1 for constraint only, 2 for objective
            // only, 0 for neither. A lower constraint of 10 with goal 2 gives 3. DesignSpecLoad
            // reads only the bound pairs that this type announces.
            SetIntVar(VRDC_CriterionType, constrained && objective ? 3 : constrained ? 1 : objective ? 2 : 0);
            SetIntVar(VRDC_Goal, c.goal);
            // Without an objective the weight is stored as undefined, and the loader then keeps
            // the weight already in the state.
            SetDoubleVar(VRDC_Weight, objective ? c.weight : DBL_MAX);
            SetBoundPair(VRDC_Constraint, c.constraintLower, c.constraintUpper);
            SetBoundPair(VRDC_Objective, objective ? c.objectiveLower : DBL_MAX,
                         objective ? c.objectiveUpper : DBL_MAX);
        }
    }
    const DesignStateRecord& s = DesignState;
    // The argument order differs between the setters: the integer one takes the variable first,
    // the double one takes the value first.
    SetItemIntVar(VRDS_Target, s.target, spec);
    SetItemDoubleVar(s.plateA, VRDS_plate_a, spec);
    SetItemDoubleVar(s.plateB, VRDS_plate_b, spec);
    const int edgeVars[4] = {VRDS_edge_up, VRDS_edge_down, VRDS_edge_left, VRDS_edge_right};
    for (int i = 0; i < 4; ++i)
        SetItemIntVar(edgeVars[i], s.edges[i], spec);
}

// Counterpart of the quantitative writer for groups whose criteria are lists of allowed values.
// Type 1 and goal 4 are fixed, the weight and bounds are stored as undefined, and the choice
// itself goes into VRDC_Singles.
void DesignCriteriaWriteQualitative()
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    if (spec == nullptr)
        return;
    for (int group = 0; group < DESIGN_GROUP_COUNT; ++group) {
        if (!DesignAttributeGroups[group].qualitative)
            continue;
        for (int k = 0; k < AttributeCount(group); ++k) {
            const DesignCriterionState& c = DesignState.criteria[group][k];
            if (!c.selected)
                continue;
            SetCurrentItem(spec);
            if (CreateStoreItem(IT_DESCRIT) == nullptr)
                return;
            SetCriterionCommon(group, k, 1);
            SetIntVar(VRDC_CriterionType, 1);
            SetIntVar(VRDC_Goal, 4);
            SetDoubleVar(VRDC_Weight, DBL_MAX);
            SetBoundPair(VRDC_Constraint, DBL_MAX, DBL_MAX);
            SetBoundPair(VRDC_Objective, DBL_MAX, DBL_MAX);
            // The limit keeps the loop inside the allowed array should a table entry declare more
            // values than it can hold.
            const int valueCount = std::min(DesignAttributeGroups[group].attributes[k].valueCount, DESIGN_MAX_VALUES);
            int n = 0;
            for (int v = 0; v < valueCount; ++v)
                if (c.allowed[v])
                    SetIntTblVar(VRDC_Singles, n++, v + 1);
        }
    }
}

// Items are written first and kept only if at least one page is specified. The count comes from
// the state and the load selection, not from the items; with none, the flag is cleared, the
// specification deleted and its view closed.
void DesignSpecWrite()
{
    WriteDesignSpecItems();
    if (UpdateDesignPageMarks(nullptr) > 0) {
        SetDesignSpecFlag(1);
        RefreshDesignSpecView();
        return;
    }
    SetDesignSpecFlag(0);
    DeleteStoreItemsOfType(IT_DESSPEC);
    CloseDesignSpecView();
}

// Reads the stored lay-up only if the item exists and layupResetPending is set, and clears the
// flag in doing so. In every other case the lay-up fields return to their defaults, so a caller
// who wants the stored values must set the flag first, as DesignSpecCreate does.
void DesignLayupLoad(int mode)
{
    DesignStateRecord& s = DesignState;
    s.mode = mode;
    Handle spec = GetCurrentItem(IT_DESSPEC);
    Handle layup = nullptr;
    for (Handle child = spec != nullptr ? FirstChild(spec) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_DESLAYUP) {
            layup = child;
            break;
        }
    if (layup != nullptr && s.layupResetPending) {
        s.layupResetPending = 0;
        SetCurrentItem(layup);
        s.rangeLowest = 0.0;
        s.rangeHighest = 90.0;
        // A stored range takes precedence over single angles. If it has just one element, say 30,
        // the upper end stays at 90.
        if (const int rangeCount = GetItemTblCount(VRDL_AngleRange, layup); rangeCount > 0) {
            s.rangeLowest = GetItemDoubleTblVar(VRDL_AngleRange, layup, 0);
            if (rangeCount > 1)
                s.rangeHighest = GetItemDoubleTblVar(VRDL_AngleRange, layup, 1);
            s.angleMode = 0;
            s.workingAngles.clear();
        } else if (const int singles = GetItemTblCount(VRDL_AngleSingle, layup); singles > 0) {
            s.workingAngles.clear();
            for (int i = 0; i < singles; ++i)
                s.workingAngles.push_back(GetItemDoubleTblVar(VRDL_AngleSingle, layup, i));
            s.angleMode = 1;
            Array* candidates = CandidateAngles();
            // Stored candidates are added only when the list has at most one entry; a longer list
            // already in the analysis selection is left as it is.
            if (candidates != nullptr && candidates->count <= 1)
                for (int i = 0; i < GetItemTblCount(VRDL_AngleSource, layup); ++i)
                    AddUniqueSortedValue(candidates, 1, GetItemDoubleTblVar(VRDL_AngleSource, layup, i));
        } else {
            s.workingAngles.clear();
        }
        // Gives 1 if the code appears anywhere in the item's table, so the order of stored codes
        // does not matter and a missing code switches its row off.
        auto occurs = [layup](int var, int code) {
            for (int i = 0; i < GetItemTblCount(var, layup); ++i)
                if (GetItemIntTblVar(var, layup, i) == code)
                    return 1;
            return 0;
        };
        for (int row = 0; row < DESIGN_PLY_TYPE_COUNT; ++row)
            s.plyTypeAllowed[row] = occurs(VRDL_PlyType, DesignPlyTypeCodes[row]);
        for (int row = 0; row < DESIGN_STACKING_COUNT; ++row)
            s.stacking[row] = occurs(VRDL_Stacking, DesignStackingCodes[row]);
    } else {
        s.rangeLowest = 0.0;
        s.rangeHighest = 90.0;
        std::fill(std::begin(s.plyTypeAllowed), std::end(s.plyTypeAllowed), 1);
        std::fill(std::begin(s.stacking), std::end(s.stacking), 0);
        s.angleMode = 0;
        s.workingAngles.clear();
    }
    // DesignLayupWrite saves allowedAngles, so both lists must agree after loading, whichever
    // branch was taken.
    s.allowedAngles = s.workingAngles;
}

// Leaves the state untouched if the specification has no criteria. Otherwise it overlays the
// stored criteria on the state: attributes without an item keep what they had, so the groups
// should be reset beforehand when a clean result is needed.
void DesignSpecLoad()
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    if (spec == nullptr || CountChildItemsOfType(spec, IT_DESCRIT) == 0)
        return;
    DesignStateRecord& s = DesignState;
    s.target = GetItemIntVar(spec, VRDS_Target);
    s.plateA = GetItemDoubleVar(VRDS_plate_a, spec);
    s.plateB = GetItemDoubleVar(VRDS_plate_b, spec);
    const int edgeVars[4] = {VRDS_edge_up, VRDS_edge_down, VRDS_edge_left, VRDS_edge_right};
    for (int i = 0; i < 4; ++i)
        s.edges[i] = GetItemIntVar(spec, edgeVars[i]);
    // Must come before the loop: for a plate it adds the deflection attribute to the table,
    // without which a stored deflection criterion would find no position and be skipped.
    UpdateDesignTargetControls(nullptr);

    for (Handle criterion = FirstChild(spec); criterion != nullptr; criterion = criterion->next) {
        if (criterion->type != IT_DESCRIT)
            continue;
        SetCurrentItem(criterion);
        const int group = GetIntVar(VRDC_Group);
        int var = GetIntVar(VRDC_Attribute);
        const char* name = GetStringVar(VRDC_AttributeName);
        // A stored name overrides the stored number and is resolved to the variable's present
        // number, which is written back to the item. A name that yields a negative number causes
        // the criterion to be skipped below.
        if (name != nullptr && name != NullText && name[0] != '\0') {
            var = GetVarId(name);
            if (var >= 0)
                SetIntVar(VRDC_Attribute, var);
        }
        if (group < 0 || group >= DESIGN_GROUP_COUNT || var < 0)
            continue;
        int position = -1;
        for (int k = 0; k < AttributeCount(group); ++k)
            if (DesignAttributeGroups[group].attributes[k].var == var)
                position = k;
        // The variable is not listed in its stored group, so the criterion has no slot in the
        // state.
        if (position < 0)
            continue;
        DesignCriterionState& c = s.criteria[group][position];
        const int criterionType = GetIntVar(VRDC_CriterionType);
        // A short table changes only the bounds it contains; the others keep their value from the
        // state.
        auto readPair = [](int tableVar, double& lower, double& upper) {
            const int count = GetTblCount(tableVar);
            if (count > 0)
                lower = GetDoubleTblVar(tableVar, 0);
            if (count > 1)
                upper = GetDoubleTblVar(tableVar, 1);
        };
        if (criterionType == 1 || criterionType == 3)
            readPair(VRDC_Constraint, c.constraintLower, c.constraintUpper);
        if (criterionType == 2 || criterionType == 3)
            readPair(VRDC_Objective, c.objectiveLower, c.objectiveUpper);
        c.goal = GetIntVar(VRDC_Goal);
        const double weight = GetDoubleVar(VRDC_Weight);
        if (IsDefined(weight))
            c.weight = weight;
        if (DesignAttributeGroups[group].qualitative) {
            const int valueCount =
                std::min(DesignAttributeGroups[group].attributes[position].valueCount, DESIGN_MAX_VALUES);
            for (int i = 0; i < GetTblCount(VRDC_Singles); ++i) {
                const int code = GetIntTblVar(VRDC_Singles, i);
                // Codes outside 1 to valueCount are ignored. With 7 values, code 7 sets element 6
                // and code 8 is dropped.
                if (code >= 1 && code <= valueCount)
                    c.allowed[code - 1] = 1;
            }
        }
        c.selected = 1;
        s.rememberedRow[group] = 0;
    }
    // The loop left a criterion current, so the specification is made current again for the
    // caller.
    SetCurrentItem(spec);
}

// Replaces the selection with a new array, which stays empty if there is no specification. The
// target must already be loaded, because it decides both the cell and the item type searched.
void DesignLoadSelectionLoad()
{
    Array** cell = LoadSelectionCell();
    DeleteArray(cell);
    *cell = CreateArray(0, SK_HND_TBL);
    Handle spec = GetCurrentItem(IT_DESSPEC);
    if (*cell == nullptr || spec == nullptr)
        return;
    const int type = DesignState.target == 1 ? IT_PLATELOAD : IT_LOADING;
    for (int i = 0; i < GetItemTblCount(VRDS_Loadings, spec); ++i) {
        const char* name = GetItemStrTblVar(VRDS_Loadings, spec, i);
        Handle load = name != nullptr ? FindItemByTypeName(type, name) : nullptr;
        // Names without a matching item are dropped; a found load goes in at index count, directly
        // after the last one.
        if (load != nullptr)
            SetHandleArrayElem((*cell)->count, *cell, load);
    }
}

// Returns the number of specified pages. With a null dialog it only counts, leaving the remembered
// marks and the labels unchanged.
int UpdateDesignPageMarks(void* dialog)
{
    int count = 0;
    for (int page = 0; page < DESIGN_PAGE_COUNT; ++page) {
        const int mark = PageSpecified(page) ? 1 : 0;
        count += mark;
        if (dialog != nullptr) {
            DesignState.pageMarks[page] = mark;
            DlgSetLabelText(static_cast<kvDialog*>(dialog), PageMarkLabels[page],
                            GetTxiText(mark ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
        }
    }
    if (dialog != nullptr)
        DlgEnable(static_cast<kvDialog*>(dialog), PAGE_VIEW, count > 0 && GetNthItem(0, IT_DESSPEC) != nullptr);
    return count;
}

// Answers from the marks remembered at the last UpdateDesignPageMarks call with a dialog, so later
// edits do not show until the next one. An unknown button gives 0.
int IsDesignPageSpecified(int pageButton)
{
    const int page = PageIndex(pageButton);
    return page < 0 ? 0 : DesignState.pageMarks[page];
}

// Brings the target controls and the deformations table into line with the target. The table part
// runs without a dialog too, which the loading and reset code relies on.
void UpdateDesignTargetControls(void* dialogHandle)
{
    if (auto* dialog = static_cast<kvDialog*>(dialogHandle)) {
        const int plate = DesignState.target != 0 ? 1 : 0;
        if (DlgIsChecked(dialog, TARGET_LAMINATE) != 1 - plate)
            AppSetCheck(dialog, TARGET_LAMINATE, 1 - plate);
        if (DlgIsChecked(dialog, TARGET_PLATE) != plate)
            AppSetCheck(dialog, TARGET_PLATE, plate);
        DlgEnable(dialog, PAGE_DIMENSIONS, plate);
        DlgEnable(dialog, DIMENSIONS_MARK, plate);
    }
    DesignAttribute& slot = DesignAttributeGroups[DESIGN_GROUP_DEFORMATIONS].attributes[PLATE_DEFLECTION_SLOT];
    // Filling the slot raises AttributeCount for the group from 3 to 4, and emptying it ends the
    // list at 3 again. The criterion's state is not touched, so its values are still there when
    // the target returns to a plate.
    slot = DesignState.target != 0 ? DesignAttribute{VRT_w_max, "w_max", 0, 1, 0} : DesignAttribute{};
}

// Recognizes a change of case by name and opening time together. An unnamed case cannot be told
// apart from another, so it is handled as new on each call.
void DesignStateOpenCase()
{
    DesignStateRecord& s = DesignState;
    Handle caseItem = GetCurrentItem(IT_CASE);
    const char* name = caseItem != nullptr ? GetItemStringVar(VRC_Name, caseItem) : nullptr;
    const bool unnamed = name == nullptr || name == NullText || name[0] == '\0';
    const char* timeText = caseItem != nullptr ? GetItemTimeStr(VRC_OpenTime, caseItem) : nullptr;
    std::string openTime = timeText != nullptr && timeText != NullText ? timeText : "";
    // Keeps the text up to the first line break; without one, find returns npos and the whole text
    // remains.
    openTime = openTime.substr(0, openTime.find('\n'));
    if (unnamed || s.caseName != name || s.caseOpenTime != openTime) {
        std::fill(std::begin(s.resetPending), std::end(s.resetPending), 1);
        s.layupResetPending = 1;
        std::fill(std::begin(s.rememberedRow), std::end(s.rememberedRow), -1);
        s.caseName = unnamed ? "" : name;
        s.caseOpenTime = openTime;
        // The pending flag was set just above, so this reads the stored lay-up if there is one and
        // applies the defaults otherwise.
        DesignLayupLoad(s.mode);
    }
    // Stands outside the case test, so a group whose reset is still pending is cleared even when
    // the case has not changed.
    for (int group = 0; group < DESIGN_GROUP_COUNT; ++group)
        if (s.resetPending[group]) {
            ResetDesignGroup(group);
            s.resetPending[group] = 0;
        }
}

// Loads the first stored specification into the state, or writes a new one from the state if none
// exists.
void DesignSpecCreate()
{
    Handle first = GetNthItem(0, IT_DESSPEC);
    if (first != nullptr) {
        SetCurrentItem(first);
        DesignState.layupResetPending = 1;
        DesignLayupLoad(DesignState.mode);
        // DesignLayupLoad may leave the lay-up item current, so the specification is selected
        // again before its criteria are read.
        SetCurrentItem(first);
        DesignSpecLoad();
        return;
    }
    WriteDesignSpecItems();
}
