// The transverse shear stiffness of a laminate: the plain out-of-plane shear
// stiffness (the thickness sum of the ply moduli), and the equilibrium-based
// stiffness of the through-thickness passes with the shear correction
// factors and transverse shear moduli that follow from it.
//
// The equilibrium stiffness is the inverse of the complementary energy of
// the transverse shear stresses per unit shear force (Vlachoutsis, Shear
// correction factors for plates and shells, Int. J. Numer. Meth. Engng 33,
// 1992; Reddy, Mechanics of Laminated Composite Plates and Shells, 2nd ed.,
// section 6.4).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "laminate/results_internal.h"
#include "laminate/shearpass_internal.h"
#include "special/special.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

ShearStiffnessSharing* ActiveSharing = nullptr;

// Whether the moduli passes keep the inverses of the plies' transverse shear
// stiffness (SetShearInversesKept).
bool ShearInversesKept = true;

// The three-point Gauss-Legendre rule on [-1, 1], to ten digits.
constexpr double GaussAbscissae[3] = {-0.7745966692, 0.0, 0.7745966692};
constexpr double GaussWeights[3] = {0.5555555555, 0.8888888888, 0.5555555555};

// A mode 2 or 3 pass with its work; 1 when the work ran.
template <typename Work>
int RunShearStiffnessPass(int mode, Work work)
{
    ShearPassContext& context = ShearPassContextOf(mode);
    ShearStiffnessScratch scratch{};
    LayerShearRecord* records = nullptr;
    int ran = 0;
    if (PrepareShearPass(context) && NewShearStiffnessScratch(context, scratch) &&
        (records = NewLayerShearRecords(context.layerCount)) != nullptr) {
        BuildLayerShearRecords(records, context, context.layerCount);
        AccumulateLayerStiffnessIntegrals(context, records);
        work(scratch, context, records);
        ran = 1;
    }
    EndShearPass(records, context, nullptr);
    FreeShearStiffnessScratch(scratch);
    return ran;
}

// A 2 x 2 matrix over elements of its own, zeros to begin with.
class Scaled2x2 {
public:
    Scaled2x2() = default;
    Scaled2x2(const Scaled2x2&) = delete;
    Scaled2x2& operator=(const Scaled2x2&) = delete;

    DenseMatrix* Matrix() { return &matrix_; }

private:
    double elements_[2][2] = {};
    double* rows_[2] = {elements_[0], elements_[1]};
    DenseMatrix matrix_ = {2, 2, 0, rows_, nullptr};
};

// The correction factor of one element from the plain stiffness H and K.
double CorrectionFactor(double H, double K)
{
    if (std::fabs(H) > RF_CRIT || std::fabs(K) > RF_CRIT)
        return DBL_MAX;
    bool zeroH = std::fabs(H) < 1e-14;
    bool zeroK = std::fabs(K) < 1e-14;
    if (zeroH)
        return zeroK ? 1.0 : DBL_MAX;
    return zeroK ? 0.0 : K / H;
}

// The inverse of a copy of m, scaled by factor first, into inverse, as
// InvertDenseMatrix makes it: elimination without row exchanges on the copy
// and the identity (ForwardEliminateDenseMatrix, BackSubstituteDenseMatrix),
// written out for 2 x 2. False, with inverse left as it was, when it does
// not exist.
bool ScaledInverse(const double (&m)[2][2], double factor, double (&inverse)[2][2])
{
    double a00 = m[0][0] * factor;
    double a01 = m[0][1] * factor;
    double a10 = m[1][0] * factor;
    double a11 = m[1][1] * factor;
    double b00 = 1.0, b01 = 0.0, b10 = 0.0, b11 = 1.0;
    // Forward elimination: row 1 -= a10 / a00 row 0.
    if (a00 == 0.0)
        return false;
    double f = -a10 / a00;
    a11 += f * a01;
    b10 += f * b00;
    b11 += f * b01;
    if (a11 == 0.0)
        return false;
    // Back substitution: row 0 -= a01 / a11 row 1, then each row over its
    // pivot.
    f = -a01 / a11;
    b00 += f * b10;
    b01 += f * b11;
    double q = 1.0 / a00;
    b00 *= q;
    b01 *= q;
    q = 1.0 / a11;
    b10 *= q;
    b11 *= q;
    if (!std::isfinite(b00) || !std::isfinite(b01) || !std::isfinite(b10) || !std::isfinite(b11))
        return false;
    inverse[0][0] = b00;
    inverse[0][1] = b01;
    inverse[1][0] = b10;
    inverse[1][1] = b11;
    return true;
}

// DenseMatrixElementsWithin (m, 0, t) of the 2 x 2 array: true when every
// element lies in [-t, t].
bool AllWithinOfZero(const double (&m)[2][2], double t)
{
    for (const double(&row)[2] : m)
        for (double value : row)
            if (value < -t || value > t)
                return false;
    return true;
}

// ClearSmallDenseMatrixElements of the 2 x 2 array: the largest and the
// smallest element, taken from the first in the order of the rows, give the
// scale (the largest when its magnitude is not below the smallest's, else
// the smallest's magnitude); every element of a magnitude below 1e-12 of
// the scale becomes +0.
void ClearSmall2x2Elements(double (&m)[2][2])
{
    double largest = m[0][0];
    double smallest = m[0][0];
    for (const double(&row)[2] : m)
        for (double value : row)
            if (value > largest)
                largest = value;
    for (const double(&row)[2] : m)
        for (double value : row)
            if (value < smallest)
                smallest = value;
    const double scale = std::fabs(largest) >= std::fabs(smallest) ? largest : std::fabs(smallest);
    const double threshold = scale * 1e-12;
    for (double(&row)[2] : m)
        for (double& value : row)
            if (std::fabs(value) < threshold)
                value = 0.0;
}

// The fourteen moduli variables of the laminate result that the mode 3
// work writes, in this order: kSA, kCA, kNSA and kNCA (44, 45, 55 each),
// VRL_G_zx and VRL_G_yz.
constexpr int ModuliVars[14] = {VRL_kSA_44,  VRL_kSA_45,  VRL_kSA_55,  VRL_kCA_44,  VRL_kCA_45,
                                VRL_kCA_55,  VRL_kNSA_44, VRL_kNSA_45, VRL_kNSA_55, VRL_kNCA_44,
                                VRL_kNCA_45, VRL_kNCA_55, VRL_G_zx,    VRL_G_yz};

struct ModuliLists {
    DoubleVarList<14> moduli{ModuliVars};
};

// A 2 x 2 matrix over the elements of an array it does not own.
class Wrapped2x2 {
public:
    explicit Wrapped2x2(double (&elements)[2][2]) : rows_{elements[0], elements[1]} {}
    Wrapped2x2(const Wrapped2x2&) = delete;
    Wrapped2x2& operator=(const Wrapped2x2&) = delete;

    DenseMatrix* Matrix() { return &matrix_; }

private:
    double* rows_[2];
    DenseMatrix matrix_ = {2, 2, 0, rows_, nullptr};
};

// The three stored values of a symmetric 2 x 2 matrix (44, 45, 55: elements
// (0,0), (1,0) and (1,1)), or DBL_MAX for each when there is none.
void Symmetric2x2Values(const double (&m)[2][2], bool exists, double* values)
{
    values[0] = exists ? m[0][0] : DBL_MAX;
    values[1] = exists ? m[1][0] : DBL_MAX;
    values[2] = exists ? m[1][1] : DBL_MAX;
}

// The mode 3 work with K and h = VRL_h of the current laminate: VRL_kSA = K,
// VRL_kCA = K^-1, VRL_kNSA = K / h (each element times 1 / h), VRL_kNCA =
// (K / h)^-1, VRL_G_zx = 1 / kNCA(1,1), VRL_G_yz = 1 / kNCA(0,0); an inverse
// that does not exist (or an undefined or zero h) gives DBL_MAX values; a K
// whose elements all lie within 1e-12 of 0 gives DBL_MAX for all fourteen.
// Sets CALC_SHEAR_STIFFNESS; the result is current.
void StoreTransverseShearModuli(Handle result, const double (&K)[2][2])
{
    double h = GetItemDoubleVar(VRL_h, CurrentLaminate());
    bool thickness = IsDefined(h) && h != 0.0;
    double values[14];
    if (AllWithinOfZero(K, 1e-12)) {
        std::fill(values, values + 14, DBL_MAX);
    } else {
        double compliance[2][2];
        double normalStiffness[2][2] = {}; // read only with a thickness
        double normalCompliance[2][2];
        const bool complianceExists = ScaledInverse(K, 1.0, compliance);
        if (thickness)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    normalStiffness[i][j] = K[i][j] * (1.0 / h);
        const bool normalExists = thickness && ScaledInverse(K, 1.0 / h, normalCompliance);
        Symmetric2x2Values(K, true, values);
        Symmetric2x2Values(compliance, complianceExists, values + 3);
        Symmetric2x2Values(normalStiffness, thickness, values + 6);
        Symmetric2x2Values(normalCompliance, normalExists, values + 9);
        values[12] = normalExists ? 1.0 / normalCompliance[1][1] : DBL_MAX;
        values[13] = normalExists ? 1.0 / normalCompliance[0][0] : DBL_MAX;
    }
    ForStoreLayout<ModuliLists>().moduli.Write(result, values);
    SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | CALC_SHEAR_STIFFNESS, result);
    SetCurrentItem(result);
}

Handle CurrentPlyOrNull()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_PLY) : nullptr;
}

// The K that the active sharing keeps for the result at the pass's angle and
// z offset, the layers' plies made current in turn as the integration makes
// them; false, with nothing done, when there is none.
bool TakeSharedStiffness(const ShearPassContext& context, const LayerShearRecord* records, Handle result,
                         double (&K)[2][2])
{
    const ShearStiffnessSharing* sharing = ShearStiffnessSharing::Active();
    if (sharing == nullptr || sharing->result == nullptr || sharing->result != result ||
        !IsLiveItem(result, sharing->resultSerial) || sharing->phi != context.phi ||
        sharing->zOffset != context.zOffset)
        return false;
    for (int k = 0; k < context.layerCount; ++k)
        SetCurrentItem(records[k].ply);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            K[i][j] = sharing->K[i][j];
    return true;
}

// Keeps K of the result for the later passes of the active sharing.
void KeepSharedStiffness(const ShearPassContext& context, Handle result, const double (&K)[2][2])
{
    ShearStiffnessSharing* sharing = ShearStiffnessSharing::Active();
    if (sharing == nullptr)
        return;
    sharing->result = result;
    sharing->resultSerial = GetItemSerial(result);
    sharing->phi = context.phi;
    sharing->zOffset = context.zOffset;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            sharing->K[i][j] = K[i][j];
}

// The inverses G^-1 of the transverse shear stiffness G of plies at angles
// (PlyTransverseShear::At, inverted into zeros where singular), kept from
// pass to pass by the bits of the ply's G23 and G31 and of the angle, the
// only values they are made from; the oldest gives way to a new one.
class KeptShearInverses {
public:
    struct Key {
        uint64_t g23;
        uint64_t g31;
        uint64_t angle;
    };

    // The inverse kept for the key into S; false when none is.
    bool Find(const Key& key, double (&S)[2][2]) const
    {
        for (int e = 0; e < count_; ++e)
            if (entries_[e].key.g23 == key.g23 && entries_[e].key.g31 == key.g31 && entries_[e].key.angle == key.angle) {
                std::memcpy(S, entries_[e].S, sizeof(S));
                return true;
            }
        return false;
    }

    void Keep(const Key& key, const double (&S)[2][2])
    {
        Entry& entry = entries_[next_];
        entry.key = key;
        std::memcpy(entry.S, S, sizeof(S));
        next_ = (next_ + 1) % CAPACITY;
        count_ = std::min(count_ + 1, CAPACITY);
    }

private:
    static constexpr int CAPACITY = 16;
    struct Entry {
        Key key;
        double S[2][2];
    };
    Entry entries_[CAPACITY];
    int count_ = 0;
    int next_ = 0;
};

// The integration of CalcLaminateShearStiffness on local arrays, from the
// layers' shape matrices (layerShapes (k, depths, count, shapes) of each
// layer k in turn, as ShearStressShapesAt of its integrals): K, true
// when every layer had a ply with transverse shear moduli; else false with K
// zero. The inverse G^-1 of a ply and angle met
// before is taken again: the moduli of the current ply and the rotation of
// the angle are those it was made from.
template <typename LayerShapes>
bool IntegrateShearStiffness(const ShearPassContext& context, const LayerShearRecord* records,
                             LayerShapes layerShapes, double (&K)[2][2])
{
    K[0][0] = K[0][1] = K[1][0] = K[1][1] = 0.0;
    // The rows of F.
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    Pair F0 = {0.0, 0.0};
    Pair F1 = {0.0, 0.0};
    PlyTransverseShear shear;
    double gElements[2][2] = {};
    Wrapped2x2 G(gElements);
    struct KnownInverse {
        Handle ply;
        uint64_t angle;
        double S[2][2];
    };
    constexpr int KNOWN_CAPACITY = 8;
    KnownInverse known[KNOWN_CAPACITY];
    int knownCount = 0;
    Handle currentPly = nullptr;
    // The transverse shear moduli of the ply plyModuli, read once it has an
    // angle without a known inverse.
    Handle plyModuli = nullptr;
    double G23 = 0.0;
    double G31 = 0.0;
    thread_local KeptShearInverses keptInverses;
    for (int k = 0; k < context.layerCount; ++k) {
        const LayerShearRecord& record = records[k];
        if (record.ply == nullptr)
            return false;
        // The integration changes no current item: a ply made current for
        // the layer before stays so.
        if (k == 0 || record.ply != records[k - 1].ply) {
            SetCurrentItem(record.ply);
            currentPly = CurrentPlyOrNull();
        }
        const double angle = record.theta + context.phi;
        const uint64_t angleBits = std::bit_cast<uint64_t>(angle);
        const KnownInverse* inverse = nullptr;
        for (int e = 0; e < knownCount && inverse == nullptr; ++e)
            if (known[e].ply == currentPly && known[e].angle == angleBits)
                inverse = &known[e];
        KnownInverse made;
        if (inverse == nullptr) {
            made = {currentPly, angleBits, {}};
            // G^-1 as an earlier pass made it from the same moduli and angle.
            KeptShearInverses::Key key{};
            bool keyed = false;
            if (currentPly != nullptr && ShearInversesKept) {
                if (plyModuli != currentPly) {
                    G23 = GetPlyDoubleVar(VRP_G_23, currentPly);
                    G31 = GetPlyDoubleVar(VRP_G_31, currentPly);
                    plyModuli = currentPly;
                }
                // What PlyTransverseShear::At refuses.
                if (!IsDefined(G23) || !IsDefined(G31))
                    return false;
                key = {std::bit_cast<uint64_t>(G23), std::bit_cast<uint64_t>(G31), angleBits};
                keyed = true;
            }
            if (!keyed || !keptInverses.Find(key, made.S)) {
                if (shear.At(G.Matrix(), angle) == nullptr)
                    return false;
                // Invert2x2 of G into zeros.
                const double a11 = gElements[0][0];
                const double a12 = gElements[0][1];
                const double a21 = gElements[1][0];
                const double a22 = gElements[1][1];
                const double det = a11 * a22 - a21 * a12;
                if (det != 0.0) {
                    made.S[0][0] = a22 / det;
                    made.S[0][1] = -a12 / det;
                    made.S[1][0] = -a21 / det;
                    made.S[1][1] = a11 / det;
                }
                if (keyed)
                    keptInverses.Keep(key, made.S);
            }
            inverse = &made;
            if (knownCount < KNOWN_CAPACITY)
                known[knownCount++] = made;
        }
        const double(&S)[2][2] = inverse->S;
        double half = (record.zBottom - record.zTop) / 2.0;
        double depths[3];
        for (int g = 0; g < 3; ++g)
            depths[g] = (GaussAbscissae[g] + 1.0) * half + record.zTop;
        double shapes[3][2][2];
        layerShapes(k, depths, 3, shapes);
        // Per point F += w T^t (S T), each element of a product of 2 x 2
        // arrays summed from +0 in the order of k, a row of two elements
        // at a time.
        for (int g = 0; g < 3; ++g) {
            const double(&T)[2][2] = shapes[g];
            const Pair T0 = {T[0][0], T[0][1]};
            const Pair T1 = {T[1][0], T[1][1]};
            const Pair ST0 = (0.0 + S[0][0] * T0) + S[0][1] * T1;
            const Pair ST1 = (0.0 + S[1][0] * T0) + S[1][1] * T1;
            const double weight = GaussWeights[g] * half;
            F0 = F0 + weight * ((0.0 + T[0][0] * ST0) + T[1][0] * ST1);
            F1 = F1 + weight * ((0.0 + T[0][1] * ST0) + T[1][1] * ST1);
        }
    }
    const double F[2][2] = {{F0[0], F0[1]}, {F1[0], F1[1]}};
    // Invert2x2 of F into zeros.
    const double det = F[0][0] * F[1][1] - F[1][0] * F[0][1];
    if (det != 0.0) {
        K[0][0] = F[1][1] / det;
        K[0][1] = -F[0][1] / det;
        K[1][0] = -F[1][0] / det;
        K[1][1] = F[0][0] / det;
    }
    ClearSmall2x2Elements(K);
    return true;
}

// K of the pass's layers into the array (CalcLaminateShearStiffness): the
// sharing's, else integrated from the layers' shape matrices
// (IntegrateShearStiffness).
template <typename LayerShapes>
void LaminateShearStiffness(const ShearPassContext& context, const LayerShearRecord* records, Handle result,
                            LayerShapes layerShapes, double (&K)[2][2])
{
    if (TakeSharedStiffness(context, records, result, K))
        return;
    if (IntegrateShearStiffness(context, records, layerShapes, K))
        KeepSharedStiffness(context, result, K);
}

// The records of mode 3 passes, each with a Qbar matrix over storage of its
// own (A and B left null: the pass takes the integrals on local arrays), kept
// from pass to pass (a pass of a mode runs alone).
class StiffnessPassRecords {
public:
    // count records, cleared, with Qbar matrices of their own, whose
    // elements the record build writes (all nine, or it has the record
    // share an earlier record's matrix).
    LayerShearRecord* Take(int count)
    {
        if (count < 1)
            return nullptr;
        const size_t n = static_cast<size_t>(count);
        if (records_.size() < n) {
            records_.resize(n);
            matrices_.resize(n);
            rowTables_.resize(3 * n);
            elements_.resize(9 * n);
            for (size_t k = 0; k < n; ++k) {
                for (int r = 0; r < 3; ++r)
                    rowTables_[3 * k + r] = elements_.data() + 9 * k + 3 * r;
                matrices_[k] = {3, 3, 0, rowTables_.data() + 3 * k, nullptr};
            }
        }
        for (size_t k = 0; k < n; ++k) {
            records_[k] = LayerShearRecord{};
            records_[k].Qbar = &matrices_[k];
        }
        return records_.data();
    }

private:
    std::vector<LayerShearRecord> records_;
    std::vector<DenseMatrix> matrices_;
    std::vector<double*> rowTables_;
    std::vector<double> elements_;
};

// The laminate result at phi of a prepared pass, as NewShearStiffnessScratch
// finds it: the one PrepareShearPass made current, whose stiffness is
// computed, is found again and made current with nothing else done; else
// the look-up runs.
Handle StiffnessResultOf(const ShearPassContext& context)
{
    // The bit of VRL_EgnCalcStat that LamGetResultAtAngle checks.
    constexpr int STIFFNESS_COMPUTED = 1;
    Handle result = ShearPassResult(context);
    if (result != nullptr && (GetItemIntVar(result, VRL_EgnCalcStat) & STIFFNESS_COMPUTED) != 0 &&
        CurrentCase != nullptr && GetCurrentItem(IT_LAMRES) == result)
        return result;
    return LamGetResultAtAngle(context.phi);
}

} // namespace

// A44 = sum G44 t, A45 = sum G45 t, A55 = sum G55 t over the layers, each
// ply's transverse shear stiffness turned to the laminate angle plus the
// layer angle; CA is the inverse of that 2 x 2 matrix.
void LamCalcOopShear(double theta)
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr)
        return;
    Handle result = FindOrCreateLamResult(theta);
    if (result == nullptr)
        return;
    int status = GetItemIntVar(result, VRL_EgnCalcStat);
    if (IsDefined(GetItemDoubleVar(VRL_SA_44, result))) {
        SetItemIntVar(VRL_EgnCalcStat, status | 2, result);
        return;
    }

    int layerCount = GetItemIntVar(laminate, VRL_n);
    bool complete = layerCount > 0 && NthChildOfType(laminate, IT_LAYER, layerCount - 1) != nullptr;
    // The layers' terms of A44, A45 and A55, a run of layerCount each, kept
    // between calls.
    thread_local std::vector<double> terms;
    terms.resize(complete ? 3 * static_cast<size_t>(layerCount) : 0);
    double* a44 = terms.data();
    double* a45 = a44 + (complete ? layerCount : 0);
    double* a55 = a45 + (complete ? layerCount : 0);
    Scaled2x2 shearStiffness;
    DenseMatrix* G = shearStiffness.Matrix();
    PlyResultContext plyResults;
    PlyTransverseShear shear;
    // The plies and angles whose in-plane result an earlier layer found or
    // computed. Asking again would only select that result and set the
    // rotation of its angle, which the next layer's ply selection and
    // request replace: only the last layer asks again. Kept between calls.
    struct KnownInPlane {
        Handle ply;
        double angle;
    };
    thread_local std::vector<KnownInPlane> known;
    known.clear();
    auto isKnown = [](Handle ply, double angle) {
        for (const KnownInPlane& entry : known)
            if (entry.ply == ply && entry.angle == angle)
                return true;
        return false;
    };
    // The ply is looked up by name only when the name differs from the
    // previous layer's.
    const char* previousName = nullptr;
    Handle previousPly = nullptr;
    Handle layer = complete ? NthChildOfType(laminate, IT_LAYER, 0) : nullptr;
    for (int k = 0; complete && k < layerCount; ++k, layer = layer->next) {
        while (layer->type != IT_LAYER)
            layer = layer->next;
        SetCurrentItem(layer);
        const char* plyName = ItemTextOrNull(VRY_LPly, layer);
        double layerAngle = GetItemDoubleVar(VRY_Ltheta, layer);
        double t = GetItemDoubleVar(VRY_Lt, layer);
        Handle ply = nullptr;
        if (previousPly != nullptr && plyName != nullptr && std::strcmp(previousName, plyName) == 0) {
            ply = previousPly;
            SetCurrentItem(ply);
        } else if (plyName != nullptr) {
            ply = SetItemByName(IT_PLY, plyName);
        }
        previousName = plyName;
        previousPly = ply;
        if (ply == nullptr || !IsDefined(layerAngle) || !IsDefined(t)) {
            complete = false;
            break;
        }
        const double angle = theta + layerAngle;
        const bool ask = k == layerCount - 1 || !isKnown(ply, angle);
        if ((ask && !plyResults.InPlaneAt(angle)) || shear.At(G, angle) == nullptr) {
            complete = false;
            break;
        }
        if (ask)
            known.push_back({ply, angle});
        a44[k] = G->row[0][0] * t;
        a45[k] = G->row[0][1] * t;
        a55[k] = G->row[1][1] * t;
    }
    SetCurrentItem(result);
    if (!complete) {
        SetItemDoubleVar(DBL_MAX, VRL_SA_44, result);
        SetItemDoubleVar(DBL_MAX, VRL_SA_45, result);
        SetItemDoubleVar(DBL_MAX, VRL_SA_55, result);
        return;
    }

    // The orders that sort the terms are kept from the previous computation,
    // which mostly had the same laminate.
    thread_local std::vector<int> orders[3];
    double SA44 = (GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL) != 0
                      ? GetMetalSandwichCoreShearTerm()
                      : SortedSumInOrder(a44, layerCount, orders[0]);
    double SA45 = SortedSumInOrder(a45, layerCount, orders[1]);
    double SA55 = SortedSumInOrder(a55, layerCount, orders[2]);
    SetCurrentItem(result);
    SetItemDoubleVar(SA44, VRL_SA_44, result);
    SetItemDoubleVar(SA45, VRL_SA_45, result);
    SetItemDoubleVar(SA55, VRL_SA_55, result);
    double det = SA55 * SA44 - SA45 * SA45;
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : SA55 / det, VRL_CA_44, result);
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : -SA45 / det, VRL_CA_45, result);
    SetItemDoubleVar(det == 0.0 ? DBL_MAX : SA44 / det, VRL_CA_55, result);
    SetItemIntVar(VRL_EgnCalcStat, status | 2, result);
}

void SetShearInversesKept(bool on)
{
    ShearInversesKept = on;
}

int LamCalcTransverseShearModuli(double angle)
{
    Handle options = OptionsItem();
    if (options != nullptr)
        SetItemDoubleVar(angle, VRG_LamAngle, options);
    if (CurrentLaminate() == nullptr)
        return 0;
    // RunShearStiffnessPass with the mode's work, on records kept from pass
    // to pass and the integrals on local arrays.
    // The pass reads b and d only as the columns of the shape matrices,
    // which are read from the laminate result it prepared, with no copy
    // into the context's matrices.
    ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_STIFFNESS);
    thread_local StiffnessPassRecords kept;
    int ran = 0;
    Handle result = nullptr;
    LayerShearRecord* records = nullptr;
    // The integrals of each layer onto those of the layers above it, taken
    // with its shape matrices.
    LayerShapeRun run;
    const bool prepared = PrepareShearPassWithoutMatrices(context) != 0;
    if (prepared)
        run.columns = PreparedShearShapeColumns(context);
    if (prepared && (result = StiffnessResultOf(context)) != nullptr &&
        (records = kept.Take(context.layerCount)) != nullptr) {
        BuildLayerShearRecords(records, context, context.layerCount);
        // The integration's depths lie within their layers.
        const bool uncoupled = LayerShapesUncoupled(run, context.zOffset, records, context.layerCount);
        double K[2][2];
        LaminateShearStiffness(
            context, records, result,
            [&](int k, const double* depths, int count, double(*shapes)[2][2]) {
                if (uncoupled)
                    AccumulateUncoupledLayerShapes(run, context.zOffset, records[k], depths, count, shapes);
                else
                    AccumulateLayerShapes(run, context.zOffset, records[k], depths, count, shapes);
            },
            K);
        StoreTransverseShearModuli(result, K);
        ran = 1;
    }
    EndShearPass(nullptr, context, nullptr);
    return ran;
}

void LamCalcShearCorrection()
{
    if (CurrentLaminate() == nullptr)
        return;
    RunShearStiffnessPass(SHEAR_PASS_CORRECTION, LamStoreShearCorrection);
}

ShearStiffnessSharing::ShearStiffnessSharing() : outer_(ActiveSharing)
{
    ActiveSharing = this;
}

ShearStiffnessSharing::~ShearStiffnessSharing()
{
    ActiveSharing = outer_;
}

ShearStiffnessSharing* ShearStiffnessSharing::Active()
{
    return ActiveSharing;
}

DenseMatrix* CalcLaminateShearStiffness(ShearStiffnessScratch& scratch, ShearPassContext& context,
                                        const LayerShearRecord* records)
{
    ZeroDenseMatrix(scratch.accumulator);
    DenseMatrix* K = ZeroDenseMatrix(scratch.result);
    double stiffness[2][2];
    const ShearShapeColumns columns = ShearShapeColumnsOf(context.b, context.d);
    LaminateShearStiffness(
        context, records, scratch.laminateResult,
        [&](int k, const double* depths, int count, double(*shapes)[2][2]) {
            ShearStressShapesAt(columns, context.zOffset,
                                LayerIntegralsOf(records[k].Qbar, records[k].A, records[k].B), depths, count,
                                records[k].zBottom, shapes);
        },
        stiffness);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            K->row[i][j] = stiffness[i][j];
    return K;
}

void LamStoreShearCorrection(ShearStiffnessScratch& scratch, ShearPassContext& context,
                             const LayerShearRecord* records)
{
    Handle result = scratch.laminateResult;
    for (int var : {VRL_k_44, VRL_k_55, VRL_k_45})
        SetItemDoubleVar(DBL_MAX, var, result);
    const DenseMatrix* K = CalcLaminateShearStiffness(scratch, context, records);
    DenseMatrix* H = scratch.H;
    ZeroDenseMatrix(H);
    LamFillFEStiffnessMatrix(H, VRL_SA_45, context.phi);
    double l[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            l[i][j] = CorrectionFactor(H->row[i][j], K->row[i][j]);
    bool metalCore = (context.laminateType & LT_SANDW_METAL) != 0;
    SetItemDoubleVar(metalCore ? 1.0 : l[0][0], VRL_k_44, result);
    SetItemDoubleVar(l[1][1], VRL_k_55, result);
    SetItemDoubleVar(metalCore ? 0.0 : l[0][1], VRL_k_45, result);
    SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | CALC_SHEAR_CORRECTION, result);
    SetCurrentItem(result);
}

