// The stiffener lay-out checks of a panel: overlaps (in any table order),
// the panel border, flanges of crossing stiffeners on one level and the
// layers an integral hat takes; and the footprints they rest on.
#include "beam/beam_fixture.h"
#include "support/messages.h"

#include "panel/panel.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Places stiffeners on a small panel and checks which lay-outs pass, which message a failing one
// gives, and the footprints and flange levels behind those decisions. The fixture first defines
// walls and sections by name, then a panel on the skin laminate. A test fills the panel's X and Y
// tables with rows of section name, position and flags, and the check finds the sections through
// those names. Table cases start from a new panel each, so rows of one case cannot leak into the
// next.
struct Placed {
    const char* section;
    double position;
    int flags;
};

class StiffenerLayoutTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        Wall("Skin", 8); // 8 layers, 2 mm
        Wall("F", 4);    // 1 mm
        Wall("W", 12);   // 3 mm
        // The foot of the T is 0.04 wide and centred on its position: at 0.1 it covers 0.08 to
        // 0.12.
        Section(CS_STIFF_T, "F", "W", {{VRCS_ai, 0.04}, {VRCS_bi, 0.05}}, "T");
        Section(CS_STIFF_C, "F", "W", {{VRCS_ao, 0.03}, {VRCS_ai, 0.02}, {VRCS_bi, 0.05}}, "C");
        Handle i = Section(CS_STIFF_I, "F", "W", {{VRCS_ao, 0.04}, {VRCS_ai, 0.04}, {VRCS_bo, 0.05}}, "I");
        SetItemStringVar(VRCS_lm3, i, "F");
        Handle free = Section(CS_STIFF_I, nullptr, "W", {{VRCS_ao, 0.04}, {VRCS_ai, 0.04}, {VRCS_bo, 0.05}}, "Ifree");
        SetItemStringVar(VRCS_lm3, free, "F");
        // The two hats differ only in n_hat: 8 equals the layer count of the skin and is still
        // allowed, 9 is one too many.
        for (int n : {8, 9}) {
            Handle hat = Section(CS_HAT_INTEGRAL, nullptr, nullptr,
                                 {{VRCS_h_tot, 0.03}, {VRCS_w_b, 0.04}, {VRCS_w_t, 0.02}},
                                 n == 8 ? "Hat8" : "Hat9");
            SetItemIntVar(VRCS_n_hat, n, hat);
        }
        NewPanel();
    }

    // A new panel 0.6 m x 0.5 m on the laminate "Skin", without stiffeners.
    void NewPanel()
    {
        // The case is made current first, so each panel is created from the same place in the
        // store whatever the previous calls left current.
        SetCurrentItem(caseItem);
        panel = CreateStoreItem(IT_CPLATE);
        SetItemStringVar(VRCT_Lam, panel, "Skin");
        SetItemDoubleVar(0.6, VRCT_a, panel);
        SetItemDoubleVar(0.5, VRCT_b, panel);
    }

    // X stiffeners are positioned along b (0.5) and Y stiffeners along a (0.6). Rows are written
    // from 0 and none are removed, so a second call with fewer rows on the same panel would keep
    // the old tail.
    void Place(const std::vector<Placed>& x, const std::vector<Placed>& y)
    {
        for (size_t row = 0; row < x.size(); ++row) {
            SetItemStrTblVar(VRCT_XStiffName, panel, static_cast<int>(row), x[row].section);
            SetItemDoubleTblVar(static_cast<int>(row), x[row].position, VRCT_XStiffB, panel);
            SetItemIntTblVar(VRCT_XStiffFlags, static_cast<int>(row), panel, x[row].flags);
        }
        for (size_t row = 0; row < y.size(); ++row) {
            SetItemStrTblVar(VRCT_YStiffName, panel, static_cast<int>(row), y[row].section);
            SetItemDoubleTblVar(static_cast<int>(row), y[row].position, VRCT_YStiffA, panel);
            SetItemIntTblVar(VRCT_YStiffFlags, static_cast<int>(row), panel, y[row].flags);
        }
    }

    Handle panel = nullptr;
};

TEST_F(StiffenerLayoutTest, TheFourChecksAndTheirMessages)
{
    const char* const close = "Stiffeners are placed too closely";
    const char* const border = "Stiffener is too close to plate border";
    const char* const crossing = "Crossing stiffeners may not have flanges on same z-level";
    const char* const hat = "Integral stiffener n_hat must be less than number of layers in plate";
    const struct {
        const char* name;
        std::vector<Placed> x, y;
        const char* message; // null: the lay-out passes
    } cases[] = {
        {"no stiffeners", {}, {}, nullptr},
        {"T footprints touching", {{"T", 0.1, 0}, {"T", 0.14, 0}}, {}, nullptr},
        {"T footprints overlapping", {{"T", 0.1, 0}, {"T", 0.1399, 0}}, {}, close},
        {"overlap of rows 1 and 3 of an unsorted table", {{"T", 0.1, 0}, {"T", 0.3, 0}, {"T", 0.11, 0}}, {}, close},
        {"Y stiffeners overlapping", {}, {{"C", 0.2, 0}, {"C", 0.22, 0}}, close},
        {"C at the edge y = 0", {{"C", 0.0, 0}}, {}, nullptr},
        {"T at the edge y = 0", {{"T", 0.0, 0}}, {}, border},
        {"T reaching past y = b", {{"T", 0.49, 0}}, {}, border},
        {"Y stiffener past x = a", {}, {{"C", 0.58, 0}}, border},
        {"I across I, same side", {{"I", 0.25, 2}}, {{"I", 0.3, 2}}, crossing},
        {"I across I, opposite sides, both with feet", {{"I", 0.25, 2}}, {{"I", 0.3, 0}}, crossing},
        {"I across I, opposite sides, no feet", {{"Ifree", 0.25, 2}}, {{"Ifree", 0.3, 0}}, nullptr},
        {"integral hat of all 8 layers", {{"Hat8", 0.25, 0}}, {}, nullptr},
        {"integral hat of 9 layers on 8", {{"Hat9", 0.25, 0}}, {}, hat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPanel();
        Place(c.x, c.y);
        // Created after the panel is filled, so the recorded lines come from the check alone. A
        // failing lay-out must give exactly one line, a passing one none.
        MessageRecorder recorder;
        EXPECT_EQ(CheckPanelStiffenerLayout(panel, nullptr), c.message == nullptr ? 1 : 0);
        if (c.message == nullptr)
            EXPECT_TRUE(recorder.Lines().empty());
        else
            EXPECT_EQ(recorder.Lines(), std::vector<std::string>{c.message});
        // The check changes nothing in the panel.
        for (size_t row = 0; row < c.x.size(); ++row)
            EXPECT_EQ(GetItemDoubleTblVar(VRCT_XStiffB, panel, static_cast<int>(row)), c.x[row].position);
        // With the row-by-row comparison above, this would expose a check that sorts the table in
        // place: the unsorted case must still read 0.1, 0.3, 0.11.
        EXPECT_EQ(GetItemTblCount(VRCT_XStiffName, panel), static_cast<int>(c.x.size()));
    }
}

TEST_F(StiffenerLayoutTest, FootprintsAndLevelsFollowTheSection)
{
    double lo = 0, hi = 0;
    // The Z has unequal arms: ai reaches to the lower side, 0.2 - 0.02 = 0.18, and ao to the
    // higher side, 0.2 + 0.03 = 0.23.
    Handle z = Section(CS_STIFF_Z, "F", "W", {{VRCS_ao, 0.03}, {VRCS_ai, 0.02}, {VRCS_bo, 0.05}}, "Z");
    ComputeStiffenerFootprint(z, panel, 0, 0.2, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.18);
    EXPECT_DOUBLE_EQ(hi, 0.23);
    // A bonded hat with lands: w_b / 2 + w_L each side; without: its foot,
    // (t1 + t4) / cos(phi) + w_b with tan(phi) = ((w_b - w_t) / 2) / top.
    Handle bonded = Section(CS_HAT_BONDED, "F", nullptr,
                            {{VRCS_w_b, 0.04}, {VRCS_w_t, 0.02}, {VRCS_w_L, 0.01}, {VRCS_h_tot, 0.03}}, "B");
    SetItemStringVar(VRCS_lm3, bonded, "F");
    SetItemStringVar(VRCS_lm4, bonded, "W");
    ComputeStiffenerFootprint(bonded, panel, 0, 0.2, lo, hi);
    EXPECT_DOUBLE_EQ(hi - lo, 0.04 + 2 * 0.01);
    // Unsetting the land switches the footprint to the second formula, where the width depends on
    // the web slope and so on the height of the top.
    SetItemDoubleVar(DBL_MAX, VRCS_w_L, bonded);
    // RefPlane2 0: the top lies at h_tot - t3/2 + h/2 = 0.03 - 0.0005 + 0.001.
    const double top = 0.03 - 0.0005 + 0.001;
    EXPECT_DOUBLE_EQ(ComputeHatTopZ(bonded, panel), top);
    // Each web runs 0.01 sideways over a height of 0.0305, so cosPhi is about 0.950 and the foot
    // about 0.004 / 0.950 + 0.04 = 0.0442 wide.
    const double cosPhi = top / std::hypot(0.01, top);
    ComputeStiffenerFootprint(bonded, panel, 0, 0.2, lo, hi);
    EXPECT_NEAR(hi - lo, (1e-3 + 3e-3) / cosPhi + 0.04, 1e-15);
    std::vector<double> levels;
    CollectStiffenerFlangeLevels(bonded, panel, 2, levels);
    // The vectors are compared in order: the foot on the panel at 0.0 first, then the top flange.
    EXPECT_EQ(levels, (std::vector<double>{0.0, top}));
}

} // namespace
