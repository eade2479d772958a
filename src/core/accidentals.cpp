// Accidentals, octave marks and tuning ratios.
#include "core/accidentals.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/options.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/walker.h"

// Converts accidentals between letters, font codes and byte-pair lists, finds the accidental in
// effect on a note, shifts notes under octave marks and fills in tuning ratios. The effective
// accidental comes from the note's own list, then from earlier groups of the voice, then from the
// key signature. Octave marks work measure by measure: what an earlier measure left in the three
// Octave arrays is applied first, then this measure's marks, and a mark that runs on is stored
// there again. Those arrays therefore need clearing before a pass, and measures must arrive in
// order. Doing_MIDI changes the list tests, because zero-width characters then count.
const char Acclets[] = "B&n#x";

// Row 0 stays unused because staff numbers start at 1. While the shift is 0, octave_transpose
// reads neither the bars nor the count of that voice, so leftovers in them have no effect there.
int Octave_adjust[MAXSTAFFS + 1][MAXVOICES];
int Octave_bars[MAXSTAFFS + 1][MAXVOICES];
float Octave_count[MAXSTAFFS + 1][MAXVOICES];

namespace {

constexpr int NATURAL_CODE = 55;
constexpr int DBLFLAT_CODE = 59;
constexpr int ACCLIST_BYTES = 8;

// Counts of groups and marks are floats; a count computed from a tuplet's
// time must still meet the one written in the input.
constexpr double COUNT_FUZZ = 0.0001;

// The list's bytes, read as unsigned.
inline int acc_byte(const char *acclist, int i)
{
    // Plain char may be signed; without the cast a byte above 127 would turn negative and fail
    // comparisons and font lookups.
    return static_cast<unsigned char>(acclist[i]);
}

bool is_standard_pair(int font, int code)
{
    return font == FONT_MUSIC0 && code >= NATURAL_CODE && code <= DBLFLAT_CODE;
}

// A character that prints nothing; such accidentals only matter to MIDI.
bool zero_width(int font, int code)
{
    return width(font, 12, code) == 0.0;
}

// Semitone offset of a standard accidental code.
int std_offset(int code)
{
    switch (code) {
    case 56: return 1;
    case 57: return -1;
    case 58: return 2;
    case 59: return -2;
    default: return 0;
    }
}

// Offset -2..2 of a standard accidental letter.
int letter_offset(int letter)
{
    // strchr also matches the terminating zero byte, so letter 0 would be found at index 5 and
    // give offset 3; the test in front prevents that.
    const char *p = letter != 0 ? std::strchr(Acclets, letter) : nullptr;
    return p != nullptr ? static_cast<int>(p - Acclets) - 2 : 0;
}

// The note of a group with that letter and octave, NULL when none.
NOTE *same_pitch(GRPSYL *gs_p, int letter, int octave)
{
    // A group that holds no notes cannot match, so its note list is not looked at.
    if (gs_p->grpcont != NOTES) {
        return nullptr;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (note_p->letter == letter && note_p->octave == octave) {
            return note_p;
        }
    }
    return nullptr;
}

// The count (beat from 1) at which each group of a voice list starts.
void group_counts(GRPSYL *first_p, int timeden, std::vector<GRPSYL *> *groups_p,
                  std::vector<double> *counts_p)
{
    double time = 0.0;
    for (GRPSYL *gs_p = first_p; gs_p != nullptr; gs_p = gs_p->next) {
        groups_p->push_back(gs_p);
        // With timeden 4, groups of 1/4, 1/8 and 1/8 start at counts 1, 2 and 2.5. The group's own
        // time is added afterwards, because the count marks its start.
        counts_p->push_back(time * timeden + 1.0);
        // A zero denominator means no time to add; the next group then gets the same count, and
        // the division is avoided.
        if (gs_p->fulltime.d != 0) {
            time += static_cast<double>(gs_p->fulltime.n) / gs_p->fulltime.d;
        }
    }
}

}  // namespace

// ---- conversions ----

int acc2char(int letter)
{
    switch (letter) {
    case '#': return 56;
    case '&': return 57;
    case 'B': return 59;
    case 'n': return 55;
    case 'x': return 58;
    default: return 0;
    }
}

int char2acc(int code)
{
    switch (code) {
    case 55: return 'n';
    case 56: return '#';
    case 57: return '&';
    case 58: return 'x';
    case 59: return 'B';
    default: return 0;
    }
}

void standard_to_acclist(int letter, char *acclist)
{
    // The bytes behind the pair must be zero as well: they end the list, and eq_accs compares the
    // full 8 bytes while Doing_MIDI is set.
    std::memset(acclist, 0, ACCLIST_BYTES);
    if (letter != 0) {
        acclist[0] = static_cast<char>(FONT_MUSIC0);
        acclist[1] = static_cast<char>(acc2char(letter));
    }
}

int standard_acc(const char *acclist)
{
    int found = 0;
    // The index is tested before the byte, since a list of four pairs fills the 8 bytes and has no
    // 0 to end it.
    for (int i = 0; i < ACCLIST_BYTES && acc_byte(acclist, i) != 0; i += 2) {
        int font = acc_byte(acclist, i);
        int code = acc_byte(acclist, i + 1);
        if (is_standard_pair(font, code)) {
            // A second standard accidental makes the answer ambiguous, even when it repeats the
            // first.
            if (found != 0) {
                return 0;
            }
            found = code;
        } else if (Doing_MIDI || !zero_width(font, code)) {
            return 0;
        }
    }
    return char2acc(found);
}

// ---- tests and measures ----

int has_accs(const char *acclist)
{
    for (int i = 0; i < ACCLIST_BYTES && acc_byte(acclist, i) != 0; i += 2) {
        if (Doing_MIDI || !zero_width(acc_byte(acclist, i), acc_byte(acclist, i + 1))) {
            return YES;
        }
    }
    return NO;
}

int eq_accs(const char *acclist1, const char *acclist2)
{
    // Zero-width characters carry meaning for MIDI, so nothing may be skipped and a plain byte
    // comparison is enough.
    if (Doing_MIDI) {
        return std::memcmp(acclist1, acclist2, ACCLIST_BYTES) == 0 ? YES : NO;
    }
    int i1 = 0;
    int i2 = 0;
    for (;;) {
        // Both lists skip their zero-width pairs separately, so the visible accidentals can sit at
        // different positions and still be equal. Order matters, though: the same two accidentals
        // swapped do not match.
        while (i1 < ACCLIST_BYTES && acc_byte(acclist1, i1) != 0 &&
               zero_width(acc_byte(acclist1, i1), acc_byte(acclist1, i1 + 1))) {
            i1 += 2;
        }
        while (i2 < ACCLIST_BYTES && acc_byte(acclist2, i2) != 0 &&
               zero_width(acc_byte(acclist2, i2), acc_byte(acclist2, i2 + 1))) {
            i2 += 2;
        }
        bool end1 = i1 >= ACCLIST_BYTES || acc_byte(acclist1, i1) == 0;
        bool end2 = i2 >= ACCLIST_BYTES || acc_byte(acclist2, i2) == 0;
        if (end1 || end2) {
            // If one list ends first, the other still has a visible accidental, so they are equal
            // only when both are at their end.
            return end1 && end2 ? YES : NO;
        }
        if (acc_byte(acclist1, i1) != acc_byte(acclist2, i2) ||
            acc_byte(acclist1, i1 + 1) != acc_byte(acclist2, i2 + 1)) {
            return NO;
        }
        i1 += 2;
        i2 += 2;
    }
}

void accdimen(const NOTE *note_p, float *ascent_p, float *descent_p, float *width_p)
{
    int size = note_p->notesize == SMALL ? 7 : 12;
    double asc = 0.0;
    double des = 0.0;
    double wid = 0.0;
    for (int i = 0; i < ACCLIST_BYTES && acc_byte(note_p->acclist, i) != 0; i += 2) {
        int font = acc_byte(note_p->acclist, i);
        int code = acc_byte(note_p->acclist, i + 1);
        // The symbols stand side by side, so widths add up while ascent and descent keep the
        // largest value.
        wid += width(font, size, code);
        asc = std::fmax(asc, ascent(font, size, code));
        des = std::fmax(des, descent(font, size, code));
    }
    if (note_p->acc_paren) {
        // The parenthesis height is split evenly above and below, and the closing one is taken to
        // be as wide as the opening one. This is added even when the list is empty.
        double halfparen = height(FONT_TR, size, '(') / 2.0;
        wid += 2.0 * width(FONT_TR, size, '(');
        asc = std::fmax(asc, halfparen);
        des = std::fmax(des, halfparen);
    }
    if (ascent_p != nullptr) {
        *ascent_p = static_cast<float>(asc);
    }
    if (descent_p != nullptr) {
        *descent_p = static_cast<float>(des);
    }
    if (width_p != nullptr) {
        *width_p = static_cast<float>(wid);
    }
}

RATIONAL ratbend(const NOTE *note_p)
{
    int packed = note_p->octave;
    if (packed == 0) {
        return Zero;
    }
    // Bits 12 to 15 hold the whole steps, 6 to 11 the numerator and 0 to 5 the denominator. A
    // packed 4162 is 4096 + 64 + 2, so 1 and 1/2, which comes out as 3/2.
    int whole = (packed >> 12) & 0xF;
    int num = (packed >> 6) & 0x3F;
    int den = packed & 0x3F;
    // A packed bend always has a denominator; a 0 here is no fraction.
    if (den == 0) {
        num = 0;
        den = 1;
    }
    RATIONAL bend;
    bend.n = num + whole * den;
    bend.d = den;
    rred(&bend);
    return bend;
}

int accs_offset(const char *acclist)
{
    int sum = 0;
    for (int i = 0; i < ACCLIST_BYTES && acc_byte(acclist, i) != 0; i += 2) {
        int font = acc_byte(acclist, i);
        int code = acc_byte(acclist, i + 1);
        if (!is_standard_pair(font, code)) {
            // Zero-width pairs are not skipped here, unlike in standard_acc. The value -100 lies
            // far outside -2..2, so a caller can tell it from a real offset.
            return -100;
        }
        sum += std_offset(code);
    }
    // A double sharp with a flat gives 2 - 1 = 1, while two double flats give -4 and so -100.
    return sum < -2 || sum > 2 ? -100 : sum;
}

// ---- the accidental in effect ----

int acc_from_keysig(int letter, int staffno, MAINLL *mll_p)
{
    const SSV *score_key_p = nullptr;
    const SSV *staff_key_p = nullptr;
    // Walks backward, so the first score key met is the latest one. It is only remembered, not
    // returned at once, because a key set by the staff further back still takes precedence.
    for (; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str != S_SSV) {
            continue;
        }
        const SSV *ssv_p = mll_p->u.ssv_p;
        if (ssv_p->used[KEY] == 0) {
            continue;
        }
        if (ssv_p->context == C_STAFF && ssv_p->staffno == staffno) {
            if (ssv_p->used[KEY] == 1) {
                staff_key_p = ssv_p;
                break;
            }
            // The staff gave its own key up here: from here on the score's
            // key is the staff's, so only the score's records matter.
            if (score_key_p != nullptr) {
                break;
            }
            // With -1 in place of the staff number, the scan now stops at the next score key it
            // meets, since no staff key can override it any more.
            staffno = -1;
        } else if (ssv_p->context == C_SCORE && ssv_p->used[KEY] == 1 && score_key_p == nullptr) {
            score_key_p = ssv_p;
            if (staffno == -1) {
                break;
            }
        }
    }
    const SSV *key_p = staff_key_p != nullptr ? staff_key_p : score_key_p;
    int sharps = key_p != nullptr ? key_p->sharps : 0;
    const char *pos_p = letter != 0 ? std::strchr("fcgdaeb", letter) : nullptr;
    if (pos_p == nullptr) {
        return 0;
    }
    // Positions run from f = 1 to b = 7, the order in which sharps are added; flats are added in
    // the reverse order. Two sharps cover f and c. With three flats, b, e and a have 8 - pos of 1,
    // 2 and 3 and are flat, while d has 4 and is not.
    int pos = static_cast<int>(pos_p - "fcgdaeb") + 1;
    if (sharps > 0 && pos <= sharps) {
        return 1;
    }
    if (sharps < 0 && 8 - pos <= -sharps) {
        return -1;
    }
    return 0;
}

int eff_acc(GRPSYL *gs_p, NOTE *note_p, MAINLL **mll_p_p)
{
    // A natural counts as an accidental too: its letter is non-zero, so it returns offset 0 here
    // and hides both earlier accidentals and the key signature.
    int own = standard_acc(note_p->acclist);
    if (own != 0) {
        return letter_offset(own);
    }
    // The search moves this copy, so the caller's position stays unchanged.
    MAINLL *pos_p = *mll_p_p;
    // The measure whose key signature answers when no accidental is found.
    MAINLL *meas_p = pos_p;
    // Every group passed so far holds this pitch tied on to the next.
    bool tied_chain = true;
    for (GRPSYL *prev_p = prevgrpsyl(gs_p, &pos_p); prev_p != nullptr;
         prev_p = prevgrpsyl(prev_p, &pos_p)) {
        NOTE *match_p = same_pitch(prev_p, note_p->letter, note_p->octave);
        bool tied = match_p != nullptr && (match_p->tie || prev_p->tie);
        // prevgrpsyl has moved into an earlier measure. The chain flag covers the groups already
        // passed, and the tie test covers the group just reached, which must be tied across the
        // bar line.
        if (pos_p != meas_p) {
            // An accidental of an earlier measure counts only when ties
            // carry the pitch all the way to this note.
            if (!tied_chain || !tied) {
                break;
            }
            meas_p = pos_p;
        }
        if (match_p != nullptr) {
            int acc = standard_acc(match_p->acclist);
            if (acc != 0) {
                return letter_offset(acc);
            }
        }
        // A broken chain does not end the search, because an accidental still holds within its
        // measure without ties. It only stops the next bar line from being crossed.
        tied_chain = tied_chain && tied;
    }
    int staffno = gs_p->staffno;
    if (staffno == 0 && meas_p != nullptr && meas_p->str == S_STAFF) {
        staffno = meas_p->u.staff_p->staffno;
    }
    // The key is looked up at the measure the ties led back to, so a key change in between does
    // not alter a tied note.
    return acc_from_keysig(note_p->letter, staffno, meas_p);
}

// ---- octave marks ----

void clear_octave_state(int staffno)
{
    if (staffno < 1 || staffno > MAXSTAFFS) {
        pfatal("staff %d out of range for octave marks", staffno);
    }
    for (int v = 0; v < MAXVOICES; v++) {
        Octave_adjust[staffno][v] = 0;
        Octave_bars[staffno][v] = 0;
        Octave_count[staffno][v] = 0.0f;
    }
}

void skip_octave_bars(int staffno, int nbars)
{
    if (staffno < 1 || staffno > MAXSTAFFS) {
        pfatal("staff %d out of range for octave marks", staffno);
    }
    for (int v = 0; v < MAXVOICES; v++) {
        Octave_bars[staffno][v] -= nbars;
        // With 1 bar left and 2 skipped, the mark ended inside the skipped measures, so nothing of
        // it may reach the next one.
        if (Octave_bars[staffno][v] < 0) {
            Octave_bars[staffno][v] = 0;
            Octave_count[staffno][v] = 0.0f;
            Octave_adjust[staffno][v] = 0;
        }
    }
}

int parse_octave(const char *string, int place, const char *file, int line)
{
    int n = 0;
    if (string != nullptr && string[0] != '\0' && string[1] != '\0') {
        int font = static_cast<unsigned char>(string[0]);
        int size = static_cast<unsigned char>(string[1]);
        // The text follows a font byte and a size byte. At most two digits are read, and the first
        // other character stops the loop, so "8va" gives 8.
        const char *p = string + 2;
        for (int digits = 0; digits < 2; digits++) {
            int c = next_str_char(&p, &font, &size);
            // A music character is no digit, whatever its code.
            if (c < '0' || c > '9' || font >= FONT_MUSIC0) {
                break;
            }
            n = n * 10 + (c - '0');
        }
    }
    // Accepts interval numbers, 8, 15, 22 and so on in steps of 7, as well as multiples of 8 such
    // as 16 and 24. No digits leave n at 0, which is rejected.
    if (n < 8 || ((n - 8) % 7 != 0 && n % 8 != 0)) {
        l_ufatal(file, line, "invalid octave mark string");
    }
    // 15 gives 7 / 7 + 1 = 2 and 16 gives 16 / 8 = 2. The multiple of 8 is tested first, which
    // decides 64, a number that fits both rules: it gives 8.
    int octaves = n % 8 == 0 ? n / 8 : (n - 8) / 7 + 1;
    return place == PL_BELOW ? -octaves : octaves;
}

// The shift is added to the octaves in place, so a second call with the same shift moves the group
// twice; the opposite shift undoes it.
void grp_octave_adjust(GRPSYL *gs_p, int shift, MAINLL *mll_p)
{
    for (int n = 0; n < gs_p->nnotes; n++) {
        gs_p->notelist[n].octave += shift;
    }
    // The previous group may lie in an earlier measure. mll_p is this function's own copy, so the
    // search does not move the caller's pointer.
    GRPSYL *prev_p = prevgrpsyl(gs_p, &mll_p);
    if (prev_p == nullptr) {
        return;
    }
    for (int n = 0; n < prev_p->nnotes; n++) {
        NOTE *note_p = &prev_p->notelist[n];
        if (!note_p->is_bend) {
            continue;
        }
        for (int s = 0; s < note_p->nslurto; s++) {
            SLURTO *slurto_p = &note_p->slurtolist[s];
            // Only real pitches move; slide codes name no octave.
            if (slurto_p->octave < IN_UPWARD) {
                slurto_p->octave = static_cast<short>(slurto_p->octave + shift);
            }
        }
    }
}

void octave_transpose(STAFF *staff_p, MAINLL *mll_p, int vindex, int direction)
{
    int s = staff_p->staffno;
    if (s < 1 || s > MAXSTAFFS || vindex < 0 || vindex >= MAXVOICES) {
        pfatal("octave_transpose called for staff %d voice index %d", s, vindex);
    }
    // These are references into the global arrays, so what they hold on return is what the next
    // measure finds.
    int &adjust = Octave_adjust[s][vindex];
    int &bars = Octave_bars[s][vindex];
    float &endcount = Octave_count[s][vindex];

    std::vector<GRPSYL *> groups;
    std::vector<double> counts;
    group_counts(staff_p->groups_p[vindex], Score.timeden, &groups, &counts);
    size_t ngroups = groups.size();

    // A mark carried in from earlier measures.
    if (adjust != 0) {
        // Entering this measure crosses one bar line. A mark stored with 2 bars shifts the whole
        // next measure (2 to 1), and in the one after it (1 to 0) just the groups up to the end
        // count.
        bars--;
        if (bars > 0) {
            for (GRPSYL *gs_p : groups) {
                grp_octave_adjust(gs_p, adjust, mll_p);
            }
        } else {
            // Start counts never decrease along the voice, so the loop can stop at the first group
            // past the end.
            for (size_t g = 0; g < ngroups && counts[g] <= endcount + COUNT_FUZZ; g++) {
                grp_octave_adjust(groups[g], adjust, mll_p);
            }
            adjust = 0;
        }
    }

    double measure_end = 1.0;
    if (Score.time.d != 0) {
        // Converts the measure's length to counts: 4/4 with timeden 4 ends at 1 + 4 = 5.
        measure_end += static_cast<double>(Score.time.n) / Score.time.d * Score.timeden;
    }

    const STUFF *carry_p = nullptr;   // the mark of this measure that goes on
    int carry_shift = 0;
    for (STUFF *stuff_p = staff_p->stuff_p; stuff_p != nullptr; stuff_p = stuff_p->next) {
        if (stuff_p->stuff_type != ST_OCTAVE) {
            continue;
        }
        // The shift is non-zero here only when a carried mark still has bars to go, because it is
        // reset after each mark below. The new mark then ends the carried one for later measures.
        if (adjust != 0) {
            l_warning(stuff_p->inputfile, stuff_p->inputlineno, "overlapping octave marks");
        }
        int shift = parse_octave(stuff_p->string, stuff_p->place, stuff_p->inputfile,
                                 stuff_p->inputlineno);
        // The opposite sign lets a pass take back a shift that was applied earlier.
        if (direction == NO) {
            shift = -shift;
        }
        adjust = shift;

        bool has_til = stuff_p->end.bars != 0 || stuff_p->end.count != 0.0f;
        double last;
        // A mark that crosses a bar line covers the rest of this measure, one ending here stops at
        // its end count, and one without an end covers just the groups at its own start count.
        if (stuff_p->end.bars > 0) {
            last = measure_end;
        } else if (has_til) {
            last = stuff_p->end.count;
        } else {
            last = stuff_p->start.count;
        }
        endcount = static_cast<float>(last);

        double first = stuff_p->start.count;
        for (size_t g = 0; g < ngroups; g++) {
            if (counts[g] < first - COUNT_FUZZ || counts[g] > last + COUNT_FUZZ) {
                continue;
            }
            grp_octave_adjust(groups[g], shift, mll_p);
            // A mark without "til" on a group the program made (a space
            // standing in for music) also covers the music written after
            // it, up to the first group from the input.
            if (!has_til && std::fabs(counts[g] - first) <= COUNT_FUZZ &&
                groups[g]->inputlineno < 0) {
                // This advances the outer loop's index, so the groups shifted here are not visited
                // and shifted again.
                while (++g < ngroups) {
                    grp_octave_adjust(groups[g], shift, mll_p);
                    if (groups[g]->inputlineno >= 0) {
                        break;
                    }
                }
            }
        }

        if (stuff_p->end.bars > 0) {
            if (carry_p != nullptr) {
                l_warning(stuff_p->inputfile, stuff_p->inputlineno, "overlapping octave marks");
            }
            carry_p = stuff_p;
            carry_shift = shift;
        }
        // Reset so that the next mark of this measure is not reported as overlapping a mark
        // already dealt with.
        adjust = 0;
    }

    // Stored after the loop, because the reset at its end would otherwise wipe the carried shift
    // when another mark follows. If several marks run on, the last one is kept.
    if (carry_p != nullptr) {
        adjust = carry_shift;
        bars = carry_p->end.bars;
        endcount = carry_p->end.count;
    }
}

// ---- tuning ----

double cents2value(double cents)
{
    // 1200 cents give 2, an octave; 100 cents give about 1.0595, an equal-tempered semitone.
    return std::pow(2.0, cents / 1200.0);
}

int set_default_acc_offsets(ACC_ENTRY *acc_p)
{
    if (!is_standard_pair(acc_p->font, acc_p->code)) {
        return NO;
    }
    // Ratios of flat, sharp, natural, double flat and double sharp, by tuning.
    static const float Pythagorean[] = {0.9364426f, 1.0678711f, 1.0f, 0.87692475f, 1.1403487f};
    static const double Meantone_cents = 76.049014;
    int which;
    switch (acc_p->code) {
    case 57: which = 0; break;
    case 56: which = 1; break;
    case 55: which = 2; break;
    case 59: which = 3; break;
    // The check at the top lets in codes 55 to 59 only, so what remains here is 58, the double
    // sharp.
    default: which = 4; break;
    }
    // Must keep the same order as the Pythagorean ratios, since both are indexed by which.
    static const int Steps[] = {-1, 1, 0, -2, 2};
    float ratio;
    switch (Score.tuning) {
    case 0:
        ratio = static_cast<float>(cents2value(100.0 * Steps[which]));
        break;
    case 1:
        ratio = Pythagorean[which];
        break;
    case 2:
        // Scales one chromatic step by the number of steps: a flat is -76.049014 cents, a ratio of
        // about 0.957.
        ratio = static_cast<float>(cents2value(Meantone_cents * Steps[which]));
        break;
    default: {
        const char *name = get_charname(acc_p->code, acc_p->font);
        pfatal("%s didn't match any standard acc when setting default values",
               name != nullptr ? name : "?");
    }
    }
    for (float &offset : acc_p->offsets) {
        // Negative means not given, so ratios set in the input survive and a second call changes
        // nothing.
        if (offset < 0.0f) {
            offset = ratio;
        }
    }
    return YES;
}
