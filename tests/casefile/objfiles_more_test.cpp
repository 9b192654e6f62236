// More tests of the object definition readers: cross sections per type word,
// range warnings of laminate and load files, strength copies of isotropic
// plies, the values a finished laminate derives, and whole log lines.

#include "objfiles_support.h"

#include <cfloat>

namespace {

// Marks a value that was not given. Tests compare it with EXPECT_EQ because it must come back bit
// for bit: any unit scaling applied to it by mistake would change it and fail the test.
constexpr double Undefined = DBL_MAX;

// The log lines of the reads that name the file.
std::vector<std::string> LinesNaming(const std::vector<std::string>& lines, const std::string& path)
{
    // Keeps the order of the log, so callers can compare the whole result with an expected list
    // and catch a missing, extra or misplaced line at once. The colon is part of the search: a
    // line that holds the path without a colon right after it is left out.
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(path + ":") != std::string::npos)
            found.push_back(line);
    return found;
}

// Walks the direct children in list order, so index i of the result is the i-th child of that
// type. Layers nested deeper would not appear. The handles point at the items themselves, not at
// copies.
std::vector<Handle> ChildrenOf(Handle parent, int type)
{
    std::vector<Handle> children;
    for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// Adds a ply set-up shared by the tests that need both the CFRP and the Alu ply.
class ObjFileMoreTest : public ObjFileTest {
protected:
    // The plies of the fixtures, read in millimetres and newtons.
    void ReadPliesInMillimetres()
    {
        // The scale stays in force after the helper returns, so the laminate files read next in
        // the same test are also taken in millimetres. The thickness checks rely on this. The
        // method returns void because ASSERT_EQ needs that in a helper.
        BatchLengthScale = 1000;
        ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
        ASSERT_EQ(Read(PlyReader, Fixture("ply_iso.txt")), 1);
    }
};

TEST_F(ObjFileMoreTest, CrossSectionsTakeEveryTypeWord)
{
    // Plies come first, then laminates, then sections: each reader looks up the objects of the one
    // before by name, and the sections name laminates A and B.
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate.txt")), 1);
    // Set to 1000 just before the section read, so that scaling would show: 0.1 would turn into
    // 0.0001 and fail the checks of a_o below.
    BatchLengthScale = 1000; // a_o and b_o are lengths: stored as read
    ASSERT_EQ(Read(SectionReader, Fixture("crosssec.txt")), 1);
    // An unset second laminate is the empty string, not null, which EXPECT_STREQ tells apart. The
    // ordinal is the section's position in the file, counted from 1, as the item's comment shows
    // it.
    struct Expected {
        const char* name;
        int type;
        const char* laminate1;
        const char* laminate2;
        double ao, bo;
        int ordinal;
    };
    // S_keep follows S_I and ends with the same type 5, but its lengths are undefined although S_I
    // has 0.4 and 0.2. So an unknown type word leaves the type at 5, while a_o and b_o do not
    // carry over to the next section.
    const Expected cases[] = {
        {"S_lam", 1, "A", "", 0.1, Undefined, 1},
        {"S_cir", 2, "A", "", 0.05, Undefined, 2},
        {"S_ell", 3, "A", "", 0.2, 0.1, 3},
        {"S_rec", 4, "A", "B", 0.3, 0.15, 4},
        {"S_I", 5, "A", "B", 0.4, 0.2, 5},
        {"S_keep", 5, "A", "B", Undefined, Undefined, 6}, // "Circular" is no type word
    };
    // Catches sections that the loop below would miss, since it looks up just the names in the
    // table.
    EXPECT_EQ(GetItemCount(IT_CROSSEC), static_cast<int>(std::size(cases)));
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        Handle section = Find(IT_CROSSEC, c.name);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(GetItemIntVar(section, VRCS_Type), c.type);
        EXPECT_STREQ(GetItemStringVar(VRCS_lm1, section), c.laminate1);
        EXPECT_STREQ(GetItemStringVar(VRCS_lm2, section), c.laminate2);
        // The input variables and the plain ones must both hold the number from the file. Exact
        // comparison is right here because no arithmetic may touch the value, and it also covers
        // Undefined.
        EXPECT_EQ(GetItemDoubleVar(VRCS_input_ao, section), c.ao);
        EXPECT_EQ(GetItemDoubleVar(VRCS_input_bo, section), c.bo);
        EXPECT_EQ(GetItemDoubleVar(VRCS_ao, section), c.ao);
        EXPECT_EQ(GetItemDoubleVar(VRCS_bo, section), c.bo);
        EXPECT_EQ(GetItemStringVar(VRCS_Comment, section),
                  "Read from file " + Fixture("crosssec.txt") + " (#" + std::to_string(c.ordinal) + ")");
    }
    // The first read logs nothing that names the file, not even for the unknown type word of
    // S_keep. The lines collected after the second read therefore all stem from that read.
    EXPECT_TRUE(LinesNaming(Messages(), Fixture("crosssec.txt")).empty());

    // Read again: every section is replaced, the first at the name line after it.
    ASSERT_EQ(Read(SectionReader, Fixture("crosssec.txt")), 1);
    EXPECT_EQ(GetItemCount(IT_CROSSEC), static_cast<int>(std::size(cases)));
    const std::vector<std::string> lines = LinesNaming(Messages(), Fixture("crosssec.txt"));
    // One replacement warning per section. The size is asserted first because lines[0] is read
    // next.
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_EQ(lines[0], "Warning: " + Fixture("crosssec.txt") +
                            ":7: Beam cross section 'S_lam' already exists and is now replaced");
}

TEST_F(ObjFileMoreTest, CrossSectionWithAMissingLaminateKeepsTheSectionsBefore)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate.txt")), 1);
    const std::string path =
        folder_.Write("x.txt", "name X1\nlaminate1 A\nname X2\nlaminate1 A\nlaminate2 Nope\nname X3\n");
    EXPECT_EQ(Read(SectionReader, path), 0);
    EXPECT_NE(Find(IT_CROSSEC, "X1"), nullptr);
    EXPECT_EQ(Find(IT_CROSSEC, "X2"), nullptr);
    EXPECT_EQ(Find(IT_CROSSEC, "X3"), nullptr);
    EXPECT_EQ(LinesNaming(Messages(), path),
              std::vector<std::string>{"Error: " + path + ":5: Laminate 'Nope' not found"});
}

TEST_F(ObjFileMoreTest, LaminateRangeWarningsKeepTheValues)
{
    // Needed for the second warning: 0.0005 mm is 5e-07 m, below the limit of 1e-06 m. Messages
    // give the thickness in metres, whatever unit the file uses.
    ReadPliesInMillimetres();
    const std::string path = Fixture("laminate_warn.txt");
    ASSERT_EQ(Read(LaminateReader, path), 1);
    const std::vector<std::string> expected = {
        "Warning: " + path + ":2: Angle 95 out of range [-90, 90] in layer 0",
        "Warning: " + path + ":3: Thickness 5e-07 out of range [1e-06, 1] in layer 1",
        "Warning: " + path + ":5: Temperature -300 out of range [-273.15, 20000]",
        "Warning: " + path + ":6: Moisture content 1.5 out of range [0, 1]",
    };
    // Comparing the whole list also proves what is not reported: the -90 of layer 1 lies on the
    // limit and gives no warning. Layers are counted from 0, file lines from 1.
    EXPECT_EQ(LinesNaming(Messages(), path), expected);

    Handle laminate = Find(IT_LAMINATE, "W");
    ASSERT_NE(laminate, nullptr);
    // A range warning does not clamp or drop the value: -300 is stored although the limit is
    // -273.15.
    EXPECT_EQ(GetItemDoubleVar(VRL_Tr, laminate), -300);
    EXPECT_EQ(GetItemDoubleVar(VRL_mr, laminate), 1.5); // the third number line is ignored
    struct Layer {
        const char* ply;
        double angle;
        double thickness; // m
    };
    const Layer layers[] = {
        {"Alu", 95, 0.5e-3},     // 0.5 mm
        {"Alu", 90, 0.0005e-3},  // -90 becomes 90; 0.0005 mm
        {"CFRP", 45, 0.125e-3},  // the ply's own 0.125 mm
    };
    const std::vector<Handle> formal = ChildrenOf(laminate, IT_FLAYER);
    // Asserted, not expected, because the loop indexes layers by the position in formal.
    ASSERT_EQ(formal.size(), std::size(layers)); // no modifier: no block start
    for (size_t i = 0; i < formal.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetItemIntVar(formal[i], VRY_FModifier), 2);
        EXPECT_STREQ(GetItemStringVar(VRY_FPly, formal[i]), layers[i].ply);
        EXPECT_EQ(GetItemDoubleVar(VRY_Ftheta, formal[i]), layers[i].angle);
        // Thickness is compared with a rounding allowance since it was converted from millimetres.
        // The angle needs no conversion factor and must match exactly.
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_Ft, formal[i]), layers[i].thickness);
    }
}

TEST_F(ObjFileMoreTest, FinishedLaminateCountsPliesAndAnglesAndHasAClass)
{
    ReadPliesInMillimetres();
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate.txt")), 1);
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate_warn.txt")), 1);
    // The words come from the program's text table, so the test does not break when a text
    // changes. They are kept as std::string because the table below joins them with +.
    const std::string solid = GetTxiText(TXI_LAM_TYPE_SOLID);
    const std::string reinforced = GetTxiText(TXI_LAM_TYPE_REINFORCED);
    const std::string homogeneous = GetTxiText(TXI_LAM_TYPE_HOMOGENEOUS);
    struct Expected {
        const char* name;
        int plies;
        int angles;
        std::string laminateClass;
    };
    // Both counts are of distinct values, not of layers: A stacks four layers, but has one ply and
    // the two angles 0 and 45. W has two plies and keeps 95, 90 and 45 as three angles. The class
    // lists its words in a fixed order, separated by semicolons.
    const Expected cases[] = {
        {"A", 1, 2, solid + ";" + reinforced},                     // CFRP at 0, 45, 45, 0
        {"B", 1, 1, solid + ";" + reinforced},                     // CFRP at 90
        {"W", 2, 3, solid + ";" + reinforced + ";" + homogeneous}, // Alu at 95, 90; CFRP at 45
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        Handle laminate = Find(IT_LAMINATE, c.name);
        ASSERT_NE(laminate, nullptr);
        EXPECT_EQ(GetItemIntVar(laminate, VRL_nplies), c.plies);
        EXPECT_EQ(GetItemIntVar(laminate, VRL_ntheta), c.angles);
        EXPECT_STREQ(GetItemStringVar(VRL_LaminateClass, laminate), c.laminateClass.c_str());
    }
}

TEST_F(ObjFileMoreTest, IsotropicPlyCopiesItsFirstFailureStrengths)
{
    // Reads the Alu ply too, and in N and mm, so a strength of 300 in the file becomes 300e6 Pa.
    ReadPliesInMillimetres();
    Handle ply = Find(IT_PLY, "Alu");
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), 1);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), 3);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement), 0);
    // Each ply holds its strengths in child items told apart by VRS_Type: 1 is first failure, 0 is
    // ultimate.
    Handle first = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    Handle ultimate = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(ultimate, nullptr);
    struct Strength {
        const char* keyword;
        int var;
        double value; // Pa from MPa, strains as given
    };
    const Strength given[] = {
        {"X_t", VRS_is1t, 300e6}, {"X_c", VRS_is1c, 250e6},   {"S", VRS_is6, 50e6},
        {"X_eps,t", VRS_ie1t, 0.01}, {"X_eps,c", VRS_ie1c, 0.008}, {"R_eps", VRS_ie5, 0.02},
    };
    // Values the isotropic ply fills in from the given ones: S gives Q and R (50e6), X_t gives Z_t
    // (300e6), X_c gives Z_c (250e6), R_eps gives Q_eps (0.02), and the X strains give those of Y
    // and Z.
    const Strength copied[] = {
        {"Q", VRS_is4, 50e6},           {"R", VRS_is5, 50e6},          {"Z_t", VRS_is3t, 300e6},
        {"Z_c", VRS_is3c, 250e6},       {"Q_eps", VRS_ie4, 0.02},      {"Y_eps,t", VRS_ie2t, 0.01},
        {"Y_eps,c", VRS_ie2c, 0.008},   {"Z_eps,t", VRS_ie3t, 0.01},   {"Z_eps,c", VRS_ie3c, 0.008},
    };
    for (const Strength& s : given)
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(s.var, first), s.value) << s.keyword;
    for (const Strength& s : copied)
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(s.var, first), s.value) << s.keyword;

    // The ultimate item has R,U only: nothing is copied over it or into Q,U.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is5, ultimate), 30e6);
    // An untouched item shows what an unset strength looks like, so the test need not know that
    // default. R is skipped since the ultimate item has its own value, 30e6. The loop has no
    // ASSERT, so FreeItem is reached on every path; the item was never linked to a parent.
    Handle fresh = AllocItem(IT_STRESS);
    for (const Strength& s : copied) {
        if (s.var != VRS_is5) {
            EXPECT_EQ(GetItemDoubleVar(s.var, ultimate), GetItemDoubleVar(s.var, fresh)) << s.keyword;
        }
    }
    FreeItem(fresh);
}

TEST_F(ObjFileMoreTest, LoadValuesOutOfRangeAreWarnedAndStored)
{
    BatchLengthScale = 1000;  // mm
    BatchForceScale = 0.001;  // kN
    const std::string path = folder_.Write("r.txt",
                                           "name R\n"
                                           "type FM\n"
                                           "2e7 1\n"
                                           "0 0\n0 0\n"
                                           "5 0\n"
                                           "0 0\n0 0\n0 0\n0 0\n"
                                           "20 -300\n"
                                           "20 20\n"
                                           "0.5 2\n"
                                           "name Next\n");
    ASSERT_EQ(Read(LoadReader, path), 1);
    const std::vector<std::string> expected = {
        "Warning: " + path + ":14: Load value 2e+13 (1.row,1.col) out of range [-1e+10, 1e+10]",
        "Warning: " + path + ":14: Load value -300 (9.row,2.col) out of range [-273.15, 20000]",
        "Warning: " + path + ":14: Load value 2 (11.row,2.col) out of range [0, 1]",
    };
    EXPECT_EQ(LinesNaming(Messages(), path), expected);
    Handle load = Find(IT_LOADING, "R");
    ASSERT_NE(load, nullptr);
    Handle v = FindChildItemByIntVar(load, VRD_Part, IT_LOADPART, 0);
    Handle c = FindChildItemByIntVar(load, VRD_Part, IT_LOADPART, 1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, v), 2e13); // 2e7 kN/mm = 2e13 N/m
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, c), 1e6);  // 1 kN/mm
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_m1, v), 5e3);  // 5 kN mm/mm = 5000 N m/m
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, c), -300);
    EXPECT_EQ(GetItemDoubleVar(VRD_mt, v), 0.5);
    EXPECT_EQ(GetItemDoubleVar(VRD_mt, c), 2);
    EXPECT_EQ(GetItemDoubleVar(VRD_mb, c), Undefined);
}

TEST_F(ObjFileMoreTest, LoadComponentsAreCheckedInTheQuantitiesOfTheLoadDialogColumns)
{
    // Strains and curvatures: in-plane and shear components are strains
    // (within -1 and 1), bending components curvatures (within 20 pi).
    const std::string path = folder_.Write("sc.txt",
                                           "name S\n"
                                           "type SC\n"
                                           "0.5 0\n0 0\n0 0\n"
                                           "5 0\n0 0\n0 0\n"
                                           "5 0\n0 0\n"
                                           "20 20\n20 20\n0 0\n0 0\n"
                                           "name Next\n");
    ASSERT_EQ(Read(LoadReader, path), 1);
    const std::vector<std::string> expected = {
        "Warning: " + path + ":15: Load value 5 (7.row,1.col) out of range [-1, 1]",
    };
    EXPECT_EQ(LinesNaming(Messages(), path), expected);
}

TEST_F(ObjFileMoreTest, LoadTypeFromCommandAndFile)
{
    struct Case {
        const char* command; // null: no type word on the command
        const char* file;
        int type;
        const char* message; // the whole message after "file:2: ", or empty
    };
    // The file wins over the command, and a warning appears just when the two differ; upper or
    // lower case does not count. An unknown word in the file logs an error, yet the load is still
    // made with the type from the command, here 1 for F0.
    const Case cases[] = {
        {"NS", "sc", 4, "Warning: %s:2: Load type given in two places - using 'sc'"},
        {"NS", "ns", 3, ""},
        {nullptr, "SC", 4, ""},
        {"F0", "xx", 1, "Error: %s:2: Unrecognised load type 'XX' (specify FM, F0, NS or SC)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = folder_.Write("t" + std::to_string(index) + ".txt",
                                               std::string("name T") + std::to_string(index) +
                                                   "\ntype " + c.file + "\n0.001 0.002\n");
        SCOPED_TRACE(path);
        // Opened here because the type from the command is passed straight to ReadLoadDefinition.
        // The test closes the file itself.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // The index moves on here, after the path and the name line have used it, so all three
        // share one number. A new name and path per case keep a load from being replaced and
        // messages from mixing.
        const std::string name = "T" + std::to_string(index++);
        EXPECT_EQ(ReadLoadDefinition(file, path.c_str(), nullptr, c.command), 1);
        std::fclose(file);
        Handle load = Find(IT_LOADING, name.c_str());
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(GetItemIntVar(load, VRD_Type), c.type);
        std::vector<std::string> expected;
        // An empty message leaves the expected list empty, which demands that no line names this
        // file. Otherwise the two characters of the placeholder give way to the path.
        if (*c.message != '\0') {
            const std::string format = c.message;
            const size_t at = format.find("%s");
            expected.push_back(format.substr(0, at) + path + format.substr(at + 2));
        }
        EXPECT_EQ(LinesNaming(Messages(), path), expected);
    }
}

TEST_F(ObjFileMoreTest, HugeAngleEndsTheLaminateWithAnError)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    // 1e999 is too large for a double. Two messages follow for the same line: the number reader's
    // warning, then the laminate's error. The good layer 0 does not save the laminate: H is not
    // created.
    const std::string path = folder_.Write("h.txt", "name H\nCFRP 0\nCFRP 1e999\n");
    EXPECT_EQ(Read(LaminateReader, path), 0);
    EXPECT_EQ(Find(IT_LAMINATE, "H"), nullptr);
    const std::vector<std::string> expected = {
        "Warning: " + path + ":3: Number '1e999' out of range, line ignored",
        "Error: " + path + ":3: Angle out of range in layer 1 (ply 'CFRP')",
    };
    EXPECT_EQ(LinesNaming(Messages(), path), expected);
}

} // namespace
