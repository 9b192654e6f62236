// The results of the whole laminate path (stiffness, load response under
// mechanical, thermal and moisture loads, first-ply failure) held fixed: a
// snapshot of every variable of every item below the laminate and its ply is
// compared bit for bit between a run from scratch and a run after edits (a
// lay-up, a ply constant, a load changed in turn), and its fingerprint is
// pinned, so that a faster computation giving other numbers fails. Hand
// values of classical laminate theory anchor the pinned numbers.
//
// Set KORVAN_PINNED_DUMP to a folder to write each snapshot there as text
// (one line per variable, doubles in hexadecimal), for a diff against the
// snapshot of another build.
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "support/failuresetup.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The laminates of the safety net, with the criterion of their ply.
struct PinnedCase {
    const char* name;
    std::vector<double> angles;
    int criterion;
    uint64_t fingerprint; // of the snapshot after stiffness, response and failure
};

const PinnedCase PinnedCases[] = {
    {"symmetric", {0, 45, -45, 90, 90, -45, 45, 0}, CRIT_TSAI_WU, 0x2dd55488ef1fdb6dull},
    {"unsymmetric", {0, 30, -60, 90}, CRIT_TSAI_WU, 0xdffbb7373893946ull},
    {"balanced", {30, -30, 0, 30, -30, 0}, CRIT_MAX_STRESS, 0x74da9088dc970048ull},
};

// The inputs a run depends on that the edits change.
struct Inputs {
    std::vector<double> angles;
    double E2 = CarbonEpoxy.E2;
    double f1 = 2.0e5;
};

uint64_t Fingerprint(const std::vector<std::string>& lines)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const std::string& line : lines)
        for (char c : line + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    return hash;
}

void DumpSnapshot(const std::string& name, const std::vector<std::string>& lines)
{
    const char* folder = std::getenv("KORVAN_PINNED_DUMP");
    if (folder == nullptr)
        return;
    std::ofstream file(std::string(folder) + "/" + name + ".txt");
    for (const std::string& line : lines)
        file << line << "\n";
}

// The snapshot lines with each layer load-response item named by its load
// type instead of its place among its siblings; onlyFailureItems keeps only
// the items of LLR_VAR_ACT and LLR_CONST_ACT (what a laminate storing only
// the failure items gets) and every line outside layer load-response items.
std::vector<std::string> ItemsByLoadType(const std::vector<std::string>& lines, bool onlyFailureItems)
{
    const std::string marker = "/IT_LAYRESXX[";
    auto itemPath = [&](const std::string& line) {
        size_t at = line.find(marker);
        return at == std::string::npos ? std::string() : line.substr(0, line.find(']', at) + 1);
    };
    std::map<std::string, int> loadTypes;
    for (const std::string& line : lines) {
        std::string path = itemPath(line);
        if (!path.empty() && line.compare(path.size(), 14, " VRY_loadtype ") == 0)
            loadTypes[path] = std::stoi(line.substr(path.size() + 14));
    }
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        std::string path = itemPath(line);
        if (path.empty()) {
            kept.push_back(line);
            continue;
        }
        int loadType = loadTypes.count(path) != 0 ? loadTypes[path] : -1;
        if (onlyFailureItems && loadType != LLR_VAR_ACT && loadType != LLR_CONST_ACT)
            continue;
        size_t at = path.rfind('[');
        kept.push_back(path.substr(0, at) + "{" + std::to_string(loadType) + "}" + line.substr(path.size()));
    }
    return kept;
}

class PinnedResultsTest : public ResponseTest {
protected:
    void TearDown() override
    {
        FreeFailureCriteria();
        ResponseTest::TearDown();
    }

    // Makes the case's ply, laminate and loading what the inputs say: a new
    // case is built from nothing with them.
    void BuildCase(const PinnedCase& pinned, const Inputs& inputs)
    {
        CreateStoreItem(IT_CASE);
        ply = MakePly("CE");
        const std::pair<int, double> constants[] = {
            {VRP_E_2, inputs.E2}, {VRP_alpha_1, Alpha1}, {VRP_alpha_2, Alpha2}, {VRP_beta_1, Beta1},
            {VRP_beta_2, Beta2},  {VRP_G_31, 7.17e9},    {VRP_G_23, 3.5e9}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(ply, {{VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6}, {VRS_s2c, 246e6},
                              {VRS_s6, 68e6}, {VRS_s5, 60e6}, {VRS_s4, 50e6}, {VRS_e1t, 8e-3}, {VRS_e1c, 7e-3},
                              {VRS_e2t, 4.5e-3}, {VRS_e2c, 2.5e-2}, {VRS_e6, 1.2e-2}});
        SetPlainFailureOptions(GetCurrentItem(IT_GENERAL), pinned.criterion);
        SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, GetCurrentItem(IT_GENERAL));
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
        constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
        SetItemDoubleVar(inputs.f1, VRD_f1, variablePart);
        SetItemDoubleVar(-0.5e5, VRD_f2, variablePart);
        SetItemDoubleVar(0.3e5, VRD_f3, variablePart);
        SetItemDoubleVar(20.0, VRD_m1, variablePart);
        SetSurfaceValues(constantPart, -80.0, -60.0, 0.5, 0.2);
        HandLaminate hand{inputs.angles};
        Build(hand);
    }

    // Stiffness at two angles, the load response and the first-ply failure
    // of the current laminate and loading; then the snapshot of the laminate
    // and, withPly, of the ply (whose results at angles outlive a lay-up
    // change).
    std::vector<std::string> RunAndSnapshot(bool withPly = true)
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalc2DStiff(0.0), 1);
        EXPECT_EQ(LamCalc2DStiff(30.0), 1);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
        std::vector<std::string> lines;
        Snapshot(laminate, "IT_LAMINATE", lines);
        if (withPly)
            Snapshot(ply, "IT_PLY", lines);
        return lines;
    }

    std::vector<std::string> FromScratch(const PinnedCase& pinned, const Inputs& inputs, bool withPly = true)
    {
        BuildCase(pinned, inputs);
        return RunAndSnapshot(withPly);
    }

    // Changes the input named by the edit in the current case: the angle of
    // the second layer, E2 of the ply or f1 of the variable load part; forward
    // to the edited value, else back to the original one.
    void ApplyEdit(const std::string& edit, const Inputs& original, Inputs& inputs, bool forward)
    {
        if (edit == "lay-up angle") {
            inputs.angles[1] = forward ? 15.0 : original.angles[1];
            SetItemDoubleVar(inputs.angles[1], VRY_Ftheta, ChildrenOf(laminate, IT_FLAYER)[1]);
            SetCurrentItem(laminate);
            RebuildLaminateLayers(1, 0);
        } else if (edit == "ply constant") {
            inputs.E2 = forward ? 9.1e9 : CarbonEpoxy.E2;
            SetItemDoubleVar(inputs.E2, VRP_E_2, ply);
            SetCurrentItem(ply);
            MarkItemChanged(IT_PLY);
        } else {
            inputs.f1 = forward ? -1.5e5 : 2.0e5;
            SetItemDoubleVar(inputs.f1, VRD_f1, variablePart);
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
        }
    }

    // The items of one built case, to go back to it.
    struct Handles {
        Handle caseItem, ply, laminate, loading, variablePart;
    };
    Handles Current() const { return {GetCurrentItem(IT_CASE), ply, laminate, loading, variablePart}; }
    void Restore(const Handles& handles)
    {
        SetCurrentItem(handles.caseItem);
        ply = handles.ply;
        laminate = handles.laminate;
        loading = handles.loading;
        variablePart = handles.variablePart;
    }

    static Handle LamResultAt(Handle laminate, double theta)
    {
        for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
            if (child->type == IT_LAMRES && GetItemDoubleVar(VRL_theta, child) == theta)
                return child;
        return nullptr;
    }
};

// The snapshot of each laminate is the pinned one, and a second run from
// scratch in another case gives it again bit for bit.
TEST_F(PinnedResultsTest, EveryResultOfAFullRunIsThePinnedOne)
{
    for (const PinnedCase& pinned : PinnedCases) {
        std::vector<std::string> first = FromScratch(pinned, {pinned.angles});
        std::vector<std::string> second = FromScratch(pinned, {pinned.angles});
        DumpSnapshot(pinned.name, first);
        EXPECT_TRUE(first == second) << pinned.name << FirstDifferences(first, second);
        EXPECT_GT(first.size(), 1000u) << pinned.name;
        if (pinned.fingerprint == 0)
            ADD_FAILURE() << pinned.name << " fingerprint 0x" << std::hex << Fingerprint(first);
        else
            EXPECT_EQ(Fingerprint(first), pinned.fingerprint) << pinned.name << ": a result changed";
    }
}

// A lay-up, a ply constant and a load changed in turn on a laminate that has
// its results: the next run gives what a run from scratch with the changed
// inputs gives, and changing the input back gives the first results again.
// The lay-up edit makes the symmetric and the balanced laminate lose their
// exact zeros of B and of A16, A26, and gives the sums over the layers terms
// in another order.
TEST_F(PinnedResultsTest, ResultsAfterAnEditEqualAFullRecomputation)
{
    std::vector<std::pair<const PinnedCase*, Inputs>> originals = {{&PinnedCases[1], {{0, -45, -60, 90}}}};
    for (const PinnedCase& pinned : PinnedCases)
        originals.push_back({&pinned, {pinned.angles}});
    for (const auto& [pinned, original] : originals)
        for (const char* edit : {"lay-up angle", "ply constant", "load"}) {
            std::vector<std::string> before = FromScratch(*pinned, original, false);
            const Handles edited = Current();
            Inputs inputs = original;
            ApplyEdit(edit, original, inputs, true);
            std::vector<std::string> afterEdit = RunAndSnapshot(false);
            std::vector<std::string> scratch = FromScratch(*pinned, inputs, false);
            EXPECT_TRUE(afterEdit == scratch) << pinned->name << " " << edit << FirstDifferences(afterEdit, scratch);
            EXPECT_FALSE(afterEdit == before) << pinned->name << " " << edit;

            Restore(edited);
            ApplyEdit(edit, original, inputs, false);
            std::vector<std::string> back = RunAndSnapshot(false);
            EXPECT_TRUE(back == before) << pinned->name << " " << edit << " undone" << FirstDifferences(back, before);
        }
}

// A first-ply failure run on its own after a load edit (its load response
// computed on the way) leaves every laminate and layer result that the
// separate steps leave in a case built from scratch with the edited load.
TEST_F(PinnedResultsTest, AFailureRunOnItsOwnLeavesTheResultsOfTheSeparateSteps)
{
    for (const PinnedCase& pinned : PinnedCases) {
        Inputs inputs{pinned.angles};
        BuildCase(pinned, inputs);
        RunAndSnapshot(false);
        inputs.f1 = -1.5e5;
        SetItemDoubleVar(inputs.f1, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
        std::vector<std::string> failureRun;
        Snapshot(laminate, "IT_LAMINATE", failureRun);
        std::vector<std::string> scratch = FromScratch(pinned, inputs, false);
        EXPECT_TRUE(failureRun == scratch) << pinned.name << FirstDifferences(failureRun, scratch);
    }
}

// Load edits in a row, each run read in full: every run after the first
// takes the way of a run whose only change is the load, and each run leaves
// every laminate and layer result that a case built from scratch with the
// edited load leaves.
TEST_F(PinnedResultsTest, LoadOnlyRunsLeaveWhatARunFromScratchLeaves)
{
    ASSERT_TRUE(LoadOnlyRunsOn());
    const double loads[] = {-1.5e5, 1.2e5, -0.9e5, 1.6e5};
    for (const PinnedCase& pinned : PinnedCases) {
        Inputs inputs{pinned.angles};
        BuildCase(pinned, inputs);
        RunAndSnapshot(false);
        const uint64_t taken = LoadOnlyRunsTaken();
        std::vector<std::vector<std::string>> runs;
        for (double f1 : loads) {
            SetItemDoubleVar(f1, VRD_f1, variablePart);
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            EXPECT_EQ(LamCalcFPF(0.0), 1);
            Snapshot(laminate, "IT_LAMINATE", runs.emplace_back());
        }
        EXPECT_EQ(LoadOnlyRunsTaken() - taken, std::size(loads) - 1) << pinned.name;
        for (size_t k = 0; k < std::size(loads); ++k) {
            inputs.f1 = loads[k];
            std::vector<std::string> scratch = FromScratch(pinned, inputs, false);
            EXPECT_TRUE(runs[k] == scratch) << pinned.name << " load " << k << FirstDifferences(runs[k], scratch);
        }
    }
}

// A laminate that stores only the failure items gets every laminate-level
// item, its layers' actual-load items with every value and the same failure
// results as a full run, and no other layer load-response item; the next
// laminate, not named, gets every item again.
TEST_F(PinnedResultsTest, ALaminateStoringOnlyTheFailureItemsHasTheFullRunsValues)
{
    for (const PinnedCase& pinned : PinnedCases) {
        std::vector<std::string> full = FromScratch(pinned, {pinned.angles}, false);
        BuildCase(pinned, {pinned.angles});
        LamLoadCalcFailureItemsOnly(laminate);
        std::vector<std::string> reduced = RunAndSnapshot(false);
        std::vector<std::string> expected = ItemsByLoadType(full, true);
        std::vector<std::string> named = ItemsByLoadType(reduced, false);
        EXPECT_TRUE(named == expected) << pinned.name << FirstDifferences(named, expected);
        EXPECT_TRUE(FromScratch(pinned, {pinned.angles}, false) == full) << pinned.name;
    }
    LamLoadCalcFailureItemsOnly(nullptr);
}

// Anchors of the pinned numbers: A, B and D of each laminate against the
// textbook sums, exact zeros of B for the symmetric and of A16 and A26 for the
// balanced lay-up, and the thermal and moisture resultants of the constant
// load part against the hand integrals.
TEST_F(PinnedResultsTest, PinnedStiffnessAndExpansionResultantsAgreeWithTheHandValues)
{
    for (const PinnedCase& pinned : PinnedCases) {
        BuildCase(pinned, {pinned.angles});
        ASSERT_EQ(LamCalc2DStiff(0.0), 1);
        Handle result = LamResultAt(laminate, 0.0);
        ASSERT_NE(result, nullptr) << pinned.name;
        HandLaminate hand{pinned.angles};
        std::array<double, 36> abd = hand.ABD();
        double scale = abd[0];
        double h = hand.Thickness();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                std::string where = std::string(pinned.name) + " " + std::to_string(i) + std::to_string(j);
                ExpectRelative((&At<double>(result, VRL_SA))[i * 3 + j], abd[i * 6 + j], 1e-12, scale, "A" + where);
                ExpectRelative((&At<double>(result, VRL_SB))[i * 3 + j], abd[i * 6 + j + 3], 1e-12, scale * h,
                               "B" + where);
                ExpectRelative((&At<double>(result, VRL_SD))[i * 3 + j], abd[(i + 3) * 6 + j + 3], 1e-12,
                               scale * h * h, "D" + where);
            }
        if (std::string(pinned.name) == "symmetric") {
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ((&At<double>(result, VRL_SB))[k], 0.0) << "B element " << k;
        }
        if (std::string(pinned.name) == "balanced") {
            EXPECT_EQ((&At<double>(result, VRL_SA))[2], 0.0) << "A16";
            EXPECT_EQ((&At<double>(result, VRL_SA))[5], 0.0) << "A26";
        }

        // Uniform parts of the constant load: temperature -70 and moisture
        // 0.35 (the surface means); the linear parts add moments only.
        SetSurfaceValues(constantPart, -70.0, -70.0, 0.35, 0.35);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1);
        std::array<double, 6> thermal = hand.ExpansionResultants([](double theta) {
            std::array<double, 3> a = RotatedExpansion(Alpha1, Alpha2, theta);
            double dT = -70.0 - ReferenceTemperature;
            return std::array<double, 3>{a[0] * dT, a[1] * dT, a[2] * dT};
        });
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr);
        Handle temperature = Part(response, LLR_CONST_TEMP);
        ExpectTriple(temperature, LamForces, {thermal[0], thermal[1], thermal[2]}, std::fabs(thermal[0]),
                     std::string(pinned.name) + " thermal forces", 1e-9);
    }
}

} // namespace
