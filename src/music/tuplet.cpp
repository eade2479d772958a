// Tuplets while parsing: the run between the braces is marked as its groups
// are linked, and scaled when the closing number and time have been read.
#include "music/tuplet.h"

#include <climits>
#include <cstdint>
#include <numeric>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/place.h"
#include "input/lex.h"

int Tuplet_state = 0;
GRPSYL *Tuplet_list_p = nullptr;

namespace {

bool is_power_of_two(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// True when a times b, reduced, has a numerator and denominator of 32 bits.
bool product_fits(RATIONAL a, RATIONAL b)
{
    int64_t n = static_cast<int64_t>(a.n) * b.n;
    int64_t d = static_cast<int64_t>(a.d) * b.d;
    int64_t g = std::gcd(n, d);
    if (g != 0) {
        n /= g;
        d /= g;
    }
    return n <= INT32_MAX && n >= -static_cast<int64_t>(INT32_MAX) && d <= INT32_MAX &&
           d >= -static_cast<int64_t>(INT32_MAX);
}

}  // namespace

void begin_tuplet()
{
    if (Tuplet_state != 0) {
        yyerror("nested tuplets not allowed");
        return;
    }
    Tuplet_state = 1;
}

void tuplet_mark(GRPSYL *gs_p)
{
    gs_p->tuploc = Tuplet_state;
    if (Tuplet_state == 1) {
        Tuplet_list_p = gs_p;
        Tuplet_state = 2;
    }
}

void tuplet_reset()
{
    Tuplet_state = 0;
    Tuplet_list_p = nullptr;
}

void end_tuplet(int tupcont, RATIONAL tuptime, int printtup, int tupside)
{
    // The closing of a refused inner tuplet has already ended the run.
    if (Tuplet_state == 0 || Tuplet_list_p == nullptr) {
        Tuplet_state = 0;
        return;
    }
    GRPSYL *list_p = Tuplet_list_p;
    Tuplet_state = 0;
    Tuplet_list_p = nullptr;

    if (tupcont < 2) {
        yyerror("tuplet number must be greater than 1");
        return;
    }
    // The groups keep the number in a short, and their scaled times must
    // stay exact fractions of 32 bits.
    if (tupcont > SHRT_MAX) {
        yyerror("tuplet number %d is beyond the range that can be handled", tupcont);
        return;
    }
    if (printtup == PRINTTUP_NO && tupside != PL_UNKNOWN) {
        l_warning(Curr_filename, yylineno, "when tuplet number is not printed, tuplet side is ignored");
    }

    RATIONAL q;
    if (ZE(tuptime)) {
        if (is_power_of_two(tupcont)) {
            yyerror("if tuplet number is a power of 2, tuplet time must be given as well");
            return;
        }
        int f = 256;
        while (f > tupcont) {
            f /= 2;
        }
        q = RATIONAL{f, tupcont};
        rred(&q);
    } else {
        // An alt pair takes the time of one of its groups, so each counts half.
        RATIONAL sum = Zero;
        bool after_alt = false;
        for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
            if (g_p->grpvalue == ZERO) {
                continue;
            }
            RATIONAL t = g_p->fulltime;
            if (g_p->slash_alt < 0 || after_alt) {
                t = rmul(t, One_half);
            }
            after_alt = g_p->slash_alt < 0;
            sum = radd(sum, t);
        }
        if (ZE(sum)) {
            // Only grace groups: nothing to scale.
            if (Errorcount == 0) {
                yyerror("can't end tuplet with grace note");
            }
            return;
        }
        q = rdiv(tuptime, sum);
        if ((LE(q, One_half) || GE(q, Two)) && printtup != PRINTTUP_NO) {
            l_warning(Curr_filename, yylineno,
                      "summation of tuplet time values is dubious, relative to the total tuplet time");
        }
    }

    for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue != ZERO && !product_fits(g_p->fulltime, q)) {
            yyerror("tuplet time values are beyond the range that can be handled");
            return;
        }
    }

    int count = 0;
    bool start_next = false;
    for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
        g_p->tupcont = static_cast<short>(tupcont);
        g_p->printtup = printtup;
        g_p->tupside = tupside;
        if (g_p->grpvalue == ZERO) {
            // Leading grace notes stand outside the bracket.
            if (count == 0) {
                g_p->tuploc = NOITEM;
                start_next = true;
            }
        } else {
            count++;
            if (start_next) {
                g_p->tuploc = STARTITEM;
                start_next = false;
            }
            g_p->fulltime = rmul(g_p->fulltime, q);
        }
        if (g_p->next == nullptr) {
            if (g_p->grpvalue == ZERO) {
                yyerror("can't end tuplet with grace note");
            }
            if (count == 1) {
                g_p->tuploc = LONEITEM;
                break;
            }
            g_p->tuploc = ENDITEM;
        }
    }
}
