// The strings and measures that printing draws and the layout must know in
// advance: fret and bend strings of tablature notes, plain numbers, the
// number over a multirest or measure repeat, the pedal mark's half width,
// extender lengths and which staffs carry endings.  Nothing here prints.
#pragma once

struct GRPSYL;
struct NOTE;
struct STAFF;
struct STUFF;

// Internal string of the decimal number n in Times-Roman at 12 points times
// the staff scale.  The string lives until the next call.
char *num2str(int n);
// The bend of a tablature note: "full", "%d", "%d/%d" or "%d %d/%d" in
// Helvetica; an empty string (font byte 0) without a bend.  Lives until the
// next call.
char *bend_string(const NOTE *note_p);
// The fret of a tablature note in Helvetica-Bold (9 points for a cue-size
// note), in parentheses when fret_paren is set, the note's head character
// when its head font is a music font; empty (first byte 0) without a fret.
// Lives until the next call.
char *fret_string(const NOTE *note_p, const GRPSYL *gs_p);
// Half the width in inches of the "P" that starts the pedal mark.
double ped_offset();
// The number printed over the multirest or measure repeat of the staff's
// measure; sets its west x, its y above the middle line, height and width.
char *mrnum(const STAFF *staff_p, float *x_p, float *y_p, double *height_p, double *width_p);
// Inches of extender line after a stuff's text; 0 without text or til clause.
double extwidth(const STUFF *stuff_p);
// YES when endings, measure numbers and rehearsal marks go above the staff.
int has_ending(int staffno);
// YES when no staff from `top` to staffno - 1 is visible.
int is_top_visible_in_range(int staffno, int top);
