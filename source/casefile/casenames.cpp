// Case file names: the path of the current case's file, a free file name made
// from the case name, the test for a generated file name, and the case name a
// typed file name gives.
#include "casefile/casefile.h"

#include "gui/app.h"

#include <cctype>
#include <cstring>

#include <sys/stat.h>

namespace {

// Characters a case file name keeps as they are.
constexpr char AllowedCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,+=[];_ -(){}";

// The most characters of the case name that go into a file name, so that a
// number and the extension still fit a file system's name limit.
constexpr size_t MaxBaseCharacters = 200;

bool HoldsText(const char* text)
{
    return text != nullptr && text != NullText && *text != '\0';
}

// The code point of the UTF-8 sequence at text[i] and its length; a byte that
// starts no valid sequence counts as one character of its own (code point 0).
char32_t DecodeCharacter(std::string_view text, size_t i, size_t* length)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t count = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    *length = 1;
    if (count == 1)
        return lead;
    if (count == 0 || i + count > text.size())
        return 0;
    char32_t value = lead & (0x7F >> count);
    for (size_t k = 1; k < count; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    *length = count;
    return value;
}

// The file-name character of a character of the case name.
char FileNameCharacter(char32_t c)
{
    switch (c) {
    case U'\u00C4': case U'\u00C5': return 'A';
    case U'\u00D6': return 'O';
    case U'\u00DC': return 'U';
    case U'\u00E4': case U'\u00E5': return 'a';
    case U'\u00F6': return 'o';
    case U'\u00FC': return 'u';
    default: break;
    }
    if (c != 0 && c < 0x80 && std::strchr(AllowedCharacters, static_cast<char>(c)))
        return static_cast<char>(c);
    return '_';
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string& folder, const std::string& file)
{
    if (folder.empty() || folder.back() == AppDirSeparator())
        return folder + file;
    return folder + AppDirSeparator() + file;
}

} // namespace

std::string GetCaseFilePath()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem == nullptr)
        return std::string();
    const char* folder = GetItemStringVar(VRC_CaseDir, caseItem);
    if (!HoldsText(folder)) {
        SetItemStringVar(VRC_CaseDir, caseItem, AppGetCurrentDir().c_str());
        folder = GetItemStringVar(VRC_CaseDir, caseItem);
    }
    const char* file = GetItemStringVar(VRC_CaseFile, caseItem);
    if (!HoldsText(file)) {
        SetItemStringVar(VRC_CaseFile, caseItem, MakeCaseFileName().c_str());
        file = GetItemStringVar(VRC_CaseFile, caseItem);
    }
    return JoinPath(folder, file);
}

std::string MakeCaseFileName()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    const char* name = GetItemStringVar(VRC_Name, caseItem);
    std::string_view source = HoldsText(name) ? name : GetTxiText(TXI_GEN_UNTITLED);
    std::string base;
    size_t characters = 0;
    for (size_t i = 0, length = 0; i < source.size() && characters < MaxBaseCharacters; i += length, ++characters)
        base += FileNameCharacter(DecodeCharacter(source, i, &length));
    const char* folderText = GetItemStringVar(VRC_CaseDir, caseItem);
    std::string folder = HoldsText(folderText) ? folderText : AppGetCurrentDir();
    for (int number = 0;; ++number) {
        std::string file = base + (number == 0 ? std::string() : std::to_string(number)) + ".kdf";
        if (!FileExists(JoinPath(folder, file)))
            return file;
    }
}

int IsGeneratedCaseFileName()
{
    const char* file = GetItemStringVar(VRC_CaseFile, GetCurrentItem(IT_CASE));
    if (!HoldsText(file) || std::strlen(file) != 12)
        return 0;
    for (int i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(file[i])))
            return 0;
    return 1;
}

bool IsCaseFileName(const std::string& name)
{
    static constexpr char extension[] = ".kdf";
    constexpr size_t length = sizeof extension - 1;
    if (name.size() <= length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != extension[i])
            return false;
    return true;
}

std::string CaseNameOfFile(const std::string& name)
{
    return IsCaseFileName(name) ? name.substr(0, name.size() - 4) : name;
}

std::string CaseFileOfName(const std::string& name)
{
    return IsCaseFileName(name) ? name : name + ".kdf";
}
