// The import of ABAQUS ASCII results files: the section force records of the
// shell element sets (S3R, S4R, S8R) are collected per set, the user chooses
// one set (FEIMPORTELSETDLG) and its records become the data points of the
// current FE import item.
//
// A record starts with '*' and runs on over any number of lines; its integer
// fields are "I", a two-digit width and the digits, its texts "A" and eight
// characters, its numbers "D" fields with "D" as the exponent mark.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "gui/gui.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int SetCombo = 627;
constexpr int HelpElementSet = 90;

// One section force record: d0..d2 membrane forces, d3, d4 transverse shear
// forces, d5..d7 moments, in FE units; the element and integration point of
// the element header before it.
struct AbaqusSectionForceRecord {
    double d[9] = {};
    int element = 0;
    int point = 0;
};

struct AbaqusElementSet {
    std::string name; // as in the file, blanks included
    std::vector<AbaqusSectionForceRecord> records;
};

// What the last reading found; kept until the element set dialog ends.
struct AbaqusReading {
    std::vector<AbaqusElementSet> sets;
    std::unordered_map<std::string, size_t> setIndex;
    int currentSet = -1;
    int element = 0;
    int point = 0;
    int recordCount = 0;
};
AbaqusReading Reading;

// A record that could not be read: why.
struct RecordError {
    std::string what;
};

bool Contains(std::string_view record, std::string_view text)
{
    return record.find(text) != std::string_view::npos;
}

// The output request definition of a shell element set (record key 1911).
bool ReadAbaqusSetRecord(std::string_view record)
{
    if (!Contains(record, "*I 15I 41911I 10A"))
        return false;
    if (!Contains(record, "AS3R") && !Contains(record, "AS4R") && !Contains(record, "AS8R"))
        return false;
    const std::string name = record.size() > 26 ? std::string(record.substr(17, record.size() - 26)) : std::string();
    auto [found, added] = Reading.setIndex.try_emplace(name, Reading.sets.size());
    if (added)
        Reading.sets.push_back({name, {}});
    Reading.currentSet = static_cast<int>(found->second);
    return true;
}

// The integer of an "I" field word: from its second character up to the
// first "I".
int FieldInteger(const std::optional<std::string>& word, const char* what)
{
    if (!word || word->size() < 2)
        throw RecordError{std::string("element header without ") + what};
    const std::string digits = word->substr(1, word->find('I') == std::string::npos ? std::string::npos
                                                                                      : word->find('I') - 1);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || end == digits.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        throw RecordError{std::string("element header with a bad ") + what};
    return static_cast<int>(value);
}

// The element header (record key 1): element and integration point numbers.
bool ReadAbaqusElementHeader(std::string_view record)
{
    if (!Contains(record, "*I 211I 11"))
        return false;
    const std::string text(record);
    Reading.element = FieldInteger(GetBlankPrecededWord(text, 3), "element number");
    Reading.point = FieldInteger(GetBlankPrecededWord(text, 4), "integration point number");
    return true;
}

// The numbers of the D fields of a record: a "D" opens a number, the next "D"
// is its exponent mark, the one after that opens the next number.
std::vector<double> DoubleFields(std::string_view record)
{
    std::vector<double> values;
    std::string number;
    bool open = false, inExponent = false;
    auto close = [&] {
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        while (end != nullptr && *end == ' ')
            ++end;
        if (number.empty() || end == number.c_str() || *end != '\0')
            throw RecordError{"bad number '" + number.substr(0, 40) + "'"};
        values.push_back(value);
        number.clear();
    };
    for (char c : record) {
        if (c != 'D') {
            if (open)
                number += c;
            continue;
        }
        if (!open) {
            open = true;
        } else if (!inExponent) {
            number += 'E';
            inExponent = true;
        } else {
            close();
            inExponent = false;
        }
    }
    if (open)
        close();
    return values;
}

// A section force record (key 13) of nine (record length 11) or eight
// (length 10) numbers, stored in the current set.
bool ReadAbaqusSectionForces(std::string_view record, std::string_view mark, size_t numbers)
{
    if (!Contains(record, mark) || Reading.currentSet < 0)
        return false;
    const std::vector<double> values = DoubleFields(record.substr(record.find(mark) + mark.size()));
    if (values.size() < numbers)
        throw RecordError{"section force record with " + std::to_string(values.size()) + " numbers, " +
                          std::to_string(numbers) + " expected"};
    AbaqusSectionForceRecord stored;
    if (numbers == 9) {
        for (int i = 0; i < 5; ++i)
            stored.d[i] = values[i];
        for (int i = 5; i < 8; ++i)
            stored.d[i] = values[i + 1];
        stored.d[8] = values[8];
    } else {
        for (int i = 0; i < 8; ++i)
            stored.d[i] = values[i];
    }
    stored.element = Reading.element;
    stored.point = Reading.point;
    Reading.sets[Reading.currentSet].records.push_back(stored);
    ++Reading.recordCount;
    return true;
}

void OfferRecord(std::string_view record)
{
    if (record.empty() || ReadAbaqusSetRecord(record) || ReadAbaqusElementHeader(record))
        return;
    if (!ReadAbaqusSectionForces(record, "*I 211I 213", 9))
        ReadAbaqusSectionForces(record, "*I 210I 213", 8);
}

// The sets that hold records, in file order.
std::vector<const AbaqusElementSet*> SetsWithRecords()
{
    std::vector<const AbaqusElementSet*> sets;
    for (const AbaqusElementSet& set : Reading.sets)
        if (!set.records.empty())
            sets.push_back(&set);
    return sets;
}

// Writes the records of the set as the data points of the current FE import
// item; 0 without one.
int CreateAbaqusDataPoints(const AbaqusElementSet& set)
{
    Handle item = GetCurrentItem(IT_FEIMPORT);
    if (item == nullptr)
        return 0;
    const double L = GetFeScale(VRG_fescale_length);
    const double F = GetFeScale(VRG_fescale_force);
    const double dz = FeImportDialogState.referenceDistance;
    SetItemIntVar(VRIM_LoadType, 2, item);
    SetItemIntVar(VRIM_Type, 0, item);
    SetItemIntVar(VRIM_dp_idType, 6, item);
    for (int var : {VRIM_E, VRIM_I, VRIM_N, VRIM_f1, VRIM_f2, VRIM_f3, VRIM_q1, VRIM_q2, VRIM_m1, VRIM_m2, VRIM_m3,
                    VRIM_RF, VRIM_RF_c, VRIM_RF_v, VRIM_CritLay, VRIM_CritLayers, VRIM_FailureMode})
        ClearItemTblVar(var, item);
    const int count = static_cast<int>(set.records.size());
    for (int k = 0; k < count; ++k) {
        const AbaqusSectionForceRecord& r = set.records[k];
        SetItemIntTblVar(VRIM_E, k, item, r.element);
        SetItemIntTblVar(VRIM_I, k, item, r.point);
        SetItemIntTblVar(VRIM_N, k, item, 0);
        // Forces per length: FE force / FE length to N/m.
        const double n[3] = {r.d[0] * L / F, r.d[1] * L / F, r.d[2] * L / F};
        SetItemDoubleTblVar(k, n[0], VRIM_f1, item);
        SetItemDoubleTblVar(k, n[1], VRIM_f2, item);
        SetItemDoubleTblVar(k, n[2], VRIM_f3, item);
        SetItemDoubleTblVar(k, r.d[3] * L / F, VRIM_q1, item);
        SetItemDoubleTblVar(k, r.d[4] * L / F, VRIM_q2, item);
        // Moments per length about the reference surface dz (m) away: the
        // membrane force in N/m times dz plus the file's moment in N.
        SetItemDoubleTblVar(k, n[0] * dz + r.d[5] / F, VRIM_m1, item);
        SetItemDoubleTblVar(k, n[1] * dz + r.d[6] / F, VRIM_m2, item);
        SetItemDoubleTblVar(k, n[2] * dz + r.d[7] / F, VRIM_m3, item);
        for (int var : {VRIM_RF, VRIM_RF_c, VRIM_RF_v})
            SetItemDoubleTblVar(k, DBL_MAX, var, item);
        for (int var : {VRIM_CritLay, VRIM_CritLayers, VRIM_FailureMode})
            SetItemStrTblVar(var, item, k, "null");
    }
    SetItemIntVar(VRIM_no_data_pts, count, item);
    return 1;
}

void FillAbaqusSetChoice(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, SetCombo);
    AppCombo_Clear(combo);
    for (const AbaqusElementSet* set : SetsWithRecords())
        AppCombo_Insert(set->name.c_str(), combo, -1);
    AppCombo_SetIndex(combo, 0);
}

const ControlTemplate ElementSetControls[] = {
    {CT_LABEL, 681, "DLG_15", 6, 10, 50, 8, 0, "Element set"},
    {CT_COMBOBOX, SetCombo, "DLG_COMBO1", 60, 8, 110, 80, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 12, 32, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 66, 32, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 120, 32, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate AbaqusTemplates[] = {
    {"FEIMPORTELSETDLG", "FE import - ABAQUS element set", ElementSetControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

void RegisterAbaqusDialog()
{
    AppRegisterDialogTemplates(AbaqusTemplates);
}

void FreeAbaqusElementSets()
{
    Reading = AbaqusReading();
}

int ReadAbaqusResultsFile(const std::string& fileName, void* parent)
{
    FreeAbaqusElementSets();
    FeResultFile file;
    if (!OpenFeResultFile(fileName, file)) {
        AppMessage(parent, "File: %s not found.", file.path.empty() ? fileName.c_str() : file.path.c_str());
        return -1;
    }
    std::string line, record, problem;
    int recordLine = 0;
    FeLine read;
    try {
        while ((read = ReadFeResultLine(file, line, problem)) == FeLine::Line) {
            size_t from = 0;
            for (size_t star = line.find('*'); star != std::string::npos; star = line.find('*', from)) {
                record.append(line, from, star - from);
                OfferRecord(record);
                record.assign(1, '*');
                recordLine = file.lineNumber;
                from = star + 1;
            }
            record.append(line, from, std::string::npos);
            if (record.size() > FeResultLineLimit) {
                problem = "record longer than " + std::to_string(FeResultLineLimit) + " bytes";
                read = FeLine::Refused;
                break;
            }
        }
    } catch (const RecordError& error) {
        problem = error.what;
        read = FeLine::Refused;
        file.lineNumber = recordLine;
    }
    if (read == FeLine::Refused) {
        FreeAbaqusElementSets();
        AppMessage(parent, "%s:%d: %s; nothing was imported.", file.path.c_str(), file.lineNumber, problem.c_str());
        return -1;
    }
    if (Reading.recordCount == 0) {
        AppMessage(parent, "No data points found. The file format may be incorrect.\nFile: %s", file.path.c_str());
        return 0;
    }
    return Reading.recordCount;
}

int AbaqusElementSetDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        FillAbaqusSetChoice(dialog);
        return 0;
    case DLG_OK: {
        const std::vector<const AbaqusElementSet*> sets = SetsWithRecords();
        const int row = DlgGetComboIndex(dialog, SetCombo);
        if (row >= 0 && row < static_cast<int>(sets.size()))
            CreateAbaqusDataPoints(*sets[row]);
        FreeAbaqusElementSets();
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    }
    case MSG_CLOSE:
    case DLG_CANCEL:
        FreeAbaqusElementSets();
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpElementSet);
        return 0;
    default:
        return 0;
    }
}
