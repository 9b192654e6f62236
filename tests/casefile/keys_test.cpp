// Tests of the case-file section table and its lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "casefile/casefile.h"
#include "catalogue_support.h"

namespace {

int TotalKeyCount()
{
    int count = 0;
    for (const CaseFileSection& section : CaseFileSections)
        count += static_cast<int>(section.keys.size());
    return count;
}

// The storage kind that holds a value of each form.
int KindOfForm(ValueForm form)
{
    switch (form) {
    case VF_DOUBLE: return SK_DOUBLE;
    case VF_DOUBLE_TABLE: return SK_DBL_TBL;
    case VF_INT:
    case VF_TEXT_CODE: return SK_INT;
    case VF_INT_TABLE:
    case VF_TEXT_CODE_TABLE: return SK_INT_TBL;
    case VF_STRING:
    case VF_LONG_TEXT: return SK_STRING;
    case VF_STRING_TABLE: return SK_STR_TBL;
    case VF_TIME: return SK_TIME;
    }
    return SK_NONE;
}

} // namespace

TEST(CaseFileSections, StandInTableOrderWithTheirTypesAndKeyCounts)
{
    struct Expected {
        const char* tag;
        int itemType;
        int keyCount;
    };
    const Expected expected[] = {
        {"[Korvan casefile]", IT_CASE, 14},      {"[ply]", IT_PLY, 70},
        {"-stress", IT_STRESS, 20},              {"-environment", IT_PLYENVIRON, 25},
        {"-stressset", IT_STRESSSET, 20},        {"[laminate]", IT_LAMINATE, 41},
        {"-layer", IT_FLAYER, 7},                {"-ply interface", IT_PLYINTERFACE, 10},
        {"[beam]", IT_BEAM, 7},                  {"-beamload", IT_BEAMLOAD, 22},
        {"[plate]", IT_PLATE, 23},               {"[plateload]", IT_PLATELOAD, 68},
        {"[loading]", IT_LOADING, 5},            {"-loadpart", IT_LOADPART, 18},
        {"[design spec]", IT_DESSPEC, 12},       {"-layup", IT_DESLAYUP, 5},
        {"-design criteria", IT_DESCRIT, 10},    {"[fiber]", IT_FIBER, 33},
        {"[matrix]", IT_MATRIX, 30},             {"[joint]", IT_JOINT, 24},
        {"[jointload]", IT_JOINTLOAD, 21},       {"[crossection]", IT_CROSSEC, 26},
        {"[FE Import]", IT_FEIMPORT, 149},       {"[mech joint]", IT_MJOINT, 24},
        {"[cyl.shell]", IT_CYLSHELL, 21},        {"[cyl.shell load]", IT_LOADCYL, 26},
        {"[delamination]", IT_DELAM, 15},        {"[options]", IT_GENERAL, 93},
        {"[boundary cond]", IT_BCOND, 15},       {"[curved plate]", IT_CPLATE, 20},
        {"[opencell unit]", IT_OC_UNIT, 13},     {"[opencell panel]", IT_OC_PANEL, 7},
        {"[opencell bcond]", IT_OC_BCOND, 0},    {"[opencell load]", IT_OC_LOAD, 9},
        {"[cylinder spec]", IT_CYL_SPEC, 11},    {"[panel spec]", IT_PANEL_SPEC, 11},
        {"[delamination spec]", IT_DELAM_SPEC, 11}, {"[micromechanics spec]", IT_PLYMIC, 19},
    };
    static_assert(std::size(expected) == CASE_FILE_SECTION_COUNT);
    for (int i = 0; i < CASE_FILE_SECTION_COUNT; ++i) {
        SCOPED_TRACE(expected[i].tag);
        EXPECT_STREQ(CaseFileSections[i].tag, expected[i].tag);
        EXPECT_EQ(CaseFileSections[i].itemType, expected[i].itemType);
        EXPECT_EQ(static_cast<int>(CaseFileSections[i].keys.size()), expected[i].keyCount);
    }
    EXPECT_EQ(TotalKeyCount(), 955);
}

TEST(CaseFileSections, FoundByExactTagAndByItemType)
{
    for (const CaseFileSection& section : CaseFileSections) {
        SCOPED_TRACE(section.tag);
        EXPECT_EQ(FindCaseFileSectionByTag(section.tag), &section);
        EXPECT_EQ(FindCaseFileSectionByType(section.itemType), &section);
    }
    for (const char* tag : {"[PLY]", "[ply] ", " [ply]", "[ply", "ply", "-Layer", "[Korvan datafile]", ""})
        EXPECT_EQ(FindCaseFileSectionByTag(tag), nullptr) << '"' << tag << '"';
    EXPECT_EQ(FindCaseFileSectionByTag(nullptr), nullptr);
    for (int type : std::initializer_list<int>{IT_ITEM, IT_LAYER, IT_LAMRES, IT_TEMPORARY, IT_THETA_LAMINATE, -1, ITEM_TYPE_COUNT})
        EXPECT_EQ(FindCaseFileSectionByType(type), nullptr) << type;
}

TEST(CaseFileSections, EveryKeyStoresAVariableOfTheSectionTypeInTheFormOfItsKind)
{
    std::set<int> usedVars;
    for (const CaseFileSection& section : CaseFileSections) {
        int previousVar = -1;
        for (const CaseFileKey& key : section.keys) {
            SCOPED_TRACE(std::string(section.tag) + " " + key.keyword);
            ASSERT_GE(key.var, 0);
            ASSERT_LT(key.var, BUILTIN_VAR_COUNT);
            const CatalogueRow& row = CatalogueRows[key.var];
            ASSERT_EQ(row.number, key.var);
            EXPECT_EQ(row.owner, section.itemType) << row.name;
            EXPECT_EQ(row.kind, KindOfForm(key.form)) << row.name;
            // The writer writes the keys of a type by ascending variable number.
            EXPECT_GT(key.var, previousVar) << row.name;
            previousVar = key.var;
            EXPECT_TRUE(usedVars.insert(key.var).second) << row.name << " has two keys";
        }
    }
    EXPECT_EQ(static_cast<int>(usedVars.size()), 955);
}

// The writer picks a value's line format from the variable's storage kind and
// quantity code: ints are written in decimal only with code 26, text codes
// (ints and int tables) with code 68, long texts with code 6.
TEST(CaseFileSections, ValueFormsAgreeWithTheQuantityCodesTheWriterReads)
{
    for (const CaseFileSection& section : CaseFileSections) {
        for (const CaseFileKey& key : section.keys) {
            const CatalogueRow& row = CatalogueRows[key.var];
            SCOPED_TRACE(std::string(section.tag) + " " + key.keyword + " " + row.name);
            switch (key.form) {
            case VF_INT: EXPECT_EQ(row.quantity, 26); break;
            case VF_TEXT_CODE:
            case VF_TEXT_CODE_TABLE: EXPECT_EQ(row.quantity, 68); break;
            case VF_INT_TABLE: EXPECT_NE(row.quantity, 68); break;
            case VF_LONG_TEXT: EXPECT_EQ(row.quantity, 6); break;
            case VF_STRING: EXPECT_NE(row.quantity, 6); break;
            default: break;
            }
        }
    }
}

TEST(CaseFileSections, KeysAreUniqueWithinASectionAndFoundAgain)
{
    for (const CaseFileSection& section : CaseFileSections) {
        std::set<std::string> keywords;
        for (const CaseFileKey& key : section.keys) {
            SCOPED_TRACE(std::string(section.tag) + " " + key.keyword);
            ASSERT_NE(key.keyword, nullptr);
            EXPECT_GT(std::strlen(key.keyword), 0u);
            EXPECT_EQ(std::strchr(key.keyword, '='), nullptr);
            EXPECT_TRUE(keywords.insert(key.keyword).second);
            EXPECT_EQ(FindCaseFileKey(&section, key.keyword), &key);
        }
    }
}

TEST(CaseFileSections, AKeyNamesTheVariableOfItsOwnSectionOnly)
{
    struct Case {
        const char* tag;
        const char* keyword;
        int var; // -1: the section has no such key
        ValueForm form;
    };
    const Case cases[] = {
        {"[ply]", "thickness", VRP_t, VF_DOUBLE},
        {"[laminate]", "thickness", VRL_h, VF_DOUBLE},
        {"-layer", "thickness", VRY_Ft, VF_DOUBLE},
        {"[ply]", "name", VRP_Name, VF_STRING},
        {"[ply]", "comment", VRP_Comment, VF_LONG_TEXT},
        {"[ply]", "mechanical", VRP_Mechanical, VF_TEXT_CODE},
        {"[ply]", "applicability", VRP_Applicability, VF_TEXT_CODE_TABLE},
        {"[ply]", "time", VRP_Time, VF_TIME},
        {"[laminate]", "met.sandw.face sheet", VRL_MS_faceSheet, VF_STRING},
        {"[FE Import]", "Temp t table", VRIM_T_t_table, VF_DOUBLE_TABLE},
        {"[options]", "Units", VRG_Units, VF_INT_TABLE},
        {"[options]", "FailFlist", VRG_FailureFunctionsC, VF_STRING_TABLE},
        {"[cyl.shell load]", "comment", VRLC_Comment, VF_STRING},
        {"-design criteria", "attribute", VRDC_Attribute, VF_INT},
        {"[ply]", "Thickness", -1, VF_DOUBLE},
        {"[ply]", "thickness ", -1, VF_DOUBLE},
        {"[ply]", "met.sandw.h", -1, VF_DOUBLE},
        {"[ply]", "", -1, VF_DOUBLE},
        {"[FE Import]", "name", -1, VF_DOUBLE},
        {"[opencell bcond]", "name", -1, VF_DOUBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " '" + c.keyword + "'");
        const CaseFileSection* section = FindCaseFileSectionByTag(c.tag);
        ASSERT_NE(section, nullptr);
        const CaseFileKey* key = FindCaseFileKey(section, c.keyword);
        if (c.var < 0) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->var, c.var);
        EXPECT_EQ(key->form, c.form);
    }
    EXPECT_EQ(FindCaseFileKey(nullptr, "name"), nullptr);
    EXPECT_EQ(FindCaseFileKey(FindCaseFileSectionByTag("[ply]"), nullptr), nullptr);
}

TEST(CaseFileSections, OpenCellBoundaryConditionsHaveNoKeys)
{
    const CaseFileSection* section = FindCaseFileSectionByType(IT_OC_BCOND);
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->tag, "[opencell bcond]");
    EXPECT_TRUE(section->keys.empty());
}
