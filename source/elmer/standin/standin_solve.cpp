// The Korvan solver's analyses on the shell model: the linear static solution,
// the natural frequencies and the linear buckling factors, with the result
// files the program reads after the run (mesh/Shell.result, result/elmforce.txt,
// nfreq.txt, stabres.txt).
//
// Stiffness, mass and geometric stiffness are assembled in the band form of the
// store's LDL^T solver over the free degrees of freedom (node order); held
// values enter the right-hand side. The eigenvalues come from the store's
// banded shift-invert Lanczos solver, whose Sturm check vouches that none below
// the last one reported was missed.
#include "elmer/standin/standin_internal.h"
#include "elmer/elmer.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MatrixFree {
    void operator()(DenseMatrix* m) const { FreeDenseMatrix(m); }
};
using BandMatrix = std::unique_ptr<DenseMatrix, MatrixFree>;

// The pivots of a factorisation below this share of their diagonal term mean
// that the model can move as a rigid body.
constexpr double kRigidPivot = 1e-10;

// Equation numbers of the model's degrees of freedom (-1: held, or on a node
// that no element reaches) and the band width of the elements.
struct Equations {
    std::vector<int> number;
    int count = 0;
    int band = 1;
};

// The element's matrix kind.
enum MatrixKind { STIFFNESS, MASS, GEOMETRIC };

// Calls `add` with every element's matrix of `kind` (global degrees of
// freedom) and the model degree-of-freedom index of each row. GEOMETRIC takes
// the membrane resultants from `state` (all degrees of freedom). False when a
// shell element is degenerate.
bool ForEachElementMatrix(const StandinModel& model, MatrixKind kind, const std::vector<double>* state,
                          const std::function<void(const double*, const int*, int)>& add)
{
    double matrix[24 * 24];
    int dofs[24];
    for (const StandinElement& e : model.elements) {
        const int nodeCount = e.kind == STANDIN_SHELL ? 4 : 2;
        for (int a = 0; a < nodeCount; ++a)
            for (int k = 0; k < 6; ++k)
                dofs[6 * a + k] = 6 * e.nodes[a] + k;
        if (e.kind == STANDIN_LINK) {
            if (kind != STIFFNESS)
                continue;
            StandinLinkStiffness(e, model.links[e.section], matrix);
            add(matrix, dofs, 12);
            continue;
        }
        if (e.kind == STANDIN_BEAM) {
            // Buckling runs with beams are refused when the model is read.
            if (kind == GEOMETRIC)
                continue;
            StandinBeamMatrix(model, e, kind == MASS, matrix);
            add(matrix, dofs, 12);
            continue;
        }
        StandinShellFrame frame;
        if (!StandinShellFrameOf(model, e, frame))
            return false;
        const StandinShellSection& section = model.shells[e.section];
        if (kind == STIFFNESS) {
            StandinShellStiffness(frame, section, matrix);
        } else if (kind == MASS) {
            StandinShellMass(frame, section, matrix);
        } else {
            double d[24], resultants[8];
            for (int c = 0; c < 24; ++c)
                d[c] = (*state)[dofs[c]];
            StandinShellResultants(frame, section, d, resultants);
            StandinShellGeometric(frame, resultants, matrix);
        }
        add(matrix, dofs, 24);
    }
    return true;
}

Equations NumberEquations(const StandinModel& model)
{
    Equations eq;
    std::vector<char> reached(model.nodes.size(), 0);
    for (const StandinElement& e : model.elements)
        for (int a = 0; a < (e.kind == STANDIN_SHELL ? 4 : 2); ++a)
            reached[e.nodes[a]] = 1;
    eq.number.assign(6 * model.nodes.size(), -1);
    for (size_t dof = 0; dof < eq.number.size(); ++dof)
        if (reached[dof / 6] && std::isnan(model.prescribed[dof]))
            eq.number[dof] = eq.count++;
    for (const StandinElement& e : model.elements) {
        int low = eq.count, high = -1;
        for (int a = 0; a < (e.kind == STANDIN_SHELL ? 4 : 2); ++a)
            for (int k = 0; k < 6; ++k) {
                const int number = eq.number[6 * e.nodes[a] + k];
                if (number >= 0) {
                    low = std::min(low, number);
                    high = std::max(high, number);
                }
            }
        eq.band = std::max(eq.band, high - low + 1);
    }
    return eq;
}

// A zeroed band matrix of the equations; null when memory runs out.
BandMatrix NewBand(const Equations& eq)
{
    BandMatrix band(NewDenseMatrix(eq.count, std::min(eq.band, eq.count)));
    if (band)
        for (int i = 0; i < band->rows; ++i)
            std::fill_n(band->row[i], band->cols, 0.0);
    return band;
}

// Assembles `kind` into the band matrix; with `load`, the held values'
// forces are taken from it. False on a degenerate element.
bool Assemble(const StandinModel& model, const Equations& eq, MatrixKind kind, const std::vector<double>* state,
              DenseMatrix* band, std::vector<double>* load)
{
    return ForEachElementMatrix(model, kind, state, [&](const double* matrix, const int* dofs, int count) {
        for (int r = 0; r < count; ++r) {
            const int row = eq.number[dofs[r]];
            if (row < 0)
                continue;
            for (int c = 0; c < count; ++c) {
                const int column = eq.number[dofs[c]];
                if (column >= row)
                    band->row[row][column - row] += matrix[count * r + c];
                else if (column < 0 && load != nullptr && !std::isnan(model.prescribed[dofs[c]]))
                    (*load)[row] -= matrix[count * r + c] * model.prescribed[dofs[c]];
            }
        }
    });
}

BandMatrix CopyBand(const DenseMatrix* source)
{
    BandMatrix copy(NewDenseMatrix(source->rows, source->cols));
    if (copy)
        for (int i = 0; i < source->rows; ++i)
            std::copy_n(source->row[i], source->cols, copy->row[i]);
    return copy;
}

// Solves K x = f; false when K is singular or nearly so (a model free to move
// as a rigid body). K is left as it was.
bool SolveStatic(const DenseMatrix* K, std::vector<double>& f)
{
    BandMatrix factors = CopyBand(K);
    BandMatrix rhs(NewDenseMatrix(K->rows, 1));
    if (!factors || !rhs)
        return false;
    for (int i = 0; i < K->rows; ++i)
        rhs->row[i][0] = f[i];
    if (FactorBandedDenseMatrix(factors->row, rhs->row, K->rows, K->cols, 1) == 0)
        return false;
    for (int i = 0; i < K->rows; ++i)
        if (!(factors->row[i][0] > kRigidPivot * std::fabs(K->row[i][0])))
            return false;
    if (BackSubstituteBandedDenseMatrix(factors->row, rhs->row, K->rows, K->cols, 1) == 0)
        return false;
    for (int i = 0; i < K->rows; ++i)
        f[i] = rhs->row[i][0];
    return true;
}

// All degrees of freedom from the free ones: held values where held, 0 on nodes
// that no element reaches.
std::vector<double> Expand(const StandinModel& model, const Equations& eq, const double* free)
{
    std::vector<double> all(eq.number.size(), 0.0);
    for (size_t dof = 0; dof < all.size(); ++dof)
        all[dof] = eq.number[dof] >= 0 ? free[eq.number[dof]]
                                       : (std::isnan(model.prescribed[dof]) ? 0.0 : model.prescribed[dof]);
    return all;
}

// mesh/Shell.result: for each of the three displacement components a block of
// every shape's node values, shape after shape.
bool WriteShellResult(const StandinModel& model, const std::vector<std::vector<double>>& shapes)
{
    std::FILE* file = std::fopen("mesh/Shell.result", "w");
    if (file == nullptr)
        return false;
    std::fprintf(file, "Korvan solver result: %zu nodes, %zu shapes\n", model.nodes.size(), shapes.size());
    for (int component = 0; component < 3; ++component) {
        std::fprintf(file, "deflection %d\n", component + 1);
        std::fprintf(file, "Perm: use previous\n");
        for (const std::vector<double>& shape : shapes)
            for (size_t node = 0; node < model.nodes.size(); ++node)
                std::fprintf(file, "%.12e\n", shape[6 * node + component]);
    }
    return std::fclose(file) == 0;
}

// result/elmforce.txt: the shell elements' resultants of the state.
bool WriteElementForces(const StandinModel& model, const std::vector<double>& state)
{
    std::FILE* file = std::fopen("result/elmforce.txt", "w");
    if (file == nullptr)
        return false;
    for (const StandinElement& e : model.elements) {
        if (e.kind != STANDIN_SHELL)
            continue;
        StandinShellFrame frame;
        StandinShellFrameOf(model, e, frame);
        double d[24], s[8];
        for (int a = 0; a < 4; ++a)
            for (int k = 0; k < 6; ++k)
                d[6 * a + k] = state[6 * e.nodes[a] + k];
        StandinShellResultants(frame, model.shells[e.section], d, s);
        std::fprintf(file, "%d %.12e %.12e %.12e %.12e %.12e %.12e %.12e %.12e\n", e.number - 1, s[0], s[1], s[2],
                     s[3], s[4], s[5], s[6], s[7]);
    }
    return std::fclose(file) == 0;
}

// bforce.txt, when the model has stiffener beams: per beam its element number,
// the member end forces in its axes at end 1 and end 2 (N, Vy, Vz, T, My, Mz
// each), then those of end 1 once more, whose negatives are the section
// forces there.
bool WriteBeamForces(const StandinModel& model, const std::vector<double>& state)
{
    if (model.beams.empty())
        return true;
    std::FILE* file = std::fopen("bforce.txt", "w");
    if (file == nullptr)
        return false;
    for (const StandinElement& e : model.elements) {
        if (e.kind != STANDIN_BEAM)
            continue;
        double d[12], f[12];
        for (int a = 0; a < 2; ++a)
            for (int k = 0; k < 6; ++k)
                d[6 * a + k] = state[6 * e.nodes[a] + k];
        StandinBeamEndForces(model, e, d, f);
        std::fprintf(file, "%d", e.number);
        for (int k = 0; k < 18; ++k)
            std::fprintf(file, " %.12e", f[k % 12]);
        std::fprintf(file, "\n");
    }
    return std::fclose(file) == 0;
}

// Eigenvalue lines "n (re , im )" after the header lines.
bool WriteEigenvalues(const char* path, const char* header, const std::vector<double>& values)
{
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    std::fputs(header, file);
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(file, "%zu (%.12e , %.12e )\n", i + 1, values[i], 0.0);
    return std::fclose(file) == 0;
}

// Each shape scaled to a largest translation of 1.
std::vector<std::vector<double>> ShapesOf(const StandinModel& model, const Equations& eq,
                                          const std::vector<double>& vectors, int count)
{
    std::vector<std::vector<double>> shapes;
    for (int k = 0; k < count; ++k) {
        std::vector<double> shape = Expand(model, eq, vectors.data() + static_cast<size_t>(k) * eq.count);
        for (size_t dof = 0; dof < shape.size(); ++dof)
            if (eq.number[dof] < 0)
                shape[dof] = 0.0;
        double largest = 0.0;
        for (size_t dof = 0; dof < shape.size(); ++dof)
            if (dof % 6 < 3)
                largest = std::max(largest, std::fabs(shape[dof]));
        if (largest > 0.0)
            for (double& value : shape)
                value /= largest;
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

} // namespace

int StandinRefuse(const std::string& what)
{
    std::printf("ERROR:: Korvan solver: %s is not supported\n", what.c_str());
    std::fflush(stdout);
    return 1;
}

void StandinEquationShape(const StandinModel& model, int& count, int& band)
{
    const Equations eq = NumberEquations(model);
    count = eq.count;
    band = std::min(eq.band, eq.count);
}

int RunStandinAnalysis(const std::string& sifText, int kind)
{
    StandinModel model;
    const std::string what = ReadStandinModel(sifText, kind, model);
    if (!what.empty())
        return StandinRefuse(what);
    const Equations eq = NumberEquations(model);
    if (eq.count == 0)
        return StandinRefuse("a model without free degrees of freedom");
    std::printf("Korvan solver: %zu nodes, %zu elements, %d equations, band %d\n", model.nodes.size(),
                model.elements.size(), eq.count, eq.band);
    std::fflush(stdout);

    BandMatrix K = NewBand(eq);
    if (!K)
        return StandinRefuse("a model of this size in the available memory");
    std::vector<double> f(eq.count, 0.0);
    for (size_t dof = 0; dof < eq.number.size(); ++dof)
        if (eq.number[dof] >= 0)
            f[eq.number[dof]] += model.loads[dof / 6][dof % 6];
    if (!Assemble(model, eq, STIFFNESS, nullptr, K.get(), &f))
        return StandinRefuse("a shell element without area or folded over itself");
    if (!SolveStatic(K.get(), f))
        return StandinRefuse("a model free to move as a rigid body");
    const std::vector<double> state = Expand(model, eq, f.data());
    if (!WriteElementForces(model, state) || !WriteBeamForces(model, state))
        return StandinRefuse("a run directory without writable result folder");

    if (kind == SIF_LINEAR) {
        if (!WriteShellResult(model, {state}))
            return StandinRefuse("a run directory without writable mesh folder");
        std::printf("Korvan solver: linear static solution written\n");
        return 0;
    }

    const int wanted = std::min(model.eigenCount, eq.count);
    std::vector<double> lambda, vectors;
    if (kind == SIF_FREQUENCIES) {
        BandMatrix M = NewBand(eq);
        if (!M)
            return StandinRefuse("a model of this size in the available memory");
        Assemble(model, eq, MASS, nullptr, M.get(), nullptr);
        // Degrees of freedom without inertia (on massless end beams only) get a
        // tiny one, so that the mass is definite; their modes lie far above.
        double diagonal = 0.0;
        for (int i = 0; i < eq.count; ++i)
            diagonal = std::max(diagonal, M->row[i][0]);
        for (int i = 0; i < eq.count; ++i)
            if (!(M->row[i][0] > 0.0))
                M->row[i][0] = 1e-9 * diagonal;
        if (LowestBandEigenvalues(K.get(), M.get(), wanted, lambda, &vectors) < 1)
            return StandinRefuse("a natural frequency analysis whose eigenvalues cannot be found");
        if (!WriteEigenvalues("nfreq.txt", (std::to_string(lambda.size()) + "\n").c_str(), lambda) ||
            !WriteShellResult(model, ShapesOf(model, eq, vectors, static_cast<int>(lambda.size()))))
            return StandinRefuse("a run directory without writable files");
        std::printf("Korvan solver: %zu natural frequencies written\n", lambda.size());
        return 0;
    }

    // Buckling: (-KG) phi = mu K phi, lambda = 1 / mu for mu > 0. The store's
    // solver wants the lowest eigenvalues of a semi-definite pencil, so it
    // gets KG + c K (c above the largest mu, found by doubling) against K:
    // its eigenvalues c - mu come lowest for the largest mu.
    BandMatrix KG = NewBand(eq);
    BandMatrix A = NewBand(eq);
    if (!KG || !A)
        return StandinRefuse("a model of this size in the available memory");
    if (!Assemble(model, eq, GEOMETRIC, &state, KG.get(), nullptr))
        return StandinRefuse("a shell element without area or folded over itself");
    double c = 0.0;
    for (int i = 0; i < eq.count; ++i)
        c = std::max(c, -KG->row[i][0] / K->row[i][0]);
    if (!(c > 0.0))
        return StandinRefuse("a buckling analysis without compressive load");
    bool definite = false;
    for (int attempt = 0; attempt < 64; ++attempt) {
        for (int i = 0; i < eq.count; ++i)
            for (int d = 0; d < K->cols; ++d)
                A->row[i][d] = KG->row[i][d] + c * K->row[i][d];
        BandMatrix factors = CopyBand(A.get());
        definite = factors && FactorBandedDenseMatrix(factors->row, nullptr, eq.count, K->cols, 0) != 0;
        for (int i = 0; definite && i < eq.count; ++i)
            definite = factors->row[i][0] > 0.0;
        if (definite)
            break;
        c *= 2.0;
    }
    if (!definite || LowestBandEigenvalues(A.get(), K.get(), wanted, lambda, &vectors) < 1)
        return StandinRefuse("a buckling analysis whose eigenvalues cannot be found");
    std::vector<double> factors, positiveVectors;
    for (size_t k = 0; k < lambda.size(); ++k) {
        const double mu = c - lambda[k];
        if (mu > 0.0) {
            factors.push_back(1.0 / mu);
            positiveVectors.insert(positiveVectors.end(), vectors.begin() + k * eq.count,
                                   vectors.begin() + (k + 1) * eq.count);
        }
    }
    if (factors.empty())
        return StandinRefuse("a buckling analysis without compressive load");
    const std::string header = std::to_string(factors.size()) + "\n1.0\n";
    if (!WriteEigenvalues("stabres.txt", header.c_str(), factors) ||
        !WriteShellResult(model, ShapesOf(model, eq, positiveVectors, static_cast<int>(factors.size()))))
        return StandinRefuse("a run directory without writable files");
    std::printf("Korvan solver: %zu buckling load factors written\n", factors.size());
    return 0;
}
