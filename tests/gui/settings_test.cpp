// The settings file korvanrc: the two-file rule, the value forms, environment
// references, key updates through a temporary file, and the start-up checks.
#include "scratch.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The fixture lays out two folders in a scratch folder: "home", holding the user's korvanrc, and
// "app", holding the installation's. Tests write one or both files, then either ask for a single
// key directly or load everything with ReadSettingsFile and look at AppSettings and the lists
// behind AppGetResource. Update tests compare the whole file text and the recorded messages, with
// system calls in FileIo replaced to make them fail. ApplicationFolder and FileIo are global, so
// the destructor resets both.
class SettingsTest : public testing::Test {
protected:
    SettingsTest()
        : home_("HOME", (scratch / "home").c_str()), tmpdir_("TMPDIR", scratch.path().c_str())
    {
        // HOME already names this folder, but the folder itself has to exist before WriteUser can
        // put a file in it.
        fs::create_directory(scratch / "home");
        fs::create_directory(scratch / "app");
        ApplicationFolder = scratch / "app";
    }
    ~SettingsTest() override
    {
        ApplicationFolder.clear();
        FileIo = SystemFileIo;
    }
    void WriteUser(const std::string& text) { WriteFile(UserFile(), text); }
    void WriteApp(const std::string& text) { WriteFile(scratch / "app/korvanrc", text); }
    std::string UserFile() const { return scratch / "home/korvanrc"; }

    // Has to stay the first member: the initialisers of home_ and tmpdir_ take their paths from
    // it.
    ScratchFolder scratch;
    EnvSetting home_;
    EnvSetting tmpdir_;
};

TEST_F(SettingsTest, UserValueWinsWhenNotEmptyElseInstallationValue)
{
    // EmptyInUser holds only blanks in the user's file. They are stripped, the value counts as
    // empty, and the installation's "app" is used.
    WriteApp("Both=app\nEmptyInUser=app\nAppOnly=app\n");
    WriteUser("Both=user\nEmptyInUser=   \nUserOnly=user\n");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Both=", "user"},
        {"EmptyInUser=", "app"},
        {"AppOnly=", "app"},
        {"UserOnly=", "user"},
        {"Neither=", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSettingsValue(c.key), c.expected) << c.key;
}

TEST_F(SettingsTest, KeyLinesMatchExactlyAndTheFirstWins)
{
    // The first four lines must not match: a comment, a key in the wrong case, a longer key and a
    // blank before the equals sign. The fifth is the first real match. Its value starts after the
    // first equals sign, loses its outer blanks and keeps the later equals signs.
    WriteUser("# UserCaseDir=/comment\n"
              "usercasedir=/wrong/case\n"
              "UserCaseDirX=/longer/key\n"
              "UserCaseDir = /blank/before/equals\n"
              "UserCaseDir=  /first=with=equals  \n"
              "UserCaseDir=/second\n");
    EXPECT_EQ(ReadSettingsValue("UserCaseDir="), "/first=with=equals");
}

TEST_F(SettingsTest, ReadsCrlfFilesAndAByteOrderMark)
{
    // Without special handling the three mark bytes would become part of the first key and HelpDir
    // would not be found. The \xBF escape ends only because H is no hex digit; a first key
    // starting with A to F would be swallowed by it.
    WriteUser("\xEF\xBB\xBFHelpDir=/help\r\nWindowWidth=1024\r\nMacroPath=\"/m1\" \"/m2\"\r\n");
    ReadSettingsFile();
    EXPECT_EQ(AppSettings.HelpDir, "/help");
    EXPECT_EQ(AppSettings.WindowWidth, 1024);
    // Index -1 gives the whole list as one string with a blank after each entry, hence the blank
    // at the end. An index from 0 gives a single entry.
    EXPECT_EQ(*AppGetResource("MacroPath", -1), "/m1 /m2 ");
}

TEST_F(SettingsTest, AnOverlongLineEndsTheReadingAndAnUpdateLeavesSuchAFileAlone)
{
    // HelpDir stands before the overlong line and is read. ResultFont is on it and WindowWidth
    // after it, so both keep their defaults.
    const std::string text = "HelpDir=/help\nResultFont=" + std::string(5000, 'f') + "\nWindowWidth=1024\n";
    WriteUser(text);
    ReadSettingsFile();
    EXPECT_EQ(AppSettings.HelpDir, "/help");
    EXPECT_EQ(AppSettings.ResultFont, "");
    EXPECT_EQ(AppSettings.WindowWidth, SettingsRecord{}.WindowWidth);

    RecordedMessages messages;
    // The update has to refuse here: a rewrite from a partial reading would lose the lines that
    // were not read.
    EXPECT_FALSE(UpdateSettingsValue("HelpDir", "/other"));
    EXPECT_EQ(ReadFile(UserFile()), text);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Cannot read resource file " + UserFile()});
}

TEST_F(SettingsTest, MissingFilesGiveDefaultsAndTheSystemTemporaryFolder)
{
    // The fixture creates the folders but no korvanrc in either, so what follows are the built-in
    // defaults.
    ReadSettingsFile();
    EXPECT_EQ(AppSettings.UserCaseDir, "");
    EXPECT_EQ(AppSettings.WindowHeight, 600);
    EXPECT_EQ(AppSettings.WindowWidth, 700);
    EXPECT_EQ(AppSettings.PreviewWindowHeight, 600);
    EXPECT_EQ(AppSettings.PreviewWindowWidth, 800);
    EXPECT_EQ(AppSettings.ApplicationFontSize, 12);
    EXPECT_EQ(AppSettings.ResultFontSize, 12);
    EXPECT_FALSE(AppSettings.Console);
    EXPECT_FALSE(AppSettings.DesignSystem);
    EXPECT_FALSE(AppGetResource("MacroPath", 0));
    EXPECT_EQ(*AppGetResource("ElmerHome", 0), scratch / "app" + "/elmer"); // the program's own solver
    EXPECT_EQ(*AppGetResource("TempPath", 0), scratch.path());
    // The default list has one entry, so index 1 yields nothing.
    EXPECT_FALSE(AppGetResource("TempPath", 1));
}

TEST_F(SettingsTest, ValueFormsOfTheSettingsRecord)
{
    WriteApp("WindowWidth=900\nResultFontSize=10\n");
    // Quotes inside a plain value are dropped, so co"mp"any becomes company. In list values the
    // quotes delimit the entries, and text outside them is ignored, as after "/opt/elmer".
    WriteUser("UserCaseDir=\"/home/u/Korvan Cases\"\n"
              "CompanyCaseDir=/co\"mp\"any\n"
              "WindowHeight=tall\n"
              "PreviewWindowWidth=640px\n"
              "Console=YES\n"
              "DesignSystem=YES\n"
              "ExternalBrowser=/usr/bin/browser\n"
              "ApplicationFont=DejaVu Sans\n"
              "ElmerDir=\"/opt/elmer\" ignored\n"
              "ClpPath=\"/rules\"\n"
              "PythonPath=\"/p1\" \"\" \"/p2\"\n"
              "TempDir=/no/quotes\n");
    ReadSettingsFile();
    EXPECT_EQ(AppSettings.UserCaseDir, "/home/u/Korvan Cases");
    EXPECT_EQ(AppSettings.CompanyCaseDir, "/company");
    // A value that is present but not numeric gives 0, not the default of 600.
    EXPECT_EQ(AppSettings.WindowHeight, 0);        // not a number
    EXPECT_EQ(AppSettings.WindowWidth, 900);       // from the installation
    EXPECT_EQ(AppSettings.PreviewWindowWidth, 640); // leading number
    EXPECT_EQ(AppSettings.ResultFontSize, 10);
    EXPECT_TRUE(AppSettings.Console);       // compared without regard to case
    EXPECT_FALSE(AppSettings.DesignSystem); // only "yes" exactly
    EXPECT_EQ(AppSettings.ExternalBrowser, "/usr/bin/browser");
    EXPECT_EQ(AppSettings.ApplicationFont, "DejaVu Sans");
    // Some lists are asked for under another name than their key in the file: ElmerDir is read as
    // ElmerHome, ClpPath as ClipsPath and TempDir as TempPath.
    EXPECT_EQ(*AppGetResource("ElmerHome", 0), "/opt/elmer");
    EXPECT_FALSE(AppGetResource("ElmerHome", 1));
    EXPECT_EQ(*AppGetResource("ClipsPath", -1), "/rules ");
    EXPECT_EQ(*AppGetResource("PythonPath", -1), "/p1 "); // the list ends at the empty entry
    EXPECT_EQ(*AppGetResource("TempPath", 0), scratch.path()); // no quotes: no list, the default
}

TEST(ExpandEnvReference, ReplacesTheFirstReferenceEndedByBlankOrSlash)
{
    EnvSetting set("KV_SET", "/value");
    EnvSetting unset("KV_UNSET", nullptr);
    // The name runs from the dollar sign to the next blank or slash, and that character stays in
    // the result. An unset variable is replaced by nothing, so "$KV_UNSET/tmp" becomes "/tmp".
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {"$KV_SET/tmp", "/value/tmp"},
        {"\"$KV_SET/tmp\"", "\"/value/tmp\""},
        {"x $KV_SET y", "x /value y"},
        {"$KV_UNSET/tmp", "/tmp"},
        {"$KV_SET", "$KV_SET"},              // no blank or slash after the name
        {"$KV_SET/$KV_SET/a", "/value/$KV_SET/a"}, // only the first
        {"/plain/path", "/plain/path"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandEnvReference(c.value), c.expected) << c.value;
}

TEST_F(SettingsTest, ReferencesAreExpandedInListValues)
{
    EnvSetting set("KV_BASE", "/base");
    WriteUser("TempDir=\"$KV_BASE/tmp\" \"/second\"\n");
    ReadSettingsFile();
    EXPECT_EQ(*AppGetResource("TempPath", 0), "/base/tmp");
    EXPECT_EQ(*AppGetResource("TempPath", 1), "/second");
}

TEST_F(SettingsTest, UpdateReplacesEveryLineOfTheKeyKeepsOthersAndDropsBlankLines)
{
    // The text mixes line ends and lacks the last one. The rewritten file has plain newlines
    // throughout, including one after the last line, and both ResultFont lines carry the new value
    // in their old places.
    WriteUser("ResultFont=Old\r\n\r\nUnknownKey=kept\n\n# remark\nResultFont=Older\nLast=no line end");
    EXPECT_TRUE(UpdateSettingsValue("ResultFont", "New Font"));
    EXPECT_EQ(ReadFile(UserFile()),
              "ResultFont=New Font\nUnknownKey=kept\n# remark\nResultFont=New Font\nLast=no line end\n");

    // A key that the file does not contain is added at the end.
    EXPECT_TRUE(UpdateSettingsValue("FixedResultFont", "Mono"));
    EXPECT_EQ(ReadFile(UserFile()),
              "ResultFont=New Font\nUnknownKey=kept\n# remark\nResultFont=New Font\nLast=no line end\n"
              "FixedResultFont=Mono\n");
}

TEST_F(SettingsTest, UpdateOfAMissingFileCreatesItAndAnEmptyValueWritesNothing)
{
    // Having nothing to store counts as success, so the result is true although no file appears.
    EXPECT_TRUE(UpdateSettingsValue("ResultFont", ""));
    EXPECT_FALSE(fs::exists(UserFile()));
    EXPECT_TRUE(UpdateSettingsValue("ResultFont", "Serif"));
    EXPECT_EQ(ReadFile(UserFile()), "ResultFont=Serif\n");
    EXPECT_EQ(FolderNames(scratch / "home"), std::vector<std::string>{"korvanrc"});
}

// The system call that fails in a fault-injection case.
enum class Fault { makeTemp, firstWrite, sync, close, rename };

int FailMakeTemp(char*) { errno = EACCES; return -1; }
ssize_t FailWrite(int, const void*, size_t) { errno = ENOSPC; return -1; }
int FailSync(int) { errno = EIO; return -1; }
// Really closes the descriptor before reporting failure, so the test does not leak it.
int FailClose(int fd) { ::close(fd); errno = EIO; return -1; }
int FailRename(const char*, const char*) { errno = EXDEV; return -1; }

void Inject(Fault fault)
{
    // Starting from the system calls makes sure that only the chosen one fails, even if an earlier
    // fault is still in place.
    FileIo = SystemFileIo;
    switch (fault) {
    case Fault::makeTemp: FileIo.makeTemp = FailMakeTemp; break;
    case Fault::firstWrite: FileIo.write = FailWrite; break;
    case Fault::sync: FileIo.sync = FailSync; break;
    case Fault::close: FileIo.close = FailClose; break;
    case Fault::rename: FileIo.rename = FailRename; break;
    }
}

TEST_F(SettingsTest, AFailedUpdateLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string old = "UserCaseDir=/cases\nResultFont=Old\n";
    // Only a failure to create the temporary file has a message of its own. The later steps share
    // one that names the settings file.
    struct Case {
        Fault fault;
        std::string message;
    } cases[] = {
        {Fault::makeTemp, "Cannot open temporary resource file for writing"},
        {Fault::firstWrite, "Writing resource file " + UserFile() + " failed"},
        {Fault::sync, "Writing resource file " + UserFile() + " failed"},
        {Fault::close, "Writing resource file " + UserFile() + " failed"},
        {Fault::rename, "Writing resource file " + UserFile() + " failed"},
    };
    for (const Case& c : cases) {
        // Each round starts from a freshly written file, so its result does not depend on the
        // round before.
        WriteUser(old);
        // Created inside the loop so that each fault is compared with its own messages only.
        RecordedMessages messages;
        Inject(c.fault);
        EXPECT_FALSE(UpdateSettingsValue("ResultFont", "New"));
        FileIo = SystemFileIo;
        EXPECT_EQ(ReadFile(UserFile()), old);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        // A temporary file that was not removed would show up in this listing of the home folder.
        EXPECT_EQ(FolderNames(scratch / "home"), std::vector<std::string>{"korvanrc"});
    }
}

TEST_F(SettingsTest, FontSettingWritesBothKeysAndReportsEachFailedWrite)
{
    WriteUser("Console=no\n");
    // The second argument selects the font: 1 is ApplicationFont, 2 is ResultFont and 3 is
    // FixedResultFont. For 1 and 2 both the name and the size are written.
    SetFontSetting("Sans", 1, 14);
    EXPECT_EQ(AppSettings.ApplicationFont, "Sans");
    EXPECT_EQ(AppSettings.ApplicationFontSize, 14);
    EXPECT_EQ(ReadFile(UserFile()), "Console=no\nApplicationFont=Sans\nApplicationFontSize=14\n");

    RecordedMessages messages;
    Inject(Fault::rename);
    // Two keys are written, and each failure gives two messages: one from the update itself and
    // one from SetFontSetting. That makes the four expected below.
    SetFontSetting("Serif", 2, 9);
    EXPECT_EQ(AppSettings.ResultFont, "Serif"); // in effect for the session
    EXPECT_EQ(AppSettings.ResultFontSize, 9);
    std::string failed = "Writing resource file " + UserFile() + " failed";
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{failed, "Resource update failed", failed, "Resource update failed"}));

    FileIo = SystemFileIo;
    // The fixed font stores only its name, so 99 does not reach the file, and an unknown selector
    // such as 4 writes nothing. Serif is absent as well, because its writes failed above.
    SetFontSetting("Mono", 3, 99);
    SetFontSetting("Ignored", 4, 1);
    EXPECT_EQ(ReadFile(UserFile()),
              "Console=no\nApplicationFont=Sans\nApplicationFontSize=14\nFixedResultFont=Mono\n");
}

TEST_F(SettingsTest, DuplicateFoldersAreDroppedWithOneMessagePerList)
{
    // MacroPath repeats two folders but gets one message, and the first occurrences stay in order.
    // "/r" and "/R" differ in case and are not duplicates, so ClpPath gets no message.
    WriteUser("MacroPath=\"/a\" \"/b\" \"/a\" \"/b\" \"/c\"\n"
              "ClpPath=\"/r\" \"/R\"\n"
              "PythonPath=\"/p\" \"/p\"\n");
    ReadSettingsFile();
    RecordedMessages messages;
    CheckSettingsDuplicates();
    EXPECT_EQ(*AppGetResource("MacroPath", -1), "/a /b /c ");
    EXPECT_EQ(*AppGetResource("ClipsPath", -1), "/r /R ");
    EXPECT_EQ(*AppGetResource("PythonPath", -1), "/p ");
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "korvanrc contains duplicate directories in MacroPath. Duplicate entries are ignored",
                  "korvanrc contains duplicate directories in PythonPath. Duplicate entries are ignored"}));
}

TEST_F(SettingsTest, FolderCheckCreatesOnlyTheUsersArea)
{
    // The macros folder lies under Korvan, next to the user's case folder, and is created. The
    // outside folder is not under Korvan and is neither created nor reported.
    std::string user = scratch / "Korvan/UserCases";
    std::string macros = scratch / "Korvan/User/macros";
    std::string outside = scratch / "shared/macros";
    std::string python = scratch / "Korvan/User/python";
    WriteUser("UserCaseDir=" + user + "\n" + "MacroPath=\"" + macros + "\" \"" + outside + "\"\n" +
              "PythonPath=\"" + python + "\"\n");
    // This folder exists before the check, so no message mentions it.
    fs::create_directories(python);
    ReadSettingsFile();
    RecordedMessages messages;
    CheckSettingsFolders();
    EXPECT_TRUE(fs::is_directory(user));
    EXPECT_TRUE(fs::is_directory(macros));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Some directories defined in korvanrc do not exist\nand will be created.",
                                        user + "\nwas created.", macros + "\nwas created."}));

    // Cleared so that the second run is judged alone. The folders it may create now exist, and the
    // missing outside folder alone causes no message.
    SinkLines().clear();
    CheckSettingsFolders();
    EXPECT_TRUE(SinkLines().empty());
}

TEST_F(SettingsTest, FolderCheckWithoutAUserFolderDoesNothing)
{
    // UserCaseDir is not set here, so the missing macro folder is left alone without a message.
    std::string macros = scratch / "macros";
    WriteUser("MacroPath=\"" + macros + "\"\n");
    ReadSettingsFile();
    RecordedMessages messages;
    CheckSettingsFolders();
    EXPECT_FALSE(fs::exists(macros));
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace
