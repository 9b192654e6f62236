// The laminate definition reader: name, layer, modifier and number lines into
// laminates with their formal lay-up.

#include "casefile/casefile.h"
#include "casefile/objfiles_internal.h"

#include "batch/batch.h"
#include "editors/editors.h"
#include "laminate/laminate.h"

#include <cfloat>
#include <cmath>

namespace {

// The state of one laminate section.
struct LaminateSection {
    Handle laminate = nullptr; // the new laminate, from the first layer line on
    Handle replaced = nullptr; // the laminate of the same name it replaces
    // Code of the last modifier line; while it is 0, FinishReadLaminate takes the block start item
    // out again.
    int modifier = 0;
    // Grows only once a layer is stored, so messages about the first layer line call it layer 0.
    int layerCount = 0;
    int numberLines = 0;
    // The name-line count when the laminate was created; 0 when only the command gave the name,
    // which leaves the ordinal out of the comment text.
    int ordinal = 0;
};

// The whole line must equal one of the three abbreviations; anything after it sends the line on to
// the number and layer tests. The output is written in either case, as 0 when nothing matches.
bool IsModifierLine(const std::string& line, int* modifier)
{
    int code = 0;
    if (line == GetTxiText(TXI_LAM_ABBR_SYMM_EVEN))
        code = MOD_SYMM_EVEN;
    if (line == GetTxiText(TXI_LAM_ABBR_SYMM_ODD))
        code = MOD_SYMM_ODD;
    if (line == GetTxiText(TXI_LAM_ABBR_ANTISYMM_BAL))
        code = MOD_ANTISYMM_BAL;
    *modifier = code;
    return code != 0;
}

// Only warns: the caller stores the value even when it lies outside the limits.
void WarnOutside(int quantity, double value, const char* what)
{
    if (CheckQuantityLimits(quantity, value) == 0)
        return;
    double minimum = 0, maximum = 0;
    GetQuantityLimits(quantity, &minimum, &maximum);
    ObjFileWarning("%s %g out of range [%g, %g]", what, value, minimum, maximum);
}

// Ends a section: finishes its laminate and drops the one it replaces.
void CloseSection(LaminateSection& section, const std::string& path)
{
    // No layer has been stored since the last name line, so there is nothing to finish or replace.
    if (section.laminate == nullptr)
        return;
    FinishReadLaminate(section.laminate, section.ordinal, section.modifier, path.c_str());
    // The old laminate goes only after the new one is finished; up to here an error in a layer
    // line can still leave it in place.
    DeleteIfPresent(section.replaced);
    SetCurrentItem(section.laminate);
    // Without this reset the next layer line would be added to the finished laminate.
    section = LaminateSection{};
}

// Reads one layer line into the section; false after an error.
bool ReadLayerLine(LaminateSection& section, const ObjFileNames& names, const std::string& line)
{
    std::string plyName;
    std::string rest;
    // A quoted ply name may hold blanks: in "Ply A" 45 0.125 the closing quote is at index 6, so
    // five characters form the name and two tokens remain. Without a closing quote the rest of the
    // line is the name and the angle counts as missing.
    if (line[0] == '"') {
        const size_t close = line.find('"', 1);
        plyName = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? "" : line.substr(close + 1);
        if (plyName.empty()) {
            ObjFileError("Ply name missing in layer %d, near '%s'", section.layerCount, line.c_str());
            return false;
        }
    } else {
        const size_t end = line.find_first_of(" \t\n");
        plyName = line.substr(0, end);
        rest = end == std::string::npos ? "" : line.substr(end);
    }
    Handle ply = FindItemByTypeName(IT_PLY, plyName.c_str());
    if (ply == nullptr) {
        ObjFileError("Ply '%s' not found", plyName.c_str());
        return false;
    }
    const std::vector<std::string> tokens = SplitObjFileTokens(rest);
    if (tokens.empty()) {
        ObjFileError("Angle missing in layer %d (ply '%s')", section.layerCount, plyName.c_str());
        return false;
    }
    const std::optional<double> angleRead = ReadDecimalPrefix(tokens[0]);
    if (!angleRead) {
        ObjFileError("Angle out of range in layer %d (ply '%s')", section.layerCount, plyName.c_str());
        return false;
    }
    double angle = *angleRead;
    // An angle outside the limits is reported but kept; a missing or overflowing one ends the
    // read.
    if (CheckQuantityLimits(52, angle) != 0) {
        double minimum = 0, maximum = 0;
        GetQuantityLimits(52, &minimum, &maximum);
        ObjFileWarning("Angle %g out of range [%g, %g] in layer %d", angle, minimum, maximum,
                       section.layerCount);
    }
    // Both values mean the same fibre direction, so only the positive one reaches the layers.
    if (angle == -90.0)
        angle = 90.0;

    double given = UndefinedValue();
    if (tokens.size() > 1) {
        given = TextToDouble(tokens[1].c_str());
        // The absolute value also catches a negative undefined value; isfinite catches infinities
        // and NaN.
        if (!IsDefinedValue(std::fabs(given)) || !std::isfinite(given)) {
            ObjFileError("Thickness not a number in layer %d, near '%s'", section.layerCount,
                         tokens[1].c_str());
            return false;
        }
        // A scale of 0 counts as 1, which avoids dividing by zero. With a scale of 1000, a token
        // of 0.125 becomes 0.000125.
        const double L = BatchLengthScale != 0 ? BatchLengthScale : 1;
        given /= L;
    }
    const double plyThickness = GetItemDoubleVar(VRP_t, ply);
    double thickness = UndefinedValue();
    // The ply's own thickness wins over the one on the line, with a warning. The line's thickness
    // is used, and range-checked, only for a ply that has none; with neither, the read fails.
    if (IsDefinedValue(given) && !IsDefinedValue(plyThickness)) {
        thickness = given;
        if (CheckQuantityLimits(74, thickness) != 0) {
            double minimum = 0, maximum = 0;
            GetQuantityLimits(74, &minimum, &maximum);
            ObjFileWarning("Thickness %g out of range [%g, %g] in layer %d", thickness, minimum,
                           maximum, section.layerCount);
        }
    } else if (IsDefinedValue(plyThickness)) {
        if (IsDefinedValue(given))
            ObjFileWarning("Ply '%s' thickness overrides given thickness in layer %d", plyName.c_str(),
                           section.layerCount);
        thickness = plyThickness;
    } else {
        ObjFileError("Ply '%s' thickness missing in layer %d", plyName.c_str(), section.layerCount);
        return false;
    }

    // The laminate is made only when its first layer line has passed the checks above, so a bad
    // first line leaves no new laminate behind.
    if (section.laminate == nullptr) {
        if (names.name.empty()) {
            ObjFileError("No name given for laminate, near '%s'", line.c_str());
            return false;
        }
        // Looked up before the new laminate gets the same name, so the search cannot return the
        // new one.
        section.replaced = FindReplacedObject(IT_LAMINATE, "Laminate", names.name);
        section.laminate = CreateStoreItem(IT_LAMINATE);
        if (section.laminate == nullptr)
            return false;
        section.ordinal = names.nameLines;
        SetItemStringVar(VRL_Name, section.laminate, names.name.c_str());
        SetItemStringVar(VRL_Keys, section.laminate, "");
        NewItemWithValues("", MOD_BLOCK, 0, 0, 0);
    }
    SetCurrentItem(section.laminate);
    NewItemWithValues(plyName.c_str(), MOD_REAL_LAYER, 0, thickness, angle);
    ++section.layerCount;
    return true;
}

} // namespace

// Most calls below take no handle and work on the current item, so the laminate is made current
// first. The path must not be null, because it is turned into a std::string.
int FinishReadLaminate(Handle laminate, int ordinal, int modifier, const char* path)
{
    SetCurrentItem(laminate);
    if (modifier == 0) {
        // Without a modifier line the block start, created ahead of the first layer, has nothing
        // to enclose and is removed before the layers are rebuilt.
        Handle blockStart = DetachFormalLayer(0);
        if (blockStart != nullptr)
            FreeItem(blockStart);
    }
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
    // The stiffness is calculated only when the plies pass the check; otherwise the classification
    // text is a dash.
    if (CheckLaminatePlies(CheckPlyInPlaneConstants))
        LamCalc2DStiff(0);
    else
        SetItemStringVar(VRL_SMClassif, laminate, "-");
    FormatLayupText();
    SetItemStringVar(VRL_Comment, laminate, ObjFileComment(path, ordinal).c_str());
    SetItemStringVar(VRL_LaminateClass, laminate, GetCurrentLaminateTypeText().c_str());
    SetCurrentItem(laminate);
    SetItemIntVar(VRL_nplies, GetItemTblCount(VRL_PlyRefList, laminate), laminate);
    SetItemIntVar(VRL_ntheta, CountLaminateOrientations(), laminate);
    LamClassify(laminate);
    RebuildPlyInterfaces();
    return 1;
}

// Returns 0 at the first error. Laminates closed by an earlier name line stay in the store.
int ReadLaminateDefinition(std::FILE* file, const char* name, const char* path)
{
    ObjFileReader reader;
    reader.file = file;
    reader.path = path != nullptr ? path : "";
    ObjFileScope scope(reader);
    ObjFileNames names = StartObjFileNames(name);
    LaminateSection section;

    while (NextObjFileLine(reader)) {
        const std::string& line = reader.line;
        int modifier = 0;
        if (line.compare(0, 4, "name") == 0) {
            const KeywordLine keyword = SplitKeywordLine(line);
            // A name line without a value is skipped before the section is closed, so later layers
            // still join the open laminate.
            if (!keyword.value || keyword.value->empty())
                continue;
            CloseSection(section, reader.path);
            TakeObjFileName(names, "Laminate", keyword.value);
        } else if (IsModifierLine(line, &modifier)) {
            if (section.laminate == nullptr) {
                ObjFileError("No layers before modifier");
                return 0;
            }
            section.modifier = modifier;
            SetCurrentItem(section.laminate);
            NewItemWithValues("", modifier, 0, 0, 0);
        } else if (section.laminate != nullptr && std::fabs(TextToDouble(line.c_str())) < DBL_MAX) {
            // Reached only when the section has a layer; before that, a numeric line is tried as a
            // layer line. The first number is the temperature, the second the moisture content,
            // and further ones are ignored.
            const double value = TextToDouble(line.c_str());
            ++section.numberLines;
            if (section.numberLines == 1) {
                WarnOutside(67, value, "Temperature");
                SetItemDoubleVar(value, VRL_Tr, section.laminate);
            } else if (section.numberLines == 2) {
                WarnOutside(44, value, "Moisture content");
                SetItemDoubleVar(value, VRL_mr, section.laminate);
            }
        } else if (!ReadLayerLine(section, names, line)) {
            // Drops the half-built laminate. The one it was to replace still exists and becomes
            // current again.
            DeleteIfPresent(section.laminate);
            if (section.replaced != nullptr)
                SetCurrentItem(section.replaced);
            return 0;
        }
    }
    // The last section has no name line after it to close it.
    CloseSection(section, reader.path);
    return 1;
}
