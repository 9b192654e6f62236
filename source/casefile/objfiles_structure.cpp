// The plate, beam cross-section and beam load definition readers.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "beam/beam.h"

#include <array>
#include <cstring>

namespace {

// Turns keyword files into plates, beam cross sections and beam loads, with one line loop serving
// all three. Each entry function clears its file-level choice variables and passes
// ReadStructureFile a number table, a handler for its other keywords and a function that creates
// the object. A line goes to the number table first and to the handler only if no number row has
// its keyword. Values gather in these shared variables until the next name line or the end of the
// file, when the create function copies them into the store. Because that state is shared, two
// reads of the same kind must not overlap.
struct NumberRow {
    const char* keyword;
    int var;
};

// A keyword file of one structural object: its number rows and its values.
struct NumberTable {
    const NumberRow* rows;
    size_t count;
    // values[i] belongs to rows[i], and the create functions pick values by that position, so
    // reordering a row table means changing them too. Ten entries are just enough for the beam
    // rows; a longer table needs a larger array.
    std::array<double, 10> values;
    void Reset() { values.fill(UndefinedValue()); }
    // Reads the line into its row; false when the keyword has none.
    bool Read(const KeywordLine& line)
    {
        for (size_t i = 0; i < count; ++i) {
            if (line.keyword != rows[i].keyword)
                continue;
            // A known keyword counts as handled even when no number can be read from its value.
            // The old value then stays, and the line is not reported as unknown.
            const std::optional<double> value = ReadDecimalPrefix(*line.value);
            if (value)
                values[i] = ScaleBatchInputValue(rows[i].var, *value);
            return true;
        }
        return false;
    }
};

// The laminate must already exist when the line is read, since objects refer to it by name. A
// missing one ends the whole read through CHOICE_ERROR.
bool RequireLaminate(const std::string& name)
{
    if (FindItemByTypeName(IT_LAMINATE, name.c_str()) != nullptr)
        return true;
    ObjFileError("Laminate '%s' not found", name.c_str());
    return false;
}

// What a reader's own keyword handler made of a line.
enum ChoiceResult { CHOICE_ERROR, CHOICE_TAKEN, CHOICE_UNKNOWN };

// The skeleton shared by the three readers: name lines create the object in
// progress; `choice` takes the reader's own keywords (CHOICE_ERROR ends the
// read, CHOICE_UNKNOWN is warned about and the line passed over); `create`
// makes one object.
template <typename Choice, typename Create>
int ReadStructureFile(std::FILE* file, const char* name, const char* path, const char* kindWord,
                      NumberTable& numbers, Choice choice, Create create, void (*reset)())
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    ObjFileNames names = StartObjFileNames(name);
    // The number tables outlive a read, so values from the previous file are cleared here.
    numbers.Reset();
    while (NextObjFileLine(reader)) {
        const KeywordLine line = SplitKeywordLine(reader.line);
        if (!line.value)
            continue;
        if (line.keyword == "name") {
            // Only a second or later name line closes an object; lines above the first one count
            // towards the object it names. After each creation the numbers are cleared, but the
            // choices only as far as the reset function does so. Without one, as for sections and
            // beam loads, they carry over to the next object in the file.
            if (names.nameLines > 0 && !names.name.empty()) {
                create(names.name, reader.path, names.nameLines);
                numbers.Reset();
                if (reset != nullptr)
                    reset();
            }
            TakeObjFileName(names, kindWord, line.value);
            continue;
        }
        if (numbers.Read(line))
            continue;
        const ChoiceResult taken = choice(line);
        // Objects already created from earlier name lines stay in the store, while the one in
        // progress is dropped.
        if (taken == CHOICE_ERROR)
            return 0;
        if (taken == CHOICE_UNKNOWN)
            WarnUnknownObjFileKeyword(line.keyword);
    }
    // The last object has no following name line and is created here.
    if (!names.name.empty())
        create(names.name, reader.path, names.nameLines);
    return 1;
}

// ---- plates ----

const NumberRow PlateRows[] = {{"a", VRT_a}, {"b", VRT_b}};
// The values start as zeros, not as undefined; ReadStructureFile resets them before the first line
// is read.
NumberTable PlateNumbers{PlateRows, std::size(PlateRows), {}};
std::string PlateLaminate;
int PlateEdges[4]; // left, up, right, down

void ResetPlateEdges()
{
    std::fill(std::begin(PlateEdges), std::end(PlateEdges), 0);
}

ChoiceResult ReadPlateChoice(const KeywordLine& line)
{
    if (line.keyword == "laminate") {
        if (!RequireLaminate(*line.value))
            return CHOICE_ERROR;
        // The laminate is not among what ResetPlateEdges clears, so it holds for later plates in
        // the file until another laminate line replaces it.
        PlateLaminate = *line.value;
    } else if (line.keyword == "edgesupport") {
        const char* warning = "Use four letters from set [csf] for edge support (left, right, up, down)";
        if (line.value->size() < 4) {
            ObjFileWarning("%s", warning);
            return CHOICE_TAKEN;
        }
        for (int edge = 0; edge < 4; ++edge) {
            // The code is the letter's position in "csf", so "ccsf" yields 0, 0, 1, 2. strchr also
            // matches the terminating zero, which the test below rules out. A wrong letter is
            // warned about and leaves its edge at the previous code.
            const char* found = std::strchr("csf", (*line.value)[edge]);
            if (found == nullptr || *found == '\0')
                ObjFileWarning("%s", warning);
            else
                PlateEdges[edge] = static_cast<int>(found - "csf");
        }
    } else {
        return CHOICE_UNKNOWN;
    }
    return CHOICE_TAKEN;
}

void CreatePlate(const std::string& name, const std::string& path, int ordinal)
{
    // The old plate is found before the new one carries its name and is deleted only at the end,
    // so a failed creation does not lose it. CreateSection and CreateBeamLoad keep the same order.
    Handle replaced = FindReplacedObject(IT_PLATE, "Plate", name);
    Handle plate = CreateStoreItem(IT_PLATE);
    if (plate == nullptr)
        return;
    SetObjFileIdentity(plate, name, path, ordinal);
    SetItemStringVar(VRT_Lam, plate, PlateLaminate.c_str());
    SetItemDoubleVar(PlateNumbers.values[0], VRT_a, plate);
    SetItemDoubleVar(PlateNumbers.values[1], VRT_b, plate);
    // This order must stay the same as that of PlateEdges, since both are read with one index.
    const int edgeVars[4] = {VRT_edge_left, VRT_edge_up, VRT_edge_right, VRT_edge_down};
    for (int edge = 0; edge < 4; ++edge)
        SetItemIntVar(edgeVars[edge], PlateEdges[edge], plate);
    DeleteIfPresent(replaced);
    SetCurrentItem(plate);
}

// ---- beam cross sections ----

const NumberRow SectionRows[] = {{"a_o", VRCS_input_ao}, {"b_o", VRCS_input_bo}};
NumberTable SectionNumbers{SectionRows, std::size(SectionRows), {}};
std::string SectionLaminates[2];
int SectionType = 0;

ChoiceResult ReadSectionChoice(const KeywordLine& line)
{
    static const char* const TypeWords[] = {"laminate", "circular", "elliptic", "rectangular", "I"};
    if (line.keyword == "laminate1" || line.keyword == "laminate2") {
        if (!RequireLaminate(*line.value))
            return CHOICE_ERROR;
        // The comparison serves as the index: false selects entry 0 for laminate1, true entry 1
        // for laminate2.
        SectionLaminates[line.keyword == "laminate2"] = *line.value;
    } else if (line.keyword == "type") {
        // Types are numbered from 1, so "circular" becomes 2 and 0 is left for a section without a
        // type line. A word outside the list keeps the type as it was.
        for (int i = 0; i < 5; ++i)
            if (*line.value == TypeWords[i])
                SectionType = i + 1;
    } else {
        return CHOICE_UNKNOWN;
    }
    return CHOICE_TAKEN;
}

void CreateSection(const std::string& name, const std::string& path, int ordinal)
{
    Handle replaced = FindReplacedObject(IT_CROSSEC, "Beam cross section", name);
    Handle section = CreateStoreItem(IT_CROSSEC);
    if (section == nullptr)
        return;
    SetObjFileIdentity(section, name, path, ordinal);
    SetItemStringVar(VRCS_lm1, section, SectionLaminates[0].c_str());
    SetItemStringVar(VRCS_lm2, section, SectionLaminates[1].c_str());
    SetItemIntVar(VRCS_Type, SectionType, section);
    SetItemDoubleVar(SectionNumbers.values[0], VRCS_input_ao, section);
    SetItemDoubleVar(SectionNumbers.values[1], VRCS_input_bo, section);
    // VRCS_ao and VRCS_bo start out equal to the entered dimensions, read back from the item
    // itself.
    SetItemDoubleVar(GetItemDoubleVar(VRCS_input_ao, section), VRCS_ao, section);
    SetItemDoubleVar(GetItemDoubleVar(VRCS_input_bo, section), VRCS_bo, section);
    DeleteIfPresent(replaced);
    SetCurrentItem(section);
}

// ---- beam loads ----

const NumberRow BeamRows[] = {
    {"L", VRB_Length}, {"P_x", VRB_Fx}, {"eps_x", VRB_sx}, {"delta_x", VRB_dx}, {"P_z", VRB_P},
    {"a", VRB_i_a},    {"q_zA", VRB_qa}, {"q_zB", VRB_qb}, {"M_xA", VRB_ma},    {"M_xB", VRB_mb},
};
NumberTable BeamNumbers{BeamRows, std::size(BeamRows), {}};
int BeamEndSupport = 0;
int BeamLoadType = 0;
int BeamAxialKind = 0;

ChoiceResult ReadBeamChoice(const KeywordLine& line)
{
    const std::string& value = *line.value;
    if (line.keyword == "endsupport") {
        static const char* const Supports[] = {"CC", "SS", "CS", "CF"};
        // The support falls back to 0, the code for CC, before the value is examined, so an
        // unrecognized one ends up as CC.
        BeamEndSupport = 0;
        if (value.size() < 2) {
            ObjFileWarning("Use CC, SS, CS or CF for end-support");
            return CHOICE_TAKEN;
        }
        // Only the first two characters count: "CF" and "CF-beam" both give 3.
        for (int i = 0; i < 4; ++i)
            if (value.compare(0, 2, Supports[i]) == 0)
                BeamEndSupport = i;
    } else if (line.keyword == "type") {
        if (value == "transverse")
            BeamLoadType = 14;
        else if (value == "axial")
            BeamLoadType = 1;
    } else if (line.keyword == "a_type") {
        if (value == "force")
            BeamAxialKind = 0;
        else if (value == "displacement")
            BeamAxialKind = 1;
        else if (value == "strain")
            BeamAxialKind = 2;
    } else {
        return CHOICE_UNKNOWN;
    }
    return CHOICE_TAKEN;
}

void CreateBeamLoad(const std::string& name, const std::string& path, int ordinal)
{
    Handle replaced = FindReplacedObject(IT_BEAM, "Beam load", name);
    Handle beam = CreateStoreItem(IT_BEAM);
    if (beam == nullptr)
        return;
    // The load is a separate item. If it cannot be created, the beam is still kept with its length
    // and end support.
    Handle load = CreateStoreItem(IT_BEAMLOAD);
    SetObjFileIdentity(beam, name, path, ordinal);
    SetItemIntVar(VRB_BCond, BeamEndSupport, beam);
    SetItemDoubleVar(BeamNumbers.values[0], VRB_Length, beam);
    if (load != nullptr) {
        // Row 0 is the length, which belongs to the beam, so the load's rows start at 1.
        for (size_t i = 1; i < std::size(BeamRows); ++i)
            SetItemDoubleVar(BeamNumbers.values[i], BeamRows[i].var, load);
        SetItemIntVar(VRB_LdType, BeamLoadType, load);
        SetItemIntVar(VRB_axial_lt, BeamAxialKind, load);
        const double length = GetItemDoubleVar(VRB_Length, beam);
        const double a = GetItemDoubleVar(VRB_i_a, load);
        // The remaining distance is length minus a: length 2 and a 0.5 give b 1.5. If either is
        // undefined, b is undefined too instead of being computed from a marker value.
        const double b = IsDefinedValue(length) && IsDefinedValue(a) ? length - a : UndefinedValue();
        SetItemDoubleVar(b, VRB_i_b, load);
        // The point load's position as the analysis reads it, beside the
        // entered values: the point-load table of the load part.
        SetItemDoubleVar(a, VRB_a, load);
        SetItemDoubleVar(b, VRB_b, load);
        UpdateBeamPointLoadSum(load);
    }
    DeleteIfPresent(replaced);
    SetCurrentItem(beam);
    // The new load part is current, for a following `set` of its variables.
    if (load != nullptr)
        SetCurrentItem(load);
}

} // namespace

int ReadPlateDefinition(std::FILE* file, const char* name, const char* path)
{
    // The choices are file-level variables and would otherwise still hold those of the previous
    // file.
    PlateLaminate.clear();
    ResetPlateEdges();
    return ReadStructureFile(file, name, path, "Plate", PlateNumbers, ReadPlateChoice, CreatePlate,
                             ResetPlateEdges);
}

int ReadBeamCrossSectionDefinition(std::FILE* file, const char* name, const char* path)
{
    SectionLaminates[0].clear();
    SectionLaminates[1].clear();
    SectionType = 0;
    return ReadStructureFile(file, name, path, "Beam cross section", SectionNumbers, ReadSectionChoice,
                             CreateSection, nullptr);
}

int ReadBeamLoadDefinition(std::FILE* file, const char* name, const char* path)
{
    // With these zeros, a file without choice lines gives CC support, load type 0 and the axial
    // kind "force".
    BeamEndSupport = BeamLoadType = BeamAxialKind = 0;
    return ReadStructureFile(file, name, path, "Beam load", BeamNumbers, ReadBeamChoice,
                             CreateBeamLoad, nullptr);
}
