// Laminate classification (solid, mixed, sandwich and its core kinds, with
// the faces and core of a sandwich) and the virtual laminates that sandwich
// properties are computed on: face laminates, faces-only laminates and copies
// of a stack's layers.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int FacesOnlyLaminateCounter = 0;

namespace {

// The physical classes of a face layer (VRP_Physical): homogeneous, reinforced.
bool IsFaceKind(int kind)
{
    return kind == 3 || kind == 4;
}

constexpr int SandwichBits = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;

// A thickness sum that stays undefined once an undefined term has entered.
double AddThickness(double sum, double t)
{
    return IsDefined(sum) && IsDefined(t) ? sum + t : DBL_MAX;
}

// The type bits from the type text and the counts of the core kinds.
int LaminateTypeBits(const char* typeText, int homogeneousCores, int honeycombCores, int metalCore)
{
    if (std::strcmp(typeText, GetTxiText(TXI_LAM_TYPE_SANDWICH)) == 0) {
        int type = (metalCore != 0 ? LT_SANDW_METAL : 0) + (homogeneousCores > 0 ? LT_SANDW_HM : 0) +
                   (honeycombCores > 0 ? LT_SANDW_HC : 0);
        return type > 0 ? type + LT_SANDWICH : type;
    }
    return std::strcmp(typeText, GetTxiText(TXI_LAM_TYPE_MIXED)) == 0 ? LT_MIXED : LT_SOLID;
}

// Appends one layer record per copy to the current laminate. The record keeps
// the copied layer's own ply, so that plies sharing a name are not confused.
void AppendLayerRecords(Handle laminate, const std::vector<LayerCopy>& copies)
{
    for (const LayerCopy& copy : copies) {
        NewItemWithValues(copy.plyName.c_str(), MOD_REAL_LAYER, 0, copy.t, copy.theta);
        Handle record = NthChildOfType(laminate, IT_FLAYER, CountChildItemsOfType(laminate, IT_FLAYER) - 1);
        if (copy.ply != nullptr && record != nullptr)
            SetItemHandleVar(VRY_FhPly, record, copy.ply);
    }
}

// The current laminate's result item at theta (within 1e-15), or null.
Handle CurrentLaminateResultAt(double theta)
{
    return CurrentLaminate() != nullptr ? FindItemByDoubleVar(theta, VRL_theta, IT_LAMRES) : nullptr;
}

// The current laminate's result at theta, computed when missing.
Handle LaminateResultComputed(double theta)
{
    Handle result = CurrentLaminateResultAt(theta);
    if (result != nullptr)
        return result;
    LamCalc2DAll(theta);
    return CurrentLaminateResultAt(theta);
}

// Copies the values of the rows {source, target} from the source item to the
// target item.
struct ValueCopy {
    int source;
    int target;
};

template <size_t N>
void CopyValues(const ValueCopy (&rows)[N], Handle source, Handle target)
{
    for (const ValueCopy& row : rows)
        SetItemDoubleVar(GetItemDoubleVar(row.source, source), row.target, target);
}

constexpr ValueCopy TopFaceValues[] = {
    {VRL_E_k_0_x, VRL_E_k_0_x_ts},         {VRL_E_k_0_y, VRL_E_k_0_y_ts},
    {VRL_G_k_0_xy, VRL_G_k_0_xy_ts},       {VRL_nu_k_0_xy, VRL_nu_k_0_xy_ts},
    {VRL_alpha_k_0_x, VRL_alpha_k_0_x_ts}, {VRL_alpha_k_0_y, VRL_alpha_k_0_y_ts},
    {VRL_alpha_k_0_s, VRL_alpha_k_0_s_ts}, {VRL_beta_k_0_x, VRL_beta_k_0_x_ts},
    {VRL_beta_k_0_y, VRL_beta_k_0_y_ts},   {VRL_beta_k_0_s, VRL_beta_k_0_s_ts},
};

constexpr ValueCopy BottomFaceValues[] = {
    {VRL_E_k_0_x, VRL_E_k_0_x_bs},         {VRL_E_k_0_y, VRL_E_k_0_y_bs},
    {VRL_G_k_0_xy, VRL_G_k_0_xy_bs},       {VRL_nu_k_0_xy, VRL_nu_k_0_xy_bs},
    {VRL_alpha_k_0_x, VRL_alpha_k_0_x_bs}, {VRL_alpha_k_0_y, VRL_alpha_k_0_y_bs},
    {VRL_alpha_k_0_s, VRL_alpha_k_0_s_bs}, {VRL_beta_k_0_x, VRL_beta_k_0_x_bs},
    {VRL_beta_k_0_y, VRL_beta_k_0_y_bs},   {VRL_beta_k_0_s, VRL_beta_k_0_s_bs},
};

constexpr ValueCopy EquivalentStiffness[] = {
    {VRL_E_k_0_x, VRL_E_k_0_xe},
    {VRL_E_k_0_y, VRL_E_k_0_ye},
    {VRL_G_k_0_xy, VRL_G_k_0_xye},
    {VRL_nu_k_0_xy, VRL_nu_k_0_xye},
};

constexpr ValueCopy EquivalentAllowables[] = {
    {VRSA_sig_xt_FPF, VRL_sig_xt_FPFe}, {VRSA_sig_xc_FPF, VRL_sig_xc_FPFe},
    {VRSA_sig_yt_FPF, VRL_sig_yt_FPFe}, {VRSA_sig_yc_FPF, VRL_sig_yc_FPFe},
    {VRSA_sig_sp_FPF, VRL_sig_sp_FPFe}, {VRSA_sig_sn_FPF, VRL_sig_sn_FPFe},
};

// Bit 64 of VRL_EgnCalcStat: the face values of a sandwich are present.
constexpr int FACE_VALUES_BIT = 64;

// Computes one face laminate (stack layers first .. last of the laminate) at
// the angle and copies its face values into the result. The face laminate is
// gone on return.
void ComputeFace(Handle laminate, int first, int last, const char* name, int isTop, Handle result, double angle)
{
    TemporaryItem face(LamCreateVirtualCopy(laminate, first, last, name));
    if (face.Get() == nullptr)
        return;
    SetCurrentItem(face.Get());
    LamCalc2DAll(angle);
    LamCopyFaceResultValues(isTop, result, angle);
}

// Makes the laminate and then its result current.
void SelectLaminateAndResult(Handle laminate, Handle result)
{
    SetCurrentItem(laminate);
    SetCurrentItem(result);
}

} // namespace

void CollectLayers(Handle laminate, int first, int last, std::vector<LayerCopy>& copies)
{
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    int count = std::min(GetItemIntVar(laminate, VRL_n), static_cast<int>(layers.size()));
    for (int i = std::max(first, 0); i <= last && i < count; ++i) {
        Handle ply = GetItemPtrVar(VRY_LhPly, layers[i]);
        const char* name = ply != nullptr ? ItemTextOrNull(VRP_Name, ply) : nullptr;
        copies.push_back({name != nullptr ? name : NullText, ply, GetItemDoubleVar(VRY_Ltheta, layers[i]),
                          GetItemDoubleVar(VRY_Lt, layers[i])});
    }
}

Handle CreateVirtualLaminate(const char* name, const std::vector<LayerCopy>& copies)
{
    if (CurrentCase == nullptr)
        return nullptr;
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    if (laminate == nullptr)
        return nullptr;
    if (laminate->parent == nullptr) {
        FreeItem(laminate);
        return nullptr;
    }
    SetItemStringVar(VRL_Name, laminate, name);
    AppendLayerRecords(laminate, copies);
    NewItemWithValues("", MOD_STOP, 0, 0.0, 0.0);
    RebuildLaminateLayers(1, 0);
    return laminate;
}

void TemporaryItem::Reset(Handle item)
{
    if (item_ != nullptr)
        DeleteStoreItem(item_);
    item_ = item;
}

double LaminateAnalysisAngle()
{
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options == nullptr)
        return 0.0;
    double angle = GetItemDoubleVar(VRG_LamAngle, options);
    return angle >= -180.0 && angle <= 180.0 ? angle : 0.0;
}

void LamClassify(Handle laminate)
{
    Handle remembered = CurrentLaminate();
    Handle target = laminate != nullptr ? laminate : remembered;
    if (target == nullptr)
        return;
    bool switched = target != remembered;
    if (switched)
        SetCurrentItem(target);

    int n = std::max(GetItemIntVar(target, VRL_n), 0);
    std::vector<int> kinds = GetLayerKindArray(n);
    int faces = 0, homogeneousCores = 0, honeycombCores = 0, metalCore = 0;
    CountLayerKinds(&faces, &homogeneousCores, &honeycombCores, &metalCore, kinds.data(), n);
    const char* typeText = GetLaminateTypeText(homogeneousCores, kinds.data(), honeycombCores, metalCore, n);
    int type = LaminateTypeBits(typeText, homogeneousCores, honeycombCores, metalCore);

    int lastTop = -1;
    int firstBottom = -1;
    double hTop = 0.0, hCore = 0.0, hBottom = 0.0;
    if ((type & SandwichBits) != 0) {
        std::vector<Handle> layers = ChildrenOfType(target, IT_LAYER);
        int count = std::min(n, static_cast<int>(layers.size()));
        int i = 0;
        for (; i < count && IsFaceKind(kinds[i]); ++i) {
            hTop = AddThickness(hTop, GetItemDoubleVar(VRY_Lt, layers[i]));
            lastTop = i;
        }
        for (; i < count && !IsFaceKind(kinds[i]); ++i)
            hCore = AddThickness(hCore, GetItemDoubleVar(VRY_Lt, layers[i]));
        firstBottom = i;
        double h = GetItemDoubleVar(VRL_h, target);
        if (i >= count)
            hBottom = 0.0;
        else if (IsDefined(h) && IsDefined(hTop) && IsDefined(hCore))
            hBottom = h - (hCore + hTop);
        else
            hBottom = DBL_MAX;
    }
    SetItemIntVar(VRL_iLaminateType, type, target);
    SetItemIntVar(VRL_iLastFaceT, lastTop, target);
    SetItemIntVar(VRL_iFirstFaceB, firstBottom, target);
    SetItemDoubleVar(hCore, VRL_h_c, target);
    SetItemDoubleVar(hTop, VRL_h_t, target);
    SetItemDoubleVar(hBottom, VRL_h_b, target);

    if (!switched)
        return;
    RestoreCurrentItem(remembered, IT_LAMINATE);
}

void LamCalc2DAll(double theta)
{
    LamCalc2DStiff(theta);
    LamCalc2DThermal(theta);
    LamCalc2DMoisture(theta);
}

Handle LamCreateVirtualCopy(Handle source, int first, int last, const char* name)
{
    if (source == nullptr)
        source = CurrentLaminate();
    if (source == nullptr)
        return nullptr;
    SetCurrentItem(source);
    std::vector<LayerCopy> copies;
    CollectLayers(source, first, last, copies);
    return CreateVirtualLaminate(name, copies);
}

Handle LamCreateFacesOnlyLaminate(Handle laminate)
{
    if (laminate == nullptr)
        return nullptr;
    FacesOnlyLaminateCounter = FacesOnlyLaminateCounter >= 32000 ? 0 : FacesOnlyLaminateCounter + 1;
    SetCurrentItem(laminate);
    LamClassify(laminate);
    int n = GetItemIntVar(laminate, VRL_n);
    int lastTop = GetItemIntVar(laminate, VRL_iLastFaceT);
    int firstBottom = GetItemIntVar(laminate, VRL_iFirstFaceB);
    std::vector<LayerCopy> copies;
    CollectLayers(laminate, 0, lastTop, copies);
    if (firstBottom >= 1)
        CollectLayers(laminate, firstBottom, n - 1, copies);
    char name[32];
    std::snprintf(name, sizeof name, "_VSTS_%-d", FacesOnlyLaminateCounter);
    return CreateVirtualLaminate(name, copies);
}

void LamCreateFaceLaminates()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    double angle = LaminateAnalysisAngle();
    Handle result = CurrentLaminateResultAt(angle);
    if (result != nullptr && (GetItemIntVar(result, VRL_EgnCalcStat) & FACE_VALUES_BIT) != 0) {
        SelectLaminateAndResult(laminate, result);
        return;
    }
    if (result == nullptr && (result = LaminateResultComputed(angle)) == nullptr)
        return;
    if (GetItemIntVar(laminate, VRL_iLaminateType) == 0)
        LamClassify(laminate);
    int n = GetItemIntVar(laminate, VRL_n);
    int lastTop = GetItemIntVar(laminate, VRL_iLastFaceT);
    int firstBottom = GetItemIntVar(laminate, VRL_iFirstFaceB);
    if (lastTop < 0 || firstBottom < 0 || firstBottom >= n) {
        SelectLaminateAndResult(laminate, result);
        return;
    }
    ComputeFace(laminate, 0, lastTop, "_V_Face", 1, result, angle);
    ComputeFace(laminate, firstBottom, n - 1, "_V_Bot", 0, result, angle);
    SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | FACE_VALUES_BIT, result);
    SelectLaminateAndResult(laminate, result);
}

void LamSolidEvaluate()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    double angle = LaminateAnalysisAngle();
    Handle result = LaminateResultComputed(angle);
    if (result == nullptr)
        return;
    TemporaryItem facesOnly(LamCreateFacesOnlyLaminate(laminate));
    if (facesOnly.Get() != nullptr) {
        SetCurrentItem(facesOnly.Get());
        LamCalc2DAll(angle);
        LamCopyEquivalentStiffness(result, angle);
        LamCalcStrengthAllowables();
        LamCopyEquivalentAllowables(result);
    }
    SelectLaminateAndResult(laminate, result);
}

void LamCreateFromLayerList(Handle source, Handle target, int finish)
{
    if (source == nullptr || target == nullptr)
        return;
    std::vector<LayerCopy> copies;
    CollectLayers(source, 0, GetItemIntVar(source, VRL_n) - 1, copies);
    SetCurrentItem(target);
    AppendLayerRecords(target, copies);
    if (finish == 0)
        return;
    NewItemWithValues("", MOD_STOP, 0, 0.0, 0.0);
    RebuildLaminateLayers(1, 0);
}

void LamCopyFaceResultValues(int isTop, Handle target, double theta)
{
    Handle source = CurrentLaminateResultAt(theta);
    if (source == nullptr || target == nullptr)
        return;
    if (isTop != 0)
        CopyValues(TopFaceValues, source, target);
    else
        CopyValues(BottomFaceValues, source, target);
}

void LamCopyEquivalentStiffness(Handle target, double theta)
{
    Handle source = CurrentLaminateResultAt(theta);
    if (source != nullptr && target != nullptr)
        CopyValues(EquivalentStiffness, source, target);
}

void LamCopyEquivalentAllowables(Handle target)
{
    Handle strength = CurrentCase != nullptr ? GetCurrentItem(IT_STRENGTH) : nullptr;
    if (strength != nullptr && target != nullptr)
        CopyValues(EquivalentAllowables, strength, target);
    if (CurrentLaminate() != nullptr)
        DeleteStoreItemsOfType(IT_STRENGTH);
}
