// Time signatures: building the byte string of a `time` statement, decoding
// it into the measure length and the displayed fraction, cycling through
// alternating signatures, and the timeunit and swingunit parameters.
#include "input/timesig.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"

char Timerep[MAXTSLEN];
int Tsig_offset = 0;

namespace {

char *alloc_text(size_t len)
{
    char *text = static_cast<char *>(std::malloc(len));
    if (text == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    return text;
}

// One byte string from `from` up to its end.
char *copy_tail(const char *from)
{
    size_t len = std::strlen(from);
    char *copy = alloc_text(len + 1);
    std::memcpy(copy, from, len + 1);
    return copy;
}

}  // namespace

void tsig_item(int item)
{
    if (Tsig_offset >= MAXTSLEN) {
        l_ufatal(Curr_filename, yylineno, "time signature is too complicated");
    }
    Timerep[Tsig_offset++] = (char)item;
}

void tsig_numerator(int num)
{
    if (num < 1) {
        l_yyerror(Curr_filename, yylineno, "time signature numerator cannot be less than %d", 1);
        num = 1;
    } else if (num > 99) {
        l_yyerror(Curr_filename, yylineno, "time signature numerator cannot be greater than %d",
                  99);
        num = 99;
    }
    tsig_item(num);
}

void tsig_denominator(int den)
{
    tsig_item(TSR_SLASH);
    if (den < 1) {
        l_yyerror(Curr_filename, yylineno, "time signature denominator cannot be less than %d",
                  1);
        den = 1;
    } else if (den > 64) {
        l_yyerror(Curr_filename, yylineno,
                  "time signature denominator cannot be greater than %d", 64);
        den = 64;
    } else if (power_of2check(den, "time signature denominator") == 0) {
        den = 1 << drmo(den);
    }
    tsig_item(den);
}

namespace {

// assign_timesig; false when the context refused the statement.
bool do_assign_timesig(MAINLL *mll_p, int visibility, char **next_alt_p)
{
    if (contextcheck(C_SCORE, "time parameter") == 0) {
        return false;
    }
    used_check(mll_p, TIME, "time signature");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return false;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    ssv_p->timevis = (short)visibility;
    RATIONAL total = Zero;
    RATIONAL cur = Zero;
    int maxden = 0;
    *next_alt_p = nullptr;

    auto add = [&]() {
        if (cur.d > maxden) {
            maxden = cur.d;
        }
        rred(&cur);
        total = radd(total, cur);
        cur = Zero;
    };
    char *rep = const_cast<char *>(ssv_p->timerep);
    for (char *p = rep; p != nullptr && *p != '\0'; p++) {
        int b = (unsigned char)*p;
        if (b == TSR_CUT) {
            cur.n = 2;
            cur.d = 2;
            add();
        } else if (b == TSR_COMMON) {
            cur.n = 4;
            cur.d = 4;
            add();
        } else if (b == TSR_SLASH) {
            if (p[1] == '\0') {
                break;
            }
            cur.d = (unsigned char)*++p;
            add();
        } else if (b == TSR_ADD) {
            continue;
        } else if (b == TSR_ALTERNATING) {
            *next_alt_p = p + 1;
            break;
        } else {
            cur.n += b;
        }
    }
    if (total.n <= 0) {
        // Nothing to measure by: a string without any fraction.
        total = One;
        maxden = 4;
    }
    ssv_p->time = total;
    ssv_p->timeden = (short)maxden;
    if (maxden > total.d) {
        ssv_p->timenum = (short)(maxden / total.d * total.n);
    } else {
        ssv_p->timenum = (short)total.n;
    }
    ssv_p->used[TIME] = 1;
    apply_at_once(ssv_p);

    if (ssv_p->used[BEAMSTYLE] == 1) {
        l_warning(Curr_filename, yylineno, "changing time signature clears beamstyle");
        ssv_p->used[BEAMSTYLE] = 0;
        ssv_p->nbeam = 0;
        ssv_p->beamstlist = nullptr;
        ssv_p->nsubbeam = 0;
        ssv_p->subbeamstlist = nullptr;
    }
    return true;
}

}  // namespace

void end_tsig(int visibility, MAINLL *mll_p)
{
    tsig_item(0);
    if (mll_p != nullptr && mll_p->str == S_SSV) {
        SSV *ssv_p = mll_p->u.ssv_p;
        char *rep = alloc_text(Tsig_offset > 0 ? Tsig_offset : 1);
        std::memcpy(rep, Timerep, Tsig_offset > 0 ? Tsig_offset : 1);
        const char *old_rep = ssv_p->timerep;
        ssv_p->timerep = rep;
        char *next_alt = nullptr;
        if (do_assign_timesig(mll_p, visibility, &next_alt)) {
            Next_alt_timesig = next_alt;
            Tsig_visibility = (short)visibility;
            Alt_timesig_list = next_alt != nullptr ? rep : nullptr;
        } else {
            // Refused: the record keeps what it had.
            ssv_p->timerep = old_rep;
            std::free(rep);
        }
    } else {
        // A context without a parameter record (music, a block) cannot take
        // a time signature: say so rather than drop the statement silently.
        contextcheck(C_SCORE, "time parameter");
    }
    Tsig_offset = 0;
}

void assign_timesig(MAINLL *mll_p, int visibility, char **next_alt_p)
{
    do_assign_timesig(mll_p, visibility, next_alt_p);
}

void alt_timesig_step(MAINLL *mll_p)
{
    if (Alt_timesig_list == nullptr || mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    if (Next_alt_timesig == nullptr) {
        Next_alt_timesig = Alt_timesig_list;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    char *next_alt = nullptr;
    if (Tsig_visibility == 2 && Next_alt_timesig != Alt_timesig_list) {
        // Every measure shows the whole alternation, its own signature first.
        size_t head = (size_t)(Next_alt_timesig - Alt_timesig_list);  // includes the separator
        size_t tail = std::strlen(Next_alt_timesig);
        char *rep = alloc_text(tail + 1 + head);
        std::memcpy(rep, Next_alt_timesig, tail);
        rep[tail] = (char)TSR_ALTERNATING;
        std::memcpy(rep + tail + 1, Alt_timesig_list, head - 1);
        rep[tail + head] = '\0';
        ssv_p->timerep = rep;
        assign_timesig(mll_p, 2, &next_alt);
        Alt_timesig_list = rep;
        Next_alt_timesig = next_alt;
    } else {
        ssv_p->timerep = copy_tail(Next_alt_timesig);
        assign_timesig(mll_p, Tsig_visibility == 2 ? 2 : 0, &next_alt);
        if (next_alt == nullptr) {
            Next_alt_timesig = Alt_timesig_list;
        } else {
            // Within the list in force, just past the next separator.
            Next_alt_timesig += next_alt - ssv_p->timerep;
        }
    }
}

void alt_timesig_multirest(int measures)
{
    if (Alt_timesig_list == nullptr) {
        return;
    }
    // Each further measure of the multirest uses up one alternative.
    for (int i = 1; i < measures; i++) {
        if (Next_alt_timesig == nullptr) {
            Next_alt_timesig = Alt_timesig_list;
            continue;
        }
        char *p = Next_alt_timesig;
        while (*p != '\0' && (unsigned char)*p != TSR_ALTERNATING) {
            p++;
        }
        Next_alt_timesig = *p == '\0' ? Alt_timesig_list : p + 1;
    }
}

void assign_timeunit(RATIONAL first, TIMELIST *extra_p, MAINLL *mll_p)
{
    if (contextcheck(C_SCORE | C_STAFF | C_VOICE, "timeunit parameter") == 0) {
        return;
    }
    used_check(mll_p, TIMEUNIT, "timeunit");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    SSV *ssv_p = mll_p->u.ssv_p;
    ssv_p->timeunit = first;
    ssv_p->extra_time_p = extra_p;
    // A list that adds up to nothing has been reported by the reader of the
    // time value already; reporting it here too would count it twice.
    ssv_p->used[TIMEUNIT] = 1;
}

void assign_swingunit(RATIONAL value, MAINLL *mll_p)
{
    if (contextcheck(C_SCORE | C_STAFF | C_VOICE, "swingunit parameter") == 0) {
        return;
    }
    used_check(mll_p, SWINGUNIT, "swingunit");
    if (mll_p == nullptr || mll_p->str != S_SSV) {
        return;
    }
    mll_p->u.ssv_p->swingunit = value;
    mll_p->u.ssv_p->used[SWINGUNIT] = 1;
}
