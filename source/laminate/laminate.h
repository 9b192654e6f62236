// Laminate mechanics: the expansion of lay-ups into layers, ply and laminate
// properties and load responses by classical laminate theory.
//
// This is the public header of source/laminate: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

struct DenseMatrix;

// ---- ply references (plyrefs.cpp) ----

// Makes every laminate of the current case that refers to the old ply refer to
// the new one (a null new ply: the old ply itself changed) and drops the
// results that depended on it.
void LamUpdateAfterPlyChange(Handle newPly, Handle oldPly);

// ---- laminate matrix numerics (numerics.cpp) ----
//
// Small fixed-size linear algebra on plain arrays of doubles stored row by row
// (3 x 3 in the order 1, 2, 6 or x, y, s; 6 x 6 in the order 1, 2, 3, 23, 31,
// 12), and the cancellation-safe sums that make the coupling terms of balanced
// and symmetric lay-ups exactly zero. Nothing here touches the item store.

// x = a⁻¹ for a 3 x 3 (6 x 6) matrix, by Gauss–Jordan elimination without row
// exchanges on a copy of a (a is not changed; x may be a). Meant for
// positive-definite stiffness matrices. Returns 1 when every element of x is
// finite; 0 when a is singular or has a zero pivot on the way, and x then holds
// the non-finite numbers the elimination produced.
int InvertMatrix3(const double a[9], double x[9]);
int InvertMatrix6(const double a[36], double x[36]);

// c = a b for 3 x 3 (6 x 6) matrices; each element is accumulated from 0 in
// index order. c may be a or b.
void MatMul3(double c[9], const double a[9], const double b[9]);
void MatMul6(double c[36], const double a[36], const double b[36]);

// t = aᵀ for a 6 x 6 matrix; t may be a.
void Transpose6(const double a[36], double t[36]);

// The order of the cancellation-safe sums: -1 when a comes first, 1 when b
// comes first, 0 when a equals b. Ascending magnitude; of two values with the
// same magnitude the smaller one first (so -2 before 2); a NaN after every
// number. A strict weak ordering, as std::sort needs.
int CompareAbsAscending(double a, double b);

// The cancellation-safe sum of n terms: sorts terms in place by
// CompareAbsAscending, then adds them in that order, replacing a partial sum
// whose magnitude drops below 1e-13 times the previous partial sum by exactly
// 0. Returns 0 for n < 1.
double SortedSum(double terms[], int n);

// out_i = the cancellation-safe sum of the products m_ij v_j (j in index
// order) for a 3 x 3 (6 x 6) matrix m. A null m leaves out unchanged; out may
// be v.
void MatVec3Sorted(const double* m, const double v[3], double out[3]);
void MatVec6Sorted(const double* m, const double v[6], double out[6]);

// dst = src⁻¹ for 2 x 2 matrices reached through their row tables (dst may be
// src). Returns 1; 0, with dst unchanged, when the determinant is 0 or a
// matrix is null, smaller than 2 x 2 or without its rows.
int Invert2x2(const DenseMatrix* src, DenseMatrix* dst);

// The coefficients (a, b, c) of y = a x² + b x + c through the three points
// (x[i], y[i]). Returns 1; 0 with coef all 0 when two abscissae coincide (the
// system is singular).
int FitQuadraticThreePoints(const double x[3], const double y[3], double coef[3]);

// Of the quadratic coef[0] x² + coef[1] x + coef[2], the value of largest
// magnitude among its stationary point (when strictly between x[0] and x[2])
// and the three abscissae, in that order, an earlier candidate winning a tie;
// *where receives its abscissa. When a coefficient exceeds RF_CRIT in magnitude
// the answer is DBL_MAX with *where = DBL_MAX; when an abscissa does, the
// stationary point or else DBL_MAX (where likewise).
double QuadraticPeak(const double coef[3], const double x[3], double* where);

// 1 when a < b, else 0 (also when either is not a number).
int IsLessThan(double a, double b);

// 1 when |v_i| < limit for all three components, else 0.
int AllAbsLessThan3(const double v[3], double limit);

// Sets every element of nrows rows of ncols doubles to value; null rows are
// skipped; nothing for a null table or ncols <= 0.
void FillMatrixRows(double** rows, int nrows, int ncols, double value);

// A zeroed table of nrows row pointers, each row a separate zeroed block of
// ncols ints (std::malloc family). When a row cannot be had, that row and all
// later ones stay null; with ncols <= 0 every row stays null. Null when nrows <
// 1 or the table cannot be had. Release with FreeIntMatrix.
int** AllocIntMatrix(int nrows, int ncols);

// Frees the non-null rows of an AllocIntMatrix table and the table; null does
// nothing.
void FreeIntMatrix(int** rows, int nrows);

// Frees a pointer matrix: for each of the nrows non-null rows, each non-null
// cell of its ncols cells and then the row; then the row table. Every block
// must come from the std::malloc family. Null does nothing.
void FreePtrMatrix(void*** rows, int nrows, int ncols);
