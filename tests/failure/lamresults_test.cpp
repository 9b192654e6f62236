// Tests of the laminate failure results: ranking and description of the
// critical layers, laminate reserve factors and margins per result kind, the
// interlaminar shear results, the combination of result types and the core
// shear reserve factor.
#include "failure/lamresults_fixture.h"

#include "failure/fpf_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The pointer may be null when the variable was never set. EXPECT_STREQ accepts that and tells a
// null pointer from an empty text, which the test without a laminate result relies on.
const char* Text(int var, Handle item)
{
    return GetItemStringVar(var, item);
}

// ---------------------------------------------------------------------------
// Critical layers
// ---------------------------------------------------------------------------

TEST_F(LamResultsTest, CriticalLayersAreDescribedByAngleSignOrList)
{
    // critLayers is the list of distinct critical entries, critLay the short form with one layer
    // number and angle. Where several layers tie, the short form names the last of them: minima 1,
    // 1, 1, 2 on 0, 45, 0, 90 give "3(0)". The list rounds an angle while the short form cuts it
    // off, so 22.7 reads 23 in one and 22 in the other.
    struct Case {
        const char* what;
        std::vector<double> angles; // one ply
        std::vector<double> minima;
        const char* critLayers;
        const char* critLay;
    } cases[] = {
        {"both 90 degree layers critical", {0, 90, 90, 0}, {3, 1.5, 1.5, 3}, "(90\u00b0)", "3(90)"},
        {"one of two 90 degree layers critical", {0, 90, 90, 0}, {3, 1.5, 2, 3}, "2(90\u00b0)", "2(90)"},
        {"45 and -45 critical", {0, 45, -45, 90}, {3, 1.2, 1.2, 2}, "\u00b1(45\u00b0)", "3(-45)"},
        {"90 and -90 critical: no sign", {0, 90, -90, 0}, {3, 1, 1, 3}, "(90\u00b0)", "3(-90)"},
        {"a repeated entry is named once", {0, 45, 0, 90}, {1, 1, 1, 2}, "(0\u00b0), (45\u00b0)", "3(0)"},
        {"three entries then an ellipsis",
         {0, 15, 30, 45, 60, 75},
         {1, 1, 1, 1, 1, 2},
         "(0\u00b0), (15\u00b0), (30\u00b0)...",
         "5(60)"},
        {"every layer critical", {0, 90}, {2, 2}, "All", "2(90)"},
        {"angle truncated in the short form", {22.7, -67.9}, {1, 2}, "(23\u00b0)", "1(22)"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<Handle, double>> layup;
        for (double angle : c.angles)
            layup.emplace_back(plyA, angle);
        // Each case gets a new laminate, state and result, so neither a text nor an order found
        // for the case before can make this one pass.
        Build(layup);
        // The values go into the vector the state's minimum row points to, so this has to follow
        // Build. The copy is unchecked: a list longer than the layer count would write past the
        // row.
        SetMinima(PLAIN_RESULT_KIND, c.minima);
        CriticalLayersStep(&state);
        EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), c.critLayers) << c.what;
        EXPECT_STREQ(Text(VRL_CritLay, state.lamResult), c.critLay) << c.what;
        EXPECT_EQ(state.stopFlag, 0);
    }
}

TEST_F(LamResultsTest, LaminateOfSeveralPliesNamesThePlyCodeOfEachEntry)
{
    // Layers 1 and 2 share the angle 0 but not the ply. An entry is the same as another only when
    // ply and angle both agree, so the two critical layers give two entries although their angles
    // match.
    Build({{plyA, 0}, {plyB, 0}, {plyA, 45}, {plyB, 90}});
    SetItemStringVar(VRY_LCode, layers[0], "a");
    SetItemStringVar(VRY_LCode, layers[1], "b");
    SetItemStringVar(VRY_LCode, layers[2], "a");
    SetItemStringVar(VRY_LCode, layers[3], "b");
    SetMinima(PLAIN_RESULT_KIND, {1, 1, 2, 3});
    CriticalLayersStep(&state);
    EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), "a(0\u00b0), b(0\u00b0)");

    // Layer 2 has the angle of critical layer 1 but is of ply B, so it does not count as an
    // uncritical twin. The entries can then be told apart by ply code and need no layer numbers.
    SetMinima(PLAIN_RESULT_KIND, {1, 2, 3, 1});
    CriticalLayersStep(&state);
    EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), "a(0\u00b0), b(90\u00b0)")
        << "no twin: layer numbers stay out";
}

TEST_F(LamResultsTest, ATwinOfAnotherAngleMagnitudeNamesTheLayerNumbers)
{
    // The -45 layer is not critical but has the magnitude of the critical 45
    // layer: the layers are told apart by number.
    Build({{plyA, 0}, {plyA, 45}, {plyA, 90}, {plyA, -45}});
    // Only the 45 degree entry has an uncritical twin, yet the expected text numbers both entries:
    // the numbering applies to the list as a whole, not entry by entry.
    SetMinima(PLAIN_RESULT_KIND, {1, 1, 2, 3});
    CriticalLayersStep(&state);
    EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), "1(0\u00b0), 2(45\u00b0)");
}

TEST_F(LamResultsTest, CloseMinimaShareARankAndTheRanksGoToTheLayers)
{
    // Kinds 3 and 4 have rows only because five are asked for here. With the default of three,
    // SetMinima(3, ...) would index past the end of the minima.
    Build({{plyA, 0}, {plyA, 90}, {plyA, 0}}, 5);
    SetMinima(PLAIN_RESULT_KIND, {1.25, 1.25 + 1e-8, 3.0});
    SetMinima(0, {2.0, RF_CRIT, 1.0});
    SetMinima(1, {DBL_MAX, DBL_MAX, DBL_MAX});
    SetMinima(3, {DBL_INF, RF_CRIT, DBL_MAX});
    SetMinima(4, {DBL_MAX, 4.0, DBL_INF});
    SetMode(PLAIN_RESULT_KIND, 1, "Fiber tension");
    CriticalLayersStep(&state);

    // The step writes the snapped value back into the caller's table. 1.25 + 1e-8 lies within
    // 2^-23, about 1.19e-7, of the first layer's 1.25 and becomes exactly that, so both layers
    // share rank 0 and store criticality 1.
    EXPECT_EQ(minima[PLAIN_RESULT_KIND][1], 1.25) << "snapped to the earlier value";
    // For kind 0 the minima 2.0, RF_CRIT, 1.0 rank 2, 0, 1 and are stored as 3, 1, 2. An unranked
    // layer stores -1, so a reader of the criticality can tell it from the most critical layer's
    // 1. The critical marker of kind 3 gets no rank because no number stands beside it.
    struct Expected {
        int kind;
        std::vector<int> criticality; // VRY_Criticality: rank + 1
    } expected[] = {
        {PLAIN_RESULT_KIND, {1, 1, 2}},
        {0, {3, 1, 2}},    // critical before numbers
        {1, {-1, -1, -1}}, // nothing defined
        {3, {-1, -1, -1}}, // markers only: nothing ranked
        {4, {-1, 1, -1}},  // undefined and infinite stay unranked
    };
    // The position in this array is the result kind, which puts the plain variable third. A
    // reordering would compare one kind's ranks with another's expectations.
    const int criticalityVars[5] = {VRY_Criticality_v, VRY_Criticality_c, VRY_Criticality, VRY_Criticality_vc,
                                    VRY_Criticality_r};
    for (const Expected& e : expected)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GetItemIntVar(GetHandleArrayElem(state.layerRFResults, i), criticalityVars[e.kind]),
                      e.criticality[i])
                << "kind " << e.kind << " layer " << i;
    // The mode text travels from the state's table to the layer's failure result in the same step
    // as the rank. The variable kind had no text set, so it shows the "-" that Build put there.
    EXPECT_STREQ(Text(VRY_FailureMode, GetHandleArrayElem(state.layerRFResults, 1)), "Fiber tension");
    EXPECT_STREQ(Text(VRY_FailureMode_v, GetHandleArrayElem(state.layerRFResults, 1)), "-");
    EXPECT_STREQ(Text(VRL_CritLayers_vc, state.lamResult), "-");
    EXPECT_STREQ(Text(VRL_CritLay_vc, state.lamResult), "-");
    EXPECT_STREQ(Text(VRL_CritLayers_c, state.lamResult), "-");
    EXPECT_STREQ(Text(VRL_CritLayers_v, state.lamResult), "(90\u00b0)");
}

TEST_F(LamResultsTest, SnappingAndRanksKeepTheirOrderWithNaNTiesAndSignedZero)
{
    // The tolerance is not transitive: between is 0.8e-7 from 1 and 0.7e-7 from above, while those
    // two are 1.5e-7 apart and stay distinct. Which of them it snaps to therefore depends on layer
    // order alone, and the last two cases swap that order to show it.
    const double nan = std::nan("");
    const double above = 1.0 + 1.5e-7; // more than 2^-23 above 1
    const double between = 1.0 + 0.8e-7; // within 2^-23 of both
    struct Case {
        // In the first case 0.0 comes after -0.0 and takes over its sign, and 1 + 1e-7 becomes 1.
        // The ranks are positions in the merged order -0, 2, NaN, 0.5, 1, so 2 gets 1 and 0.5 gets
        // 3. NaN is found at no position and gets 5, the number of distinct values.
        const char* what;
        std::vector<double> minima;
        std::vector<double> snapped;
        std::vector<int> ranks;
    } cases[] = {
        // Distinct in order of first appearance: 2, NaN, -0, 1, 0.5. The
        // sort sees no order between NaN and a number, so its halves
        // {-0, 2, NaN} and {0.5, 1} merge into -0, 2, NaN, 0.5, 1; NaN itself
        // matches no position.
        {"NaN, ties and -0",
         {2.0, nan, -0.0, 1.0, 0.0, 1.0 + 1e-7, 2.0 - 1e-8, 0.5},
         {2.0, nan, -0.0, 1.0, -0.0, 1.0, 2.0, 0.5},
         {1, 5, 0, 4, 0, 4, 1, 3}},
        {"the earlier of two close values wins", {1.0, above, between}, {1.0, above, 1.0}, {0, 1, 0}},
        {"the earlier of two close values wins, above", {above, 1.0, between}, {above, 1.0, above}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        // All layers have the same ply and angle, since only the minima matter here. The layer
        // count follows from the case, as the minima must fill the row exactly.
        std::vector<std::pair<Handle, double>> layup(c.minima.size(), {plyA, 0.0});
        Build(layup);
        SetMinima(PLAIN_RESULT_KIND, c.minima);
        CriticalLayersStep(&state);
        for (size_t i = 0; i < c.minima.size(); ++i) {
            double snapped = minima[PLAIN_RESULT_KIND][i];
            // NaN compares unequal to itself, so it needs its own check. The sign bit is compared
            // as well because 0.0 == -0.0 holds, and a plain comparison would miss a zero that
            // kept its own sign instead of snapping.
            if (std::isnan(c.snapped[i]))
                EXPECT_TRUE(std::isnan(snapped)) << c.what << ", layer " << i;
            else
                EXPECT_TRUE(snapped == c.snapped[i] && std::signbit(snapped) == std::signbit(c.snapped[i]))
                    << c.what << ", layer " << i << ": " << snapped;
            EXPECT_EQ(ranks[PLAIN_RESULT_KIND][i], c.ranks[i]) << c.what << ", layer " << i;
        }
    }
}

// Stacks of more than sixteen layers, with many and with few distinct
// minima, markers among them, and stacks of a few layers with ties and with
// close values: every layer's minimum snaps to the first close value, and its
// rank is the number of distinct values more critical than it (critical
// first, then ascending); undefined and infinite ones stay unranked. With NaN
// the ranks come from looking the minima up.
TEST_F(LamResultsTest, ManyLayersAreRankedByTheNumberOfMoreCriticalValues)
{
    const double close = 1e-9; // well within 2^-23
    std::vector<double> many, few;
    for (int j = 0; j < 20; ++j) {
        // 7 and 20 have no common factor, so (j * 7) % 20 takes each value from 0 to 19 once. For
        // example j = 3 gives 21 % 20 = 1 and the value -1.5.
        double value = 0.5 * ((j * 7) % 20) - 2.0; // 20 distinct values, -2 to 7.5, shuffled
        many.push_back(value);
        many.push_back(value + close);
    }
    // Position 5 falls between the 5.0 made for j = 2 and its close copy. The markers thus
    // separate a value from the one that has to snap to it, and the critical marker appears twice
    // so that it ties with itself.
    many.insert(many.begin() + 5, {RF_CRIT, DBL_MAX, DBL_INF, RF_CRIT});
    // The 24 layers repeat 2.5, 1.5 - 1e-9 and infinity, which leaves two ranked values: the
    // second gets rank 0, the first rank 1, and a third of the layers stays unranked.
    for (int j = 0; j < 24; ++j)
        few.push_back(j % 3 == 0 ? 2.5 : j % 3 == 1 ? 1.5 - close : DBL_INF);
    std::vector<double> manyTies;
    // 11 and 17 have no common factor, so the values go through all 17 before they repeat. With 40
    // layers each value occurs at least twice, and these ties are exact rather than merely close.
    for (int j = 0; j < 40; ++j)
        manyTies.push_back(0.25 * ((j * 11) % 17) - 1.0); // 17 distinct values, -1 to 3, shuffled, repeated
    struct Case {
        const char* what;
        std::vector<double> minima;
    } cases[] = {{"many distinct", many},
                 {"few distinct", few},
                 {"a few layers with ties", {3.5, -1.0, 2.0, 3.5, 0.25, -1.0, 7.0, 2.0, 0.0, 1e-3, 3.5, 0.25}},
                 {"many layers with ties", manyTies},
                 {"a few layers with close values", {2.0, 1.0 + close, 0.5, 1.0, 2.0 - close, 0.5, 3.0}}};
    for (const Case& c : cases) {
        int n = static_cast<int>(c.minima.size());
        Build(std::vector<std::pair<Handle, double>>(n, {plyA, 0.0}));
        SetMinima(PLAIN_RESULT_KIND, c.minima);
        CriticalLayersStep(&state);
        // The values a minimum snaps to: the first one within close of it.
        std::vector<double> firsts;
        // The expectation is worked out by a plain search in layer order, independent of any
        // sorting. Twice close is wide enough to absorb rounding in value + close and far below
        // the smallest gap between different values in these cases, the 1e-3 beside 0.0.
        for (double value : c.minima) {
            auto first = std::find_if(firsts.begin(), firsts.end(),
                                      [&](double f) { return std::fabs(f - value) <= 2 * close; });
            if (first == firsts.end())
                firsts.push_back(value);
        }
        // If the critical marker occurs among the values it takes rank 0 and each number moves up
        // by one. In the first case -2 therefore has rank 1, and 7.5, with 19 smaller numbers, has
        // rank 20.
        bool critical = std::count(firsts.begin(), firsts.end(), RF_CRIT) > 0;
        for (int i = 0; i < n; ++i) {
            double value = c.minima[i];
            // The search always ends on an element, because the loop above put each minimum or an
            // earlier close one into firsts. A NaN would match nothing and leave the end iterator
            // to be dereferenced, which is why NaN has its own part below.
            double snapped = *std::find_if(firsts.begin(), firsts.end(),
                                           [&](double f) { return std::fabs(f - value) <= 2 * close; });
            EXPECT_EQ(minima[PLAIN_RESULT_KIND][i], snapped) << c.what << ", layer " << i;
            auto below = [&](double f) { return f < snapped; };
            // Undefined and infinite minima keep this value. They are tested after snapping, with
            // exact comparison, which works because a marker snaps only to itself.
            int expected = UNRANKED_LAYER;
            if (snapped == RF_CRIT)
                expected = 0;
            else if (snapped != DBL_MAX && snapped != DBL_INF)
                expected = (critical ? 1 : 0) + static_cast<int>(std::count_if(firsts.begin(), firsts.end(), below));
            EXPECT_EQ(ranks[PLAIN_RESULT_KIND][i], expected) << c.what << ", layer " << i;
        }
    }

    // NaN among many layers matches no distinct value, not even itself: its
    // rank is their number.
    std::vector<double> withNaN(many.begin(), many.begin() + 20);
    // This replaces the close copy of 1.5, whose first value stays at index 2, so no other
    // distinct value is lost. The four inserted markers are among the twenty layers too.
    withNaN[3] = std::nan("");
    Build(std::vector<std::pair<Handle, double>>(withNaN.size(), {plyA, 0.0}));
    SetMinima(PLAIN_RESULT_KIND, withNaN);
    CriticalLayersStep(&state);
    // A layer counts when nothing before it is close to it. NaN is close to nothing, so it counts
    // as one distinct value itself. Here that makes twelve: eight numbers, three markers and NaN,
    // and the rank expected for the NaN layer is 12, one past the last position.
    int distinctCount = 0;
    for (size_t i = 0; i < withNaN.size(); ++i)
        distinctCount += std::none_of(withNaN.begin(), withNaN.begin() + i,
                                      [&](double f) { return std::fabs(f - withNaN[i]) <= 2 * close; });
    EXPECT_EQ(ranks[PLAIN_RESULT_KIND][3], distinctCount);
}

// A step after one whose minima had the same order takes that order as it
// finds it kept, in a few layers and in many: a marker in the place of the
// largest minimum ranks as in a first step (the critical one first, no value
// and infinity unranked), and a largest minimum within the snapping
// tolerance of the one below it snaps to it and shares its rank.
TEST_F(LamResultsTest, AStepKeepingTheLastOrderRanksAMarkerOrACloseValueLast)
{
    const int none = UNRANKED_LAYER;
    // The enumerators index both values and lastRanks below, so the three lists must keep the same
    // order.
    enum Last { Ordinary, NoValue, Infinite, Critical, Close };
    // One count below and one above sixteen layers, so that both a short and a long stack meet an
    // order kept from the step before.
    for (int n : {5, 20}) {
        std::vector<double> ascending;
        for (int i = 0; i < n; ++i)
            ascending.push_back(0.5 * (i + 1));
        for (Last last : {Ordinary, NoValue, Infinite, Critical, Close}) {
            // A new state for each marker makes the ascending step below the one that directly
            // precedes the step under test. Without it, the order left by the previous marker
            // would be the one found.
            Build(std::vector<std::pair<Handle, double>>(n, {plyA, 0.0}));
            SetMinima(PLAIN_RESULT_KIND, ascending);
            CriticalLayersStep(&state);
            std::vector<double> next = ascending;
            const double below = ascending[n - 2];
            // With five layers the ascending minima are 0.5 to 2.5 and below is 2.0. The last
            // layer then holds 3.5, one of the three markers, or 2.0 + 1e-9.
            const double values[] = {ascending.back() + 1.0, DBL_MAX, DBL_INF, RF_CRIT, below + 1e-9};
            next.back() = values[last];
            SetMinima(PLAIN_RESULT_KIND, next);
            CriticalLayersStep(&state);
            // Only a critical last layer moves the others: it takes rank 0 and pushes each of them
            // up by one. The remaining replacements leave the ranks 0 to n - 2 as they were.
            for (int i = 0; i + 1 < n; ++i)
                EXPECT_EQ(ranks[PLAIN_RESULT_KIND][i], last == Critical ? i + 1 : i) << n << " layers, " << last;
            // The close value shares the rank of the layer below it, n - 2, instead of getting n -
            // 1. For five layers that is rank 3 for layers 4 and 5 together.
            const int lastRanks[] = {n - 1, none, none, 0, n - 2};
            EXPECT_EQ(ranks[PLAIN_RESULT_KIND][n - 1], lastRanks[last]) << n << " layers, " << last;
            if (last == Close)
                EXPECT_EQ(minima[PLAIN_RESULT_KIND][n - 1], below) << n << " layers";
        }
    }
}

TEST_F(LamResultsTest, NoLaminateResultWritesNoTextButStillRanks)
{
    Build({{plyA, 0}, {plyA, 90}});
    // This clears only the state's handle. The item Build created is still under the response, and
    // the lookup below fetches it to show that none of its text was written, while the ranks in
    // the table are still filled.
    state.lamResult = nullptr;
    SetMinima(PLAIN_RESULT_KIND, {2.0, 1.0});
    CriticalLayersStep(&state);
    EXPECT_STREQ(Text(VRL_CritLayers, FindResult(FR_FPF_ONLY)), nullptr);
    EXPECT_EQ(ranks[PLAIN_RESULT_KIND][1], 0);
    EXPECT_EQ(ranks[PLAIN_RESULT_KIND][0], 1);
}

// Each step ranks the minima it finds, whichever order the step before
// found: the same order with other values, the reverse, ties told apart by
// value alone, and a negative minimum.
TEST_F(LamResultsTest, EachStepRanksItsOwnMinimaWhateverTheStepBeforeFound)
{
    // Build is called once for all cases on purpose: each step has to meet whatever the previous
    // one left behind. A rebuild inside the loop would make every step a first step and the test
    // would prove nothing.
    Build({{plyA, 0}, {plyA, 45}, {plyA, -45}, {plyA, 90}, {plyA, 0}});
    struct Case {
        std::vector<double> minima;
        std::vector<int> ranks;
        const char* critLay;
    } cases[] = {
        {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}, "5(0)"},
        {{5.5, 4.5, 3.5, 2.5, 1.5}, {4, 3, 2, 1, 0}, "5(0)"},
        {{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, "1(0)"},
        {{2, 2, 1, 3, 1}, {1, 1, 0, 2, 0}, "5(0)"},
        {{2, 1, 2, 1, 3}, {1, 0, 1, 0, 2}, "4(90)"},
        {{3, 1, 2, 5, 4}, {2, 0, 1, 4, 3}, "2(45)"},
        {{3, 1, 2, 5, -4}, {3, 1, 2, 4, 0}, "5(0)"},
        {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}, "5(0)"},
    };
    for (const Case& c : cases) {
        SetMinima(PLAIN_RESULT_KIND, c.minima);
        CriticalLayersStep(&state);
        // The laminate step follows the ranking step, as in the other tests. With minima 2, 2, 1,
        // 3, 1 the ranking gives 1, 1, 0, 2, 0, the laminate gets 1, and the short text names
        // layer 5, the last of the two tied ones.
        LaminateRFStep(&state);
        EXPECT_EQ(ranks[PLAIN_RESULT_KIND], c.ranks) << c.critLay;
        EXPECT_EQ(GetItemDoubleVar(VRL_RF, state.lamResult), *std::min_element(c.minima.begin(), c.minima.end()));
        EXPECT_STREQ(Text(VRL_CritLay, state.lamResult), c.critLay);
    }
}

// Minima that are all markers rank no layer and name none critical; the
// laminate RF is the critical marker where any layer has it, else the
// marker they share or the first one.
TEST_F(LamResultsTest, MarkersThroughoutRankNoLayer)
{
    // A critical marker ranks 0 as soon as one number stands beside it, but here none does, so
    // even that layer stays unranked. The laminate value still has to find it: DBL_MAX, RF_CRIT,
    // DBL_MAX gives RF_CRIT although the first layer holds another marker.
    Build({{plyA, 0}, {plyA, 45}, {plyA, 90}});
    struct Case {
        std::vector<double> minima;
        double rf;
    } cases[] = {
        {{DBL_MAX, DBL_MAX, DBL_MAX}, DBL_MAX},
        {{DBL_INF, DBL_INF, DBL_INF}, DBL_INF},
        {{RF_CRIT, RF_CRIT, RF_CRIT}, RF_CRIT},
        {{DBL_MAX, RF_CRIT, DBL_MAX}, RF_CRIT},
        {{DBL_INF, DBL_MAX, DBL_MAX}, DBL_INF},
    };
    for (const Case& c : cases) {
        SetMinima(PLAIN_RESULT_KIND, c.minima);
        CriticalLayersStep(&state);
        LaminateRFStep(&state);
        EXPECT_EQ(ranks[PLAIN_RESULT_KIND], std::vector<int>(3, UNRANKED_LAYER)) << c.rf;
        EXPECT_EQ(GetItemDoubleVar(VRL_RF, state.lamResult), c.rf);
        EXPECT_STREQ(Text(VRL_CritLay, state.lamResult), "-") << c.rf;
        EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), "-") << c.rf;
    }
}

// The step keeps the layers' plies and angles it read while nothing of the
// layers may have changed: each change between two steps, made in each way
// a layer or the state's list of them can change, must show in the texts.
TEST_F(LamResultsTest, EachStepDescribesTheLayersAsTheyAreAfterAnyChange)
{
    Build({{plyA, 0}, {plyA, 45}, {plyA, 90}, {plyA, 0}});
    // The angle changes here without a call of SetItemDoubleVar. Descriptions kept on the strength
    // of that setter alone would still show the old angle.
    auto writeAngleAt = [](Handle layer, double angle) {
        *static_cast<double*>(GetItemVarPtr(VRY_Ltheta, layer)) = angle;
    };
    // The edits build on one another, so the order of the rows matters. The rows with an empty
    // edit repeat a step on unchanged layers, where the kept plies and angles may be used and must
    // give the same texts.
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* critLayers;
        const char* critLay;
    } cases[] = {
        {"first step", [] {}, "(45\u00b0)", "2(45)"},
        {"the same layers", [] {}, "(45\u00b0)", "2(45)"},
        {"an angle through the accessor", [&] { SetItemDoubleVar(30.0, VRY_Ltheta, layers[1]); }, "(30\u00b0)",
         "2(30)"},
        {"the same layers again", [] {}, "(30\u00b0)", "2(30)"},
        {"an angle through a writable address", [&] { writeAngleAt(layers[1], -60.0); }, "(-60\u00b0)", "2(-60)"},
        {"another ply", [&] { SetItemHandleVar(VRY_LhPly, layers[1], plyB); }, "B(-60\u00b0)", "2(-60)"},
        {"the ply again", [&] { SetItemHandleVar(VRY_LhPly, layers[1], plyA); }, "(-60\u00b0)", "2(-60)"},
        {"another layer in the list", [&] { SetHandleArrayElem(1, state.layers, layers[2]); }, "2(90\u00b0)",
         "2(90)"},
        {"the layers in another order", [&] {
             SetHandleArrayElem(1, state.layers, layers[3]);
             SetHandleArrayElem(3, state.layers, layers[1]);
         }, "2(0\u00b0)", "2(0)"},
        {"the layers as built", [&] {
             for (int i = 0; i < 4; ++i)
                 SetHandleArrayElem(i, state.layers, layers[i]);
         }, "(-60\u00b0)", "2(-60)"},
    };
    SetItemStringVar(VRY_LCode, layers[1], "B");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        // The minima are the same in each row, with position 2 critical. A difference between two
        // texts can therefore come only from the layers or their list.
        SetMinima(PLAIN_RESULT_KIND, {3, 1, 2, 3});
        CriticalLayersStep(&state);
        EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), c.critLayers);
        EXPECT_STREQ(Text(VRL_CritLay, state.lamResult), c.critLay);
    }
}

// A first-ply result left pending takes the texts and values of the run
// that wrote its image, run after run on the same image, whichever input
// of the descriptions and modes changed since the run before (or none).
TEST_F(LamResultsTest, APendingFirstPlyResultTakesTheTextsOfEachRunWhateverChanged)
{
    Build({{plyA, 0}, {plyA, 90}, {plyA, 90}, {plyA, 0}});
    // The item Build created has the keys that FindResult looks for, so it would be found in place
    // of the pending one. The handle is cleared with it because it would otherwise refer to a
    // deleted item.
    DeleteStoreItem(state.lamResult);
    state.lamResult = nullptr;
    for (int i = 0; i < 4; ++i) {
        SetItemStringVar(VRY_LCode, layers[i], "a");
        // Each layer gets its own mode text, so the mode stored for the laminate shows which layer
        // it came from. The constant kind keeps "-", which the checks at the end of each run
        // expect.
        for (int k : {0, PLAIN_RESULT_KIND})
            SetMode(k, i, ("m" + std::to_string(i)).c_str());
    }
    std::vector<double> layerMinima;
    auto setPly = [this](int i, Handle ply) {
        SetItemHandleVar(VRY_LhPly, layers[i], ply);
        SetItemStringVar(VRY_LCode, layers[i], GetItemStringVar(VRP_Name, ply));
    };
    // The edits accumulate, and rows that leave layerMinima alone run on the minima of the row
    // before. In a tie the mode comes from the last tied layer, like the short text: minima 3,
    // 1.5, 1.5, 3 give layer 3 and "m2". With no layer critical the mode is "-", although the
    // layers still have their texts.
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* critLayers;
        const char* critLay;
        const char* mode;
        double rf;
    } cases[] = {
        {"first run", [&] { layerMinima = {3, 1.5, 1.5, 3}; }, "(90\u00b0)", "3(90)", "m2", 1.5},
        {"the same inputs", [] {}, "(90\u00b0)", "3(90)", "m2", 1.5},
        {"another critical layer", [&] { layerMinima = {3, 1.5, 2, 3}; }, "2(90\u00b0)", "2(90)", "m1", 1.5},
        {"another angle", [&] { SetItemDoubleVar(45.0, VRY_Ltheta, layers[1]); }, "(45\u00b0)", "2(45)", "m1", 1.5},
        {"another mode", [&] {
             // The plain and the variable kind are checked against the same expected texts, so
             // both need the new mode.
             SetMode(0, 1, "x1");
             SetMode(PLAIN_RESULT_KIND, 1, "x1");
         }, "(45\u00b0)", "2(45)",
         "x1", 1.5},
        {"other plies", [&] { setPly(2, plyB); }, "a(45\u00b0)", "2(45)", "x1", 1.5},
        {"another ply code", [&] { SetItemStringVar(VRY_LCode, layers[1], "c"); }, "c(45\u00b0)", "2(45)", "x1",
         1.5},
        {"one ply again", [&] { setPly(2, plyA); }, "(45\u00b0)", "2(45)", "x1", 1.5},
        {"other minima, same critical layer", [&] { layerMinima = {3, 1.25, 2, 3}; }, "(45\u00b0)", "2(45)", "x1",
         1.25},
        {"every layer critical", [&] { layerMinima = {1, 1, 1, 1}; }, "All", "4(0)", "m3", 1.0},
        {"no layer critical", [&] { layerMinima = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}; }, "-", "-", "-", DBL_MAX},
        {"one critical layer again", [&] { layerMinima = {3, 1.25, 2, 3}; }, "(45\u00b0)", "2(45)", "x1", 1.25},
    };
    // The three arrays list their variables in the same order, four texts and then the reserve
    // factor. The checks below address them by position.
    const int plain[] = {VRL_CritLayers, VRL_CritLay, VRL_FailureMode, VRL_FailureM2, VRL_RF};
    const int variable[] = {VRL_CritLayers_v, VRL_CritLay_v, VRL_FailureMode_v, VRL_FailureM2_v, VRL_RF_v};
    const int constant[] = {VRL_CritLayers_c, VRL_CritLay_c, VRL_FailureMode_c, VRL_FailureM2_c, VRL_RF_c};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        SetMinima(0, layerMinima);
        SetMinima(1, std::vector<double>(4, DBL_MAX));
        SetMinima(PLAIN_RESULT_KIND, layerMinima);
        // The order matters: the result is left pending first, the two steps then fill it through
        // the state, and the writes are ended before the lookup reads it. The assertion stops the
        // test if nothing was left pending, since the steps would then have no result to fill.
        ASSERT_TRUE(PendFirstPlyResult(&state, response));
        CriticalLayersStep(&state);
        LaminateRFStep(&state);
        EndFirstPlyResultWrites(&state);
        Handle result = FindResult(FR_FPF_ONLY);
        ASSERT_NE(result, nullptr);
        for (const int* vars : {plain, variable}) {
            EXPECT_STREQ(Text(vars[0], result), c.critLayers);
            EXPECT_STREQ(Text(vars[1], result), c.critLay);
            EXPECT_STREQ(Text(vars[2], result), c.mode);
            EXPECT_STREQ(Text(vars[3], result), c.mode);
            EXPECT_EQ(GetItemDoubleVar(vars[4], result), c.rf);
        }
        for (int t = 0; t < 4; ++t)
            EXPECT_STREQ(Text(constant[t], result), "-");
        EXPECT_EQ(GetItemDoubleVar(constant[4], result), DBL_MAX);
        // The lookup turned the pending result into a stored item. Deleting it lets the next run
        // leave its result pending again, instead of meeting the item of this run.
        DeleteStoreItem(result);
    }
}

// ---------------------------------------------------------------------------
// Laminate reserve factors
// ---------------------------------------------------------------------------

TEST_F(LamResultsTest, LaminateValuesOfEveryKindComeFromTheMostCriticalLayer)
{
    // Five kinds in one laminate, each with a different critical layer or marker, so a value taken
    // from the wrong kind or layer would show. Kind 4 holds 0.5 in layer 3, but the critical
    // marker in layer 2 goes before any number.
    Build({{plyA, 0}, {plyA, 90}, {plyA, 0}}, 5);
    SetMinima(0, {4.0, 2.5, 4.0});          // _v
    SetMinima(1, {DBL_MAX, DBL_MAX, DBL_MAX}); // _c
    SetMinima(PLAIN_RESULT_KIND, {5.0, 1.6, 0.8});
    SetMinima(3, {DBL_INF, DBL_INF, DBL_INF}); // _vc
    SetMinima(4, {2.0, RF_CRIT, 0.5});       // _r
    SetMode(0, 1, "Matrix tension");
    SetMode(PLAIN_RESULT_KIND, 1, "Matrix tension");
    SetMode(PLAIN_RESULT_KIND, 2, "Fiber tension");
    SetMode(4, 1, "Shear");
    CriticalLayersStep(&state);
    LaminateRFStep(&state);

    // The margin is the reserve factor less 1 and the inverse its reciprocal: 0.8 gives -0.2 and
    // 1.25. Markers are not put through this arithmetic: an undefined or critical value is
    // repeated in all three, and an infinite one keeps an infinite margin and has the inverse 0.
    struct Expected {
        int rf, ms, invRf, mode, mode2;
        double RF, MS, invRF;
        const char* modeText;
    } expected[] = {
        {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_FailureMode_v, VRL_FailureM2_v, 2.5, 1.5, 0.4, "Matrix tension"},
        {VRL_RF_c, VRL_MS_c, VRL_invRF_c, VRL_FailureMode_c, VRL_FailureM2_c, DBL_MAX, DBL_MAX, DBL_MAX, "-"},
        {VRL_RF, VRL_MS, VRL_invRF, VRL_FailureMode, VRL_FailureM2, 0.8, -0.2, 1.25, "Fiber tension"},
        {VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_FailureMode_vc, VRL_FailureM2_vc, DBL_INF, DBL_INF, 0.0, "-"},
        {VRL_RF_r, VRL_MS_r, VRL_invRF_r, VRL_FailureMode_r, VRL_FailureM2_r, RF_CRIT, RF_CRIT, RF_CRIT, "Shear"},
    };
    Handle result = state.lamResult;
    for (const Expected& e : expected) {
        EXPECT_EQ(GetItemDoubleVar(e.rf, result), e.RF) << GetVarName(e.rf);
        // The relative part suits ordinary values. The absolute part keeps the tolerance above
        // zero where the expected value is 0, as for the inverse of an infinite reserve factor.
        EXPECT_NEAR(GetItemDoubleVar(e.ms, result), e.MS, 1e-12 * std::fabs(e.MS) + 1e-15) << GetVarName(e.ms);
        EXPECT_NEAR(GetItemDoubleVar(e.invRf, result), e.invRF, 1e-12 * std::fabs(e.invRF) + 1e-15)
            << GetVarName(e.invRf);
        EXPECT_STREQ(Text(e.mode, result), e.modeText) << GetVarName(e.mode);
        EXPECT_STREQ(Text(e.mode2, result), e.modeText) << GetVarName(e.mode2);
    }
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), result);
}

TEST_F(LamResultsTest, ASingleLayerGivesItsOwnValue)
{
    // One layer leaves nothing to compare, but its marker must still reach the laminate result
    // with the inverse 0, and infinity must not name the layer as critical.
    Build({{plyA, 0}});
    SetMinima(PLAIN_RESULT_KIND, {DBL_INF});
    CriticalLayersStep(&state);
    LaminateRFStep(&state);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, state.lamResult), DBL_INF);
    EXPECT_EQ(GetItemDoubleVar(VRL_invRF, state.lamResult), 0.0);
    EXPECT_STREQ(Text(VRL_CritLayers, state.lamResult), "-");
}

// ---------------------------------------------------------------------------
// Interlaminar shear
// ---------------------------------------------------------------------------

class IlssTest : public LamResultsTest {
protected:
    // A [0/90/0] laminate whose two interfaces have the strengths; the layers'
    // variable responses carry the out-of-plane shear stresses (t13, t23) at
    // their top and bottom points.
    void BuildLoaded(double upperIlss, double lowerIlss, const std::vector<std::array<double, 4>>& shear)
    {
        Build({{plyA, 0}, {plyA, 90}, {plyA, 0}});
        // The interface texts show the codes even in a laminate of a single ply, so each layer
        // needs one here.
        for (Handle layer : layers)
            SetItemStringVar(VRY_LCode, layer, "a");
        state.hasILSS = 1;
        // An interface strength is stored twice, once under the layer below the interface and once
        // under the layer above it. The upper interface is therefore element 1 of ilssByBottom and
        // element 0 of ilssByTop. The outer surfaces keep the 0 from Build.
        SetDoubleArrayElem(1, state.ilssByBottom, upperIlss);
        SetDoubleArrayElem(0, state.ilssByTop, upperIlss);
        SetDoubleArrayElem(2, state.ilssByBottom, lowerIlss);
        SetDoubleArrayElem(1, state.ilssByTop, lowerIlss);
        // A new item goes under the current one, so the ply is made current before its strength
        // and each layer result before its load part.
        SetCurrentItem(plyA);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
        for (int i = 0; i < 3; ++i) {
            SetCurrentItem(GetHandleArrayElem(state.layerResults, i));
            Handle part = CreateStoreItem(IT_LAYRESXX);
            SetItemHandleVar(VRY_hLoading, part, loading);
            // Only variable parts are made; the constant list stays as Build left it. The constant
            // kind must therefore come out undefined in the tests below.
            SetItemIntVar(VRY_loadtype, LLR_VAR_ACT, part);
            SetItemDoubleVar(shear[i][0], VRY_sig_5t, part);
            SetItemDoubleVar(shear[i][1], VRY_sig_4t, part);
            SetItemDoubleVar(shear[i][2], VRY_sig_5b, part);
            SetItemDoubleVar(shear[i][3], VRY_sig_4b, part);
            SetHandleArrayElem(i, state.layerVarParts, part);
            SetHandleArrayElem(i, state.firstFailureStrengths, strength);
            SetHandleArrayElem(i, state.strengthsInUse, strength);
        }
        SetCurrentItem(laminate);
    }
};

TEST_F(IlssTest, InterfaceReserveFactorsAreStrengthOverTheShearMagnitude)
{
    // Interface 1 (layers 1 and 2): 40 MPa against |(3, 4)| = 5 MPa from
    // above and |(6, 8)| = 10 MPa from below; interface 2: 60 MPa against
    // 12 MPa and 20 MPa.
    BuildLoaded(40e6, 60e6, {{0, 0, 3e6, 4e6}, {6e6, 8e6, 0, 12e6}, {0, 20e6, 0, 0}});
    outOfPlane = 0;
    // The step takes no argument and works on activeFailureState, which the fixture points at the
    // test's own state. The check after it makes sure that the global outOfPlane is left as it
    // was.
    IlssStep();
    EXPECT_EQ(outOfPlane, 0);

    auto rf = [&](int layer, int var) {
        return GetItemDoubleVar(var, GetHandleArrayElem(state.layerRFResults, layer));
    };
    EXPECT_EQ(rf(0, VRY_RF_ILS_t), DBL_MAX) << "the top surface is no interface";
    // Both sides of an interface are judged against the same strength but with their own layer's
    // shear. From above the first interface gives 40 / 5 = 8 and from below 40 / 10 = 4; the
    // second gives 60 / 12 = 5 and 60 / 20 = 3.
    EXPECT_DOUBLE_EQ(rf(0, VRY_RF_ILS_b), 8.0);
    EXPECT_DOUBLE_EQ(rf(1, VRY_RF_ILS_t), 4.0);
    EXPECT_DOUBLE_EQ(rf(1, VRY_RF_ILS_b), 5.0);
    EXPECT_DOUBLE_EQ(rf(2, VRY_RF_ILS_t), 3.0);
    EXPECT_EQ(rf(2, VRY_RF_ILS_b), DBL_MAX);
    EXPECT_DOUBLE_EQ(rf(1, VRY_MS_ILS_t), 3.0);
    EXPECT_DOUBLE_EQ(rf(1, VRY_invRF_ILS_b), 0.2);
    EXPECT_DOUBLE_EQ(rf(1, VRY_RF_ILS_vt), 4.0) << "kind _v sees the same variable load";
    EXPECT_EQ(rf(1, VRY_RF_ILS_ct), DBL_MAX) << "no constant load";

    Handle ilss = FindResult(FR_ILSS);
    ASSERT_NE(ilss, nullptr);
    // The laminate takes the smallest of the four values, 3, found at the second interface from
    // below. The texts name the interface by its number with the layer above it first and the
    // layer below it second.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_RF, ilss), 3.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_MS, ilss), 2.0);
    EXPECT_STREQ(Text(VRL_CritLayers, ilss), "Interface 2 (90\u00b0a/0\u00b0a)");
    EXPECT_STREQ(Text(VRL_CritLay, ilss), "2(90a/0a)");
    EXPECT_STREQ(Text(VRL_FailureMode, ilss), "Interlaminar shear");
    EXPECT_STREQ(Text(VRL_FailureM2, ilss), "Interlaminar shear");
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_c, ilss), DBL_MAX);
    EXPECT_STREQ(Text(VRL_CritLayers_c, ilss), "-");
    EXPECT_STREQ(Text(VRL_FailureMode_c, ilss), "-");

    IlssStep();
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 2) << "a second run reuses its result";
}

TEST_F(IlssTest, UnloadedInterfacesAndMissingStrengthsGiveUndefinedValues)
{
    // The first interface has a strength but no shear on either side, the second has shear but
    // strength 0. Neither may turn into a number: a quotient for the second would give 0 and make
    // it the most critical of all.
    BuildLoaded(40e6, 0.0, {{0, 0, 0, 0}, {0, 0, 0, 12e6}, {0, 20e6, 0, 0}});
    IlssStep();
    auto rf = [&](int layer, int var) {
        return GetItemDoubleVar(var, GetHandleArrayElem(state.layerRFResults, layer));
    };
    EXPECT_EQ(rf(0, VRY_RF_ILS_b), DBL_MAX) << "no shear";
    EXPECT_EQ(rf(1, VRY_RF_ILS_b), DBL_MAX) << "no strength";
    EXPECT_EQ(rf(1, VRY_MS_ILS_b), DBL_MAX);
    Handle ilss = FindResult(FR_ILSS);
    ASSERT_NE(ilss, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, ilss), DBL_MAX);
    EXPECT_STREQ(Text(VRL_CritLayers, ilss), "-");
    EXPECT_STREQ(Text(VRL_FailureMode, ilss), "-");
}

TEST_F(IlssTest, NothingWithoutInterfaceStrengths)
{
    BuildLoaded(40e6, 60e6, {{0, 0, 3e6, 4e6}, {6e6, 8e6, 0, 12e6}, {0, 20e6, 0, 0}});
    // Strengths and stresses are the same as in the loaded test, so the cleared flag alone is what
    // keeps the result from being made.
    state.hasILSS = 0;
    IlssStep();
    EXPECT_EQ(FindResult(FR_ILSS), nullptr);
}

// ---------------------------------------------------------------------------
// Result types
// ---------------------------------------------------------------------------

// Fills every kind of a laminate result with distinct values.
void FillKinds(Handle item, double rf, const char* mode)
{
    // The row is the result kind. The first three columns are numbers and the last four are texts,
    // which the loop below relies on when it starts the texts at column 3.
    const int kindVars[5][7] = {
        {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_FailureMode_v, VRL_FailureM2_v, VRL_CritLayers_v, VRL_CritLay_v},
        {VRL_RF_c, VRL_MS_c, VRL_invRF_c, VRL_FailureMode_c, VRL_FailureM2_c, VRL_CritLayers_c, VRL_CritLay_c},
        {VRL_RF, VRL_MS, VRL_invRF, VRL_FailureMode, VRL_FailureM2, VRL_CritLayers, VRL_CritLay},
        {VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_FailureMode_vc, VRL_FailureM2_vc, VRL_CritLayers_vc,
         VRL_CritLay_vc},
        {VRL_RF_r, VRL_MS_r, VRL_invRF_r, VRL_FailureMode_r, VRL_FailureM2_r, VRL_CritLayers_r, VRL_CritLay_r},
    };
    for (int k = 0; k < 5; ++k) {
        // Kind k gets rf + k, so a checked number reveals the kind it came from. With rf = 2 and
        // "fpf", kind 3 holds 5, the margin 4, the inverse 0.2 and the text "fpf3".
        double value = rf + k;
        SetItemDoubleVar(value, kindVars[k][0], item);
        SetItemDoubleVar(value - 1.0, kindVars[k][1], item);
        SetItemDoubleVar(1.0 / value, kindVars[k][2], item);
        std::string text = std::string(mode) + std::to_string(k);
        for (int t = 3; t < 7; ++t)
            SetItemStringVar(kindVars[k][t], item, text.c_str());
    }
}

TEST_F(LamResultsTest, FirstPlyFailureGetsItsCombinedResultAndEmptyCompanions)
{
    Build({{plyA, 0}, {plyA, 90}}, 5);
    FillKinds(state.lamResult, 2.0, "fpf");
    CombineResultTypes(0.0);

    Handle combined = FindResult(FR_FPF);
    ASSERT_NE(combined, nullptr);
    // 6 is 2 + 4, the value of kind 4, and the margin 2 below is 3 - 1 of kind 1. Together with
    // the text "fpf3" they show that kinds beyond the plain one are copied as well.
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_r, combined), 6.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_MS_c, combined), 2.0);
    EXPECT_STREQ(Text(VRL_CritLay_vc, combined), "fpf3");
    EXPECT_STREQ(Text(VRL_FailureM2, combined), "fpf2");
    for (int type : {FR_ILSS, FR_WRINK}) {
        Handle reset = FindResult(type);
        ASSERT_NE(reset, nullptr) << type;
        EXPECT_EQ(GetItemDoubleVar(VRL_RF, reset), DBL_MAX);
        EXPECT_EQ(GetItemDoubleVar(VRL_invRF_v, reset), DBL_MAX);
        EXPECT_STREQ(Text(VRL_CritLayers_r, reset), "-");
        EXPECT_STREQ(Text(VRL_FailureMode_c, reset), "-");
    }
    EXPECT_EQ(FindResult(FR_DLF), nullptr) << "no degraded result to copy";
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 4);

    // A second combination must find the four results of the first: the first-ply one, the
    // combined one and the two reset ones.
    CombineResultTypes(0.0);
    EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 4) << "nothing made twice";
}

// The results made after the run are created on the first read of the
// response's children: with the values of the run's moment, before a child
// appended later, and without changing the current items.
TEST_F(LamResultsTest, CombinedResultsReadLaterHoldTheRunsValuesInTheirPlaces)
{
    Build({{plyA, 0}, {plyA, 90}}, 5);
    FillKinds(state.lamResult, 2.0, "fpf");
    CombineResultTypes(0.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), nullptr);
    // The source is overwritten before anything reads the pending results. Had they been taken
    // from it at the time of reading, the combined value of kind 4 would be 11 instead of 6.
    FillKinds(state.lamResult, 7.0, "later");
    SetCurrentItem(response);
    Handle appended = CreateStoreItem(IT_LAMLRSXX);
    SetCurrentItem(laminate);

    std::vector<int> types;
    // Asking for the first child is the read that creates the pending results, after which the
    // chain can be followed directly. The -1 stands for the appended child of another type, which
    // must come last although it existed as an item before them.
    for (Handle child = FirstChild(response); child != nullptr; child = child->next)
        types.push_back(child->type == IT_LAMRESRF ? GetItemIntVar(child, VRL_ResType) : -1);
    EXPECT_EQ(types, (std::vector<int>{FR_FPF_ONLY, FR_FPF, FR_ILSS, FR_WRINK, -1}));
    EXPECT_EQ(LastChild(response), appended);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), nullptr) << "the read makes nothing current";
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), nullptr);
    Handle combined = response->firstChild->next;
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_r, combined), 6.0);
    EXPECT_STREQ(Text(VRL_CritLayers_v, combined), "fpf0");
    EXPECT_STREQ(Text(VRL_FailureMode_c, combined->next), "-");
}

// The values of a result left pending, read without creating it, are those
// its created item holds later: for the copied and the reset results, for a
// created result ahead of the block, and none for keys that match nothing.
TEST_F(LamResultsTest, PendingResultValuesReadWithoutCreatingEqualTheCreatedItems)
{
    Build({{plyA, 0}, {plyA, 90}}, 5);
    FillKinds(state.lamResult, 2.0, "fpf");
    CombineResultTypes(0.0);
    SetCurrentItem(laminate);
    // The checks below pick values by position in this list: 0 is the reserve factor of _v, 8 the
    // plain inverse and 12 the reserve factor of _r.
    const int vars[] = {VRL_RF_v, VRL_MS_v,  VRL_invRF_v, VRL_RF_c, VRL_MS_c,  VRL_invRF_c, VRL_RF,   VRL_MS,
                        VRL_invRF, VRL_RF_vc, VRL_MS_vc,  VRL_invRF_vc, VRL_RF_r, VRL_MS_r, VRL_invRF_r};
    constexpr int count = static_cast<int>(std::size(vars));
    const int* c = ClassCriteria;
    // The criteria are passed in the order 0, 1, 4, 2, 3, 5, the same as in the fixture's
    // CreateResult and FindResult. In another order the keys would not match the results made
    // there.
    auto read = [&](int resType, const int* list, int n, double* values) {
        return LamResRFValuesWithoutCreating(response, c[0], c[1], c[4], c[2], c[3], c[5], resType, list, n, values);
    };
    const int types[] = {FR_FPF_ONLY, FR_FPF, FR_ILSS, FR_WRINK};
    double values[std::size(types)][count];
    for (size_t t = 0; t < std::size(types); ++t)
        EXPECT_TRUE(read(types[t], vars, count, values[t])) << types[t];
    double unused[count];
    EXPECT_FALSE(read(FR_DLF, vars, count, unused)) << "no such result";
    // One variable that the pending result does not hold makes the whole read fail, even though
    // the other one in the list could be served.
    const int otherType[] = {VRL_RF, VRL_theta};
    EXPECT_FALSE(read(FR_FPF, otherType, 2, unused)) << "not a value the pending result gets";
    EXPECT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u) << "still pending";
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), nullptr);

    EXPECT_EQ(values[1][0], 2.0);
    EXPECT_EQ(values[1][12], 6.0);
    EXPECT_EQ(values[2][8], DBL_MAX);
    // All values are read before the first lookup here, because FindResult creates the pending
    // items and would end the state under test. The bytes are compared so that a difference hidden
    // by == would also count.
    for (size_t t = 0; t < std::size(types); ++t) {
        Handle created = FindResult(types[t]);
        ASSERT_NE(created, nullptr) << types[t];
        for (int v = 0; v < count; ++v) {
            const double stored = GetItemDoubleVar(vars[v], created);
            EXPECT_EQ(std::memcmp(&values[t][v], &stored, sizeof stored), 0) << types[t] << " " << vars[v];
        }
    }
    EXPECT_EQ(response->flags & ITEM_CHILDREN_PENDING, 0u);
    double again[count];
    ASSERT_TRUE(read(FR_FPF, vars, count, again)) << "from the created item";
    EXPECT_EQ(std::memcmp(again, values[1], sizeof again), 0);
}

// The results left pending under several load responses, one run each,
// keep to their own responses: each created on the read of its own children
// with the values of its own run, whichever response is read or given up
// first.
TEST_F(LamResultsTest, PendingResultsOfSeveralResponsesKeepToTheirOwnResponses)
{
    Build({{plyA, 0}, {plyA, 90}}, 5);
    std::vector<Handle> responses;
    const double values[] = {2.0, 3.0, 4.0};
    const char* runs[] = {"first", "second", "third"};
    for (int r = 0; r < 3; ++r) {
        // The first response is the one from Build. The later ones are made under the laminate
        // with their own angle, and the state has to point to the new response and result before
        // the run is combined.
        if (r > 0) {
            SetCurrentItem(laminate);
            response = CreateStoreItem(IT_LAMLRSP);
            SetItemHandleVar(VRL_hLoading, response, loading);
            SetItemDoubleVar(10.0 * r, VRL_Ltheta, response);
            state.lamLoadResponse = response;
            state.lamResult = CreateResult(FR_FPF_ONLY);
        }
        FillKinds(state.lamResult, values[r], runs[r]);
        CombineResultTypes(0.0);
        ASSERT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u) << runs[r];
        responses.push_back(response);
    }
    SetCurrentItem(laminate);
    // The middle response is deleted while its results are still pending, and the other two are
    // then read in reverse order. Pending values must therefore belong to their response and not
    // to the order in which the runs were made.
    DeleteStoreItem(responses[1]);
    for (int r : {2, 0}) {
        response = responses[r];
        Handle combined = FindResult(FR_FPF);
        ASSERT_NE(combined, nullptr) << runs[r];
        EXPECT_EQ(GetItemDoubleVar(VRL_RF_r, combined), values[r] + 4.0) << runs[r];
        EXPECT_STREQ(Text(VRL_CritLay_vc, combined), (std::string(runs[r]) + "3").c_str());
        for (int type : {FR_ILSS, FR_WRINK}) {
            Handle reset = FindResult(type);
            ASSERT_NE(reset, nullptr) << runs[r] << " " << type;
            EXPECT_EQ(GetItemDoubleVar(VRL_RF, reset), DBL_MAX);
        }
        EXPECT_EQ(CountChildItemsOfType(response, IT_LAMRESRF), 4) << runs[r];
    }
}

TEST_F(LamResultsTest, MoreCriticalInterlaminarKindsReplaceThoseOfTheCombinedResult)
{
    Build({{plyA, 0}, {plyA, 90}}, 3);
    FillKinds(state.lamResult, 2.0, "fpf");     // kinds 0, 1, 2: 2, 3, 4
    Handle ilss = CreateResult(FR_ILSS);
    FillKinds(ilss, 2.5, "ils");                // kinds 0, 1, 2: 2.5, 3.5, 4.5
    // The plain interlaminar value drops from 4.5 to 1.5, below the first-ply 4, so this kind
    // alone changes sides. The kinds 0 and 1 stay with first-ply failure, 2 against 2.5 and 3
    // against 3.5. Texts and numbers of a kind move together, as "ils2" shows.
    SetItemDoubleVar(1.5, VRL_RF, ilss);
    SetItemStringVar(VRL_FailureMode, ilss, "Interlaminar shear");
    CombineResultTypes(0.0);

    Handle combined = FindResult(FR_FPF);
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, combined), 1.5);
    EXPECT_STREQ(Text(VRL_FailureMode, combined), "Interlaminar shear");
    EXPECT_STREQ(Text(VRL_CritLayers, combined), "ils2");
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_v, combined), 2.0) << "the first-ply value stays where it governs";
    EXPECT_STREQ(Text(VRL_FailureMode_v, combined), "fpf0");
}

TEST_F(LamResultsTest, ADegradedValueBelowTheFirstPlyValueTakesTheFirstPlyValues)
{
    Build({{plyA, 0}, {plyA, 90}}, 3);
    SetCurrentItem(GetCurrentItem(IT_CASE));
    Handle model = CreateStoreItem(IT_DLFMOD);
    SetItemIntVar(VRLD_Obsolete, 0, model);
    FillKinds(state.lamResult, 2.0, "fpf");
    Handle degraded = CreateResult(FR_DLF_ONLY);
    FillKinds(degraded, 3.0, "dlf");
    // This puts the plain degraded value below the first-ply 4, while the kinds 0 and 1 stay above
    // theirs with 3 against 2 and 4 against 3. Only the plain kind is then to be corrected, in the
    // laminate and in its layers.
    SetItemDoubleVar(1.0, VRL_RF, degraded);
    // The layers' degraded results, one value apart from their first-ply ones.
    std::vector<Handle> layerDlf;
    for (int i = 0; i < 2; ++i) {
        Handle fpf = GetHandleArrayElem(state.layerRFResults, i);
        SetItemDoubleVar(4.0 + i, VRY_RF, fpf);
        SetItemDoubleVar(5.0 + i, VRY_MSm, fpf);
        SetItemDoubleVar(6.0 + i, VRY_invRFb, fpf);
        SetItemDoubleVar(7.0 + i, VRY_RF_v, fpf);
        SetItemStringVar(VRY_FailureMode, fpf, "Fiber tension");
        SetCurrentItem(GetHandleArrayElem(state.layerResults, i));
        Handle dlf = CreateStoreItem(IT_LAYRESRF);
        // Loading, failure function and result type repeat those of the first-ply result apart
        // from the type, so that the degraded result of a layer can be matched with its first-ply
        // one.
        SetItemHandleVar(VRY_fLoading, dlf, loading);
        SetItemIntVar(VRY_FailureFunc, GetItemIntVar(fpf, VRY_FailureFunc), dlf);
        SetItemIntVar(VRY_ResType, FR_DLF_ONLY, dlf);
        SetItemDoubleVar(0.5, VRY_RF, dlf);
        SetItemDoubleVar(0.5, VRY_RF_v, dlf);
        layerDlf.push_back(dlf);
    }
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    CombineResultTypes(0.0);

    EXPECT_EQ(GetItemDoubleVar(VRL_RF, degraded), 4.0) << "plain kind: 1 below 4";
    EXPECT_STREQ(Text(VRL_CritLayers, degraded), "fpf2");
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_v, degraded), 3.0) << "kind _v: 3 above 2 stays";
    // The correction also marks the degradation model as obsolete; the flag was set to 0 above so
    // that the change can be seen.
    EXPECT_EQ(GetItemIntVar(model, VRLD_Obsolete), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetItemDoubleVar(VRY_RF, layerDlf[i]), 4.0 + i);
        EXPECT_EQ(GetItemDoubleVar(VRY_MSm, layerDlf[i]), 5.0 + i);
        EXPECT_EQ(GetItemDoubleVar(VRY_invRFb, layerDlf[i]), 6.0 + i);
        EXPECT_STREQ(Text(VRY_FailureMode, layerDlf[i]), "Fiber tension");
        EXPECT_EQ(GetItemDoubleVar(VRY_RF_v, layerDlf[i]), 0.5) << "only the plain kind was copied";
    }
    // The combined degraded result was copied from the uncorrected one and keeps 1, so the two
    // results differ after this run. Reversing copy and correction would make it 4.
    Handle combinedDegraded = FindResult(FR_DLF);
    ASSERT_NE(combinedDegraded, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, combinedDegraded), 1.0) << "copied before the correction";
}

TEST_F(LamResultsTest, WrinklingOrFirstPlyFailureBoundsTheCombinedDegradedResult)
{
    Build({{plyA, 0}, {plyA, 90}}, 3);
    state.wrinkling = 1;
    state.degradedLaminate = 1;
    FillKinds(state.lamResult, 2.0, "fpf");         // 2, 3, 4
    FillKinds(CreateResult(FR_DLF_ONLY), 3.0, "dlf"); // 3, 4, 5
    Handle fpf = CreateResult(FR_FPF);
    FillKinds(fpf, 2.0, "fpf");
    // Raising the plain first-ply value from 4 to 6 puts it above the degraded 5, so that this
    // kind is replaced while kind 1, 4 against 3, is not.
    SetItemDoubleVar(6.0, VRL_RF, fpf);
    Handle wrinkling = CreateResult(FR_WRINK);
    FillKinds(wrinkling, 1.0, "wr");
    // Kind 0 carries a different flag from kinds 1 and 2. The checks below expect it to take the
    // wrinkling values, and the other two to be compared with the combined first-ply result.
    state.kindGoverning[0] = 0x800;
    state.kindGoverning[1] = 0x400;
    state.kindGoverning[2] = 0x400;
    CombineResultTypes(0.0);

    Handle dlf = FindResult(FR_DLF);
    ASSERT_NE(dlf, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_v, dlf), 1.0) << "wrinkling governs kind 0";
    EXPECT_STREQ(Text(VRL_FailureMode_v, dlf), "wr0");
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_c, dlf), 4.0) << "4 is not below 3";
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, dlf), 6.0) << "5 below the combined 6";
    EXPECT_STREQ(Text(VRL_CritLay, dlf), "fpf2");
}

TEST_F(LamResultsTest, KindCopiesWriteANoneMarkForMissingTexts)
{
    Build({{plyA, 0}});
    Handle source = CreateResult(FR_WRINK);
    SetItemDoubleVar(2.0, VRL_RF_vc, source);
    SetItemDoubleVar(1.0, VRL_MS_vc, source);
    SetItemDoubleVar(0.5, VRL_invRF_vc, source);
    Handle target = CreateResult(FR_FPF);
    // The target starts with texts such as "old3", so the check can tell a written "-" from a text
    // that was merely left alone.
    FillKinds(target, 9.0, "old");
    CopyKindResult(source, 3, target);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_vc, target), 2.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_MS_vc, target), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_invRF_vc, target), 0.5);
    for (int var : {VRL_FailureMode_vc, VRL_FailureM2_vc, VRL_CritLayers_vc, VRL_CritLay_vc})
        EXPECT_STREQ(Text(var, target), "-") << GetVarName(var);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, target), 11.0) << "other kinds untouched";

    // Source and target are the same item here, so each text is read from the place it is written
    // to. It must survive that.
    CopyKindResult(target, 2, target);
    EXPECT_STREQ(Text(VRL_CritLayers, target), "old2") << "a copy onto itself keeps its texts";
}

// ---------------------------------------------------------------------------
// Core shear
// ---------------------------------------------------------------------------

TEST_F(LamResultsTest, CoreShearReserveFactorIsTheCoreStrengthOverTheShear)
{
    Handle core = MakePly("Core");
    SetCurrentItem(core);
    Handle strength = CreateStoreItem(IT_STRESS);
    SetItemIntVar(VRS_Type, 1, strength);
    SetItemDoubleVar(2.0e6, VRS_s4, strength);
    // Build follows the creation of the core's strength, and the core becomes the middle layer.
    // With the last face layer set to index 0 below, the layer after the face is the core.
    Build({{plyA, 0}, {core, 0}, {plyA, 0}});
    SetItemIntVar(VRL_iLastFaceT, 0, laminate);
    Handle options = GetCurrentItem(IT_GENERAL);
    // A nonzero angle is stored first so that the 0 checked after the calls can only have been
    // written by them.
    SetItemDoubleVar(30.0, VRG_PlyAngle, options);

    // Shear of this size counts as none, whichever its sign, and the result is undefined instead
    // of a huge quotient. Beyond that the magnitude is used: 2e6 / 1e6 = 2 and 2e6 / 4e6 = 0.5.
    EXPECT_EQ(CoreShearRF(0.05), DBL_MAX);
    EXPECT_EQ(CoreShearRF(-0.09), DBL_MAX);
    EXPECT_DOUBLE_EQ(CoreShearRF(1.0e6), 2.0);
    EXPECT_DOUBLE_EQ(CoreShearRF(-4.0e6), 0.5);
    EXPECT_EQ(GetItemDoubleVar(VRG_PlyAngle, options), 0.0);

    SetItemDoubleVar(DBL_MAX, VRS_s4, strength);
    EXPECT_EQ(CoreShearRF(1.0e6), DBL_MAX) << "no strength";
    // The strength is put back to 2e6 together with the changed type, so the undefined result
    // comes from the type alone.
    SetItemIntVar(VRS_Type, 0, strength);
    SetItemDoubleVar(2.0e6, VRS_s4, strength);
    EXPECT_EQ(CoreShearRF(1.0e6), DBL_MAX) << "no first-failure item";
    SetItemIntVar(VRS_Type, 1, strength);
    // Index 2 is the last of the three layers, so there is no layer left to act as core. The type
    // is restored first to keep the two causes apart.
    SetItemIntVar(VRL_iLastFaceT, 2, laminate);
    EXPECT_EQ(CoreShearRF(1.0e6), DBL_MAX) << "no layer after the face";
}

} // namespace
