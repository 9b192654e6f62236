// The graph data loaders of report macros: laminate results over the angle
// list, layer results over the layers, FE result points as a table over the
// coordinate lists, and a report drawing a polar and a layer graph.
#include "macro/words_fixture.h"
#include "macro_support.h"

#include "results/results_internal.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "startup/startup.h"
#include "support/qtenvironment.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

namespace {

// The result window of the new user's report needs a QApplication.
testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Frees a page through FreeResultPage rather than delete. Because PagePtr owns the page, an ASSERT
// that fails and returns from the test halfway still releases it.
struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};
using PagePtr = std::unique_ptr<ResultPage, PageDeleter>;

class GraphDataTest : public MacroWordsTest {
protected:
    // Writes the body as g.kmf into the fixture's macro folder, runs it and hands the page to the
    // caller, who owns it. The macro works on whatever items, selection and coordinate lists are
    // current, so a test sets those up before the call.
    PagePtr Run(const std::string& body)
    {
        macros.Put("g.kmf", body);
        return PagePtr(ExecuteMacro(0, nullptr));
    }

    // The laminate's value of the variable at the angle, read as a report
    // would after turning the laminate.
    static double AtAngle(int var, double angle)
    {
        // The angle has to be set before the evaluation, since the value is read back as it stood
        // when it was evaluated. The laminate stays at this angle afterwards.
        SetLamAngle(angle);
        EvaluateVar(var);
        return GetDoubleVar(var);
    }

    MacroFolder macros;
};

// Runs a polar graph over four angles and compares every loaded value with one evaluated directly
// at that angle. The angles are not evenly spaced, so a loader that stepped evenly from first to
// last would fail at 30 and 45.
TEST_F(GraphDataTest, ALaminateResultIsLoadedAtEveryAngleOfTheList)
{
    SetCurrentItem(first);
    // The selection holds a plain pointer to its list, so the old list is deleted before a new one
    // takes its place.
    DeleteArray(&AnalysisSelection.values);
    AnalysisSelection.values = Doubles({0.0, 30.0, 45.0, 90.0});
    // The second graph.data names a variable that does not exist. It must add no series and no
    // draw name, yet leave the page and the first series intact.
    PagePtr page = Run("graph.type polar\ngraph.data laminate.E_x\ngraph.data laminate.nosuch\n");
    ASSERT_NE(page, nullptr);
    const GraphSeries* series = FindGraphSeries(page.get(), "laminate.E_x");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->quantity, GetVarQuantity(VRL_E_x));
    ASSERT_EQ(series->values.size(), 4u);
    const double angles[] = {0.0, 30.0, 45.0, 90.0};
    // AtAngle turns the laminate after the page was made, which is harmless here because the
    // series already holds its own numbers.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(series->values[i], AtAngle(VRL_E_x, angles[i])) << angles[i];
    EXPECT_NE(series->values[0], series->values[2]); // E_x changes with the angle
    EXPECT_EQ(FindGraphSeries(page.get(), "laminate.nosuch"), nullptr);
    EXPECT_EQ(page->graphSeries->drawNames, (std::vector<std::string>{"laminate.E_x"}));
}

// Loads two layer stresses in two separate layer graphs. Thickness and angle are needed by both
// but may be on the page only once, and the stress must hold one value for each of the three
// layers.
TEST_F(GraphDataTest, LayerResultsFillOneValuePerLayerAndShareThicknessAndAngle)
{
    SetCurrentItem(first);
    SetCurrentItem(loadA);
    // The graph type is given twice on purpose: the second block is the one that could load
    // thickness and angle a second time.
    PagePtr page = Run("graph.type layer\ngraph.data layer.sig_1m\ngraph.type layer\ngraph.data layer.sig_2m\n");
    ASSERT_NE(page, nullptr);
    const GraphSeries* stress = FindGraphSeries(page.get(), "layer.sig_1m");
    const GraphSeries* thickness = FindGraphSeries(page.get(), "thickness");
    const GraphSeries* angle = FindGraphSeries(page.get(), "angle");
    ASSERT_NE(stress, nullptr);
    ASSERT_NE(thickness, nullptr);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->values, (std::vector<double>{0.0, 45.0, 90.0}));
    EXPECT_EQ(thickness->values.size(), 3u);
    // FindGraphSeries returns a single series and would hide a duplicate, so the series are
    // counted by name.
    int made = 0;
    for (const auto& series : page->graphSeries->series)
        made += series->name == "thickness" ? 1 : 0;
    EXPECT_EQ(made, 1);
    ASSERT_EQ(stress->values.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        // The expected stress is built anew for each layer: drop the load results, make the layer
        // current, prepare its results, then evaluate. Without the clearing, a value could be left
        // over from the layer before.
        ClearLoadResultItems();
        Handle layer = GetNthItem(n, IT_LAYER);
        SetCurrentItem(layer);
        PrepareLayerResults(layer);
        EvaluateVar(VRY_sig_1m);
        EXPECT_DOUBLE_EQ(stress->values[static_cast<size_t>(n)], GetDoubleVar(VRY_sig_1m)) << n;
    }
}

// Creates FE points in random order and checks that the surface table is arranged by the
// coordinate lists, not by the order in which the points were created. Rows follow the first list
// (x) and columns the second (y).
TEST_F(GraphDataTest, FePointsFillATableOverTheCoordinateLists)
{
    Handle kase = GetCurrentItem(IT_CASE);
    SetCurrentItem(kase);
    Handle results = CreateStoreItem(IT_PFEARES);
    // A 3 by 2 grid of points in shuffled order, one point missing.
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            if (!(i == 2 && j == 1))
                cells.emplace_back(i, j);
    // The fixed seed gives the same order on each run with a given standard library, so a failure
    // can be repeated.
    std::shuffle(cells.begin(), cells.end(), std::mt19937(7));
    for (const auto& [i, j] : cells) {
        // The result is made current again before each point, so that every point is created from
        // the same place and not from the point before it.
        SetCurrentItem(results);
        Handle point = CreateStoreItem(IT_PFEARESXY);
        // Doubling a double is exact, so 0.1 * 2 and 0.2 * 1 are the very numbers written in the
        // lists below and rounding plays no part in the match.
        SetItemDoubleVar(0.1 * i, VRT_x, point);
        SetItemDoubleVar(0.2 * j, VRT_y, point);
        // The value names its cell: the point at i = 1, j = 1 gets 11, so a misplaced value shows
        // at once which point it came from.
        SetItemDoubleVar(10.0 * i + j, VRT_w, point);
    }
    SetCurrentItem(results);
    DeleteArray(&MacroCoordinateLists[0]);
    DeleteArray(&MacroCoordinateLists[1]);
    MacroCoordinateLists[0] = Doubles({0.0, 0.1, 0.2});
    MacroCoordinateLists[1] = Doubles({0.0, 0.2});
    PagePtr page = Run("graph.type surface\ngraph.surface plate.w\ngraph.contour plate.w\n");
    // The lists are global and are deleted before the first ASSERT, so that a failing check cannot
    // leave them to the next test.
    DeleteArray(&MacroCoordinateLists[0]);
    DeleteArray(&MacroCoordinateLists[1]);
    ASSERT_NE(page, nullptr);
    const GraphSeries* surface = FindGraphSeries(page.get(), "surface");
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->shape, 1);
    ASSERT_EQ(surface->rows.size(), 3u);
    // Row 0 is x = 0.0 with y = 0.0 and 0.2, which gives 10 * 0 + 0 and 10 * 0 + 1.
    EXPECT_EQ(*surface->rows[0], (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(*surface->rows[1], (std::vector<double>{10.0, 11.0}));
    // A missing point at the end of a row gets no filler value; the row is just shorter. Code that
    // reads the table must go by each row's own size.
    EXPECT_EQ(*surface->rows[2], (std::vector<double>{20.0})); // (2, 1) has no point
    EXPECT_NE(FindGraphSeries(page.get(), "contour"), nullptr);
}

// Checks that the stiffener table holds 1.0 for a cell with a stiffener point, and that points of
// the plate are not taken for stiffener points.
TEST_F(GraphDataTest, StiffenerPointsMarkTheirCellsOfTheTable)
{
    // Two stiffeners at y = 0.1 and 0.3 with points at x = 0, 0.2, 0.4, the
    // last one of the second stiffener missing; a plate point among them.
    Handle kase = GetCurrentItem(IT_CASE);
    SetCurrentItem(kase);
    Handle results = CreateStoreItem(IT_PFEARES);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            // Leaves out the point at x = 0.4, y = 0.3, the cell that the plate point below then
            // occupies.
            if (i == 2 && j == 1)
                continue;
            SetCurrentItem(results);
            Handle point = CreateStoreItem(IT_PFEARBEAM);
            SetItemDoubleVar(0.2 * i, VRTB_x, point);
            SetItemDoubleVar(j == 0 ? 0.1 : 0.3, VRTB_y, point);
        }
    SetCurrentItem(results);
    // This point lies exactly in the cell without a stiffener point. If the loader went by
    // coordinates alone, the last row would get a second 1.0.
    Handle plate = CreateStoreItem(IT_PFEARESXY);
    SetItemDoubleVar(0.4, VRT_x, plate);
    SetItemDoubleVar(0.3, VRT_y, plate);
    SetCurrentItem(results);
    DeleteArray(&MacroCoordinateLists[0]);
    DeleteArray(&MacroCoordinateLists[1]);
    MacroCoordinateLists[0] = Doubles({0.0, 0.2, 0.4});
    MacroCoordinateLists[1] = Doubles({0.1, 0.3});
    PagePtr page = Run("graph.type surface\ngraph.stiffeners stiffeners\n");
    DeleteArray(&MacroCoordinateLists[0]);
    DeleteArray(&MacroCoordinateLists[1]);
    ASSERT_NE(page, nullptr);
    const GraphSeries* stiffeners = FindGraphSeries(page.get(), "stiffeners");
    ASSERT_NE(stiffeners, nullptr);
    ASSERT_EQ(stiffeners->rows.size(), 3u);
    EXPECT_EQ(*stiffeners->rows[0], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(*stiffeners->rows[1], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(*stiffeners->rows[2], (std::vector<double>{1.0})); // neither a stiffener point nor the plate's
}

// A new user's report: the polar graph of E_x over the angle of a
// [0/45/-45/90]s laminate and the layer graph of its ply stresses under a
// load, shown in a window and drawn.
TEST_F(GraphDataTest, APolarAndALayerGraphOfAQuasiIsotropicLaminate)
{
    // Eight plies in mirror order, so both the layer count and the number of bands must come out
    // as 8 further down.
    Handle laminate = BuildLaminate("QI", {{"CE", 0.0}, {"CE", 45.0}, {"CE", -45.0}, {"CE", 90.0},
                                           {"CE", 90.0}, {"CE", -45.0}, {"CE", 45.0}, {"CE", 0.0}});
    SetCurrentItem(laminate);
    SetCurrentItem(loadA);
    DeleteArray(&AnalysisSelection.values);
    // Steps of 15 degrees put the angle of entry i at 15 * i. The angle array in the macro repeats
    // the same seven values in the same order, since the graph pairs the two by index.
    AnalysisSelection.values = Doubles({0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0});
    // In each toarray the stack holds the array name, the index and the value, so the second group
    // stores 15 at index 1 of angle. The layer loop fills layertop and layerbottom the same way,
    // with index.layer as the index, before graph.data loads the mid-layer stress.
    PagePtr page = Run("graph.type polar\n"
                       "graph.xaxis angle\n"
                       "( \"angle\" 0 0 toarray ) ( \"angle\" 1 15 toarray ) ( \"angle\" 2 30 toarray )\n"
                       "( \"angle\" 3 45 toarray ) ( \"angle\" 4 60 toarray ) ( \"angle\" 5 75 toarray )\n"
                       "( \"angle\" 6 90 toarray )\n"
                       "graph.data laminate.E_x\n"
                       "graph.type layer\n"
                       "for.layer\n"
                       "( \"layertop\" index.layer layer.sig_1t toarray )\n"
                       "( \"layerbottom\" index.layer layer.sig_1b toarray )\n"
                       "forend.layer\n"
                       "graph.data layer.sig_1m\n");
    ASSERT_NE(page, nullptr);
    const GraphSeries* modulus = FindGraphSeries(page.get(), "laminate.E_x");
    ASSERT_NE(modulus, nullptr);
    ASSERT_EQ(modulus->values.size(), 7u);
    // Pairs of list index and angle, for example index 3 and 3 * 15 = 45 degrees. The index is
    // stored as a double beside the angle, hence the casts where it is used.
    const double at[3][2] = {{0, 0.0}, {3, 45.0}, {6, 90.0}};
    for (const auto& [index, angle] : at)
        EXPECT_DOUBLE_EQ(modulus->values[static_cast<size_t>(index)], AtAngle(VRL_E_x, angle)) << angle;
    // Quasi-isotropic: the same modulus in every direction.
    EXPECT_NEAR(modulus->values[3] / modulus->values[0], 1.0, 1e-9);

    AppRecordingPainter painter(8, 16);
    // The pictures and their curve points checked below are read after this layout, which works
    // with the recording painter and needs no screen.
    LayoutResultPage(&painter, page.get(), 1);
    const ResultElement* polar = nullptr;
    const ResultElement* layer = nullptr;
    // The graphs are found by their kind, so the test does not depend on where they stand among
    // the page's elements.
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_GRAPH_POLAR)
            polar = &element;
        if (element.kind == RE_GRAPH_LAYER)
            layer = &element;
    }
    ASSERT_NE(polar, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(polar->picture, nullptr);
    ASSERT_TRUE(polar->picture->drawn);
    // Each curve point lies at the radius of E_x at its angle.
    const GraphPicture& circle = *polar->picture;
    const double D = circle.plotWidth;
    // The circle touches the plot's edges, so its centre is half the plot width in from the left
    // and from the top.
    const double cx = circle.plotLeft + D / 2, cy = circle.plotTop + D / 2;
    const double span = circle.y.maximum - circle.y.minimum;
    for (const auto& [index, angle] : at) {
        const GraphPoint& point = circle.curves[0][static_cast<size_t>(index)];
        const double radius = std::hypot(point.x - cx, point.y - cy);
        // Turns the drawn radius back into a modulus: the centre stands for the axis minimum and
        // the rim, at D / 2, for its maximum. A point at radius D / 4 would read as the middle of
        // the range. The tolerance scales with the range because the modulus is a large number.
        EXPECT_NEAR(circle.y.minimum + radius / (D / 2) * span, AtAngle(VRL_E_x, angle), 1e-6 * span) << angle;
    }
    ASSERT_NE(layer->picture, nullptr);
    ASSERT_TRUE(layer->picture->drawn);
    EXPECT_EQ(layer->picture->bands.size(), 8u);
    EXPECT_EQ(layer->layerCount, 8);

    // The same page in a result window on the screen: both graphs are laid
    // out with the screen's fonts and painted, the polar curve still at E_x.
    AppUseQtPlatform();
    RunMode = RUN_WINDOWED;
    // The page now goes to the result window, so the unique_ptr must let go of it; otherwise its
    // destructor would free a page that was handed on.
    ResultPage* shown = page.release();
    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, shown));
    ASSERT_NE(view, nullptr);
    AppDeliverPostedMessages();
    QWidget* window = view->asQWidget();
    window->resize(700, 1200);
    // The last argument packs the new size into one number, the width in the low 16 bits and the
    // height above: 1200 * 65536 + 700 = 78643900. It has to agree with the resize just before.
    AppDispatchMessage(view, 6, 700 + 65536 * 1200);
    // Grabbing renders the widget into a pixmap, which makes the window paint without waiting for
    // the event loop.
    const QPixmap shot = window->grab();
    // An unset variable gives an empty string, and then no picture is saved.
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        shot.save(folder + "/result_window_polar_and_layer.png");
    EXPECT_GT(shown->paintCount, 0);
    int drawn = 0;
    for (int i = 0; i < shown->count; ++i) {
        const ResultElement& element = shown->Element(i);
        if (element.kind != RE_GRAPH_POLAR && element.kind != RE_GRAPH_LAYER)
            continue;
        ASSERT_NE(element.picture, nullptr);
        drawn += element.picture->drawn ? 1 : 0;
        if (element.kind != RE_GRAPH_POLAR)
            continue;
        const GraphPicture& onScreen = *element.picture;
        // The scale is taken afresh from the picture on the screen, since a layout with other
        // fonts may give another plot width or axis range than the recorded one.
        const double d = onScreen.plotWidth, range = onScreen.y.maximum - onScreen.y.minimum;
        for (const auto& [index, angle] : at) {
            const GraphPoint& point = onScreen.curves[0][static_cast<size_t>(index)];
            const double radius = std::hypot(point.x - (onScreen.plotLeft + d / 2), point.y - (onScreen.plotTop + d / 2));
            EXPECT_NEAR(onScreen.y.minimum + radius / (d / 2) * range, AtAngle(VRL_E_x, angle), 1e-6 * range) << angle;
        }
    }
    EXPECT_EQ(drawn, 2);
    CloseAllResultWindows();
    // Objects given to deleteLater are destroyed when their deferred delete events are handled. No
    // event loop runs here, so those events are sent by hand, while the Qt platform is still in
    // use.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The run mode and the platform are global and go back to the headless state for the tests
    // that follow.
    RunMode = 0;
    AppUseHeadlessPlatform();
}

} // namespace
