// Tests of the machinery the through-thickness shear passes share: layer
// records, the shape matrix against the parabola of a homogeneous plate and
// against equilibrium (zero at both surfaces, integral equal to the shear
// force) for any lay-up, the ply stiffness step and the guard of a pass.
#include "laminate/shear_fixture.h"
#include "laminate/laminate_internal.h"
#include "laminate/shearpass_internal.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// A pass of the mode on the current laminate with its records built and
// integrated; ended when the object goes.
class OpenPass {
public:
    explicit OpenPass(int mode) : context(ShearPassContextOf(mode))
    {
        prepared = PrepareShearPass(context);
        if (prepared && (records = NewLayerShearRecords(context.layerCount)) != nullptr) {
            BuildLayerShearRecords(records, context, context.layerCount);
            AccumulateLayerStiffnessIntegrals(context, records);
        }
    }
    OpenPass(const OpenPass&) = delete;
    OpenPass& operator=(const OpenPass&) = delete;
    ~OpenPass() { EndShearPass(records, context, nullptr); }

    // T (row by row) at z inside layer k.
    std::array<double, 4> Shape(int k, double z)
    {
        DenseMatrix* T = NewDenseMatrix(2, 2);
        const LayerShearRecord& r = records[k];
        CalcShearStressShape(context, T, r.A, r.B, context.b, context.d, r.Qbar, z, r.zBottom);
        std::array<double, 4> values = {T->row[0][0], T->row[0][1], T->row[1][0], T->row[1][1]};
        FreeDenseMatrix(T);
        return values;
    }

    ShearPassContext& context;
    LayerShearRecord* records = nullptr;
    int prepared = 0;
};

class ShearPassTest : public ShearTest {
protected:
    void SetUp() override
    {
        ShearTest::SetUp();
        MakeShearPly("ISO", Isotropic, IsoG, IsoG, Homogeneous);
        MakeShearPly("R", CarbonEpoxy, 3.5e9, 7.17e9, Reinforced);
        MakeShearPly("HC", {0.1e9, 0.1e9, 0.04e9, 0.25, 10 * MM}, 0.04e9, 0.08e9, HoneycombCore);
    }
};

TEST_F(ShearPassTest, PointCountsFollowThePhysicalClass)
{
    struct Case {
        std::vector<ShearLayer> layers;
        std::vector<int> kinds;
        std::vector<int> points;
    };
    const Case cases[] = {
        {{{"ISO", 0, 2 * MM}}, {Homogeneous}, {3}},
        {{{"R", 0, 0.5 * MM}, {"HC", 0, 10 * MM}, {"R", 90, 0.5 * MM}},
         {Reinforced, HoneycombCore, Reinforced},
         {3, 11, 3}},
    };
    for (const Case& c : cases) {
        BuildLayers(c.layers);
        OpenPass pass(SHEAR_PASS_STRESSES);
        ASSERT_EQ(pass.prepared, 1);
        ASSERT_NE(pass.records, nullptr);
        int total = 0;
        std::vector<Handle> stack = Stack(laminate);
        double zTop = -GetItemDoubleVar(VRL_h, laminate) / 2.0;
        for (int k = 0; k < static_cast<int>(c.layers.size()); ++k) {
            const LayerShearRecord& r = pass.records[k];
            EXPECT_EQ(r.kind, c.kinds[k]) << k;
            EXPECT_EQ(r.pointCount, c.points[k]) << k;
            EXPECT_EQ(r.layer, stack[k]) << k;
            EXPECT_EQ(r.theta, c.layers[k].theta) << k;
            EXPECT_NEAR(r.zTop, zTop, 1e-15) << k;
            EXPECT_NEAR(r.zBottom, zTop + c.layers[k].t, 1e-15) << k;
            EXPECT_EQ(r.layerResult, nullptr) << k;
            zTop += c.layers[k].t;
            total += c.points[k];
        }
        EXPECT_EQ(pass.context.totalPointCount, total);
    }
}

// One isotropic layer: b = 0 and d Qbar = 12 / h^3, so T = f (z) I whatever
// the reference-plane offset of the stiffness.
TEST_F(ShearPassTest, ShapeOfOneIsotropicLayerIsTheParabola)
{
    const double h = Isotropic.t;
    for (double offset : {0.0, 0.3 * h}) {
        SetItemDoubleVar(offset, VRG_LamOff_z, Options());
        BuildLayers({{"ISO", 0, h}});
        OpenPass pass(SHEAR_PASS_CORRECTION);
        ASSERT_NE(pass.records, nullptr);
        for (double z : {-h / 2.0, -h / 4.0, 0.0, h / 3.0, h / 2.0}) {
            std::array<double, 4> T = pass.Shape(0, z);
            std::string where = "offset " + std::to_string(offset) + " z " + std::to_string(z);
            double scale = 1.5 / h;
            ExpectRelative(T[0], ParabolicShape(h, z), 1e-9, scale, where + " T44");
            ExpectRelative(T[3], ParabolicShape(h, z), 1e-9, scale, where + " T55");
            EXPECT_LE(std::fabs(T[1]), 1e-9 * scale) << where;
            EXPECT_LE(std::fabs(T[2]), 1e-9 * scale) << where;
        }
    }
}

// Any lay-up: T vanishes at both surfaces and its integral through the
// thickness is the identity (the stresses carry the whole shear force).
// T is quadratic inside a layer, so Simpson's rule integrates it exactly.
TEST_F(ShearPassTest, ShapeIntegratesToTheIdentityForAnyLayup)
{
    const std::vector<std::vector<ShearLayer>> layups = {
        {{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", 90, 0.25 * MM}},
        {{"R", 30, 0.125 * MM}, {"ISO", 0, 1 * MM}},
        {{"R", 0, 0.5 * MM}, {"HC", 0, 10 * MM}, {"R", 60, 1 * MM}},
    };
    for (size_t n = 0; n < layups.size(); ++n) {
        BuildLayers(layups[n]);
        OpenPass pass(SHEAR_PASS_STIFFNESS);
        ASSERT_NE(pass.records, nullptr);
        const int last = static_cast<int>(layups[n].size()) - 1;
        std::array<double, 4> integral{};
        double scale = 1.0 / GetItemDoubleVar(VRL_h, laminate);
        for (int k = 0; k <= last; ++k) {
            const LayerShearRecord& r = pass.records[k];
            double t = r.zBottom - r.zTop;
            std::array<double, 4> top = pass.Shape(k, r.zTop);
            std::array<double, 4> middle = pass.Shape(k, (r.zTop + r.zBottom) / 2.0);
            std::array<double, 4> bottom = pass.Shape(k, r.zBottom);
            for (int e = 0; e < 4; ++e)
                integral[e] += t / 6.0 * (top[e] + 4.0 * middle[e] + bottom[e]);
        }
        std::array<double, 4> surfaceTop = pass.Shape(0, pass.records[0].zTop);
        std::array<double, 4> surfaceBottom = pass.Shape(last, pass.records[last].zBottom);
        const double identity[4] = {1.0, 0.0, 0.0, 1.0};
        for (int e = 0; e < 4; ++e) {
            std::string what = "lay-up " + std::to_string(n) + " element " + std::to_string(e);
            EXPECT_NEAR(integral[e], identity[e], 1e-9) << what;
            EXPECT_LE(std::fabs(surfaceTop[e]), 1e-9 * scale) << what;
            EXPECT_LE(std::fabs(surfaceBottom[e]), 1e-9 * scale) << what;
        }
    }
}

// The shape matrices that the moduli pass takes layer by layer with its
// running integrals are those of CalcShearStressShape on the records'
// integrals, bit for bit: at three inner depths (the integration's), at
// three with the bottom among them, and at one; with and without a z offset.
TEST_F(ShearPassTest, LayerShapesOfTheRunAreThoseOfThePointwiseShape)
{
    // The symmetric lay-ups (the last two) have b = 0 without a z offset,
    // where the run takes its layers without their A integrals.
    const std::vector<std::vector<ShearLayer>> layups = {
        {{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", -45, 0.125 * MM}, {"R", 90, 0.25 * MM}},
        {{"R", 30, 0.5 * MM}, {"HC", 0, 10 * MM}, {"ISO", 0, 1 * MM}},
        {{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", -45, 0.125 * MM}, {"R", 90, 0.125 * MM},
         {"R", 90, 0.125 * MM}, {"R", -45, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", 0, 0.125 * MM}},
        {{"R", 30, 0.5 * MM}, {"HC", 0, 10 * MM}, {"R", 30, 0.5 * MM}},
    };
    // Depths as fractions of a layer from its top.
    const std::vector<std::vector<double>> depthSets = {
        {0.1127016654, 0.5, 0.8872983346}, {0.0, 0.5, 1.0}, {1.0, 0.25, 0.75}, {0.3}};
    for (double offset : {0.0, -0.7 * MM}) {
        SetItemDoubleVar(offset, VRG_LamOff_z, Options());
        for (size_t n = 0; n < layups.size(); ++n) {
            BuildLayers(layups[n]);
            OpenPass pass(SHEAR_PASS_STIFFNESS);
            ASSERT_NE(pass.records, nullptr);
            for (const std::vector<double>& fractions : depthSets) {
                LayerShapeRun run;
                run.columns = ShearShapeColumnsOf(pass.context.b, pass.context.d);
                const bool uncoupled =
                    LayerShapesUncoupled(run, pass.context.zOffset, pass.records, pass.context.layerCount);
                EXPECT_EQ(uncoupled, n >= 2 && offset == 0.0) << "offset " << offset << " lay-up " << n;
                for (int k = 0; k < pass.context.layerCount; ++k) {
                    const LayerShearRecord& r = pass.records[k];
                    std::vector<double> depths;
                    for (double f : fractions)
                        depths.push_back(f == 1.0 ? r.zBottom : r.zTop + f * (r.zBottom - r.zTop));
                    double shapes[3][2][2];
                    if (uncoupled)
                        AccumulateUncoupledLayerShapes(run, pass.context.zOffset, r, depths.data(),
                                                       static_cast<int>(depths.size()), shapes);
                    else
                        AccumulateLayerShapes(run, pass.context.zOffset, r, depths.data(),
                                              static_cast<int>(depths.size()), shapes);
                    for (size_t p = 0; p < depths.size(); ++p) {
                        const std::array<double, 4> expected = pass.Shape(k, depths[p]);
                        const double got[4] = {shapes[p][0][0], shapes[p][0][1], shapes[p][1][0], shapes[p][1][1]};
                        for (int e = 0; e < 4; ++e)
                            EXPECT_EQ(std::bit_cast<uint64_t>(got[e]), std::bit_cast<uint64_t>(expected[e]))
                                << "offset " << offset << " lay-up " << n << " layer " << k << " depth " << p
                                << " element " << e;
                    }
                }
            }
        }
    }
}

// A run of two layers takes them without their A integrals only where b
// vanishes and A(z) is surely finite, and its shapes are those of the
// pointwise steps bit for bit either way: where A overflows in the second
// layer (1 m thick layers), where a Qbar is infinite, and where b = 0 but in
// one column pair.
TEST(LayerShapeRunTest, ShapesWhereBVanishesAreThoseOfThePointwiseStepsBitForBit)
{
    const double Qshape[9] = {1.0, 0.3, 0.1, 0.3, 0.8, 0.05, 0.1, 0.05, 0.4};
    struct Case {
        const char* what;
        double q[2]; // Qbar of each layer, times Qshape
        double t;    // of each layer
        int nonZeroColumn; // of b, -1 for none
        bool uncoupled;
    };
    const Case cases[] = {
        {"finite", {5.0e10, 2.0e10}, 0.125e-3, -1, true},
        {"A overflows", {1.0e308, 1.0e308}, 1.0, -1, false},
        {"Qbar infinite", {INFINITY, 5.0e10}, 0.125e-3, -1, false},
        {"b not zero in column pair 0", {5.0e10, 2.0e10}, 0.125e-3, 0, false},
        {"b not zero in column pair 2", {5.0e10, 2.0e10}, 0.125e-3, 2, false},
    };
    for (const Case& c : cases) {
        LayerShearRecord records[2] = {};
        for (int k = 0; k < 2; ++k) {
            records[k].Qbar = NewDenseMatrix(3, 3);
            for (int i = 0; i < 9; ++i)
                records[k].Qbar->row[i / 3][i % 3] = c.q[k] * Qshape[i];
            records[k].zTop = (k - 1.0) * c.t;
            records[k].zBottom = k * c.t;
        }
        LayerShapeRun run;
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 4; ++e) {
                // The columns (1, 0, 1, 0) of b and d.
                run.columns.b[k][e] = k == c.nonZeroColumn ? 1.0e-9 * (1 + e % 2) : (k + e) % 2 == 0 ? 0.0 : -0.0;
                run.columns.d[k][e] = 1.0e-2 * (1 + k + e % 2);
            }
        const bool uncoupled = LayerShapesUncoupled(run, 0.0, records, 2);
        EXPECT_EQ(uncoupled, c.uncoupled) << c.what;
        LayerIntegralSums sums;
        for (int k = 0; k < 2; ++k) {
            const LayerShearRecord& record = records[k];
            const double depths[3] = {record.zTop + 0.1127016654 * c.t, record.zTop + 0.5 * c.t,
                                      record.zTop + 0.8872983346 * c.t};
            double got[3][2][2];
            double expected[3][2][2];
            if (uncoupled)
                AccumulateUncoupledLayerShapes(run, 0.0, record, depths, 3, got);
            else
                AccumulateLayerShapes(run, 0.0, record, depths, 3, got);
            AccumulateLayerShapesAt(run.columns, 0.0, record, sums, depths, 3, expected);
            for (int p = 0; p < 3; ++p)
                for (int e = 0; e < 4; ++e)
                    EXPECT_EQ(std::bit_cast<uint64_t>(got[p][e / 2][e % 2]),
                              std::bit_cast<uint64_t>(expected[p][e / 2][e % 2]))
                        << c.what << " layer " << k << " depth " << p << " element " << e;
        }
        for (LayerShearRecord& record : records)
            FreeDenseMatrix(record.Qbar);
    }
}

TEST_F(ShearPassTest, LayerFillQbarPutsBackThePlyAngleAndTheCurrentPly)
{
    struct Case {
        double layerAngle;
        double phi;
        double plyAngleBefore;
        bool otherPlyCurrent;
        double effectiveAngle;
    };
    // 135 + 90 lies beyond the half turn: the stiffness is that of 225 = 45.
    const Case cases[] = {{30.0, 0.0, 17.0, true, 30.0}, {135.0, 90.0, DBL_MAX, false, 45.0}};
    Handle other = MakePly("Other");
    for (const Case& c : cases) {
        BuildLayers({{"R", c.layerAngle, 0.125 * MM}});
        Handle layer = Stack(laminate)[0];
        SetItemDoubleVar(c.plyAngleBefore, VRG_PlyAngle, Options());
        if (c.otherPlyCurrent)
            SetCurrentItem(other);
        else
            ClearCurrentItemTree(IT_PLY);
        DenseMatrix* Q = NewDenseMatrix(3, 3);
        LayerFillQbar(layer, Q, c.phi);
        std::array<double, 9> expected = QbarAt(CarbonEpoxy, c.effectiveAngle);
        for (int i = 0; i < 9; ++i)
            ExpectRelative(Q->row[i / 3][i % 3], expected[i], 1e-12, expected[0], "Qbar " + std::to_string(i));
        FreeDenseMatrix(Q);
        EXPECT_EQ(GetItemDoubleVar(VRG_PlyAngle, Options()), c.plyAngleBefore);
        EXPECT_EQ(GetCurrentItem(IT_PLY), c.otherPlyCurrent ? other : nullptr);
    }
}

// A ply result at the angle whose Qbar holds an undefined element gives a
// zero Qbar, whether that element is one of a pair or the last one (each at
// an angle of its own: the ply keeps its results).
TEST_F(ShearPassTest, LayerFillQbarGivesZerosForAnUndefinedElementOfTheResult)
{
    const struct {
        int undefined;
        double angle;
    } cases[] = {{1, 30.0}, {4, 40.0}, {8, 50.0}};
    for (const auto [undefined, angle] : cases) {
        BuildLayers({{"R", angle, 0.125 * MM}});
        Handle layer = Stack(laminate)[0];
        DenseMatrix* Q = NewDenseMatrix(3, 3);
        LayerFillQbar(layer, Q, 0.0);
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        Handle result = nullptr;
        for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
            if (child->type == IT_PLYRES && GetItemDoubleVar(VRP_theta, child) == angle)
                result = child;
        ASSERT_NE(result, nullptr);
        ASSERT_NE(Q->row[undefined / 3][undefined % 3], 0.0);
        ItemMatrix(result, VRP_Q_bar)[undefined] = DBL_MAX;
        LayerFillQbar(layer, Q, 0.0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Q->row[i / 3][i % 3], 0.0) << "undefined " << undefined << " element " << i;
        FreeDenseMatrix(Q);
    }
}

// A layer that repeats the ply and angle of an earlier layer takes its Qbar,
// and the records end as evaluating each layer in turn would: the rotation of
// the last layer's angle set, the ply angle and the current ply put back, no
// ply result current. The second lay-up ends with a new ply and angle.
TEST_F(ShearPassTest, LayerRecordsEndAsEvaluatingEachLayerInTurn)
{
    struct Case {
        std::vector<ShearLayer> layers;
        double lastAngle;
    };
    const double t = 0.125 * MM;
    const Case cases[] = {
        {{{"R", 0, t}, {"R", 45, t}, {"ISO", 45, t}, {"R", 45, t}, {"R", 0, t}}, 0.0},
        {{{"R", 30, t}, {"R", 30, t}, {"R", -60, t}}, -60.0},
    };
    Handle other = MakePly("Other");
    for (const Case& c : cases) {
        BuildLayers(c.layers);
        SetItemDoubleVar(17.0, VRG_PlyAngle, Options());
        SetCurrentItem(other);
        OpenPass pass(SHEAR_PASS_CORRECTION);
        ASSERT_NE(pass.records, nullptr);
        for (size_t k = 0; k < c.layers.size(); ++k) {
            const ShearLayer& layer = c.layers[k];
            const std::string what = "layer " + std::to_string(k);
            std::array<double, 9> expected = QbarAt(layer.ply == std::string("R") ? CarbonEpoxy : Isotropic, layer.theta);
            for (int i = 0; i < 9; ++i)
                ExpectRelative(pass.records[k].Qbar->row[i / 3][i % 3], expected[i], 1e-12, expected[0],
                               what + " Qbar " + std::to_string(i));
        }
        EXPECT_EQ(GetItemDoubleVar(VRG_CurrentTable, Options()), c.lastAngle);
        EXPECT_EQ(GetItemDoubleVar(VRG_PlyAngle, Options()), 17.0);
        EXPECT_EQ(GetCurrentItem(IT_PLY), other);
        EXPECT_EQ(GetCurrentItem(IT_PLYRES), nullptr);
    }
}

TEST_F(ShearPassTest, APassOfOneModeMayNotStartWhileOneRuns)
{
    BuildLayers({{"ISO", 0, 2 * MM}});
    {
        OpenPass stresses(SHEAR_PASS_STRESSES);
        OpenPass correction(SHEAR_PASS_CORRECTION);
        EXPECT_EQ(stresses.prepared, 1);
        EXPECT_EQ(correction.prepared, 1) << "the modes have their own contexts";
#ifndef NDEBUG
        EXPECT_DEATH(PrepareShearPass(ShearPassContextOf(SHEAR_PASS_STRESSES)), "already running");
#endif
    }
    OpenPass again(SHEAR_PASS_STRESSES);
    EXPECT_EQ(again.prepared, 1) << "an ended pass frees its mode";
}

// The block of an ended pass serves the next pass that fits in it, zeroed
// again, with its matrices wrapped over the block.
TEST_F(ShearPassTest, RecordsOfAnEndedPassComeBackZeroed)
{
    BuildLayers({{"R", 0, 0.5 * MM}, {"R", 45, 0.5 * MM}, {"R", 90, 0.5 * MM}});
    const LayerShearRecord* ended = nullptr;
    {
        OpenPass pass(SHEAR_PASS_CORRECTION);
        ASSERT_NE(pass.records, nullptr);
        ASSERT_EQ(pass.records[1].theta, 45.0);
        ASSERT_NE(pass.records[1].A->row[0][0], 0.0);
        ended = pass.records;
    }
    ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_CORRECTION);
    LayerShearRecord* records = NewLayerShearRecords(3);
    ASSERT_EQ(records, ended);
    for (int k = 0; k < 3; ++k) {
        const LayerShearRecord& r = records[k];
        EXPECT_EQ(r.layer, nullptr) << k;
        EXPECT_EQ(r.theta, 0.0) << k;
        EXPECT_EQ(r.zTop, 0.0) << k;
        EXPECT_EQ(r.pointCount, 0) << k;
        for (const DenseMatrix* m : {r.Qbar, r.A, r.B}) {
            ASSERT_NE(m, nullptr) << k;
            EXPECT_EQ(m->flags & DM_OWNS_STORAGE, 0) << k;
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(m->row[i / 3][i % 3], 0.0) << k << " " << i;
        }
    }
    EndShearPass(records, context, nullptr);
}

// Records without matrices are built as those with them, with what their
// ply evaluations store and leave current: the rotation of the last layer's
// angle, the ply angle and the current ply put back, the parent type of the
// stress items, a ply result made where one was missing; records with
// matrices after them get their matrices. Each case starts from the same
// state for both builds: the current ply (none or another), the stress items
// under fibres, a missing ply result at an angle (deleted before each build).
TEST_F(ShearPassTest, RecordsWithoutMatricesBuildAsThoseWithThem)
{
    struct Case {
        std::vector<double> angles;
        bool otherPlyCurrent;
        double missingAngle; // DBL_MAX: none missing
        double lastAngle;
    };
    const Case cases[] = {
        {{0, 45, 90, 45}, true, DBL_MAX, 45.0},
        {{0, 45, 90, 45}, false, DBL_MAX, 45.0},
        {{30, -60, 30, 0}, true, -60.0, 0.0},
        {{-0.0, 20, 0}, false, 20.0, 0.0},
    };
    struct Built {
        double theta1;
        int points1;
        Handle ply;
        Handle plyResult;
        Handle layer;
        double table;
        double plyAngle;
        int stressParent;
        int plyResults;
        bool missingMade;
        // With matrices: whether every record's Qbar holds, element for
        // element, the Q_bar of its ply's result at its angle.
        bool qbarOfResults;
        // Each record's layer, ply, angle and kind.
        std::vector<std::tuple<Handle, Handle, double, int>> records;
        // Without depths: whether every record kept its depths and point
        // count, and the context its point count.
        bool depthsKept;
    };
    enum class Build { WithoutMatrices, WithMatrices, WithoutDepths };
    Handle other = MakePly("Other");
    Handle fiber = CreateStoreItem(IT_FIBER);
    for (const Case& c : cases) {
        std::vector<ShearLayer> layers;
        for (double angle : c.angles)
            layers.push_back({"R", angle, 0.5 * MM});
        BuildLayers(layers);
        Handle ply = GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]);
        auto resultAt = [ply](double angle) {
            for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
                if (child->type == IT_PLYRES && GetItemDoubleVar(VRP_theta, child) == angle)
                    return child;
            return Handle{};
        };
        auto build = [&](Build kind) {
            const bool withMatrices = kind == Build::WithMatrices;
            if (c.missingAngle != DBL_MAX) {
                Handle missing = resultAt(c.missingAngle);
                EXPECT_NE(missing, nullptr);
                DeleteStoreItem(missing);
            }
            SetItemDoubleVar(17.0, VRG_PlyAngle, Options());
            SetTransformationAngle(33.0);
            if (c.otherPlyCurrent)
                SetCurrentItem(other);
            else
                ClearCurrentItemTree(IT_PLY);
            ClearCurrentItem(IT_FIBER);
            SetCurrentItemOnly(fiber);
            EXPECT_EQ(ItemTypes[IT_STRESS].parentType, IT_FIBER);
            ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_STRESSES);
            EXPECT_EQ(PrepareShearPass(context), 1);
            LayerShearRecord* records = NewLayerShearRecords(context.layerCount, withMatrices);
            EXPECT_NE(records, nullptr);
            constexpr double KeptDepth = -123.0;
            constexpr int KeptPoints = -7;
            if (kind == Build::WithoutDepths) {
                for (int k = 0; k < context.layerCount; ++k) {
                    records[k].zTop = records[k].zBottom = KeptDepth;
                    records[k].pointCount = KeptPoints;
                }
                context.totalPointCount = KeptPoints;
                BuildLayerShearRecordsWithoutDepths(records, context, context.layerCount);
            } else {
                BuildLayerShearRecords(records, context, context.layerCount);
            }
            bool depthsKept = context.totalPointCount == KeptPoints;
            std::vector<std::tuple<Handle, Handle, double, int>> fields;
            for (int k = 0; k < context.layerCount; ++k) {
                EXPECT_EQ(records[k].Qbar != nullptr, withMatrices) << k;
                fields.emplace_back(records[k].layer, records[k].ply, records[k].theta, records[k].kind);
                depthsKept = depthsKept && records[k].zTop == KeptDepth && records[k].zBottom == KeptDepth &&
                             records[k].pointCount == KeptPoints;
            }
            Handle made = c.missingAngle != DBL_MAX ? resultAt(c.missingAngle) : nullptr;
            bool qbarOfResults = withMatrices;
            for (int k = 0; withMatrices && k < context.layerCount; ++k) {
                Handle plyResult = resultAt(records[k].theta);
                const double* Q = plyResult != nullptr ? static_cast<const double*>(GetItemVarPtr(VRP_Q_bar, plyResult)) : nullptr;
                for (int e = 0; e < 9; ++e)
                    qbarOfResults = qbarOfResults && Q != nullptr &&
                                    std::bit_cast<uint64_t>(records[k].Qbar->row[e / 3][e % 3]) ==
                                        std::bit_cast<uint64_t>(Q[e]);
            }
            Built built{records[1].theta,
                        records[1].pointCount,
                        GetCurrentItem(IT_PLY),
                        GetCurrentItem(IT_PLYRES),
                        GetCurrentItem(IT_LAYER),
                        GetItemDoubleVar(VRG_CurrentTable, Options()),
                        GetItemDoubleVar(VRG_PlyAngle, Options()),
                        ItemTypes[IT_STRESS].parentType,
                        CountChildItemsOfType(ply, IT_PLYRES),
                        made != nullptr && GetItemDoubleVar(VRP_Q_bar_11, made) != DBL_MAX,
                        qbarOfResults,
                        fields,
                        depthsKept};
            EndShearPass(records, context, nullptr);
            return built;
        };
        const Built without = build(Build::WithoutMatrices);
        const Built with = build(Build::WithMatrices);
        const Built plain = build(Build::WithoutDepths);
        const std::string what = "first angle " + std::to_string(c.angles[0]);
        EXPECT_EQ(without.theta1, c.angles[1]) << what;
        EXPECT_EQ(without.theta1, with.theta1) << what;
        EXPECT_EQ(without.points1, with.points1) << what;
        EXPECT_EQ(without.ply, c.otherPlyCurrent ? other : nullptr) << what;
        EXPECT_EQ(without.ply, with.ply) << what;
        EXPECT_EQ(without.plyResult, nullptr) << what;
        EXPECT_EQ(with.plyResult, nullptr) << what;
        EXPECT_EQ(without.layer, with.layer) << what;
        EXPECT_EQ(without.table, c.lastAngle) << what << ": the rotation of the last layer's angle";
        EXPECT_EQ(std::signbit(without.table), std::signbit(with.table)) << what;
        EXPECT_EQ(with.table, c.lastAngle) << what;
        EXPECT_EQ(without.plyAngle, 17.0) << what;
        EXPECT_EQ(with.plyAngle, 17.0) << what;
        EXPECT_EQ(without.stressParent, IT_PLY) << what << ": the current ply changed";
        EXPECT_EQ(with.stressParent, IT_PLY) << what;
        EXPECT_EQ(without.plyResults, with.plyResults) << what;
        EXPECT_EQ(without.missingMade, c.missingAngle != DBL_MAX) << what;
        EXPECT_EQ(with.missingMade, without.missingMade) << what;
        EXPECT_TRUE(with.qbarOfResults) << what << ": found, made or copied from an earlier layer";
        EXPECT_EQ(without.records, with.records) << what;
        EXPECT_FALSE(with.depthsKept) << what;
        // Without depths: the same records but for the depths and point
        // counts, which are left as they were, and the same store.
        EXPECT_EQ(plain.records, with.records) << what;
        EXPECT_TRUE(plain.depthsKept) << what;
        EXPECT_EQ(plain.ply, with.ply) << what;
        EXPECT_EQ(plain.plyResult, with.plyResult) << what;
        EXPECT_EQ(plain.layer, with.layer) << what;
        EXPECT_EQ(std::bit_cast<uint64_t>(plain.table), std::bit_cast<uint64_t>(with.table)) << what;
        EXPECT_EQ(plain.plyAngle, with.plyAngle) << what;
        EXPECT_EQ(plain.stressParent, with.stressParent) << what;
        EXPECT_EQ(plain.plyResults, with.plyResults) << what;
        EXPECT_EQ(plain.missingMade, with.missingMade) << what;
    }
}

TEST_F(ShearPassTest, PreparationSaysWhetherThePassMustRun)
{
    BuildLayers({{"ISO", 0, 2 * MM}});
    Handle result = LamGetResultAtAngle(0.0);
    ASSERT_NE(result, nullptr);
    SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | CALC_SHEAR_CORRECTION, result);
    struct Case {
        int mode;
        int mustRun;
    };
    const Case cases[] = {{SHEAR_PASS_STRESSES, 1}, {SHEAR_PASS_CORRECTION, 0}, {SHEAR_PASS_STIFFNESS, 1}};
    for (const Case& c : cases) {
        ShearPassContext& context = ShearPassContextOf(c.mode);
        EXPECT_EQ(PrepareShearPass(context), c.mustRun) << c.mode;
        EXPECT_EQ(context.layerCount, 1) << "filled all the same";
        EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
        EndShearPass(nullptr, context, nullptr);
    }

    // A laminate whose compliances cannot be computed has nothing to pass.
    MakeShearPly("NoE1", {DBL_MAX, IsoE, IsoG, IsoNu, 2 * MM}, IsoG, IsoG, Homogeneous);
    BuildLayers({{"NoE1", 0, 2 * MM}}, "Undefined");
    ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_STIFFNESS);
    EXPECT_EQ(PrepareShearPass(context), 0);
    EndShearPass(nullptr, context, nullptr);
}

// The pass runs only on a laminate with as many layers as it says it has;
// the count of an earlier pass that needed fewer layers answers for no more
// than those.
TEST_F(ShearPassTest, PreparationCountsTheLayersOfTheLaminate)
{
    Handle laminate = BuildLayers({{"ISO", 0, 2 * MM}, {"ISO", 45, 2 * MM}, {"ISO", 90, 2 * MM}});
    struct Case {
        int layerCount;
        int mustRun;
    };
    const Case cases[] = {{2, 1}, {2, 1}, {3, 1}, {3, 1}, {4, 0}, {1, 1}, {3, 1}};
    for (const Case& c : cases) {
        SetItemIntVar(VRL_n, c.layerCount, laminate);
        ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_STRESSES);
        EXPECT_EQ(PrepareShearPassWithoutMatrices(context), c.mustRun) << c.layerCount;
        EndShearPass(nullptr, context, nullptr);
    }
}

// A count that a pass of another mode kept answers only for its laminate
// and as far as it counted.
TEST_F(ShearPassTest, PreparationTakesAnotherModesCountOnlyForItsLaminate)
{
    Handle three = BuildLayers({{"ISO", 0, 2 * MM}, {"ISO", 45, 2 * MM}, {"ISO", 90, 2 * MM}}, "Three");
    Handle one = BuildLayers({{"ISO", 0, 2 * MM}}, "One");
    struct Case {
        int mode;
        Handle laminate;
        int layerCount;
        int mustRun;
    };
    const Case cases[] = {
        {SHEAR_PASS_STIFFNESS, three, 3, 1}, {SHEAR_PASS_STRESSES, one, 3, 0},   {SHEAR_PASS_CORRECTION, three, 3, 1},
        {SHEAR_PASS_STRESSES, three, 3, 1},  {SHEAR_PASS_CORRECTION, one, 2, 0}, {SHEAR_PASS_STIFFNESS, three, 2, 1},
        {SHEAR_PASS_CORRECTION, three, 2, 1}, {SHEAR_PASS_STRESSES, three, 4, 0},
    };
    for (const Case& c : cases) {
        SetCurrentItem(c.laminate);
        SetItemIntVar(VRL_n, c.layerCount, c.laminate);
        ShearPassContext& context = ShearPassContextOf(c.mode);
        EXPECT_EQ(PrepareShearPassWithoutMatrices(context), c.mustRun)
            << "mode " << c.mode << " laminate " << (c.laminate == three ? "three" : "one") << " count "
            << c.layerCount;
        EndShearPass(nullptr, context, nullptr);
    }
}

} // namespace
