// Tests of the applicability check: the masks each handler gives the objects
// of a small case, the requirement tests and the NOTE list they produce.
#include "applicability_fixture.h"

#include <cstdint>

namespace {

struct Masks {
    uint64_t plyA = 0;
    uint64_t plyB = 0;
    uint64_t laminate = 0;
    int unchecked = 0;
};

class ApplicabilityMaskTest : public ApplicabilityTest {
protected:
    // Begin and dispatch the kind, read the required masks and release.
    Masks Collect(int kind) const
    {
        BeginApplicabilityCheck(kind);
        DispatchApplicabilityHandler(kind);
        Masks masks;
        masks.unchecked = Applicability.unchecked;
        for (const ApplicabilityItemEntry& entry : Applicability.itemEntries) {
            if (entry.item == plyA)
                masks.plyA |= entry.required;
            if (entry.item == plyB)
                masks.plyB |= entry.required;
        }
        for (const ApplicabilityLaminateEntry& entry : Applicability.laminateEntries)
            if (entry.laminate == laminate)
                masks.laminate |= entry.required;
        FreeApplicabilityNotes();
        FreeApplicabilityLists();
        return masks;
    }
};

// Ply A is a unidirectional reinforced ply under Max stress (0x80 with the
// criteria), ply B has no physical class (criterion None), which the kinds
// with criteria require (0x400000000); the loading is mechanical only.
TEST_F(ApplicabilityMaskTest, EachKindGivesTheMasksOfItsRow)
{
    constexpr uint64_t NoClass = 0x400000001;
    struct Row {
        int kind;
        uint64_t plyA, plyB, laminate;
    };
    const Row rows[] = {
        {26, 0x1, 0x1, 0},         {24, 0x1, 0x1, 0},         {25, 0x1, 0, 0},
        {63, 0x1, 0, 0},           {34, 0x1, 0x1, 0},         {35, 0x1, 0x1, 0},
        {41, 0x81, NoClass, 0},        {43, 0x81, NoClass, 0},        {42, 0x81, NoClass, 0},
        {49, 0x81, NoClass, 0},        {53, 0x81, NoClass, 0},        {51, 0x81, NoClass, 0},
        {52, 0x81, NoClass, 0},        {45, 0x81, NoClass, 0},        {29, 0x1, 0x1, 0},
        {32, 0x1, 0x1, 0},         {30, 0x81, NoClass, 0},        {33, 0x81, NoClass, 0},
        {36, 0x40001, 0x40001, 0}, {47, 0x81, NoClass, 0},        {48, 0x81, 0, 0},
        {54, 0x80001, 0x80001, 0}, {56, 0x81, NoClass, 0},        {57, 0x81, NoClass, 0},
        {58, 0x81, NoClass, 0},        {59, 0x81, NoClass, 0},        {60, 0x18000000, 0x18000000, 0},
        {22, 0, 0, 0},             {38, 0, 0, 0},             {102, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const Masks masks = Collect(row.kind);
        EXPECT_EQ(masks.unchecked, 0);
        EXPECT_EQ(masks.plyA, row.plyA);
        EXPECT_EQ(masks.plyB, row.plyB);
        EXPECT_EQ(masks.laminate, row.laminate);
    }
    for (int kind : {0, 1, 97, 100}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Collect(kind).unchecked, 1);
    }
}

// The load flags turn into ply and laminate masks; the options into criteria
// flags and environment masks.
TEST_F(ApplicabilityMaskTest, LoadsAndOptionsAddTheirRequirements)
{
    SetSurface(constantPart, 50.0, 50.0, 0.5, 0.5);
    SetItemDoubleVar(10.0, VRD_q1, constantPart);
    Masks masks = Collect(34);
    EXPECT_EQ(masks.plyA, 0x1du);
    EXPECT_EQ(masks.laminate, 0x60u);

    SetSurface(constantPart, 50.0, 30.0, DBL_MAX, DBL_MAX);
    SetItemDoubleVar(0.0, VRD_q1, constantPart);
    masks = Collect(34);
    EXPECT_EQ(masks.plyA, 0x9u);
    EXPECT_EQ(masks.laminate, 0x40000020u);

    SetSurface(constantPart, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);
    SetItemIntVar(VRG_DLF, 1, options);
    EXPECT_EQ(Collect(42).plyA, 0x181u);

    SetItemIntVar(VRG_DLF, 0, options);
    SetItemDoubleVar(80.0, VRG_env_temp, options);
    masks = Collect(49);
    EXPECT_EQ(masks.plyA, 0x89u);
    EXPECT_EQ(masks.laminate, 0x20u);
}

// Only names that begin with "CPV " and a blank take part in a pressure-vessel
// check.
TEST_F(ApplicabilityMaskTest, PressureVesselLaminatesByName)
{
    Handle vessel = BuildLaminate("CPV 1", {"A"});
    Handle other = BuildLaminate("CPVX", {"B"});
    EXPECT_EQ(IsPressureVesselLaminate(vessel), 1);
    EXPECT_EQ(IsPressureVesselLaminate(other), 0);
    BeginApplicabilityCheck(102);
    DispatchApplicabilityHandler(102);
    ASSERT_EQ(Applicability.laminateEntries.size(), 1u);
    EXPECT_EQ(Applicability.laminateEntries[0].laminate, vessel);
    ASSERT_EQ(Applicability.itemEntries.size(), 1u);
    EXPECT_EQ(Applicability.itemEntries[0].item, plyA);
    EXPECT_EQ(Applicability.itemEntries[0].required, 0x85u);
    FreeApplicabilityNotes();
    FreeApplicabilityLists();
}

TEST_F(ApplicabilityTest, CompleteDataPassesWithoutNotes)
{
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 34), 1);
    EXPECT_TRUE(NoteLists().empty());
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 97), 1);
    EXPECT_TRUE(NoteLists().empty());
}

// A ply lacking its Poisson ratio stops a load response: one NOTE list names
// the ply and, under the laminate, the ply again.
TEST_F(ApplicabilityTest, MissingPlyDataGivesOneNoteList)
{
    SetItemDoubleVar(DBL_MAX, VRP_nu_12, plyB);
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 34), 0);
    const std::vector<std::vector<std::string>> expected = {{
        Txi(TXI_MIPD_HEADER),
        " ",
        Txi(TXI_ITEM_PLY) + " B",
        "    " + Txi(TXI_MIPD_PLY2D),
        " ",
        Txi(TXI_ITEM_LAMINATE) + " L1",
        "    " + Txi(TXI_MIPD_LAMPLYFAIL),
        "        B",
    }};
    EXPECT_EQ(NoteLists(), expected);
}

// A ply shared by two selected laminates is tested once and listed under
// both; its failed bits come in ascending order under one heading.
TEST_F(ApplicabilityTest, SharedPlyListedUnderEachLaminate)
{
    Handle second = BuildLaminate("L2", {"B"});
    Select(&AnalysisSelection.laminates, {laminate, second});
    SetItemDoubleVar(DBL_MAX, VRP_nu_12, plyB);
    SetSurface(constantPart, 50.0, 50.0, DBL_MAX, DBL_MAX);
    SetItemDoubleVar(20.0, VRL_Tr, laminate);
    SetItemDoubleVar(20.0, VRL_Tr, second);
    for (Handle ply : {plyA, plyB})
        SetItemDoubleVar(1e-6, VRP_alpha_1, ply);
    for (Handle ply : {plyA})
        SetItemDoubleVar(1e-6, VRP_alpha_2, ply);
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 34), 0);
    const std::vector<std::vector<std::string>> expected = {{
        Txi(TXI_MIPD_HEADER),
        " ",
        Txi(TXI_ITEM_PLY) + " B",
        "    " + Txi(TXI_MIPD_PLY2D),
        "    " + Txi(TXI_MIPD_PLY2DTHERM),
        " ",
        Txi(TXI_ITEM_LAMINATE) + " L1",
        "    " + Txi(TXI_MIPD_LAMPLYFAIL),
        "        B",
        " ",
        Txi(TXI_ITEM_LAMINATE) + " L2",
        "    " + Txi(TXI_MIPD_LAMPLYFAIL),
        "        B",
    }};
    EXPECT_EQ(NoteLists(), expected);
}

// Under a thermal gradient a laminate of two plies needs the conductivity of
// each; a laminate of one ply does not.
TEST_F(ApplicabilityTest, LayerConductivityRule)
{
    SetSurface(constantPart, 50.0, 30.0, DBL_MAX, DBL_MAX);
    for (Handle ply : {plyA, plyB}) {
        SetItemDoubleVar(1e-6, VRP_alpha_1, ply);
        SetItemDoubleVar(1e-6, VRP_alpha_2, ply);
    }
    SetItemDoubleVar(0.5, VRP_lambda_3, plyA);
    Handle single = BuildLaminate("L3", {"B", "B"});
    SetItemDoubleVar(20.0, VRL_Tr, single);
    Select(&AnalysisSelection.laminates, {single});
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 34), 1);

    SetItemDoubleVar(20.0, VRL_Tr, laminate);
    Select(&AnalysisSelection.laminates, {laminate});
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 34), 0);
    const std::vector<std::vector<std::string>> expected = {{
        Txi(TXI_MIPD_HEADER),
        " ",
        Txi(TXI_ITEM_PLY) + " B",
        "    " + Txi(TXI_MIPD_THMCOND),
        " ",
        Txi(TXI_ITEM_LAMINATE) + " L1",
        "    " + Txi(TXI_MIPD_THMCOND),
        "    " + Txi(TXI_MIPD_LAMPLYFAIL),
        "        B",
    }};
    EXPECT_EQ(NoteLists(), expected);
}

// The quiet flag leaves the NOTE list out but still stops the run; a ply
// without its first-ply failure set fails the strength requirements.
TEST_F(ApplicabilityTest, QuietCheckAndMissingStrengthSet)
{
    SetItemIntVar(VRG_check_quiet, 1, options);
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 41), 0);
    EXPECT_TRUE(MessageRecorder::Lines().empty());

    SetItemIntVar(VRG_check_quiet, 0, options);
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 41), 0);
    const std::vector<std::vector<std::string>> lists = NoteLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][2], Txi(TXI_ITEM_PLY) + " A");
    EXPECT_EQ(lists[0][3], "    " + Txi(TXI_MIPD_PLY2DX));

    SetCurrentItem(plyA);
    Handle set = CreateStoreItem(IT_STRESS);
    SetItemIntVar(VRS_Type, 1, set);
    for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_e2c, VRS_s6})
        SetItemDoubleVar(100e6, var, set);
    // Ply B has no physical class: no criterion applies to it, and the check
    // says so.
    RecordedMessages().clear();
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 41), 0);
    const std::vector<std::vector<std::string>> classless = NoteLists();
    ASSERT_EQ(classless.size(), 1u);
    EXPECT_EQ(classless[0][2], Txi(TXI_ITEM_PLY) + " B");
    EXPECT_EQ(classless[0][3].find("    Physical class"), 0u) << classless[0][3];
}

// Bonded joints run in passes: pass 1 the laminates and ply adhesives, pass 4
// the matrix adhesives (unchecked without one), pass 8 as the failure kind
// when the adhesive model asks for it.
TEST_F(ApplicabilityTest, BondedJointPasses)
{
    Handle joint = CreateStoreItem(IT_JOINT);
    SetItemStringVar(VRJ_Lam1, joint, "L1");
    SetItemStringVar(VRJ_Adh1, joint, "Glue");
    Handle glue = MakePly("Glue");
    SetItemDoubleVar(DBL_MAX, VRP_nu_12, glue);
    SetCurrentItem(joint);

    EXPECT_EQ(CheckAnalysisApplicabilityPasses(nullptr, 2), 0);
    ASSERT_EQ(NoteLists().size(), 1u);
    EXPECT_EQ(NoteLists()[0][2], Txi(TXI_ITEM_PLY) + " Glue");
    EXPECT_EQ(Applicability.passCode, 4);

    RecordedMessages().clear();
    SetItemIntVar(VRG_bjAdhesiveModel, 1, options);
    EXPECT_EQ(CheckAnalysisApplicabilityPasses(nullptr, 2), 0);
    const std::vector<std::vector<std::string>> lists = NoteLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(Applicability.passCode, 8);
    EXPECT_EQ(lists[1].back(), "    " + Txi(TXI_MIPD_PLYUXTC));

    RecordedMessages().clear();
    SetItemDoubleVar(0.3, VRP_nu_12, glue);
    SetItemIntVar(VRG_bjAdhesiveModel, 0, options);
    EXPECT_EQ(CheckAnalysisApplicabilityPasses(nullptr, 2), 1);
    EXPECT_TRUE(NoteLists().empty());
}

} // namespace
