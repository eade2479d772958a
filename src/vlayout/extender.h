// Lyric extenders: a syllable ending in '-' is followed by dashes up to the
// next syllable, one ending in '_' by a line to the end of the last note it
// covers.  Finds where an extender ends, and puts a carried-over '-' or '_'
// syllable at the start of the next score when an extender runs past the
// end of its score.  The printer draws the line this measures.
#pragma once

#include <vector>

struct GRPSYL;
struct MAINLL;
struct STAFF;

// The extender of a syllable as it is to be drawn, at the syllable's y.
struct EXTENDER {
    int kind = 0;           // '-' dashes, '_' an underscore line
    double west = 0;
    double east = 0;
    double y = 0;
    int font = 0;           // font and size of the extender character
    int size = 0;
};

// 1 when the extender of the syllable (whose S_STAFF node is mll_p)
// continues on the next score, else 0; 0 when it has none.  With draw set
// the extender character is removed from the syllable's string, *ext_p
// (when given) gets the line to draw, and the result is 0.  Stepsize must
// be that of the staff.
int spread_extender(GRPSYL *syl_p, MAINLL *mll_p, int verse, int place, int draw,
                    EXTENDER *ext_p = nullptr);
// Carries the extender of the staff's last syllable of that verse and
// place into the next score as a "-" or "_" syllable.
void cont_extender(MAINLL *mll_p, int place, int verse);
// 1 when the string's last character is '-' or '_'.
int has_extender(const char *string);
// The lyric list of the staff with that place whose first syllable has
// that verse; NULL if none.
GRPSYL *find_verse_place(const STAFF *staff_p, int verse, int place);
// Left x of every dash of a dashed extender from west to east with dashes
// w wide, in the order they are drawn: one dash centred when the room is
// short (or the dash has no width), else at most one per 8 dash widths,
// each centred in its share.
std::vector<double> extender_dashes(double west, double east, double w);
// YES when an underscore extender of that length is drawn (longer than a
// step).
int underscore_drawn(double len);
