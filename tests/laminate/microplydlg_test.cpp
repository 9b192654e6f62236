// The "Create ply" dialog of the micromechanics specification driven
// headless: the ply is made at opening, kept by OK, deleted by Cancel, and a
// name another ply bears keeps the dialog open.
#include "laminate/micromechanics_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "support/messages.h"

#include <functional>
#include <string>

namespace {

class CreatePlyDialogTest : public MicromechanicsTest {
protected:
    void SetUp() override
    {
        MicromechanicsTest::SetUp();
        RegisterLaminateSpecDialogs();
        MakeFiber(Carbon);
        MakeMatrix(Epoxy);
        SetAnalysis(60, 100, HalpinTsaiRow);
        SetSpecification(0);
        MicSpecState.fractionKind = 0;
        MicSpecState.V_f = 60;
        MicSpecState.f_1 = 100;
        MicSpecState.c_1 = 1;
        MicSpecState.c_2 = 1;
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        MicromechanicsTest::TearDown();
    }
    // Runs the dialog; the body acts on it once shown.
    static int Run(std::function<void(kvDialog*)> body)
    {
        AppHooks.dialogShown = [body](kvDialog* dialog) { body(dialog); };
        const int closed = AppRunDialog(nullptr, "MICROMECHCREATEPLY", CreatePlyDlgProc, 0);
        AppHooks.dialogShown = nullptr;
        return closed;
    }
    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }
    static std::string Label(kvDialog* dialog) { return AppGetText(AppGetControl(dialog, 621)); }
};

TEST_F(CreatePlyDialogTest, OkKeepsThePlyAndCancelDeletesIt)
{
    MessageRecorder recorder;
    std::string shown;
    EXPECT_EQ(Run([&](kvDialog* dialog) {
                  shown = Label(dialog);
                  EXPECT_EQ(GetItemCount(IT_PLY), 1);
                  Click(dialog, 1303); // no ply view macros in this case
                  Click(dialog, DLG_CANCEL);
              }),
              DLG_CANCEL);
    EXPECT_EQ(shown, "CF/EP/V_f=60,f_1=100 (1)");
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No ply view macros found"});
    EXPECT_EQ(GetItemCount(IT_PLY), 0);

    EXPECT_EQ(Run([](kvDialog* dialog) { Click(dialog, DLG_OK); }), DLG_OK);
    ASSERT_EQ(GetItemCount(IT_PLY), 1);
    EXPECT_STREQ(GetItemStringVar(VRP_Name, GetNthItem(0, IT_PLY)), "CF/EP/V_f=60,f_1=100 (1)");
}

// A ply renamed to the name of another ply is refused on OK and the dialog
// stays open; Cancel then removes only the new ply.
TEST_F(CreatePlyDialogTest, ANameAnotherPlyBearsKeepsTheDialogOpen)
{
    Handle existing = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, existing, "Mine");
    MessageRecorder recorder;
    EXPECT_EQ(Run([](kvDialog* dialog) {
                  SetItemStringVar(VRP_Name, GetCurrentItem(IT_PLY), "Mine");
                  Click(dialog, DLG_OK);
                  EXPECT_EQ(AppGetClosedCode(dialog), 0);
                  Click(dialog, DLG_CANCEL);
              }),
              DLG_CANCEL);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Ply with that name already exists"});
    ASSERT_EQ(GetItemCount(IT_PLY), 1);
    EXPECT_EQ(GetNthItem(0, IT_PLY), existing);
}

} // namespace
