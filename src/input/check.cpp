// Context and statement checks of the input: the context of a statement
// (with the switch to music context after six refused music statements in
// a row), duplicate settings, transposition intervals, visibility, the
// mark-order lists and page margins.
#include "input/check.h"

#include <climits>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/gram_state.h"
#include "input/lex.h"

namespace {

// Music-only statements met in a row while another context was current.
int shouldBmusic = 0;

}  // namespace

// The context is tested only after the counting, so the call that triggers the switch is judged in
// music context and returns 1. Only a mask of exactly C_MUSIC counts; a mask that allows further
// contexts clears the count.
int contextcheck(int mask, const char *name)
{
    if (mask == C_MUSIC) {
        if (Context != C_MUSIC) {
            // The count is raised before the test: refusals 1 to 5 fall through to the ordinary
            // message below, and the sixth makes the switch.
            if (++shouldBmusic > 5) {
                // Most likely the input forgot "music": recover by
                // treating the rest as music.  The counter stays, so the
                // following statements pass silently in music context.
                l_yyerror(Curr_filename, yylineno,
                          "guessing you forgot to specify 'music'; changing to music context to try to recover");
                Context = C_MUSIC;
            }
        } else {
            shouldBmusic = 0;
        }
    } else {
        // A statement that isn't music-only breaks the run, so five refusals, one such statement
        // and five more refusals cause no switch.
        shouldBmusic = 0;
    }

    if ((Context & mask) != 0) {
        return 1;
    }
    l_yyerror(Curr_filename, yylineno, "%s not valid in %s context", name, contextname(Context));
    return 0;
}

void wrong_context(const char *name)
{
    l_yyerror(Curr_filename, yylineno, "%s parameter not valid in %s context", name,
              contextname(Context));
}

// Gives no result and leaves the used flag alone: the caller must test mll_p itself before
// storing, and set the flag only after this call, or the warning would come at the first setting.
void used_check(MAINLL *mll_p, int index, const char *name)
{
    if (mll_p == nullptr) {
        l_yyerror(Curr_filename, yylineno, "can't set %s in %s context", name, contextname(Context));
        return;
    }
    if (mll_p->str != S_SSV) {
        pfatal("bad argument passed to used_check()");
    }
    // The bounds are tested first, so an index outside the table is passed over without reading
    // used[].
    if (index >= 0 && index < NUMFLDS && mll_p->u.ssv_p->used[index] == 1) {
        l_warning(Curr_filename, yylineno, "setting of '%s' parameter overrides previous setting", name);
    }
}

// Reports only; the caller isn't stopped. ctx_block sets Got_some_data when a C_BLOCK context is
// entered.
void chg_too_late(const char *name)
{
    if (Got_some_data == 1) {
        l_yyerror(Curr_filename, yylineno,
                  "Can't change %s after music or block data has been entered, or after saveparms",
                  name);
    }
}

void chkmargin(double top, double bottom, double left, double right)
{
    // Zero is a real margin, so only a value below it is replaced by the one in Score.
    if (top < 0.0) {
        top = Score.topmargin;
    }
    if (bottom < 0.0) {
        bottom = Score.botmargin;
    }
    if (left < 0.0) {
        left = Score.leftmargin;
    }
    if (right < 0.0) {
        right = Score.rightmargin;
    }
    // Each direction must keep at least 0.5: height 11 with margins 5 and 5.5 leaves exactly 0.5
    // and passes, while 5 and 5.75 leaves 0.25 and is refused.
    if (Score.pageheight - top - bottom < 0.5 || Score.pagewidth - left - right < 0.5) {
        yyerror("page size minus margins is too small");
    }
}

void chk_interval(int type, int number)
{
    if (number <= 0) {
        yyerror("transposition interval must be > 0");
        return;
    }
    // The parameter record holds the signed number in a short: a larger one
    // would come out as another interval, or as none.
    if (number > SHRT_MAX) {
        yyerror("transposition interval must be at most %d", SHRT_MAX);
        return;
    }
    // Intervals wider than an octave are folded onto the simple ones: 12 gives 5, so a twelfth is
    // judged as a fifth, and 10 gives 3, a third.
    int r = number % 7;
    bool perfectable = (r == 1 || r == 4 || r == 5);
    // Types 0 and 4 match neither branch, since any interval can be diminished or augmented.
    if (type == 2) {
        if (!perfectable) {
            yyerror("specified interval cannot be perfect");
        }
    } else if (type == 1 || type == 3) {
        if (perfectable) {
            yyerror("specified interval cannot be major or minor");
        }
    }
}

void check_at_least1visible()
{
    // Staffs beyond MAXSTAFFS are skipped before svpath is asked about them; with a staff count of
    // 0 the loop never runs and the error is given.
    for (int s = Score.staffs; s >= 1; s--) {
        if (s <= MAXSTAFFS && svpath(s, VISIBLE)->visible == YES) {
            return;
        }
    }
    yyerror("no staffs visible");
}

// chk_order may ask for any kind below NUM_MARK, so a new mark kind needs its case here.
const char *markname(int kind)
{
    switch (kind) {
    case MK_MUSSYM: return "mussym";
    case MK_OCTAVE: return "octave";
    case MK_DYN: return "dyn";
    case MK_OTHERTEXT: return "othertext";
    case MK_CHORD: return "chord";
    case MK_LYRICS: return "lyrics";
    case MK_ENDING: return "ending";
    case MK_REHEARSAL: return "rehearsal";
    case MK_PEDAL: return "pedal";
    default: pfatal("markname(): missing case");
    }
}

// A kind without a rule here is accepted in every place.
int valid_mark_item(int kind, int place)
{
    if (kind == MK_OCTAVE && place == PL_BETWEEN) {
        return 0;
    }
    if ((kind == MK_ENDING || kind == MK_REHEARSAL) && place != PL_ABOVE) {
        return 0;
    }
    if (kind == MK_PEDAL && place != PL_BELOW) {
        return 0;
    }
    return 1;
}

void chk_order(SSV *ssv_p, int place)
{
    const char *placename;
    // An unknown place is caught here, before it is used to index markorder.
    switch (place) {
    case PL_ABOVE: placename = "above"; break;
    case PL_BELOW: placename = "below"; break;
    case PL_BETWEEN: placename = "between"; break;
    default: pfatal("chk_order: invalid place %d", place);
    }

    for (int k = 0; k < NUM_MARK; k++) {
        int level = ssv_p->markorder[place][k];
        // Level 0 means the kind isn't listed for this place, so neither check applies.
        if (level == 0) {
            continue;
        }
        // These four kinds need a level to themselves, while the others may share: dyn and chord
        // both at 2 pass, lyrics and chord both at 2 are an error.
        if (k == MK_LYRICS || k == MK_ENDING || k == MK_REHEARSAL || k == MK_PEDAL) {
            for (int j = 0; j < NUM_MARK; j++) {
                // When two of the four share a level, each finds the other, and the clash is
                // reported once from either side.
                if (j != k && ssv_p->markorder[place][j] == level) {
                    l_yyerror(Curr_filename, yylineno, "%s cannot be at same level as %s",
                              markname(k), markname(j));
                }
            }
        }
        // A misplaced kind only draws a warning; its level stays in the record.
        if (valid_mark_item(k, place) == 0) {
            l_warning(Curr_filename, yylineno, "%s not valid in %sorder list", markname(k), placename);
        }
    }
}
