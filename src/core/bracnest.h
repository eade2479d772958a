// How the brace and bracket ranges of the score nest: checked when the
// parameters are given and again by the layout and the printer, which keep
// the nesting for the room left of a score and for drawing.
#pragma once

#include "core/defines.h"

struct STAFFSET;

// One brace or bracket range.
struct BRAC_INFO {
    STAFFSET *staffset_p = nullptr;
    int bractype = 0;                 // BRACE or BRACKET (parameter index)
    BRAC_INFO *next = nullptr;        // next range beginning at the same staff
    BRAC_INFO *nestedby_p = nullptr;  // the range directly enclosing this one
    short nestlevel = 0;              // 0 when enclosed by none
    short topvisstaff = 0;            // first visible staff in this score, 0 none
    short botvisstaff = 0;            // last visible staff in this score
};

// Ranges by top staff (index 1..40), the latest added first.
extern BRAC_INFO *Brac_info_p[MAXSTAFFS + 1];
// Deepest nestlevel of the ranges last checked.
extern short Maxlevels;

// YES when the ranges nest legally; otherwise NO after one message per
// staff whose ranges break the rules, at the input place being read.
// Rebuilds Brac_info_p and Maxlevels from the two lists; staffs beyond
// MAXSTAFFS or beyond the score's staffs are never filed.
int brac_check(STAFFSET *bracelist_p, int nbrace, STAFFSET *bracklist_p, int nbrack);
