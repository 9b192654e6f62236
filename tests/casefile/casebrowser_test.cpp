// Tests of what the case browser decides without its windows: the listing
// of a case folder (letter case of the extension, hidden entries, links), the
// order of its entries, the time text, the object tree of a case with its
// folders and specifications, and the import of an object with what it uses.
#include "laminate/laminate_fixture.h"
#include "support/scratch.h"

#include "laminate/laminate.h"

#include "casefile/casefile.h"
#include "gui/app.h"

#include <cfloat>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Adds a folder of real files on disk to the laminate fixture, whose MakePly, MakeLaminate and
// Layer build the objects the tree and import tests look at.
class CaseBrowserTest : public LaminateTest {
protected:
    ScratchFolder scratch;

    // Puts name and kind into one text, so that a single comparison checks count, order and kind:
    // an entry "beta.kdf" with caseFile set reads "beta.kdf case".
    static std::vector<std::string> Names(const std::vector<CaseFolderEntry>& entries)
    {
        std::vector<std::string> names;
        for (const CaseFolderEntry& entry : entries)
            names.push_back(entry.name + (entry.caseFile ? " case" : " folder"));
        return names;
    }
};

// The expected list leaves out upper.KDF and mixed.Kdf as well as the text file and the dot file:
// the extension counts in lower case only, while the letter case of the name before it is free.
TEST_F(CaseBrowserTest, AFolderListsItsSubFoldersAndCaseFilesOnly)
{
    scratch.Write("top/beta.kdf", "x");
    scratch.Write("top/ALPHA.kdf", "x");
    scratch.Write("top/upper.KDF", "x");
    scratch.Write("top/mixed.Kdf", "x");
    scratch.Write("top/notes.txt", "x");
    scratch.Write("top/.hidden.kdf", "x");
    scratch.Write("top/zeta/inner.kdf", "x");
    scratch.Write("top/Gamma/inner.kdf", "x");
    const std::string top = scratch / "top";
    // Both links would let a walk down the tree run in circles, and neither is in the expected
    // list.
    fs::create_directory_symlink(top, top + "/loop");        // the folder itself
    fs::create_directory_symlink(scratch.path(), top + "/up"); // a folder that holds it
    fs::create_symlink(top + "/beta.kdf", top + "/zeta/link.kdf");
    // Taken after the files are written; the comparison below allows five seconds for slow disks
    // and coarse file times.
    const std::time_t written = std::time(nullptr);

    std::vector<CaseFolderEntry> entries;
    ASSERT_TRUE(ListCaseFolder(top, entries));
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{"ALPHA.kdf case", "beta.kdf case", "Gamma folder", "zeta folder"}));
    EXPECT_EQ(entries[0].folder, top);
    EXPECT_LE(std::abs(entries[0].modified - written), 5);
    // -1 stands for "no time", which CaseBrowserDateText turns into an empty text.
    EXPECT_EQ(entries[2].modified, -1) << "folders carry no time";

    // A link to a case file is shown as its target.
    ASSERT_TRUE(ListCaseFolder(top + "/zeta", entries));
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"beta.kdf case", "inner.kdf case"}));
    // The folder is that of the target, not zeta. It is compared in canonical form because the
    // scratch path may itself run through a link.
    EXPECT_EQ(entries[0].folder, fs::canonical(top).string());

    // The vector still holds the two entries of the call before, so this also shows that a failed
    // listing empties it.
    EXPECT_FALSE(ListCaseFolder(scratch / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

// The keys are compared as plain text, so a leading letter fixes the group and the lower-case text
// sorts within it. A directory gets "a" to "d" when its folder equals one of the four settings,
// otherwise "e"; case files get "f".
TEST_F(CaseBrowserTest, EntriesSortBaseFoldersFirstThenFoldersThenCaseFiles)
{
    AppSettings.UserCaseDir = "/u";
    AppSettings.CompanyCaseDir = "/c";
    AppSettings.DataBankDir = "/d";
    AppSettings.DemoCaseDir = "/x";
    struct Row {
        int kind;
        const char* text;
        const char* folder;
        // -1 adds nothing to the key; 3 puts its digit between the group letter and the text, as
        // in "f3plate.kdf".
        int order;
        const char* key;
    };
    const Row rows[] = {
        {CB_DIRECTORY, "User Cases", "/u", -1, "auser cases"},
        {CB_DIRECTORY, "Company Cases", "/c", -1, "bcompany cases"},
        {CB_DIRECTORY, "Data Bank", "/d", -1, "cdata bank"},
        {CB_DIRECTORY, "Demo Cases", "/x", -1, "ddemo cases"},
        {CB_DIRECTORY, "Zeta", "/u/Zeta", -1, "ezeta"},
        {CB_GROUP, "Other directories", "", -1, "eother directories"},
        {CB_CASEFILE, "Plate.kdf", "/u", -1, "fplate.kdf"},
        {CB_CASEFILE, "Plate.kdf", "/u", 3, "f3plate.kdf"},
        {CB_RECENT, "Recent cases", "", -1, "recent cases"},
        {CB_OBJECT, "Skin", "", -1, "skin"},
    };
    // The time 12 is passed although sorting by time is off, and must leave no trace in the key.
    for (const Row& row : rows)
        EXPECT_EQ(CaseBrowserSortKey(row.kind, row.text, row.folder, row.order, false, 12), row.key) << row.text;
    // By time the key is the number filled up to 20 digits, so that text order equals number
    // order: 1234567890 has ten digits and gets ten zeros in front. Kind and name drop out.
    EXPECT_EQ(CaseBrowserSortKey(CB_CASEFILE, "a", "/u", -1, true, 1234567890), "00000000001234567890");
    EXPECT_EQ(CaseBrowserSortKey(CB_TYPEFOLDER, "Ply", "", -1, true, -1), "00000000000000000000");
}

TEST_F(CaseBrowserTest, TimesReadAsTheStandardDateText)
{
    const char* saved = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take over the changed TZ before the first conversion.
    tzset();
    EXPECT_EQ(CaseBrowserDateText(0), "Thu Jan  1 00:00:00 1970\n");
    EXPECT_EQ(CaseBrowserDateText(1000000000), "Sun Sep  9 01:46:40 2001\n");
    EXPECT_EQ(CaseBrowserDateText(1700000000), "Tue Nov 14 22:13:20 2023\n");
    EXPECT_EQ(CaseBrowserDateText(-1), "");
    // An unset TZ means the system's own zone, which an empty one does not, so the two are put
    // back differently.
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(CaseBrowserTest, TheObjectTreeHasAFolderPerTypeAndSpecificationsBelowTheirObjects)
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    MakePly("UD");
    MakeLaminate("Skin");
    Layer("UD", 0);
    // Kinds 0 and 1 give one object each to the panel and the shell condition folders.
    for (int kind : {0, 1, 3}) {
        Handle condition = CreateStoreItem(IT_BCOND);
        SetItemIntVar(VRBC_Type, kind, condition);
    }
    Handle import = CreateStoreItem(IT_FEIMPORT);
    SetItemIntVar(VRIM_Type, 7, import);
    Handle shell = CreateStoreItem(IT_CYLSHELL);
    SetItemStringVar(VRSH_Name, shell, "Tube");
    struct Spec {
        const char* name;
        const char* link;
        int kind;
    };
    // "Other" links to "tube" in lower case and so must not appear below "Tube", which leaves
    // Buckle and Free in the order they were created.
    for (const Spec& spec : {Spec{"Buckle", "Tube", 2}, Spec{"Other", "tube", 0}, Spec{"Free", "Tube", 1}}) {
        Handle item = CreateStoreItem(IT_CYL_SPEC);
        SetItemStringVar(VRYS_Name, item, spec.name);
        SetItemStringVar(VRYS_CylinderName, item, spec.link);
        SetItemIntVar(VRYS_Type, spec.kind, item);
    }

    const std::vector<CaseTreeFolder> folders = CaseObjectFolders(caseItem, nullptr);
    std::vector<std::string> captions;
    for (const CaseTreeFolder& folder : folders)
        captions.push_back(folder.caption + " " + std::to_string(folder.objects.size()));
    EXPECT_EQ(captions, (std::vector<std::string>{"Ply 1", "Laminate 1", "Panel boundary cond. 1",
                                                  "Cylindrical shell 1", "Cyl.shell boundary cond. 1"}))
        << "an FE import of kind 7 and a condition of kind 3 get no folder";
    const CaseTreeObject& tube = folders[3].objects[0];
    EXPECT_EQ(tube.name, "Tube");
    EXPECT_EQ(tube.typeText, "Cylindrical shell");
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(tube.specifications.size(), 2u) << "a link differing in letter case is no link";
    EXPECT_EQ(tube.specifications[0].name, "Buckle");
    EXPECT_EQ(tube.specifications[0].typeText, "Cylinder buckling");
    EXPECT_EQ(tube.specifications[1].typeText, "Cylinder nat.freq.");

    // With criteria only the matching objects are listed; folders stay.
    SearchCriteria criteria;
    InitSearchCriteria(criteria);
    // No laminate has this name. The criterion is on laminates, yet the folders of the other types
    // must come out empty too.
    AppendSearchCriterion(VRL_Name, "nothing", DBL_MAX, DBL_MAX, IT_LAMINATE, criteria);
    const std::vector<CaseTreeFolder> filtered = CaseObjectFolders(caseItem, &criteria);
    ASSERT_EQ(filtered.size(), folders.size());
    for (const CaseTreeFolder& folder : filtered)
        EXPECT_TRUE(folder.objects.empty()) << folder.caption;
}

TEST_F(CaseBrowserTest, AnImportedLaminateBringsItsPliesAndLeavesNoDragFile)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string savedFolder = saved ? saved : "";
    // The import passes through a file in the temporary folder; pointing that at the empty scratch
    // folder makes a leftover visible.
    setenv("TMPDIR", scratch.path().c_str(), 1);
    Handle target = GetCurrentItem(IT_CASE);
    Handle source = AllocItem(IT_CASE);
    // MakePly and its companions build into the current case, so the source has to be current
    // while it is filled.
    SetCurrentItemOnly(source);
    MakePly("CFRP");
    MakePly("GFRP");
    MakeLaminate("Skin");
    Layer("CFRP", 45);
    Layer("GFRP", -45);
    RebuildLaminateLayers(1, 0);
    LamRebuildPlyRefs();
    // No layer uses this ply, so it must stay behind.
    MakePly("Unused");
    Handle laminate = GetNthItem(0, IT_LAMINATE);
    SetCurrentItemOnly(target);

    ASSERT_EQ(ImportCaseBrowserObject(source, laminate, target), 1);
    EXPECT_EQ(CurrentCase, target);
    std::vector<std::string> plies;
    // Ends at the first index without a ply, where GetNthItem gives null.
    for (int i = 0; Handle ply = GetNthItem(i, IT_PLY); ++i)
        plies.emplace_back(GetItemStringVar(VRP_Name, ply));
    EXPECT_EQ(plies, (std::vector<std::string>{"CFRP", "GFRP"}));
    ASSERT_NE(GetNthItem(0, IT_LAMINATE), nullptr);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, GetNthItem(0, IT_LAMINATE)), "Skin");
    EXPECT_EQ(GetItemIntVar(GetNthItem(0, IT_LAMINATE), VRL_n), 2);
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "the exchange file is removed";
    // With no object to import the result is 0.
    EXPECT_EQ(ImportCaseBrowserObject(source, nullptr, target), 0);
    DeleteStoreItem(source);
    if (saved)
        setenv("TMPDIR", savedFolder.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
