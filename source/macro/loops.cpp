// Object loops of report macros: one row per `for.` word says what the loop
// walks (a selection list, a list of values, the children of an item type, a
// count, the names in a table) and what each pass makes current.
#include "macro/words_internal.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "joint/joint.h"
#include "special/special.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

Array* MacroCoordinateLists[2] = {nullptr, nullptr};
Array* MacroStiffenerPositions = nullptr;
Array* MacroFastenerList = nullptr;

namespace {

enum WalkKind {
    WALK_LIST,     // a selection list of handles
    WALK_VALUES,   // a list of doubles
    WALK_CHILDREN, // the items of a type under the current item of its parent type
    WALK_COUNT,    // a count; the object stays
    WALK_NAMES,    // the names in a string table of the current item
    WALK_SPECIAL,  // a walk of its own
};

// A pass hook: runs after the loop stood on its object for pass `index`
// (`first` on the pass that `for` starts). Answers 0, or -1 to end the run.
using PassHook = int (*)(MacroLoopState& state, int index, bool first);

struct LoopRow {
    const char* word;
    int slot;
    WalkKind walk;
    int itemType;   // children: the type; names: the type named; count: 0
    int var;        // names: the table; count: the counted variable; children: filter variable or -1
    int filter;     // children: the value of `var` an item must have
    PassHook pass;  // null: nothing besides making the object current
};

// ---- pass hooks ----

const Array* AngleList()
{
    return AnalysisSelection.values;
}

// The angle at the angle loop's index, or the first angle when no angle loop
// runs (0 for an empty list); false without an angle list.
bool CurrentLoopAngle(const MacroLoopState& state, double& angle)
{
    const Array* angles = AngleList();
    if (angles == nullptr)
        return false;
    int index = state.index[SLOT_ANGLE] >= 0 ? state.index[SLOT_ANGLE] : 0;
    angle = GetDoubleArrayElem(angles, index);
    return true;
}

// A family of envelopes (one per layer, load-parameter value or failure
// criterion: the envelope parameter 1, 2 or 3 of the current envelope
// specification) is listed by the loop over the family: each pass makes the
// family's envelope of its index current, so the envelope words read it.
// True while the current envelope specification draws a family of the
// parameter.
bool EnvelopeFamilyOf(int parameter)
{
    return GetCurrentItem(IT_ENV) != nullptr && GetIntVar(VRE_EnvPara) == parameter;
}

void SelectFamilyEnvelope(int parameter, int index)
{
    if (!EnvelopeFamilyOf(parameter))
        return;
    Handle result = GetNthItem(index, IT_ENVRES);
    if (result != nullptr)
        SetCurrentItem(result);
}

// True when an envelope family of the parameter is current and has no
// envelope at the index.
bool FamilyEnvelopeMissing(int parameter, int index)
{
    return EnvelopeFamilyOf(parameter) && GetNthItem(0, IT_ENVRES) != nullptr && GetNthItem(index, IT_ENVRES) == nullptr;
}

int AnglePass(MacroLoopState& state, int, bool)
{
    double angle = 0.0;
    if (CurrentLoopAngle(state, angle)) {
        SetPlyAngle(angle);
        SetLamAngle(angle);
    }
    return 0;
}

void ClearStrength()
{
    ClearCurrentItemTree(IT_STRENGTH);
}

int LaminatePass(MacroLoopState& state, int index, bool first)
{
    Handle joint = GetCurrentItem(IT_MJOINT);
    if (joint != nullptr) {
        Handle loads = GetNthItem(0, IT_MJLOADS);
        if (loads != nullptr) {
            SetCurrentItem(loads);
            SetItemIntVar(VRCL_current_lam, index, loads);
        }
    }
    if (!first && state.index[SLOT_LOAD] >= 0)
        ClearLoadResultItems();
    double angle = 0.0;
    if (CurrentLoopAngle(state, angle))
        SetLamAngle(angle);
    ClearStrength();
    return 0;
}

int LoadPass(MacroLoopState&, int, bool)
{
    ClearLoadResultItems();
    return 0;
}

// Makes the stress group of the given type of the current ply current.
void SelectPlyStress(int stressType)
{
    for (Handle stress = GetNthItem(0, IT_STRESS); stress != nullptr; stress = stress->next)
        if (stress->type == IT_STRESS && GetItemIntVar(stress, VRS_Type) == stressType) {
            SetCurrentItem(stress);
            return;
        }
}

int PlyPass(MacroLoopState& state, int, bool)
{
    SelectPlyStress(1);
    double angle = 0.0;
    if (CurrentLoopAngle(state, angle))
        SetPlyAngle(angle);
    return 0;
}

int LayerPass(MacroLoopState&, int index, bool)
{
    PrepareLayerResults(GetCurrentItem(IT_LAYER));
    SelectFamilyEnvelope(1, index);
    return 0;
}

int MatRefPass(MacroLoopState&, int, bool)
{
    Handle ply = GetItemPtrVar(VRLR_hPly, GetCurrentItem(IT_LAMPREF));
    if (ply != nullptr)
        SetCurrentItem(ply);
    SelectPlyStress(1);
    SetPlyAngle(0.0);
    return 0;
}

int StrengthPass(MacroLoopState&, int, bool)
{
    Handle laminate = GetItemPtrVar(VRSA_hLam, GetCurrentItem(IT_STRENGTH));
    if (laminate != nullptr)
        SetCurrentItemOnly(laminate);
    return 0;
}

void DeleteMicromechanicsResults()
{
    DeleteStoreItemsOfType(IT_MICRES);
}

int MicromechanicsPass(MacroLoopState&, int, bool first)
{
    if (!first)
        DeleteMicromechanicsResults();
    return 0;
}

int FractionPass(MacroLoopState&, int index, bool first)
{
    if (first)
        DeleteStoreItemsOfType(IT_LAMRES);
    else
        DeleteMicromechanicsResults();
    SetDoubleVar(VRG_Fraction, GetDoubleArrayElem(AnalysisSelection.fractions, index));
    return 0;
}

int DirectionPass(MacroLoopState&, int index, bool first)
{
    if (!first)
        DeleteMicromechanicsResults();
    SetDoubleVar(VRG_Direction, GetDoubleArrayElem(AnalysisSelection.directionalities, index));
    return 0;
}

void ClearFailureResultItems()
{
    for (int type : {IT_LAYRESXX, IT_LAYRESRF, IT_PLYRES, IT_LAMLRSP, IT_STRENGTH, IT_LAMLRSXX, IT_LAMRESRF})
        ClearCurrentItemTree(type);
}

int FailureFuncPass(MacroLoopState&, int index, bool)
{
    ClearFailureResultItems();
    SetIntVar(VRG_MultipleCritInd, index);
    // The settings text names the criterion at this position of the chosen
    // list (its registry index), not the registry entry of the position.
    SetStringVar(VRG_FailureFunc, FailureSettingsText(GetIntTblVar(VRG_FailureFunctionsI, index)).c_str());
    SelectFamilyEnvelope(3, index);
    return 0;
}

// Makes the first result item of the type current (the count loops over
// result positions).
int FirstResultPass(int type)
{
    Handle result = GetNthItem(0, type);
    if (result != nullptr)
        SetCurrentItem(result);
    return 0;
}

// The environments walk the first moisture result; without one they walk
// whatever the current parent holds, after telling so.
void SelectFirstMoistureResult()
{
    Handle result = GetNthItem(0, IT_MOISTRES);
    if (result == nullptr)
        AppMessage(nullptr, "%s", "No moisture results found!");
    else
        SetCurrentItem(result);
}

int JointResultPass(MacroLoopState&, int, bool first)
{
    return first ? 0 : FirstResultPass(IT_JLRSPRES);
}

// The drop-off stations walk the current result, which the last
// analyse.layerdropoff made; the first result only when none is current.
int DropResultPass(MacroLoopState&, int, bool)
{
    return GetCurrentItem(IT_DROPRES) != nullptr ? 0 : FirstResultPass(IT_DROPRES);
}

int LoadParPass(MacroLoopState&, int index, bool first)
{
    if (!first)
        ClearLoadResultItems();
    SelectFamilyEnvelope(2, index);
    return 0;
}

// The notch results belong to the coordinates of the previous loop run.
void DeleteNotchResultItems()
{
    DeleteStoreItemsOfType(IT_NTCRES);
    DeleteStoreItemsOfType(IT_NTCSUM);
}

void ClearCurrentItemTrees(std::initializer_list<int> types)
{
    for (int type : types)
        ClearCurrentItemTree(type);
}

int Coord1Pass(MacroLoopState&, int index, bool first)
{
    SetDoubleVar(VRG_ntc_phi, GetDoubleArrayElem(MacroCoordinateLists[0], index));
    if (first)
        DeleteNotchResultItems();
    ClearCurrentItemTrees({IT_BEAMFPF, IT_PFEARES, IT_PFEARESXY, IT_PFEARBEAM});
    if (!first)
        ClearCurrentItemTrees({IT_NTCRES, IT_NTCRESRF});
    EvalMechJointResults();
    SelectMoistDiffItemAtTime();
    return 0;
}

int Coord2Pass(MacroLoopState&, int index, bool first)
{
    SetDoubleVar(VRG_ntc_n, GetDoubleArrayElem(MacroCoordinateLists[1], index));
    SelectTempDistItemAtZ();
    SelectMoistDistItemAtZ();
    if (first)
        DeleteNotchResultItems();
    ClearCurrentItemTrees({IT_BEAMRESX, IT_BEAMFPF, IT_PFEARES, IT_PFEARESXY});
    if (first)
        ClearCurrentItemTree(IT_PFEARBEAM);
    else
        ClearCurrentItemTrees({IT_NTCRES, IT_NTCRESRF});
    return 0;
}

int StiffenerYPass(MacroLoopState&, int index, bool)
{
    ClearCurrentItemTree(IT_PFEARBEAM);
    SetDoubleVar(VRG_pstiff_Y, GetDoubleArrayElem(MacroStiffenerPositions, index));
    return 0;
}

int FastenerPass(MacroLoopState&, int index, bool first)
{
    if (GetCurrentItem(IT_MJOINT) != nullptr) {
        Handle loads = GetNthItem(0, IT_MJLOADS);
        if (loads != nullptr) {
            SetCurrentItem(loads);
            SetItemIntVar(VRCL_current_fast, index, loads);
        }
    }
    if (!first)
        ClearFailureResultItems();
    return 0;
}

// ---- the loop table, in the order of MacroLoopKind ----

constexpr int NONE = -1;

const LoopRow LoopRows[] = {
    {"angle", SLOT_ANGLE, WALK_VALUES, 0, NONE, 0, AnglePass},
    {"alllaminate", SLOT_LAMINATE, WALK_CHILDREN, IT_LAMINATE, NONE, 0, nullptr},
    {"bjoint", 30, WALK_CHILDREN, IT_JOINT, NONE, 0, nullptr},
    {"bjointx1", 25, WALK_COUNT, IT_JLRSPRES, VRJR_x_1_no, 0, JointResultPass},
    {"bload", 29, WALK_CHILDREN, IT_BEAM, NONE, 0, nullptr},
    {"coord_1", 22, WALK_VALUES, 0, NONE, 0, Coord1Pass},
    {"coord_2", 23, WALK_VALUES, 0, NONE, 0, Coord2Pass},
    {"stiffener_y", 38, WALK_VALUES, 0, NONE, 0, StiffenerYPass},
    {"crossec", 28, WALK_CHILDREN, IT_CROSSEC, NONE, 0, nullptr},
    {"panel", SLOT_PANEL, WALK_CHILDREN, IT_CPLATE, NONE, 0, nullptr},
    {"panelbcond", SLOT_PANELBCOND, WALK_CHILDREN, IT_BCOND, VRBC_Type, 1, nullptr},
    {"panelstiffaxial", 46, WALK_NAMES, IT_CROSSEC, VRCT_XStiffName, 0, nullptr},
    {"panelstiffring", 47, WALK_NAMES, IT_CROSSEC, VRCT_YStiffName, 0, nullptr},
    {"cylinder", SLOT_CYLINDER, WALK_CHILDREN, IT_CYLSHELL, NONE, 0, nullptr},
    {"cylbcond", SLOT_CYLBCOND, WALK_CHILDREN, IT_BCOND, VRBC_Type, 0, nullptr},
    {"cylsegment", 48, WALK_NAMES, IT_LAMINATE, VRSH_Laminate, 0, nullptr},
    {"cylstiffaxial", 44, WALK_NAMES, IT_CROSSEC, VRSH_AxialStfName, 0, nullptr},
    {"cylstiffring", 45, WALK_NAMES, IT_CROSSEC, VRSH_RadialStfName, 0, nullptr},
    {"cylload", SLOT_CYLLOAD, WALK_CHILDREN, IT_LOADCYL, NONE, 0, nullptr},
    {"descrit", 8, WALK_CHILDREN, IT_DESCRIT, NONE, 0, nullptr},
    {"direction", 20, WALK_VALUES, 0, NONE, 0, DirectionPass},
    {"dropx1", 10, WALK_COUNT, IT_DROPRES, VROR_x_1_no, 0, DropResultPass},
    {"environ", 36, WALK_CHILDREN, IT_ENVIRON, NONE, 0, nullptr},
    {"failurefunc", 6, WALK_SPECIAL, 0, NONE, 0, FailureFuncPass},
    {"fastener", 35, WALK_VALUES, 0, NONE, 0, FastenerPass},
    {"fedatapoint", 26, WALK_COUNT, 0, VRIM_f1, 0, nullptr},
    {"feimport", 27, WALK_CHILDREN, IT_FEIMPORT, NONE, 0, nullptr},
    {"fesy", 14, WALK_COUNT, 0, VRFR_yn, 0, nullptr},
    {"fesz", 15, WALK_COUNT, 0, VRFR_zn, 0, nullptr},
    {"fiber", 18, WALK_LIST, IT_FIBER, NONE, 0, MicromechanicsPass},
    {"fraction", 17, WALK_VALUES, 0, NONE, 0, FractionPass},
    {"laminate", SLOT_LAMINATE, WALK_LIST, IT_LAMINATE, NONE, 0, LaminatePass},
    {"lamsen", 7, WALK_CHILDREN, IT_LAMSEN, NONE, 0, nullptr},
    {"strength", 9, WALK_CHILDREN, IT_STRENGTH, NONE, 0, StrengthPass},
    {"jload", 31, WALK_CHILDREN, IT_JOINTLOAD, NONE, 0, nullptr},
    {"layer", SLOT_LAYER, WALK_CHILDREN, IT_LAYER, NONE, 0, LayerPass},
    {"layerinterface", 37, WALK_SPECIAL, IT_PLYINTERFACE, NONE, 0, nullptr},
    {"load", SLOT_LOAD, WALK_LIST, IT_LOADING, NONE, 0, LoadPass},
    {"loadpar", 24, WALK_SPECIAL, 0, NONE, 0, LoadParPass},
    {"matref", SLOT_MATREF, WALK_CHILDREN, IT_LAMPREF, NONE, 0, MatRefPass},
    {"matrix", 19, WALK_LIST, IT_MATRIX, NONE, 0, MicromechanicsPass},
    {"mjoint", 32, WALK_CHILDREN, IT_MJOINT, NONE, 0, nullptr},
    {"ntheta", 16, WALK_COUNT, 0, VRL_ntheta, 0, nullptr},
    {"plate", 33, WALK_CHILDREN, IT_PLATE, NONE, 0, nullptr},
    {"plateload", 34, WALK_LIST, IT_PLATELOAD, NONE, 0, nullptr},
    {"ply", SLOT_PLY, WALK_LIST, IT_PLY, NONE, 0, PlyPass},
    {"plyeval", 13, WALK_CHILDREN, IT_PLYEVAL, NONE, 0, nullptr},
    {"plyenv", 42, WALK_SPECIAL, IT_PLYENVIRON, NONE, 0, nullptr},
    {"probabvar", 39, WALK_COUNT, 0, VRP_StdDev, 0, nullptr},
    {"probabresvar", 40, WALK_COUNT, IT_PROPABSA, VRPB_ResVars, 0, nullptr},
    {"select", SLOT_SELECT, WALK_SPECIAL, 0, NONE, 0, nullptr},
    {"strengthset", 43, WALK_SPECIAL, IT_STRESSSET, NONE, 0, nullptr},
    {"tablevar", 41, WALK_COUNT, 0, NONE, 0, nullptr},
};
static_assert(std::size(LoopRows) == ML_COUNT, "one row per loop, in the order of MacroLoopKind");

// The words of `index.`, by loop kind; null for the kinds that do not exist.
const char* const LoopKindWords[MACRO_LOOP_KIND_COUNT] = {
    "ply", "angle", "layer", "laminate", "select", "load", "failurefunc", "lamsen", "descrit", "strength",
    "dropx1", nullptr, nullptr, "plyeval", "fesy", "fesz", "ntheta", "fraction", "fiber", "matrix",
    "direction", "vfraction", "coord_1", "coord_2", "loadpar", "bjointx1", "fedatapoint", "feimport",
    "crossec", "bload", "bjoint", "jload", "mjoint", "plate", "plateload", "fastener", "environ",
    "layerinterface", "stiffener_y", "probabvar", "probabresvar", "tablevar", "plyenv", "strengthset",
    "cylstiffaxial", "cylstiffring", "cplatestiffaxial", "cplatestiffring", "cylindersegment"};

// ---- list walks ----

const Array* HandleList(int type)
{
    switch (type) {
    case IT_LAMINATE: return AnalysisSelection.laminates;
    case IT_LOADING: return AnalysisSelection.loadings;
    case IT_PLY: return AnalysisSelection.plies;
    case IT_FIBER: return AnalysisSelection.fibers;
    case IT_MATRIX: return AnalysisSelection.matrices;
    case IT_PLATELOAD: return AnalysisSelection.plateLoads;
    default: return nullptr;
    }
}

const Array* ValueList(int loop)
{
    switch (loop) {
    case ML_ANGLE: return AnalysisSelection.values;
    case ML_FRACTION: return AnalysisSelection.fractions;
    case ML_DIRECTION: return AnalysisSelection.directionalities;
    case ML_COORD_1: return MacroCoordinateLists[0];
    case ML_COORD_2: return MacroCoordinateLists[1];
    case ML_STIFFENER_Y: return MacroStiffenerPositions;
    case ML_FASTENER: return MacroFastenerList;
    default: return nullptr;
    }
}

int ListCount(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

// ---- children walks ----

// The children a walk visits: items of a type whose int variable equals (or,
// with `equal` false, differs from) a value; every item passes with var -1.
struct ChildFilter {
    int type;
    int var;
    int value;
    bool equal;
};

// From `from` (included) on, the first sibling the filter accepts; `index`
// counts every sibling of the filter's type stepped over.
Handle NextMatchingChild(const ChildFilter& filter, Handle from, int& index)
{
    for (Handle item = from; item != nullptr; item = item->next) {
        if (item->type != filter.type)
            continue;
        if (filter.var == NONE || (GetItemIntVar(item, filter.var) == filter.value) == filter.equal)
            return item;
        ++index;
    }
    return nullptr;
}

Handle NextChild(const LoopRow& row, Handle from, int& index)
{
    return NextMatchingChild({row.itemType, row.var, row.filter, true}, from, index);
}

int StandOnChild(MacroLoopState& state, const LoopRow& row, Handle item, int index)
{
    state.cursor[row.slot] = item;
    state.index[row.slot] = index;
    SetCurrentItem(item);
    return 1;
}

int EndLoop(MacroLoopState& state, int slot)
{
    state.index[slot] = -1;
    state.cursor[slot] = nullptr;
    return 0;
}

int ChildrenStart(MacroLoopState& state, const LoopRow& row)
{
    int index = 0;
    Handle item = NextChild(row, GetNthItem(0, row.itemType), index);
    if (item == nullptr)
        return EndLoop(state, row.slot);
    return StandOnChild(state, row, item, index);
}

int ChildrenNext(MacroLoopState& state, const LoopRow& row)
{
    Handle cursor = state.cursor[row.slot];
    int index = state.index[row.slot];
    if (cursor == nullptr || GetCurrentItem(row.itemType) != cursor) {
        // The block made another object of the type current (or removed this
        // one): find the position again from the parent's first child.
        cursor = GetNthItem(index, row.itemType);
        if (cursor == nullptr)
            return EndLoop(state, row.slot);
    }
    ++index;
    Handle item = NextChild(row, cursor->next, index);
    if (item == nullptr)
        return EndLoop(state, row.slot);
    return StandOnChild(state, row, item, index);
}

// ---- count walks ----

int CountOf(MacroLoopState& state, const LoopRow& row)
{
    if (&row == &LoopRows[ML_TABLEVAR])
        return state.tableVar >= 0 ? GetTblCount(state.tableVar) : 0;
    if (row.itemType != 0) {
        Handle result = GetNthItem(0, row.itemType);
        if (result == nullptr)
            return -1;
        return IsTableVar(row.var) ? GetItemTblCount(row.var, result) : GetItemIntVar(result, row.var);
    }
    return IsTableVar(row.var) ? GetTblCount(row.var) : GetIntVar(row.var);
}

// ---- the envelope parameter steps ----

struct LoadParSteps {
    double from = 0.0, to = 0.0, step = 0.0;
};

LoadParSteps EnvelopeSteps()
{
    LoadParSteps steps;
    if (GetCurrentItem(IT_ENV) != nullptr) {
        steps.from = GetDoubleVar(VRE_EnvParaFrom);
        steps.to = GetDoubleVar(VRE_EnvParaTo);
        steps.step = GetDoubleVar(VRE_EnvParaStep);
    }
    return steps;
}

bool IsUndefined(double value)
{
    return value == DBL_MAX || value == -DBL_MAX || std::isnan(value);
}

int LoadParStart(MacroLoopState& state, const LoopRow& row)
{
    LoadParSteps steps = EnvelopeSteps();
    // A step that cannot reach the end would repeat the loop for ever.
    if (steps.from < steps.to && (IsUndefined(steps.step) || steps.step <= 0.0))
        return -1;
    state.index[row.slot] = 0;
    return 1;
}

int LoadParNext(MacroLoopState& state, const LoopRow& row)
{
    LoadParSteps steps = EnvelopeSteps();
    double done = steps.from + state.index[row.slot] * steps.step;
    if (IsUndefined(steps.from) || IsUndefined(steps.step) || !(done < steps.to))
        return EndLoop(state, row.slot);
    ++state.index[row.slot];
    return 1;
}

// ---- the names of a string table ----

int StandOnName(MacroLoopState& state, const LoopRow& row, int index)
{
    const char* name = GetStrTblVar(row.var, index);
    Handle item = FindItemByTypeName(row.itemType, name);
    if (item == nullptr)
        return -1;
    state.index[row.slot] = index;
    SetCurrentItem(item);
    return 1;
}

// ---- environment and strength sets of the current ply ----

// The environment sets a ply walks (not those of type 1) and its strength
// sets (type 1 only).
constexpr ChildFilter PlyEnvironments = {IT_PLYENVIRON, VRPV_type, 1, false};
constexpr ChildFilter StrengthSets = {IT_STRESSSET, VRSS_Type, 1, true};

int StandOnPlyEnvironment(MacroLoopState& state, Handle set, int index)
{
    state.index[42] = index;
    state.cursor[42] = set;
    Handle ply = state.plyEnvPly;
    SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, set), VRP_Env_Temp, ply);
    SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, set), VRP_Env_Moist, ply);
    return 1;
}

int PlyEnvStart(MacroLoopState& state)
{
    Handle ply = GetCurrentItem(IT_PLY);
    int index = 0;
    Handle set = ply != nullptr ? NextMatchingChild(PlyEnvironments, FirstChild(ply), index) : nullptr;
    state.index[42] = 0;
    if (set == nullptr)
        return 0;
    state.plyEnvPly = ply;
    state.plyEnvTemp = GetItemDoubleVar(VRP_Env_Temp, ply);
    state.plyEnvMoist = GetItemDoubleVar(VRP_Env_Moist, ply);
    return StandOnPlyEnvironment(state, set, index);
}

int PlyEnvNext(MacroLoopState& state)
{
    int index = state.index[42] + 1;
    Handle set = NextMatchingChild(PlyEnvironments, state.cursor[42]->next, index);
    if (set != nullptr)
        return StandOnPlyEnvironment(state, set, index);
    // Back to the environment the ply had when the loop started.
    SetItemDoubleVar(state.plyEnvTemp, VRP_Env_Temp, state.plyEnvPly);
    SetItemDoubleVar(state.plyEnvMoist, VRP_Env_Moist, state.plyEnvPly);
    state.cursor[42] = nullptr;
    return 0;
}

int StandOnStrengthSet(MacroLoopState& state, Handle set, int index)
{
    state.index[43] = index;
    state.cursor[43] = set;
    SetItemStringVar(VRPV_StrengthSetName, state.strengthSetEnv, GetItemStringVar(VRSS_Name, set));
    return 1;
}

// The strength sets live under the ply's environment sets: the loop walks
// those of the environment that matches the ply's temperature and moisture.
int StrengthSetStart(MacroLoopState& state)
{
    Handle ply = GetCurrentItem(IT_PLY);
    state.index[43] = 0;
    Handle environment = ply != nullptr ? FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply),
                                                              GetItemDoubleVar(VRP_Env_Moist, ply))
                                        : nullptr;
    if (environment == nullptr)
        return 0;
    Handle first = FirstChild(environment);
    while (first != nullptr && first->type != IT_STRESSSET)
        first = first->next;
    if (first == nullptr)
        return 0;
    int index = 0;
    Handle set = NextMatchingChild(StrengthSets, first, index);
    if (set == nullptr)
        return -1;
    state.strengthSetEnv = environment;
    const char* name = GetItemStringVar(VRPV_StrengthSetName, state.strengthSetEnv);
    state.strengthSetName = name != nullptr && name != NullText ? name : "";
    return StandOnStrengthSet(state, set, index);
}

int StrengthSetNext(MacroLoopState& state)
{
    int index = state.index[43] + 1;
    Handle set = NextMatchingChild(StrengthSets, state.cursor[43]->next, index);
    if (set != nullptr)
        return StandOnStrengthSet(state, set, index);
    SetItemStringVar(VRPV_StrengthSetName, state.strengthSetEnv, state.strengthSetName.c_str());
    state.cursor[43] = nullptr;
    return 0;
}

// ---- layer interfaces, each pair of plies once ----

std::string InterfacePair(Handle item, bool reversed)
{
    const char* top = GetItemStringVar(VRPI_TopPlyName, item);
    const char* bottom = GetItemStringVar(VRPI_BottomPlyName, item);
    std::string a = top != nullptr ? top : "", b = bottom != nullptr ? bottom : "";
    return reversed ? b + '\n' + a : a + '\n' + b;
}

bool InterfaceSeen(const MacroLoopState& state, Handle item)
{
    for (bool reversed : {false, true})
        for (const std::string& pair : state.visitedInterfaces)
            if (pair == InterfacePair(item, reversed))
                return true;
    return false;
}

int InterfaceStandOn(MacroLoopState& state, Handle from, int index)
{
    for (Handle item = from; item != nullptr; item = item->next) {
        if (item->type != IT_PLYINTERFACE)
            continue;
        if (!InterfaceSeen(state, item)) {
            state.visitedInterfaces.push_back(InterfacePair(item, false));
            state.index[37] = index;
            state.cursor[37] = item;
            SetCurrentItem(item);
            return 1;
        }
        ++index;
    }
    return EndLoop(state, 37);
}

int SpecialStart(MacroLoopState& state, int loop, const LoopRow& row)
{
    switch (loop) {
    case ML_FAILUREFUNC:
        state.index[row.slot] = 0;
        if (GetTblCount(VRG_FailureFunctionsI) <= 0)
            return 0;
        return row.pass(state, 0, true) < 0 ? -1 : 1;
    case ML_LAYERINTERFACE:
        state.visitedInterfaces.clear();
        return InterfaceStandOn(state, GetNthItem(0, IT_PLYINTERFACE), 0);
    case ML_LOADPAR: {
        int result = LoadParStart(state, row);
        if (result == 1)
            row.pass(state, 0, true);
        return result;
    }
    case ML_PLYENV:
        return PlyEnvStart(state);
    case ML_STRENGTHSET:
        return StrengthSetStart(state);
    case ML_SELECT:
        DeleteMicromechanicsResults();
        if (state.chosenCount <= 0)
            return EndLoop(state, row.slot);
        state.index[row.slot] = 0;
        return 1;
    default:
        return -1;
    }
}

int SpecialNext(MacroLoopState& state, int loop, const LoopRow& row)
{
    int next = state.index[row.slot] + 1;
    switch (loop) {
    case ML_FAILUREFUNC:
        if (next >= GetTblCount(VRG_FailureFunctionsI))
            return EndLoop(state, row.slot);
        state.index[row.slot] = next;
        return row.pass(state, next, false) < 0 ? -1 : 1;
    case ML_LAYERINTERFACE: {
        Handle cursor = state.cursor[37];
        if (cursor == nullptr)
            return EndLoop(state, 37);
        return InterfaceStandOn(state, cursor->next, next);
    }
    case ML_LOADPAR: {
        int result = LoadParNext(state, row);
        // A load-parameter envelope family holds fewer envelopes than the
        // range has values when the rules stopped at their limit: the loop
        // ends with the last envelope instead of listing it again.
        if (result == 1 && FamilyEnvelopeMissing(2, state.index[row.slot]))
            return EndLoop(state, row.slot);
        if (result == 1)
            row.pass(state, state.index[row.slot], false);
        return result;
    }
    case ML_PLYENV:
        return state.cursor[42] != nullptr ? PlyEnvNext(state) : 0;
    case ML_STRENGTHSET:
        return state.cursor[43] != nullptr ? StrengthSetNext(state) : 0;
    case ML_SELECT:
        if (next >= state.chosenCount)
            return EndLoop(state, row.slot);
        state.index[row.slot] = next;
        return 1;
    default:
        return EndLoop(state, row.slot);
    }
}

int RunPass(MacroLoopState& state, const LoopRow& row, int index, bool first)
{
    if (row.pass != nullptr && row.pass(state, index, first) < 0)
        return -1;
    return 1;
}

} // namespace

void ResetMacroLoopState(MacroLoopState& state)
{
    for (int slot = 0; slot < MACRO_LOOP_SLOT_COUNT; ++slot) {
        state.index[slot] = 0;
        state.cursor[slot] = nullptr;
    }
    for (int slot : {SLOT_PLY, SLOT_ANGLE, SLOT_LAYER, SLOT_LAMINATE, SLOT_LOAD, SLOT_SELECT, SLOT_MATREF})
        state.index[slot] = -1;
    state.tableVar = -1;
    state.plyEnvPly = nullptr;
    state.strengthSetEnv = nullptr;
    state.strengthSetName.clear();
    state.visitedInterfaces.clear();
}

int GetLoopIndex(const MacroLoopState& state, int kind)
{
    if (kind < 0 || kind >= MACRO_LOOP_KIND_COUNT || kind == 11 || kind == 12)
        return -1;
    if (kind == 21)
        return 0;
    return state.index[kind];
}

int FindLoopKind(const char* word)
{
    if (word == nullptr)
        return -1;
    for (int kind = 0; kind < MACRO_LOOP_KIND_COUNT; ++kind)
        if (LoopKindWords[kind] != nullptr && std::strcmp(LoopKindWords[kind], word) == 0)
            return kind;
    return -1;
}

int FindMacroLoop(const char* word)
{
    if (word == nullptr)
        return -1;
    for (int loop = 0; loop < ML_COUNT; ++loop)
        if (std::strcmp(LoopRows[loop].word, word) == 0)
            return loop;
    return -1;
}

int MacroLoopStart(MacroLoopState& state, int loop)
{
    if (loop < 0 || loop >= ML_COUNT)
        return -1;
    const LoopRow& row = LoopRows[loop];
    switch (row.walk) {
    case WALK_LIST: {
        const Array* list = HandleList(row.itemType);
        if (ListCount(list) == 0)
            return 0;
        Handle item = GetHandleArrayElem(list, 0);
        if (item != nullptr)
            SetCurrentItem(item);
        state.index[row.slot] = 0;
        return RunPass(state, row, 0, true);
    }
    case WALK_VALUES:
        if (ListCount(ValueList(loop)) == 0)
            return 0;
        state.index[row.slot] = 0;
        return RunPass(state, row, 0, true);
    case WALK_CHILDREN:
        if (loop == ML_ENVIRON)
            SelectFirstMoistureResult();
        return ChildrenStart(state, row) == 1 ? RunPass(state, row, state.index[row.slot], true) : 0;
    case WALK_COUNT: {
        if (row.itemType == IT_PROPABSA) {
            Handle result = CurrentProbResults();
            if (result == nullptr)
                return 0;
            SetCurrentItem(result);
        }
        int count = CountOf(state, row);
        state.index[row.slot] = 0;
        if (count <= 0 && (loop == ML_NTHETA || loop == ML_PROBABRESVAR || loop == ML_TABLEVAR))
            return 0;
        return RunPass(state, row, 0, true);
    }
    case WALK_NAMES:
        state.index[row.slot] = 0;
        if (GetTblCount(row.var) <= 0)
            return 0;
        return StandOnName(state, row, 0);
    case WALK_SPECIAL:
        return SpecialStart(state, loop, row);
    }
    return -1;
}

int MacroLoopNext(MacroLoopState& state, int loop)
{
    if (loop < 0 || loop >= ML_COUNT)
        return -1;
    const LoopRow& row = LoopRows[loop];
    int next = state.index[row.slot] + 1;
    switch (row.walk) {
    case WALK_LIST: {
        const Array* list = HandleList(row.itemType);
        if (next >= ListCount(list))
            return EndLoop(state, row.slot);
        Handle item = GetHandleArrayElem(list, next);
        if (item != nullptr)
            SetCurrentItem(item);
        state.index[row.slot] = next;
        return RunPass(state, row, next, false);
    }
    case WALK_VALUES:
        if (next >= ListCount(ValueList(loop))) {
            if (loop == ML_COORD_2)
                SetDoubleVar(VRG_ntc_n, DBL_MAX);
            return EndLoop(state, row.slot);
        }
        state.index[row.slot] = next;
        return RunPass(state, row, next, false);
    case WALK_CHILDREN:
        return ChildrenNext(state, row) == 1 ? RunPass(state, row, state.index[row.slot], false) : 0;
    case WALK_COUNT:
        if (next >= CountOf(state, row)) {
            if (loop == ML_TABLEVAR)
                return 0;
            return EndLoop(state, row.slot);
        }
        state.index[row.slot] = next;
        return RunPass(state, row, next, false);
    case WALK_NAMES:
        if (next >= GetTblCount(row.var))
            return EndLoop(state, row.slot);
        return StandOnName(state, row, next);
    case WALK_SPECIAL:
        return SpecialNext(state, loop, row);
    }
    return -1;
}

void PrepareLayerResults(Handle layer)
{
    for (int type : {IT_LAYRESXX, IT_LAYRESRF, IT_PLYRES})
        ClearCurrentItemTree(type);
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply != nullptr)
        SetCurrentItem(ply);
    SetPlyAngle(GetItemDoubleVar(VRY_Ltheta, layer));
}

void SetPlyAngle(double angle)
{
    if (GetDoubleVar(VRG_PlyAngle) == angle)
        return;
    SetDoubleVar(VRG_PlyAngle, angle);
    ClearCurrentItemTree(IT_PLYRES);
    SetTransformationAngle(angle);
}

void SetLamAngle(double angle)
{
    if (GetDoubleVar(VRG_LamAngle) == angle) {
        Handle laminate = GetCurrentItem(IT_LAMINATE);
        if (laminate == nullptr || GetItemIntVar(laminate, VRL_Type) != 1)
            return;
    }
    SetDoubleVar(VRG_LamAngle, angle);
    for (int type : {IT_LAMRES, IT_STRENGTH, IT_LAMLRSP, IT_LAMRESRF})
        ClearCurrentItemTree(type);
}

void ClearLoadResultItems()
{
    for (int type : {IT_LAYRESXX, IT_LAYRESRF, IT_LAMLRSP, IT_STRENGTH, IT_LAMLRSXX, IT_LAMRESRF})
        ClearCurrentItemTree(type);
}
