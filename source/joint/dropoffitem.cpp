// The layer drop-off analysis item: the classification of a drop from the
// marks of the layers, the configuration laminates built out of the analysed
// laminate's stack (the full face, the laminates beside, of and beyond the
// dropped block), and the IT_LDROPOFF item filled with their stiffness, the
// core, the resin layers, the transition length and the load.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <cfloat>
#include <memory>

namespace {

constexpr int PLY_CORE = 1;
constexpr int PLY_COREHONEY = 2;
constexpr int PLY_ADHESIVE = 5;

// The configurations: 0 "Original", 1 to 3 "LDropOff1" to "LDropOff3".
constexpr const char* ConfigurationNames[4] = {"Original", "LDropOff1", "LDropOff2", "LDropOff3"};

// The first variable of each configuration's 18 stiffness terms (A, B, D, each
// 11, 12, 16, 22, 26, 66), in the order of the laminate's VRL_S* terms.
constexpr int StiffnessBase[4] = {VRLO_S_A_Orig_11, VRLO_S_A_Lam1_11, VRLO_S_A_Lam2_11, VRLO_S_A_Lam3_11};
static_assert(VRLO_S_D_Orig_66 - VRLO_S_A_Orig_11 == 17 && VRLO_S_D_Lam1_66 - VRLO_S_A_Lam1_11 == 17 &&
              VRLO_S_D_Lam2_66 - VRLO_S_A_Lam2_11 == 17 && VRLO_S_D_Lam3_66 - VRLO_S_A_Lam3_11 == 17);
constexpr int LaminateStiffness[18] = {
    VRL_SA_11, VRL_SA_12, VRL_SA_16, VRL_SA_22, VRL_SA_26, VRL_SA_66, VRL_SB_11, VRL_SB_12, VRL_SB_16,
    VRL_SB_22, VRL_SB_26, VRL_SB_66, VRL_SD_11, VRL_SD_12, VRL_SD_16, VRL_SD_22, VRL_SD_26, VRL_SD_66,
};
constexpr int ThicknessVar[4] = {-1, VRLO_t_Lam1, VRLO_t_Lam2, VRLO_t_Lam3};

bool IsCorePly(Handle ply)
{
    if (ply == nullptr)
        return false;
    const int physical = GetItemIntVar(ply, VRP_Physical);
    return physical == PLY_CORE || physical == PLY_COREHONEY;
}

std::vector<Handle> StackOf(Handle laminate)
{
    std::vector<Handle> layers;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    return layers;
}

int FirstIndexOf(const std::vector<int>& marks, int mark, size_t from = 0)
{
    for (size_t k = from; k < marks.size(); ++k)
        if (marks[k] == mark)
            return static_cast<int>(k);
    return -1;
}

// The index of the first kept layer after the `blocks`-th block of core
// layers; marks.size() when there is none.
size_t FirstKeptAfterCoreBlocks(const std::vector<int>& marks, int blocks)
{
    size_t k = 0;
    for (int block = 0; block < blocks; ++block) {
        while (k < marks.size() && marks[k] != DROP_CORE)
            ++k;
        while (k < marks.size() && marks[k] != DROP_KEPT)
            ++k;
    }
    return k;
}

// The stack indexes of each configuration (Data model of the drop-off item).
struct ConfigurationLayers {
    std::vector<size_t> layers[4];
};

ConfigurationLayers DistributeLayers(const std::vector<int>& marks, int cores)
{
    ConfigurationLayers c;
    const size_t n = marks.size();
    auto upToCore = [&](size_t k, std::vector<size_t>& into) {
        for (; k < n && marks[k] != DROP_CORE; ++k)
            into.push_back(k);
        return k;
    };
    if (cores == 0) {
        for (size_t k = 0; k < n; ++k)
            c.layers[0].push_back(k);
    } else {
        upToCore(DropIsAboveCore(marks) == 1 ? 0 : FirstKeptAfterCoreBlocks(marks, cores), c.layers[0]);
    }
    size_t k = DropCoreBeforeDrop(marks) == 1 ? FirstKeptAfterCoreBlocks(marks, 1) : 0;
    for (; k < n && marks[k] != DROP_DROPPED; ++k)
        c.layers[1].push_back(k);
    for (; k < n && marks[k] != DROP_KEPT; ++k)
        if (marks[k] == DROP_DROPPED)
            c.layers[2].push_back(k);
    upToCore(k, c.layers[3]);
    return c;
}

// The configuration laminate `index` built from the listed stack layers:
// VRL_Role 1, VRL_n its layer count. Owned by `owner`; null when it cannot be
// made.
Handle BuildConfiguration(Handle caseItem, Handle laminate, const std::vector<Handle>& stack,
                          const std::vector<size_t>& layers, int index, TemporaryItem& owner)
{
    SetCurrentItem(caseItem);
    Handle configuration = CreateStoreItem(IT_LAMINATE);
    owner.Reset(configuration);
    if (configuration == nullptr)
        return nullptr;
    SetItemStringVar(VRL_Name, configuration, ConfigurationNames[index]);
    SetItemIntVar(VRL_Role, 1, configuration);
    int position = 0;
    for (size_t layer : layers) {
        SetCurrentItem(configuration);
        AddLayerToLaminate(stack[layer], position++);
    }
    SetItemIntVar(VRL_n, position, configuration);
    SetCurrentItem(laminate);
    return configuration;
}

void SetUndefined(Handle item, std::initializer_list<int> vars)
{
    for (int var : vars)
        SetItemDoubleVar(DBL_MAX, var, item);
}

// The 18 stiffness terms of the configuration into the item, and its
// thickness (undefined for a missing configuration; "Original" keeps none).
void CopyConfiguration(Handle item, Handle configuration, int index)
{
    if (index > 0)
        SetItemDoubleVar(DBL_MAX, ThicknessVar[index], item);
    if (configuration == nullptr) {
        for (int t = 0; t < 18; ++t)
            SetItemDoubleVar(DBL_MAX, StiffnessBase[index] + t, item);
        return;
    }
    SetCurrentItem(configuration);
    if (index > 0)
        SetItemDoubleVar(LaminateStackThickness(), ThicknessVar[index], item);
    LamCalc2DStiff(0.0);
    for (int t = 0; t < 18; ++t)
        SetItemDoubleVar(GetDoubleVar(LaminateStiffness[t]), StiffnessBase[index] + t, item);
}

// The core layer whose values the item takes: the only core layer; with
// several, the first from the top when the drop lies above the core, else the
// last layer of the first core block (none when that block reaches the
// bottom).
Handle ChooseCoreLayer(const std::vector<Handle>& stack, const std::vector<int>& marks)
{
    const int first = FirstIndexOf(marks, DROP_CORE);
    if (first < 0)
        return nullptr;
    size_t last = static_cast<size_t>(first);
    while (last + 1 < marks.size() && marks[last + 1] == DROP_CORE)
        ++last;
    if (DropCoreBeforeDrop(marks) == 0 || last == static_cast<size_t>(first))
        return stack[static_cast<size_t>(first)];
    return last + 1 < marks.size() ? stack[last] : nullptr;
}

// Resin layer k (0 to 2): thickness (typed, else the ply's own), modulus,
// Poisson's ratio and handle. 0, or -1 after the message when no adhesive is
// chosen.
int FillResinLayer(void* parent, Handle item, const DropOffDlgInputs& inputs, int k)
{
    static constexpr int Vars[3][4] = {{VRLO_t_a1, VRLO_E_a1, VRLO_Poisson_a1, VRLO_Adh1},
                                       {VRLO_t_a2, VRLO_E_a2, VRLO_Poisson_a2, VRLO_Adh2},
                                       {VRLO_t_a3, VRLO_E_a3, VRLO_Poisson_a3, VRLO_Adh3}};
    const int* vars = Vars[k];
    SetUndefined(item, {vars[0], vars[1], vars[2]});
    Handle adhesive = inputs.adhesives[k];
    if (adhesive == nullptr) {
        AppMessage(parent, "%s", "Select adhesive/resin layer");
        return -1;
    }
    const bool ply = adhesive->type == IT_PLY;
    double t = inputs.thickness[k];
    if (t == DBL_MAX && ply)
        t = GetItemDoubleVar(VRP_t, adhesive);
    SetItemDoubleVar(t, vars[0], item);
    SetItemDoubleVar(GetItemDoubleVar(ply ? VRP_E_1 : VRMA_E, adhesive), vars[1], item);
    SetItemDoubleVar(GetItemDoubleVar(ply ? VRP_nu_13 : VRMA_nu, adhesive), vars[2], item);
    SetItemHandleVar(vars[3], item, adhesive);
    return 0;
}

double DefinedOrZero(double value)
{
    return value == DBL_MAX ? 0.0 : value;
}

// VRLO_Nx and VRLO_Mx of the loading: the f1 and m1 of its variable part plus
// those of its constant part; a loading of stresses times the thickness of the
// laminate that carries it (h f and h^2 m / 6). Nothing without a variable
// part; both undefined when nothing is dropped.
void FillLoad(Handle item, const DropOffDlgInputs& inputs, int kind)
{
    Handle loading = inputs.loading;
    if (loading == nullptr)
        return;
    Array* selection = EnsureSelectionList(&AnalysisSelection.loadings);
    if (selection != nullptr) {
        ClearArray(selection);
        SetHandleArrayElem(0, selection, loading);
    }
    SetCurrentItem(loading);
    if (kind == 0) {
        SetUndefined(item, {VRLO_Nx, VRLO_Mx});
        return;
    }
    Handle parts[2] = {};
    for (Handle child = FirstChild(loading); child != nullptr; child = child->next)
        if (child->type == IT_LOADPART) {
            const int part = GetItemIntVar(child, VRD_Part);
            if ((part == 0 || part == 1) && parts[part] == nullptr)
                parts[part] = child;
        }
    if (parts[0] == nullptr)
        return;
    // An undefined component is no load.
    double f = DefinedOrZero(GetItemDoubleVar(VRD_f1, parts[0]));
    double m = DefinedOrZero(GetItemDoubleVar(VRD_m1, parts[0]));
    if (parts[1] != nullptr) {
        f += DefinedOrZero(GetItemDoubleVar(VRD_f1, parts[1]));
        m += DefinedOrZero(GetItemDoubleVar(VRD_m1, parts[1]));
    }
    if (GetItemIntVar(loading, VRD_Type) == LOAD_NORMALIZED) {
        const double h = kind == 1 ? GetItemDoubleVar(GetItemIntVar(item, VRLO_IsTopBase) == 1 ? VRLO_t_Lam1
                                                                                                : VRLO_t_Lam3,
                                                      item)
                                   : GetItemDoubleVar(VRLO_t_Lam3, item) + GetItemDoubleVar(VRLO_t_Lam1, item) +
                                         GetItemDoubleVar(VRLO_t_a3, item);
        SetItemDoubleVar(h * f, VRLO_Nx, item);
        SetItemDoubleVar(h * h * m / 6.0, VRLO_Mx, item);
    } else {
        SetItemDoubleVar(f, VRLO_Nx, item);
        SetItemDoubleVar(m, VRLO_Mx, item);
    }
}

// Fills the item from the configurations (index 0 to 3, null when missing).
int FillLayerDropOffItem(void* parent, Handle item, const DropOffDlgInputs& inputs, const Handle configurations[4],
                         int cores, const std::vector<Handle>& stack)
{
    const std::vector<int>& marks = inputs.marks;
    const int kind = DropOffKind(marks);
    const int first = FirstIndexOf(marks, DROP_DROPPED);
    int last = first;
    while (last >= 0 && last + 1 < static_cast<int>(marks.size()) && marks[static_cast<size_t>(last + 1)] != 0)
        ++last;
    SetItemIntVar(VRLO_FirstDropped, first < 0 ? 0 : first, item);
    SetItemIntVar(VRLO_LastDropped, last < 0 ? 0 : last, item);
    SetItemIntVar(VRLO_OrigLamType, cores, item);
    SetItemIntVar(VRLO_Embedded, kind == 1 ? 0 : 1, item);
    SetItemIntVar(VRLO_CoreBeforeDrop, DropCoreBeforeDrop(marks), item);
    SetItemIntVar(VRLO_IsTopBase, DropOffBaseIsTop(marks, cores, inputs.baseIsTop), item);
    for (int index = 0; index < 4; ++index)
        CopyConfiguration(item, configurations[index], index);
    SetUndefined(item, {VRLO_t_c, VRLO_E_c, VRLO_Poisson_c});
    if (cores == 1)
        if (Handle core = ChooseCoreLayer(stack, marks)) {
            SetItemDoubleVar(GetItemDoubleVar(VRY_Lt, core), VRLO_t_c, item);
            SetItemDoubleVar(GetItemDoubleVar(VRP_E_3, GetItemPtrVar(VRY_LhPly, core)), VRLO_E_c, item);
            SetItemDoubleVar(LayerPoissonXZ(core), VRLO_Poisson_c, item);
        }
    SetItemDoubleVar(inputs.transition, VRLO_Transition, item);
    if (FillResinLayer(parent, item, inputs, 0) != 0)
        return -1;
    if (kind == 2) {
        for (int k = 1; k < 3; ++k)
            if (FillResinLayer(parent, item, inputs, k) != 0)
                return -1;
    } else {
        SetUndefined(item, {VRLO_t_a2, VRLO_E_a2, VRLO_Poisson_a2, VRLO_t_a3, VRLO_E_a3, VRLO_Poisson_a3});
    }
    FillLoad(item, inputs, kind);
    return 0;
}

Handle FirstDropOffItem(Handle caseItem)
{
    for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next)
        if (child->type == IT_LDROPOFF)
            return child;
    return nullptr;
}

} // namespace

int DropOffKind(const std::vector<int>& marks)
{
    if (FirstIndexOf(marks, DROP_DROPPED) < 0)
        return 0;
    return marks.front() != DROP_KEPT || marks.back() != DROP_KEPT ? 1 : 2;
}

int DropIsAboveCore(const std::vector<int>& marks)
{
    const int drop = FirstIndexOf(marks, DROP_DROPPED);
    const int core = FirstIndexOf(marks, DROP_CORE);
    return drop >= 0 && core >= 0 && drop < core ? 1 : 0;
}

int DropCoreBeforeDrop(const std::vector<int>& marks)
{
    const int drop = FirstIndexOf(marks, DROP_DROPPED);
    const int core = FirstIndexOf(marks, DROP_CORE);
    return core >= 0 && (drop < 0 || core < drop) ? 1 : 0;
}

int IsValidDropPattern(const std::vector<int>& marks)
{
    if (FirstIndexOf(marks, DROP_KEPT) < 0)
        return 0;
    int runs = 0;
    for (size_t k = 0; k < marks.size(); ++k) {
        if (marks[k] != DROP_DROPPED)
            continue;
        if (k == 0 || marks[k - 1] != DROP_DROPPED)
            ++runs;
        if ((k > 0 && marks[k - 1] == DROP_CORE) || (k + 1 < marks.size() && marks[k + 1] == DROP_CORE))
            return 0;
    }
    return runs <= 1 ? 1 : 0;
}

int DropOffBaseIsTop(const std::vector<int>& marks, int coreBlocks, int userBaseIsTop)
{
    switch (DropOffKind(marks)) {
    case 1:
        return marks.front() == DROP_DROPPED ? 0 : 1;
    case 2:
        if (coreBlocks == 1 || coreBlocks == 2)
            return DropIsAboveCore(marks) == 1 ? 0 : 1;
        return userBaseIsTop != 0 ? 1 : 0;
    default:
        return userBaseIsTop != 0 ? 1 : 0;
    }
}

int CoreBlockCount(Handle laminate)
{
    if (laminate == nullptr)
        return 0;
    SetCurrentItem(laminate);
    RebuildLaminateLayers(0, 0);
    int blocks = 0;
    bool inCore = false;
    for (Handle layer : StackOf(laminate)) {
        const bool core = IsCorePly(GetItemPtrVar(VRY_LhPly, layer));
        if (core && !inCore)
            ++blocks;
        inCore = core;
    }
    return blocks > 2 ? 2 : blocks;
}

std::vector<int> InitialDropOffMarks(Handle laminate)
{
    std::vector<int> marks;
    if (laminate == nullptr)
        return marks;
    SetCurrentItem(laminate);
    RebuildLaminateLayers(1, 0);
    for (Handle layer : StackOf(laminate))
        marks.push_back(IsCorePly(GetItemPtrVar(VRY_LhPly, layer)) ? DROP_CORE : DROP_KEPT);
    return marks;
}

std::vector<Handle> DropOffAdhesiveCandidates()
{
    std::vector<Handle> candidates;
    for (Handle ply : GetItemsOfType(IT_PLY))
        if (GetItemIntVar(ply, VRP_Physical) == PLY_ADHESIVE)
            candidates.push_back(ply);
    for (Handle matrix : GetItemsOfType(IT_MATRIX))
        candidates.push_back(matrix);
    return candidates;
}

double LayerPoissonXZ(Handle layer)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply == nullptr)
        return 0.0;
    SetDoubleVar(VRG_PlyAngle, GetItemDoubleVar(VRY_Ltheta, layer));
    SetCurrentItem(ply);
    EvalPlyEngConstants3D();
    Handle result = GetCurrentItem(IT_PLYRES);
    return result != nullptr ? GetItemDoubleVar(VRP_nu_xz, result) : 0.0;
}

int BuildLayerDropOffItem(void* parent, const DropOffDlgInputs& inputs)
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    Handle item = caseItem != nullptr ? FirstDropOffItem(caseItem) : nullptr;
    if (item == nullptr || inputs.laminate == nullptr) {
        AppMessage(parent, "%s", "Couldn't locate IT_LDROPOFF item");
        return -1;
    }
    SetCurrentItem(inputs.laminate);
    RebuildLaminateLayers(1, 0);
    const std::vector<Handle> stack = StackOf(inputs.laminate);
    const int cores = CoreBlockCount(inputs.laminate);
    const int kind = DropOffKind(inputs.marks);
    if (inputs.marks.size() != stack.size()) {
        AppMessage(parent, "%s", "The layer marks do not match the layers of the laminate");
        return -1;
    }
    const ConfigurationLayers layers =
        DistributeLayers(kind != 0 ? inputs.marks : std::vector<int>(stack.size(), DROP_KEPT), cores);
    TemporaryItem owners[4];
    Handle configurations[4] = {};
    for (int index = 0; index < 4; ++index) {
        if (index > 0 && kind == 0)
            break;
        // A surface drop has no laminate on its dropped side.
        if (kind == 1 && index == (inputs.marks.front() == DROP_DROPPED ? 1 : 3))
            continue;
        configurations[index] =
            BuildConfiguration(caseItem, inputs.laminate, stack, layers.layers[index], index, owners[index]);
    }
    const int result = FillLayerDropOffItem(parent, item, inputs, configurations, cores, stack);
    SetCurrentItem(inputs.laminate);
    return result;
}
