// The named data series of a result page: lists and tables of numbers or texts
// that the macro language fills and the graphs draw.
#include "results/results.h"

#include "store/store.h"

#include <cfloat>

// The list holds its series by unique_ptr, so they go with it and any GraphSeries pointer handed
// out earlier becomes invalid.
void GraphSeriesListDeleter::operator()(GraphSeriesList* list) const
{
    delete list;
}

namespace {

// Creates the list on first use. The page must not be null; callers check that.
GraphSeriesList& SeriesOf(ResultPage* page)
{
    if (!page->graphSeries)
        page->graphSeries.reset(new GraphSeriesList);
    return *page->graphSeries;
}

// The series lives on the heap, so the returned pointer stays valid while the list grows and until
// the list is freed.
GraphSeries* Append(ResultPage* page, std::unique_ptr<GraphSeries> series)
{
    GraphSeriesList& list = SeriesOf(page);
    list.series.push_back(std::move(series));
    return list.series.back().get();
}

// Shape 0 is a plain list and shape 1 a table, whose numbers are in rows and not in values.
bool IsNumberList(const GraphSeries* series)
{
    return series != nullptr && series->shape == 0 && !series->isText;
}

// Widens the limits by one value; DBL_MAX is skipped.
void Widen(double value, double* maximum, double* minimum)
{
    if (value == DBL_MAX)
        return;
    // A limit still at DBL_MAX counts as unset and takes the first value, even though DBL_MAX
    // compares larger than any finite number.
    if (*maximum == DBL_MAX || value > *maximum)
        *maximum = value;
    if (*minimum == DBL_MAX || value < *minimum)
        *minimum = value;
}

} // namespace

// Only SK_STR_TBL makes a text series; any other kind makes a number list.
GraphSeries* AddGraphSeries(int kind, ResultPage* page)
{
    if (page == nullptr)
        return nullptr;
    auto series = std::make_unique<GraphSeries>();
    series->isText = kind == SK_STR_TBL;
    return Append(page, std::move(series));
}

GraphSeries* AddGraphTableSeries(ResultPage* page)
{
    if (page == nullptr)
        return nullptr;
    auto series = std::make_unique<GraphSeries>();
    series->shape = 1;
    return Append(page, std::move(series));
}

// Skips series without a name. If several share a name, the one added first is found.
GraphSeries* FindGraphSeries(const ResultPage* page, const char* name)
{
    if (page == nullptr || name == nullptr || !page->graphSeries)
        return nullptr;
    for (const auto& series : page->graphSeries->series)
        if (series->named && series->name == name)
            return series.get();
    return nullptr;
}

// A null name makes the series unfindable, whereas an empty name still counts as a name.
void SetGraphSeriesName(GraphSeries* series, const char* name)
{
    if (series == nullptr)
        return;
    series->named = name != nullptr;
    series->name = name != nullptr ? name : "";
}

// The name is not checked against existing series. DrawnGraphSeries looks it up when drawing, so
// it may be listed before its series is added. Returns 1 when stored, otherwise 0.
int AddGraphDrawName(ResultPage* page, const char* name)
{
    if (page == nullptr || name == nullptr)
        return 0;
    SeriesOf(page).drawNames.emplace_back(name);
    return 1;
}

// Returns 0.0 for a null series, a wrong type or a bad index, which can't be told apart from a
// stored zero.
double GraphSeriesValue(const GraphSeries* series, int index)
{
    if (!IsNumberList(series) || index < 0 || index >= static_cast<int>(series->values.size()))
        return 0.0;
    return series->values[static_cast<size_t>(index)];
}

// Grows the list as needed: setting index 4 in an empty list stores five values, the first four
// 0.0. Those zeros count in GraphSeriesRange.
void SetGraphSeriesValue(GraphSeries* series, int index, double value)
{
    if (!IsNumberList(series) || index < 0)
        return;
    if (index >= static_cast<int>(series->values.size()))
        series->values.resize(static_cast<size_t>(index) + 1, 0.0);
    series->values[static_cast<size_t>(index)] = value;
}

const char* GraphSeriesText(const GraphSeries* series, int index)
{
    if (series == nullptr || !series->isText || index < 0 || index >= static_cast<int>(series->texts.size()))
        return NullText;
    return series->texts[static_cast<size_t>(index)].c_str();
}

// Fills gaps with empty strings when the index is past the end, and stores null text as empty.
void SetGraphSeriesText(GraphSeries* series, int index, const char* text)
{
    if (series == nullptr || !series->isText || series->shape != 0 || index < 0)
        return;
    if (index >= static_cast<int>(series->texts.size()))
        series->texts.resize(static_cast<size_t>(index) + 1);
    series->texts[static_cast<size_t>(index)] = text != nullptr ? text : "";
}

// Rows are made on demand and can differ in length. Setting row 2, column 3 in an empty table
// leaves rows 0 and 1 null and gives row 2 four cells.
void SetGraphTableValue(GraphSeries* series, int row, int column, double value)
{
    if (series == nullptr || series->shape != 1 || row < 0 || column < 0)
        return;
    if (row >= static_cast<int>(series->rows.size()))
        series->rows.resize(static_cast<size_t>(row) + 1);
    auto& cells = series->rows[static_cast<size_t>(row)];
    if (!cells)
        cells = std::make_unique<std::vector<double>>();
    if (column >= static_cast<int>(cells->size()))
        cells->resize(static_cast<size_t>(column) + 1, 0.0);
    (*cells)[static_cast<size_t>(column)] = value;
}

// Widens the limits it is given, so set both to DBL_MAX before the first series. Maximum comes
// before minimum here, the reverse of GraphTableRange.
void GraphSeriesRange(const GraphSeries* series, double* maximum, double* minimum)
{
    if (!IsNumberList(series))
        return;
    for (double value : series->values)
        Widen(value, maximum, minimum);
}

void GraphTableRange(const GraphSeries* series, double* minimum, double* maximum)
{
    if (series == nullptr || series->shape != 1 || series->rows.empty() || !series->rows[0])
        return;
    // The first row sets the width. Cells missing from later rows count as 0, and cells beyond
    // that width are ignored.
    size_t columns = series->rows[0]->size();
    for (const auto& row : series->rows)
        for (size_t column = 0; column < columns; ++column)
            Widen(row && column < row->size() ? (*row)[column] : 0.0, maximum, minimum);
}

// Adds to the given limits as GraphSeriesRange does; a null array leaves them alone.
void ArrayRange(const Array* array, double* maximum, double* minimum)
{
    if (array == nullptr)
        return;
    for (int n = 0; n < array->count; ++n)
        Widen(GetDoubleArrayElem(array, n), maximum, minimum);
}

// Pointers from FindGraphSeries are invalid after this. A later add starts a new list through
// SeriesOf.
void FreeGraphSeriesList(ResultPage* page)
{
    if (page != nullptr)
        page->graphSeries.reset();
}
