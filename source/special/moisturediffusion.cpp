// The moisture diffusion analysis: the transient moisture concentration through
// the thickness of a laminate that passes through an initial state, up to ten
// environment cycles and a final environment, with the time it takes to reach
// 99.9 % of the saturation content there.
//
// Fick's law along z, dc/dt = d/dz (D(T) dc/dz), with the Arrhenius
// diffusivity D = D0 exp(-Ta / (T + 273.15)), Ta = C0 + 273.15 K from the
// ply's VRP_diffus_c; the temperature is the steady conduction profile between
// the surfaces. A material run (consecutive layers of one ply) is a grid of its
// own; at a boundary between runs the flux is continuous and the relative
// humidities of the two sides are equal (m = a phi^b, linearised). Time
// integration is Crank-Nicolson (Crank, The Mathematics of Diffusion, 1975,
// ch. 8). Every row of the operator touches nodes i-1 to i+2 only, so the
// systems are solved in band form.
#include "special/moisture_internal.h"

#include "gui/app.h"
#include "macro/macro.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

MoistureDiffusionSpec MoistureSpec;
bool MoistureUseDenseSolver = false;

MoistureCycle* FindMoistureCycle(int number)
{
    for (MoistureCycle& cycle : MoistureSpec.cycles)
        if (number > 0 && cycle.number == number)
            return &cycle;
    return nullptr;
}

namespace {

constexpr double KELVIN = 273.15;
constexpr double FIVE_DAYS = 432000.0;
constexpr int MAX_MATERIAL_RUNS = 100;
constexpr int MAX_PHASE_STEPS = 1000;

bool Defined(double value)
{
    return value != DBL_MAX && std::isfinite(value);
}

// A run of consecutive layers of one ply and its grid.
struct MaterialRun {
    Handle ply = nullptr;
    int n = 0;          // intervals
    int firstNode = 0;  // number of its first node
    double t = 0.0;     // thickness
    double dz = 0.0;
    double rho = 0.0;
    double lambda3 = 1.0;
    double resistance = 0.0; // t / lambda3; DBL_MAX when lambda3 <= 0
    double Ta = 0.0;    // activation temperature, K
    double D0 = 0.0;
    double a = 0.0, b = 0.0;
    double Ts = 0.0, Te = 0.0, dT = 0.0; // temperatures at its top and bottom
    double Ds = 0.0, De = 0.0;           // diffusivities there
};

// A matrix whose row i holds the terms (i, i - 2) to (i, i + 2).
struct BandMatrix {
    int n = 0;
    std::vector<double> terms;
    void Reset(int size)
    {
        n = size;
        terms.assign(static_cast<size_t>(size) * 5, 0.0);
    }
    double& At(int i, int j) { return terms[static_cast<size_t>(i) * 5 + (j - i + 2)]; }
    double At(int i, int j) const { return terms[static_cast<size_t>(i) * 5 + (j - i + 2)]; }
    static bool InBand(int i, int j) { return j - i >= -2 && j - i <= 2; }
};

// LU factorisation in place without row exchanges (the operator's pivots are
// its diagonal terms; the elimination keeps to the band). False on a zero or
// non-finite pivot.
bool FactorBand(BandMatrix& K)
{
    for (int k = 0; k < K.n; ++k) {
        const double pivot = K.At(k, k);
        if (pivot == 0.0 || !std::isfinite(pivot))
            return false;
        for (int i = k + 1; i <= std::min(k + 2, K.n - 1); ++i) {
            const double l = K.At(i, k) / pivot;
            K.At(i, k) = l;
            if (l == 0.0)
                continue;
            for (int j = k + 1; j <= std::min(k + 2, K.n - 1); ++j)
                if (BandMatrix::InBand(i, j))
                    K.At(i, j) -= l * K.At(k, j);
        }
    }
    return true;
}

// x := K^-1 x with the factors of FactorBand. False when the solution is not
// finite.
bool SolveFactoredBand(const BandMatrix& K, std::vector<double>& x)
{
    for (int i = 1; i < K.n; ++i)
        for (int j = std::max(0, i - 2); j < i; ++j)
            x[i] -= K.At(i, j) * x[j];
    for (int i = K.n - 1; i >= 0; --i) {
        for (int j = i + 1; j <= std::min(i + 2, K.n - 1); ++j)
            x[i] -= K.At(i, j) * x[j];
        x[i] /= K.At(i, i);
        if (!std::isfinite(x[i]))
            return false;
    }
    return true;
}

// A new zeroed matrix; null when it cannot be had.
DenseMatrix* NewZeroDenseMatrix(int rows, int columns)
{
    DenseMatrix* m = NewDenseMatrix(rows, columns);
    return m != nullptr ? ZeroDenseMatrix(m) : nullptr;
}

DenseMatrix* DenseOf(const BandMatrix& K, int columns)
{
    DenseMatrix* m = NewZeroDenseMatrix(K.n, columns);
    if (m == nullptr)
        return nullptr;
    for (int i = 0; i < K.n; ++i)
        for (int j = std::max(0, i - 2); j <= std::min(K.n - 1, i + 2); ++j)
            m->row[i][j] = K.At(i, j);
    return m;
}

// The state of one run.
struct MoistureRun {
    Handle laminate = nullptr;
    Handle result = nullptr;
    double h = 0.0;
    double laminateRho = 0.0;
    std::vector<MaterialRun> runs;
    std::vector<double> depths; // node depths (the first node of a run 1e-9 deeper)
    int N = 0;
    double R = 0.0;             // total thermal resistance; DBL_MAX when undefined
    // The operators of the current phase: A (halved), the step operator B
    // (halved, the humidity rows whole), the full B, the interior mask and g.
    BandMatrix A, B, Bfull;
    std::vector<double> mask, g, c;
    std::vector<char> humidityRow;
    // The factorised step operator B - M/dt for the cached dt; for the dense
    // solver the step matrix and vector instead.
    double cachedDt = -1.0;
    BandMatrix stepFactors;
    DenseMatrix* stepMatrix = nullptr;
    std::vector<double> stepVector;
    double saturationReference = DBL_MAX; // the VRMT_m_rel reference of this run
    bool stepFailed = false;
    ~MoistureRun() { FreeDenseMatrix(stepMatrix); }
};

double Diffusivity(const MaterialRun& run, double T)
{
    return T + KELVIN > 0.0 ? run.D0 * std::exp(-run.Ta / (T + KELVIN)) : 0.0;
}

// The material runs and the grid of the current laminate; the distance loop
// list gets the node depths, the angle loop list is emptied for the times.
void BuildMaterialRuns(MoistureRun& state)
{
    for (Array*& list : MacroCoordinateLists) {
        DeleteArray(&list);
        list = CreateArray(64, SK_DBL_TBL);
    }
    const int layerCount = GetItemIntVar(state.laminate, VRL_n);
    int visited = 0;
    for (Handle layer = FirstChild(state.laminate); layer != nullptr && visited < layerCount; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        ++visited;
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        if (state.runs.empty() || state.runs.back().ply != ply) {
            MaterialRun run;
            run.ply = ply;
            run.rho = GetItemDoubleVar(VRP_rho, ply);
            const double lambda3 = GetItemDoubleVar(VRP_lambda_3, ply);
            run.lambda3 = Defined(lambda3) ? lambda3 : 1.0;
            run.Ta = GetItemDoubleVar(VRP_diffus_c, ply) + KELVIN;
            run.D0 = GetItemDoubleVar(VRP_diffus_d, ply);
            run.a = GetItemDoubleVar(VRP_moist_max_a, ply);
            run.b = GetItemDoubleVar(VRP_moist_max_b, ply);
            state.runs.push_back(run);
        }
        state.runs.back().t += GetItemDoubleVar(VRY_Lt, layer);
    }
    double top = -state.h / 2.0;
    state.N = 0;
    state.R = 0.0;
    for (size_t j = 0; j < state.runs.size(); ++j) {
        MaterialRun& run = state.runs[j];
        run.n = std::max(20, static_cast<int>(std::ceil(40.0 * run.t / state.h)));
        run.dz = run.t / run.n;
        run.firstNode = state.N;
        if (run.lambda3 > 0.0) {
            run.resistance = run.t / run.lambda3;
            if (state.R != DBL_MAX)
                state.R += run.resistance;
        } else {
            run.resistance = state.R = DBL_MAX;
        }
        for (int k = 0; k <= run.n; ++k) {
            const double z = top + k * run.dz + (k == 0 && j > 0 ? 1e-9 : 0.0);
            state.depths.push_back(z);
            SetDoubleArrayElem(MacroCoordinateLists[1]->count, MacroCoordinateLists[1], z);
        }
        state.N += run.n + 1;
        top += run.t;
    }
}

// The environment and the duration and end time of a phase (0 the initial
// state, 1 up to the cycle count the cycles, the last the final phase).
struct PhaseEnvironment {
    MoistureEnvironment env;
    double duration = 0.0;
    double endTime = 0.0;
};

double TotalCycleTime()
{
    double total = 0.0;
    for (const MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > 0 && cycle.number <= MoistureSpec.cycleCount)
            total += cycle.duration;
    return total;
}

double CycleEndTime(int number)
{
    double total = 0.0;
    for (const MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > 0 && cycle.number <= number)
            total += cycle.duration;
    return total;
}

PhaseEnvironment EnvironmentOfPhase(int phase, int finalPhase)
{
    PhaseEnvironment p;
    if (phase == 0) {
        if (MoistureSpec.initialState == 1) {
            p.env = MoistureSpec.initial;
        } else {
            const MoistureCycle* first = MoistureSpec.cycleCount > 0 ? FindMoistureCycle(1) : nullptr;
            p.env.Tt = first != nullptr ? first->Tt : MoistureSpec.final.Tt;
            p.env.Tb = first != nullptr ? first->Tb : MoistureSpec.final.Tb;
            p.env.Phit = p.env.Phib = 0.0;
        }
    } else if (phase == finalPhase) {
        p.env = MoistureSpec.final;
        p.duration = FIVE_DAYS;
        p.endTime = TotalCycleTime() + FIVE_DAYS;
    } else if (const MoistureCycle* cycle = FindMoistureCycle(phase)) {
        p.env = {cycle->Tt, cycle->Tb, cycle->Phit, cycle->Phib};
        p.duration = cycle->duration;
        p.endTime = CycleEndTime(phase);
    }
    return p;
}

// Creates the environment item of the phase under the result and its
// temperature profile; fills the runs' temperatures and diffusivities.
Handle CreatePhase(MoistureRun& state, int phase, int finalPhase)
{
    const PhaseEnvironment p = EnvironmentOfPhase(phase, finalPhase);
    SetCurrentItem(state.result);
    Handle environment = CreateStoreItem(IT_ENVIRON);
    if (environment == nullptr)
        return nullptr;
    SetItemIntVar(VRTM_cycle, phase, environment);
    SetItemDoubleVar(p.duration, VRTM_time, environment);
    SetItemDoubleVar(p.endTime, VRTM_tot_time, environment);
    SetItemDoubleVar(p.env.Tt, VRTM_T_t, environment);
    SetItemDoubleVar(p.env.Tb, VRTM_T_b, environment);
    SetItemDoubleVar(p.env.Phit, VRTM_Phi_t, environment);
    SetItemDoubleVar(p.env.Phib, VRTM_Phi_b, environment);

    const double difference = p.env.Tb - p.env.Tt;
    double T = p.env.Tt;
    size_t node = 0;
    for (MaterialRun& run : state.runs) {
        if (state.R != DBL_MAX)
            run.dT = state.R > 0.0 ? run.resistance / state.R * difference : 0.0;
        else
            run.dT = run.resistance == DBL_MAX ? difference : 0.0;
        run.Ts = T;
        run.Te = T + run.dT;
        T = run.Te;
        run.Ds = Diffusivity(run, run.Ts);
        run.De = Diffusivity(run, run.Te);
        for (int k = 0; k <= run.n; ++k) {
            Handle item = CreateStoreItem(IT_TEMPDIST);
            if (item == nullptr)
                continue;
            SetItemIntVar(VRTD_cycle, phase, item);
            SetItemDoubleVar(p.endTime, VRTD_time, item);
            SetItemDoubleVar(state.depths[node++], VRTD_z, item);
            SetItemDoubleVar(run.Ts + k * run.dT / run.n, VRTD_T, item);
        }
    }
    if (Handle last = CreateStoreItem(IT_TEMPDIST)) {
        SetItemIntVar(VRTD_cycle, phase, last);
        SetItemDoubleVar(p.endTime, VRTD_time, last);
        SetItemDoubleVar(state.depths.back(), VRTD_z, last);
        SetItemDoubleVar(T, VRTD_T, last);
    }
    SetCurrentItem(environment);
    return environment;
}

// The operators of the current environment and its surface concentrations;
// c gets them at the surfaces.
void BuildOperators(MoistureRun& state, Handle environment)
{
    const int N = state.N;
    state.A.Reset(N);
    state.g.assign(N, 0.0);
    state.mask.assign(N, 1.0);
    state.humidityRow.assign(N, 0);
    state.cachedDt = -1.0;
    const MaterialRun& first = state.runs.front();
    const MaterialRun& last = state.runs.back();
    const double mt = first.a * std::pow(GetItemDoubleVar(VRTM_Phi_t, environment), first.b);
    const double mb = last.a * std::pow(GetItemDoubleVar(VRTM_Phi_b, environment), last.b);
    state.A.At(0, 0) = 1.0;
    state.A.At(N - 1, N - 1) = 1.0;
    state.mask[0] = state.mask[N - 1] = 0.0;
    for (size_t j = 0; j < state.runs.size(); ++j) {
        const MaterialRun& run = state.runs[j];
        const int i0 = run.firstNode;
        if (j > 0) {
            // Flux continuity on the last node of the run above.
            const MaterialRun& above = state.runs[j - 1];
            const int i = i0 - 1;
            state.A.At(i, i - 1) = -above.De / above.dz;
            state.A.At(i, i) = above.De / above.dz;
            state.A.At(i, i + 1) = run.Ds / run.dz;
            state.A.At(i, i + 2) = -run.Ds / run.dz;
            state.mask[i] = state.mask[i0] = 0.0;
        }
        for (int k = 1; k < run.n; ++k) {
            const int i = i0 + k;
            const double Tk = run.Ts + k * run.dT / run.n;
            const double Dk = Diffusivity(run, Tk);
            const double q = run.Ta * Dk * (run.dT / run.n / run.dz) / ((Tk + KELVIN) * (Tk + KELVIN)) / (2.0 * run.dz);
            const double d2 = run.dz * run.dz;
            state.A.At(i, i - 1) = Dk / d2 - q;
            state.A.At(i, i) = -2.0 * Dk / d2;
            state.A.At(i, i + 1) = Dk / d2 + q;
        }
    }
    state.Bfull = state.A;
    state.c[0] = state.g[0] = first.rho * mt;
    state.c[N - 1] = state.g[N - 1] = last.rho * mb;
    for (size_t j = 1; j < state.runs.size(); ++j) {
        // Equal relative humidity on the first node of the run below,
        // linearised at c = 1: P c / b + P (1 - 1/b) equal, P = (rho a)^(-1/b).
        const MaterialRun& above = state.runs[j - 1];
        const MaterialRun& run = state.runs[j];
        const int i = run.firstNode;
        const double Pa = std::pow(above.rho * above.a, -1.0 / above.b);
        const double Pb = std::pow(run.rho * run.a, -1.0 / run.b);
        if (above.b != 0.0)
            state.Bfull.At(i, i - 1) = Pa / above.b;
        if (run.b != 0.0)
            state.Bfull.At(i, i) = -Pb / run.b;
        if (above.b != 0.0 && run.b != 0.0)
            state.g[i] = (1.0 - 1.0 / run.b) * Pb - (1.0 - 1.0 / above.b) * Pa;
        state.humidityRow[i] = 1;
    }
    // The time average of the operators; the humidity condition, which holds
    // at the new time alone, keeps its whole row.
    state.B = state.Bfull;
    for (double& term : state.A.terms)
        term /= 2.0;
    for (int i = 0; i < N; ++i)
        if (!state.humidityRow[i])
            for (int j = std::max(0, i - 2); j <= std::min(N - 1, i + 2); ++j)
                state.B.At(i, j) /= 2.0;
}

// The trapezoidal thickness average of a node vector.
double ThicknessAverage(const MoistureRun& state, const std::vector<double>& v)
{
    double sum = 0.0;
    for (const MaterialRun& run : state.runs) {
        double runSum = (v[run.firstNode] + v[run.firstNode + run.n]) / 2.0;
        for (int k = 1; k < run.n; ++k)
            runSum += v[run.firstNode + k];
        sum += run.dz * runSum;
    }
    return sum / state.h;
}

// The saturation state of the operators; false (with c_sat 0) when the full
// operator cannot be solved.
bool SaturationState(const MoistureRun& state, std::vector<double>& saturated)
{
    saturated = state.g;
    if (MoistureUseDenseSolver) {
        DenseMatrix* K = DenseOf(state.Bfull, state.N);
        DenseMatrix* rhs = NewZeroDenseMatrix(state.N, 1);
        bool solved = K != nullptr && rhs != nullptr;
        if (solved) {
            for (int i = 0; i < state.N; ++i)
                rhs->row[i][0] = state.g[i];
            solved = ForwardEliminateDenseMatrix(K, rhs) == 1 && BackSubstituteDenseMatrix(K, rhs) == 1;
            for (int i = 0; solved && i < state.N; ++i)
                saturated[i] = rhs->row[i][0];
        }
        FreeDenseMatrix(K);
        FreeDenseMatrix(rhs);
        if (solved)
            return true;
    } else {
        BandMatrix K = state.Bfull;
        if (FactorBand(K) && SolveFactoredBand(K, saturated))
            return true;
    }
    std::fputs("ERROR: Could not invert matrix D1 for saturation - dry state used\n", stderr);
    AppMessage(nullptr, "Saturation state unsolved, dry laminate used instead");
    saturated.assign(state.N, 0.0);
    return false;
}

// The first step length of a phase, rounded to three significant digits.
double InitialStep(const MoistureRun& state, Handle environment)
{
    double dt0 = FIVE_DAYS;
    for (const MaterialRun& run : state.runs) {
        const double D = std::max(run.Ds, run.De);
        if (D > 0.0)
            dt0 = std::min(dt0, 0.0004 * run.t * run.t / D);
    }
    const double total = GetItemDoubleVar(VRTM_tot_time, environment);
    if (total > 0.0 && total != DBL_MAX)
        dt0 = std::min(dt0, total / 100.0);
    if (dt0 == 0.0)
        return 0.0;
    const double p = 3.0 - std::ceil(std::log10(std::fabs(dt0)));
    return std::floor(dt0 * std::pow(10.0, p) + 0.5) / std::pow(10.0, p);
}

// An IT_MOISTDIFF of the result at the time with the average concentration.
void StoreMoistureHistory(MoistureRun& state, double time, double average)
{
    if (time < 0.0)
        return;
    SetCurrentItem(state.result);
    Handle item = CreateStoreItem(IT_MOISTDIFF);
    if (item == nullptr)
        return;
    SetItemDoubleVar(time, VRMT_time, item);
    SetItemDoubleVar(average, VRMT_c, item);
    const double rho = state.laminateRho;
    SetItemDoubleVar(rho > 0.0 && rho < DBL_MAX ? average / rho : 0.0, VRMT_m, item);
    const double reference = state.saturationReference;
    SetItemDoubleVar(reference == DBL_MAX ? DBL_MAX : reference > 0.0 ? average / reference : 0.0, VRMT_m_rel,
                     item);
    SetDoubleArrayElem(MacroCoordinateLists[0]->count, MacroCoordinateLists[0], time);
}

// Builds the step of length dt: the factors of B - M/dt, or for the dense
// solver the step matrix (B - M/dt)^-1 (-A - M/dt) and vector (B - M/dt)^-1 g.
bool PrepareStep(MoistureRun& state, double dt)
{
    const int N = state.N;
    BandMatrix K = state.B;
    for (int i = 0; i < N; ++i)
        K.At(i, i) -= state.mask[i] / dt;
    if (!MoistureUseDenseSolver) {
        state.stepFactors = std::move(K);
        return FactorBand(state.stepFactors);
    }
    DenseMatrix* dense = DenseOf(K, N);
    DenseMatrix* rhs = NewZeroDenseMatrix(N, N + 1);
    bool solved = dense != nullptr && rhs != nullptr;
    if (solved) {
        for (int i = 0; i < N; ++i) {
            for (int j = std::max(0, i - 2); j <= std::min(N - 1, i + 2); ++j)
                rhs->row[i][j] = -state.A.At(i, j);
            rhs->row[i][i] -= state.mask[i] / dt;
            rhs->row[i][N] = state.g[i];
        }
        solved = ForwardEliminateDenseMatrix(dense, rhs) == 1 && BackSubstituteDenseMatrix(dense, rhs) == 1;
    }
    FreeDenseMatrix(dense);
    if (solved) {
        FreeDenseMatrix(state.stepMatrix);
        state.stepMatrix = NewDenseMatrix(N, N);
        state.stepVector.assign(N, 0.0);
        for (int i = 0; i < N && state.stepMatrix != nullptr; ++i) {
            for (int j = 0; j < N; ++j)
                state.stepMatrix->row[i][j] = rhs->row[i][j];
            state.stepVector[i] = rhs->row[i][N];
        }
        solved = state.stepMatrix != nullptr;
    }
    FreeDenseMatrix(rhs);
    return solved;
}

// One Crank-Nicolson step of length dt labelled time: the thickness average
// of the new state, stored as history when store is set; -101 for a step
// length that is not positive, -102 (c unchanged) when the step operator
// cannot be solved.
double CrankNicolsonStep(MoistureRun& state, int stepNumber, bool store, double time, double dt)
{
    if (dt <= 0.0)
        return -101.0;
    if (stepNumber == 0)
        state.cachedDt = -1.0;
    if (dt != state.cachedDt) {
        state.cachedDt = dt;
        if (!PrepareStep(state, dt)) {
            state.cachedDt = -1.0;
            std::fputs("No inverse matrix for Crank-Nicolson!\n", stderr);
            if (!state.stepFailed)
                AppMessage(nullptr, "Internal error in iteration (no inverse matrix)");
            state.stepFailed = true;
            return -102.0;
        }
    }
    const int N = state.N;
    std::vector<double> next(N);
    if (MoistureUseDenseSolver) {
        for (int i = 0; i < N; ++i) {
            double sum = state.stepVector[i];
            for (int j = 0; j < N; ++j)
                sum += state.stepMatrix->row[i][j] * state.c[j];
            next[i] = sum;
        }
    } else {
        for (int i = 0; i < N; ++i) {
            double sum = state.g[i] - state.mask[i] / dt * state.c[i];
            for (int j = std::max(0, i - 2); j <= std::min(N - 1, i + 2); ++j)
                sum -= state.A.At(i, j) * state.c[j];
            next[i] = sum;
        }
        if (!SolveFactoredBand(state.stepFactors, next)) {
            std::fputs("No inverse matrix for Crank-Nicolson!\n", stderr);
            if (!state.stepFailed)
                AppMessage(nullptr, "Internal error in iteration (no inverse matrix)");
            state.stepFailed = true;
            return -102.0;
        }
    }
    state.c = std::move(next);
    const double average = ThicknessAverage(state, state.c);
    if (store)
        StoreMoistureHistory(state, time, average);
    return average;
}

// Builds the operators of the environment and its saturation average, which
// becomes the reference of the relative content; the first step length.
double PreparePhase(MoistureRun& state, Handle environment, double& saturationAverage)
{
    BuildOperators(state, environment);
    std::vector<double> saturated;
    SaturationState(state, saturated);
    saturationAverage = ThicknessAverage(state, saturated);
    state.saturationReference = saturationAverage;
    return InitialStep(state, environment);
}

// The cycle of the environment from time on; time becomes the cycle end.
double RunMoistureCycle(MoistureRun& state, Handle environment, double& time)
{
    double saturation = 0.0;
    const double dt0 = PreparePhase(state, environment, saturation);
    const double end = time + GetItemDoubleVar(VRTM_time, environment);
    double average = CrankNicolsonStep(state, 0, true, time + 0.001 * dt0, 0.001 * dt0);
    double s = dt0;
    double tau = time + dt0;
    for (int i = 1; i < MAX_PHASE_STEPS;) {
        if (tau >= end) {
            s -= tau - end;
            tau = end;
        }
        const double result = CrankNicolsonStep(state, i, true, tau, s);
        ++i;
        if (result < -100.0)
            break;
        average = result;
        if (tau >= end)
            break;
        s *= 1.2;
        if (i < 500)
            s = std::min(s, FIVE_DAYS);
        tau += s;
    }
    time = end;
    return average;
}

// The time from t0 on at which the average reaches 99.9 % of the saturation
// average of the environment (absorbing; 100.1 % desorbing).
double RunMoistureFinalState(MoistureRun& state, Handle environment, double a0, double t0)
{
    double S = 0.0;
    const double dt0 = PreparePhase(state, environment, S);
    const bool absorbing = S > a0;
    const double target = absorbing ? 0.999 * S : 1.001 * S;
    double o = CrankNicolsonStep(state, 0, true, t0 + 0.001 * dt0, 0.001 * dt0);
    double previous = o;
    double s = dt0, tau = dt0;
    double lastLabel = 0.0, lastLength = 0.0;
    int i = 1;
    bool converged = false;
    while (true) {
        if ((absorbing && o > 0.999 * S) || (!absorbing && o < 1.001 * S)) {
            converged = true;
            break;
        }
        if (i > 5 && ((absorbing && o > 0.95 * S && o <= previous) || (!absorbing && o < 1.05 * S && o >= previous))) {
            std::fprintf(stderr, "No convergence (%d rounds) at time %g d (diff=%g%%)\n", i, tau / 86400.0,
                         100.0 * (1.0 - o / S));
            break;
        }
        if (i > 1)
            StoreMoistureHistory(state, lastLabel + t0, o);
        const double result = CrankNicolsonStep(state, i, false, t0 + tau, s);
        lastLabel = tau;
        lastLength = s;
        previous = o;
        if (result >= -100.0)
            o = result;
        ++i;
        s *= 1.2;
        if (i < 500)
            s = std::min(s, FIVE_DAYS);
        tau += s;
        if (i >= MAX_PHASE_STEPS)
            break;
    }
    double d = 0.0;
    if (i == 1)
        return 0.0;
    if (converged && o != previous)
        d = lastLabel + lastLength * ((target - previous) / (o - previous) - 1.0);
    else if (converged)
        d = lastLabel;
    else
        d = tau;
    StoreMoistureHistory(state, t0 + d, o);
    return d;
}

// The distribution of the phase: one IT_MOISTDIST per node and one more that
// repeats the last node.
void StoreMoistureDistribution(MoistureRun& state, Handle environment, int phase, double time)
{
    SetCurrentItem(environment);
    for (const MaterialRun& run : state.runs)
        for (int k = 0; k <= run.n; ++k) {
            const int node = run.firstNode + k;
            CreateMoistDistribItem(time, state.depths[node], state.c[node], state.c[node] / run.rho, phase);
        }
    const MaterialRun& last = state.runs.back();
    CreateMoistDistribItem(time, state.depths.back(), state.c.back(), state.c.back() / last.rho, phase);
}

// Refuses, with a message, what the analysis cannot run: no laminate with
// layers and thickness, too many material runs, a ply without its diffusion
// data, or a used environment at or below absolute zero.
bool CheckMoistureInput(MoistureRun& state)
{
    if (state.laminate == nullptr || GetItemIntVar(state.laminate, VRL_n) <= 0 || !Defined(state.h) ||
        state.h <= 0.0) {
        AppMessage(nullptr, "Moisture diffusion: no laminate with layers selected.");
        return false;
    }
    SetCurrentItem(state.laminate);
    const int runs = CountLaminatePlyRuns();
    if (runs > MAX_MATERIAL_RUNS) {
        AppMessage(nullptr, "Moisture diffusion: the laminate has %d material runs; at most %d can be analysed.",
                   runs, MAX_MATERIAL_RUNS);
        return false;
    }
    const int layerCount = GetItemIntVar(state.laminate, VRL_n);
    int visited = 0;
    for (Handle layer = FirstChild(state.laminate); layer != nullptr && visited < layerCount; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        ++visited;
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        bool complete = ply != nullptr && Defined(GetItemDoubleVar(VRY_Lt, layer));
        for (int var : {VRP_rho, VRP_diffus_c, VRP_diffus_d, VRP_moist_max_a, VRP_moist_max_b})
            complete = complete && Defined(GetItemDoubleVar(var, ply));
        if (!complete || GetItemDoubleVar(VRP_rho, ply) <= 0.0 || GetItemDoubleVar(VRP_moist_max_a, ply) <= 0.0) {
            AppMessage(nullptr, "Moisture diffusion: ply '%s' lacks its density or moisture diffusion data.",
                       ply != nullptr ? GetItemStringVar(VRP_Name, ply) : "(none)");
            return false;
        }
    }
    std::vector<MoistureEnvironment> used;
    if (MoistureSpec.initialState == 1)
        used.push_back(MoistureSpec.initial);
    if (MoistureSpec.finalState == 1)
        used.push_back(MoistureSpec.final);
    for (const MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > 0 && cycle.number <= MoistureSpec.cycleCount &&
            (MoistureSpec.cyclesInUse || cycle.number == 1))
            used.push_back({cycle.Tt, cycle.Tb, cycle.Phit, cycle.Phib});
    for (const MoistureEnvironment& env : used)
        for (double T : {env.Tt, env.Tb})
            if (!Defined(T) || T + KELVIN <= 0.0) {
                AppMessage(nullptr, "Moisture diffusion: an environment temperature is missing or at or below "
                                    "absolute zero.");
                return false;
            }
    return true;
}

} // namespace

void CreateMoistDistribItem(double time, double z, double c, double m, int phase)
{
    Handle environment = CurrentCase != nullptr ? GetCurrentItem(IT_ENVIRON) : nullptr;
    if (environment == nullptr)
        return;
    const int environmentPhase = GetItemIntVar(environment, VRTM_cycle);
    if (phase != environmentPhase) {
        std::fprintf(stderr, "CreateMoistDistribItem, param cycle=%d NOT= env cycle=%d !\n", phase, environmentPhase);
        return;
    }
    Handle item = CreateStoreItem(IT_MOISTDIST);
    if (item == nullptr)
        return;
    SetItemIntVar(VRMD_cycle, phase, item);
    SetItemDoubleVar(time, VRMD_time, item);
    SetItemDoubleVar(z, VRMD_z, item);
    SetItemDoubleVar(c, VRMD_c, item);
    SetItemDoubleVar(m, VRMD_m, item);
    SetCurrentItem(environment);
}

int RunMoistureDiffusion()
{
    if (CurrentCase == nullptr)
        return 0;
    MoistureRun state;
    state.laminate = GetCurrentItem(IT_LAMINATE);
    state.h = state.laminate != nullptr ? GetItemDoubleVar(VRL_h, state.laminate) : DBL_MAX;
    if (!CheckMoistureInput(state))
        return 0;
    DeleteStoreItemsOfType(IT_MOISTRES);
    state.result = CreateStoreItem(IT_MOISTRES);
    if (state.result == nullptr)
        return 0;
    SetItemStringVar(VRMO_laminate, state.result, GetItemStringVar(VRL_Name, state.laminate));
    SetItemIntVar(VRMO_init_satur, MoistureSpec.initialState, state.result);
    SetItemIntVar(VRMO_final_satur, MoistureSpec.finalState, state.result);
    state.laminateRho = GetItemDoubleVar(VRL_rho, state.laminate);
    BuildMaterialRuns(state);
    state.c.assign(state.N, 0.0);

    const int cycles = MoistureSpec.cyclesInUse ? MoistureSpec.cycleCount : 0;
    const int finalPhase = MoistureSpec.cyclesInUse ? MoistureSpec.cycleCount + 1 : 1;
    Handle environment = CreatePhase(state, 0, finalPhase);
    if (environment == nullptr)
        return 0;
    BuildOperators(state, environment);
    double average = 0.0;
    if (MoistureSpec.initialState == 1) {
        std::vector<double> saturated;
        SaturationState(state, saturated);
        state.c = saturated;
        average = ThicknessAverage(state, state.c);
    } else {
        state.c.assign(state.N, 0.0);
    }
    double time = 0.0;
    StoreMoistureDistribution(state, environment, 0, 0.0);
    if (MoistureSpec.finalState == 1)
        StoreMoistureHistory(state, 0.0, average);
    for (int k = 1; k <= cycles; ++k) {
        environment = CreatePhase(state, k, finalPhase);
        if (environment == nullptr)
            return 0;
        average = RunMoistureCycle(state, environment, time);
        StoreMoistureDistribution(state, environment, k, time);
    }
    double d = 0.0;
    if (MoistureSpec.finalState == 1) {
        environment = CreatePhase(state, finalPhase, finalPhase);
        if (environment == nullptr)
            return 0;
        d = RunMoistureFinalState(state, environment, average, time);
        StoreMoistureDistribution(state, environment, finalPhase, d);
        SetItemDoubleVar(d, VRTM_time, environment);
        SetItemDoubleVar(time + d, VRTM_tot_time, environment);
    }
    // A step that could not be solved leaves the results of the run
    // incomplete: the total time stays undefined.
    SetItemDoubleVar(state.stepFailed ? DBL_MAX : time + d, VRMO_time999, state.result);
    SetCurrentItem(state.result);
    return 1;
}
