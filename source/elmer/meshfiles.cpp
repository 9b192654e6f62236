// The Elmer mesh files of a work model (header, nodes, elements, boundary
// elements) and the beam side files: the end, link and stiffener beam
// stiffness records (boundbmk.bin), the stiffener beam mass records
// (beammass.bin) and the beam orientation blocks (mesh.elements.data).
#include "elmer/elmer.h"
#include "elmer/elmer_internal.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ElmerFile = std::unique_ptr<FILE, FileCloser>;

// Closes the file and answers 1 when every write reached it, else reports the
// file and answers 0.
int Finish(ElmerFile& file, const char* name)
{
    const bool failed = std::ferror(file.get()) != 0;
    if (std::fclose(file.release()) != 0 || failed)
        return ReportElmerFileFailure(ElmerFilePath(name));
    return 1;
}

ElmerFile Open(const char* name, const char* mode)
{
    return ElmerFile(OpenElmerFile(name, mode));
}

int ElementCount(const FeWorkModel& model)
{
    return model.elemType != nullptr ? model.elemType->count : 0;
}

int BodyElementCount(const FeWorkModel& model)
{
    return model.shellElementCount + model.endBeamElementCount + model.stiffenerBeamElementCount +
           model.linkElementCount;
}

bool IsBeamType(int type)
{
    return type == 2 || type == 7 || type == 8;
}

bool NearEndSupported(const FeWorkModel& model)
{
    return (model.endFlags & (1 | 4)) == 0;
}

bool FarEndSupported(const FeWorkModel& model)
{
    return (model.endFlags & (2 | 8)) == 0;
}

int BoundaryElementCount(const FeWorkModel& model)
{
    return ((model.endFlags & 1) ? 0 : 1) + ((model.endFlags & 2) ? 0 : 1) - ((model.endFlags & 4) ? 1 : 0) -
           ((model.endFlags & 8) ? 1 : 0);
}

// A beam end point: a node, or -1 the origin, -2 the far end's axis point.
void BeamPoint(const FeWorkModel& model, int node, double point[3])
{
    if (node == -1) {
        point[0] = point[1] = point[2] = 0.0;
    } else if (node == -2) {
        point[0] = model.dimA;
        point[1] = model.axisY;
        point[2] = model.axisZ;
    } else {
        GetFeModelNode(node, model, point);
    }
}

// The practically rigid solid circular section of radius r and length L of
// the end and link beams.
void RigidBeamSection(double r, double L, double values[14])
{
    std::memset(values, 0, 14 * sizeof(double));
    values[1] = values[2] = 1e16 * (Pi / 4) * std::pow(r, 4);
    values[3] = 1e16 * Pi * r * r;
    values[4] = values[5] = DBL_INF;
    values[6] = 4e13 * (Pi / 2) * std::pow(r, 4);
    values[11] = L;
}

int WriteRecords(const char* name, const char* mode, const std::vector<double>& records)
{
    ElmerFile file = Open(name, mode);
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath(name));
    static_assert(sizeof(double) == 8, "the side files hold IEEE doubles");
    if (!records.empty())
        std::fwrite(records.data(), sizeof(double), records.size(), file.get());
    return Finish(file, name);
}

// The stiffener kinds' cross-sections in beam section order (axial kinds,
// then ring kinds): null for a kind without name; false, after the message,
// when a named cross-section does not exist.
bool FindStiffenerSections(const FeWorkModel& model, std::vector<Handle>& sections)
{
    sections.assign(model.beamSectionCount, nullptr);
    const struct {
        int var, count, first;
    } kinds[] = {{VRSH_AxialStfName, model.axialStiffenerCount, 0},
                 {VRSH_RadialStfName, model.radialStiffenerCount, model.axialStiffenerCount}};
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.count && kind.first + i < model.beamSectionCount; ++i) {
            const char* name = GetItemStrTblVar(kind.var, model.object, i);
            if (name == nullptr || name == NullText || *name == '\0')
                continue;
            sections[kind.first + i] = FindItemByName(name, VRCS_Name, IT_CROSSEC);
            if (sections[kind.first + i] == nullptr) {
                ReportRunFailure(
                    (std::string("The stiffener cross-section \"") + name + "\" of the model does not exist.")
                        .c_str());
                return false;
            }
        }
    return true;
}

} // namespace

void GetFeModelNode(int index, const FeWorkModel& model, double point[3])
{
    point[0] = GetDoubleArrayElem(model.nodeX, index);
    point[1] = GetDoubleArrayElem(model.nodeY, index);
    point[2] = GetDoubleArrayElem(model.nodeZ, index);
}

int WriteElmerMeshNodes(const FeWorkModel& model)
{
    ElmerFile file = Open("mesh.nodes", "w");
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath("mesh.nodes"));
    const int count = model.nodeX != nullptr ? model.nodeX->count : 0;
    for (int i = 0; i < count; ++i) {
        double point[3];
        GetFeModelNode(i, model, point);
        std::fprintf(file.get(), "%9d %9d %16.10le %16.10le %16.10le\n", i + 1, -1, point[0], point[1], point[2]);
    }
    return Finish(file, "mesh.nodes");
}

int WriteElmerMeshElements(const FeWorkModel& model)
{
    ElmerFile file = Open("mesh.elements", "w");
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath("mesh.elements"));
    for (int i = 0, count = ElementCount(model); i < count; ++i) {
        const int type = GetIntArrayElem(model.elemType, i);
        const int number = GetIntArrayElem(model.elemId, i) + 1;
        const int body = GetIntArrayElem(model.elemLaminate, i) + 1;
        if (type == 1)
            std::fprintf(file.get(), "%9d %9d %9d %9d %9d %9d %9d\n", number, body, 404,
                         GetIntArrayElem(model.elemN4, i) + 1, GetIntArrayElem(model.elemN1, i) + 1,
                         GetIntArrayElem(model.elemN2, i) + 1, GetIntArrayElem(model.elemN3, i) + 1);
        else if (IsBeamType(type))
            std::fprintf(file.get(), "%9d %9d %9d %9d %9d\n", number, body, 202, GetIntArrayElem(model.elemN1, i) + 1,
                         GetIntArrayElem(model.elemN2, i) + 1);
    }
    if (!Finish(file, "mesh.elements"))
        return 0;
    return WriteElmerMeshBoundary(model) && WriteBeamSectionFiles(model) && WriteElmerMeshHeader(model);
}

int WriteElmerMeshBoundary(const FeWorkModel& model)
{
    std::vector<double> records;
    double values[14], matrix[144];
    auto addGroup = [&](double r, double L, int release) {
        RigidBeamSection(r, L, values);
        BuildBeamStiffnessMatrix(matrix, release, values);
        records.insert(records.end(), matrix, matrix + 144);
    };
    if ((model.endFlags & 1) == 0)
        addGroup(model.dimB * 0.02, model.dimB / 2, (GetIntArrayElem(model.endConditions, 0) & 64) ? 0 : 64);
    if ((model.endFlags & 2) == 0)
        addGroup(model.dimC * 0.02, model.dimC / 2, (GetIntArrayElem(model.endConditions, 1) & 64) ? 0 : 64);
    if (model.linkElementCount != 0)
        addGroup(model.linkBeamLength / 4, model.linkBeamLength, 0);
    if (!WriteRecords("boundbmk.bin", "wb", records) || !WriteBeamOrientationData(model))
        return 0;

    ElmerFile file = Open("mesh.boundary", "w");
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath("mesh.boundary"));
    int number = BodyElementCount(model);
    int boundary = 0;
    if (NearEndSupported(model))
        std::fprintf(file.get(), "%9d %9d %9d %9d %9d %9d\n", ++number, ++boundary, -1, -1, 101, model.endNode0 + 1);
    if (FarEndSupported(model))
        std::fprintf(file.get(), "%9d %9d %9d %9d %9d %9d\n", ++number, ++boundary, -1, -1, 101, model.endNode1 + 1);
    return Finish(file, "mesh.boundary");
}

void WriteBeamElementData(int elementNumber, FILE* file, const double values[9])
{
    std::fprintf(file, "\nElement: %d\n", elementNumber);
    std::fprintf(file, "  %s: ", "b3d-mtrans33");
    for (int k = 0; k < 9; ++k)
        std::fprintf(file, " %16.10le", values[k]);
    std::fprintf(file, "\nEnd\n");
}

int WriteBeamOrientationData(const FeWorkModel& model)
{
    ElmerFile file = Open("mesh.elements.data", "w");
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath("mesh.elements.data"));
    for (int i = 0, count = ElementCount(model); i < count; ++i) {
        const int type = GetIntArrayElem(model.elemType, i);
        if (!IsBeamType(type))
            continue;
        double P1[3], P2[3], v[3] = {1.0, 0.0, 0.0};
        BeamPoint(model, GetIntArrayElem(model.elemN1, i), P1);
        BeamPoint(model, GetIntArrayElem(model.elemN2, i), P2);
        if (type == 2) {
            double P3[3];
            BeamPoint(model, GetIntArrayElem(model.elemN3, i), P3);
            for (int k = 0; k < 3; ++k)
                v[k] = P1[k] - P3[k];
        }
        double axes[9];
        ComputeBeamLocalAxes(P1, P2, v, axes, axes + 3, axes + 6);
        WriteBeamElementData(GetIntArrayElem(model.elemId, i) + 1, file.get(), axes);
    }
    return Finish(file, "mesh.elements.data");
}

int WriteBeamSectionFiles(const FeWorkModel& model)
{
    if (model.stiffenerBeamElementCount == 0)
        return 1;
    std::vector<Handle> sections;
    if (!FindStiffenerSections(model, sections))
        return 0;
    std::vector<double> stiffness(144 * sections.size(), 0.0), mass(144 * sections.size(), 0.0);
    const double origin[3] = {0.0, 0.0, 0.0}, unit[3] = {1.0, 0.0, 0.0};
    for (size_t k = 0; k < sections.size(); ++k) {
        if (sections[k] == nullptr)
            continue;
        double* values = &stiffness[144 * k];
        LoadStiffenerBeamSection(origin, unit, sections[k], values);
        // A section whose properties could not be computed would reach the
        // solver as undefined or zero stiffness.
        for (int slot : {0, 1, 2, 3, 6})
            if (!(values[slot] > 0.0 && values[slot] < 0.98 * DBL_MAX)) {
                const char* name = GetItemStringVar(VRCS_Name, sections[k]);
                ReportRunFailure((std::string("The stiffener cross-section \"") + (name != nullptr ? name : "") +
                                  "\" has no beam properties: check its dimensions and wall laminates.")
                                     .c_str());
                return 0;
            }
        ComputeStiffenerBeamMass(origin, unit, sections[k], &mass[144 * k]);
    }
    return WriteRecords("boundbmk.bin", "ab", stiffness) && WriteRecords("beammass.bin", "wb", mass);
}

int WriteElmerMeshHeader(const FeWorkModel& model)
{
    ElmerFile file = Open("mesh.header", "w");
    if (!file)
        return ReportElmerFileFailure(ElmerFilePath("mesh.header"));
    const int boundaries = BoundaryElementCount(model);
    const int types =
        1 + (model.shellElementCount != 0 ? 1 : 0) +
        (model.endBeamElementCount != 0 || model.stiffenerBeamElementCount != 0 ? 1 : 0);
    std::fprintf(file.get(), "%9d %9d %9d\n", model.nodeCount, BodyElementCount(model), boundaries);
    std::fprintf(file.get(), "%9d\n", types);
    std::fprintf(file.get(), "%9d %9d \n", 101, boundaries);
    std::fprintf(file.get(), "%9d %9d \n", 202,
                 model.endBeamElementCount + model.stiffenerBeamElementCount + model.linkElementCount);
    std::fprintf(file.get(), "%9d %9d \n", 404, model.shellElementCount);
    return Finish(file, "mesh.header");
}
