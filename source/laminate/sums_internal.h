// What the laminate computations may know of a cancellation-safe sum
// (SortedSum, SortedSumInOrder) without forming it.
#pragma once

// The most terms whose mirrored cancellation SortedSum vouches for: n terms
// (n at most this) of which term n-1-k is the negation of term k, a middle
// one is zero and n times any magnitude is finite sum to +0, bit for bit, in
// whichever order sorts them (MirroredPairsCancel in numerics.cpp).
inline constexpr int MIRRORED_TERMS_MAX = 48;
