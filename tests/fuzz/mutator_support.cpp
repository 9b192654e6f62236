// The seeded mutator of reader inputs and the corpus loader.
#include "fuzz/fuzz_readers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Values at the edges of what the readers parse.
const char* const BoundaryNumbers[] = {
    "0",    "-0",         "-1",          "2147483647",          "2147483648", "-2147483649",
    "4294967296", "9223372036854775807", "1e308", "1e309", "-1e309", "nan", "inf", "-inf",
    "1e-320", "DBL_MAX",  "RF_CRIT",     "DBL_INF",             "0x10",       "1e",
};

// Byte sequences that are not UTF-8: an overlong form, a lone continuation
// byte, a surrogate, a byte never used and a cut sequence.
const char* const BadUtf8[] = {"\xC0\xAF", "\x80", "\xED\xA0\x80", "\xFF", "\xE2\x82"};

// Lengths of inserted runs: past the definition-file line, the strength-file
// line and typical buffers.
const size_t RunLengths[] = {64, 130, 300, 4097, 70000};

bool IsTokenByte(char c)
{
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',' && c != '=';
}

// The [start, end) ranges of the tokens, or of the lines.
std::vector<std::pair<size_t, size_t>> Pieces(const std::string& text, bool lines)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t at = 0;
    while (at < text.size()) {
        if (lines) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            pieces.emplace_back(at, end);
            at = end;
            continue;
        }
        while (at < text.size() && !IsTokenByte(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && IsTokenByte(text[end]))
            ++end;
        if (end > at)
            pieces.emplace_back(at, end);
        at = end;
    }
    return pieces;
}

bool IsNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

} // namespace

void FuzzMutator::MutateOnce(std::string& text, const std::vector<std::string>& corpus)
{
    const size_t at = Below(text.size() + 1);
    switch (Below(16)) {
    case 0: // bit flip
        if (!text.empty())
            text[at % text.size()] ^= static_cast<char>(1u << Below(8));
        break;
    case 1: // byte set
        if (!text.empty())
            text[at % text.size()] = static_cast<char>(Below(256));
        break;
    case 2: // byte insert
        text.insert(at, 1, static_cast<char>(Below(256)));
        break;
    case 3: // byte run delete
        text.erase(at, Below(8) + 1);
        break;
    case 4: { // numeric boundary swap
        std::vector<std::pair<size_t, size_t>> tokens = Pieces(text, false);
        std::erase_if(tokens, [&](const auto& token) { return !IsNumberStart(text[token.first]); });
        if (tokens.empty())
            break;
        const auto [start, end] = tokens[Below(tokens.size())];
        text.replace(start, end - start, BoundaryNumbers[Below(std::size(BoundaryNumbers))]);
        break;
    }
    case 5:   // token deletion
    case 6: { // token repetition
        const std::vector<std::pair<size_t, size_t>> tokens = Pieces(text, false);
        if (tokens.empty())
            break;
        const auto [start, end] = tokens[Below(tokens.size())];
        if (Below(2) == 0)
            text.erase(start, end - start);
        else
            text.insert(end, " " + text.substr(start, end - start));
        break;
    }
    case 7: { // line deletion or repetition
        const std::vector<std::pair<size_t, size_t>> lines = Pieces(text, true);
        if (lines.empty())
            break;
        const auto [start, end] = lines[Below(lines.size())];
        if (Below(2) == 0) {
            text.erase(start, end - start);
        } else {
            std::string line = text.substr(start, end - start);
            std::string copies;
            for (size_t n = Below(50) + 1; n > 0; --n)
                copies += line;
            text.insert(end, copies);
        }
        break;
    }
    case 8: // truncation
        text.resize(at);
        break;
    case 9: // long run of one byte
        text.insert(at, RunLengths[Below(std::size(RunLengths))], Below(2) ? 'x' : ' ');
        break;
    case 10: // NUL
        text.insert(at, 1, '\0');
        break;
    case 11: { // line ends: LF to CRLF, CRLF to LF, or LF to CR
        const int way = static_cast<int>(Below(3));
        std::string changed;
        for (size_t i = 0; i < text.size(); ++i) {
            if (way == 1 && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            if (text[i] == '\n' && way != 1)
                changed += way == 0 ? "\r\n" : "\r";
            else
                changed += text[i];
        }
        text = changed;
        break;
    }
    case 12: // byte order mark
        text.insert(0, "\xEF\xBB\xBF");
        break;
    case 13: // bytes that are not UTF-8
        text.insert(at, BadUtf8[Below(std::size(BadUtf8))]);
        break;
    case 14: { // splice with another input
        if (corpus.empty())
            break;
        const std::string& other = corpus[Below(corpus.size())];
        const size_t from = Below(other.size() + 1);
        text = text.substr(0, at) + other.substr(from);
        break;
    }
    default: // a line end where none was
        text.insert(at, Below(2) ? "\n" : "\r\n");
        break;
    }
}

std::string FuzzMutator::Mutate(const std::string& input, const std::vector<std::string>& corpus)
{
    std::string text = input;
    for (size_t n = Below(4) + 1; n > 0; --n)
        MutateOnce(text, corpus);
    return text;
}

std::vector<std::string> LoadFuzzCorpus(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> corpus;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        corpus.push_back(bytes.str());
    }
    return corpus;
}
