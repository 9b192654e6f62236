// Tests of the module korvan as scripts use it: the item, variable and
// matrixrow objects with their liveness, the functions on cases and items by
// type, the item methods and the analysis functions, each driven by a real
// script run in the embedded interpreter against a store built for the test.
#include "failure/crossply_fixture.h"
#include "rules/script_support.h"

#include "batch/batch.h"
#include "casefile/casefile.h"
#include "elmer/elmer.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "gui/app.h"
#include "python/python.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The log sink and the WorkBatchPath resource are global to the process, so SetUp points them at
// this test's own scratch folder and TearDown resets them. Scripts and C++ code work on the same
// store: a test can build items here, change them from a script and check them here again.
class KorvanModuleTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        CapturedLines().clear();
        // Closed before the path changes, so that a log still open from earlier does not receive
        // this test's lines.
        CloseBatchLog();
        AppSetBatchLogSink(WriteBatchLogLine);
        AppSetResource("WorkBatchPath", work_.path().c_str());
    }

    void TearDown() override
    {
        // The scratch folder is a member and outlives TearDown, so the log is closed while its
        // folder still exists.
        CloseBatchLog();
        AppSetBatchLogSink(nullptr);
        AppSetResource("WorkBatchPath", "");
        LaminateTest::TearDown();
    }

    // Runs the script (the module's names imported as `k`) and returns the
    // lines it printed; the script must run to its end.
    std::vector<std::string> Run(const std::string& text)
    {
        // Cleared on each call, so a test that runs several scripts gets back only the lines of
        // the latest one.
        CapturedLines().clear();
        work_.Write("script.py", "import korvan as k\n" + text);
        std::string reason;
        // A fatal ASSERT cannot be used in a function that returns a value. After a failed script
        // the lines printed up to the failure are still returned.
        EXPECT_EQ(RunPythonFile((work_ / "script.py").c_str(), reason), 1) << reason;
        return CapturedLines();
    }

    // The one line a script printed.
    std::string Printed(const std::string& text)
    {
        const std::vector<std::string> lines = Run(text);
        // Any other number of lines gives a text such as "<0 lines>", which turns up in the failed
        // comparison instead of an access beyond the vector.
        return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
    }

    std::string Log()
    {
        // Closing comes first so that everything written has reached the file before it is read
        // back.
        CloseBatchLog();
        return ReadWholeFile(work_ / "batch_log.txt");
    }

    // Prints the korvan.error message of the statement, or "no error".
    static std::string Raises(const std::string& statement)
    {
        // The statement is put behind a single indent, so it must fit on one line. The printed
        // type name tells the exceptions apart: korvan.error shows as "error: ...", a more special
        // class under its own name, as in "TableIndexError: ...".
        return "try:\n    " + statement + "\n    print('no error')\nexcept Exception as e:\n"
               "    print(type(e).__name__ + ': ' + str(e))\n";
    }

    ScratchFolder work_;
};

// dir() lists a name once however often it was registered, which is why 154 records give 153
// functions. Names that start with an underscore are left out of the method count.
TEST_F(KorvanModuleTest, ModuleAndItemTablesAreComplete)
{
    // 154 records, NewBeam twice; the item type has the 61 methods.
    EXPECT_EQ(Printed("import types\n"
                      "functions = [n for n in dir(k) if isinstance(getattr(k, n), types.BuiltinFunctionType)]\n"
                      "methods = [n for n in dir(k.item) if not n.startswith('_')]\n"
                      "print(len(functions), len(methods), k.item.__doc__, k.variable.__name__, "
                      "k.matrixrow.__name__, k.GetJointResult.__doc__)\n"),
              "153 61 Noddy objects variable matrix_variable_row Get joint result handle.");
}

TEST_F(KorvanModuleTest, AttributesReadAndWriteTheVariablesOfTheItem)
{
    const Handle ply = MakePly("CE");
    // Attribute names ignore case, so e_1 reads E_1. Each lookup makes a new Python object: q sees
    // what was written through p, yet the two are neither identical nor equal, so scripts cannot
    // compare items with ==.
    EXPECT_EQ(Run("p = k.GetPly('CE')\n"
                  "print(p.Name, p.E_1, p.e_1 == p.E_1)\n"
                  "p.E_2 = 9e9\n"
                  "p.Name = 'Ply ü'\n"
                  "q = k.GetPly(0)\n"
                  "print(q.E_2, q.Name, q is p, q == p)\n"),
              (std::vector<std::string>{"CE 181000000000.0 True", "9000000000.0 Ply ü False False"}));
    // Read through the store, not through Python, to show that the assignments reached the item
    // itself.
    EXPECT_EQ(GetItemDoubleVar(VRP_E_2, ply), 9e9);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, ply), "Ply ü");
}

TEST_F(KorvanModuleTest, WrongValuesAndUnknownNamesAreRefusedAndNothingIsStored)
{
    const Handle ply = MakePly("CE");
    // Covers a text for a number, a text for Reinforcement, an unknown name read and written, and
    // items constructed directly with k.item(), which stand for nothing in the store and so refuse
    // both reading and writing.
    EXPECT_EQ(Run("p = k.GetPly()\n" + Raises("p.E_1 = 'stiff'") + Raises("p.Reinforcement = 'x'") +
                  Raises("p.Nonsense") + Raises("p.Nonsense = 1") + Raises("k.item().Name") +
                  Raises("k.item(name='x').Name = 'y'")),
              (std::vector<std::string>{"error: Parameter type error", "error: Parameter type error",
                                        "UnknownAttributeError: Unknown attribute: Nonsense",
                                        "UnknownAttributeError: Unknown attribute: Nonsense",
                                        "error: NULL object cannot be accessed",
                                        "error: NULL object cannot be accessed"}));
    // The refused assignment of 'stiff' must leave the constant that MakePly set.
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), CarbonEpoxy.E1);
    // The log names the variable with its prefix, VRP_Nonsense, while the exception carries the
    // name as the script wrote it.
    EXPECT_NE(Log().find("Warning: Unknown attribute: VRP_Nonsense\n"), std::string::npos) << Log();
}

// Python's own introspection reaches items: an unknown attribute is both
// korvan.error and AttributeError, with the same message.
TEST_F(KorvanModuleTest, DirHasattrAndGetattrWithADefaultWorkOnItems)
{
    MakePly("CE");
    // Python's hasattr, and getattr with a default, swallow only AttributeError; an exception that
    // was merely a korvan.error would escape from both. The loop then catches the same access once
    // under each class.
    EXPECT_EQ(Run("p = k.GetPly()\n"
                  "print(len(dir(p)) > 0, 'GetResult' in dir(p))\n"
                  "print(hasattr(p, 'Nonsense'), hasattr(p, 'E_1'), getattr(p, 'Nonsense', 'absent'))\n"
                  "print(getattr(p, 'Name', 'absent'))\n"
                  "for kind in (k.error, AttributeError):\n"
                  "    try:\n"
                  "        p.Nonsense\n"
                  "    except kind as e:\n"
                  "        print(kind.__name__, e)\n"),
              (std::vector<std::string>{"True True", "False True absent", "CE",
                                        "error Unknown attribute: Nonsense",
                                        "AttributeError Unknown attribute: Nonsense"}));
}

TEST_F(KorvanModuleTest, ObjectsOfADeletedItemAreInvalidatedAlsoWhenItsAddressIsReused)
{
    // The first three attempts on p come straight after the delete, the last two after NewPly may
    // have taken over the address. An object that compared addresses alone would then read the new
    // ply or, in the last attempt, delete it; the final line shows that n is still there. The
    // table t belongs to the case, not to the ply, and stays usable.
    MakePly("A");
    // A freed block of the ply's size is likely to be handed out for the next
    // ply; either way the old objects must not reach it.
    EXPECT_EQ(Run("p = k.GetPly('A')\n"
                  "t = k.GetCase().CurrentItemList\n"
                  "k.DeleteItem(p)\n" +
                  Raises("p.Name") + Raises("p.Name = 'B'") + Raises("p.ListStress()") +
                  "n = k.NewPly()\n"
                  "n.Name = 'new'\n" +
                  Raises("p.Name") + Raises("k.DeleteItem(p)") +
                  "print(n.Name, len(t) > 0)\n"),
              (std::vector<std::string>{"error: object has been invalidated", "error: object has been invalidated",
                                        "error: object has been invalidated", "error: object has been invalidated",
                                        "error: object has been invalidated", "new True"}));
}

TEST_F(KorvanModuleTest, TablesHandleTablesAndMatrixRowsAreSequences)
{
    MakePly("CE");
    Handle laminate = MakeLaminate("L");
    const Handle ply = GetCurrentItem(IT_PLY);
    // One entry at index 0 makes a table of length one, so in the script index 1 lies just past
    // the end.
    SetItemHandleTblVar(VRL_PlyRefList, 0, laminate, ply);
    // The stiffness calculation leaves its result as the current ply result, which the next line
    // picks up.
    EvalPlyStiffness2D();
    const Handle result = GetCurrentItem(IT_PLYRES);
    // This points into the item's own storage, so a value the script writes into a matrix row can
    // be seen through it.
    const double* S = static_cast<const double*>(GetItemVarPtr(VRP_S_bar, result));
    // Reading refs[1] from a table of one entry raises, but assigning to refs[1] extends the table
    // to two. Matrices behave differently: S_bar has a fixed 3 by 3 shape, a bad row raises
    // TableIndexError and a bad column within a row raises IndexError.
    EXPECT_EQ(Run("l = k.GetLaminate()\n"
                  "refs = l.PlyRefList\n"
                  "print(len(refs), refs[0].Name, refs[-1].Name)\n" +
                  Raises("refs[1]") + Raises("refs[0] = 1.5") +
                  "refs[1] = k.GetPly()\n"
                  "print(len(refs), [r.Name for r in refs])\n"
                  "s = k.GetPly().GetResult(0).S_bar\n"
                  "print(len(s), len(list(s[2])), s[1][2] == s[2][1])\n" +
                  Raises("s[3]") + Raises("s[0][3]") +
                  "s[1][2] = 0.5\n"
                  "print(s[1][2])\n"),
              (std::vector<std::string>{"1 CE CE", "TableIndexError: Table index out of bounds",
                                        "error: Only handles can be stored in handle table variable",
                                        "2 ['CE', 'CE']", "3 3 True",
                                        "TableIndexError: Table index out of bounds",
                                        "IndexError: Matrix row index out of range", "0.5"}));
    // The matrix is stored row by row, so s[1][2] of the script is element 1 * 3 + 2 = 5.
    EXPECT_EQ(S[1 * 3 + 2], 0.5);
    EXPECT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 2);
}

TEST_F(KorvanModuleTest, TimesAreLocalDateTimes)
{
    // 86400 * 365 seconds is midnight UTC at the start of 1 January 1971. West of Greenwich the
    // local date is still 31 December 1970, so the expected text is computed with localtime_r
    // instead of being written out.
    SetItemTimeVar(VRC_Time, CurrentCase, 86400 * 365);
    std::time_t seconds = 86400 * 365;
    std::tm local{};
    localtime_r(&seconds, &local);
    // A tzinfo of None means that the script gets a naive datetime, already converted to local
    // time.
    EXPECT_EQ(Printed("t = k.GetCase().Time\nprint(type(t).__name__, t.year, t.month, t.day, t.hour, "
                      "t.microsecond, t.tzinfo)\n"),
              "datetime " + std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_mon + 1) +
                  " " + std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + " 0 None");
}

TEST_F(KorvanModuleTest, ItemsByTypeAreFoundListedAndCreated)
{
    for (const char* name : {"A", "B", "C"})
        MakePly(name);
    // Type number 13 is the ply. A missing ply gives None, and names, unlike attribute names,
    // respect case: 'b' does not find 'B'. Boundary conditions are stricter. Index and name count
    // only within the panel or the cylinder kind, so GetPanelBCond(0) finds 'pan' although 'cyl'
    // was made first, and a miss raises an error instead of giving None.
    EXPECT_EQ(Run("print([p.Name for p in k.ListPlies()], k.GetPly(5), k.GetPly('b'), k.GetPly('B').Name)\n"
                  "print(len(k.ListItems(13)), k.GetItem(13, 'C').Name)\n"
                  "print(k.ListMatrice(), len(k.ListItems(13)))\n"
                  "l = k.NewLaminate()\n"
                  "print(k.GetLaminate().Name is None, len(k.ListLaminates()))\n"
                  "c = k.NewCylinderBCond()\n"
                  "c.Name = 'cyl'\n"
                  "b = k.NewPanelBCond()\n"
                  "b.Name = 'pan'\n"
                  "print(k.GetPanelBCond(0).Name, k.GetCylinderBCond('cyl').Name, "
                  "[x.Name for x in k.ListPanelBCond()], [x.Name for x in k.ListCylinderBCond()])\n" +
                  Raises("k.GetPanelBCond(1)") + Raises("k.GetPanelBCond('cyl')") + Raises("k.GetPly(1.5)") +
                  Raises("k.ListItems(107)") + Raises("k.NewItem(-1)") + Raises("k.GetItem(13, 2.0)")),
              (std::vector<std::string>{"['A', 'B', 'C'] None None B", "3 C", "[] 3", "True 1", "pan cyl ['pan'] ['cyl']",
                                        "error: Could not find item with given index",
                                        "error: Could not find item with given name",
                                        "error: Parameter must be integer or string", "error: Parameter error",
                                        "error: Incorrect parameter type",
                                        "error: Second parameter must be integer or string"}));
    EXPECT_EQ(Printed("g = k.GetGeneral()\ng.LamAngle = 12.5\nprint(type(g).__name__)\n"), "item");
    // Read without an item handle: the object from GetGeneral writes the same general settings
    // that the program reads.
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 12.5);
}

TEST_F(KorvanModuleTest, ItemMethodsWalkAndCreateChildren)
{
    MakePly("CE");
    MakeLaminate("L");
    Layer("CE", 0.0);
    Layer("CE", 90.0);
    RebuildLaminateLayers(1, 0);
    // Type number 25 is the layer and GetChild takes index 0 by default. An index past the end
    // gives None, whereas a type that is no child of the item raises. On a ply, GetLayer gives
    // None but ListLayers raises. AddFirstStress makes Type 1 and AddFinalStress Type 0, so the
    // stress at index 1, the second one added, has Type 0.
    EXPECT_EQ(Run("l = k.GetLaminate()\n"
                  "print(l.GetChild(25).Index, l.GetChild(25, 1).Index, l.GetChild(25, 100), "
                  "len(l.ListChildren(25)), len(l.ListLayers()), l.GetLayer(1).Index)\n" +
                  Raises("l.GetChild(13)") + Raises("l.ListChildren(38)") + Raises("k.GetPly().ListLayers()") +
                  "print(k.GetPly().GetLayer(0), k.NewLaminateLoad().ListResult(), l.ListResult())\n"
                  "p = k.GetPly()\n"
                  "f = p.AddFirstStress()\n"
                  "g = p.AddFinalStress()\n"
                  "print(f.Type, g.Type, len(p.ListStress()), p.GetStress(1).Type)\n" +
                  Raises("p.AddVariablePart()") +
                  "d = k.GetLaminateLoad()\n"
                  "v = d.AddVariablePart()\n"
                  "print(d.GetVariablePart().Part, d.GetConstantPart())\n"
                  "print(k.NewFiber().Update())\n"),
              (std::vector<std::string>{"0 1 None 2 2 1", "error: Parent/child type mismatch",
                                        "error: Parent/child type mismatch", "error: Parent/child type mismatch",
                                        "None None []", "1 0 2 0",
                                        "error: AddVariable part must be referenced from laminate load",
                                        "0 None", "None"}));
}

TEST_F(KorvanModuleTest, AddLayerFillsTheLaminateItIsCalledOn)
{
    MakePly("CE");
    // B is created last and is therefore the current laminate while the layers go to A. The
    // printed line shows that A has both layers, B has none and B is still current. The refusals
    // cover a laminate passed as the ply, a ply as the receiver and a text as the angle.
    EXPECT_EQ(Run("a = k.NewLaminate()\n"
                  "a.Name = 'A'\n"
                  "b = k.NewLaminate()\n"
                  "b.Name = 'B'\n"
                  "p = k.GetPly('CE')\n"
                  "a.AddLayer(p, 0.0, 0.0)\n"
                  "a.AddLayer(p, 90.0, 0.0)\n"
                  "print(len(a.ListLayers()), len(b.ListLayers()), k.GetLaminate().Name, a.SMClassif is not None)\n" +
                  Raises("a.AddLayer(b, 0.0, 0.0)") + Raises("p.AddLayer(p, 0.0, 0.0)") +
                  Raises("a.AddLayer(p, 'x', 0.0)")),
              (std::vector<std::string>{"2 0 B True", "error: Parameter type mismatch",
                                        "error: AddLayer must be referenced from laminate",
                                        "error: Parameter type mismatch"}));
}

TEST_F(KorvanModuleTest, LoadCaseOfAMissingFileKeepsTheCurrentCase)
{
    MakePly("kept");
    // The print after the caught error is the point of the test: the failed load must not have
    // emptied the store or changed the current ply.
    EXPECT_EQ(Run(Raises("k.LoadCase('missing.kdf')") + "print(k.GetPly().Name)\n"),
              (std::vector<std::string>{"RuntimeError: LoadCase function failed.", "kept"}));
}

TEST_F(KorvanModuleTest, SavedCaseLoadsBackFromTheWorkFolder)
{
    MakePly("saved");
    // SaveCase adds the extension to a bare name, while LoadCase is given the full file name. The
    // name of the loaded case is the file name without its extension, so x.kdf gives "x".
    EXPECT_EQ(Run("k.SaveCase('x')\n"
                  "c = k.LoadCase('x.kdf')\n"
                  "print(c.Name, k.GetPly(0).Name)\n"),
              (std::vector<std::string>{"x saved"}));
    EXPECT_NE(Log().find("Loaded case: x.kdf"), std::string::npos) << Log();
}

TEST_F(KorvanModuleTest, SaveCaseKeepsAnExtensionTheNameAlreadyHas)
{
    MakePly("saved");
    // The extension is recognised whatever its case: "y.KDF" is kept as the file name, not
    // extended to "y.KDF.kdf", and is still removed to give the case name "y".
    EXPECT_EQ(Run("k.SaveCase('y.KDF')\n"
                  "print(k.GetCase().Name)\n"),
              (std::vector<std::string>{"y"}));
    EXPECT_TRUE(std::filesystem::exists(work_ / "y.KDF"));
    EXPECT_FALSE(std::filesystem::exists(work_ / "y.KDF.kdf"));
}

TEST_F(KorvanModuleTest, RunMacroWritesItsPageIntoTheBatchFolderAndMacrosSeeTheSelections)
{
    MakeLaminate("L");
    // The smallest macro: its page is the single quoted line, which is compared with the output
    // files below.
    work_.Write("m.kmf", "menuid none\ntitle M\ntype Vnone\n\"page of M\"\n");
    // This macro makes selections and then starts chosen.py through runbatch, so the script asks
    // for the selections while the macro is still running.
    work_.Write("sel.kmf", "menuid none\ntitle Sel\ntype Vnone\nselect \"Values\"\n"
                           "laminate.h laminate.Name \"first\"\nlaminate.Name laminate.h \"second\"\n"
                           "selectend.all\nrunbatch chosen.py\n\"done\"\n");
    work_.Write("chosen.py", "import korvan\nprint('chosen', korvan.MacroSelections())\n");
    ScratchFolder batch;
    BatchFolder = batch.path();
    // The registry is filled by hand with these two macros, so 'none.kmf' is sure to be missing
    // from it.
    MacroRegistry = {MacroFileEntry{0, -1, work_ / "m.kmf", "M", ""},
                     MacroFileEntry{0, -1, work_ / "sel.kmf", "Sel", ""}};
    MacroRegistryExists = true;
    // A bare output name such as 'o.txt' goes into the batch folder, and a full path is used as
    // given. The last line asks for the selections after the macros have ended.
    const std::vector<std::string> printed =
        Run("k.RunMacro('m.kmf', 'o.txt')\n" + Raises("k.RunMacro('none.kmf', 'x.txt')") +
            "k.RunMacro('m.kmf', '" + (work_ / "own.txt") + "')\n"
            "k.RunMacro('sel.kmf', 'sel.txt')\n"
            "print(k.MacroSelections())\n");
    // The batch folder name and the registry are globals, so they are reset here before later
    // tests can meet a path to a scratch folder that no longer exists.
    BatchFolder.clear();
    FreeMacroRegistry();
    EXPECT_EQ(ReadWholeFile(batch / "o.txt"), "page of M\n");
    EXPECT_EQ(ReadWholeFile(work_ / "own.txt"), "page of M\n");
    // The macro lookup fails before an output file is opened, so no empty x.txt remains.
    EXPECT_FALSE(std::filesystem::exists(batch / "x.txt"));
    // The output name forced for a run must not stay set after it, or it would also redirect later
    // macro output.
    EXPECT_TRUE(ForcedMacroOutputFile.empty());
    EXPECT_EQ(printed.front(), "error: Cannot locate macro file 'none.kmf'");
    EXPECT_EQ(printed.back(), "[]") << "no selections outside a macro run";
    // Joined only to show the complete output if the search below fails.
    std::string all;
    for (const std::string& line : printed)
        all += line + "\n";
    EXPECT_NE(std::find(printed.begin(), printed.end(), "chosen ['first', 'first', 'second', 'second']"), printed.end()) << all;
}

TEST_F(KorvanModuleTest, UtilityFunctionsCheckTheirObjects)
{
    MakeLaminate("L");
    // Checks that each function tests the kind of object it is given: a laminate is refused by
    // CreateModel, which accepts a cylinder, and None is refused by PreviewModel, which accepts a
    // panel. The store functions take small indices and refuse 2000000 with an error instead of
    // writing out of range.
    EXPECT_EQ(Run("l = k.GetLaminate()\n"
                  "k.StoreDouble(2, 1, 4.5)\n"
                  "k.StoreString(3, 'text')\n"
                  "print(k.ScaleOf(0), k.DbView(), k.PreviewModel(k.NewPanel()))\n" +
                  Raises("k.StoreDouble(2000000, 0, 1.0)") + Raises("k.StoreString(2000000, 'x')") +
                  Raises("k.ApplyXmlFilter(l)") + Raises("k.View3DResult(k.NewPanel())") +
                  Raises("k.CreateModel(l)") + Raises("k.PreviewModel(None)") + Raises("k.ScaleOf()") +
                  Raises("k.LoadXml('missing.xml')") + "print(k.CreateModel(k.NewCylinder()))\n"),
              (std::vector<std::string>{"1.0 None None", "error: Store index out of range.",
                                        "error: Store index out of range.",
                                        "error: Parameter must be filter configuration",
                                        "error: Parameter object type must be fe import",
                                        "error: Parameter object must be cylinder or panel",
                                        "error: Parameter object must be cylinder or panel",
                                        "error: Parameter type error", "error: Error loading XML file missing.xml",
                                        "None"}));
    const std::string log = Log();
    EXPECT_NE(log.find("Created FE model for object: "), std::string::npos) << log;
}

// The fake FE driver: records what each solver run was asked for and, when
// told, makes an FE import item named "ELMER_POST" as a run does.
struct FakeFeRun {
    // The flags and the imperfection mode are copied at the time of the run, because one script
    // call can start two runs with different settings.
    int flags;
    int imperfectionMode;
    Handle structure;
    Handle boundary;
};

std::vector<FakeFeRun>& FakeRuns()
{
    // The driver consists of plain function pointers that cannot carry a fixture, so the record
    // lives in a static that the fixture clears in SetUp.
    static std::vector<FakeFeRun> runs;
    return runs;
}

// Tests set this to false to play a solver run that ends without a result.
bool FakeMakesResult = true;

int FakePrepare()
{
    return 1;
}
void FakeExtremes() {}

void FakeRun(int structureType)
{
    // Recording the current items, not arguments, shows whether the script function made the
    // objects it was given current before it started the solver.
    FakeRuns().push_back({FeAnalysisFlags, FeImperfectionMode, GetCurrentItem(structureType),
                          GetCurrentItem(IT_BCOND)});
    if (!FakeMakesResult)
        return;
    Handle result = CreateStoreItem(IT_FEIMPORT);
    SetItemStringVar(VRIM_Name, result, "ELMER_POST");
}

void FakePanelRun()
{
    FakeRun(IT_CPLATE);
}

void FakeCylinderRun()
{
    FakeRun(IT_CYLSHELL);
}

// Has static storage because SetFeRunDriver is given only its address.
const FeRunDriver FakeDriver = {FakePrepare, FakePanelRun, FakeCylinderRun, FakeExtremes, nullptr, nullptr, nullptr};

class FeAnalysisFunctionTest : public KorvanModuleTest {
protected:
    void SetUp() override
    {
        KorvanModuleTest::SetUp();
        FakeRuns().clear();
        FakeMakesResult = true;
        SetFeRunDriver(&FakeDriver);
    }
    void TearDown() override
    {
        // The fake driver is taken out before the base class clears up, so that later tests do not
        // run it.
        SetFeRunDriver(nullptr);
        KorvanModuleTest::TearDown();
    }

    // Every kind of object that the functions take, ready for a call. The cylinder boundary
    // condition is made after the panel one, so a panel function that merely used the newest
    // condition would run with the wrong kind.
    static constexpr const char* Objects = "pa = k.NewPanel()\npl = k.NewPanelLoad()\npb = k.NewPanelBCond()\n"
                                           "cy = k.NewCylinder()\ncl = k.NewCylinderLoad()\n"
                                           "cb = k.NewCylinderBCond()\n";
};

TEST_F(FeAnalysisFunctionTest, PanelAndCylinderFunctionsSetFlagsAndResultTypes)
{
    // The flags hold one entry for each solver run the call must start, in order.
    struct Case {
        std::string call;
        std::vector<int> flags;
        int resultType;
    };
    // Panel results have types 8 to 13 and cylinder results 1 to 6, in the same order of analyses.
    // With imperfection type 7 there are two runs, first the eigenvalue run with 0x1004 and then
    // the nonlinear one. That second load response run has flags 0x8, where type 5 has 0x88, while
    // the failure run has 0x108 either way.
    const Case cases[] = {
        {"PanelLoadResponse(pa, pl, pb)", {0x81}, 8},
        {"PanelFailure(pa, pl, pb)", {0x101}, 9},
        {"PanelNaturalFrequency(pa, pb)", {0x2}, 10},
        {"PanelBuckling(pa, pl, pb)", {0x84}, 11},
        {"PanelNonlinearLoadResponse(pa, pl, pb)", {0x88}, 12},
        {"PanelNonlinearFailure(pa, pl, pb)", {0x108}, 13},
        {"CylinderLoadResponse(cy, cl, cb)", {0x81}, 1},
        {"CylinderFailure(cy, cl, cb)", {0x101}, 2},
        {"CylinderNaturalFrequency(cy, cb)", {0x2}, 3},
        {"CylinderBuckling(cy, cl, cb)", {0x84}, 4},
        {"CylinderNonlinearLoadResponse(cy, cl, cb, type=5, n=3.0, m=2.0, tk=0.5)", {0x88}, 5},
        {"CylinderNonlinearFailure(cy, cl, cb, 9)", {0x108}, 6},
        {"CylinderNonlinearLoadResponse(cy, cl, cb, type=7, mode=3)", {0x1004, 0x8}, 5},
        {"CylinderNonlinearFailure(cy, cl, cb, 7, mode=2)", {0x1004, 0x108}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLines().clear();
        // SetUp cleared the record only once, so it is emptied again for each call in the loop.
        FakeRuns().clear();
        EXPECT_EQ(Printed(std::string(Objects) + "r = k." + c.call + "\nprint(r.ResultType, r.Name)\n"),
                  std::to_string(c.resultType) + " ELMER_POST");
        std::vector<int> flags;
        for (const FakeFeRun& run : FakeRuns())
            flags.push_back(run.flags);
        // Comparing whole vectors checks the number and the order of the runs as well as their
        // flags.
        EXPECT_EQ(flags, c.flags);
        // Stops before the accesses to element 0 below if no run was made.
        ASSERT_FALSE(FakeRuns().empty());
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with "Cylinder".
        const bool cylinder = c.call.rfind("Cylinder", 0) == 0;
        EXPECT_EQ(FakeRuns()[0].structure, GetCurrentItem(cylinder ? IT_CYLSHELL : IT_CPLATE));
        // Both kinds of boundary condition share one item type and differ in this variable: 0 for
        // a cylinder, 1 for a panel.
        EXPECT_EQ(GetItemIntVar(FakeRuns()[0].boundary, VRBC_Type), cylinder ? 0 : 1);
        // Only the two calls with type=7 start with an eigenvalue run; one asks for mode 3, the
        // other for mode 2.
        if (c.flags[0] == 0x1004) {
            EXPECT_EQ(FakeRuns()[0].imperfectionMode, c.call.find("mode=3") != std::string::npos ? 3 : 2);
            EXPECT_NE(FindItemByName("ELMER_POST_BUCK", VRIM_Name, IT_FEIMPORT), nullptr)
                << "the eigenvalue run's result is renamed";
        }
    }
    // The log is read once after the loop and holds the text of all the calls. In the type=5 call
    // m=2.0 must appear as the axial waves, n=3.0 as the circumferential ones and tk=0.5 as the
    // skewedness, so swapped arguments would be noticed.
    const std::string log = Log();
    for (const char* line : {"\nPanel nonlinear failure analysis\nPanel: ", "Imperfection type: closed skewed\n"
                             "Number of axial 1/2 waves: 2.000000\nNumber of circumferencial waves: 3.000000\n"
                             "Skewedness: 0.500000\n", "Imperfection type: linear buckling\nMode: 3\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(FeAnalysisFunctionTest, ARunThatMakesNoResultGivesNoneAndWrongObjectsAreRefused)
{
    // This first run leaves an "ELMER_POST" item in the store. The next run makes none, and the
    // function must then return None instead of passing off the old item as its result.
    FakeMakesResult = true;
    Run(std::string(Objects) + "k.PanelLoadResponse(pa, pl, pb)\n");
    FakeMakesResult = false;
    CapturedLines().clear();
    // A plain analysis without a result gives None, but with imperfection type 7 the nonlinear run
    // depends on the eigenvalue result, so its absence raises an error. The remaining calls pass a
    // boundary condition of the other kind, swapped arguments and too few arguments.
    EXPECT_EQ(Run(std::string(Objects) + "print(k.PanelLoadResponse(pa, pl, pb))\n" +
                  Raises("k.CylinderNonlinearLoadResponse(cy, cl, cb, 7)") +
                  Raises("k.PanelLoadResponse(pa, pl, cb)") + Raises("k.PanelLoadResponse(pl, pa, pb)") +
                  Raises("k.CylinderNaturalFrequency(cy, pb)") + Raises("k.PanelFailure(pa, pl)")),
              (std::vector<std::string>{"None", "error: Elmer eigenvalue analysis failed!",
                                        "error: Panel boundary condition must be defined as third parameter",
                                        "error: Panel must be defined as first parameter",
                                        "error: Cylinder boundary condition must be defined as second parameter",
                                        "error: Parameter type error"}));
}

// SaveXml writes the case under its filter configuration; LoadXml makes new
// objects that carry the same doubles.
TEST_F(KorvanModuleTest, SaveXmlAndLoadXmlCarryTheCaseThrough)
{
    Handle ply = MakePly("CE");
    // 0.1 / 3.0 has no short decimal form, so a file written with too few digits would give back a
    // different double.
    SetItemDoubleVar(0.1 / 3.0, VRP_rho, ply);
    // Taken from the store before saving, so that the comparison covers only the way through the
    // file.
    const double rho = GetItemDoubleVar(VRP_rho, ply);
    CreateDefaultFilterConfig();
    const std::string path = work_ / "case.xml";
    Run("k.SaveXml('" + path + "')\n");
    // With the original gone, the single ply found after loading can only come from the file. The
    // handle must not be used after this line.
    DeleteStoreItem(ply);
    Run("k.LoadXml('" + path + "')\n");
    ASSERT_EQ(GetItemCount(IT_PLY), 1);
    Handle read = GetNthItem(0, IT_PLY);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, read), "CE");
    const double readRho = GetItemDoubleVar(VRP_rho, read);
    // Compares the bytes, so a difference in the last bit fails.
    EXPECT_EQ(std::memcmp(&readRho, &rho, sizeof rho), 0);
}

} // namespace

// The program's own extremes after a cylinder run whose fake solver left two
// shell elements in "ELMER_POST".
void ShellResultCylinderRun()
{
    // Takes the place of FakeRun and carries the same result name, but adds element values for the
    // extremes to work on.
    const Handle result = CreateStoreItem(IT_FEIMPORT);
    SetItemStringVar(VRIM_Name, result, "ELMER_POST");
    // One smallest and one largest value, in different elements, so that the value and the element
    // number of each extreme can be told apart.
    const double nx[] = {-250.0, 400.0};
    for (int d = 0; d < 2; ++d) {
        // The two setters order their arguments differently: the integer one takes variable,
        // index, item, value, the double one index, value, variable, item.
        SetItemIntTblVar(VRIM_E_n1, d, result, d);
        SetItemIntTblVar(VRIM_E_type, d, result, 1);
        SetItemDoubleTblVar(d, nx[d], VRIM_f1, result);
    }
}

// Unlike FakeDriver, this one runs the real ComputeFeResultExtremes on the result that the fake
// cylinder run leaves.
const FeRunDriver ExtremesDriver = {FakePrepare, FakePanelRun, ShellResultCylinderRun, ComputeFeResultExtremes,
                                    nullptr,     nullptr,      nullptr};

TEST_F(FeAnalysisFunctionTest, ACylinderAnalysisHasTheExtremesOfItsElementResults)
{
    // Replaces the driver that SetUp installed; TearDown removes whichever one is set.
    SetFeRunDriver(&ExtremesDriver);
    // The names ending in _E give the element where the extreme occurs, counted from 0: -250.0
    // lies in element 0 and 400.0 in element 1.
    EXPECT_EQ(Printed(std::string(Objects) + "r = k.CylinderLoadResponse(cy, cl, cb)\n"
                                             "print(r.N_x_min, r.N_x_min_E, r.N_x_max, r.N_x_max_E)\n"),
              "-250.0 0 400.0 1");
}
