// Constant matrices of the kernel: end selections, overlap permutations,
// junction and rotation matrices, and the packing of prescribed end values.
#include "joint/kernel_internal.h"

#include <cmath>

namespace jk {

namespace {

bool RowEmpty(const Mat& S, int r, int n)
{
    // Columns count from 1. As the maximum starts at 0, the lower bound holds for ordinary numbers
    // and the test comes down to no entry reaching 0.0001 in size.
    double largest = 0.0;
    for (int k = 1; k <= n; k++)
        largest = std::max(largest, std::fabs(S[r][k]));
    return largest > -0.0001 && largest < 0.0001;
}

// Pass 1 fills rows 1..half with the columns whose flag is `first`, pass 2
// rows half..n with the columns whose flag is `second`.
void SelectionMatrix(int n, const int* flags, Mat& S, int first, int second)
{
    S.clear();
    int half = n / 2;
    int next = 1;
    for (int r = 1; r <= half; r++)
        for (int k = next; k <= n; k++)
            if (flags[k] == first && RowEmpty(S, r, n)) {
                S[r][k] = 1.0;
                next = k + 1;
                break;
            }
    next = 1;
    // Starting at row half rather than half + 1 lets this pass take over a row that pass 1 left
    // empty. With n = 6 and flags 1,1,0,0,0,0 for first = 1, pass 1 fills rows 1 and 2, and pass 2
    // puts columns 3 to 6 into rows 3 to 6. If row 3 is already filled, RowEmpty skips it without
    // moving next.
    for (int r = std::max(half, 1); r <= n; r++)
        for (int k = next; k <= n; k++)
            if (flags[k] == second && RowEmpty(S, r, n)) {
                S[r][k] = 1.0;
                next = k + 1;
                break;
            }
}

} // namespace

// Flagged components go to the upper rows and unflagged ones below; RightEndSelectionMatrix swaps
// the two.
void LeftEndSelectionMatrix(int n, const int* flags, Mat& S)
{
    SelectionMatrix(n, flags, S, 1, 0);
}

void RightEndSelectionMatrix(int n, const int* flags, Mat& S)
{
    SelectionMatrix(n, flags, S, 0, 1);
}

// Moves the last half of 2n entries to the top and shifts the rest down. For n = 6, row 1 takes
// column 10 and row 4 takes column 1.
void OverlapStartPermutation(int n, Mat& P)
{
    P.clear();
    int half = n / 2;
    for (int i = 1; i <= half; i++)
        P[i][n + half + i] = 1.0;
    for (int k = 1; k <= n + half; k++)
        P[half + k][k] = 1.0;
}

// Moves the second half of the first n entries to the bottom: for n = 6, rows 4 to 9 take columns
// 7 to 12, and rows 10 to 12 take columns 4 to 6.
void OverlapEndPermutation(int n, Mat& P)
{
    P.clear();
    int half = n / 2;
    for (int i = 1; i <= half; i++)
        P[i][i] = 1.0;
    for (int k = half + 1; k <= n + half; k++)
        P[k][half + k] = 1.0;
    for (int j = half + 1; j <= n; j++)
        P[n + j][j] = 1.0;
}

void DoubleOverlapStartPermutation(Mat& P, int n)
{
    P.clear();
    int half = n / 2;
    // For n = 6, rows 1 to 3 take columns 10 to 12, rows 4 to 6 take 16 to 18, and rows 16 to 18
    // take 13 to 15. The loop below fills rows 7 to 15 from columns 1 to 9, so each column is used
    // once.
    for (int j = 1; j <= half; j++) {
        P[j][n + half + j] = 1.0;
        P[half + j][2 * n + half + j] = 1.0;
        P[2 * n + half + j][2 * n + j] = 1.0;
    }
    for (int m = 1; m <= n + half; m++)
        P[n + m][m] = 1.0;
}

void DoubleOverlapEndPermutation(Mat& P, int n)
{
    P.clear();
    int half = n / 2;
    for (int i = 1; i <= half; i++) {
        P[i][i] = 1.0;
        P[2 * n + half + i][half + i] = 1.0;
    }
    // For n = 6 this fills rows 4 to 15 from columns 7 to 18, between the two groups set above.
    for (int d = 1; d <= 2 * n; d++)
        P[half + d][n + d] = 1.0;
}

void DoubleScarfJunctionMatrix(int n, const std::vector<StructureRecord>& structures, Mat& J)
{
    J.clear();
    int half = n / 2;
    double t3 = structures[3][18];
    double t5 = structures[5][18];
    double t6 = structures[6][18];
    // Half the thickness differences serve as lever arms; they couple displacement to rotation,
    // and moment to normal force.
    double d1 = (t6 - t3) / 2.0;
    double d2 = (t6 - t5) / 2.0;
    for (int j = 1; j <= half; j++) {
        J[j][j] = 1.0;
        J[j][2 * n + j] = -1.0;
    }
    J[1][3] = d1;
    for (int b = 1; b <= n; b++) {
        J[half + b][n + b] = 1.0;
        J[half + b][2 * n + b] = -1.0;
    }
    for (int j = 1; j <= half; j++)
        J[n + j][half + j] = 1.0;
    // The same couplings sit in different places because a block has 6 or 8 components; a size
    // other than 6 is treated as 8.
    if (n == 6) {
        J[4][9] = -d2;
        J[8][4] = -d1;
        J[8][10] = d2;
    } else {
        J[5][11] = -d2;
        J[10][5] = -d1;
        J[10][13] = d2;
    }
}

void DropOffJunctionMatrix(Mat& J, const std::vector<StructureRecord>& laminates,
                           const std::vector<AdhesiveRecord>& interlayers)
{
    J.clear();
    double t1 = laminates[1][18];
    double t2 = laminates[2][18];
    double tI = interlayers[2][0];
    double h = (t1 + t2 + tI) / 2.0;
    // These reduce to a = (t2 + tI) / 2 and b = (t1 + tI) / 2. With t1 = 2, t2 = 4 and tI = 1, h
    // is 3.5, a is 2.5 and b is 1.5.
    double a = h - t1 / 2.0;
    double b = h - t2 / 2.0;
    J[1][1] = 1.0, J[1][3] = -a, J[1][13] = -1.0;
    J[2][2] = 1.0, J[2][14] = -1.0;
    J[3][3] = 1.0, J[3][15] = -1.0;
    J[4][7] = 1.0, J[4][9] = b, J[4][13] = -1.0;
    J[5][8] = 1.0, J[5][14] = -1.0;
    J[6][9] = 1.0, J[6][15] = -1.0;
    J[7][4] = 1.0, J[7][10] = 1.0, J[7][16] = -1.0;
    J[8][4] = a, J[8][5] = 1.0, J[8][10] = -b, J[8][11] = 1.0, J[8][17] = -1.0;
    J[9][6] = 1.0, J[9][12] = 1.0, J[9][18] = -1.0;
}

void DropOffRotationMatrix(int segmentCode, double angle, Mat& T)
{
    T.clear();
    for (int i = 1; i <= 12; i++)
        T[i][i] = 1.0;
    // Other segment codes get the plain identity. Codes 2 and 3 turn by the same angle in opposite
    // senses, mixing entries 1 with 2 and 4 with 6; entries 3, 5 and 7 to 12 stay unchanged.
    if (segmentCode != 2 && segmentCode != 3)
        return;
    double c = std::cos(angle);
    double s = segmentCode == 2 ? std::sin(angle) : -std::sin(angle);
    T[1][1] = c, T[1][2] = -s, T[2][1] = s, T[2][2] = c;
    T[4][4] = c, T[4][6] = -s, T[6][4] = s, T[6][6] = c;
}

int GatherPrescribedValues(int e, Vec& out, const std::vector<EndConditionRecord>& records, int n)
{
    // The end index e counts from 0, but components and output count from 1. Flags set at 2, 3 and
    // 4 fill out[1] to out[3] and return 3.
    int j = 1;
    for (int i = 1; i <= n; i++)
        if (records[static_cast<size_t>(e)].flags[i] == 1)
            out[j++] = records[static_cast<size_t>(e)].values[i];
    return j - 1;
}

} // namespace jk
