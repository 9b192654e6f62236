// The headless side of the App layer: no boxes, no cursors, and questions
// answered without asking, from a scripted list or with the escape answer.
#include "gui/app.h"
#include "gui/app_internal.h"

#include <deque>

namespace {

bool NoOverrideCursor() { return false; }
void NoCursor() {}
bool NoMessageBox(void*, const std::string&) { return false; }
int NoQuestionBox(void*, int, const std::string&) { return ANSWER_NONE; }
void NoFont(const std::string&, int) {}
AppRect FullHdDesktop() { return {0, 0, 1920, 1080}; }

// Answers still to be given, used from the front, one for each question.
std::deque<std::string> scriptedAnswers;

// The buttons of a question kind and the answer of its escape button.
struct QuestionButtons {
    int answers[3];
    int count;
    int escapeAnswer;
};

const QuestionButtons& ButtonsOfKind(int kind)
{
    // Indexed by kind, with the last row for kinds outside 0 to 2. Shorter rows are filled up with
    // zeros, so only the first count entries of answers are valid.
    static const QuestionButtons kinds[] = {
        {{ANSWER_YES, ANSWER_NO, ANSWER_CANCEL}, 3, ANSWER_CANCEL}, // 0
        {{ANSWER_YES, ANSWER_NO}, 2, ANSWER_NO},                    // 1
        {{ANSWER_OK, ANSWER_CANCEL}, 2, ANSWER_CANCEL},             // 2
        {{ANSWER_OK}, 1, ANSWER_OK},                                // any other
    };
    return kinds[kind >= 0 && kind <= 2 ? kind : 3];
}

const char* AnswerWord(int answer)
{
    switch (answer) {
    case ANSWER_OK: return "OK";
    case ANSWER_CANCEL: return "Cancel";
    case ANSWER_YES: return "Yes";
    case ANSWER_NO: return "No";
    default: return "none";
    }
}

} // namespace

const AppPlatform HeadlessPlatform = {
    NoOverrideCursor, NoCursor, NoMessageBox, NoQuestionBox, NoFont, FullHdDesktop, false,
};

void AppSetScriptedAnswers(std::vector<std::string> answers)
{
    // Replaces the list, dropping answers left from an earlier script.
    scriptedAnswers.assign(answers.begin(), answers.end());
}

// Starts from the escape answer and lets a scripted one override it only if this kind of question
// has that button. For kind 1, a word read as ANSWER_CANCEL is not among Yes and No, so the result
// is ANSWER_NO and the log line says why.
int AnswerWithoutAsking(int kind, const std::string& text)
{
    const QuestionButtons& buttons = ButtonsOfKind(kind);
    int answer = buttons.escapeAnswer;
    std::string how = "by default";
    if (!scriptedAnswers.empty()) {
        std::string word = scriptedAnswers.front();
        // The word is used up even when it turns out not to be offered, so later answers stay in
        // step with their questions. It was copied first because pop_front destroys the element.
        scriptedAnswers.pop_front();
        int scripted = AnswerFromButtonText(word);
        bool offered = false;
        // Stops at count so that a zero filler slot can't match the scripted value.
        for (int i = 0; i < buttons.count; ++i)
            offered = offered || buttons.answers[i] == scripted;
        if (offered) {
            answer = scripted;
            how = "as scripted";
        } else {
            how = "by default; the scripted answer '" + word + "' is not offered";
        }
    }
    AppLogLine(BL_PLAIN, "Question: " + text + " [answered " + AnswerWord(answer) + " " + how + "]");
    return answer;
}
