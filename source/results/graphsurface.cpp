// The surface graph: a field over a rectangular grid (a plate's deflection or
// buckling shape) as a mesh of quadrilaterals coloured by a second field,
// with a colour legend, an axis triad and, for plates, the stiffeners or the
// loads. The mesh is projected here (orthographic view, the view choice's
// turn) and its cells are painted far to near.
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMeshBlue = 0xF80000; // (0, 0, 248)
constexpr double kPi = 3.14159265358979323846;

// The projection of grid coordinates (x = -row, y = column, z up) into the
// plot square: translated to the centre, turned about z by the view choice
// and about x by -135 degrees, then mapped orthographically over -E .. E.
struct SurfaceView {
    double shiftX, shiftY;
    double cosZ, sinZ;
    double cosX, sinX;
    // Half the width of the visible range: -E maps to the left or top edge of the square, +E to
    // the opposite one.
    double E;
    double left, top, size;

    // Picture point and depth (larger is nearer) of a grid point.
    GraphPoint Project(double x, double y, double z, double* depth) const
    {
        // The shift comes before the turn, so the mesh turns about its middle and not about its
        // corner.
        x += shiftX;
        y += shiftY;
        const double x1 = x * cosZ - y * sinZ;
        const double y1 = x * sinZ + y * cosZ;
        // With the tilt of -135 degrees sinX is about -0.707, so a larger z moves a point down the
        // picture. Anything meant to stand above the plate therefore needs a negative z.
        const double y2 = y1 * cosX - z * sinX;
        const double z2 = y1 * sinX + z * cosX;
        if (depth != nullptr)
            *depth = z2;
        // With E = 22, x1 = 0 lands in the middle of the square and x1 = 11 at three quarters of
        // it. Points beyond E land outside, and only clipped shapes are cut off there.
        return {left + (x1 + E) / (2.0 * E) * size, top + (y2 + E) / (2.0 * E) * size};
    }
};

// A face to paint in depth order.
struct SurfaceFace {
    // Mean depth of the corners, the only key by which faces are ordered. The points are already
    // in picture coordinates.
    double depth;
    std::vector<GraphPoint> points;
    uint32_t fill;
    double opacity;
    bool outline;
};

// A null table, missing row or short row reads as 0, so the mesh can take its size from the
// surface even if the contour table is smaller.
double TableValue(const GraphSeries* table, int row, int column)
{
    if (table == nullptr || row < 0 || row >= static_cast<int>(table->rows.size()) || !table->rows[static_cast<size_t>(row)])
        return 0.0;
    const std::vector<double>& cells = *table->rows[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : 0.0;
}

// Adds a face through grid points with its mean depth.
void AddFace(std::vector<SurfaceFace>& faces, const SurfaceView& view,
             std::initializer_list<std::array<double, 3>> corners, uint32_t fill, double opacity, bool outline)
{
    SurfaceFace face{0.0, {}, fill, opacity, outline};
    for (const auto& corner : corners) {
        double depth = 0.0;
        face.points.push_back(view.Project(corner[0], corner[1], corner[2], &depth));
        // Each corner adds its share, so the sum is the mean once the loop ends.
        face.depth += depth / static_cast<double>(corners.size());
    }
    faces.push_back(std::move(face));
}

// The half-transparent wedge of a linearly varying line load from grid point
// (x1, y1) with load a to (x2, y2) with load b: the larger magnitude 20 high,
// the other 10, a negative load towards +z.
void AddLoadWedge(std::vector<SurfaceFace>& faces, const SurfaceView& view, double a, double b, double x1,
                  double y1, double x2, double y2)
{
    const double big = std::max(std::fabs(a), std::fabs(b));
    auto height = [big](double load) {
        // The exact comparison works because big is one of the two magnitudes. At least one end is
        // therefore 20 high, and both are when the magnitudes are equal.
        const double size = std::fabs(load) == big ? 20.0 : 10.0;
        return load < 0.0 ? size : -size;
    };
    const double h1 = height(a), h2 = height(b);
    // Ends on the same side form a quadrilateral, split into two triangles along the diagonal from
    // the first foot to the second top. A zero load counts as not negative.
    if ((h1 > 0.0) == (h2 > 0.0)) {
        AddFace(faces, view, {{x1, y1, 0.0}, {x1, y1, h1}, {x2, y2, h2}}, kBlack, 0.5, false);
        AddFace(faces, view, {{x2, y2, 0.0}, {x2, y2, h2}, {x1, y1, 0.0}}, kBlack, 0.5, false);
        return;
    }
    // Uses the drawn heights, not the loads, so both triangles meet where the drawn line reaches
    // the plate. Loads 5 and -2 give heights -20 and 10, so t = 20 / 30, two thirds of the way.
    const double t = std::fabs(h1) / (std::fabs(h1) + std::fabs(h2)); // where the line crosses 0
    const double zx = x1 + t * (x2 - x1), zy = y1 + t * (y2 - y1);
    AddFace(faces, view, {{x1, y1, 0.0}, {x1, y1, h1}, {zx, zy, 0.0}}, kBlack, 0.5, false);
    AddFace(faces, view, {{x2, y2, 0.0}, {x2, y2, h2}, {zx, zy, 0.0}}, kBlack, 0.5, false);
}

// A black arrow from (x, y, 0) to height z with its head at the start.
void AddArrow(GraphPicture& picture, std::vector<SurfaceFace>& faces, const SurfaceView& view, double x, double y,
              double z, bool headAlongX)
{
    // The shaft goes straight into the picture while the head joins the faces. Shafts are thus
    // painted before every face, and a face can cover them.
    AddGraphShape(picture, GraphShape::LINE_STRIP, kBlack,
                  {view.Project(x, y, 0.0, nullptr), view.Project(x, y, z, nullptr)});
    // Only the plane of the head differs. Its tip touches the plate at z = 0 and its base lies at
    // z = -2, on the side where a negative z puts the shaft.
    if (headAlongX)
        AddFace(faces, view, {{x, y, 0.0}, {x - 1.0, y, -2.0}, {x + 1.0, y, -2.0}}, kBlack, 1.0, false);
    else
        AddFace(faces, view, {{x, y, 0.0}, {x, y - 1.0, -2.0}, {x, y + 1.0, -2.0}}, kBlack, 1.0, false);
}

void AddPlateLoads(GraphPicture& picture, std::vector<SurfaceFace>& faces, const SurfaceView& view, int rows,
                   int columns)
{
    // The type is a set of bits, so several kinds of load can appear together.
    const int type = GetIntVar(VRTL_Type);
    if ((type & 2) != 0) {
        // The position is a fraction of the plate: 0.5 with 11 columns gives grid y = 5.
        const double y = GetDoubleVar(VRTL_yq) * (columns - 1);
        AddLoadWedge(faces, view, GetDoubleVar(VRTL_qxA), GetDoubleVar(VRTL_qxB), 0.0, y, 1.0 - rows, y);
    }
    if ((type & 4) != 0) {
        // Rows run towards negative x, hence the sign.
        const double x = -GetDoubleVar(VRTL_xq) * (rows - 1);
        AddLoadWedge(faces, view, GetDoubleVar(VRTL_qyA), GetDoubleVar(VRTL_qyB), x, 0.0, x, columns - 1.0);
    }
    if ((type & 1) != 0) {
        // The cap bounds the number of arrows, whatever count the table reports.
        const int count = std::min(GetTblCount(VRTL_aP), 1000);
        for (int i = 0; i < count; ++i) {
            const double x = -GetDoubleTblVar(VRTL_axp, i) * (rows - 1);
            const double y = GetDoubleTblVar(VRTL_ayp, i) * (columns - 1);
            // Drops positions that are not finite or lie 1e6 or more from the origin, as undefined
            // table values can produce.
            if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e6 && std::fabs(y) < 1e6)
                AddArrow(picture, faces, view, x, y, -20.0, true);
        }
    }
    if ((type & 8) != 0) {
        struct Corner {
            double value, x, y, z;
        } corners[4] = {{GetDoubleVar(VRTL_p00), 0.0, 0.0, 0.0},
                        {GetDoubleVar(VRTL_pa0), 1.0 - rows, 0.0, 0.0},
                        {GetDoubleVar(VRTL_p0b), 0.0, columns - 1.0, 0.0},
                        {GetDoubleVar(VRTL_pab), 1.0 - rows, columns - 1.0, 0.0}};
        // Heights by rank, largest first: -10, then 2 more for each lower value.
        int order[4] = {0, 1, 2, 3};
        std::stable_sort(order, order + 4, [&](int a, int b) { return corners[a].value > corners[b].value; });
        double height = -10.0;
        for (int k = 0; k < 4; ++k) {
            // Equal values share a height. Corner values 8, 5, 5 and 1 get -10, -8, -8 and -6, so
            // the largest load has the longest arrow.
            if (k > 0 && corners[order[k]].value != corners[order[k - 1]].value)
                height += 2.0;
            corners[order[k]].z = height;
        }
        for (const Corner& c : corners)
            AddArrow(picture, faces, view, c.x, c.y, c.z, false);
        // The corners go in the order 0, 1, 3, 2, which walks round the rim; 0, 1, 2, 3 would make
        // a polygon that crosses itself.
        AddFace(faces, view,
                {{corners[0].x, corners[0].y, corners[0].z}, {corners[1].x, corners[1].y, corners[1].z},
                 {corners[3].x, corners[3].y, corners[3].z}, {corners[2].x, corners[2].y, corners[2].z}},
                kBlack, 0.5, false);
    }
}

} // namespace

// Reads the series "surface" for shape and "contour" for colour. It lays out square and legend,
// collects faces in grid coordinates, sorts them by depth and only then turns them into shapes, so
// the order of these stages decides what covers what.
void DrawSurfaceGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    const GraphSeries* surface = FindGraphSeries(page, "surface");
    const GraphSeries* contour = FindGraphSeries(page, "contour");
    const char* missing = surface == nullptr ? "Surface graph error: no surface defined."
                          : contour == nullptr ? "Surface graph error: no contour defined."
                                               : nullptr;
    if (missing != nullptr) {
        // Kept for ReportResultGraphErrors: a layout may run inside a paint.
        page->graphError = missing;
        // The picture stays without its drawn flag, so the empty frame is painted until a later
        // layout succeeds.
        return;
    }
    // DBL_MAX marks both limits as unset; if the table holds no defined value they stay so and the
    // graph reports no data.
    double lo = DBL_MAX, hi = DBL_MAX;
    GraphTableRange(contour, &lo, &hi);
    const bool noData = lo == DBL_MAX || hi == DBL_MAX;
    picture.y.quantity = contour->quantity;
    picture.y.minimum = lo;
    picture.y.maximum = hi;
    // Ten texts for the edges of nine bands, highest first: limits 0 and 90 give 90, 80 and so on
    // down to 0.
    if (!noData)
        for (int k = 0; k <= 9; ++k)
            picture.y.tickTexts.push_back(
                GraphNumberText("%.3g", ConvertToUnit(contour->quantity, hi - k * (hi - lo) / 9.0)));
    const double wl = WidestText(painter, picture.y.tickTexts);

    const double W = picture.width, H = picture.height, u = picture.unit;
    // The largest square that leaves room for the margins, legend and widest label. With W = 600,
    // H = 400, u = 1 and wl = 40 it is min(464, 336) = 336. The lower bound of 1 keeps it positive
    // in tiny pictures.
    const double s = std::max(1.0, std::min(W - 96 * u - wl, H - 64 * u));
    const double m = 32 * u; // the margin of the plot square
    const int order = page->contourColouring;
    AddGraphShape(picture, GraphShape::FILL_POLYGON, kWhite, {{0, 0}, {W, 0}, {W, H}, {0, H}});
    AddGraphOutline(picture, 0, 0, W, H, kBlack);
    // Builds the legend from the bottom up. The value k + 0.5 on a scale of 0 to 9 falls in the
    // middle of band k, so the legend uses the same colours as the mesh.
    for (int k = 0; k < 9; ++k) {
        const double bottom = m + s - k * s / 9.0, top = bottom - s / 9.0;
        AddGraphShape(picture, GraphShape::FILL_POLYGON, ContourColourBand(order, k + 0.5, 0.0, 9.0),
                      {{s + 48 * u, top}, {s + 64 * u, top}, {s + 64 * u, bottom}, {s + 48 * u, bottom}});
    }
    picture.plotLeft = m;
    picture.plotTop = m;
    picture.plotWidth = picture.plotHeight = s;
    AddGraphOutline(picture, m, m, s, s, kBlack);

    // The cap of 2000 bounds the mesh size. The first row gives the column count, and a null first
    // row gives no columns and so no cells.
    const int rows = static_cast<int>(std::min<size_t>(surface->rows.size(), 2000));
    const int columns = rows > 0 && surface->rows[0] ? static_cast<int>(std::min<size_t>(surface->rows[0]->size(), 2000)) : 0;
    static const double kTurns[4] = {-25.0, -295.0, -205.0, -115.0};
    // A view choice outside 0 to 3 takes the nearest valid turn, which keeps the index inside the
    // table.
    const double turn = kTurns[std::clamp(page->surfaceViewChoice, 0, 3)] * kPi / 180.0;
    const double tilt = -135.0 * kPi / 180.0;
    // A value that is not positive falls back to 22, since Project divides by E.
    const double E = page->surfaceView[2] > 0 ? page->surfaceView[2] : 22;
    // Grid x runs from 0 down to 1 - rows and y from 0 up to columns - 1, so the shifts have
    // opposite signs.
    const SurfaceView view{rows / 2.0, -columns / 2.0, std::cos(turn), std::sin(turn), std::cos(tilt), std::sin(tilt),
                           E, m, m, s};

    std::vector<SurfaceFace> faces;
    // 0 shows the deformed, coloured mesh, 1 a flat mesh with the loads, 2 the stiffeners with the
    // plate outline. Other values leave only frame, legend, triad and texts.
    const int content = page->surfaceViewContent;
    const double scale = page->deformationScale;
    if (content == 0 || content == 1)
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                // Only content 0 raises the mesh by the scaled surface values; under the loads it
                // stays flat.
                auto z = [&](int row, int column) {
                    return content == 0 ? TableValue(surface, row, column) * scale : 0.0;
                };
                // Each cell has one colour, taken from its corner at row r, column c. The last row
                // and column of the contour table colour no cell but still count in the limits.
                const uint32_t fill =
                    content == 0 ? ContourColourBand(order, TableValue(contour, r, c), lo, hi) : kMeshBlue;
                AddFace(faces, view,
                        {{-1.0 * r, 1.0 * c, z(r, c)},
                         {-1.0 * r, c + 1.0, z(r, c + 1)},
                         {-(r + 1.0), c + 1.0, z(r + 1, c + 1)},
                         {-(r + 1.0), 1.0 * c, z(r + 1, c)}},
                        fill, 1.0, true);
            }
    if (content == 2) {
        const double stiffeners = GetDoubleVar(VRT_n_s);
        const double width = GetDoubleVar(VRT_b);
        // Undefined or nonpositive inputs add no stiffeners, and the check on width also protects
        // the division below.
        if (stiffeners != DBL_MAX && stiffeners > 0.0 && width != DBL_MAX && width > 0.0)
            for (int k = 0; k < static_cast<int>(std::min(stiffeners, 1000.0)); ++k) {
                // Converts a distance across the plate to grid columns: with width 10 and 11
                // columns, a stiffener at 3 stands at y = 3.
                const double y = (GetDoubleVar(VRT_b_el) + k * GetDoubleVar(VRT_b_s)) * (columns - 1) / width;
                // Each stiffener is a row of upright strips, one per row step. The contour column
                // is the stiffener's index k here, not its grid position.
                for (int j = 0; j + 1 < rows; ++j)
                    AddFace(faces, view, {{-1.0 * j, y, 0.0}, {-(j + 1.0), y, 0.0}, {-(j + 1.0), y, 3.0}, {-1.0 * j, y, 3.0}},
                            ContourColourBand(order, TableValue(contour, j, k), lo, hi), 1.0, true);
            }
    }
    // The loads have to join the faces before the sort, so that their half-transparent parts blend
    // with the mesh in depth order.
    if (content == 1)
        AddPlateLoads(picture, faces, view, rows, columns);
    // Larger depth is nearer, so ascending order paints far faces first. The stable sort keeps
    // faces of equal depth in the order they were added.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const SurfaceFace& a, const SurfaceFace& b) { return a.depth < b.depth; });
    for (SurfaceFace& face : faces) {
        // The points are copied for the fill because the outline still needs them; only the
        // outline may move them away. Adding each outline right after its fill lets nearer faces
        // cover it.
        GraphShape& fill = AddGraphShape(picture, GraphShape::FILL_POLYGON, face.fill, face.points);
        fill.opacity = face.opacity;
        fill.clipped = true;
        if (face.outline)
            AddGraphShape(picture, GraphShape::LINE_LOOP, kBlack, std::move(face.points)).clipped = true;
    }
    // Added after the faces, so the plate's edge stays visible on top of the stiffeners.
    if (content == 2 && rows > 0 && columns > 0) {
        std::vector<GraphPoint> outline;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, columns - 1.0}, {1.0 - rows, columns - 1.0}, {1.0 - rows, 0.0}})
            outline.push_back(view.Project(x, y, 0.0, nullptr));
        AddGraphShape(picture, GraphShape::LINE_LOOP, kBlack, std::move(outline)).clipped = true;
    }
    // The axis triad and its letters.
    const GraphPoint origin = view.Project(0.5, -0.5, 0.0, nullptr);
    const double ends[3][3] = {{-5.0, -0.5, 0.0}, {0.5, 5.0, 0.0}, {0.5, -0.5, 5.0}};
    const double letters[3][3] = {{-7.0, -2.0, 0.0}, {2.0, 7.0, 0.0}, {0.5, -0.5, 7.0}};
    const char* names[3] = {"x", "y", "z"};
    // These lines are not clipped to the plot square and are added after the mesh, so they are
    // painted over it. Their width scales with the picture unit.
    for (int axis = 0; axis < 3; ++axis) {
        AddGraphShape(picture, GraphShape::LINE_STRIP, kBlack,
                      {origin, view.Project(ends[axis][0], ends[axis][1], ends[axis][2], nullptr)})
            .lineWidth = static_cast<int>(std::lround(3 * u));
        const GraphPoint at = view.Project(letters[axis][0], letters[axis][1], letters[axis][2], nullptr);
        AddGraphText(picture, at.x, at.y, TA_HCENTER | TA_VCENTER, names[axis]);
    }

    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    // An empty title is passed as null, which DrawCentredGraphText ignores. Otherwise it is
    // centred in the top margin across the whole width.
    DrawCentredGraphText(picture, painter, page->plotTitle.empty() ? nullptr : page->plotTitle.c_str(), m, W);
    // Centres a line of text in the strip between the lower edge of the square, s + m, and the
    // picture's bottom.
    AddGraphText(picture, s + 80 * u, (s + m + H - lh) / 2.0, 0, noData ? "No data" : GetUnitLabel(contour->quantity));
    // Text k stands at the upper edge of the k-th band from the top, so the highest value is level
    // with the top of the legend and the lowest with its bottom.
    for (size_t k = 0; k < picture.y.tickTexts.size(); ++k)
        AddGraphText(picture, s + 80 * u, m + k * s / 9.0, TA_VCENTER, picture.y.tickTexts[k].c_str());
    // Set last, once all shapes are in place, so the picture is painted instead of the empty
    // frame.
    picture.drawn = true;
}
