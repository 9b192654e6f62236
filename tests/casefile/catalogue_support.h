// The owner type, storage kind and quantity code of every built-in variable,
// read from the variable catalogue independently of the store's dictionary.
#pragma once

#include "store/store.h"

struct CatalogueRow {
    int number;
    const char* name;
    int owner;
    int kind;
    int quantity;
};

inline constexpr CatalogueRow CatalogueRows[] = {
#define VAR(number, name, owner, kind, quantity, evaluator) CatalogueRow{number, #name, owner, kind, quantity},
#include "store/variables.def"
#undef VAR
};
static_assert(std::size(CatalogueRows) == BUILTIN_VAR_COUNT);
