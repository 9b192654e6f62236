// The text write of the failure steps into the text cells of items they have
// just created (store/item.cpp defines it next to SetItemStringAtPlace).
#pragma once

#include "store/store.h"

#include <cstddef>

// Writes texts[k] into the text cell at places[k] (a byte offset into the
// item, as SetItemStringAtPlace takes it) of the item, for k below count,
// leaving each cell as SetItemStringAtPlace would: null stays null, "-" takes
// the shared text, any other text a block of its own. A cell that holds null
// (every cell of a new item) is written without comparing or releasing
// anything; a cell that holds a text goes through SetItemStringAtPlace. Each
// cell counts as one change of an item of the item's type. Each text that is
// not null may be read to readableBytes bytes from its start (0 where only
// its bytes up to its null may be read), so that a short one is measured and
// copied a few words at a time. The item must not be null; a copy that
// cannot be made leaves its cell null.
void SetFreshItemTextsAtPlaces(Handle item, const int* places, const char* const* texts, int count,
                               size_t readableBytes);
