// Cross-section objects: lay-up classes, dimensions derived from the entered
// ones and the wall thickness, thin-wall checks and lay-out completeness.
#include "beam/beam_fixture.h"

namespace {

// Checks cross-section and beam load bookkeeping with small cases whose results can be worked out
// by hand. Laminates and sections are built in the test case, an update or check function runs,
// and the stored variables or the returned 0 or 1 are compared. Update functions take entered
// dimensions (VRCS_input_*) to effective ones, while the thin-wall checks read the effective ones.
// Several functions take no section, so the order of the Section calls decides which one they
// judge.
class CrossSectionTest : public BeamTest {
protected:
    Handle Classified(const char* name, const std::string& text, int type = 0)
    {
        Handle laminate = MakeLaminate(name);
        SetItemStringVar(VRL_LayUpClassif, laminate, text.c_str());
        SetItemIntVar(VRL_Type, type, laminate);
        return laminate;
    }
};

TEST_F(CrossSectionTest, ClassMasksOfTheClassificationTexts)
{
    std::string sym = GetTxiText(TXI_LAM_CLASS_SYM), asy = GetTxiText(TXI_LAM_CLASS_ASY);
    std::string bal = GetTxiText(TXI_LAM_CLASS_BAL), crs = GetTxiText(TXI_LAM_CLASS_CRS);
    std::string usy = GetTxiText(TXI_LAM_CLASS_USY);
    struct Case {
        std::string text;
        int mask;
        int expected;
    };
    // Mask bits add up as demands and the text must meet each one: 18 is 16 + 2 and accepts sym
    // with bal, while 20 is 16 + 4 and rejects it because crs is absent. Mask 0 demands nothing,
    // so even an empty text passes.
    const Case cases[] = {
        {sym + ";" + bal, 18, 1},
        {sym + ";" + bal, 20, 0},
        {sym + ";" + crs, 20, 1},
        {asy + ";" + crs, 1, 1},
        {asy + ";" + crs, 16, 0},
        {asy + ";" + crs, 4, 1},
        {usy, 16, 0},
        {usy, 32, 1},
        {"", 0, 1},
        {"", 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestLaminateClass(Classified("L", c.text), c.mask), c.expected) << c.text << " mask " << c.mask;
    // The wall predicates add the laminate type.
    Handle wall = Classified("W", asy + ";" + crs);
    EXPECT_EQ(IsWallLaminate(wall), 1);
    EXPECT_EQ(IsWebLaminate(wall), 0);
    Handle metal = Classified("M", sym + ";" + bal, 3);
    EXPECT_EQ(IsLaminateSectionLaminate(metal), 1);
    EXPECT_EQ(IsWebLaminate(metal), 0);
    EXPECT_EQ(HasLaminateOfClass(LC_GENERAL), 0);
    EXPECT_EQ(HasLaminateOfClass(18), 1);

    // A symmetric text inside the antisymmetric and unsymmetric ones never
    // counts as symmetric.
    TxiTexts[TXI_LAM_CLASS_SYM].text = "symmetric";
    TxiTexts[TXI_LAM_CLASS_ASY].text = "antisymmetric";
    EXPECT_EQ(TestLaminateClass(Classified("A", "antisymmetric"), 16), 0);
    EXPECT_EQ(TestLaminateClass(Classified("B", "antisymmetric"), 1), 1);
    EXPECT_EQ(TestLaminateClass(nullptr, 0), 1);
    // The text table outlives this test, so the defaults go back in; otherwise later tests in the
    // same process would classify against the substitutes.
    for (int id : {TXI_LAM_CLASS_SYM, TXI_LAM_CLASS_ASY})
        TxiTexts[id].text = GetTxiDefaultText(id);
}

TEST_F(CrossSectionTest, DimensionPairsFollowWhatWasEntered)
{
    Wall("L2", 8);
    // One entered diameter gives the other through two wall thicknesses: 0.05 - 2 * 0.002 = 0.046.
    Handle s = Section(CS_CIRCULAR, "L2", nullptr, {{VRCS_input_ao, 0.05}});
    UpdateCircularSectionDims(nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCS_ai, s), 0.046);
    s = Section(CS_CIRCULAR, "L2", nullptr, {{VRCS_input_ai, 0.046}});
    UpdateCircularSectionDims(nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCS_ao, s), 0.05);
    // With both diameters entered nothing is derived. The odd values 1.0 and 2.0 could not result
    // from the inputs, so finding them again proves that neither was written.
    s = Section(CS_CIRCULAR, "L2", nullptr,
                {{VRCS_input_ao, 0.05}, {VRCS_input_ai, 0.03}, {VRCS_ao, 1.0}, {VRCS_ai, 2.0}});
    UpdateCircularSectionDims(nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRCS_ao, s), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRCS_ai, s), 2.0);

    // Square: only the a inputs and the top/bottom laminate count.
    s = Section(CS_RECTANGULAR, "L2", "none", {{VRCS_input_ao, 0.04}, {VRCS_input_bo, 0.9}});
    SetItemIntVar(VRCS_square, 1, s);
    UpdateRectSectionDims(nullptr);
    for (auto [var, value] : {std::pair{VRCS_ao, 0.04}, {VRCS_bo, 0.04}, {VRCS_ai, 0.036}, {VRCS_bi, 0.036}})
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(var, s), value) << GetVarName(var);
    // Not square, the side laminate unknown: the a pair stays.
    SetItemIntVar(VRCS_square, 0, s);
    // The a pair needs the side laminate, so it keeps 0.04 from the square pass despite the new
    // input. The b pair needs only "L2" and becomes 0.08 - 0.004 = 0.076.
    SetItemDoubleVar(0.1, VRCS_input_ao, s);
    SetItemDoubleVar(0.08, VRCS_input_bo, s);
    UpdateRectSectionDims(nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCS_ao, s), 0.04);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCS_bi, s), 0.076);
    EXPECT_EQ(CheckRectSectionLaminates(s, nullptr), 1) << "the side check is skipped";
}

TEST_F(CrossSectionTest, ThinWallLimits)
{
    Wall("T5", 20); // 5 mm
    Wall("T6", 24); // 6 mm
    Wall("T4", 16); // 4 mm
    Handle c5 = Section(CS_CIRCULAR, "T5", nullptr, {{VRCS_ao, 0.05}});
    EXPECT_EQ(CheckCircularSectionLaminate(c5, nullptr), 1) << "a ratio of 0.1 passes";
    // 6 mm on 50 mm is a ratio of 0.12, just over the limit that 5 mm meets exactly.
    Handle c6 = Section(CS_CIRCULAR, "T6", nullptr, {{VRCS_ao, 0.05}});
    EXPECT_EQ(CheckCircularSectionLaminate(c6, nullptr), 0);
    // The web may be a fifth of the flange width; a flange that thick fails.
    Handle i = Section(CS_ISECTION, "T5", "T4", {{VRCS_ao, 0.02}, {VRCS_bo, 0.2}});
    EXPECT_EQ(CheckISectionLaminates(i, nullptr), 1);
    // The web ratio is still 4 mm / 20 mm = 0.2, which passed above; what fails is the flange, now
    // 4 mm against a bo of 20 mm.
    Handle flange = Section(CS_ISECTION, "T4", "T4", {{VRCS_ao, 0.02}, {VRCS_bo, 0.02}});
    EXPECT_EQ(CheckISectionLaminates(flange, nullptr), 0);

    // An edited copy of a laminate stands in for the stored one of its name.
    Handle edited = CopyItem(FindItemByName("T6", VRL_Name, IT_LAMINATE));
    SetItemStringVar(VRL_Name, edited, "T5");
    // The stored "T5" would give 0.05 - 2 * 0.005 = 0.04 and pass the check. The 6 mm copy gives
    // 0.038 and fails it, which shows that both functions use the copy.
    Handle tube = Section(CS_CIRCULAR, "T5", nullptr, {{VRCS_input_ao, 0.05}});
    UpdateCircularSectionDims(edited);
    ASSERT_DOUBLE_EQ(GetItemDoubleVar(VRL_h, edited), 0.006);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCS_ai, tube), 0.038);
    EXPECT_EQ(CheckCircularSectionLaminate(tube, edited), 0);
    FreeItem(edited);
}

TEST_F(CrossSectionTest, LayoutCompletenessAndDimensionsPresent)
{
    // Without a laminate in VRCS_lm1 the missing VRCS_ai does not matter; naming one makes that
    // width required.
    Handle t = Section(CS_STIFF_T, nullptr, nullptr, {{VRCS_bo, 0.05}, {VRCS_bi, 0.045}});
    EXPECT_EQ(CrossSectionLayoutComplete(), 1);
    SetItemStringVar(VRCS_lm1, t, "F");
    EXPECT_EQ(CrossSectionLayoutComplete(), 0) << "a foot flange needs its width";
    SetItemDoubleVar(0.03, VRCS_ai, t);
    EXPECT_EQ(CrossSectionLayoutComplete(), 1);

    // Having dimensions is a weaker condition than a complete lay-out: VRCS_w_b alone satisfies
    // the first but not the second.
    Section(CS_ISECTION, nullptr, nullptr, {{VRCS_w_b, 0.01}});
    EXPECT_EQ(CrossSectionHasDimensions(), 1);
    EXPECT_EQ(CrossSectionLayoutComplete(), 0);
    Section(CS_HAT_BONDED, nullptr, nullptr, {{VRCS_ao, 0.01}});
    EXPECT_EQ(CrossSectionHasDimensions(), 0);
    Section(CS_NONE, nullptr, nullptr, {});
    EXPECT_EQ(CrossSectionLayoutComplete(), 1);
}

class BeamLoadTest : public BeamTest {};

TEST_F(BeamLoadTest, ClassificationAndRescaling)
{
    Handle part = nullptr;
    Handle beam = Beam(2.0, BS_SS, &part);
    UpdateBeamExternalLoadType();
    EXPECT_EQ(GetItemIntVar(beam, VRB_ExLoadType), 16);
    PointLoad(part, 0, 5.0, 0.5);
    SetItemDoubleTblVar(0, 1.5, VRB_ab, part);
    SetItemDoubleTblVar(0, 0.5, VRB_i_aa, part);
    SetItemDoubleTblVar(0, DBL_MAX, VRB_i_ab, part);
    PointLoad(part, 1, 5.0, 1.0);
    // The flag, not the position, marks this load as centred.
    SetItemIntTblVar(VRB_aCentered, 1, part, 1);
    UpdateBeamExternalLoadType();
    EXPECT_EQ(GetItemIntVar(beam, VRB_ExLoadType), 0);
    SetItemDoubleVar(100.0, VRB_Fx, part);
    UpdateBeamExternalLoadType();
    EXPECT_EQ(GetItemIntVar(beam, VRB_ExLoadType), 1) << "axial load takes precedence";

    // Positions scale by 3.0 / 2.0, so 0.5 becomes 0.75 and 1.5 becomes 2.25. DBL_MAX marks an
    // entry that was not given and must stay exactly that, since scaling it would overflow to
    // infinity.
    RescaleBeamPointLoads(2.0, 3.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_aa, part, 0), 0.75);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_ab, part, 0), 2.25);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_i_aa, part, 0), 0.75);
    EXPECT_EQ(GetItemDoubleTblVar(VRB_i_ab, part, 0), DBL_MAX);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_aa, part, 1), 1.5) << "a centred load stays at mid-span";
    EXPECT_EQ(GetItemDoubleTblVar(VRB_i_aa, part, 1), DBL_MAX);
}

} // namespace
