// Tests of the analysis options: snapshots, their comparison and copy, and
// the summaries the specification dialogs show.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

#include <string>

namespace {

// Checks the texts built from the analysis options and the snapshots taken of them. SetUp creates
// a case and fills its options item with known values; each fixture test then changes a few
// variables and formats or snapshots again. The formatters take no item and read the current case,
// so the handle in options must belong to that case. Texts are mostly compared whole, so spaces,
// semicolons and line breaks count.
class AnalysisOptionsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        CreateStoreItem(IT_CASE);
        options = GetCurrentItem(IT_GENERAL);
        SetItemDoubleVar(1.5, VRG_FoSc, options);
        SetItemDoubleVar(1.25, VRG_FoSv, options);
        SetItemDoubleVar(2.0, VRG_SF_l, options);
        SetItemDoubleVar(3.0, VRG_SF_g, options);
        SetItemIntVar(VRG_Wrinkling, 0, options);
        SetItemIntVar(VRG_StressPlaneM, 0, options);
        SetItemIntVar(VRG_MultipleCrit, 0, options);
        // This criterion is stored as an index and shown through FailureCriterionName; the five
        // set below are stored as names.
        SetItemIntVar(VRG_FFuncN, CRIT_TSAI_WU, options);
        SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
        SetItemStringVar(VRG_FailureFuncUD, options, "UD crit");
        SetItemStringVar(VRG_FailureFuncH, options, "H crit");
        SetItemStringVar(VRG_FailureFuncCH, options, "CH crit");
        SetItemStringVar(VRG_FailureFuncC, options, "C crit");
        SetItemStringVar(VRG_FailureFuncADH, options, "ADH crit");
    }

    static std::string Txi(int id) { return GetTxiText(id); }
    static std::string TsaiWu() { return FailureCriterionName(CRIT_TSAI_WU); }

    Handle options = nullptr;
};

TEST_F(AnalysisOptionsTest, SummaryByMode)
{
    const std::string criteria = "UD crit; " + TsaiWu() + "; H crit; CH crit; C crit; ADH crit";
    std::string text = "old";
    // Mode 0 replaces the old text and lists both FoS factors but neither SF factor.
    FormatAnalysisOptionsText(text, 0, -1, 0);
    EXPECT_EQ(text, "FoS^c = 1.5; FoS^v = 1.25; No wrinkl.; " + Txi(TXI_AOPT_TOPBOTTOM) + ";\n" + criteria);

    SetItemIntVar(VRG_Wrinkling, 1, options);
    SetItemIntVar(VRG_StressPlaneM, 1, options);
    text = "old";
    FormatAnalysisOptionsText(text, 4, VRG_SF_g, 0);
    EXPECT_EQ(text, "FoS^v = 1.25; SF_l = 2; SF_g = 3; " + Txi(TXI_AOPT_MIDPLANE) + ";\n" + criteria);

    text = "Prefix;";
    // Mode 1 appends to the text it is given and puts the criteria on the same line, where modes 0
    // and 4 replace the text and start a new line.
    FormatAnalysisOptionsText(text, 1, -1, 0);
    EXPECT_EQ(text, "Prefix; SF_l = 2; " + Txi(TXI_AOPT_MIDPLANE) + "; " + criteria);

    // This summary holds factors only, without plane or criteria; mode 2 has none, so it is empty.
    EXPECT_EQ(OptionsSummaryText(5, -1), "FoS^v = 1.25; SF_g = 3;");
    EXPECT_EQ(OptionsSummaryText(2, -1), "");
}

TEST_F(AnalysisOptionsTest, MultipleCriteriaReplaceTheirPlyClass)
{
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    // Type 1 puts "Multiple" in place of the UD name, but only when the last argument is 1.
    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    std::string text;
    FormatAnalysisOptionsText(text, 1, -1, 1);
    EXPECT_NE(text.find(" Multiple; " + TsaiWu() + "; H crit"), std::string::npos) << text;
    // Mode 1 appends, so text still holds the earlier result. The check works because " UD crit;"
    // did not occur in it.
    FormatAnalysisOptionsText(text, 1, -1, 0);
    EXPECT_NE(text.find(" UD crit; " + TsaiWu()), std::string::npos) << text;

    // Type 12 replaces the criterion taken from VRG_FFuncN instead, and the UD name returns.
    SetItemIntVar(VRG_MultiFFPlyType, 12, options);
    FormatAnalysisOptionsText(text, 1, -1, 1);
    EXPECT_NE(text.find(" UD crit; Multiple; H crit"), std::string::npos) << text;
}

TEST_F(AnalysisOptionsTest, LaminateSummary)
{
    std::string text;
    FormatLaminateOptionsText(text);
    EXPECT_EQ(text, "FoS^v = 1.25; " + Txi(TXI_AOPT_TOPBOTTOM) + "\n" + TsaiWu() + ", F_12*=-0.5; H crit");
    // Two table entries are enough for the multiple label, although VRG_MultipleCrit is still 0;
    // the F_12* value then disappears. Note the argument order: index before item here, item
    // before index in SetItemStrTblVar.
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, CRIT_TSAI_WU);
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, CRIT_MAX_STRESS);
    FormatLaminateOptionsText(text);
    EXPECT_EQ(text, "FoS^v = 1.25; " + Txi(TXI_AOPT_TOPBOTTOM) + "\n" + Txi(TXI_AOPT_MULTIPLECRIT) + "; H crit");
}

TEST_F(AnalysisOptionsTest, WithoutOptionsItemNumbersAreZeroAndTextsNull)
{
    CurrentCase = nullptr;
    std::string text;
    FormatAnalysisOptionsText(text, 0, -1, 1);
    // Criterion 0 comes from the missing index read as 0; it may have no name, and then the text
    // shows "(NULL)" as for the others.
    const char* first = FailureCriterionName(0);
    EXPECT_EQ(text, "FoS^c = 0; FoS^v = 0; No wrinkl.; " + Txi(TXI_AOPT_TOPBOTTOM) + ";\n(NULL); " +
                        std::string(first != nullptr ? first : "(NULL)") + "; (NULL); (NULL); (NULL); (NULL)");
    AnalysisOptions snapshot;
    InitAnalysisOptions(&snapshot);
    GetAnalysisOptions(&snapshot);
    EXPECT_EQ(snapshot.FoSv, 0.0);
    // The criteria array exists even when nothing was read, so its count can be used without a
    // null check.
    EXPECT_EQ(snapshot.criteria->count, 0);
    FreeAnalysisOptions(&snapshot);
}

TEST_F(AnalysisOptionsTest, SnapshotsCompareAndCopy)
{
    SetItemStrTblVar(VRG_FailureFunctionsC, options, 0, "Tsai-Wu");
    SetItemStrTblVar(VRG_FailureFunctionsC, options, 1, "Puck");
    AnalysisOptions first, second, copy;
    // Each record is initialised before it is filled or copied into, and freed once at the end.
    for (AnalysisOptions* record : {&first, &second, &copy})
        InitAnalysisOptions(record);
    GetAnalysisOptions(&first);
    GetAnalysisOptions(&second);
    EXPECT_EQ(first.FoSc, 1.5);
    EXPECT_EQ(first.criterionOther, CRIT_TSAI_WU);
    ASSERT_EQ(first.criteria->count, 2);
    EXPECT_STREQ(GetStringArrayElem(first.criteria, 1), "Puck");
    // The result is 1 for equal and 0 for different, not an ordering as with strcmp.
    EXPECT_EQ(CompareAnalysisOptions(&first, &second), 1);

    // Adding 1 to the stored value makes a difference whatever it was before.
    SetItemIntVar(VRG_FFuncNADH, GetItemIntVar(options, VRG_FFuncNADH) + 1, options);
    GetAnalysisOptions(&second);
    EXPECT_EQ(CompareAnalysisOptions(&first, &second), 0);

    CopyAnalysisOptions(&copy, &second);
    EXPECT_EQ(CompareAnalysisOptions(&copy, &second), 1);
    // The copy owns its array, so changing "Puck" to "LaRC" in second leaves copy as it was and
    // the two differ.
    EXPECT_NE(copy.criteria, second.criteria);
    SetStringArrayElem(1, second.criteria, "LaRC");
    EXPECT_EQ(CompareAnalysisOptions(&copy, &second), 0);
    for (AnalysisOptions* record : {&first, &second, &copy})
        FreeAnalysisOptions(record);
}

TEST(MultipleCriteriaLabelTest, FiveNamesOnTheFirstLineThenFour)
{
    EXPECT_EQ(FormatMultipleCriteriaText(nullptr), "-\n\n");
    Array* names = CreateArray(0, SK_STR_TBL);
    EXPECT_EQ(FormatMultipleCriteriaText(names), "-\n\n");
    // Writing at index count appends a name.
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        SetStringArrayElem(names->count, names, name);
    // The break follows the fifth name and keeps its ", " before it. The text has two line breaks
    // in each case here, so a short list still fills three lines.
    EXPECT_EQ(FormatMultipleCriteriaText(names), "a, b, c, d, e, \nf\n");
    for (const char* name : {"g", "h", "i", "j"})
        SetStringArrayElem(names->count, names, name);
    // The second line takes four names, f to i, and the tenth name starts the third.
    EXPECT_EQ(FormatMultipleCriteriaText(names), "a, b, c, d, e, \nf, g, h, i, \nj");
    DeleteArray(&names);
}

} // namespace
