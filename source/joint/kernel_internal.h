// Internals of the bonded joint solver kernel, shared by the files of
// source/joint only.
//
// Layout of the kernel's numbers:
//   - Vec, IVec: vectors addressed 1..n (slot 0 exists but is never used),
//     zero-filled when made.
//   - Mat: nr x nc matrix addressed m[i][j], i = 1..nr, j = 1..nc, zero-filled;
//     rows are exchanged by content.
//   - Band matrices use the compact storage of BandLuDecompose: row i holds
//     the band of row i, the diagonal at column m1 + 1.
//   - Units inside the kernel: mm and kN (the store's SI values are converted
//     on entry and the results converted back).
//   - State of one adherend at a station: beam u, w, beta, N_x, M_x, Q_x (n = 6);
//     plate u, w, beta, v, N_x, M_x, Q_x, N_xy (n = 8); displacement-type
//     components first. States of several adherends lie side by side.
// Every failure the kernel detects throws KernelFailure carrying the text the
// kernel reports; RunBondedJointModule catches it.
#pragma once

#include "joint/joint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jk {

// A failure detected by the kernel; what() is the full text the kernel writes
// to the error stream.
class KernelFailure : public std::runtime_error {
public:
    explicit KernelFailure(const std::string& text) : std::runtime_error(text) {}
};

// Thrown when the run's cancel flag stops an integration.
struct KernelCancelled {};

// The kernel's fatal exits: throw KernelFailure with "\nERROR: <message>\n",
// respectively "\nZAV_<tag>: <module>: ERROR: Allocation of <what> failed\n".
[[noreturn]] void KernelError(const char* message);
[[noreturn]] void KernelAllocError(const char* tag, const char* module, const char* what);

inline constexpr const char* kJointModule = "Adhesive bonded joint module";

class Vec {
public:
    Vec() = default;
    explicit Vec(int n);
    double& operator[](int i) { return v_[static_cast<size_t>(i)]; }
    double operator[](int i) const { return v_[static_cast<size_t>(i)]; }
    int size() const { return n_; }
    void clear();

private:
    std::vector<double> v_;
    int n_ = 0;
};

class IVec {
public:
    IVec() = default;
    explicit IVec(int n);
    int& operator[](int i) { return v_[static_cast<size_t>(i)]; }
    int operator[](int i) const { return v_[static_cast<size_t>(i)]; }
    int size() const { return n_; }

private:
    std::vector<int> v_;
    int n_ = 0;
};

class Mat {
public:
    Mat() = default;
    Mat(int rows, int cols);
    double* operator[](int i) { return &a_[static_cast<size_t>(i) * static_cast<size_t>(cols_ + 1)]; }
    const double* operator[](int i) const
    {
        return &a_[static_cast<size_t>(i) * static_cast<size_t>(cols_ + 1)];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    void clear();
    void swapRows(int i, int j);

private:
    std::vector<double> a_;
    int rows_ = 0;
    int cols_ = 0;
};

// ---- numerical library --------------------------------------------------
// y := A x over 1..n (y must not be x).
void MatVecProduct(Vec& y, int n, const Mat& A, const Vec& x);
// R := A B, A m x m, B and R m x n (R must be neither A nor B).
void MatMatProduct(int m, int n, const Mat& A, const Mat& B, Mat& R);
// Crout LU with implicit partial pivoting; throws "Singular matrix in function
// LUDCMP" for an all-zero row, replaces a zero pivot by 1e-20.
void LUDCMP(Mat& a, int n, IVec& indx, double& d);
void LuBackSubstitute(const Mat& a, int n, const IVec& indx, Vec& b);
void InvertMatrixLU(int n, const Mat& A, IVec& indx, double& d, Mat& Ainv);
// Compact band LU with partial pivoting (ties keep the upper row, a zero pivot
// becomes 1e-20) and its back substitution.
void BandLuDecompose(Mat& a, int n, int m1, int m2, Mat& al, IVec& indx, double& d);
void BandLuBackSubstitute(const Mat& a, int n, int m1, int m2, const Mat& al, const IVec& indx, Vec& b);

// ---- work records --------------------------------------------------------
using StructureRecord = std::array<double, 21>;
using AdhesiveRecord = std::array<double, 67>;
using AdhesiveStationRecord = std::array<double, 12>;

struct EndConditionRecord {
    int flags[10] = {};
    double values[9] = {};
};

// Ints kept in the first bytes of an 8-byte double slot.
int32_t GetSlotInt(const double& slot, int which = 0);
void SetSlotInt(double& slot, int32_t value, int which = 0);

// ---- stiff integration ---------------------------------------------------
struct StiffStepperState {
    int restart = 1;
    int kMax = 0;
    int kOpt = 0;
    double previousEps = -1.0;
    int previousN = -1;
    double xNext = 0.0;
    double W[9] = {};
    double F[8][8] = {};
    Mat D;
    Vec X;
};

// Counters kept for benchmarks and for the run's bookkeeping.
struct KernelCounters {
    long transferMatrices = 0;   // interval integrations (transfer matrices)
    long columnIntegrations = 0; // columns integrated
    long steps = 0;              // stiff steps taken
};

// The state of one kernel call: the stepper's persistent values, whether the
// cancel flag may be read (never in a pure batch run), and counters.
struct KernelRun {
    StiffStepperState stepper;
    bool readCancel = false;
    bool showProgress = false;
    KernelCounters counters;
};

using CoefficientFunction = std::function<void(Mat& A, double x)>;

struct OdeIntegrationControl {
    double x1 = 0;
    double x2 = 0;
    double eps = 0;
    double h1 = 0;
    double hmin = 0;
    int stepTooSmall = 0;
    int goodSteps = 0;
    int badSteps = 0;
    int intermediateSteps = 0;
};

// Integrates y' = A(x) y over [ctl.x1, ctl.x2] from each unit vector: Y receives
// the transfer matrix, P (n x 1) the particular solution (zeros). With
// `jointDriver` the progress text is shown per column, the cancel flag is read
// every step when KernelRun.readCancel is set (throwing KernelCancelled) and
// xEnd receives the coordinate reached.
void IntegrateOde(KernelRun& run, int n, const CoefficientFunction& coefficients, OdeIntegrationControl& ctl,
                  Mat& Y, Mat& P, bool jointDriver, double* xEnd);
void stifbs(KernelRun& run, const Mat& A, Vec& y, const Vec& dydx, int n, double& x, const Vec& s,
            double& stepDone, double& stepNext, double stepTry, double eps);
void SolveSemiImplicitStep(Vec& yOut, int n, const Mat& A, const Vec& y, const Vec& dydx, const Vec& g,
                           const Mat& J, int nSub, double H);
void CopyStepJacobian(Vec& g, Mat& J, const Mat& A, int n);
void PolynomialExtrapolate(StiffStepperState& st, int k, double t, const Vec& yEst, Vec& yExt, Vec& yErr,
                           int n);

// ---- boundary, overlap and junction matrices -----------------------------
void LeftEndSelectionMatrix(int n, const int* flags, Mat& S);
void RightEndSelectionMatrix(int n, const int* flags, Mat& S);
void OverlapStartPermutation(int n, Mat& P);
void OverlapEndPermutation(int n, Mat& P);
void DoubleOverlapStartPermutation(Mat& P, int n);
void DoubleOverlapEndPermutation(Mat& P, int n);
void DoubleScarfJunctionMatrix(int n, const std::vector<StructureRecord>& structures, Mat& J);
void DropOffJunctionMatrix(Mat& J, const std::vector<StructureRecord>& laminates,
                           const std::vector<AdhesiveRecord>& interlayers);
void DropOffRotationMatrix(int segmentCode, double angle, Mat& T);
// Returns the number of values written to out[1..].
int GatherPrescribedValues(int e, Vec& out, const std::vector<EndConditionRecord>& records, int n);

// ---- the joint model -------------------------------------------------------
// Everything one bonded joint kernel call works on.
struct JointModel {
    int kernelCase = 1;
    int modelCode = 1; // 1 beam, 2 plate
    int n = 6;
    int segments = 3;
    int adhesiveLayers = 1;
    bool strap = false;
    std::vector<StructureRecord> structures;
    std::vector<AdhesiveRecord> adhesives;      // 0-based: record k of the text is adhesives[k-1]
    std::vector<EndConditionRecord> ends;       // four records
    Vec segmentLengths;                         // 1..segments, mm
    std::vector<int> segmentPoints;             // 1..segments, intervals
    Mat modulusRows;                            // layers x 10001
    std::vector<std::vector<AdhesiveStationRecord>> adhesiveStations; // per layer, 0..10001
};

inline constexpr int kMaxStations = 10001;
inline constexpr int kMaxPoints = 10000;

// The secant iteration's arguments to the segment solvers.
struct IterationInput {
    int flag = 0;                   // 0 run control, 1 or 2 from the secant iteration
    const std::vector<int>* yielded = nullptr; // stations beyond the first point
};

// One interval's transfer matrix, load vector and end coordinate.
struct IntervalTransferRecord {
    Mat Phi;
    Vec P;
    double x = 0.0;
};
using TransferArray = std::vector<IntervalTransferRecord>; // 1..M

// The ODE coefficient matrix of a joint segment (see odematrix.cpp).
void BuildJointOdeMatrix(const JointModel& model, int segment, int interval, int dimension, const Vec& modulus1,
                         const Vec& modulus2, const IterationInput& iteration, Mat& A, double x1, double x2,
                         double x);
// Compliance of plate adherend: the inverse I of [[A11,A16,B11],[A16,A66,B16],[B11,B16,D11]].
void PlateCompliance(const StructureRecord& s, double I[4][4]);
// Compliance of a beam adherend: c11, c12, c21, c22.
void BeamCompliance(const StructureRecord& s, double c[5]);
// The structure standing for adherend `column` (1-based) in segment s at x,
// tapered for scarf overlaps.
StructureRecord AdherendStructure(const JointModel& model, int segment, int column, double x);
// Thickness of adherend `column` in the overlap at x (tapered for scarf joints).
double OverlapThickness(const JointModel& model, int column, double x);

// Transfer matrices of all segments; returns 0 or the number of the segment
// whose integration stopped on a too small step. `retry` as the solver keeps it.
int IntegrateJointSegments(KernelRun& run, JointModel& model, const IterationInput& iteration,
                           const std::vector<Vec>& moduli, int retry, std::vector<TransferArray>& transfers);
// Overlap grid coordinates c[0..M2] of the kernel case.
std::vector<double> OverlapCoordinates(int kernelCase, int M2, double L2);

// Station arrays: rows are station records (36 doubles, 1-based).
using StationArray = Mat;

// Solve the joint once for the current end records and moduli (all families).
void SolveJoint(KernelRun& run, JointModel& model, const IterationInput& iteration, const std::vector<Vec>& moduli,
                JointKernelResult& result);
// The work records of a kernel call built from the input record: kernel case,
// converted structure and adhesive records, end conditions, interval counts,
// modulus rows and adhesive station arrays.
JointModel BuildJointModel(const JointKernelInput& input);

// Refuses (KernelFailure) a joint whose stations or result points exceed the
// capacity of the result record.
void CheckJointCapacity(const JointModel& model);
// Overlap modulus copies of the layers, rows of AdhesiveModulusRows.
std::vector<Vec> ModulusCopies(const JointModel& model, bool uniform);

// Adhesive stresses of layer 1 or 2 into the station records and the result.
void AdhesiveStresses(JointModel& model, int layer, const Vec& modulus, const StationArray& adherend1,
                      const StationArray& other, JointKernelResult& result);
void PrincipalAdhesiveStresses(double sigma, double tauX, double tauY, double out[3]);
void ComputeAdhesiveInvariants(const std::vector<AdhesiveStationRecord>& records, int N, double nu, double Sr,
                               Vec& equivalentStrain, Vec& equivalentStress);
// Plate model: strains and secondary resultants of every station record.
void EvaluateAdherendStations(const JointModel& model, const std::vector<Vec>& moduli,
                              std::vector<StationArray*> arrays);

// Run control and secant iteration.
void RunJointControl(KernelRun& run, JointModel& model, const JointKernelInput& input, JointKernelResult& result);
void IterateJointNonlinear(KernelRun& run, JointModel& model, JointKernelResult& result);

} // namespace jk
