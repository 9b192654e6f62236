// The life cycle of the store: the item layout computed from the storage kinds,
// InitStore in its ten steps, and FreeStore.
#include "store/store_internal.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

int CurrentFolderKind = 2;

namespace {

constexpr int TypeParents[ITEM_TYPE_COUNT] = {
#define ITEM_TYPE(name, number, parent) parent,
#include "store/itemtypes.def"
#undef ITEM_TYPE
};

// Step 1: every type's variable list, built-in variables ascending, then the
// extension variables, closed by -1.
bool BuildVariableLists(void (*defineExtensionVariables)())
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if ((ItemTypes[type].varList = CreateArray(0, SK_INT_TBL)) == nullptr)
            return false;
    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
        int owner = BuiltinVars[var].ownerType;
        if (owner >= 0 && owner < ITEM_TYPE_COUNT)
            SetIntArrayElem(ItemTypes[owner].varList->count, ItemTypes[owner].varList, var);
    }
    DefiningExtensionVars = true;
    defineExtensionVariables();
    DefiningExtensionVars = false;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        SetIntArrayElem(ItemTypes[type].varList->count, ItemTypes[type].varList, -1);
    return true;
}

// Step 2: the child-type lists, ascending.
bool BuildChildTypeLists()
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if ((ItemTypes[type].childTypes = CreateArray(0, SK_INT_TBL)) == nullptr)
            return false;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        int parent = ItemTypes[type].parentType;
        if (parent > 0 && parent < ITEM_TYPE_COUNT)
            SetIntArrayElem(ItemTypes[parent].childTypes->count, ItemTypes[parent].childTypes, type);
    }
    return true;
}

// The place of a matrix-element alias: its name is the matrix's name followed
// by "_" and the row and column digits. A 6 x 6 digit d is index d - 1; a 3 x 3
// digit follows the plane's contracted notation (1, 2, then 3 and up for 6).
// Returns -1 when the matrix is missing, not laid out or owned by another type.
int AliasPlace(const VarDef& alias)
{
    size_t length = strlen(alias.name);
    if (length < 4)
        return -1;
    for (int var = 0; var <= VR_MAT6_LAST; ++var) {
        const VarDef& matrix = BuiltinVars[var];
        if (strlen(matrix.name) != length - 3 || strncmp(matrix.name, alias.name, length - 3) != 0)
            continue;
        if (matrix.ownerType != alias.ownerType || matrix.place < 0)
            return -1;
        int size = matrix.kind == SK_MAT3 ? 3 : matrix.kind == SK_MAT6 ? 6 : 0;
        int index[2];
        for (int k = 0; k < 2; ++k) {
            int digit = alias.name[length - 2 + k] - '0';
            if (digit < 1 || digit > 9)
                return -1;
            index[k] = size == 6 ? digit - 1 : digit < 3 ? digit - 1 : 2;
            if (index[k] >= size)
                return -1;
        }
        return matrix.place + static_cast<int>(sizeof(double)) * (index[0] * size + index[1]);
    }
    return -1;
}

// Step 4: the places of every type's variables and the item sizes.
bool LayOutItems()
{
    ++LayoutGeneration;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        ItemType& itemType = ItemTypes[type];
        if ((itemType.varsToFree = CreateArray(0, SK_INT_TBL)) == nullptr)
            return false;
        int running = static_cast<int>(sizeof(Item));
        for (int i = 0; GetIntArrayElem(itemType.varList, i) != -1; ++i) {
            int var = GetIntArrayElem(itemType.varList, i);
            VarDef* def = FindVarDef(var);
            if (def == nullptr)
                continue;
            if (var < BUILTIN_VAR_COUNT)
                def->kind = BuiltinStorageKind(var);
            if (var >= FIRST_MATRIX_ALIAS && var <= LAST_MATRIX_ALIAS) {
                def->place = AliasPlace(*def);
                continue;
            }
            def->place = NextPlace(&running, def->kind);
            if (def->place < 0)
                StoreDiagnosticHook(nullptr, "Unknown variable type %d", def->kind);
        }
        itemType.itemSize = running;
    }
    return true;
}

// Step 5: every owned built-in variable has a place.
bool CheckLayout()
{
    bool complete = true;
    for (VarDef& def : BuiltinVars) {
        if (def.ownerType >= 0 && def.place < 0) {
            StoreDiagnosticHook(nullptr, "Variable '%s' not defined in 'DATAINT'", def.name);
            complete = false;
        }
    }
    return complete;
}

// The login name of the user, or null.
const char* LoginName()
{
    const char* name = getenv("USER");
    if (name != nullptr && name[0] != '\0')
        return name;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : nullptr;
}

void SetFolder(Handle options, int var, const char* folder)
{
    if (folder[0] != '\0')
        SetItemText(options, var, folder);
}

// Steps 8 and 9: the start-up case, current but not listed, with the settings
// folders and the author in its options item.
bool CreateStartupCase()
{
    Handle startupCase = AllocItem(IT_CASE);
    if (startupCase == nullptr)
        return false;
    CurrentCase = startupCase;
    Handle options = CurrentItemOf(IT_GENERAL);
    SetFolder(options, VRG_UserDir, AppSettings.UserCaseDir.c_str());
    SetFolder(options, VRG_CompanyDir, AppSettings.CompanyCaseDir.c_str());
    SetFolder(options, VRG_GeneralDir, AppSettings.DataBankDir.c_str());
    CurrentFolderKind = 2;
    SetItemText(options, VRG_Author, LoginName());
    return true;
}

} // namespace

size_t DataTableCellSize(int kind)
{
    switch (kind) {
    case SK_DATA_DBL: return sizeof(double);
    case SK_DATA_STR: return sizeof(char*);
    case SK_DATA_INT:
    case SK_DATA_CELL: return sizeof(int32_t);
    default: return 0;
    }
}

int KindSize(int kind)
{
    switch (kind) {
    case SK_DOUBLE: return sizeof(double);
    case SK_TIME: return sizeof(int64_t);
    case SK_HANDLE: return sizeof(Handle);
    case SK_STRING: return sizeof(char*);
    case SK_INT: return sizeof(int);
    case SK_MAT3: return 9 * sizeof(double);
    case SK_MAT6: return 36 * sizeof(double);
    case SK_DBL_TBL:
    case SK_HND_TBL:
    case SK_INT_TBL:
    case SK_LONG_TBL:
    case SK_STR_TBL: return sizeof(Array);
    case SK_DATA_DBL:
    case SK_DATA_INT:
    case SK_DATA_STR:
    case SK_DATA_CELL: return sizeof(DataTable);
    default: return 0;
    }
}

int KindAlignment(int kind)
{
    switch (kind) {
    case SK_DOUBLE:
    case SK_MAT3:
    case SK_MAT6: return alignof(double);
    case SK_TIME: return alignof(int64_t);
    case SK_HANDLE: return alignof(Handle);
    case SK_STRING: return alignof(char*);
    case SK_INT: return alignof(int);
    case SK_DBL_TBL:
    case SK_HND_TBL:
    case SK_INT_TBL:
    case SK_LONG_TBL:
    case SK_STR_TBL: return alignof(Array);
    case SK_DATA_DBL:
    case SK_DATA_INT:
    case SK_DATA_STR:
    case SK_DATA_CELL: return alignof(DataTable);
    default: return 0;
    }
}

int NextPlace(int* runningPlace, int kind)
{
    int size = KindSize(kind);
    if (size == 0)
        return -1;
    int alignment = KindAlignment(kind);
    int place = (*runningPlace + alignment - 1) / alignment * alignment;
    *runningPlace = place + size;
    return place;
}

int InitStore()
{
    return InitStoreWith(ReadUserExtensionVariables);
}

int InitStoreWith(void (*defineExtensionVariables)())
{
    FreeStore();
    InstallPlyRedirection();
    BuiltinVars[VRL_LaminateClass].getter = GetLaminateClassText;
    if (!BuildVariableLists(defineExtensionVariables) || !BuildChildTypeLists() || !LayOutItems())
        return -1;
    BuildDescendantTypes();
    if (!CheckLayout())
        return -1;
    InitCaseFileKeys();
    BuildItemTemplates();
    if (!CreateStartupCase())
        return -1;
    for (int var : {VRP_Price, VRP_PriceUnit, VRFI_Price, VRFI_PriceUnit, VRMA_Price, VRMA_PriceUnit})
        BuiltinVars[var].keywordFlag = 0;
    return 0;
}

void FreeStore()
{
    ++LayoutGeneration;
    FreeAllCases();
    FreeRotationNodes();
    FreeItemTemplates();
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        ItemType& itemType = ItemTypes[type];
        DeleteArray(&itemType.varList);
        DeleteArray(&itemType.childTypes);
        DeleteArray(&itemType.varsToFree);
        itemType.parentType = TypeParents[type];
    }
    for (VarDef& def : BuiltinVars) {
        free(def.description);
        free(def.keyword);
        def.description = nullptr;
        def.keyword = nullptr;
        def.keywordFlag = 0;
        def.place = -1;
    }
    for (int i = 0; ExtensionVars != nullptr && i < ExtensionVars->count; ++i) {
        auto row = reinterpret_cast<VarDef*>(GetHandleArrayElem(ExtensionVars, i));
        free(const_cast<char*>(row->name));
        free(row->keyword);
        free(row);
    }
    DeleteArray(&ExtensionVars);
    CurrentFolderKind = 2;
}
