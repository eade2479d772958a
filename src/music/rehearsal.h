// Rehearsal marks on bar lines: the text of a bar's mark for its kind
// (given text, next number, next letter, measure number), and the number
// and letter counters and the mark font, which carry over between marks.
#pragma once

struct BAR;
struct MAINLL;

// Makes bar_p->reh_string for bar_p->reh_type; family -1, font 0 and
// size -1 keep the values of the previous mark.
void set_reh_string(BAR *bar_p, int family, int font, int size, const char *text);
// Bar options num= (number >= 0) and let= (letter text): set the counters,
// remaking the mark of this bar when it is of that kind.
void init_reh(int number, const char *letter, MAINLL *mll_p);
