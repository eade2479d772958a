// Small numeric services and measure-number strings.
#pragma once

#include <string>

// Index of the lowest set bit of n (n > 0).
int drmo(int n);
// Table of n+1 entries, 1 for primes (kept between calls).
short *findprimes(int n);
// Table of n+1 entries: exponent of each prime in n (kept for the same n).
short *factor(int n);
// The coordinate index that carries the axis of `index`.
int index_type(int index);
// Measure number `num` as an internal string (header bytes included) in the
// score's measure-number font, size and style; the caller owns the text.
std::string mnum_string(int num);
// Staff steps of the letters a..g above c (c 0, d 1, ... b 6), by letter - 'a'.
extern const int Letshift[7];
