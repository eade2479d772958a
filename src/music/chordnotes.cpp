// Chord notes at the bar: with-list fonts, octaves, tablature strings,
// sorting top-down with duplicate handling, cross-staff stem checks and
// bend checks.  Every later pass relies on the sorted note order.
#include "music/chordnotes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "input/noteopts.h"
#include "music/grpsyl.h"
#include "music/map.h"
#include "music/tielookup.h"
#include "text/istring.h"

namespace {

// Staff step of each pitch letter within an octave.
int letshift(int letter)
{
    // Octaves run from c up to b, so a and b rank above g. Other letters, such as those of rests
    // and spaces, share step 0 with c.
    switch (letter) {
    case 'c': return 0;
    case 'd': return 1;
    case 'e': return 2;
    case 'f': return 3;
    case 'g': return 4;
    case 'a': return 5;
    case 'b': return 6;
    default: return 0;
    }
}

// The standard accidental character a note's list stands for, or 0.
int standard_acc_char(const char *acclist)
{
    // A list with anything in its third place holds more than one standard accidental and gives 0,
    // which fix_frets then passes on as no accidental.
    if ((unsigned char)acclist[0] != 117 || acclist[2] != 0) {
        return 0;
    }
    switch ((unsigned char)acclist[1]) {
    case 55: return 'n';
    case 56: return '#';
    case 57: return '&';
    case 58: return 'x';
    case 59: return 'B';
    default: return 0;
    }
}

void octave_error(const GRPSYL *gs_p, int oct)
{
    l_yyerror(gs_p->inputfile, gs_p->inputlineno, "octave %d out of range (%d-%d)", oct, 0, 9);
}

// The nearest visible staff above (dir -1) or below (+1), or 0.
int visible_neighbour(int staffno, int dir)
{
    // Staffs count from 1, which leaves 0 free to mean that there is none.
    for (int s = staffno + dir; s >= 1 && s <= Score.staffs; s += dir) {
        if (svpath(s, VISIBLE)->visible) {
            return s;
        }
    }
    return 0;
}

// Called by sort_notes before sorting, because stemto_idx still refers to the input order here.
// Problems are reported one by one without stopping, so one chord can give several messages.
void check_cross_staff_stem(GRPSYL *gs_p)
{
    const char *file = gs_p->inputfile;
    int line = gs_p->inputlineno;
    int staffno = gs_p->staffno;
    if (is_tab_staff(staffno)) {
        l_yyerror(file, line, "stemming with another staff is not allowed on a tablature staff");
    } else if (svpath(staffno, STAFFLINES)->stafflines != 5) {
        l_yyerror(file, line, "stemming to another staff only allowed from a 5-line staff");
    }
    if (input_style(staffno, gs_p->vno) == IS_CHORD_INPUT) {
        l_yyerror(file, line, "stemming to another staff not allowed on chord-at-a-time input");
    }
    int above = gs_p->stemto == CS_ABOVE;
    int other = visible_neighbour(staffno, above ? -1 : 1);
    if (other == 0) {
        l_yyerror(file, line, above ? "can't stem with above from top visible staff"
                                    : "can't stem with below from bottom visible staff");
    } else {
        if (svpath(other, STAFFLINES)->stafflines != 5 || is_tab_staff(other)) {
            l_yyerror(file, line,
                      above ? "for stem with staff above, preceding visible staff must be a normal 5-line staff"
                            : "for stem with staff below, following visible staff must be a normal 5-line staff");
        }
        if (std::fabs(svpath(other, STAFFSCALE)->staffscale -
                      svpath(staffno, STAFFSCALE)->staffscale) > 0.001) {
            l_yyerror(file, line, "staff being stemed to must have same staffscale");
        }
    }
    // The notes before stemto_idx belong to the normal staff.
    int idx = gs_p->stemto_idx;
    // An index outside the chord cannot divide the notes, so the overlap test and the conversion
    // below are skipped.
    if (idx < 0 || idx > gs_p->nnotes) {
        return;
    }
    int overlap = 0;
    // Compares each note for the other staff with each note of the normal staff. An equal pitch
    // also counts as an overlap.
    for (int o = idx; o < gs_p->nnotes; o++) {
        for (int n = 0; n < idx; n++) {
            int cmp = notecomp(&gs_p->notelist[o], &gs_p->notelist[n]);
            // "Higher" sorts first.
            if (above ? cmp >= 0 : cmp <= 0) {
                overlap = 1;
            }
        }
    }
    if (overlap) {
        l_yyerror(file, line,
                  above ? "the 'with above' notes are not allowed to overlap with notes on the normal staff"
                        : "the 'with below' notes are not allowed to overlap with notes on the normal staff");
    }
    // Turns the input index into a sorted one. With five notes and idx 2, the three notes for the
    // staff above sort to places 0 to 2, and 5 - 2 - 1 = 2 is the last of them. For the staff
    // below, the normal notes sort first, so idx already points at the first of the others.
    if (above) {
        gs_p->stemto_idx = (short)(gs_p->nnotes - idx - 1);
    }
}

} // namespace

void fix_strlist(GRPSYL *gs_p, const char *file, int line)
{
    if (gs_p->nwith <= 0) {
        return;
    }
    // A space has nothing to attach the strings to. Clearing nwith keeps later code from reading
    // the list.
    if (gs_p->grpcont == SPACE) {
        l_warning(file, line, " 'with' items on space ignored");
        gs_p->nwith = 0;
        return;
    }
    int s = gs_p->staffno, v = gs_p->vno;
    // The family and the font are added to form a single font number for fix_string.
    int font = vvpath(s, v, WITHFONTFAMILY)->withfamily + vvpath(s, v, WITHFONT)->withfont;
    int size = vvpath(s, v, WITHSIZE)->withsize;
    for (int i = 0; i < gs_p->nwith; i++) {
        if (gs_p->withlist[i] != nullptr) {
            gs_p->withlist[i] = fix_string(gs_p->withlist[i], font, size, file, line);
        }
    }
}

// Rewrites the octave codes in place as octave numbers: 0 to 9 is absolute, a negative code counts
// down, and codes from USE_DFLT_OCTAVE up count upward. It must run once, before sort_notes, since
// the results can no longer be told from absolute numbers.
void resolve_octaves(GRPSYL *gs_p, int defoct)
{
    // The direction matters only from the second note on.
    int dir = 0;
    if (gs_p->nnotes > 1 && input_style(gs_p->staffno, gs_p->vno) != IS_CHORD_INPUT) {
        dir = vvpath(gs_p->staffno, gs_p->vno, NOTEINPUTDIR)->noteinputdir;
    }
    const char *file = gs_p->inputfile;
    int line = gs_p->inputlineno;
    int prev_oct = defoct;
    int prev_letter = 'c';
    for (int i = 0; i < gs_p->nnotes; i++) {
        NOTE *note_p = &gs_p->notelist[i];
        int code = note_p->octave;
        int oct = code;
        bool ok = true;
        // The first note, and every note when no direction is set, is relative to defoct. With
        // defoct 4, code -1 gives 3 and USE_DFLT_OCTAVE + 2 gives 6.
        if (i == 0 || dir == 0) {
            if (code >= 0 && code <= 9) {
                oct = code;
            } else if (code < 0) {
                oct = defoct + code;
                if (oct < 0) {
                    octave_error(gs_p, oct);
                    ok = false;
                }
            } else if (code >= USE_DFLT_OCTAVE) {
                oct = defoct + code - USE_DFLT_OCTAVE;
                if (oct > 9) {
                    octave_error(gs_p, oct);
                    ok = false;
                }
            } else {
                octave_error(gs_p, code);
                ok = false;
            }
        } else if (code >= 0 && code <= 9) {
            l_yyerror(file, line,
                      "octave number cannot be specified on subsequent notes when noteinputdir is up or down ");
            ok = false;
        } else if (code < 0 && dir == UP) {
            l_yyerror(file, line, "cannot use - on subsequent notes when noteinputdir=up");
            ok = false;
        } else if (code > USE_DFLT_OCTAVE && dir == DOWN) {
            l_yyerror(file, line, "cannot use + on subsequent notes when noteinputdir=down");
            ok = false;
        } else if (code > 9 && code < USE_DFLT_OCTAVE) {
            octave_error(gs_p, code);
            ok = false;
        } else {
            oct = prev_oct;
            // Upward, the next note is the nearest one strictly above. After g4, a plain c has a
            // lower step, so it becomes c5, and repeating a letter also goes up an octave. Extra
            // marks add whole octaves.
            if (dir == UP) {
                if (letshift(prev_letter) >= letshift(note_p->letter)) {
                    oct++;
                }
                oct += code - USE_DFLT_OCTAVE;
            } else {
                // Downward is the mirror image: after c4, a plain a has the higher step and
                // becomes a3.
                if (letshift(note_p->letter) >= letshift(prev_letter)) {
                    oct--;
                }
                if (code < 0) {
                    oct += code;
                }
            }
            if (oct < 0 || oct > 9) {
                octave_error(gs_p, oct);
                ok = false;
            }
        }
        if (ok) {
            note_p->octave = oct;
            prev_oct = oct;
        } else {
            // After an error, the next note is measured from the default octave, so one mistake
            // does not spread through the chord. The failed note keeps its unresolved code.
            prev_oct = defoct;
        }
        prev_letter = note_p->letter;
        // Slur targets are relative to defoct whatever the input direction. Values from 0 through
        // OUT_DOWNWARD stay as they are.
        for (int k = 0; k < note_p->nslurto; k++) {
            SLURTO *sl_p = &note_p->slurtolist[k];
            if (sl_p->octave < 0) {
                sl_p->octave = (short)(defoct + sl_p->octave);
            } else if (sl_p->octave > OUT_DOWNWARD) {
                sl_p->octave = (short)(defoct + sl_p->octave - USE_DFLT_OCTAVE);
            }
        }
    }
}

// Converts each note from string pitch and fret to its tablature form: letter becomes the string
// number and acclist[0] the fret. It must run once per group, because a second pass would look up
// string numbers as pitches.
void fix_frets(GRPSYL *gs_p)
{
    SSV *ssv_p = svpath(gs_p->staffno, STAFFLINES);
    for (int i = 0; i < gs_p->nnotes; i++) {
        NOTE *note_p = &gs_p->notelist[i];
        int acc = standard_acc_char(note_p->acclist);
        // stepsup packs two values: the fret in the low eight bits and the tick count in the four
        // above. A value of 0x205 means fret 5 on a string with two ticks.
        int ticks = (note_p->stepsup >> 8) & 15;
        int fret = note_p->stepsup & 0xff;
        int s = string_number(ssv_p->strinfo, ssv_p->stafflines, note_p->letter, acc, ticks);
        note_p->letter = (char)s;
        // The accidental has been read by now, so the list can be cleared and reused for the fret.
        std::memset(note_p->acclist, 0, sizeof(note_p->acclist));
        note_p->acclist[0] = (char)fret;
        note_p->stepsup = 0;
        for (int k = 0; k < note_p->nslurto; k++) {
            // A target with no octave of its own is on the same string as the note, so it gets
            // that string number.
            if (note_p->slurtolist[k].octave == USE_DFLT_OCTAVE) {
                note_p->slurtolist[k].letter = (char)s;
            }
        }
    }
}

// A string matches only when letter, accidental and ticks all agree. The result counts from 0 at
// the start of the list.
int string_number(const STRINGINFO *strinfo_p, int nstrings, int letter, int accidental,
                  int nticks)
{
    if (strinfo_p == nullptr) {
        pfatal("null stringinfo");
    }
    for (int s = 0; s < nstrings; s++) {
        if (strinfo_p[s].letter == letter && strinfo_p[s].accidental == accidental &&
            strinfo_p[s].nticks == nticks) {
            return s;
        }
    }
    // An unknown string falls back to 0, which is a usable index, so parsing can go on after the
    // error. Letters that are not pitches get 0 without a message.
    if (letter >= 'a' && letter <= 'g') {
        yyerror("no %s string", format_string_name(letter, accidental, nticks));
    }
    return 0;
}

// The text lives in the buffer of format_string_name, so it lasts only until the next call of
// either function.
const char *stringname(int stringno, int staffno)
{
    SSV *ssv_p = svpath(staffno, STAFFLINES);
    if (ssv_p->strinfo == nullptr || stringno < 0 || stringno >= ssv_p->stafflines) {
        pfatal("string number %d out of range", stringno);
    }
    const STRINGINFO *s_p = &ssv_p->strinfo[stringno];
    return format_string_name(s_p->letter, s_p->accidental, s_p->nticks);
}

const char *format_string_name(int letter, int accidental, int nticks)
{
    // Letter, accidental and at most eight tick marks.
    static char name[16];
    int n = 0;
    name[n++] = (char)letter;
    if (accidental != 0) {
        name[n++] = (char)accidental;
    }
    // The cap keeps the name within its buffer: two characters, eight ticks and the terminator
    // make 11 of 16.
    for (int t = 0; t < nticks && t < 8; t++) {
        name[n++] = '\'';
    }
    name[n] = '\0';
    return name;
}

// A negative result puts a_p first, which means higher. Accidentals are not compared, so c sharp
// and c flat in the same octave are equal. Octaves must be resolved before this is used.
int notecomp(const NOTE *a_p, const NOTE *b_p)
{
    // On a tablature staff the notes hold string numbers by now: top
    // string (lowest number) first.
    if (Doing_tab_staff) {
        if (a_p->letter != b_p->letter) {
            return a_p->letter < b_p->letter ? -1 : 1;
        }
        return 0;
    }
    // The octave decides before the step: c5 sorts ahead of b4 although b has the higher step.
    if (a_p->octave != b_p->octave) {
        return a_p->octave > b_p->octave ? -1 : 1;
    }
    int sa = letshift(a_p->letter), sb = letshift(b_p->letter);
    if (sa != sb) {
        return sa > sb ? -1 : 1;
    }
    return 0;
}

void sort_notes(GRPSYL *gs_p, const char *file, int line)
{
    if (gs_p->nnotes < 2) {
        return;
    }
    int tab = is_tab_staff(gs_p->staffno);
    int saved_tab = Doing_tab_staff;
    // notecomp reads this global, so it is set for this chord's staff and restored at the end for
    // whoever was using it.
    Doing_tab_staff = tab;
    // This has to come before the sort, which would mix up the notes that stemto_idx divides.
    if (gs_p->stemto == CS_ABOVE || gs_p->stemto == CS_BELOW) {
        check_cross_staff_stem(gs_p);
    }
    auto cmp = notecomp;
    // Chords are short: a stable insertion sort in place needs no buffer.
    for (int k = 1; k < gs_p->nnotes; k++) {
        if (cmp(&gs_p->notelist[k - 1], &gs_p->notelist[k]) <= 0) {
            continue;
        }
        NOTE moving = gs_p->notelist[k];
        int j = k;
        // The strict comparison keeps equal notes in input order, so the duplicate handling below
        // sees the earlier one first.
        while (j > 0 && cmp(&gs_p->notelist[j - 1], &moving) > 0) {
            gs_p->notelist[j] = gs_p->notelist[j - 1];
            j--;
        }
        gs_p->notelist[j] = moving;
    }
    int chord_input = input_style(gs_p->staffno, gs_p->vno) == IS_CHORD_INPUT;
    int i = 0;
    while (i < gs_p->nnotes - 1) {
        NOTE *a_p = &gs_p->notelist[i];
        NOTE *b_p = &gs_p->notelist[i + 1];
        // A rest or space left among pitches (already reported as a
        // mixture) sorts like a c but is no duplicate of one.
        if (cmp(a_p, b_p) != 0 || a_p->letter != b_p->letter) {
            i++;
            continue;
        }
        // On a tablature staff two notes on one string are the same only if their frets agree;
        // otherwise they fall through to the error.
        if (chord_input && (!tab || a_p->acclist[0] == b_p->acclist[0])) {
            merge_dup_notes(gs_p, i);
            // The index stays put because the merge removed the next note. A third copy is then
            // compared with the merged one.
            continue;
        }
        if (tab) {
            // Both notes are kept after this error, and the scan moves on past the first.
            l_yyerror(file, line, "string %s occurred more than once in a single chord",
                      stringname(a_p->letter, gs_p->staffno));
        } else if (a_p->letter != 'r' && a_p->letter != 's') {
            l_yyerror(file, line, "pitch %c%d occurred more than once in a single chord",
                      a_p->letter, a_p->octave);
        }
        i++;
    }
    Doing_tab_staff = saved_tab;
}

// Folds the second of two adjacent notes into the first. It replaces notelist, so pointers into
// the old array must be fetched again, as sort_notes does on its next round.
void merge_dup_notes(GRPSYL *gs_p, int index)
{
    if (index < 0 || index + 1 >= gs_p->nnotes) {
        return;
    }
    const char *file = gs_p->inputfile;
    int line = gs_p->inputlineno;
    NOTE *a_p = &gs_p->notelist[index];
    NOTE *b_p = &gs_p->notelist[index + 1];
    // The merged note is small or in parentheses only when both were, while a tie on either one is
    // enough.
    a_p->notesize = (a_p->notesize == SMALL && b_p->notesize == SMALL) ? SMALL : NORMAL;
    a_p->tie = a_p->tie || b_p->tie;
    // The stronger line style wins: LINE_NORMAL over LINE_DASHED, and LINE_DASHED over the rest.
    if (b_p->tiestyle == LINE_NORMAL) {
        a_p->tiestyle = LINE_NORMAL;
    } else if (b_p->tiestyle == LINE_DASHED && a_p->tiestyle != LINE_NORMAL) {
        a_p->tiestyle = LINE_DASHED;
    }
    if (a_p->tiedir != UNKNOWN && b_p->tiedir != UNKNOWN && a_p->tiedir != b_p->tiedir) {
        l_yyerror(file, line, "duplicate notes with opposite tie direction not allowed");
    } else if (b_p->tiedir != UNKNOWN) {
        // The second note's direction is taken over when it has one; if it is UNKNOWN, the first
        // note's stays.
        a_p->tiedir = b_p->tiedir;
    }
    a_p->acc_paren = a_p->acc_paren && b_p->acc_paren;
    a_p->note_paren = a_p->note_paren && b_p->note_paren;
    if (a_p->is_bend != b_p->is_bend || a_p->smallbend != b_p->smallbend) {
        l_yyerror(file, line, "duplicate notes with bend mismatch not allowed");
    }
    for (int k = 0; k < gs_p->notelist[index + 1].nslurto; k++) {
        // The entry is copied and a_p is fetched again on each round, so nothing here depends on a
        // pointer surviving add_slurto.
        SLURTO sl = gs_p->notelist[index + 1].slurtolist[k];
        a_p = &gs_p->notelist[index];
        int found = 0;
        for (int j = 0; j < a_p->nslurto; j++) {
            SLURTO *t_p = &a_p->slurtolist[j];
            // Entries with the same target and direction are one slur. Only their line style needs
            // settling, by the same ranking as for ties.
            if (t_p->letter == sl.letter && t_p->octave == sl.octave &&
                t_p->slurdir == sl.slurdir) {
                if (sl.slurstyle == LINE_NORMAL) {
                    t_p->slurstyle = LINE_NORMAL;
                } else if (sl.slurstyle == LINE_DASHED && t_p->slurstyle != LINE_NORMAL) {
                    t_p->slurstyle = LINE_DASHED;
                }
                found = 1;
                break;
            }
        }
        if (!found) {
            add_slurto(gs_p, sl.letter, sl.octave, index, sl.slurstyle);
            a_p = &gs_p->notelist[index];
            // add_slurto takes no direction or voice, so both are filled in afterwards on the last
            // entry, which is the one just added.
            a_p->slurtolist[a_p->nslurto - 1].slurdir = sl.slurdir;
            a_p->slurtolist[a_p->nslurto - 1].slurred_to_voice = sl.slurred_to_voice;
        }
    }
    // Drop the second note and shrink the array to its new size.
    delete[] gs_p->notelist[index + 1].c;
    // The arrays of the dropped note are released here, before the copy loop leaves that note out.
    // After that nothing would point to them.
    delete[] gs_p->notelist[index + 1].slurtolist;
    int n = gs_p->nnotes - 1;
    NOTE *list_p = new NOTE[n > 0 ? n : 1]{};
    for (int i = 0, j = 0; i < gs_p->nnotes; i++) {
        if (i != index + 1) {
            list_p[j++] = gs_p->notelist[i];
        }
    }
    delete[] gs_p->notelist;
    gs_p->notelist = list_p;
    gs_p->nnotes = (short)n;
}

// Expects the form left by fix_frets, with the string in letter and the fret in acclist[0]. Notes
// with octave 0 carry no bend and are passed over.
void check_bends(GRPSYL *gs_p, MAINLL *mll_p)
{
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        int prebend = 0, bend = 0;
        for (int n = 0; n < g_p->nnotes; n++) {
            NOTE *note_p = &g_p->notelist[n];
            if (note_p->octave == 0) {
                continue;
            }
            // A bend note with its own fret is a prebend and needs no earlier note, so the search
            // below is skipped. The cast keeps a high char value from comparing as negative.
            if ((unsigned char)note_p->acclist[0] != NOFRET) {
                prebend = 1;
                continue;
            }
            bend = 1;
            // prevgrpsyl gets the address of a copy, so mll_p still names the starting place for
            // the next note.
            MAINLL *pos_p = mll_p;
            GRPSYL *prev_p = prevgrpsyl(g_p, &pos_p);
            if (prev_p == nullptr) {
                yyerror("can't do bend--no previous group");
                continue;
            }
            NOTE *from_p = find_matching_note(prev_p, nullptr, note_p->letter, -1, 0, "bend");
            if (from_p != nullptr) {
                for (int k = 0; k < from_p->nslurto; k++) {
                    int oct = from_p->slurtolist[k].octave;
                    // Slides that lead into the earlier note are allowed; any other entry in its
                    // slur list is reported.
                    if (oct != IN_UPWARD && oct != IN_DOWNWARD) {
                        l_yyerror(g_p->inputfile, g_p->inputlineno,
                                  "can't have bend on note following a slide");
                    }
                }
            }
            // Only a real slash count is cleared. Negative values mark alternation pairs and stay.
            if (g_p->slash_alt > 0) {
                yyerror("slash not allowed with bend");
                g_p->slash_alt = 0;
            }
        }
        // Checked after the whole chord is read, since the two kinds may sit on different strings.
        if (prebend && bend) {
            yyerror("mixture of prebend and bend not allowed on the same chord");
        }
    }
}
