// What the writer and the reader of XML exchange files share.
#pragma once

#include "store/store.h"

#include <cstdint>
#include <string>
#include <string_view>

// The document of the item (null: only the frame and the unit block) in the
// FE unit system of the current options item; flags 32 writes every element
// whatever the filter configuration admits.
std::string BuildXmlDocument(Handle item, int flags);

// A double as the documents write it: "%.16le" (17 significant digits, so it
// reads back to the same double); "CRIT.", "INF." and "-" for the critical,
// infinite and undefined markers (any sign) and for NaN.
std::string FormatXmlDouble(double value);

// FormatXmlDouble of a stored double of the variable converted into the FE
// unit system; the markers are judged before the conversion.
std::string FormatXmlValue(int var, double stored);

// The local time "YYYYMMDD hh:mm:ss"; 0 or less is the current time.
std::string FormatXmlTime(int64_t seconds);

// The text with '"', '&', '\'', '<', '>' and CR as character references and
// every other character beyond ASCII (a UTF-8 sequence) as the reference of
// its code point; bytes that start no valid sequence and control characters
// other than tab and line feed become '?'. The result is plain ASCII.
std::string EscapeXmlText(std::string_view text);
