// Small shared services on numbers and texts: numbers typed by users, rounding
// and clamping, path splitting, word lists, and the ply references of a
// laminate with their letter codes.
#include "store/store_internal.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <locale.h>

namespace {

// The states of the scan of a typed number.
enum NumberScan {
    SCAN_BLANKS,        // only blanks so far
    SCAN_INTEGER,       // a sign or integer digits
    SCAN_FRACTION,      // the decimal point seen
    SCAN_EXPONENT,      // the exponent letter seen
    SCAN_EXPONENT_SIGN, // the exponent's sign seen
    SCAN_EXPONENT_DIGITS,
    SCAN_TRAILING,      // blanks after the number
    SCAN_MALFORMED,
};

// One step of the scan, from the state before c to the state after it. No case leads out of
// SCAN_MALFORMED, so the caller can stop there.
NumberScan NextScanState(NumberScan state, char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
        if (state == SCAN_BLANKS || state == SCAN_TRAILING)
            return state;
        if (state == SCAN_INTEGER || state == SCAN_FRACTION || state == SCAN_EXPONENT_DIGITS)
            return SCAN_TRAILING;
        return SCAN_MALFORMED;
    case '+':
    case '-':
        // A leading sign counts as part of the integer, so "-.5" passes while "--5" does not.
        return state == SCAN_BLANKS ? SCAN_INTEGER : state == SCAN_EXPONENT ? SCAN_EXPONENT_SIGN : SCAN_MALFORMED;
    case '.':
        return state == SCAN_BLANKS || state == SCAN_INTEGER ? SCAN_FRACTION : SCAN_MALFORMED;
    case 'e':
    case 'E':
        return state == SCAN_INTEGER || state == SCAN_FRACTION ? SCAN_EXPONENT : SCAN_MALFORMED;
    default:
        if (c < '0' || c > '9')
            return SCAN_MALFORMED;
        switch (state) {
        case SCAN_BLANKS: return SCAN_INTEGER;
        case SCAN_EXPONENT:
        case SCAN_EXPONENT_SIGN: return SCAN_EXPONENT_DIGITS;
        case SCAN_INTEGER:
        case SCAN_FRACTION:
        case SCAN_EXPONENT_DIGITS: return state;
        default: return SCAN_MALFORMED;
        }
    }
}

// Reads a number in the C locale, whatever locale the process runs in.
// Returns false when no number could be read.
bool ReadNumber(const char* text, double* value)
{
    // Created on the first call and kept from then on. In a locale with a decimal comma, plain
    // strtod would stop at the point of "2.5" and give 2.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    *value = cLocale != static_cast<locale_t>(0) ? strtod_l(text, &end, cLocale) : strtod(text, &end);
    return end != text;
}

} // namespace

// Checks the spelling first and converts afterwards. Null or blank text gives DBL_MAX, malformed
// or overflowing text -DBL_MAX, so a caller can tell an empty entry from a wrong one.
double TextToDouble(const char* text)
{
    if (text == nullptr)
        return DBL_MAX;
    NumberScan state = SCAN_BLANKS;
    for (const char* c = text; *c != '\0' && state != SCAN_MALFORMED; ++c)
        state = NextScanState(state, *c);
    // The two exponent states mean that the text broke off, as in "1e" or "1e+".
    if (state == SCAN_MALFORMED || state == SCAN_EXPONENT || state == SCAN_EXPONENT_SIGN)
        return -DBL_MAX;
    if (state == SCAN_BLANKS)
        return DBL_MAX;
    double value;
    // The scan lets a lone "-" or "." through, and the conversion fails on it here. "1e999"
    // converts to infinity and is rejected too.
    if (!ReadNumber(text, &value) || !std::isfinite(value))
        return -DBL_MAX;
    return value;
}

// Goes through text, which rounds to six decimals and then cuts at the point: 2.7 gives 2, but
// 2.9999999 prints as "3.000000" and gives 3. NaN passes both comparisons and ends as 0.
int DoubleToIntClamped(double value)
{
    if (value > 2147483647.0)
        return INT_MAX;
    if (value < -2147483648.0)
        return INT_MIN;
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    return static_cast<int>(strtol(text, nullptr, 10));
}

double RoundToSignificant(int n, double value)
{
    if (value == 0.0 || n > 14)
        return value;
    // For 1234.5 and n = 3, k is 4 and scale 0.1, so floor(123.45 + 0.5) / 0.1 gives 1230. Zero
    // has returned above because it has no logarithm.
    double k = std::ceil(std::log10(std::fabs(value)));
    double scale = std::pow(10.0, n - k);
    double rounded = std::floor(value * scale + 0.5) / scale;
    // With a tiny value the scale can overflow to infinity; the value then comes back unrounded.
    return std::isfinite(rounded) ? rounded : value;
}

int SplitPath(const char* path, std::string* folder, std::string* file)
{
    const char* separator = path != nullptr ? strrchr(path, '/') : nullptr;
    const char* backslash = path != nullptr ? strrchr(path, '\\') : nullptr;
    // The later of the two separators wins: a/b\c splits into a/b and c.
    if (backslash != nullptr && (separator == nullptr || backslash > separator))
        separator = backslash;
    if (separator == nullptr) {
        if (folder != nullptr)
            folder->clear();
        if (file != nullptr)
            *file = path != nullptr ? path : "";
        return 0;
    }
    if (folder != nullptr)
        folder->assign(path, static_cast<size_t>(separator - path));
    if (file != nullptr)
        *file = separator + 1;
    // 1 means a folder part that is not empty: "/x" returns 0, with an empty folder and the file
    // "x".
    return separator > path ? 1 : 0;
}

std::string& AppendWordIfMissing(const char* separator, std::string& text, const char* word)
{
    // The search matches parts of words as well: "ab" counts as present in "cabin".
    if (word == nullptr || (!text.empty() && text.find(word) != std::string::npos))
        return text;
    if (separator != nullptr)
        text += separator;
    text += word;
    return text;
}

// Returns the position of a newly added ply, 10000 plus the position of one already listed (10002
// for the third), or 9999 if there is no ply, current laminate or list, or if storing fails.
int AddUniquePlyRef(Handle ply)
{
    constexpr int NO_REFERENCE = 9999;
    constexpr int PRESENT = 10000;
    Handle laminate = CurrentItemOf(IT_LAMINATE);
    if (ply == nullptr || laminate == nullptr)
        return NO_REFERENCE;
    auto* references = static_cast<Array*>(GetItemVarAddress(VRL_PlyRefList, laminate));
    if (references == nullptr)
        return NO_REFERENCE;
    for (int position = 0; position < references->count; ++position)
        if (GetHandleArrayElem(references, position) == ply)
            return PRESENT + position;
    int position = references->count;
    return SetHandleArrayElem(position, references, ply) != 0 ? position : NO_REFERENCE;
}

void LetterCode(int n, char* buffer)
{
    assert(n >= 0 && buffer != nullptr);
    if (n < 26) {
        buffer[0] = static_cast<char>('a' + n);
        buffer[1] = '\0';
    } else {
        // 26 gives "ba" and 675 gives "zz", the last code made of letters. The buffer needs room
        // for three characters.
        buffer[0] = static_cast<char>('a' + n / 26);
        buffer[1] = static_cast<char>('a' + n % 26);
        buffer[2] = '\0';
    }
}

// Reads from the stream buffer directly and sets eofbit only together with End, so a last line
// without a newline still comes back as Line.
LineRead ReadLimitedLine(std::istream& in, std::string& line, size_t limit)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    using Traits = std::char_traits<char>;
    int c = buffer ? buffer->sbumpc() : Traits::eof();
    if (c == Traits::eof()) {
        in.setstate(std::ios::eofbit);
        return LineRead::End;
    }
    for (; c != Traits::eof() && c != '\n'; c = buffer->sbumpc()) {
        // The character that exceeds the limit is already consumed and is no newline, so a
        // following SkipRestOfLine stops at the end of this same line.
        if (line.size() == limit)
            return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    return LineRead::Line;
}

// Meant to follow TooLong; after a complete line it would drop the next one.
void SkipRestOfLine(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr)
        return;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
    }
}
