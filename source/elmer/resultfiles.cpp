// The solver's result files read back into the work model (nodal
// displacements, shell and beam element resultants, natural frequencies and
// buckling load factors), the FE model item "ELMER_POST" that receives them,
// and the extremes of every result quantity over the shell elements.
#include "elmer/elmer.h"
#include "elmer/elmer_internal.h"

#include "feexchange/feexchange.h"
#include "fes/fes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The longest result line read; a longer one makes the file unreadable.
constexpr size_t ResultLineLimit = 4096;

// One line of a result file without its line end (LF or CRLF); End at the end
// of the file, TooLong for a line past the limit.
LineRead NextLine(std::istream& in, std::string& line)
{
    const LineRead read = ReadLimitedLine(in, line, ResultLineLimit);
    if (read == LineRead::Line && !line.empty() && line.back() == '\r')
        line.pop_back();
    return read;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Replaces each table by a new empty double table for `capacity` values (64
// when 0).
void RenewDoubleTables(std::initializer_list<Array**> tables, int capacity)
{
    for (Array** table : tables) {
        DeleteArray(table);
        *table = CreateArray(capacity > 0 ? capacity : 64, SK_DBL_TBL);
    }
}

int ElementCount(const FeWorkModel& model)
{
    return model.elemType != nullptr ? model.elemType->count : 0;
}

// The eigenvalue lines "k (re , im )" after `headerCount` header numbers,
// each on a line of its own: the header numbers and the real parts, at most as
// many as the first header number says. False when the file is missing, a
// header is unreadable or the file ends early; the real parts read so far stay.
bool ReadEigenvalueFile(const char* name, int headerCount, std::vector<double>& header, std::vector<double>& values)
{
    std::ifstream in(ElmerFilePath(name), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (static_cast<int>(header.size()) < headerCount) {
        if (NextLine(in, line) != LineRead::Line)
            return false;
        if (IsBlank(line))
            continue;
        char* end = nullptr;
        const double value = std::strtod(line.c_str(), &end);
        if (end == line.c_str())
            return false;
        header.push_back(value);
    }
    const int count = static_cast<int>(header[0]);
    while (static_cast<int>(values.size()) < count) {
        if (NextLine(in, line) != LineRead::Line)
            return false;
        if (IsBlank(line))
            continue;
        int mode = 0;
        double re = 0.0, im = 0.0;
        if (std::sscanf(line.c_str(), "%d (%lf , %lf )", &mode, &re, &im) != 3)
            return false;
        values.push_back(re);
    }
    return true;
}

struct Quantity {
    int minVar, maxVar, minElementVar, maxElementVar;
};

// The value of table `var` at `row` of the item; undefined for a missing row.
double RowValue(Handle item, int var, int row)
{
    return row < GetItemTblCount(var, item) ? GetItemDoubleTblVar(var, item, row) : DBL_MAX;
}

double InverseRF(double rf)
{
    if (rf == DBL_MAX || rf == RF_CRIT)
        return rf;
    if (rf == DBL_INF)
        return 0.0;
    return 1.0 / rf;
}

void CopyFailureTexts(Handle item, int row)
{
    for (const auto& [target, source] :
         {std::pair{VRIM_FailureMode_RF_min, VRIM_FailureMode}, {VRIM_CritLayers_RF_min, VRIM_CritLayers}}) {
        const char* text = row < GetItemTblCount(source, item) ? GetItemStrTblVar(source, item, row) : nullptr;
        SetItemStringVar(target, item, text == nullptr || text == NullText ? "-" : text);
    }
}

} // namespace

void ReadElmerShellResult(FeWorkModel& model)
{
    const int nodeCount = model.nodeX != nullptr ? model.nodeX->count : 0;
    RenewDoubleTables({&model.nodeDx, &model.nodeDy, &model.nodeDz}, nodeCount);
    Array* const tables[] = {model.nodeDx, model.nodeDy, model.nodeDz};
    std::ifstream in(ElmerFilePath("Shell.result"), std::ios::binary);
    if (!in) {
        model.resultReadFailed = 1;
        return;
    }
    int component = 0;
    bool values = false;
    int skip = 0;
    std::string line;
    for (LineRead read; (read = NextLine(in, line)) != LineRead::End;) {
        if (read == LineRead::TooLong) {
            model.resultReadFailed = 1;
            return;
        }
        if (line.find("deflection") != std::string::npos) {
            component = line.size() > 11 ? std::atoi(line.c_str() + 11) : 0;
            values = false;
            skip = 0;
        } else if (component < 1 || component > 3) {
            continue;
        } else if (skip > 0) {
            if (--skip == 0)
                values = true;
        } else if (line.find("Perm: use previous") != std::string::npos) {
            values = true;
        } else if (line.find("Perm:") != std::string::npos) {
            skip = line.size() > 6 ? std::atoi(line.substr(6, 12).c_str()) : 0;
            values = skip <= 0;
            skip = skip > 0 ? skip : 0;
        } else if (values) {
            Array* table = tables[component - 1];
            SetDoubleArrayElem(table->count, table, std::strtod(line.c_str(), nullptr));
        }
    }
    // Every component holds the same whole number of node sets (one per mode).
    const int count = model.nodeDx->count;
    if (nodeCount == 0 || count == 0 || count % nodeCount != 0 || model.nodeDy->count != count ||
        model.nodeDz->count != count)
        model.resultReadFailed = 1;
}

void CreateElmerPostImportItem(FeWorkModel& model)
{
    model.feItem = CreateStoreItem(IT_FEIMPORT);
    if (model.feItem == nullptr)
        return;
    SetItemStringVar(VRIM_Name, model.feItem, "ELMER_POST");
    SetItemIntVar(VRIM_Type, 6, model.feItem);
}

void ComputeElementDisplacements(const FeWorkModel& model)
{
    const Array* corners[] = {model.elemN1, model.elemN2, model.elemN3, model.elemN4,
                              model.elemN5, model.elemN6, model.elemN7, model.elemN8};
    const int nodeCount = model.nodeX != nullptr ? model.nodeX->count : 0;
    for (int i = 0, count = ElementCount(model); i < count; ++i) {
        const int type = GetIntArrayElem(model.elemType, i);
        const int slots = type == 1 ? 4 : (type == 11 || type == 12) ? 8 : 2;
        double sum[3] = {0.0, 0.0, 0.0};
        int nodes = 0;
        for (int k = 0; k < slots; ++k) {
            const int node = GetIntArrayElem(corners[k], i);
            if (node < 0 || node >= nodeCount)
                continue;
            sum[0] += GetDoubleArrayElem(model.nodeDx, node);
            sum[1] += GetDoubleArrayElem(model.nodeDy, node);
            sum[2] += GetDoubleArrayElem(model.nodeDz, node);
            ++nodes;
        }
        const double share = nodes > 0 ? 1.0 / nodes : 0.0;
        SetItemDoubleTblVar(i, sum[0] * share, VRIM_E_dx, model.feItem);
        SetItemDoubleTblVar(i, sum[1] * share, VRIM_E_dy, model.feItem);
        SetItemDoubleTblVar(i, sum[2] * share, VRIM_E_dz, model.feItem);
    }
}

void ReadElmerElementForces(FeWorkModel& model)
{
    RenewDoubleTables({&model.elemF1, &model.elemF2, &model.elemF3, &model.elemM1, &model.elemM2, &model.elemM3,
                       &model.elemQ1, &model.elemQ2},
                      model.shellElementCount);
    Array* const tables[] = {model.elemF1, model.elemF2, model.elemF3, model.elemM1,
                             model.elemM2, model.elemM3, model.elemQ1, model.elemQ2};
    std::ifstream in(ElmerFilePath("elmforce.txt"), std::ios::binary);
    if (!in) {
        model.resultReadFailed = 1;
        return;
    }
    std::string line;
    for (LineRead read; (read = NextLine(in, line)) != LineRead::End;) {
        if (read == LineRead::TooLong) {
            model.resultReadFailed = 1;
            return;
        }
        if (IsBlank(line))
            continue;
        int index = -1;
        double s[8];
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %lf", &index, &s[0], &s[1], &s[2], &s[3],
                        &s[4], &s[5], &s[6], &s[7]) != 9 ||
            index < 0 || index >= model.shellElementCount) {
            model.resultReadFailed = 1;
            return;
        }
        for (int k = 0; k < 8; ++k)
            SetDoubleArrayElem(index, tables[k], s[k]);
    }
}

void RotateShellElementResults(FeWorkModel& model)
{
    Array* tables[] = {model.elemF1, model.elemF2, model.elemF3, model.elemM1,
                       model.elemM2, model.elemM3, model.elemQ1, model.elemQ2};
    for (int i = 0, count = ElementCount(model); i < count; ++i) {
        if (GetIntArrayElem(model.elemType, i) != 1)
            continue;
        const double angle = GetDoubleArrayElem(model.laminateAngles, GetIntArrayElem(model.elemLaminate, i) + 1);
        double in[8], out[8];
        for (int k = 0; k < 8; ++k)
            in[k] = GetDoubleArrayElem(tables[k], i);
        RotateShellResultants(-angle, in, out);
        for (int k = 0; k < 8; ++k)
            SetDoubleArrayElem(i, tables[k], out[k]);
    }
}

void ReadElmerBeamForces(FeWorkModel& model)
{
    std::ifstream in(ElmerFilePath("bforce.txt"), std::ios::binary);
    if (!in)
        return;
    Array* tables[] = {model.elemF1, model.elemF2, model.elemF3, model.elemM1, model.elemM2, model.elemM3};
    const int elements = ElementCount(model);
    std::string line;
    for (LineRead read; (read = NextLine(in, line)) != LineRead::End;) {
        if (read == LineRead::TooLong) {
            model.resultReadFailed = 1;
            return;
        }
        if (IsBlank(line))
            continue;
        const char* cursor = line.c_str();
        char* end = nullptr;
        const long number = std::strtol(cursor, &end, 10);
        const bool numbered = end != cursor;
        double values[18];
        int read18 = 0;
        for (cursor = end; numbered && read18 < 18; cursor = end) {
            values[read18] = std::strtod(cursor, &end);
            if (end == cursor)
                break;
            ++read18;
        }
        if (read18 != 18 || number < 1 || number > elements) {
            model.resultReadFailed = 1;
            return;
        }
        for (int k = 0; k < 6; ++k)
            SetDoubleArrayElem(static_cast<int>(number) - 1, tables[k], -values[12 + k]);
    }
}

void ReadElmerForceResults(FeWorkModel& model)
{
    const double f = model.referencePlane == 0 ? 0.5 : model.referencePlane == 2 ? -0.5 : 0.0;
    const bool surfaceBased = (model.analysisFlags & 0x400) != 0;
    const bool correction = !(surfaceBased && model.referencePlane == 1);
    ReadElmerElementForces(model);
    if (correction)
        for (int i = 0; i < model.shellElementCount; ++i) {
            if ((GetIntArrayElem(model.elemFlags, i) & 8) == 0)
                continue;
            const Handle laminate =
                GetHandleArrayElem(model.laminates, GetIntArrayElem(model.elemLaminate, i));
            const double e = surfaceBased ? GetItemDoubleVar(VRL_h, laminate) * f
                                          : -GetItemDoubleVar(VRL_zOffset, laminate);
            Array* N[] = {model.elemF1, model.elemF2, model.elemF3};
            Array* M[] = {model.elemM1, model.elemM2, model.elemM3};
            for (int k = 0; k < 3; ++k) {
                const double moment = GetDoubleArrayElem(M[k], i);
                const double shift = GetDoubleArrayElem(N[k], i) * e;
                SetDoubleArrayElem(i, M[k], moment == DBL_MAX ? shift : moment + shift);
            }
        }
    RotateShellElementResults(model);
    if (model.stiffenerBeamElementCount != 0)
        ReadElmerBeamForces(model);
}

std::vector<double> ReadNaturalFrequencies()
{
    std::vector<double> header, eigenvalues;
    ReadEigenvalueFile("nfreq.txt", 1, header, eigenvalues);
    std::vector<double> frequencies;
    for (double lambda : eigenvalues)
        frequencies.push_back(lambda >= 0.0 ? std::sqrt(lambda) : DBL_MAX);
    return frequencies;
}

std::vector<double> ReadBucklingLoadFactors()
{
    const Handle options = GetCurrentItem(IT_GENERAL);
    const double a = options != nullptr ? GetItemDoubleVar(VRG_FoSv, options) : 0.0;
    const double b = options != nullptr ? GetItemDoubleVar(VRG_SF_g, options) : 0.0;
    std::vector<double> header, eigenvalues;
    ReadEigenvalueFile("stabres.txt", 2, header, eigenvalues);
    std::vector<double> factors;
    const double divisor = b * a;
    const bool given = divisor != 0.0 && std::isfinite(divisor) && a < DBL_MAX && b < DBL_MAX;
    for (double value : eigenvalues)
        factors.push_back(given ? header[1] * value / divisor : DBL_MAX);
    return factors;
}

namespace {

// The values into the rows of the current FE import item's table `var`.
void StoreModeValues(int var, const std::vector<double>& values)
{
    const Handle item = GetCurrentItem(IT_FEIMPORT);
    for (size_t i = 0; item != nullptr && i < values.size(); ++i)
        SetItemDoubleTblVar(static_cast<int>(i), values[i], var, item);
}

} // namespace

void StoreNaturalFrequencies()
{
    if (GetCurrentItem(IT_FEIMPORT) != nullptr)
        StoreModeValues(VRIM_mode_f, ReadNaturalFrequencies());
}

void StoreBucklingLoadFactors()
{
    if (GetCurrentItem(IT_FEIMPORT) != nullptr)
        StoreModeValues(VRIM_mode_RF, ReadBucklingLoadFactors());
}

void ComputeFeResultExtremes()
{
    const Handle item = GetCurrentItem(IT_FEIMPORT);
    if (item == nullptr)
        return;
    const int n = GetItemTblCount(VRIM_E_n1, item);
    enum { SUM, UX, UY, UZ, NX, NY, NXY, MX, MY, MXY, QX, QY, RF, INVRF, QUANTITIES };
    static const Quantity quantities[QUANTITIES] = {
        {VRIM_U_sum_min, VRIM_U_sum_max, VRIM_U_sum_min_E, VRIM_U_sum_max_E},
        {VRIM_U_x_min, VRIM_U_x_max, VRIM_U_x_min_E, VRIM_U_x_max_E},
        {VRIM_U_y_min, VRIM_U_y_max, VRIM_U_y_min_E, VRIM_U_y_max_E},
        {VRIM_U_z_min, VRIM_U_z_max, VRIM_U_z_min_E, VRIM_U_z_max_E},
        {VRIM_N_x_min, VRIM_N_x_max, VRIM_N_x_min_E, VRIM_N_x_max_E},
        {VRIM_N_y_min, VRIM_N_y_max, VRIM_N_y_min_E, VRIM_N_y_max_E},
        {VRIM_N_xy_min, VRIM_N_xy_max, VRIM_N_xy_min_E, VRIM_N_xy_max_E},
        {VRIM_M_x_min, VRIM_M_x_max, VRIM_M_x_min_E, VRIM_M_x_max_E},
        {VRIM_M_y_min, VRIM_M_y_max, VRIM_M_y_min_E, VRIM_M_y_max_E},
        {VRIM_M_xy_min, VRIM_M_xy_max, VRIM_M_xy_min_E, VRIM_M_xy_max_E},
        {VRIM_Q_x_min, VRIM_Q_x_max, VRIM_Q_x_min_E, VRIM_Q_x_max_E},
        {VRIM_Q_y_min, VRIM_Q_y_max, VRIM_Q_y_min_E, VRIM_Q_y_max_E},
        {VRIM_RF_min, VRIM_RF_max, VRIM_RF_min_E, VRIM_RF_max_E},
        {VRIM_invRF_min, VRIM_invRF_max, VRIM_invRF_min_E, VRIM_invRF_max_E},
    };
    static const int sources[] = {0,       VRIM_E_dx, VRIM_E_dy, VRIM_E_dz, VRIM_f1, VRIM_f2, VRIM_f3,
                                  VRIM_m1, VRIM_m2,   VRIM_m3,   VRIM_q1,   VRIM_q2, VRIM_RF, VRIM_RF};
    bool first = true;
    for (int d = 0; d < n; ++d) {
        if (d >= GetItemTblCount(VRIM_E_type, item) || GetItemIntTblVar(VRIM_E_type, item, d) != 1)
            continue;
        double v[QUANTITIES];
        for (int q = UX; q < QUANTITIES; ++q)
            v[q] = RowValue(item, sources[q], d);
        v[SUM] = (v[UX] == DBL_MAX || v[UY] == DBL_MAX || v[UZ] == DBL_MAX)
                     ? DBL_MAX
                     : std::sqrt(v[UX] * v[UX] + v[UY] * v[UY] + v[UZ] * v[UZ]);
        v[INVRF] = InverseRF(v[RF]);
        for (int q = 0; q < QUANTITIES; ++q) {
            const Quantity& quantity = quantities[q];
            if (first) {
                SetItemDoubleVar(v[q], quantity.minVar, item);
                SetItemDoubleVar(v[q], quantity.maxVar, item);
                SetItemIntVar(quantity.minElementVar, d, item);
                SetItemIntVar(quantity.maxElementVar, d, item);
                if (q == RF)
                    CopyFailureTexts(item, d);
                continue;
            }
            if (GetItemDoubleVar(quantity.minVar, item) > v[q]) {
                SetItemDoubleVar(v[q], quantity.minVar, item);
                SetItemIntVar(quantity.minElementVar, d, item);
                if (q == RF)
                    CopyFailureTexts(item, d);
            }
            if (GetItemDoubleVar(quantity.maxVar, item) < v[q]) {
                SetItemDoubleVar(v[q], quantity.maxVar, item);
                SetItemIntVar(quantity.maxElementVar, d, item);
            }
        }
        first = false;
    }
}

int StoreElmerRunResults(FeWorkModel& model)
{
    model.resultReadFailed = 0;
    ReadElmerShellResult(model);
    CreateElmerPostImportItem(model);
    if (model.feItem == nullptr)
        return 0;
    ComputeElementDisplacements(model);
    ReadElmerForceResults(model);
    if (model.resultReadFailed) {
        DeleteStoreItem(model.feItem);
        model.feItem = nullptr;
        ReportRunFailure("The solver's result files could not be read; no results were stored.");
        return 0;
    }
    StoreFeModelNodes(model);
    StoreFeModelElements(model);
    if ((model.analysisFlags & (0x80 | 0x100)) != 0)
        EvaluateFeElementFailures(model);
    StoreFeModelNodeDisplacements(model);
    StoreFeModelElementResults(model);
    SetCurrentItem(model.feItem);
    if (model.analysisFlags & 0x2)
        StoreNaturalFrequencies();
    else if (model.analysisFlags & 0x4)
        StoreBucklingLoadFactors();
    else
        ComputeFeResultExtremes();
    return 1;
}
