// The case-file section table and the keywords it gives the variables at start-up.
#include "casefile/casefile.h"

#include <cstdlib>
#include <cstring>

#include "store/store.h"

namespace {

// Every key of every section, sections one after another.
constexpr CaseFileKey AllKeys[] = {
#define CASE_FILE_SECTION(tag, type)
#define CASE_FILE_KEY(keyword, var, form) CaseFileKey{var, keyword, form},
#include "casefile/casefilekeys.def"
#undef CASE_FILE_KEY
#undef CASE_FILE_SECTION
};

// The rows of the table as written: a section row opens a section, the key
// rows after it belong to it.
struct TableRow {
    const char* tag; // null for a key row
    ItemTypeId itemType;
};

constexpr TableRow TableRows[] = {
#define CASE_FILE_SECTION(tag, type) TableRow{tag, type},
#define CASE_FILE_KEY(keyword, var, form) TableRow{nullptr, IT_ITEM},
#include "casefile/casefilekeys.def"
#undef CASE_FILE_KEY
#undef CASE_FILE_SECTION
};

// Cuts AllKeys into the sections of TableRows. A table with more sections
// than CASE_FILE_SECTION_COUNT, or keys before the first section, does not
// compile.
constexpr std::array<CaseFileSection, CASE_FILE_SECTION_COUNT> BuildSections()
{
    std::array<CaseFileSection, CASE_FILE_SECTION_COUNT> sections{};
    int sectionCount = 0;
    std::size_t keyIndex = 0;
    for (const TableRow& row : TableRows) {
        if (row.tag) {
            sections.at(sectionCount++) = {row.tag, row.itemType, std::span<const CaseFileKey>(AllKeys + keyIndex, 0)};
        } else {
            CaseFileSection& section = sections.at(sectionCount - 1);
            section.keys = std::span<const CaseFileKey>(section.keys.data(), section.keys.size() + 1);
            ++keyIndex;
        }
    }
    if (sectionCount != CASE_FILE_SECTION_COUNT || keyIndex != std::size(AllKeys))
        throw "the case-file section table does not match CASE_FILE_SECTION_COUNT";
    return sections;
}

} // namespace

constinit const std::array<CaseFileSection, CASE_FILE_SECTION_COUNT> CaseFileSections = BuildSections();

void SetCaseFileKeys(std::span<const CaseFileKey> keys)
{
    for (const CaseFileKey& key : keys) {
        VarDef* def = GetVarDef(key.var);
        if (!def)
            continue;
        char* keyword = strdup(key.keyword);
        if (!keyword)
            continue;
        std::free(def->keyword);
        def->keyword = keyword;
        def->keywordFlag = 1;
    }
}

void InitCaseFileKeys()
{
    for (const CaseFileSection& section : CaseFileSections)
        SetCaseFileKeys(section.keys);
}

const CaseFileSection* FindCaseFileSectionByTag(const char* tag)
{
    if (!tag)
        return nullptr;
    for (const CaseFileSection& section : CaseFileSections)
        if (std::strcmp(section.tag, tag) == 0)
            return &section;
    return nullptr;
}

const CaseFileSection* FindCaseFileSectionByType(int itemType)
{
    for (const CaseFileSection& section : CaseFileSections)
        if (section.itemType == itemType)
            return &section;
    return nullptr;
}

const CaseFileKey* FindCaseFileKey(const CaseFileSection* section, const char* keyword)
{
    if (!section || !keyword)
        return nullptr;
    for (const CaseFileKey& key : section->keys)
        if (std::strcmp(key.keyword, keyword) == 0)
            return &key;
    return nullptr;
}
