// Tests of the keywords and keyword flags that the case-file keys give the
// variable dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "casefile/casefile.h"
#include "store/store.h"

namespace {

// The keyword and flag of a dictionary row, put back when the scope ends.
class SavedKeyword {
public:
    explicit SavedKeyword(int var) : def_(GetVarDef(var)), keyword_(def_->keyword), flag_(def_->keywordFlag)
    {
        def_->keyword = keyword_ ? strdup(keyword_) : nullptr;
    }
    ~SavedKeyword()
    {
        std::free(def_->keyword);
        def_->keyword = keyword_;
        def_->keywordFlag = flag_;
    }
    SavedKeyword(const SavedKeyword&) = delete;
    SavedKeyword& operator=(const SavedKeyword&) = delete;

private:
    VarDef* def_;
    char* keyword_;
    int flag_;
};

} // namespace

TEST(SetCaseFileKeys, GivesEachVariableItsOwnCopyOfTheKeywordAndTheFlagOnly)
{
    SavedKeyword savedThickness(VRP_t);
    SavedKeyword savedName(VRL_Name);
    const VarDef before = *GetVarDef(VRP_t);

    char keyword[] = "thickness";
    const CaseFileKey keys[] = {{VRP_t, keyword, VF_DOUBLE}, {VRL_Name, "lam name", VF_STRING}};
    SetCaseFileKeys(keys);

    const VarDef& after = *GetVarDef(VRP_t);
    ASSERT_NE(after.keyword, nullptr);
    EXPECT_NE(after.keyword, keyword);
    keyword[0] = 'T';
    EXPECT_STREQ(after.keyword, "thickness");
    EXPECT_EQ(after.keywordFlag, 1);
    EXPECT_STREQ(GetVarDef(VRL_Name)->keyword, "lam name");
    EXPECT_EQ(GetVarDef(VRL_Name)->keywordFlag, 1);
    // Nothing else of the row changes.
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.evaluator, before.evaluator);
    EXPECT_EQ(after.getter, before.getter);
    EXPECT_EQ(after.setter, before.setter);
    EXPECT_EQ(after.quantity, before.quantity);
    EXPECT_EQ(after.ownerType, before.ownerType);
    EXPECT_EQ(after.place, before.place);
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_EQ(after.description, before.description);

    // A second list replaces the keyword (the leak checker sees a lost copy).
    const CaseFileKey again[] = {{VRP_t, "t", VF_DOUBLE}};
    SetCaseFileKeys(again);
    EXPECT_STREQ(GetVarDef(VRP_t)->keyword, "t");
}

TEST(SetCaseFileKeys, SkipsAnEntryWithoutVariableAndAppliesTheRest)
{
    SavedKeyword saved(VRP_t);
    const CaseFileKey keys[] = {{5000, "nowhere", VF_DOUBLE}, {VRP_t, "thickness", VF_DOUBLE}};
    SetCaseFileKeys(keys);
    EXPECT_STREQ(GetVarDef(VRP_t)->keyword, "thickness");
    EXPECT_EQ(GetVarDef(VRP_t)->keywordFlag, 1);
}

TEST(InitStoreKeywords, EveryKeyedVariableIsStoredUnderItsKeyExceptThePrices)
{
    ASSERT_EQ(InitStore(), 0);
    std::map<int, std::string> keyOfVar;
    for (const CaseFileSection& section : CaseFileSections)
        for (const CaseFileKey& key : section.keys)
            keyOfVar[key.var] = key.keyword;
    const int prices[] = {VRP_Price, VRP_PriceUnit, VRFI_Price, VRFI_PriceUnit, VRMA_Price, VRMA_PriceUnit};

    for (int var = 0; var < BUILTIN_VAR_COUNT; ++var) {
        const VarDef* def = GetVarDef(var);
        ASSERT_NE(def, nullptr) << var;
        SCOPED_TRACE(def->name);
        const auto key = keyOfVar.find(var);
        if (key == keyOfVar.end()) {
            EXPECT_EQ(def->keyword, nullptr);
            EXPECT_EQ(def->keywordFlag, 0);
            continue;
        }
        ASSERT_NE(def->keyword, nullptr);
        EXPECT_EQ(def->keyword, key->second);
        const bool isPrice = std::find(std::begin(prices), std::end(prices), var) != std::end(prices);
        EXPECT_EQ(def->keywordFlag, isPrice ? 0 : 1);
    }
    FreeStore();
}
