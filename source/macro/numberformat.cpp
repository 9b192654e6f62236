// Number formats that come from macro text. Every such format goes through one
// check before it reaches printf: literal text, "%%" and exactly one
// conversion %[flags][width][.precision][l] of e, E, f, F, g or G. The page
// number format also knows the fixed fields "dyna" (10 characters) and
// "nastran" (8 characters) of FE input decks, which hold the value rounded
// to the digits the field has room for, and the id fields "nastranid" (8)
// and "dynaid" (10) that take a whole number that fits, left-justified, and
// refuse any other.
#include "macro/macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Width and precision are limited to three digits each, so a format cannot ask
// for an unbounded field.
constexpr int FormatDigitLimit = 3;

// Skips up to FormatDigitLimit digits; false when more follow.
bool SkipDigits(const char*& p)
{
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (++digits > FormatDigitLimit)
            return false;
        ++p;
    }
    return true;
}

std::string PrintDouble(const char* format, double value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::snprintf(text.data(), text.size() + 1, format, value);
#pragma GCC diagnostic pop
    return text;
}

// Rewrites a two-digit exponent ("E+05") as three digits ("E+005"), so the
// fixed fields come out the same on every C library.
std::string ThreeDigitExponent(std::string printed)
{
    const size_t e = printed.find('E');
    if (e == std::string::npos || e + 1 >= printed.size())
        return printed;
    const size_t digits = e + 2;
    if (printed.size() - digits < 3)
        printed.insert(digits, 3 - (printed.size() - digits), '0');
    return printed;
}

// The printed form (sign first) written short: a blank for a plus sign, and
// an exponent without its leading zeros (at most two of them dropped).
std::string ShortForm(const std::string& printed)
{
    std::string field(1, printed.empty() || printed[0] == '+' ? ' ' : '-');
    const std::string body = printed.empty() ? std::string() : printed.substr(1);
    const bool hasExponent = printed.size() >= 6 && printed[printed.size() - 5] == 'E';
    if (!hasExponent)
        return field + body;
    const size_t e = body.rfind('E');
    const std::string exponent = body.substr(e + 2);
    size_t z = 0;
    while (z < 2 && z < exponent.size() && exponent[z] == '0')
        ++z;
    field += body.substr(0, e);
    field += 'E';
    field += body[e + 1];
    field += exponent.substr(z);
    return field;
}

// The fixed field of width W: the value printed with the conversion 'E' or
// 'G' at the highest precision (6 at most) whose short form fits, so the
// field holds the value rounded to as many digits as the width allows.
std::string FixedField(double value, char conversion, size_t W)
{
    std::string field;
    for (int precision = 6; precision >= 0; --precision) {
        char format[16];
        std::snprintf(format, sizeof format, conversion == 'E' ? "%%#+.%dE" : "%%+.%dG", precision);
        field = ShortForm(ThreeDigitExponent(PrintDouble(format, value)));
        if (field.size() <= W)
            return field;
    }
    return field.substr(0, W);
}

} // namespace

int CheckMacroNumberFormat(const char* format)
{
    if (format == nullptr)
        return 0;
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
            ++p;
        if (!SkipDigits(p))
            return 0;
        if (*p == '.') {
            ++p;
            if (!SkipDigits(p))
                return 0;
        }
        if (*p == 'l')
            ++p;
        if (*p == '\0' || std::strchr("eEfFgG", *p) == nullptr)
            return 0;
        ++conversions;
    }
    return conversions == 1 ? 1 : 0;
}

bool FormatCheckedNumber(const char* format, double value, std::string& text)
{
    text.clear();
    if (!CheckMacroNumberFormat(format))
        return false;
    text = PrintDouble(format, value);
    return true;
}

int MacroIdFieldWidth(const char* format)
{
    if (format != nullptr && std::strcmp(format, "nastranid") == 0)
        return 8;
    if (format != nullptr && std::strcmp(format, "dynaid") == 0)
        return 10;
    return 0;
}

bool FormatMacroNumber(const char* format, double value, std::string& text)
{
    if (const int width = MacroIdFieldWidth(format); width > 0) {
        // An id is a whole number that fills at most its field; anything else
        // is refused rather than shifting the fields after it.
        text.clear();
        if (!std::isfinite(value) || value != std::trunc(value))
            return false;
        std::string digits = PrintDouble("%.0f", value);
        if (digits == "-0")
            digits = "0";
        if (digits.size() > static_cast<size_t>(width))
            return false;
        text = digits + std::string(static_cast<size_t>(width) - digits.size(), ' ');
        return true;
    }
    if (format != nullptr && std::strcmp(format, "dyna") == 0) {
        text = FixedField(value, 'G', 10);
        return true;
    }
    if (format != nullptr && std::strcmp(format, "nastran") == 0) {
        text = FixedField(value, 'E', 8);
        return true;
    }
    return FormatCheckedNumber(format, value, text);
}
