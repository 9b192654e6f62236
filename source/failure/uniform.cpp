// The uniform random number generator of the probabilistic analyses: two
// multiplicative congruential generators combined after L'Ecuyer
// (Communications of the ACM 31 (1988) 742-749) with a Bays-Durham shuffle
// table, in exact 32-bit integer arithmetic, so that one seed gives the same
// deviates on every machine.
#include "failure/failure.h"

#include <cstdint>

namespace {

constexpr int32_t M1 = 2147483563, A1 = 40014, Q1 = 53668, R1 = 12211;
constexpr int32_t M2 = 2147483399, A2 = 40692, Q2 = 52774, R2 = 3791;
constexpr int TABLE_SIZE = 32;
constexpr int32_t DIVISOR = 1 + (M1 - 1) / TABLE_SIZE;
constexpr double SCALE = 4.656613057391769e-10;  // 1 / M1
constexpr double LARGEST_OUTPUT = 0.99999988;
static_assert(DIVISOR == 67108862, "the shuffle divisor maps 1 .. M1 - 1 onto the table");

// The process-wide part of the generator state; the first generator's value
// lives in the caller's seed cell. One probabilistic run at a time.
struct GeneratorState {
    int32_t x2 = 123456789;
    int32_t y = 0;
    int32_t table[TABLE_SIZE] = {};
};
GeneratorState Generator;

// a x mod m by Schrage's method (m = a q + r, r < q): no intermediate value
// leaves the 32-bit range.
int32_t SchrageStep(int32_t x, int32_t a, int32_t m, int32_t q, int32_t r)
{
    int32_t k = x / q;
    int32_t next = a * (x - k * q) - k * r;
    return next < 0 ? next + m : next;
}

// Starts the generator afresh from a seed that is not positive: x1 = -seed,
// at least 1 and below M1 (a seed whose negation does not fit stays inside);
// eight warm-up steps, then 32 steps that fill the shuffle table.
int32_t Restart(int32_t seed)
{
    int64_t start = -static_cast<int64_t>(seed);
    if (start < 1)
        start = 1;
    if (start > M1 - 1)
        start = M1 - 1;
    int32_t x1 = static_cast<int32_t>(start);
    Generator.x2 = x1;
    for (int j = TABLE_SIZE + 7; j >= 0; --j) {
        x1 = SchrageStep(x1, A1, M1, Q1, R1);
        if (j < TABLE_SIZE)
            Generator.table[j] = x1;
    }
    Generator.y = Generator.table[0];
    return x1;
}

}  // namespace

void ProbRandomUniform(double* out, int32_t* seedCell, int n)
{
    for (int i = 0; i < n; ++i) {
        int32_t x1 = *seedCell;
        if (x1 <= 0)
            x1 = Restart(x1);
        x1 = SchrageStep(x1, A1, M1, Q1, R1);
        Generator.x2 = SchrageStep(Generator.x2, A2, M2, Q2, R2);
        int j = Generator.y / DIVISOR;
        Generator.y = Generator.table[j] - Generator.x2;
        Generator.table[j] = x1;
        if (Generator.y < 1)
            Generator.y += M1 - 1;
        double u = Generator.y * SCALE;
        out[i] = u < LARGEST_OUTPUT ? u : LARGEST_OUTPUT;
        *seedCell = x1;
    }
}
