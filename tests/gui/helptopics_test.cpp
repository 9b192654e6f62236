// Tests of the help topic file: the lines of helpid.txt and the failures to
// open it.
#include "gui/scratch.h"

#include "gui/gui.h"
#include "startup/startup.h"

#include <filesystem>

namespace {

// Checks how the lines of the help topic file fill the global topic table, how reading failures
// are reported and whether the shipped file leads to real pages. Most tests write a small topic
// file into a scratch folder, which the fixture sets as the help folder, and then read the table
// by topic number. The test of the shipped file uses the build's own folder instead and catches
// the browser start to learn which address would be opened. The table outlives each test, so its
// entries are emptied before the next one.
class HelpTopicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An entry with a null name ends the table.
        for (HelpTopic* topic = HelpTopics; topic->name; ++topic) {
            topic->file.clear();
            topic->rest.clear();
        }
        savedHelpDir_ = AppSettings.HelpDir;
        AppSettings.HelpDir = folder_.path();
    }
    void TearDown() override { AppSettings.HelpDir = savedHelpDir_; }

    ScratchFolder folder_;
    std::string savedHelpDir_;
};

TEST_F(HelpTopicTest, LinesNameTheFileAndRestOfTheirTopic)
{
    // Any run of blanks and tabs may stand before the file name. The rest keeps its inner blanks
    // but loses those before it and the line end, so the second line gives "kept  as rest" without
    // the carriage return.
    WriteFile(folder_ / "helpid.txt", "HELPID_UNITS units.htm\n"
                                      "HELPID_ONLINE  \t\tdsg/online.htm   kept  as rest\r\n"
                                      "HELPID_OPTIONS\toptions.htm\n"
                                      "HELPID_SORT\tsort.htm later words\n"
                                      "helpid_help help.htm\n"
                                      "HELPID_GLOSSARY\n"
                                      "HELPID_UNITS units2.htm\n");

    ASSERT_EQ(ReadHelpIdFile(), 0);

    struct Expected {
        int topic;
        const char* file;
        const char* rest;
    };
    const Expected expected[] = {
        {66, "units2.htm", ""},               // the last line of a name wins
        {0, "dsg/online.htm", "kept  as rest"},
        {67, "options.htm", ""},              // a tab ends a name without blank
        {153, "", ""},                        // with a later blank the name runs to it
        {6, "", ""},                          // names are case-sensitive
        {5, "", ""},                          // a name alone names nothing
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(HelpTopics[e.topic].name);
        EXPECT_EQ(HelpTopics[e.topic].file, e.file);
        EXPECT_EQ(HelpTopics[e.topic].rest, e.rest);
    }
}

TEST_F(HelpTopicTest, MissingFileIsReportedAndEndsStartUp)
{
    RecordedMessages messages;
    EXPECT_EQ(ReadHelpIdFile(), 1);
    // Without a help folder there is no path to name, so the second message is the general one
    // that points to the settings.
    AppSettings.HelpDir.clear();
    EXPECT_EQ(ReadHelpIdFile(), 1);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{folder_ / "helpid.txt" + ":  No such file or directory",
                                        "No on line help files found.\nPlease check 'helpdir' in file "
                                        "'korvan.ini'."}));
}

TEST_F(HelpTopicTest, AnOverlongLineStopsTheReadingThereAndADeviceIsNoFile)
{
    // The second line passes the limit of 4096 bytes. The topic read before it is kept, the line
    // after it is not reached, and the call returns 1.
    WriteFile(folder_ / "helpid.txt",
              "HELPID_UNITS units.htm\nHELPID_SORT " + std::string(5000, 's') + "\nHELPID_OPTIONS options.htm\n");
    RecordedMessages messages;
    EXPECT_EQ(ReadHelpIdFile(), 1);
    EXPECT_EQ(HelpTopics[66].file, "units.htm");
    EXPECT_EQ(HelpTopics[67].file, "");

    std::filesystem::remove(folder_ / "helpid.txt");
    // The device gives bytes without end and never a line break. The link is followed to it and
    // the reading refuses it with the system text for an invalid argument.
    std::filesystem::create_symlink("/dev/zero", folder_ / "helpid.txt");
    EXPECT_EQ(ReadHelpIdFile(), 1);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{folder_ / "helpid.txt" + ":2: line longer than 4096 bytes; the rest of the "
                                                                 "file is not read",
                                        folder_ / "helpid.txt" + ":  Invalid argument"}));
}

// Every topic of the shipped topic file opens a page that the build put
// beside the program, and the part of the page it names is there.
TEST_F(HelpTopicTest, EveryShippedTopicOpensAnExistingPage)
{
    const std::string bin = KORVAN_BIN_DIR;
    AppSettings.HelpDir = bin + "/online";
    const std::string savedBrowser = AppSettings.ExternalBrowser;
    const std::string savedFolder = ApplicationFolder;
    AppSettings.ExternalBrowser = "browser";
    ApplicationFolder = bin;
    std::vector<std::string> addresses;
    // Stands in for the browser: it keeps the first argument, which is the address, and reports
    // success without starting anything.
    AppHooks.startProcess = [&](const std::string&, const std::vector<std::string>& arguments) {
        addresses.push_back(arguments.empty() ? std::string() : arguments.front());
        return true;
    };
    ASSERT_EQ(ReadHelpIdFile(), 0);
    const std::string shipped = ReadFile(bin + "/online/helpid.txt");
    int notBuilt = 0, walked = 0;
    for (int topic = 0; topic < HELP_TOPIC_COUNT; ++topic) {
        SCOPED_TRACE(HelpTopics[topic].name);
        // The line break before and the blank after make the name match whole, so a topic whose
        // name begins another one is not taken for it.
        if (shipped.find(std::string("\n") + HelpTopics[topic].name + " ") == std::string::npos)
            continue; // a number the file gives no topic
        ++walked;
        // Emptied for each topic, so the count of one below belongs to this topic alone.
        addresses.clear();
        RecordedMessages messages;
        ShowHelpTopic(nullptr, topic);
        ASSERT_EQ(addresses.size(), 1u) << "no page";
        const std::string address = addresses.front();
        ASSERT_EQ(address.rfind("file://", 0), 0u) << address;
        const size_t hash = address.find('#');
        const std::string path = address.substr(7, hash == std::string::npos ? std::string::npos : hash - 7);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        notBuilt += path.ends_with("/notbuilt.htm") ? 1 : 0;
        // The name after '#' must occur in the page as an id, or the browser would open the page
        // at its top.
        if (hash != std::string::npos)
            EXPECT_NE(ReadFile(path).find("id=\"" + address.substr(hash + 1) + "\""), std::string::npos) << address;
    }
    // Without this floor the test would pass even if no topic name had matched and the loop had
    // checked nothing.
    EXPECT_GT(walked, 200);
    EXPECT_GT(notBuilt, 0) << "topics of windows not built yet open the not-yet-built page";
    EXPECT_NE(ReadFile(bin + "/doc/html/python_scripting.htm").find("<code>SaveCase</code>"), std::string::npos)
        << "the scripting page lists the module's functions";
    // The hook refers to a local list, so it has to be removed before the function returns.
    AppHooks = AppHookTable();
    AppSettings.ExternalBrowser = savedBrowser;
    ApplicationFolder = savedFolder;
    for (HelpTopic* row = HelpTopics; row->name; ++row) {
        row->file.clear();
        row->rest.clear();
    }
}

TEST(HelpTopicTableTest, HasItsTopicsInNumberOrder)
{
    // Topic numbers are used as indexes into the table, so an entry added or removed in the middle
    // would shift every later topic to the wrong page. These samples from start to end would show
    // such a shift.
    EXPECT_STREQ(HelpTopics[0].name, "HELPID_ONLINE");
    EXPECT_STREQ(HelpTopics[66].name, "HELPID_UNITS");
    EXPECT_STREQ(HelpTopics[225].name, "HELPID_PYTHON_SCRIPTING");
    EXPECT_STREQ(HelpTopics[HELP_TOPIC_COUNT - 1].name, "HELPID_DEFRESULT");
    EXPECT_EQ(HelpTopics[HELP_TOPIC_COUNT].name, nullptr);
}

} // namespace
