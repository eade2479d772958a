// Tablature to notes: writes the empty voices of each tabnote staff from
// the tablature below it.
#include "music/tab2tabnote.h"

#include <cstring>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "music/bar.h"
#include "music/beaming.h"
#include "music/chordnotes.h"
#include "music/grpsyl.h"

namespace {

// One note to be made: its spelling, its pitch in half steps above c in
// octave 0 (c4 is 48), the string it sounds on and the tablature note.
struct PITCH {
    int letter = 0;
    int accidental = 0;     // a character of Acclets
    int octave = 0;
    int halfsteps = 0;
    // Index into the staff's strinfo, counted from 0. Slides and bends that wait for their target
    // note carry this number until the target's spelling is known.
    int string = 0;
    // Points into the tablature group, which keeps ownership; fill_group reads size, head shape,
    // ties and slides through it.
    NOTE *tabnote_p = nullptr;
};

// Staff order within an octave, so a letter's index here is its step above c and the octave number
// changes between b and c.
const char Letters[] = "cdefgab";
// Half steps of each letter a..g above c.
const int Hstab[7] = {9, 11, 0, 2, 4, 5, 7};
// By sharps -7..7: half steps of the major key's tonic above c, and the
// index of its letter in Letters.
const int Sh2keyhs[15] = {11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1};
const int Sh2keylet[15] = {0, 4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3, 0};
// Scale step of each half step above the tonic: chromatic degrees are the
// raised first, lowered third, raised fourth, raised fifth, lowered seventh.
const int Hs2s[12] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};

// The letter must be a..g, since it indexes the table directly.
int hstab(int letter)
{
    return Hstab[letter - 'a'];
}

// The letter must be one of Letters; anything else makes the subtraction meaningless.
int letter_index(int letter)
{
    return (int)(std::strchr(Letters, letter) - Letters);
}

// Staff step number of a letter and octave.
int stepnum(int letter, int octave)
{
    return letter_index(letter) + 7 * octave;
}

// The index is the alteration in half steps plus 2, so 2 stands for natural. Accidental 0 needs
// its own test because strchr finds the terminating null and would give the string's length.
int acc_index(int accidental)
{
    const char *p = std::strchr(Acclets, accidental);
    return p == nullptr || accidental == 0 ? 2 : (int)(p - Acclets);
}

// A tablature note keeps its fret in the first byte of acclist. The cast stops large values from
// turning negative where char is signed.
int fret_of(const NOTE *note_p)
{
    return (unsigned char)note_p->acclist[0];
}

// On a tablature note, octave holds the bend, not a pitch: 0 means no bend, and 1 is not counted
// as a bend here. A note without a fret continues an earlier bend, so it does not count either and
// gets no grace note.
bool is_bent(const NOTE *note_p)
{
    return fret_of(note_p) != NOFRET && note_p->octave != 0 && note_p->octave != 1;
}

bool has_bent_note(const GRPSYL *gs_p)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (is_bent(&gs_p->notelist[n])) {
            return true;
        }
    }
    return false;
}

// In tablature, letter is the string number. Groups of rests or spaces give a null pointer, which
// the backward searches below take as the end of the chain.
NOTE *note_on_string(GRPSYL *gs_p, int string)
{
    if (gs_p->grpcont != NOTES) {
        return nullptr;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        if (gs_p->notelist[n].letter == string) {
            return &gs_p->notelist[n];
        }
    }
    return nullptr;
}

// The accidental of a note as text for messages: one character or "".
const char *acc_text(const NOTE *note_p)
{
    // The buffer is shared by successive calls, so a message can use the result of one call at
    // most.
    static char text[2];
    text[0] = (char)standard_acc(note_p->acclist);
    text[1] = '\0';
    return text;
}

// Nominal length of a group from its note value and dots, tuplets ignored.
RATIONAL nominal(const GRPSYL *gs_p)
{
    RATIONAL base;
    // Note values longer than a whole note have no fraction of the form 1/basictime: 0 is a double
    // whole note (2) and -1 a quadruple one (4).
    if (gs_p->basictime == 0) {
        base = Two;
    } else if (gs_p->basictime == -1) {
        base = Four;
    } else {
        base = RATIONAL{1, gs_p->basictime};
    }
    // The factor is 2 minus (1/2) to the power of the dots: 1 without dots, 3/2 with one, 7/4 with
    // two. A dotted quarter is 1/4 * 3/2 = 3/8.
    RATIONAL half_power = rrai(One_half, gs_p->dots);
    return rmul(base, rsub(Two, half_power));
}

bool is_plain_or_dotted(RATIONAL s)
{
    if (s.n == 2 && s.d == 1) {
        return true;
    }
    // In lowest terms, plain and dotted values have numerators 1, 3, 7, 15 and so on, one less
    // than a power of two. A quarter and an eighth make 3/8 and pass; a quarter and a sixteenth
    // make 5/16 and fail. The double whole note, 2/1, breaks the pattern and is tested above.
    int32_t v = s.n + 1;
    return v > 1 && (v & (v - 1)) == 0;
}

// Whether t takes in its next group u: u only bends every note of t by at
// most a quarter step, and the sum is one plain or dotted note value.
bool can_absorb(GRPSYL *t_p, MAINLL *tab_mll_p)
{
    if (t_p->grpcont != NOTES || t_p->grpvalue == ZERO || t_p->is_meas || t_p->nnotes == 0) {
        return false;
    }
    // nominal handles basictime down to -1; lower values are multirests and have no note value.
    if (t_p->basictime < -1) {
        return false;
    }
    // A note of t that is itself bent rules out merging.
    for (int n = 0; n < t_p->nnotes; n++) {
        if (t_p->notelist[n].octave != 0 && t_p->notelist[n].octave != 1) {
            return false;
        }
    }
    GRPSYL *u_p = t_p->next;
    if (u_p == nullptr || u_p->grpcont != NOTES || u_p->nnotes != t_p->nnotes ||
        u_p->basictime < -1) {
        return false;
    }
    // A note of u without a bend is a new note or a held one, and a bend above a quarter step is
    // written as a separate pitch, so u must then stay a group of its own.
    for (int n = 0; n < u_p->nnotes; n++) {
        const NOTE *note_p = &u_p->notelist[n];
        if (note_p->octave == 0 || GT(ratbend(note_p), One_fourth)) {
            return false;
        }
    }
    // If a note in the group after u has a bend value, the bend goes on past u and folding u into
    // t would lose its middle. That group may lie in the next measure, so the search works on a
    // copy of the measure pointer.
    MAINLL *m_p = tab_mll_p;
    GRPSYL *after_p = nextgrpsyl(u_p, &m_p);
    if (after_p != nullptr) {
        for (int n = 0; n < after_p->nnotes; n++) {
            if (after_p->notelist[n].octave != 0) {
                return false;
            }
        }
    }
    // These cases put a tuplet boundary between or around the two groups; one merged group could
    // not lie on both sides of it.
    if (t_p->tuploc == ENDITEM || t_p->tuploc == LONEITEM || u_p->tuploc == STARTITEM ||
        u_p->tuploc == LONEITEM) {
        return false;
    }
    return is_plain_or_dotted(radd(nominal(t_p), nominal(u_p)));
}

// The bend of a tablature note: its own, else that of a note on the same
// string that ties into it from an earlier group.
RATIONAL bend_of(GRPSYL *gs_p, NOTE *note_p, MAINLL *tab_mll_p)
{
    if (note_p->octave != 0) {
        return ratbend(note_p);
    }
    // Follows the ties back string by string, across bars too. A rest, a missing note or a note
    // without a tie ends the chain with no bend; a tied note with octave 0 or 1 passes the search
    // on to the group before it.
    MAINLL *m_p = tab_mll_p;
    for (GRPSYL *g_p = prevgrpsyl(gs_p, &m_p); g_p != nullptr; g_p = prevgrpsyl(g_p, &m_p)) {
        NOTE *prev_p = note_on_string(g_p, note_p->letter);
        if (prev_p == nullptr || !prev_p->tie) {
            break;
        }
        if (prev_p->octave != 0 && prev_p->octave != 1) {
            return ratbend(prev_p);
        }
    }
    return Zero;
}

// The fret of a tablature note; a note without one (a continued bend)
// takes that of the latest earlier note on its string.
int fret_for(GRPSYL *gs_p, NOTE *note_p, MAINLL *tab_mll_p)
{
    if (fret_of(note_p) != NOFRET) {
        return fret_of(note_p);
    }
    // Unlike bend_of, this walk needs no ties, but the groups it crosses must have a note on the
    // string; the first gap ends it and leads to the fatal error.
    MAINLL *m_p = tab_mll_p;
    for (GRPSYL *g_p = prevgrpsyl(gs_p, &m_p); g_p != nullptr; g_p = prevgrpsyl(g_p, &m_p)) {
        NOTE *prev_p = note_on_string(g_p, note_p->letter);
        if (prev_p == nullptr) {
            break;
        }
        if (fret_of(prev_p) != NOFRET) {
            return fret_of(prev_p);
        }
    }
    // The bend continues something the input never gave a fret for, such
    // as a measure repeat.
    l_ufatal(gs_p->inputfile, gs_p->inputlineno,
             "cannot find fret number for tablature note");
}

PITCH make_pitch(const GRPSYL *gs_p, NOTE *note_p, int fret, RATIONAL bend, int key)
{
    // Reads the parameters in force now, so tab2tabnote must have applied the parameter records up
    // to this measure. The string number is checked against stafflines because strinfo is indexed
    // with it.
    const SSV *ssv_p = svpath(gs_p->staffno, STAFFLINES);
    int s = note_p->letter;
    if (ssv_p->strinfo == nullptr || s < 0 || s >= ssv_p->stafflines) {
        pfatal("string number %d out of range", s);
    }
    const STRINGINFO *str_p = &ssv_p->strinfo[s];

    // Half steps of the bend: twice the bend in whole steps, to the nearest
    // whole number with halves rounded down.
    RATIONAL x = rmul(bend, Four);
    int h;
    // x counts quarter steps. An odd whole number lies exactly between two half steps and the
    // integer division rounds it down: a bend of 3/4 gives x = 3 and h = 1.
    if (x.d == 1 && (x.n % 2) != 0) {
        h = x.n / 2;
    } else {
        // Other values round to the nearest: a bend of 1 gives x = 4, (4 + 1) / 2 = 2 half steps;
        // a bend of 3/8 gives x = 3/2, up = 5/2, cut to 2, then 1.
        RATIONAL up = radd(x, One);
        h = (up.n / up.d) / 2;
    }
    h += hstab(str_p->letter) + 12 * str_p->octave + fret;
    if (str_p->accidental == '#') {
        h++;
    } else if (str_p->accidental == '&') {
        h--;
    }

    PITCH p;
    // Takes the distance above the tonic, maps it to a scale step and counts that many letters
    // from the tonic's letter. In the key of three flats, h = 54 is 51 above the tonic's 3, so (51
    // + 12) % 12 = 3, step 2, and two letters above e is g, which becomes g flat 4. The key must
    // lie within -7..7.
    p.letter = Letters[(Hs2s[(h - Sh2keyhs[key + 7] + 12) % 12] + Sh2keylet[key + 7]) % 7];
    int r = h - hstab(p.letter);
    // Picks the octave that leaves the smallest alteration, so notes next to the octave break stay
    // with their letter. For h = 48 spelled as b, r = 37, (37 + 18) / 12 - 1 = 3 and a = 37 - 36 +
    // 2 = 3: b sharp 3, not b in octave 4.
    p.octave = (r + 18) / 12 - 1;
    int a = r - 12 * p.octave + 2;
    if (a < 0 || a > 4) {
        pfatal("tablature note spelled %d half steps away from its letter", a - 2);
    }
    p.accidental = Acclets[a];
    p.halfsteps = h;
    p.string = s;
    p.tabnote_p = note_p;
    // Octaves 0 to 9 are the range that remove_redundant_accs has table columns for.
    if (p.octave < 0 || p.octave > 9) {
        l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                 "the indicated note on the %s string is out of range, too %s",
                 format_string_name(str_p->letter, str_p->accidental, str_p->nticks),
                 p.octave > 9 ? "high" : "low");
    }
    return p;
}

// Inserts into a list kept highest first; equal pitches keep input order.
void insert_pitch(std::vector<PITCH> &list, const PITCH &p)
{
    // Highest first is what sort_out_conflicts relies on: it compares neighbours, so clashing
    // notes must stand next to each other.
    auto it = list.begin();
    while (it != list.end() && it->halfsteps >= p.halfsteps) {
        ++it;
    }
    list.insert(it, p);
}

// The key of k sharps (flats negative) holds the letter with that
// accidental: its place on the line of fifths lies within k .. k+6.
bool fits_key(const PITCH &p, int key)
{
    static const char fifths[] = "fcgdaeb";
    // Seven fifths separate a letter from its sharp form. With key 2 the range is 2..8: f sharp is
    // 0 + 7 = 7 and fits, f natural is 0 and does not.
    int pos = (int)(std::strchr(fifths, p.letter) - fifths) + 7 * (acc_index(p.accidental) - 2);
    return pos >= key && pos <= key + 6;
}

// Respells to the next letter up (or down) at the same pitch.
bool respell(PITCH &p, int up)
{
    int a = acc_index(p.accidental);
    int li = letter_index(p.letter);
    int octave = p.octave;
    if (up) {
        // The next letter lies two half steps up, or one after e and b, so the alteration falls by
        // that much for the pitch to stay. c sharp 4 has index 3, which becomes 1: d flat 4.
        a -= (p.letter == 'e' || p.letter == 'b') ? 1 : 2;
        if (p.letter == 'b') {
            octave++;
        }
        li = (li + 1) % 7;
    } else {
        a += (p.letter == 'f' || p.letter == 'c') ? 1 : 2;
        if (p.letter == 'c') {
            octave--;
        }
        li = (li + 6) % 7;
    }
    // Fails before p is touched, so the caller can still try the other note. A success leaves
    // halfsteps as it was, since the pitch is the same.
    if (a < 0 || a > 4 || octave < 0 || octave > 9) {
        return false;
    }
    p.letter = Letters[li];
    p.accidental = Acclets[a];
    p.octave = octave;
    return true;
}

void drop_note(std::vector<PITCH> &list, size_t lose, size_t keep, const GRPSYL *t_p)
{
    l_warning(t_p->inputfile, t_p->inputlineno,
              "throwing away note %c%c%d on tabnote staff due to conflict with %c%c%d",
              list[lose].letter, list[lose].accidental, list[lose].octave, list[keep].letter,
              list[keep].accidental, list[keep].octave);
    list.erase(list.begin() + (long)lose);
}

// Two strings that sound one pitch give one note; two notes on one letter
// and octave are respelled apart, or the one outside the key is dropped.
void sort_out_conflicts(std::vector<PITCH> &list, int key, const GRPSYL *t_p)
{
    size_t i = 0;
    while (i + 1 < list.size()) {
        if (list[i].halfsteps == list[i + 1].halfsteps) {
            l_warning(t_p->inputfile, t_p->inputlineno,
                      "throwing away duplicate note %c%c%d on tabnote staff", list[i + 1].letter,
                      list[i + 1].accidental, list[i + 1].octave);
            list.erase(list.begin() + (long)i);
            // Stays at the same index so that a third note of the same pitch is compared as well.
            continue;
        }
        i++;
    }
    i = 0;
    while (i + 1 < list.size()) {
        PITCH &a = list[i];
        PITCH &b = list[i + 1];
        if (a.letter != b.letter || a.octave != b.octave) {
            i++;
            continue;
        }
        // A note is crowded when the neighbour on its far side already sits on the step it would
        // move to; respelling it would just create a new clash there.
        bool a_crowded = i > 0 && stepnum(list[i - 1].letter, list[i - 1].octave) ==
                                      stepnum(a.letter, a.octave) + 1;
        bool b_crowded = i + 2 < list.size() &&
                         stepnum(b.letter, b.octave) ==
                             stepnum(list[i + 2].letter, list[i + 2].octave) + 1;
        // Two forms of one letter cannot both fit the key, so if b fits, a is the one to change.
        // With c sharp 4 above c 4 and no sharps or flats in the key, c fits and c sharp becomes d
        // flat 4.
        bool a_loses = fits_key(b, key);
        size_t lose = a_loses ? i : i + 1;
        size_t keep = a_loses ? i + 1 : i;
        bool done;
        if (a_crowded && b_crowded) {
            done = false;
        } else if (a_crowded) {
            done = respell(b, 0);
        } else if (b_crowded) {
            done = respell(a, 1);
        } else if (a_loses) {
            // The note outside the key is tried first. The other one moves if that needs more than
            // a double accidental or leaves the octave range.
            done = respell(a, 1) || respell(b, 0);
        } else {
            done = respell(b, 0) || respell(a, 1);
        }
        if (done) {
            i++;
        } else {
            // The index stays put, because the note that remains now has a new neighbour to be
            // compared with.
            drop_note(list, lose, keep, t_p);
        }
    }
}

void add_slur_entry(NOTE *note_p, SLURTO entry)
{
    // The array is allocated at exactly nslurto entries, so adding one means a new array. The note
    // owns it, and deleting a null list is harmless.
    SLURTO *list_p = new SLURTO[note_p->nslurto + 1];
    for (int k = 0; k < note_p->nslurto; k++) {
        list_p[k] = note_p->slurtolist[k];
    }
    list_p[note_p->nslurto] = entry;
    delete[] note_p->slurtolist;
    note_p->slurtolist = list_p;
    note_p->nslurto++;
}

bool is_nowhere(const SLURTO &entry)
{
    // Slides with no note at the other end are marked by an octave value in this range; fill_group
    // copies them unchanged since they have no target to look up.
    return entry.octave >= IN_UPWARD && entry.octave <= OUT_DOWNWARD;
}

bool is_placeholder(const SLURTO &entry)
{
    // While an entry waits, letter is the string number and octave is NOFRET. Once a real letter
    // and octave are stored, this test fails and the entry is not filled in a second time.
    return entry.octave == NOFRET && entry.letter >= 0 && entry.letter <= 8;
}

// Slides and bends of the group before g (across the bar) that wait for
// the note on their string get that note's letter and octave.
void resolve_placeholders(GRPSYL *g_p, MAINLL *tabnote_mll_p, const PITCH &p, const NOTE *made_p)
{
    // For a main group that follows its grace group, the previous group is that grace group, so
    // this also ties the grace note's bend to its target. g_p must already be linked into its
    // list.
    MAINLL *m_p = tabnote_mll_p;
    GRPSYL *prev_p = prevgrpsyl(g_p, &m_p);
    if (prev_p == nullptr || prev_p->grpcont != NOTES) {
        return;
    }
    for (int n = 0; n < prev_p->nnotes; n++) {
        NOTE *note_p = &prev_p->notelist[n];
        for (int k = 0; k < note_p->nslurto; k++) {
            SLURTO &entry = note_p->slurtolist[k];
            if (is_placeholder(entry) && entry.letter == p.string) {
                entry.letter = (char)made_p->letter;
                entry.octave = (short)made_p->octave;
            }
        }
    }
}

// The notes of a generated group, one per pitch, with their slides and
// bends as slurs.  next_tab_p is the tablature's next group (bends that
// continue from here), or NULL when this group absorbed it.
void fill_group(GRPSYL *g_p, std::vector<PITCH> &list, bool prebend, bool absorbed, int key,
                const GRPSYL *t_p, GRPSYL *next_tab_p, MAINLL *tabnote_mll_p)
{
    // Must run before the count is taken, since it can remove notes.
    sort_out_conflicts(list, key, t_p);
    g_p->nnotes = (short)list.size();
    g_p->notelist = new NOTE[list.empty() ? 1 : list.size()];
    for (size_t i = 0; i < list.size(); i++) {
        const PITCH &p = list[i];
        const NOTE *tab_p = p.tabnote_p;
        NOTE *note_p = &g_p->notelist[i];
        note_p->letter = (char)p.letter;
        standard_to_acclist(p.accidental, note_p->acclist);
        note_p->octave = p.octave;
        note_p->c = new float[NUMCTYPE]{};
        note_p->notesize = prebend ? SMALL : tab_p->notesize;
        note_p->headshape = tab_p->headshape;
        note_p->tie = tab_p->tie;
        note_p->tiestyle = tab_p->tiestyle;
        note_p->tiedir = tab_p->tiedir;
        note_p->note_paren = prebend ? 1 : tab_p->note_paren;
        // A bend folded into this group changes no written pitch, so this flag is its trace on the
        // note.
        note_p->smallbend = absorbed ? 1 : 0;
        // The grace note's one slur leads to the main note on the same string. That note does not
        // exist yet; resolve_placeholders fills the target in when the main group is built.
        if (prebend) {
            SLURTO entry;
            entry.letter = (char)p.string;
            entry.octave = NOFRET;
            add_slur_entry(note_p, entry);
            note_p->is_bend = 1;
        } else {
            for (int k = 0; k < tab_p->nslurto; k++) {
                SLURTO entry = tab_p->slurtolist[k];
                if (!is_nowhere(entry)) {
                    entry.letter = (char)p.string;
                    entry.octave = NOFRET;
                }
                add_slur_entry(note_p, entry);
            }
            // The next group carries on a bend from this note if its note on the string has a bend
            // value with no fret of its own, or has octave 1. A note with a fret and a real bend
            // gets its own grace note instead, so no slur is drawn from here.
            if (!absorbed && next_tab_p != nullptr) {
                NOTE *next_p = note_on_string(next_tab_p, p.string);
                if (next_p != nullptr && next_p->octave != 0 &&
                    (fret_of(next_p) == NOFRET || next_p->octave == 1)) {
                    SLURTO entry;
                    entry.letter = (char)p.string;
                    entry.octave = NOFRET;
                    add_slur_entry(note_p, entry);
                    note_p->is_bend = 1;
                }
            }
        }
        // Done after the letter and octave are set, because they are copied into the waiting
        // entries of the group before.
        resolve_placeholders(g_p, tabnote_mll_p, p, note_p);
    }
}

GRPSYL *new_prebend_group(const GRPSYL *t_p, int staffno)
{
    GRPSYL *g_p = newGRPSYL(GROUP);
    g_p->staffno = (short)staffno;
    g_p->vno = t_p->vno;
    g_p->inputfile = t_p->inputfile;
    g_p->inputlineno = t_p->inputlineno;
    g_p->basictime = 4;
    g_p->dots = 0;
    // Grace notes take no time, so the added group leaves the length of the measure unchanged.
    g_p->fulltime = Zero;
    g_p->grpcont = NOTES;
    g_p->grpvalue = ZERO;
    g_p->grpsize = SMALL;
    g_p->headshape = 0;
    g_p->clef = NOCLEF;
    g_p->beamloc = NOITEM;
    g_p->tuploc = NOITEM;
    g_p->tie = 0;
    g_p->roll = NOITEM;
    g_p->stemto = CS_SAME;
    g_p->beamto = CS_SAME;
    g_p->ho_usage = HO_NONE;
    return g_p;
}

GRPSYL *copy_tab_group(const GRPSYL *t_p, int staffno)
{
    GRPSYL *g_p = new GRPSYL(*t_p);
    g_p->staffno = (short)staffno;
    // The copy starts out sharing the tablature group's pointers. Links and notes are cleared for
    // append and fill_group to set, and the with strings are duplicated below so that the two
    // groups own separate ones.
    g_p->prev = g_p->next = g_p->gs_p = nullptr;
    g_p->notelist = nullptr;
    g_p->nnotes = 0;
    if (t_p->nwith > 0) {
        g_p->withlist = new char *[t_p->nwith];
        for (int w = 0; w < t_p->nwith; w++) {
            g_p->withlist[w] = t_p->withlist[w] == nullptr ? nullptr : strdup(t_p->withlist[w]);
        }
    }
    return g_p;
}

// Every group of notes of the measure in order: a note repeats the
// accidental in force (from the key or earlier in the measure), or is tied
// from the same pitch, loses it.
void remove_redundant_accs(GRPSYL *list_p, int key, MAINLL *tabnote_mll_p)
{
    // Accidental in force by letter and octave, so a sharp on c4 does not affect c5. The table is
    // built anew for each call, so accidentals last for one measure of one voice.
    char table[7][10];
    for (int l = 0; l < 7; l++) {
        for (int o = 0; o < 10; o++) {
            table[l][o] = 'n';
        }
    }
    static const char sharps[] = "fcgdaeb";
    // Sharps join the key in this order and flats in the reverse: key 2 marks f and c, key -2
    // marks b and e.
    for (int k = 0; k < key && k < 7; k++) {
        for (int o = 0; o < 10; o++) {
            table[letter_index(sharps[k])][o] = '#';
        }
    }
    for (int k = 0; k < -key && k < 7; k++) {
        for (int o = 0; o < 10; o++) {
            table[letter_index(sharps[6 - k])][o] = '&';
        }
    }
    for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpcont != NOTES) {
            continue;
        }
        // For the first group this is a group in an earlier measure, so ties across the bar are
        // seen.
        MAINLL *m_p = tabnote_mll_p;
        GRPSYL *prev_p = prevgrpsyl(g_p, &m_p);
        for (int n = 0; n < g_p->nnotes; n++) {
            NOTE *note_p = &g_p->notelist[n];
            if (note_p->octave < 0 || note_p->octave > 9) {
                continue;
            }
            bool tied = false;
            if (prev_p != nullptr && prev_p->grpcont == NOTES) {
                for (int k = 0; k < prev_p->nnotes; k++) {
                    const NOTE *pn_p = &prev_p->notelist[k];
                    tied = tied || (pn_p->tie && pn_p->letter == note_p->letter &&
                                    pn_p->octave == note_p->octave);
                }
            }
            char &entry = table[letter_index(note_p->letter)][note_p->octave];
            int acc = standard_acc(note_p->acclist);
            // A tied note loses its accidental without changing the table. A c sharp tied over the
            // bar is thus written bare, but a fresh c sharp later in that measure still differs
            // from the entry and shows its sharp.
            if (tied || acc == entry) {
                std::memset(note_p->acclist, 0, sizeof(note_p->acclist));
            } else if (acc != 0) {
                entry = (char)acc;
            }
        }
    }
}

// Groups may have changed length: beams that no longer make sense are
// taken apart or closed.
void repair_beams(GRPSYL *list_p)
{
    // Grace groups are passed over throughout, since they lie between the members of a beam
    // without belonging to it.
    GRPSYL *first_p = list_p != nullptr && list_p->grpvalue == ZERO ? nextnongrace(list_p) : list_p;
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = nextnongrace(g_p)) {
        GRPSYL *n_p = nextnongrace(g_p);
        if (g_p->basictime <= 4) {
            g_p->beamloc = NOITEM;
            if (n_p != nullptr && n_p->basictime <= 4) {
                n_p->beamloc = NOITEM;
            }
        }
        // True when the beam cannot go on past g_p: a start mark is then a beam of one group and
        // is removed, and a middle mark becomes the end.
        bool next_starts =
            n_p == nullptr || n_p->beamloc == STARTITEM || n_p->beamloc == NOITEM;
        if (g_p->beamloc == STARTITEM && next_starts) {
            g_p->beamloc = NOITEM;
        } else if (g_p->beamloc == INITEM && next_starts) {
            g_p->beamloc = ENDITEM;
        } else if ((g_p->beamloc == NOITEM || g_p->beamloc == ENDITEM) && n_p != nullptr) {
            // With no open beam before it, a middle mark has to open one and an end mark would
            // stand alone. The change is made before n_p has its turn, so a single pass carries it
            // down the voice.
            if (n_p->beamloc == INITEM) {
                n_p->beamloc = STARTITEM;
            } else if (n_p->beamloc == ENDITEM) {
                n_p->beamloc = NOITEM;
            }
        }
    }
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = nextnongrace(g_p)) {
        if (g_p->beamloc != STARTITEM) {
            continue;
        }
        std::vector<GRPSYL *> run;
        GRPSYL *before_p = nullptr;
        for (GRPSYL *r_p = g_p; r_p != nullptr; r_p = nextnongrace(r_p)) {
            if (before_p != nullptr && before_p->beamloc == ENDITEM) {
                break;
            }
            run.push_back(r_p);
            before_p = r_p;
        }
        int notes = 0;
        for (GRPSYL *r_p : run) {
            notes += r_p->grpcont == NOTES ? 1 : 0;
        }
        // A beam needs at least two groups with notes; rests between them do not count.
        if (notes <= 1) {
            for (GRPSYL *r_p : run) {
                r_p->beamloc = NOITEM;
            }
            continue;
        }
        // Rests may stand inside a beam but not at its ends, so the marks move inward to the
        // outermost groups that are not rests.
        size_t lo = 0, hi = run.size();
        while (lo < hi && run[lo]->grpcont == REST) {
            run[lo++]->beamloc = NOITEM;
        }
        while (hi > lo && run[hi - 1]->grpcont == REST) {
            run[--hi]->beamloc = NOITEM;
        }
        if (lo < hi) {
            run[lo]->beamloc = STARTITEM;
            run[hi - 1]->beamloc = ENDITEM;
        }
    }
}

// The user wrote this tabnote voice: slides and bends of the generated
// group before it go to its only note.
void link_pending_slides(GRPSYL *first_p, MAINLL *tabnote_mll_p)
{
    // first_p opens its measure, so the group before it lies in an earlier one. That measure has
    // already been translated, because the score is walked in order.
    MAINLL *m_p = tabnote_mll_p;
    GRPSYL *prev_p = prevgrpsyl(first_p, &m_p);
    if (prev_p == nullptr || prev_p->grpcont != NOTES) {
        return;
    }
    for (int n = 0; n < prev_p->nnotes; n++) {
        NOTE *note_p = &prev_p->notelist[n];
        bool pending = false;
        for (int k = 0; k < note_p->nslurto; k++) {
            pending = pending || is_placeholder(note_p->slurtolist[k]);
        }
        if (!pending) {
            continue;
        }
        bool remove = false;
        if (first_p->grpcont == REST || first_p->grpcont == SPACE) {
            l_warning(prev_p->inputfile, prev_p->inputlineno,
                      "no note on tabnote staff to slide to from %c%s%d", note_p->letter,
                      acc_text(note_p), note_p->octave);
            remove = true;
        } else if (first_p->nnotes == 1) {
            for (int k = 0; k < note_p->nslurto; k++) {
                if (is_placeholder(note_p->slurtolist[k])) {
                    note_p->slurtolist[k].letter = first_p->notelist[0].letter;
                    note_p->slurtolist[k].octave = (short)first_p->notelist[0].octave;
                }
            }
        } else if (first_p->nnotes > 1) {
            // With several notes there is nothing to tell which one belongs to the string, as a
            // written tabnote voice holds no string numbers.
            l_warning(prev_p->inputfile, prev_p->inputlineno,
                      "can't slide from %c%s%d because multiple notes in the next group",
                      note_p->letter, acc_text(note_p), note_p->octave);
            remove = true;
        } else {
            remove = true;
        }
        if (remove) {
            delete[] note_p->slurtolist;
            note_p->slurtolist = nullptr;
            note_p->nslurto = 0;
        }
    }
}

void translate_voice(MAINLL *tab_mll_p, MAINLL *tabnote_mll_p, int v)
{
    STAFF *tab_p = tab_mll_p->u.staff_p;
    STAFF *tabnote_p = tabnote_mll_p->u.staff_p;
    GRPSYL *t_list_p = tab_p->groups_p[v];
    GRPSYL *n_list_p = tabnote_p->groups_p[v];
    if (t_list_p == nullptr) {
        return;
    }
    if (n_list_p == nullptr) {
        l_ufatal(t_list_p->inputfile, t_list_p->inputlineno,
                 "tab staff %d has a voice %d, but tabnote staff %d doesn't; change vscheme for "
                 "tabnote staff",
                 tab_p->staffno, v + 1, tabnote_p->staffno);
    }
    // A voice left empty consists of a single measure space. Anything else was written by the user
    // and is kept; just the slides leading into it are completed.
    if (!(n_list_p->is_meas && n_list_p->grpcont == SPACE && n_list_p->next == nullptr)) {
        link_pending_slides(n_list_p, tabnote_mll_p);
        return;
    }
    // The slot is cleared with the free so that no walk can reach the old group before append
    // stores the new first one.
    free_grpsyls(n_list_p);
    tabnote_p->groups_p[v] = nullptr;

    int staffno = tabnote_p->staffno;
    int key = svpath(staffno, KEY)->sharps;
    // Keeps key + 7 within the 15 entries of the key tables.
    if (key < -7 || key > 7) {
        pfatal("key of %d sharps on tabnote staff %d", key, staffno);
    }
    GRPSYL *last_p = nullptr;
    // Groups are linked before their notes are made, because fill_group finds the group before
    // through these links.
    auto append = [&](GRPSYL *g_p) {
        g_p->prev = last_p;
        g_p->next = nullptr;
        if (last_p == nullptr) {
            tabnote_p->groups_p[v] = g_p;
        } else {
            last_p->next = g_p;
        }
        last_p = g_p;
    };

    for (GRPSYL *t_p = t_list_p; t_p != nullptr; t_p = t_p->next) {
        GRPSYL *grace_p = nullptr;
        if (has_bent_note(t_p)) {
            grace_p = new_prebend_group(t_p, staffno);
            append(grace_p);
        }
        GRPSYL *copy_p = copy_tab_group(t_p, staffno);
        append(copy_p);
        bool absorbed = can_absorb(t_p, tab_mll_p);
        GRPSYL *next_tab_p = nullptr;
        if (absorbed) {
            GRPSYL *u_p = t_p->next;
            // The copy gets the written value of both groups, so a quarter and an eighth become a
            // dotted quarter. fulltime is added separately since it is the time really taken,
            // which a tuplet makes differ from the written value.
            RATIONAL sum = radd(nominal(t_p), nominal(u_p));
            copy_p->basictime = (short)reconstruct_basictime(sum);
            copy_p->dots = (short)recalc_dots(sum, copy_p->basictime);
            copy_p->fulltime = radd(t_p->fulltime, u_p->fulltime);
        } else {
            MAINLL *m_p = tab_mll_p;
            next_tab_p = nextgrpsyl(t_p, &m_p);
        }
        if (copy_p->grpcont == NOTES && !is_mrpt(copy_p)) {
            std::vector<PITCH> grace_list, main_list;
            for (int n = 0; n < t_p->nnotes; n++) {
                NOTE *note_p = &t_p->notelist[n];
                // A bent note gives two pitches: the grace note has the plain fret, the main note
                // the fret plus the bend. Fret 5 bent by one whole step gives a main note two half
                // steps above its grace note.
                if (is_bent(note_p)) {
                    insert_pitch(grace_list, make_pitch(t_p, note_p, fret_of(note_p), Zero, key));
                }
                RATIONAL bend = bend_of(t_p, note_p, tab_mll_p);
                int fret = fret_for(t_p, note_p, tab_mll_p);
                insert_pitch(main_list, make_pitch(t_p, note_p, fret, bend, key));
            }
            // The grace group comes first: filling the main group looks back at it to complete its
            // slurs.
            if (grace_p != nullptr) {
                fill_group(grace_p, grace_list, true, false, key, t_p, nullptr, tabnote_mll_p);
            }
            fill_group(copy_p, main_list, false, absorbed, key, t_p, next_tab_p, tabnote_mll_p);
        }
        // The next group is already part of the copy, so it is stepped over here and the loop
        // moves on to the one after it.
        if (absorbed) {
            t_p = t_p->next;
        }
    }
    // A measure repeat has no notes to spell, beam or transpose, so its number is all that is left
    // to carry over.
    if (last_p != nullptr && is_mrpt(last_p)) {
        tabnote_p->mrptnum = tab_p->mrptnum;
        return;
    }
    GRPSYL *list_p = tabnote_p->groups_p[v];
    remove_redundant_accs(list_p, key, tabnote_mll_p);
    // Comes before the test for custom beaming, so that beams broken by merged groups are gone and
    // a voice left with none gets automatic beaming.
    repair_beams(list_p);
    if (!has_cust_beaming(list_p)) {
        do_beaming(list_p, NORMAL, staffno, v + 1);
        do_beaming(list_p, SMALL, staffno, v + 1);
    }
    octave_transpose(tabnote_p, tabnote_mll_p, v, YES);
    // make_pitch checked the octaves before the transposition, which can push a note out of range
    // again.
    for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
        for (int n = 0; n < g_p->nnotes; n++) {
            const NOTE *note_p = &g_p->notelist[n];
            if (note_p->octave < 0 || note_p->octave > 9) {
                l_ufatal(g_p->inputfile, g_p->inputlineno,
                         "'octave' string on tabnote staff transposes note %c%s to out of range "
                         "octave %d",
                         note_p->letter, acc_text(note_p), note_p->octave);
            }
        }
    }
}

}  // namespace

void tab2tabnote()
{
    debug(2, "tab2tabnote");
    // Starts the parameters over, as earlier passes leave them at their values for the end of the
    // piece. The S_SSV records met on the way then bring each measure its own key, strings and
    // voices.
    initstructs();
    // Octave marks can run on over several measures, so their state is cleared once here and not
    // per measure.
    for (int s = 1; s <= MAXSTAFFS; s++) {
        clear_octave_state(s);
    }
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF || !is_tab_staff(mll_p->u.staff_p->staffno)) {
            continue;
        }
        // The tabnote staff must be the record directly before the tablature staff and have the
        // next lower number; the translation has no other way to find it.
        MAINLL *tabnote_mll_p = mll_p->prev;
        if (tabnote_mll_p == nullptr || tabnote_mll_p->str != S_STAFF ||
            tabnote_mll_p->u.staff_p->staffno != mll_p->u.staff_p->staffno - 1) {
            pfatal("tablature staff %d has no tabnote staff before it",
                   mll_p->u.staff_p->staffno);
        }
        STAFF *tabnote_p = tabnote_mll_p->u.staff_p;
        GRPSYL *first_p = tabnote_p->groups_p[0];
        // The bars to skip come from the negative basictime: -5 gives -(-5 + 1) = 4.
        if (first_p != nullptr && first_p->basictime < -1) {
            // A multirest, which the octave marks never see, uses up bars.
            skip_octave_bars(tabnote_p->staffno, -(first_p->basictime + 1));
        }
        // Goes through the full range of voices, as translate_voice returns at once for those the
        // tablature staff does not have.
        for (int v = 0; v < MAXVOICES; v++) {
            translate_voice(mll_p, tabnote_mll_p, v);
        }
    }
}
