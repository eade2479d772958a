// The walker over internal strings: one printable item at a time, with the
// font and size commands applied, vertical motion and backspaces turned into
// motion, and piles laid out.  One string is walked at a time: a call whose
// cursor is not where the previous call stopped starts afresh.
#pragma once

// Next printable item of the text at *str_p (the byte after the header on
// the first call, with *font_p and *size_p from the header); 0 at the end.
// Returns a glyph code, 10 for a line break, 8 for a backspace, '%' or '#'
// for a page-number command, STR_SLASH when slash_mode is 1.  *font_p and
// *size_p become those of the item; *textfont_p the text font in effect;
// *vmove_p and *hmove_p the motion (inches) to apply before it; *in_pile_p
// 1 while the item belongs to a pile.
int nxt_str_char(const char **str_p, int *font_p, int *size_p, int *textfont_p,
                 double *vmove_p, double *hmove_p, int *in_pile_p, int slash_mode);
int nxt_str_char(char **str_p, int *font_p, int *size_p, int *textfont_p,
                 double *vmove_p, double *hmove_p, int *in_pile_p, int slash_mode);
// The same with the motions and the pile flag dropped, slashes skipped.
int next_str_char(const char **str_p, int *font_p, int *size_p);
int next_str_char(char **str_p, int *font_p, int *size_p);
// Width in inches of the last backspace returned, at `size` points.
double backsp_width(int size);
// Width of the pile last prepared: widest left part + widest right part.
double pile_width();
// Prepares the pile starting at `pilestart` (its STR_PILE byte) and returns
// the distance from its left edge to its alignment line.
double align_distance(const char *pilestart, int font, int size);
// back 0: records `size` as the full size, returns the reduced pile size;
// back 1: the full size that a pile size came from.
int pile_size(int size, int back);
// Font and size in effect at the end of an internal string (1 and 12 for none).
void end_fontsize(const char *string, int *font_p, int *size_p);
