// Print, title and paragraph statements, locations with their coordinate
// expressions, and the line and curve statements.
#pragma once

struct EXPR;
struct INPCOORD;

extern INPCOORD *Curr_loc_info_p;  // location being built
// Font prefix of title, paragraph, line label and rehearsal mark as given:
// family (-1 none), style (0 none), size (-1 none).
extern int Tf_family, Tf_style, Tf_size;

// Locations: "(" starts one, the "," between x and y ends the x part.
void new_location();
void loc_x_done();
// Expression nodes.
EXPR *newnode(int op);
EXPR *float_node(double value);
EXPR *binary_node(int op, EXPR *left, EXPR *right);
// tag "." direction letter.
EXPR *tagref_node(const char *name, int direction);
// "time" offset after a horizontal tag reference.
EXPR *time_offset_node(double value);

// line: contextcheck and the S_LINE record at the keyword, then the end.
void line_begin();
void line_end(int linetype, INPCOORD *start_p, INPCOORD *end_p, char *label);
// curve: the S_CURVE record, each point, each bulge value, the end.
void curve_begin();
void curve_point(INPCOORD *loc_p);
void curve_bulge(double value);
void curve_end(int linetype);

// The font prefix of title, paragraph, line labels and rehearsal marks.
void set_title_font(int family, int style, int size);
// print / left / right / center (justification 4 / 1 / 2 / 3).
void print_command(int justify, INPCOORD *loc_p, int newline, char *string);
void postscript_command(INPCOORD *loc_p, int newline, char *string);
void title_command(char *s1, char *s2, char *s3);
// paratype 0 (none), J_RAGGED or J_PARAGRAPH.
void paragraph_command(int paratype, char *string);
