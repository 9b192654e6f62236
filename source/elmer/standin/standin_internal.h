// The Korvan solver's shell model, shared by its files only.
//
//   StandinModel   what one run solves, read from the run directory
//     .nodes       coordinates (m), in the order of mesh.nodes
//     .elements    four-node shells (laminate body), two-node rigid links
//                  (boundbm body) and two-node stiffener beams (beam3d body),
//                  in the order of mesh.elements
//     .shells      one laminate section per composite material, from
//                  kvtoelmm.bin: the 8 x 8 stiffness in the strain order
//                  (ex, ey, gxy, kx, ky, kxy, gyz, gxz), areal mass, thickness
//     .links       one 12 x 12 stiffness per boundbm material (boundbmk.bin)
//     .beams       the fourteen section values of each beam3d material (the
//                  records after the links in boundbmk.bin)
//     .loads       six nodal load components per node (kvpointld.bin)
//     .prescribed  six values per node: NaN free, else the held value
//
// Degrees of freedom per node, global axes: u, v, w, then the rotations about
// x, y, z.
#pragma once

#include <array>
#include <string>
#include <vector>

enum StandinElementKind { STANDIN_SHELL, STANDIN_LINK, STANDIN_BEAM };

struct StandinElement {
    int number = 0;                 // element number of mesh.elements
    StandinElementKind kind = STANDIN_SHELL;
    std::array<int, 4> nodes{};     // node indices, as listed in the file
    int section = 0;                // index into shells, links or beams
    std::array<double, 9> axes{};   // link and beam: rows are the local x, y, z axes
};

struct StandinShellSection {
    std::array<double, 64> D{};     // row-major 8 x 8
    double areaMass = 0.0;          // kg/m^2
    double thickness = 0.0;         // m
};

struct StandinModel {
    std::vector<std::array<double, 3>> nodes;
    std::vector<StandinElement> elements;
    std::vector<StandinShellSection> shells;
    std::vector<std::array<double, 144>> links;
    std::vector<std::array<double, 14>> beams;
    std::vector<std::array<double, 6>> loads;
    std::vector<double> prescribed;
    int eigenCount = 10;
};

// Reads the model of the analysis `kind` (ElmerSifKind) from the current
// folder (the run directory): the solver input `sifText`, the mesh files and
// the side files of the folder mesh. Returns an empty text on success, else
// what the solver cannot take, worded for its refusal line
// ("... is not supported"); the model is then incomplete.
std::string ReadStandinModel(const std::string& sifText, int kind, StandinModel& model);

// Writes the refusal line "ERROR:: Korvan solver: <what> is not supported"
// and returns the program's exit code for it, 1.
int StandinRefuse(const std::string& what);

// Runs the analysis `kind` (ElmerSifKind: linear static, natural frequencies
// or buckling) of the solver input `sifText` in the current folder and writes
// its result files. Returns 0, or the refusal's exit code (no result file of
// the analysis is then written, apart from what an earlier step left).
int RunStandinAnalysis(const std::string& sifText, int kind);

// The number of equations of the model's free degrees of freedom and the band
// width (diagonal included) of their stiffness.
void StandinEquationShape(const StandinModel& model, int& count, int& band);

// ---- the shell element (standin_shell.cpp) ----

// The element's frame: local axes (rows of R: laminate x, laminate y, normal)
// and the corners in the element plane in counter-clockwise order about the
// normal (`order` maps them to the element's node slots).
struct StandinShellFrame {
    double R[3][3];
    double xy[4][2];
    std::array<int, 4> order;
    double area;
};

// The frame of a four-node element; false when its corners have no area or it
// folds over itself (a Jacobian not positive at a Gauss point).
bool StandinShellFrameOf(const StandinModel& model, const StandinElement& e, StandinShellFrame& frame);

// 24 x 24 matrices in global degrees of freedom, node slots as in e.nodes:
// stiffness, consistent mass, and the geometric stiffness of the membrane
// resultants N = (Nx, Ny, Nxy).
void StandinShellStiffness(const StandinShellFrame& f, const StandinShellSection& s, double* K);
void StandinShellMass(const StandinShellFrame& f, const StandinShellSection& s, double* M);
void StandinShellGeometric(const StandinShellFrame& f, const double N[3], double* KG);

// The eight resultants (Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy) at the element
// centre in the laminate axes, from the element's 24 global displacements.
void StandinShellResultants(const StandinShellFrame& f, const StandinShellSection& s, const double* d,
                            double* resultants);

// The rigid link's 12 x 12 stiffness in global degrees of freedom.
void StandinLinkStiffness(const StandinElement& e, const std::array<double, 144>& local, double* K);

// The stiffener beam's length between its nodes.
double StandinBeamLength(const StandinModel& model, const StandinElement& e);
// The stiffener beam's 12 x 12 stiffness (`mass` false) or consistent mass in
// global degrees of freedom, from its section values at its own length.
void StandinBeamMatrix(const StandinModel& model, const StandinElement& e, bool mass, double* K);
// The beam's member end forces in its local axes (end 1, then end 2) from its
// 12 global displacements.
void StandinBeamEndForces(const StandinModel& model, const StandinElement& e, const double* d, double* forces);
