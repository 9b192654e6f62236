// Item-type identity: the identity variables of a type, the type named by a
// word, the display names of the object types and the variable-name prefix of
// a type.
#include "store/store_internal.h"

#include "casefile/casefile.h"

#include <cctype>
#include <string>

namespace {

// The display names of the object types: singular and plural text identifiers.
struct TypeDisplayName {
    int itemType; // -1 ends the table
    int singular;
    int plural;
};

constexpr TypeDisplayName TypeDisplayNames[] = {
    {IT_MATRIX, TXI_ITEM_MATRIX, TXI_ITEM_MATRICES},
    {IT_FIBER, TXI_ITEM_FIBER, TXI_ITEM_FIBERS},
    {IT_PLY, TXI_ITEM_PLY, TXI_ITEM_PLIES},
    {IT_LAMINATE, TXI_ITEM_LAMINATE, TXI_ITEM_LAMINATES},
    {IT_LOADING, TXI_ITEM_LOADING, TXI_ITEM_LOADINGS},
    {IT_PLATE, TXI_ITEM_PLATE, TXI_ITEM_PLATES},
    {IT_PLATELOAD, TXI_ITEM_PLATELOAD, TXI_ITEM_PLATELOADS},
    {IT_CROSSEC, TXI_ITEM_CROSSEC, TXI_ITEM_CROSSECS},
    {IT_BEAM, TXI_ITEM_BEAM, TXI_ITEM_BEAMS},
    {IT_JOINT, TXI_ITEM_JOINT, TXI_ITEM_JOINTS},
    {IT_JOINTLOAD, TXI_ITEM_JOINTLOAD, TXI_ITEM_JOINTLOADS},
    {IT_MJOINT, TXI_ITEM_MJOINT, TXI_ITEM_MJOINTS},
    {IT_FEIMPORT, TXI_ITEM_FEIMPORT, TXI_ITEM_FEIMPORTS},
    {-1, -1, -1},
};

} // namespace

int GetItemIdentVar(int type, int which)
{
    const ObjectIdentity* row = FindObjectIdentity(type);
    if (row == nullptr)
        return NO_IDENT_VAR;
    switch (which) {
    case IDENT_NAME: return row->nameVar;
    case IDENT_TIME: return row->timeVar;
    case IDENT_KEYS: return row->keysVar;
    case IDENT_COMMENT: return row->commentVar;
    case IDENT_DEPENDENCY: return row->dependencyVar;
    default: return NO_IDENT_VAR;
    }
}

int GetItemTypeByName(const char* word)
{
    if (word == nullptr)
        return -1;
    std::string name = "IT_";
    for (const char* c = word; *c != '\0'; ++c)
        name += static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if (name == ItemTypes[type].name)
            return type;
    return -1;
}

const char* GetItemTypeDisplayName(int type, int plural)
{
    for (const TypeDisplayName* row = TypeDisplayNames; row->itemType != -1; ++row)
        if (row->itemType == type)
            return GetTxiText(plural != 0 ? row->plural : row->singular);
    return nullptr;
}

std::string GetItemTypeVarPrefix(int type)
{
    if (type < 0 || type >= ITEM_TYPE_COUNT)
        return {};
    const Array* vars = ItemTypes[type].varList;
    // The list may still be open (no closing -1) while extension variables are
    // being defined, so only its first element is looked at.
    int first = vars != nullptr && vars->count > 0 ? GetIntArrayElem(vars, 0) : -1;
    const VarDef* def = first >= 0 ? FindVarDef(first) : nullptr;
    if (def == nullptr)
        return {};
    std::string name = def->name;
    size_t underscore = name.find('_');
    return underscore != std::string::npos ? name.substr(0, underscore + 1) : name;
}
