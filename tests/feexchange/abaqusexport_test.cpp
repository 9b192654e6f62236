// The ABAQUS export: the element kinds each item type offers, the defaults a
// new export and a switch of kind bring, the parameter dialogs, the failures,
// and the layered shell deck run by CalculiX on a plate whose edge stretch is
// known from the laminate's in-plane compliance.
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;

constexpr int EntryList = 224;
constexpr int ParametersButton = 353;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AbaqusExportTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[4] = "Korvan export.inp";
        FeExchangeTest::TearDown();
    }

    // Runs the export of `type`: the first item is selected, `driver` works
    // the export dialog after its entries were read, the file dialog answers
    // `chosen`.
    int RunExport(int type, Driver driver, Drivers more = {}, const std::string& chosen = "")
    {
        AppHooks.fileDialog = [chosen](const std::string&, const std::string&, const std::string&,
                                       const std::string&) { return chosen; };
        Drivers drivers = {
            {"SELECTDLG",
             [](kvDialog* dialog) {
                 AppListBox_Select(0, AppGetControl(dialog, 106));
                 Click(dialog, 220);
                 Click(dialog, DLG_OK);
             }},
            {"FEXPORTNASTRANDLG", [this, driver](kvDialog* dialog) {
                 AppDeliverPostedMessages();
                 entries = DlgGetListStrings(AppGetControl(dialog, EntryList));
                 title = AppGetWindowTitle(AnyWidget(dialog));
                 driver(dialog);
             }}};
        for (auto& [name, more_driver] : more)
            drivers[name] = more_driver;
        return RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportAbaqusDlgProc, type); });
    }

    static void Cancel(kvDialog* dialog) { Click(dialog, DLG_CANCEL); }

    int Var(int var) { return GetItemIntVar(GetCurrentItem(IT_FEXPORT), var); }

    std::vector<std::string> entries;
    std::string title;
};

TEST_F(AbaqusExportTest, EntriesAndDefaultsOfANewExport)
{
    struct Case {
        int type;
        std::vector<std::string> entries;
        int stackingDirection; // 0: not set
    };
    const Case cases[] = {
        {IT_LAMINATE, {"Layered shell", "Layered solid", "Layered shell ext"}, 3},
        {IT_PLY, {"SOLID"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        EXPECT_EQ(RunExport(c.type, Cancel), DLG_CANCEL);
        EXPECT_EQ(title, "FE Export - ABAQUS");
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(Var(VRX_ab_defaults), 1);
        EXPECT_EQ(Var(VRX_as_eid), 1);
        EXPECT_EQ(Var(VRX_ab_mid), 1);
        EXPECT_EQ(Var(VRX_ab_ninteg), 5);
        EXPECT_EQ(Var(VRX_ab_fstress), 1);
        EXPECT_EQ(Var(VRX_ab_stdir), c.stackingDirection);
        EXPECT_STREQ(GetItemStringVar(VRX_FileName, GetCurrentItem(IT_FEXPORT)), "Korvan export.inp");
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The user's values stay while the kind stays; another kind brings its own
// defaults before its parameters show. Kinds share the options they have in
// common (the element set id also is the ASKA element id).
TEST_F(AbaqusExportTest, SwitchingTheElementKindBringsItsDefaults)
{
    std::vector<std::string> solidShown;
    Drivers params = {
        {"ABAQUSLAYEREDSHELL",
         [](kvDialog* dialog) {
             EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "FE Export ABAQUS layered shell parameters");
             EXPECT_EQ(Text(dialog, 735), "5");
             EXPECT_EQ(DlgGetComboIndex(dialog, 627), 1);
             Type(dialog, 735, "7");
             Type(dialog, 734, "12");
             Click(dialog, DLG_OK);
         }},
        {"ABAQUSLAYEREDSOLID", [&](kvDialog* dialog) {
             solidShown = {Text(dialog, 734), Text(dialog, 735), *AppCombo_GetText(AppGetControl(dialog, 627))};
             AppCombo_SetIndex(AppGetControl(dialog, 627), 1);
             AppCombo_SetIndex(AppGetControl(dialog, 622), 2);
             Click(dialog, DLG_OK);
         }}};
    RunExport(
        IT_LAMINATE, [](kvDialog* dialog) {
            Click(dialog, ParametersButton);
            Click(dialog, DLG_CANCEL);
        },
        params);
    EXPECT_EQ(Var(VRX_ab_ninteg), 7);
    EXPECT_EQ(Var(VRX_as_eid), 12);

    // Reopened on the kind prepared last, the values stay.
    RunExport(IT_LAMINATE, Cancel);
    EXPECT_EQ(Var(VRX_ab_ninteg), 7);

    RunExport(
        IT_LAMINATE, [](kvDialog* dialog) {
            AppListBox_Select(1, AppGetControl(dialog, EntryList));
            Click(dialog, ParametersButton);
            Click(dialog, DLG_CANCEL);
        },
        params);
    EXPECT_EQ(solidShown, (std::vector<std::string>{"1", "5", "3"}));
    EXPECT_EQ(Var(VRX_ab_stdir), 2);
    EXPECT_EQ(Var(VRX_ab_fstress), 2);

    // A malformed number names its field and keeps the dialog open.
    bool stayedOpen = false;
    params["ABAQUSLAYEREDSOLID"] = [&](kvDialog* dialog) {
        EXPECT_EQ(*AppCombo_GetText(AppGetControl(dialog, 627)), "2");
        EXPECT_EQ(DlgGetComboIndex(dialog, 622), 2);
        Type(dialog, 739, "x");
        Click(dialog, DLG_OK);
        stayedOpen = dialog->endCode == 0;
        Click(dialog, DLG_CANCEL);
    };
    RunExport(
        IT_LAMINATE, [](kvDialog* dialog) {
            AppListBox_Select(1, AppGetControl(dialog, EntryList));
            Click(dialog, ParametersButton);
            Click(dialog, DLG_CANCEL);
        },
        params);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0].rfind("Material id number: ", 0), 0u) << messages.Lines()[0];
}

TEST_F(AbaqusExportTest, MissingMacroAndNoChoiceSaySoAndWriteNothing)
{
    MacroRegistry.clear();
    MacroRegistryExists = true;
    const std::string path = scratch / "x.inp";
    RunExport(
        IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"No output macro for ABAQUS LAYERED SHELL", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));

    RecordedMessages().clear();
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        AppListBox_Clear(AppGetControl(dialog, EntryList)); // no element kind chosen
        Click(dialog, ParametersButton);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Select element/property"});
}

// The ABAQUS target has no export angle: its preview leaves the case's
// laminate angle as it was.
TEST_F(AbaqusExportTest, ThePreviewLeavesTheLaminateAngle)
{
    LoadShippedMacros({"fxab_lshell"});
    SetDoubleVar(VRG_LamAngle, 17.0);
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        Click(dialog, 394);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 17.0);
    // The macro ran (a batch run has no window to show its page in).
    EXPECT_EQ(messages.Lines(),
              std::vector<std::string>{"Result page of macro 'ABAQUS layered shell' not shown (no window)"});
}

// Each material of the layered shell and solid decks carries the failure
// limits the export asks for, in FE units: none, *FAIL STRESS with Xt Xc Yt Yc
// S (Pa for m and N, MPa for mm and N) or *FAIL STRAIN with the strains.
TEST_F(AbaqusExportTest, MaterialsCarryTheFailureLimitsAskedFor)
{
    LoadShippedMacros({"fxab_lshell", "fxab_solid"});
    struct Case {
        int fstress;
        double L; // FE length unit in metres
        const char* keyword;
    };
    const Case cases[] = {{0, 1.0, nullptr}, {1, 1.0, "*FAIL STRESS"}, {1, 1000.0, "*FAIL STRESS"}, {2, 1000.0, "*FAIL STRAIN"}};
    for (int type : {IT_LAMINATE, IT_PLY}) {
        // A first export brings the element kind's defaults.
        ASSERT_EQ(RunExport(type, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, scratch / "first.inp"), DLG_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(type) + ": " + std::to_string(c.fstress) + " " + std::to_string(c.L));
            SetFeUnitScales(c.L, 1.0, 1.0, 0.0, 1.0 / c.L);
            const std::string path = scratch / "limits.inp";
            // The choice made after the element kind brought its defaults.
            ASSERT_EQ(RunExport(type,
                                [&](kvDialog* dialog) {
                                    SetItemIntVar(VRX_ab_fstress, c.fstress, GetCurrentItem(IT_FEXPORT));
                                    Click(dialog, DLG_OK);
                                },
                                {}, path),
                      DLG_OK);
            // The limits lines of the materials, in file order.
            std::vector<std::vector<double>> found;
            std::istringstream deck(ReadText(path));
            std::string line;
            int materials = 0;
            while (std::getline(deck, line)) {
                materials += line.rfind("*MATERIAL", 0) == 0;
                EXPECT_EQ(line.rfind("*FAIL", 0) == 0, c.keyword != nullptr && line == c.keyword) << line;
                if (c.keyword != nullptr && line == c.keyword && std::getline(deck, line)) {
                    std::istringstream numbers(line);
                    found.emplace_back();
                    for (double value; numbers >> value; numbers.ignore(1))
                        found.back().push_back(value);
                }
            }
            const std::vector<Handle> plies =
                type == IT_LAMINATE ? std::vector<Handle>{cfrp, gfrp, gfrp, cfrp} : std::vector<Handle>{cfrp};
            ASSERT_EQ(materials, static_cast<int>(plies.size()));
            ASSERT_EQ(found.size(), c.keyword != nullptr ? plies.size() : 0u);
            for (size_t k = 0; k < found.size(); ++k) {
                const Limits& limits = LimitsOf(plies[k]);
                ASSERT_EQ(found[k].size(), 5u);
                for (int j = 0; j < 5; ++j) {
                    const double expected = c.fstress == 2 ? limits.strain[j] : limits.stress[j] / (c.L * c.L);
                    EXPECT_NEAR(found[k][static_cast<size_t>(j)], expected, 1e-12 * expected) << k << " " << j;
                }
            }
        }
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// ---- the layered shell deck run by CalculiX ----

// A flat plate Lx by Ly of nx by ny S8R elements in the element set E1,
// held at x = 0 (ux; uy at the origin; uz everywhere) and pulled at x = Lx by
// the edge load nx (force per length) as consistent nodal forces; the deck
// `deck` is included for the materials, orientations and section.
std::string PlateModel(double Lx, double Ly, int nx, int ny, double load, const std::string& deck)
{
    // Nodes on a (2 nx + 1) by (2 ny + 1) grid; the centre nodes are not used.
    const int columns = 2 * nx + 1, rows = 2 * ny + 1;
    auto id = [&](int i, int j) { return 1 + i + j * columns; };
    std::ostringstream inp;
    inp.precision(17);
    inp << "*NODE, NSET=NALL\n";
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            if (i % 2 == 0 || j % 2 == 0)
                inp << id(i, j) << ", " << Lx * i / (columns - 1) << ", " << Ly * j / (rows - 1) << ", 0\n";
    inp << "*ELEMENT, TYPE=S8R, ELSET=E1\n";
    int element = 1;
    for (int ej = 0; ej < ny; ++ej)
        for (int ei = 0; ei < nx; ++ei) {
            const int i = 2 * ei, j = 2 * ej;
            inp << element++ << ", " << id(i, j) << ", " << id(i + 2, j) << ", " << id(i + 2, j + 2) << ", "
                << id(i, j + 2) << ", " << id(i + 1, j) << ", " << id(i + 2, j + 1) << ", " << id(i + 1, j + 2)
                << ", " << id(i, j + 1) << "\n";
        }
    inp << "*NSET, NSET=NLEFT\n";
    for (int j = 0; j < rows; ++j)
        inp << id(0, j) << "\n";
    inp << "*NSET, NSET=NRIGHT\n";
    for (int j = 0; j < rows; ++j)
        inp << id(columns - 1, j) << "\n";
    inp << "*INCLUDE, INPUT=" << deck << "\n";
    inp << "*BOUNDARY\nNLEFT, 1, 1\n" << id(0, 0) << ", 2, 2\nNALL, 3, 3\n";
    inp << "*STEP\n*STATIC\n*CLOAD\n";
    const double h = Ly / ny;
    for (int j = 0; j < rows; ++j) {
        // Corner nodes carry h/6 of each element edge they end, midside nodes 2h/3.
        const double share = j % 2 == 1 ? 2.0 / 3.0 : (j == 0 || j == rows - 1 ? 1.0 / 6.0 : 1.0 / 3.0);
        inp << id(columns - 1, j) << ", 1, " << load * h * share << "\n";
    }
    inp << "*NODE PRINT, NSET=NRIGHT\nU\n*END STEP\n";
    return inp.str();
}

// The displacements along the global axis `axis` (0 x, 1 y, 2 z) of the node
// print of the .dat file.
std::vector<double> PrintedU(const std::string& dat, int axis = 0)
{
    std::vector<double> u;
    std::istringstream in(dat);
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.find("displacements") != std::string::npos) {
            inBlock = true;
            continue;
        }
        std::istringstream words(line);
        int node = 0;
        double v[3] = {};
        if (inBlock && (words >> node >> v[0] >> v[1] >> v[2]))
            u.push_back(v[axis]);
    }
    return u;
}

// Both shell kinds: the layered shell, and the one with the reference surface
// and ply names written out.
TEST_F(AbaqusExportTest, CalculixStretchesThePlateAsTheLaminateCompliance)
{
    LoadShippedMacros({"fxab_lshell", "fxab_lshell_ext"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001); // mm, N
    SetItemDoubleVar(9e9, VRP_E_3, cfrp);
    SetItemDoubleVar(0.3, VRP_nu_13, cfrp);
    SetItemDoubleVar(0.45, VRP_nu_23, cfrp);
    struct Layup {
        const char* name;
        std::vector<double> angles;
    };
    const Layup layups[] = {{"cross-ply", {0, 90, 90, 0}}, {"+-30", {30, -30, -30, 30}}};
    struct Kind {
        int row; // in the entry list
        const char* section;
        const char* firstLayer; // its line's end
    };
    const Kind kinds[] = {{0, "*SHELL SECTION, ELSET=E1, COMPOSITE\n", ", OR1\n"},
                          {2, "*SHELL SECTION, ELSET=E1, COMPOSITE, OFFSET=0\n", ", OR1, L1\n"}};
    for (const auto& [kind, layup] : [&] {
             std::vector<std::pair<Kind, Layup>> runs;
             for (const Kind& k : kinds)
                 for (const Layup& l : layups)
                     runs.emplace_back(k, l);
             return runs;
         }()) {
        SCOPED_TRACE(std::string(layup.name) + " " + std::to_string(kind.row));
        // The laminate of CFRP layers at the lay-up's angles.
        Handle laminate = FindItemByTypeName(IT_LAMINATE, layup.name);
        if (laminate == nullptr) {
            laminate = MakeLaminate(layup.name);
            for (double angle : layup.angles)
                Layer("CFRP", angle);
        }
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        AssignPlyCodes(95);
        RebuildLaminateLayers(1, 0);
        EvalLaminateProperties();
        Handle result = GetCurrentItem(IT_LAMRES);
        ASSERT_NE(result, nullptr);
        const double a11 = static_cast<const double*>(GetItemVarPtrToRead(VRL_CA, result))[0]; // m/N
        ASSERT_GT(a11, 0.0);
        ASSERT_LT(a11, 1.0);

        const std::filesystem::path folder = scratch / (layup.name + std::to_string(kind.row));
        std::filesystem::create_directories(folder);
        const std::string deck = (folder / "sections.inp").string();
        Drivers pick = {{"SELECTDLG", [&](kvDialog* dialog) {
                             kvWidget* candidates = AppGetControl(dialog, 106);
                             AppListBox_Select(AppListBox_FindText(layup.name, candidates), candidates);
                             Click(dialog, 220);
                             Click(dialog, DLG_OK);
                         }}};
        ASSERT_EQ(RunExport(IT_LAMINATE,
                            [&](kvDialog* dialog) {
                                AppListBox_Select(kind.row, AppGetControl(dialog, EntryList));
                                Click(dialog, DLG_OK);
                            },
                            pick, deck),
                  DLG_OK);
        const std::string text = ReadText(deck);
        EXPECT_NE(text.find("** laminate " + std::string(layup.name)), std::string::npos) << text;
        const size_t section = text.find(kind.section);
        ASSERT_NE(section, std::string::npos) << text;
        EXPECT_NE(text.find(kind.firstLayer, section), std::string::npos) << text;
        EXPECT_NE(text.find("*ELASTIC, TYPE=ENGINEERING CONSTANTS\n140000, 10000, 9000, 0.3, 0.3, 0.45, 5000, 4000,\n3000\n"),
                  std::string::npos)
            << text;

        const double Lx = 100.0, Ly = 40.0, Nx = 50.0; // mm, mm, N/mm
        std::ofstream(folder / "plate.inp") << PlateModel(Lx, Ly, 4, 2, Nx, "sections.inp");
        const std::string command = "cd '" + folder.string() + "' && ccx -i plate > ccx.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadText((folder / "ccx.log").string());
        const std::string log = ReadText((folder / "ccx.log").string());
        EXPECT_EQ(log.find("*ERROR"), std::string::npos) << log;
        const std::vector<double> ux = PrintedU(ReadText((folder / "plate.dat").string()));
        ASSERT_EQ(ux.size(), 5u);
        // a11 in mm/N: 1/(N/m) = 1000 mm/N.
        const double expected = a11 * 1000.0 * Nx * Lx;
        for (double u : ux)
            EXPECT_NEAR(u, expected, 0.01 * expected);
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// A laminate name with a line end or a star stays inside its comment line: it
// never starts a keyword line of its own.
TEST_F(AbaqusExportTest, ANameCannotStartAKeywordLine)
{
    LoadShippedMacros({"fxab_lshell"});
    SetItemStringVar(VRL_Name, laminate, "L\n*BOUNDARY\r\nNALL, 1, 6");
    SetItemViewSelection({laminate}, IT_LAMINATE);
    const std::string path = scratch / "named.inp";
    ASSERT_EQ(RunExport(IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path), DLG_OK);
    std::istringstream deck(ReadText(path));
    std::string line;
    int comments = 0;
    while (std::getline(deck, line)) {
        EXPECT_EQ(line.rfind("*BOUNDARY", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("NALL", 0), std::string::npos) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos);
        comments += line.rfind("** laminate L", 0) == 0;
    }
    EXPECT_EQ(comments, 1);
}

// The solid element deck of a ply: a cube of one C3D8 element in the ply's
// element set, pulled along x by a uniform stress, stretches by sigma L / E1
// (the ply's axes are the global axes).
TEST_F(AbaqusExportTest, CalculixStretchesAPlyCubeAsItsModulus)
{
    LoadShippedMacros({"fxab_solid"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001); // mm, N
    const std::filesystem::path folder = scratch / "solid";
    std::filesystem::create_directories(folder);
    const std::string deck = (folder / "sections.inp").string();
    ASSERT_EQ(RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, deck), DLG_OK);
    EXPECT_EQ(entries, std::vector<std::string>{"SOLID"});
    ASSERT_NE(ReadText(deck).find("*SOLID SECTION, ELSET=E1, MATERIAL=M1"), std::string::npos) << ReadText(deck);

    const double L = 10.0, sigma = 100.0; // mm, MPa
    std::ofstream(folder / "cube.inp") << "*NODE, NSET=NALL\n"
                                          "1, 0, 0, 0\n2, 10, 0, 0\n3, 10, 10, 0\n4, 0, 10, 0\n"
                                          "5, 0, 0, 10\n6, 10, 0, 10\n7, 10, 10, 10\n8, 0, 10, 10\n"
                                          "*ELEMENT, TYPE=C3D8, ELSET=E1\n1, 1, 2, 3, 4, 5, 6, 7, 8\n"
                                          "*NSET, NSET=NRIGHT\n2, 3, 6, 7\n"
                                          "*INCLUDE, INPUT=sections.inp\n"
                                          "*BOUNDARY\n1, 1, 3\n4, 1, 1\n4, 3, 3\n5, 1, 2\n8, 1, 1\n"
                                          "*STEP\n*STATIC\n*CLOAD\n"
                                       << "NRIGHT, 1, " << sigma * L * L / 4 << "\n"
                                       << "*NODE PRINT, NSET=NRIGHT\nU\n*END STEP\n";
    const std::string command = "cd '" + folder.string() + "' && ccx -i cube > ccx.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText((folder / "ccx.log").string());
    EXPECT_EQ(ReadText((folder / "ccx.log").string()).find("*ERROR"), std::string::npos);
    const std::vector<double> ux = PrintedU(ReadText((folder / "cube.dat").string()));
    ASSERT_EQ(ux.size(), 4u);
    const double expected = sigma * L / 140e3;
    for (double u : ux)
        EXPECT_NEAR(u, expected, 1e-6 * expected);
}

// The layered solid deck: a block of one C3D8 element a layer of a cross-ply
// laminate, stacked along the stacking direction (z, or x with the local axes
// 1 and 2 along y and z), its loaded face and its side face each kept plane,
// pulled by the in-plane force per width N along the fibres of the 0-degree
// layers: with free edges kept plane each layer is strained uniformly with no
// through-thickness stress, so the face moves by a11 N L (a11 from the program's
// in-plane compliance of the laminate).
TEST_F(AbaqusExportTest, CalculixStretchesALayeredSolidAsTheLaminateCompliance)
{
    LoadShippedMacros({"fxab_lsolid"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001); // mm, N
    MakeLaminate("cross-ply");
    for (double angle : {0.0, 90.0, 90.0, 0.0})
        Layer("CFRP", angle);
    LamRebuildPlyRefs();
    AssignPlyCodes(95);
    RebuildLaminateLayers(1, 0);
    EvalLaminateProperties();
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    const double a11 = static_cast<const double*>(GetItemVarPtrToRead(VRL_CA, result))[0] * 1000.0; // mm/N
    const double t[] = {0.125, 0.125, 0.125, 0.125};
    const double L = 10.0, W = 4.0, N = 50.0; // mm, mm, N/mm

    for (int direction : {3, 1}) {
        SCOPED_TRACE(direction);
        const std::filesystem::path folder = scratch / ("stack" + std::to_string(direction));
        std::filesystem::create_directories(folder);
        const std::string deck = (folder / "sections.inp").string();
        Drivers more = {{"SELECTDLG",
                         [](kvDialog* dialog) {
                             kvWidget* candidates = AppGetControl(dialog, 106);
                             AppListBox_Select(AppListBox_FindText("cross-ply", candidates), candidates);
                             Click(dialog, 220);
                             Click(dialog, DLG_OK);
                         }},
                        {"ABAQUSLAYEREDSOLID", [direction](kvDialog* dialog) {
                             AppCombo_SetIndex(AppGetControl(dialog, 627), direction - 1);
                             Click(dialog, DLG_OK);
                         }}};
        ASSERT_EQ(RunExport(IT_LAMINATE,
                            [](kvDialog* dialog) {
                                AppListBox_Select(1, AppGetControl(dialog, EntryList));
                                Click(dialog, ParametersButton);
                                Click(dialog, DLG_OK);
                            },
                            more, deck),
                  DLG_OK);
        const std::string text = ReadText(deck);
        for (int k = 1; k <= 4; ++k) {
            const std::string id = std::to_string(k);
            EXPECT_NE(text.find("** layer " + id + ": thickness 0.125\n*SOLID SECTION, ELSET=E1_" + id + ", MATERIAL=M" +
                                id + ", ORIENTATION=OR" + id + "\n"),
                      std::string::npos)
                << text;
        }

        // Local axes 1 (load), 2 (width), 3 (stack) as global axes.
        const int axis[3] = {direction == 3 ? 0 : 1, direction == 3 ? 1 : 2, direction == 3 ? 2 : 0};
        auto id = [](int i, int j, int k) { return 1 + i + 2 * j + 4 * k; };
        std::ostringstream inp;
        inp.precision(17);
        inp << "*NODE, NSET=NALL\n";
        double z = 0.0;
        for (int k = 0; k <= 4; ++k) {
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    double x[3];
                    x[axis[0]] = i * L;
                    x[axis[1]] = j * W;
                    x[axis[2]] = z;
                    inp << id(i, j, k) << ", " << x[0] << ", " << x[1] << ", " << x[2] << "\n";
                }
            if (k < 4)
                z += t[k];
        }
        for (int k = 0; k < 4; ++k)
            inp << "*ELEMENT, TYPE=C3D8, ELSET=E1_" << k + 1 << "\n"
                << k + 1 << ", " << id(0, 0, k) << ", " << id(1, 0, k) << ", " << id(1, 1, k) << ", " << id(0, 1, k)
                << ", " << id(0, 0, k + 1) << ", " << id(1, 0, k + 1) << ", " << id(1, 1, k + 1) << ", "
                << id(0, 1, k + 1) << "\n";
        inp << "*INCLUDE, INPUT=sections.inp\n*BOUNDARY\n";
        const int d1 = axis[0] + 1, d2 = axis[1] + 1, d3 = axis[2] + 1;
        for (int k = 0; k <= 4; ++k)
            for (int j = 0; j < 2; ++j)
                inp << id(0, j, k) << ", " << d1 << ", " << d1 << "\n";
        for (int k = 0; k <= 4; ++k)
            for (int i = 0; i < 2; ++i)
                inp << id(i, 0, k) << ", " << d2 << ", " << d2 << "\n";
        inp << id(0, 0, 0) << ", " << d3 << ", " << d3 << "\n";
        // The loaded face and the far side face stay plane.
        inp << "*EQUATION\n";
        for (int k = 0; k <= 4; ++k)
            for (int j = 0; j < 2; ++j)
                if (id(1, j, k) != id(1, 0, 0))
                    inp << "2\n" << id(1, j, k) << ", " << d1 << ", 1., " << id(1, 0, 0) << ", " << d1 << ", -1.\n";
        for (int k = 0; k <= 4; ++k)
            for (int i = 0; i < 2; ++i)
                if (id(i, 1, k) != id(0, 1, 0))
                    inp << "2\n" << id(i, 1, k) << ", " << d2 << ", 1., " << id(0, 1, 0) << ", " << d2 << ", -1.\n";
        inp << "*NSET, NSET=NLOADED\n" << id(1, 0, 0) << "\n";
        inp << "*STEP\n*STATIC\n*CLOAD\n" << id(1, 0, 0) << ", " << d1 << ", " << N * W << "\n";
        inp << "*NODE PRINT, NSET=NLOADED\nU\n*END STEP\n";
        std::ofstream(folder / "block.inp") << inp.str();
        const std::string command = "cd '" + folder.string() + "' && ccx -i block > ccx.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadText((folder / "ccx.log").string());
        EXPECT_EQ(ReadText((folder / "ccx.log").string()).find("*ERROR"), std::string::npos);
        const std::vector<double> u = PrintedU(ReadText((folder / "block.dat").string()), axis[0]);
        ASSERT_EQ(u.size(), 1u) << ReadText((folder / "block.dat").string());
        const double expected = a11 * N * L;
        EXPECT_NEAR(u[0], expected, 1e-5 * expected);
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

} // namespace
