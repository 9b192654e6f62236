// Tests of the object identity table.
#include <gtest/gtest.h>

#include <set>

#include "casefile/casefile.h"
#include "catalogue_support.h"

TEST(ObjectIdentity, RowsNameVariablesOfTheirOwnTypeInTheRightKinds)
{
    std::set<int> types;
    int rowCount = 0;
    for (const ObjectIdentity* row = ObjectIdentityTable; row->itemType != -1; ++row, ++rowCount) {
        SCOPED_TRACE(row->itemType);
        ASSERT_LT(rowCount, ITEM_TYPE_COUNT);
        EXPECT_TRUE(types.insert(row->itemType).second) << "second row of a type";
        EXPECT_EQ(FindObjectIdentity(row->itemType), row);
        // The panel boundary-condition list type names boundary conditions.
        const int owner = row->itemType == IT_CPLATEBCOND ? IT_BCOND : row->itemType;
        const struct {
            int var;
            int kind;
        } columns[] = {{row->nameVar, SK_STRING},    {row->timeVar, SK_TIME},
                       {row->keysVar, SK_STRING},    {row->commentVar, SK_STRING},
                       {row->dependencyVar, SK_STRING}};
        ASSERT_NE(row->nameVar, NO_IDENT_VAR);
        for (const auto& column : columns) {
            if (column.var == NO_IDENT_VAR)
                continue;
            ASSERT_GT(column.var, 0);
            ASSERT_LT(column.var, BUILTIN_VAR_COUNT);
            const CatalogueRow& catalogueRow = CatalogueRows[column.var];
            EXPECT_EQ(catalogueRow.owner, owner) << catalogueRow.name;
            EXPECT_EQ(catalogueRow.kind, column.kind) << catalogueRow.name;
        }
    }
    EXPECT_EQ(rowCount, 31);
}

TEST(ObjectIdentity, RowsOfCasePlyLaminateAndEnvironment)
{
    struct Case {
        int type;
        ObjectIdentity expected;
    };
    const Case cases[] = {
        {IT_CASE, {IT_CASE, VRC_Name, VRC_Time, VRC_Keys, VRC_Comment, NO_IDENT_VAR}},
        {IT_PLY, {IT_PLY, VRP_Name, VRP_Time, VRP_Keys, VRP_Comment, VRP_Dependency}},
        {IT_LAMINATE, {IT_LAMINATE, VRL_Name, VRL_Time, VRL_Keys, VRL_Comment, VRL_Dependency}},
        {IT_THETA_LAMINATE, {IT_LAMINATE, VRL_Name, VRL_Time, VRL_Keys, VRL_Comment, VRL_Dependency}},
        {IT_P_LAMINATE, {IT_LAMINATE, VRL_Name, VRL_Time, VRL_Keys, VRL_Comment, VRL_Dependency}},
        {IT_MS_LAMINATE, {IT_LAMINATE, VRL_Name, VRL_Time, VRL_Keys, VRL_Comment, VRL_Dependency}},
        {IT_PLYENVIRON, {IT_PLYENVIRON, VRPV_Name, NO_IDENT_VAR, NO_IDENT_VAR, NO_IDENT_VAR, NO_IDENT_VAR}},
        {IT_CYL_SPEC, {IT_CYL_SPEC, VRYS_Name, VRYS_Time, NO_IDENT_VAR, NO_IDENT_VAR, NO_IDENT_VAR}},
        {IT_CPLATEBCOND, {IT_CPLATEBCOND, VRBC_Name, VRBC_Time, VRBC_Keys, VRBC_Comment, VRBC_Dependency}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ObjectIdentity* row = FindObjectIdentity(c.type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->itemType, c.expected.itemType);
        EXPECT_EQ(row->nameVar, c.expected.nameVar);
        EXPECT_EQ(row->timeVar, c.expected.timeVar);
        EXPECT_EQ(row->keysVar, c.expected.keysVar);
        EXPECT_EQ(row->commentVar, c.expected.commentVar);
        EXPECT_EQ(row->dependencyVar, c.expected.dependencyVar);
    }
}

TEST(ObjectIdentity, TypesWithoutObjectsHaveNoRow)
{
    for (int type : std::initializer_list<int>{IT_ITEM, IT_LAYER, IT_FLAYER, IT_STRESS, IT_LAMRES, IT_GENERAL, -1, ITEM_TYPE_COUNT, 1000})
        EXPECT_EQ(FindObjectIdentity(type), nullptr) << type;
}
