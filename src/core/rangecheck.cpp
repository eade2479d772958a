// Range and power-of-two checks of numbers read from the input.
#include "core/rangecheck.h"

#include "core/errors.h"
#include "core/place.h"

// Checks numbers against limits, reports a failure through l_yyerror with the name and value, and
// returns 1 for a pass or 0 for a failure. The value itself is never changed. rangecheck forwards
// to l_rangecheck with the current file and line, while the other checks do their own test and
// report.
int l_rangecheck(int value, int min, int max, const char *name, const char *file, int line)
{
    if (value < min || value > max) {
        l_yyerror(file, line, "%s (%d) is out of range (must be between %d and %d)",
                  name, value, min, max);
        return 0;
    }
    return 1;
}

int rangecheck(int value, int min, int max, const char *name)
{
    return l_rangecheck(value, min, max, name, Curr_filename, yylineno);
}

int erangecheck(int value, int min, int max, int empty, const char *name)
{
    // The empty value is tested on its own because it may lie outside min..max.
    if (value == empty || (value >= min && value <= max)) {
        return 1;
    }
    l_yyerror(Curr_filename, yylineno,
              "%s (%d) out of range (must be between %d to %d or set to nothing at all)",
              name, value, min, max);
    return 0;
}

int frangecheck(double value, double min, double max, const char *name)
{
    // Compared in single precision, so that a value typed equal to a
    // bound passes although its double form is slightly off.
    float v = static_cast<float>(value);
    float lo = static_cast<float>(min);
    float hi = static_cast<float>(max);
    if (v < lo || v > hi) {
        l_yyerror(Curr_filename, yylineno,
                  "%s (%.3f) is out of range (must be between %.3f and %.3f)",
                  name, static_cast<double>(v), static_cast<double>(lo),
                  static_cast<double>(hi));
        return 0;
    }
    return 1;
}

int power_of2check(int value, const char *name)
{
    // 8 & 7 is 0, while 12 & 11 leaves 8. The sign test is needed because 0 & -1 is also 0.
    if (value <= 0 || (value & (value - 1)) != 0) {
        l_yyerror(Curr_filename, yylineno, "%s (%d) not a power of 2", name, value);
        return 0;
    }
    return 1;
}
