// The texts of items' text variables: copies of new texts (in blocks kept
// from released ones where they are short), the shared "-", and the setters
// that write texts at their places in an item.
#include "store/itemtext_internal.h"
#include "store/store_internal.h"

#include <bit>
#include <cstdint>
#include <cstring>

void ReleaseKeptTexts()
{
    for (size_t textClass = 0; textClass < TEXT_CLASSES; ++textClass) {
        for (int k = 0; k < keptTexts.counts[textClass]; ++k) {
            ASAN_UNPOISON_MEMORY_REGION(keptTexts.blocks[textClass][k], TEXT_CLASS_BYTES * (textClass + 1));
            free(keptTexts.blocks[textClass][k]);
        }
        keptTexts.counts[textClass] = 0;
    }
}

void StoreItemTextCopy(char** cell, const char* text)
{
    char* copy = nullptr;
    if (text != nullptr && (copy = CopyItemText(text)) == nullptr)
        return;
    ReleaseItemText(*cell);
    *cell = copy;
}

char* OwnItemText(char* text)
{
    if (!IsSharedItemText(text))
        return text;
    char* copy = static_cast<char*>(malloc(strlen(text) + 1));
    if (copy != nullptr)
        strcpy(copy, text);
    return copy;
}

namespace {

// CopyItemText for a text other than the shared one: a malloc block of its
// own, a kept one for a short text; null when the allocation fails.
// A block for a text of the class (of `bytes` with its null): a kept block
// of the class, else a new one, of the text's own size past the classes;
// null when it cannot be had.
[[gnu::always_inline]] inline char* TextBlockOfClass(size_t textClass, size_t bytes)
{
    if (textClass < TEXT_CLASSES && keptTexts.counts[textClass] > 0) {
        char* block = keptTexts.blocks[textClass][--keptTexts.counts[textClass]];
        ASAN_UNPOISON_MEMORY_REGION(block, TEXT_CLASS_BYTES * (textClass + 1));
        return block;
    }
    return static_cast<char*>(malloc(textClass < TEXT_CLASSES ? TEXT_CLASS_BYTES * (textClass + 1) : bytes));
}

[[gnu::always_inline]] inline char* CopyOwnItemText(const char* text)
{
    const size_t bytes = strlen(text) + 1;
    char* copy = TextBlockOfClass((bytes - 1) / TEXT_CLASS_BYTES, bytes);
    if (copy != nullptr)
        memcpy(copy, text, bytes);
    return copy;
}

} // namespace

char* CopyItemText(const char* text)
{
    if (char* shared = SharedItemTextFor(text))
        return shared;
    return CopyOwnItemText(text);
}

namespace {

// The length of a text shorter than SHORT_TEXT_BYTES bytes whose first
// SHORT_TEXT_BYTES bytes may all be read; SHORT_TEXT_BYTES for a longer one.
// Eight bytes at a time: the lowest byte that the zero-byte test marks is the
// first null (bytes above a null may be marked as well).
constexpr size_t SHORT_TEXT_BYTES = 2 * TEXT_CLASS_BYTES;
static_assert(TEXT_CLASSES >= 2);
[[gnu::always_inline]] inline size_t ShortTextLength(const char* text)
{
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = 0x8080808080808080u;
    for (size_t at = 0; at < SHORT_TEXT_BYTES; at += sizeof(uint64_t)) {
        uint64_t word;
        memcpy(&word, text + at, sizeof word);
        const uint64_t zeros = (word - ones) & ~word & highs;
        if (zeros != 0)
            return at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
    }
    return SHORT_TEXT_BYTES;
}

// CopyOwnItemText for a text whose first SHORT_TEXT_BYTES bytes may all be
// read: a shorter text fills its block with those bytes (the bytes after its
// null are never read), without measuring and copying it by calls.
[[gnu::always_inline]] inline char* CopyReadableItemText(const char* text)
{
    if constexpr (std::endian::native != std::endian::little)
        return CopyOwnItemText(text);
    const size_t length = ShortTextLength(text);
    if (length >= SHORT_TEXT_BYTES)
        return CopyOwnItemText(text);
    const size_t textClass = length / TEXT_CLASS_BYTES;
    char* copy = TextBlockOfClass(textClass, length + 1);
    if (copy == nullptr)
        return nullptr;
    if (textClass == 0)
        memcpy(copy, text, TEXT_CLASS_BYTES);
    else
        memcpy(copy, text, 2 * TEXT_CLASS_BYTES);
    return copy;
}

// The part of SetItemStringAtPlace that makes a copy: the cell keeps an
// equal text, else takes a copy of the text and the old text is released;
// nothing changes when no copy can be made.
[[gnu::noinline]] void StoreTextCopyAt(char** cell, const char* text)
{
    char* old = *cell;
    if (old != nullptr && old[0] == text[0] && std::strcmp(old, text) == 0)
        return;
    char* copy = CopyOwnItemText(text);
    if (copy == nullptr)
        return;
    if (old != nullptr && !IsSharedItemText(old))
        KeepOrFreeText(old);
    *cell = copy;
}

// KeepOrFreeText out of line, for the paths that release a text and do
// nothing else.
[[gnu::noinline]] void KeepOrFreeTextOutOfLine(char* text)
{
    KeepOrFreeText(text);
}

} // namespace

void SetItemStringAtPlace(Handle item, int place, const char* text)
{
    // ReplaceItemText with the copy made here. Each path ends in at most one
    // call, so that none keeps anything across it.
    NoteItemChanged(item);
    char** cell = reinterpret_cast<char**>(reinterpret_cast<char*>(item) + place);
    char* old = *cell;
    if (text == nullptr) {
        *cell = nullptr;
        if (old != nullptr && !IsSharedItemText(old))
            KeepOrFreeTextOutOfLine(old);
        return;
    }
    if (char* shared = SharedItemTextFor(text)) {
        if (old != shared) {
            *cell = shared;
            if (old != nullptr)
                KeepOrFreeTextOutOfLine(old);
        }
        return;
    }
    StoreTextCopyAt(cell, text);
}

void SetFreshItemTextsAtPlaces(Handle item, const int* places, const char* const* texts, int count,
                               size_t readableBytes)
{
    const bool readable = readableBytes >= SHORT_TEXT_BYTES;
    // A cell that holds null has nothing to compare and nothing to release;
    // the changes of the fresh cells are noted together.
    int fresh = 0;
    for (int k = 0; k < count; ++k) {
        char** cell = reinterpret_cast<char**>(reinterpret_cast<char*>(item) + places[k]);
        const char* text = texts[k];
        if (*cell != nullptr) {
            SetItemStringAtPlace(item, places[k], text);
            continue;
        }
        ++fresh;
        if (text == nullptr)
            continue;
        if (char* shared = SharedItemTextFor(text))
            *cell = shared;
        else
            *cell = readable ? CopyReadableItemText(text) : CopyOwnItemText(text);
    }
    NoteItemTypeChanges(item->type, static_cast<uint64_t>(fresh));
}

void ReleaseOwnItemText(char* text)
{
    KeepOrFreeText(text);
}
