// Tests of the fibre and matrix editor FIBERDLG and its sub-dialogs, driven
// headlessly through their procedures: values typed in the display units are
// stored in SI, markers follow the data, Cancel at any depth and refused
// commits leave the case as it was, bad input is refused naming the field.
#include "editors/editor_driver.h"
#include "support/messages.h"

#include "casefile/casefile.h"
#include "editors/editors.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"

#include <algorithm>
#include <map>

namespace {

using namespace editor_driver;

// Each test starts with a fibre "Carbon" and the matrices "Epoxy" and "Vinyl", with Carbon and
// Epoxy current. Drivers are keyed by template name; a click that opens a sub-dialog returns after
// that sub-dialog's driver has closed it, so the parent's driver can check the result in its next
// statement.
class FiberDialogTest : public DialogTest {
protected:
    FiberDialogTest()
    {
        InitStore();
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        // AppSettings outlives the test, so the directory is kept here and put back by the
        // destructor.
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        fiber = Constituent(IT_FIBER, VRFI_Name, "Carbon");
        matrix = Constituent(IT_MATRIX, VRMA_Name, "Epoxy");
        // Needs no handle: it is there so that renaming Epoxy to "Vinyl" meets a name already
        // taken.
        Constituent(IT_MATRIX, VRMA_Name, "Vinyl");
        // The current item is kept per type, so making the fibre current does not undo the choice
        // of the matrix.
        SetCurrentItem(matrix);
        SetCurrentItem(fiber);
    }
    ~FiberDialogTest() override
    {
        AppSettings.DataBankDir = savedBank_;
        // Undoes a unit chosen during a test, as the units test does for thickness; otherwise
        // later tests would read typed numbers in that unit.
        ResetUnitCategories();
        FreeStore();
    }

    // The name variable differs by type, VRFI_Name for a fibre and VRMA_Name for a matrix, so the
    // caller must pass the one that goes with the type.
    static Handle Constituent(int type, int nameVar, const char* name)
    {
        Handle item = CreateStoreItem(type);
        SetItemStringVar(nameVar, item, name);
        return item;
    }

    // Runs FIBERDLG for the type (editor_driver::RunEditor).
    static int Run(int type, Drivers drivers)
    {
        // The type travels as the dialog's user value: one template and one procedure serve both
        // fibres and matrices.
        return RunEditor("FIBERDLG", FiberDlgProc, type, std::move(drivers));
    }

    TextTableLoaded texts;
    std::string savedBank_;
    // Handles of the items as created. A committed OK puts a copy in their place, so after it
    // tests ask GetCurrentItem for the stored item.
    Handle fiber = nullptr;
    Handle matrix = nullptr;
};

TEST_F(FiberDialogTest, EveryPageStoresSiWhileShowingTheCaseUnits)
{
    const std::string no = GetTxiText(TXI_GEN_DATAMARK_NO);
    const std::string yes = GetTxiText(TXI_GEN_DATAMARK_YES);
    // A price with unit 0, per mass, on a fibre without density. The composition page below leaves
    // the density empty, and its OK is expected to clear the price and set the unit to 2.
    SetItemDoubleVar(12.5, VRFI_Price, fiber);
    SetItemIntVar(VRFI_PriceUnit, 0, fiber);
    const int code = Run(
        IT_FIBER,
        {{"FIBERDLG",
          [&](kvDialog* dialog) {
              EXPECT_EQ(AppGetWindowTitle(dialog), "Fiber specification");
              EXPECT_EQ(Text(dialog, 130), "Fiber:");
              EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 314)), "Carbon");
              // 325 opens the processing page, which is offered for a matrix but not for a fibre;
              // its marker 330 is disabled along with it.
              EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 325)));
              EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 330)));
              // All six markers say no although the fibre already has a price.
              for (int marker : {328, 329, 604, 330, 331, 332})
                  EXPECT_EQ(Text(dialog, marker), no) << marker;
              Click(dialog, 323);
              EXPECT_EQ(Text(dialog, 328), yes);
              Click(dialog, 324);
              EXPECT_EQ(Text(dialog, 329), yes);
              Click(dialog, 603);
              EXPECT_EQ(Text(dialog, 604), yes);
              Click(dialog, DLG_OK);
          }},
         {"FIBERCOMPDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 314), "Fiber: Carbon");
              EXPECT_EQ(Text(dialog, 491), "mm");
              // Typed in mm: 0.007 mm is stored as 7e-6 m. The empty field after it is the
              // density, stored as DBL_MAX.
              Type(dialog, 658, "0.007");
              Type(dialog, 659, "");
              Click(dialog, DLG_OK);
          }},
         {"FIBERMATRIXMECHDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 314), "Fiber: Carbon");
              Click(dialog, 369);
              // The engineering constants were accepted within the click above, so their marker
              // has turned to yes, while 368 belongs to a page that was not filled in and stays at
              // no.
              EXPECT_EQ(Text(dialog, 370), GetTxiText(TXI_GEN_DATAMARK_YES));
              EXPECT_EQ(Text(dialog, 368), GetTxiText(TXI_GEN_DATAMARK_NO));
              Click(dialog, 375);
              Click(dialog, DLG_OK);
          }},
         {"FIBERENGCONSTDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 256), "Moduli (GPa)");
              // The moduli are in GPa, so 230 becomes 230e9 Pa and 15 becomes 15e9 Pa. The two
              // Poisson's ratios after them have no unit and are stored as typed.
              Type(dialog, 258, "230");
              Type(dialog, 260, "15");
              Type(dialog, 263, "0.2");
              Type(dialog, 276, "0.5");
              Click(dialog, DLG_OK);
          }},
         {"FIBEREXPCOEFDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 746), "e-2/w%");
              // The label's unit has the factor 1e-2, so 0.01 is stored as 0.01 * 1e-2 = 1e-4.
              Type(dialog, 170, "0.01");
              Click(dialog, DLG_OK);
          }},
         {"PLYOPERENV",
          [](kvDialog* dialog) {
              // Control ids hold within one template only: 658 is a label here and an edit field
              // in FIBERCOMPDLG.
              EXPECT_EQ(Text(dialog, 658), "Fiber:");
              // The literal is split because C is a hex digit: written together, \xB0C would be
              // read as one escape. The micro sign in the units test needs no split, as m is no
              // hex digit.
              EXPECT_EQ(Text(dialog, 609), FormatTxiText(TXI_FMT_TEMP_MIN, "\xC2\xB0" "C"));
              Type(dialog, 237, "-40");
              // One limit may be left empty; the check of minimum against maximum applies when
              // both are given.
              Type(dialog, 235, "");
              Click(dialog, DLG_OK);
          }}});
    EXPECT_EQ(code, DLG_OK);
    Handle stored = GetCurrentItem(IT_FIBER);
    ASSERT_NE(stored, fiber) << "the committed copy took its place";
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_t, stored), 7e-6);
    EXPECT_EQ(GetItemDoubleVar(VRFI_rho, stored), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(stored, VRFI_PriceUnit), 2) << "a price per mass without density is cleared";
    EXPECT_EQ(GetItemDoubleVar(VRFI_Price, stored), DBL_MAX);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_E_l, stored), 230e9);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_E_t, stored), 15e9);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_nu_tt, stored), 0.5);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_beta_t, stored), 1e-4);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_oper_temp_min, stored), -40);
    EXPECT_EQ(GetItemDoubleVar(VRFI_oper_temp_max, stored), DBL_MAX) << "one of the two given";
}

TEST_F(FiberDialogTest, CancelAtAnyDepthAndRefusedCommitsLeaveTheCaseAsItWas)
{
    MessageRecorder recorder;
    // Set before the state is recorded, so the comparison would also show this price being lost.
    SetItemDoubleVar(3.5, VRMA_PricePerArea, matrix);
    const std::string before = StoredState();
    // Sub-dialog OKs, then Cancel of the editor.
    EXPECT_EQ(Run(IT_MATRIX, {{"FIBERDLG",
                               [](kvDialog* dialog) {
                                   EXPECT_EQ(AppGetWindowTitle(dialog), "Matrix material specification");
                                   EXPECT_EQ(Text(dialog, 130), "Matrix:");
                                   EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 325)));
                                   // The OKs of the sub-dialogs write to the editor's working
                                   // copy, so the Cancel after them must discard the composition
                                   // and the processing data together.
                                   Click(dialog, 323);
                                   Click(dialog, 325);
                                   Click(dialog, DLG_CANCEL);
                               }},
                              {"MATRIXCOMPDLG",
                               [](kvDialog* dialog) {
                                   Type(dialog, 658, "1200");
                                   Click(dialog, DLG_OK);
                               }},
                              {"PROCESSINGDLG",
                               [](kvDialog* dialog) {
                                   AppListBox_Select(0, AppGetControl(dialog, 106));
                                   Click(dialog, 383);
                                   Click(dialog, DLG_OK);
                               }}}),
              DLG_CANCEL);
    EXPECT_EQ(StoredState(), before);
    EXPECT_EQ(GetCurrentItem(IT_MATRIX), matrix);

    // A nested Cancel two levels down leaves the working copy as it was: the
    // editor's OK then commits nothing new.
    Handle committed = nullptr;
    EXPECT_EQ(Run(IT_MATRIX, {{"FIBERDLG",
                               [&committed](kvDialog* dialog) {
                                   // The same buttons as for a fibre, but for a matrix the
                                   // mechanical page opens MATRIXENGCONSTDLG in place of
                                   // FIBERENGCONSTDLG.
                                   Click(dialog, 324);
                                   Click(dialog, 326);
                                   Click(dialog, DLG_OK);
                                   // The commit takes place inside the click on OK, so the new
                                   // current matrix can be read here already.
                                   committed = GetCurrentItem(IT_MATRIX);
                               }},
                              {"FIBERMATRIXMECHDLG",
                               [](kvDialog* dialog) {
                                   Click(dialog, 369);
                                   // OK on the middle dialog must not bring back the modulus that
                                   // the innermost dialog dropped with Cancel.
                                   Click(dialog, DLG_OK);
                               }},
                              {"MATRIXENGCONSTDLG",
                               [](kvDialog* dialog) {
                                   Type(dialog, 258, "3.5");
                                   Click(dialog, DLG_CANCEL);
                               }},
                              {"PRODUCTDLG",
                               [](kvDialog* dialog) {
                                   Type(dialog, 242, "Maker");
                                   // Closing the window counts as Cancel: the typed manufacturer
                                   // must not reach the working copy.
                                   AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
                               }}}),
              DLG_OK);
    EXPECT_EQ(GetItemDoubleVar(VRMA_E, committed), DBL_MAX);
    // An unset string reads as null, not as "". With nullptr expected, EXPECT_STREQ fails for an
    // empty string too.
    EXPECT_STREQ(GetItemStringVar(VRMA_Manufacturer, committed), nullptr);

    // Refused OKs: an empty name, then a name another matrix bears.
    matrix = GetCurrentItem(IT_MATRIX);
    const std::string state = StoredState();
    EXPECT_EQ(Run(IT_MATRIX, {{"FIBERDLG",
                               [](kvDialog* dialog) {
                                   Type(dialog, 314, "");
                                   Click(dialog, DLG_OK);
                                   // A closed code of 0 means the dialog is still open, which is
                                   // how these tests recognise a refused OK.
                                   EXPECT_EQ(AppGetClosedCode(dialog), 0);
                                   Type(dialog, 314, "Vinyl");
                                   Click(dialog, DLG_OK);
                                   EXPECT_EQ(AppGetClosedCode(dialog), 0);
                                   Click(dialog, DLG_CANCEL);
                               }}}),
              DLG_CANCEL);
    EXPECT_EQ(StoredState(), state);
    EXPECT_EQ(GetCurrentItem(IT_MATRIX), matrix);
}

TEST_F(FiberDialogTest, BadInputIsRefusedNamingTheFieldAndNothingIsStored)
{
    MessageRecorder recorder;
    Run(IT_FIBER, {{"FIBERDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 324);
                        Click(dialog, 603);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"FIBERMATRIXMECHDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 369);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"FIBERENGCONSTDLG",
                    [](kvDialog* dialog) {
                        // "1,5" stands for a number with a decimal comma. It must be refused as a
                        // whole and not be read as 1.
                        for (const char* text : {"abc", "1,5"}) {
                            Type(dialog, 258, text);
                            Click(dialog, DLG_OK);
                            EXPECT_EQ(AppGetClosedCode(dialog), 0);
                            // After a refusal the focus goes to the field at fault, here E_L.
                            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 258));
                            EXPECT_EQ(GetDoubleVar(VRFI_E_l), DBL_MAX) << text;
                        }
                        // The elastic check: 230, 15, 0.2 and nu_TT 1.0 give D < 0.
                        Type(dialog, 258, "230");
                        Type(dialog, 260, "15");
                        Type(dialog, 263, "0.2");
                        // The usual condition for a transversely isotropic solid is 1 - nu_TT - 2
                        // * nu_LT^2 * E_T / E_L > 0. The last term is 2 * 0.04 * 15 / 230 = 0.005,
                        // so nu_TT 1.0 gives -0.005 and is refused, while the 0.5 of the first
                        // test gives 0.495 and passes.
                        Type(dialog, 276, "1.0");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 258));
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"PLYOPERENV",
                    [](kvDialog* dialog) {
                        // 80 over 60 is the wrong way round, so the focus goes to the minimum,
                        // 237, and nothing is stored. Raising the maximum to 80 makes both equal,
                        // which is allowed.
                        Type(dialog, 237, "80");
                        Type(dialog, 235, "60");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), 0);
                        EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 237));
                        EXPECT_EQ(GetDoubleVar(VRFI_oper_temp_min), DBL_MAX);
                        Type(dialog, 235, "80");
                        Click(dialog, DLG_OK);
                        EXPECT_EQ(AppGetClosedCode(dialog), DLG_OK) << "equal values are accepted";
                    }}});
    // The whole list is compared, so it also shows that the accepted pair of equal temperatures
    // and the Cancels gave no message. The order follows the clicks in FIBERDLG: mechanical page
    // first, temperatures after.
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{
                  "E_L: 'abc' is not a valid number", "E_L: '1,5' is not a valid number",
                  "Values of E_L, E_T, Nu_LT and Nu_TT do not meet requirement for elastic behaviour",
                  "Minimum value must not exceed maximum value"}));
}

TEST_F(FiberDialogTest, MatrixNuAndProcessingCommentAreChecked)
{
    MessageRecorder recorder;
    SetCurrentItem(matrix);
    Run(IT_MATRIX,
        {{"FIBERDLG",
          [](kvDialog* dialog) {
              Click(dialog, 324);
              Click(dialog, 325);
              EXPECT_EQ(Text(dialog, 330), GetTxiText(TXI_GEN_DATAMARK_YES));
              Click(dialog, DLG_OK);
          }},
         {"FIBERMATRIXMECHDLG",
          [](kvDialog* dialog) {
              Click(dialog, 369);
              Click(dialog, DLG_OK);
          }},
         {"MATRIXENGCONSTDLG",
          [](kvDialog* dialog) {
              // The upper bound 0.5 is itself excluded and the negative value lies below the
              // range. Text that is no number gets the same range message here, whereas the fibre
              // page quotes the text.
              for (const char* text : {"0.5", "abc", "-0.1"}) {
                  Type(dialog, 263, text);
                  Click(dialog, DLG_OK);
                  EXPECT_EQ(AppGetClosedCode(dialog), 0) << text;
              }
              Type(dialog, 263, "0.49");
              Click(dialog, DLG_OK);
          }},
         {"PROCESSINGDLG",
          [](kvDialog* dialog) {
              EXPECT_EQ(Text(dialog, 399), GetTextN(VRMA_Applicability, 0)) << "no row marked";
              kvWidget* list = AppGetControl(dialog, 106);
              EXPECT_EQ(AppListBox_Count(list), 9);
              // List rows count from 0 and the applicability texts from 1, since text 0 stands for
              // "none marked": row 2 is text 3 and row 0 is text 1.
              AppListBox_Select(2, list);
              Click(dialog, 383);
              AppListBox_Select(0, list);
              // A double click marks a row just as button 383 does. Row 2 was marked first, yet
              // the label reads 1 and then 3: the marks are kept in ascending order, as in the
              // stored table checked below.
              AppDispatchMessage(AnyWidget(dialog), 106, EV_DOUBLE_CLICK);
              EXPECT_EQ(Text(dialog, 399), std::string(GetTextN(VRMA_Applicability, 1)) + ";"
                                               + GetTextN(VRMA_Applicability, 3));
              // One character over the limit of 200 is refused and the dialog stays open; exactly
              // 200 is stored in full.
              Type(dialog, 327, std::string(201, 'c').c_str());
              Click(dialog, DLG_OK);
              EXPECT_EQ(AppGetClosedCode(dialog), 0);
              Type(dialog, 327, std::string(200, 'c').c_str());
              Type(dialog, 235, "120");
              Click(dialog, DLG_OK);
          }}});
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"nu must be >= 0 and < 0.5", "nu must be >= 0 and < 0.5",
                                                          "nu must be >= 0 and < 0.5",
                                                          "Max length of comment is 200 characters"}));
    Handle stored = GetCurrentItem(IT_MATRIX);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRMA_nu, stored), 0.49);
    ASSERT_EQ(GetItemTblCount(VRMA_Applicability, stored), 2);
    EXPECT_EQ(GetItemIntTblVar(VRMA_Applicability, stored, 0), 1);
    EXPECT_EQ(GetItemIntTblVar(VRMA_Applicability, stored, 1), 3);
    EXPECT_EQ(std::string(GetItemStringVar(VRMA_ProcComment, stored)).size(), 200u);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRMA_temp, stored), 120);
}

// Covers E_T (260), G_TT (270) and nu_TT (276), tied by G_TT = E_T / (2 * (1 + nu_TT)). Leaving a
// changed E_T or G_TT recomputes nu_TT; leaving a changed nu_TT recomputes G_TT.
TEST_F(FiberDialogTest, LeavingAChangedFieldCompletesTheIsotropicPlane)
{
    Run(IT_FIBER, {{"FIBERDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 324);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"FIBERMATRIXMECHDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 369);
                        Click(dialog, DLG_CANCEL);
                    }},
                   {"FIBERENGCONSTDLG", [](kvDialog* dialog) {
                        // Type sends no focus events, so this sets G_TT without starting a
                        // calculation. Entering and leaving 260 unchanged must not start one
                        // either.
                        Type(dialog, 270, "5");
                        AppDispatchMessage(AnyWidget(dialog), 260, EV_EDIT_FOCUS_IN);
                        AppDispatchMessage(AnyWidget(dialog), 260, EV_EDIT_FOCUS_OUT);
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 276)), "") << "entered and left only";
                        Edit(dialog, 260, "15");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 276)), "0.5") << "15 / (2 * 5) - 1";
                        Edit(dialog, 276, "0.25");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 270)), "6") << "15 / (2 * 1.25)";
                        // The result 1.5 is shown although it is no possible Poisson's ratio:
                        // leaving a field completes the values without judging them.
                        Edit(dialog, 270, "3");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 276)), "1.5") << "15 / 6 - 1";
                        Click(dialog, DLG_CANCEL);
                    }}});
}

TEST_F(FiberDialogTest, ProductPageKeepsPricesThatWereNotChanged)
{
    // The matrix has a price per area but no density, and its page is closed with OK without a
    // change. The fibre also has a thickness, and there the price is changed.
    SetItemDoubleVar(3.5, VRMA_PricePerArea, matrix);
    SetItemDoubleVar(10.0, VRFI_PricePerArea, fiber);
    SetItemDoubleVar(7e-6, VRFI_t, fiber);
    SetCurrentItem(matrix);
    Run(IT_MATRIX, {{"FIBERDLG",
                     [](kvDialog* dialog) {
                         Click(dialog, 326);
                         Click(dialog, DLG_OK);
                     }},
                    {"PRODUCTDLG", [](kvDialog* dialog) {
                         EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 607))) << "no density";
                         Click(dialog, DLG_OK);
                     }}});
    Handle stored = GetCurrentItem(IT_MATRIX);
    // Compared exactly: an untouched price must come through OK as it was, without a trip through
    // display text and back, and no price per volume may be derived from it.
    EXPECT_EQ(GetItemDoubleVar(VRMA_PricePerArea, stored), 3.5);
    EXPECT_EQ(GetItemDoubleVar(VRMA_PricePerVolume, stored), DBL_MAX);

    SetCurrentItem(fiber);
    Run(IT_FIBER, {{"FIBERDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 326);
                        Click(dialog, DLG_OK);
                    }},
                   {"PRODUCTDLG", [](kvDialog* dialog) {
                        EXPECT_EQ(AppGetCheck(AppGetControl(dialog, 605)), 1) << "per area with a diameter";
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 244)), "10");
                        // Switches the price from per area to per volume, clearing one check and
                        // setting the other. OK must then store 40 per volume and clear the old
                        // price per area, so that two prices do not stand side by side.
                        AppSetCheck(dialog, 605, 0);
                        AppSetCheck(dialog, 606, 1);
                        Type(dialog, 244, "40");
                        Click(dialog, DLG_OK);
                    }}});
    stored = GetCurrentItem(IT_FIBER);
    EXPECT_EQ(GetItemDoubleVar(VRFI_PricePerArea, stored), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRFI_PricePerVolume, stored), 40.0);
}

TEST_F(FiberDialogTest, UnitsButtonShowsTheFieldsAgainInTheNewUnit)
{
    Run(IT_FIBER, {{"FIBERDLG",
                    [](kvDialog* dialog) {
                        Click(dialog, 323);
                        Click(dialog, DLG_OK);
                    }},
                   {"FIBERCOMPDLG",
                    [](kvDialog* dialog) {
                        Type(dialog, 658, "0.007");
                        // Opens the units dialog while 0.007 is typed but not yet stored. On
                        // return the field must hold the same length in the new unit, 0.007 mm = 7
                        // µm, and OK must read that 7 as µm to arrive at 7e-6 m.
                        Click(dialog, 155);
                        EXPECT_EQ(Text(dialog, 491), "\xC2\xB5m");
                        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 658)), "7");
                        Click(dialog, DLG_OK);
                    }},
                   {"UNITSDIALOG", [](kvDialog* dialog) {
                        kvWidget* categories = AppGetControl(dialog, 255);
                        // Finds the thickness row by its displayed name, so the test does not
                        // depend on the order of the categories.
                        const std::string name =
                            GetTxiText(UnitCategories[FindUnitCategory("thickness")].nameText);
                        const std::vector<std::string> rows = DlgGetListStrings(categories);
                        const auto row = std::find(rows.begin(), rows.end(), name);
                        // Stops the driver if the name is missing, as the index computed below
                        // would then lie past the last row.
                        ASSERT_NE(row, rows.end());
                        AppListBox_Select(static_cast<int>(row - rows.begin()), categories);
                        // The category has to be announced before a unit is picked, so that the
                        // row chosen in list 155 is a unit of thickness. Its row 0 is µm, as the
                        // label in FIBERCOMPDLG confirms afterwards.
                        AppDispatchMessage(AnyWidget(dialog), 255, EV_SELECTION);
                        AppListBox_Select(0, AppGetControl(dialog, 155));
                        AppDispatchMessage(AnyWidget(dialog), 155, EV_SELECTION);
                        Click(dialog, DLG_OK);
                    }}});
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_t, GetCurrentItem(IT_FIBER)), 7e-6);
}

} // namespace
