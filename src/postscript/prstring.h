// Printing internal strings: boxed or circled, split into lines at line
// breaks, each line placed by its justification (J_LEFT .. J_PARAGRAPH).
// fname and lineno name the input for the edge-of-page warning; a lineno of
// 0 or less turns it off.
#pragma once

// Left edge x, first baseline y, the string's own width.
void pr_string(double x, double y, const char *string, int justify, const char *fname,
               int lineno);
// The same compressed horizontally by horzscale.
void pr_scrunched_string(double x, double y, const char *string, int justify,
                         double horzscale, const char *fname, int lineno);
// The full operation: justified within fullwidth inches (negative: the
// string's own width), compressed by horzscale.
void pr_wstring(double x, double y, const char *string, int justify, double fullwidth,
                double horzscale, const char *fname, int lineno);
// Prints the lines of the string one below the other.
void split_a_string(double x, double y, const char *string, int justify, double fullwidth,
                    double horzscale, const char *fname, int lineno);
// Places one line by its justification.
void j_outstring(double x, double y, const char *line, int justify, double fullwidth,
                 double horzscale, const char *fname, int lineno);
// A stroked rectangle with its lower-left corner at (x, y), normal line type.
void pr_box(double x, double y, double height, double width);
// A full circle path of radius r around (x, y).
void draw_circle(double x, double y, double r);
