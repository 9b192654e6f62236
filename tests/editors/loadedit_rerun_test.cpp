// A load response computed before an edit of its loading in the load editor
// is not what the next run shows: the run after the edit computes the
// response of the new components.
#include "laminate/response_fixture.h"

#include "editors/editor_driver.h"
#include "editors/editors.h"
#include "gui/gui.h"

#include <cmath>

namespace {

using LoadEditRerunTest = ResponseTest;

TEST_F(LoadEditRerunTest, TheRunAfterAnEditInTheLoadEditorComputesTheNewLoad)
{
    using namespace editor_driver;
    RegisterEditorTemplates();
    const std::string savedBank = AppSettings.DataBankDir;
    AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    SetItemStringVar(VRD_Name, loading, "Uniaxial");
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    // Makes the loading and then the laminate current, calculates, and reads the strain from the
    // LLR_VAR_MECH part of the response. Without a response it yields DBL_MAX, so the comparison
    // fails on a number and Part is not called on a null handle.
    const auto strainOfRun = [&](Handle ofLoading) {
        SetCurrentItem(ofLoading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        Handle response = Response(ofLoading, 0.0);
        return response != nullptr ? GetItemDoubleVar(VRL_eps_x, Part(response, LLR_VAR_MECH)) : DBL_MAX;
    };
    // The reference strain comes from HandLaminate, not from the stored response. The tolerance is
    // relative, 1e-9 of the value, because a fixed one would say little about a number far below
    // 1.
    const double before = hand.Deformation({1000.0, 0, 0, 0, 0, 0})[0];
    EXPECT_NEAR(strainOfRun(loading), before, 1e-9 * std::fabs(before));

    SetCurrentItem(loading);
    ASSERT_EQ(RunEditor("LOADDLG", LoadDlgProc, 0,
                        {{"LOADDLG",
                          [](kvDialog* dialog) {
                              Click(dialog, 284);
                              Click(dialog, DLG_OK);
                          }},
                         {"VARIABLE1DLG",
                          [](kvDialog* dialog) {
                              Type(dialog, 258, "3000"); // N/m
                              Click(dialog, DLG_OK);
                          }}}),
              DLG_OK);
    // The second run takes the loading that the editor left current, because after OK this need
    // not be the item held in loading. A response still computed from 1000 N/m would miss the
    // reference for 3000 N/m.
    Handle edited = GetCurrentItem(IT_LOADING);
    const double after = hand.Deformation({3000.0, 0, 0, 0, 0, 0})[0];
    EXPECT_NEAR(strainOfRun(edited), after, 1e-9 * std::fabs(after));
    AppSettings.DataBankDir = savedBank;
}

} // namespace
