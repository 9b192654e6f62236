// The stiffener lay-out of a panel: each stiffener's footprint on the skin and
// the z-levels of its flanges, and the four checks a lay-out must pass before
// the panel is accepted or analysed.
#include "panel/panel.h"
#include "panel/panel_internal.h"

#include "beam/beam.h"
#include "gui/app.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A dimension of the section; undefined counts as 0.
double Dimension(Handle section, int var)
{
    // DBL_MAX marks an undefined value. Passed on, it would swamp each sum below.
    const double value = GetItemDoubleVar(var, section);
    return value == DBL_MAX ? 0.0 : value;
}

bool Named(Handle section, int nameVar)
{
    // A name can be empty in three ways: null, the shared NullText, which is recognised by its
    // pointer, or a string of length zero.
    const char* name = GetItemStringVar(nameVar, section);
    return name != nullptr && name != NullText && name[0] != '\0';
}

// t_k: the thickness of the part laminate named by the section's variable; 0
// for an empty name or a laminate without thickness.
double PartThickness(Handle section, Handle panel, int nameVar)
{
    if (!Named(section, nameVar))
        return 0.0;
    Handle laminate = FindInObjectCase(panel, IT_LAMINATE, VRL_Name, GetItemStringVar(nameVar, section));
    // A missing laminate takes the same DBL_MAX route as an undefined thickness, so one test below
    // turns both into 0.
    const double h = laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
    return h == DBL_MAX ? 0.0 : h;
}

Handle PanelLaminate(Handle panel)
{
    // Can be null when no laminate of the case has the name; the skin's thickness and layer count
    // then count as 0.
    return FindInObjectCase(panel, IT_LAMINATE, VRL_Name, GetItemStringVar(VRCT_Lam, panel));
}

// One direction's stiffener tables.
struct Direction {
    // These are variable ids, not values. The dimension is the panel side along which the
    // positions run.
    int names, positions, flags, dimension;
};
// The pairing is crossed: positions in the X table run along b, those in the Y table along a. The
// border check depends on it.
const Direction XStiffeners = {VRCT_XStiffName, VRCT_XStiffB, VRCT_XStiffFlags, VRCT_b};
const Direction YStiffeners = {VRCT_YStiffName, VRCT_YStiffA, VRCT_YStiffFlags, VRCT_a};

struct Stiffener {
    // Null when the named section is not found; the position is DBL_MAX when its table has no such
    // row.
    Handle section;
    int flags;
    double position;
};

std::vector<Stiffener> StiffenersOf(Handle panel, const Direction& d)
{
    std::vector<Stiffener> stiffeners;
    // The name table alone sets the number of stiffeners, and shorter tables are filled up. With
    // three names and two positions, the third stiffener is kept with position DBL_MAX.
    for (int row = 0; row < GetItemTblCount(d.names, panel); ++row) {
        Stiffener s;
        s.section = FindInObjectCase(panel, IT_CROSSEC, VRCS_Name, GetItemStrTblVar(d.names, panel, row));
        s.flags = row < GetItemTblCount(d.flags, panel) ? GetItemIntTblVar(d.flags, panel, row) : 0;
        s.position = row < GetItemTblCount(d.positions, panel) ? GetItemDoubleTblVar(d.positions, panel, row) : DBL_MAX;
        stiffeners.push_back(s);
    }
    return stiffeners;
}

int SectionType(Handle section)
{
    return section != nullptr ? GetItemIntVar(section, VRCS_Type) : 0;
}

// The four checks, each true when the lay-out passes it.
bool CheckCrossingFlangeLevels(Handle panel)
{
    // Each X stiffener is compared with each Y stiffener, wherever they stand. Two T sections with
    // a named lm1, one per direction, both give level 0.0 and fail.
    std::vector<double> xLevels, yLevels;
    for (const Stiffener& s : StiffenersOf(panel, XStiffeners))
        if (s.section != nullptr)
            CollectStiffenerFlangeLevels(s.section, panel, s.flags, xLevels);
    for (const Stiffener& s : StiffenersOf(panel, YStiffeners))
        if (s.section != nullptr)
            CollectStiffenerFlangeLevels(s.section, panel, s.flags, yLevels);
    for (double x : xLevels)
        for (double y : yLevels)
            if (y - 1e-6 <= x && x <= y + 1e-6)
                return false;
    return true;
}

struct Footprint {
    double lo, hi;
};

std::vector<Footprint> FootprintsOf(Handle panel, const Direction& d)
{
    std::vector<Footprint> footprints;
    for (const Stiffener& s : StiffenersOf(panel, d)) {
        // Starts with zero width. An unknown section keeps its bare position; an undefined
        // position leaves hi at DBL_MAX, which the border check rejects against any defined
        // dimension.
        Footprint f{s.position, s.position};
        if (s.section != nullptr && s.position != DBL_MAX)
            ComputeStiffenerFootprint(s.section, panel, s.flags, s.position, f.lo, f.hi);
        footprints.push_back(f);
    }
    return footprints;
}

// Neighbours by position, whatever the order of the table.
bool CheckStiffenerSpacing(Handle panel, const Direction& d)
{
    std::vector<Footprint> footprints = FootprintsOf(panel, d);
    // lo + hi is twice the centre, so this sorts by centre.
    std::sort(footprints.begin(), footprints.end(),
              [](const Footprint& a, const Footprint& b) { return a.lo + a.hi < b.lo + b.hi; });
    for (size_t i = 0; i + 1 < footprints.size(); ++i) {
        const Footprint& a = footprints[i];
        const Footprint& b = footprints[i + 1];
        // Distance of the centres less half of both widths; below zero means overlap. For 0..10
        // and 8..20 it is 9 - 11 = -2, which fails; for 0..10 and 10..20 it is 0, so touching
        // passes.
        if (std::fabs((a.lo + a.hi) / 2 - (b.lo + b.hi) / 2) - (std::fabs(a.hi - a.lo) + std::fabs(b.hi - b.lo)) / 2 <
            -1e-8)
            return false;
    }
    return true;
}

bool CheckStiffenerBorderDistance(Handle panel, const Direction& d)
{
    const double dimension = GetItemDoubleVar(d.dimension, panel);
    // A footprint may end exactly on the border: on a side of 500, 480..500 passes and 480..500.1
    // fails.
    for (const Footprint& f : FootprintsOf(panel, d))
        if (f.lo < -1e-8 || f.hi > dimension + 1e-8)
            return false;
    return true;
}

bool CheckIntegralHatLayerCount(Handle panel, const Direction& d)
{
    Handle laminate = PanelLaminate(panel);
    // Without a laminate the count is 0, so an integral hat with a positive n_hat fails.
    const int layerCount = laminate != nullptr ? GetItemIntVar(laminate, VRL_n) : 0;
    for (const Stiffener& s : StiffenersOf(panel, d))
        if (SectionType(s.section) == CS_HAT_INTEGRAL && GetItemIntVar(s.section, VRCS_n_hat) > layerCount)
            return false;
    return true;
}

} // namespace

double ComputeHatTopZ(Handle section, Handle panel)
{
    // Measured to the middle of the lm3 laminate. With h_tot 30, lm3 2 thick and a skin of 4, the
    // result is 29, or 31 when VRCT_RefPlane2 is 0 and half the skin is added.
    double z = Dimension(section, VRCS_h_tot) - PartThickness(section, panel, VRCS_lm3) / 2;
    if (GetItemIntVar(panel, VRCT_RefPlane2) == 0) {
        Handle laminate = PanelLaminate(panel);
        const double h = laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
        z += h == DBL_MAX ? 0.0 : h / 2;
    }
    return z;
}

double ComputeFlangeTopZ(Handle section, Handle panel)
{
    // The middle of the lm3 laminate again: bo 25 with lm3 2 thick gives 24.
    return Dimension(section, VRCS_bo) - PartThickness(section, panel, VRCS_lm3) / 2;
}

// The web's angle to the skin normal: atan2((w_b - w_t) / 2, top height).
static double HatWebCosine(Handle section, Handle panel)
{
    // Dividing a thickness by this cosine gives its width along the skin. With w_b 60, w_t 40 and
    // height 10 the angle is 45 degrees and the cosine 0.707. atan2 stays defined at height 0.
    return std::cos(std::atan2((Dimension(section, VRCS_w_b) - Dimension(section, VRCS_w_t)) / 2,
                               ComputeHatTopZ(section, panel)));
}

double BondedHatFootWidth(Handle section, Handle panel)
{
    const double t1 = PartThickness(section, panel, VRCS_lm1), t4 = PartThickness(section, panel, VRCS_lm4);
    // Both laminates are widened by the slope of the web: with t1 and t4 of 1 and cosine 0.707, 2
    // / 0.707 + 60 is about 62.8.
    return (t1 + t4) / HatWebCosine(section, panel) + Dimension(section, VRCS_w_b);
}

double IntegralHatFootWidth(Handle section, Handle panel, int flags)
{
    Handle laminate = PanelLaminate(panel);
    const int n = GetItemIntVar(section, VRCS_n_hat);
    const int N = laminate != nullptr ? GetItemIntVar(laminate, VRL_n) : 0;
    // Bit 1 of the flags chooses the end of the skin whose n layers are summed: of 8 layers with
    // n_hat 3, layers 5 to 7 when set, else 0 to 2.
    const double T = (flags & 1) != 0 ? SumLayerThickness(laminate, N - n, N - 1) : SumLayerThickness(laminate, 0, n - 1);
    const double t4 = PartThickness(section, panel, VRCS_lm4);
    return (t4 + T) / HatWebCosine(section, panel) + Dimension(section, VRCS_w_b);
}

void ComputeStiffenerFootprint(Handle section, Handle panel, int flags, double p, double& lo, double& hi)
{
    // Extents on either side of p; a type without a case below keeps zero width.
    double left = 0.0, right = 0.0;
    const double widest = std::max(Dimension(section, VRCS_ao), Dimension(section, VRCS_ai));
    switch (SectionType(section)) {
    case CS_STIFF_T:
    case CS_STIFF_I:
        left = right = widest / 2;
        break;
    case CS_STIFF_C:
        // p is one edge of a C section, not its centre: with widest 40 at 100 it covers 100..140,
        // where a T covers 80..120.
        right = widest;
        break;
    case CS_STIFF_Z:
        left = Dimension(section, VRCS_ai);
        right = Dimension(section, VRCS_ao);
        break;
    case CS_HAT_BONDED: {
        const double land = Dimension(section, VRCS_w_L);
        // The land w_L is used when given; at 0 or undefined the width follows from the laminates
        // and the slope of the web.
        left = right = land != 0.0 ? Dimension(section, VRCS_w_b) / 2 + land : BondedHatFootWidth(section, panel) / 2;
        break;
    }
    case CS_HAT_INTEGRAL:
        left = right = IntegralHatFootWidth(section, panel, flags) / 2;
        break;
    default:
        break;
    }
    lo = p - left;
    hi = p + right;
}

void CollectStiffenerFlangeLevels(Handle section, Handle panel, int flags, std::vector<double>& levels)
{
    // Bit 2 of the flags chooses the sign of the upper level. Levels are appended without clearing
    // the vector, so a caller can gather many stiffeners in one.
    const double side = (flags & 2) != 0 ? 1.0 : -1.0;
    switch (SectionType(section)) {
    case CS_STIFF_T:
        if (Named(section, VRCS_lm1))
            levels.push_back(0.0);
        break;
    case CS_STIFF_I:
    case CS_STIFF_C:
    case CS_STIFF_Z:
        if (Named(section, VRCS_lm1))
            levels.push_back(0.0);
        levels.push_back(side * ComputeFlangeTopZ(section, panel));
        break;
    case CS_HAT_BONDED:
        if (Dimension(section, VRCS_w_L) > 0.0 || Named(section, VRCS_lm1))
            levels.push_back(0.0);
        levels.push_back(side * ComputeHatTopZ(section, panel));
        break;
    case CS_HAT_INTEGRAL:
        // The level at the skin is added here without asking for a named lm1.
        levels.push_back(0.0);
        levels.push_back(side * ComputeHatTopZ(section, panel));
        break;
    default:
        break;
    }
}

int CheckPanelStiffenerLayout(Handle panel, void* parent)
{
    // Anything but a panel is refused without a message.
    if (panel == nullptr || panel->type != IT_CPLATE)
        return 0;
    const char* failure = nullptr;
    // The checks run in a fixed order and only the first failure is reported.
    if (!CheckCrossingFlangeLevels(panel))
        failure = "Crossing stiffeners may not have flanges on same z-level";
    else if (!CheckStiffenerSpacing(panel, XStiffeners) || !CheckStiffenerSpacing(panel, YStiffeners))
        failure = "Stiffeners are placed too closely";
    else if (!CheckStiffenerBorderDistance(panel, XStiffeners) || !CheckStiffenerBorderDistance(panel, YStiffeners))
        failure = "Stiffener is too close to plate border";
    else if (!CheckIntegralHatLayerCount(panel, XStiffeners) || !CheckIntegralHatLayerCount(panel, YStiffeners))
        failure = "Integral stiffener n_hat must be less than number of layers in plate";
    if (failure == nullptr)
        return 1;
    AppMessage(parent, "%s", failure);
    return 0;
}
