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
#include <functional>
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
    FES_REQ_MASS = 0x20,
    FES_REQ_GAUSS = 0x40,
    FES_REQ_DISPLACEMENT = 0x80,
    FES_REQ_PRESTRESS = 0x100,
    FES_REQ_GEOMETRIC = 0x200,
};

// The no-result value of the buckling search.
constexpr double FES_NO_RESULT = 1.7797162035136925e308;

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

// Element flag bits of the plate model.
enum FesElementFlag : int32_t {
    FES_ELEM_STIFFENER = 0x20,      // a stiffener beam
    FES_ELEM_OWN_EDGE_STIFFNESS = 0x80, // an edge stiffener with its own stiffness
};

struct FesElement {
    int32_t type = 0;
    int32_t flags = 0;            // FesElementFlag bits (plate model)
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
    std::array<double, 24 * 24> M{};     // mass
    std::array<double, 24 * 24> KG{};    // geometric stiffness
    std::array<double, 8> prestress{};   // resultants at the element centre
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
    // Stored stiffness, mass and geometric stiffness; empty until the master made them.
    std::vector<double> K, M, KG;
};

struct FesSystem {
    std::vector<int32_t> equations; // nodeCount x 6
    DenseMatrix* K = nullptr;        // banded stiffness
    DenseMatrix* second = nullptr;   // banded mass or geometric stiffness
    DenseMatrix* F = nullptr;        // loads, then displacements (equationCount x loadCaseCount)
    std::vector<double> eigenvalues; // ascending eigenvalues, or the buckling factor first
    std::vector<std::array<double, 7>> nodalStress; // count, then sums x, y, z, xy, yz, xz
};

// The plate model of plate mode, built from the store by BuildPlateFeModel.
struct FesPlateModel {
    int32_t kind = 0;              // PlateAnalysisKind of the run
    int32_t meshDivisions = 29;    // element length at most max(a, b) / meshDivisions
    int32_t stiffened = 1;         // 1 plain plate, 2 stiffened
    double a = 0.0, b = 0.0;
    std::vector<double> xLines, yLines; // mesh lines, sorted ascending
    std::vector<int32_t> xFlags, yFlags;
    std::vector<double> xs, ys;    // node column and row coordinates
    int32_t nx = 0, ny = 0;
    int32_t stiffenerCount = 0;
    // Plate load data: VRTL_Type bits and the line and pressure values.
    int32_t loadBits = 0;
    double qxA = 0, qxB = 0, yq = 0, qyA = 0, qyB = 0, xq = 0;
    double p00 = 0, pa0 = 0, p0b = 0, pab = 0;
    // Per node: pressure, qx and qy line intensities, 0.
    std::vector<std::array<double, 4>> nodeLoads;
    double Nx = 0, Ny = 0, Nxy = 0; // in-plane resultants of the buckling load
    // Material of the plate element: bending D (rows 0..2), transverse shear
    // (rows 3, 4: yz, xz), thickness and density.
    std::array<double, 25> plateD{};
    // Material of the shell element: A, B, D and transverse shear (8 x 8).
    std::array<double, 64> shellD{};
    double thickness = 0.0, density = 0.0;
    // Beam section: diag(EA, EI, GJ, kGA), eccentricity and rotary masses.
    std::array<double, 4> beamD{};
    double beamEccentricity = 0.0;
    double beamMass = 0.0, beamRotaryI = 0.0, beamRotaryJ = 0.0;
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
    FesPlateModel plate;
    double nodeTolerance = 0.0;   // FindFesNodes matches within this distance

    FesContext() = default;
    FesContext(const FesContext&) = delete;
    FesContext& operator=(const FesContext&) = delete;
    ~FesContext()
    {
        FreeDenseMatrix(system.K);
        FreeDenseMatrix(system.second);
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

// The element request bits of the FES type (the stiffness and the second
// matrices only while the first load case is assembled).
int FesRequestBits(int fesType, bool firstLoadCase);

// Receives the slots of one element with its equation numbers.
using FesElementSink = std::function<void(const FesSlots& slots, const int32_t* eq, int count)>;

// One pass over the elements: each computes the request bits (a group's
// members take the stiffness, mass and geometric stiffness that its master
// stored), the free-edge strains of the current load case when the bits ask
// for them, and with `prestressed` its displacements from column 0 of the
// solution and then its geometric stiffness from them. Hands every element to
// `add`. False when an element routine refuses; the pass then stops.
bool RunFesElementPass(FesContext& ctx, int bits, bool prestressed, const FesElementSink& add);

// Adds the element matrix (count x count) into the banded global matrix at
// the equation numbers; held degrees of freedom (-1) are skipped.
void AddFesBandedMatrix(DenseMatrix* global, const double* element, const int32_t* eq, int count);

// Equation numbers of every free degree of freedom, node by node; the band
// width of the elements' equation numbers.
void NumberFesEquations(FesContext& ctx);
int32_t FesBandWidth(const FesContext& ctx);

// Plate-mode steps: the model (fesplate.cpp), its point and patch loads
// (fesloads.cpp), the eigenvalue steps (feseigen.cpp) and the results
// (fesplateresults.cpp).
void BuildPlateFeModel(FesContext& ctx);
void BuildFesFrequencyArrays(FesContext& ctx);
void BuildFesBucklingArrays(FesContext& ctx);
void BuildFesPreStressArrays(FesContext& ctx);
void SolveFesBuckling(FesContext& ctx);
void SolveFesFrequencies(FesContext& ctx);

// The natural frequencies a plate result holds (VRT_fq1 to VRT_fq5): the
// frequency run computes that many lowest modes.
constexpr int FES_FREQUENCY_MODES = 5;
void RunPlateResultPhases(FesContext& ctx);
void PreparePlateInPlaneStep(FesContext& ctx);
void StorePlateFrequencies(FesContext& ctx);
void StorePlateGlobalBuckling(FesContext& ctx);
void FreePlateNodeCoordinates(FesContext& ctx);

// 1 when K + lambda KG (banded, same shape) factorises with every pivot
// positive, 0 when a pivot is zero or negative, -1 when the run's error word
// stopped the factorisation. `work` receives the factors.
int FesPositiveDefinite(const DenseMatrix* K, const DenseMatrix* KG, double lambda, DenseMatrix* work);

// Adds the six components (degree-of-freedom order of FesNode) to the node's
// rows of column 0 of the load matrix, which is made (equationCount x 1,
// loadCaseCount 1) when there is none; held degrees of freedom take nothing.
void AddFesNodeLoad(const double* load, FesContext& ctx, int32_t node);

// Puts the z force at (x, y) on the element's nodes: on an edge between its two
// nodes (all on a node within 1e-6 a / 29), else by inverse distance.
void DistributeFesPointLoad(const FesElement& e, FesContext& ctx, double force, double x, double y);

// A point load of the plate load's table at (x, y) = (VRTL_axp a, VRTL_ayp b)
// and the first element in element order that holds it within (a + b) / 2e6
// (-1: none).
struct FesPlatePointLoad {
    int32_t element = -1;
    double force = 0.0, x = 0.0, y = 0.0;
};

// The point loads of the plate load's table VRTL_aP, VRTL_axp, VRTL_ayp, in
// table order; none when the plate has no size.
std::vector<FesPlatePointLoad> LocateFesPlatePointLoads(Handle load, Handle plate, const FesContext& ctx);

// The plate load's point loads (after ConvertPlatePointLoadToTable), each on
// the first element that holds it; a point in no element is skipped. Returns
// the number of points, 0 when the plate has no size.
int ApplyFesPlatePointLoads(Handle load, Handle plate, FesContext& ctx);

// The pressure patch of four corners (x, y, pressure) in the order (x0, y0),
// (x1, y0), (x1, y1), (x0, y1), bilinear between them, integrated over its
// overlap with every four-node element and applied at the centre of
// pressure. A patch without area and overlaps without pressure are skipped.
// Returns 1.
int ApplyFesPatchLoad(FesContext& ctx, const double* corners);

// Every pressure patch of the plate load's tables (VRTL_pc00 ...); 0 at the
// first that fails, else 1.
int ApplyFesPlatePatchLoads(Handle load, Handle plate, FesContext& ctx);

// The user's stop: outside batch mode with the run's cancel flag set, sets the
// error word 512 and FesUserStopped, shows "Analysis stopped by user" and
// returns 1; else 0.
int FesCheckUserStop();

// The equation numbers of the element's degrees of freedom, node by node, -1 for
// held ones; `out` gets nodeCount x per-node count entries, returned as count.
int GetFesElementEquations(const FesContext& ctx, const FesElement& e, int32_t* out);

// True when a banded stiffness of bandWidth x equationCount doubles fits the
// 1.8e9-byte limit (exactly 1.8e9 bytes fits); prints the requirement.
bool FesBandStorageFits(int64_t bandWidth, int64_t equationCount);

// Nodes whose chosen coordinates (bit 1 x, bit 2 y, bit 4 z) lie strictly within
// the node tolerance of the given values, in node order.
std::vector<int32_t> FindFesNodes(const FesContext& ctx, int which, double x, double y, double z);
