// Laminate stiffness by classical laminate theory: A, B and D of the layer
// stack in axes turned by an angle, their normalised forms, the compliances,
// the engineering constants and the class code of the stiffness matrices.
//
// With z growing downward and layer k between z_top and z_bottom (Jones,
// Mechanics of Composite Materials, 2nd ed., section 4.2):
//   A = sum Qbar_k (z_bottom - z_top)
//   B = 1/2 sum Qbar_k (z_bottom^2 - z_top^2)
//   D = 1/3 sum Qbar_k (z_bottom^3 - z_top^3)
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "laminate/sums_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// The six independent coefficients of a symmetric 3 x 3 block, in the order
// 11, 22, 66, 12, 16, 26, as (row, column) positions in the order x, y, s.
constexpr int COEFFICIENTS = 6;
constexpr int CoefficientRow[COEFFICIENTS] = {0, 1, 2, 0, 0, 1};
constexpr int CoefficientColumn[COEFFICIENTS] = {0, 1, 2, 1, 2, 2};

// The engineering-constant variables of one family, in the order E_x, E_y,
// G_xy, nu_xy, nu_yx, eta_xy_x, eta_xy_y, eta_x_xy, eta_y_xy.
using ConstantVars = std::array<int, 9>;
constexpr ConstantVars MembraneVars = {VRL_E_x, VRL_E_y, VRL_G_xy, VRL_nu_xy, VRL_nu_yx,
                                       VRL_eta_xy_x, VRL_eta_xy_y, VRL_eta_x_xy, VRL_eta_y_xy};
constexpr ConstantVars FlexuralVars = {VRL_E_f_x, VRL_E_f_y, VRL_G_f_xy, VRL_nu_f_xy, VRL_nu_f_yx,
                                       VRL_eta_f_xy_x, VRL_eta_f_xy_y, VRL_eta_f_x_xy, VRL_eta_f_y_xy};
constexpr ConstantVars ZeroCurvatureVars = {VRL_E_k_0_x, VRL_E_k_0_y, VRL_G_k_0_xy, VRL_nu_k_0_xy,
                                            VRL_nu_k_0_yx, VRL_eta_k_0_xy_x, VRL_eta_k_0_xy_y,
                                            VRL_eta_k_0_x_xy, VRL_eta_k_0_y_xy};

// The engineering constants of a normalised compliance N (order x, y, s).
std::array<double, 9> ConstantsOf(const double N[9])
{
    return {1.0 / N[0], 1.0 / N[4], 1.0 / N[8], -N[1] / N[0], -N[1] / N[4],
            N[2] / N[8], N[5] / N[8], N[2] / N[0], N[5] / N[4]};
}

void Scaled(const double M[9], double factor, double out[9])
{
#pragma GCC unroll 9
    for (int i = 0; i < 9; ++i)
        out[i] = M[i] * factor;
}

// Block (row, column) of a 6 x 6 matrix as a 3 x 3 matrix.
void Block(const double M[36], int row, int column, double out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = M[(row + i) * 6 + column + j];
}

// Everything the stiffness step writes, computed before anything is written.
// The matrices follow each other in the order of their variables
// (MatrixVars).
struct StiffnessFamily {
    double A0[9], a[9], b[9], d[9];
    double NA0[9], Na[9], Nb[9], Nd[9];
    double NA[9], NB[9], ND[9];
    double A[9], B[9], D[9];
    std::array<double, 9> membrane, flexural, zeroCurvature;
    double znx, zny;
    // "A", "B" and "D", each followed by the code of its block of at most two
    // letters, and a terminating 0.
    char classCode[10];
};

constexpr int NeutralVars[2] = {VRL_zn_x, VRL_zn_y};
constexpr int LayerVars[4] = {VRY_Ltheta, VRY_Lt, VRY_Lzt, VRY_Lzb};

// The matrix variables of the result, in the order A0, a, b, d, their
// normalised forms, the normalised A, B, D, then A, B, D: the order of the
// matrices in StiffnessFamily and of the variables in the result's layout.
constexpr int MATRICES = 14;
constexpr int MatrixVars[MATRICES] = {VRL_CA0, VRL_CA,  VRL_CB,  VRL_CD, VRL_NCA0, VRL_NCA, VRL_NCB,
                                      VRL_NCD, VRL_NSA, VRL_NSB, VRL_NSD, VRL_SA,  VRL_SB,  VRL_SD};
static_assert(offsetof(StiffnessFamily, D) - offsetof(StiffnessFamily, A0) == (MATRICES - 1) * 9 * sizeof(double));
static_assert(offsetof(StiffnessFamily, zeroCurvature) - offsetof(StiffnessFamily, membrane) ==
              2 * 9 * sizeof(double));

// The doubles of the family from the member at the offset on, which follow
// each other without padding.
const double* ValuesFrom(const StiffnessFamily& f, size_t offset)
{
    return reinterpret_cast<const double*>(reinterpret_cast<const char*>(&f) + offset);
}

// The double and matrix variables the stiffness step reads and writes.
struct StiffnessVarLists {
    DoubleVarList<4> layer{LayerVars};
    DoubleVarList<9> membrane{MembraneVars.data()};
    DoubleVarList<9> flexural{FlexuralVars.data()};
    DoubleVarList<9> zeroCurvature{ZeroCurvatureVars.data()};
    DoubleVarList<2> neutral{NeutralVars};
    std::array<MatrixAtPlace, MATRICES> matrices = [] {
        std::array<MatrixAtPlace, MATRICES> places;
        for (int i = 0; i < MATRICES; ++i)
            places[i] = MatrixAtPlace{MatrixVars[i], SK_MAT3};
        return places;
    }();
    // The place of the first matrix when all of them follow each other in
    // the result's layout, else -1.
    int matrixRun = [] {
        const int first = DirectPlace(IT_LAMRES, MatrixVars[0], SK_MAT3);
        for (int i = 1; i < MATRICES; ++i)
            if (first < 0 || DirectPlace(IT_LAMRES, MatrixVars[i], SK_MAT3) != first + i * 9 * int(sizeof(double)))
                return -1;
        return first;
    }();
    VarAtPlace<double> computedTest{VRL_SA_11};
    VarAtPlace<int> calculationStatus{VRL_EgnCalcStat};
    VarAtPlace<int> layerCount{VRL_n};
    VarAtPlace<double> thickness{VRL_h};
    VarAtPlace<double> referenceOffset{VRG_LamOff_z};
    // The place of a layer's ply name, -1 when GetItemStringVar reads it
    // another way.
    int plyNamePlace = DirectPlace(IT_LAYER, VRY_LPly, SK_STRING);

    // ItemTextOrNull(VRY_LPly, layer) of a layer.
    const char* PlyNameOf(Handle layer) const
    {
        if (plyNamePlace < 0 || layer->type != IT_LAYER)
            return ItemTextOrNull(VRY_LPly, layer);
        const char* name = *reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(layer) + plyNamePlace);
        return name == NullText ? nullptr : name;
    }
};

void WriteFamily(Handle result, const StiffnessFamily& f, const StiffnessVarLists& lists)
{
    if (lists.matrixRun >= 0 && result->type == IT_LAMRES) {
        std::memcpy(&DoubleAt(result, lists.matrixRun), ValuesFrom(f, offsetof(StiffnessFamily, A0)),
                    MATRICES * 9 * sizeof(double));
    } else {
        const double* matrices[MATRICES] = {f.A0, f.a, f.b, f.d, f.NA0, f.Na, f.Nb, f.Nd, f.NA, f.NB, f.ND, f.A, f.B, f.D};
        for (int i = 0; i < MATRICES; ++i)
            std::memcpy(lists.matrices[i].Of(result), matrices[i], 9 * sizeof(double));
    }
    lists.membrane.Write(result, f.membrane.data());
    lists.flexural.Write(result, f.flexural.data());
    lists.zeroCurvature.Write(result, f.zeroCurvature.data());
    const double neutral[] = {f.znx, f.zny};
    lists.neutral.Write(result, neutral);
}

// The compliances, constants and class code from A, B, D and the thickness;
// BZero tells that B holds zeros only. False when the stiffness is singular
// or a value is not finite.
bool CompleteFamily(StiffnessFamily& f, double h, bool BZero)
{
    double ABD[36];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            ABD[i * 6 + j] = f.A[i * 3 + j];
            ABD[i * 6 + j + 3] = f.B[i * 3 + j];
            ABD[(i + 3) * 6 + j] = f.B[i * 3 + j];
            ABD[(i + 3) * 6 + j + 3] = f.D[i * 3 + j];
        }
    Scaled(f.A, 1.0 / h, f.NA);
    Scaled(f.B, 2.0 / (h * h), f.NB);
    Scaled(f.D, 12.0 / (h * h * h), f.ND);
    double inverse[36];
    int A0Verdict = 0;
    if (!InvertMatrix6AndUpper3(ABD, inverse, f.A0, A0Verdict) || !A0Verdict || !InvertMatrix3(f.NA, f.NA0))
        return false;
    Block(inverse, 0, 0, f.a);
    Block(inverse, 0, 3, f.b);
    Block(inverse, 3, 3, f.d);
    Scaled(f.a, h, f.Na);
    Scaled(f.b, h * h / 2.0, f.Nb);
    Scaled(f.d, h * h * h / 12.0, f.Nd);
    f.membrane = ConstantsOf(f.Na);
    f.flexural = ConstantsOf(f.Nd);
    f.zeroCurvature = ConstantsOf(f.NA0);
    f.znx = 0.0 - f.b[0] / f.d[0];
    f.zny = 0.0 - f.b[4] / f.d[4];
    char* code = f.classCode;
    auto appendClass = [&](char matrix, int row, int column) {
        *code++ = matrix;
        char blockCode[2];
        code = std::copy_n(blockCode, std::clamp(ClassifyStiffnessBlock(ABD, row, column, blockCode), 0, 2), code);
    };
    appendClass('A', 0, 0);
    if (BZero) {
        // ClassifyStiffnessBlock's class of a block of zeros.
        *code++ = 'B';
        *code++ = 'o';
    } else {
        appendClass('B', 0, 3);
    }
    appendClass('D', 3, 3);
    *code = '\0';
    // A0 to ND, then the three families of constants.
    return AllFinite(ValuesFrom(f, offsetof(StiffnessFamily, A0)), 11 * 9) &&
           AllFinite(ValuesFrom(f, offsetof(StiffnessFamily, membrane)), 3 * 9) && std::isfinite(f.znx) &&
           std::isfinite(f.zny);
}

// The ply's result item at an angle and its in-plane stiffness there, kept
// for the layers of one stiffness computation that share ply and angle (the
// computation deletes no result item).
struct KnownStiffness {
    Handle ply;
    double angle;
    Handle result;
    const double* Qbar;
    Handle zero; // the ply's first result at 0 when known, else null
};

// True when the B series of n layers (COEFFICIENTS series of n terms from B,
// the terms of layer k the in-plane stiffness of known[entry[k]] times
// BFactor[k]) cancel in mirrored pairs as SortedSum vouches for, so that each
// B sum is +0: there are at most MIRRORED_TERMS_MAX, each layer past the
// middle has the entry of its mirror image n-1-k and the negated B factor,
// which makes each of its B terms the negation of its mirror's, bit for bit,
// n times each of those terms is finite, and the terms of a middle layer are
// zeros.
bool MirroredBCancel(const double* B, const std::vector<KnownStiffness>& known, const int entry[],
                     const double BFactor[], int n)
{
    if (n > MIRRORED_TERMS_MAX)
        return false;
    for (int k = n - 1, mirror = 0; mirror < k; --k, ++mirror) {
        if (entry[k] != entry[mirror] || !(BFactor[k] == -BFactor[mirror]))
            return false;
        const double* Qbar = known[entry[k]].Qbar;
        // n times the sum of the magnitudes of Qbar times that of the B factor
        // bounds n times each B term, as rounding is monotonic; a NaN fails
        // the bound.
        double magnitude = 0.0;
#pragma GCC unroll 6
        for (int c = 0; c < COEFFICIENTS; ++c)
            magnitude += std::fabs(Qbar[CoefficientRow[c] * 3 + CoefficientColumn[c]]);
        if (!(magnitude * std::fabs(BFactor[k]) * n <= DBL_MAX))
            return false;
    }
    if (n % 2 != 0)
        for (int c = 0; c < COEFFICIENTS; ++c)
            if (!(B[c * n + n / 2] == 0.0))
                return false;
    return true;
}

// The ply of that name in the current case, made current; null when there is
// none.
Handle FindPly(const char* plyName)
{
    return plyName != nullptr ? SetItemByName(IT_PLY, plyName) : nullptr;
}

// The entry of known (which holds room for every layer) with Qbar of the
// ply at the angle: from the layers already summed when one had
// the same ply and angle, otherwise from the ply's result item
// (PlyCalc2DEng, sharing the context with the other layers). With makeCurrent the ply and its result item are left
// current either way, and the transformation is set to the angle, as
// PlyCalc2DEng leaves them. Null for a null ply or one that lacks in-plane
// constants.
const KnownStiffness* PlyStiffnessAt(Handle ply, double angle, bool makeCurrent, std::vector<KnownStiffness>& known,
                                     PlyResultContext& plyResults)
{
    if (ply == nullptr)
        return nullptr;
    const KnownStiffness* found = nullptr;
    for (const KnownStiffness& entry : known)
        if (entry.ply == ply && entry.angle == angle) {
            found = &entry;
            break;
        }
    if (found != nullptr && !makeCurrent)
        return found;
    if (GetCurrentItem(IT_PLY) != ply)
        SetCurrentItem(ply);
    if (found != nullptr) {
        // PlyCalc2DEng would find this item, computed earlier in this step,
        // as the first result of the ply at the angle.
        plyResults.SetAngle(angle);
        SetCurrentItem(found->result);
        return found;
    }
    if (!plyResults.InPlaneAt(angle))
        return nullptr;
    Handle result = plyResults.Result();
    const double* Qbar = plyResults.VarRows().qBar.Of(result);
    known.push_back({ply, angle, result, Qbar, plyResults.KnownZero()});
    return &known.back();
}

// The reference-plane offset of the options item; 0 without one or when it
// is not a value.
double ReferencePlaneOffset(const StiffnessVarLists& lists)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options == nullptr)
        return 0.0;
    double z0 = lists.referenceOffset.Of(options);
    return std::fabs(z0) > RF_CRIT ? 0.0 : z0;
}

// The laminate result that the last stiffness step looked up (or made) for
// its laminate and angle, with the layout and the change count of laminate
// results after the look-up (KeptLamResultAt).
struct LookedUpResult {
    Handle laminate = nullptr;
    Handle result = nullptr;
    uint64_t thetaBits = 0;
    uint64_t layout = 0;
    uint64_t changes = 0;
};
thread_local LookedUpResult lookedUpResult;

// The layers of the last stiffness step that went through all of them, their
// ply names and for each layer whether its name equals the previous layer's,
// with the laminate, its layer count and the change count of layers they
// were read at: while that count and the layout stay and the laminate has no
// pending children, the laminate's layers are these and their texts are
// where they were (a text written, a layer linked, unlinked or freed counts a
// change of layers).
struct KeptLayers {
    Handle laminate = nullptr;
    uint64_t layout = 0;
    uint64_t layerChanges = 0;
    std::vector<Handle> layers;
    std::vector<const char*> names;
    std::vector<char> sameAsPrevious;

    bool HoldFor(Handle lam, int layerCount) const
    {
        return laminate == lam && layerCount > 0 && static_cast<int>(layers.size()) == layerCount &&
               layout == StoreLayoutGeneration() && layerChanges == StoreChangeCount(IT_LAYER) &&
               (lam->flags & ITEM_CHILDREN_PENDING) == 0;
    }
};
thread_local KeptLayers keptLayers;

// LamCalc2DStiff, recording into walk (when given) what it found.
int ComputeStiffness(double theta, StiffnessWalk* walk)
{
    Handle knownResult = nullptr;
    if (walk != nullptr) {
        walk->complete = false;
        knownResult = walk->knownResult;
        walk->knownResult = nullptr;
    }
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return 0;
    // FindOrCreateLamResult finds a known result and makes it current.
    Handle result = knownResult != nullptr ? knownResult : FindOrCreateLamResult(theta);
    if (knownResult != nullptr)
        SetCurrentItem(knownResult);
    else if (result != nullptr && result->parent == laminate)
        lookedUpResult = {laminate, result, std::bit_cast<uint64_t>(theta), StoreLayoutGeneration(),
                          StoreChangeCount(IT_LAMRES)};
    if (result == nullptr)
        return 0;
    const StiffnessVarLists& lists = ForStoreLayout<StiffnessVarLists>();
    double z0 = ReferencePlaneOffset(lists);
    auto setComputed = [result, &lists] {
        lists.calculationStatus.Set(result, lists.calculationStatus.Of(result) | 1);
    };
    if (IsDefined(lists.computedTest.Of(result))) {
        setComputed();
        return 1;
    }
    int layerCount = lists.layerCount.Of(laminate);
    // The layers, their ply names and the comparisons of those come from the
    // previous step while its key holds; else they are found, read and kept
    // for the next.
    KeptLayers& names = keptLayers;
    const bool layersKept = names.HoldFor(laminate, layerCount);
    const uint64_t layerChanges = StoreChangeCount(IT_LAYER);
    if (!layersKept) {
        // The first layerCount layers among the laminate's children, in one
        // walk.
        names.laminate = nullptr;
        names.layers.resize(std::max(layerCount, 0));
        int found = 0;
        for (Handle child = FirstChild(laminate); child != nullptr && found < layerCount; child = child->next)
            if (child->type == IT_LAYER)
                names.layers[found++] = child;
        if (layerCount <= 0 || found < layerCount) {
            ClearItemText(VRL_SMClassif, laminate);
            return 0;
        }
        names.names.resize(layerCount);
        names.sameAsPrevious.resize(layerCount);
    }

    // Kept between calls, so that a computation allocates nothing once the
    // laminates have been seen.
    thread_local std::vector<KnownStiffness> known;
    known.clear();
    known.reserve(layerCount);
    if (walk != nullptr)
        walk->layers.resize(layerCount);
    // One term per layer for each coefficient of A, B and D, at
    // terms[(m * COEFFICIENTS + c) * layerCount + k]; the orders that sort
    // them are kept from the previous computation, which mostly had the same
    // laminate.
    thread_local std::vector<double> termBuffer;
    termBuffer.resize(3 * COEFFICIENTS * layerCount);
    double* terms = termBuffer.data();
    const int familyStride = COEFFICIENTS * layerCount;
    thread_local std::vector<int> orders[3 * COEFFICIENTS];
    // The entry of known and the B factor of each layer, kept for lay-ups of
    // at most MIRRORED_TERMS_MAX layers.
    int layerEntry[MIRRORED_TERMS_MAX];
    double layerBFactor[MIRRORED_TERMS_MAX];
    // The ply is looked up by name only when the name differs from the
    // previous layer's; the last layer makes its ply current again.
    const char* previousName = nullptr;
    Handle previousPly = nullptr;
    PlyResultContext plyResults;
    // The layers' transformation angles are written to the options item
    // once, as the last one leaves it, after the layers or where the step
    // ends before: nothing in between reads it but the ply rotations, which
    // read the run's.
    struct SettledTransformation {
        DeferredTransformation run;
        bool deferred = run.Begin();
        ~SettledTransformation()
        {
            if (deferred)
                run.Settle();
        }
    } transformation;
    if (transformation.deferred)
        plyResults.DeferTransformation(&transformation.run);
    // The kept layers, their names and comparisons, at addresses that the
    // loop does not move.
    Handle* const layers = names.layers.data();
    const char** const plyNames = names.names.data();
    char* const sameAsPrevious = names.sameAsPrevious.data();
    for (int k = 0; k < layerCount; ++k) {
        Handle layer = layers[k];
        const bool last = k == layerCount - 1;
        const char* plyName = layersKept ? plyNames[k] : lists.PlyNameOf(layer);
        double layerValues[4];
        lists.layer.Read(layer, layerValues);
        auto [layerAngle, t, zTop, zBottom] = layerValues;
        const bool defined = IsDefined(layerAngle) & IsDefined(t) & IsDefined(zTop) & IsDefined(zBottom);
        if (last || !defined)
            SetCurrentItem(layer);
        if (!defined)
            return 0;
        zTop += z0;
        zBottom += z0;
        const bool sameName = layersKept ? sameAsPrevious[k] != 0
                                       : previousName != nullptr && plyName != nullptr &&
                                             strcmp(previousName, plyName) == 0;
        if (!layersKept) {
            plyNames[k] = plyName;
            sameAsPrevious[k] = sameName;
        }
        Handle ply = sameName ? previousPly : FindPly(plyName);
        if (last && sameName)
            SetCurrentItem(ply);
        const KnownStiffness* entry = PlyStiffnessAt(ply, theta + layerAngle, last, known, plyResults);
        if (entry == nullptr) {
            SetCurrentItem(layer);
            return 0;
        }
        const double* Qbar = entry->Qbar;
        if (walk != nullptr) {
            StiffnessWalk::Layer& record = walk->layers[k];
            record = {layer, ply, entry->result, entry->zero, static_cast<int>(entry - known.data()), {}};
            std::copy_n(layerValues, 4, record.values);
        }
        previousName = plyName;
        previousPly = ply;
        double bFactor = (zBottom * zBottom - zTop * zTop) / 2.0;
        double dFactor = (zBottom * zBottom * zBottom - zTop * zTop * zTop) / 3.0;
        if (k < MIRRORED_TERMS_MAX) {
            layerEntry[k] = static_cast<int>(entry - known.data());
            layerBFactor[k] = bFactor;
        }
        // The layer's term of coefficient c of A, B and D.
        double* term = terms + k;
#pragma GCC unroll 6
        for (int c = 0; c < COEFFICIENTS; ++c, term += layerCount) {
            double Q = Qbar[CoefficientRow[c] * 3 + CoefficientColumn[c]];
            term[0] = t * Q;
            term[familyStride] = Q * bFactor;
            term[2 * familyStride] = Q * dFactor;
        }
    }
    if (!layersKept) {
        names.laminate = laminate;
        names.layout = StoreLayoutGeneration();
        names.layerChanges = layerChanges;
    }
    if (transformation.deferred) {
        transformation.run.Settle();
        transformation.deferred = false;
    }

    StiffnessFamily family;
    double* sums[3] = {family.A, family.B, family.D};
    // The B sums of a lay-up that mirrors about the mid-plane are +0, as
    // SortedSumInOrder would find them.
    const bool BCancels = MirroredBCancel(terms + familyStride, known, layerEntry, layerBFactor, layerCount);
    for (int m = 0; m < 3; ++m)
#pragma GCC unroll 6
        for (int c = 0; c < COEFFICIENTS; ++c) {
            int series = m * COEFFICIENTS + c;
            double sum = m == 1 && BCancels
                             ? 0.0
                             : SortedSumInOrder(&terms[series * layerCount], layerCount, orders[series]);
            sums[m][CoefficientRow[c] * 3 + CoefficientColumn[c]] = sum;
            sums[m][CoefficientColumn[c] * 3 + CoefficientRow[c]] = sum;
        }
    double h = lists.thickness.Of(laminate);
    if (!IsDefined(h) || !(h > 0.0) || !AllFinite(family.A, 9) || !AllFinite(family.B, 9) ||
        !AllFinite(family.D, 9) || !CompleteFamily(family, h, BCancels)) {
        ClearItemText(VRL_SMClassif, laminate);
        SetCurrentItem(result);
        return 0;
    }
    WriteFamily(result, family, lists);
    const char* classCode = ItemTextOrNull(VRL_SMClassif, laminate);
    if (classCode == nullptr || strcmp(family.classCode, classCode) != 0)
        SetItemStringVar(VRL_SMClassif, laminate, family.classCode);
    SetCurrentItem(result);
    setComputed();
    if (walk != nullptr) {
        walk->laminate = laminate;
        walk->result = result;
        walk->thetaBits = std::bit_cast<uint64_t>(theta);
        walk->complete = true;
    }
    return 1;
}

} // namespace

int LamCalc2DStiff(double theta)
{
    return ComputeStiffness(theta, nullptr);
}

Handle KeptLamResultAt(Handle laminate, double theta)
{
    const LookedUpResult& kept = lookedUpResult;
    if (kept.result == nullptr || kept.laminate != laminate || kept.thetaBits != std::bit_cast<uint64_t>(theta) ||
        kept.changes != StoreChangeCount(IT_LAMRES) || kept.layout != StoreLayoutGeneration() ||
        (laminate->flags & ITEM_CHILDREN_PENDING) != 0)
        return nullptr;
    return kept.result;
}

int LamCalc2DStiffWithWalk(double theta, StiffnessWalk& walk)
{
    return ComputeStiffness(theta, &walk);
}

int ClassifyStiffnessBlock(const double m[36], int row, int column, char* out)
{
    auto M = [&](int i, int j) { return m[(row + i - 1) * 6 + column + j - 1]; };
    // The elements 11, 12, 16, 21, 22, 26, 61, 62, 66 in the order x, y, s.
    double M11 = M(1, 1), M12 = M(1, 2), M16 = M(1, 3);
    double M21 = M(2, 1), M22 = M(2, 2), M26 = M(2, 3);
    double M61 = M(3, 1), M62 = M(3, 2), M66 = M(3, 3);
    const int nonZero = (M11 != 0.0) + (M12 != 0.0) + (M16 != 0.0) + (M21 != 0.0) + (M22 != 0.0) + (M26 != 0.0) +
                        (M61 != 0.0) + (M62 != 0.0) + (M66 != 0.0);
    bool noShearCoupling = M16 == 0.0 && M26 == 0.0 && M61 == 0.0 && M62 == 0.0;
    auto write = [out](const char* code) {
        int n = 0;
        for (; code[n] != '\0'; ++n)
            out[n] = code[n];
        return n;
    };
    switch (nonZero) {
    case 0:
        return write("o");
    case 2:
        return M11 != 0.0 && M22 != 0.0 ? write("l") : 0;
    case 4:
        return M11 == 0.0 && M22 == 0.0 && M66 == 0.0 && M12 == 0.0 && M21 == 0.0 ? write("t") : 0;
    case 5:
        if (!noShearCoupling)
            return 0;
        if (std::fabs((M11 - M12) / (2.0 * M66) - 1.0) < 1e-13)
            return write("q");
        return write(std::fabs(M11 / M22 - 1.0) < 1e-13 ? "se" : "s");
    case 6:
        return M12 == 0.0 && M21 == 0.0 && M66 == 0.0 ? write("lt") : 0;
    case 9:
        return write(std::fabs(M11 - M22) < 1e-13 ? "e" : "f");
    default:
        return 0;
    }
}
