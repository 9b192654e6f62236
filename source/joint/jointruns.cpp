// The bonded joint runs on the store: the kernel input built from the current
// joint, joint load, laminates and adhesives (with the virtual segment
// laminates of scarf joints), the kernel run, and the result copied into the
// case's joint result item. Also the sub-laminate building blocks and the
// adhesive lookup.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "laminate/laminate.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// Shared by the whole run: RunBondedJoint clears it at the start, ReportRunError fills it on a
// refusal, a kernel error or a laminate failure warning, and BondedJointLastRunError hands it out.
// A text can therefore be present although the run returned 1.
std::string LastRunError;

// A refusal of the run with its message.
struct RunRefused {
    // Thrown by Refuse and caught in RunBondedJoint, so the nested build steps need no error
    // returns of their own.
    std::string text;
};

// Formats up to two strings into the message and throws. A format with fewer %s ignores the
// surplus arguments. Because it never returns, callers may use a looked-up handle right after
// their null test.
[[noreturn]] void Refuse(const char* format, const char* a, const char* b = "")
{
    // snprintf cuts longer texts, so long laminate or joint names shorten the message but do not
    // overrun the buffer.
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    throw RunRefused{text};
}

// The run's failure text: kept for the GUI thread, a batch-log line in a
// batch run.
void ReportRunError(const std::string& text)
{
    LastRunError = text;
    // Line breaks are stripped at both ends, while those inside the text stay.
    while (!LastRunError.empty() && (LastRunError.front() == '\n'))
        LastRunError.erase(0, 1);
    while (!LastRunError.empty() && (LastRunError.back() == '\n'))
        LastRunError.pop_back();
    if (RunMode & RUN_BATCH)
        AppMessage(nullptr, "%s", LastRunError.c_str());
}

// Keeps a null pointer from reaching %s, where it would be undefined behaviour.
const char* Text(const char* s)
{
    return s != nullptr ? s : "";
}

// Six terms each of the A, B and D matrices, in the order of kTermOffsets. CopyStiffness pairs the
// two tables by position, so reordering one requires reordering the other.
constexpr int kStiffnessVars[18] = {
    VRL_SA_11, VRL_SA_12, VRL_SA_16, VRL_SA_22, VRL_SA_26, VRL_SA_66, VRL_SB_11, VRL_SB_12, VRL_SB_16,
    VRL_SB_22, VRL_SB_26, VRL_SB_66, VRL_SD_11, VRL_SD_12, VRL_SD_16, VRL_SD_22, VRL_SD_26, VRL_SD_66,
};
// Offsets of the terms 11, 12, 16, 22, 26, 66 within a 3 x 3 block.
constexpr int kTermOffsets[6] = {0, 1, 2, 4, 5, 8};

// Makes the laminate current, computes its stiffness at angle 0 and copies
// the 18 terms into the block.
void CopyStiffness(JointKernelInput& in, int block, Handle laminate)
{
    // The stiffness routine and GetDoubleVar take no item and work on the current laminate. It
    // stays current afterwards, and callers rely on that to measure its thickness next.
    SetCurrentItem(laminate);
    LamCalc2DStiff(0.0);
    // A block holds three row-major 3 x 3 matrices one after another. For m = 1 and t = 3,
    // VRL_SB_22 goes to element 9 + 4 = 13. Just the upper triangle is written; elements 3, 6 and
    // 7 of each matrix are left alone.
    for (int m = 0; m < 3; m++)
        for (int t = 0; t < 6; t++)
            in.LamBlock(block)[9 * m + kTermOffsets[t]] = GetDoubleVar(kStiffnessVars[6 * m + t]);
}

// Overwrites the 18 stored terms of the current laminate with DBL_MAX. Kernel blocks filled
// earlier keep their numbers, since they are copies.
void InvalidateLaminateStiffness()
{
    for (int var : kStiffnessVars)
        SetDoubleVar(var, DBL_MAX);
}

// The joint refers to its laminates by name, so the lookup is repeated for each run. The result is
// never null: a missing laminate ends the run with a message naming both laminate and joint.
Handle FindJointLaminate(int nameVar, Handle joint)
{
    const char* name = GetItemStringVar(nameVar, joint);
    Handle laminate = FindItemByName(name, VRL_Name, IT_LAMINATE);
    if (laminate == nullptr)
        Refuse("Laminate '%s' of joint '%s' not found", Text(name), Text(GetItemStringVar(VRJ_Name, joint)));
    return laminate;
}

// Modulus, Poisson's ratio and the two stress points of an adhesive.
void FillAdhesive(JointKernelInput& in, int nameVar, Handle joint, int modulus, int poisson, double* first,
                  double* final)
{
    const char* name = GetItemStringVar(nameVar, joint);
    Handle adhesive = FindPlyOrMatrixByName(name);
    if (adhesive == nullptr)
        Refuse("Adhesive '%s' of joint '%s' not found", Text(name), Text(GetItemStringVar(VRJ_Name, joint)));
    // DBL_MAX stands for "no value" and remains wherever no stress point supplies a number, which
    // includes both points of a matrix material.
    for (int j = 0; j < 6; j++)
        first[j] = final[j] = DBL_MAX;
    if (adhesive->type == IT_MATRIX) {
        in.d[modulus] = GetItemDoubleVar(VRMA_E, adhesive);
        in.d[poisson] = GetItemDoubleVar(VRMA_nu, adhesive);
        return;
    }
    // For a ply used as adhesive, the modulus comes from direction 1 and the Poisson's ratio from
    // 13; a matrix material has one of each.
    in.d[modulus] = GetItemDoubleVar(VRP_E_1, adhesive);
    in.d[poisson] = GetItemDoubleVar(VRP_nu_13, adhesive);
    static constexpr int kPointVars[6] = {VRS_s1t, VRS_s1c, VRS_e1t, VRS_e1c, VRS_s6, VRS_e6};
    int seen = 0;
    // Looks at no more than the first two stress children. Type 1 fills the first point and other
    // types the final one, so their order does not matter. Two children of the same kind write the
    // same target and the later one wins.
    for (Handle child = FirstChild(adhesive); child != nullptr && seen < 2; child = child->next) {
        if (child->type != IT_STRESS)
            continue;
        seen++;
        double* target = GetItemIntVar(child, VRS_Type) == 1 ? first : final;
        for (int j = 0; j < 6; j++)
            target[j] = GetItemDoubleVar(kPointVars[j], child);
    }
}

// Returns the stack layers in child order, leaving out the lay-up layers (IT_FLAYER) that are
// children of the same laminate. The handles still belong to the laminate.
std::vector<Handle> StackLayers(Handle laminate)
{
    std::vector<Handle> layers;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    return layers;
}

// Counts from zero among the children of the given type; n is decremented on a type match alone,
// so children of other types do not shift the index. Returns null when there are too few.
Handle NthChild(Handle item, int type, int n)
{
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        if (child->type == type && n-- == 0)
            return child;
    return nullptr;
}

// Takes no laminate argument, so the target must be current before the call.
void BringUpToDate()
{
    LamRebuildPlyRefs();
    RebuildLaminateLayers(0, 0);
    FormatLayupText();
}

// Sets the thickness of lay-up layer and stack layer `index` of the target.
void SetLayerThickness(Handle target, int index, double t)
{
    // The thickness is held twice, in the lay-up layer and in the stack layer, and both are set so
    // that they agree. One index serves both, which needs the two lists to run in the same order.
    // A layer that is not found is skipped.
    if (Handle formal = NthChild(target, IT_FLAYER, index))
        SetItemDoubleVar(t, VRY_Ft, formal);
    if (Handle layer = NthChild(target, IT_LAYER, index))
        SetItemDoubleVar(t, VRY_Lt, layer);
}

// Leaves the target current, which the callers build on.
void CopyLayer(Handle target, Handle layer, int position)
{
    SetCurrentItem(target);
    AddLayerToLaminate(layer, position);
}

// The source's stack up to height t into the target.
void FirstPart(Handle source, Handle target, double t)
{
    std::vector<Handle> layers = StackLayers(source);
    int p = 0;
    double s = 0.0, last = 0.0;
    // Whole layers are copied until height t is reached or passed. With layers of 0.2 and t = 0.5,
    // three are copied and s ends at 0.6. A source thinner than t is copied completely.
    if (t > 0.0)
        while (p < static_cast<int>(layers.size()) && s < t) {
            last = GetItemDoubleVar(VRY_Lt, layers[static_cast<size_t>(p)]);
            CopyLayer(target, layers[static_cast<size_t>(p)], p);
            s += last;
            p++;
        }
    SetCurrentItem(target);
    // Cuts the overshoot off the last layer: in the example 0.2 - (0.6 - 0.5) leaves 0.1. A cut
    // that falls on a layer boundary needs no trimming.
    if (s > t && p > 0)
        SetLayerThickness(target, p - 1, last - (s - t));
    BringUpToDate();
}

// Copies the crossing layer's share above c; returns the next source layer
// and target position and the height reached.
void UpperStart(const std::vector<Handle>& layers, Handle target, double c, size_t& k, int& p, double& s)
{
    k = 0;
    s = 0.0;
    p = 0;
    // Skips the layers below c and ends after the one that reaches it. With layers of 0.2 and c =
    // 0.3, k becomes 2 and s becomes 0.4.
    if (c > 0.0)
        while (k < layers.size() && s < c)
            s += GetItemDoubleVar(VRY_Lt, layers[k++]);
    // The layer crossing c contributes its upper share, here 0.4 - 0.3 = 0.1, as target layer 0,
    // and copying goes on at position 1. If c lies exactly on a boundary there is no share, and
    // the next whole layer takes position 0.
    if (s > c && k > 0) {
        CopyLayer(target, layers[k - 1], 0);
        SetLayerThickness(target, 0, s - c);
        BringUpToDate();
        p = 1;
    }
}

// The source's stack above height c into the target.
void UpperPart(Handle source, Handle target, double c)
{
    std::vector<Handle> layers = StackLayers(source);
    size_t k;
    int p;
    double s;
    UpperStart(layers, target, c, k, p, s);
    for (; k < layers.size(); k++, p++)
        CopyLayer(target, layers[k], p);
    // Needed when no layer was copied: otherwise CopyLayer has not made the target current, and
    // the update would act on another laminate.
    SetCurrentItem(target);
    BringUpToDate();
}

// The source's stack between heights c and c + t into the target.
void Slice(Handle source, Handle target, double c, double t)
{
    std::vector<Handle> layers = StackLayers(source);
    size_t k;
    int p;
    double s;
    UpperStart(layers, target, c, k, p, s);
    // s is still a height in the source, so it is compared with c + t and not with t. With layers
    // of 0.2, c = 0.3 and t = 0.2, it starts at 0.4 and one more layer is copied.
    for (; k < layers.size() && s < c + t; k++, p++) {
        CopyLayer(target, layers[k], p);
        s += GetItemDoubleVar(VRY_Lt, layers[k]);
    }
    SetCurrentItem(target);
    // Trimming uses the thickness actually built. In the example 0.1 + 0.2 = 0.3 exceeds 0.2, so
    // the last layer shrinks to 0.1. This also covers a slice lying inside a single layer, where
    // the share from UpperStart is itself too thick.
    double total = LaminateStackThickness();
    std::vector<Handle> built = StackLayers(target);
    if (total > t && !built.empty()) {
        double lastT = GetItemDoubleVar(VRY_Lt, built.back());
        SetLayerThickness(target, static_cast<int>(built.size()) - 1, lastT - (total - t));
    }
    BringUpToDate();
}

// A new virtual laminate of the current case, owned by `owner`.
Handle NewVirtualLaminate(std::vector<std::unique_ptr<TemporaryItem>>& owner, const char* name)
{
    // Ownership goes to the vector right after creation, so a later refusal does not leave the
    // laminate without an owner. The returned handle must not be used beyond the vector's life.
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    if (laminate == nullptr)
        Refuse("Laminate '%s' could not be created", name);
    owner.push_back(std::make_unique<TemporaryItem>(laminate));
    SetItemStringVar(VRL_Name, laminate, name);
    SetItemIntVar(VRL_Role, 1, laminate);
    return laminate;
}

// Stiffness block and thickness of a virtual laminate; a thickness below
// 1e-5 m invalidates its stored stiffness when `invalidateThin`.
void SegmentBlock(JointKernelInput& in, int block, Handle laminate, bool invalidateThin)
{
    CopyStiffness(in, block, laminate);
    SetCurrentItem(laminate);
    in.LamThickness(block) = LaminateStackThickness();
    // The kernel block was filled before this point and keeps valid numbers; what gets invalidated
    // is the stiffness stored in the laminate itself.
    if (invalidateThin && in.LamThickness(block) < 1e-5) {
        LamCalc2DStiff(0.0);
        InvalidateLaminateStiffness();
    }
}

// A scarf tip given as exactly zero gets 1e-5 m, so that the tip laminate has a layer to take its
// stiffness from. Other values pass unchanged, however small.
double TipThickness(double t)
{
    return t == 0.0 ? 1e-5 : t;
}

void BuildSingleScarfSegments(JointKernelInput& in, Handle joint, Handle lam1, Handle lam2,
                              std::vector<std::unique_ptr<TemporaryItem>>& virtuals)
{
    const double h1 = GetItemDoubleVar(VRL_h, lam1), h2 = GetItemDoubleVar(VRL_h, lam2);
    const double t1 = GetItemDoubleVar(VRJ_t1, joint), t2 = GetItemDoubleVar(VRJ_t2, joint);
    // Written as a negated range so that NaN is refused too. The upper limit is exclusive, which
    // leaves a scarfed height above zero.
    if (!(t1 >= 0.0 && t1 < h1))
        Refuse("Value must be in range 0 <= t_1 < h1", "");
    if (!(t2 >= 0.0 && t2 < h2))
        Refuse("Value must be in range 0 <= t_2 < h2", "");
    // The tip of laminate 1 comes from the end of its stack and that of laminate 2 from the start.
    // With h1 = 2 mm and t1 = 0.5 mm, end1 is the part above 1.5 mm.
    Handle end1 = NewVirtualLaminate(virtuals, "BJLRSP_SSC_l1_end");
    UpperPart(lam1, end1, h1 - TipThickness(t1));
    Handle end2 = NewVirtualLaminate(virtuals, "BJLRSP_SSC_l2_end");
    FirstPart(lam2, end2, TipThickness(t2));
    SegmentBlock(in, 4, end1, true);
    SegmentBlock(in, 5, end2, true);
    // Replaces the layer sums set by BuildBondedJointInput with the stored heights, the same ones
    // the tip checks and cuts used.
    in.LamThickness(1) = h1;
    in.LamThickness(2) = h2;
}

void BuildDoubleScarfSegments(JointKernelInput& in, Handle joint, Handle lam1, Handle lam2,
                              std::vector<std::unique_ptr<TemporaryItem>>& virtuals, Handle& topRight,
                              Handle& bottomRight)
{
    const double h1 = GetItemDoubleVar(VRL_h, lam1), h2 = GetItemDoubleVar(VRL_h, lam2);
    const double t1 = GetItemDoubleVar(VRJ_t1, joint);
    const double t2t = GetItemDoubleVar(VRJ_t_2t, joint), t2b = GetItemDoubleVar(VRJ_t_2b, joint);
    if (!(t1 >= 0.0 && t1 < h1))
        Refuse("Allowed range: 0 <= t_1 < h_1", "");
    if (!(t2t >= 0.0 && t2t < h2) || !(t2b >= 0.0 && t2b < h2))
        Refuse("Value must be >= 0 and below the thickness of laminate '%s'", Text(GetItemStringVar(VRL_Name, lam2)));
    const double top = TipThickness(t2t), bottom = TipThickness(t2b);
    // Height scarfed away on each side of laminate 1, leaving t1 in the middle. With h1 = 4 and t1
    // = 1, g is 1.5 and end1 is the slice from 1.5 to 2.5.
    const double g = (h1 - t1) * 0.5;
    // On each side the left laminate is the bare tip and the right one is the tip plus g. With h2
    // = 5, tips of 1 and 0.5 and g = 1.5, the top pair covers 0 to 1 and 0 to 2.5, and the bottom
    // pair starts at 4.5 and at 3.
    Handle topLeft = NewVirtualLaminate(virtuals, "BJLRSP_SSC_lt2t_left");
    FirstPart(lam2, topLeft, top);
    topRight = NewVirtualLaminate(virtuals, "BJLRSP_SSC_lt2t_right");
    FirstPart(lam2, topRight, top + g);
    bottomRight = NewVirtualLaminate(virtuals, "BJLRSP_SSC_lt2b_right");
    UpperPart(lam2, bottomRight, h2 - bottom - g);
    Handle bottomLeft = NewVirtualLaminate(virtuals, "BJLRSP_SSC_lt2b_left");
    UpperPart(lam2, bottomLeft, h2 - bottom);
    Handle end1 = NewVirtualLaminate(virtuals, "BJLRSP_SSC_lam1end");
    Slice(lam1, end1, g, t1);
    // The block numbers are fixed positions in the kernel input: 6 and 8 for the top pair, 7 and 9
    // for the bottom pair. Just the two tips of laminate 2 may have their stored stiffness
    // invalidated.
    SegmentBlock(in, 4, end1, false);
    SegmentBlock(in, 6, topLeft, true);
    SegmentBlock(in, 8, topRight, false);
    SegmentBlock(in, 7, bottomLeft, true);
    SegmentBlock(in, 9, bottomRight, false);
    in.LamThickness(1) = h1;
    in.LamThickness(2) = h2;
}

} // namespace

// The input record of the current joint under the current joint load; the
// virtual laminates of scarf joints go to `virtuals`. Throws RunRefused.
namespace {

// Keeps the kernel input together with the virtual laminates. topRight and bottomRight point into
// `virtuals` and stay null except for double scarf joints, so the record must live until the
// failure evaluation has used them.
struct JointRun {
    JointKernelInput input;
    std::vector<std::unique_ptr<TemporaryItem>> virtuals;
    Handle topRight = nullptr;
    Handle bottomRight = nullptr;
};

void BuildBondedJointInput(JointRun& run)
{
    JointKernelInput& in = run.input;
    Handle joint = GetCurrentItem(IT_JOINT);
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    Handle options = GetCurrentItem(IT_GENERAL);
    if (joint == nullptr || load == nullptr || options == nullptr)
        Refuse("A bonded joint and a joint load must be current%s", "");
    Handle lam1 = FindJointLaminate(VRJ_Lam1, joint);
    Handle lam2 = FindJointLaminate(VRJ_Lam2, joint);
    const int type = GetItemIntVar(joint, VRJ_Type);
    // The order matters: CopyStiffness makes the laminate current, and LaminateStackThickness then
    // measures that one.
    CopyStiffness(in, 1, lam1);
    in.LamThickness(1) = LaminateStackThickness();
    CopyStiffness(in, 2, lam2);
    in.LamThickness(2) = LaminateStackThickness();
    in.d[JI_Adh1Thickness] = GetItemDoubleVar(VRJ_Adh1Ta, joint);
    FillAdhesive(in, VRJ_Adh1, joint, JI_Adh1Modulus, JI_Adh1Poisson, in.Adh1First(), in.Adh1Final());
    in.i[JI_SupportCase] = GetItemIntVar(load, VRJL_Type);
    double length = GetItemDoubleVar(VRJ_Length, joint);
    // Strap joints and bonded doublers pass half of the entered length, so 50 mm reaches the
    // kernel as 25 mm.
    if (type == JT_SINGLESTRAP || type == JT_DOUBLESTRAP || type == JT_BONDEDDOUBLER)
        length *= 0.5;
    in.d[JI_OverlapLength] = length;
    in.d[JI_LoadNx] = GetItemDoubleVar(VRJL_N_x_r, load);
    // One entered moment feeds both moment inputs. The failure run has to scale both, since they
    // are separate elements from here on.
    in.d[JI_LoadMx] = in.d[JI_LoadMxOpposite] = GetItemDoubleVar(VRJL_M_x_r, load);
    in.d[JI_LoadQx] = GetItemDoubleVar(VRJL_Q_x_r, load);
    in.d[JI_LoadNxy] = GetItemDoubleVar(VRJL_N_xy_r, load);
    in.d[JI_LengthL1] = GetItemDoubleVar(VRJL_L_1, load);
    in.d[JI_LengthL2] = GetItemDoubleVar(VRJL_L_2, load);
    in.d[JI_LengthLc] = GetItemDoubleVar(VRJL_L_c, load);
    in.d[JI_LengthLtot] = GetItemDoubleVar(VRJL_L_tot, load);
    in.i[JI_AnalysisType] = GetItemIntVar(options, VRG_bjAnalysisType);
    in.i[JI_AdhesiveModel] = GetItemIntVar(options, VRG_bjAdhesiveModel);
    in.i[JI_AdherendModel] = GetItemIntVar(options, VRG_bjAdherendModel);
    in.i[JI_JointType] = type;
    // Only double lap and double strap joints fill block 3 and the second adhesive. The scarf
    // types add their segments from block 4 on, and other types need nothing further.
    if (type == JT_DOUBLELAP || type == JT_DOUBLESTRAP) {
        Handle lam3 = FindJointLaminate(VRJ_Lam3, joint);
        CopyStiffness(in, 3, lam3);
        in.LamThickness(3) = LaminateStackThickness();
        in.d[JI_Adh2Thickness] = GetItemDoubleVar(VRJ_Adh2Ta, joint);
        FillAdhesive(in, VRJ_Adh2, joint, JI_Adh2Modulus, JI_Adh2Poisson, in.Adh2First(), in.Adh2Final());
    } else if (type == JT_SINGLESCARF) {
        BuildSingleScarfSegments(in, joint, lam1, lam2, run.virtuals);
    } else if (type == JT_DOUBLESCARF) {
        BuildDoubleScarfSegments(in, joint, lam1, lam2, run.virtuals, run.topRight, run.bottomRight);
    }
    // The steps above made laminates current, so the joint and its load are selected again for the
    // code that follows.
    SetCurrentItem(joint);
    SetCurrentItem(load);
}

} // namespace

// Adds up the stack layers of the current laminate and ignores its lay-up layers. Without a
// current laminate the result is 0, the same as for an empty stack.
double LaminateStackThickness()
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    double sum = 0.0;
    if (laminate == nullptr)
        return 0.0;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            sum += GetItemDoubleVar(VRY_Lt, child);
    return sum;
}

void AddLayerToLaminate(Handle layer, int position)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr || layer == nullptr)
        return;
    // Everything needed from the source layer is read before the laminate changes, and the ply
    // name is copied into a string of its own, so the later rebuilds cannot affect these values.
    const double t = GetItemDoubleVar(VRY_Lt, layer);
    const double theta = GetItemDoubleVar(VRY_Ltheta, layer);
    const char* source = GetItemStringVar(VRY_LPly, layer);
    const bool hasPly = source != nullptr && source != NullText;
    std::string plyName = hasPly ? source : "";
    Handle formal = AllocItem(IT_FLAYER);
    if (formal == nullptr)
        return;
    SetItemDoubleVar(theta, VRY_Ftheta, formal);
    SetItemDoubleVar(t, VRY_Ft, formal);
    SetItemIntVar(VRY_FModifier, MOD_REAL_LAYER, formal);
    // The ply is looked up by name and the handle may be null while the name is still stored
    // below.
    SetItemHandleVar(VRY_FhPly, formal, hasPly ? FindItemByName(plyName.c_str(), VRP_Name, IT_PLY) : nullptr);
    if (hasPly)
        SetItemStringVar(VRY_FPly, formal, plyName.c_str());
    SetItemStringVar(VRY_FCode, formal,
                     MakeLetterSuffix(GetItemTblCount(VRL_PlyRefList, laminate), formal).c_str());
    // The new layer must be in place before the references, codes and stack are rebuilt, and the
    // stiffness comes after them because it needs the finished stack.
    InsertLayerItem(position, formal);
    LamRebuildPlyRefs();
    AssignPlyCodes(95);
    RebuildLaminateLayers(1, 0);
    // If the ply check fails, no stiffness is calculated and the classification is set to "-".
    if (CheckLaminatePlies(CheckPlyInPlaneConstants))
        LamCalc2DStiff(0.0);
    else
        SetItemStringVar(VRL_SMClassif, laminate, "-");
    FormatLayupText();
}

void StoreBondedJointResults(Handle item, const JointKernelResult& r)
{
    SetItemIntVar(VRJR_adh_x_no1, r.AdhPointCount(1), item);
    SetItemIntVar(VRJR_adh_x_no2, r.AdhPointCount(2), item);
    SetItemDoubleVar(r.at(JointKernelResult::kRFAdh), VRJR_RF_adh, item);
    SetItemDoubleVar(r.at(JointKernelResult::kRFAdhProp), VRJR_RF_adh_prop, item);
    const int counts[3] = {r.PointCount(1), r.PointCount(2), r.PointCount(3)};
    SetItemIntVar(VRJR_x_1_no, counts[0], item);
    SetItemIntVar(VRJR_x_2_no, counts[1], item);
    SetItemIntVar(VRJR_x_3_no, counts[2], item);
    struct Peak {
        int var;
        int (*element)(int);
    };
    // Pairs a result variable with the function that gives its element in the kernel's result. The
    // adhesive number runs from 1 there but from 0 in the item's table.
    const Peak peaks[6] = {
        {VRJR_sigma_max, JointKernelResult::AdhSigmaMax}, {VRJR_sigma_x_max, JointKernelResult::AdhSigmaMaxX},
        {VRJR_taux_max, JointKernelResult::AdhTauXMax},   {VRJR_taux_x_max, JointKernelResult::AdhTauXMaxX},
        {VRJR_tauy_max, JointKernelResult::AdhTauYMax},   {VRJR_tauy_x_max, JointKernelResult::AdhTauYMaxX},
    };
    for (const Peak& p : peaks)
        for (int a = 1; a <= 2; a++)
            SetItemDoubleTblVar(a - 1, r.at(p.element(a)), p.var, item);
    struct Curve {
        int var[2];
        int (*element)(int, int);
    };
    const Curve curves[4] = {
        {{VRJR_taux1, VRJR_taux2}, JointKernelResult::AdhTauX},
        {{VRJR_tauy1, VRJR_tauy2}, JointKernelResult::AdhTauY},
        {{VRJR_sigma1, VRJR_sigma2}, JointKernelResult::AdhSigma},
        {{VRJR_x_adh1, VRJR_x_adh2}, JointKernelResult::AdhX},
    };
    // The curves of both adhesives use the point count of adherend 1, limited to the length of the
    // kernel's curves.
    const int m = std::min(counts[0], JointKernelResult::kCurvePoints);
    for (int i = 0; i < m; i++)
        for (int a = 0; a < 2; a++)
            for (const Curve& c : curves)
                SetItemDoubleTblVar(i, r.at(c.element(a + 1, i)), c.var[a], item);
    static constexpr int kSetVars[3][12] = {
        {VRJR_u1, VRJR_w1, VRJR_B1, VRJR_v1, VRJR_N_x1, VRJR_M_x1, VRJR_Q_x1, VRJR_N_xy1, VRJR_N_y1, VRJR_M_y1,
         VRJR_M_xy1, VRJR_Q_y1},
        {VRJR_u2, VRJR_w2, VRJR_B2, VRJR_v2, VRJR_N_x2, VRJR_M_x2, VRJR_Q_x2, VRJR_N_xy2, VRJR_N_y2, VRJR_M_y2,
         VRJR_M_xy2, VRJR_Q_y2},
        {VRJR_u3, VRJR_w3, VRJR_B3, VRJR_v3, VRJR_N_x3, VRJR_M_x3, VRJR_Q_x3, VRJR_N_xy3, VRJR_N_y3, VRJR_M_y3,
         VRJR_M_xy3, VRJR_Q_y3},
    };
    // The three adherends share one table length, the largest count. With counts 10, 8 and 0, ten
    // rows are written; rows 8 and 9 of adherend 2 and the whole of adherend 3 become DBL_MAX.
    const int n = std::min(std::max({counts[0], counts[1], counts[2]}), JointKernelResult::kCurvePoints);
    if (n <= 0)
        return;
    for (int s = 1; s <= 3; s++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < 12; j++)
                SetItemDoubleTblVar(i, i < counts[s - 1] ? r.at(JointKernelResult::Adherend(s, j, i)) : DBL_MAX,
                                    kSetVars[s - 1][j], item);
    // Builds one x column for the three adherends. Each row takes the first available coordinate,
    // trying adherend 3, then 2, then 1. A row without any repeats the previous x, or stays
    // DBL_MAX if none has come yet.
    double previous = DBL_MAX;
    for (int i = 0; i < n; i++) {
        double x = previous;
        for (int s = 3; s >= 1; s--) {
            double candidate = r.at(JointKernelResult::Adherend(s, AC_X, i));
            if (candidate != DBL_MAX) {
                x = candidate;
                break;
            }
        }
        for (int var : {VRJR_x1, VRJR_x2, VRJR_x3})
            SetItemDoubleTblVar(i, x, var, item);
        previous = x;
    }
}

// The pointer refers to the shared string and can become invalid when the next run clears or
// replaces the text.
const char* BondedJointLastRunError()
{
    return LastRunError.c_str();
}

namespace {

// The load response (failure false) or failure run of the current joint.
int RunBondedJoint(bool failure)
{
    LastRunError.clear();
    std::unique_ptr<JointRun> run;
    std::unique_ptr<JointKernelResult> result;
    try {
        run = std::make_unique<JointRun>();
        result = std::make_unique<JointKernelResult>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    try {
        BuildBondedJointInput(*run);
    } catch (const RunRefused& refused) {
        ReportRunError(refused.text);
        return 0;
    }
    JointKernelInput& in = run->input;
    // Scales the loads and not the lengths: with a factor of 1.5, a load of 100 enters as 150. The
    // same scaled input goes to the laminate failure evaluation later.
    if (failure) {
        double fos = GetItemDoubleVar(VRG_FoSv, GetCurrentItem(IT_GENERAL));
        for (int e : {JI_LoadNx, JI_LoadNxy, JI_LoadMx, JI_LoadMxOpposite, JI_LoadQx})
            in.d[e] *= fos;
    }
    std::string error;
    int done = RunBondedJointModule(in, *result, &error);
    // A finished result is dropped if the user cancelled meanwhile. In a batch run the cancel flag
    // is not consulted.
    const bool stored = done && (RunMode == RUN_BATCH || AnalysisRunState.cancel.load() == 0);
    if (!done && !error.empty())
        ReportRunError(error);
    if (!stored)
        return 0;
    Handle item = nullptr;
    Handle kase = GetCurrentItem(IT_CASE);
    // An existing result item of the case is reused, so a rerun overwrites it instead of adding a
    // second one.
    for (Handle child = kase != nullptr ? FirstChild(kase) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_JLRSPRES) {
            item = child;
            break;
        }
    if (item == nullptr)
        item = CreateStoreItem(IT_JLRSPRES);
    if (item == nullptr)
        return 0;
    SetCurrentItem(item);
    StoreBondedJointResults(item, *result);
    if (failure) {
        std::string warning;
        // Runs after the adhesive results are stored and while the virtual laminates still exist.
        // A failure here leaves a warning text, but the run still counts as done.
        if (!EvaluateBondedJointLaminateFailure(in, item, run->topRight, run->bottomRight, &warning) &&
            !warning.empty())
            ReportRunError(warning);
    }
    return 1;
}

} // namespace

int RunBondedJointLoadResponse()
{
    return RunBondedJoint(false);
}

// Differs from the load response by the scaled loads and the added laminate failure evaluation;
// both fill the same result item.
int RunBondedJointFailure()
{
    return RunBondedJoint(true);
}

namespace {

Handle FirstBondedJointResult(Handle kase)
{
    for (Handle child = kase != nullptr ? FirstChild(kase) : nullptr; child != nullptr; child = child->next)
        if (child->type == IT_JLRSPRES)
            return child;
    return nullptr;
}

} // namespace

// Starts an analysis only when the case has no joint result; an existing one is taken as it is.
void EvalBondedJointResults()
{
    if (FirstBondedJointResult(GetCurrentItem(IT_CASE)) == nullptr)
        RunAnalysisWithProgress();
    // Looked up again because the analysis may have created the item. If it failed or was
    // cancelled, there may be none, and the selection is left alone.
    Handle result = FirstBondedJointResult(GetCurrentItem(IT_CASE));
    if (result != nullptr)
        SetCurrentItem(result);
}
