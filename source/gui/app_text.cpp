// Small text helpers of the App layer: bounded copy, UTF-8 clean-up,
// comma-separated fields, white-space stripping and the Python batch test.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "startup/startup.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

bool IsWhite(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The length of the valid UTF-8 sequence at `s` (1 to 4), or 0 when the bytes
// there start none (stray continuation bytes, overlong forms, surrogates, code
// points beyond U+10FFFF, cut sequences).
int Utf8SequenceLength(const unsigned char* s)
{
    unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    int length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (s[1] < low || s[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

char* StrCopy(char* target, std::size_t size, const char* source)
{
    if (size == 0)
        return target;
    std::size_t length = std::strlen(source);
    if (length >= size)
        length = size - 1;
    std::memmove(target, source, length);
    target[length] = '\0';
    return target;
}

void Utf8ToLocal(char* text)
{
    if (!text)
        return;
    auto* s = reinterpret_cast<unsigned char*>(text);
    while (*s) {
        int length = Utf8SequenceLength(s);
        if (length == 0) {
            *s = '?';
            length = 1;
        }
        s += length;
    }
}

std::string StripWhite(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin]))
        ++begin;
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string GetCommaField(int n, std::string_view text)
{
    if (n < 0)
        return std::string();
    size_t start = 0;
    for (int field = 0; field < n; ++field) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            return std::string();
        start = comma + 1;
    }
    size_t end = text.find(',', start);
    return StripWhite(text.substr(start, end == std::string_view::npos ? end : end - start));
}

int IsPythonBatchRun()
{
    const std::string& name = BatchFileName;
    return name.size() >= 3 && strcasecmp(name.c_str() + name.size() - 3, ".py") == 0 ? 1 : 0;
}
