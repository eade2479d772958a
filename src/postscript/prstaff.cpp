// One staff of one measure: its lyric syllables with their extenders and
// joins, voice by voice its groups (mid-measure clefs, rests, measure
// repeats, heads with their accidentals, dots, parentheses and leger lines,
// with items, stems, flags and rolls), the voices' tuplet numbers and beams,
// and last its stuff items.  The staff lines, bars and clefs of the score
// are already on the page.
#include "postscript/prstaff.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/parmstate.h"
#include "core/pending.h"
#include "core/range.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "hlayout/ssvsnap.h"
#include "music/bar.h"
#include "music/lyrics.h"
#include "vlayout/extender.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/prbeams.h"
#include "postscript/prclefsig.h"
#include "postscript/prcurve.h"
#include "postscript/prendped.h"
#include "postscript/prmisc.h"
#include "postscript/prnotes.h"
#include "postscript/prroll.h"
#include "postscript/prstems.h"
#include "postscript/prstring.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

// The store as a replay of the main list from its head would leave it just
// before a staff, kept from one staff to the next: each voice of a measure
// with mid-measure changes starts again from it, and the next staff that
// needs it moves it on over the records in between instead of replaying
// from the head, so a walk replays each part of the list once.
struct REPLAY {
    const MAINLL *at_p = nullptr;       // the store is as it was before this record
    std::shared_ptr<SSVSNAP> snap_p;
};
REPLAY Replay;

// Brings the store to the state before mll_p as a replay from the head
// gives it.
void replay_to(MAINLL *mll_p)
{
    // Walking back only compares positions, so a position left from an
    // earlier walk is simply not found and the replay starts at the head.
    const MAINLL *m_p = mll_p;
    while (m_p != nullptr && m_p != Replay.at_p) {
        m_p = m_p->prev;
    }
    if (m_p == nullptr || Replay.snap_p == nullptr) {
        setssvstate(mll_p);
        Replay.snap_p = take_ssvsnap();
        Replay.at_p = mll_p;
        return;
    }
    put_ssvsnap(Replay.snap_p);
    bool changed = false;
    for (m_p = Replay.at_p; m_p != mll_p; m_p = m_p->next) {
        if (m_p->str == S_SSV || (m_p->str == S_BAR && m_p->u.bar_p->timedssv != nullptr)) {
            apply_entry(m_p);
            changed = true;
        }
    }
    if (changed) {
        Replay.snap_p = take_ssvsnap();
    }
    Replay.at_p = mll_p;
}

// The BAR that ends the staff's measure, or none at the end of the list.
BAR *measure_bar(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            return m_p->u.bar_p;
        }
    }
    return nullptr;
}

bool staff_visible(int staffno)
{
    return staffno >= 1 && staffno <= Score.staffs && svpath(staffno, VISIBLE)->visible == YES;
}

// The staff whose lines count the leger lines of a cross-staff group's
// notes on the other staff.
int other_staff(const GRPSYL *gs_p)
{
    int s = gs_p->staffno;
    if (gs_p->stemto == CS_ABOVE) {
        for (s--; s >= 1 && !staff_visible(s); s--) {
        }
    } else {
        for (s++; s <= Score.staffs && !staff_visible(s); s++) {
        }
    }
    if (s < 1 || s > Score.staffs) {
        pfatal("failed to find other score for cross-staff stems for leger lines");
    }
    return s;
}

void pr_lyrics(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    for (int i = 0; i < staff_p->nsyllists; i++) {
        int place = staff_p->sylplace[i];
        if (place == PL_BETWEEN && !staff_visible(staff_p->staffno + 1)) {
            continue;
        }
        GRPSYL *first_p = staff_p->syls_p[i];
        if (first_p == nullptr) {
            continue;
        }
        if (first_p->inputlineno > 0) {
            pr_linenum(first_p->inputfile, first_p->inputlineno);
        }
        for (GRPSYL *syl_p = first_p; syl_p != nullptr; syl_p = syl_p->next) {
            if (syl_p->syllable == nullptr) {
                continue;
            }
            // A page can be printed more than once, so the edges and the
            // string are put back as they were after drawing.
            float west = syl_p->c[AW];
            float east = syl_p->c[AE];
            lyr_compensate(syl_p);
            std::string copy = syl_p->syllable;
            EXTENDER ext;
            spread_extender(syl_p, mll_p, syl_p->vno, place, YES, &ext);
            if (ext.kind != 0) {
                pr_extender(ext.kind, ext.west, ext.east, ext.y, ext.font, ext.size);
            }
            pr_string(syl_p->c[AW], syl_p->c[AY], syl_p->syllable, J_LEFT, syl_p->inputfile,
                      syl_p->inputlineno);
            do_syl_joins(syl_p, syl_p->c[AW], syl_p->c[AY]);
            if (copy != syl_p->syllable) {
                // The extender's character was taken off in place, so the
                // buffer still holds the whole text.
                std::memcpy(syl_p->syllable, copy.c_str(), copy.size() + 1);
            }
            syl_p->c[AW] = west;
            syl_p->c[AE] = east;
        }
    }
}

// The notes of one group: heads and what goes with each, then the group's
// with items, stem and roll.
void pr_notes(GRPSYL *gs_p, STAFF *staff_p, int vidx)
{
    if (gs_p->nnotes <= 0 || gs_p->notelist == nullptr) {
        return;
    }
    int staffno = staff_p->staffno;
    int otherstaff = gs_p->stemto == CS_SAME ? staffno : other_staff(gs_p);
    int dotsize = allsmall(gs_p, gs_p) == YES ? 7 : 12;
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (note_p->headchar != 0) {
            pr_muschar(note_p->c[AX], note_p->c[AY], note_p->headchar,
                       note_p->notesize == SMALL ? 7 : 12, note_p->headfont);
        }
        pr_accidental(note_p, gs_p);
        pr_note_dots(note_p, gs_p->dots, gs_p->xdotr, gs_p->c[AX], gs_p->c[AY], dotsize);
        if (note_p->note_paren == YES) {
            pr_parens(note_p, gs_p);
        }
        if (note_p->smallbend == YES) {
            bool flagged_up = gs_p->beamloc == NOITEM && gs_p->basictime >= 8 &&
                              gs_p->stemdir == UP;
            pr_sm_bend(note_p->c[AE] + (flagged_up ? 1.0 / 12.0 : 1.0 / 24.0),
                       note_p->c[AY] + 1.0 / 48.0);
        }
        bool on_other = (gs_p->stemto == CS_ABOVE && n <= gs_p->stemto_idx) ||
                        (gs_p->stemto == CS_BELOW && n >= gs_p->stemto_idx);
        pr_leger(note_p, gs_p, on_other ? otherstaff : staffno);
    }
    pr_withlist(gs_p);
    pr_stems(gs_p);
    if (gets_roll(gs_p, staff_p, vidx) != 0) {
        print_roll(gs_p);
    }
}

void pr_voice(MAINLL *mll_p, int vidx, BAR *bar_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    GRPSYL *list_p = staff_p->groups_p[vidx];
    int staffno = staff_p->staffno;
    if (is_tab_staff(staffno)) {
        pr_tab_groups(list_p, mll_p);
        return;
    }
    TIMEDSSV *tssv_p = bar_p != nullptr ? bar_p->timedssv : nullptr;
    if (tssv_p != nullptr) {
        replay_to(mll_p);
    }
    RATIONAL now = Zero;
    for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
        for (; tssv_p != nullptr && LE(tssv_p->time_off, now); tssv_p = tssv_p->next) {
            asgnssv(&tssv_p->ssv);
        }
        now = radd(now, gs_p->fulltime);

        if (gs_p->clef != NOCLEF) {
            double clefwidth = width(FONT_MUSIC0, 9, clefchar(gs_p->clef)) + 1.0 / 36.0;
            pr_clef(staffno, gs_p->c[AW] - clefwidth * Staffscale, YES, 9);
        }
        if (gs_p->grpcont == SPACE) {
            continue;
        }
        if (gs_p->grpcont == REST) {
            pr_rest(gs_p, staff_p);
            pr_withlist(gs_p);
        } else if (is_mrpt(gs_p)) {
            pr_mrpt(gs_p, staff_p);
        } else {
            pr_notes(gs_p, staff_p, vidx);
        }
    }
    for (; tssv_p != nullptr; tssv_p = tssv_p->next) {
        asgnssv(&tssv_p->ssv);
    }

    pr_tupnums(list_p, staff_p);
    pr_beams(list_p, NORMAL, NORMAL);
    pr_beams(list_p, ZERO, SMALL);
    pr_beams(list_p, NORMAL, SMALL);
}

// The internal string of the text up to (not including) byte `end`.
std::string prefix(const char *string, const char *end)
{
    return std::string(string, end - string);
}

// The stuff's string without a trailing '~' or '_' (the extender it asks
// for is drawn instead), as a copy: the stored string stays whole for the
// next walk.  Empty when no text is left.
std::string printed_text(const char *string)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return std::string();
    }
    const char *last_p = nullptr;
    for (const char *s_p = string + 2; *s_p != '\0'; s_p = str_next_item(s_p)) {
        last_p = s_p;
    }
    std::string text = string;
    if (last_p != nullptr && (*last_p == '~' || *last_p == '_')) {
        text.erase(last_p - string);
    }
    if (text.size() <= 2) {
        return std::string();
    }
    return text;
}

void pr_text_stuff(STUFF *stuff_p, int staffno)
{
    extend(stuff_p);
    std::string text = printed_text(stuff_p->string);
    if (text.empty()) {
        return;
    }
    int gridstaff = stuff_p->all == YES ? 0 : staffno;
    if (stuff_p->modifier == MOD_CHORD && svpath(gridstaff, GRIDSWHEREUSED)->gridswhereused == YES) {
        // The grid reads the stuff's own string: hand it the printed text
        // for the call.
        char *stored = stuff_p->string;
        stuff_p->string = text.data();
        int drawn = pr_grid(stuff_p, gridstaff);
        stuff_p->string = stored;
        if (drawn == YES) {
            return;
        }
    }
    double hs = stuff_p->horzscale > 0.0 ? stuff_p->horzscale : 1.0;
    pr_scrunched_string(stuff_p->c[AW], stuff_p->c[AY], text.c_str(), J_LEFT, hs,
                        stuff_p->inputfile, stuff_p->inputlineno);
}

} // namespace

void pr_staff(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    debug(512, "pr_staff file=%s lineno=%d staff=%d",
          mll_p->inputfile != nullptr ? mll_p->inputfile : "", mll_p->inputlineno, staffno);
    if (!staff_visible(staffno)) {
        return;
    }

    pr_lyrics(mll_p);

    BAR *bar_p = measure_bar(mll_p);
    for (int v = 0; v < MAXVOICES; v++) {
        if (staff_p->groups_p[v] != nullptr) {
            pr_voice(mll_p, v, bar_p);
        }
    }

    pr_stuff(staff_p->stuff_p, staffno, mll_p);
}

void do_syl_joins(GRPSYL *syl_p, double x, double y)
{
    const char *string = syl_p->syllable;
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return;
    }
    int font = static_cast<unsigned char>(string[0]);
    int size = static_cast<unsigned char>(string[1]);
    bool in_brackets = false;
    for (const char *s_p = string + 2; *s_p != '\0'; s_p = str_next_item(s_p)) {
        int b = static_cast<unsigned char>(*s_p);
        switch (b) {
        case STR_FONT:
            if (s_p[1] != '\0') {
                font = static_cast<unsigned char>(s_p[1]);
            }
            continue;
        case STR_LYR_PRE:
        case STR_LYR_PRE_CARET:
        case STR_LYR_POST:
        case STR_LYR_POST_CARET:
            in_brackets = true;
            continue;
        case STR_LYR_PRE_END:
        case STR_LYR_POST_END:
            in_brackets = false;
            continue;
        case STR_KEYMAP:
            pfatal("STR_KEYMAP found unexpectedly during print phrase");
        default:
            break;
        }
        if (b != ' ' || in_brackets || font < 1 || font > NUM_STD_FONTS) {
            continue;
        }
        // A shallow arc under the space joins the two words.
        double w = strwidth(prefix(string, s_p).c_str());
        double s = width(font, size, ' ');
        double x1 = x + w - 1.0 / 72.0;
        double x2 = x1 + s;
        do_linetype(LINE_NORMAL);
        do_moveto(x1, y);
        do_curveto(x1 + 0.3 * s, y - 0.15 * s, x2 - 0.3 * s, y - 0.15 * s, x2, y);
        do_stroke();
    }
}

void pr_stuff(STUFF *stuff_p, int staffno, MAINLL *mll_p)
{
    for (; stuff_p != nullptr; stuff_p = stuff_p->next) {
        set_staffscale(stuff_p->all == YES ? 0 : staffno);
        switch (stuff_p->stuff_type) {
        case ST_ROM:
        case ST_BOLD:
        case ST_ITAL:
        case ST_BOLDITAL:
        case ST_MUSSYM:
        case ST_OCTAVE:
            pr_text_stuff(stuff_p, staffno);
            break;
        case ST_CRESC:
        case ST_DECRESC:
            pr_cresc(stuff_p);
            break;
        case ST_PEDAL:
            pr_ped_char(stuff_p, staffno);
            break;
        case ST_TIESLUR:
            pr_tieslur(stuff_p, mll_p, staffno);
            break;
        case ST_TABSLUR:
            pr_tabslur(stuff_p->crvlist_p, get_ts_style(stuff_p, mll_p));
            break;
        case ST_BEND:
            pr_bend(stuff_p->crvlist_p);
            break;
        case ST_PHRASE:
            // A phrase's modifier holds its line type.
            pr_phrase(stuff_p->crvlist_p, stuff_p->modifier,
                      stuff_p->modifier == 0 ? YES : NO, staffno);
            break;
        case ST_MIDI:
            break;
        default:
            pfatal("unknown stuff type");
        }
    }
}

int pr_grid(STUFF *stuff_p, int staffno)
{
    GRID *grid_p = findgrid(stuff_p->string);
    if (grid_p == nullptr) {
        return NO;
    }
    double available = stuff_p->c[AE] - stuff_p->c[AW];
    double namewidth = strwidth(stuff_p->string);
    float north, south, east, west;
    gridsize(grid_p, staffno, &north, &south, &east, &west);
    double gridwidth = east - west;
    double namescale = 1.0;
    double gridscale = 1.0;
    // A squeezed item squeezes whichever part is wider than its room.
    if (stuff_p->horzscale != 1.0 && available > 0.0) {
        if (namewidth > available) {
            namescale = available / namewidth;
        }
        if (gridwidth > available) {
            gridscale = available / gridwidth;
        }
    }
    pr_scrunched_string(stuff_p->c[AX] - namewidth * namescale / 2.0, stuff_p->c[AY],
                        stuff_p->string, J_LEFT, namescale, stuff_p->inputfile,
                        stuff_p->inputlineno);
    double space = gridspace(staffno);
    do_grid(stuff_p->c[AX] - space * gridscale * (grid_p->numstr - 1) / 2.0,
            stuff_p->c[AS] - south, space, grid_p, staffno, gridscale);
    return YES;
}

void pr_tieslur(STUFF *stuff_p, MAINLL *mll_p, int staffno)
{
    int style = get_ts_style(stuff_p, mll_p);
    const NOTE *note_p = stuff_p->begnote_p;
    if (stuff_p->curveno >= 0 && note_p != nullptr && note_p->slurtolist != nullptr &&
        stuff_p->curveno < note_p->nslurto) {
        int octave = note_p->slurtolist[stuff_p->curveno].octave;
        if (octave >= IN_UPWARD && octave <= OUT_DOWNWARD) {
            // A slide from or to nowhere is a straight line.
            pr_tabslur(stuff_p->crvlist_p, style);
            return;
        }
    }
    pr_phrase(stuff_p->crvlist_p, style, style == LINE_NORMAL ? YES : NO, staffno);
}

int get_ts_style(STUFF *stuff_p, MAINLL *mll_p)
{
    const NOTE *beg_p = stuff_p->begnote_p;
    if (beg_p == nullptr) {
        return LINE_NORMAL;
    }
    int curveno = stuff_p->curveno;
    if (stuff_p->carryin == YES) {
        // The real start is in the last group before this score.
        if (stuff_p->beggrp_p == nullptr) {
            return LINE_NORMAL;
        }
        MAINLL *m_p = mll_p;
        GRPSYL *prev_p = prevgrpsyl(stuff_p->beggrp_p, &m_p);
        if (prev_p == nullptr || prev_p->notelist == nullptr) {
            return LINE_NORMAL;
        }
        for (int n = 0; n < prev_p->nnotes; n++) {
            const NOTE *note_p = &prev_p->notelist[n];
            if (curveno >= 0) {
                if (note_p->slurtolist != nullptr && curveno < note_p->nslurto &&
                    note_p->slurtolist[curveno].letter == beg_p->letter &&
                    note_p->slurtolist[curveno].octave == beg_p->octave) {
                    return note_p->slurtolist[curveno].slurstyle;
                }
            } else if (note_p->letter == beg_p->letter && note_p->octave == beg_p->octave) {
                return note_p->tiestyle;
            }
        }
        return LINE_NORMAL;
    }
    if (curveno >= 0) {
        if (beg_p->slurtolist == nullptr || curveno >= beg_p->nslurto) {
            return LINE_NORMAL;
        }
        return beg_p->slurtolist[curveno].slurstyle;
    }
    return beg_p->tiestyle;
}
