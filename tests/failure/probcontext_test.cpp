// Tests of the context of a probabilistic run: reading the analysis item,
// the result lists, the temporary sample files and the preparation of the
// strength variables of a sample laminate.
#include "laminate/laminate_fixture.h"

#include "failure/failure.h"
#include "support/scratch.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Checks how a probabilistic run sets up its context, from the analysis item in the store to the
// result lists, sample files and strength sets. Each test makes the items it needs, creates a
// context, calls one preparation step and compares the settings, names and lists the step leaves
// in it. Sample files are made under TMPDIR, which the fixture points at a scratch folder for the
// length of a test. Freeing the context also removes its files, so tests that look at the disk
// afterwards hold a raw pointer and copy the paths first, while the others use an owning pointer.
bool FileExists(const std::string& path)
{
    // An empty path counts as no file, so the path of a sample file that was not made can be
    // passed in directly.
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

class ProbContextTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be valid once the variable changes.
        savedTmpdir = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", scratch.path().c_str(), 1);
    }

    void TearDown() override
    {
        // An unset variable and an empty one are different states, so a TMPDIR that was absent
        // before is removed again and not set to an empty text.
        if (savedTmpdir)
            setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        LaminateTest::TearDown();
    }

    // An analysis item of the current case with the settings.
    static Handle AnalysisItem(double confidence, double error, int kind, int filter, const char* laminate)
    {
        Handle analysis = CreateStoreItem(IT_PROPABSA);
        SetItemDoubleVar(confidence, VRPB_Confidence, analysis);
        SetItemDoubleVar(error, VRPB_ErrorProc, analysis);
        SetItemDoubleVar(2.5, VRPB_LayAngErr, analysis);
        SetItemIntVar(VRPB_Analysis, kind, analysis);
        SetItemIntVar(VRPB_VarFilter, filter, analysis);
        // With a null name the variable is left unset, and the context then reports an empty
        // laminate name.
        if (laminate != nullptr)
            SetItemStringVar(VRPB_LaminateName, analysis, laminate);
        return analysis;
    }

    // A ply with statistics entries and, when asked, a first-failure
    // strength item.
    static Handle Ply(const char* name, const std::vector<const char*>& statNames, bool firstFailure)
    {
        Handle ply = MakePly(name);
        // Name, distribution and deviation are parallel tables: index j in all three describes the
        // same random variable.
        for (int j = 0; j < static_cast<int>(statNames.size()); ++j) {
            SetItemStrTblVar(VRP_StatVarName, ply, j, statNames[j]);
            SetItemIntTblVar(VRP_Distribution, j, ply, PD_NORMAL);
            SetItemDoubleTblVar(j, 5e6, VRP_StdDev, ply);
        }
        if (firstFailure) {
            Handle strength = AllocItem(IT_STRESS);
            AppendChildItem(ply, strength);
            // Type 1 marks the strength item as the first-failure one. Without such a child, a ply
            // may name strengths but has no item to vary them in.
            SetItemIntVar(VRS_Type, 1, strength);
            for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s4, VRS_s5, VRS_s6})
                SetItemDoubleVar(100e6, var, strength);
        }
        return ply;
    }

    // As a member, the folder outlives TearDown, so files made during a test still have their
    // folder while the fixture cleans up.
    ScratchFolder scratch;
    std::optional<std::string> savedTmpdir;
};

using ContextPtr = std::unique_ptr<ProbAnalysisContext, void (*)(ProbAnalysisContext*)>;

// Ties a context to ProbFreeContext, so it is freed even when an assertion leaves the test early.
// A null context is fine, as unique_ptr calls no deleter for null.
ContextPtr Owned(ProbAnalysisContext* context)
{
    return ContextPtr(context, ProbFreeContext);
}

// ---------------------------------------------------------------------------
// Context and analysis item
// ---------------------------------------------------------------------------

TEST_F(ProbContextTest, ReadsTheAnalysisItemAndItsSampleCount)
{
    // The store holds no analysis item yet, so no context is made. The same call succeeds once the
    // item below exists.
    EXPECT_EQ(ProbCreateContext(), nullptr);

    Handle analysis = AnalysisItem(90.0, 10.0, 1, PF_ELASTIC | PF_LAYER_ANGLES, "Lam 1");
    ContextPtr context = Owned(ProbCreateContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->runObjects[PO_ANALYSIS], analysis);
    // Starts at -1 so that the check for 1 proves the call wrote it.
    int kind = -1;
    EXPECT_EQ(ProbReadAnalysisItem(context.get(), &kind), analysis);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(context->settings[PS_KIND], 1);
    EXPECT_EQ(context->settings[PS_VAR_FILTER], PF_ELASTIC | PF_LAYER_ANGLES);
    // The helper sets no sample count, so this number is worked out by the context. It is the
    // expected result for confidence 90 and error 10.
    EXPECT_EQ(context->settings[PS_SAMPLES], 3601);
    EXPECT_EQ(context->reals[PR_CONFIDENCE], 90.0);
    EXPECT_EQ(context->reals[PR_ERROR], 10.0);
    EXPECT_EQ(context->reals[PR_LAYER_ANGLE_ERROR], 2.5);
    EXPECT_EQ(context->names[PN_LAMINATE], "Lam 1");
}

// A bad setting does not prevent the context from being made; it is the reading of the item that
// refuses, by returning null and leaving the count at 0.
TEST_F(ProbContextTest, NoRunForAnInvalidSampleCountOrWithoutItem)
{
    // The limits: full confidence, no permitted error, and a negative error.
    struct Case {
        double confidence, error;
    } cases[] = {{100.0, 5.0}, {95.0, 0.0}, {95.0, -1.0}};
    for (const Case& c : cases) {
        AnalysisItem(c.confidence, c.error, 0, PF_ELASTIC, nullptr);
        ContextPtr context = Owned(ProbCreateContext());
        ASSERT_NE(context, nullptr);
        int kind = -1;
        EXPECT_EQ(ProbReadAnalysisItem(context.get(), &kind), nullptr) << c.confidence << " " << c.error;
        EXPECT_EQ(context->settings[PS_SAMPLES], 0);
        EXPECT_EQ(context->names[PN_LAMINATE], "");
    }
    // A context from ProbNewContext has no analysis item attached, so reading returns null here
    // too.
    ContextPtr empty = Owned(ProbNewContext());
    int kind = -1;
    EXPECT_EQ(ProbReadAnalysisItem(empty.get(), &kind), nullptr);
}

// The elastic filter yields nine stiffness values followed by four expansion coefficients, 13 in
// all. Every other filter in the table gives just those four, even 0, so the list is not empty.
TEST_F(ProbContextTest, ResultListsByFilter)
{
    ContextPtr context = Owned(ProbNewContext());
    struct Case {
        int filter;
        std::vector<int> list;
    } cases[] = {
        {PF_ELASTIC,
         {VRL_E_x, VRL_E_y, VRL_nu_xy, VRL_G_xy, VRL_G_zx, VRL_G_yz, VRL_E_f_x, VRL_E_f_y, VRL_G_f_xy, VRL_alpha_x,
          VRL_alpha_y, VRL_beta_x, VRL_beta_y}},
        {PF_THERMAL | PF_MOISTURE, {VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_beta_y}},
        {PF_THERMAL, {VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_beta_y}},
        {0, {VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_beta_y}},
    };
    // One context serves all rounds, so each call must replace the previous list. Appending would
    // give 17 entries in the second round instead of 4.
    for (const Case& c : cases) {
        context->settings[PS_VAR_FILTER] = c.filter;
        EXPECT_EQ(ProbLamResultList(context.get()), static_cast<int>(c.list.size())) << c.filter;
        EXPECT_EQ(*ProbResultList(context.get(), PT_LAM_RESULTS), c.list) << c.filter;
        EXPECT_EQ(context->settings[PS_LAM_RESULTS], static_cast<int>(c.list.size()));
    }
    // Strengths bring in the full list of 13 although the elastic bit is not set.
    context->settings[PS_VAR_FILTER] = PF_THERMAL | PF_STRENGTHS;
    EXPECT_EQ(ProbLamResultList(context.get()), 13);

    EXPECT_EQ(ProbAllowableResultList(context.get()), 14);
    EXPECT_EQ(context->settings[PS_ALLOWABLE_RESULTS], 14);
    EXPECT_EQ(ProbResultList(context.get(), PT_ALLOWABLE_RESULTS)->front(), VRSA_nxt_FPF);
    EXPECT_EQ(ProbResultList(context.get(), PT_ALLOWABLE_RESULTS)->back(), VRSA_mxyn_FPF);

    // The return value is the sum over two lists, 9 load results and 3 failure results.
    EXPECT_EQ(ProbLoadResultLists(context.get()), 12);
    EXPECT_EQ(context->settings[PS_LOAD_RESULTS], 9);
    EXPECT_EQ(context->settings[PS_FAILURE_RESULTS], 3);
    EXPECT_EQ(*ProbResultList(context.get(), PT_FAILURE_RESULTS), (std::vector<int>{VRL_RF, VRL_MS, VRL_invRF}));

    // Integer lists and variable sets are reached by separate functions. Asking either one for a
    // table of the other sort gives null.
    EXPECT_EQ(ProbResultList(context.get(), PT_PROPERTY_SETS), nullptr);
    EXPECT_EQ(ProbVarSets(context.get(), PT_FAILURE_RESULTS), nullptr);
}

// ---------------------------------------------------------------------------
// Sample files
// ---------------------------------------------------------------------------

TEST_F(ProbContextTest, SampleFilesAreUniqueTemporaryFilesRemovedWithTheContext)
{
    ProbAnalysisContext* context = ProbNewContext();
    ASSERT_NE(context, nullptr);
    // Valid indices run from 0 to PROB_SAMPLE_FILE_COUNT - 1; the values just outside are refused
    // with 0.
    EXPECT_EQ(ProbOpenSampleFile(context, -1), 0);
    EXPECT_EQ(ProbOpenSampleFile(context, PROB_SAMPLE_FILE_COUNT), 0);

    for (int k = 0; k < PROB_SAMPLE_FILE_COUNT; ++k) {
        ASSERT_EQ(ProbOpenSampleFile(context, k), 1) << k;
        ASSERT_NE(context->sampleFiles[k], nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the unique ending open.
        EXPECT_EQ(context->sampleFilePaths[k].rfind(scratch / ("probab" + std::to_string(k)), 0), 0u)
            << context->sampleFilePaths[k];
        std::fprintf(context->sampleFiles[k], " %-14.6le\n", 1.5);
    }
    // Copied now, because the paths in the context are gone after it is freed.
    std::vector<std::string> paths(context->sampleFilePaths, context->sampleFilePaths + PROB_SAMPLE_FILE_COUNT);

    // Made again: the earlier file of that index goes.
    ASSERT_EQ(ProbOpenSampleFile(context, 2), 1);
    EXPECT_NE(context->sampleFilePaths[2], paths[2]);
    EXPECT_FALSE(FileExists(paths[2]));
    // The new path takes the old one's place, so the loop at the end checks the file that is
    // actually current.
    paths[2] = context->sampleFilePaths[2];

    // Closed files keep their contents for reading back.
    ProbCloseSampleFiles(context);
    EXPECT_EQ(context->sampleFiles[0], nullptr);
    // The number takes 12 characters and is left-aligned in a field of 14, hence the two blanks
    // before the line end.
    EXPECT_EQ(ReadWholeFile(paths[0]), " 1.500000e+00  \n");

    ProbFreeContext(context);
    for (const std::string& path : paths)
        EXPECT_FALSE(FileExists(path)) << path;
}

// Here the files are not closed first, so the free has to do both. Freeing a null context must
// also be harmless.
TEST_F(ProbContextTest, FreeingClosesAndRemovesFilesStillOpen)
{
    ProbAnalysisContext* context = ProbNewContext();
    ASSERT_EQ(ProbOpenSampleFile(context, 0), 1);
    std::string path = context->sampleFilePaths[0];
    EXPECT_TRUE(FileExists(path));
    ProbFreeContext(context);
    EXPECT_FALSE(FileExists(path));
    ProbFreeContext(nullptr);
}

TEST_F(ProbContextTest, AFolderThatCannotHoldFilesGivesNoSampleFile)
{
    // The subfolder is not created, so opening a file in it fails. TearDown restores the variable.
    setenv("TMPDIR", (scratch / "missing").c_str(), 1);
    ContextPtr context = Owned(ProbNewContext());
    EXPECT_EQ(ProbOpenSampleFile(context.get(), 1), 0);
    EXPECT_EQ(context->sampleFiles[1], nullptr);
    // A failed open leaves neither a handle nor a path behind, so a later clean-up has nothing to
    // remove.
    EXPECT_TRUE(context->sampleFilePaths[1].empty());
}

// ---------------------------------------------------------------------------
// Strength preparation
// ---------------------------------------------------------------------------

TEST_F(ProbContextTest, StrengthSetsForThePliesOfTheSampleLaminateThatNameStrengths)
{
    // The four plies cover the cases: one strength, no strength, two strengths mixed with an
    // elastic constant, and a strength without a first-failure item.
    Handle p0 = Ply("__pro_lam_ply0", {"VRS_s1t"}, true);
    Handle p1 = Ply("__pro_lam_ply1", {"VRP_E_1"}, true);
    Handle p2 = Ply("__pro_lam_ply2", {"VRS_s6", "VRS_s2c", "VRP_G_12"}, true);
    Handle p3 = Ply("__pro_lam_ply3", {"VRS_s1c"}, false);
    Handle laminate = MakeLaminate("__pro_lam_");
    const Handle plies[] = {p0, p1, p2, p3};
    for (int j = 0; j < 4; ++j)
        SetItemHandleTblVar(VRL_PlyRefList, j, laminate, plies[j]);

    // In the full case the result counts variables, 1 from p0 and 2 from p2, while the sets are
    // those of p0, p2 and p3. Both are 3, but for different reasons.
    struct Case {
        const char* label;
        int kind, filter;
        const char* sampleLaminate;
        int result, sets;
        bool sampleFile;
    } cases[] = {
        {"strength kind", 2, PF_STRENGTHS | PF_ELASTIC, "__pro_lam_", 3, 3, true},
        {"load-response kind: no strength sample file", 1, PF_STRENGTHS, "__pro_lam_", 3, 3, false},
        {"strengths not selected", 2, PF_ELASTIC, "__pro_lam_", 0, 0, true},
        {"no sample laminate", 2, PF_STRENGTHS, "other", 0, 0, true},
    };
    for (const Case& c : cases) {
        // Raw pointer, as the last check of the round looks for the file after the context is
        // gone.
        ProbAnalysisContext* context = ProbNewContext();
        context->settings[PS_KIND] = c.kind;
        context->settings[PS_VAR_FILTER] = c.filter;
        // The laminate is looked up by this name. With a name that no laminate has, the result is
        // 0 and no set is made, not an error.
        context->names[PN_SAMPLE_LAMINATE] = c.sampleLaminate;
        EXPECT_EQ(ProbPrepareStrengths(context), c.result) << c.label;
        std::vector<RandomVarSet>& sets = *ProbVarSets(context, PT_STRENGTH_SETS);
        ASSERT_EQ(static_cast<int>(sets.size()), c.sets) << c.label;
        EXPECT_EQ(context->settings[PS_STRENGTH_SETS], c.sets) << c.label;
        EXPECT_EQ(context->settings[PS_STRENGTH_VARS], c.result) << c.label;
        if (c.sets == 3) {
            // The ply without first-failure strengths keeps an empty set.
            EXPECT_EQ(sets[0].item, FirstChild(p0)) << c.label;
            // The second set belongs to p2 because p1 names only an elastic constant and gets no
            // set. Its size is 2, as VRP_G_12 is not a strength.
            EXPECT_EQ(sets[1].item, FirstChild(p2)) << c.label;
            EXPECT_EQ(sets[1].vars.size(), 2u) << c.label;
            EXPECT_EQ(sets[2].item, nullptr) << c.label;
            EXPECT_TRUE(sets[2].vars.empty()) << c.label;
        }
        // The file depends on the kind alone: kind 2 opens it even when there turns out to be no
        // strength to sample.
        EXPECT_EQ(context->sampleFiles[1] != nullptr, c.sampleFile) << c.label;
        EXPECT_EQ(context->settings[PS_ALLOWABLE_RESULTS], 14) << c.label;
        std::string path = context->sampleFilePaths[1];
        EXPECT_EQ(FileExists(path), c.sampleFile) << c.label;
        ProbFreeContext(context);
        EXPECT_FALSE(FileExists(path)) << c.label;
    }
}

// The result -1 keeps this failure apart from 0, which means that there was nothing to prepare. No
// filter or laminate is set here, so the kind alone leads to the attempt to make the file.
TEST_F(ProbContextTest, StrengthPreparationFailsWhenTheSampleFileCannotBeMade)
{
    setenv("TMPDIR", (scratch / "missing").c_str(), 1);
    ContextPtr context = Owned(ProbNewContext());
    context->settings[PS_KIND] = 2;
    EXPECT_EQ(ProbPrepareStrengths(context.get()), -1);
}

}  // namespace
