// The value stores of a macro run: the double store (rows of doubles written
// by sto and read by rcl and the graph code), the string store (sto$, rcl$)
// and the legend texts of the next plot. Scripts and rule functions that a
// macro calls write into the same stores.
#include "macro/macro_internal.h"

#include <algorithm>
#include <cfloat>

namespace {

// The limit itself is a valid index, so a store can grow to MacroStoreLimit + 1 entries. The lower
// bound keeps a negative int from turning into a huge size_t.
bool InStoreRange(int index)
{
    return index >= 0 && index <= MacroStoreLimit;
}

int StoreText(std::vector<std::optional<std::string>>& store, const char* text, int index)
{
    if (!InStoreRange(index))
        return -1;
    if (store.size() <= static_cast<size_t>(index))
        store.resize(static_cast<size_t>(index) + 1);
    // A null text empties the slot, yet the store has already grown to reach it, so the index
    // still counts in MacroLegendTextCount.
    store[static_cast<size_t>(index)] = text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    return 0;
}

// The pointer looks into the store's own string. Storing again may overwrite or move that string
// and freeing the store destroys it, so copy what must last.
const char* RecallText(const std::vector<std::optional<std::string>>& store, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= store.size() || !store[static_cast<size_t>(index)])
        return nullptr;
    return store[static_cast<size_t>(index)]->c_str();
}

} // namespace

// Takes column before row, the reverse of MacroRecallDouble. Both are checked before anything
// grows, so a refused call leaves the store as it was.
int MacroStoreDouble(int column, int row, double value)
{
    if (!InStoreRange(column) || !InStoreRange(row))
        return -1;
    MacroRunState& run = CurrentMacroRun();
    auto& store = run.doubleStore;
    if (store.size() <= static_cast<size_t>(row))
        store.resize(static_cast<size_t>(row) + 1);
    std::vector<double>& cells = store[static_cast<size_t>(row)];
    // Only this row widens: writing column 2 of an empty row makes three cells, the first two 0.0.
    // Skipped rows stay empty and recall as DBL_MAX.
    if (cells.size() <= static_cast<size_t>(column))
        cells.resize(static_cast<size_t>(column) + 1, 0.0);
    cells[static_cast<size_t>(column)] = value;
    return 0;
}

double MacroRecallDouble(int row, int column)
{
    const auto& store = CurrentMacroRun().doubleStore;
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= store.size())
        return DBL_MAX;
    const std::vector<double>& cells = store[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : DBL_MAX;
}

// Rows differ in length, so the column count is that of the longest row, and cells within it may
// still recall as DBL_MAX.
void MacroStoreSize(int* rows, int* columns)
{
    const auto& store = CurrentMacroRun().doubleStore;
    size_t longest = 0;
    for (const std::vector<double>& cells : store)
        longest = std::max(longest, cells.size());
    if (rows != nullptr)
        *rows = static_cast<int>(store.size());
    if (columns != nullptr)
        *columns = static_cast<int>(longest);
}

void FreeDoubleStore()
{
    MacroRunState& run = CurrentMacroRun();
    run.doubleStore.clear();
    run.doubleStore.shrink_to_fit();
}

int MacroStoreString(const char* text, int index)
{
    return StoreText(CurrentMacroRun().stringStore, text, index);
}

int MacroStoreLegendText(const char* text, int index)
{
    return StoreText(CurrentMacroRun().legendTexts, text, index);
}

const char* MacroRecallString(int index)
{
    return RecallText(CurrentMacroRun().stringStore, index);
}

const char* MacroLegendText(int index)
{
    return RecallText(CurrentMacroRun().legendTexts, index);
}

// One past the highest index stored since the last clear, not the number of texts: a single text
// at index 3 gives 4.
int MacroLegendTextCount()
{
    return static_cast<int>(CurrentMacroRun().legendTexts.size());
}

void FreeStringStore()
{
    CurrentMacroRun().stringStore.clear();
}

void FreeLegendTexts()
{
    CurrentMacroRun().legendTexts.clear();
}
