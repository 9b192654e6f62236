// The variable dictionary: the rows of the built-in and extension variables,
// lookup by number and by name, the evaluation rule and the descriptions read
// from variable.txi.
#include "store/evaluators.h"
#include "store/store_internal.h"

#include "store/evaluators_beam.h"
#include "store/evaluators_laminate.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

DiagnosticHookFn StoreDiagnosticHook = NoOp;

VarDef BuiltinVars[BUILTIN_VAR_COUNT] = {
#define VAR(number, name, owner, kind, quantity, evaluator) \
    {#name, evaluator, nullptr, nullptr, quantity, owner, -1, kind, nullptr, nullptr, 0},
#include "store/variables.def"
#undef VAR
};

Array* ExtensionVars = nullptr;
bool DefiningExtensionVars = false;

namespace {

struct CatalogueRow {
    int number;
    int owner;
    int kind;
};

constexpr CatalogueRow CatalogueRows[] = {
#define VAR(number, name, owner, kind, quantity, evaluator) {number, owner, kind},
#include "store/variables.def"
#undef VAR
};

// The rows stand in number order, and the kind column of every owned row is
// the kind that its number range gives.
constexpr bool CatalogueIsConsistent()
{
    int index = 0;
    for (const CatalogueRow& row : CatalogueRows) {
        if (row.number != index++)
            return false;
        if (row.owner >= 0 && row.kind != BuiltinStorageKind(row.number))
            return false;
    }
    return index == BUILTIN_VAR_COUNT;
}
static_assert(CatalogueIsConsistent(), "variables.def: numbering or storage kinds out of order");

constexpr size_t MAX_NAME_LENGTH = 59;

int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = std::tolower(static_cast<unsigned char>(*a));
        int y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y || x == 0)
            return x - y;
    }
}

// The built-in numbers sorted by case-insensitive name (equal names in number
// order); built-in names never change, so the index is built once.
const std::array<int, BUILTIN_VAR_COUNT>& NameIndex()
{
    static const std::array<int, BUILTIN_VAR_COUNT> index = [] {
        // The names lower-cased once, one after the other: strcmp orders them
        // as CompareNoCase orders the names.
        std::string lowered;
        std::array<size_t, BUILTIN_VAR_COUNT> starts{};
        for (int i = 0; i < BUILTIN_VAR_COUNT; ++i) {
            starts[i] = lowered.size();
            for (const char* c = BuiltinVars[i].name; *c != '\0'; ++c)
                lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
            lowered.push_back('\0');
        }
        std::array<int, BUILTIN_VAR_COUNT> numbers{};
        for (int i = 0; i < BUILTIN_VAR_COUNT; ++i)
            numbers[i] = i;
        std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
            return std::strcmp(lowered.data() + starts[a], lowered.data() + starts[b]) < 0;
        });
        return numbers;
    }();
    return index;
}

// The range of the name index whose names equal the lower-cased name.
std::pair<const int*, const int*> FindInIndex(const char* lowerName)
{
    const auto& index = NameIndex();
    auto range = std::equal_range(index.begin(), index.end(), -1, [lowerName](int a, int b) {
        const char* x = a < 0 ? lowerName : BuiltinVars[a].name;
        const char* y = b < 0 ? lowerName : BuiltinVars[b].name;
        return CompareNoCase(x, y) < 0;
    });
    return {range.first, range.second};
}

VarDef* ExtensionRow(int index)
{
    return reinterpret_cast<VarDef*>(GetHandleArrayElem(ExtensionVars, index));
}

int ExtensionCount()
{
    return ExtensionVars != nullptr ? ExtensionVars->count : 0;
}

} // namespace

VarDef* FindExtensionVarDef(int var)
{
    if (var >= EXT_VAR_FIRST && var - EXT_VAR_FIRST < ExtensionCount())
        return ExtensionRow(var - EXT_VAR_FIRST);
    return nullptr;
}

VarDef* GetVarDef(int var)
{
    VarDef* def = FindVarDef(var);
    if (def != nullptr)
        return def;
    if (ExtensionVars == nullptr)
        StoreDiagnosticHook(nullptr, "Not a handle array");
    else
        StoreDiagnosticHook(nullptr, "Table index out of range (%d/%d): %d", ExtensionVars->count - 1,
                            ExtensionVars->capacity - 1, var - EXT_VAR_FIRST);
    return nullptr;
}

int GetVarId(const char* name)
{
    if (name == nullptr || strlen(name) > MAX_NAME_LENGTH)
        return -1;
    char lowerName[MAX_NAME_LENGTH + 1];
    size_t i = 0;
    for (; name[i] != '\0'; ++i)
        lowerName[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    lowerName[i] = '\0';
    auto [first, last] = FindInIndex(lowerName);
    if (first != last)
        return *first;
    for (int k = 0; k < ExtensionCount(); ++k)
        if (CompareNoCase(ExtensionRow(k)->name, lowerName) == 0)
            return EXT_VAR_FIRST + k;
    return -1;
}

int GetVarIdByQualifiedName(const char* text)
{
    static constexpr struct {
        const char* object;
        const char* prefix;
    } prefixes[] = {
        {"laminate", "VRL_"},      {"ply", "VRP_"},           {"beam", "VRB_"},
        {"multiplateres", "VRTU_"}, {"bloadmulti", "VRBU_"},  {"crossecmulti", "VRCU_"},
        {"bjointmulti", "VRJM_"},  {"mjointmulti", "VRCM_"},  {"plateload", "VRTL_"},
    };
    const char* point = text != nullptr ? strchr(text, '.') : nullptr;
    if (point == nullptr)
        return 0;
    std::string object(text, point);
    for (const auto& row : prefixes)
        if (CompareNoCase(object.c_str(), row.object) == 0)
            return GetVarId((std::string(row.prefix) + (point + 1)).c_str());
    return -1;
}

const char* GetVarName(int var)
{
    VarDef* def = GetVarDef(var);
    return def != nullptr ? def->name : nullptr;
}

int GetVarStorageKind(int var)
{
    VarDef* def = GetVarDef(var);
    return def != nullptr ? def->kind : SK_NONE;
}

int GetVarOffset(int var)
{
    VarDef* def = GetVarDef(var);
    return def != nullptr ? def->place : -1;
}

int GetVarQuantity(int var)
{
    VarDef* def = GetVarDef(var);
    return def != nullptr ? def->quantity : 0;
}

int GetVarOwnerTypeByName(const char* name)
{
    VarDef* def = FindVarDef(GetVarId(name));
    return def != nullptr ? def->ownerType : -1;
}

int IsTableVar(int var)
{
    VarDef* def = GetVarDef(var);
    return def != nullptr && ArrayElementSize(def->kind) != 0 ? 1 : 0;
}

namespace {

// Types whose items keep computed results among their own inputs: before an
// evaluator is asked, the check drops the item's results when anything they
// were computed from has changed since, so that they are computed anew.
struct StaleResultCheck {
    int type;
    void (*drop)(Handle item);
};
constexpr StaleResultCheck StaleResultChecks[] = {
    {IT_CROSSEC, DropStaleCrossSectionResults},
};

} // namespace

void EvaluateVar(int var)
{
    VarDef* def = GetVarDef(var);
    if (def == nullptr || def->evaluator == nullptr)
        return;
    Handle item = CurrentItemOf(def->ownerType);
    if (item != nullptr)
        for (const StaleResultCheck& check : StaleResultChecks)
            if (check.type == def->ownerType)
                check.drop(item);
    bool undefined = true;
    if (item != nullptr && def->place >= 0) {
        switch (def->kind) {
        case SK_DOUBLE:
            undefined = *reinterpret_cast<const double*>(VarAddress(item, *def)) == DBL_MAX;
            break;
        case SK_DBL_TBL: {
            Handle cell = item;
            void* address = def->getter != nullptr ? def->getter(&cell) : nullptr;
            const Array* table = static_cast<const Array*>(address != nullptr ? address : VarAddress(item, *def));
            for (int i = 0; i < table->count && undefined; ++i)
                undefined = GetDoubleArrayElem(table, i) == DBL_MAX;
            break;
        }
        case SK_INT:
            break;
        default:
            undefined = false;
            break;
        }
    }
    if (undefined)
        def->evaluator();
}

int AddExtensionVarRow(int type, const char* name, const char* keyword, int kind, int quantity,
                       int keywordFlag)
{
    if (!DefiningExtensionVars || type < 0 || type >= ITEM_TYPE_COUNT || name == nullptr ||
        ItemTypes[type].varList == nullptr)
        return -1;
    if (ExtensionVars == nullptr && (ExtensionVars = CreateArray(0, SK_HND_TBL)) == nullptr)
        return -1;
    auto row = static_cast<VarDef*>(calloc(1, sizeof(VarDef)));
    char* nameCopy = strdup(name);
    char* keywordCopy = keyword != nullptr ? strdup(keyword) : nullptr;
    int number = EXT_VAR_FIRST + ExtensionVars->count;
    if (row == nullptr || nameCopy == nullptr || (keyword != nullptr && keywordCopy == nullptr) ||
        !SetHandleArrayElem(ExtensionVars->count, ExtensionVars, reinterpret_cast<Handle>(row))) {
        free(row);
        free(nameCopy);
        free(keywordCopy);
        return -1;
    }
    ++LayoutGeneration;
    *row = VarDef{nameCopy, nullptr, nullptr, nullptr, quantity, type, -1, kind, nullptr, keywordCopy, keywordFlag};
    SetIntArrayElem(ItemTypes[type].varList->count, ItemTypes[type].varList, number);
    return number;
}

void ReadVariableDescriptions()
{
    std::ifstream file(ApplicationFolder + "/variable.txi", std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > 255)
            line.resize(255);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.size() < 8)
            continue;
        std::string word = line.substr(0, line.find_first_of(" \t"));
        if (word.size() > MAX_NAME_LENGTH)
            continue;
        std::string description;
        size_t open = line.find('"');
        if (open != std::string::npos)
            description = line.substr(open + 1, line.find('"', open + 1) - open - 1);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto [first, last] = FindInIndex(word.c_str());
        for (const int* number = first; number != last; ++number) {
            char* copy = strdup(description.c_str());
            if (copy == nullptr)
                continue;
            free(BuiltinVars[*number].description);
            BuiltinVars[*number].description = copy;
        }
    }
}
