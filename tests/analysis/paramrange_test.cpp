// The parameter range dialog driven headless: its title and fields, OK with
// the checks in order and the record changed only when all fields pass.
#include "spec_fixture.h"

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace {

class ParameterRangeTest : public SpecDialogTest {
protected:
    // Runs PARARANGEDLG on the range; the body acts on it once it is shown.
    static int RunRange(ParameterRange& range, const std::function<void(kvDialog*)>& body)
    {
        AppHooks.dialogShown = body;
        const int closed = AppRunDialog(nullptr, "PARARANGEDLG", ParameterRangeDlgProc, reinterpret_cast<intptr_t>(&range));
        AppHooks.dialogShown = nullptr;
        return closed;
    }
    static std::string Field(kvDialog* dialog, int id) { return AppGetText(AppGetControl(dialog, id)); }
};

// The title names the range by its kind; the fields show the record, an
// undefined value as an empty field.
TEST_F(ParameterRangeTest, TitleAndFieldsFollowTheRecord)
{
    struct Case {
        ParameterRange range;
        const char* title;
        const char* from;
        const char* to;
        const char* step;
    };
    const Case cases[] = {
        {{30.0, 70.0, 10.0, 1.0}, "Volume/weight fraction range", "30", "70", "10"},
        {{50.0, DBL_MAX, DBL_MAX, 2.0}, "Directionality range", "50", "", ""},
        {{0.0, 100.0, 0.0, 1.0}, "Volume/weight fraction range", "0", "100", "0"},
    };
    for (Case c : cases) {
        RunRange(c.range, [&](kvDialog* dialog) {
            EXPECT_EQ(AppGetWindowTitle(dialog), c.title);
            EXPECT_EQ(Field(dialog, DLG_FROM), c.from);
            EXPECT_EQ(Field(dialog, DLG_TO), c.to);
            EXPECT_EQ(Field(dialog, DLG_STEP), c.step);
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        });
    }
}

// OK takes the fields in order: an accepted range is stored and closes the
// dialog; the first field at fault gets its message and the focus, the
// dialog stays open and the record keeps its values; Cancel changes nothing.
TEST_F(ParameterRangeTest, OkStoresTheRangeOrRefusesItsFirstBadField)
{
    const std::string outOfRange = "Value must be between 0 and 100 (%)";
    const std::string invalidTo = "The To value must differ from the From value";
    const std::string invalidStep = "The step must not be 0 and not larger than the range";
    struct Case {
        const char* from;
        const char* to;
        const char* step;
        int button;
        std::string said; // "" for no message
        int focus;        // the field at fault
        ParameterRange stored;
    };
    const ParameterRange before = {20.0, 40.0, 5.0, 1.0};
    const Case cases[] = {
        {"30", "70", "10", DLG_OK, "", 0, {30.0, 70.0, 10.0, 1.0}},
        {"70", "30", "-10", DLG_OK, "", 0, {70.0, 30.0, -10.0, 1.0}},
        {"0", "100", "", DLG_OK, "", 0, {0.0, 100.0, DBL_MAX, 1.0}},
        {"120", "70", "10", DLG_OK, outOfRange, DLG_FROM, before},
        {"", "70", "10", DLG_OK, outOfRange, DLG_FROM, before},
        {"-1", "70", "10", DLG_OK, outOfRange, DLG_FROM, before},
        {"3O", "70", "10", DLG_OK, "3O", DLG_FROM, before},
        {"30", "", "10", DLG_OK, outOfRange, DLG_TO, before},
        {"30", "30", "10", DLG_OK, invalidTo, DLG_FROM, before},
        {"30", "101", "10", DLG_OK, outOfRange, DLG_TO, before},
        {"0", "50", "60", DLG_OK, invalidStep, DLG_STEP, before},
        {"0", "50", "-60", DLG_OK, invalidStep, DLG_STEP, before},
        {"0", "50", "0", DLG_OK, invalidStep, DLG_STEP, before},
        {"0", "50", "50", DLG_OK, "", 0, {0.0, 50.0, 50.0, 1.0}},
        {"30", "70", "10", DLG_CANCEL, "", 0, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " / " + c.to + " / " + c.step);
        ParameterRange range = before;
        RecordedMessages().clear();
        bool focused = true;
        const int closed = RunRange(range, [&](kvDialog* dialog) {
            AppEdit_SetText(c.from, AppGetControl(dialog, DLG_FROM));
            AppEdit_SetText(c.to, AppGetControl(dialog, DLG_TO));
            AppEdit_SetText(c.step, AppGetControl(dialog, DLG_STEP));
            AppDispatchMessage(AnyWidget(dialog), c.button, EV_CLICKED);
            if (c.focus != 0) {
                focused = Focused(dialog, c.focus);
                EXPECT_EQ(AppGetClosedCode(dialog), 0) << "a refused field keeps the dialog open";
                AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
            }
        });
        EXPECT_EQ(closed, c.focus != 0 ? DLG_CANCEL : c.button);
        EXPECT_TRUE(focused);
        if (c.said.empty())
            EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());
        else
            EXPECT_TRUE(Said(c.said)) << ::testing::PrintToString(MessageRecorder::Lines());
        EXPECT_EQ(range.from, c.stored.from);
        EXPECT_EQ(range.to, c.stored.to);
        EXPECT_EQ(range.step, c.stored.step);
        EXPECT_EQ(range.kind, 1.0);
    }
}

} // namespace
