// A small hand-built cylinder work model written as the solver's run files:
// the checked-in golden run directory byte for byte, the plies side file
// against the laminate stiffness records, the ends' edge cases, and a run of
// the Korvan solver read back into "ELMER_POST" whose axial resultants
// balance the applied load.
#include "elmerfixture.h"
#include "workmodel_support.h"

#include "beam/beam_fixture.h"
#include "fes/fes.h"
#include "support/failuresetup.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

using namespace workmodel_test;

namespace {

// Builds small cylinder models by hand, hands them to the Elmer writers, and checks the written
// files, the results read back and the per-element failure evaluation. The fixture sets up the
// materials, laminates, stringer section, shell and end conditions. Build then turns these into
// nodes and elements whose fixed numbering the expected values rely on. Some tests stop after
// writing, some set resultants directly and evaluate them, and the rest write, solve and store in
// that order. The analysis flags are a global that Build copies into the model, so a test sets
// them before building or overrides the copy afterwards.
constexpr double kRadius = 0.5, kLength = 0.8;

// The ElmerScene base is constructed before SetUp runs, so HOME, TMPDIR and the solver tree
// already point into the scratch folder when SetUp prepares the run directory. TearDown runs
// before either base is destroyed.
class CylinderFilesTest : public BeamTest, public ElmerScene {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use its case item and helpers.
        BeamTest::SetUp();
        Handle carbon = MakePly("cfrp");
        SetItemDoubleVar(3.5e9, VRP_G_23, carbon);
        SetItemDoubleVar(CarbonEpoxy.G12, VRP_G_31, carbon);
        SetItemDoubleVar(9.5e9, VRP_E_3, carbon);
        SetItemDoubleVar(0.28, VRP_nu_13, carbon);
        SetItemDoubleVar(0.45, VRP_nu_23, carbon);
        SetItemDoubleVar(1600.0, VRP_rho, carbon);
        // Both stacks read the same from either face, so their coupling matrix B is zero apart
        // from rounding.
        Skin("A", {0, 90, 90, 0});
        Skin("B", {45, -45, 0, 0, -45, 45});
        Wall("W", 4);
        SetCurrentItem(caseItem);
        Section(CS_STIFF_T, "W", "W", {{VRCS_ai, 0.04}, {VRCS_bi, 0.05}}, "Stringer");
        SetCurrentItem(caseItem);
        shell = CreateStoreItem(IT_CYLSHELL);
        SetItemStrTblVar(VRSH_Laminate, shell, 0, "A");
        SetItemStrTblVar(VRSH_Laminate, shell, 1, "B");
        SetItemStrTblVar(VRSH_AxialStfName, shell, 0, "Stringer");
        SetCurrentItem(caseItem);
        bc = CreateStoreItem(IT_BCOND);
        // These two values reappear in korvan.sif as Deflection 1 = 0.001 at the near end and
        // Deflection 3 = 0.25 at the far end. A clamped near end is therefore held at a
        // displacement of 0.001 along x, not at zero.
        SetItemDoubleVar(1e-3, VRBC_X0DX, bc);
        SetItemDoubleVar(0.25, VRBC_XLDZ, bc);
        SetCurrentItem(caseItem);
        // A fatal failure here makes the test framework skip the test body, so no test writes
        // without a prepared run directory.
        ASSERT_EQ(PrepareElmerRunDirectory(), 1);
        FeAnalysisFlags = 0x81;
    }
    void TearDown() override
    {
        // The flags are global and would otherwise carry over into the next test in the same
        // process.
        FeAnalysisFlags = 0;
        BeamTest::TearDown();
    }

    // Layers are added in the order of the list, and the case is made current again at the end so
    // that the next item is not created while the laminate is current.
    void Skin(const char* name, std::initializer_list<double> angles)
    {
        MakeLaminate(name);
        for (double angle : angles)
            Layer("cfrp", angle);
        Mark(MOD_STOP);
        RebuildLaminateLayers(1, 0);
        SetCurrentItem(caseItem);
    }

    // A cylinder of nAround x nAlong shells along x (the first half of the
    // rings laminate A, the rest B), with end beams from the centre nodes at
    // each supported end and, when asked, a stringer of beams along the nodes
    // at angle 0. Near and far end masks as given.
    void Build(FeWorkModel& m, int nAround, int nAlong, int nearMask, int farMask, bool stringer)
    {
        m.object = shell;
        m.bcItem = bc;
        // This is a copy, so changing FeAnalysisFlags after Build does not reach the model.
        m.analysisFlags = FeAnalysisFlags;
        m.dimA = kLength;
        m.dimB = m.dimC = 2 * kRadius;
        // Bits 1 and 2 mark a free near and far end, bits 4 and 8 a mask of exactly 64 there.
        // Masks 63 and 0 give 2, masks 64 and 63 give 4, and masks 7 and 63 give 0.
        m.endFlags = (nearMask == 0 ? 1 : 0) | (farMask == 0 ? 2 : 0) | (nearMask == 64 ? 4 : 0) |
                     (farMask == 64 ? 8 : 0);
        m.endConditions = CreateArray(2, SK_INT_TBL);
        SetIntArrayElem(0, m.endConditions, nearMask);
        SetIntArrayElem(1, m.endConditions, farMask);
        m.laminateDensity = CreateArray(2, SK_DBL_TBL);
        SetDoubleArrayElem(0, m.laminateDensity, 1600.0);
        SetDoubleArrayElem(1, m.laminateDensity, 1600.0);
        m.laminateOffset = CreateArray(2, SK_DBL_TBL);
        m.laminates = CreateArray(2, SK_HND_TBL);
        SetHandleArrayElem(0, m.laminates, FindItemByName("A", VRL_Name, IT_LAMINATE));
        SetHandleArrayElem(1, m.laminates, FindItemByName("B", VRL_Name, IT_LAMINATE));
        // Gives the 0-based index of node k on ring j. The remainder closes the circle: with 4
        // nodes around, node(1, 4) is 4 + 0 = 4, the first node of ring 1, so the last shell of a
        // ring joins up with the first.
        auto node = [nAround](int j, int k) { return j * nAround + k % nAround; };
        for (int j = 0; j <= nAlong; ++j)
            for (int k = 0; k < nAround; ++k) {
                const double phi = 2 * PI * k / nAround;
                AddNode(m, kLength * j / nAlong, kRadius * std::cos(phi), kRadius * std::sin(phi));
            }
        // The centre nodes follow all the ring nodes, so ring indices stay j * nAround + k. They
        // are added even for free ends: a 4 x 2 cylinder has 12 ring nodes plus these two, indices
        // 12 and 13, which gives the 14 nodes in every header checked below.
        m.endNode0 = AddNode(m, 0, 0, 0);
        m.endNode1 = AddNode(m, kLength, 0, 0);
        // Shells are numbered ring by ring, element j * nAround + k, and the result checks index
        // them that way. The test 2 * j < nAlong gives rings 0 and 1 of four to laminate A, and
        // ring 0 of two. With a single ring everything is laminate A.
        for (int j = 0; j < nAlong; ++j)
            for (int k = 0; k < nAround; ++k)
                AddElement(m, 1, 2 * j < nAlong ? 0 : 1, node(j, k), node(j + 1, k), node(j + 1, k + 1),
                           node(j, k + 1));
        // Bodies 0 and 1 are the two skins, and each group of beams that is really present takes
        // the next number. With both ends supported and a stringer, these are 2, 3 and 4, written
        // 1-based as bodies 3, 4 and 5. With a free far end the stringer moves down to 3.
        int body = 2;
        if (nearMask != 0) {
            for (int k = 0; k < nAround; ++k)
                AddElement(m, 7, body, m.endNode0, node(0, k));
            ++body;
        }
        if (farMask != 0) {
            for (int k = 0; k < nAround; ++k)
                AddElement(m, 7, body, m.endNode1, node(nAlong, k));
            ++body;
        }
        // The stringer elements come last, one per ring along the nodes with k = 0. Tests find
        // them by counting past the shells and end beams or by taking the last element.
        if (stringer) {
            m.axialStiffenerCount = 1;
            m.beamSectionCount = 1;
            for (int j = 0; j < nAlong; ++j)
                AddElement(m, 2, body, node(j, 0), node(j + 1, 0), -1);
        }
    }

    std::string RunFile(const char* name) const { return ReadFile(ElmerFilePath(name)); }

    // The cylinder clamped at its near end and pulled by P at its far ring,
    // written, solved by the Korvan solver and read back.
    void PullThroughSolver(FeWorkModel& m, int nAround, int nAlong, double P, bool stringer)
    {
        // Mask 63 holds all six deflections at the near end, while mask 0 leaves the far end
        // without beams or boundary so that the nodal loads act freely.
        Build(m, nAround, nAlong, 63, 0, stringer);
        // The last ring starts at node nAlong * nAround. With 12 nodes around, 6000 is shared as
        // 500 per node.
        for (int k = 0; k < nAround; ++k)
            SetDoubleArrayElem(nAlong * nAround + k, Table(m.shellNodeFx, SK_DBL_TBL), P / nAround);
        // Writing, solving and storing must follow each other, since each step uses what the one
        // before left in the run directory. A failed ASSERT returns only from this helper, so
        // callers test HasFatalFailure before they use the results.
        ASSERT_EQ(WriteElmerModelInput(m), 1);
        ASSERT_EQ(RunElmerSolver(), 1) << ElmerRunFailureText.value_or("");
        ASSERT_EQ(StoreElmerRunResults(m), 1);
    }

    Handle shell = nullptr, bc = nullptr;
};

// Copies the bytes rather than casting the pointer, which avoids alignment trouble. Bytes beyond
// the last whole double are dropped, so callers check the number of values as well.
std::vector<double> AsDoubles(const std::string& bytes)
{
    std::vector<double> values(bytes.size() / sizeof(double));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

const char* const GoldenFiles[] = {"mesh.header",  "mesh.nodes",   "mesh.elements", "mesh.boundary",
                                   "mesh.elements.data", "korvan.sif", "kvtoelmm.bin", "kvplies.txt",
                                   "kvpointld.bin", "boundbmk.bin", "beammass.bin"};

TEST_F(CylinderFilesTest, TheGoldenRunDirectoryIsWrittenByteForByte)
{
    FeWorkModel m;
    // Near mask 7 holds deflections 1 to 3 and far mask 63 holds 1 to 6, so the two boundary
    // conditions differ in length. There are 8 shells, 4 + 4 end beams and 2 stringer beams, the
    // 18 elements of the header.
    Build(m, 4, 2, 7, 63, true);
    // Node index 5 is the second node of the middle ring. It is the only one loaded, so the value
    // must turn up in exactly that record of kvpointld.bin.
    SetDoubleArrayElem(5, Table(m.shellNodeFx, SK_DBL_TBL), 125.0);
    ASSERT_EQ(WriteElmerModelInput(m), 1);
    const std::string golden = std::string(KORVAN_TEST_DATA_DIR) + "/elmer/golden_cylinder/";
    // EXPECT_TRUE on a comparison keeps a mismatch from printing two whole files, some of them
    // binary.
    for (const char* name : GoldenFiles)
        EXPECT_TRUE(RunFile(name) == ReadFile(golden + name)) << name << " differs from the checked-in file";

    // The parts of the files a reader can check by hand.
    const std::string sif = RunFile("korvan.sif");
    EXPECT_EQ(sif.find(ReadFile(ElmerFilePath("template/linear.sif"))), 0u) << "the template comes first";
    for (const char* text : {"\nBody 1\n  Equation = 1\n  Material = 1\n  Body Force =1\nEnd\n",
                             "\nBody 3\n  Equation = 1\n  Material = 3\nEnd\n",
                             "\nMaterial 3\n  Material Type = String boundbm\n",
                             "\nMaterial 5\n  Material Type = String beam3d\n",
                             "\nBoundary Condition 1\n  Target Boundaries(1) = Integer 1\n  Deflection 1 = Real 0.001\n"
                             "  Deflection 2 = Real 0\n  Deflection 3 = Real 0\n End\n",
                             "  Deflection 3 = Real 0.25\n  Deflection 4 = Real 0\n  Deflection 5 = Real 0\n"
                             "  Deflection 6 = Real 0\n End\n"})
        EXPECT_NE(sif.find(text), std::string::npos) << text;
    // Two skins, two ends and the stringer make five bodies, so there must be no sixth.
    EXPECT_EQ(sif.find("Body 6"), std::string::npos);
    EXPECT_EQ(RunFile("mesh.header"), "       14        18         2\n        3\n      101         2 \n"
                                      "      202        10 \n      404         8 \n");
    // The first shell was added with nodes 0, 4, 5, 1. In 1-based numbers that is 1, 5, 6, 2, and
    // the file starts one corner earlier, giving 2 1 5 6. The expected line is 70 characters long
    // with its newline.
    const std::string elements = RunFile("mesh.elements");
    EXPECT_EQ(elements.substr(0, 70), "        1         1       404         2         1         5         6\n");
    const std::vector<double> stiffness = AsDoubles(RunFile("boundbmk.bin"));
    // One 12 x 12 record for each beam body, in body order: the near end at 0, the far end at 144
    // and the stringer at 288.
    ASSERT_EQ(stiffness.size(), 3u * 144);
    const double r = 2 * kRadius * 0.02, L = kRadius;
    EXPECT_DOUBLE_EQ(stiffness[144 + 12 * 1 + 1], 12 * 1e16 * (PI / 4) * std::pow(r, 4) / (L * L * L));
    EXPECT_EQ(stiffness[0], 0.0) << "the near end's beams slide radially (mask without bit 6)";
    // The stringer: a T of 1 mm aluminium, web 40 mm and foot 50 mm wide.
    const double A = (0.04 + 0.05) * 0.001;
    // The stringer's record holds section values, not a stiffness matrix: the area 9e-5 at 0, E A
    // at 3, the length at 11 and the mass per length at 12.
    EXPECT_NEAR(stiffness[288 + 0], A, 1e-12);
    EXPECT_NEAR(stiffness[288 + 3], Ealu * A, 1e-6 * Ealu * A);
    EXPECT_NEAR(stiffness[288 + 12], RhoAlu * A, 1e-9);
    EXPECT_EQ(stiffness[288 + 11], 1.0) << "a unit length";
    const std::vector<double> mass = AsDoubles(RunFile("beammass.bin"));
    ASSERT_EQ(mass.size(), 144u);
    // These are the axial entries of a consistent beam mass matrix for unit length: rho A / 3 on
    // the diagonal and rho A / 6 between the two end nodes.
    EXPECT_NEAR(mass[0], 140 * RhoAlu * A / 420, 1e-12);
    EXPECT_NEAR(mass[6], 70 * RhoAlu * A / 420, 1e-12);
    const std::vector<double> loads = AsDoubles(RunFile("kvpointld.bin"));
    // Each node has a record of ten 8-byte slots, loaded or not. Slot 4 holds the force along x.
    ASSERT_EQ(loads.size(), 14u * 10);
    EXPECT_EQ(loads[10 * 5 + 4], 125.0);
    int32_t number = 0;
    // The first slot of a record holds the 1-based node number as a 32-bit integer, so it is read
    // from the bytes and not from the doubles. Offset 80 * 13 is the last of the 14 records. The
    // temporary string lives until the end of this statement, which is long enough for the copy.
    std::memcpy(&number, RunFile("kvpointld.bin").data() + 80 * 13, 4);
    EXPECT_EQ(number, 14);
}

// A = sum Qbar t, B = sum Qbar (z1^2 - z0^2) / 2, D = sum Qbar (z1^3 - z0^3) / 3
// of the plies listed in kvplies.txt, against the record of kvtoelmm.bin.
TEST_F(CylinderFilesTest, PliesSideFileGivesTheLaminateStiffnessOfEachRecord)
{
    FeWorkModel m;
    Build(m, 4, 2, 63, 63, false);
    ASSERT_EQ(WriteElmerModelInput(m), 1);
    const std::vector<double> records = AsDoubles(RunFile("kvtoelmm.bin"));
    // Two laminates with 36 doubles each: A, B and D take entries 0 to 26, row by row.
    ASSERT_EQ(records.size(), 72u);
    std::istringstream plies(RunFile("kvplies.txt"));
    std::string word;
    int laminates = 0;
    plies >> word >> laminates;
    ASSERT_EQ(laminates, 2);
    for (int l = 0; l < laminates; ++l) {
        int number = 0, count = 0;
        std::string pliesWord;
        plies >> word >> number >> pliesWord >> count;
        ASSERT_EQ(number, l + 1);
        std::vector<std::array<double, 12>> rows(count);
        double h = 0.0;
        for (auto& row : rows) {
            for (double& value : row)
                plies >> value;
            // Column 0 is the ply thickness. The total is needed before the stiffness sums because
            // z starts at -h / 2.
            h += row[0];
        }
        double A[9] = {}, B[9] = {}, D[9] = {};
        // For four equal plies of thickness t the first runs from -2t to -t. It adds Q t to A,
        // -1.5 Q t^2 to B and 7/3 Q t^3 to D, and the matching last ply adds +1.5 Q t^2 to B, so B
        // cancels.
        double z0 = -h / 2;
        for (const auto& row : rows) {
            // Column 1 is the ply angle and goes to QbarAt separately. The other columns are
            // picked out of file order to suit the fields of PlyConstants.
            const PlyConstants k = {row[2], row[3], row[8], row[5], row[0]};
            const std::array<double, 9> Q = QbarAt(k, row[1]);
            const double z1 = z0 + row[0];
            for (int i = 0; i < 9; ++i) {
                A[i] += Q[i] * (z1 - z0);
                B[i] += Q[i] * (z1 * z1 - z0 * z0) / 2;
                D[i] += Q[i] * (z1 * z1 * z1 - z0 * z0 * z0) / 3;
            }
            z0 = z1;
        }
        const double* record = &records[36 * l];
        for (int i = 0; i < 9; ++i) {
            // Tolerances scale with the leading stiffness term, not with the value compared,
            // because B and several coupling terms are zero and would leave no room for rounding.
            EXPECT_NEAR(record[i], A[i], 1e-6 * A[0]) << "laminate " << l << " A " << i;
            EXPECT_NEAR(record[9 + i], B[i], 1e-6 * A[0] * h) << "laminate " << l << " B " << i;
            EXPECT_NEAR(record[18 + i], D[i], 1e-6 * D[0]) << "laminate " << l << " D " << i;
        }
        EXPECT_DOUBLE_EQ(record[33], h);
        EXPECT_NEAR(record[32], 1600.0, 1e-9) << "density";
        EXPECT_GT(record[27], 0.0);
        EXPECT_GT(record[30], 0.0);
    }
}

// With both masks 0 no end beam or boundary is written, yet the header still counts the two centre
// nodes and lists types 101 and 202 with a count of zero.
TEST_F(CylinderFilesTest, FreeEndsAndShellOnlyModels)
{
    FeWorkModel m;
    Build(m, 4, 2, 0, 0, false);
    ASSERT_EQ(WriteElmerModelInput(m), 1);
    EXPECT_EQ(RunFile("mesh.header"),
              "       14         8         0\n        2\n      101         0 \n      202         0 \n"
              "      404         8 \n");
    EXPECT_EQ(RunFile("mesh.boundary"), "");
    EXPECT_EQ(RunFile("boundbmk.bin"), "");
    EXPECT_EQ(RunFile("korvan.sif").find("Boundary Condition"), std::string::npos);
    EXPECT_EQ(RunFile("korvan.sif").find("boundbm"), std::string::npos);
    EXPECT_EQ(RunFile("mesh.elements.data"), "");

    // An end mask of exactly 64 writes the end beams but no boundary.
    FeWorkModel held;
    Build(held, 4, 2, 64, 63, false);
    ASSERT_EQ(WriteElmerModelInput(held), 1);
    // 8 shells and 4 + 4 end beams make 16 elements, but only the far end has a boundary.
    EXPECT_EQ(RunFile("mesh.header").substr(0, 30), "       14        16         1\n");
    // The boundary element takes number 17, following the 16 mesh elements, and sits on node 14,
    // the far centre node. Boundaries are numbered as they are written, so the far end is boundary
    // 1 here, although it would be 2 if the near end had one.
    EXPECT_EQ(RunFile("mesh.boundary"), "       17         1        -1        -1       101        14\n");
}

TEST_F(CylinderFilesTest, MissingObjectsAndAZeroArealMassStopOrZeroTheirRecords)
{
    FeWorkModel m;
    Build(m, 4, 2, 63, 63, false);
    // The model already holds valid laminate handles from Build. The write still has to fail, so
    // the name stored in the shell counts.
    SetItemStrTblVar(VRSH_Laminate, shell, 1, "Missing");
    EXPECT_EQ(WriteElmerModelInput(m), 0);
    {
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        EXPECT_NE(ElmerRunFailureText.value_or("").find("Missing"), std::string::npos);
    }
    FeWorkModel beams;
    Build(beams, 4, 2, 63, 63, true);
    // The valid laminate is put back so that only the unknown stringer name can stop this write.
    SetItemStrTblVar(VRSH_Laminate, shell, 1, "B");
    SetItemStrTblVar(VRSH_AxialStfName, shell, 0, "Nowhere");
    EXPECT_EQ(WriteElmerModelInput(beams), 0);
    {
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        EXPECT_NE(ElmerRunFailureText.value_or("").find("Nowhere"), std::string::npos);
    }
    // The shell still names the unknown stringer, but this model has no stringer elements, so the
    // write succeeds. Entry 32 must be 0 although the ply density and the model's laminate density
    // are both still 1600.
    SetItemDoubleVar(0.0, VRL_m_A, FindItemByName("A", VRL_Name, IT_LAMINATE));
    FeWorkModel light;
    Build(light, 4, 2, 63, 63, false);
    ASSERT_EQ(WriteElmerModelInput(light), 1);
    EXPECT_EQ(AsDoubles(RunFile("kvtoelmm.bin"))[32], 0.0);
}

// The cylinder clamped at its near end and pulled by P at its far ring:
// the Korvan solver's resultants, read back, carry P across every ring.
TEST_F(CylinderFilesTest, AnAxialLoadThroughTheSolverBalancesAcrossEveryRing)
{
    const int nAround = 12, nAlong = 4;
    const double P = 6000.0;
    FeWorkModel m;
    PullThroughSolver(m, nAround, nAlong, P, false);
    if (HasFatalFailure())
        return;
    const Handle item = FindItemByName("ELMER_POST", VRIM_Name, IT_FEIMPORT);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, GetCurrentItem(IT_FEIMPORT));
    // The shells are flat facets, so their width is the chord and not the arc: with 12 around,
    // 0.2588 against 0.2618. The arc would put the sum about 1 percent off, far outside the
    // tolerance.
    const double width = 2 * kRadius * std::sin(PI / nAround);
    for (int j = 0; j < nAlong; ++j) {
        double force = 0.0;
        for (int k = 0; k < nAround; ++k)
            force += GetItemDoubleTblVar(VRIM_f1, item, j * nAround + k) * width;
        EXPECT_NEAR(force, P, 1e-6 * P) << "ring " << j;
    }
    // The far end moves away and the extremes were filled from the elements.
    EXPECT_GT(GetItemDoubleVar(VRIM_U_x_max, item), 0.0);
    EXPECT_LT(GetItemIntVar(item, VRIM_U_x_max_E), nAround * nAlong);
    // The largest axial displacement must belong to the last ring, elements 36 to 47.
    EXPECT_GE(GetItemIntVar(item, VRIM_U_x_max_E), nAround * (nAlong - 1));
    // Equal shells share P evenly, so every resultant is 6000 / (12 * 0.2588), about 1932,
    // whichever laminate the ring has.
    EXPECT_NEAR(GetItemDoubleVar(VRIM_N_x_max, item), P / (nAround * width), 1e-6 * P);
}

} // namespace

namespace {

// The same cylinder for failure: each shell's reserve factor is the plain
// first-ply failure of its laminate under the resultants stored for it.
TEST_F(CylinderFilesTest, ElementReserveFactorsAreThePlainFirstPlyFailureOfTheStoredResultants)
{
    const Handle carbon = FindItemByName("cfrp", VRP_Name, IT_PLY);
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    SetItemDoubleVar(1.25, VRG_FoSv, options);
    MakeUnidirectionalPly(carbon);
    AddCarbonStrengthSets(carbon);
    // This has to be set before PullThroughSolver, where Build copies it. The 0x100 bit asks for
    // the failure evaluation.
    FeAnalysisFlags = 0x101;
    const int nAround = 8, nAlong = 2;
    const double P = -4.0e4;
    FeWorkModel m;
    PullThroughSolver(m, nAround, nAlong, P, false);
    if (HasFatalFailure())
        return;
    const Handle item = m.feItem;
    EXPECT_EQ(GetItemIntVar(item, VRIM_FPFresults), 1);
    EXPECT_EQ(GetItemDoubleVar(VRIM_FoSv, item), GetItemDoubleVar(VRG_FoSv, options)) << "the options kept";
    EXPECT_EQ(GetItemIntVar(item, VRIM_StressPlaneM), GetItemIntVar(options, VRG_StressPlaneM));
    const int vars[8] = {VRIM_f1, VRIM_f2, VRIM_f3, VRIM_m1, VRIM_m2, VRIM_m3, VRIM_q1, VRIM_q2};
    double smallest = DBL_MAX;
    // Each element's eight stored resultants are turned into a loading and run through the
    // ordinary laminate analysis, giving a reserve factor to compare with the stored one.
    for (int i = 0; i < nAround * nAlong; ++i) {
        double resultants[8];
        for (int k = 0; k < 8; ++k)
            resultants[k] = GetItemDoubleTblVar(vars[k], item, i);
        const Handle laminate = GetHandleArrayElem(m.laminates, GetIntArrayElem(m.elemLaminate, i));
        const Handle loading = CreateVirtualLoading(resultants);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ASSERT_EQ(LamCalcFailureAtLoad(0.0), 1);
        const double rf = GetItemDoubleVar(VRL_RF, GetCurrentItem(IT_LAMRESRF));
        EXPECT_NEAR(GetItemDoubleTblVar(VRIM_RF, item, i), rf, 1e-9 * rf) << "element " << i;
        smallest = std::min(smallest, rf);
        // The laminate is made current again so that its results are the ones deleted. Many
        // elements share a laminate, and each pass should start without the previous results and
        // loading.
        SetCurrentItem(laminate);
        LamDeleteResults();
        DeleteStoreItem(loading);
    }
    EXPECT_LT(smallest, 1e3) << "the load is large enough to matter";
    EXPECT_NEAR(GetItemDoubleVar(VRIM_RF_min, item), smallest, 1e-9 * smallest);
    EXPECT_EQ(FindItemByName("PFEA_VIRT", VRD_Name, IT_LOADING), nullptr) << "no temporary loading is left";
}

} // namespace

namespace {

// Element evaluation without a solver run: resultants set by hand.
TEST_F(CylinderFilesTest, ElementEvaluationByFlagsAndElementsWithoutLaminate)
{
    const Handle carbon = FindItemByName("cfrp", VRP_Name, IT_PLY);
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    MakeUnidirectionalPly(carbon);
    AddCarbonStrengthSets(carbon);
    const double Nx = 1.0e5;
    // (A^-1)_11 Nx of the cross-ply A [0/90/90/0] from the ply constants.
    std::array<double, 9> A{};
    // The laminate is symmetric and has only 0 and 90 degree plies, so bending and shear coupling
    // vanish and the strain follows from the 2 x 2 block A[0], A[1], A[3], A[4] alone.
    for (double angle : {0.0, 90.0, 90.0, 0.0}) {
        const std::array<double, 9> Q = QbarAt(CarbonEpoxy, angle);
        for (int k = 0; k < 9; ++k)
            A[k] += Q[k] * CarbonEpoxy.t;
    }
    const double epsX = Nx * A[4] / (A[0] * A[4] - A[1] * A[3]);

    const struct {
        const char* name;
        int flags;
        bool strains, rf;
    } cases[] = {
        {"load response", 0x80, true, false},
        {"failure", 0x100, true, true},
        {"neither", 0x0, false, false},
    };
    for (const auto& c : cases) {
        FeWorkModel m;
        Build(m, 4, 1, 0, 0, false);
        m.analysisFlags = c.flags;
        // The table has entries 0 and 1 only. The element is loaded like the others, so its
        // undefined results come from the laminate index and not from a lack of load.
        SetIntArrayElem(3, m.elemLaminate, 7); // no such laminate
        for (int i = 0; i < 4; ++i)
            SetDoubleArrayElem(i, Table(m.elemF1, SK_DBL_TBL), Nx);
        CreateElmerPostImportItem(m);
        EvaluateFeElementFailures(m);
        const Handle item = m.feItem;
        if (c.strains)
            EXPECT_NEAR(GetItemDoubleTblVar(VRIM_eps_xm, item, 0), epsX, 1e-9 * epsX) << c.name;
        else
            EXPECT_EQ(GetItemDoubleTblVar(VRIM_eps_xm, item, 0), DBL_MAX) << c.name;
        // DBL_MAX stands for an undefined value. With 0x80 alone the reserve factor table stays
        // empty, so its length is checked and element 3 is not read from it further down.
        if (c.rf)
            EXPECT_LT(GetItemDoubleTblVar(VRIM_RF, item, 0), 1e3) << c.name;
        else if (c.flags != 0)
            EXPECT_EQ(GetItemTblCount(VRIM_RF, item), 0) << c.name << ": no reserve factor is written";
        EXPECT_EQ(GetItemDoubleTblVar(VRIM_eps_xm, item, 3), DBL_MAX) << c.name << ": the element without laminate";
        if (c.flags != 0x80)
            EXPECT_EQ(GetItemDoubleTblVar(VRIM_RF, item, 3), DBL_MAX) << c.name;
        EXPECT_EQ(FindItemByName("PFEA_VIRT", VRD_Name, IT_LOADING), nullptr) << c.name;
        // Removes this case's import item so that the next case starts from its own.
        DeleteStoreItem(item);
    }
}

} // namespace

namespace {

// With a stringer of beam elements the rings' shells and the stringer share
// the load: shell resultants times their width plus the beam's axial force
// give P at every cut, the stringer in tension.
TEST_F(CylinderFilesTest, AStringerThroughTheSolverSharesTheAxialLoad)
{
    const int nAround = 12, nAlong = 4;
    const double P = 6000.0;
    FeWorkModel m;
    PullThroughSolver(m, nAround, nAlong, P, true);
    if (HasFatalFailure())
        return;
    const Handle item = m.feItem;
    const double width = 2 * kRadius * std::sin(PI / nAround);
    // Here 48 + 12 = 60. The far end is free and so adds no beams in between.
    const int firstBeam = nAround * nAlong + nAround; // after the shells and the near end's beams
    for (int j = 0; j < nAlong; ++j) {
        double shells = 0.0;
        for (int k = 0; k < nAround; ++k)
            shells += GetItemDoubleTblVar(VRIM_f1, item, j * nAround + k) * width;
        // A beam stores its axial force as a whole, while a shell stores force per width, so only
        // the shells' values are multiplied by the width.
        const double beam = GetItemDoubleTblVar(VRIM_f1, item, firstBeam + j);
        EXPECT_EQ(GetItemIntTblVar(VRIM_E_type, item, firstBeam + j), 2);
        EXPECT_NEAR(shells + beam, P, 1e-6 * P) << "ring " << j;
        EXPECT_GT(beam, 0.0) << "ring " << j;
        EXPECT_LT(beam, P / 2) << "ring " << j;
    }
}

} // namespace

namespace {

// Deleting the mesh folder makes the files in it impossible to create, since opening a file for
// writing does not create its directory. The write must return 0 and leave the path in the failure
// text.
TEST_F(CylinderFilesTest, AFileThatCannotBeCreatedStopsTheWritersWithItsName)
{
    FeWorkModel m;
    Build(m, 4, 1, 63, 63, false);
    std::filesystem::remove_all(std::filesystem::path(ElmerFilePath("mesh.nodes")).parent_path());
    EXPECT_EQ(WriteElmerModelInput(m), 0);
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    EXPECT_NE(ElmerRunFailureText.value_or("").find("mesh/mesh.nodes"), std::string::npos);
}

} // namespace

namespace {

// A stringer beam element under an axial force N: its isotropic walls carry
// the stress N / A, so with equal strengths in every direction the reserve
// factor is strength x A / N.
// A cross-section without shear stiffness has a singular section matrix and
// leaves the element undefined, as does a beam whose table entry is no
// cross-section.
TEST_F(CylinderFilesTest, BeamElementsAreEvaluatedThroughTheirCrossSection)
{
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    MakeUnidirectionalPly(ply);
    const double strength = 300e6;
    AddStrengthSets(ply, {{VRS_s1t, strength}, {VRS_s1c, strength}, {VRS_s2t, strength}, {VRS_s2c, strength},
                          {VRS_s6, strength}, {VRS_s5, strength}, {VRS_s4, strength}});
    const Handle stringer = FindItemByName("Stringer", VRCS_Name, IT_CROSSEC);
    FeWorkModel m;
    Build(m, 4, 1, 63, 63, true);
    m.analysisFlags = 0x100;
    const int beam = m.elemType->count - 1;
    // Points the stringer element at entry 2, just behind the two skins, where the next line puts
    // the cross-section.
    SetIntArrayElem(beam, m.elemLaminate, 2);
    SetHandleArrayElem(2, m.laminates, stringer);
    const double N = 1000.0, A = (0.04 + 0.05) * 0.001;
    SetDoubleArrayElem(beam, Table(m.elemF1, SK_DBL_TBL), N);
    CreateElmerPostImportItem(m);
    EvaluateFeElementFailures(m);
    const double rf = GetItemDoubleTblVar(VRIM_RF, m.feItem, beam);
    // The expected value is 300e6 * 9e-5 / 1000 = 27.
    EXPECT_NEAR(rf, strength * A / N, 1e-6 * rf);

    // The same element and result item are evaluated again, so the 27 stored before must be
    // replaced by the undefined value and not left standing.
    SetHandleArrayElem(2, m.laminates, FindItemByName("A", VRL_Name, IT_LAMINATE));
    EvaluateFeElementFailures(m);
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_RF, m.feItem, beam), DBL_MAX) << "no cross-section";

    double C[4][4];
    SetCurrentItem(stringer);
    ComputeCrossSectionProperties();
    EXPECT_EQ(SectionCompliance(C), 1);
    EXPECT_NEAR(C[0][0] * Ealu * A, 1.0, 1e-6);
    // The shear stiffness is cleared after the properties were computed and directly before the
    // call, so SectionCompliance sees the zero.
    SetItemDoubleVar(0.0, VRCS_GzA, stringer);
    EXPECT_EQ(SectionCompliance(C), 0) << "no shear stiffness: singular";
}

} // namespace

namespace {

// Natural frequencies and buckling load factors of the clamped cylinder
// through the Korvan solver: rising positive frequencies, and buckling
// factors that scale inversely with the load.
TEST_F(CylinderFilesTest, EigenvalueRunsThroughTheSolverStoreTheirModes)
{
    // Set before Build so that the model takes it over. No load is applied in this run.
    FeAnalysisFlags = 0x2;
    FeWorkModel free;
    Build(free, 8, 2, 63, 0, false);
    ASSERT_EQ(WriteElmerModelInput(free), 1);
    ASSERT_EQ(RunElmerSolver(), 1) << ElmerRunFailureText.value_or("");
    ASSERT_EQ(StoreElmerRunResults(free), 1);
    const int modes = GetItemTblCount(VRIM_mode_f, free.feItem);
    ASSERT_GE(modes, 2);
    for (int k = 1; k < modes; ++k)
        EXPECT_GE(GetItemDoubleTblVar(VRIM_mode_f, free.feItem, k), GetItemDoubleTblVar(VRIM_mode_f, free.feItem, k - 1));
    EXPECT_GT(GetItemDoubleTblVar(VRIM_mode_f, free.feItem, 0), 0.0);
    // The shapes are stored one after another in a single table. 8 nodes on each of 3 rings plus
    // the 2 centre nodes make the 26.
    EXPECT_EQ(GetItemTblCount(VRIM_N_dx, free.feItem) % 26, 0) << "whole mode shapes of the 26 nodes";

    // With both factors at 1, neither can scale the stored buckling factors.
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    SetItemDoubleVar(1.0, VRG_SF_g, options);
    double factors[2];
    const double loads[2] = {-1.0e4, -2.0e4};
    for (int run = 0; run < 2; ++run) {
        FeAnalysisFlags = 0x84;
        // Each load gets a freshly prepared run directory, so the second run does not start from
        // the first one's files.
        ASSERT_EQ(PrepareElmerRunDirectory(), 1);
        FeWorkModel m;
        PullThroughSolver(m, 8, 2, loads[run], false);
        if (HasFatalFailure())
            return;
        ASSERT_GE(GetItemTblCount(VRIM_mode_RF, m.feItem), 1);
        factors[run] = GetItemDoubleTblVar(VRIM_mode_RF, m.feItem, 0);
        EXPECT_GT(factors[run], 0.0);
    }
    // The critical load is the same in both runs, so half the load must give twice the factor.
    EXPECT_NEAR(factors[0], 2 * factors[1], 1e-6 * factors[0]);
}

} // namespace
