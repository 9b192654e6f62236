// The layout of a layer result's thermal and moisture terms, which the
// laminate's thermal step writes and the layers' load terms read.
#pragma once

// The place in layer results of the thermal and moisture terms when they sit
// there as the variable numbers run, each without callbacks: per row (A, B,
// D) the three moisture terms, then the three thermal ones, 18 doubles in
// all; -1 when they do not. thermal and moisture list each kind's terms
// A0, A1, A2, B0, B1, B2, D0, D1, D2.
int PlaceOfTerms(const int (&thermal)[9], const int (&moisture)[9]);
