// FE model generation and the coupling to the Elmer solver: what the rest of
// the program calls of it.
//
// This is the public header of source/elmer.
#pragma once

#include "store/store.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// At the end of the program: deletes every folder recorded in TempDirList
// (gui/app.h) during the run, the Elmer run directories with all the mesh,
// input, result and log files the runs left in them, and empties the list. A
// folder that cannot be deleted is left as it is.
void DeleteSolverRunFiles();

// ---------------------------------------------------------------------------
// Structure FE runs (feruns.cpp)
// ---------------------------------------------------------------------------

// The kind of the next panel or cylinder FE run, read by the drivers and the
// solver input writers: 0x81 load response, 0x101 failure, 0x2 natural
// frequency, 0x84 buckling, 0x88 nonlinear load response, 0x108 nonlinear
// failure, 0x1004 an eigenvalue run whose mode shape becomes an imperfection,
// 0x8 the nonlinear load response run after it.
extern int FeAnalysisFlags;
// The buckling mode the cylinder nonlinear runs take as imperfection shape.
extern int FeImperfectionMode;


// The services through which the rule functions and the Python module run an
// FE analysis on the current objects once they have set FeAnalysisFlags (or
// the plate switches): for a panel or cylinder run, prepare the run
// directory, run the panel or the cylinder analysis and compute the result
// extremes (a preparation that returns 0 could not make the run directory,
// and nothing runs then); the plate run evaluates its extremes (creating and running its
// result when missing); the panel run first checks its load; the pressure
// vessel runs on a model folder and answers its result item.
struct FeRunDriver {
    int (*prepareRunDirectory)();
    void (*runPanelAnalysis)();
    void (*runCylinderAnalysis)();
    void (*computeResultExtremes)();
    void (*evalPlateExtremes)();
    int (*checkPanelLoadNoPatch)();
    struct Item* (*runPressureVesselAnalysis)(const char* folder);
};

// The driver in use: the program's own services unless another was installed.
const FeRunDriver& FeDriver();

// Installs `driver` (kept by pointer; it must outlive its use); null installs
// the program's own services again. Tests install recording fakes.
void SetFeRunDriver(const FeRunDriver* driver);

// Finds, for the current FE import item, the minimum and maximum of every
// result quantity over its shell elements (VRIM_E_type 1) and the element rows
// where they first occur: total and component displacements, the eight
// resultants, RF and 1/RF (0 for an infinite RF; undefined and critical stay
// as they are), with the failure mode and critical layers at the RF minimum.
// A missing table row reads as undefined. Nothing without a current FE import
// item or without shell elements.
void ComputeFeResultExtremes();

// The kind of FE result the 3D viewer shows or the next run produces, in the
// numbering of VRIM_ResultType (1 to 6 cylinder analyses, 8 to 13 panel
// analyses), 7 for a cylinder preview and 14 for a panel preview.
extern int FeResultKind;

// ---------------------------------------------------------------------------
// The working FE model of one Elmer run (workmodel.cpp)
// ---------------------------------------------------------------------------

// Every Array field of FeWorkModel, in declaration order: X(name).
#define FE_WORK_MODEL_ARRAYS(X)                                                                              \
    X(laminateDensity) X(laminateOffset) X(endConditions)                                                    \
    X(nodeX) X(nodeY) X(nodeZ) X(nodeDx) X(nodeDy) X(nodeDz)                                                 \
    X(elemId) X(elemType) X(elemNodeCount)                                                                   \
    X(elemN1) X(elemN2) X(elemN3) X(elemN4) X(elemN5) X(elemN6) X(elemN7) X(elemN8)                          \
    X(elemF1) X(elemF2) X(elemF3) X(elemM1) X(elemM2) X(elemM3) X(elemQ1) X(elemQ2)                          \
    X(elemLaminate) X(elemPartId) X(elemStfPartId) X(elemFlags) X(elemMatTheta) X(elemPlyGroup)              \
    X(shellNodeFx) X(shellNodeFy) X(shellNodeFz) X(shellNodeMx) X(shellNodeMy) X(shellNodeMz)                \
    X(laminates) X(laminateAngles) X(gridX) X(gridY)                                                         \
    X(pointFx) X(pointFy) X(pointFz) X(pointX) X(pointY) X(pointZ)                                           \
    X(lineOnEdge) X(lineValueA) X(lineValueB) X(lineSlope) X(lineX0) X(lineY0) X(lineX1) X(lineY1)           \
    X(lineDirFx) X(lineDirFy) X(lineDirFz) X(lineDirMx) X(lineDirMy) X(lineDirMz)                            \
    X(pressP00) X(pressPa0) X(pressPab) X(pressP0b) X(pressGradX) X(pressGradY)                              \
    X(pressX1) X(pressY1) X(pressX2) X(pressY2) X(pressX3) X(pressY3) X(pressX4) X(pressY4)                  \
    X(nodeFx) X(nodeFy) X(nodeFz) X(nodeMx) X(nodeMy) X(nodeMz)                                              \
    X(elemAxialSegment) X(elemLength) X(elemPosition) X(elemThickness) X(elemLamThickness)

// The working FE model of one Elmer-based analysis run: the analysed object,
// boundary condition and load, geometry, counts, and the node, element, load,
// laminate and result tables. A new record is all zero (every count 0, every
// handle and Array null). Node and element indices count from 0; the files
// written for the solver number them from 1. `laminateAngles` counts from 1.
// The record owns its Arrays: it deletes every non-null one when it goes, so
// a table handed to an item must be copied (or its field set to null) first.
// The model builders keep their own data in their own records.
struct FeWorkModel {
    FeWorkModel() = default;
    ~FeWorkModel();
    FeWorkModel(const FeWorkModel&) = delete;
    FeWorkModel& operator=(const FeWorkModel&) = delete;

    // Objects.
    Handle object = nullptr;    // the analysed cylinder, panel, delamination or vessel object
    Handle panelItem = nullptr; // the panel whose stiffeners are modelled as shells
    Handle bcItem = nullptr;    // the boundary condition
    Handle loadItem = nullptr;  // the load put onto the model
    Handle feItem = nullptr;    // the FE model item "ELMER_POST" that receives the results

    // Geometry (m): cylinder far-end x, near and far diameters; panel sides a, b.
    double dimA = 0.0, dimB = 0.0, dimC = 0.0;
    double axisY = 0.0, axisZ = 0.0; // offset of the cylinder axis
    double linkBeamLength = 0.0;     // length of the beams that tie stiffener nodes to shell nodes

    // Status and options.
    int resultReadFailed = 0; // 1: a result file could not be read
    int analysisFlags = 0;    // copy of FeAnalysisFlags, plus 0x200 (stiffeners as shells)
    int referencePlane = 0;   // reference surface 0 (+h/2), 1 (none), 2 (-h/2)
    int endFlags = 0;         // cylinder end bits: 1/2 end free, 4/8 end mask exactly 64
    int radialStiffenerCount = 0, axialStiffenerCount = 0;

    // Counts.
    int shellElementCount = 0; // four-node shells, first in the element tables
    int nodeCount = 0;
    int endBeamElementCount = 0;       // element type 7
    int stiffenerBeamElementCount = 0; // element type 2
    int linkElementCount = 0;          // element type 8
    int beamSectionCount = 0;          // axial kinds first, then ring kinds
    int loadNodeCount = 0;             // capacity of the panel nodal-load tables (64 when 0)
    int gridCountX = 0, gridCountY = 0;
    int endNode0 = 0, endNode1 = 0;    // centre nodes of the near and far cylinder ends
    int pointLoadCount = 0, lineLoadCount = 0, patchLoadCount = 0, pressureLoadCount = 0;

#define FE_WORK_MODEL_DECLARE(name) Array* name = nullptr;
    FE_WORK_MODEL_ARRAYS(FE_WORK_MODEL_DECLARE)
#undef FE_WORK_MODEL_DECLARE
};

// ---------------------------------------------------------------------------
// The Elmer run directory (rundirectory.cpp)
// ---------------------------------------------------------------------------

// Makes the new run directory "<TempPath>/Elmer-<process id>(n)" (the first n
// from 0 that does not exist yet), records it for the clean-up at exit and
// makes it the path resource ElmerData. Returns 1; 0 when it cannot be made
// (after "Could not create directory: %s"): ElmerData is then empty, so
// nothing of a later step can reach the previous run's folder.
int CreateElmerRunDirectory();

// The run directory of the panel and cylinder analyses: a new directory, the
// start file naming "korvan.sif", the folders mesh, mesh/template and result,
// the solver's shell.sif and the eight input templates copied from
// ElmerHome/korvan/mesh. Returns 1, or 0 when the directory cannot be made
// (nothing is written). A copy that fails is reported and the rest goes on.
int PrepareElmerRunDirectory();
// The composite pressure vessel's run directory: as above with the start file
// naming "tirvodanex.sif", and only tirvodanex.sif copied (into the directory
// itself). Returns 1, or 0 as above.
int PrepareVesselRunDirectory();
// The delamination analysis's run directory: Shell_nonlin.dll copied from
// ElmerHome/korvan, the start file naming "korvan.sif" and the three folders;
// no template. Returns 1, or 0 as above.
int PrepareDelaminationRunDirectory();
// The open cell analyses' run directory: only the start file naming
// "opencell.sif". Returns 1, or 0 as above.
int PrepareOpenCellRunDirectory();

// (Re)writes the start file of ElmerData with the lines "korvan.sif" and "1".
// A file that cannot be created is skipped silently (the run then fails).
void WriteElmerStartInfo();

// Opens the named Elmer file of the current run directory with the fopen
// `mode`: the mesh and side files (kvplies.txt among them), Shell.result,
// Shell.ep and the three
// templates "template/linear.sif", "template/natfreq.sif",
// "template/linstab.sif" in the folder mesh; korvan.sif,
// ELMERSOLVER_STARTINFO, nfreq.txt, stabres.txt and bforce.txt in the
// directory itself; elmforce.txt in the folder result. Names compare exactly.
// Returns null, without touching the disk, for any other name or without a
// run directory; null when the file cannot be opened.
FILE* OpenElmerFile(const char* name, const char* mode);

// The path OpenElmerFile opens for `name`; empty for a name not in its table
// or without a run directory.
std::string ElmerFilePath(const char* name);

// ---------------------------------------------------------------------------
// The solver process and its progress (solverrun.cpp)
// ---------------------------------------------------------------------------

// The progress records of the running solver, shared with the result
// tracker: the vectors and the failure text are written and copied under
// ElmerProgressMutex; the integers are atomic.
extern std::mutex ElmerProgressMutex;
// The reason the last run failed: none at its start; the memory text, the
// solver's own "ERROR:: Korvan solver:" line, or on a worker thread the start,
// crash or busy text that the GUI thread would have shown.
extern std::optional<std::string> ElmerRunFailureText;
// One value per "Equilibrium: Lambda" and "Equilibrium: MaxDef" output line.
extern std::vector<double> ElmerLambdaHistory;
extern std::vector<double> ElmerMaxDefHistory;
// 10 x the load sub-steps entries; entry s - 1 holds the Newton iteration
// count of load step s.
extern std::vector<int> ElmerNewtonIterations;
extern std::atomic<int> ElmerCurrentStep;      // load step of the latest "Newton iter" line
extern std::atomic<int> ElmerSolverRunning;    // 1 while a run goes on, its process included
extern std::atomic<int> ElmerCancelRequested;  // set to stop the run; 0 again after it

// The text of a memory failure in the solver's output.
extern const char* const ElmerMemoryFailureText;

// Runs bin/ElmerSolver of ElmerHome in ElmerData with exactly the five
// entries ELMER_HOME, ELMER_LIB, ELMER_DATA, PATH and LD_LIBRARY_PATH as its
// environment, copying its output to the console and to elmer_output.txt and
// following its progress line by line. Returns 1 when the process ended by
// itself, was not cancelled and did not crash; 0 otherwise: no run directory
// or another run going on (refused with a message), "Elmer process failed to
// start", "Elmer process crashed", or a cancel (before the start nothing is
// started; during the run the process is stopped; no message). On the GUI
// thread the failure texts are shown with AppMessage; on a worker they are
// only left in ElmerRunFailureText. ElmerCancelRequested is 0 afterwards.
int RunElmerSolver();
// The cylinder analyses' run: RunElmerSolver.
int RunCylinderElmerSolver();
// The open cell analyses' run: rewrites the start file naming "opencell.sif",
// then RunElmerSolver.
int RunOpenCellElmerSolver();

// Feeds one complete output line (without its line end) to the progress
// records: Lambda, MaxDef, Newton iterations, the memory failure texts and
// the solver's refusal line. RunElmerSolver calls it for every line.
void ParseElmerProgressLine(const std::string& line);

// ---------------------------------------------------------------------------
// Mesh settings and geometric helpers (meshsettings.cpp)
// ---------------------------------------------------------------------------

// The mesh settings of the current case's options item: elements on the long
// side of a panel (40, 80, 120, 160, 200), element aspect ratio (0.1 .. 1 in
// steps of 0.1, then 2 .. 20) and nonlinear load sub-steps (1, 3, 5, 10, 20).
// Without an options item, or with an index outside its table: the first value.
double GetPanelElementsOnLongSide();
double GetPanelAspectRatio();
int GetNonlinearSubsteps();

// Appends the nodes of the straight line P0-P1 to the double Arrays x, y, z
// and returns how many it appended. The line gets round(L / h) segments (a
// fraction of exactly .5 rounds down), at least nMin; flags bit 0 leaves out
// P0, bit 1 leaves out P1. A line of length 0 gets nMin segments of P0. A
// spacing h that is not positive (or not a number), a null or non-double
// Array: nothing is appended and 0 is returned.
int SubdivideLineIntoNodes(int nMin, Array* x, Array* y, Array* z, const double P0[3], const double P1[3],
                           int flags, double h);

// out = t x the unit vector of `direction` (x, y, z, w): a direction whose w
// is not 1 (within 1e-7) is normalised on a copy first.
void ScaleUnitDirection(double t, const double direction[4], double out[3]);

// n = (B - P) x (A - P); `normal` (when not null) receives n / |n| and 1.0.
// Returns |n|, twice the triangle's area.
double ComputeTriangleNormal(const double A[3], const double B[3], const double P[3], double normal[4]);

// The plane n . p = d through A, B, C with n = (A - B) x (C - B) (not
// normalised) into plane (n, d). Returns 1.
int ComputePlaneThroughPoints(const double A[3], const double B[3], const double C[3], double plane[4]);

// Sets point[2] to the z of the plane through p1, p0, p2 at (point[0],
// point[1]) (d when the plane is vertical) and returns it.
double InterpolateZOnPlane(double point[3], const double p0[3], const double p1[3], const double p2[3]);

// ---------------------------------------------------------------------------
// The solver input as the solver reads it (elmerformats.cpp)
// ---------------------------------------------------------------------------

// What a solver input asks for, from its Simulation and Solver sections.
enum ElmerSifKind : int {
    SIF_NO_SIMULATION = 0, // no Simulation section: not a runnable input
    SIF_LINEAR = 1,        // linear static
    SIF_FREQUENCIES = 2,   // "Eigen Analysis = True"
    SIF_BUCKLING = 3,      // "Stability Analysis = True"
    SIF_NONLINEAR = 4,     // "Large Deflection = True" or a "Scanning" simulation
};

// The kind of the solver input `text` (either line end; keywords and section
// names compare without regard to case; "!" starts a comment).
int ClassifyElmerSif(const std::string& text);

// The input file named on the first line of a start file's text; empty when
// there is none.
std::string ElmerStartInfoInput(const std::string& text);

// ---------------------------------------------------------------------------
// Nodal loads of the panel models (loaddistribution.cpp). Only the first
// shellElementCount elements whose corners all lie at z = 0 take loads; a
// point on an edge shared by two elements goes to the one of lower index
// (PointInPolygon, fes/fes.h). The nodal forces and moments of every
// distribution have the resultant and the moment about any point of the
// loads they stand for.
// ---------------------------------------------------------------------------

// Replaces the six nodal load tables nodeFx .. nodeMz by zero-filled ones
// with room for loadNodeCount nodes (64 when 0) and distributes the point
// loads, the line loads and the pressures (pressureLoadCount records; patch
// records are not read) onto them. Returns the number of point and line
// records that reached no node (an undefined value or position, or no
// element under them) and appends one line per such record, naming it and
// its row from 1, to `report` when not null; the caller must not run the
// analysis with less load than was given.
int DistributeLoadsToNodes(FeWorkModel& model, std::string* report);

// The steps of DistributeLoadsToNodes, each adding to the existing nodal
// tables; the point and line steps return their records that reached no node
// as above.
int DistributePointLoads(FeWorkModel& model, std::string* report);
int DistributeLineLoads(FeWorkModel& model, std::string* report);
void DistributePressureLoads(FeWorkModel& model);

// Adds scale x load (Fx, Fy, Fz, Mx, My, Mz) acting at P to the m corner
// nodes `nodes` of an element (corners: m x (x, y, z)): a corner closer to P
// than 1e-7 of the farthest takes it all; otherwise the corners share it by
// inverse distance, corrected by the least change that puts the shares'
// centre at P, so their moment equals the load's. Corners on one line: the
// nearest takes it all.
void DistributeNodalLoad(FeWorkModel& model, const double P[3], const double* corners, const int* nodes, int m,
                         const double load[6], double scale);

// Clips the load line (x0, y0, x1, y1), parallel to x or to y, to the element
// of m corners: when exactly two corners lie on the line (within 1e-8), the
// segment between them (in corner order) and *indicator 16; otherwise, when
// the line passes strictly inside the corners' bounding box, the box's
// segment along it at z = 0 and *indicator 0. Returns 2 with Q0, Q1 set, or 0.
int ClipLoadLineToElement(int m, const double line[4], const double* corners, double Q0[3], double Q1[3],
                          int* indicator);

// The two forces at the clipped end points Q0, Q1 that have the resultant and
// the moment of the record's trapezoidal load (value lineValueA at the
// record's start, slope lineSlope along it) on that segment: u + g L^2 / 6 at
// the end nearer the start and u + g L^2 / 3 at the other, u = L (A + s g) / 2
// with s the near end's distance from the start and L the segment's length.
void ComputeLineLoadEndForces(const FeWorkModel& model, int record, const double Q0[3], const double Q1[3],
                              double& f0, double& f1);

// ---------------------------------------------------------------------------
// Beam elements of stiffeners, end beams and link beams (beamelements.cpp)
// ---------------------------------------------------------------------------
//
// Section values, fourteen doubles: 0 A, 1 EIz, 2 EIy, 3 EA, 4 GA_y, 5 GA_z,
// 6 GJ, 7 k_y, 8 k_z, 9 left to the caller, 10 VRCS_Csw, 11 L, 12 mass per
// length, 13 VRCS_RJb. Matrices are 12 x 12, row-major, in the degrees of
// freedom (u, v, w, rx, ry, rz) of end 1 and then end 2, in the element's
// local axes (x from end 1 to end 2).

// Makes the cross-section (null: the current one) current, computes its
// properties and fills slots 0-8 and 10-13 of `values` for an element from P1
// to P2; shear stiffnesses not strictly between 0 and 1e32 become 1e16.
// Returns 14.
int LoadStiffenerBeamSection(const double P1[3], const double P2[3], Handle crossSection, double values[14]);

// The Euler-Bernoulli stiffness of the section values into `matrix` (full and
// symmetric). Release bits 0-5 free degree of freedom 0-5 at end 1, bits 6-11
// at end 2; 0x2000 leaves out the bending-shear couplings 6 EI / L^2; with
// 0x4000 a release zeroes only its own end's diagonal term and the coupling
// term, without it both ends' diagonal terms and the coupling term. Returns 12.
int BuildBeamStiffnessMatrix(double* matrix, int releaseFlags, const double values[14]);

// The consistent mass matrix m L / 420 x (the cubic beam's coefficients) of the
// section values into `matrix` (full and symmetric); the torsional terms take
// slot 13 over slot 0. Returns 144.
int BuildBeamMassMatrix(const double values[14], double* matrix);

// BuildBeamMassMatrix of the cross-section's values for an element from P1 to
// P2 (shear stiffnesses as they are). Returns 144.
int ComputeStiffenerBeamMass(const double P1[3], const double P2[3], Handle crossSection, double* matrix);

// The local axes of a beam from P1 to P2 with orientation vector v (off the
// element axis): e1 along the element, e2 the unit part of v normal to it, and
// e2 x e1; components below 1e-13 in magnitude become 0.
void ComputeBeamLocalAxes(const double P1[3], const double P2[3], const double v[3], double e1[3], double e2xe1[3],
                          double e2[3]);

// ---------------------------------------------------------------------------
// Mesh and beam side files (meshfiles.cpp)
// ---------------------------------------------------------------------------
//
// Every writer returns 1, or 0 after reporting (ReportRunFailure: a message on
// the GUI thread, ElmerRunFailureText always) the file it could not write or
// the object of the model that does not exist; the driver then stops.

// The node's coordinates; 0 for an index outside the tables.
void GetFeModelNode(int index, const FeWorkModel& model, double point[3]);

// mesh.nodes: "number partition x y z" per node, numbered from 1.
int WriteElmerMeshNodes(const FeWorkModel& model);
// mesh.elements (shells 404 with the nodes N4 N1 N2 N3, beams of types 2, 7
// and 8 as 202, nothing for other types), then WriteElmerMeshBoundary,
// WriteBeamSectionFiles and WriteElmerMeshHeader.
int WriteElmerMeshElements(const FeWorkModel& model);
// boundbmk.bin's end and link beam records, mesh.elements.data and the point
// elements of the supported cylinder ends in mesh.boundary.
int WriteElmerMeshBoundary(const FeWorkModel& model);
// mesh.elements.data: one orientation block per beam element.
int WriteBeamOrientationData(const FeWorkModel& model);
// One block of mesh.elements.data: the element number and its nine axis values.
void WriteBeamElementData(int elementNumber, FILE* file, const double values[9]);
// The stiffener beam section records appended to boundbmk.bin and their mass
// records in beammass.bin (nothing without stiffener beams); a stiffener kind
// without name keeps zero records, a named cross-section that does not exist
// stops the writer.
int WriteBeamSectionFiles(const FeWorkModel& model);
// mesh.header: the counts of nodes, elements and boundary elements and of the
// three element types.
int WriteElmerMeshHeader(const FeWorkModel& model);

// ---------------------------------------------------------------------------
// Solver input and its side files (siffile.cpp)
// ---------------------------------------------------------------------------

// The solver input template kind of an analysis flag word: 1 linear, 2 natural
// frequencies (0x2), 3 buckling (0x4), 4 nonlinear stability (0x10), 5 to 9
// nonlinear with 1, 3, 5, 10 or 20 load sub-steps (0x8 with VRG_NL_substeps 0
// to 4; another choice keeps the kind found before); a later flag of this list
// wins. The cylinder and panel writers both use it.
int SifTemplateKind(int analysisFlags);
// The template of the kind (1 linear.sif .. 9 nonlinear_20.sif) in the run
// directory's mesh/template; empty for another kind or without run directory.
std::string GetSifTemplatePath(int kind);
// Copies the text file at `path` into `file`; 0 when it cannot be read or a
// write falls short, else 1.
int AppendFileContents(const std::string& path, FILE* file);
// One material section; the type line is left out for a null type. Reals are
// written in full precision.
void WriteElmerSifMaterial(int number, const char* type, FILE* file, double thickness, double density);
// The bodies and materials of the laminates (VRSH_Laminate of the object),
// end and link beam groups and beam sections; the laminate stiffness records
// (kvtoelmm.bin) and plies (kvplies.txt) computed at the laminate angles it
// puts into a new laminateAngles. A laminate name without laminate stops it.
int WriteSifBodiesAndMaterials(FeWorkModel& model, FILE* file);
// The boundary conditions of the supported cylinder ends.
int WriteSifBoundaryConditions(const FeWorkModel& model, FILE* file);
// kvpointld.bin: one 80-byte record per node (number, pad, x, y, z, Fx, Fy,
// Fz, three zeros); in a buckling run (FeAnalysisFlags 0x4) the six loads
// with their sign turned.
int WritePointLoadFile(const FeWorkModel& model);
// korvan.sif from the template of `kind` and the sections above, with
// kvtoelmm.bin, kvplies.txt and kvpointld.bin.
int WriteElmerSifFile(FeWorkModel& model, int kind);
// The mesh files, then the solver input of the model's analysis flags.
int WriteElmerModelInput(FeWorkModel& model);

// ---------------------------------------------------------------------------
// Result files and the FE model item "ELMER_POST" (resultfiles.cpp)
// ---------------------------------------------------------------------------
//
// A reader that cannot read its file sets resultReadFailed; reals are read in
// the C locale from lines ending in LF or CRLF.

// nodeDx, nodeDy, nodeDz from mesh/Shell.result: every component must hold the
// same whole number of node sets.
void ReadElmerShellResult(FeWorkModel& model);
// A new FE import item "ELMER_POST" (VRIM_Type 6) as the model's feItem.
void CreateElmerPostImportItem(FeWorkModel& model);
// VRIM_E_dx, VRIM_E_dy, VRIM_E_dz of feItem: the mean displacement of each
// element's nodes (four for shells, eight for types 11 and 12, two for beams).
void ComputeElementDisplacements(const FeWorkModel& model);
// The shell resultants of result/elmforce.txt into elemF1 .. elemQ2: a line
// with fewer than nine numbers or an index outside the shell elements makes the
// file unreadable.
void ReadElmerElementForces(FeWorkModel& model);
// The shell resultants turned back from the laminate angle of each element.
void RotateShellElementResults(FeWorkModel& model);
// The beam forces of bforce.txt (element number from 1 and 18 values; minus
// values 13 to 18 into elemF1 .. elemM3); a missing file is no failure, a
// short line or a number outside the elements is.
void ReadElmerBeamForces(FeWorkModel& model);
// ReadElmerElementForces, the reference-surface correction of flagged
// elements, RotateShellElementResults and, with stiffener beams,
// ReadElmerBeamForces.
void ReadElmerForceResults(FeWorkModel& model);
// The natural frequencies of nfreq.txt (square roots of the eigenvalues; a
// negative one gives the undefined value); empty when the file is missing.
std::vector<double> ReadNaturalFrequencies();
// The buckling load factors of stabres.txt: scale x eigenvalue / (VRG_SF_g x
// VRG_FoSv), undefined when the options give no divisor; empty when the file
// is missing.
std::vector<double> ReadBucklingLoadFactors();
// VRIM_mode_f / VRIM_mode_RF of the current FE import item; nothing without one.
void StoreNaturalFrequencies();
void StoreBucklingLoadFactors();
// After a solver run: reads the results, makes "ELMER_POST" with the model,
// its results and by the analysis flags the frequencies, buckling factors or
// extremes, current. Returns 1; 0 after a report when a result file could not
// be read (no item is left then).
int StoreElmerRunResults(FeWorkModel& model);

// ---------------------------------------------------------------------------
// FE model items from the work model (feitems.cpp)
// ---------------------------------------------------------------------------

// Copies into the model's feItem, row = node or element index: coordinates
// (VRIM_N_x ..), displacements (VRIM_N_dx .., nothing without them), elements
// (types, nodes, laminate names, part ids of shells, the values of types 11
// and 12) and the resultants of shells and beams (VRIM_f1 .. VRIM_q2).
void StoreFeModelNodes(const FeWorkModel& model);
void StoreFeModelNodeDisplacements(const FeWorkModel& model);
void StoreFeModelElements(const FeWorkModel& model);
void StoreFeModelElementResults(const FeWorkModel& model);

// The context of IsNodeInCoordBox: flags bit 0, 1, 2 ask the node's x, y, z to
// lie within the tolerance of the target; the box bounds always apply.
struct NodeBoxFilter {
    int flags = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    double tolerance = 0.0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
};
bool IsNodeInCoordBox(const double point[3], const void* context);

// A new int Array (the caller's) of the node indices from first to end - 1
// for which the predicate holds; null when it cannot be made.
Array* FindNodesByPredicate(const FeWorkModel& model, bool (*predicate)(const double point[3], const void* context),
                            const void* context, int first, int end);

// The deviation from a right angle (degrees) of the first element's corner at
// N1 between its edges to N2 and N4; 0 for a corner without area.
double ComputeFirstElementCornerSkew(const FeWorkModel& model);

// The node numbers of element row `row` of an FE import's element item
// (IT_ELEMENT): the row-th run of VRGE_dvNodeIndex, whose runs each end with
// -1; empty when the item holds no such row or the run is empty.
std::vector<int> GetElementNodeList(Handle elementItem, int row);

// The result row of the nodal value (VRIM_I -1) of the element at the node in
// the FE import item: the element's row through the element item's number
// map (VRGE_dvIndexNum, whose first entry is the first number, and
// VRGE_dvIndexInd), then its run of result rows in VRGE_dvResIndex. A
// negative map entry is returned as it is; -1 without element item, for a
// number outside the map or when no row matches.
int GetFeElementResultIndex(Handle feImport, int elementNumber, int nodeNumber);
