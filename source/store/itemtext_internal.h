// The blocks of items' texts kept for new short texts, for the store's item
// and text code only.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <malloc.h>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

// Text blocks that items' text variables released, kept for the short texts
// of new items: class k (0 to TEXT_CLASSES - 1) keeps up to
// KEPT_TEXTS_PER_CLASS blocks that hold at least TEXT_CLASS_BYTES * (k + 1)
// bytes. Each is a malloc block, so whoever takes a text over may free it.
// The bytes of a class are poisoned for the address sanitizer while a block
// is kept. A class keeps as many blocks as the result texts that dropping the
// results of a laminate of several hundred layers releases and its next run
// takes again (about 640 KiB of kept blocks at most).
constexpr size_t TEXT_CLASS_BYTES = 16;
constexpr size_t TEXT_CLASSES = 4;
constexpr int KEPT_TEXTS_PER_CLASS = 4096;

struct KeptTexts {
    char* blocks[TEXT_CLASSES][KEPT_TEXTS_PER_CLASS] = {};
    int counts[TEXT_CLASSES] = {};
};
inline constinit KeptTexts keptTexts;

// Keeps a released text block (neither null nor shared) for a later short
// text, or frees it: a block serves the largest class whose bytes it holds.
[[gnu::always_inline]] inline void KeepOrFreeText(char* text)
{
    const size_t units = malloc_usable_size(text) / TEXT_CLASS_BYTES;
    if (units == 0 || units > TEXT_CLASSES || keptTexts.counts[units - 1] == KEPT_TEXTS_PER_CLASS) {
        free(text);
        return;
    }
    keptTexts.blocks[units - 1][keptTexts.counts[units - 1]++] = text;
    ASAN_POISON_MEMORY_REGION(text, TEXT_CLASS_BYTES * units);
}

// Frees every kept text block.
void ReleaseKeptTexts();
