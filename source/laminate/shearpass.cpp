// The machinery the through-thickness shear passes share: their contexts, the
// layer records with the running stiffness integrals, and the shape matrix
// that turns transverse shear forces into transverse shear stresses at a
// depth (equilibrium of the in-plane stress gradients, integrated from the
// top surface; Reddy, Mechanics of Laminated Composite Plates and Shells, 2nd
// ed., section 3.8).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

ShearPassContext PassContexts[3];

Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

bool IsCoreKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 6;
}

// A new zeroed rows x cols matrix, or null.
DenseMatrix* NewZeroMatrix(int rows, int cols)
{
    DenseMatrix* m = NewDenseMatrix(rows, cols);
    return m != nullptr ? ZeroDenseMatrix(m) : nullptr;
}

// Frees the matrix and clears the reference.
void Release(DenseMatrix*& m)
{
    FreeDenseMatrix(m);
    m = nullptr;
}

// Makes m a rows x cols matrix (at most 3 x 3) over the row table and
// elements given, with DM_OWNS_STORAGE clear: FreeDenseMatrix leaves it alone
// and the storage belongs to whoever provided it.
DenseMatrix* WrapMatrix(DenseMatrix& m, int rows, int cols, double** rowTable, double* elements)
{
    m.rows = rows;
    m.cols = cols;
    m.flags = 0;
    m.data = nullptr;
    m.row = rowTable;
    for (int r = 0; r < rows; ++r)
        m.row[r] = elements + 3 * r;
    return &m;
}

// The storage of one mode's context matrices, kept from pass to pass (a pass
// of a mode runs alone).
struct ContextStorage {
    static constexpr int COUNT = 12;
    DenseMatrix matrices[COUNT];
    double* rowTables[COUNT][3];
    double elements[COUNT][9];
};

ContextStorage ContextStorages[3];

void ReleaseContextMatrices(ShearPassContext& context)
{
    for (DenseMatrix** m : {&context.b, &context.d, &context.R, &context.T, &context.stressLaminate,
                            &context.stressPly, &context.forces, &context.rotation})
        Release(*m);
    for (DenseMatrix*& product : context.products)
        Release(product);
}

// Sets up the zeroed matrices of the context's mode in its storage: b, d, R
// and the products 3 x 3, T 2 x 2; in mode 1 also the three 2 x 1 vectors
// and the 2 x 2 rotation.
void AllocateContextMatrices(ShearPassContext& context)
{
    ContextStorage& storage = ContextStorages[context.mode - 1];
    std::memset(storage.elements, 0, sizeof(storage.elements));
    int next = 0;
    auto allocate = [&storage, &next](DenseMatrix*& m, int rows, int cols) {
        m = WrapMatrix(storage.matrices[next], rows, cols, storage.rowTables[next], storage.elements[next]);
        ++next;
    };
    allocate(context.b, 3, 3);
    allocate(context.d, 3, 3);
    allocate(context.R, 3, 3);
    allocate(context.T, 2, 2);
    for (DenseMatrix*& product : context.products)
        allocate(product, 3, 3);
    if (context.mode == SHEAR_PASS_STRESSES) {
        allocate(context.stressLaminate, 2, 1);
        allocate(context.stressPly, 2, 1);
        allocate(context.forces, 2, 1);
        allocate(context.rotation, 2, 2);
    }
}

// Copies a 3 x 3 matrix variable of the item into m; false when it is
// missing or holds a value that is not a finite number.
bool CopyItemMatrix(Handle item, int var, DenseMatrix* m)
{
    const double* values = ItemMatrix(item, var);
    if (values == nullptr)
        return false;
    for (int i = 0; i < 9; ++i) {
        if (!IsDefined(values[i]) || !std::isfinite(values[i]))
            return false;
        m->row[i / 3][i % 3] = values[i];
    }
    return true;
}

// VRG_LamAngle; 0 when it cannot be read or is undefined.
double PassAngle()
{
    Handle options = OptionsItem();
    double angle = options != nullptr ? GetItemDoubleVar(VRG_LamAngle, options) : 0.0;
    return IsDefined(angle) && std::isfinite(angle) ? angle : 0.0;
}

// VRG_LamOff_z as the laminate stiffness applies it: 0 without options item
// or beyond RF_CRIT.
double PassZOffset()
{
    Handle options = OptionsItem();
    double offset = options != nullptr ? GetItemDoubleVar(VRG_LamOff_z, options) : 0.0;
    return std::fabs(offset) > RF_CRIT ? 0.0 : offset;
}

} // namespace

double WithinHalfTurn(double angle)
{
    return angle >= -180.0 && angle <= 180.0 ? angle : std::remainder(angle, 360.0);
}

ShearPassContext& ShearPassContextOf(int mode)
{
    assert(mode >= SHEAR_PASS_STRESSES && mode <= SHEAR_PASS_STIFFNESS);
    ShearPassContext& context = PassContexts[mode - 1];
    context.mode = mode;
    return context;
}

int PrepareShearPass(ShearPassContext& context)
{
    [[maybe_unused]] bool wasBusy = context.busy.exchange(true);
    assert(!wasBusy && "a shear pass of this mode is already running");
    ReleaseContextMatrices(context);
    context.layerCount = 0;
    context.totalPointCount = 0;
    context.laminateType = 0;
    context.loadType = 0;
    context.Qx = context.Qy = 0.0;
    context.phi = PassAngle();
    context.zOffset = PassZOffset();

    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return 0;
    Handle result = LamGetResultAtAngle(context.phi);
    if (result == nullptr)
        return 0;
    context.layerCount = GetItemIntVar(laminate, VRL_n);
    context.laminateType = GetItemIntVar(laminate, VRL_iLaminateType);
    AllocateContextMatrices(context);
    bool usable = context.layerCount > 0 &&
                  static_cast<int>(ChildrenOfType(laminate, IT_LAYER).size()) >= context.layerCount &&
                  CopyItemMatrix(result, VRL_CB, context.b) && CopyItemMatrix(result, VRL_CD, context.d);
    if (!usable)
        return 0;
    int status = GetItemIntVar(result, VRL_EgnCalcStat);
    if (context.mode == SHEAR_PASS_CORRECTION && (status & CALC_SHEAR_CORRECTION) != 0)
        return 0;
    if (context.mode == SHEAR_PASS_STIFFNESS && (status & CALC_SHEAR_STIFFNESS) != 0)
        return 0;
    return 1;
}

LayerShearRecord* NewLayerShearRecords(int count)
{
    if (count < 1)
        return nullptr;
    // One zeroed block holds the records and, after them, their Qbar, A and B
    // matrices: the matrix records, their row tables and their elements. The
    // matrices wrap storage of the block (DM_OWNS_STORAGE clear), so that
    // FreeDenseMatrix leaves them alone and freeing the records frees them.
    constexpr int MATRICES_PER_RECORD = 3;
    const size_t matrixCount = static_cast<size_t>(count) * MATRICES_PER_RECORD;
    const size_t bytes = static_cast<size_t>(count) * sizeof(LayerShearRecord) + matrixCount * sizeof(DenseMatrix) +
                         matrixCount * 3 * sizeof(double*) + matrixCount * 9 * sizeof(double);
    void* block = std::calloc(1, bytes);
    if (block == nullptr)
        return nullptr;
    auto* records = static_cast<LayerShearRecord*>(block);
    auto* matrices = reinterpret_cast<DenseMatrix*>(records + count);
    auto* rowTables = reinterpret_cast<double**>(matrices + matrixCount);
    auto* elements = reinterpret_cast<double*>(rowTables + matrixCount * 3);
    for (int k = 0; k < count; ++k) {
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

void BuildLayerShearRecords(LayerShearRecord* records, ShearPassContext& context, int layerCount)
{
    Handle laminate = CurrentLaminate();
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    context.totalPointCount = 0;
    for (int i = 0; i < layerCount && i < static_cast<int>(layers.size()); ++i) {
        LayerShearRecord& record = records[i];
        Handle layer = layers[i];
        SetCurrentItem(layer);
        record.layer = layer;
        record.ply = GetItemPtrVar(VRY_LhPly, layer);
        record.layerResult = nullptr;
        record.theta = GetItemDoubleVar(VRY_Ltheta, layer);
        record.zTop = GetItemDoubleVar(VRY_Lzt, layer);
        record.zBottom = GetItemDoubleVar(VRY_Lzb, layer);
        record.kind = record.ply != nullptr ? GetItemIntVar(record.ply, VRP_Physical) : 0;
        record.pointCount = IsCoreKind(record.kind) ? SHEAR_CORE_POINTS : SHEAR_LAYER_POINTS;
        context.totalPointCount += record.pointCount;
        LayerFillQbar(layer, record.Qbar, context.phi);
        for (DenseMatrix*& shape : record.pointShapes)
            Release(shape);
    }
}

void LayerFillQbar(Handle layer, DenseMatrix* matrix, double phi)
{
    if (layer == nullptr || matrix == nullptr)
        return;
    ZeroDenseMatrix(matrix);
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    Handle options = OptionsItem();
    if (ply == nullptr || options == nullptr)
        return;
    Handle previousPly = GetCurrentItem(IT_PLY);
    double previousAngle = GetItemDoubleVar(VRG_PlyAngle, options);
    SetItemDoubleVar(WithinHalfTurn(GetItemDoubleVar(VRY_Ltheta, layer) + phi), VRG_PlyAngle, options);
    SetCurrentItem(ply);
    EvalPlyStiffness2D();
    const double* Qbar = ItemMatrix(GetCurrentItem(IT_PLYRES), VRP_Q_bar);
    bool defined = Qbar != nullptr;
    for (int i = 0; defined && i < 9; ++i)
        defined = IsDefined(Qbar[i]);
    for (int i = 0; defined && i < 9; ++i)
        matrix->row[i / 3][i % 3] = Qbar[i];
    if (previousPly != nullptr)
        SetCurrentItem(previousPly);
    else
        ClearCurrentItemTree(IT_PLY);
    SetItemDoubleVar(previousAngle, VRG_PlyAngle, options);
}

void AccumulateLayerStiffnessIntegrals(const ShearPassContext& context, LayerShearRecord* records)
{
    const double o = context.zOffset;
    for (int k = 0; k < context.layerCount; ++k) {
        LayerShearRecord& record = records[k];
        ZeroDenseMatrix(record.A);
        ZeroDenseMatrix(record.B);
        if (k > 0) {
            CopyDenseMatrix(records[k - 1].A, record.A);
            CopyDenseMatrix(records[k - 1].B, record.B);
        }
        double zt = record.zTop + o;
        double zb = record.zBottom + o;
        AddScaledDenseMatrix(record.Qbar, zb - zt, record.A);
        AddScaledDenseMatrix(record.Qbar, 0.5 * (zb * zb - zt * zt), record.B);
    }
}

void CalcShearStressShape(ShearPassContext& context, DenseMatrix* T, const DenseMatrix* A, const DenseMatrix* B,
                          const DenseMatrix* b, const DenseMatrix* d, const DenseMatrix* Qbar, double z,
                          double zBottom)
{
    DenseMatrix* Az = context.products[0];
    DenseMatrix* Bz = context.products[1];
    DenseMatrix* Azb = context.products[2];
    DenseMatrix* Bzd = context.products[3];
    DenseMatrix* R = context.R;
    CopyDenseMatrix(A, Az);
    CopyDenseMatrix(B, Bz);
    if (zBottom - z != 0.0) {
        double zb = zBottom + context.zOffset;
        double zz = z + context.zOffset;
        AddScaledDenseMatrix(Qbar, -(zBottom - z), Az);
        AddScaledDenseMatrix(Qbar, -0.5 * (zb * zb - zz * zz), Bz);
    }
    MultiplyDenseMatrixRows(3, Azb->row, Az->row, b->row, 3, 3);
    MultiplyDenseMatrixRows(3, Bzd->row, Bz->row, d->row, 3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R->row[i][j] = -(Azb->row[i][j] + Bzd->row[i][j]);
    T->row[0][0] = R->row[1][1];
    T->row[0][1] = R->row[2][0];
    T->row[1][0] = R->row[2][1];
    T->row[1][1] = R->row[0][0];
}

int NewShearStiffnessScratch(const ShearPassContext& context, ShearStiffnessScratch& scratch)
{
    scratch = {};
    scratch.laminateResult = LamGetResultAtAngle(context.phi);
    if (scratch.laminateResult == nullptr)
        return 0;
    DenseMatrix** matrices[] = {&scratch.G,        &scratch.S,        &scratch.T,      &scratch.Tt,
                                &scratch.product1, &scratch.product2, &scratch.result, &scratch.accumulator};
    for (DenseMatrix** m : matrices) {
        if ((*m = NewZeroMatrix(2, 2)) == nullptr) {
            FreeShearStiffnessScratch(scratch);
            return 0;
        }
    }
    return 1;
}

void FreeShearStiffnessScratch(ShearStiffnessScratch& scratch)
{
    for (DenseMatrix** m : {&scratch.G, &scratch.S, &scratch.T, &scratch.Tt, &scratch.product1, &scratch.product2,
                            &scratch.result, &scratch.accumulator})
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
        for (DenseMatrix*& shape : record.pointShapes)
            Release(shape);
    }
}

void EndShearPass(LayerShearRecord* records, ShearPassContext& context, ShearStressPoint* points)
{
    FreeLayerShearRecords(context, records);
    std::free(records);
    std::free(points);
    ReleaseContextMatrices(context);
    context.busy.store(false);
}
