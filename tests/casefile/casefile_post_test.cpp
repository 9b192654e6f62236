// Tests of the repairs after reading: ply environments and strength items,
// load parts, laminate types, metal sandwich faces, generated environments,
// ply interfaces, beam point loads and panel boundary conditions.
#include "casefile_support.h"

#include "beam/beam.h"
#include "editors/editors.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

namespace {

// Reads short case bodies through the complete read, repairs included, and inspects the resulting
// items. The tests in this class therefore see the state after post-processing, not the values as
// they were parsed.
class PostProcessTest : public CaseFileTest {
protected:
    // Reads the text as a case file (it gets the case header) into a new case.
    int Read(const std::string& body)
    {
        folder_.Write("p.kdf", "[Korvan casefile]\r\nformat=450\r\nscenario=206\r\n" + body);
        return ReadIntoNewCase("p.kdf");
    }

    Handle Case() const { return GetCurrentItem(IT_CASE); }

    // Returns the part codes in child order, which lets a test check the order as well as the
    // presence: 0 is the variable part (LPV), 1 the constant part (LPC).
    std::vector<int> PartsOf(Handle loading)
    {
        std::vector<int> parts;
        for (Handle part : ChildrenOfType(loading, IT_LOADPART))
            parts.push_back(GetItemIntVar(part, VRD_Part));
        return parts;
    }
};

// Covers the four starting points: one part of either kind, none and both. Missing parts are
// added, and a loading that has both gets no more.
TEST_F(PostProcessTest, EveryLoadingGetsAVariableAndAConstantLoadPart)
{
    ASSERT_EQ(Read("[loading]\r\n  name=Only constant\r\n  -loadpart\r\n    part=LPC # c\r\n    f1=5\r\n"
                   "[loading]\r\n  name=Only variable\r\n  -loadpart\r\n    part=LPV # v\r\n"
                   "[loading]\r\n  name=None\r\n"
                   "[loading]\r\n  name=Both\r\n  -loadpart\r\n    part=LPV # v\r\n  -loadpart\r\n    part=LPC # c\r\n"),
              1);
    std::vector<Handle> loadings = ChildrenOfType(Case(), IT_LOADING);
    ASSERT_EQ(loadings.size(), 4u);
    // An added part goes behind the existing one, so a loading that had just a constant part ends
    // as 1, 0. A loading without parts gets them in the order 0, 1.
    EXPECT_EQ(PartsOf(FindChildItemByName(Case(), IT_LOADING, VRD_Name, "Only constant")), (std::vector<int>{1, 0}));
    EXPECT_EQ(PartsOf(FindChildItemByName(Case(), IT_LOADING, VRD_Name, "Only variable")), (std::vector<int>{0, 1}));
    EXPECT_EQ(PartsOf(FindChildItemByName(Case(), IT_LOADING, VRD_Name, "None")), (std::vector<int>{0, 1}));
    EXPECT_EQ(PartsOf(FindChildItemByName(Case(), IT_LOADING, VRD_Name, "Both")), (std::vector<int>{0, 1}));
    // The constant part is still the first child, and its value from the file must not be lost
    // when the other part is added.
    Handle constant = ChildrenOfType(FindChildItemByName(Case(), IT_LOADING, VRD_Name, "Only constant"), IT_LOADPART)[0];
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, constant), 5.0);
}

// A laminate's lay-up entries and the laminate type they make.
struct LayupCase {
    const char* name;
    const char* entries;
    // The code expected in VRL_Type: 1 for a theta laminate, 2 for a p-layer laminate and 0 for a
    // normal one.
    int type;
};

// Entries are looked at in lay-up order and the first one that decides wins. In the first case an
// angle of 1000 comes before a p-layer, which gives 1; in the third the p-layer comes first, which
// gives 2.
TEST_F(PostProcessTest, TheFirstDecidingLayUpEntryGivesTheLaminateType)
{
    // An angle of 1000 or -1000 stands for theta. The value 999.9999 does not count as theta, so
    // the comparison must not be loose. An angle of 1000 on a BS entry is ignored, because that
    // entry is a group mark and not a ply.
    const LayupCase cases[] = {
        {"theta first", "  -layer\r\n    modifier=LY # l\r\n    angle=1000\r\n    ply=P\r\n"
                        "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    player=1\r\n    ply=P\r\n", 1},
        {"minus theta", "  -layer\r\n    modifier=LY # l\r\n    angle=-1000\r\n    ply=P\r\n", 1},
        {"p-layer first", "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    player=2\r\n    ply=P\r\n"
                          "  -layer\r\n    modifier=LY # l\r\n    angle=1000\r\n    ply=P\r\n", 2},
        {"theta angle on a mark", "  -layer\r\n    modifier=BS # b\r\n    angle=1000\r\n"
                                  "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=P\r\n"
                                  "  -layer\r\n    modifier=SE # s\r\n", 0},
        {"plain", "  -layer\r\n    modifier=LY # l\r\n    angle=45\r\n    ply=P\r\n", 0},
        {"near theta", "  -layer\r\n    modifier=LY # l\r\n    angle=999.9999\r\n    ply=P\r\n", 0},
    };
    for (const LayupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Read(std::string("[ply]\r\n  name=P\r\n  thickness=0.001\r\n  E1=1e11\r\n  E2=1e10\r\n  G12=5e9\r\n"
                                   "  n12=0.3\r\n[laminate]\r\n  name=L\r\n")
                       + c.entries),
                  1);
        Handle laminate = FirstOfType(Case(), IT_LAMINATE);
        EXPECT_EQ(GetItemIntVar(laminate, VRL_Type), c.type);
    }
}

// The four layers are A at 0, B at 45, B at -45 and A at 0 degrees, so the counts of plies, angles
// and layers all differ and cannot be mixed up unnoticed.
TEST_F(PostProcessTest, ANormalLaminateCountsItsPliesAndAngles)
{
    ASSERT_EQ(Read("[ply]\r\n  name=A\r\n  thickness=0.001\r\n[ply]\r\n  name=B\r\n  thickness=0.002\r\n"
                   "[laminate]\r\n  name=L\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=A\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=45\r\n    ply=B\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=-45\r\n    ply=B\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=A\r\n"),
              1);
    Handle laminate = FirstOfType(Case(), IT_LAMINATE);
    // Two different plies, three different angles (45 and -45 count separately) and four layers in
    // total.
    EXPECT_EQ(GetItemIntVar(laminate, VRL_nplies), 2);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_ntheta), 3);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_n), 4);
    std::vector<Handle> interfaces = ChildrenOfType(laminate, IT_PLYINTERFACE);
    // There is one interface between neighbouring layers, so four layers give three, with indices
    // starting at 0.
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(TextOf(VRPI_TopPlyName, interfaces[0]), "A");
    EXPECT_EQ(TextOf(VRPI_BottomPlyName, interfaces[0]), "B");
    EXPECT_EQ(GetItemIntVar(interfaces[2], VRPI_index), 2);
}

// The interfaces are made anew from the lay-up A, A, B, and the values in the file are carried
// over by the names of the two plies. The order of the sections in the file does not matter: the
// pair listed second belongs to the first interface.
TEST_F(PostProcessTest, PlyInterfacesKeepTheValuesOfTheirPlyPairs)
{
    ASSERT_EQ(Read("[ply]\r\n  name=A\r\n  thickness=0.001\r\n[ply]\r\n  name=B\r\n  thickness=0.002\r\n"
                   "[laminate]\r\n  name=L\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=A\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=A\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=90\r\n    ply=B\r\n"
                   "  -ply interface\r\n    top ply name=B\r\n    bottom ply name=A\r\n    ILSS=5e7\r\n    G_IC=300\r\n"
                   "  -ply interface\r\n    top ply name=A\r\n    bottom ply name=A\r\n    ILSS=6e7\r\n    G_IC=999\r\n"
                   "  -ply interface\r\n    top ply name=C\r\n    bottom ply name=A\r\n    ILSS=1\r\n"),
              1);
    std::vector<Handle> interfaces = ChildrenOfType(FirstOfType(Case(), IT_LAMINATE), IT_PLYINTERFACE);
    // The pair of C and A does not occur in the lay-up, so its section leaves no interface behind.
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(GetItemDoubleVar(VRPI_ILSS, interfaces[0]), 6e7);
    // The 999 given in the file comes back as DBL_MAX, the value of an unset number, whereas the
    // 300 of the other pair is kept.
    EXPECT_EQ(GetItemDoubleVar(VRPI_G_IC, interfaces[0]), DBL_MAX);
    // The layers are A above B but the file names B as the top ply, so a pair is matched in either
    // order.
    EXPECT_EQ(GetItemDoubleVar(VRPI_ILSS, interfaces[1]), 5e7);
    EXPECT_EQ(GetItemDoubleVar(VRPI_G_IC, interfaces[1]), 300.0);
    EXPECT_EQ(GetItemIntVar(interfaces[1], VRPI_TopLayerIndex), 1);
    // The thicknesses 0.001, 0.001 and 0.002 add up to 0.004. The second interface lies 0.002 from
    // either face, which is the mid-plane, so z is 0.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRPI_z, interfaces[1]), 0.0);
}

// In this file the properties stand on the ply itself. The repair moves them into an environment
// named "Nominal", and adds the strength item that the file does not have.
TEST_F(PostProcessTest, APlyWithoutEnvironmentGetsItsNominalEnvironmentAndBothStrengthItems)
{
    ASSERT_EQ(Read("[ply]\r\n  name=P\r\n  E1=1e11\r\n  std.deviation=5e9\r\n  var.name=VRP_E_1\r\n  distribution=1\r\n"
                   "  -stress\r\n    type=SF1 # f\r\n    s1t=1e9\r\n    e2t=0.004\r\n"),
              1);
    Handle ply = FirstOfType(Case(), IT_PLY);
    std::vector<Handle> environments = ChildrenOfType(ply, IT_PLYENVIRON);
    ASSERT_EQ(environments.size(), 1u);
    Handle nominal = environments[0];
    EXPECT_EQ(TextOf(VRPV_Name, nominal), "Nominal");
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, nominal), 1e11);
    // The Direct getters look at what the ply itself stores, which is now unset. The plain getter
    // two lines below still gives 1e11, because it reaches the value in the environment.
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_1, ply), DBL_MAX);
    EXPECT_EQ(GetItemTblCountDirect(VRP_StdDev, ply), 0);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 1e11);
    // The file names the statistical variable as the text VRP_E_1; the environment stores it as
    // the variable's number.
    ASSERT_EQ(GetItemTblCount(VRPV_StatVar, nominal), 1);
    EXPECT_EQ(GetItemIntTblVar(VRPV_StatVar, nominal, 0), VRP_E_1);
    // Type 1 is the first-failure item (SF1) and type 0 the ultimate item (SFF). The file has just
    // the former.
    Handle firstFailure = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    ASSERT_NE(firstFailure, nullptr);
    ASSERT_NE(FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0), nullptr);
    // The stress from the file is kept in the variable for entered values, apart from the
    // completed allowables checked next.
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, firstFailure), 1e9);
    // The completed allowables: the strain from the stress and E1.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_e1t, firstFailure), 1e9 / 1e11);
    // The file gives the strain e2t=0.004 but no E2, so no stress can be derived from it and s2t
    // stays unset.
    EXPECT_EQ(GetItemDoubleVar(VRS_s2t, firstFailure), DBL_MAX);
}

// Direction 1 has a first-failure strain and an ultimate stress, direction 2 has an ultimate
// stress alone. This shows that the rule is applied per direction and not to the whole item.
TEST_F(PostProcessTest, UltimateValuesDoNotStandWithoutFirstFailureValues)
{
    ASSERT_EQ(Read("[ply]\r\n  name=P\r\n  E1=1e11\r\n  E2=1e10\r\n"
                   "  -stress\r\n    type=SF1 # f\r\n    e1t=0.01\r\n"
                   "  -stress\r\n    type=SFF # u\r\n    s1t=2e9\r\n    s2t=9e7\r\n"
                   "  -stress\r\n    type=SLI # other\r\n"),
              1);
    Handle ply = FirstOfType(Case(), IT_PLY);
    Handle firstFailure = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    Handle ultimate = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0);
    // Direction 1: the stress from the strain and E1; direction 2 has no
    // first-failure value, so its ultimate value goes.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_s1t, firstFailure), 0.01 * 1e11);
    EXPECT_EQ(GetItemDoubleVar(VRS_is1t, ultimate), 2e9);
    EXPECT_EQ(GetItemDoubleVar(VRS_is2t, ultimate), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRS_s1t, ultimate), 2e9);
    // Clears what the read may have reported, so that the list compared below holds just the
    // message of the direct call.
    RecordedMessages().clear();
    // Type 2 is neither first failure nor ultimate, so there is nothing to resolve and the call
    // reports this.
    ResolvePlyStressType(FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 2));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot resolve stress type"});
}

// Three reads of the same four environments with different selections: one that matches the case's
// own conditions, one that pointed at a generated environment and no longer matches, and one that
// points at an environment from the file.
TEST_F(PostProcessTest, GeneratedEnvironmentsAreDeletedAndTheSelectionRestored)
{
    const std::string environments =
        "  -environment\r\n    name=Nominal\r\n    E1=1e11\r\n"
        "  -environment\r\n    name=gen1\r\n    temperature=50\r\n    moisture=0\r\n"
        "  -environment\r\n    name=gen2\r\n    temperature=60\r\n    moisture=0\r\n"
        "  -environment\r\n    name=Hot\r\n    temperature=80\r\n    moisture=0.01\r\n    E1=9e10\r\n";
    // A generated environment is written by older programs; mark two as such.
    auto generate = [&](Handle ply) {
        for (Handle environment : ChildrenOfType(ply, IT_PLYENVIRON))
            if (TextOf(VRPV_Name, environment).rfind("gen", 0) == 0)
                SetItemIntVar(VRPV_type, 1, environment);
    };
    // Parse only, mark, then post-process, as a read would.
    auto readWith = [&](const std::string& caseKeys, const std::string& plyKeys) {
        std::string path = folder_.Write("g.kdf", "[Korvan casefile]\r\n" + caseKeys + "[ply]\r\n  name=P\r\n" + plyKeys + environments);
        EXPECT_EQ(ParseIntoNewCase(path), 0);
        Handle ply = FirstOfType(Case(), IT_PLY);
        generate(ply);
        ReadCase_PostProcess();
        return ply;
    };

    // The selection 50 and 0 equals the conditions of the case. Both generated environments are
    // deleted, and a fresh one is made for these conditions behind the two that stay.
    Handle ply = readWith("env.T_t=50\r\nenv.m_t=0\r\nstr.set.name=A-values\r\n",
                          "  selected_env_temp=50\r\n  selected_env_moist=0\r\n");
    std::vector<std::string> names;
    // A star after the name shows that the environment's type is not 0, so a single comparison
    // covers names, order and marks.
    for (Handle environment : ChildrenOfType(ply, IT_PLYENVIRON))
        names.push_back(TextOf(VRPV_Name, environment) + (GetItemIntVar(environment, VRPV_type) ? "*" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Nominal", "Hot", "interp./extrap.*"}));
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, ply), 50.0);
    Handle made = ChildrenOfType(ply, IT_PLYENVIRON)[2];
    // The new environment takes the strength set name from the case section.
    EXPECT_EQ(TextOf(VRPV_StrengthSetName, made), "A-values");
    EXPECT_EQ(FindPlyEnvironment(ply, 50.0, 0.0), made);

    // The selection 60 and 0 belonged to gen2, which is deleted, and the case stands at 20 and 0.
    // No new environment is made, the selection becomes unset and E1 falls back to the nominal
    // 1e11.
    ply = readWith("env.T_t=20\r\nenv.m_t=0\r\n", "  selected_env_temp=60\r\n  selected_env_moist=0\r\n");
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYENVIRON), 2);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, ply), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 1e11);

    // The selection 80 and 0.01 is the environment Hot, which is not a generated one. It stays
    // selected, so E1 gives its 9e10 rather than the nominal 1e11.
    ply = readWith("", "  selected_env_temp=80\r\n  selected_env_moist=0.01\r\n");
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYENVIRON), 2);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), 9e10);
}

// The file gives thicknesses and a sheet name for one face only. The repair copies them to the
// bottom face, with the entered thickness 0.0006 kept apart from 0.0005.
TEST_F(PostProcessTest, MetalSandwichesCompleteTheirBottomFace)
{
    ASSERT_EQ(Read("[ply]\r\n  name=Face\r\n  thickness=0.0005\r\n  physical=PR # r\r\n"
                   "[ply]\r\n  name=Core\r\n  thickness=0.01\r\n  physical=PCM # metal core\r\n"
                   "[laminate]\r\n  name=MS\r\n  met.sandw.t_f=0.0005\r\n  met.sandw.t_f_i=0.0006\r\n"
                   "  met.sandw.face sheet=Face\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=Face\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=Core\r\n"
                   "  -layer\r\n    modifier=LY # l\r\n    angle=0\r\n    ply=Face\r\n"),
              1);
    Handle laminate = FirstOfType(Case(), IT_LAMINATE);
    // The file states no laminate type; 3 is derived from the lay-up with its metal core.
    EXPECT_EQ(GetItemIntVar(laminate, VRL_Type), 3);
    EXPECT_EQ(GetItemDoubleVar(VRL_MS_t_fb, laminate), 0.0005);
    EXPECT_EQ(GetItemDoubleVar(VRL_MS_t_fb_i, laminate), 0.0006);
    EXPECT_EQ(TextOf(VRL_MS_bottomFaceSheet, laminate), "Face");
}

// Older files hold a single point load per beam part and four edges per panel condition. The
// repair moves the load into the first row of the tables and extends the edge tables to eight
// entries.
TEST_F(PostProcessTest, OldBeamPointLoadsAndPanelConditionsAreWidened)
{
    ASSERT_EQ(Read("[beam]\r\n  name=B\r\n  -beamload\r\n    P=250\r\n    a=0.4\r\n    b=0.6\r\n    cen=1\r\n    ia=0.4\r\n"
                   "  -beamload\r\n    aP=10\r\n    aP=20\r\n"
                   "[boundary cond]\r\n  name=BC\r\n  type=BCCP # panel\r\n  condition=63\r\n  condition=7\r\n"
                   "  condition=0\r\n  condition=63\r\n  bound.id=3\r\n  bound.id=5\r\n  bound.id=4\r\n  bound.id=6\r\n"),
              1);
    std::vector<Handle> parts = ChildrenOfType(FirstOfType(Case(), IT_BEAM), IT_BEAMLOAD);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(GetItemTblCount(VRB_aP, parts[0]), 1);
    EXPECT_EQ(GetItemDoubleTblVar(VRB_aP, parts[0], 0), 250.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRB_aa, parts[0], 0), 0.4);
    // The position goes into the table, but the entered value ia=0.4 of this centred load does
    // not: its table entry is unset.
    EXPECT_EQ(GetItemDoubleTblVar(VRB_i_aa, parts[0], 0), DBL_MAX);
    EXPECT_EQ(GetItemIntTblVar(VRB_aCentered, parts[0], 0), 1);
    // The old single fields are emptied after the move, so that the load of 250 is not held in two
    // places.
    EXPECT_EQ(GetItemDoubleVar(VRB_P, parts[0]), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(parts[0], VRB_centered), 0);
    EXPECT_EQ(GetItemDoubleVar(VRB_PSum, parts[0]), 250.0);
    // The second part already used the table, and its loads 10 and 20 are summed to 30.
    EXPECT_EQ(GetItemDoubleVar(VRB_PSum, parts[1]), 30.0);
    // The sum already holds 250, and repeating the update returns 0.
    EXPECT_EQ(UpdateBeamPointLoadSum(parts[0]), 0);

    Handle condition = FirstOfType(Case(), IT_BCOND);
    ASSERT_EQ(GetItemIntVar(condition, VRBC_Type), 1);
    ASSERT_EQ(GetItemTblCount(VRBC_Condition, condition), 8);
    // The added edges get condition 0, while their bound ids go on from 9 for the fifth edge to 12
    // for the eighth.
    EXPECT_EQ(GetItemIntTblVar(VRBC_Condition, condition, 7), 0);
    EXPECT_EQ(GetItemIntTblVar(VRBC_BoundID, condition, 4), 9);
    EXPECT_EQ(GetItemIntTblVar(VRBC_BoundID, condition, 7), 12);
}

TEST_F(PostProcessTest, ObjectListsAreSortedByNameAndAMissingContextIsReported)
{
    // An unset context is reported with one message, but the read still succeeds and the lists are
    // still sorted.
    CaseReadContext = CRC_UNSET;
    ASSERT_EQ(Read("[ply]\r\n  name=zeta\r\n[loading]\r\n  name=L\r\n[ply]\r\n  name=Alpha\r\n[ply]\r\n  name=beta\r\n"), 1);
    std::vector<std::string> names;
    for (Handle ply : ChildrenOfType(Case(), IT_PLY))
        names.push_back(TextOf(VRP_Name, ply));
    // In the file the order is zeta, Alpha, beta, with a loading in between.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(FirstChild(Case())->type, IT_PLY);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Uninitiated ReadCase_PostProcess"});
}

// An old price has a separate unit code. That code decides the target: PP_M3 leads to the price
// per volume, PP_M2 to the price per area.
TEST_F(PostProcessTest, OldPricesMoveToThePricePerUnit)
{
    ASSERT_EQ(Read("[ply]\r\n  name=P\r\n  price=7\r\n  priceunit=PP_M3 # v\r\n"
                   "[matrix]\r\n  name=M\r\n  price=4\r\n  priceunit=PP_M2 # a\r\n"),
              1);
    Handle ply = FirstOfType(Case(), IT_PLY);
    EXPECT_EQ(GetItemDoubleVar(VRP_PricePerVolume, ply), 7.0);
    // The ply still answers 7 for its old price variable, unlike the matrix below, whose old price
    // is unset after the move.
    EXPECT_EQ(GetItemDoubleVar(VRP_Price, ply), 7.0);
    Handle matrix = FirstOfType(Case(), IT_MATRIX);
    EXPECT_EQ(GetItemDoubleVar(VRMA_PricePerArea, matrix), 4.0);
    EXPECT_EQ(GetItemDoubleVar(VRMA_Price, matrix), DBL_MAX);
}

} // namespace
