// The metal sandwich definition reader: face, web and filling plies and core
// dimensions into three-layer metal sandwich laminates with their core ply.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "editors/editors.h"
#include "laminate/laminate.h"
#include "special/special.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

struct PlyKeyword {
    const char* keyword;
    int var;
    // Used as a printf format, so it has to hold exactly one %s for the ply name.
    const char* missing; // error when the ply does not exist
};

// The row index is also the index into SandwichValues::plies; entries 0 and 1 become the top and
// bottom layers, so the order matters.
const PlyKeyword PlyKeywords[] = {
    {"top_face", VRL_MS_faceSheet, "Top ply '%s' not found"},
    {"bottom_face", VRL_MS_bottomFaceSheet, "Bottom ply '%s' not found"},
    {"web", VRL_MS_coreMaterial, "Core ply '%s' not found"},
    {"corefilling", VRL_MS_coreFilling, "Core filling ply '%s' not found"},
};

// Number keywords in the order h, t_f, t_fb, t_w, 2p, f1, f2, theta.
struct NumberKeyword {
    const char* keyword;
    int var;
    // Gets the final value of var, for 2p the halved one.
    int copyVar;
};
const NumberKeyword NumberKeywords[] = {
    {"h", VRL_MS_h, VRL_MS_h_i},          {"t_ft", VRL_MS_t_f, VRL_MS_t_f_i},
    {"t_fb", VRL_MS_t_fb, VRL_MS_t_fb_i}, {"t_w", VRL_MS_t_w, VRL_MS_t_w_i},
    {"2p", VRL_MS_p, VRL_MS_p_i},         {"f1", VRL_MS_f1, VRL_MS_f1_i},
    {"f2", VRL_MS_f2, VRL_MS_f2_i},       {"theta", VRL_MS_theta, VRL_MS_theta_i},
};
// Must follow the order of NumberKeywords, since both index the same numbers array.
enum { N_H, N_TF, N_TFB, N_TW, N_2P, N_F1, N_F2, N_THETA, N_COUNT };

// Between two sandwiches only the numbers are reset; plies and core type carry over until the file
// gives others.
struct SandwichValues {
    std::array<std::string, 4> plies;
    int coreType = 0;
    std::array<double, N_COUNT> numbers;
};

void ResetNumbers(SandwichValues& values)
{
    values.numbers.fill(UndefinedValue());
}

// The core ply of the new laminate: the replaced laminate's own core ply is
// reused with the new thickness; otherwise a new one is made.
Handle ProvideCorePly(Handle laminate, Handle replaced, double coreHeight)
{
    if (replaced != nullptr) {
        const char* ownCore = GetItemStringVar(VRL_MS_core, replaced);
        Handle ply = ownCore != nullptr && *ownCore != '\0' ? FindItemByTypeName(IT_PLY, ownCore) : nullptr;
        // The core ply is reused only if it still exists and its name matches this sandwich: a
        // laminate named S1 needs "Metal core S1". Otherwise CreateMetalCorePly is asked, and the
        // caller reports a null from it as a name already taken.
        const std::string wanted = std::string("Metal core ") + GetItemStringVar(VRL_Name, laminate);
        if (ply != nullptr && wanted == ownCore) {
            SetItemDoubleVar(coreHeight, VRP_t, ply);
            SetItemStringVar(VRL_MS_core, laminate, ownCore);
            SetCurrentItem(laminate);
            return ply;
        }
    }
    return CreateMetalCorePly(laminate);
}

// Works on the current item, so the laminate must be current. The ply references are renewed
// before the layers, as in FinishReadLaminate.
void RebuildSandwich()
{
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
}

// Creates one sandwich; false when its core ply cannot be had (the new
// laminate is then dropped and a laminate it was to replace stays).
bool CreateMetalSandwichFromDefinition(const SandwichValues& values, const std::string& name,
                                       const std::string& path, int ordinal)
{
    Handle replaced = FindReplacedObject(IT_LAMINATE, "Metal sandwich", name);
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    if (laminate == nullptr)
        return false;
    SetItemIntVar(VRL_Type, 3, laminate);
    SetObjFileIdentity(laminate, name, path, ordinal);
    for (size_t i = 0; i < std::size(PlyKeywords); ++i)
        SetItemStringVar(PlyKeywords[i].var, laminate, values.plies[i].c_str());
    SetItemIntVar(VRL_MS_CoreType, values.coreType, laminate);
    for (int i = 0; i < N_COUNT; ++i)
        SetItemDoubleVar(values.numbers[i], NumberKeywords[i].var, laminate);

    double read[N_COUNT];
    for (int i = 0; i < N_COUNT; ++i)
        read[i] = GetItemDoubleVar(NumberKeywords[i].var, laminate);
    const bool defined2p = IsDefinedValue(read[N_2P]);
    // The file gives 2p but the laminate stores p, so a value of 120 becomes 60 and overwrites the
    // one stored in the loop above.
    read[N_2P] = defined2p ? read[N_2P] / 2 : UndefinedValue();
    SetItemDoubleVar(read[N_2P], VRL_MS_p, laminate);
    const double h = read[N_H], tf = read[N_TF], tfb = read[N_TFB];
    const bool heightKnown = IsDefinedValue(h) && IsDefinedValue(tf) && IsDefinedValue(tfb);
    // The core is what the two faces leave of the total height: 50 with faces of 3 and 2 leaves
    // 45. One undefined part makes it undefined, since DBL_MAX must not enter the subtraction.
    const double coreHeight = heightKnown ? h - tf - tfb : UndefinedValue();
    SetItemDoubleVar(coreHeight, VRL_MS_h_c, laminate);

    const double p = read[N_2P], f1 = read[N_F1], f2 = read[N_F2], theta = read[N_THETA];
    double gap = UndefinedValue();
    switch (values.coreType) {
    case 0: gap = 0; break;
    case 1:
    case 3:
    case 4:
        // For shapes O, C and Z: p = 60 and f1 = 40 give a gap of 80.
        if (IsDefinedValue(p) && IsDefinedValue(f1))
            gap = 2 * p - f1;
        break;
    case 2:
        // Shape V also loses two f2 widths and the run of two sloping webs. With p = 100, f1 = 20,
        // f2 = 25, a core height of 45 and theta = 45 degrees, the gap is 200 - 20 - 50 - 90 = 40.
        if (IsDefinedValue(p) && IsDefinedValue(f1) && IsDefinedValue(f2) && IsDefinedValue(theta) &&
            IsDefinedValue(coreHeight))
            gap = 2 * p - f1 - 2 * f2 - 2 * coreHeight / std::tan(theta * 0.017453292519943295);
        break;
    default: break;
    }
    // An angle of 0 makes the tangent 0 and the quotient infinite; such a gap is stored as
    // undefined.
    if (!std::isfinite(gap))
        gap = UndefinedValue();
    SetItemDoubleVar(gap, VRL_MS_g, laminate);
    for (int i = 0; i < N_COUNT; ++i)
        SetItemDoubleVar(read[i], NumberKeywords[i].copyVar, laminate);

    // Comes after the name and numbers are stored, because ProvideCorePly reads the name from the
    // laminate and CreateMetalCorePly is given nothing but the laminate.
    Handle core = ProvideCorePly(laminate, replaced, coreHeight);
    if (core == nullptr) {
        ObjFileError("Metal sandwich '%s' not created: its core ply name is taken", name.c_str());
        DeleteIfPresent(laminate);
        if (replaced != nullptr)
            SetCurrentItem(replaced);
        return false;
    }
    SetCurrentItem(laminate);
    // The layers run from top face over core to bottom face, each at angle 0, with the thicknesses
    // the core height was worked out from.
    NewItemWithValues(values.plies[0].c_str(), MOD_REAL_LAYER, 0, tf, 0);
    NewItemWithValues(GetItemStringVar(VRP_Name, core), MOD_REAL_LAYER, 0, coreHeight, 0);
    NewItemWithValues(values.plies[1].c_str(), MOD_REAL_LAYER, 0, tfb, 0);
    RebuildSandwich();
    if (CheckLaminatePlies(CheckPlyInPlaneConstants))
        LamCalc2DStiff(0);
    else
        SetItemStringVar(VRL_SMClassif, laminate, "-");
    FormatLayupText();
    // The core ply changes here after the layers were built, so the laminate is rebuilt once more
    // before it is classified.
    UpdateMetalCorePlyProperties(laminate);
    SetCurrentItem(laminate);
    RebuildSandwich();
    LamClassify(laminate);
    // Deleted last, since ProvideCorePly still needs the core ply name from the old laminate.
    DeleteIfPresent(replaced);
    SetCurrentItem(laminate);
    return true;
}

} // namespace

int ReadMetalSandwichDefinition(std::FILE* file, const char* name, const char* path)
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    ObjFileNames names = StartObjFileNames(name);
    SandwichValues values;
    ResetNumbers(values);
    // A sandwich that cannot be created does not stop the read, but the result becomes 0.
    bool allCreated = true;

    while (NextObjFileLine(reader)) {
        const KeywordLine line = SplitKeywordLine(reader.line);
        if (!line.value)
            continue;
        if (line.keyword == "name") {
            // Numbers read ahead of the first name line are kept for the first sandwich.
            if (names.nameLines > 0 && !names.name.empty()) {
                allCreated &= CreateMetalSandwichFromDefinition(values, names.name, reader.path,
                                                                names.nameLines);
                ResetNumbers(values);
            }
            TakeObjFileName(names, "Metal sandwich", line.value);
            continue;
        }
        bool known = false;
        for (size_t i = 0; i < std::size(PlyKeywords) && !known; ++i) {
            if (line.keyword != PlyKeywords[i].keyword)
                continue;
            known = true;
            // Checked as the line is read, so the error names the right line. The read stops here:
            // the sandwich in progress is not created, earlier ones stay.
            if (FindItemByTypeName(IT_PLY, line.value->c_str()) == nullptr) {
                ObjFileError(PlyKeywords[i].missing, line.value->c_str());
                return 0;
            }
            values.plies[i] = *line.value;
        }
        if (known)
            continue;
        if (line.keyword == "core_type") {
            static const char* const Shapes[] = {"I", "O", "V", "C", "Z"};
            // The index of the letter is the core type that the gap calculation switches on, so V
            // gives 2. Any other value leaves the type as it was.
            for (int shape = 0; shape < 5; ++shape)
                if (*line.value == Shapes[shape])
                    values.coreType = shape;
            continue;
        }
        for (int i = 0; i < N_COUNT; ++i) {
            if (line.keyword != NumberKeywords[i].keyword)
                continue;
            const std::optional<double> value = ReadDecimalPrefix(*line.value);
            if (value)
                // The seven lengths scale as thicknesses; the angle as read.
                values.numbers[i] = i == N_THETA ? *value : ScaleBatchInputValue(VRL_MS_t_f, *value);
        }
    }
    // A file without any name creates nothing, yet this counts as a warning and not as a failed
    // read.
    if (names.name.empty()) {
        ObjFileWarning("No name given for metal sandwich");
        return 1;
    }
    allCreated &= CreateMetalSandwichFromDefinition(values, names.name, reader.path, names.nameLines);
    return allCreated ? 1 : 0;
}
