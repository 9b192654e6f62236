// Typed dynamic arrays (Array): creation, growth, element access, insertion,
// removal and unique insertion, plus the row-pointer matrix and record-grid
// allocators of the failure analysis.
#include "store/store_internal.h"

#include "failure/failure.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// GetStringArrayElem returns this shared constant when the array is null or of another kind, or
// the position is out of range. It is not heap memory, so it must not be freed.
const char* const NullText = "(NULL)";

namespace {

// An element size of zero marks a kind that cannot be stored in an array.
bool IsArrayKind(int kind)
{
    return ArrayElementSize(kind) != 0;
}

bool Holds(const Array* array, int kind)
{
    return array != nullptr && array->kind == kind;
}

// Tests against the count, not the capacity, so reserved slots that were not yet set read as out
// of range.
bool InRange(const Array* array, int position)
{
    return position >= 0 && position < array->count && array->data != nullptr;
}

// The cast is unchecked: the caller must first make sure that T matches the array's kind and that
// the position is valid.
template <typename T>
T* Elements(const Array* array)
{
    return static_cast<T*>(array->data);
}

// Returns a heap copy that the caller must store or free. Null comes back both for null text and
// for a failed copy, so callers compare with the text to tell these apart.
char* CopyText(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

// Makes room for the position and raises the count past it; false when the
// position is negative or the buffer cannot grow.
bool PrepareSlot(Array* array, int position)
{
    bool roomy = position >= 0 && position < array->capacity && array->data != nullptr;
    if (!roomy && (position < 0 || !ReserveArray(array->kind, position, array)))
        return false;
    // The count only ever rises here. Slots skipped between the old count and the position hold
    // zeros: setting element 5 of an empty array gives count 6, with elements 0 to 4 reading as 0
    // or null.
    if (array->count <= position)
        array->count = position + 1;
    return true;
}

// Does nothing for the other kinds, whose elements own no memory. The pointers are nulled but the
// count stays, so the callers reset it themselves.
void FreeTexts(Array* array)
{
    if (array->kind != SK_STR_TBL || array->data == nullptr)
        return;
    char** texts = Elements<char*>(array);
    for (int i = array->count - 1; i >= 0; --i) {
        free(texts[i]);
        texts[i] = nullptr;
    }
}

// Makes room for one more element and moves the elements from the position up
// by one; the count grows by one (to position + 1 when the position lies past
// the count). False when nothing changed.
bool OpenSlot(Array* array, int position)
{
    if (position < 0)
        return false;
    // With count 3, position 1 gives newCount 4 and moves elements 1 and 2 to 2 and 3. Position 5
    // gives newCount 6, moves nothing and leaves slots 3 and 4 zero.
    int newCount = (position < array->count ? array->count : position) + 1;
    if (!ReserveArray(array->kind, newCount - 1, array))
        return false;
    size_t size = ArrayElementSize(array->kind);
    // Taken only after ReserveArray, because growing may move the buffer.
    char* bytes = static_cast<char*>(array->data);
    if (position < array->count)
        memmove(bytes + (position + 1) * size, bytes + position * size,
                (array->count - position) * size);
    // After the move the slot still holds the old bits. In a string array that would be a second
    // pointer to a text now owned by the next slot.
    memset(bytes + position * size, 0, size);
    array->count = newCount;
    return true;
}

// Removes the element at the position, moving the rest down and zeroing the
// freed last slot.
void CloseSlot(Array* array, int position)
{
    // The caller must have checked the position with InRange and, in a string array, freed the
    // text there, since its pointer is overwritten here.
    size_t size = ArrayElementSize(array->kind);
    char* bytes = static_cast<char*>(array->data);
    memmove(bytes + position * size, bytes + (position + 1) * size,
            (array->count - position - 1) * size);
    // The last element was copied down, so its old slot must not keep the same pointer. Zeroing it
    // also keeps the slots past the count zero, which later growth of the count relies on.
    memset(bytes + (array->count - 1) * size, 0, size);
    --array->count;
}

} // namespace

Array* CreateArray(int capacity, int kind)
{
    if (!IsArrayKind(kind))
        return nullptr;
    // Zeroed memory gives null data and zero capacity, the state that ReserveArray treats as
    // having no buffer yet.
    Array* array = static_cast<Array*>(calloc(1, sizeof(Array)));
    if (array != nullptr) {
        array->kind = kind;
        // The capacity is passed as a position that must fit, so one slot more is allocated: 10
        // gives 11 slots, and zero or less gives 65. The count stays 0.
        if (ReserveArray(kind, capacity > 0 ? capacity : 64, array))
            return array;
        free(array);
    }
    StoreDiagnosticHook(nullptr, "CreateArray - array malloc failed");
    return nullptr;
}

// Makes the position a valid slot without touching the count. The kind must be the array's own,
// since it sets the element size for the whole buffer. Returns 1 on success; on 0 the array is
// unchanged. Pointers into the data may be stale after a call that grows the buffer.
int ReserveArray(int kind, int position, Array* array)
{
    size_t size = ArrayElementSize(kind);
    if (array == nullptr || position < 0 || size == 0)
        return 0;
    if (position < array->capacity && array->data != nullptr)
        return 1;
    // The first buffer is exactly position + 1 slots; later ones grow in steps of 64. With
    // capacity 64, position 64 gives 64 + (0 + 1) * 64 = 128, and position 200 gives 64 + (2 + 1)
    // * 64 = 256. The sums are done in 64 bits so that a large position cannot overflow before the
    // check.
    int64_t oldCapacity = array->data != nullptr ? array->capacity : 0;
    int64_t newCapacity = oldCapacity == 0
        ? int64_t{position} + 1
        : oldCapacity + ((position - oldCapacity) / 64 + 1) * 64;
    // The capacity field holds 32 bits, and the byte size must fit size_t. Refusing position
    // INT32_MAX here also keeps position + 1 in PrepareSlot from overflowing.
    if (newCapacity > INT32_MAX || static_cast<uint64_t>(newCapacity) > SIZE_MAX / size)
        return 0;
    // The result goes to a local first: when realloc fails, the old block is still valid and still
    // owned by the array.
    void* data = realloc(array->data, static_cast<size_t>(newCapacity) * size);
    if (data == nullptr)
        return 0;
    // realloc leaves the added part undefined. Zeroing it lets gaps read as 0 or null, and lets
    // SetStringArrayElem free the old pointer of a slot never set.
    memset(static_cast<char*>(data) + oldCapacity * size, 0,
           static_cast<size_t>(newCapacity - oldCapacity) * size);
    array->data = data;
    array->capacity = static_cast<int32_t>(newCapacity);
    return 1;
}

int ClearArray(Array* array)
{
    if (array == nullptr || !IsArrayKind(array->kind))
        return -1;
    // The texts must go before the memset, which would otherwise erase the only pointers to them.
    // The buffer and its capacity are kept for reuse.
    FreeTexts(array);
    if (array->data != nullptr)
        memset(array->data, 0, array->capacity * ArrayElementSize(array->kind));
    array->count = 0;
    return 0;
}

// Works for arrays of any kind, though only string elements are freed one by one. The Array itself
// and its kind survive, so a later setter can allocate a new buffer.
void ReleaseStringArray(Array* array)
{
    if (array == nullptr)
        return;
    if (array->data != nullptr) {
        FreeTexts(array);
        free(array->data);
        array->data = nullptr;
    }
    array->capacity = 0;
    array->count = 0;
}

// Takes the address of the caller's pointer so that it can be nulled; a second call on the same
// cell does nothing.
void DeleteArray(Array** cell)
{
    if (cell == nullptr || *cell == nullptr)
        return;
    ReleaseStringArray(*cell);
    free(*cell);
    *cell = nullptr;
}

// Fills the target through the setters, so texts are duplicated while handles are shared with the
// source. A given target must be of the source's kind, because the setters refuse any other. With
// a null target a new array is created, which the caller then owns.
Array* CopyArray(Array* target, const Array* source)
{
    if (source == nullptr)
        return nullptr;
    // Without this test, ClearArray would empty the source before it is read.
    if (target == source)
        return target;
    if (target != nullptr)
        ClearArray(target);
    else if ((target = CreateArray(0, source->kind)) == nullptr)
        return nullptr;
    for (int i = 0; i < source->count; ++i) {
        switch (source->kind) {
        case SK_DBL_TBL: SetDoubleArrayElem(i, target, GetDoubleArrayElem(source, i)); break;
        case SK_HND_TBL: SetHandleArrayElem(i, target, GetHandleArrayElem(source, i)); break;
        case SK_INT_TBL: SetIntArrayElem(i, target, GetIntArrayElem(source, i)); break;
        case SK_LONG_TBL: SetLongArrayElem(i, target, GetLongArrayElem(source, i)); break;
        // Reads the raw pointer, since a null text must be copied as null.
        case SK_STR_TBL: SetStringArrayElem(i, target, Elements<char*>(source)[i]); break;
        default: break;
        }
    }
    return target;
}

// Two null arrays do not count as equal, and capacity is ignored. Texts are compared by content,
// handles by address.
int ArraysEqual(const Array* a, const Array* b)
{
    if (a == nullptr || b == nullptr || a->kind != b->kind || a->count != b->count)
        return 0;
    for (int i = 0; i < a->count; ++i) {
        switch (a->kind) {
        case SK_DBL_TBL:
            // Exact comparison without tolerance: a NaN makes the arrays unequal, even an array
            // compared with itself.
            if (Elements<double>(a)[i] != Elements<double>(b)[i])
                return 0;
            break;
        case SK_HND_TBL:
            if (Elements<Handle>(a)[i] != Elements<Handle>(b)[i])
                return 0;
            break;
        case SK_INT_TBL:
            if (Elements<int>(a)[i] != Elements<int>(b)[i])
                return 0;
            break;
        case SK_LONG_TBL:
            if (Elements<int32_t>(a)[i] != Elements<int32_t>(b)[i])
                return 0;
            break;
        case SK_STR_TBL: {
            const char* x = Elements<char*>(a)[i];
            const char* y = Elements<char*>(b)[i];
            if ((x == nullptr) != (y == nullptr) || (x != nullptr && strcmp(x, y) != 0))
                return 0;
            break;
        }
        default: return 0;
        }
    }
    return 1;
}

double GetDoubleArrayElem(const Array* array, int position)
{
    return Holds(array, SK_DBL_TBL) && InRange(array, position) ? Elements<double>(array)[position] : 0.0;
}

Handle GetHandleArrayElem(const Array* array, int position)
{
    return Holds(array, SK_HND_TBL) && InRange(array, position) ? Elements<Handle>(array)[position] : nullptr;
}

int GetIntArrayElem(const Array* array, int position)
{
    return Holds(array, SK_INT_TBL) && InRange(array, position) ? Elements<int>(array)[position] : 0;
}

int32_t GetLongArrayElem(const Array* array, int position)
{
    return Holds(array, SK_LONG_TBL) && InRange(array, position) ? Elements<int32_t>(array)[position] : 0;
}

// An element in range that was never set comes back as nullptr, not as NullText, so callers must
// expect both. The text still belongs to the array and goes when the element is replaced or
// removed.
const char* GetStringArrayElem(const Array* array, int position)
{
    return Holds(array, SK_STR_TBL) && InRange(array, position) ? Elements<char*>(array)[position] : NullText;
}

int SetDoubleArrayElem(int position, Array* array, double value)
{
    if (!Holds(array, SK_DBL_TBL)) {
        StoreDiagnosticHook(nullptr, "Not a double array");
        return 0;
    }
    if (!PrepareSlot(array, position))
        return 0;
    Elements<double>(array)[position] = value;
    return 1;
}

int SetHandleArrayElem(int position, Array* array, Handle handle)
{
    if (!Holds(array, SK_HND_TBL)) {
        StoreDiagnosticHook(nullptr, "Not a handle array");
        return 0;
    }
    if (!PrepareSlot(array, position))
        return 0;
    Elements<Handle>(array)[position] = handle;
    // The array may be a case's list of current items. An item stored there at a position other
    // than its type number gets flagged, so that ForgetCurrentReferencesEverywhere searches the
    // whole list for it.
    NoteCurrentListElement(array, position, handle);
    return 1;
}

int SetIntArrayElem(int position, Array* array, int value)
{
    if (!Holds(array, SK_INT_TBL)) {
        StoreDiagnosticHook(nullptr, "Not an integer array");
        return 0;
    }
    if (!PrepareSlot(array, position))
        return 0;
    Elements<int>(array)[position] = value;
    return 1;
}

int OrIntArrayElem(int position, Array* array, int bits)
{
    if (!Holds(array, SK_INT_TBL)) {
        StoreDiagnosticHook(nullptr, "Not an integer array");
        return 0;
    }
    if (!PrepareSlot(array, position))
        return 0;
    Elements<int>(array)[position] |= bits;
    return 1;
}

// An element past the count starts from zero, so the first increment makes it 1 and extends the
// array. OrIntArrayElem relies on the same rule.
int IncrementIntArrayElem(Array* array, int position)
{
    if (!Holds(array, SK_INT_TBL)) {
        StoreDiagnosticHook(nullptr, "Not an integer array");
        return 0;
    }
    if (!PrepareSlot(array, position))
        return 0;
    ++Elements<int>(array)[position];
    return 1;
}

int SetLongArrayElem(int position, Array* array, int32_t value)
{
    if (!Holds(array, SK_LONG_TBL) || !PrepareSlot(array, position))
        return 0;
    Elements<int32_t>(array)[position] = value;
    return 1;
}

int SetStringArrayElem(int position, Array* array, const char* text)
{
    if (!Holds(array, SK_STR_TBL) || position < 0)
        return 0;
    // Copied before the old text is freed, so the text passed in may be the slot's own. A failed
    // copy or slot leaves the old element in place.
    char* copy = CopyText(text);
    if ((text != nullptr && copy == nullptr) || !PrepareSlot(array, position)) {
        free(copy);
        return 0;
    }
    char*& slot = Elements<char*>(array)[position];
    // A slot that was past the count holds null, for which free does nothing.
    free(slot);
    slot = copy;
    return 1;
}

int InsertDoubleArrayElem(Array* array, int position, double value)
{
    if (!Holds(array, SK_DBL_TBL)) {
        StoreDiagnosticHook(nullptr, "Not a double array");
        return 0;
    }
    if (!OpenSlot(array, position))
        return 0;
    Elements<double>(array)[position] = value;
    return 1;
}

int InsertStringArrayElem(Array* array, int position, const char* text)
{
    if (!Holds(array, SK_STR_TBL))
        return 0;
    char* copy = CopyText(text);
    if ((text != nullptr && copy == nullptr) || !OpenSlot(array, position)) {
        free(copy);
        return 0;
    }
    // Plain assignment without a free: OpenSlot has zeroed this slot, and the previous text now
    // belongs to the next one.
    Elements<char*>(array)[position] = copy;
    return 1;
}

// Success returns the position, which may be 0, so callers must test for -1 rather than for zero.
int RemoveIntArrayElem(int position, Array* array)
{
    if (!Holds(array, SK_INT_TBL) || !InRange(array, position))
        return -1;
    CloseSlot(array, position);
    return position;
}

int RemoveStringArrayElem(int position, Array* array)
{
    if (!Holds(array, SK_STR_TBL) || !InRange(array, position))
        return -1;
    free(Elements<char*>(array)[position]);
    CloseSlot(array, position);
    return position;
}

// Returns the first match by content, case-sensitive. Null elements are skipped, and a null text
// is never found.
int FindStringArrayElem(const Array* array, const char* text)
{
    if (!Holds(array, SK_STR_TBL) || text == nullptr || array->data == nullptr)
        return -1;
    for (int i = 0; i < array->count; ++i) {
        const char* element = Elements<char*>(array)[i];
        if (element != nullptr && strcmp(element, text) == 0)
            return i;
    }
    return -1;
}

// The position says where to store, not where to search: an element already there is replaced.
// Zero covers both a duplicate and a failure to store.
int AddUniqueString(Array* array, const char* text, int position)
{
    if (!Holds(array, SK_STR_TBL) || text == nullptr || FindStringArrayElem(array, text) >= 0)
        return 0;
    return SetStringArrayElem(position, array, text);
}

// Appends at the end. Zero is returned only when the handle is already present.
int AddUniqueHandle(Array* array, Handle handle)
{
    if (!Holds(array, SK_HND_TBL)) {
        StoreDiagnosticHook(nullptr, "Not a handle array");
        return 1;
    }
    for (int i = 0; i < array->count; ++i)
        if (Elements<Handle>(array)[i] == handle)
            return 0;
    SetHandleArrayElem(array->count, array, handle);
    return 1;
}

int AddUniqueInt(Array* array, int value)
{
    if (Holds(array, SK_INT_TBL))
        for (int i = 0; i < array->count; ++i)
            if (Elements<int>(array)[i] == value)
                return 0;
    // A null or wrong array is passed on so that SetIntArrayElem reports it and returns 0.
    return SetIntArrayElem(array != nullptr ? array->count : 0, array, value);
}

double** AllocDoubleMatrix(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return nullptr;
    size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (cells > (SIZE_MAX - rows * sizeof(double*)) / sizeof(double))
        return nullptr;
    // Pointers and cells share one zeroed block, so a single free of the returned table releases
    // it all. With 8-byte pointers, 3 rows of 4 columns take 24 + 96 bytes, and the rows start at
    // cells 0, 4 and 8.
    void* block = calloc(1, rows * sizeof(double*) + cells * sizeof(double));
    if (block == nullptr)
        return nullptr;
    double** table = static_cast<double**>(block);
    double* first = reinterpret_cast<double*>(table + rows);
    for (int i = 0; i < rows; ++i)
        table[i] = first + static_cast<size_t>(i) * columns;
    return table;
}

// Unlike AllocDoubleMatrix, each row is its own block and must be freed before the table. The
// cells are not zeroed, so they must be written before they are read.
int** AllocIntRows(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return nullptr;
    int** table = static_cast<int**>(calloc(rows, sizeof(int*)));
    if (table == nullptr)
        return nullptr;
    for (int i = 0; i < rows; ++i) {
        table[i] = static_cast<int*>(malloc(static_cast<size_t>(columns) * sizeof(int)));
        if (table[i] == nullptr) {
            for (int j = 0; j < i; ++j)
                free(table[j]);
            free(table);
            return nullptr;
        }
    }
    return table;
}

// Builds pointCount rows of n separately allocated records. The row count is not stored in the
// grid, so pointCount must be the same when FreeRecordGrid runs, and n must be passed again.
FailureResultRecord*** AllocRecordGrid(int n)
{
    int rows = activeFailureState->pointCount;
    if (rows <= 0 || n < 0)
        return nullptr;
    auto grid = static_cast<FailureResultRecord***>(calloc(rows, sizeof(FailureResultRecord**)));
    if (grid == nullptr)
        return nullptr;
    for (int i = 0; i < rows; ++i) {
        // At least one cell is requested because calloc of zero elements may return null, which
        // would look like a failure.
        grid[i] = static_cast<FailureResultRecord**>(calloc(n > 0 ? n : 1, sizeof(FailureResultRecord*)));
        if (grid[i] == nullptr) {
            // The rows not reached yet are null from calloc, so FreeRecordGrid can take a
            // half-built grid: it skips null rows, and free ignores null records.
            FreeRecordGrid(grid, n);
            return nullptr;
        }
        for (int j = 0; j < n; ++j) {
            grid[i][j] = static_cast<FailureResultRecord*>(calloc(1, sizeof(FailureResultRecord)));
            if (grid[i][j] == nullptr) {
                FreeRecordGrid(grid, n);
                return nullptr;
            }
            grid[i][j]->modeText[0] = '-';
        }
    }
    return grid;
}

void FreeRecordGrid(FailureResultRecord*** grid, int n)
{
    if (grid == nullptr)
        return;
    for (int i = 0; i < activeFailureState->pointCount; ++i) {
        if (grid[i] == nullptr)
            continue;
        for (int j = 0; j < n; ++j)
            free(grid[i][j]);
        free(grid[i]);
    }
    free(grid);
}
