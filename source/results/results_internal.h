// Internals of source/results shared by its files: text measures in
// characters, the table-column helpers and the short version rule.
#pragma once

#include "results/results.h"

#include <string_view>

// The number of characters (UTF-8 code points) of `text`.
size_t Utf8Length(std::string_view text);

// The byte length of the first `characters` characters of `text` (the whole
// text when it is shorter).
size_t Utf8Prefix(std::string_view text, size_t characters);

// For the run of consecutive table cells (text flag 0x100) that starts at
// element `first`: every printed cell without text flag 0x800 widens entry
// `column` of `widths` to its length in characters, growing the table as
// needed. Returns the index after the run.
int TextTableColumnWidths(const ResultPage* page, int first, std::vector<int>& widths);

// `version` (points between numbers) cut short by the rule of
// GetShortVersionText.
std::string ShortVersionText(std::string_view version);
