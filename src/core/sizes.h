// Sizes of the fixed symbols that stand at bar lines and score starts
// (bar lines, clefs, key signatures) and of chord grids, in inches.
#pragma once

struct BAR;
struct GRID;
struct GRPSYL;

// Clef codes of the clef parameter.
constexpr int EIGHTTREBLE = -7;
constexpr int FRENCHVIOLIN = -2;
constexpr int TREBLE = 0;
constexpr int SOPRANO = 2;
constexpr int MEZZOSOPRANO = 4;
constexpr int ALTO = 6;
constexpr int TREBLE8 = 7;
constexpr int TENOR = 8;
constexpr int BARITONE = 10;
constexpr int BASS = 12;

// Printed width of a bar line by its type; NULL measures 0.
double width_barline(const BAR *bar_p);
// How much of a bar line ending a score may hang past the right edge; 0 for
// no bar.
double eos_bar_adjust(const BAR *bar_p);

// Music character (font 117) of a clef: G, F or the alto-type clef.
int clefchar(int clef);
// Width of the clef character, at 9 points when small, else 12.
double clefwidth(int clef, int small);
// Staff step of the clef character; top and bottom (either may be NULL) get
// its top and bottom relative to the middle line at staff scale 1.
int clefvert(int clef, int small, float *top_p, float *bottom_p);
// Room two clefs one above the other need between their staffs, with the
// measure number's height when mnum is above 0.
double clefspace(int upper_clef, double upper_scale, int lower_clef, double lower_scale,
                 int mnum);
// YES when a small clef of that code on the group's staff overlaps the group
// vertically (its notes, stem and with list).
int clef_vert_overlap(int clef, GRPSYL *gs_p);

// Width of a key signature on the current staff, by the rule the printer
// draws it with: a row starts with a pad (keysig_pad of its character) and
// each accidental (code 55 natural, 56 sharp, 57 flat) advances by
// keysig_step; after the naturals comes a gap of 3 Stdpad.
double width_keysig(int sharps, int naturals);
double keysig_pad(int muschar);
double keysig_step(int muschar);

// Distance between two strings of a grid on a staff (-1: grids at the end).
double gridspace(int staff);
// Fret rows to draw, the fret number printed beside the grid (0 none), the
// row it is printed at, and the number subtracted from a fret to get its row.
void gridinfo(const GRID *grid_p, int staff, int *rows_p, int *label_p, int *labelrow_p,
              int *offset_p);
// Extent of the printed grid around its reference point; any output may be
// NULL.
void gridsize(const GRID *grid_p, int staff, float *north_p, float *south_p, float *east_p,
              float *west_p);
