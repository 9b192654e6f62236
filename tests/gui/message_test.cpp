// The headless side of messages and questions: where a message goes in each
// run mode, the console echo, and questions answered without asking.
#include "scratch.h"

namespace {

// Puts the run mode, the sink, the console setting and the script back.
class MessageTest : public testing::Test {
protected:
    // SinkLines is shared by the tests, so lines left by an earlier one are cleared before each
    // test starts.
    MessageTest() : oldRunMode_(RunMode) { SinkLines().clear(); }
    ~MessageTest() override
    {
        RunMode = oldRunMode_;
        AppSetBatchLogSink(nullptr);
        AppSettings.Console = false;
        AppSetScriptedAnswers({});
    }
    int oldRunMode_;
};

// The sink gets the text only when the RUN_BATCH bit is set and a sink is installed. In the other
// cases the text goes to standard error with a newline added, even if a sink is there.
TEST_F(MessageTest, EachRunModeSendsTheTextToOnePlace)
{
    struct Case {
        int runMode;
        bool sinkInstalled;
        bool toSink;
    } cases[] = {
        {RUN_BATCH, true, true},
        {RUN_WINDOWED | RUN_BATCH, true, true},
        {RUN_BATCH, false, false},
        {0, true, false},
        {RUN_WINDOWED, true, false}, // no boxes on the headless side
        {RUN_SERVICE, true, false},
    };
    for (const Case& c : cases) {
        SinkLines().clear();
        RunMode = c.runMode;
        AppSetBatchLogSink(c.sinkInstalled ? RecordingSink : nullptr);
        // Each capture must be ended before the next turn starts one, as GoogleTest allows only
        // one capture of a stream at a time.
        testing::internal::CaptureStderr();
        int length = AppMessage(nullptr, "Layer %d of %s", 3, "L1");
        std::string err = testing::internal::GetCapturedStderr();
        // "Layer 3 of L1" has 13 characters; the newline added on standard error is not counted.
        EXPECT_EQ(length, 13);
        if (c.toSink) {
            EXPECT_EQ(SinkLines(), (std::vector<std::pair<int, std::string>>{{BL_PLAIN, "Layer 3 of L1"}}));
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(SinkLines().empty());
            EXPECT_EQ(err, "Layer 3 of L1\n");
        }
    }
}

// The echo comes on top of the sink and does not replace it: one message gives one line in each
// place.
TEST_F(MessageTest, ConsoleEchoesOnStandardOutputToo)
{
    RunMode = RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    AppSettings.Console = true;
    testing::internal::CaptureStdout();
    AppMessage(nullptr, "echoed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "echoed\n");
    EXPECT_EQ(SinkLines().size(), 1u);
}

TEST_F(MessageTest, LongTextsArriveWholeAndPercentSignsOnce)
{
    RunMode = RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    std::string longText(2000, 'x');
    // 2000 for the long text, 1 for the bar and 5 for "100%d" make 2006. The "%d" inside the
    // argument must come out unchanged, which fails if the finished text is formatted a second
    // time.
    EXPECT_EQ(AppMessage(nullptr, "%s|%s", longText.c_str(), "100%d"), 2006);
    ASSERT_EQ(SinkLines().size(), 1u);
    EXPECT_EQ(SinkLines()[0].second, longText + "|100%d");
}

// Two cases fix the order of the tests: "No, cancel" gives Cancel, so that word wins over "No",
// and "yes ok" gives OK, so "ok" wins over "yes". Case and the "&" mark do not matter, and a text
// with none of the words gives ANSWER_NONE.
TEST(AnswerFromButtonText, WordsAreTestedInOrder)
{
    struct Case {
        const char* text;
        int answer;
    } cases[] = {
        {"&Yes", ANSWER_YES}, {"&No", ANSWER_NO},       {"OK", ANSWER_OK},
        {"&OK", ANSWER_OK},   {"Cancel", ANSWER_CANCEL}, {"No, cancel", ANSWER_CANCEL},
        {"yes ok", ANSWER_OK}, {"Abort", ANSWER_NONE},   {"", ANSWER_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerFromButtonText(c.text), c.answer) << c.text;
}

// The default is the answer that changes least among the buttons: Cancel for kinds 0 and 2, No for
// kind 1. Kinds outside 0 to 2, negative ones included, give OK. The log line names the answer and
// says that it was a default.
TEST_F(MessageTest, WithoutAScriptQuestionsGetTheEscapeAnswer)
{
    RunMode = RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    struct Case {
        int kind;
        int answer;
        const char* word;
    } cases[] = {
        {0, ANSWER_CANCEL, "Cancel"}, {1, ANSWER_NO, "No"}, {2, ANSWER_CANCEL, "Cancel"},
        {3, ANSWER_OK, "OK"},         {-4, ANSWER_OK, "OK"},
    };
    for (const Case& c : cases) {
        SinkLines().clear();
        EXPECT_EQ(AppQuestion(nullptr, c.kind, 0, "Save case %s?", "C1"), c.answer) << c.kind;
        ASSERT_EQ(SinkLines().size(), 1u);
        EXPECT_EQ(SinkLines()[0].first, BL_PLAIN);
        EXPECT_EQ(SinkLines()[0].second,
                  std::string("Question: Save case C1? [answered ") + c.word + " by default]");
    }
}

// Every question takes one entry from the script, even an entry its box does not offer. "ok" is
// used up by q3, which falls back on No, so "cancel" is there for q4. With the script empty, q5
// gets the default. The case of a scripted word does not matter.
TEST_F(MessageTest, ScriptedAnswersAreUsedInOrderWhenTheBoxOffersThem)
{
    RunMode = RUN_BATCH;
    AppSetBatchLogSink(RecordingSink);
    AppSetScriptedAnswers({"yes", "No", "ok", "cancel"});
    EXPECT_EQ(AppQuestion(nullptr, 0, 0, "q1"), ANSWER_YES);
    EXPECT_EQ(AppQuestion(nullptr, 1, 0, "q2"), ANSWER_NO);
    EXPECT_EQ(AppQuestion(nullptr, 1, 0, "q3"), ANSWER_NO); // "ok" is not a button of Yes/No
    EXPECT_EQ(AppQuestion(nullptr, 2, 0, "q4"), ANSWER_CANCEL);
    EXPECT_EQ(AppQuestion(nullptr, 0, 0, "q5"), ANSWER_CANCEL); // script used up
    std::vector<std::string> lines;
    for (const auto& line : SinkLines())
        lines.push_back(line.second);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Question: q1 [answered Yes as scripted]",
                         "Question: q2 [answered No as scripted]",
                         "Question: q3 [answered No by default; the scripted answer 'ok' is not offered]",
                         "Question: q4 [answered Cancel as scripted]",
                         "Question: q5 [answered Cancel by default]",
                     }));
}

// A sink is installed here but must stay empty, since the run mode lacks the RUN_BATCH bit.
TEST_F(MessageTest, QuestionsOutsideABatchRunAreLoggedOnStandardError)
{
    RunMode = RUN_WINDOWED;
    AppSetBatchLogSink(RecordingSink);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AppQuestion(nullptr, 1, 0, "Delete %d objects?", 2), ANSWER_NO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Question: Delete 2 objects? [answered No by default]\n");
    EXPECT_TRUE(SinkLines().empty());
}

} // namespace
