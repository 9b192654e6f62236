// Tests that every saved variable of every section comes back from a written
// case file, walking the case-file keyword table.
#include "casefile_support.h"

#include "failure/failure.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

namespace {

// A double that "%.15g" would not give back: k / 7 scaled over many decades.
double DistinctDouble(int k)
{
    return (k + 1) / 7.0 * std::pow(10.0, k % 25 - 12);
}

int LastCode(int var)
{
    int last = -1;
    for (const TextCode* row = GetTCTable(var); row && row->code != -1; ++row)
        last = row->code;
    return last;
}

std::vector<int> CodesReversed(int var)
{
    std::vector<int> codes;
    for (const TextCode* row = GetTCTable(var); row && row->code != -1; ++row)
        codes.insert(codes.begin(), row->code);
    return codes;
}

std::string LongText(int k)
{
    std::string paragraph;
    for (int i = 0; paragraph.size() < 160; ++i)
        paragraph += "word" + std::to_string(k + i) + " ";
    return paragraph + "\r\n\r\nä short one" + (k % 2 ? "\nwith a lone line feed" : "");
}

std::string ShortText(const char* keyword, int k)
{
    return std::string(keyword) + " value " + std::to_string(k) + " €" + (k % 4 == 0 ? "\nsecond\r\nthird\\" : "");
}

const std::vector<std::string> TextTable = {"first", "", "two\nlines", "back\\slash\\"};

// The keys that hold a failure-criterion index: the reader keeps only
// registered indices, so they get built-in ones (0 to 28).
bool HoldsCriterionIndex(int var)
{
    const int vars[] = {VRG_FFuncN,  VRG_FFuncNC, VRG_FFuncNH,  VRG_FFuncNCH, VRG_FFuncNUD,
                        VRG_FFuncNADH, VRIM_FFuncN, VRIM_FFuncNC, VRIM_FFuncNH};
    return std::find(std::begin(vars), std::end(vars), var) != std::end(vars);
}

// Gives the variable of the key a value that differs from the template's.
void Fill(Handle item, const CaseFileKey& key, int k)
{
    int var = key.var;
    switch (key.form) {
    case VF_DOUBLE: SetItemDoubleVar(DistinctDouble(k), var, item); break;
    case VF_DOUBLE_TABLE: {
        const double values[] = {DistinctDouble(k), DBL_MAX, DBL_INF, RF_CRIT, -DistinctDouble(k + 1)};
        for (int n = 0; n < 5; ++n)
            SetItemDoubleTblVar(n, values[n], var, item);
        break;
    }
    case VF_INT: SetItemIntVar(var, HoldsCriterionIndex(var) ? k % BUILTIN_FAILURE_CRITERIA : 3 + k, item); break;
    case VF_TEXT_CODE: SetItemIntVar(var, LastCode(var), item); break;
    case VF_INT_TABLE:
        for (int n = 0; n < 3; ++n)
            SetItemIntTblVar(var, n, item, (n == 1 ? -k : k) + 7 * n);
        break;
    case VF_TEXT_CODE_TABLE: {
        std::vector<int> codes = CodesReversed(var);
        for (size_t n = 0; n < codes.size(); ++n)
            SetItemIntTblVar(var, static_cast<int>(n), item, codes[n]);
        break;
    }
    case VF_STRING: SetItemStringVar(var, item, ShortText(key.keyword, k).c_str()); break;
    case VF_LONG_TEXT: SetItemStringVar(var, item, LongText(k).c_str()); break;
    case VF_STRING_TABLE:
        for (size_t n = 0; n < TextTable.size(); ++n)
            SetItemStrTblVar(var, item, static_cast<int>(n), TextTable[n].c_str());
        break;
    case VF_TIME: SetItemTimeVar(var, item, 1600000000 + int64_t{k} * 86413); break;
    }
}

// Expects the variable of the key to hold the same value in both items.
void ExpectSame(Handle original, Handle read, const CaseFileKey& key)
{
    int var = key.var;
    switch (key.form) {
    case VF_DOUBLE: EXPECT_EQ(GetItemDoubleVar(var, read), GetItemDoubleVar(var, original)); break;
    case VF_DOUBLE_TABLE:
        ASSERT_EQ(GetItemTblCount(var, read), GetItemTblCount(var, original));
        for (int n = 0; n < GetItemTblCount(var, original); ++n)
            EXPECT_EQ(GetItemDoubleTblVar(var, read, n), GetItemDoubleTblVar(var, original, n)) << n;
        break;
    case VF_INT:
    case VF_TEXT_CODE: EXPECT_EQ(GetItemIntVar(read, var), GetItemIntVar(original, var)); break;
    case VF_INT_TABLE:
    case VF_TEXT_CODE_TABLE:
        ASSERT_EQ(GetItemTblCount(var, read), GetItemTblCount(var, original));
        for (int n = 0; n < GetItemTblCount(var, original); ++n)
            EXPECT_EQ(GetItemIntTblVar(var, read, n), GetItemIntTblVar(var, original, n)) << n;
        break;
    case VF_STRING:
    case VF_LONG_TEXT: EXPECT_STREQ(GetItemStringVar(var, read), GetItemStringVar(var, original)); break;
    case VF_STRING_TABLE:
        ASSERT_EQ(GetItemTblCount(var, read), GetItemTblCount(var, original));
        for (int n = 0; n < GetItemTblCount(var, original); ++n)
            EXPECT_STREQ(GetItemStrTblVar(var, read, n), GetItemStrTblVar(var, original, n)) << n;
        break;
    case VF_TIME: EXPECT_EQ(GetItemTimeVar(var, read), GetItemTimeVar(var, original)); break;
    }
}

// Whether the writer writes the key: its variable's saved flag, and never
// "attribute" (read, but not written).
bool IsSaved(const CaseFileKey& key)
{
    return GetVarDef(key.var)->keywordFlag != 0 && std::string(key.keyword) != "attribute";
}

class KeywordRoundTripTest : public CaseFileTest {};

TEST_F(KeywordRoundTripTest, EveryKeyOfEverySectionComesBackFromTheFile)
{
    Handle caseItem = NewCurrentCase(folder_.path(), "all.kdf");
    Handle options = GetCurrentItem(IT_GENERAL);
    std::map<int, Handle> originals;
    int k = 0;
    for (const CaseFileSection& section : CaseFileSections) {
        Handle item = nullptr;
        if (section.itemType == IT_CASE || section.itemType == IT_GENERAL) {
            item = GetCurrentItem(section.itemType);
        } else {
            // Environments go to a ply of their own, so that the first ply
            // keeps its strength items in the file.
            if (section.itemType == IT_PLYENVIRON)
                SetItemStringVar(VRP_Name, CreateStoreItem(IT_PLY), "ply with environments");
            item = CreateStoreItem(section.itemType);
        }
        ASSERT_NE(item, nullptr) << section.tag;
        for (const CaseFileKey& key : section.keys)
            Fill(item, key, k++);
        originals[section.itemType] = item;
    }
    SetItemStringVar(VRG_Author, options, "Tester");
    SetItemIntVar(VRL_Type, 3, originals[IT_LAMINATE]); // so its metal sandwich keys are written
    const std::string path = folder_ / "all.kdf";
    ASSERT_EQ(WriteCaseFile(path.c_str()), 1);
    // Keys that are only read (old price fields, "attribute") are never written.
    std::set<std::string> savedKeywords;
    std::set<std::string> readOnlyKeywords;
    for (const CaseFileSection& section : CaseFileSections)
        for (const CaseFileKey& key : section.keys)
            (IsSaved(key) ? savedKeywords : readOnlyKeywords).insert(key.keyword);
    ASSERT_FALSE(readOnlyKeywords.empty());
    for (std::string line : FileLines(path)) {
        line.erase(0, line.find_first_not_of(' '));
        std::string keyword = line.substr(0, line.find('='));
        EXPECT_FALSE(readOnlyKeywords.count(keyword) && !savedKeywords.count(keyword)) << line;
    }

    ASSERT_EQ(ParseIntoNewCase(path), 0);
    EXPECT_TRUE(lastWarnings_.empty());
    Handle readCase = GetCurrentItem(IT_CASE);
    ASSERT_NE(readCase, caseItem);
    EXPECT_EQ(GetItemIntVar(readCase, VRC_FileFormat), CASE_FILE_FORMAT);
    EXPECT_EQ(TextOf(VRC_FileVersion, readCase), "2020.0.0.22");
    EXPECT_EQ(TextOf(VRC_Author, readCase), "Tester");
    EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_FileFormat), CASE_FILE_FORMAT);
    for (const CaseFileSection& section : CaseFileSections) {
        Handle read = section.itemType == IT_GENERAL ? GetCurrentItem(IT_GENERAL)
                                                     : FirstOfType(readCase, section.itemType);
        ASSERT_NE(read, nullptr) << section.tag;
        Handle original = originals[section.itemType];
        for (const CaseFileKey& key : section.keys) {
            SCOPED_TRACE(std::string(section.tag) + " " + key.keyword);
            if (IsSaved(key))
                ExpectSame(original, read, key);
        }
    }
}

TEST_F(KeywordRoundTripTest, TablesOfNewItemsStartEmptySoReadTablesAreNotDoubled)
{
    // The parser appends table lines to a new item's tables; a template that
    // held elements would make every read add them again.
    for (const CaseFileSection& section : CaseFileSections) {
        Handle item = AllocItem(section.itemType);
        for (const CaseFileKey& key : section.keys) {
            if (IsTableVar(key.var)) {
                EXPECT_EQ(GetItemTblCount(key.var, item), 0) << section.tag << " " << key.keyword;
            }
        }
        FreeItem(item);
    }
}

} // namespace
