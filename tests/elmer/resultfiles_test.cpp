// The solver's result files read into the work model and the FE model item
// "ELMER_POST": canned files with permutation blocks, line ends, over-long
// lines, short tables and bad element numbers; eigenvalue files; the result
// extremes; and the copies and lookups of the FE model item.
#include "elmerfixture.h"
#include "workmodel_support.h"

#include "store/store_fixture.h"

#include <cfloat>
#include <cmath>

using namespace workmodel_test;

namespace {

// Every test gets a new fixture, so each starts with the same four nodes and two shells and may
// add to them freely.
class ElmerResultTest : public StoreTest, public ElmerScene {
protected:
    // The order matters: the store comes first, then the run directory, because ElmerFilePath
    // gives paths inside it. Nodes 0 to 2 lie on the x axis and node 3 at (0, 1, 0). Both shells
    // use all four nodes, the second starting from node 1.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(PrepareElmerRunDirectory(), 1);
        for (int i = 0; i < 3; ++i)
            AddNode(model, i, 0, 0);
        AddNode(model, 0, 1, 0);
        AddElement(model, 1, 0, 0, 1, 2, 3);
        AddElement(model, 1, 0, 1, 2, 3, 0);
    }
    void Write(const char* name, const std::string& text) { WriteFile(ElmerFilePath(name), text); }

    FeWorkModel model;
};

// The three deflection blocks fill nodeDx, nodeDy and nodeDz, one value line per node. The number
// after "Perm:" says how many lines to skip before the values, while "use previous" has none to
// skip.
TEST_F(ElmerResultTest, ShellResultTakesEveryValueLineOfAComponentAndChecksTheTableSizes)
{
    // One value for each of the four nodes: node 1 gets 2.5 and node 3 gets 4.5.
    const std::string values4 = "1.5\n2.5\n3.5\n4.5\n";
    const struct {
        const char* name;
        std::string text;
        bool failed;
        // The expected x displacement of node 1 and z displacement of node 3; they are not looked
        // at when the read fails. A permutation line taken for a value would shift them: in the
        // CRLF case the third block would read 9, 0, 0, 0 and give node 3 a 0 in place of 8.
        double dx1, dz3;
    } cases[] = {
        {"previous permutation for all components",
         "header\ndeflection 1\nPerm: use previous\n" + values4 + "deflection 2\nPerm: use previous\n" + values4 +
             "deflection 3\nPerm: use previous\n1\n2\n3\n-7.25e-3\n",
         false, 2.5, -7.25e-3},
        {"permutation lines skipped, CRLF line ends",
         "deflection 1\r\nPerm: 3\r\n4\r\n3\r\n2\r\n1.5\r\n2.5\r\n3.5\r\n4.5\r\ndeflection 2\r\nPerm: use previous\r\n" +
             values4 + "deflection 3\r\nPerm: 1\r\n9\r\n0\r\n0\r\n0\r\n8\r\n",
         false, 2.5, 8.0},
        {"two modes", "deflection 1\nPerm: use previous\n" + values4 + values4 + "deflection 2\nPerm: use previous\n" +
                          values4 + values4 + "deflection 3\nPerm: use previous\n" + values4 + values4,
         false, 2.5, 4.5},
        {"a short table", "deflection 1\nPerm: use previous\n" + values4 + "deflection 2\nPerm: use previous\n" +
                              values4 + "deflection 3\nPerm: use previous\n1\n2\n3\n",
         true, 0, 0},
        {"an over-long line", "deflection 1\nPerm: use previous\n" + values4 + "deflection 2\nPerm: use previous\n" +
                                  values4 + "deflection 3\nPerm: use previous\n1\n2\n3\n" + std::string(5000, '4') +
                                  "\n",
         true, 0, 0},
        {"a line over 126 characters", "deflection 1\nPerm: use previous\n" + values4 +
                                           "deflection 2\nPerm: use previous\n" + values4 +
                                           "deflection 3\nPerm: use previous\n1\n2\n3\n4" + std::string(200, ' ') +
                                           "\n",
         false, 2.5, 4.0},
    };
    for (const auto& c : cases) {
        // The flag is cleared before each read, so that the failure of one case cannot be taken
        // for that of the next.
        model.resultReadFailed = 0;
        Write("Shell.result", c.text);
        ReadElmerShellResult(model);
        EXPECT_EQ(model.resultReadFailed, c.failed ? 1 : 0) << c.name;
        if (!c.failed) {
            EXPECT_EQ(GetDoubleArrayElem(model.nodeDx, 1), c.dx1) << c.name;
            EXPECT_EQ(GetDoubleArrayElem(model.nodeDz, 3), c.dz3) << c.name;
        }
    }
    // The last case left a readable file behind, which must go before a missing one can be tried.
    std::remove(ElmerFilePath("Shell.result").c_str());
    model.resultReadFailed = 0;
    ReadElmerShellResult(model);
    EXPECT_EQ(model.resultReadFailed, 1) << "a missing file";
}

TEST_F(ElmerResultTest, ElementForcesAreTurnedBackFromTheLaminateAngle)
{
    // Each line starts with the shell's index, counted from 0, and that index, not the order of
    // the lines, decides where the values go. Eight resultants follow: three forces, three moments
    // and two shears, so the 5 on the first line is Qx of shell 1.
    Write("elmforce.txt", "1 0 0 0 0 0 0 5 0\r\n0 1000 0 0 2 0 0 0 0\r\n");
    model.laminateAngles = CreateArray(2, SK_DBL_TBL);
    // Both shells turn by this angle: shell 0 shows it in its forces and moment, shell 1 in its
    // shears.
    SetDoubleArrayElem(1, model.laminateAngles, 30.0);
    model.referencePlane = 1;
    ReadElmerForceResults(model);
    EXPECT_EQ(model.resultReadFailed, 0);
    // Uniaxial Nx = 1000 seen in axes turned by -30 degrees (Mohr's circle):
    // Nx' = 1000 cos^2, Ny' = 1000 sin^2, Nxy' = -1000 sin cos.
    EXPECT_NEAR(GetDoubleArrayElem(model.elemF1, 0), 750.0, 1e-9);
    EXPECT_NEAR(GetDoubleArrayElem(model.elemF2, 0), 250.0, 1e-9);
    EXPECT_NEAR(GetDoubleArrayElem(model.elemF3, 0), -1000 * 0.5 * std::sqrt(3.0) / 2, 1e-9);
    // Moments turn by the same rule as the forces: 2 cos^2 30 = 2 * 0.75 = 1.5.
    EXPECT_NEAR(GetDoubleArrayElem(model.elemM1, 0), 1.5, 1e-12);
    // The shear vector Qx = 5 turns as a vector.
    EXPECT_NEAR(GetDoubleArrayElem(model.elemQ1, 1), 5 * std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(GetDoubleArrayElem(model.elemQ2, 1), -2.5, 1e-12);
}

// The two files count differently. A shell index in elmforce.txt starts at 0 and a beam number in
// bforce.txt starts at 1 and runs over all elements, so beam number 3 is element 2.
TEST_F(ElmerResultTest, ForceLinesOutsideTheModelOrTooShortMakeTheFilesUnreadable)
{
    // The number of the beam is put in front by each case; the leading space keeps it apart from
    // the 18 values.
    const std::string beamLine = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n";
    const struct {
        const char* name;
        const char* elmforce;
        std::string bforce;
        bool failed;
    } cases[] = {
        {"good files", "0 1 2 3 4 5 6 7 8\n", "3" + beamLine, false},
        {"a shell index past the shells", "2 1 2 3 4 5 6 7 8\n", "", true},
        {"a negative shell index", "-1 1 2 3 4 5 6 7 8\n", "", true},
        {"a shell line with seven resultants", "0 1 2 3 4 5 6 7\n", "", true},
        {"a beam number past the elements", "0 1 2 3 4 5 6 7 8\n", "4" + beamLine, true},
        {"a beam line with 17 values", "0 1 2 3 4 5 6 7 8\n", "3 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n", true},
    };
    // The beam becomes element 2 of three. Shell index 2 is therefore an existing element and
    // still refused, as the limit is the number of shells. Beam number 4 is past the last element.
    AddElement(model, 2, 1, 0, 1, 3);
    for (const auto& c : cases) {
        model.resultReadFailed = 0;
        Write("elmforce.txt", c.elmforce);
        Write("bforce.txt", c.bforce);
        ReadElmerForceResults(model);
        EXPECT_EQ(model.resultReadFailed, c.failed ? 1 : 0) << c.name;
        // A refused line must not have made the table longer than the model has elements.
        EXPECT_LE(model.elemF1->count, 3) << c.name;
    }
    // The last case left a short beam line in the file, so a good one is written before the values
    // are checked.
    Write("bforce.txt", "3" + beamLine);
    model.resultReadFailed = 0;
    ReadElmerForceResults(model);
    // The beam's forces are minus values 13 to 18.
    EXPECT_EQ(GetDoubleArrayElem(model.elemF1, 2), -13.0);
    EXPECT_EQ(GetDoubleArrayElem(model.elemM3, 2), -18.0);
}

TEST_F(ElmerResultTest, AnUnreadableResultLeavesNoElmerPostItem)
{
    Write("Shell.result", "deflection 1\nPerm: use previous\n" + std::string(9000, '1') + "\n");
    // The force file is a good one, so the failure can come only from the over-long line in
    // Shell.result.
    Write("elmforce.txt", "0 1 2 3 4 5 6 7 8\n");
    EXPECT_EQ(StoreElmerRunResults(model), 0);
    EXPECT_EQ(model.feItem, nullptr);
    // A null pointer in the model would not be enough: a half-filled item left in the store could
    // still be found by its name.
    EXPECT_EQ(FindItemByName("ELMER_POST", VRIM_Name, IT_FEIMPORT), nullptr);
    // The failure text is shared with the thread that runs the solver and is read under this lock
    // only.
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    EXPECT_TRUE(ElmerRunFailureText.has_value());
}

TEST_F(ElmerResultTest, EigenvaluesBecomeFrequenciesAndLoadFactors)
{
    // The first line promises three rows and only two follow, so the size must come from the rows
    // read. Each row holds a number and a complex eigenvalue; 4.0 gives its square root 2.0, and
    // -1.0 has no real root.
    Write("nfreq.txt", "3\r\n1 (4.0 , 0.0 )\r\n2 (-1.0 , 0.0 )\r\n");
    const std::vector<double> f = ReadNaturalFrequencies();
    ASSERT_EQ(f.size(), 2u) << "no more rows than the file gives";
    EXPECT_EQ(f[0], 2.0);
    EXPECT_EQ(f[1], DBL_MAX) << "a negative eigenvalue gives no frequency";

    const Handle options = GetCurrentItem(IT_GENERAL);
    ASSERT_NE(options, nullptr);
    // The second line is a factor on the eigenvalues, and the product of the two safety factors
    // divides them: 2.0 * 3.0 / (1.5 * 2.0) = 2 for the first row and 2.0 * 4.5 / 3.0 = 3 for the
    // second.
    Write("stabres.txt", "2\n2.0\n1 (3.0 , 0 )\n2 (4.5 , 0 )\n");
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    SetItemDoubleVar(2.0, VRG_SF_g, options);
    std::vector<double> factors = ReadBucklingLoadFactors();
    ASSERT_EQ(factors.size(), 2u);
    EXPECT_DOUBLE_EQ(factors[0], 2.0 * 3.0 / 3.0);
    EXPECT_DOUBLE_EQ(factors[1], 2.0 * 4.5 / 3.0);
    // This makes the divisor 0. The result must be the mark DBL_MAX, since a division would give
    // infinity.
    SetItemDoubleVar(0.0, VRG_SF_g, options);
    factors = ReadBucklingLoadFactors();
    ASSERT_EQ(factors.size(), 2u);
    EXPECT_EQ(factors[0], DBL_MAX) << "no safety factor: undefined, not infinite";
    std::remove(ElmerFilePath("stabres.txt").c_str());
    EXPECT_TRUE(ReadBucklingLoadFactors().empty());
}

TEST_F(ElmerResultTest, ExtremesTakeTheFirstElementOfEachExtremeOverShellsOnly)
{
    const Handle item = CreateStoreItem(IT_FEIMPORT);
    // Element 3 is a beam with the lowest reserve factor and the largest displacement. If it were
    // counted it would take RF_min with 0.1, invRF_max with 10 and U_sum_max with 9, so the checks
    // below would fail.
    const double rf[] = {2.0, DBL_INF, 0.5, 0.1};
    const int types[] = {1, 1, 1, 2};
    const double dz[] = {0.0, -3.0, 4.0, 9.0};
    const char* modes[] = {"fibre", "none", "matrix", "beam"};
    for (int d = 0; d < 4; ++d) {
        SetItemIntTblVar(VRIM_E_n1, d, item, 0);
        SetItemIntTblVar(VRIM_E_type, d, item, types[d]);
        SetItemDoubleTblVar(d, rf[d], VRIM_RF, item);
        SetItemDoubleTblVar(d, 0.0, VRIM_E_dx, item);
        SetItemDoubleTblVar(d, 0.0, VRIM_E_dy, item);
        SetItemDoubleTblVar(d, dz[d], VRIM_E_dz, item);
        SetItemDoubleTblVar(d, 1.0, VRIM_f1, item);
        SetItemStrTblVar(VRIM_FailureMode, item, d, modes[d]);
    }
    ComputeFeResultExtremes();
    // The infinite factor of element 1 counts in the inverse, as 1 / infinity = 0, and makes the
    // minimum there. The largest inverse is 1 / 0.5 = 2 at element 2.
    EXPECT_EQ(GetItemDoubleVar(VRIM_invRF_min, item), 0.0);
    EXPECT_EQ(GetItemIntVar(item, VRIM_invRF_min_E), 1);
    EXPECT_EQ(GetItemDoubleVar(VRIM_invRF_max, item), 2.0);
    EXPECT_EQ(GetItemIntVar(item, VRIM_invRF_max_E), 2);
    EXPECT_EQ(GetItemDoubleVar(VRIM_RF_min, item), 0.5);
    EXPECT_EQ(GetItemIntVar(item, VRIM_RF_min_E), 2);
    EXPECT_STREQ(GetItemStringVar(VRIM_FailureMode_RF_min, item), "matrix");
    // The sum is the length of the displacement vector. With dx and dy at 0 it is |dz|, which is
    // 0, 3 and 4 for the shells, so the minimum of z and the maximum of the sum fall on different
    // elements.
    EXPECT_EQ(GetItemDoubleVar(VRIM_U_sum_max, item), 4.0);
    EXPECT_EQ(GetItemIntVar(item, VRIM_U_sum_max_E), 2);
    EXPECT_EQ(GetItemDoubleVar(VRIM_U_z_min, item), -3.0);
    EXPECT_EQ(GetItemIntVar(item, VRIM_N_x_max_E), 0) << "equal values: the first element wins";
    EXPECT_EQ(GetItemDoubleVar(VRIM_N_y_max, item), DBL_MAX) << "a missing table reads as undefined";
}

TEST_F(ElmerResultTest, ItemCopiesKeepEachElementTypesOwnTables)
{
    // With the two shells of the set-up this makes element 2 a beam and element 3 an end beam, so
    // every kind of row is copied once.
    AddElement(model, 2, 1, 1, 2, 3);
    AddElement(model, 7, 2, 0, 1);
    model.laminates = CreateArray(1, SK_HND_TBL);
    const Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemStringVar(VRL_Name, laminate, "Skin");
    SetHandleArrayElem(0, model.laminates, laminate);
    model.elemPartId = CreateArray(2, SK_INT_TBL);
    SetIntArrayElem(0, model.elemPartId, 11);
    SetIntArrayElem(1, model.elemPartId, 12);
    // The beam has a part id in the model as well, so the count of 2 below shows that the copy
    // leaves it out by element type and not for want of a value.
    SetIntArrayElem(2, model.elemPartId, 13);
    for (int i = 0; i < 4; ++i)
        SetDoubleArrayElem(i, Table(model.elemF1, SK_DBL_TBL), 10.0 + i);
    // The item has to exist before the four copies, which write into model.feItem.
    CreateElmerPostImportItem(model);
    const Handle item = model.feItem;
    ASSERT_NE(item, nullptr);
    StoreFeModelNodes(model);
    StoreFeModelNodeDisplacements(model);
    StoreFeModelElements(model);
    StoreFeModelElementResults(model);
    EXPECT_EQ(GetItemTblCount(VRIM_N_x, item), 4);
    EXPECT_EQ(GetItemTblCount(VRIM_N_dx, item), 0) << "no displacements: the tables stay untouched";
    EXPECT_EQ(GetItemIntTblVar(VRIM_E_n3, item, 2), 3) << "a beam keeps its four node slots";
    EXPECT_STREQ(GetItemStrTblVar(VRIM_LaminateRef, item, 0), "Skin");
    EXPECT_EQ(GetItemTblCount(VRIM_E_partId, item), 2) << "the beam gets no part id";
    EXPECT_EQ(GetItemIntTblVar(VRIM_E_type, item, 3), 7);
    EXPECT_EQ(GetItemIntTblVar(VRIM_E, item, 3), 3);
    // The tables of one item may differ in length: type and number go on to row 3 while the nodes
    // and forces end at row 2. A row that is valid in one table may be past the end of another.
    EXPECT_EQ(GetItemTblCount(VRIM_E_n1, item), 3) << "an end beam gets only its type and number";
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_f1, item, 2), 12.0);
    EXPECT_EQ(GetItemTblCount(VRIM_f1, item), 3);
}

TEST_F(ElmerResultTest, ElementDisplacementsAverageTheElementsOwnNodes)
{
    // The beam's nodes are 1 and 3; node 0 stands in its third slot and must not enter the mean.
    AddElement(model, 2, 1, 1, 3, 0);
    model.nodeDx = CreateArray(4, SK_DBL_TBL);
    model.nodeDy = CreateArray(4, SK_DBL_TBL);
    model.nodeDz = CreateArray(4, SK_DBL_TBL);
    const double dz[] = {4.0, 8.0, 0.0, 2.0};
    for (int i = 0; i < 4; ++i)
        SetDoubleArrayElem(i, model.nodeDz, dz[i]);
    CreateElmerPostImportItem(model);
    ComputeElementDisplacements(model);
    // All four nodes count for a shell: (4 + 8 + 0 + 2) / 4 = 3.5.
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_E_dz, model.feItem, 0), 3.5);
    // (8 + 2) / 2 = 5; with the third slot it would be 14 / 3.
    EXPECT_EQ(GetItemDoubleTblVar(VRIM_E_dz, model.feItem, 2), 5.0) << "a beam: the mean of its two nodes";
}

TEST_F(ElmerResultTest, NodeSearchAndFirstElementSkew)
{
    NodeBoxFilter everything;
    everything.xmin = everything.ymin = everything.zmin = -10;
    everything.xmax = everything.ymax = everything.zmax = 10;
    // The last two numbers bound the node indices searched. The caller owns the array that comes
    // back and has to delete it.
    Array* found = FindNodesByPredicate(model, IsNodeInCoordBox, &everything, 0, 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->count, 4);
    DeleteArray(&found);
    NodeBoxFilter atZero = everything;
    // This flag asks for x = 0 within the tolerance, besides the box. Nodes 0 and 3 lie at 0 and
    // node 4 at 0.9e-7, inside 1e-7; node 5 at 1.1e-7 is just outside.
    atZero.flags = 1;
    atZero.tolerance = 1e-7;
    AddNode(model, 0.9e-7, 5, 0);
    AddNode(model, 1.1e-7, 5, 0);
    found = FindNodesByPredicate(model, IsNodeInCoordBox, &atZero, 0, 6);
    ASSERT_EQ(found->count, 3);
    EXPECT_EQ(GetIntArrayElem(found, 0), 0);
    EXPECT_EQ(GetIntArrayElem(found, 1), 3);
    EXPECT_EQ(GetIntArrayElem(found, 2), 4);
    DeleteArray(&found);
    NodeBoxFilter box = everything;
    box.xmax = 1.5;
    box.ymin = 0.5;
    // Nodes 4 and 5 lie in this box too, at y = 5, but the search ends before index 4 and finds
    // node 3 alone.
    found = FindNodesByPredicate(model, IsNodeInCoordBox, &box, 0, 4);
    ASSERT_EQ(found->count, 1);
    EXPECT_EQ(GetIntArrayElem(found, 0), 3);
    DeleteArray(&found);
    // An empty search still gives an array, with count 0, that must be deleted like the others.
    found = FindNodesByPredicate(model, IsNodeInCoordBox, &everything, 0, 0);
    EXPECT_EQ(found->count, 0);
    DeleteArray(&found);

    FeWorkModel square, rhombus;
    AddNode(square, 0, 0, 0), AddNode(square, 2, 0, 0), AddNode(square, 2, 1, 0), AddNode(square, 0, 1, 0);
    AddElement(square, 1, 0, 0, 1, 2, 3);
    // The sides of 2 and 1 do not matter, only the angle at the corner, which is a right one.
    EXPECT_NEAR(ComputeFirstElementCornerSkew(square), 0.0, 1e-12);
    const double c = 0.5, s = std::sqrt(3.0) / 2;
    AddNode(rhombus, 0, 0, 0), AddNode(rhombus, 1, 0, 0), AddNode(rhombus, 1 + c, s, 0), AddNode(rhombus, c, s, 0);
    AddElement(rhombus, 1, 0, 0, 1, 2, 3);
    // The angle at the first node is 60 degrees, and the skew is that angle less 90. The
    // neighbouring corners have 120 degrees and would give +30.
    EXPECT_NEAR(ComputeFirstElementCornerSkew(rhombus), -30.0, 1e-9);
}

} // namespace

namespace {

TEST_F(ElmerResultTest, ElementNodeListsAndResultRowsOfAnFeImport)
{
    const Handle item = CreateStoreItem(IT_FEIMPORT);
    const Handle elements = CreateStoreItem(IT_ELEMENT);
    ASSERT_NE(elements, nullptr);
    // Rows 0 and 1 belong to element 10, rows 2 and 3 to element 12. Row 3 has 0 in place of -1 in
    // the third table, and for that it is not found although element and node match.
    const int E[] = {10, 10, 12, 12}, N[] = {1, 2, 3, 1}, I[] = {-1, -1, -1, 0};
    for (int r = 0; r < 4; ++r) {
        SetItemIntTblVar(VRIM_E, r, item, E[r]);
        SetItemIntTblVar(VRIM_N, r, item, N[r]);
        SetItemIntTblVar(VRIM_I, r, item, I[r]);
    }
    auto fill = [elements](int var, std::initializer_list<int> values) {
        int k = 0;
        for (int value : values)
            SetItemIntTblVar(var, k++, elements, value);
    };
    // Slots count from the lowest element number: element 12 is slot 2, and -1 in slot 1 says that
    // there is no element 11. The second table gives the slot's list, here list 1. In the last two
    // tables -1 ends each list, so list 1 has rows 2 and 3 and nodes 3 and 1.
    fill(VRGE_dvIndexNum, {10, -1, 12});
    fill(VRGE_dvIndexInd, {0, 0, 1});
    fill(VRGE_dvResIndex, {0, 1, -1, 2, 3, -1});
    fill(VRGE_dvNodeIndex, {1, 2, -1, 3, 1, -1});
    const struct {
        int element, node, row;
    } cases[] = {{10, 2, 1}, {10, 1, 0}, {12, 3, 2}, {12, 1, -1}, {11, 1, -1}, {9, 1, -1}, {13, 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetFeElementResultIndex(item, c.element, c.node), c.row) << c.element << "/" << c.node;
    // The argument is the number of the list and not of the element: 1 is the list of element 12.
    EXPECT_EQ(GetElementNodeList(elements, 1), (std::vector<int>{3, 1}));
    EXPECT_TRUE(GetElementNodeList(elements, 2).empty());
    EXPECT_EQ(GetFeElementResultIndex(CreateStoreItem(IT_FEIMPORT), 10, 1), -1) << "no element item";
}

} // namespace

namespace {

// The higher of two analysis bits wins: 0x14 is kind 4, not 3, and 0x100c is nonlinear. For bit 8
// the kind is 5 plus the substeps choice, so choice 3 gives 8; choice 5 is past the table and
// falls back to the linear kind 1.
TEST_F(ElmerResultTest, TemplateKindsFollowTheAnalysisFlagsAndTemplatesAreCopiedWhole)
{
    const Handle options = GetCurrentItem(IT_GENERAL);
    const struct {
        int flags, substeps, kind;
        const char* file;
    } cases[] = {
        {0x81, 0, 1, "linear.sif"},      {0x101, 0, 1, "linear.sif"},       {0x2, 0, 2, "natfreq.sif"},
        {0x84, 0, 3, "linstab.sif"},     {0x10, 0, 4, "nonlinstab.sif"},    {0x88, 0, 5, "nonlinear_1.sif"},
        {0x108, 3, 8, "nonlinear_10.sif"}, {0x88, 4, 9, "nonlinear_20.sif"}, {0x88, 5, 1, "linear.sif"},
        {0x1004 | 0x8, 1, 6, "nonlinear_3.sif"}, {0x14, 0, 4, "nonlinstab.sif"},
    };
    for (const auto& c : cases) {
        SetItemIntVar(VRG_NL_substeps, c.substeps, options);
        EXPECT_EQ(SifTemplateKind(c.flags), c.kind) << std::hex << c.flags << " " << c.substeps;
        const std::string path = GetSifTemplatePath(c.kind);
        EXPECT_EQ(path.substr(path.size() - std::string(c.file).size()), c.file);
        // The path must lie in the current run directory, where the templates were copied.
        EXPECT_EQ(path.rfind(AppGetResource("ElmerData", 0).value_or("") + "/mesh/template/", 0), 0u);
    }
    EXPECT_EQ(GetSifTemplatePath(0), "");
    EXPECT_EQ(GetSifTemplatePath(10), "");

    // The 300 lines make 2590 bytes. Together with exactly 1024 and none, this covers a copy by
    // blocks that ends in a part block, on a full block and at once.
    std::string text;
    for (int line = 0; line < 300; ++line)
        text += "line " + std::to_string(line) + "\n";
    const std::string source = ElmerFilePath("korvan.sif") + ".in";
    WriteFile(source, text);
    for (const std::string& content : {text, text.substr(0, 1024), std::string()}) {
        WriteFile(source, content);
        std::FILE* out = std::fopen(ElmerFilePath("korvan.sif").c_str(), "w");
        EXPECT_EQ(AppendFileContents(source, out), 1);
        // The caller keeps the file and closes it; before that, part of the text may still be in
        // the stream's buffer and missing from the file read next.
        std::fclose(out);
        EXPECT_EQ(ReadFile(ElmerFilePath("korvan.sif")), content) << content.size() << " bytes";
    }
    std::FILE* out = std::fopen(ElmerFilePath("korvan.sif").c_str(), "w");
    EXPECT_EQ(AppendFileContents(source + ".missing", out), 0);
    std::fclose(out);
}

} // namespace
