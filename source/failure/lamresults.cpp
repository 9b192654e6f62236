// The laminate-level failure results of an evaluation: critical layers and
// their description, laminate reserve factors, interlaminar shear results of
// the ply interfaces and the combined result types.
#include "failure/failure.h"
#include "failure/lamresults_internal.h"

#include "editors/editors.h"
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {




// The layer failure result variables of one result kind; the point values
// in the order top, middle, bottom.
struct LayerKindVars {
    int criticality, mode, rf;
    int rfAt[3], msAt[3], invRfAt[3];
    int ilsTop, ilsBottom;
};

constexpr LayerKindVars LayerVars[MAX_RESULT_KINDS] = {
    {VRY_Criticality_v, VRY_FailureMode_v, VRY_RF_v, {VRY_RF_vt, VRY_RF_vm, VRY_RF_vb},
     {VRY_MS_vt, VRY_MS_vm, VRY_MS_vb}, {VRY_invRF_vt, VRY_invRF_vm, VRY_invRF_vb}, VRY_RF_ILS_vt, VRY_RF_ILS_vb},
    {VRY_Criticality_c, VRY_FailureMode_c, VRY_RF_c, {VRY_RF_ct, VRY_RF_cm, VRY_RF_cb},
     {VRY_MS_ct, VRY_MS_cm, VRY_MS_cb}, {VRY_invRF_ct, VRY_invRF_cm, VRY_invRF_cb}, VRY_RF_ILS_ct, VRY_RF_ILS_cb},
    {VRY_Criticality, VRY_FailureMode, VRY_RF, {VRY_RFt, VRY_RFm, VRY_RFb}, {VRY_MSt, VRY_MSm, VRY_MSb},
     {VRY_invRFt, VRY_invRFm, VRY_invRFb}, VRY_RF_ILS_t, VRY_RF_ILS_b},
    {VRY_Criticality_vc, VRY_FailureMode_vc, VRY_RF_vc, {VRY_RF_vct, VRY_RF_vcm, VRY_RF_vcb},
     {VRY_MS_vct, VRY_MS_vcm, VRY_MS_vcb}, {VRY_invRF_vct, VRY_invRF_vcm, VRY_invRF_vcb}, VRY_RF_ILS_vct,
     VRY_RF_ILS_vcb},
    {VRY_Criticality_r, VRY_FailureMode_r, VRY_RF_r, {VRY_RF_rt, VRY_RF_rm, VRY_RF_rb},
     {VRY_MS_rt, VRY_MS_rm, VRY_MS_rb}, {VRY_invRF_rt, VRY_invRF_rm, VRY_invRF_rb}, VRY_RF_ILS_rt,
     VRY_RF_ILS_rb},
};

// The most distinct layer minima that are sorted by insertion with a linear
// search for each place.
constexpr int LinearInsertionLimit = 16;

// Layer minima closer than this are one value when layers are ranked.
const double SnapTolerance = std::ldexp(1.0, -23);


// Room for the description of an interface.
constexpr size_t InterfaceTextSize = 256;

// A core shear strength above this (a tenth of the undefined value) is not
// given.
constexpr double CoreStrengthLimit = 1.7976931348623158e307;

// A critical-layer list names at most this many entries before "...".
constexpr int MaxListedLayers = 3;

bool IsUndefinedOrInfinite(double value)
{
    return value == DBL_MAX || value == DBL_INF;
}

bool IsMarker(double value)
{
    return IsUndefinedOrInfinite(value) || value == RF_CRIT;
}

bool ValidKind(int kind)
{
    return kind >= 0 && kind < MAX_RESULT_KINDS;
}

// A text of the item, or "-" when it has none.
const char* TextOrNone(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    return text == nullptr || text == NullText || *text == '\0' ? NoText : text;
}


// A text variable written at its place in items of its owner type, as
// SetItemStringVar writes it there (SetItemStringAtPlace: an equal text is
// kept, "-" takes the shared text), without looking up the row for each item. Another
// item type, a null item or text, or a variable with a callback go through
// SetItemStringVar.
class TextAtPlace {
public:
    explicit TextAtPlace(int var) : var_(var)
    {
        const int owner = var >= 0 && var < BUILTIN_VAR_COUNT ? GetVarDef(var)->ownerType : -1;
        place_ = DirectPlace(owner, var, SK_STRING);
        owner_ = place_ >= 0 ? owner : -1;
    }

    void Set(Handle item, const char* text) const
    {
        if (item != nullptr && item->type == owner_ && text != nullptr)
            SetItemStringAtPlace(item, place_, text);
        else
            SetItemStringVar(var_, item, text);
    }

private:
    int var_;
    int owner_;
    int place_;
};

// The criticality of each kind on a layer failure result, for the store's
// layout; with owner the type whose items hold every criticality and mode
// text of every kind at its place (intPlaces, textPlaces), without
// callbacks, else -1.
struct LayerCriticalityVars {
    std::vector<VarAtPlace<int>> kinds;
    std::vector<TextAtPlace> modes;
    int owner = -1;
    int intPlaces[MAX_RESULT_KINDS] = {};
    int textPlaces[MAX_RESULT_KINDS] = {};

    LayerCriticalityVars()
    {
        for (const LayerKindVars& vars : LayerVars) {
            kinds.emplace_back(vars.criticality);
            modes.emplace_back(vars.mode);
        }
        const int type = GetVarDef(LayerVars[0].criticality)->ownerType;
        bool direct = true;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            intPlaces[k] = DirectPlace(type, LayerVars[k].criticality, SK_INT);
            textPlaces[k] = DirectPlace(type, LayerVars[k].mode, SK_STRING);
            direct = direct && intPlaces[k] >= 0 && textPlaces[k] >= 0;
        }
        owner = direct ? type : -1;
    }
};

// The kind's RF with its margin and inverse on a laminate failure result.
void StoreKindRF(Handle item, int kind, double rf)
{
    double values[3] = {rf, 0.0, 0.0};
    RFToMargins(rf, &values[1], &values[2]);
    LayoutLists<LamRFLists>().kinds[kind].Write(item, values);
}

Handle StateLayer(const FailureEvalState* state, int i)
{
    return GetHandleArrayElem(state->layers, i);
}

// The n-th IT_LAYER child of the laminate (from 0); null past the stack.
Handle NthLayer(Handle laminate, int n)
{
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_LAYER && n-- == 0)
            return child;
    return nullptr;
}

// The most critical of the values (the first one for a single value);
// undefined for none.
double MostCriticalOf(const double* values, int count)
{
    if (count < 1)
        return DBL_MAX;
    double most = values[0];
    for (int i = 1; i < count; ++i)
        if (IsMoreCriticalRF(values[i], most))
            most = values[i];
    return most;
}

// The laminate failure result of the state's load response with the state's
// class criteria and the result type; null when there is none.
Handle FindStateResult(const FailureEvalState* state, int resType)
{
    const int* c = state->classDefaults;
    return LamFindResRF(state->lamLoadResponse, c[0], c[1], c[4], c[2], c[3], c[5], resType);
}

// The laminate failure results of the state's class criteria under its load
// response by result type: the first of each, as FindStateResult finds it.
struct StateResults {
    Handle byType[FR_ILSS + 1] = {};

    Handle& operator[](int resType) { return byType[resType]; }
};

// The state's results of every type, found in one walk (no item made current).
// With createdOnly the pending children are not created: the created
// children are walked alone.
StateResults FindStateResults(const FailureEvalState* state, bool createdOnly = false)
{
    StateResults results;
    Handle response = state->lamLoadResponse;
    if (response == nullptr)
        return results;
    const int* c = state->classDefaults;
    const std::pair<int, int> keys[] = {{VRL_FFuncN, c[0]},  {VRL_FFuncNUD, c[1]}, {VRL_FFuncNH, c[4]},
                                        {VRL_FFuncNC, c[2]}, {VRL_FFuncNCH, c[3]}, {VRL_FFuncNADH, c[5]}};
    for (Handle child = createdOnly ? FirstCreatedChild(response) : FirstChild(response); child != nullptr;
         child = child->next) {
        if (child->type != IT_LAMRESRF)
            continue;
        bool match = std::all_of(std::begin(keys), std::end(keys),
                                 [child](const auto& key) { return GetItemIntVar(child, key.first) == key.second; });
        int resType = GetItemIntVar(child, VRL_ResType);
        if (match && resType >= 0 && resType <= FR_ILSS && results[resType] == nullptr)
            results[resType] = child;
    }
    return results;
}

// The angle of a layer as "(%-.0lf°)" formats it into 64 characters: the
// digits as printf gives them (std::to_chars with a precision), the text cut
// to 63 characters.
std::string AngleText(double angle)
{
    constexpr size_t TextSize = 64;
    char digits[400];
    char* end;
    if (angle == std::trunc(angle) && std::fabs(angle) < 1.0e15) {
        // An integral angle prints as its integer, with the sign of -0.
        char* first = digits;
        if (std::signbit(angle))
            *first++ = '-';
        end = std::to_chars(first, digits + sizeof digits, static_cast<long long>(std::fabs(angle))).ptr;
    } else {
        end = std::to_chars(digits, digits + sizeof digits, angle, std::chars_format::fixed, 0).ptr;
    }
    std::string text = "(";
    text.append(digits, end);
    text += "\u00b0)";
    if (text.size() > TextSize - 1)
        text.resize(TextSize - 1);
    return text;
}

// An angle truncated to an integer for "%-d"; angles beyond any layer angle
// are clamped.
int TruncatedAngle(double angle)
{
    return static_cast<int>(std::clamp(angle, -1.0e9, 1.0e9));
}

// A layer of the state's stack with its ply and angle.
struct StackLayer {
    Handle layer;
    Handle ply;
    double angle;
};

// The ply and angle of a layer, for the store's layout. The owner is the
// type whose items hold both at their places without callbacks, else -1.
struct StackLayerVars {
    VarAtPlace<Handle> ply{VRY_LhPly};
    VarAtPlace<double> angle{VRY_Ltheta};
    int owner = -1;

    StackLayerVars()
    {
        const int type = GetVarDef(VRY_LhPly)->ownerType;
        if (DirectPlace(type, VRY_LhPly, SK_HANDLE) >= 0 && DirectPlace(type, VRY_Ltheta, SK_DOUBLE) >= 0)
            owner = type;
    }
};


// The layers of the state's stack as the descriptions of the critical layers
// read them, read once per step for every kind, whether they all have the ply
// of the first one, and the step's room for the distinct layer minima, the
// critical layers of a kind, each kind's layer minima as the step found them
// and each kind's descriptions. Each thread keeps one between steps
// (CriticalLayersStep), so that a step allocates only for a stack longer than
// any before.
struct StateStack {
    std::vector<StackLayer> layers;
    std::vector<Handle> handles; // the layers' items, as in layers
    bool samePlyEverywhere = true;
    // Changes whenever a read finds other layers, plies or angle bits than
    // the read before.
    uint64_t version = 0;
    std::vector<double> distinct;
    std::vector<int> critical; // layer positions of rank 0 of a kind, in order
    std::vector<double> found; // kind by kind, the layer minima before snapping where snapped
    bool snapped[MAX_RESULT_KINDS] = {}; // per kind whether the step may have snapped its minima
    std::vector<int> slots;    // per layer the place of its minimum among distinct before sorting
    std::vector<int> sortedSlots; // per place in the sorted distinct its place before sorting
    // (RankOrdinaryMinima: the layers in the order of their minima, and the
    // rank at each place of that order)
    std::vector<int> ranksOfSlots; // per place before sorting the rank
    // Per kind the layers in the order of their minima as RankOrdinaryMinima
    // last sorted them: a permutation of the layers.
    std::vector<int> orders[MAX_RESULT_KINDS];
    CriticalLayerTexts texts[MAX_RESULT_KINDS];
    // The change count of the layers' type and the store's layout when the
    // layers were last read, valid while the layers are all of that type
    // with their plies and angles at their places: while those stay, the
    // same layers hold the plies and angles read then.
    bool readKept = false;
    uint64_t readChanges = 0;
    uint64_t readLayout = 0;

    StateStack() = default;
    StateStack(const StateStack&) = delete;
    StateStack& operator=(const StateStack&) = delete;
    // Texts lent to an image are written into it before they go.
    ~StateStack();

    // Reads the state's stack and makes room for its layers; false when the
    // room cannot be allocated.
    bool Read(const FailureEvalState* state)
    {
        size_t n = static_cast<size_t>(std::max(state->layerCount, 0));
        // A read for as many layers as the last one finds the room made.
        if (layers.size() != n || version == 0) {
            try {
                layers.reserve(n);
                handles.reserve(n);
                distinct.resize(n);
                critical.reserve(n);
                found.resize(n * MAX_RESULT_KINDS);
                slots.resize(n);
                sortedSlots.resize(n);
                ranksOfSlots.resize(n);
                for (std::vector<int>& order : orders) {
                    if (order.size() != n) {
                        order.resize(n);
                        std::iota(order.begin(), order.end(), 0);
                    }
                }
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        bool changed = layers.size() != n || version == 0;
        const StackLayerVars& vars = LayoutLists<StackLayerVars>();
        // The layers from the list's elements where it holds them all.
        const Array* list = state->layers;
        const Handle* elements = list != nullptr && list->kind == SK_HND_TBL && list->data != nullptr &&
                                         list->count >= state->layerCount
                                     ? static_cast<const Handle*>(list->data)
                                     : nullptr;
        const uint64_t changes = StoreChangeCount(vars.owner);
        const uint64_t layout = StoreLayoutGeneration();
        if (!changed && readKept && elements != nullptr && readChanges == changes && readLayout == layout &&
            SameLayers(elements))
            return true;
        uint64_t differs = 0;
        layers.resize(n);
        handles.resize(n);
        samePlyEverywhere = true;
        bool ownLayers = vars.owner >= 0 && elements != nullptr;
        for (int i = 0; i < state->layerCount; ++i) {
            Handle layer = elements != nullptr ? elements[i] : StateLayer(state, i);
            const StackLayer read = {layer, vars.ply.Of(layer), vars.angle.Of(layer)};
            StackLayer& kept = layers[static_cast<size_t>(i)];
            differs |= (reinterpret_cast<uintptr_t>(read.layer) ^ reinterpret_cast<uintptr_t>(kept.layer)) |
                       (reinterpret_cast<uintptr_t>(read.ply) ^ reinterpret_cast<uintptr_t>(kept.ply)) |
                       (std::bit_cast<uint64_t>(read.angle) ^ std::bit_cast<uint64_t>(kept.angle));
            kept = read;
            handles[static_cast<size_t>(i)] = layer;
            ownLayers = ownLayers && layer != nullptr && layer->type == vars.owner;
            if (kept.ply != layers.front().ply)
                samePlyEverywhere = false;
        }
        if (changed || differs != 0)
            ++version;
        readKept = ownLayers;
        readChanges = changes;
        readLayout = layout;
        return true;
    }

private:
    // Whether the elements are the layers read last, in order.
    bool SameLayers(const Handle* elements) const
    {
        return handles.size() == layers.size() &&
               std::memcmp(elements, handles.data(), sizeof(Handle) * handles.size()) == 0;
    }
};

// What DescribeCriticalLayers needs to know about the critical
// layers of a kind (StateStack::critical).
struct CriticalLayerFacts {
    bool sameAngle = true;
    bool sameMagnitude = false;
    bool anyTwin = false;
};

// Lists the critical layers (rank 0) of a kind in the stack's critical and
// gathers their facts.
CriticalLayerFacts GatherCriticalLayers(StateStack& stack, const int* ranks)
{
    CriticalLayerFacts facts;
    int n = static_cast<int>(stack.layers.size());
    stack.critical.clear();
    for (int i = 0; i < n; ++i)
        if (ranks[i] == 0)
            stack.critical.push_back(i);
    double firstAngle = stack.layers[stack.critical.front()].angle;
    bool sameAbsolute = true;
    for (int i : stack.critical) {
        double angle = stack.layers[i].angle;
        if (angle != firstAngle)
            facts.sameAngle = false;
        if (std::fabs(angle) != std::fabs(firstAngle))
            sameAbsolute = false;
    }
    facts.sameMagnitude = sameAbsolute && !facts.sameAngle;
    for (int i : stack.critical) {
        const StackLayer& layer = stack.layers[i];
        for (int j = 0; j < n && !facts.anyTwin; ++j) {
            const StackLayer& other = stack.layers[j];
            facts.anyTwin = ranks[j] != 0 && other.ply == layer.ply && std::fabs(other.angle) == std::fabs(layer.angle) &&
                            (!facts.sameAngle || other.angle == layer.angle);
        }
    }
    return facts;
}

// The list form of the critical-layer description.
std::string CriticalLayerList(const StateStack& stack, const CriticalLayerFacts& facts)
{
    std::vector<std::string> entries;
    entries.reserve(MaxListedLayers);
    std::string text;
    for (int i : stack.critical) {
        const StackLayer& layer = stack.layers[i];
        std::string entry;
        if (facts.anyTwin)
            entry += std::to_string(i + 1);
        if (!stack.samePlyEverywhere) {
            const char* code = GetItemStringVar(VRY_LCode, layer.layer);
            if (code != nullptr && code != NullText)
                entry += code;
        }
        entry += AngleText(layer.angle);
        if (std::find(entries.begin(), entries.end(), entry) != entries.end())
            continue;
        if (static_cast<int>(entries.size()) == MaxListedLayers) {
            text += "...";
            break;
        }
        if (!entries.empty())
            text += ", ";
        text += entry;
        entries.push_back(entry);
    }
    return text;
}

// The interlaminar shear reserve factor of one face of the active state's
// current layer: ILSS over the magnitude of the scaled out-of-plane shear at
// the point; undefined for a face without strength or an unloaded point.
double InterfaceRF(FailureEvalState* state, double ilss, int point)
{
    if (!(ilss > 0.0 && ilss < RF_CRIT))
        return DBL_MAX;
    state->point = point;
    FetchPointStresses();
    double tau = std::hypot(state->shearScaled[0], state->shearScaled[1]);
    return tau > 0.0 && tau < RF_CRIT ? ilss / tau : DBL_MAX;
}

// The layer's interface values of the kind on its failure result.
void StoreLayerIlssRF(Handle result, int kind, double top, double bottom)
{
    SetItemDoubleVar(top, LayerVars[kind].ilsTop, result);
    SetItemDoubleVar(bottom, LayerVars[kind].ilsBottom, result);
    if (kind != PLAIN_RESULT_KIND)
        return;
    double ms = 0.0;
    double invRf = 0.0;
    RFToMargins(top, &ms, &invRf);
    SetItemDoubleVar(ms, VRY_MS_ILS_t, result);
    SetItemDoubleVar(invRf, VRY_invRF_ILS_t, result);
    RFToMargins(bottom, &ms, &invRf);
    SetItemDoubleVar(ms, VRY_MS_ILS_b, result);
    SetItemDoubleVar(invRf, VRY_invRF_ILS_b, result);
}

// The most critical interface of a kind: its reserve factor and number
// (counted from 1, between stack layers number and number + 1).
struct IlssMinimum {
    double rf = DBL_MAX;
    int interface = 0;
};

void KeepIlssMinimum(IlssMinimum& minimum, double rf, int interface)
{
    if (IsMoreCriticalRF(rf, minimum.rf)) {
        minimum.rf = rf;
        minimum.interface = interface;
    }
}

void StoreIlssLaminateResult(FailureEvalState* state, const IlssMinimum* minima)
{
    Handle result = FindStateResult(state, FR_ILSS);
    if (result == nullptr) {
        const int* c = state->classDefaults;
        result = LamResRFCreate(state->lamLoadResponse, c[0], c[1], c[4], c[2], c[3], c[5], FR_ILSS);
    }
    if (result == nullptr)
        return;
    for (int k = 0; k < resultKindCount; ++k) {
        const LamKindVars& vars = LamVars[k];
        StoreKindRF(result, k, minima[k].rf);
        char description[InterfaceTextSize] = "-";
        char shortDescription[InterfaceTextSize] = "-";
        const char* mode = NoText;
        if (minima[k].rf < DBL_MAX) {
            FormatLayerInterfaceText(0, minima[k].interface, description, sizeof description);
            FormatLayerInterfaceText(1, minima[k].interface, shortDescription, sizeof shortDescription);
            mode = GetTxiText(TXI_FMODE_ILS);
        }
        SetItemStringVar(vars.critLayers, result, description);
        SetItemStringVar(vars.critLay, result, shortDescription);
        SetItemStringVar(vars.mode, result, mode);
        SetItemStringVar(vars.mode2, result, mode);
    }
}

// The kind's RF of the item (undefined for a missing item).
double KindRF(Handle item, int kind)
{
    return item != nullptr ? GetItemDoubleVar(LamVars[kind].rf, item) : DBL_MAX;
}

void CopyKindIfMoreCritical(Handle source, int kind, Handle target)
{
    if (IsMoreCriticalRF(KindRF(source, kind), KindRF(target, kind)))
        CopyKindResult(source, kind, target);
}


StateStack::~StateStack()
{
    const LentImageTexts& lent = lentImageTexts;
    for (int k = 0; k < lent.criticalKinds && lent.block != nullptr; ++k)
        for (const CriticalLayerTexts& own : texts)
            if (lent.critical[k] == &own) {
                SettleLentImageTexts();
                return;
            }
}
// Marks the first degraded-laminate model of the current case obsolete.
void MarkDegradedModelObsolete()
{
    Handle model = GetNthItem(0, IT_DLFMOD);
    if (model != nullptr)
        SetItemIntVar(VRLD_Obsolete, 1, model);
}

// The critical layers (rank 0) of a kind: their count, the last of them (-1
// for none) and, in a stack of at most 64 layers (masked), bit i for layer
// i.
struct CriticalLayersFound {
    int count = 0;
    int last = -1;
    bool masked = false;
    uint64_t mask = 0;
};

// The most critical layer minimum of a kind and its critical layers.
struct RankedKind {
    double most = DBL_MAX;
    CriticalLayersFound critical;
};

CriticalLayersFound FindCriticalLayers(const int* ranks, int n)
{
    CriticalLayersFound found;
    if (n <= 64) {
        uint64_t mask = 0;
        for (int i = 0; i < n; ++i)
            mask |= uint64_t{ranks[i] == 0} << i;
        found.masked = true;
        found.mask = mask;
        found.count = std::popcount(mask);
        found.last = mask != 0 ? 63 - std::countl_zero(mask) : -1;
        return found;
    }
    found.count = static_cast<int>(std::count(ranks, ranks + n, 0));
    found.last = n - 1;
    while (found.last >= 0 && ranks[found.last] != 0)
        --found.last;
    return found;
}

// What the critical-layer step found for the laminate RF step that follows
// it on the same state: per kind the laminate RF with its margin and inverse
// (LaminateKindRFs) and the last critical layer (-1 for none). Valid while
// state is set: the step sets it at its end and the laminate RF step clears
// it, so that it is taken at most once, right after the step, before any
// other minimum or rank is written.
struct StepFindings {
    const FailureEvalState* state = nullptr;
    int kinds = 0;
    int layers = 0;
    double values[3 * MAX_RESULT_KINDS];
    int lastCritical[MAX_RESULT_KINDS];
};
thread_local StepFindings stepFindings;

// Describes the critical layers (rank 0) of the kind in texts: last
// "%-d(%-d)" of the last critical layer's number and angle ("-" without one),
// and layers the text of TXI_LAM_TYPE_ALL when every layer is critical, "-"
// when none is, "(90°)" when all critical layers have one angle, "±(45°)"
// when they have one magnitude (the sign only away from 0 and 90), each only
// in a laminate of one ply whose critical layers have no non-critical twin of
// the same ply and angle; else a list of up to three entries (layer number
// when a twin exists, ply code when the plies differ, angle), then "...".
// found holds what the step found of them.
void DescribeCriticalLayers(const FailureEvalState* state, int kind, StateStack& stack, CriticalLayerTexts& texts,
                            const CriticalLayersFound& found)
{
    const int* ranks = state->criticality[kind];
    int n = state->layerCount;
    const int criticalCount = found.count;
    const int last = found.last;
    // Made of the same stack and critical layers, the texts are those made
    // last.
    const uint64_t critical = found.mask;
    const bool reusable = stack.samePlyEverywhere && criticalCount != n && found.masked;
    if (reusable && texts.reusable && texts.stackVersion == stack.version && texts.critical == critical &&
        texts.code != 0)
        return;
    texts.reusable = reusable;
    texts.stackVersion = stack.version;
    texts.critical = critical;
    texts.code = NewTextCode();
    // The last critical layer as "number(angle)".
    if (last >= 0) {
        char* end = std::to_chars(texts.last, texts.last + 12, last + 1).ptr;
        *end++ = '(';
        int angle = TruncatedAngle(stack.layers[last].angle);
        end = std::to_chars(end, end + 12, angle).ptr;
        *end++ = ')';
        *end = '\0';
    } else {
        std::strcpy(texts.last, NoText);
    }
    if (criticalCount == n) {
        texts.layers = GetTxiText(TXI_LAM_TYPE_ALL);
        return;
    }
    if (criticalCount == 0) {
        texts.layers = NoText;
        return;
    }
    CriticalLayerFacts facts = GatherCriticalLayers(stack, ranks);
    double firstAngle = stack.layers[stack.critical.front()].angle;
    if (stack.samePlyEverywhere && facts.sameAngle && !facts.anyTwin) {
        texts.layers = AngleText(firstAngle);
    } else if (stack.samePlyEverywhere && facts.sameMagnitude && !facts.anyTwin) {
        double magnitude = std::fabs(firstAngle);
        texts.layers.clear();
        if (magnitude != 0.0 && magnitude != 90.0)
            texts.layers = "\u00b1";
        texts.layers += AngleText(magnitude);
    } else {
        texts.layers = CriticalLayerList(stack, facts);
    }
}

// Whether the values are those of other bit for bit (as memcmp finds them):
// the first ones tell most values apart.
bool SameBits(const double* values, const double* other, int n)
{
    if (n < 1)
        return true;
    if (std::bit_cast<uint64_t>(values[0]) != std::bit_cast<uint64_t>(other[0]))
        return false;
    return std::memcmp(values + 1, other + 1, sizeof(double) * static_cast<size_t>(n - 1)) == 0;
}

// The earlier kind whose layer minima, as the step found them, are those of
// the kind bit for bit (its ranks and descriptions are then the kind's too),
// or -1. Only the kinds that took no earlier kind's are compared (one that
// took kind j's minima matches where j does, after it); their minima as the
// step found them are their rows, or the copy kept before the step snapped
// them (StateStack::snapped).
int KindWithSameMinima(const FailureEvalState* state, const StateStack& stack, const int* sameAs, int kind, int n)
{
    const double* minima = state->layerMinRF[kind];
    for (int j = 0; j < kind; ++j) {
        if (sameAs[j] >= 0)
            continue;
        const double* found =
            stack.snapped[j] ? stack.found.data() + static_cast<size_t>(j) * n : state->layerMinRF[j];
        if (SameBits(found, minima, n))
            return j;
    }
    return -1;
}

// DistinctSortedRF's snapping: each layer's minimum snapped to the first
// distinct value within the tolerance, or added as a new one; the layer's
// place among the distinct values (in the order of their first appearance)
// kept in slots unless null. The count of distinct values.
int SnapLayerMinima(FailureEvalState* state, int kind, double* distinct, int* slots)
{
    double* minima = state->layerMinRF[kind];
    int count = 0;
    for (int i = 0; i < state->layerCount; ++i) {
        double* match = std::find_if(distinct, distinct + count,
                                     [&](double value) { return std::fabs(minima[i] - value) <= SnapTolerance; });
        if (match != distinct + count)
            minima[i] = *match;
        else
            distinct[count++] = minima[i];
        if (slots != nullptr)
            slots[i] = static_cast<int>(match - distinct);
    }
    return count;
}

// Whether IsMoreCriticalRF orders the values strictly and weakly (as
// DistinctSortedRF finds them ordered) and every value is finite.
bool FiniteInCriticalOrder(const double* values, int count)
{
    return std::all_of(values, values + count, [](double value) {
        return std::isfinite(value) && (value <= DBL_INF || value == DBL_MAX);
    });
}

// DistinctSortedRF and RankLayers for the kind when its minima are all
// ordinary numbers (finite, below the markers in magnitude), any two of them
// either equal bit for bit or further apart than the snapping tolerance: the
// snapping leaves them as they are, IsMoreCriticalRF orders them as <, and a
// layer's rank is the number of distinct minima below its own. The minima
// are sorted once (two that lie within the tolerance lie so with a neighbour
// in that order); order and rankAt have room for the layers. A permutation
// of the layers in order is kept when it sorts the minima as the stable sort
// does (by value, equal values by layer), which is then the one order that
// sort gives, and sorted otherwise. False, nothing changed but order, for
// other minima.
bool RankOrdinaryMinima(FailureEvalState* state, int kind, int* order, int* rankAt)
{
    const double* minima = state->layerMinRF[kind];
    const int n = state->layerCount;
    if (n < 1)
        return true;
    auto ordinary = [](double value) { return std::fabs(value) < RF_CRIT; };
    // A few layers are sorted by insertion with their values beside them;
    // a kept order puts them there as it is checked. A kept order passes
    // over every minimum (it is a permutation), each checked ordinary on
    // the way, and ranks them as it goes: a rank grows where the bits
    // change, and two neighbours within the tolerance (apart false) give
    // the minima back to the snapping. A broken order leaves the minima to
    // be checked before the sort, and ranked after it.
    double sorted[LinearInsertionLimit];
    const bool few = n <= LinearInsertionLimit;
    bool keep = true;
    double below = minima[order[0]];
    bool allOrdinary = ordinary(below);
    bool apart = true;
    int rank = 0;
    rankAt[0] = 0;
    if (few)
        sorted[0] = below;
    for (int s = 1; s < n && keep; ++s) {
        const double value = minima[order[s]];
        keep = below < value || (!(value < below) && order[s - 1] < order[s]);
        allOrdinary = allOrdinary && ordinary(value);
        const bool differs = std::bit_cast<uint64_t>(below) != std::bit_cast<uint64_t>(value);
        apart = apart && !(differs && std::fabs(value - below) <= SnapTolerance);
        rank += differs ? 1 : 0;
        rankAt[s] = rank;
        if (few)
            sorted[s] = value;
        below = value;
    }
    if (!keep)
        allOrdinary = std::all_of(minima, minima + n, ordinary);
    if (!allOrdinary || (keep && !apart))
        return false;
    if (!keep) {
        if (few) {
            for (int i = 0; i < n; ++i) {
                const double value = minima[i];
                int j = i;
                for (; j > 0 && value < sorted[j - 1]; --j) {
                    sorted[j] = sorted[j - 1];
                    order[j] = order[j - 1];
                }
                sorted[j] = value;
                order[j] = i;
            }
        } else {
            std::iota(order, order + n, 0);
            std::sort(order, order + n, [minima](int a, int b) { return minima[a] < minima[b]; });
        }
        // Each value read once, the one before it kept.
        auto rankSorted = [n, rankAt](auto sortedAt) {
            int rank = 0;
            double before = sortedAt(0);
            rankAt[0] = 0;
            for (int s = 1; s < n; ++s) {
                const double value = sortedAt(s);
                if (std::bit_cast<uint64_t>(before) != std::bit_cast<uint64_t>(value)) {
                    if (std::fabs(value - before) <= SnapTolerance)
                        return false;
                    ++rank;
                }
                rankAt[s] = rank;
                before = value;
            }
            return true;
        };
        if (few ? !rankSorted([&sorted](int s) { return sorted[s]; })
                : !rankSorted([minima, order](int s) { return minima[order[s]]; }))
            return false;
    }
    int* ranks = state->criticality[kind];
    for (int s = 0; s < n; ++s)
        ranks[order[s]] = rankAt[s];
    return true;
}

// DistinctSortedRF and RankLayers for the kind with the step's room. In a
// stack of many layers a layer's rank is the sorted place of its distinct
// value, kept from the snapping instead of looked up: finite values that
// FiniteInCriticalOrder takes are distinct numbers (two equal ones are
// within the tolerance), so that the place is the first one holding the
// layer's minimum. Other values are looked up by RankLayers, as are those
// of a few layers (where looking up costs less than keeping the places).
// Minima that may be snapped are kept first (StateStack::found, snapped).
// The most critical of the minima after snapping (MostCriticalOf) and the
// critical layers come back.
RankedKind SnapAndRankLayers(FailureEvalState* state, int kind, StateStack& stack)
{
    stack.snapped[kind] = false;
    const int n = state->layerCount;
    // Minima that are all markers are distinct numbers far apart, which the
    // snapping leaves as they are, and RankLayers ranks none of them. The
    // critical marker is more critical than the others, which are not more
    // critical than any: MostCriticalOf finds the first value unless the
    // critical one comes later.
    const double* minima = state->layerMinRF[kind];
    // Mostly such minima are one marker throughout (those of a kind that
    // takes no part of the loading): found so bit by bit, it is the most
    // critical one.
    if (n > 0 && IsMarker(minima[0])) {
        const uint64_t first = std::bit_cast<uint64_t>(minima[0]);
        uint64_t differs = 0;
        for (int i = 1; i < n; ++i)
            differs |= std::bit_cast<uint64_t>(minima[i]) ^ first;
        if (differs == 0) {
            std::fill_n(state->criticality[kind], n, UNRANKED_LAYER);
            RankedKind ranked;
            ranked.most = minima[0];
            ranked.critical.masked = n <= 64;
            return ranked;
        }
    }
    if (std::all_of(minima, minima + n, [](double value) { return IsMarker(value); })) {
        std::fill_n(state->criticality[kind], n, UNRANKED_LAYER);
        RankedKind ranked;
        ranked.most = std::any_of(minima, minima + n, [](double value) { return value == RF_CRIT; }) ? RF_CRIT
                                                                                                    : minima[0];
        ranked.critical.masked = n <= 64;
        return ranked;
    }
    int* order = stack.orders[kind].data();
    const int* rankAt = stack.slots.data();
    if (RankOrdinaryMinima(state, kind, order, stack.slots.data())) {
        // Ordinary numbers, each more critical than the larger ones: the
        // first in the order is the most critical (equal ones have one bit
        // pattern), and the critical layers lead the order.
        RankedKind ranked;
        ranked.most = minima[order[0]];
        if (n > 64) {
            ranked.critical = FindCriticalLayers(state->criticality[kind], n);
            return ranked;
        }
        uint64_t mask = 0;
        int count = 0;
        for (; count < n && rankAt[count] == 0; ++count)
            mask |= uint64_t{1} << order[count];
        ranked.critical = {count, 63 - std::countl_zero(mask), true, mask};
        return ranked;
    }
    std::copy_n(minima, n, stack.found.data() + static_cast<size_t>(kind) * n);
    stack.snapped[kind] = true;
    auto snapped = [state, kind, n] {
        return RankedKind{MostCriticalOf(state->layerMinRF[kind], n), FindCriticalLayers(state->criticality[kind], n)};
    };
    double* distinct = stack.distinct.data();
    if (state->layerCount <= LinearInsertionLimit) {
        RankLayers(state, kind, distinct, DistinctSortedRF(state, kind, distinct));
        return snapped();
    }
    int* slots = stack.slots.data();
    int count = SnapLayerMinima(state, kind, distinct, slots);
    if (!FiniteInCriticalOrder(distinct, count)) {
        // Snapped minima snap to themselves: DistinctSortedRF finds the
        // same distinct values in the same order.
        RankLayers(state, kind, distinct, DistinctSortedRF(state, kind, distinct));
        return snapped();
    }
    // DistinctSortedRF's sort is stable: its order is that of the
    // criticality, then of the first appearance.
    int* sortedSlots = stack.sortedSlots.data();
    std::iota(sortedSlots, sortedSlots + count, 0);
    std::sort(sortedSlots, sortedSlots + count, [distinct](int a, int b) {
        if (IsMoreCriticalRF(distinct[a], distinct[b]))
            return true;
        return !IsMoreCriticalRF(distinct[b], distinct[a]) && a < b;
    });
    int* rankOf = stack.ranksOfSlots.data();
    for (int place = 0; place < count; ++place)
        rankOf[sortedSlots[place]] = place;
    int* ranks = state->criticality[kind];
    for (int i = 0; i < n; ++i)
        ranks[i] = IsUndefinedOrInfinite(minima[i]) ? UNRANKED_LAYER : rankOf[slots[i]];
    return snapped();
}

// ---- mode texts of pending layer failure results ----
//
// A layer failure result left pending (linked nowhere until its layer
// result's children are created) takes the mode texts and criticalities of
// the critical-layer step when it is created: the step keeps a copy of the
// run's mode cells and ranks, and each such result the place of its own
// there. Written then, at their places, they are the values the step would
// have written. Only that step writes them, and nothing reads them from a
// result linked nowhere; a write of the step that does not wait finds the
// criticalities of an earlier note written first (PayRanks), so that it
// writes over them as before.

using ModeCell = char[FAILURE_MODE_TEXT_SIZE];

// A run's mode cells and ranks, kinds rows of count each, kept while results
// take their values from it: read from the state's own rows, which stay as
// the step left them until the state's tables are taken again (lent), or
// from a copy of them.
struct KeptModeRows {
    std::vector<char> cells;
    std::vector<int> ranks;
    int kinds = 0;
    int count = 0;
    int users = 0;
    bool lent = false;
    const ModeCell* lentCells[MAX_RESULT_KINDS] = {};
    const int* lentRanks[MAX_RESULT_KINDS] = {};

    const char* Cell(int kind, int layer) const
    {
        if (lent)
            return lentCells[kind][layer];
        return cells.data() + (static_cast<size_t>(kind) * count + layer) * FAILURE_MODE_TEXT_SIZE;
    }

    // The criticality (rank + 1) of the layer in the kind.
    int Criticality(int kind, int layer) const
    {
        if (lent)
            return lentRanks[kind][layer] + 1;
        return ranks[static_cast<size_t>(kind) * count + layer] + 1;
    }
};

// The most bytes copied in one call: the library copies longer runs by its
// byte-string path, rows of them one by one stay in its vector loop.
constexpr size_t OneCopyLimit = 2048;

// Copies kinds rows of n elements into one run of them: at once where the
// rows follow each other and are short enough.
template <typename T>
void CopyRows(T* to, const T* const* rows, int kinds, int n)
{
    int inRun = 1;
    while (inRun < kinds && rows[inRun] == rows[0] + static_cast<size_t>(inRun) * n)
        ++inRun;
    const size_t row = sizeof(T) * static_cast<size_t>(n);
    if (inRun == kinds && row * kinds <= OneCopyLimit)
        std::memcpy(to, rows[0], row * kinds);
    else
        for (int k = 0; k < kinds; ++k)
            std::memcpy(to + static_cast<size_t>(k) * n, rows[k], row);
}

class PendingModeTexts {
public:
    // The mode rows and the rank rows (kinds rows of n each), without users
    // yet: with lend, the rows themselves (the state's table rows, which
    // Settle copies before anything changes them), else a copy of them.
    KeptModeRows* Keep(ModeCell* const* rows, const int* const* ranks, int kinds, int n, bool lend)
    {
        // The notes of the rows kept before take their places in the table;
        // the new rows are the front's when their layers fit it.
        MoveFrontToTable();
        KeptModeRows* kept = nullptr;
        if (spare_.empty()) {
            kept = all_.emplace_back(std::make_unique<KeptModeRows>()).get();
        } else {
            kept = spare_.back();
            spare_.pop_back();
        }
        kept->kinds = kinds;
        kept->count = n;
        kept->users = 0;
        if (n > 0 && n <= std::max(FrontLayers, frontLayersOfStep_)) {
            if (frontItems_.size() < static_cast<size_t>(n)) {
                frontItems_.resize(static_cast<size_t>(n));
                frontOwed_.resize(static_cast<size_t>(n));
            }
            frontRows_ = kept;
            frontCount_ = n;
            frontCursor_ = 0;
        }
        if (lend) {
            std::copy_n(rows, kinds, kept->lentCells);
            std::copy_n(ranks, kinds, kept->lentRanks);
            if (!kept->lent)
                lent_.push_back(kept);
            kept->lent = true;
            return kept;
        }
        kept->lent = false;
        PayOwedModeNamings();
        Copy(kept, rows, ranks);
        return kept;
    }

    // Copies the rows that kept rows in use read from the state's rows, before
    // those change; the others are given up. (Rows kept as a copy since they
    // were lent are passed over.)
    void Settle()
    {
        if (lent_.empty()) [[likely]]
            return;
        for (KeptModeRows* kept : lent_) {
            if (!kept->lent)
                continue;
            kept->lent = false;
            if (kept->users > 0) {
                PayOwedModeNamings();
                Copy(kept, kept->lentCells, kept->lentRanks);
            }
        }
        lent_.clear();
    }

    // Gives the rows back when no result takes its texts from them.
    void GiveBackUnused(KeptModeRows* rows)
    {
        if (rows->users != 0)
            return;
        if (rows == frontRows_)
            frontRows_ = nullptr;
        spare_.push_back(rows);
    }

    // The result takes the texts and criticalities of the layer's cells of
    // the rows (those of an earlier note forgotten). The rows are those kept
    // last; the results noted with them are distinct (the failure results of
    // distinct layer results).
    void Note(Handle item, KeptModeRows* rows, int layer)
    {
        ++rows->users;
        if (rows == frontRows_ && layer >= 0 && layer < frontCount_ && frontItems_[layer] == nullptr) {
            // An earlier note sits in the table, if anywhere: the notes of
            // earlier rows left the front when these were kept.
            if (used_ != 0)
                if (const size_t at = Find(item); at != NotFound) {
                    Release(slots_[at].rows);
                    Erase(at);
                }
            frontItems_[layer] = item;
            frontOwed_[layer].owed = true;
            ++frontNoted_;
            return;
        }
        if (const int at = FrontFind(item); at >= 0)
            Release(TakeFrontNote(at).rows);
        Insert({item, rows, layer, true});
    }

    // Note for each layer of the rows kept last, in order, with the layer's
    // result items[layer] (distinct results): in one pass where the front
    // holds the rows and no note and the table holds none (as right after
    // the rows were kept, the notes of earlier rows forgotten), which Note
    // would find so for each; else one by one.
    void NoteLayers(const Handle* items, KeptModeRows* rows, int n)
    {
        if (rows != frontRows_ || n > frontCount_ || frontNoted_ != 0 || used_ != 0) {
            for (int layer = 0; layer < n; ++layer)
                Note(items[layer], rows, layer);
            return;
        }
        rows->users += n;
        std::copy_n(items, n, frontItems_.begin());
        std::fill_n(frontOwed_.begin(), n, OwedFlag{true});
        frontNoted_ += n;
    }

    // Writes the texts and criticalities noted for the result at their
    // places and forgets them; nothing without a note.
    [[gnu::noinline]] void Write(Handle item, const LayerCriticalityVars& vars)
    {
        Slot slot;
        if (const int layer = FrontFind(item); layer >= 0) {
            slot = TakeFrontNote(layer);
        } else {
            const size_t at = Find(item);
            if (at == NotFound)
                return;
            slot = slots_[at];
            Erase(at);
        }
        if (slot.rows->lent)
            PayOwedModeNaming(slot.rows->lentCells, slot.layer);
        // The places are those of the layout the result is created in.
        const bool atPlaces = item->type == vars.owner;
        const int kinds = slot.rows->kinds;
        if (atPlaces) {
            // Every value at its place: no write reads or changes another,
            // and the texts go in together (each a whole mode cell).
            const char* texts[MAX_RESULT_KINDS];
            for (int k = 0; k < kinds; ++k) {
                if (slot.ranksOwed)
                    WriteCriticality(item, vars, true, k, slot.rows->Criticality(k, slot.layer));
                texts[k] = slot.rows->Cell(k, slot.layer);
            }
            SetFreshItemTextsAtPlaces(item, vars.textPlaces, texts, kinds, sizeof(ModeCell));
        } else {
            for (int k = 0; k < kinds; ++k) {
                if (slot.ranksOwed)
                    WriteCriticality(item, vars, false, k, slot.rows->Criticality(k, slot.layer));
                vars.modes[k].Set(item, slot.rows->Cell(k, slot.layer));
            }
        }
        Release(slot.rows);
    }

    // Writes the criticalities noted for the result, which are then no more
    // owed; the texts stay noted.
    [[gnu::noinline]] void PayRanks(Handle item, const LayerCriticalityVars& vars)
    {
        KeptModeRows* rows = nullptr;
        int layer = 0;
        bool* owed = nullptr;
        if (const int at = FrontFind(item); at >= 0) {
            rows = frontRows_;
            layer = at;
            owed = &frontOwed_[at].owed;
        } else if (const size_t at = Find(item); at != NotFound) {
            rows = slots_[at].rows;
            layer = slots_[at].layer;
            owed = &slots_[at].ranksOwed;
        }
        if (owed == nullptr || !*owed)
            return;
        const bool atPlaces = item->type == vars.owner;
        for (int k = 0; k < rows->kinds; ++k)
            WriteCriticality(item, vars, atPlaces, k, rows->Criticality(k, layer));
        *owed = false;
    }

    // The note of from, if any, becomes to's (an earlier note of to
    // forgotten): to is a copy of from, made before either is written.
    void Move(Handle from, Handle to)
    {
        if (from == to || (frontNoted_ == 0 && used_ == 0))
            return;
        // As Forget(to), then FrontFind(from): the front holds a result at
        // one layer at most, so one pass finds both before either changes.
        const auto [layer, toLayer] = FrontFindBoth(from, to);
        if (toLayer >= 0)
            Release(TakeFrontNote(toLayer).rows);
        else if (used_ != 0)
            ForgetInTable(to);
        if (layer >= 0) {
            // The result the note moved to is mostly looked up next (its
            // texts written at its creation).
            frontItems_[layer] = to;
            frontCursor_ = layer;
        } else if (const size_t at = Find(from); at != NotFound) {
            const Slot slot{to, slots_[at].rows, slots_[at].layer, slots_[at].ranksOwed};
            Erase(at);
            Insert(slot);
        }
    }

    // The most layers of rows kept by the next step whose notes the front
    // holds, when more than FrontLayers: a step whose results are all looked
    // up in the order of their layers (those of a load-only run) keeps them
    // there for any count it allows.
    void FrontLayersOfStep(int layers)
    {
        frontLayersOfStep_ = layers;
    }

    // Forget for each of the count distinct results: at once where the
    // front's notes are theirs alone, in the order of their layers (those
    // a run noted of its layers in turn), else one by one.
    void ForgetEach(const Handle* items, int count)
    {
        if (frontRows_ != nullptr && count > 0 && count == frontNoted_ && count <= frontCount_) {
            const size_t bytes = sizeof(Handle) * static_cast<size_t>(count);
            if (std::memcmp(frontItems_.data(), items, bytes) == 0) {
                std::fill_n(frontItems_.begin(), count, nullptr);
                std::fill_n(frontOwed_.begin(), count, OwedFlag{});
                frontNoted_ = 0;
                frontCursor_ = count;
                if ((frontRows_->users -= count) == 0)
                    spare_.push_back(frontRows_);
                return;
            }
        }
        for (int k = 0; k < count; ++k)
            Forget(items[k]);
    }

    // Forgets the texts noted for the result.
    void Forget(Handle item)
    {
        if (const int layer = FrontFind(item); layer >= 0)
            Release(TakeFrontNote(layer).rows);
        else if (used_ != 0)
            ForgetInTable(item);
    }

private:
    struct Slot {
        Handle item = nullptr;
        KeptModeRows* rows = nullptr;
        int layer = 0;
        bool ranksOwed = false;
    };

    // Whether the criticalities of a front's note are owed.
    struct OwedFlag {
        bool owed = false;
    };

    // The most layers of rows whose notes the front holds: a look-up of a
    // result noted elsewhere passes over all of them.
    static constexpr int FrontLayers = 16;

    // The layer of the front's rows the result is noted for; -1 for none.
    // Results are mostly looked up in the order of their layers: the
    // layer after the last one taken is tried first.
    int FrontFind(Handle item) const
    {
        if (frontNoted_ == 0)
            return -1;
        const int n = frontCount_;
        if (frontCursor_ < n && frontItems_[frontCursor_] == item)
            return frontCursor_;
        const Handle* items = frontItems_.data();
        const Handle* found = std::find(items, items + n, item);
        return found != items + n ? static_cast<int>(found - items) : -1;
    }

    // The layers of the front's rows the two distinct results are noted
    // for, each -1 for none.
    std::pair<int, int> FrontFindBoth(Handle first, Handle second) const
    {
        if (frontNoted_ == 0)
            return {-1, -1};
        const Handle* items = frontItems_.data();
        const Handle* end = items + frontCount_;
        auto at = [items, end](Handle item) {
            const Handle* found = std::find(items, end, item);
            return found != end ? static_cast<int>(found - items) : -1;
        };
        return {at(first), at(second)};
    }

    // Takes the front's note of the layer out, as the slot it stands for.
    Slot TakeFrontNote(int layer)
    {
        const Slot slot{frontItems_[layer], frontRows_, layer, frontOwed_[layer].owed};
        frontItems_[layer] = nullptr;
        frontOwed_[layer] = {};
        --frontNoted_;
        frontCursor_ = layer + 1;
        return slot;
    }

    // The slot in the table, its rows counting it as a user already (an
    // earlier slot of its item given up).
    void Insert(const Slot& slot)
    {
        if (2 * (used_ + 1) > slots_.size())
            Grow();
        size_t at = Home(slot.item);
        while (slots_[at].item != nullptr && slots_[at].item != slot.item)
            at = (at + 1) & mask_;
        if (slots_[at].item == slot.item)
            Release(slots_[at].rows);
        else
            ++used_;
        slots_[at] = slot;
    }

    // Forget for a result not noted in the front.
    [[gnu::noinline]] void ForgetInTable(Handle item)
    {
        if (const size_t at = Find(item); at != NotFound) {
            KeptModeRows* rows = slots_[at].rows;
            Erase(at);
            Release(rows);
        }
    }

    // The front's notes into the table, leaving the front without rows.
    void MoveFrontToTable()
    {
        for (int layer = 0; frontNoted_ > 0 && layer < frontCount_; ++layer)
            if (frontItems_[layer] != nullptr)
                Insert(TakeFrontNote(layer));
        frontRows_ = nullptr;
        frontCount_ = 0;
    }

    static void WriteCriticality(Handle item, const LayerCriticalityVars& vars, bool atPlaces, int kind, int value)
    {
        if (atPlaces)
            *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + vars.intPlaces[kind]) = value;
        else
            vars.kinds[kind].Set(item, value);
    }
    static constexpr size_t NotFound = ~size_t{0};

    size_t Home(Handle item) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(item) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    size_t Find(Handle item) const
    {
        if (used_ == 0)
            return NotFound;
        for (size_t at = Home(item);; at = (at + 1) & mask_) {
            if (slots_[at].item == item)
                return at;
            if (slots_[at].item == nullptr)
                return NotFound;
        }
    }

    // Empties the slot, moving back each later slot of its run that may sit
    // there (linear probing without markers).
    void Erase(size_t at)
    {
        for (size_t next = (at + 1) & mask_; slots_[next].item != nullptr; next = (next + 1) & mask_) {
            // A slot may move to at when at lies between its home and it.
            const size_t home = Home(slots_[next].item);
            if (((next - home) & mask_) >= ((next - at) & mask_)) {
                slots_[at] = slots_[next];
                at = next;
            }
        }
        slots_[at] = {};
        --used_;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(slots_);
        const size_t size = old.empty() ? 64 : 2 * old.size();
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        shift_ = 64 - std::countr_zero(size);
        for (const Slot& slot : old) {
            if (slot.item == nullptr)
                continue;
            size_t at = Home(slot.item);
            while (slots_[at].item != nullptr)
                at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    void Release(KeptModeRows* rows)
    {
        if (--rows->users == 0)
            spare_.push_back(rows);
    }

    // The rows into the copy of kept, of its kinds and count.
    static void Copy(KeptModeRows* kept, const ModeCell* const* rows, const int* const* ranks)
    {
        const size_t cells = static_cast<size_t>(kept->count) * kept->kinds;
        kept->cells.resize(cells * FAILURE_MODE_TEXT_SIZE);
        kept->ranks.resize(cells);
        CopyRows(reinterpret_cast<ModeCell*>(kept->cells.data()), rows, kept->kinds, kept->count);
        CopyRows(kept->ranks.data(), ranks, kept->kinds, kept->count);
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
    std::vector<std::unique_ptr<KeptModeRows>> all_;
    std::vector<KeptModeRows*> spare_;
    std::vector<KeptModeRows*> lent_; // those lent since the last Settle
    // The notes of the rows kept last, when they have at most FrontLayers
    // layers (or those FrontLayersOfStep allows), by layer ahead of the
    // table (a run notes the pending results of its layers in turn, and they
    // are mostly created or given up in turn before the next run keeps its
    // rows). frontRows_ is null without such rows; every note past
    // frontCount_ is empty, and frontNoted_ counts the others. A note is the
    // result noted for the layer (null for none) and whether its
    // criticalities are owed, each in a run of its own.
    KeptModeRows* frontRows_ = nullptr;
    std::vector<Handle> frontItems_;
    std::vector<OwedFlag> frontOwed_;
    int frontCount_ = 0;
    int frontNoted_ = 0;
    int frontCursor_ = 0;
    int frontLayersOfStep_ = 0;
};

// Allocated once and never destroyed: pending results may be given up at
// exit.
PendingModeTexts& pendingModeTexts = *new PendingModeTexts;

// WritePendingFailure of a result created.
[[gnu::noinline]] void WriteCreatedPendingFailure(Handle failure)
{
    pendingModeTexts.Write(failure, LayoutLists<LayerCriticalityVars>());
}

// The writer of pending layer failure results (SetPendingFailureWriter):
// most calls forget the notes of results given up, in a few instructions.
void WritePendingFailure(Handle failure, bool created)
{
    if (created)
        WriteCreatedPendingFailure(failure);
    else
        pendingModeTexts.Forget(failure);
}

// Whether the step's texts for the state's pending results may wait for
// their creation (the first-ply state's only): the writer is set once for
// all.
bool PendingModesMayWait(const FailureEvalState* state)
{
    if (state != &FirstPlyFailureState)
        return false;
    static const bool set = [] {
        SetPendingFailureWriter(WritePendingFailure);
        return true;
    }();
    return set;
}

} // namespace

// A code for a text that a holder keeps next to it: texts with one code in
// the same slot (the same text variable of a kind) are equal. Each content a
// slot takes gets a new code or 0, which stands for none; texts made at once
// for several slots may share one code.
std::atomic<uint64_t> textCodes{0};

uint64_t NewTextCode()
{
    return textCodes.fetch_add(1, std::memory_order_relaxed) + 1;
}

int DistinctSortedRF(FailureEvalState* state, int kind, double* distinct)
{
    int count = SnapLayerMinima(state, kind, distinct, nullptr);
    auto moreCritical = [](double a, double b) { return IsMoreCriticalRF(a, b) != 0; };
    // On values that IsMoreCriticalRF orders strictly and weakly every stable
    // sort gives the one order; an insertion sort needs no buffer. Many
    // values find their places by binary search (after the values they do
    // not precede). Values that break that order (NaN, values between the
    // infinite marker and the largest double) take the library's sort.
    bool ordered = std::all_of(distinct, distinct + count,
                               [](double value) { return value <= DBL_INF || value == DBL_MAX; });
    if (!ordered) {
        std::stable_sort(distinct, distinct + count, moreCritical);
        return count;
    }
    if (count > LinearInsertionLimit) {
        for (int i = 1; i < count; ++i) {
            double value = distinct[i];
            double* place = std::upper_bound(distinct, distinct + i, value, moreCritical);
            std::move_backward(place, distinct + i, distinct + i + 1);
            *place = value;
        }
        return count;
    }
    for (int i = 1; i < count; ++i) {
        double value = distinct[i];
        int j = i;
        for (; j > 0 && moreCritical(value, distinct[j - 1]); --j)
            distinct[j] = distinct[j - 1];
        distinct[j] = value;
    }
    return count;
}

void RankLayers(FailureEvalState* state, int kind, const double* distinct, int distinctCount)
{
    pendingModeTexts.Settle();
    const double* minima = state->layerMinRF[kind];
    int* ranks = state->criticality[kind];
    int n = state->layerCount;
    bool onlyMarkers = std::all_of(minima, minima + n, [](double value) { return IsMarker(value); });
    for (int i = 0; i < n; ++i) {
        ranks[i] = UNRANKED_LAYER;
        if (onlyMarkers || IsUndefinedOrInfinite(minima[i]))
            continue;
        ranks[i] = static_cast<int>(std::find(distinct, distinct + distinctCount, minima[i]) - distinct);
    }
}

void StoreLayerCriticality(FailureEvalState* state)
{
    // The kinds' rows, variables and count are taken once: the writes change
    // none of them.
    const LayerCriticalityVars& criticality = LayoutLists<LayerCriticalityVars>();
    const int kinds = std::clamp(resultKindCount, 0, MAX_RESULT_KINDS);
    const VarAtPlace<int>* vars = criticality.kinds.data();
    const TextAtPlace* modes = criticality.modes.data();
    const int* ranks[MAX_RESULT_KINDS];
    ModeCell* modeRows[MAX_RESULT_KINDS] = {};
    for (int k = 0; k < kinds; ++k) {
        ranks[k] = state->criticality[k];
        if (state->modeTexts != nullptr)
            modeRows[k] = state->modeTexts[k];
    }
    const bool withTexts = state->modeTexts != nullptr;
    const int n = state->layerCount;
    // The failure results of the layers, from the list's elements where it
    // holds them all.
    const Array* list = state->layerRFResults;
    const Handle* results = list != nullptr && list->kind == SK_HND_TBL && list->data != nullptr && list->count >= n
                                ? static_cast<const Handle*>(list->data)
                                : nullptr;
    // The texts of results left pending are written when they are created.
    const bool modesMayWait = withTexts && criticality.owner >= 0 && PendingModesMayWait(state);
    KeptModeRows* kept = nullptr;
    // Where every result waits (the images of a load-only run), the rows are
    // kept and each result noted with its layer at once, as the walk notes
    // them in turn.
    const bool allWait = modesMayWait && results != nullptr && n > 0 &&
                         std::all_of(results, results + n, [&criticality](Handle result) {
                             return result != nullptr && result->parent == nullptr &&
                                    result->type == criticality.owner;
                         });
    if (allWait) {
        kept = pendingModeTexts.Keep(modeRows, ranks, kinds, n, StateRowsInTables(state));
        pendingModeTexts.NoteLayers(results, kept, n);
    } else {
        PayOwedModeNamings();
    }
    for (int i = 0; i < n && !allWait; ++i) {
        Handle result = results != nullptr ? results[i] : GetHandleArrayElem(list, i);
        if (result == nullptr)
            continue;
        if (result->parent == nullptr) {
            if (modesMayWait && result->type == criticality.owner) {
                if (kept == nullptr)
                    kept = pendingModeTexts.Keep(modeRows, ranks, kinds, n, StateRowsInTables(state));
                pendingModeTexts.Note(result, kept, i);
                continue;
            }
            // Written over here, as before any note.
            pendingModeTexts.PayRanks(result, criticality);
        }
        if (result->type == criticality.owner && withTexts) {
            // Every value at its place: no write reads or changes another.
            const char* texts[MAX_RESULT_KINDS];
            for (int k = 0; k < kinds; ++k) {
                *reinterpret_cast<int*>(reinterpret_cast<char*>(result) + criticality.intPlaces[k]) = ranks[k][i] + 1;
                texts[k] = modeRows[k][i];
            }
            SetFreshItemTextsAtPlaces(result, criticality.textPlaces, texts, kinds, sizeof(ModeCell));
            continue;
        }
        for (int k = 0; k < kinds; ++k) {
            vars[k].Set(result, ranks[k][i] + 1);
            if (withTexts)
                modes[k].Set(result, modeRows[k][i]);
        }
    }
    if (kept != nullptr)
        pendingModeTexts.GiveBackUnused(kept);
}

void WritePendingLayerModes(Handle result)
{
    if (result != nullptr && result->parent == nullptr)
        WritePendingFailure(result, true);
}

void MovePendingLayerModes(Handle from, Handle to)
{
    if (from != nullptr && to != nullptr)
        pendingModeTexts.Move(from, to);
}

void ForgetPendingLayerModes(Handle result)
{
    if (result != nullptr)
        pendingModeTexts.Forget(result);
}

void ForgetPendingLayerModesOfEach(const Handle* results, int count)
{
    pendingModeTexts.ForgetEach(results, count);
}

void SettleKeptModeRows()
{
    pendingModeTexts.Settle();
    ForgetOwedModeNamings();
    SettleLentImageTexts();
}

void ForgetCriticalStepFindings(const FailureEvalState* state)
{
    if (stepFindings.state == state)
        stepFindings.state = nullptr;
}

void CriticalLayersStep(FailureEvalState* state)
{
    // The step writes the state's ranks that earlier notes may read, and the
    // descriptions that an image may hold lent.
    pendingModeTexts.Settle();
    SettleLentImageTexts();
    stepFindings.state = nullptr;
    int n = state->layerCount;
    if (n < 1 || state->layerMinRF == nullptr || state->criticality == nullptr)
        return;
    thread_local StateStack stack;
    if (!stack.Read(state)) {
        state->stopFlag = 1;
        return;
    }
    Handle result = state->lamResult;
    LamResultImage* image = result == nullptr ? PendingFirstPlyImage(state) : nullptr;
    LentImageTexts* lent = image != nullptr ? &ImageTextsToLend() : nullptr;
    const int kinds = std::clamp(resultKindCount, 0, MAX_RESULT_KINDS);
    StepFindings& findings = stepFindings;
    int sameAs[MAX_RESULT_KINDS];
    for (int k = 0; k < kinds; ++k) {
        // DistinctSortedRF and RankLayers give equal minima equal snapped
        // minima and ranks.
        int same = KindWithSameMinima(state, stack, sameAs, k, n);
        sameAs[k] = same;
        double* values = findings.values + 3 * k;
        if (same >= 0) {
            std::copy_n(state->layerMinRF[same], n, state->layerMinRF[k]);
            std::copy_n(state->criticality[same], n, state->criticality[k]);
            // Equal minima and ranks: equal values and last critical layer.
            const double* sameValues = findings.values + 3 * same;
            values[0] = sameValues[0];
            values[1] = sameValues[1];
            values[2] = sameValues[2];
            findings.lastCritical[k] = findings.lastCritical[same];
        } else {
            const RankedKind ranked = SnapAndRankLayers(state, k, stack);
            const CriticalLayersFound& critical = ranked.critical;
            findings.lastCritical[k] = critical.last;
            values[0] = ranked.most;
            values[1] = values[2] = 0.0;
            RFToMargins(values[0], &values[1], &values[2]);
            if (result != nullptr || image != nullptr)
                DescribeCriticalLayers(state, k, stack, stack.texts[k], critical);
        }
        if (result != nullptr) {
            const CriticalLayerTexts& texts = stack.texts[same >= 0 ? same : k];
            SetItemStringVar(LamVars[k].critLay, result, texts.last);
            SetItemStringVar(LamVars[k].critLayers, result, texts.layers.c_str());
        } else if (image != nullptr) {
            // Lent to the image (SettleLentImageTexts).
            lent->critical[k] = &stack.texts[same >= 0 ? same : k];
            lent->criticalKinds = k + 1;
        }
    }
    StoreLayerCriticality(state);
    // The step wrote no minimum and no rank since it found these.
    findings.state = state;
    findings.kinds = kinds;
    findings.layers = n;
}

void LoadOnlyCriticalLayersStep(FailureEvalState* state)
{
    pendingModeTexts.FrontLayersOfStep(LoadOnlyFrontLayers);
    CriticalLayersStep(state);
    pendingModeTexts.FrontLayersOfStep(0);
}

namespace {

// The mode of the kind's last critical layer; "-" without one.
const char* LastCriticalMode(const FailureEvalState* state, int kind)
{
    if (state->criticality == nullptr)
        return NoText;
    const int* ranks = state->criticality[kind];
    for (int i = state->layerCount - 1; i >= 0; --i)
        if (ranks[i] == 0)
            return state->modeTexts[kind][i];
    return NoText;
}

// The laminate reserve factor of each of the state's kinds, the most
// critical of its layer minima, with its margin and inverse, into values
// (three a kind): a kind whose minima are those of an earlier kind bit for
// bit (the critical-layer step leaves such kinds) takes its values.
void LaminateKindRFs(const FailureEvalState* state, double* values)
{
    const int n = state->layerCount;
    const size_t bytes = sizeof(double) * static_cast<size_t>(std::max(n, 0));
    for (int k = 0; k < resultKindCount; ++k) {
        const double* minima = state->layerMinRF[k];
        double* kind = values + 3 * k;
        int same = 0;
        while (same < k && std::memcmp(state->layerMinRF[same], minima, bytes) != 0)
            ++same;
        if (same < k) {
            std::copy_n(values + 3 * same, 3, kind);
            continue;
        }
        kind[0] = MostCriticalOf(minima, n);
        kind[1] = kind[2] = 0.0;
        RFToMargins(kind[0], &kind[1], &kind[2]);
    }
}

} // namespace

void LaminateRFStep(FailureEvalState* state)
{
    // What the critical-layer step found right before, on this state.
    const StepFindings* found = nullptr;
    if (stepFindings.state == state && stepFindings.kinds == resultKindCount &&
        stepFindings.layers == state->layerCount && state->layerMinRF != nullptr)
        found = &stepFindings;
    stepFindings.state = nullptr;
    // The values of every kind: those found, else worked out into values.
    auto kindRFs = [state, found](double* values) -> const double* {
        if (found != nullptr)
            return found->values;
        LaminateKindRFs(state, values);
        return values;
    };
    auto lastMode = [state, found](int kind) {
        if (found == nullptr)
            return LastCriticalMode(state, kind);
        const int last = found->lastCritical[kind];
        return last >= 0 ? static_cast<const char*>(state->modeTexts[kind][last]) : NoText;
    };
    SetCurrentItem(state->lamLoadResponse);
    SetCurrentItem(state->lamResult);
    Handle result = state->lamResult;
    if (result == nullptr && state->layerMinRF != nullptr) {
        if (LamResultImage* image = PendingFirstPlyImage(state)) {
            double room[3 * MAX_RESULT_KINDS];
            const double* values = kindRFs(room);
            // The RF, MS and 1/RF of every kind at once: kind k's three are
            // those at 3 k in both.
            std::copy_n(values, 3 * resultKindCount, image->values);
            image->valuesSet |= (uint32_t{1} << (3 * resultKindCount)) - 1;
            // The modes are cells of the state's rows (or NoText), which stay
            // until its tables are taken again or freed.
            LentImageTexts& lent = ImageTextsToLend();
            for (int k = 0; k < resultKindCount; ++k)
                lent.modes[k] = lastMode(k);
            lent.modeKinds = resultKindCount;
            return;
        }
    }
    if (result == nullptr || state->layerMinRF == nullptr)
        return;
    // Where the texts and the reserve factors are all at their places, the
    // reserve factors with their margins and inverses go to the result in one
    // pass after the texts (no text write reads or changes them); else each
    // kind's after its texts.
    const LamRFLists& lists = LayoutLists<LamRFLists>();
    const bool together = resultKindCount == MAX_RESULT_KINDS && lists.all.AllDirect() &&
                          result->type == IT_LAMRESRF && LayoutLists<LamTextPlaces>().In(result);
    // A copy of those found: the writes to the item may run callbacks.
    double values[3 * MAX_RESULT_KINDS];
    if (const double* found = kindRFs(values); found != values)
        std::copy_n(found, 3 * resultKindCount, values);
    for (int k = 0; k < resultKindCount; ++k) {
        const LamKindVars& vars = LamVars[k];
        const char* mode = lastMode(k);
        SetItemStringVar(vars.mode, result, mode);
        SetItemStringVar(vars.mode2, result, mode);
        if (!together)
            lists.kinds[k].Write(result, values + 3 * k);
    }
    if (together)
        lists.all.Write(result, values);
}

void IlssStep()
{
    FailureEvalState* state = activeFailureState;
    if (state == nullptr || !state->hasILSS)
        return;
    int previousOutOfPlane = outOfPlane;
    outOfPlane = 1;
    IlssMinimum minima[MAX_RESULT_KINDS];
    for (int k = 0; k < resultKindCount; ++k) {
        state->resultKind = k;
        for (int i = 0; i < state->layerCount; ++i) {
            Handle layer = StateLayer(state, i);
            state->layerIndex = i;
            state->layer = layer;
            state->ply = GetItemPtrVar(VRY_LhPly, layer);
            double top = DBL_MAX;
            double bottom = DBL_MAX;
            if (ReadLayerAllowables(state, 1) != 0) {
                top = InterfaceRF(state, state->strengths[7], 1);
                bottom = InterfaceRF(state, state->strengths[8], 3);
            }
            Handle result = GetHandleArrayElem(state->layerRFResults, i);
            if (result != nullptr)
                StoreLayerIlssRF(result, k, top, bottom);
            KeepIlssMinimum(minima[k], top, i);
            KeepIlssMinimum(minima[k], bottom, i + 1);
        }
    }
    StoreIlssLaminateResult(state, minima);
    outOfPlane = previousOutOfPlane;
}

void CopyKindResult(Handle source, int kind, Handle target)
{
    if (source == nullptr || target == nullptr || !ValidKind(kind))
        return;
    for (int var : KindTextVars(kind))
        SetItemStringVar(var, target, TextOrNone(var, source));
    const DoubleVarList<3>& rf = LayoutLists<LamRFLists>().kinds[kind];
    double values[3];
    rf.Read(source, values);
    rf.Write(target, values);
}

void CopyAllKindResults(Handle source, Handle target)
{
    for (int k = 0; k < MAX_RESULT_KINDS; ++k)
        CopyKindResult(source, k, target);
}

void ResetLamKindResults(Handle item)
{
    if (item == nullptr)
        return;
    double undefined[3 * MAX_RESULT_KINDS];
    std::fill(std::begin(undefined), std::end(undefined), DBL_MAX);
    LayoutLists<LamRFLists>().all.Write(item, undefined);
    for (int k = 0; k < MAX_RESULT_KINDS; ++k)
        for (int var : KindTextVars(k))
            SetItemStringVar(var, item, NoText);
}

Handle CreateLamResultCopy(Handle source, int copy, int type)
{
    Handle loadResponse = CurrentCase != nullptr ? GetCurrentItem(IT_LAMLRSP) : nullptr;
    if (loadResponse == nullptr)
        return nullptr;
    const int* c = activeFailureState->classDefaults;
    Handle item = LamResRFCreate(loadResponse, c[0], c[1], c[4], c[2], c[3], c[5], type);
    if (item == nullptr)
        return nullptr;
    if (copy != 0)
        CopyAllKindResults(source, item);
    else
        ResetLamKindResults(item);
    return item;
}

void CopyLayerKindResults(int kind, int n, double theta)
{
    if (!ValidKind(kind))
        return;
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    Handle loading = GetCurrentItem(IT_LOADING);
    const LayerKindVars& vars = LayerVars[kind];
    for (int i = 0; i < n; ++i) {
        Handle layer = NthLayer(laminate, i);
        if (layer == nullptr)
            break;
        int criterion = PlyFailureFunc(GetItemPtrVar(VRY_LhPly, layer));
        SetCurrentItem(layer);
        Handle layerResult = LayerFindResult(theta);
        if (layerResult == nullptr)
            continue;
        Handle firstPly = LayerFindResRF(layerResult, loading, criterion, 0);
        Handle degraded = LayerFindResRF(layerResult, loading, criterion, 1);
        if (firstPly == nullptr || degraded == nullptr)
            continue;
        std::vector<int> values = {vars.rf};
        for (int p = 0; p < 3; ++p)
            values.insert(values.end(), {vars.rfAt[p], vars.msAt[p], vars.invRfAt[p]});
        for (int var : values)
            SetItemDoubleVar(GetItemDoubleVar(var, firstPly), var, degraded);
        std::string mode = TextOrNone(vars.mode, firstPly);
        SetItemStringVar(vars.mode, degraded, mode.c_str());
    }
}

void CombineResultTypes(double theta)
{
    FailureEvalState* state = activeFailureState;
    SetCurrentItem(state->lamLoadResponse);
    // A first-ply result still pending is the first image of the block at
    // the end of the response's children: the created children hold the
    // other results.
    bool firstPlyPending = PendingFirstPlyImage(state) != nullptr &&
                           PendingBlockBefore(state->lamLoadResponse) == nullptr;
    StateResults results = FindStateResults(state, firstPlyPending);
    Handle fpfOnly = results[FR_FPF_ONLY];
    Handle dlfOnly = results[FR_DLF_ONLY];
    // Without a degraded result, an interlaminar shear result and the step of
    // wrinkling and the degraded pass, no later step reads or changes the
    // results made here.
    const bool pending = dlfOnly == nullptr && results[FR_ILSS] == nullptr &&
                         !(state->wrinkling && state->degradedLaminate);
    if (firstPlyPending && (!pending || fpfOnly != nullptr)) {
        // Later steps read the first-ply result: it is created now, at its
        // place, and the results are found again.
        FirstChild(state->lamLoadResponse);
        firstPlyPending = false;
        results = FindStateResults(state);
        fpfOnly = results[FR_FPF_ONLY];
        dlfOnly = results[FR_DLF_ONLY];
    }
    PendingResultsTarget target;
    if (firstPlyPending && pending && CurrentCase != nullptr) {
        // The results left pending go to the block of the pending first-ply
        // result, at the end of the current load response's children, as
        // ResultBlockAtEnd finds it.
        Handle current = GetCurrentItem(IT_LAMLRSP);
        if (current != nullptr && current == state->lamLoadResponse && current == pendingFirstPly.response &&
            (current->flags & ITEM_CHILDREN_PENDING) != 0)
            target = {current, pendingFirstPly.block};
    }
    if ((fpfOnly != nullptr || firstPlyPending) && results[FR_FPF] == nullptr)
        results[FR_FPF] = NewLamResult(fpfOnly, 1, FR_FPF, pending, target);
    if (dlfOnly != nullptr && results[FR_DLF] == nullptr)
        results[FR_DLF] = CreateLamResultCopy(dlfOnly, 1, FR_DLF);
    if (fpfOnly != nullptr || firstPlyPending) {
        Handle ilss = results[FR_ILSS];
        if (ilss == nullptr) {
            results[FR_ILSS] = NewLamResult(nullptr, 0, FR_ILSS, pending, target);
        } else {
            for (int k = 0; k < resultKindCount; ++k)
                CopyKindIfMoreCritical(ilss, k, results[FR_FPF]);
        }
        if (results[FR_WRINK] == nullptr)
            results[FR_WRINK] = NewLamResult(nullptr, 0, FR_WRINK, pending, target);
    }
    if (fpfOnly != nullptr && dlfOnly != nullptr) {
        for (int k = 0; k < resultKindCount; ++k) {
            if (!IsMoreCriticalRF(KindRF(dlfOnly, k), KindRF(fpfOnly, k)))
                continue;
            if (k == PLAIN_RESULT_KIND)
                MarkDegradedModelObsolete();
            CopyKindResult(fpfOnly, k, dlfOnly);
            CopyLayerKindResults(k, state->layerCount, theta);
        }
    }
    // The load response is current, none of its results.
    SetCurrentItem(state->lamLoadResponse);
    Handle dlf = results[FR_DLF];
    Handle fpf = results[FR_FPF];
    Handle wrinkling = results[FR_WRINK];
    if (!state->wrinkling || !state->degradedLaminate || dlf == nullptr || fpf == nullptr || wrinkling == nullptr)
        return;
    for (int k = 0; k < resultKindCount; ++k) {
        if (state->kindGoverning[k] == 0x800)
            CopyKindResult(wrinkling, k, dlf);
        else if (KindRF(dlf, k) < KindRF(fpf, k))
            CopyKindResult(fpf, k, dlf);
    }
}

double CoreShearRF(double tau)
{
    if (std::fabs(tau) < 0.1)
        return DBL_MAX;
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return DBL_MAX;
    Handle core = NthLayer(laminate, GetItemIntVar(laminate, VRL_iLastFaceT) + 1);
    if (core == nullptr)
        return DBL_MAX;
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options != nullptr)
        SetItemDoubleVar(0.0, VRG_PlyAngle, options);
    Handle strength = LayerResStressItem(core, 1);
    if (strength == nullptr)
        return DBL_MAX;
    double s4 = GetItemDoubleVar(VRS_s4, strength);
    return s4 <= CoreStrengthLimit ? std::fabs(s4 / tau) : DBL_MAX;
}
