// The solver input korvan.sif of a work model (template, bodies, materials,
// boundary conditions) with its side files: the laminate stiffness records
// (kvtoelmm.bin), the plies of the same laminates (kvplies.txt) and the nodal
// point loads (kvpointld.bin).
#include "elmer/elmer.h"
#include "elmer/elmer_internal.h"

#include "gui/app.h"
#include "laminate/laminate.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Turns a work model into solver input: WriteElmerModelInput writes the mesh nodes and elements,
// then WriteElmerSifFile copies a template into korvan.sif and appends the model's own sections.
// While writing bodies and materials it also fills model.laminateAngles and writes the stiffness
// records and plies, both in the order of the model's laminates. The steps return 1 or 0, and the
// first 0 ends the chain. Paths come from the run directory, which therefore has to exist
// beforehand.
static_assert(std::endian::native == std::endian::little, "the solver's binary files are little-endian");

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed open can be held in an
// ElmerFile and tested.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ElmerFile = std::unique_ptr<FILE, FileCloser>;

// Closes a written file and reports any failure, so the single fwrite and fprintf calls need no
// checks. The error flag is read first because the stream is gone after fclose. The result of
// fclose counts too, since buffered data may reach the disk only then. release() keeps the deleter
// from closing the stream a second time.
int Finish(ElmerFile& file, const std::string& path)
{
    const bool failed = std::ferror(file.get()) != 0;
    if (std::fclose(file.release()) != 0 || failed)
        return ReportElmerFileFailure(path);
    return 1;
}

// Indexed by kind - 1, so the order is tied to the numbers SifTemplateKind returns; the five
// nonlinear_ files have to stay together at the end.
const char* const SifTemplates[] = {
    "linear.sif",      "natfreq.sif",     "linstab.sif",      "nonlinstab.sif",   "nonlinear_1.sif",
    "nonlinear_3.sif", "nonlinear_5.sif", "nonlinear_10.sif", "nonlinear_20.sif",
};

int LaminateCount(const FeWorkModel& model)
{
    return model.object != nullptr ? GetItemTblCount(VRSH_Laminate, model.object) : 0;
}

std::string LaminateName(const FeWorkModel& model, int i)
{
    const char* name = GetItemStrTblVar(VRSH_Laminate, model.object, i);
    return name == nullptr || name == NullText ? std::string() : std::string(name);
}

// The laminate items of the object's laminate names; false, after the
// message, when a name finds none.
bool FindModelLaminates(const FeWorkModel& model, std::vector<Handle>& laminates)
{
    laminates.clear();
    for (int i = 0, count = LaminateCount(model); i < count; ++i) {
        const std::string name = LaminateName(model, i);
        const Handle laminate = FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
        if (laminate == nullptr) {
            ReportRunFailure(("The laminate \"" + name + "\" of the model does not exist.").c_str());
            return false;
        }
        laminates.push_back(laminate);
    }
    return true;
}

// The end beam and link beam bodies written after the laminates.
int BeamGroupCount(const FeWorkModel& model)
{
    // Bits 1 and 2 of endFlags each take away one end group; the link beams add one group however
    // many elements they have. With endFlags 1 and three link elements the result is 0 + 1 + 1 =
    // 2.
    return ((model.endFlags & 1) ? 0 : 1) + ((model.endFlags & 2) ? 0 : 1) + (model.linkElementCount >= 1 ? 1 : 0);
}

// The 36 values of laminate i's record in kvtoelmm.bin, computed at angle a
// (degrees) with the laminate current.
void LaminateRecord(const FeWorkModel& model, int i, double a, double record[36])
{
    std::memset(record, 0, 36 * sizeof(double));
    // The IT_LAMRES items are deleted around each change of angle or offset, so that no result
    // computed under the former settings is left in the store.
    DeleteStoreItemsOfType(IT_LAMRES);
    SetDoubleVar(VRG_LamAngle, a);
    SetDoubleVar(VRG_LamOff_z, -GetDoubleArrayElem(model.laminateOffset, i));
    int slot = 0;
    // Fills slots 0-8 from VRL_SA, 9-17 from VRL_SB and 18-26 from VRL_SD, row by row. These three
    // use the laminate's offset; the shear values below are computed with the offset back at zero.
    for (int var : {VRL_SA, VRL_SB, VRL_SD}) {
        double M[3][3] = {};
        LamGetFEStiffness(M, var, a);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                record[slot++] = M[r][c];
    }
    DeleteStoreItemsOfType(IT_LAMRES);
    SetDoubleVar(VRG_LamOff_z, 0.0);
    double S[3][3] = {};
    LamGetFEStiffness(S, VRL_kSA_44, a);
    // The shear matrix is stored with its axes exchanged, [1][1] first and [0][0] last, and its
    // off-diagonal value twice. Slots 31, 34 and 35 keep the zero from memset.
    record[27] = S[1][1];
    record[28] = record[29] = S[0][1];
    record[30] = S[0][0];
    const Handle laminate = GetCurrentItem(IT_LAMINATE);
    const double h = GetItemDoubleVar(VRL_h, laminate), mA = GetItemDoubleVar(VRL_m_A, laminate);
    // Density is mass per area over thickness: 8 over 0.004 gives 2000. The limits give 0 for a
    // missing or huge mass and prevent a division by zero thickness.
    record[32] = (mA > 0.0 && mA < 1e38 && h > 0.0) ? mA / h : 0.0;
    record[33] = h;
    DeleteStoreItemsOfType(IT_LAMRES);
}

// The plies of the current laminate, bottom up: thickness, angle in the frame
// turned by a, E1, E2, E3, nu12, nu13, nu23, G12, G13, G23 and density.
void WriteLaminatePlies(FILE* file, int number, Handle laminate, double a)
{
    // Collected first because the header line states the number of plies before the plies
    // themselves. Children of other types are passed over.
    std::vector<Handle> layers;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next)
        if (layer->type == IT_LAYER)
            layers.push_back(layer);
    std::fprintf(file, "laminate %d plies %d\n", number, static_cast<int>(layers.size()));
    for (Handle layer : layers) {
        const Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        // The order of the values is the file format. A ply at 45 degrees with a = -10 is written
        // as 55. The 17 digits let each double be read back unchanged.
        const double values[] = {GetItemDoubleVar(VRY_Lt, layer),
                                 GetItemDoubleVar(VRY_Ltheta, layer) - a,
                                 GetItemDoubleVar(VRP_E_1, ply),
                                 GetItemDoubleVar(VRP_E_2, ply),
                                 GetItemDoubleVar(VRP_E_3, ply),
                                 GetItemDoubleVar(VRP_nu_12, ply),
                                 GetItemDoubleVar(VRP_nu_13, ply),
                                 GetItemDoubleVar(VRP_nu_23, ply),
                                 GetItemDoubleVar(VRP_G_12, ply),
                                 GetItemDoubleVar(VRP_G_31, ply),
                                 GetItemDoubleVar(VRP_G_23, ply),
                                 GetItemDoubleVar(VRP_rho, ply)};
        for (size_t k = 0; k < std::size(values); ++k)
            std::fprintf(file, k == 0 ? "%.17g" : " %.17g", values[k]);
        std::fprintf(file, "\n");
    }
}

} // namespace

int ReportElmerFileFailure(const std::string& path)
{
    ReportRunFailure(("Could not write the solver file " + path).c_str());
    return 0;
}

// Later tests override earlier ones, so 0x2 and 0x4 together give 3. Bit 0x8 wins over the rest,
// but only with a choice from 0 to 4: choice 2 gives kind 7, which is nonlinear_5.sif. With
// another choice the kind found before it stays.
int SifTemplateKind(int analysisFlags)
{
    int kind = 1;
    if (analysisFlags & 0x2)
        kind = 2;
    if (analysisFlags & 0x4)
        kind = 3;
    if (analysisFlags & 0x10)
        kind = 4;
    if (analysisFlags & 0x8) {
        const int choice = GetIntVar(VRG_NL_substeps);
        if (choice >= 0 && choice <= 4)
            kind = 5 + choice;
    }
    return kind;
}

std::string GetSifTemplatePath(int kind)
{
    if (kind < 1 || kind > static_cast<int>(std::size(SifTemplates)))
        return std::string();
    const std::string folder = AppGetResource("ElmerData", 0).value_or(std::string());
    return folder.empty() ? std::string() : folder + "/mesh/template/" + SifTemplates[kind - 1];
}

// Copies in blocks of 1024 bytes, appending at the current position of file, which stays open. A
// short read ends the loop: 2500 bytes come as 1024, 1024 and 452. As a read error also gives a
// short read, ferror decides the result. An empty path counts as failure.
int AppendFileContents(const std::string& path, FILE* file)
{
    ElmerFile source(path.empty() ? nullptr : std::fopen(path.c_str(), "r"));
    if (!source)
        return 0;
    char buffer[1025];
    for (;;) {
        const size_t read = std::fread(buffer, 1, 1024, source.get());
        if (std::fwrite(buffer, 1, read, file) != read)
            return 0;
        if (read < 1024)
            break;
    }
    return std::ferror(source.get()) == 0 ? 1 : 0;
}

void WriteElmerSifMaterial(int number, const char* type, FILE* file, double thickness, double density)
{
    std::fprintf(file, "\nMaterial %d\n", number);
    if (type != nullptr)
        std::fprintf(file, "  Material Type = String %s\n", type);
    std::fprintf(file, "  Youngs Modulus = 0\n");
    std::fprintf(file, "  Density = %.17g\n", density);
    std::fprintf(file, "  Thickness = %.17g\n", thickness);
    std::fprintf(file, "  Poisson Ratio = 0\n");
    std::fprintf(file, "  Material Principal Direction(3) = Real 1 0 0\n");
    std::fprintf(file, "End\n");
}

int WriteSifBodiesAndMaterials(FeWorkModel& model, FILE* file)
{
    std::vector<Handle> laminates;
    // Looked up before anything is changed, so a missing laminate leaves the model's angles and
    // the side files as they were.
    if (!FindModelLaminates(model, laminates))
        return 0;
    const int count = static_cast<int>(laminates.size());
    const int groups = BeamGroupCount(model);
    DeleteArray(&model.laminateAngles);
    // One element more than there are laminates, because angles are stored from index 1: laminate
    // i has its angle at i + 1.
    model.laminateAngles = CreateArray(count + 1, SK_DBL_TBL);
    int body = 0;
    for (int i = 0; i < count; ++i) {
        std::fprintf(file, "\nBody %d\n  Equation = %d\n  Material = %d\n  Body Force =%d\nEnd\n", body + 1, 1,
                     body + 1, 1);
        ++body;
    }
    // Each body names the material of its own number, so the material loops below must keep this
    // order: laminates, beam groups, beam sections. With 2 laminates, 1 group and 3 sections,
    // bodies 1-2, 3 and 4-6 belong to them.
    for (int k = 0; k < groups + model.beamSectionCount; ++k) {
        std::fprintf(file, "\nBody %d\n  Equation = %d\n  Material = %d\nEnd\n", body + 1, 1, body + 1);
        ++body;
    }
    int material = 0;
    for (int i = 0; i < count; ++i)
        WriteElmerSifMaterial(++material, "composite", file, GetItemDoubleVar(VRL_h, laminates[i]),
                              GetDoubleArrayElem(model.laminateDensity, i));
    for (int k = 0; k < groups; ++k)
        WriteElmerSifMaterial(++material, "boundbm", file, 0.0, 0.0);
    for (int k = 0; k < model.beamSectionCount; ++k)
        WriteElmerSifMaterial(++material, "beam3d", file, 0.0, 0.0);

    const std::string pliesPath = ElmerFilePath("kvplies.txt");
    ElmerFile plies(OpenElmerFile("kvplies.txt", "w"));
    if (!plies)
        return ReportElmerFileFailure(pliesPath);
    std::fprintf(plies.get(), "laminates %d\n", count);
    std::vector<double> records(36 * static_cast<size_t>(count), 0.0);
    SetDoubleVar(VRG_LamAngle, 0.0);
    for (int i = 0; i < count; ++i) {
        const double a = -ComputeFirstElementCornerSkew(model);
        SetDoubleArrayElem(i + 1, model.laminateAngles, a);
        // Has to come before LaminateRecord, which computes with the current laminate and reads
        // its thickness from it.
        SetCurrentItem(laminates[i]);
        LaminateRecord(model, i, a, &records[36 * static_cast<size_t>(i)]);
        WriteLaminatePlies(plies.get(), i + 1, laminates[i], a);
    }
    SetDoubleVar(VRG_LamOff_z, 0.0);
    if (!Finish(plies, pliesPath))
        return 0;
    const std::string stiffnessPath = ElmerFilePath("kvtoelmm.bin");
    ElmerFile stiffness(OpenElmerFile("kvtoelmm.bin", "wb"));
    if (!stiffness)
        return ReportElmerFileFailure(stiffnessPath);
    // Record i starts at value 36 * i, or byte 288 * i; the file has no header.
    std::fwrite(records.data(), sizeof(double), records.size(), stiffness.get());
    return Finish(stiffness, stiffnessPath);
}

int WriteSifBoundaryConditions(const FeWorkModel& model, FILE* file)
{
    const struct {
        bool supported;
        int end;
        int vars[3];
    } ends[] = {{(model.endFlags & (1 | 4)) == 0, 0, {VRBC_X0DX, VRBC_X0DY, VRBC_X0DZ}},
                {(model.endFlags & (2 | 8)) == 0, 1, {VRBC_XLDX, VRBC_XLDY, VRBC_XLDZ}}};
    // Counts only the supported ends. If end 0 is not supported, end 1 is written as boundary
    // condition 1 on target boundary 1.
    int k = 0;
    for (const auto& end : ends) {
        if (!end.supported)
            continue;
        ++k;
        std::fprintf(file, "\nBoundary Condition %d\n", k);
        std::fprintf(file, "  Target Boundaries(1) = Integer %d\n", k);
        const int mask = GetIntArrayElem(model.endConditions, end.end);
        // Bit m - 1 of the mask fixes deflection m: mask 5 writes deflections 1 and 3. Only the
        // first three can take a value from bcItem; 4 to 6 are written as zero.
        for (int m = 1; m <= 6; ++m) {
            if ((mask & (1 << (m - 1))) == 0)
                continue;
            double value = 0.0;
            if (m <= 3 && model.bcItem != nullptr) {
                value = GetItemDoubleVar(end.vars[m - 1], model.bcItem);
                // DBL_MAX marks a value that is not set, and becomes zero.
                if (value >= DBL_MAX)
                    value = 0.0;
            }
            std::fprintf(file, "  Deflection %d = Real %.17g\n", m, value);
        }
        std::fprintf(file, " End\n");
    }
    return std::ferror(file) == 0 ? 1 : 0;
}

int WritePointLoadFile(const FeWorkModel& model)
{
    const std::string path = ElmerFilePath("kvpointld.bin");
    ElmerFile file(OpenElmerFile("kvpointld.bin", "wb"));
    if (!file)
        return ReportElmerFileFailure(path);
    // The loads are reversed under bit 0x4, the bit for which SifTemplateKind gives the
    // linstab.sif kind.
    const double sign = (FeAnalysisFlags & 0x4) ? -1.0 : 1.0;
    const int count = model.nodeX != nullptr ? model.nodeX->count : 0;
    for (int i = 0; i < count; ++i) {
        // 80 bytes per node: the number, counted from 1, in bytes 0-3, four zero bytes, then nine
        // doubles from byte 8. Building it in a byte array fixes this layout whatever the
        // compiler's padding.
        unsigned char record[80] = {};
        const int32_t number = i + 1;
        std::memcpy(record, &number, sizeof number);
        double values[9];
        GetFeModelNode(i, model, values);
        // GetFeModelNode gets the whole array, so the loads have to be put in after the call.
        values[3] = sign * GetDoubleArrayElem(model.shellNodeFx, i);
        values[4] = sign * GetDoubleArrayElem(model.shellNodeFy, i);
        values[5] = sign * GetDoubleArrayElem(model.shellNodeFz, i);
        values[6] = values[7] = values[8] = sign * 0.0;
        std::memcpy(record + 8, values, sizeof values);
        std::fwrite(record, 1, sizeof record, file.get());
    }
    return Finish(file, path);
}

int WriteElmerSifFile(FeWorkModel& model, int kind)
{
    const std::string path = ElmerFilePath("korvan.sif");
    ElmerFile file(OpenElmerFile("korvan.sif", "w"));
    if (!file)
        return ReportElmerFileFailure(path);
    const std::string templatePath = GetSifTemplatePath(kind);
    // The template goes first; the model's sections are appended behind it.
    if (!AppendFileContents(templatePath, file.get()))
        return ReportElmerFileFailure(templatePath.empty() ? path : templatePath);
    if (!WriteSifBodiesAndMaterials(model, file.get()) || !WritePointLoadFile(model) ||
        !WriteSifBoundaryConditions(model, file.get()))
        return 0;
    return Finish(file, path);
}

int WriteElmerModelInput(FeWorkModel& model)
{
    return WriteElmerMeshNodes(model) && WriteElmerMeshElements(model) &&
           WriteElmerSifFile(model, SifTemplateKind(model.analysisFlags));
}
