// Item-type identity: the identity variables of a type, the type named by a
// word, the display names of the object types and the variable prefixes.
#include "store_fixture.h"

#include <string>

namespace {

using IdentityTest = StoreTest;

TEST_F(IdentityTest, IdentityVariablesComeFromTheTableWithLaminateKindsMapped)
{
    // A Case asks for one identity variable of one item type. An expected 0 means there is none.
    struct Case {
        int type;
        int which;
        int expected;
    };
    // The three special laminate types have to answer with the VRL_ variables of a plain laminate.
    // The 0 rows cover a type that lacks that variable, a type without a row, a negative type, and
    // selectors 0 and 6, which name no identity variable.
    const Case cases[] = {
        {IT_PLY, IDENT_NAME, VRP_Name},
        {IT_PLY, IDENT_TIME, VRP_Time},
        {IT_PLY, IDENT_KEYS, VRP_Keys},
        {IT_PLY, IDENT_DEPENDENCY, VRP_Dependency},
        {IT_CASE, IDENT_COMMENT, VRC_Comment},
        {IT_CASE, IDENT_DEPENDENCY, 0},
        {IT_MS_LAMINATE, IDENT_NAME, VRL_Name},
        {IT_THETA_LAMINATE, IDENT_DEPENDENCY, VRL_Dependency},
        {IT_P_LAMINATE, IDENT_TIME, VRL_Time},
        {IT_CPLATEBCOND, IDENT_NAME, VRBC_Name},
        {IT_PLYENVIRON, IDENT_NAME, VRPV_Name},
        {IT_PLYENVIRON, IDENT_TIME, 0},
        {IT_CYL_SPEC, IDENT_KEYS, 0},
        {IT_LAYER, IDENT_NAME, 0}, // no row
        {-1, IDENT_NAME, 0},
        {IT_PLY, 0, 0},
        {IT_PLY, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetItemIdentVar(c.type, c.which), c.expected) << "type " << c.type << " which " << c.which;
}

TEST_F(IdentityTest, TypeByNameIgnoresCaseAndLeavesTheCallersWordAlone)
{
    // A writable array, so a lookup that changed the case of the word in place would show in the
    // comparison below.
    char word[] = "ply";
    // The bare 13 pins the number of the type itself, where the later checks compare with
    // constants.
    EXPECT_EQ(GetItemTypeByName(word), 13);
    EXPECT_STREQ(word, "ply");
    EXPECT_EQ(GetItemTypeByName("Laminate"), IT_LAMINATE); // a literal must not be written to
    EXPECT_EQ(GetItemTypeByName("theta_laminate"), IT_THETA_LAMINATE);
    EXPECT_EQ(GetItemTypeByName("CASE"), IT_CASE);
    // The whole word has to match: a shorter or longer word, a trailing blank and the constant's
    // own name all give -1.
    for (const char* unknown : {"IT_PLY", "", "plyx", "pl", "ply "})
        EXPECT_EQ(GetItemTypeByName(unknown), -1) << '"' << unknown << '"';
    EXPECT_EQ(GetItemTypeByName(nullptr), -1);
}

TEST_F(IdentityTest, DisplayNamesPickSingularOrPluralTexts)
{
    // With every row valid but no text read, a row's text is its identifier's
    // name, which shows which identifier was chosen.
    int savedValid = TxiValidCount;
    // The count is global, so it is put back at the end. EXPECT checks do not leave the test, so
    // the restore is reached even when one fails.
    TxiValidCount = TXI_COUNT;
    EXPECT_STREQ(GetItemTypeDisplayName(IT_PLY, 0), "TXI_ITEM_PLY");
    EXPECT_STREQ(GetItemTypeDisplayName(IT_PLY, 1), "TXI_ITEM_PLIES");
    // A nonzero second argument picks the plural, 7 as well as 1.
    EXPECT_STREQ(GetItemTypeDisplayName(IT_MATRIX, 7), "TXI_ITEM_MATRICES");
    EXPECT_STREQ(GetItemTypeDisplayName(IT_FEIMPORT, 0), "TXI_ITEM_FEIMPORT");
    EXPECT_STREQ(GetItemTypeDisplayName(IT_MJOINT, 1), "TXI_ITEM_MJOINTS");
    EXPECT_EQ(GetItemTypeDisplayName(IT_CASE, 0), nullptr);
    EXPECT_EQ(GetItemTypeDisplayName(IT_LAYER, 1), nullptr);
    // With no valid row, each text index is out of range, and the message carries the number of
    // the identifier that was chosen.
    TxiValidCount = 0;
    EXPECT_EQ(std::string(GetItemTypeDisplayName(IT_PLY, 1)),
              "TXI_index overflow (" + std::to_string(TXI_ITEM_PLIES) + ")");
    TxiValidCount = savedValid;
}

TEST_F(IdentityTest, VariablePrefixIsTheFirstVariableNameUpToItsUnderscore)
{
    EXPECT_EQ(GetItemTypeVarPrefix(IT_LAMINATE), "VRL_");
    EXPECT_EQ(GetItemTypeVarPrefix(IT_PLY), "VRP_");
    EXPECT_EQ(GetItemTypeVarPrefix(IT_GENERAL), "VRG_");
    EXPECT_EQ(GetItemTypeVarPrefix(IT_PLYENVIRON), "VRPV_");
    EXPECT_EQ(GetItemTypeVarPrefix(-1), "");
    EXPECT_EQ(GetItemTypeVarPrefix(ITEM_TYPE_COUNT), "");
    // Types whose variable list has fewer than two entries must give an empty prefix.
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        if (ItemTypes[type].varList->count < 2) {
            EXPECT_EQ(GetItemTypeVarPrefix(type), "") << ItemTypes[type].name;
        }
    }
}

} // namespace
