// The records of one run of the in-house FE solver, shared by the files of
// source/fes only.
//
//   FesContext   one per run; the published current context lets deep routines
//                (the stop check, the element routines) set the error word
//     .kase      case header and counters (FesCase)
//     .materials ply materials: 6 x 6 stiffness, order x, y, z, xy, yz, xz
//     .loads     load cases: per row the six imposed strains at the lower
//                surface (columns 0..5) and the upper surface (columns 6..11)
//     .laminate  lay-up rows and mesh parameters read from fes.in
//     .nodes     node table; .elements element table; .groups shared stiffness
//     .system    equation table, banded stiffness, load / solution matrix
//     .files     paths and open streams
//
// The error word of the run is FesRunStatus (fes.h), which the banded solver
// reads once per row.
#pragma once

#include "fes/fes.h"
#include "store/store.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The error kinds of FesReportError, in the order of their message table.
enum FesErrorKind {
    FES_ERR_OUT_OF_MEMORY,
    FES_ERR_CASE,
    FES_ERR_ANALYSIS,
    FES_ERR_MATERIAL,
    FES_ERR_LAMINATE,
    FES_ERR_PLY,
    FES_ERR_LOAD,
    FES_ERR_MODEL,
    FES_ERR_ASSEMBLY,
    FES_ERR_SOLVER,
    FES_ERR_RECOVERY,
};

// The places of an out-of-memory report.
enum FesErrorPlace {
    FES_PLACE_NONE,
    FES_PLACE_INPUT,
    FES_PLACE_INIT,
    FES_PLACE_NODES,
    FES_PLACE_LOADS,
};

// Request bits of the element routines: which slot of FesSlots to fill.
enum FesRequestBit : int {
    FES_REQ_STIFFNESS = 0x2,
    FES_REQ_LOAD = 0x4,
    FES_REQ_NODAL = 0x8,
    FES_REQ_STRAIN = 0x10,
    FES_REQ_GAUSS = 0x40,
};

struct FesMaterial {
    std::string name;
    int32_t id = 0;
    std::array<double, 36> S{}; // row-major 6 x 6 stiffness
};

struct FesLoad {
    std::string name;
    std::string text;             // at most 63 characters
    int32_t rowCount = 0;
    std::vector<double> strain;   // rowCount x 12
};

struct FesLayupRow {
    int32_t plyId = 0;
    int32_t materialIndex = 0;    // position in the [MADA] list
    int32_t plyMaterial = 0;      // position in the ply material table
    double angle = 0.0;           // degrees
    double thickness = 0.0;
    double zLow = 0.0;            // lower surface, set when the plies are placed
    int32_t loadRow = 0;          // row of every load case that acts on this ply
};

struct FesMesh {
    int32_t NYSEC = 0;
    int32_t NZE = 0;
    std::vector<double> zBias;    // NZE shares in percent of the ply thickness
    std::vector<double> ySections; // NYSEC x (width share, element count)
    int32_t symmetry = 0;
    int32_t midplaneFixed = 0;
    double width = 0.0;
    double totalThickness = 0.0;
    double minPlyThickness = 0.0;
    std::vector<double> y, z;     // coordinate lines
};

struct FesLaminateModel {
    std::string name;
    std::string text;             // at most 63 characters
    FesMesh mesh;
    std::vector<FesLayupRow> layup;
    std::vector<double> gaussStresses; // 4 x elementCount rows of 8
};

struct FesNode {
    int32_t mask = 0;             // bit k: degree of freedom k held or absent
    double x = 0.0, y = 0.0, z = 0.0;
};

struct FesElement {
    int32_t type = 0;
    int32_t groupMaster = -1;     // element whose stiffness this one shares
    int32_t group = 0;            // its group's position in FesContext::groups
    int32_t material = 0;
    int32_t row = 0;              // sub-layer strain row of every load case
    std::array<int32_t, 8> nodes{};
};

// The matrices an element routine fills or reads, one per request bit.
struct FesSlots {
    std::array<double, 24 * 24> K{};
    std::array<double, 24> F{};
    std::array<double, 12> strain{}; // six lower-surface, then six upper-surface values
    std::array<double, 24> displacement{};
    std::array<double, 4 * 8> gauss{};
    std::array<double, 8 * 6> nodal{};
};

struct FesContext;

// One row of the element-type table. compute fills the slots of `bits` for
// the element and returns 1, or 0 when it cannot.
struct FesElementType {
    int32_t type;
    int32_t nodeCount;
    int32_t dofCount;
    std::array<int32_t, 6> nodeDofs; // local degrees of freedom of every node, ended by -1
    int (*compute)(const FesContext& ctx, const FesElement& e, FesSlots& slots, int bits);
};

struct FesGroup {
    int32_t key = 0;
    std::vector<double> K;        // stored stiffness, empty until the master made it
};

struct FesSystem {
    std::vector<int32_t> equations; // nodeCount x 6
    DenseMatrix* K = nullptr;        // banded stiffness
    DenseMatrix* F = nullptr;        // loads, then displacements (equationCount x loadCaseCount)
    std::vector<std::array<double, 7>> nodalStress; // count, then sums x, y, z, xy, yz, xz
};

struct FesCase {
    std::string title;
    std::string description;
    std::string caseInfo;         // at most 63 characters
    int32_t analysisCount = 0;
    int32_t fesType = 0;
    int32_t nodeCount = 0;
    int32_t elementCount = 0;
    int32_t loadCaseCount = 0;
    int32_t equationCount = 0;
    int32_t bandWidth = 0;
    int32_t caseOption = 0;
    int32_t loadCase = 0;
};

struct FesFiles {
    std::string runDirectory;
    std::string inputPath;
    std::ifstream in;
    std::FILE* tmp = nullptr;
    std::FILE* log = nullptr;
};

using FesStep = void (*)(FesContext& ctx);

struct FesContext {
    FesCase kase;
    std::vector<FesMaterial> materials;
    std::vector<FesNode> nodes;
    std::vector<FesGroup> groups;
    std::vector<FesElement> elements;
    std::vector<FesLoad> loads;
    FesSystem system;
    std::vector<FesStep> steps;
    FesFiles files;
    FesLaminateModel laminate;

    FesContext() = default;
    FesContext(const FesContext&) = delete;
    FesContext& operator=(const FesContext&) = delete;
    ~FesContext()
    {
        FreeDenseMatrix(system.K);
        FreeDenseMatrix(system.F);
    }
};

// The error kinds' message texts and the report of Part of the driver.
void FesReportError(FesContext& ctx, FesErrorKind kind, FesErrorPlace place = FES_PLACE_NONE);

// Writes the text as one line to fes.log (when open) and shows it as a
// progress text; the error word stays as it is.
void FesReportNote(FesContext& ctx, const char* text);

// Shows " FES: <text>" as a progress text.
void FesProgress(const char* text);

// True while the run's error word is 0.
bool FesRunOk();

// Sets the error word to 1 without a message.
void FesFail();

// Readers of fes.in (fesinput.cpp).
void ReadFesCaseSection(FesContext& ctx);
void ReadFesAnalysisType(FesContext& ctx);
void ReadFesModelData(FesContext& ctx);

// Rotates the 6 x 6 stiffness S (order x, y, z, xy, yz, xz) about z by the angle
// in degrees: T S T^T.
std::array<double, 36> RotateFesStiffness(const std::array<double, 36>& S, double angleDegrees);

// The element-type table (feselements.cpp), indexed by type number 0..4.
const FesElementType& FesElementTypeRow(int type);

// Shape function values N[8] and derivatives dN/dxi, dN/deta of the 8-node
// element at (xi, eta).
void FesSerendipityShape(double xi, double eta, double* N, double* dNdxi, double* dNdeta);

// Steps of the free-edge model (fesmodel.cpp) and its result file (fesrecover.cpp).
void CreateFesFreeEdgeModel(FesContext& ctx);
void BuildFesGlobalArrays(FesContext& ctx);
void SolveFesStatic(FesContext& ctx);
void RecoverFesStressStep(FesContext& ctx);

// The equation numbers of the element's degrees of freedom, node by node, -1 for
// held ones; `out` gets nodeCount x per-node count entries, returned as count.
int GetFesElementEquations(const FesContext& ctx, const FesElement& e, int32_t* out);

// True when a banded stiffness of bandWidth x equationCount doubles fits the
// 1.8e9-byte limit (exactly 1.8e9 bytes fits); prints the requirement.
bool FesBandStorageFits(int64_t bandWidth, int64_t equationCount);

// Nodes whose chosen coordinates (bit 1 x, bit 2 y, bit 4 z) lie strictly within
// the node tolerance of the given values, in node order.
std::vector<int32_t> FindFesNodes(const FesContext& ctx, int which, double x, double y, double z);
