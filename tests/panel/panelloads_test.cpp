// A panel load on the panel's FE work model: the load records, and the nodal
// forces and moments they become, whose totals and moments about the panel
// corner must equal those of the applied loads on regular and irregular meshes.
#include "store/store_fixture.h"

#include "elmer/elmer.h"
#include "panel/panel.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double a = 0.6, b = 0.4;

enum class Mesh { Regular, Graded, Distorted };

class PanelLoadsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Fresh();
    }

    // A new panel load on a new, empty work model().
    void Fresh()
    {
        load = CreateStoreItem(IT_PLATELOAD);
        owned = std::make_unique<FeWorkModel>();
        model().loadItem = load;
        model().dimA = a;
        model().dimB = b;
        report.clear();
    }

    FeWorkModel& model() { return *owned; }
    const FeWorkModel& model() const { return *owned; }

    // A tensor grid of four-node shells over a x b: uniform, graded, or graded
    // with its interior nodes moved off the grid lines. Elements run
    // counter-clockwise, x lines outer.
    void BuildMesh(Mesh mesh)
    {
        const std::vector<double> xs = mesh == Mesh::Regular ? std::vector<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}
                                                             : std::vector<double>{0, 0.05, 0.15, 0.3, 0.38, 0.5, 0.6};
        const std::vector<double> ys = mesh == Mesh::Regular ? std::vector<double>{0, 0.1, 0.2, 0.3, 0.4}
                                                             : std::vector<double>{0, 0.07, 0.2, 0.26, 0.4};
        model().gridX = CreateArray(0, SK_DBL_TBL);
        model().gridY = CreateArray(0, SK_DBL_TBL);
        for (size_t i = 0; i < xs.size(); ++i)
            SetDoubleArrayElem(static_cast<int>(i), model().gridX, xs[i]);
        for (size_t j = 0; j < ys.size(); ++j)
            SetDoubleArrayElem(static_cast<int>(j), model().gridY, ys[j]);
        nx = model().gridCountX = static_cast<int>(xs.size());
        ny = model().gridCountY = static_cast<int>(ys.size());
        model().nodeCount = model().loadNodeCount = GenerateTensorGridNodes(model());
        if (mesh == Mesh::Distorted) {
            for (int i = 1; i + 1 < nx; ++i)
                for (int j = 1; j + 1 < ny; ++j) {
                    const int n = Node(i, j);
                    SetDoubleArrayElem(n, model().nodeX, GetDoubleArrayElem(model().nodeX, n) + 0.01 * std::sin(3.0 * n));
                    SetDoubleArrayElem(n, model().nodeY, GetDoubleArrayElem(model().nodeY, n) + 0.008 * std::cos(5.0 * n));
                }
        }
        for (Array** cell : {&model().elemType, &model().elemNodeCount, &model().elemN1, &model().elemN2, &model().elemN3,
                             &model().elemN4})
            *cell = CreateArray(0, SK_INT_TBL);
        int e = 0;
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < ny; ++j, ++e) {
                SetIntArrayElem(e, model().elemType, 1);
                SetIntArrayElem(e, model().elemNodeCount, 4);
                SetIntArrayElem(e, model().elemN1, Node(i, j));
                SetIntArrayElem(e, model().elemN2, Node(i + 1, j));
                SetIntArrayElem(e, model().elemN3, Node(i + 1, j + 1));
                SetIntArrayElem(e, model().elemN4, Node(i, j + 1));
            }
        model().shellElementCount = e;
    }

    int Node(int i, int j) const { return i * ny + j; }

    // The loads on the model and their distribution; the number of records
    // that reached no node.
    int Distribute()
    {
        EXPECT_EQ(ApplyPanelLoadsToModel(model(), &report), 1) << report;
        return DistributeLoadsToNodes(model(), &report);
    }

    // Sum over the nodes of the forces, and of the moments about the corner
    // (0, 0, 0) of the nodal forces plus the nodal moments.
    void NodalTotals(double force[3], double moment[3]) const
    {
        for (int k = 0; k < 3; ++k)
            force[k] = moment[k] = 0.0;
        for (int n = 0; n < model().nodeCount; ++n) {
            const double r[3] = {GetDoubleArrayElem(model().nodeX, n), GetDoubleArrayElem(model().nodeY, n),
                                 GetDoubleArrayElem(model().nodeZ, n)};
            const double F[3] = {GetDoubleArrayElem(model().nodeFx, n), GetDoubleArrayElem(model().nodeFy, n),
                                 GetDoubleArrayElem(model().nodeFz, n)};
            const double M[3] = {GetDoubleArrayElem(model().nodeMx, n), GetDoubleArrayElem(model().nodeMy, n),
                                 GetDoubleArrayElem(model().nodeMz, n)};
            for (int k = 0; k < 3; ++k)
                force[k] += F[k];
            moment[0] += r[1] * F[2] - r[2] * F[1] + M[0];
            moment[1] += r[2] * F[0] - r[0] * F[2] + M[1];
            moment[2] += r[0] * F[1] - r[1] * F[0] + M[2];
        }
    }

    Handle load = nullptr;
    std::unique_ptr<FeWorkModel> owned;
    std::string report;
    int nx = 0, ny = 0;
};

void Set(Handle item, std::initializer_list<std::pair<int, double>> values)
{
    for (const auto& [var, value] : values)
        SetItemDoubleVar(value, var, item);
}

// One applied load: how to put it on the panel load, and its resultant
// force and moment about the corner (0, 0, 0) worked out by hand.
struct AppliedLoad {
    const char* name;
    void (*apply)(Handle load);
    double force[3], moment[3];
    bool onStraightMeshLines; // an interior line load needs x or y lines that are straight
};

// Trapezoid q = A .. B over length L from 0: resultant and first moment.
constexpr double Resultant(double A, double B, double L) { return L * (A + B) / 2; }
constexpr double FirstMoment(double A, double B, double L) { return A * L * L / 2 + (B - A) * L * L / 3; }

// Bilinear pressure over a x b with corner values p00, pa0, pab, p0b.
constexpr double p00 = 1000, pa0 = 3000, pab = -500, p0b = 2000;
constexpr double PTotal = a * b * (p00 + pa0 + pab + p0b) / 4;
constexpr double PxMoment = a * a * b * (p00 / 12 + pa0 / 6 + pab / 6 + p0b / 12);
constexpr double PyMoment = a * b * b * (p00 / 12 + pa0 / 12 + pab / 6 + p0b / 6);

const AppliedLoad AppliedLoads[] = {
    {"point loads at a node and inside elements",
     [](Handle l) {
         const double rows[][3] = {{700, 0.5, 0.5}, {-300, 0.37, 0.61}, {250, 0.91, 0.13}};
         for (int i = 0; i < 3; ++i) {
             SetItemDoubleTblVar(i, rows[i][0], VRTL_aP, l);
             SetItemDoubleTblVar(i, rows[i][1], VRTL_axp, l);
             SetItemDoubleTblVar(i, rows[i][2], VRTL_ayp, l);
         }
     },
     {0, 0, 650},
     {700 * 0.2 - 300 * 0.61 * b + 250 * 0.13 * b, -(700 * 0.3 - 300 * 0.37 * a + 250 * 0.91 * a), 0},
     false},
    {"uniform normal load on edge 1", [](Handle l) { Set(l, {{VRTL_e1_nyA, 500}, {VRTL_e1_nyB, 500}}); },
     {0, 500 * a, 0}, {0, 0, 500 * a * a / 2}, false},
    {"linearly varying normal load on edge 4", [](Handle l) { Set(l, {{VRTL_e4_nxA, 200}, {VRTL_e4_nxB, 900}}); },
     {Resultant(200, 900, b), 0, 0}, {0, 0, -FirstMoment(200, 900, b)}, false},
    {"varying shear on edge 3", [](Handle l) { Set(l, {{VRTL_e3_nxyA, -100}, {VRTL_e3_nxyB, 300}}); },
     {Resultant(-100, 300, a), 0, 0}, {0, 0, -b * Resultant(-100, 300, a)}, false},
    {"varying bending moment on edge 2", [](Handle l) { Set(l, {{VRTL_e2_mxA, 40}, {VRTL_e2_mxB, 10}}); },
     {0, 0, 0}, {0, -Resultant(40, 10, b), 0}, false},
    {"interior line load along x on a mesh line",
     [](Handle l) { Set(l, {{VRTL_qxA, 800}, {VRTL_qxB, 200}, {VRTL_yq, 0.5}}); },
     {0, 0, Resultant(800, 200, a)}, {0.2 * Resultant(800, 200, a), -FirstMoment(800, 200, a), 0}, true},
    {"interior line load along x between mesh lines",
     [](Handle l) { Set(l, {{VRTL_qxA, 100}, {VRTL_qxB, 600}, {VRTL_yq, 0.37}}); },
     {0, 0, Resultant(100, 600, a)}, {0.37 * b * Resultant(100, 600, a), -FirstMoment(100, 600, a), 0}, true},
    {"line load along y on the boundary",
     [](Handle l) { Set(l, {{VRTL_qyA, 300}, {VRTL_qyB, 900}, {VRTL_xq, 1.0}}); },
     {0, 0, Resultant(300, 900, b)}, {FirstMoment(300, 900, b), -a * Resultant(300, 900, b), 0}, false},
    {"uniform pressure",
     [](Handle l) { Set(l, {{VRTL_p00, 1500}, {VRTL_pa0, 1500}, {VRTL_pab, 1500}, {VRTL_p0b, 1500}}); },
     {0, 0, 1500 * a * b}, {1500 * a * b * b / 2, -1500 * a * b * a / 2, 0}, false},
    {"bilinear pressure",
     [](Handle l) { Set(l, {{VRTL_p00, p00}, {VRTL_pa0, pa0}, {VRTL_pab, pab}, {VRTL_p0b, p0b}}); },
     {0, 0, PTotal}, {PyMoment, -PxMoment, 0}, false},
};

TEST_F(PanelLoadsTest, NodalLoadsHaveTheAppliedResultantsAndMomentsOnEveryMesh)
{
    for (Mesh mesh : {Mesh::Regular, Mesh::Graded, Mesh::Distorted}) {
        for (const AppliedLoad& applied : AppliedLoads) {
            if (mesh == Mesh::Distorted && applied.onStraightMeshLines)
                continue;
            SCOPED_TRACE(std::string(applied.name) + " on mesh " + std::to_string(static_cast<int>(mesh)));
            Fresh();
            BuildMesh(mesh);
            applied.apply(load);
            EXPECT_EQ(Distribute(), 0) << report;
            double force[3], moment[3];
            NodalTotals(force, moment);
            const double scale = 1e-9 * 1e4;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(force[k], applied.force[k], scale) << "force " << k;
                EXPECT_NEAR(moment[k], applied.moment[k], scale) << "moment " << k;
            }
        }
    }
}

TEST_F(PanelLoadsTest, PointLoadsOnANodeAtACentreAndOnASharedEdge)
{
    BuildMesh(Mesh::Regular);
    // Relative (0.5, 0.5) is node (3, 2); (0.25, 0.375) the centre of the
    // element between x lines 1, 2 and y lines 1, 2; (0.5, 0.375) lies on the
    // x line 3 shared by the elements of x columns 2 and 3.
    const double rows[][3] = {{100, 0.5, 0.5}, {80, 0.25, 0.375}, {60, 0.5, 0.375}};
    for (int i = 0; i < 3; ++i) {
        SetItemDoubleTblVar(i, rows[i][0], VRTL_aP, load);
        SetItemDoubleTblVar(i, rows[i][1], VRTL_axp, load);
        SetItemDoubleTblVar(i, rows[i][2], VRTL_ayp, load);
    }
    ASSERT_EQ(ApplyPanelLoadsToModel(model(), &report), 1);
    ASSERT_EQ(DistributeLoadsToNodes(model(), &report), 0);
    auto Fz = [&](int i, int j) { return GetDoubleArrayElem(model().nodeFz, Node(i, j)); };
    // The shared-edge load goes to the x column 2 element only (lower index):
    // corners (2..3) x (1..2); column 4 nodes get nothing from it.
    EXPECT_DOUBLE_EQ(Fz(4, 1), 0.0);
    EXPECT_DOUBLE_EQ(Fz(4, 2), 0.0);
    double column2 = 0.0;
    for (int i : {2, 3})
        for (int j : {1, 2})
            column2 += Fz(i, j);
    EXPECT_NEAR(column2, 100 + 60 + 80 / 2.0, 1e-9); // half of the centre load sits on x line 2
    EXPECT_NEAR(Fz(1, 1), 20.0, 1e-9);                  // a quarter of the centre load
    EXPECT_NEAR(Fz(1, 2), 20.0, 1e-9);
    EXPECT_NEAR(Fz(2, 1) + Fz(2, 2), 40.0 + 0.0, 1e-9); // x line 2 takes no share of the edge load
    EXPECT_NEAR(Fz(3, 2), 100.0 + 30.0, 1e-9);          // the node load whole, half of the edge load
    EXPECT_NEAR(Fz(3, 1), 30.0, 1e-9);
}

TEST_F(PanelLoadsTest, UndefinedOrUnplacedLoadsAreReportedNotDropped)
{
    BuildMesh(Mesh::Regular);
    SetItemDoubleVar(500.0, VRTL_P, load);           // single load never moved to the table
    Set(load, {{VRTL_e1_nyA, 100}});                 // B undefined
    Set(load, {{VRTL_p00, 1}, {VRTL_pa0, 2}, {VRTL_p0b, 3}}); // the corner (a, b) missing
    EXPECT_EQ(ApplyPanelLoadsToModel(model(), &report), 0);
    EXPECT_NE(report.find("corner (a, b) is not given"), std::string::npos) << report;
    EXPECT_EQ(model().pressureLoadCount, 0);
    report.clear();
    EXPECT_EQ(DistributeLoadsToNodes(model(), &report), 2);
    EXPECT_NE(report.find("Point load 1 of the panel load has no value"), std::string::npos) << report;
    EXPECT_NE(report.find("Line load 1 of the panel load has no value"), std::string::npos) << report;
    double force[3], moment[3];
    NodalTotals(force, moment);
    EXPECT_EQ(force[1], 0.0);
}

TEST_F(PanelLoadsTest, ElementsWithACornerOffThePlaneTakeNoLoad)
{
    BuildMesh(Mesh::Regular);
    SetDoubleArrayElem(Node(3, 2), model().nodeZ, 0.01); // lifts the four elements around it
    Set(load, {{VRTL_p00, 100}, {VRTL_pa0, 100}, {VRTL_pab, 100}, {VRTL_p0b, 100}});
    SetItemDoubleTblVar(0, 50.0, VRTL_aP, load);
    SetItemDoubleTblVar(0, 0.45, VRTL_axp, load);
    SetItemDoubleTblVar(0, 0.45, VRTL_ayp, load);
    EXPECT_EQ(Distribute(), 1);
    EXPECT_NE(report.find("Point load 1 of the panel load lies on no element"), std::string::npos) << report;
    double force[3], moment[3];
    NodalTotals(force, moment);
    EXPECT_NEAR(force[2], 100 * (a * b - 4 * 0.01), 1e-9);
    EXPECT_EQ(GetDoubleArrayElem(model().nodeFz, Node(3, 2)), 0.0);
}

TEST_F(PanelLoadsTest, ADegenerateElementGivesTheLoadToItsNearestCorner)
{
    // Corners on one line (zero area) and all in one point: no share by
    // distance can keep the moment, and none divides by zero.
    model().loadNodeCount = 4;
    ASSERT_EQ(DistributeLoadsToNodes(model(), &report), 0);
    const int nodes[4] = {0, 1, 2, 3};
    const double line[12] = {0, 0, 0, 0.1, 0, 0, 0.2, 0, 0, 0.3, 0, 0};
    const double P[3] = {0.12, 0.01, 0.0}, load[6] = {0, 0, 10.0, 0, 0, 0};
    DistributeNodalLoad(model(), P, line, nodes, 4, load, 1.0);
    const double point[12] = {0.2, 0, 0, 0.2, 0, 0, 0.2, 0, 0, 0.2, 0, 0};
    DistributeNodalLoad(model(), P, point, nodes, 4, load, 2.0);
    const double Q[3] = {0.2, 0.0, 0.0};
    DistributeNodalLoad(model(), Q, point, nodes, 4, load, 3.0);
    const double want[4] = {20.0 + 30.0, 10.0, 0.0, 0.0}; // coincident corners: the first
    for (int n = 0; n < 4; ++n)
        EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().nodeFz, n), want[n]) << n;
}

TEST_F(PanelLoadsTest, LoadRecordsOfThePanelLoad)
{
    // Without loads: four zero counts, no point or pressure tables, empty line tables.
    ASSERT_EQ(ApplyPanelLoadsToModel(model(), &report), 1);
    EXPECT_EQ(model().pointLoadCount + model().lineLoadCount + model().pressureLoadCount + model().patchLoadCount, 0);
    EXPECT_EQ(model().pointFz, nullptr);
    EXPECT_EQ(model().pressP00, nullptr);
    ASSERT_NE(model().lineX0, nullptr);
    EXPECT_EQ(model().lineX0->count, 0);

    // Point loads: a border position moves inside, magnitude 0 becomes 1e-10.
    SetItemDoubleTblVar(0, 0.0, VRTL_aP, load);
    SetItemDoubleTblVar(0, 0.0, VRTL_axp, load);
    SetItemDoubleTblVar(0, 1.0, VRTL_ayp, load);
    // Line loads: qx at y = 0 is on the edge, qy at x = 0.5 is not; an edge
    // load with only A set keeps B as stored.
    Set(load, {{VRTL_qxA, 1}, {VRTL_qxB, 2}, {VRTL_yq, 0.0}, {VRTL_qyA, 3}, {VRTL_qyB, 3}, {VRTL_xq, 0.5},
               {VRTL_e4_mxyA, 7}});
    SetItemDoubleTblVar(0, 900.0, VRTL_patch_P, load);
    SetItemDoubleTblVar(0, 0.5, VRTL_patch_xp, load);
    SetItemDoubleTblVar(0, 0.25, VRTL_patch_yp, load);
    SetItemDoubleTblVar(0, 0.2, VRTL_patch_a, load);
    SetItemDoubleTblVar(0, 0.1, VRTL_patch_b, load);
    ASSERT_EQ(ApplyPanelLoadsToModel(model(), &report), 1);
    ASSERT_EQ(model().pointLoadCount, 1);
    EXPECT_EQ(GetDoubleArrayElem(model().pointFz, 0), 1e-10);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().pointX, 0), 1e-10 * a);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().pointY, 0), 0.9999999999 * b);
    ASSERT_EQ(model().lineLoadCount, 3);
    EXPECT_EQ(GetIntArrayElem(model().lineOnEdge, 0), 1);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().lineSlope, 0), 1 / a);
    EXPECT_EQ(GetIntArrayElem(model().lineOnEdge, 1), 0);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().lineX0, 1), 0.5 * a);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().lineY1, 1), b);
    EXPECT_EQ(GetDoubleArrayElem(model().lineValueB, 2), DBL_MAX);
    EXPECT_EQ(GetDoubleArrayElem(model().lineDirMx, 2), -1.0); // e4 twisting moment enters Mx
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().lineX0, 2), a);
    // The patch: a record of its own, its corners around the centre.
    EXPECT_EQ(model().pressureLoadCount, 0);
    ASSERT_EQ(model().patchLoadCount, 1);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().pressX1, 0), 0.2);
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(model().pressY3, 0), 0.15);
    EXPECT_EQ(GetDoubleArrayElem(model().pressGradX, 0), 0.0);
}

TEST(TensorGridNodes, NodesRunAlongYWithinEachXLine)
{
    ASSERT_EQ(InitStore(), 0);
    {
        FeWorkModel model;
        std::unique_ptr<FeWorkModel> owned;
        model.gridX = CreateArray(0, SK_DBL_TBL);
        model.gridY = CreateArray(0, SK_DBL_TBL);
        for (int i = 0; i < 3; ++i)
            SetDoubleArrayElem(i, model.gridX, 10.0 + i);
        for (int j = 0; j < 2; ++j)
            SetDoubleArrayElem(j, model.gridY, 20.0 + j);
        model.gridCountX = 3;
        model.gridCountY = 2;
        ASSERT_EQ(GenerateTensorGridNodes(model), 6);
        const double want[6][2] = {{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}};
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(GetDoubleArrayElem(model.nodeX, n), want[n][0]) << n;
            EXPECT_EQ(GetDoubleArrayElem(model.nodeY, n), want[n][1]) << n;
            EXPECT_EQ(GetDoubleArrayElem(model.nodeZ, n), 0.0) << n;
        }
    }
    FreeStore();
}

} // namespace
