// GDS data spaces (self-describing analysis work areas, the metal sandwich
// context among them) and the block helpers of the same family: int row lists,
// one-block 2-D arrays and two-dimensional Gauss–Legendre integration.
#include "store/store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {

// ---------------------------------------------------------------------------
// The descriptor tables of the metal sandwich context
// ---------------------------------------------------------------------------

#define GDS_NAME(entry) {entry, #entry}

constexpr GdsNameRow MetalSandwichDoubleNames[] = {
    GDS_NAME(eMS_P), GDS_NAME(eMS_H), GDS_NAME(eMS_Hc), GDS_NAME(eMS_Tt), GDS_NAME(eMS_Tb),
    GDS_NAME(eMS_Tw), GDS_NAME(eMS_G), GDS_NAME(eMS_F), GDS_NAME(eMS_Ft), GDS_NAME(eMS_Fb),
    GDS_NAME(eMS_S), GDS_NAME(eMS_D), GDS_NAME(eMS_Dc), GDS_NAME(eMS_Vw), GDS_NAME(eMS_Bc),
    GDS_NAME(eMS_Theta), GDS_NAME(eMS_Ca), GDS_NAME(eMS_Cb), GDS_NAME(eMS_Cx), GDS_NAME(eMS_Cy),
    GDS_NAME(eMS_delta), GDS_NAME(eMS_C), GDS_NAME(eMS_Bb), GDS_NAME(eMS_Bbb), GDS_NAME(eMS_eX),
    GDS_NAME(eMS_eY), GDS_NAME(eMS_Et), GDS_NAME(eMS_nut), GDS_NAME(eMS_rhot), GDS_NAME(eMS_Gt),
    GDS_NAME(eMS_Ew), GDS_NAME(eMS_nuw), GDS_NAME(eMS_rhow), GDS_NAME(eMS_Gw), GDS_NAME(eMS_Eb),
    GDS_NAME(eMS_nub), GDS_NAME(eMS_rhob), GDS_NAME(eMS_Gb), GDS_NAME(eMS_Ev), GDS_NAME(eMS_Gv),
    GDS_NAME(eMS_nuv), GDS_NAME(eMS_rhov), GDS_NAME(eMS_rho), GDS_NAME(eMS_mAc), GDS_NAME(eMS_mA),
    GDS_NAME(eMS_E1c), GDS_NAME(eMS_E2c), GDS_NAME(eMS_E3c), GDS_NAME(eMS_G12c),
    GDS_NAME(eMS_G31c), GDS_NAME(eMS_G23c), GDS_NAME(eMS_nu12c), GDS_NAME(eMS_nu31c),
    GDS_NAME(eMS_nu23c), GDS_NAME(eMS_DQx), GDS_NAME(eMS_DQxs), GDS_NAME(eMS_DQxf),
    GDS_NAME(eMS_DQy), GDS_NAME(eMS_DQys), GDS_NAME(eMS_DQyf), GDS_NAME(eMS_ksc),
    GDS_NAME(eMS_rhoc), GDS_NAME(eMS_LamAng),
    {eMS_DOUBLE_COUNT, nullptr}, {-1, nullptr},
};

constexpr GdsNameRow MetalSandwichIntNames[] = {
    GDS_NAME(eMS_CoreType), GDS_NAME(eMS_Flags), GDS_NAME(eMS_PlateLT),
    GDS_NAME(eMS_constResT), GDS_NAME(eMS_varResT),
    {eMS_INT_COUNT, nullptr}, {-1, nullptr},
};

constexpr GdsNameRow MetalSandwichStringNames[] = {
    GDS_NAME(eMS_PLY_NAME_TOP), GDS_NAME(eMS_PLY_NAME_WEB), GDS_NAME(eMS_PLY_NAME_BOT),
    GDS_NAME(eMS_PLY_NAME_FILL), GDS_NAME(eMS_PLY_NAME_MCORE), GDS_NAME(eMS_LAM_NAME),
    {eMS_STRING_COUNT, nullptr}, {-1, nullptr},
};

constexpr GdsNameRow MetalSandwichHandleNames[] = {
    GDS_NAME(eMS_HPLY_TOP), GDS_NAME(eMS_HPLY_BOT), GDS_NAME(eMS_HPLY_MCORE),
    GDS_NAME(eMS_HPLY_WEB), GDS_NAME(eMS_HPLY_FILL), GDS_NAME(eMS_HLAY_TOP),
    GDS_NAME(eMS_HLAY_CORE), GDS_NAME(eMS_HLAY_BOT), GDS_NAME(eMS_HLAM), GDS_NAME(eMS_HLOAD),
    GDS_NAME(eMS_HPLATE), GDS_NAME(eMS_HPLATELD),
    {eMS_HANDLE_COUNT, nullptr}, {-1, nullptr},
};

#undef GDS_NAME

#define GDS_DOUBLES(entry, count) {entry, #entry, GDS_TABLE_DOUBLE, count, ""}

constexpr GdsTableRow MetalSandwichTables[] = {
    GDS_DOUBLES(eMS_COORD_Z, 9),
    GDS_DOUBLES(eMS_HSTRENGTH_TOP, 2),
    GDS_DOUBLES(eMS_HSTRENGTH_WEB, 2),
    GDS_DOUBLES(eMS_HSTRENGTH_BOT, 2),
    GDS_DOUBLES(eMS_HSTRENGTH_FILL, 2),
    GDS_DOUBLES(eMS_HSTRESS_TOP_C, 18),
    GDS_DOUBLES(eMS_HSTRESS_TOP_V, 18),
    GDS_DOUBLES(eMS_HSTRESS_WEB_C, 18),
    GDS_DOUBLES(eMS_HSTRESS_WEB_V, 18),
    GDS_DOUBLES(eMS_HSTRESS_BOT_C, 18),
    GDS_DOUBLES(eMS_HSTRESS_BOT_V, 18),
    GDS_DOUBLES(eMS_HSTRESS_CORE_C, 18),
    GDS_DOUBLES(eMS_HSTRESS_CORE_V, 18),
    GDS_DOUBLES(eMS_HSTRESS_FILL_C, 18),
    GDS_DOUBLES(eMS_HSTRESS_FILL_V, 18),
    GDS_DOUBLES(eMS_HSTRAIN_LAM_C, 6),
    GDS_DOUBLES(eMS_HSTRAIN_LAM_V, 6),
    GDS_DOUBLES(eMS_PLOADLX, 7),
    GDS_DOUBLES(eMS_PLOADLY, 7),
    GDS_DOUBLES(eMS_PLOADDP, 7),
    GDS_DOUBLES(eMS_PLOADPZ, 7),
    {eMS_EMPTY_SLOT, nullptr, -1, -1, nullptr},
    {-1, nullptr, -1, -1, nullptr},
};

#undef GDS_DOUBLES

static_assert(std::size(MetalSandwichDoubleNames) == eMS_DOUBLE_COUNT + 2);
static_assert(std::size(MetalSandwichIntNames) == eMS_INT_COUNT + 2);
static_assert(std::size(MetalSandwichStringNames) == eMS_STRING_COUNT + 2);
static_assert(std::size(MetalSandwichHandleNames) == eMS_HANDLE_COUNT + 2);
static_assert(std::size(MetalSandwichTables) == eMS_TABLE_COUNT + 1);

// The number of named entries of a descriptor table: the rows before the
// first row without a name.
int CountNamedEntries(const GdsNameRow* rows)
{
    int count = 0;
    while (rows[count].name != nullptr)
        ++count;
    return count;
}

// The bytes of one cell of a table element type; 0 for a type without a data
// block.
std::size_t CellWidth(int type)
{
    switch (type) {
    case GDS_TABLE_DOUBLE: return sizeof(double);
    case GDS_TABLE_MATRIX: return sizeof(DenseMatrix*);
    case GDS_TABLE_TEXT: return sizeof(char*);
    case 24:
    case 27:
    case 34: return sizeof(int32_t);
    default: return 0;
    }
}

constexpr GdsTable EMPTY_TABLE = {-1, -1, -1, nullptr, nullptr};

// Frees the data of one table where the table owns it, the texts of a text
// table and the matrices of a matrix table first.
void FreeTableData(GdsTable* table)
{
    if (table->owned != 1 || table->data == nullptr)
        return;
    if (table->type == GDS_TABLE_TEXT)
        FreeStringArray(static_cast<char**>(table->data), table->count);
    if (table->type == GDS_TABLE_MATRIX) {
        auto** matrices = static_cast<DenseMatrix**>(table->data);
        for (int i = 0; i < table->count; ++i)
            FreeDenseMatrix(matrices[i]);
    }
    std::free(table->data);
    table->data = nullptr;
}

// The double table `table` of ds, or null after printing why it cannot be used
// for element index.
GdsTable* DoubleTable(int table, int index, const GdsDataSpace* ds)
{
    const char* problem = nullptr;
    GdsTable* t = nullptr;
    if (ds == nullptr || ds->tables == nullptr || table < 0 || table >= ds->tableCount)
        problem = "Index out of bounds";
    else {
        t = &ds->tables[table];
        if (index < 0 || index >= t->count || (t->type == GDS_TABLE_DOUBLE && t->data == nullptr))
            problem = "Index out of bounds";
        else if (t->type != GDS_TABLE_DOUBLE)
            problem = "Table type error";
    }
    if (problem == nullptr)
        return t;
    std::printf("GDS: %s\n", problem);
    return nullptr;
}

// Points *array at count zeroed elements (at nothing for count < 1); false when
// the memory cannot be had.
template <typename T>
bool AllocZeroed(T** array, int count)
{
    if (count < 1)
        return true;
    *array = static_cast<T*>(std::calloc(std::size_t(count), sizeof(T)));
    return *array != nullptr;
}

// A zeroed one-block 2-D array: the row-pointer table, then rows x columns
// elements; null for an empty size or when the memory cannot be had.
template <typename T>
T** AllocRows(int columns, int rows)
{
    if (rows < 1 || columns < 1)
        return nullptr;
    const std::size_t tableBytes = std::size_t(rows) * sizeof(T*);
    if (std::size_t(columns) > (SIZE_MAX - tableBytes) / sizeof(T) / std::size_t(rows))
        return nullptr;
    const std::size_t elementBytes = std::size_t(rows) * std::size_t(columns) * sizeof(T);
    static_assert(alignof(T) <= alignof(T*), "the elements follow the row-pointer table");
    void* block = std::calloc(1, tableBytes + elementBytes);
    if (block == nullptr)
        return nullptr;
    T** rowTable = static_cast<T**>(block);
    T* elements = reinterpret_cast<T*>(static_cast<char*>(block) + tableBytes);
    for (int i = 0; i < rows; ++i)
        rowTable[i] = elements + std::size_t(i) * std::size_t(columns);
    return rowTable;
}

} // namespace

// ---------------------------------------------------------------------------
// Data spaces
// ---------------------------------------------------------------------------

GdsDataSpace GdsEmptyDataSpace()
{
    GdsDataSpace empty{};
    empty.kind = -1;
    return empty;
}

GdsDataSpace GdsInitDataSpace(int kind, int doubleCount, int intCount, int stringCount,
                              int handleCount)
{
    if (kind < 0)
        return GdsEmptyDataSpace();
    GdsDataSpace ds = GdsEmptyDataSpace();
    ds.kind = kind;
    ds.doubleCount = doubleCount > 0 ? doubleCount : 0;
    ds.intCount = intCount > 0 ? intCount : 0;
    ds.stringCount = stringCount > 0 ? stringCount : 0;
    ds.handleCount = handleCount > 0 ? handleCount : 0;
    const bool allocated = AllocZeroed(&ds.doubles, ds.doubleCount)
                           && AllocZeroed(&ds.ints, ds.intCount)
                           && AllocZeroed(&ds.strings, ds.stringCount)
                           && AllocZeroed(&ds.handles, ds.handleCount);
    if (!allocated) {
        GdsFreeDataSpace(&ds);
        return GdsEmptyDataSpace();
    }
    return ds;
}

GdsDataSpace* GdsCreateDataSpace()
{
    auto* ds = new (std::nothrow) GdsDataSpace;
    if (ds == nullptr)
        return nullptr;
    *ds = GdsInitDataSpace(GDS_KIND_METAL_SANDWICH, CountNamedEntries(MetalSandwichDoubleNames),
                           CountNamedEntries(MetalSandwichIntNames),
                           CountNamedEntries(MetalSandwichStringNames),
                           CountNamedEntries(MetalSandwichHandleNames));
    if (ds->kind < 0) {
        delete ds;
        return nullptr;
    }
    ds->doubleNames = MetalSandwichDoubleNames;
    ds->intNames = MetalSandwichIntNames;
    ds->stringNames = MetalSandwichStringNames;
    ds->handleNames = MetalSandwichHandleNames;

    int tableCount = 0;
    while (MetalSandwichTables[tableCount].index >= 0)
        ++tableCount;
    ds->tables = static_cast<GdsTable*>(std::malloc(sizeof(GdsTable) * tableCount));
    bool failed = ds->tables == nullptr;
    if (!failed) {
        ds->tableCount = tableCount;
        for (int i = 0; i < tableCount; ++i)
            ds->tables[i] = EMPTY_TABLE;
    }
    for (int i = 0; i < ds->tableCount && !failed; ++i) {
        const GdsTableRow& row = MetalSandwichTables[i];
        if (row.count < 0)
            continue;
        GdsTable& table = ds->tables[i];
        table.type = row.type;
        table.count = row.count;
        const std::size_t width = CellWidth(row.type);
        if (width > 0 && row.count > 0) {
            table.data = std::calloc(std::size_t(row.count), width);
            failed = table.data == nullptr;
            table.owned = failed ? -1 : 1;
        }
        if (row.note != nullptr)
            table.note = row.note;
    }
    if (failed) {
        GdsFreeDataSpace(ds);
        delete ds;
        return nullptr;
    }
    return ds;
}

void GdsFreeDataSpace(GdsDataSpace* ds)
{
    if (ds == nullptr)
        return;
    std::free(ds->doubles);
    std::free(ds->ints);
    std::free(ds->handles);
    if (ds->strings != nullptr) {
        FreeStringArray(ds->strings, ds->stringCount);
        std::free(ds->strings);
    }
    if (ds->tables != nullptr) {
        for (int i = 0; i < ds->tableCount; ++i)
            FreeTableData(&ds->tables[i]);
        std::free(ds->tables);
    }
    *ds = GdsEmptyDataSpace();
}

double GdsGetDouble(int table, int index, const GdsDataSpace* ds)
{
    const GdsTable* t = DoubleTable(table, index, ds);
    if (t == nullptr)
        return GDS_BAD_ACCESS;
    return static_cast<const double*>(t->data)[index];
}

void GdsSetDouble(int table, int index, GdsDataSpace* ds, double value)
{
    GdsTable* t = DoubleTable(table, index, ds);
    if (t != nullptr)
        static_cast<double*>(t->data)[index] = value;
}

// ---------------------------------------------------------------------------
// Block helpers
// ---------------------------------------------------------------------------

int** SplitIntListRows(int* list)
{
    constexpr int SEPARATOR = -1;
    constexpr int END = -99;
    if (list == nullptr)
        return nullptr;

    // A row starts at the beginning of the list and after each run of separators.
    auto startsRow = [list](int i) {
        return i == 0 ? list[0] != END : list[i - 1] == SEPARATOR && list[i] != SEPARATOR;
    };
    int rowCount = 0;
    for (int i = 0; list[i] != END; ++i)
        rowCount += startsRow(i) ? 1 : 0;

    auto** rows = static_cast<int**>(std::malloc(sizeof(int*) * (std::size_t(rowCount) + 1)));
    if (rows == nullptr)
        return nullptr;
    int row = 0;
    for (int i = 0; list[i] != END; ++i)
        if (startsRow(i))
            rows[row++] = &list[i];
    rows[row] = nullptr;
    return rows;
}

double** AllocRowArray(int columns, int rows)
{
    return AllocRows<double>(columns, rows);
}

int** AllocIntRowArray(int columns, int rows)
{
    return AllocRows<int>(columns, rows);
}

void FreeStringArray(char** strings, int count)
{
    if (strings == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        std::free(strings[i]);
        strings[i] = nullptr;
    }
}

void FreeBlock(void* block)
{
    std::free(block);
}

// ---------------------------------------------------------------------------
// Gauss–Legendre integration
// ---------------------------------------------------------------------------

namespace {

// Points and weights of the n-point Gauss–Legendre rules on [-1, 1], n = 1 to 6
// (Abramowitz and Stegun, Handbook of Mathematical Functions, table 25.4).
struct GaussRule {
    double point[6];
    double weight[6];
};

constexpr GaussRule GAUSS_RULES[6] = {
    {{0.0}, {2.0}},
    {{0.57735026918962576451, -0.57735026918962576451}, {1.0, 1.0}},
    {{-0.77459666924148337704, 0.0, 0.77459666924148337704},
     {0.55555555555555555556, 0.88888888888888888889, 0.55555555555555555556}},
    {{-0.86113631159405257522, -0.33998104358485626480, 0.33998104358485626480,
      0.86113631159405257522},
     {0.34785484513745385737, 0.65214515486254614263, 0.65214515486254614263,
      0.34785484513745385737}},
    {{-0.90617984593866399280, -0.53846931010568309104, 0.0, 0.53846931010568309104,
      0.90617984593866399280},
     {0.23692688505618908751, 0.47862867049936646804, 0.56888888888888888889,
      0.47862867049936646804, 0.23692688505618908751}},
    {{-0.93246951420315202781, -0.66120938646626451366, -0.23861918608319690863,
      0.23861918608319690863, 0.66120938646626451366, 0.93246951420315202781},
     {0.17132449237917034504, 0.36076157304813860757, 0.46791393457269104739,
      0.46791393457269104739, 0.36076157304813860757, 0.17132449237917034504}},
};

} // namespace

double GaussLegendre2D(GaussIntegrand f, void* context, int n, double x0, double x1, double y0,
                       double y1)
{
    if (f == nullptr || n < 1 || n > 6)
        return 0.0;
    const GaussRule& rule = GAUSS_RULES[n - 1];
    const double hx = x1 - x0;
    const double hy = y1 - y0;
    const double jacobian = hx * hy / 4.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + hx * (rule.point[i] + 1.0) / 2.0;
        for (int j = 0; j < n; ++j) {
            const double y = y0 + hy * (rule.point[j] + 1.0) / 2.0;
            sum += rule.weight[i] * rule.weight[j] * f(x, y, context);
        }
    }
    return sum * jacobian;
}
