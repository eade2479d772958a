// Measures of whole internal strings, in inches, and the small builders that
// wrap, rescale, box, circle or end strings.
#pragma once

struct BAR;

// Ascent above the baseline, descent below it, height (the sum) and width
// of the widest line, frames of boxed and circled strings included; a null
// string measures 0.
double strascent(const char *s);
double strdescent(const char *s);
double strheight(const char *s);
double strwidth(const char *s);
// Distance from the string's left edge to the point it is centred on.
double left_width(const char *s);
// 1 when the only printable item is one character of a music font.
int is_music_symbol(const char *s);
// Circle of a circled string: outer height and width, the ascent added to
// reach the font's ascent, the horizontal pad; returns the vertical pad.
// Any out-pointer may be null.
float circled_dimensions(const char *s, float *height_p, float *width_p,
                         float *ascent_extra_p, float *xpad_p);
// Turns spaces into line breaks so that lines fit `maxwidth` where they can;
// returns the same string.
char *split_string(char *s, double maxwidth);
// size x factor rounded; at least 1; above 100 a warning and 100.
int adj_size(int size, double factor, const char *file, int line);
// Scales every size of the string in place with adj_size.
char *resize_string(char *s, double factor, const char *file, int line);
// The rehearsal mark of a bar as printed, boxed or circled by the staff's style.
char *get_reh_string(BAR *bar_p, int staffno);
// A new one-character string in the end font and size of `s`: its last
// character when that is '~' or '_', else '-'.
char *dashstr(const char *s);
