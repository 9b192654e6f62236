// Tests of the failure-criterion registry: the fresh table, lookups by name,
// class and ordinal, the per-class lists, external criteria up to the
// capacity, the checked lookup of indices from files and settings, and the
// assignment of criteria to the layers of a laminate.
#include "laminate/laminate_fixture.h"

#include "casefile/casefile.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "startup/startup.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A store with the shipped texts, messages recorded, and a fresh registry.
class RegistryTest : public LaminateTest {
protected:
    // The recorded messages, the registry and extRequest are global and outlive a test, so each
    // one is reset here. The registry is only freed, not created: the tests start without a table,
    // and some of them check what a call does in that state.
    void SetUp() override
    {
        LaminateTest::SetUp();
        RecordedMessages().clear();
        FreeFailureCriteria();
        extRequest = 0;
    }

    // Resets in front of the base tear-down, so that external criteria and request bits added by
    // one test do not reach the next test in the same process.
    void TearDown() override
    {
        FreeFailureCriteria();
        extRequest = 0;
        LaminateTest::TearDown();
    }

    static const std::vector<std::string>& Messages() { return RecordedMessages(); }

    // A null list gives an empty vector, so a caller that must tell a missing list from an empty
    // one has to test the pointer itself.
    static std::vector<std::string> Names(const Array* list)
    {
        std::vector<std::string> names;
        for (int i = 0; list != nullptr && i < list->count; ++i)
            names.emplace_back(GetStringArrayElem(list, i));
        return names;
    }

    MessageRecorder messages;
};

// One bit for each ply class. Together they make 0xe7, which is the flags value of the entry None,
// so None turns up in the list of every class.
constexpr uint32_t ClassBits[] = {0x20, 0x40, 0x1, 0x2, 0x4, 0x80};

TEST_F(RegistryTest, AFreshRegistryHoldsTheBuiltInCriteriaAndEndsAt29)
{
    const FailureCriterion* registry = GetFailureCriteria();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(FailureCriterionCount(), 29);
    // The index stored in an entry must equal its position, because callers use the index to
    // address the table. Codes are compared with those of the earlier entries only, which covers
    // each pair once.
    for (int p = 0; p < 29; ++p) {
        EXPECT_EQ(registry[p].index, p);
        ASSERT_NE(registry[p].code, nullptr) << p;
        ASSERT_NE(registry[p].evaluate, nullptr) << p;
        for (int q = 0; q < p; ++q)
            EXPECT_STRNE(registry[p].code, registry[q].code) << "codes of " << q << " and " << p;
    }
    // The entry behind the last one is a terminator with index -1 and no code, so the table needs
    // one slot more than its count.
    EXPECT_EQ(registry[29].index, -1);
    EXPECT_EQ(registry[29].code, nullptr);

    // Spot checks of rows: code, name, flags.
    struct Row {
        int index;
        const char* code;
        const char* name;
        // Class bits together with other bits: 0x821 is 0x800 | 0x20 | 0x1, so entry 0 serves two
        // ply classes and also carries 0x800, which is not in ClassBits.
        uint32_t flags;
    } rows[] = {
        {0, "kvsxe", "Max strain", 0x821},  {3, "kvstw", "Tsai-Wu", 0x21},     {5, "kvsp2", "Puck 2D", 0x820},
        {6, "kvsvm", "Von Mises", 0xc84},   {14, "kvstw3", "Tsai-Wu 3D", 0x31}, {19, "kvswr", "Wrinkling", 0x800},
        {23, "kvsno", "None", 0xe7},        {28, "kvslc", "Metal sandwmad.wcllo.", 0x800},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(registry[row.index].code, row.code);
        EXPECT_STREQ(registry[row.index].name, row.name);
        EXPECT_EQ(registry[row.index].flags, row.flags) << row.index;
    }
}

TEST_F(RegistryTest, DirectCriteriaHaveNoAtLoadFunctionAndSearchedOnesUseTheLoadSearch)
{
    const FailureCriterion* registry = GetFailureCriteria();
    ASSERT_NE(registry, nullptr);
    for (int direct : {0, 1, 2, 3, 4, 14, 22, 23})
        EXPECT_EQ(registry[direct].evaluateAtLoad, nullptr) << direct;
    // These entries share one evaluate function and differ in evaluateAtLoad, so both pointers
    // must be set. Indices 19 and 24 to 28 are in neither list and are not judged by this test.
    for (int searched : {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21}) {
        EXPECT_EQ(registry[searched].evaluate, EvalCriterionByLoadSearch) << searched;
        EXPECT_NE(registry[searched].evaluateAtLoad, nullptr) << searched;
    }
}

TEST_F(RegistryTest, NamesAreFoundUnderTheirClassMask)
{
    ASSERT_NE(GetFailureCriteria(), nullptr);
    struct Case {
        const char* name;
        // The mask chooses between entries of equal name: Max strain is entry 0 under 0x20 but
        // entry 7 under 0x4.
        uint32_t mask;
        // The result is -1 when no entry of that name carries a bit of the mask. The case of
        // letters counts, as Tsai-wu shows, and Wrinkling is found under 0x800 but under no ply
        // class.
        int expected;
    } cases[] = {
        {"Max strain", 0x20, 0},           {"Max strain", 0x4, 7},          {"Max stress", 0x1, 1},
        {"Max stress", 0x80, 8},           {"Max stress 3D", 0x20, 11},     {"Max stress 3D", 0x2, 12},
        {"Out-of-plane shear", 0x40, 9},   {"Out-of-plane shear", 0x2, 10}, {"Puck 2D", 0x20, 5},
        {"Puck 2D", 0x1, -1},              {"None", 0x80, 23},              {"Tsai-wu", 0x21, -1},
        {"Tsai-Wu", 0x21, 3},              {"Wrinkling", 0xe7, -1},         {"Wrinkling", 0x800, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFailureCriterion(c.name, c.mask), c.expected) << c.name << " 0x" << std::hex << c.mask;
}

TEST_F(RegistryTest, EntriesOfEqualNameCarryDisjointClassBits)
{
    const FailureCriterion* registry = GetFailureCriteria();
    ASSERT_NE(registry, nullptr);
    for (int p = 0; p < 29; ++p)
        for (int q = 0; q < p; ++q)
            if (std::strcmp(registry[p].name, registry[q].name) == 0) {
                // If two namesakes shared a class bit, a lookup by name and class could return
                // only one of them and the other could not be reached. Bits outside FCF_CLASSES,
                // such as 0x800, may be shared.
                EXPECT_EQ(registry[p].flags & registry[q].flags & FCF_CLASSES, 0u) << q << " and " << p;
            }
}

TEST_F(RegistryTest, FindingNeedsACreatedRegistry)
{
    // The lookup by name does not create the table, so the same call gives -1 here and 3 once
    // GetFailureCriteria has run.
    EXPECT_EQ(FindFailureCriterion("Tsai-Wu", 0x20), -1);
    ASSERT_NE(GetFailureCriteria(), nullptr);
    EXPECT_EQ(FindFailureCriterion("Tsai-Wu", 0x20), 3);
    EXPECT_EQ(FindFailureCriterion(nullptr, 0x20), -1);
}

TEST_F(RegistryTest, OrdinalsCountTheMaskedEntriesInRegistryOrder)
{
    // Unlike the lookup by name, this call works on a freed registry, so it has to create the
    // table itself.
    EXPECT_EQ(GetFailureCriterionByOrdinal(0, 0x40), 9);
    EXPECT_EQ(GetFailureCriterionOrdinal(9, 0x40), 0);
    EXPECT_EQ(GetFailureCriterionByOrdinal(1, 0x40), 23);
    // Only entries 9 and 23 carry 0x40. They are ordinals 0 and 1, which leaves nothing for
    // ordinal 2.
    EXPECT_EQ(GetFailureCriterionByOrdinal(2, 0x40), -1);
    EXPECT_EQ(GetFailureCriterionByOrdinal(-1, 0x40), -1);
    EXPECT_EQ(GetFailureCriterionOrdinal(8, 0x40), -1) << "before the first honeycomb entry";
    // Entry 28 does not carry 0x40, yet the answer is the ordinal of entry 23, the last match
    // before it. A result of 0 or more therefore does not prove that the index belongs to the
    // class.
    EXPECT_EQ(GetFailureCriterionOrdinal(28, 0x40), 1);
    EXPECT_EQ(GetFailureCriterionOrdinal(29, 0x40), -1) << "past the end of the table";
    EXPECT_EQ(FindFailureCriterionOrdinal("None", 0x40), 1);
    EXPECT_EQ(FindFailureCriterionOrdinal("Puck 2D", 0x40), -1);
    EXPECT_EQ(FindFailureCriterionOrdinal("Puck 2D", 0x20), 5);

    // Round trip through each class: the loop runs until the ordinal lookup returns -1, and both
    // the index and the name must lead back to n. The way by name works because names are unique
    // within a class.
    for (uint32_t mask : ClassBits)
        for (int n = 0; GetFailureCriterionByOrdinal(n, mask) >= 0; ++n) {
            int index = GetFailureCriterionByOrdinal(n, mask);
            EXPECT_EQ(GetFailureCriterionOrdinal(index, mask), n) << mask << " " << n;
            EXPECT_EQ(FindFailureCriterionOrdinal(GetFailureCriteria()[index].name, mask), n) << mask << " " << n;
        }
}

TEST_F(RegistryTest, ClassListsHoldTheNamesOfTheirClassInRegistryOrder)
{
    // Creating the registry and building the lists are separate steps, so there is no list before
    // the build.
    EXPECT_EQ(GetFailureCriterionList(0x20), nullptr);
    BuildFailureCriterionLists();
    BuildFailureCriterionLists(); // a second build replaces the names
    const std::vector<std::string> unidirectional = {
        "Max strain",    "Max stress",   "Tsai-Hill", "Tsai-Wu",   "Hoffman",   "Puck 2D",          "Max stress 3D",
        "Tsai-Hill 3D",  "Tsai-Wu 3D",   "Puck 3D",   "LaRC03_05", "LaRC03_09", "Max fiber stress", "None",
    };
    EXPECT_EQ(Names(GetFailureCriterionList(0x20)), unidirectional);
    EXPECT_EQ(Names(GetFailureCriterionList(0x40)), (std::vector<std::string>{"Out-of-plane shear", "None"}));
    EXPECT_EQ(Names(GetFailureCriterionList(0x80)),
              (std::vector<std::string>{"Von Mises", "Max strain", "Max stress", "Max stress 3D", "Von Mises 3D",
                                        "Max shear stress", "None"}));
    // 0x800 is a flag but not a ply class, so it has no list even after the build.
    EXPECT_EQ(GetFailureCriterionList(0x800), nullptr);
    // Position n of a list must be ordinal n of its class, otherwise a choice made by list
    // position would select another criterion.
    for (uint32_t mask : ClassBits) {
        std::vector<std::string> names = Names(GetFailureCriterionList(mask));
        for (int n = 0; n < static_cast<int>(names.size()); ++n)
            EXPECT_EQ(names[n], GetFailureCriteria()[GetFailureCriterionByOrdinal(n, mask)].name);
    }
}

TEST_F(RegistryTest, ExternalCriteriaAppendUpTo63AndACodeIsDefinedOnce)
{
    // The registry was freed in SetUp, so adding must create the built-in entries first; that is
    // why the new entry lands at 29 and not at 0.
    AddExtFailureCriterion("ext0", "My rule", 0x21, 1);
    // The code is already taken, so the whole call is ignored: name, flags and kind of the first
    // definition stay.
    AddExtFailureCriterion("ext0", "Other name", 0x4, 2);
    const FailureCriterion* registry = GetFailureCriteria();
    ASSERT_EQ(FailureCriterionCount(), 30);
    EXPECT_EQ(registry[29].index, 29);
    EXPECT_STREQ(registry[29].name, "My rule");
    EXPECT_EQ(registry[29].flags, 0x21u);
    EXPECT_EQ(registry[29].extKind, 1);
    EXPECT_EQ(registry[29].evaluate, EvalCriterionByLoadSearch);
    EXPECT_EQ(registry[29].evaluateAtLoad, nullptr);
    EXPECT_EQ(registry[30].index, -1);
    EXPECT_EQ(FindFailureCriterion("My rule", 0x1), 29);
    EXPECT_EQ(FindFailureCriterion("Other name", 0x4), -1);
    AddExtFailureCriterion("kvstw", "Tsai-Wu again", 0x21, 2);
    EXPECT_EQ(FailureCriterionCount(), 30) << "a built-in code is taken too";

    // Offers 39 more entries, but only 33 fit: 30 are in use and the limit is 63, so ext1 to ext33
    // take slots 30 to 62 and the rest are dropped without changing the table.
    for (int k = 1; k < 40; ++k)
        AddExtFailureCriterion(("ext" + std::to_string(k)).c_str(), "Filler", 0x2, 2);
    EXPECT_EQ(FailureCriterionCount(), 63);
    // The pointer was fetched before these additions, so the table must not move in memory while
    // it grows.
    EXPECT_STREQ(registry[62].code, "ext33");
    EXPECT_EQ(registry[63].index, -1);
    EXPECT_EQ(registry[63].code, nullptr);
    // The fillers share one name, so only the ordinals tell them apart.
    EXPECT_EQ(GetFailureCriterionOrdinal(62, 0x2), GetFailureCriterionOrdinal(61, 0x2) + 1);

    FreeFailureCriteria();
    EXPECT_EQ(FailureCriterionCount(), 29) << "freed and created afresh";
}

TEST_F(RegistryTest, IndicesFromOutsideFallBackToNoneWithAMessage)
{
    // One external entry moves the border between valid and invalid: 29 is now defined, and 30 is
    // the terminator and must be refused.
    AddExtFailureCriterion("ext0", "My rule", 0x21, 1);
    struct Case {
        int index;
        int expected;
    } cases[] = {{0, 0}, {23, 23}, {29, 29}, {30, 23}, {-1, 23}, {63, 23}, {64, 23}, {100000, 23}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the first message below belongs to the index under test.
        RecordedMessages().clear();
        const FailureCriterion* entry = FailureCriterionAt(c.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, c.expected) << c.index;
        EXPECT_EQ(CheckedFailureCriterionIndex(c.index), c.expected) << c.index;
        // The predicate has to agree with the fallback: it gives 1 exactly where the index came
        // back unchanged.
        EXPECT_EQ(IsFailureCriterionIndex(c.index), c.expected == c.index ? 1 : 0) << c.index;
        if (c.expected != c.index) {
            EXPECT_EQ(Messages().at(0), "Failure criterion " + std::to_string(c.index)
                                            + " is not defined; the criterion None is used");
        } else {
            EXPECT_TRUE(Messages().empty()) << c.index;
        }
    }
}

TEST_F(RegistryTest, CriterionIndicesReadFromAnOptionsFileAreChecked)
{
    ScratchFolder folder;
    const std::string path =
        folder.Write("o.opt", "[options]\n  FFuncN=77\n  FFuncNUD=5\n  FFuncNC=-3\n  FFuncNH=6\n  FoSv=1.5\n");
    CaseFileReader reader;
    ASSERT_TRUE(OpenCaseFileReader(reader, path));
    EXPECT_EQ(ParseCaseSections(reader, 0, 1, 0), 1);
    Handle options = GetCurrentItem(IT_GENERAL);
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncN), 23);
    // A valid index passes unchanged between two refused ones, and the FoSv key after them is
    // still read.
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncNUD), 5);
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncNC), 23);
    EXPECT_EQ(GetItemIntVar(options, VRG_FFuncNH), 6);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 1.5);
    ASSERT_EQ(reader.warnings.size(), 2u);
    EXPECT_EQ(reader.warnings[0], path + ":2: failure criterion 77 of key 'FFuncN' is not defined; None (23) is stored");
    EXPECT_EQ(reader.warnings[1], path + ":4: failure criterion -3 of key 'FFuncNC' is not defined; None (23) is stored");
}

TEST_F(RegistryTest, LayersGetTheCriterionOfTheirPlyClass)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    // Each option gets a different value, so the criterion found on a layer shows which option it
    // came from. 77 is not registered on purpose.
    const std::pair<int, int> settings[] = {
        {VRG_FFuncN, 2}, {VRG_FFuncNUD, 5}, {VRG_FFuncNC, 8}, {VRG_FFuncNCH, 9}, {VRG_FFuncNH, 6}, {VRG_FFuncNADH, 77},
    };
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    struct PlyCase {
        const char* name;
        int physical, mechanical, reinforcement;
        // Foam is set to 8 but expects 1: both entries are named Max stress, 8 under 0x80 and 1
        // under 0x1, so the layer gets the namesake of another class. Physical values 0 and 7
        // match no option and give None.
        int expected;
    } plies[] = {
        {"UD", 4, 4, 1, 5},      {"Fabric", 4, 4, 4, 2}, {"Foam", 1, 4, 0, 1},     {"Honeycomb", 2, 4, 0, 9},
        {"Metal", 3, 1, 0, 6},   {"Glue", 5, 4, 0, 23},  {"Nothing", 0, 4, 0, 23}, {"Beyond", 7, 4, 0, 23},
    };
    for (const PlyCase& p : plies) {
        Handle ply = MakePly(p.name);
        SetItemIntVar(VRP_Physical, p.physical, ply);
        SetItemIntVar(VRP_Mechanical, p.mechanical, ply);
        SetItemIntVar(VRP_Reinforcement, p.reinforcement, ply);
    }
    Handle laminate = MakeLaminate();
    for (const PlyCase& p : plies)
        Layer(p.name, 0.0);
    // A second Glue layer meets the unregistered index 77 again, so the single message expected
    // below shows that it is not repeated for each layer.
    Layer("Glue", 0.0);
    RebuildLaminateLayers(1, 0);
    ASSERT_EQ(GetItemIntVar(laminate, VRL_n), 9);

    LamAssignFailureFuncs();
    std::vector<Handle> layers = ChildrenOf(laminate, IT_LAYER);
    ASSERT_EQ(layers.size(), 9u);
    for (size_t i = 0; i < std::size(plies); ++i)
        EXPECT_EQ(GetItemIntVar(layers[i], VRY_FFunc), plies[i].expected) << plies[i].name;
    EXPECT_EQ(GetItemIntVar(layers[8], VRY_FFunc), 23);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layers[8]) << "the last layer stays current";
    ASSERT_EQ(Messages().size(), 1u) << "one message for the unregistered adhesive criterion";
    EXPECT_EQ(Messages()[0], "Failure criterion 77 is not defined; the criterion None is used");
    // None of the assigned built-in criteria asks for extended data.
    EXPECT_EQ(extRequest, 0u);
}

TEST_F(RegistryTest, AssignedExternalCriteriaRequestTheirExtendedData)
{
    // The class bit 0x20 makes the entry selectable, while 0x2000 is the bit that must arrive in
    // extRequest.
    AddExtFailureCriterion("extA", "With data", 0x20 | 0x2000, 2);
    AddExtFailureCriterion("extB", "Other data", 0x1 | 0x1000, 2);
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRG_FFuncNUD, FindFailureCriterion("With data", 0x20), options);
    // Chosen in the options but given to no layer, since both layers are of the unidirectional
    // ply. Its bit 0x1000 must therefore stay out of extRequest.
    SetItemIntVar(VRG_FFuncN, FindFailureCriterion("Other data", 0x1), options);
    Handle ud = MakePly("UD");
    SetItemIntVar(VRP_Physical, 4, ud);
    SetItemIntVar(VRP_Reinforcement, 1, ud);
    Handle laminate = MakeLaminate();
    Layer("UD", 0.0);
    Layer("UD", 90.0);
    RebuildLaminateLayers(1, 0);

    LamAssignFailureFuncs();
    EXPECT_EQ(GetItemIntVar(ChildrenOf(laminate, IT_LAYER)[0], VRY_FFunc), 29);
    EXPECT_EQ(extRequest, 0x2000u) << "only the assigned criteria count";
}

} // namespace
