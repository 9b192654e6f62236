// The ply definition reader: property and strength keyword lines into plies
// with their first-failure and ultimate stress items, and the completion of a
// new ply that the other ply importers share.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "editors/editors.h"
#include "laminate/laminate.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// One row of a working table: keyword, store variable, value.
struct PlyRow {
    const char* keyword;
    int var;
    double value;
    bool typeWord; // the value is a type code read from a word
};

// The counts must match the tables below. Too small a count does not compile, and too large a one
// leaves zeroed rows whose null keyword FindRow would turn into a std::string.
constexpr int PLY_PROPERTY_ROWS = 24;
constexpr int PLY_STRENGTH_ROWS = 18;

// Type rows start at 0, which FinalizeNewPly takes for phys and mech as not given and may fill in
// by classification. Number rows start at DBL_MAX, the mark of a row that no line has filled.
const std::array<PlyRow, PLY_PROPERTY_ROWS> PropertyDefaults = {{
    {"phys", VRP_Physical, 0, true}, {"mech", VRP_Mechanical, 0, true},
    {"reinf", VRP_Reinforcement, 0, true}, {"t", VRP_t, DBL_MAX, false},
    {"rho", VRP_rho, DBL_MAX, false}, {"m_A", VRP_m_A, DBL_MAX, false},
    {"E_1", VRP_E_1, DBL_MAX, false}, {"E_2", VRP_E_2, DBL_MAX, false},
    {"E_3", VRP_E_3, DBL_MAX, false}, {"G_12", VRP_G_12, DBL_MAX, false},
    {"G_23", VRP_G_23, DBL_MAX, false}, {"G_31", VRP_G_31, DBL_MAX, false},
    {"nu_12", VRP_nu_12, DBL_MAX, false}, {"nu_23", VRP_nu_23, DBL_MAX, false},
    {"nu_13", VRP_nu_13, DBL_MAX, false}, {"nu_21", VRP_nu_21, DBL_MAX, false},
    {"nu_31", VRP_nu_31, DBL_MAX, false}, {"nu_32", VRP_nu_32, DBL_MAX, false},
    {"alpha_1", VRP_alpha_1, DBL_MAX, false}, {"alpha_2", VRP_alpha_2, DBL_MAX, false},
    {"alpha_3", VRP_alpha_3, DBL_MAX, false}, {"beta_1", VRP_beta_1, DBL_MAX, false},
    {"beta_2", VRP_beta_2, DBL_MAX, false}, {"beta_3", VRP_beta_3, DBL_MAX, false},
}};

// First-failure keywords; the ultimate keyword adds ",U".
const std::array<PlyRow, PLY_STRENGTH_ROWS> StrengthDefaults = {{
    {"X_t", VRS_is1t, DBL_MAX, false}, {"X_c", VRS_is1c, DBL_MAX, false},
    {"Y_t", VRS_is2t, DBL_MAX, false}, {"Y_c", VRS_is2c, DBL_MAX, false},
    {"S", VRS_is6, DBL_MAX, false}, {"X_eps,t", VRS_ie1t, DBL_MAX, false},
    {"X_eps,c", VRS_ie1c, DBL_MAX, false}, {"Y_eps,t", VRS_ie2t, DBL_MAX, false},
    {"Y_eps,c", VRS_ie2c, DBL_MAX, false}, {"S_eps", VRS_ie6, DBL_MAX, false},
    {"Z_t", VRS_is3t, DBL_MAX, false}, {"Z_c", VRS_is3c, DBL_MAX, false},
    {"R", VRS_is5, DBL_MAX, false}, {"Q", VRS_is4, DBL_MAX, false},
    {"Z_eps,t", VRS_ie3t, DBL_MAX, false}, {"Z_eps,c", VRS_ie3c, DBL_MAX, false},
    {"R_eps", VRS_ie5, DBL_MAX, false}, {"Q_eps", VRS_ie4, DBL_MAX, false},
}};

// The working tables of one read.
struct PlyTables {
    // Each read starts from copies of the constant defaults, so assigning PlyTables{} clears
    // everything between two plies of one file. Both strength tables use the same store variables;
    // the type of the stress item they are written to keeps them apart.
    std::array<PlyRow, PLY_PROPERTY_ROWS> properties = PropertyDefaults;
    std::array<PlyRow, PLY_STRENGTH_ROWS> firstFailure = StrengthDefaults;
    std::array<PlyRow, PLY_STRENGTH_ROWS> ultimate = StrengthDefaults;
};

struct TypeWord {
    const char* word;
    int code;
    int reinforcement;
};

// The first two words share code 4 and differ only in their reinforcement value, 1 or 12, so the
// code alone cannot tell them apart.
const TypeWord PhysicalWords[] = {
    {"unidirectional", 4, 1}, {"reinforced", 4, 12}, {"homogenous", 3, 0},
    {"adhesive", 5, 0},       {"core-honey", 2, 0},  {"core-homo", 1, 0},
};
const TypeWord MechanicalWords[] = {
    {"orthotropic", 4, 0}, {"transv23", 3, 0}, {"transv12", 2, 0}, {"isotropic", 1, 0},
};

// The suffix is appended to the table keyword and the whole must equal the line's keyword: with
// ",U" the row X_t answers to "X_t,U" but not to "X_t". The pointer leads into the caller's table,
// so a write through it changes the working row.
PlyRow* FindRow(PlyRow* rows, size_t count, const std::string& keyword, const char* suffix)
{
    for (size_t i = 0; i < count; ++i)
        if (keyword == std::string(rows[i].keyword) + suffix)
            return &rows[i];
    return nullptr;
}

PlyRow* FindPropertyRow(PlyTables& tables, int var)
{
    for (PlyRow& row : tables.properties)
        if (row.var == var)
            return &row;
    return nullptr;
}

void CreateStressItem(Handle ply, int type, const std::array<PlyRow, PLY_STRENGTH_ROWS>& rows)
{
    // The creation call takes no parent, so the ply is made current first; FinalizeNewPly later
    // looks for the stress items among the ply's children.
    SetCurrentItem(ply);
    Handle stress = CreateStoreItem(IT_STRESS);
    if (stress == nullptr)
        return;
    // Type 1 marks the first-failure item and 0 the ultimate one, and FinalizeNewPly finds them
    // again by these values.
    SetItemIntVar(VRS_Type, type, stress);
    for (const PlyRow& row : rows)
        SetPlyStrengthValue(stress, row.var, row.value);
}

void CreatePlyFromDefinition(const PlyTables& tables, const std::string& name, const std::string& path,
                             int ordinal)
{
    // The ply to be replaced is looked up before the new one takes the same name, and deleted only
    // after the new one is finished. If creation fails, the old ply therefore stays.
    Handle replaced = FindReplacedObject(IT_PLY, "Ply", name);
    Handle ply = CreateStoreItem(IT_PLY);
    if (ply == nullptr)
        return;
    Handle environment = EnsureDefaultPlyEnvironment(ply);
    if (environment != nullptr)
        CreateDefaultStrengthSets(environment);
    SetCurrentItem(ply);
    SetObjFileIdentity(ply, name, path, ordinal);
    for (const PlyRow& row : tables.properties) {
        if (row.typeWord)
            SetItemIntVar(row.var, static_cast<int>(row.value), ply);
        else
            SetItemDoubleVar(row.value, row.var, ply);
    }
    CompletePlyMassValues(ply);
    CreateStressItem(ply, 1, tables.firstFailure);
    CreateStressItem(ply, 0, tables.ultimate);
    // Both stress items must exist by now, because this call also completes their strengths.
    FinalizeNewPly(ply);
    DeleteIfPresent(replaced);
    SetCurrentItem(ply);
}

} // namespace

int ParsePlyTypeWord(int var, const char* word, int* reinforcement)
{
    const TypeWord* first = nullptr;
    const TypeWord* last = nullptr;
    if (var == VRP_Physical) {
        first = std::begin(PhysicalWords);
        last = std::end(PhysicalWords);
    } else if (var == VRP_Mechanical) {
        first = std::begin(MechanicalWords);
        last = std::end(MechanicalWords);
    }
    // An unknown physical word and every mechanical word leave the caller with 12; only a matching
    // physical word overrides it.
    if (reinforcement != nullptr)
        *reinforcement = 12;
    for (const TypeWord* entry = first; entry != last; ++entry) {
        if (std::strcmp(entry->word, word) == 0) {
            if (reinforcement != nullptr && var == VRP_Physical)
                *reinforcement = entry->reinforcement;
            return entry->code;
        }
    }
    ObjFileWarning("Check ply type data syntax (unknown value '%s')", word);
    return 0;
}

void SetPlyStrengthValue(Handle stress, int var, double value)
{
    // Strengths are stored as magnitudes, so a compressive value entered as -900 is checked and
    // stored as 900.
    if (CheckQuantityLimits(GetVarQuantity(var), std::fabs(value)) == 0) {
        SetItemDoubleVar(std::fabs(value), var, stress);
    } else if (value > -1e308 && value < 1e308) {
        // Only a number inside ±1e308 is reported and stored as undefined. The DBL_MAX of an
        // unfilled row, about 1.8e308, falls outside that range and leaves the variable untouched
        // without a warning.
        ObjFileWarning("Invalid first/ultimate failure stress value %le", value);
        SetItemDoubleVar(UndefinedValue(), var, stress);
    }
}

void CompletePlyMassValues(Handle ply)
{
    const double t = GetItemDoubleVar(VRP_t, ply);
    const double rho = GetItemDoubleVar(VRP_rho, ply);
    const double mA = GetItemDoubleVar(VRP_m_A, ply);
    // Each negation counts as 0 or 1. Two known values are needed to derive the third, and with
    // all three given nothing is recomputed, so calling this twice is harmless.
    const int missing = !IsDefinedValue(t) + !IsDefinedValue(rho) + !IsDefinedValue(mA);
    if (missing != 1)
        return;
    // The relation is m_A = rho * t: rho 1600 and t 0.002 give m_A 3.2, and m_A 3.2 with t 0.002
    // gives rho 1600 back. A zero divisor leaves the missing value undefined.
    if (!IsDefinedValue(mA))
        SetItemDoubleVar(rho * t, VRP_m_A, ply);
    else if (!IsDefinedValue(rho) && t > 0)
        SetItemDoubleVar(mA / t, VRP_rho, ply);
    else if (!IsDefinedValue(t) && rho != 0)
        SetItemDoubleVar(mA / rho, VRP_t, ply);
}

void CompleteStrengthsBySymmetry(Handle ply, Handle stress)
{
    struct Copy {
        int from;
        int to;
    };
    static const Copy InPlane[] = {
        {VRS_is6, VRS_is4},   {VRS_ie5, VRS_ie4},   {VRS_is1t, VRS_is3t},
        {VRS_is1c, VRS_is3c}, {VRS_ie1t, VRS_ie2t}, {VRS_ie1c, VRS_ie2c},
    };
    static const Copy Isotropic[] = {{VRS_is6, VRS_is5}, {VRS_ie1t, VRS_ie3t}, {VRS_ie1c, VRS_ie3c}};
    static const Copy Transverse23[] = {{VRS_ie6, VRS_ie5}, {VRS_ie2t, VRS_ie3t}, {VRS_ie2c, VRS_ie3c}};
    // An undefined source is skipped, so it cannot wipe out its target, while a defined source
    // replaces whatever the target holds. No list reads a variable that it also writes, so the
    // order within a list does not matter.
    auto apply = [stress](const Copy* first, const Copy* last) {
        for (const Copy* copy = first; copy != last; ++copy) {
            const double value = GetItemDoubleVar(copy->from, stress);
            if (IsDefinedValue(value))
                SetItemDoubleVar(value, copy->to, stress);
        }
    };
    // The mechanical class picks the lists, so it must be set on the ply before this runs. Class 4
    // and an unset class 0 copy nothing.
    switch (GetItemIntVar(ply, VRP_Mechanical)) {
    case 1:
        apply(std::begin(InPlane), std::end(InPlane));
        apply(std::begin(Isotropic), std::end(Isotropic));
        break;
    case 2: apply(std::begin(InPlane), std::end(InPlane)); break;
    case 3: apply(std::begin(Transverse23), std::end(Transverse23)); break;
    default: break;
    }
}

int FinalizeNewPly(Handle ply)
{
    // Both stay at -1 unless the classification sets them, and a negative one skips the
    // class-based completion altogether.
    int flags = -1;
    int code = -1;
    MatClassifyConstants(ply, &code, &flags);
    if (flags >= 0 && code >= 0) {
        // A class that the definition gave is kept; only 0 is filled from the classification. The
        // completion below works with the classified code even when the ply keeps a different
        // mechanical class.
        if (GetItemIntVar(ply, VRP_Physical) == 0)
            PlySetPhysicalClass(flags, ply);
        if (GetItemIntVar(ply, VRP_Mechanical) == 0)
            PlySetMechanicalClass(code, ply);
        MatCompleteByClass(ply, code);
    }
    // This repeats the mass completion for importers that did not call it themselves, and takes in
    // values that the class completion may have added.
    CompletePlyMassValues(ply);
    SetCurrentItem(ply);
    Handle firstFailure = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    Handle ultimate = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0);
    // Both items are completed before either stress type is resolved, and both rely on the
    // mechanical class set above.
    if (firstFailure != nullptr)
        CompleteStrengthsBySymmetry(ply, firstFailure);
    if (ultimate != nullptr)
        CompleteStrengthsBySymmetry(ply, ultimate);
    if (firstFailure != nullptr)
        ResolvePlyStressType(firstFailure);
    if (ultimate != nullptr)
        ResolvePlyStressType(ultimate);
    SetCurrentItem(ply);
    return 1;
}

// Lines fill the working tables, and a ply is created only when the next name line or the end of
// the file closes it. Unknown keywords are warned about and passed over, so the result is 1 even
// then.
int ReadPlyDefinition(std::FILE* file, const char* name, const char* path)
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    ObjFileNames names = StartObjFileNames(name);
    PlyTables tables;

    while (NextObjFileLine(reader)) {
        const KeywordLine line = SplitKeywordLine(reader.line);
        if (!line.value)
            continue;
        if (line.keyword == "name") {
            // Before the first counted name line there is nothing to close, so values placed above
            // it stay in the tables and go to the ply that it names.
            if (names.nameLines > 0 && !names.name.empty()) {
                CreatePlyFromDefinition(tables, names.name, reader.path, names.nameLines);
                tables = PlyTables{};
            }
            TakeObjFileName(names, "Ply", line.value);
            continue;
        }
        // Properties are searched first, then plain strength keywords, then those with ",U".
        // Matches are exact, so "t" cannot catch "X_t".
        PlyRow* row = FindRow(tables.properties.data(), tables.properties.size(), line.keyword, "");
        if (row == nullptr)
            row = FindRow(tables.firstFailure.data(), tables.firstFailure.size(), line.keyword, "");
        if (row == nullptr)
            row = FindRow(tables.ultimate.data(), tables.ultimate.size(), line.keyword, ",U");
        if (row == nullptr) {
            ObjFileWarning("Check ply data syntax (unknown attribute '%s' in line %d)",
                           line.keyword.c_str(), reader.lineNumber);
            continue;
        }
        if (row->typeWord) {
            int reinforcement = 12;
            row->value = ParsePlyTypeWord(row->var, line.value->c_str(), &reinforcement);
            // The physical word also decides the reinforcement row. That row is in the defaults
            // and no row's variable is ever changed, so the lookup cannot return null.
            if (row->var == VRP_Physical)
                FindPropertyRow(tables, VRP_Reinforcement)->value = reinforcement;
            continue;
        }
        const std::optional<double> value = ReadDecimalPrefix(*line.value);
        // Text without a readable number leaves the row as it was, and a repeated keyword
        // overwrites the earlier value.
        if (value)
            row->value = ScaleBatchInputValue(row->var, *value);
    }
    // No name line follows the last ply, so it is created here.
    if (!names.name.empty())
        CreatePlyFromDefinition(tables, names.name, reader.path, names.nameLines);
    return 1;
}
