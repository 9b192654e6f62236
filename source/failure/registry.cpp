// The failure-criterion registry: built-in and external criteria by position,
// their per-class name lists and the lookups by name, ordinal and index.
#include "failure/criteria_internal.h"
#include "failure/fpf_internal.h"

#include "gui/app.h"
#include "python/python.h"
#include "rules/rules.h"
#include "special/special.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// One built-in row: the registry copies it at creation.
struct BuiltinRow {
    // The code identifies a criterion: AddExtFailureCriterion refuses a second one with the same
    // code. Names may repeat, as "Max strain" does at positions 0 and 7, so lookups by name need a
    // mask to tell such rows apart.
    const char* code;
    const char* name;
    uint32_t flags;
    FailureCriterionFunc evaluate;
    FailureCriterionFunc evaluateAtLoad;
};

// A criterion that computes its reserve factor in closed form.
constexpr BuiltinRow Direct(const char* code, const char* name, uint32_t flags, FailureCriterionFunc evaluate)
{
    return {code, name, flags, evaluate, nullptr};
}

// A criterion whose reserve factor the failure-load search finds from its
// failure index.
constexpr BuiltinRow Search(const char* code, const char* name, uint32_t flags, FailureCriterionFunc atLoad)
{
    // Such rows share one evaluate function; the criterion's own function goes into
    // evaluateAtLoad, which stays null for Direct rows.
    return {code, name, flags, EvalCriterionByLoadSearch, atLoad};
}

// ORDER BuiltinFailureCriterion
constexpr BuiltinRow BuiltinRows[] = {
    Direct("kvsxe", "Max strain", 0x821, EvalMaxStrain),
    Direct("kvsxs", "Max stress", 0x821, EvalMaxStress),
    Direct("kvsth", "Tsai-Hill", 0x21, EvalTsaiHill),
    Direct("kvstw", "Tsai-Wu", 0x21, EvalTsaiWu),
    Direct("kvsho", "Hoffman", 0x21, EvalHoffman),
    Search("kvsp2", "Puck 2D", 0x820, EvalPuck2D),
    Search("kvsvm", "Von Mises", 0xc84, EvalVonMises),
    Search("kvspe", "Max strain", 0x484, EvalMaxStrainIsotropic),
    Search("kvsps", "Max stress", 0x484, EvalMaxStressIsotropic),
    Search("kvsoso", "Out-of-plane shear", 0x850, EvalOutOfPlaneShearMax),
    Search("kvsosh", "Out-of-plane shear", 0xc12, EvalOutOfPlaneShearRoot),
    Search("kvsxs3", "Max stress 3D", 0x831, EvalMaxStress3D),
    Search("kvsxh3", "Max stress 3D", 0x496, EvalMaxStress3DPrincipal),
    Search("kvsth3", "Tsai-Hill 3D", 0x31, EvalTsaiHill3D),
    Direct("kvstw3", "Tsai-Wu 3D", 0x31, EvalTsaiWu3D),
    Search("kvsp3", "Puck 3D", 0x830, EvalPuck3D),
    Search("kvsvm3", "Von Mises 3D", 0xc96, EvalVonMises3D),
    Search("kvsmxs", "Max shear stress", 0x484, EvalMaxShearStress),
    Search("kvsroh", "ROHACELL", 0x812, EvalRohacell),
    {"kvswr", "Wrinkling", 0x800, EvalWrinklingSearch, EvalWrinkling},
    Search("kvl035", "LaRC03_05", 0x820, EvalLarc03_05),
    Search("kvl039", "LaRC03_09", 0x820, EvalLarc03_09),
    Direct("kvsxfs", "Max fiber stress", 0x20, EvalMaxFiberStress),
    Direct("kvsno", "None", 0xe7, EvalNone),
    Search("kvsmy", "Metal sandw.yield.", 0x808, MsYieldAtLoad),
    Search("kvsfb", "Metal sandw.fbuck.", 0x800, MsFaceBucklingAtLoad),
    Search("kvswb", "Metal sandw.wbuck.", 0x800, MsWebBucklingAtLoad),
    Search("kvswc", "Metal sandw.wcoll.", 0x800, MsWebCollapseAtLoad),
    Search("kvslc", "Metal sandwmad.wcllo.", 0x800, MsLocalCrushingAtLoad),
};
// This checks only the number of rows. A row's position becomes its criterion index, so swapping
// two rows would still compile but change what the BuiltinFailureCriterion values select.
static_assert(std::size(BuiltinRows) == BUILTIN_FAILURE_CRITERIA);

// The registry; null until created.
FailureCriterion* Registry = nullptr;

// The per-class name lists and their class bits, in list order.
constexpr uint32_t ListClassBits[FAILURE_CRITERION_LIST_COUNT] = {
    FCF_UNIDIRECTIONAL, FCF_HONEYCOMB, FCF_REINFORCED, FCF_CORE, FCF_HOMOGENEOUS, FCF_ADHESIVE,
};
// Slot i belongs to ListClassBits[i]; it stays null until BuildFailureCriterionLists creates its
// array.
Array* ClassLists[FAILURE_CRITERION_LIST_COUNT] = {};

// A heap copy of the text (freed with free), null when it cannot be made.
char* DuplicateText(const char* text)
{
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

// Frees the texts of the entry and makes it an end entry.
void ClearEntry(FailureCriterion& entry)
{
    // Freeing null does nothing, so an entry that is already empty can be cleared again.
    std::free(entry.code);
    std::free(entry.name);
    entry = FailureCriterion{};
    // A negative index is what the loops over the table stop at; 0 would read as an entry in use
    // at position 0.
    entry.index = -1;
}

// The position of the end entry of the registry.
int EndPosition()
{
    // A table without an end entry gives FAILURE_CRITERIA_CAPACITY.
    int p = 0;
    while (p < FAILURE_CRITERIA_CAPACITY && Registry[p].index >= 0)
        ++p;
    return p;
}

// Fills entry p and ends the table after it; 0 (entry p an end entry) when a
// text cannot be copied.
int FillEntry(int p, const char* code, const char* name, uint32_t flags, FailureCriterionFunc evaluate,
              FailureCriterionFunc evaluateAtLoad, int extKind)
{
    FailureCriterion& entry = Registry[p];
    // The old texts are freed before the new ones are copied, so code and name must not point into
    // this same entry.
    ClearEntry(entry);
    char* codeCopy = DuplicateText(code);
    char* nameCopy = DuplicateText(name);
    if (codeCopy == nullptr || nameCopy == nullptr) {
        // One of the two copies may have succeeded, so both are released; the entry stays the end
        // entry made above.
        std::free(codeCopy);
        std::free(nameCopy);
        return 0;
    }
    // The position is stored as the index, which keeps the two equal for every entry in use.
    entry = {p, codeCopy, nameCopy, flags, evaluate, evaluateAtLoad, extKind};
    if (p + 1 < FAILURE_CRITERIA_CAPACITY)
        ClearEntry(Registry[p + 1]);
    return 1;
}

bool Masked(const FailureCriterion& entry, uint32_t mask)
{
    // One shared bit is enough, and a mask of 0 matches nothing.
    return (entry.flags & mask) != 0;
}

bool NamedAs(const FailureCriterion& entry, const char* name)
{
    return entry.name != nullptr && std::strcmp(entry.name, name) == 0;
}

} // namespace

FailureCriterion* GetFailureCriteria()
{
    if (Registry != nullptr)
        return Registry;
    // The entries are zeroed because ClearEntry frees their text pointers before anything is
    // stored there. Registry is set before the filling steps, which write through it; a nested
    // GetFailureCriteria call, such as the one in AddExtFailureCriterion, then returns this table
    // instead of creating another.
    Registry = new (std::nothrow) FailureCriterion[FAILURE_CRITERIA_CAPACITY]();
    if (Registry == nullptr)
        return nullptr;
    InitBuiltinFailureCriteria();
    // A failed text copy ends the table early, so a short count reveals it. The partial table is
    // dropped, and the next call starts again.
    if (EndPosition() != BUILTIN_FAILURE_CRITERIA) {
        FreeFailureCriteria();
        return nullptr;
    }
    // Extensions run after the built-in rows are in place, so criteria they add land behind them
    // and the built-in positions stay fixed.
    InitExtendedFailureModes();
    RunPythonFailureScripts();
    return Registry;
}

void InitBuiltinFailureCriteria()
{
    if (Registry == nullptr)
        return;
    // Clearing the whole table also removes external criteria and frees texts that callers may
    // still point to.
    for (int p = 0; p < FAILURE_CRITERIA_CAPACITY; ++p)
        ClearEntry(Registry[p]);
    for (int p = 0; p < BUILTIN_FAILURE_CRITERIA; ++p) {
        const BuiltinRow& row = BuiltinRows[p];
        if (!FillEntry(p, row.code, row.name, row.flags, row.evaluate, row.evaluateAtLoad, 0))
            return;
    }
}

void AddExtFailureCriterion(const char* code, const char* name, uint32_t flags, int extKind)
{
    if (code == nullptr || name == nullptr || GetFailureCriteria() == nullptr)
        return;
    int p = 0;
    // The first criterion registered under a code wins; a repeated code is ignored. If none
    // matches, p stops at the end entry, which is the slot to fill.
    for (; p < FAILURE_CRITERIA_CAPACITY && Registry[p].code != nullptr; ++p)
        if (std::strcmp(Registry[p].code, code) == 0)
            return;
    // The last slot is kept free so that an end entry can always follow the new one.
    if (p >= FAILURE_CRITERIA_CAPACITY - 1)
        return;
    FillEntry(p, code, name, flags, EvalCriterionByLoadSearch, nullptr, extKind);
}

void FreeFailureCriteria()
{
    // The loop takes references because DeleteArray needs the address of the slot itself. The
    // lists go even when there is no registry.
    for (Array*& list : ClassLists)
        DeleteArray(&list);
    if (Registry == nullptr)
        return;
    for (int p = 0; p < FAILURE_CRITERIA_CAPACITY; ++p)
        ClearEntry(Registry[p]);
    delete[] Registry;
    // With the pointer null, the next GetFailureCriteria call builds a new registry.
    Registry = nullptr;
}

int FailureCriterionCount()
{
    return GetFailureCriteria() != nullptr ? EndPosition() : 0;
}

int FailureCriteriaCreated()
{
    // Unlike FailureCriterionCount, this asks without creating the registry.
    return Registry != nullptr ? 1 : 0;
}

int IsFailureCriterionIndex(int index)
{
    // Every entry after the end entry is an end entry too (entries are only
    // filled at the end, and a fill ends the table after it), so an index
    // below the end position is one whose entry is in use.
    return index >= 0 && index < FAILURE_CRITERIA_CAPACITY && GetFailureCriteria() != nullptr &&
                   Registry[index].index >= 0
               ? 1
               : 0;
}

const FailureCriterion* FailureCriterionAt(int index)
{
    // An index within the capacity creates the registry on the way, but one outside it, such as
    // -1, is rejected first. Registry can therefore still be null below, and the result is then
    // null without a message.
    if (IsFailureCriterionIndex(index))
        return &Registry[index];
    if (Registry == nullptr)
        return nullptr;
    AppMessage(nullptr, "Failure criterion %d is not defined; the criterion None is used", index);
    return &Registry[CRIT_NONE];
}

int CheckedFailureCriterionIndex(int index)
{
    // The result is the index itself when it is in use and CRIT_NONE otherwise, even when there is
    // no registry.
    const FailureCriterion* entry = FailureCriterionAt(index);
    return entry != nullptr ? entry->index : CRIT_NONE;
}

void BuildFailureCriterionLists()
{
    if (GetFailureCriteria() == nullptr)
        return;
    for (int list = 0; list < FAILURE_CRITERION_LIST_COUNT; ++list) {
        Array*& names = ClassLists[list];
        if (names == nullptr)
            names = CreateArray(0, SK_STR_TBL);
        if (names == nullptr)
            continue;
        // An existing array is emptied and reused, so a rebuild does not repeat names. Criteria
        // added later appear only after another build.
        ClearArray(names);
        // Names are appended in registry order, so a name's place in the list equals its ordinal
        // under the same class bit in the ordinal lookups below.
        for (int p = 0; p < FAILURE_CRITERIA_CAPACITY && Registry[p].index >= 0; ++p)
            if (Masked(Registry[p], ListClassBits[list]))
                SetStringArrayElem(names->count, names, Registry[p].name);
    }
}

Array* GetFailureCriterionList(uint32_t classBit)
{
    // The bit must equal one class bit exactly; a combination of bits finds no list. The result is
    // also null while the lists have not been built.
    for (int list = 0; list < FAILURE_CRITERION_LIST_COUNT; ++list)
        if (ListClassBits[list] == classBit)
            return ClassLists[list];
    return nullptr;
}

int GetFailureCriterionByOrdinal(int n, uint32_t mask)
{
    if (n < 0 || GetFailureCriteria() == nullptr)
        return -1;
    // n counts down only on matching entries, because the mask is tested first. With mask 0x1,
    // positions 0 to 4 use up n = 0 to 4 and position 11 (0x831) is next, so n = 5 returns 11.
    for (int p = 0; p < FAILURE_CRITERIA_CAPACITY && Registry[p].index >= 0; ++p)
        if (Masked(Registry[p], mask) && n-- == 0)
            return p;
    return -1;
}

int GetFailureCriterionOrdinal(int i, uint32_t mask)
{
    // The end check keeps the loop below, which runs up to i itself, within the entries in use.
    if (i < 0 || GetFailureCriteria() == nullptr || i >= EndPosition())
        return -1;
    int ordinal = -1;
    // This counts the matches up to and including i: with mask 0x1, i = 11 gives 5. An entry
    // outside the mask gets the ordinal of the nearest match before it, or -1 when there is none.
    for (int p = 0; p <= i; ++p)
        if (Masked(Registry[p], mask))
            ++ordinal;
    return ordinal;
}

int FindFailureCriterionOrdinal(const char* name, uint32_t mask)
{
    if (name == nullptr || GetFailureCriteria() == nullptr)
        return -1;
    int ordinal = -1;
    for (int p = 0; p < FAILURE_CRITERIA_CAPACITY && Registry[p].index >= 0; ++p) {
        if (!Masked(Registry[p], mask))
            continue;
        // Only matching entries advance the ordinal. With mask 0x400, "Von Mises" at position 6 is
        // 0 and "Max strain" at position 7 is 1; FindFailureCriterion returns 7 for the same name
        // and mask.
        ++ordinal;
        if (NamedAs(Registry[p], name))
            return ordinal;
    }
    return -1;
}

int FindFailureCriterion(const char* name, uint32_t mask)
{
    // This lookup does not create the registry, so it finds nothing until another call has done
    // so.
    if (name == nullptr || Registry == nullptr)
        return -1;
    for (int p = 0; p < FAILURE_CRITERIA_CAPACITY && Registry[p].index >= 0; ++p)
        if (Masked(Registry[p], mask) && NamedAs(Registry[p], name))
            return p;
    return -1;
}
