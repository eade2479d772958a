// Small numeric services and measure-number strings.
#pragma once

// Index of the lowest set bit of n (n > 0).
int drmo(int n);
// Table of n+1 entries, 1 for primes (kept between calls).
short *findprimes(int n);
// Table of n+1 entries: exponent of each prime in n (kept for the same n).
short *factor(int n);
// The coordinate index that carries the axis of `index`.
int index_type(int index);
// Measure number `num` as an internal string in `buf` (size `bufsize`).
char *mnum_string(char *buf, int bufsize, int num);
