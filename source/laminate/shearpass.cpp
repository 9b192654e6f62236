// The machinery the through-thickness shear passes share: their contexts, the
// layer records with the running stiffness integrals, and the shape matrix
// that turns transverse shear forces into transverse shear stresses at a
// depth (equilibrium of the in-plane stress gradients, integrated from the
// top surface; Reddy, Mechanics of Laminated Composite Plates and Shells, 2nd
// ed., section 3.8).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "laminate/shearpass_internal.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

namespace {

ShearPassContext PassContexts[3];

// The laminate result at phi of each mode's pass that PrepareShearPass found
// (null before and when it found none).
Handle PreparedResults[3];

Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// Frees the matrix and clears the reference. Only a matrix that owns its
// storage has anything for FreeDenseMatrix to free: the records' matrices and
// those of the kept storages wrap storage they do not own.
void Release(DenseMatrix*& m)
{
    if (m != nullptr && (m->flags & DM_OWNS_STORAGE) != 0)
        FreeDenseMatrix(m);
    m = nullptr;
}

// Makes m a rows x cols matrix (at most 3 x 3) over the row table and the
// nine elements given, which it zeroes, with DM_OWNS_STORAGE clear:
// FreeDenseMatrix leaves it alone and the storage belongs to whoever provided
// it.
DenseMatrix* WrapMatrix(DenseMatrix& m, int rows, int cols, double** rowTable, double* elements)
{
    std::fill_n(elements, 9, 0.0);
    m.rows = rows;
    m.cols = cols;
    m.flags = 0;
    m.data = nullptr;
    m.row = rowTable;
    for (int r = 0; r < rows; ++r)
        m.row[r] = elements + 3 * r;
    return &m;
}

// Storage for up to N matrices of at most 3 x 3, handed out in turn by Take.
template <int N>
struct MatrixStorage {
    DenseMatrix matrices[N];
    double* rowTables[N][3];
    double elements[N][9];
    int next = 0;

    // The next matrix, zeroed and wrapped over its slot.
    DenseMatrix* Take(int rows, int cols)
    {
        assert(next < N);
        DenseMatrix* m = WrapMatrix(matrices[next], rows, cols, rowTables[next], elements[next]);
        ++next;
        return m;
    }
};

// The storage of each mode's context matrices and of its stiffness scratch,
// kept from pass to pass (a pass of a mode runs alone).
MatrixStorage<3> ContextStorages[3];
MatrixStorage<6> ScratchStorages[3];

void ReleaseContextMatrices(ShearPassContext& context)
{
    Release(context.b);
    Release(context.d);
    Release(context.T);
}

// Sets up the zeroed matrices of the context's mode in its storage: b and d
// 3 x 3, T 2 x 2.
void AllocateContextMatrices(ShearPassContext& context)
{
    MatrixStorage<3>& storage = ContextStorages[context.mode - 1];
    storage.next = 0;
    context.b = storage.Take(3, 3);
    context.d = storage.Take(3, 3);
    context.T = storage.Take(2, 2);
}

// A block of layer records keeps its size in bytes in a header before the
// records; a block that a pass has ended waits in SpareRecordBlocks (one for
// each mode that may run at once) for the next pass that fits in it. The
// passes of the modes may run on different threads: SpareBlocksLock guards
// the spares.
struct alignas(std::max_align_t) RecordBlockHeader {
    size_t bytes;
};

RecordBlockHeader* SpareRecordBlocks[3];
std::mutex SpareBlocksLock;

RecordBlockHeader* HeaderOf(LayerShearRecord* records)
{
    return reinterpret_cast<RecordBlockHeader*>(records) - 1;
}

// A spare block of at least the bytes, taken from the spares, or a new one;
// null when memory runs out.
RecordBlockHeader* TakeRecordBlock(size_t bytes)
{
    {
        std::lock_guard<std::mutex> guard(SpareBlocksLock);
        for (RecordBlockHeader*& spare : SpareRecordBlocks) {
            if (spare != nullptr && spare->bytes >= bytes) {
                RecordBlockHeader* header = spare;
                spare = nullptr;
                return header;
            }
        }
    }
    auto* header = static_cast<RecordBlockHeader*>(std::malloc(sizeof(RecordBlockHeader) + bytes));
    if (header != nullptr)
        header->bytes = bytes;
    return header;
}

// Keeps the block of the records as a spare, in place of a smaller spare
// when every place is taken; frees whichever block is not kept.
void GiveBackRecordBlock(LayerShearRecord* records)
{
    RecordBlockHeader* header = HeaderOf(records);
    {
        std::lock_guard<std::mutex> guard(SpareBlocksLock);
        RecordBlockHeader** smallest = &SpareRecordBlocks[0];
        for (RecordBlockHeader*& spare : SpareRecordBlocks) {
            if (spare == nullptr) {
                spare = header;
                return;
            }
            if (spare->bytes < (*smallest)->bytes)
                smallest = &spare;
        }
        if ((*smallest)->bytes < header->bytes)
            std::swap(*smallest, header);
    }
    std::free(header);
}

// The number of layers (children of IT_LAYER) of the laminate that each
// mode's pass counted last, kept while the store's layout and the change
// count of the layers stay: a layer made, linked, unlinked, moved or freed
// counts as a change of the layers. The count stops at the count asked for
// (partial): a laminate's layers mostly follow its other children, so the
// walk goes from the last child and ends at the last layer needed.
struct KeptLayerCount {
    Handle laminate = nullptr;
    uint64_t layout = 0;
    uint64_t changes = 0;
    int count = -1;
    // The walk stopped before the first child: the laminate may have more.
    bool partial = false;
};
KeptLayerCount KeptLayerCounts[3];

// True when the laminate has at least count layers (CountChildItemsOfType
// (laminate, IT_LAYER) >= count), counted again unless the mode's kept count,
// or else another mode's, is of the laminate and the store as it is and
// answers for count (another mode's is then kept for this one). A laminate
// with children left to create is counted (which creates them), as is a
// count below 1 (none).
bool HasLayers(int mode, Handle laminate, int count)
{
    if (count <= 0)
        return true;
    KeptLayerCount& kept = KeptLayerCounts[mode - 1];
    const uint64_t changes = StoreChangeCount(IT_LAYER);
    const uint64_t layout = StoreLayoutGeneration();
    auto answers = [&](const KeptLayerCount& entry) {
        return entry.count >= 0 && entry.laminate == laminate && entry.changes == changes && entry.layout == layout &&
               !(entry.partial && entry.count < count);
    };
    const bool pending = (laminate->flags & ITEM_CHILDREN_PENDING) != 0;
    if (pending || !answers(kept)) {
        const KeptLayerCount* other = nullptr;
        for (int m = 0; !pending && other == nullptr && m < 3; ++m)
            if (m != mode - 1 && answers(KeptLayerCounts[m]))
                other = &KeptLayerCounts[m];
        if (other != nullptr) {
            kept = *other;
        } else {
            int layers = 0;
            Handle child = LastChild(laminate);
            for (; child != nullptr && layers < count; child = child->previous)
                layers += child->type == IT_LAYER ? 1 : 0;
            kept = {laminate, layout, changes, layers, child != nullptr};
        }
    }
    return kept.count >= count;
}

// The variables that PrepareShearPass reads, at their places.
struct PassInputVars {
    VarAtPlace<double> lamAngle{VRG_LamAngle};
    VarAtPlace<double> lamOffZ{VRG_LamOff_z};
    VarAtPlace<int> layerCount{VRL_n};
    VarAtPlace<int> laminateType{VRL_iLaminateType};
    VarAtPlace<int> calcStatus{VRL_EgnCalcStat};
    MatrixAtPlace b{VRL_CB, SK_MAT3};
    MatrixAtPlace d{VRL_CD, SK_MAT3};
};

// True when the nine values of a 3 x 3 matrix variable are all finite
// numbers.
[[gnu::always_inline]] inline bool UsableMatrixValues(const double* values)
{
    // Finite (x - x is +0) and defined (not DBL_MAX), two values at a time.
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    using Mask = long long __attribute__((vector_size(2 * sizeof(long long))));
    const Pair undefined = {DBL_MAX, DBL_MAX};
    Pair sums = {0.0, 0.0};
    Mask anyUndefined = {0, 0};
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        Pair pair;
        std::memcpy(&pair, values + i, sizeof pair);
        sums += pair - pair;
        anyUndefined |= pair == undefined;
    }
    const double last = values[8];
    return sums[0] + sums[1] + (last - last) == 0.0 && (anyUndefined[0] | anyUndefined[1]) == 0 && IsDefined(last);
}

// True when none of the nine values of a 3 x 3 matrix variable is DBL_MAX
// (IsDefined of each), two values at a time.
[[gnu::always_inline]] inline bool DefinedMatrixValues(const double* values)
{
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    using Mask = long long __attribute__((vector_size(2 * sizeof(long long))));
    const Pair undefined = {DBL_MAX, DBL_MAX};
    Mask anyUndefined = {0, 0};
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        Pair pair;
        std::memcpy(&pair, values + i, sizeof pair);
        anyUndefined |= pair == undefined;
    }
    return (anyUndefined[0] | anyUndefined[1]) == 0 && IsDefined(values[8]);
}

// Whether a 3 x 3 matrix variable of the item is there and usable
// (UsableMatrixValues).
[[gnu::always_inline]] inline bool UsableItemMatrix(Handle item, const MatrixAtPlace& var)
{
    const double* values = var.Of(item);
    return values != nullptr && UsableMatrixValues(values);
}

// Copies a 3 x 3 matrix variable of the item into m (none for a null m);
// false, with m left as it was, when it is missing or not usable.
bool CopyItemMatrix(Handle item, const MatrixAtPlace& var, DenseMatrix* m)
{
    const double* values = var.Of(item);
    if (values == nullptr || !UsableMatrixValues(values))
        return false;
    if (m == nullptr)
        return true;
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        double* row = m->row[r];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
            row[c] = values[3 * r + c];
    }
    return true;
}

// VRG_LamAngle of the options item; 0 when it cannot be read or is
// undefined.
double PassAngle(const PassInputVars& vars, Handle options)
{
    double angle = options != nullptr ? vars.lamAngle.Of(options) : 0.0;
    return IsDefined(angle) && std::isfinite(angle) ? angle : 0.0;
}

// VRG_LamOff_z of the options item as the laminate stiffness applies it: 0
// without options item or beyond RF_CRIT.
double PassZOffset(const PassInputVars& vars, Handle options)
{
    double offset = options != nullptr ? vars.lamOffZ.Of(options) : 0.0;
    return std::fabs(offset) > RF_CRIT ? 0.0 : offset;
}

// The value of type T at a place of the item.
template <typename T>
T ValueAtPlace(Handle item, int place)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(item) + place);
}

// The variables of a layer and its ply that a layer record holds.
struct LayerRecordVars {
    VarAtPlace<Handle> ply{VRY_LhPly};
    VarAtPlace<double> theta{VRY_Ltheta};
    VarAtPlace<double> zTop{VRY_Lzt};
    VarAtPlace<double> zBottom{VRY_Lzb};
    VarAtPlace<int> kind{VRP_Physical};
    // The places of the layer's variables in IT_LAYER items and of the kind
    // in IT_PLY items, where the accessors read them there (else -1).
    int plyPlace = DirectPlace(IT_LAYER, VRY_LhPly, SK_HANDLE);
    int thetaPlace = DirectPlace(IT_LAYER, VRY_Ltheta, SK_DOUBLE);
    int zTopPlace = DirectPlace(IT_LAYER, VRY_Lzt, SK_DOUBLE);
    int zBottomPlace = DirectPlace(IT_LAYER, VRY_Lzb, SK_DOUBLE);
    int kindPlace = DirectPlace(IT_PLY, VRP_Physical, SK_INT);
    bool atPlaces = plyPlace >= 0 && thetaPlace >= 0 && zTopPlace >= 0 && zBottomPlace >= 0 && kindPlace >= 0;
};

// Copies nine values, row by row, into the 3 x 3 matrix m: all of them read
// before any is written, a row a copy.
[[gnu::always_inline]] inline void CopyRowsInto(const double* values, DenseMatrix* m)
{
    double copy[9];
    std::memcpy(copy, values, sizeof copy);
    double* const* rows = m->row;
    std::memcpy(rows[0], copy, 3 * sizeof(double));
    std::memcpy(rows[1], copy + 3, 3 * sizeof(double));
    std::memcpy(rows[2], copy + 6, 3 * sizeof(double));
}

// The variables that a run of PlyQbarRun reads, at their places.
struct PlyRunVars {
    VarAtPlace<double> plyAngle{VRG_PlyAngle};
    VarAtPlace<double> qBar11{VRP_Q_bar_11};
};

// The in-plane stiffness Qbar of plies at angles for a run of layers, each
// as LayerFillQbar gives it: the ply current and VRG_PlyAngle set to the
// angle for EvalPlyStiffness2D, which leaves the rotation of the angle set;
// Finish puts back VRG_PlyAngle and the current ply of the start (so that
// the current ply result is cleared) once any ply was made current. A ply and
// angle that an earlier layer of the run evaluated to a defined Qbar would
// find its result holding the family and only select it and set the rotation
// of its angle: the Qbar is copied from that layer, and the rotation of the
// last copy is set before the next evaluation or in Finish. A run that
// fills no matrices stores and leaves current what one that does leaves; it
// evaluates only a ply and angle whose result does not yet hold the family
// (StandsInForEvaluation).
class PlyQbarRun {
public:
    PlyQbarRun() = default;
    PlyQbarRun(const PlyQbarRun&) = delete;
    PlyQbarRun& operator=(const PlyQbarRun&) = delete;

    // The Qbar of the ply at the angle (degrees, taken into [-180, 180]) into
    // the 3 x 3 matrix (none for a null matrix); 0 without ply or options
    // item and where the ply's in-plane stiffness cannot be computed.
    void Fill(Handle ply, double angle, DenseMatrix* matrix)
    {
        if (ply == nullptr || options_ == nullptr) {
            ZeroDenseMatrix(matrix);
            return;
        }
        angle = WithinHalfTurn(angle);
        for (int e = 0; e < knownCount_; ++e) {
            if (known_[e].ply == ply && known_[e].angle == angle) {
                if (matrix != nullptr)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            matrix->row[i][j] = known_[e].Qbar->row[i][j];
                rotationPending_ = true;
                pendingAngle_ = angle;
                return;
            }
        }
        FillUnknown(ply, angle, matrix);
    }

    // Fill of a ply and angle (taken into [-180, 180] already) that no
    // earlier layer of the run has.
    void FillUnknown(Handle ply, double angle, DenseMatrix* matrix)
    {
        if (!plyChanged_) {
            runVars_ = &ForStoreLayout<PlyRunVars>();
            rows_ = &ForStoreLayout<PlyResultContext::Rows>();
            previousPly_ = GetCurrentItem(IT_PLY);
            previousAngle_ = runVars_->plyAngle.Of(options_);
            currentPly_ = previousPly_;
            plyChanged_ = true;
        }
        if (StandsInForEvaluation(ply, angle, matrix))
            return;
        SetRotationOfCopy();
        SetItemDoubleVar(angle, VRG_PlyAngle, options_);
        SetCurrentItem(ply);
        EvalPlyStiffness2D();
        currentPly_ = GetCurrentItem(IT_PLY);
        const double* Qbar = ItemMatrixToRead(GetCurrentItem(IT_PLYRES), VRP_Q_bar);
        bool defined = Qbar != nullptr;
        for (int i = 0; defined && i < 9; ++i)
            defined = IsDefined(Qbar[i]);
        if (!defined) {
            ZeroDenseMatrix(matrix);
            return;
        }
        if (matrix != nullptr)
            CopyRowsInto(Qbar, matrix);
        if (knownCount_ < KNOWN_CAPACITY)
            known_[knownCount_++] = {ply, angle, matrix};
    }

    // Fill, except that a ply and angle that an earlier layer of the run
    // filled a matrix for has matrix point to that one (which the run's
    // caller keeps unchanged while it reads either), with nothing copied.
    void FillOrShare(Handle ply, double angle, DenseMatrix*& matrix)
    {
        if (matrix != nullptr && ply != nullptr && options_ != nullptr) {
            const double within = WithinHalfTurn(angle);
            for (int e = 0; e < knownCount_; ++e) {
                if (known_[e].ply == ply && known_[e].angle == within) {
                    matrix = known_[e].Qbar;
                    rotationPending_ = true;
                    pendingAngle_ = within;
                    return;
                }
            }
            FillUnknown(ply, within, matrix);
            return;
        }
        Fill(ply, angle, matrix);
    }

    void Finish()
    {
        SetRotationOfCopy();
        if (!plyChanged_)
            return;
        RestoreCurrentItem(previousPly_, IT_PLY);
        SetItemDoubleVar(previousAngle_, VRG_PlyAngle, options_);
    }

private:
    // Without a matrix to fill, an evaluation of a ply whose result at the
    // angle (an angle that EvalPlyStiffness2D reads back as it is) already
    // holds the family only makes the ply and that result current and sets
    // the rotation of the angle. Finish puts back the current ply, which
    // clears the current ply result, and the ply angle; of the rotations the
    // last one set stays, except that the kept sines and cosines of an angle
    // of 0 are those of the first zero asked for, +0 or -0, so a zero's
    // rotation is set in turn. What stays of making the ply current is
    // whether the current ply changed at all (the parent type of IT_STRESS):
    // the ply is made current where it is not. With a matrix to fill, the
    // evaluation would read the Qbar of that same result (the one it makes
    // current): where all of it is defined, it is copied from there. True
    // when the evaluation is stood in for so; the ply and angle are then
    // known.
    bool StandsInForEvaluation(Handle ply, double angle, DenseMatrix* matrix)
    {
        if (!(angle >= -180.0 && angle <= 180.0))
            return false;
        const PlyResultContext::Rows& rows = *rows_;
        Handle result = FindChildByKey(ply, IT_PLYRES, rows.theta, angle);
        if (result == nullptr || !IsDefined(runVars_->qBar11.Of(result)))
            return false;
        if (matrix != nullptr) {
            const double* Qbar = rows.qBar.Of(result);
            if (Qbar == nullptr || !DefinedMatrixValues(Qbar))
                return false;
            CopyRowsInto(Qbar, matrix);
        }
        if (currentPly_ != ply) {
            SetCurrentItem(ply);
            currentPly_ = ply;
        }
        rotationPending_ = true;
        pendingAngle_ = angle;
        if (angle == 0.0)
            SetRotationOfCopy();
        if (knownCount_ < KNOWN_CAPACITY)
            known_[knownCount_++] = {ply, angle, matrix};
        return true;
    }

    // Sets the rotation of the angle of the copies since the last evaluation,
    // as the evaluation of the last of them would have.
    void SetRotationOfCopy()
    {
        if (rotationPending_)
            SetTransformationAngle(pendingAngle_);
        rotationPending_ = false;
    }

    // The plies and angles evaluated so far, with the matrix filled for each;
    // a run of more distinct ones evaluates the rest each time.
    struct Known {
        Handle ply;
        double angle;
        DenseMatrix* Qbar;
    };
    static constexpr int KNOWN_CAPACITY = 16;

    Handle options_ = OptionsItem();
    bool plyChanged_ = false;
    // The variables of the run at their places, had with its first
    // evaluation (or stand-in).
    const PlyRunVars* runVars_ = nullptr;
    const PlyResultContext::Rows* rows_ = nullptr;
    Handle previousPly_ = nullptr;
    double previousAngle_ = 0.0;
    // The current ply since the run changed it first.
    Handle currentPly_ = nullptr;
    bool rotationPending_ = false;
    double pendingAngle_ = 0.0;
    Known known_[KNOWN_CAPACITY];
    int knownCount_ = 0;
};

} // namespace

double WithinHalfTurn(double angle)
{
    return angle >= -180.0 && angle <= 180.0 ? angle : std::remainder(angle, 360.0);
}

void RestoreCurrentItem(Handle remembered, int type)
{
    if (remembered != nullptr)
        SetCurrentItem(remembered);
    else if (CurrentCase != nullptr)
        ClearCurrentItemTree(type);
}

ShearPassContext& ShearPassContextOf(int mode)
{
    assert(mode >= SHEAR_PASS_STRESSES && mode <= SHEAR_PASS_STIFFNESS);
    ShearPassContext& context = PassContexts[mode - 1];
    context.mode = mode;
    return context;
}

namespace {

// PrepareShearPass, with the context's matrices made and b and d copied
// only with matrices (else they stay null, and b and d are only checked).
int PrepareShearPassOf(ShearPassContext& context, bool matrices)
{
    [[maybe_unused]] bool wasBusy = context.busy.exchange(true);
    assert(!wasBusy && "a shear pass of this mode is already running");
    ReleaseContextMatrices(context);
    context.layerCount = 0;
    context.totalPointCount = 0;
    context.laminateType = 0;
    context.loadType = 0;
    context.Qx = context.Qy = 0.0;
    PreparedResults[context.mode - 1] = nullptr;
    const PassInputVars& vars = ForStoreLayout<PassInputVars>();
    const Handle options = OptionsItem();
    context.phi = PassAngle(vars, options);
    context.zOffset = PassZOffset(vars, options);

    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return 0;
    Handle result = LamGetResultAtAngle(context.phi);
    PreparedResults[context.mode - 1] = result;
    if (result == nullptr)
        return 0;
    context.layerCount = vars.layerCount.Of(laminate);
    context.laminateType = vars.laminateType.Of(laminate);
    if (matrices)
        AllocateContextMatrices(context);
    bool usable = context.layerCount > 0 &&
                  HasLayers(context.mode, laminate, context.layerCount) &&
                  (matrices ? CopyItemMatrix(result, vars.b, context.b) && CopyItemMatrix(result, vars.d, context.d)
                            : UsableItemMatrix(result, vars.b) && UsableItemMatrix(result, vars.d));
    if (!usable)
        return 0;
    int status = vars.calcStatus.Of(result);
    if (context.mode == SHEAR_PASS_CORRECTION && (status & CALC_SHEAR_CORRECTION) != 0)
        return 0;
    if (context.mode == SHEAR_PASS_STIFFNESS && (status & CALC_SHEAR_STIFFNESS) != 0)
        return 0;
    return 1;
}

} // namespace

int PrepareShearPass(ShearPassContext& context)
{
    return PrepareShearPassOf(context, true);
}

int PrepareShearPassWithoutMatrices(ShearPassContext& context)
{
    return PrepareShearPassOf(context, false);
}

void CopyShearPassMatrices(ShearPassContext& context)
{
    const PassInputVars& vars = ForStoreLayout<PassInputVars>();
    const Handle result = PreparedResults[context.mode - 1];
    ReleaseContextMatrices(context);
    AllocateContextMatrices(context);
    CopyItemMatrix(result, vars.b, context.b);
    CopyItemMatrix(result, vars.d, context.d);
}

Handle ShearPassResult(const ShearPassContext& context)
{
    return PreparedResults[context.mode - 1];
}

LayerShearRecord* NewLayerShearRecords(int count, bool withMatrices)
{
    if (count < 1)
        return nullptr;
    // One block holds the records and, after them, their Qbar, A and B
    // matrices: the matrix records, their row tables and their elements. The
    // matrices wrap storage of the block (DM_OWNS_STORAGE clear), so that
    // FreeDenseMatrix leaves them alone and giving back the records gives
    // back them.
    constexpr int MATRICES_PER_RECORD = 3;
    const size_t matrixCount = withMatrices ? static_cast<size_t>(count) * MATRICES_PER_RECORD : 0;
    const size_t bytes = static_cast<size_t>(count) * sizeof(LayerShearRecord) + matrixCount * sizeof(DenseMatrix) +
                         matrixCount * 3 * sizeof(double*) + matrixCount * 9 * sizeof(double);
    RecordBlockHeader* header = TakeRecordBlock(bytes);
    if (header == nullptr)
        return nullptr;
    auto* records = reinterpret_cast<LayerShearRecord*>(header + 1);
    auto* matrices = reinterpret_cast<DenseMatrix*>(records + count);
    auto* rowTables = reinterpret_cast<double**>(matrices + matrixCount);
    auto* elements = reinterpret_cast<double*>(rowTables + matrixCount * 3);
    for (int k = 0; k < count; ++k) {
        records[k] = LayerShearRecord{};
        if (!withMatrices)
            continue;
        DenseMatrix** own[MATRICES_PER_RECORD] = {&records[k].Qbar, &records[k].A, &records[k].B};
        for (int j = 0; j < MATRICES_PER_RECORD; ++j) {
            size_t i = static_cast<size_t>(k) * MATRICES_PER_RECORD + j;
            *own[j] = WrapMatrix(matrices[i], 3, 3, rowTables + 3 * i, elements + 9 * i);
        }
    }
    return records;
}

ShearStressPoint* NewShearStressPoints(int count)
{
    if (count < 1)
        return nullptr;
    return static_cast<ShearStressPoint*>(std::calloc(static_cast<size_t>(count), sizeof(ShearStressPoint)));
}

namespace {

// BuildLayerShearRecords, with the records' depths and point counts and the
// context's point count (Depths) or without them.
template <bool Depths>
void BuildRecords(LayerShearRecord* records, ShearPassContext& context, int layerCount)
{
    Handle laminate = CurrentLaminate();
    Handle layer = laminate != nullptr ? FirstChild(laminate) : nullptr;
    if constexpr (Depths)
        context.totalPointCount = 0;
    const LayerRecordVars& vars = ForStoreLayout<LayerRecordVars>();
    PlyQbarRun plies;
    // Making each layer current in turn would leave the last one current and
    // nothing of the records depends on the current layer: only the last one
    // is made current. A record whose ply and angle an earlier record has
    // points to that record's Qbar (the passes only read them).
    Handle lastLayer = nullptr;
    // The variables read at their places where the accessors read them
    // there.
    auto build = [&](auto atPlaces) __attribute__((always_inline)) {
        for (int i = 0; i < layerCount; ++i, layer = layer->next) {
            while (layer != nullptr && layer->type != IT_LAYER)
                layer = layer->next;
            if (layer == nullptr)
                break;
            LayerShearRecord& record = records[i];
            lastLayer = layer;
            record.layer = layer;
            if constexpr (atPlaces) {
                record.ply = ValueAtPlace<Handle>(layer, vars.plyPlace);
                record.theta = ValueAtPlace<double>(layer, vars.thetaPlace);
                if constexpr (Depths) {
                    record.zTop = ValueAtPlace<double>(layer, vars.zTopPlace);
                    record.zBottom = ValueAtPlace<double>(layer, vars.zBottomPlace);
                }
            } else {
                record.ply = vars.ply.Of(layer);
                record.theta = vars.theta.Of(layer);
                if constexpr (Depths) {
                    record.zTop = vars.zTop.Of(layer);
                    record.zBottom = vars.zBottom.Of(layer);
                }
            }
            record.layerResult = nullptr;
            const Handle ply = record.ply;
            if constexpr (atPlaces)
                record.kind = ply == nullptr ? 0 : ply->type == IT_PLY ? ValueAtPlace<int>(ply, vars.kindPlace)
                                                                 : vars.kind.Of(ply);
            else
                record.kind = ply != nullptr ? vars.kind.Of(ply) : 0;
            if constexpr (Depths) {
                record.pointCount = IsCorePlyKind(record.kind) ? SHEAR_CORE_POINTS : SHEAR_LAYER_POINTS;
                context.totalPointCount += record.pointCount;
            }
            if (record.Qbar != nullptr)
                plies.FillOrShare(ply, record.theta + context.phi, record.Qbar);
            else
                plies.Fill(ply, record.theta + context.phi, nullptr);
        }
    };
    if (vars.atPlaces)
        build(std::true_type{});
    else
        build(std::false_type{});
    SetCurrentItem(lastLayer);
    plies.Finish();
}

} // namespace

void BuildLayerShearRecords(LayerShearRecord* records, ShearPassContext& context, int layerCount)
{
    BuildRecords<true>(records, context, layerCount);
}

void BuildLayerShearRecordsWithoutDepths(LayerShearRecord* records, ShearPassContext& context, int layerCount)
{
    BuildRecords<false>(records, context, layerCount);
}

void LayerFillQbar(Handle layer, DenseMatrix* matrix, double phi)
{
    if (layer == nullptr || matrix == nullptr)
        return;
    PlyQbarRun plies;
    plies.Fill(GetItemPtrVar(VRY_LhPly, layer), GetItemDoubleVar(VRY_Ltheta, layer) + phi, matrix);
    plies.Finish();
}

void AccumulateLayerStiffnessIntegrals(const ShearPassContext& context, LayerShearRecord* records)
{
    const double o = context.zOffset;
    // The integrals down to the bottom of the layer before, element by
    // element in row order.
    double above[2][9] = {};
    for (int k = 0; k < context.layerCount; ++k) {
        LayerShearRecord& record = records[k];
        double zt = record.zTop + o;
        double zb = record.zBottom + o;
        double scaleA = zb - zt;
        double scaleB = 0.5 * (zb * zb - zt * zt);
        double* const* Qbar = record.Qbar->row;
        double* const* A = record.A->row;
        double* const* B = record.B->row;
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
            for (int j = 0; j < 3; ++j) {
                double q = Qbar[i][j];
                double& aboveA = above[0][3 * i + j];
                double& aboveB = above[1][3 * i + j];
                aboveA = aboveA + scaleA * q;
                aboveB = aboveB + scaleB * q;
                A[i][j] = aboveA;
                B[i][j] = aboveB;
            }
        }
    }
}

namespace {

// Four doubles, each operation element by element (pairs of SSE2 operations
// on the baseline target), so each element takes the operations the scalar
// code gives it, in the same order.
using Vec4 = double __attribute__((vector_size(32)));

// The four elements (i, j) of R that a shape matrix takes, in the order of
// its elements: (1, 1), (2, 0), (2, 1), (0, 0).
constexpr int ShapeRows[4] = {1, 2, 2, 0};
constexpr int ShapeColumns[4] = {1, 0, 1, 0};

} // namespace

void AccumulateLayerIntegrals(const ShearPassContext& context, const LayerShearRecord& record,
                              LayerIntegralSums& sums, LayerStiffnessIntegrals& layer)
{
    const double o = context.zOffset;
    double zt = record.zTop + o;
    double zb = record.zBottom + o;
    double scaleA = zb - zt;
    double scaleB = 0.5 * (zb * zb - zt * zt);
    double* const* Qbar = record.Qbar->row;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            double q = Qbar[i][j];
            double& aboveA = sums.A[3 * i + j];
            double& aboveB = sums.B[3 * i + j];
            aboveA = aboveA + scaleA * q;
            aboveB = aboveB + scaleB * q;
        }
    }
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
#pragma GCC unroll 4
        for (int e = 0; e < 4; ++e) {
            layer.Qbar[k][e] = Qbar[ShapeRows[e]][k];
            layer.A[k][e] = sums.A[3 * ShapeRows[e] + k];
            layer.B[k][e] = sums.B[3 * ShapeRows[e] + k];
        }
}

LayerStiffnessIntegrals LayerIntegralsOf(const DenseMatrix* Qbar, const DenseMatrix* A, const DenseMatrix* B)
{
    LayerStiffnessIntegrals layer;
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 4; ++e) {
            layer.Qbar[k][e] = Qbar->row[ShapeRows[e]][k];
            layer.A[k][e] = A->row[ShapeRows[e]][k];
            layer.B[k][e] = B->row[ShapeRows[e]][k];
        }
    return layer;
}

ShearShapeColumns ShearShapeColumnsOf(const DenseMatrix* b, const DenseMatrix* d)
{
    ShearShapeColumns columns;
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 4; ++e) {
            columns.b[k][e] = b->row[k][ShapeColumns[e]];
            columns.d[k][e] = d->row[k][ShapeColumns[e]];
        }
    return columns;
}

ShearShapeColumns PreparedShearShapeColumns(const ShearPassContext& context)
{
    const PassInputVars& vars = ForStoreLayout<PassInputVars>();
    const Handle result = PreparedResults[context.mode - 1];
    // Row k of each matrix, as CopyItemMatrix copies it.
    const double* b = vars.b.Of(result);
    const double* d = vars.d.Of(result);
    ShearShapeColumns columns;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
#pragma GCC unroll 4
        for (int e = 0; e < 4; ++e) {
            columns.b[k][e] = b[3 * k + ShapeColumns[e]];
            columns.d[k][e] = d[3 * k + ShapeColumns[e]];
        }
    return columns;
}

namespace {

// Column k of a layer's A, B and Qbar at the rows of the four elements of a
// shape matrix, and of the pass's b and d at their columns.
struct ShapeColumnVectors {
    Vec4 A[3], B[3], Q[3], b[3], d[3];
};

// The shape matrices at count depths of the layer whose columns m holds,
// element for element as CalcShearStressShape computes them.
[[gnu::always_inline]] inline void ShapesFromColumns(const ShapeColumnVectors& m, double zOffset,
                                                      const double* depths, int count, double zBottom,
                                                      double (*shapes)[2][2])
{
    const Vec4 zero = {0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p < count; ++p) {
        const double z = depths[p];
        // Each element of R: its products summed from +0 in the order of k,
        // of A(z) and B(z), which are A + scaleA Qbar and B + scaleB Qbar
        // below z.
        Vec4 Azb = zero;
        Vec4 Bzd = zero;
        if (zBottom - z != 0.0) {
            double zb = zBottom + zOffset;
            double zz = z + zOffset;
            double scaleA = -(zBottom - z);
            double scaleB = -0.5 * (zb * zb - zz * zz);
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) {
                Azb = Azb + (m.A[k] + scaleA * m.Q[k]) * m.b[k];
                Bzd = Bzd + (m.B[k] + scaleB * m.Q[k]) * m.d[k];
            }
        } else {
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) {
                Azb = Azb + m.A[k] * m.b[k];
                Bzd = Bzd + m.B[k] * m.d[k];
            }
        }
        const Vec4 R = -(Azb + Bzd);
        shapes[p][0][0] = R[0];
        shapes[p][0][1] = R[1];
        shapes[p][1][0] = R[2];
        shapes[p][1][1] = R[3];
    }
}

} // namespace

void ShearStressShapesAt(const ShearShapeColumns& columns, double zOffset, const LayerStiffnessIntegrals& layer,
                         const double* depths, int count, double zBottom, double (*shapes)[2][2])
{
    ShapeColumnVectors m;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        std::memcpy(&m.A[k], layer.A[k], sizeof(Vec4));
        std::memcpy(&m.B[k], layer.B[k], sizeof(Vec4));
        std::memcpy(&m.Q[k], layer.Qbar[k], sizeof(Vec4));
        std::memcpy(&m.b[k], columns.b[k], sizeof(Vec4));
        std::memcpy(&m.d[k], columns.d[k], sizeof(Vec4));
    }
    ShapesFromColumns(m, zOffset, depths, count, zBottom, shapes);
}

void AccumulateLayerShapesAt(const ShearShapeColumns& columns, double zOffset, const LayerShearRecord& record,
                             LayerIntegralSums& sums, const double* depths, int count, double (*shapes)[2][2])
{
    double zt = record.zTop + zOffset;
    double zb = record.zBottom + zOffset;
    double scaleA = zb - zt;
    double scaleB = 0.5 * (zb * zb - zt * zt);
    double* const* Qbar = record.Qbar->row;
    ShapeColumnVectors m;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        // Column k: the sums of rows 0, 1 and 2 onto those above, each
        // element as AccumulateLayerIntegrals adds it.
        const double q0 = Qbar[0][k], q1 = Qbar[1][k], q2 = Qbar[2][k];
        const double a0 = sums.A[k] + scaleA * q0;
        const double a1 = sums.A[3 + k] + scaleA * q1;
        const double a2 = sums.A[6 + k] + scaleA * q2;
        const double b0 = sums.B[k] + scaleB * q0;
        const double b1 = sums.B[3 + k] + scaleB * q1;
        const double b2 = sums.B[6 + k] + scaleB * q2;
        sums.A[k] = a0;
        sums.A[3 + k] = a1;
        sums.A[6 + k] = a2;
        sums.B[k] = b0;
        sums.B[3 + k] = b1;
        sums.B[6 + k] = b2;
        // The rows (1, 2, 2, 0) of ShapeRows.
        m.A[k] = Vec4{a1, a2, a2, a0};
        m.B[k] = Vec4{b1, b2, b2, b0};
        m.Q[k] = Vec4{q1, q2, q2, q0};
        std::memcpy(&m.b[k], columns.b[k], sizeof(Vec4));
        std::memcpy(&m.d[k], columns.d[k], sizeof(Vec4));
    }
    ShapesFromColumns(m, zOffset, depths, count, record.zBottom, shapes);
}

namespace {

// Two doubles, each operation element by element (one SSE2 operation).
using Vec2 = double __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Vec2 LoadPair(const double* at)
{
    Vec2 pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

[[gnu::always_inline]] inline void StorePair(double* at, Vec2 pair)
{
    std::memcpy(at, &pair, sizeof pair);
}

// Of the elements of R at N depths inside a layer, the products of one kind
// (A(z) with b, or B(z) with d) summed from +0 in the order of k, for each
// half of the elements: M[k][h] the layer's integral (A or B) below it and
// Q[k][h] its Qbar at the rows of half h, c[k] the column pair (the same for
// both halves), scale[p] the factor of Qbar at depth p.
template <int N>
[[gnu::always_inline]] inline void InteriorProductSums(const Vec2 (&M)[3][2], const Vec2 (&Q)[3][2], const Vec2 (&c)[3],
                                                       const double (&scale)[N], Vec2 (&sums)[N][2])
{
    const Vec2 zero = {0.0, 0.0};
#pragma GCC unroll 3
    for (int p = 0; p < N; ++p)
        sums[p][0] = sums[p][1] = zero;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
#pragma GCC unroll 3
        for (int p = 0; p < N; ++p) {
            sums[p][0] = sums[p][0] + (M[k][0] + scale[p] * Q[k][0]) * c[k];
            sums[p][1] = sums[p][1] + (M[k][1] + scale[p] * Q[k][1]) * c[k];
        }
}

// The magnitudes of a pair: its sign bits cleared.
[[gnu::always_inline]] inline Vec2 Magnitudes(Vec2 pair)
{
    using Bits = long long __attribute__((vector_size(16)));
    return (Vec2)((Bits)pair & Bits{INT64_MAX, INT64_MAX});
}

// AccumulateLayerShapes, or with Uncoupled AccumulateUncoupledLayerShapes:
// the products of A(z) with b are then zeros whose sums are +0, and +0
// plus a sum from +0 (never -0) is that sum, so R is the negated sums of
// B(z) with d; where the depths take ShapesFromColumns, A(z) is taken as
// zeros, whose products with b are zeros as well.
template <bool Uncoupled>
[[gnu::always_inline]] inline void AccumulateShapes(LayerShapeRun& run, double zOffset, const LayerShearRecord& record,
                                                    const double* depths, int count, double (*shapes)[2][2])
{
    double zt = record.zTop + zOffset;
    double zb = record.zBottom + zOffset;
    double scaleA = zb - zt;
    double scaleB = 0.5 * (zb * zb - zt * zt);
    double* const* Qbar = record.Qbar->row;
    // Column k of Qbar and of the integrals at the rows (1, 2) and (2, 0) of
    // the elements' halves; each element of the integrals as
    // AccumulateLayerIntegrals adds it (row 2 twice, the same sum).
    Vec2 Q[3][2];
    Vec2 A[3][2];
    Vec2 B[3][2];
    Vec2 b[3];
    Vec2 d[3];
    // Read before the run is written, which they might share memory with
    // as far as the compiler knows.
    const double* const rows[3] = {Qbar[0], Qbar[1], Qbar[2]};
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        Q[k][0] = Vec2{rows[1][k], rows[2][k]};
        Q[k][1] = Vec2{rows[2][k], rows[0][k]};
    }
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            if constexpr (Uncoupled) {
                A[k][h] = Vec2{0.0, 0.0};
            } else {
                A[k][h] = LoadPair(run.A[k] + 2 * h) + scaleA * Q[k][h];
                StorePair(run.A[k] + 2 * h, A[k][h]);
            }
            B[k][h] = LoadPair(run.B[k] + 2 * h) + scaleB * Q[k][h];
            StorePair(run.B[k] + 2 * h, B[k][h]);
        }
        b[k] = LoadPair(run.columns.b[k]);
        d[k] = LoadPair(run.columns.d[k]);
    }
    constexpr int N = 3;
    const bool interior = count == N && record.zBottom - depths[0] != 0.0 && record.zBottom - depths[1] != 0.0 &&
                          record.zBottom - depths[2] != 0.0;
    if (!interior) {
        ShapeColumnVectors m;
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            m.A[k] = Vec4{A[k][0][0], A[k][0][1], A[k][1][0], A[k][1][1]};
            m.B[k] = Vec4{B[k][0][0], B[k][0][1], B[k][1][0], B[k][1][1]};
            m.Q[k] = Vec4{Q[k][0][0], Q[k][0][1], Q[k][1][0], Q[k][1][1]};
            std::memcpy(&m.b[k], run.columns.b[k], sizeof(Vec4));
            std::memcpy(&m.d[k], run.columns.d[k], sizeof(Vec4));
        }
        ShapesFromColumns(m, zOffset, depths, count, record.zBottom, shapes);
        return;
    }
    // ShapesFromColumns at the three depths, the loops the other way round:
    // each element still takes its operations in the same order.
    double pointScaleA[N];
    double pointScaleB[N];
    const double bottom = record.zBottom + zOffset;
#pragma GCC unroll 3
    for (int p = 0; p < N; ++p) {
        const double z = depths[p];
        const double zz = z + zOffset;
        pointScaleA[p] = -(record.zBottom - z);
        pointScaleB[p] = -0.5 * (bottom * bottom - zz * zz);
    }
    Vec2 Bzd[N][2];
    InteriorProductSums<N>(B, Q, d, pointScaleB, Bzd);
    if constexpr (Uncoupled) {
#pragma GCC unroll 3
        for (int p = 0; p < N; ++p) {
            const Vec2 R0 = -Bzd[p][0];
            const Vec2 R1 = -Bzd[p][1];
            shapes[p][0][0] = R0[0];
            shapes[p][0][1] = R0[1];
            shapes[p][1][0] = R1[0];
            shapes[p][1][1] = R1[1];
        }
        return;
    }
    Vec2 Azb[N][2];
    InteriorProductSums<N>(A, Q, b, pointScaleA, Azb);
#pragma GCC unroll 3
    for (int p = 0; p < N; ++p) {
        const Vec2 R0 = -(Azb[p][0] + Bzd[p][0]);
        const Vec2 R1 = -(Azb[p][1] + Bzd[p][1]);
        shapes[p][0][0] = R0[0];
        shapes[p][0][1] = R0[1];
        shapes[p][1][0] = R1[0];
        shapes[p][1][1] = R1[1];
    }
}

} // namespace

void AccumulateLayerShapes(LayerShapeRun& run, double zOffset, const LayerShearRecord& record, const double* depths,
                           int count, double (*shapes)[2][2])
{
    AccumulateShapes<false>(run, zOffset, record, depths, count, shapes);
}

bool LayerShapesUncoupled(const LayerShapeRun& run, double zOffset, const LayerShearRecord* records, int layerCount)
{
    uint64_t columnBits = 0;
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 4; ++e)
            columnBits |= std::bit_cast<uint64_t>(run.columns.b[k][e]);
    if ((columnBits << 1) != 0)
        return false;
    // Each element of the integrals above a layer and of A(z) inside it
    // lies within the sum over the layers so far of (|scaleA| + 2 t) times
    // the sum of the magnitudes of Qbar (t the layer's thickness, which
    // bounds the scale of a depth within it): rounding is monotonic, and
    // the bound leaves a margin of a factor of 4 for it. A value that is
    // not finite fails the bound.
    double bound = 0.0;
    // A record whose Qbar is the previous record's (shared) takes its sum.
    const DenseMatrix* previous = nullptr;
    double magnitude = 0.0;
    for (int k = 0; k < layerCount; ++k) {
        const LayerShearRecord& record = records[k];
        if (record.Qbar != previous) {
            previous = record.Qbar;
            double* const* rows = record.Qbar->row;
            Vec2 sums = {0.0, 0.0};
            double last = 0.0;
#pragma GCC unroll 3
            for (int i = 0; i < 3; ++i) {
                sums += Magnitudes(LoadPair(rows[i]));
                last += std::fabs(rows[i][2]);
            }
            magnitude = sums[0] + sums[1] + last;
        }
        const double scaleA = (record.zBottom + zOffset) - (record.zTop + zOffset);
        bound += (std::fabs(scaleA) + 2.0 * std::fabs(record.zBottom - record.zTop)) * magnitude;
    }
    return bound <= DBL_MAX / 4;
}

void AccumulateUncoupledLayerShapes(LayerShapeRun& run, double zOffset, const LayerShearRecord& record,
                                    const double* depths, int count, double (*shapes)[2][2])
{
    AccumulateShapes<true>(run, zOffset, record, depths, count, shapes);
}

void CalcShearStressShape(ShearPassContext& context, DenseMatrix* T, const DenseMatrix* A, const DenseMatrix* B,
                          const DenseMatrix* b, const DenseMatrix* d, const DenseMatrix* Qbar, double z,
                          double zBottom)
{
    double shape[1][2][2];
    ShearStressShapesAt(ShearShapeColumnsOf(b, d), context.zOffset, LayerIntegralsOf(Qbar, A, B), &z, 1, zBottom,
                        shape);
    T->row[0][0] = shape[0][0][0];
    T->row[0][1] = shape[0][0][1];
    T->row[1][0] = shape[0][1][0];
    T->row[1][1] = shape[0][1][1];
}

int NewShearStiffnessScratch(const ShearPassContext& context, ShearStiffnessScratch& scratch)
{
    scratch = {};
    scratch.laminateResult = LamGetResultAtAngle(context.phi);
    if (scratch.laminateResult == nullptr)
        return 0;
    MatrixStorage<6>& storage = ScratchStorages[context.mode - 1];
    storage.next = 0;
    for (DenseMatrix** m : {&scratch.G, &scratch.S, &scratch.T, &scratch.H, &scratch.result, &scratch.accumulator})
        *m = storage.Take(2, 2);
    return 1;
}

void FreeShearStiffnessScratch(ShearStiffnessScratch& scratch)
{
    for (DenseMatrix** m : {&scratch.G, &scratch.S, &scratch.T, &scratch.H, &scratch.result, &scratch.accumulator})
        Release(*m);
}

void FreeLayerShearRecords(const ShearPassContext& context, LayerShearRecord* records)
{
    if (records == nullptr)
        return;
    for (int k = 0; k < context.layerCount; ++k) {
        LayerShearRecord& record = records[k];
        Release(record.Qbar);
        Release(record.A);
        Release(record.B);
    }
}

void EndShearPass(LayerShearRecord* records, ShearPassContext& context, ShearStressPoint* points)
{
    if (records != nullptr) {
        FreeLayerShearRecords(context, records);
        GiveBackRecordBlock(records);
    }
    if (points != nullptr)
        std::free(points);
    ReleaseContextMatrices(context);
    context.busy.store(false);
}
