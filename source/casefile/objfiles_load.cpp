// The laminate load and plate load definition readers.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "editors/editors.h"
#include "panel/panel.h"

#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>

namespace {

constexpr int LOAD_ROWS = 12;
using LoadTable = std::array<std::array<double, 2>, LOAD_ROWS>;

// In the order of the value rows in the file. ClearLoadValueTable and LoadRowQuantity go by the
// same row positions, so a change of order has to be made in all three.
const int LoadRowVars[LOAD_ROWS] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3,
                                    VRD_q1, VRD_q2, VRD_tt, VRD_tb, VRD_mt, VRD_mb};

void ClearLoadValueTable(LoadTable& table)
{
    // These are the values that omitted rows and empty cells keep: zero for the first eight rows,
    // undefined for the last four, so that no temperature or moisture is taken as given.
    for (int row = 0; row < LOAD_ROWS; ++row)
        table[row][0] = table[row][1] = row < 8 ? 0.0 : UndefinedValue();
}

// The range-check quantity of a row (from 0) for the load type; 0 for none:
// the in-plane (rows 0 to 2) and shear components (6, 7) in the quantity of
// the load dialog's in-plane column, the bending components (3 to 5) in that
// of its bending column, of component set 0.
int LoadRowQuantity(int row, int type)
{
    if (row < 3 || row == 6 || row == 7)
        return GetLoadFieldQuantity(288, 0, type);
    if (row < 6)
        return GetLoadFieldQuantity(289, 0, type);
    // Rows 8 and 9 use the quantity that the laminate reader checks temperatures with, rows 10 and
    // 11 the one for moisture content.
    return row < 10 ? 67 : 44;
}

// Fills one load part from one column of the table. The limits are applied to the scaled value,
// and a value outside them is still stored. Messages count from 1, so row 3 in column 1 is shown
// as (4.row,2.col).
void SetLoadPartValues(Handle part, const LoadTable& table, int column, int type)
{
    for (int row = 0; row < LOAD_ROWS; ++row) {
        const double value = ScaleBatchInputValue(LoadRowVars[row], table[row][column]);
        const int quantity = LoadRowQuantity(row, type);
        if (IsDefinedValue(value) && quantity != 0 && CheckQuantityLimits(quantity, value) != 0) {
            double minimum = 0, maximum = 0;
            GetQuantityLimits(quantity, &minimum, &maximum);
            ObjFileWarning("Load value %g (%u.row,%u.col) out of range [%g, %g]", value,
                           static_cast<unsigned>(row + 1), static_cast<unsigned>(column + 1),
                           minimum, maximum);
        }
        SetItemDoubleVar(value, LoadRowVars[row], part);
    }
}

void CreateLoadFromTable(const std::string& name, const LoadTable& table, const std::string& path,
                         int type, int ordinal)
{
    // Searched before the new load has its name, so that the new one cannot be found as its own
    // predecessor.
    Handle replaced = FindReplacedObject(IT_LOADING, "Load", name);
    Handle loading = CreateStoreItem(IT_LOADING);
    // The load of the same name has not been touched yet and stays when no new one can be made.
    if (loading == nullptr)
        return;
    SetObjFileIdentity(loading, name, path, ordinal);
    SetItemIntVar(VRD_Type, type, loading);
    for (int column = 0; column < 2; ++column) {
        // CreateStoreItem is given no parent, so the load is made current again before each of its
        // two parts.
        SetCurrentItem(loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        if (part == nullptr)
            continue;
        SetItemIntVar(VRD_Part, column, part);
        SetLoadPartValues(part, table, column, type);
    }
    DeleteIfPresent(replaced);
    SetCurrentItem(loading);
}

// A cell for which this is true keeps the default from ClearLoadValueTable. The nan spellings are
// compared as text because a NaN compared with DBL_MAX gives false and would pass as a number.
bool IsEmptyCell(const std::string& token)
{
    return token == "-" || token == "nan" || token == "NaN" ||
           std::fabs(TextToDouble(token.c_str())) >= DBL_MAX;
}

// ---- plate loads ----

struct PlateLoadRow {
    const char* keyword;
    int var;
};

// The position of a row here is also its index in PlateLoadValues, whose size follows from this
// table; a new keyword needs only a new row.
const PlateLoadRow PlateLoadRows[] = {
    {"P", VRTL_P},       {"x_p/a", VRTL_xp}, {"y_p/b", VRTL_yp}, {"p00", VRTL_p00},
    {"p0b", VRTL_p0b},   {"pa0", VRTL_pa0},  {"pab", VRTL_pab},  {"q_xA", VRTL_qxA},
    {"q_xB", VRTL_qxB},  {"y_q/b", VRTL_yq}, {"q_yA", VRTL_qyA}, {"q_yB", VRTL_qyB},
    {"x_q/b", VRTL_xq},
};
constexpr size_t PLATE_LOAD_ROWS = std::size(PlateLoadRows);
using PlateLoadValues = std::array<double, PLATE_LOAD_ROWS>;

PlateLoadValues UndefinedPlateLoad()
{
    PlateLoadValues values;
    values.fill(UndefinedValue());
    return values;
}

// Treats the pressure as a plane over the plate, where p00 + pab = pa0 + p0b, and works out a
// single missing corner from the other three. It reads the corners from the item, so they must be
// stored before the call.
void CompleteCornerPressures(Handle load)
{
    double p00 = GetItemDoubleVar(VRTL_p00, load);
    double pa0 = GetItemDoubleVar(VRTL_pa0, load);
    double p0b = GetItemDoubleVar(VRTL_p0b, load);
    double pab = GetItemDoubleVar(VRTL_pab, load);
    const bool d0 = IsDefinedValue(p00), da = IsDefinedValue(pa0), db = IsDefinedValue(p0b),
               dab = IsDefinedValue(pab);
    bool complete = true;
    if (!d0) {
        // With pa0 = 3, p0b = 2 and pab = 4 this gives p00 = 1. If another corner is missing too,
        // nothing is derived and the values are written back as read.
        if (da && db && dab)
            p00 = pa0 + p0b - pab;
        else
            complete = false;
    }
    if (complete) {
        const bool othersUndefined = !da && !db && !dab;
        const bool othersZero = da && db && dab && pa0 == 0 && p0b == 0 && pab == 0;
        // p00 alone, or with three zeros, means a uniform pressure: p00 = 5 sets all four corners
        // to 5. The test uses d0, so a p00 derived above does not count as given.
        if (d0 && (othersUndefined || othersZero)) {
            pa0 = p0b = pab = p00;
            SetItemIntVar(VRTL_uniform, 1, load);
        } else {
            // At most one of these three steps applies, since each needs the other two corners.
            // With two corners missing none does, and four given corners stay as they are even
            // when they do not lie in a plane.
            if (!IsDefinedValue(pa0) && IsDefinedValue(p0b) && IsDefinedValue(pab))
                pa0 = p00 + pab - p0b;
            if (IsDefinedValue(pa0) && !IsDefinedValue(p0b) && IsDefinedValue(pab))
                p0b = p00 + pab - pa0;
            if (IsDefinedValue(pa0) && IsDefinedValue(p0b) && !IsDefinedValue(pab))
                pab = pa0 + p0b - p00;
        }
    }
    // The three arrays run in the same corner order; each corner goes to its variable and its
    // copy, undefined ones included.
    const int vars[] = {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab};
    const int copies[] = {VRTL_p00i, VRTL_pa0i, VRTL_p0bi, VRTL_pabi};
    const double values[] = {p00, pa0, p0b, pab};
    for (int i = 0; i < 4; ++i) {
        SetItemDoubleVar(values[i], vars[i], load);
        SetItemDoubleVar(values[i], copies[i], load);
    }
}

void CreatePlateLoadFromDefinition(const PlateLoadValues& values, const std::string& name,
                                   const std::string& path, int ordinal)
{
    Handle replaced = FindReplacedObject(IT_PLATELOAD, "Plate load", name);
    Handle load = CreateStoreItem(IT_PLATELOAD);
    if (load == nullptr)
        return;
    SetObjFileIdentity(load, name, path, ordinal);
    for (size_t i = 0; i < PLATE_LOAD_ROWS; ++i)
        SetItemDoubleVar(values[i], PlateLoadRows[i].var, load);
    CompleteCornerPressures(load);
    UpdatePlateLoadKinds(load);
    DeleteIfPresent(replaced);
    SetCurrentItem(load);
}

} // namespace

// Case does not matter. A null or empty word gives 2, the same as FM; an unknown word gives -1,
// with an error only when report is set.
int ParseLoadTypeKeyword(const char* word, int report)
{
    if (word == nullptr || *word == '\0')
        return 2;
    std::string upper = word;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "FM")
        return 2;
    if (upper == "F0")
        return 1;
    if (upper == "NS")
        return 3;
    if (upper == "SC")
        return 4;
    if (report)
        ObjFileError("Unrecognised load type '%s' (specify FM, F0, NS or SC)", upper.c_str());
    return -1;
}

int ReadLoadDefinition(std::FILE* file, const char* path, const char* name, const char* typeWord)
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    // Called after the scope is set, so an error here names the file. A bad type on the command
    // ends the read before any line is taken.
    const int commandType = ParseLoadTypeKeyword(typeWord, 1);
    if (commandType < 0)
        return 0;
    // Separates a type really given from the default, which also yields 2; only a given one can
    // conflict with the file.
    const bool commandGaveType = typeWord != nullptr && *typeWord != '\0';
    int type = commandType;
    ObjFileNames names = StartObjFileNames(name);
    LoadTable table;
    ClearLoadValueTable(table);
    int rows = 0;
    bool surplus = false;

    while (NextObjFileLine(reader)) {
        const KeywordLine line = SplitKeywordLine(reader.line);
        if (line.keyword == "name") {
            if (!line.value || line.value->empty())
                continue;
            // A name line ends the load before it. The first one has no load to end, and rows read
            // ahead of it are cleared below.
            if (names.nameLines > 0 && !names.name.empty())
                CreateLoadFromTable(names.name, table, reader.path, type, names.nameLines);
            ClearLoadValueTable(table);
            rows = 0;
            surplus = false;
            TakeObjFileName(names, "Load", line.value);
            continue;
        }
        // Set by a thirteenth value row; from there even type lines are passed over until a name
        // line clears the flag.
        if (surplus)
            continue;
        if (line.keyword == "type") {
            const std::string word = line.value.value_or("");
            const int fileType = ParseLoadTypeKeyword(word.c_str(), 1);
            if (fileType < 0) {
                type = commandType;
            } else {
                // The file's type wins over the command's. Name lines do not reset it, so it also
                // holds for the loads that follow.
                if (commandGaveType && fileType != commandType)
                    ObjFileWarning("Load type given in two places - using '%s'", word.c_str());
                type = fileType;
            }
            continue;
        }
        if (rows == LOAD_ROWS) {
            ObjFileWarning("More than %d value rows, lines up to the next name line ignored, near '%s'",
                           LOAD_ROWS, reader.line.c_str());
            surplus = true;
            continue;
        }
        const std::vector<std::string> tokens = SplitObjFileTokens(reader.line);
        // Tokens after the second are ignored. A row counts even when both cells are empty, so "-
        // -" keeps its place and the next line fills the following row.
        for (size_t column = 0; column < 2 && column < tokens.size(); ++column)
            if (!IsEmptyCell(tokens[column]))
                table[rows][column] = TextToDouble(tokens[column].c_str());
        ++rows;
    }
    // The last load has no name line after it. With a name from the command alone it is created
    // even when the file holds no value rows.
    if (!names.name.empty())
        CreateLoadFromTable(names.name, table, reader.path, type, names.nameLines);
    else if (rows > 0)
        ObjFileWarning("No name given for load");
    return 1;
}

int ReadPlateLoadDefinition(std::FILE* file, const char* name, const char* path)
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    ObjFileNames names = StartObjFileNames(name);
    PlateLoadValues values = UndefinedPlateLoad();

    while (NextObjFileLine(reader)) {
        const KeywordLine line = SplitKeywordLine(reader.line);
        if (!line.value)
            continue;
        if (line.keyword == "name") {
            // Values are cleared only after a load has been made from them, so those read ahead of
            // the first name line belong to the first load.
            if (names.nameLines > 0 && !names.name.empty()) {
                CreatePlateLoadFromDefinition(values, names.name, reader.path, names.nameLines);
                values = UndefinedPlateLoad();
            }
            TakeObjFileName(names, "Plate load", line.value);
            continue;
        }
        bool known = false;
        for (size_t i = 0; i < PLATE_LOAD_ROWS; ++i) {
            if (line.keyword != PlateLoadRows[i].keyword)
                continue;
            known = true;
            const std::optional<double> value = ReadDecimalPrefix(*line.value);
            // On overflow the warning is already logged and the earlier value stays.
            if (value)
                values[i] = ScaleBatchInputValue(PlateLoadRows[i].var, *value);
        }
        if (!known)
            WarnUnknownObjFileKeyword(line.keyword);
    }
    if (!names.name.empty())
        CreatePlateLoadFromDefinition(values, names.name, reader.path, names.nameLines);
    return 1;
}
