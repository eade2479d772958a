// Value checks made before a number is stored: ranges and powers of two.
// Each reports its own message at the current place (unless a place is
// given) and returns 1 when the value may be used; the caller stores or
// skips.
#pragma once

// min <= value <= max, else "%s (%d) is out of range ..." at the current line.
int rangecheck(int value, int min, int max, const char *name);
// The same, reported at file and line.
int l_rangecheck(int value, int min, int max, const char *name, const char *file, int line);
// As rangecheck, but `empty` (a parameter set to nothing) passes too.
int erangecheck(int value, int min, int max, int empty, const char *name);
// Float range check in single precision.
int frangecheck(double value, double min, double max, const char *name);
// value > 0 with exactly one bit set.
int power_of2check(int value, const char *name);
