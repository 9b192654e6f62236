// The reader of fes.in, the free-edge problem that the laminate free-edge
// analysis hands to the solver: case header, FES type, mesh parameters,
// materials, imposed ply strains, laminate and lay-up.
//
// Sections are found by scanning forward for the first line that contains the
// tag; the search never goes back. "Token" sections are read as
// whitespace-separated numbers regardless of lines.
#include "fes/fes_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Reads the next line without its line end (LF or CRLF). False at the end of
// the file, and for a last line that has no line end.
bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line) || in.eof()) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// Scans forward to the first line that holds the tag; false at the end.
bool FindFesSection(std::istream& in, const char* tag)
{
    std::string line;
    while (ReadLine(in, line)) {
        if (line.find(tag) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The first whitespace-separated word of the text as a decimal integer; false
// when the text has no such word.
bool ParseFesInt(const std::string& text, int32_t& value)
{
    std::istringstream words(text);
    long long number = 0;
    if (!(words >> number) || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

std::string Bounded63(const std::string& text)
{
    return text.substr(0, 63);
}

// Reads `count` reals of a line; missing ones stay as they were.
void ParseReals(const std::string& text, double* values, int count)
{
    std::istringstream words(text);
    for (int i = 0; i < count && (words >> values[i]); ++i) {
    }
}

template <typename T> bool ReadToken(std::istream& in, T& value)
{
    return static_cast<bool>(in >> value);
}

bool ReadModelSection(FesContext& ctx)
{
    std::istream& in = ctx.files.in;
    if (!FindFesSection(in, "[MODEL]")) {
        return false;
    }
    FesMesh& mesh = ctx.laminate.mesh;
    if (!ReadToken(in, mesh.NYSEC) || !ReadToken(in, mesh.NZE) || mesh.NYSEC < 1 || mesh.NZE < 1 ||
        mesh.NYSEC > 100000 || mesh.NZE > 100000) {
        return false;
    }
    mesh.zBias.assign(mesh.NZE, 0.0);
    double shareSum = 0.0;
    for (double& share : mesh.zBias) {
        if (!ReadToken(in, share) || !(share > 0.0)) {
            return false;
        }
        shareSum += share;
    }
    // The sub-layers must fill each ply exactly: any other total leaves gaps or
    // overlaps between the plies' node lines and a singular stiffness.
    if (std::fabs(shareSum - 100.0) > 1e-6 * 100.0) {
        char text[128];
        std::snprintf(text, sizeof text, "Z-BIAS shares sum to %g percent instead of 100", shareSum);
        FesReportNote(ctx, text);
        return false;
    }
    mesh.ySections.assign(2 * static_cast<std::size_t>(mesh.NYSEC), 0.0);
    for (int s = 0; s < mesh.NYSEC; ++s) {
        double share = 0.0, count = 0.0;
        if (!ReadToken(in, share) || !ReadToken(in, count) || !(share > 0.0) || !(count >= 1.0) ||
            count != std::floor(count) || count > 1e6) {
            return false;
        }
        mesh.ySections[2 * s] = share;
        mesh.ySections[2 * s + 1] = count;
    }
    return ReadToken(in, mesh.symmetry) && (mesh.symmetry == 0 || mesh.symmetry == 1) &&
           ReadToken(in, mesh.midplaneFixed) && ReadToken(in, mesh.width) && mesh.width > 0.0;
}

// Finds the section and reads its count line; false when either is missing or
// the count lies outside minimum..100000.
bool ReadSectionCount(std::istream& in, const char* tag, int32_t minimum, int32_t& count)
{
    std::string line;
    return FindFesSection(in, tag) && ReadLine(in, line) && ParseFesInt(line, count) && count >= minimum &&
           count <= 100000;
}

bool ReadMaterialSection(FesContext& ctx)
{
    std::istream& in = ctx.files.in;
    std::string line;
    int32_t count = 0;
    if (!ReadSectionCount(in, "[MADA]", 0, count)) {
        return false;
    }
    ctx.materials.assign(count, FesMaterial{});
    for (FesMaterial& m : ctx.materials) {
        if (!ReadLine(in, line) || !ParseFesInt(line, m.id) || !ReadLine(in, m.name) ||
            !ReadLine(in, line)) {
            return false;
        }
        double c[9] = {};
        ParseReals(line, c, 9);
        const int at[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
        for (int k = 0; k < 9; ++k) {
            m.S[6 * at[k][0] + at[k][1]] = c[k];
            m.S[6 * at[k][1] + at[k][0]] = c[k];
        }
    }
    return true;
}

bool ReadLoadSection(FesContext& ctx)
{
    std::istream& in = ctx.files.in;
    std::string line;
    int32_t count = 0;
    if (!ReadSectionCount(in, "[LODA]", 1, count)) {
        return false;
    }
    ctx.loads.assign(count, FesLoad{});
    for (FesLoad& load : ctx.loads) {
        std::string text;
        if (!ReadLine(in, load.name) || !ReadLine(in, text) || !ReadLine(in, line) ||
            !ParseFesInt(line, load.rowCount) || load.rowCount < 0 || load.rowCount > 100000) {
            return false;
        }
        load.text = Bounded63(text);
        load.strain.assign(12 * static_cast<std::size_t>(load.rowCount), 0.0);
        for (int r = 0; r < load.rowCount; ++r) {
            std::string low, high;
            if (!ReadLine(in, low) || !ReadLine(in, high)) {
                return false;
            }
            std::istringstream lowWords(low);
            int32_t skipped = 0;
            lowWords >> skipped;
            for (int k = 0; k < 6 && (lowWords >> load.strain[12 * r + k]); ++k) {
            }
            ParseReals(high, &load.strain[12 * r + 6], 6);
        }
    }
    ctx.kase.loadCaseCount = count;
    return true;
}

bool ReadLaminateSection(FesContext& ctx)
{
    std::istream& in = ctx.files.in;
    std::string text;
    if (!FindFesSection(in, "[LAMINATE]") || !ReadLine(in, ctx.laminate.name) ||
        !ReadLine(in, text)) {
        return false;
    }
    ctx.laminate.text = Bounded63(text);
    return true;
}

// Reads the lay-up rows and checks their material index and load row against
// the tables read before.
bool ReadLayupSection(FesContext& ctx)
{
    std::istream& in = ctx.files.in;
    int32_t count = 0;
    if (!FindFesSection(in, "[LAYUPDEF]") || !ReadToken(in, count) || count < 1 || count > 100000) {
        return false;
    }
    ctx.laminate.layup.assign(count, FesLayupRow{});
    for (FesLayupRow& row : ctx.laminate.layup) {
        if (!ReadToken(in, row.plyId) || !ReadToken(in, row.materialIndex) || !ReadToken(in, row.angle) ||
            !ReadToken(in, row.thickness) || !ReadToken(in, row.loadRow)) {
            return false;
        }
        if (row.materialIndex < 0 || row.materialIndex >= static_cast<int32_t>(ctx.materials.size()) ||
            !(row.thickness > 0.0) || row.loadRow < 0) {
            return false;
        }
        for (const FesLoad& load : ctx.loads) {
            if (row.loadRow >= load.rowCount) {
                return false;
            }
        }
    }
    return true;
}

// Replaces the material table by one material per distinct (material, angle)
// pair of the lay-up, rotated to the ply angle.
void BuildFesPlyMaterials(FesContext& ctx)
{
    std::vector<FesMaterial> plies;
    std::vector<FesLayupRow>& layup = ctx.laminate.layup;
    for (std::size_t r = 0; r < layup.size(); ++r) {
        std::size_t first = 0;
        while (first < r && !(layup[first].materialIndex == layup[r].materialIndex &&
                              layup[first].angle == layup[r].angle)) {
            ++first;
        }
        if (first < r) {
            layup[r].plyMaterial = layup[first].plyMaterial;
            continue;
        }
        const FesMaterial& source = ctx.materials[layup[r].materialIndex];
        FesMaterial ply;
        ply.name = source.name;
        ply.id = static_cast<int32_t>(plies.size());
        ply.S = layup[r].angle == 0.0 ? source.S : RotateFesStiffness(source.S, layup[r].angle);
        layup[r].plyMaterial = ply.id;
        plies.push_back(ply);
    }
    ctx.materials = std::move(plies);
}

} // namespace

std::array<double, 36> RotateFesStiffness(const std::array<double, 36>& S, double angleDegrees)
{
    double t = angleDegrees * 3.141592653589793 / 180.0;
    double c = std::cos(t), s = std::sin(t);
    const double T[36] = {
        c * c, s * s, 0, -2 * c * s, 0, 0,  s * s, c * c, 0, 2 * c * s, 0, 0,
        0,     0,     1, 0,          0, 0,  c * s, -c * s, 0, c * c - s * s, 0, 0,
        0,     0,     0, 0,          c, s,  0, 0, 0, 0, -s, c,
    };
    double TS[36] = {};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            for (int k = 0; k < 6; ++k) {
                TS[6 * i + j] += T[6 * i + k] * S[6 * k + j];
            }
        }
    }
    std::array<double, 36> R{};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            for (int k = 0; k < 6; ++k) {
                R[6 * i + j] += TS[6 * i + k] * T[6 * j + k];
            }
        }
    }
    return R;
}

void ReadFesCaseSection(FesContext& ctx)
{
    FesProgress("Reading input data...");
    std::istream& in = ctx.files.in;
    ctx.files.in.open(ctx.files.inputPath, std::ios::binary);
    FesCase& kase = ctx.kase;
    std::string info;
    if (!ctx.files.in.is_open() || !FindFesSection(in, "[CASE]") || !ReadLine(in, kase.title) ||
        !ReadLine(in, kase.description)) {
        FesFail();
        return;
    }
    std::string logPath = ctx.files.runDirectory + "/fes.log";
    ctx.files.log = std::fopen(logPath.c_str(), "w");
    if (ctx.files.log == nullptr) {
        FesProgress("Error opening the .log file");
    }
    std::string countLine, optionLine;
    if (!ReadLine(in, info) || !ReadLine(in, countLine) || !ParseFesInt(countLine, kase.analysisCount) ||
        kase.analysisCount < 0 || !ReadLine(in, optionLine) || !ParseFesInt(optionLine, kase.caseOption)) {
        FesReportError(ctx, FES_ERR_CASE);
        return;
    }
    kase.caseInfo = Bounded63(info);
    std::string tmpPath = ctx.files.runDirectory + "/fes.tmp";
    ctx.files.tmp = std::fopen(tmpPath.c_str(), "w");
    if (ctx.files.tmp == nullptr) {
        FesFail();
    }
}

void ReadFesAnalysisType(FesContext& ctx)
{
    if (!FindFesSection(ctx.files.in, "[FEA]") || !ReadToken(ctx.files.in, ctx.kase.fesType)) {
        FesReportError(ctx, FES_ERR_ANALYSIS);
    }
}

void ReadFesModelData(FesContext& ctx)
{
    struct Reader {
        bool (*read)(FesContext&);
        FesErrorKind error;
    };
    const Reader readers[] = {
        {ReadModelSection, FES_ERR_MODEL},       {ReadMaterialSection, FES_ERR_MATERIAL},
        {ReadLoadSection, FES_ERR_LOAD},         {ReadLaminateSection, FES_ERR_LAMINATE},
        {ReadLayupSection, FES_ERR_PLY},
    };
    for (const Reader& reader : readers) {
        if (!reader.read(ctx)) {
            ctx.files.in.clear();
            FesReportError(ctx, reader.error);
        }
    }
    if (FesRunOk()) {
        BuildFesPlyMaterials(ctx);
    }
}
