// The export targets without card parameters: what each shows and defaults,
// where the export angle goes, the macro lookups and their messages, and the
// shipped files read back: the .py scripts by Python's own parser, the .xml
// file by Expat, the CSV, text and NISA files by small format checkers, with
// names holding quotes, line ends, "<", "&" and letters beyond ASCII.
#include "feexchange_support.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace fe_test;

constexpr int CardList = 224;
constexpr int ParametersButton = 353;
constexpr int PreviewButton = 394;

// Names a script or markup must carry through unchanged.
const char* const PlyName1 = "C\"F'R\\P\n<&> \xC3\xBC"; // quote, apostrophe, backslash, line end, <, &, u-umlaut
const char* const PlyName2 = "G'); import os; ('\xE2\x82\xAC";
const char* const LaminateName = "L <\"&\"> ]";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Hex(const std::string& text)
{
    std::string out;
    char digits[3];
    for (unsigned char c : text) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// Parses the script with Python's ast (a syntax error fails), refuses any
// statement but assignments of literals and `append` calls, runs it without
// builtins and prints each top-level entry: "name key value" for a dictionary,
// "name value" for a list; texts as S and their UTF-8 in hex, numbers %.12g.
const char* const ScriptReader = R"(import ast, sys
tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())
allowed = (ast.Module, ast.Assign, ast.Expr, ast.Call, ast.Attribute, ast.Subscript, ast.Name,
           ast.Constant, ast.Dict, ast.List, ast.Tuple, ast.Load, ast.Store, ast.UnaryOp, ast.USub)
for node in ast.walk(tree):
    if not isinstance(node, allowed) or (isinstance(node, ast.Call) and node.func.attr != 'append'):
        print('FORBIDDEN', type(node).__name__)
        sys.exit(2)
names = {}
exec(compile(tree, 'export', 'exec'), {'__builtins__': {}}, names)
def flat(v):
    if isinstance(v, str): return 'S' + v.encode('utf-8').hex()
    if v is None: return 'None'
    if isinstance(v, dict): return '{' + ' '.join(k + '=' + flat(x) for k, x in v.items()) + '}'
    if isinstance(v, (list, tuple)): return '[' + ' '.join(flat(x) for x in v) + ']'
    return '%.12g' % v
for name, value in names.items():
    if isinstance(value, dict):
        for key, item in value.items(): print(name, flat(key), flat(item))
    else:
        for item in value: print(name, flat(item))
)";

// The reader's lines for the script, or the reader's complaint.
std::vector<std::string> ReadScript(const ScratchFolder& scratch, const std::string& path)
{
    const std::string reader = scratch.Write("reader.py", ScriptReader);
    FILE* pipe = popen(("python3 '" + reader + "' '" + path + "' 2>&1").c_str(), "r");
    std::vector<std::string> lines;
    if (pipe == nullptr)
        return {"python3 not run"};
    char buffer[4096];
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    const int status = pclose(pipe);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (status != 0)
        lines.push_back("exit status " + std::to_string(status));
    return lines;
}

// The Material elements of the .xml file as Expat reads them: each child
// element's name and text.
struct XmlMaterials {
    std::vector<std::map<std::string, std::string>> materials;
    std::string text;
    int depth = 0;
    bool ok = false;
};

XmlMaterials ReadXml(const std::string& content)
{
    XmlMaterials read;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &read);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char**) {
            auto* r = static_cast<XmlMaterials*>(data);
            if (++r->depth == 2 && std::string(name) == "Material")
                r->materials.emplace_back();
            r->text.clear();
        },
        [](void* data, const XML_Char* name) {
            auto* r = static_cast<XmlMaterials*>(data);
            if (r->depth-- == 3 && !r->materials.empty())
                r->materials.back()[name] = r->text;
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<XmlMaterials*>(data)->text.append(text, static_cast<size_t>(length));
    });
    read.ok = XML_Parse(parser, content.data(), static_cast<int>(content.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return read;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// The fields of a CSV line: quoted fields may hold separators and doubled
// quotes; an unquoted field holding a quote is a fault (returned as "!").
std::vector<std::string> CsvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"' || wasQuoted) {
            return {"!"};
        } else {
            fields.back() += c;
        }
    }
    return quoted ? std::vector<std::string>{"!"} : fields;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void ExpectNumber(double expected, const std::string& field, const std::string& what)
{
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    ASSERT_TRUE(end != field.c_str()) << what << ": '" << field << "'";
    EXPECT_NEAR(value, expected, std::abs(expected) * 1e-9) << what;
}

class TextExportsTest : public FeExchangeTest {
protected:
    void SetUp() override
    {
        FeExchangeTest::SetUp();
        RestoreSlots();
    }

    void TearDown() override
    {
        RestoreSlots();
        FeExchangeTest::TearDown();
    }

    static void RestoreSlots()
    {
        ResetTextExportState();
        for (auto [slot, name] : {std::pair{5, "Korvan export.txt"}, {6, "Korvan export.neu"},
                                  {8, "Korvan export.py"}, {9, "Korvan export.xml"}, {12, "Korvan export.csv"}})
            ExportFileNameSlots[slot] = name;
    }

    // Runs the export dialog of `proc` for `type` with the first `count`
    // candidates selected; `driver` works it. The file dialog answers
    // `chosen` and remembers the start path it was offered.
    int RunExport(DialogProc proc, int type, Driver driver, const std::string& chosen = "", int count = 1)
    {
        AppHooks.fileDialog = [this, chosen](const std::string&, const std::string& filter,
                                             const std::string& start, const std::string&) {
            offered = start;
            fileFilter = filter;
            return chosen;
        };
        Drivers drivers = {
            {"SELECTDLG",
             [count](kvDialog* dialog) {
                 for (int row = 0; row < count; ++row) {
                     AppListBox_Select(row, AppGetControl(dialog, 106));
                     Click(dialog, 220);
                 }
                 Click(dialog, DLG_OK);
             }},
            {"FEXPORTNASTRANDLG", [this, driver](kvDialog* dialog) {
                 AppDeliverPostedMessages();
                 entries = DlgGetListStrings(AppGetControl(dialog, CardList));
                 title = AppGetWindowTitle(AnyWidget(dialog));
                 kvWidget* params = AppGetControl(dialog, ParametersButton);
                 paramsVisible = AppIsWidgetVisible(params);
                 paramsEnabled = AppIsWidgetEnabled(params);
                 driver(dialog);
             }}};
        return RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", proc, type); });
    }

    static void Cancel(kvDialog* dialog) { Click(dialog, DLG_CANCEL); }
    static void Ok(kvDialog* dialog) { Click(dialog, DLG_OK); }
    Handle Options() { return GetCurrentItem(IT_FEXPORT); }

    void UseHardNames()
    {
        SetItemStringVar(VRP_Name, cfrp, PlyName1);
        SetItemStringVar(VRP_Name, gfrp, PlyName2);
        SetItemStringVar(VRL_Name, laminate, LaminateName);
        SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 1.0); // mm, N: moduli in MPa
    }

    std::vector<std::string> entries;
    std::string title, offered, fileFilter;
    int paramsVisible = -1, paramsEnabled = -1;
};

// Each target's title, entries, Parameters button, file name and scale
// defaults, and the orientation defaults of the ANSYS family.
TEST_F(TextExportsTest, EachTargetShowsItsEntriesAndDefaults)
{
    struct Case {
        const char* name;
        DialogProc proc;
        int type;
        const char* title;
        std::vector<std::string> entries;
        int visible, enabled;
        const char* fileName;
        bool heatPower; // the undefined heat-power scale becomes 1
        bool ansys;     // the ANSYS defaults applied
    };
    const Case cases[] = {
        {"ACP plies", FeExportAcpDlgProc, IT_PLY, "FE Export - ANSYS Composite PrepPost", {}, 0, 1,
         "Korvan export.py", true, true},
        {"ACP laminates", FeExportAcpDlgProc, IT_LAMINATE, "FE Export - ANSYS Composite PrepPost",
         {"Sub Laminate", "Stackup"}, 0, 1, "Korvan export.py", true, true},
        {"Ravelinx", FeExportRavelinxDlgProc, IT_PLY, "FE Export - Ravelinx", {}, 0, 1, "Korvan export.py", true,
         true},
        {"Workbench", FeExportWorkbenchDlgProc, IT_PLY, "FE Export - Ansys Workbench/ACP", {}, 0, 1,
         "Korvan export.xml", true, true},
        {"RadTherm", FeExportRadthermDlgProc, IT_LAMINATE, "FE Export - RadTherm", {}, 0, 1, "Korvan export.csv",
         true, false},
        {"Laminate Modeler", FeExportLaminateModelerDlgProc, IT_PLY, "FE Export - MSC.Laminate Modeler", {}, 1, 0,
         "Korvan export.txt", false, false},
        {"NISA plies", FeExportNisaDlgProc, IT_PLY, "FE Export - NISA", {"MATERIAL"}, 1, 0, "Korvan export.neu",
         false, false},
        {"NISA laminates", FeExportNisaDlgProc, IT_LAMINATE, "FE Export - NISA", {"NKTP32", "NKTP33"}, 1, 0,
         "Korvan export.neu", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new options item and undefined scales each time.
        while (Handle old = GetNthItem(0, IT_FEXPORT))
            DeleteStoreItem(old);
        Handle general = GetCurrentItem(IT_GENERAL);
        for (int var : {VRG_fescale_length, VRG_fescale_heatPower, VRG_fescale_Toffset})
            SetItemDoubleVar(DBL_MAX, var, general);
        int selectedRow = -2;
        EXPECT_EQ(RunExport(c.proc, c.type,
                            [&](kvDialog* dialog) {
                                selectedRow = AppListBox_GetSelectedRow(AppGetControl(dialog, CardList));
                                Cancel(dialog);
                            }),
                  DLG_CANCEL);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(entries, c.entries);
        if (!c.entries.empty()) {
            EXPECT_EQ(selectedRow, 0);
        }
        EXPECT_EQ(paramsVisible, c.visible);
        EXPECT_EQ(paramsEnabled, c.enabled);
        ASSERT_NE(Options(), nullptr);
        EXPECT_STREQ(GetItemStringVar(VRX_FileName, Options()), c.fileName);
        EXPECT_EQ(GetItemDoubleVar(VRG_fescale_length, general), 1.0);
        EXPECT_EQ(GetItemDoubleVar(VRG_fescale_Toffset, general), 0.0);
        EXPECT_EQ(GetItemDoubleVar(VRG_fescale_heatPower, general), c.heatPower ? 1.0 : DBL_MAX);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_an_defaults), c.ansys ? 1 : 0);
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), c.ansys ? 0.0 : DBL_MAX);
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The orientation reaches the case's angles as each target prepares it; the
// ANSYS family resets it when its entry differs from the one it prepared last.
TEST_F(TextExportsTest, TheExportAngleGoesWhereEachTargetPutsIt)
{
    struct Case {
        const char* name;
        DialogProc proc;
        bool caseAngle, listAngle;
    };
    const Case cases[] = {
        {"RadTherm", FeExportRadthermDlgProc, true, true},
        {"Laminate Modeler", FeExportLaminateModelerDlgProc, false, false},
        {"NISA", FeExportNisaDlgProc, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (GetNthItem(0, IT_FEXPORT) == nullptr)
            SetCurrentItem(CreateStoreItem(IT_FEXPORT));
        SetItemDoubleVar(30.0, VRX_orientation, Options());
        SetDoubleVar(VRG_LamAngle, 5.0);
        if (AnalysisSelection.values == nullptr)
            AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
        SetDoubleArrayElem(0, AnalysisSelection.values, 5.0);
        RunExport(c.proc, IT_LAMINATE, [](kvDialog* dialog) {
            Click(dialog, PreviewButton);
            SetDoubleArrayElem(0, AnalysisSelection.values, 5.0);
            Click(dialog, PreviewButton);
            Cancel(dialog);
        });
        EXPECT_EQ(GetDoubleVar(VRG_LamAngle), c.caseAngle ? 30.0 : 5.0);
        EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), c.listAngle ? 30.0 : 5.0);
    }

    // ANSYS Composite PrepPost: the entry prepared at the first opening keeps
    // the orientation; switching to "Stackup" resets it before the preview.
    SetItemDoubleVar(30.0, VRX_orientation, Options());
    std::vector<double> seen;
    RunExport(FeExportAcpDlgProc, IT_LAMINATE, [&](kvDialog* dialog) {
        SetItemDoubleVar(30.0, VRX_orientation, Options()); // as another target's parameters would
        Click(dialog, PreviewButton);
        seen.push_back(GetDoubleVar(VRG_LamAngle));
        AppListBox_Select(1, AppGetControl(dialog, CardList));
        AppDispatchMessage(AnyWidget(dialog), CardList, EV_SELECTION);
        Click(dialog, PreviewButton);
        seen.push_back(GetDoubleVar(VRG_LamAngle));
        seen.push_back(GetDoubleArrayElem(AnalysisSelection.values, 0));
        SetItemDoubleVar(20.0, VRX_orientation, Options());
        Click(dialog, PreviewButton);
        seen.push_back(GetDoubleVar(VRG_LamAngle));
        Cancel(dialog);
    });
    EXPECT_EQ(seen, (std::vector<double>{30.0, 0.0, 0.0, 20.0}));

    // Ravelinx has not prepared its entry in this run: its first preview
    // resets the orientation; a cancelled file dialog prepares nothing.
    SetItemDoubleVar(40.0, VRX_orientation, Options());
    SetDoubleVar(VRG_PlyAngle, 5.0);
    RunExport(FeExportRavelinxDlgProc, IT_PLY, [](kvDialog* dialog) {
        Click(dialog, DLG_OK); // the file dialog answers nothing
        Cancel(dialog);
    });
    EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), 40.0);
    EXPECT_EQ(GetDoubleVar(VRG_PlyAngle), 5.0);
    RunExport(FeExportRavelinxDlgProc, IT_PLY, [](kvDialog* dialog) {
        Click(dialog, PreviewButton);
        Cancel(dialog);
    });
    EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), 0.0);
    EXPECT_EQ(GetDoubleVar(VRG_PlyAngle), 0.0);
    // No macro of any target was registered.
    const std::vector<std::string> expected = {
        "No output macro for RadTherm laminates", "No output macro for RadTherm laminates",
        "No output macro for MSC.Laminate Modeler", "No output macro for MSC.Laminate Modeler",
        "No output macro for NISA NKTP32", "No output macro for NISA NKTP32",
        "No output macro for ANSYS ACP sub laminates", "No output macro for ANSYS ACP stackup",
        "No output macro for ANSYS ACP stackup", "No output macro for Ravelinx plies"};
    EXPECT_EQ(messages.Lines(), expected);
}

// The macro lookups: the Laminate Modeler's by menu slot, the others' by view
// type alone; a missing macro is told by the lookup and by the writer, and
// nothing is written. Slot 8 is shared by ACP and Ravelinx.
TEST_F(TextExportsTest, MacroLookupsAndTheSharedScriptSlot)
{
    MacroRegistry = {MacroFileEntry{
        0, -1, scratch.Write("m.kmf", "menuid fxlaminates\ntitle \"t\"\ntype fxlamod\n\"x\"\n"), {}, {}}};
    LoadMacroHeaders(1);
    MacroRegistryExists = true;
    struct Case {
        const char* name;
        DialogProc proc;
        int type;
        std::vector<std::string> messages;
        const char* filter;
    };
    const Case cases[] = {
        {"Laminate Modeler plies", FeExportLaminateModelerDlgProc, IT_PLY,
         {"No output macro for MSC.Laminate Modeler", "Error running macro"}, "Text files (*.txt)"},
        {"Laminate Modeler laminates", FeExportLaminateModelerDlgProc, IT_LAMINATE, {}, "Text files (*.txt)"},
        {"Ravelinx", FeExportRavelinxDlgProc, IT_PLY, {"No output macro for Ravelinx plies", "Error running macro"},
         "Python files (*.py)"},
        {"Workbench", FeExportWorkbenchDlgProc, IT_PLY,
         {"No output macro for Ansys Workbench plies", "Error running macro"}, "XML files (*.xml)"},
        {"ACP plies", FeExportAcpDlgProc, IT_PLY, {"No output macro for ANSYS ACP plies", "Error running macro"},
         "Python files (*.py)"},
        {"RadTherm plies", FeExportRadthermDlgProc, IT_PLY,
         {"No output macro for RadTherm plies", "Error running macro"}, "CSV files (*.csv)"},
        {"NISA plies", FeExportNisaDlgProc, IT_PLY, {"No output macro for NISA MATERIAL", "Error running macro"},
         "NISA files (*.neu)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedMessages().clear();
        const std::string path = scratch / (std::string(c.name) + ".out");
        EXPECT_EQ(RunExport(c.proc, c.type, Ok, path), DLG_OK);
        EXPECT_EQ(messages.Lines(), c.messages);
        EXPECT_EQ(std::filesystem::exists(path), c.messages.empty());
        EXPECT_NE(fileFilter.find(c.filter), std::string::npos) << fileFilter;
    }

    // A NISA laminate export without a selected entry: only the writer speaks.
    RecordedMessages().clear();
    RunExport(FeExportNisaDlgProc, IT_LAMINATE, [](kvDialog* dialog) {
        AppListBox_Clear(AppGetControl(dialog, CardList));
        Click(dialog, DLG_OK);
    }, scratch / "none.neu");
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Error running macro"});

    // The name chosen in Ravelinx is offered by ACP, and the reverse.
    RunExport(FeExportRavelinxDlgProc, IT_PLY, Ok, scratch / "shared.py");
    RunExport(FeExportAcpDlgProc, IT_PLY, Ok, scratch / "back.py");
    EXPECT_EQ(std::filesystem::path(offered).filename(), "shared.py");
    RunExport(FeExportRavelinxDlgProc, IT_PLY, Ok, "");
    EXPECT_EQ(std::filesystem::path(offered).filename(), "back.py");
}

// The ply exports tell a failing macro and a file they cannot write in the
// writer's words and leave the old file as it was.
TEST_F(TextExportsTest, PlyExportsTellFailuresAndWriteNothing)
{
    struct Target {
        const char* name;
        DialogProc proc;
        const char* viewType;
    };
    const Target targets[] = {
        {"ACP", FeExportAcpDlgProc, "fxacp_ply"},       {"Ravelinx", FeExportRavelinxDlgProc, "fxrv_ply"},
        {"Workbench", FeExportWorkbenchDlgProc, "fxawb_ply"}, {"RadTherm", FeExportRadthermDlgProc, "fxrt_ply"},
        {"Laminate Modeler", FeExportLaminateModelerDlgProc, "fxlamod"},
        {"NISA", FeExportNisaDlgProc, "fxni_material"},
    };
    const std::string old = scratch.Write("old.out", "previous export\n");
    const std::string locked = scratch / "no such folder/x.out";
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        // A choice nobody can answer ends the run without a page.
        const std::string failing = std::string("menuid fxplies\ntitle \"t\"\ntype ") + target.viewType +
                                    "\nselect \"Values\"\nply.E_1 \"first\"\nselectend\nfor.select\nselect.text\n"
                                    "forend.select\n";
        MacroRegistry = {MacroFileEntry{0, -1, scratch.Write("m.kmf", failing), {}, {}}};
        LoadMacroHeaders(1);
        MacroRegistryExists = true;
        RecordedMessages().clear();
        EXPECT_EQ(RunExport(target.proc, IT_PLY, Ok, old), DLG_OK);
        ASSERT_FALSE(messages.Lines().empty());
        EXPECT_EQ(messages.Lines().back(), "Error running macro");
        EXPECT_EQ(ReadFile(old), "previous export\n");

        MacroRegistry = {MacroFileEntry{
            0, -1, scratch.Write("m.kmf", std::string("menuid fxplies\ntitle \"t\"\ntype ") + target.viewType + "\n\"x\"\n"),
            {}, {}}};
        LoadMacroHeaders(1);
        RecordedMessages().clear();
        EXPECT_EQ(RunExport(target.proc, IT_PLY, Ok, locked), DLG_OK);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{locked + ": No such file or directory"});
        EXPECT_FALSE(std::filesystem::exists(locked));
    }
}

// The scripts parse with Python's own parser, hold nothing but literal
// assignments, and give back the names unchanged with the values (the plies'
// failure stresses too) in FE units.
TEST_F(TextExportsTest, ScriptsParseAndGiveBackNamesAndValues)
{
    UseHardNames();
    LoadShippedMacros({"fxacp_ply", "fxacp_sublam", "fxacp_stackup", "fxrv_ply"});
    const std::string n1 = "S" + Hex(PlyName1), n2 = "S" + Hex(PlyName2), lam = "S" + Hex(LaminateName);

    const std::string plies = scratch / "plies.py";
    ASSERT_EQ(RunExport(FeExportAcpDlgProc, IT_PLY, Ok, plies, 2), DLG_OK);
    const std::vector<std::string> materials = ReadScript(scratch, plies);
    ASSERT_EQ(materials.size(), 2u) << ::testing::PrintToString(materials) << ReadFile(plies);
    EXPECT_EQ(materials[0].rfind("materials " + n1 + " {E1=140000 E2=10000 ", 0), 0u) << materials[0];
    EXPECT_NE(materials[0].find(" G12=5000 G31=4000 G23=3000 thickness=0.125 Xt=2000 Xc=1500 Yt=50 Yc=200 S=70}"),
              std::string::npos)
        << materials[0];
    EXPECT_EQ(materials[1].rfind("materials " + n2 + " {E1=40000 E2=8000 ", 0), 0u) << materials[1];
    EXPECT_NE(materials[1].find(" Xt=1000 Xc=700 Yt=40 Yc=150 S=60}"), std::string::npos) << materials[1];

    const std::string ravelinx = scratch / "ravelinx.py";
    ASSERT_EQ(RunExport(FeExportRavelinxDlgProc, IT_PLY, Ok, ravelinx, 2), DLG_OK);
    EXPECT_EQ(ReadScript(scratch, ravelinx),
              (std::vector<std::string>{"plies {name=" + n1 + " E1=140000 E2=10000 nu12=0.3 G12=5000 thickness=0.125 Xt=2000 "
                                        "Xc=1500 Yt=50 Yc=200 S=70}",
                                        "plies {name=" + n2 + " E1=40000 E2=8000 nu12=0.25 G12=4000 thickness=0.25 Xt=1000 "
                                        "Xc=700 Yt=40 Yc=150 S=60}"}));

    const std::string layers = "[" + n1 + " 0 0.125] [" + n2 + " 45 0.25] [" + n2 + " -45 0.25] [" + n1 + " 90 0.125]";
    const std::string sublam = scratch / "sublam.py";
    ASSERT_EQ(RunExport(FeExportAcpDlgProc, IT_LAMINATE, Ok, sublam), DLG_OK);
    EXPECT_EQ(ReadScript(scratch, sublam), std::vector<std::string>{"sublaminates " + lam + " [" + layers + "]"});

    const std::string stackup = scratch / "stackup.py";
    ASSERT_EQ(RunExport(FeExportAcpDlgProc, IT_LAMINATE,
                        [](kvDialog* dialog) {
                            AppListBox_Select(1, AppGetControl(dialog, CardList));
                            AppDispatchMessage(AnyWidget(dialog), CardList, EV_SELECTION);
                            Click(dialog, DLG_OK);
                        },
                        stackup),
              DLG_OK);
    const std::vector<std::string> stack = ReadScript(scratch, stackup);
    ASSERT_EQ(stack.size(), 1u) << ::testing::PrintToString(stack);
    EXPECT_EQ(stack[0].rfind("stackups " + lam + " [{material=" + n1 + " angle=0 thickness=0.125} {material=" + n2 +
                                 " angle=45 thickness=0.25}",
                             0),
              0u)
        << stack[0];
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The Workbench file is well-formed XML whose names Expat gives back as
// they were.
TEST_F(TextExportsTest, WorkbenchXmlReadsBackByExpat)
{
    UseHardNames();
    LoadShippedMacros({"fxawb_ply"});
    const std::string path = scratch / "plies.xml";
    ASSERT_EQ(RunExport(FeExportWorkbenchDlgProc, IT_PLY, Ok, path, 2), DLG_OK);
    const XmlMaterials read = ReadXml(ReadFile(path));
    ASSERT_TRUE(read.ok) << ReadFile(path);
    ASSERT_EQ(read.materials.size(), 2u);
    struct Expected {
        const char* name;
        double e1, e2, nu12, g12, thickness;
    };
    const Expected expected[] = {{PlyName1, 140e3, 10e3, 0.3, 5e3, 0.125}, {PlyName2, 40e3, 8e3, 0.25, 4e3, 0.25}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        auto material = read.materials[k];
        EXPECT_EQ(material["Name"], expected[k].name);
        ExpectNumber(expected[k].e1, material["E1"], "E1");
        ExpectNumber(expected[k].e2, material["E2"], "E2");
        ExpectNumber(expected[k].nu12, material["nu12"], "nu12");
        ExpectNumber(expected[k].g12, material["G12"], "G12");
        ExpectNumber(expected[k].thickness, material["Thickness"], "Thickness");
        // The failure stresses in MPa.
        const Limits& limits = LimitsOf(k == 0 ? cfrp : gfrp);
        const char* names[] = {"Xt", "Xc", "Yt", "Yc", "S"};
        for (int j = 0; j < 5; ++j)
            ExpectNumber(limits.stress[j] * 1e-6, material[names[j]], names[j]);
    }
}

// RadTherm's CSV rows have the header's field count with names as quoted
// fields; its conductivities are in FE heat powers per FE length and degree.
TEST_F(TextExportsTest, RadthermCsvReadsBack)
{
    UseHardNames();
    SetFeUnitScales(1000.0, 1.0, 1.8, 32.0, 0.5);
    SetItemDoubleVar(5.0, VRP_lambda_1, cfrp);
    SetItemDoubleVar(0.8, VRP_lambda_2, cfrp);
    LoadShippedMacros({"fxrt_ply", "fxrt_laminate"});
    const std::string plies = scratch / "plies.csv";
    ASSERT_EQ(RunExport(FeExportRadthermDlgProc, IT_PLY, Ok, plies, 2), DLG_OK);
    const std::vector<std::string> rows = Lines(ReadFile(plies));
    ASSERT_EQ(rows.size(), 3u) << ReadFile(plies);
    EXPECT_EQ(CsvFields(rows[0]).size(), 6u);
    const std::vector<std::string> first = CsvFields(rows[1]);
    ASSERT_EQ(first.size(), 6u) << rows[1];
    // The writer turns the line end of the name into a blank.
    EXPECT_EQ(first[0], "C\"F'R\\P <&> \xC3\xBC");
    ExpectNumber(0.125, first[1], "thickness");
    ExpectNumber(1.6e-9, first[2], "density t/mm^3");
    // W/(m K) into N mm/s per mm per FE degree: 5 * 0.5 / 1000 / 1.8.
    ExpectNumber(5.0 * 0.5 / 1000.0 / 1.8, first[3], "conductivity 1");
    ExpectNumber(0.8 * 0.5 / 1000.0 / 1.8, first[4], "conductivity 2");
    EXPECT_EQ(first[5], "");
    EXPECT_EQ(CsvFields(rows[2])[0], PlyName2);

    const std::string laminates = scratch / "laminates.csv";
    ASSERT_EQ(RunExport(FeExportRadthermDlgProc, IT_LAMINATE, Ok, laminates), DLG_OK);
    const std::vector<std::string> layers = Lines(ReadFile(laminates));
    ASSERT_EQ(layers.size(), 5u) << ReadFile(laminates);
    const double angles[] = {0.0, 45.0, -45.0, 90.0}, thicknesses[] = {0.125, 0.25, 0.25, 0.125};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::string> fields = CsvFields(layers[1 + k]);
        ASSERT_EQ(fields.size(), 5u) << layers[1 + k];
        EXPECT_EQ(fields[0], LaminateName);
        EXPECT_EQ(fields[1], std::to_string(k + 1));
        EXPECT_EQ(fields[2], k == 0 || k == 3 ? "C\"F'R\\P <&> \xC3\xBC" : PlyName2);
        ExpectNumber(angles[k], fields[3], "angle");
        ExpectNumber(thicknesses[k], fields[4], "thickness");
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The Laminate Modeler file: keyword lines, names as the rest of their line;
// NISA: comment lines and comma-separated cards of a keyword and numbers. Both
// material files carry the plies' failure stresses.
TEST_F(TextExportsTest, LaminateModelerAndNisaFilesReadBack)
{
    UseHardNames();
    LoadShippedMacros({"fxlamod_ply", "fxlamod_laminate", "fxni_material", "fxni_nktp32", "fxni_nktp33"});
    const std::string lamod = scratch / "layup.txt";
    ASSERT_EQ(RunExport(FeExportLaminateModelerDlgProc, IT_LAMINATE, Ok, lamod), DLG_OK);
    EXPECT_EQ(Lines(ReadFile(lamod)),
              (std::vector<std::string>{"# Korvan MSC.Laminate Modeler export: lay-ups of the selected laminates",
                                        "LAYUP L <\"&\"> ]", "PLY 0 0.125 C\"F'R\\P <&> \xC3\xBC",
                                        std::string("PLY 45 0.25 ") + PlyName2, std::string("PLY -45 0.25 ") + PlyName2,
                                        "PLY 90 0.125 C\"F'R\\P <&> \xC3\xBC", "END"}));
    const std::string materials = scratch / "materials.txt";
    ASSERT_EQ(RunExport(FeExportLaminateModelerDlgProc, IT_PLY, Ok, materials), DLG_OK);
    EXPECT_EQ(Lines(ReadFile(materials)),
              (std::vector<std::string>{"# Korvan MSC.Laminate Modeler export: materials of the selected plies",
                                        "MATERIAL C\"F'R\\P <&> \xC3\xBC", "E1 140000", "E2 10000", "NU12 0.3",
                                        "G12 5000", "G13 4000", "G23 3000", "THICKNESS 0.125", "XT 2000", "XC 1500",
                                        "YT 50", "YC 200", "S 70", "END"}));

    // NISA: every line a comment or a card of a keyword and numbers.
    const auto cards = [](const std::string& text) {
        std::vector<std::vector<std::string>> read;
        for (const std::string& line : Lines(text)) {
            if (line.rfind("**", 0) == 0)
                continue;
            std::vector<std::string> fields = Split(line, ',');
            for (std::string& field : fields)
                field.erase(0, field.find_first_not_of(' '));
            EXPECT_GE(fields.size(), 2u) << line;
            for (size_t i = 1; i < fields.size(); ++i) {
                if (fields[0] == "MATERIAL" && i == 1)
                    continue;
                char* end = nullptr;
                std::strtod(fields[i].c_str(), &end);
                EXPECT_TRUE(!fields[i].empty() && *end == '\0') << line;
            }
            read.push_back(fields);
        }
        return read;
    };
    const std::string material = scratch / "material.neu";
    ASSERT_EQ(RunExport(FeExportNisaDlgProc, IT_PLY, Ok, material, 2), DLG_OK);
    const auto mat = cards(ReadFile(material));
    ASSERT_EQ(mat.size(), 20u) << ReadFile(material);
    EXPECT_EQ(mat[0], (std::vector<std::string>{"MATERIAL", "EX", "1", "0", "140000"}));
    EXPECT_EQ(mat[4], (std::vector<std::string>{"MATERIAL", "DENS", "1", "0", "1.6E-09"}));
    // The failure stresses in MPa.
    EXPECT_EQ(mat[5], (std::vector<std::string>{"MATERIAL", "XT", "1", "0", "2000"}));
    EXPECT_EQ(mat[9], (std::vector<std::string>{"MATERIAL", "SXY", "1", "0", "70"}));
    EXPECT_EQ(mat[10], (std::vector<std::string>{"MATERIAL", "EX", "2", "0", "40000"}));
    EXPECT_EQ(mat[16], (std::vector<std::string>{"MATERIAL", "XC", "2", "0", "700"}));
    for (const char* card : {"NKTP32", "NKTP33"}) {
        SCOPED_TRACE(card);
        const std::string path = scratch / (std::string(card) + ".neu");
        ASSERT_EQ(RunExport(FeExportNisaDlgProc, IT_LAMINATE,
                            [card](kvDialog* dialog) {
                                AppListBox_Select(std::string(card) == "NKTP33" ? 1 : 0,
                                                  AppGetControl(dialog, CardList));
                                Click(dialog, DLG_OK);
                            },
                            path),
                  DLG_OK);
        const auto deck = cards(ReadFile(path));
        ASSERT_EQ(deck.size(), 5u) << ReadFile(path);
        EXPECT_EQ(deck[0], (std::vector<std::string>{card, "1", "4"}));
        // LAYER, number, thickness, angle, E1, E2, nu12, G12 (G13, G23)
        const std::vector<std::string> second = {"LAYER", "2", "0.25", "45", "40000", "8000", "0.25", "4000"};
        EXPECT_EQ(std::vector<std::string>(deck[2].begin(), deck[2].begin() + 8), second);
        EXPECT_EQ(deck[2].size(), std::string(card) == "NKTP33" ? 10u : 8u);
        if (std::string(card) == "NKTP33") {
            EXPECT_EQ(deck[4][9], "3000");
        }
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

} // namespace
