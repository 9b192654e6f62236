// The derived values of a flat or curved panel: its completed arc dimensions,
// the stiffener positions as arc length and angle, the radius of the FE
// reference surface and the mass with its stiffeners.
#include "panel/panel.h"
#include "panel/panel_internal.h"

#include "beam/beam.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Undefined: the store's DBL_MAX, or what a sum or product with it became.
bool Defined(double value)
{
    // DBL_MAX plus an ordinary number rounds back to DBL_MAX, doubling it overflows to infinity,
    // and the sine of infinity is NaN, so one test catches all three. Half of DBL_MAX would pass,
    // so test an operand before dividing it.
    return value != DBL_MAX && std::isfinite(value);
}

// Row `row` of a double table; undefined beyond its rows.
double TableValue(int var, Handle item, int row)
{
    // The arc table may have fewer rows than the angle table; a row it lacks then reads as not
    // entered.
    return row < GetItemTblCount(var, item) ? GetItemDoubleTblVar(var, item, row) : DBL_MAX;
}

// Row `row` of an int table; 0 beyond its rows.
int TableFlag(int var, Handle item, int row)
{
    return row < GetItemTblCount(var, item) ? GetItemIntTblVar(var, item, row) : 0;
}

bool IsPanel(Handle item)
{
    return item != nullptr && item->type == IT_CPLATE;
}

Handle PanelLaminate(Handle panel)
{
    return FindInObjectCase(panel, IT_LAMINATE, VRL_Name, GetItemStringVar(VRCT_Lam, panel));
}

Handle StiffenerSection(Handle panel, int nameTable, int row)
{
    // A row beyond the name table gives a null name, for which the search returns null.
    const char* name = row < GetItemTblCount(nameTable, panel) ? GetItemStrTblVar(nameTable, panel, row) : nullptr;
    return FindInObjectCase(panel, IT_CROSSEC, VRCS_Name, name);
}

double LaminateMassPerArea(Handle laminate)
{
    return ComputedIfUndefined(laminate, VRL_m_A, [] { RebuildLaminateLayers(0, 0); });
}

// The stack layers of the laminate, in order: its first VRL_n layer children.
std::vector<Handle> Layers(Handle laminate)
{
    std::vector<Handle> layers;
    if (laminate == nullptr)
        return layers;
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);
    // The smaller of the two counts is used so that resize can only shorten the list; growing it
    // would append null handles that callers dereference. With 6 layer children, a VRL_n of 4
    // keeps the first four and a VRL_n of 9 keeps all 6. A negative VRL_n is raised to 0 before
    // the cast, which would otherwise make it huge.
    layers.resize(std::min(layers.size(), static_cast<size_t>(std::max(GetItemIntVar(laminate, VRL_n), 0))));
    return layers;
}

// The areal mass of a part laminate named by the section's variable: 0 for an
// empty name, undefined for a laminate that is missing or has none.
double PartMassPerArea(Handle section, Handle panel, int nameVar)
{
    const char* name = GetItemStringVar(nameVar, section);
    // An absent part weighs 0 and is skipped by the mass sum, while a name that matches no
    // laminate makes the whole sum undefined.
    if (name == nullptr || name == NullText || name[0] == '\0')
        return 0.0;
    Handle laminate = FindInObjectCase(panel, IT_LAMINATE, VRL_Name, name);
    return laminate != nullptr ? LaminateMassPerArea(laminate) : DBL_MAX;
}

// The hat stiffener whose interface the FE reference surface may move to: the
// last hat of the X, then Y stiffener tables.
struct HatInterface {
    bool found = false, flagged = false, bonded = false;
    int layerCount = 0;
};

HatInterface LastHat(Handle panel)
{
    HatInterface hat;
    const int tables[2][2] = {{VRCT_XStiffName, VRCT_XStiffFlags}, {VRCT_YStiffName, VRCT_YStiffFlags}};
    for (const auto& [names, flags] : tables)
        for (int row = 0; row < GetItemTblCount(names, panel); ++row) {
            Handle section = StiffenerSection(panel, names, row);
            const int type = section != nullptr ? GetItemIntVar(section, VRCS_Type) : 0;
            // A missing section has type 0 here and is passed over like any section that is not a
            // hat.
            if (type != CS_HAT_BONDED && type != CS_HAT_INTEGRAL)
                continue;
            // The loop does not stop at a match: each later hat overwrites all four fields, so a Y
            // hat wins over every X hat.
            hat.found = true;
            hat.flagged = TableFlag(flags, panel, row) == 1;
            hat.bonded = type == CS_HAT_BONDED;
            hat.layerCount = hat.bonded ? 0 : GetItemIntVar(section, VRCS_n_hat);
        }
    return hat;
}

} // namespace

// Reads the entered values (the _i variables) and writes the completed ones. The other panel
// functions here read the completed r, theta and b, so this has to run before them.
void CompletePanelArcDimensions(Handle panel)
{
    if (!IsPanel(panel))
        return;
    double r = GetItemDoubleVar(VRCT_r_i, panel);
    double t = GetItemDoubleVar(VRCT_theta_i, panel);
    double w = GetItemDoubleVar(VRCT_b_i, panel);
    // An entered width is kept even when radius and angle are also given. Otherwise r = 100 and
    // theta = 90 degrees give 2 * Pi * 100 * 90 / 360 = 157.08.
    if (!Defined(w) && Defined(r) && Defined(t))
        w = 2 * Pi * r * t / 360;
    if (Defined(w)) {
        // With the width known, the one missing value follows from the other; a zero divisor
        // leaves it undefined.
        if (Defined(r) && !Defined(t) && r != 0.0)
            t = 360 * w / (2 * Pi * r);
        else if (Defined(t) && !Defined(r) && t != 0.0)
            r = 360 * w / (2 * Pi * t);
    }
    // A flat plate is modelled as a very shallow arc, whatever radius or angle was entered. The
    // radius is 1000 times the width and the angle about 0.0573 degrees, chosen so that 2 * Pi * r
    // * t / 360 gives back exactly w.
    if (GetItemIntVar(panel, VRCT_FlatPlate) != 0) {
        r = Defined(w) ? 1000 * w : DBL_MAX;
        t = Defined(w) ? 360 / (2000 * Pi) : DBL_MAX;
    }
    SetItemDoubleVar(r, VRCT_r, panel);
    SetItemDoubleVar(t, VRCT_theta, panel);
    SetItemDoubleVar(w, VRCT_b, panel);
}

// Needs the completed radius VRCT_r. Only rows with exactly one of angle and arc length entered
// are written; a row with both or neither keeps what its result tables hold.
void ConvertStiffenerPositions(Handle panel)
{
    if (!IsPanel(panel))
        return;
    const double r = GetItemDoubleVar(VRCT_r, panel);
    for (int row = 0; row < GetItemTblCount(VRCT_XStiffTheta_i, panel); ++row) {
        const double angle = TableValue(VRCT_XStiffTheta_i, panel, row);
        const double arc = TableValue(VRCT_XStiffB_i, panel, row);
        if (Defined(angle) && !Defined(arc)) {
            SetItemDoubleTblVar(row, angle, VRCT_XStiffTheta, panel);
            // At r = 100 an angle of 30 degrees becomes an arc of 52.36. Without a radius the
            // counterpart is set undefined, so no value from an earlier radius stays behind.
            SetItemDoubleTblVar(row, Defined(r) ? 2 * angle * Pi * r / 360 : DBL_MAX, VRCT_XStiffB, panel);
        } else if (!Defined(angle) && Defined(arc)) {
            SetItemDoubleTblVar(row, arc, VRCT_XStiffB, panel);
            SetItemDoubleTblVar(row, Defined(r) && r != 0.0 ? 360 * arc / (2 * Pi * r) : DBL_MAX, VRCT_XStiffTheta,
                                panel);
        }
    }
}

void ComputePanelReferencePlanes(Handle panel)
{
    if (!IsPanel(panel))
        return;
    const bool flat = GetItemIntVar(panel, VRCT_FlatPlate) != 0;
    const double base = flat ? GetItemDoubleVar(VRCT_b, panel) : GetItemDoubleVar(VRCT_r, panel);
    Handle laminate = PanelLaminate(panel);
    const double h = laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
    if (!Defined(base) || !Defined(h)) {
        SetItemDoubleVar(DBL_MAX, VRCT_r_fea, panel);
        return;
    }
    // The same factor of 1000 as in CompletePanelArcDimensions, so a flat plate's reference
    // surface belongs to the same shallow arc.
    double R = flat ? 1000 * base : base;
    const int refPlane = GetItemIntVar(panel, VRCT_RefPlane);
    // After this step R is the radius of the laminate's mid-plane: plane 0 lies half a thickness
    // inside it, plane 2 half a thickness outside, and any other value is taken as the mid-plane
    // itself.
    if (refPlane == 0)
        R += h / 2;
    else if (refPlane == 2)
        R -= h / 2;
    const HatInterface hat = LastHat(panel);
    if (hat.found && GetItemIntVar(panel, VRCT_RefPlane2) == 1) {
        if (hat.bonded) {
            // A bonded hat sits on a face of the laminate. With R = 100 and h = 4 the surface
            // moves to 98 when flagged, otherwise to 102.
            R += hat.flagged ? -h / 2 : h / 2;
        } else {
            const int N = static_cast<int>(Layers(laminate).size());
            // An integral hat splits off its own layers, so the interface lies that many layers in
            // from the face. With R = 100, eight layers of 0.5 and a layer count of 3, the flagged
            // case gives 98 + 1.5 = 99.5 and the other 102 - 1.5 = 100.5.
            R = hat.flagged ? R - h / 2 + SumLayerThickness(laminate, 0, hat.layerCount - 1)
                            : R + h / 2 - SumLayerThickness(laminate, N - hat.layerCount, N - 1);
        }
    }
    SetItemDoubleVar(R, VRCT_r_fea, panel);
}

// Adds the skin mass and the mass of each stiffener row. One undefined contribution makes the
// total undefined, so a partial mass is never stored.
void ComputePanelMass(Handle panel)
{
    if (!IsPanel(panel))
        return;
    Handle laminate = PanelLaminate(panel);
    const double massPerArea = laminate != nullptr ? LaminateMassPerArea(laminate) : DBL_MAX;
    const double a = GetItemDoubleVar(VRCT_a, panel);
    double width = GetItemDoubleVar(VRCT_b, panel);
    if (!Defined(massPerArea) || !Defined(a) || !Defined(width)) {
        SetItemDoubleVar(DBL_MAX, VRCT_m, panel);
        return;
    }
    if (GetItemIntVar(panel, VRCT_FlatPlate) == 0) {
        // The arc length at the laminate's mid-plane.
        const double h = GetItemDoubleVar(VRL_h, laminate);
        const int refPlane = GetItemIntVar(panel, VRCT_RefPlane);
        double r = GetItemDoubleVar(VRCT_r, panel);
        // The thickness is needed only when the radius refers to a face. With r = 100, h = 4,
        // plane 0 and 90 degrees, the width is taken at radius 102 and becomes 160.22 instead of
        // 157.08.
        if (refPlane == 0 || refPlane == 2)
            r = Defined(h) && Defined(r) ? r + (refPlane == 0 ? h / 2 : -h / 2) : DBL_MAX;
        const double theta = GetItemDoubleVar(VRCT_theta, panel);
        width = Defined(r) && Defined(theta) ? 2 * Pi * r * theta / 360 : DBL_MAX;
    }
    double mass = Defined(width) ? a * width * massPerArea : DBL_MAX;
    const struct {
        int names, flags;
        // X stiffeners run along the length a, Y stiffeners along the width, which for a curved
        // panel is the mid-plane arc just computed.
        double length;
    } directions[2] = {{VRCT_XStiffName, VRCT_XStiffFlags, a}, {VRCT_YStiffName, VRCT_YStiffFlags, width}};
    for (const auto& direction : directions)
        for (int row = 0; row < GetItemTblCount(direction.names, panel) && Defined(mass); ++row) {
            Handle section = StiffenerSection(panel, direction.names, row);
            const double stiffener =
                section != nullptr && Defined(direction.length)
                    ? StiffenerMassPerLength(section, panel, TableFlag(direction.flags, panel, row) == 1,
                                             direction.length)
                    : DBL_MAX;
            mass = Defined(stiffener) ? mass + stiffener : DBL_MAX;
        }
    SetItemDoubleVar(mass, VRCT_m, panel);
}

// Despite the name, the result is already multiplied by `length`: it is the mass of one whole
// stiffener, which ComputePanelMass adds as it stands.
double StiffenerMassPerLength(Handle section, Handle panel, bool flag, double length)
{
    if (section == nullptr || section->type != IT_CROSSEC || !IsPanel(panel))
        return DBL_MAX;
    const int type = GetItemIntVar(section, VRCS_Type);
    auto value = [section](int var) { return GetItemDoubleVar(var, section); };
    auto part = [section, panel](int nameVar) { return PartMassPerArea(section, panel, nameVar); };
    // Every term is a dimension times an areal mass; one undefined makes the
    // sum undefined.
    double perLength = 0.0;
    auto add = [&perLength](double dimension, double massPerArea) {
        // Tested before the dimension, so a part without a laminate may leave its dimension
        // undefined. Once the sum is undefined, later terms cannot make it defined again.
        if (massPerArea == 0.0)
            return;
        perLength = Defined(perLength) && Defined(dimension) && Defined(massPerArea)
                        ? perLength + dimension * massPerArea
                        : DBL_MAX;
    };
    // The slanted length of one hat web: a core height of 20 at 60 degrees gives 23.09. Only the
    // hat cases use it, so undefined inputs do no harm to the other types.
    const double web = value(VRCS_h_core) / std::sin(value(VRCS_alpha) * Pi / 180);
    switch (type) {
    case CS_STIFF_T:
        add(value(VRCS_ai), part(VRCS_lm1));
        add(value(VRCS_bi), part(VRCS_lm2));
        break;
    case CS_STIFF_I:
    case CS_STIFF_C:
    case CS_STIFF_Z:
        add(value(VRCS_ai), part(VRCS_lm1));
        add(value(VRCS_bi), part(VRCS_lm2));
        add(value(VRCS_ao), part(VRCS_lm3));
        break;
    case CS_HAT_BONDED:
        add(2 * web + 2 * value(VRCS_w_L) + value(VRCS_w_t), part(VRCS_lm1));
        add(value(VRCS_w_b) + 2 * value(VRCS_w_L), part(VRCS_lm2));
        add(value(VRCS_w_t), part(VRCS_lm3));
        add(2 * web, part(VRCS_lm4));
        break;
    case CS_HAT_INTEGRAL: {
        // The hat's top and webs are the panel laminate's first (flag set) or
        // last n layers.
        Handle laminate = PanelLaminate(panel);
        const int n = GetItemIntVar(section, VRCS_n_hat);
        const int N = static_cast<int>(Layers(laminate).size());
        const double layers = laminate == nullptr ? DBL_MAX
                              : flag            ? LaminateLayersMassPerArea(laminate, 0, n - 1)
                                                : LaminateLayersMassPerArea(laminate, N - n, N - 1);
        // The skin mass already counts these layers across the hat's base, so only the extra
        // length is added. With webs of 25, w_t = 20 and w_b = 50 that is 50 + 20 - 50 = 20.
        add(2 * web + value(VRCS_w_t) - value(VRCS_w_b), layers);
        add(value(VRCS_w_t), part(VRCS_lm1));
        add(2 * web, part(VRCS_lm2));
        break;
    }
    default:
        // Other sections: the mass per length of the section analysis.
        perLength = ComputedIfUndefined(section, VRCS_mL, [] { EvaluateVar(VRCS_mL); });
        break;
    }
    return Defined(perLength) && Defined(length) ? perLength * length : DBL_MAX;
}

// Both ends of the range are inclusive and are clipped to the layers in use; an empty range such
// as 0 to -1 gives 0. A layer without a ply, density or thickness makes the result undefined.
double LaminateLayersMassPerArea(Handle laminate, int first, int last)
{
    const std::vector<Handle> layers = Layers(laminate);
    double sum = 0.0;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(layers.size()); ++i) {
        Handle ply = GetItemPtrVar(VRY_LhPly, layers[i]);
        const double density = ply != nullptr ? GetItemDoubleVar(VRP_rho, ply) : DBL_MAX;
        const double thickness = GetItemDoubleVar(VRY_Lt, layers[i]);
        if (!Defined(density) || !Defined(thickness))
            return DBL_MAX;
        sum += thickness * density;
    }
    return sum;
}

// Uses the same inclusive, clipped range as LaminateLayersMassPerArea, but adds the thicknesses
// without testing them. A null laminate gives 0.
double SumLayerThickness(Handle laminate, int first, int last)
{
    const std::vector<Handle> layers = Layers(laminate);
    double sum = 0.0;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(layers.size()); ++i)
        sum += GetItemDoubleVar(VRY_Lt, layers[i]);
    return sum;
}
