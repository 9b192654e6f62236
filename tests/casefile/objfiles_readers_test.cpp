// Tests of the object definition readers: fixtures per file kind, the load
// and metal-sandwich faults, messages naming file and line, and a corpus of
// malformed files.

#include "objfiles_support.h"

#include <cfloat>
#include <filesystem>

namespace {

// Checks the conversion factors for a length scale of 1000: lengths are divided by 1000, stresses
// multiplied by 1e6, densities by 1e9. The mass per area is derived from the converted values:
// 1600 kg/m^3 times 0.000125 m gives 0.2 kg/m^2.
TEST_F(ObjFileTest, PlyInMillimetresAndNewtonsIsStoredInSi)
{
    BatchLengthScale = 1000;
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    Handle ply = Find(IT_PLY, "CFRP");
    ASSERT_NE(ply, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_E_1, ply), 1.4e11);     // 1.4e5 N/mm^2
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_t, ply), 0.125e-3);     // 0.125 mm
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_rho, ply), 1.6e-6 * 1e9); // 1.6e-6 kg/mm^3
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRP_m_A, ply), 1600 * 0.125e-3);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), 4);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement), 1);
    Handle first = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_is1c, first), 1200e6);
    const std::string path = Fixture("ply.txt");
    EXPECT_TRUE(Logged(path + ":12: Invalid first/ultimate failure stress value 0.000000e+00"));
    EXPECT_TRUE(Logged(path + ":12: Check ply data syntax (unknown attribute 'bogus' in line 12)"));
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, ply), ("Read from file " + path + " (#1)").c_str());
}

TEST_F(ObjFileTest, LaminateSectionsBuildLayupsAndComments)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate.txt")), 1);
    Handle a = Find(IT_LAMINATE, "A");
    Handle b = Find(IT_LAMINATE, "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The modifier of A is stored as a layer item of its own, and a block start is put before the
    // layers, so four items stand for two plain layers. B has no modifier and holds just its
    // layer.
    EXPECT_EQ(CountChildItemsOfType(a, IT_FLAYER), 4); // block start, two layers, SE
    EXPECT_EQ(CountChildItemsOfType(b, IT_FLAYER), 1); // no block start without modifier
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_Tr, a), 20);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_mr, a), 0.5);
    const std::string path = Fixture("laminate.txt");
    EXPECT_STREQ(GetItemStringVar(VRL_Comment, a), ("Read from file " + path + " (#1)").c_str());
    EXPECT_STREQ(GetItemStringVar(VRL_Comment, b), ("Read from file " + path + " (#2)").c_str());
    // The value 2 in VRY_FModifier marks a plain layer, so this finds the single layer of B.
    Handle layer = FindChildItemByIntVar(b, VRY_FModifier, IT_FLAYER, 2);
    ASSERT_NE(layer, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_Ftheta, layer), 90); // -90 becomes 90
    EXPECT_TRUE(Logged(path + ":10: Ply 'CFRP' thickness overrides given thickness in layer 0"));
}

TEST_F(ObjFileTest, LaminateErrorKeepsTheLaminateItWasToReplace)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    // Both files define A. The second fails at its third line, after a valid layer, so a
    // replacement is already under way when the error comes.
    const std::string good = folder_.Write("good.txt", "name A\nCFRP 0\n");
    ASSERT_EQ(Read(LaminateReader, good), 1);
    const std::string bad = folder_.Write("bad.txt", "name A\nCFRP 0\nGFRP 0\n");
    EXPECT_EQ(Read(LaminateReader, bad), 0);
    EXPECT_TRUE(Logged(bad + ":3: Ply 'GFRP' not found"));
    Handle a = Find(IT_LAMINATE, "A");
    ASSERT_NE(a, nullptr);
    // The comment names the file an object came from, which proves that the surviving A is the one
    // from good.txt. The count below shows that no half-read second laminate stays behind.
    EXPECT_STREQ(GetItemStringVar(VRL_Comment, a), ("Read from file " + good + " (#1)").c_str());
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
}

TEST_F(ObjFileTest, LoadFileTakesTwelveRowsAndTheNextLoad)
{
    ASSERT_EQ(Read(LoadReader, Fixture("load.txt")), 1);
    Handle first = Find(IT_LOADING, "L1");
    Handle second = Find(IT_LOADING, "L2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetItemIntVar(first, VRD_Type), 3);
    // A load that gives no type of its own takes that of the load before it in the file.
    EXPECT_EQ(GetItemIntVar(second, VRD_Type), 3); // the type carries over
    Handle v1 = FindChildItemByIntVar(first, VRD_Part, IT_LOADPART, 0);
    Handle c1 = FindChildItemByIntVar(first, VRD_Part, IT_LOADPART, 1);
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(c1, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_mt, v1), 0.01);
    // The twelfth and last row, second column. It must be stored even though a surplus row
    // follows, which is reported and does not stop the reader from going on to L2.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_mb, c1), 0.04);
    EXPECT_TRUE(Logged(Fixture("load.txt") + ":15: More than 12 value rows"));
    Handle v2 = FindChildItemByIntVar(second, VRD_Part, IT_LOADPART, 0);
    Handle c2 = FindChildItemByIntVar(second, VRD_Part, IT_LOADPART, 1);
    ASSERT_NE(v2, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f1, v2), 100);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f2, v2), 0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f2, c2), 50);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRD_f3, c2), 3);
    // L2 has fewer rows than twelve. The temperature row was never reached, so it stays undefined
    // instead of becoming 0.
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, v2), DBL_MAX);
}

TEST_F(ObjFileTest, UnknownCommandLoadTypeCreatesNothing)
{
    std::FILE* file = std::fopen(Fixture("load.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadLoadDefinition(file, "x.txt", nullptr, "zz"), 0);
    std::fclose(file);
    EXPECT_EQ(GetItemCount(IT_LOADING), 0);
    EXPECT_TRUE(Logged("Error: x.txt:0: Unrecognised load type 'ZZ' (specify FM, F0, NS or SC)"));
}

TEST_F(ObjFileTest, MetalSandwichReadTwiceKeepsItsLayers)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    // The second pass has to replace the laminate of the first while building its own layers, so
    // every check is repeated on the new object.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(Read(MetalReader, Fixture("metalsw.txt")), 1) << pass;
        Handle laminate = Find(IT_LAMINATE, "M1");
        ASSERT_NE(laminate, nullptr);
        EXPECT_EQ(CountChildItemsOfType(laminate, IT_FLAYER), 3);
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_MS_p, laminate), 0.05);
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_MS_p_i, laminate), 0.05);
        EXPECT_NEAR(GetItemDoubleVar(VRL_MS_h_c, laminate), 0.027, 1e-15);
        // With p = 0.05 the expected 0.06 means f1 = 0.04. The small tolerance takes up the
        // rounding of the subtraction.
        EXPECT_NEAR(GetItemDoubleVar(VRL_MS_g, laminate), 0.06, 1e-15); // 2p - f1
        EXPECT_STREQ(GetItemStringVar(VRL_MS_core, laminate), "Metal core M1");
    }
    // Counted after both passes: a second read that added objects instead of replacing them would
    // raise these numbers.
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
    EXPECT_EQ(GetItemCount(IT_PLY), 2);
}

TEST_F(ObjFileTest, PlateLoadsCompleteTheirCornerPressures)
{
    ASSERT_EQ(Read(PlateLoadReader, Fixture("plateload.txt")), 1);
    Handle u = Find(IT_PLATELOAD, "U");
    Handle v = Find(IT_PLATELOAD, "V");
    ASSERT_NE(u, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(GetItemIntVar(u, VRTL_uniform), 1);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRTL_pab, u), 1000);
    // Three corner pressures fix a plane, and the fourth corner follows from them. For the uniform
    // load U the same corner simply equals the one given pressure, 1000.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRTL_pab, v), 4000); // 2000 + 3000 - 1000
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRTL_pabi, v), 4000);
}

TEST_F(ObjFileTest, PlateAndBeamLoadFiles)
{
    // The plates refer to laminate A by name, and A in turn needs its ply, so the order of the
    // reads matters.
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    ASSERT_EQ(Read(LaminateReader, Fixture("laminate.txt")), 1);
    ASSERT_EQ(Read(PlateReader, Fixture("plate.txt")), 1);
    Handle p1 = Find(IT_PLATE, "P1");
    Handle p2 = Find(IT_PLATE, "P2");
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(GetItemIntVar(p1, VRT_edge_left), 0);
    EXPECT_EQ(GetItemIntVar(p1, VRT_edge_up), 1);
    EXPECT_EQ(GetItemIntVar(p1, VRT_edge_right), 2);
    EXPECT_EQ(GetItemIntVar(p1, VRT_edge_down), 1);
    // A bad letter affects its own edge alone: the right edge of P2 still gets its 2, and the
    // plate is kept despite the message.
    EXPECT_EQ(GetItemIntVar(p2, VRT_edge_up), 0); // 'x' keeps the reset support
    EXPECT_EQ(GetItemIntVar(p2, VRT_edge_right), 2);
    EXPECT_STREQ(GetItemStringVar(VRT_Lam, p2), "A");
    EXPECT_TRUE(Logged(Fixture("plate.txt") + ":7: Use four letters from set [csf]"));

    // Set after the plates are read, so that it applies to the beam file alone: positions in
    // millimetres come out as 1.5 m.
    BatchLengthScale = 1000;
    ASSERT_EQ(Read(BeamReader, Fixture("beamload.txt")), 1);
    // Reading the same file again must replace the beam, not add one, and the load part checked
    // below has to belong to the new beam.
    ASSERT_EQ(Read(BeamReader, Fixture("beamload.txt")), 1);
    EXPECT_EQ(GetItemCount(IT_BEAM), 1);
    Handle beam = Find(IT_BEAM, "B1");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(GetItemIntVar(beam, VRB_BCond), 2);
    Handle load = FirstChild(beam);
    // Stops at the first load part among the beam's children, or at null, which the assertion
    // after it turns into a failure.
    while (load != nullptr && load->type != IT_BEAMLOAD)
        load = load->next;
    ASSERT_NE(load, nullptr);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_i_ab, load, 0), 1.5);
    EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRB_ab, load, 0), 1.5) << "the position the analysis reads";
    EXPECT_EQ(GetCurrentItem(IT_BEAMLOAD), load) << "the new load part is current";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_qa, load), 1000);
    EXPECT_EQ(GetItemIntVar(load, VRB_LdType), 14);
}

TEST_F(ObjFileTest, MalformedLaminateLinesNameFileAndLine)
{
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    // A layer line is ply, angle, thickness, so 'abc' is taken as the thickness. The error ends
    // the read with 0 and Z is not created.
    const std::string path = folder_.Write("m.txt", "name Z\nCFRP 0 abc\n");
    EXPECT_EQ(Read(LaminateReader, path), 0);
    EXPECT_TRUE(Logged("Error: " + path + ":2: Thickness not a number in layer 0, near 'abc'"));
    EXPECT_EQ(Find(IT_LAMINATE, "Z"), nullptr);
    // A modifier refers to the layers before it, so one that directly follows the name line is an
    // error.
    const std::string modifier = folder_.Write("s.txt", "name Z\nS\n");
    EXPECT_EQ(Read(LaminateReader, modifier), 0);
    EXPECT_TRUE(Logged("Error: " + modifier + ":2: No layers before modifier"));
}

// Every file of the corpus is read by every reader without a crash and
// without an object that has no name.
TEST_F(ObjFileTest, FuzzCorpusLeavesNoHalfBuiltObjects)
{
    // With this ply present, corpus lines that name CFRP get past the ply lookup and reach the
    // later steps of the readers.
    ASSERT_EQ(Read(PlyReader, Fixture("ply.txt")), 1);
    const Reader readers[] = {PlyReader,   LaminateReader, LoadReader, PlateLoadReader,
                              PlateReader, SectionReader,  BeamReader, MetalReader};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVAN_TEST_DATA_DIR) + "/fuzz/objfiles"))
        for (const Reader& reader : readers)
            Read(reader, entry.path().string());
    // Looks at every top-level item of the case after all reads. Types without an identity entry,
    // and the general item, are skipped since no name is required of them.
    for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next) {
        const ObjectIdentity* identity = FindObjectIdentity(item->type);
        if (identity == nullptr || item->type == IT_GENERAL)
            continue;
        const char* name = GetItemStringVar(identity->nameVar, item);
        EXPECT_TRUE(name != nullptr && *name != '\0') << "type " << item->type;
    }
    // The corpus may or may not leave a laminate of this name. If it does, the laminate must have
    // at least one layer.
    Handle laminate = Find(IT_LAMINATE, "CFRP");
    if (laminate != nullptr) {
        EXPECT_GT(CountChildItemsOfType(laminate, IT_FLAYER), 0);
    }
}

} // namespace
