// Staff scale and staff geometry: the scaled layout units of the staff
// being worked on, and small measures of staffs and groups built on them.
#pragma once

struct SSV;
struct GRPSYL;

// Scaled units of the staff last given to set_staffscale, in inches.
extern float Staffscale;  // the staff's staffscale
extern float Stepsize;    // Staffscale / 24: one staff step
extern float Stdpad;      // Staffscale / 72: standard padding
extern float Flagsep;     // Staffscale / 15: distance between flags
extern float Smflagsep;   // Staffscale * 13/300: between cue-size flags
extern float Tupheight;   // Staffscale * 5/36: tuplet bracket height

// Sets the units for `staffno` (0: the score); the SSV that gave the scale.
SSV *set_staffscale(int staffno);
// Distance from the top to the bottom line of the staff, inches.
double staffvertspace(int staffno);
// Half of staffvertspace (with its own minimum).
double halfstaffhi(int staffno);
// Offset in steps of a multirest symbol on the staff.
double mr_y_offset(int staffno);
// y rounded to the nearest staff line (multiple of 2 * Stepsize).
double nearestline(double y);
// Number of voices of a vscheme value.
int vscheme_voices(int vscheme);
// Number of voices of the staff under the vscheme in force.
int staff_voices(int staffno);
// Widest note head of the group's notes, inches.
double widest_head(const GRPSYL *gs_p);
// Height of the group's with list, inches.
double withheight(const GRPSYL *gs_p);
// YES when every note from first_p to last_p is cue size.
int allsmall(const GRPSYL *first_p, const GRPSYL *last_p);
// Moves the group (and the grace groups right before it) by `dist`.
void shiftgs(GRPSYL *gs_p, double dist);
// Refuses the same horizontal offset side on voices 1 and 2.
void vfyoffset(GRPSYL *gs1_p, GRPSYL *gs2_p);
