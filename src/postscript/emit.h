// The emitters of page content: coordinates, integers, operators by code,
// font selection, horizontal compression and one line of an internal string
// as PostScript text.  All of them write through the output writer and are
// silent while Printflag is NO; the state they keep (current font, line
// type, current point, a font's used flag) changes either way.
#pragma once

// Operator codes: each names one fixed text of the output.
constexpr int PSOP_FINDFONT = 1;
constexpr int PSOP_SCALEFONT = 2;
constexpr int PSOP_SETLINEWIDTH = 3;
constexpr int PSOP_CURVETO = 4;
constexpr int PSOP_DOTTED = 5;
constexpr int PSOP_SHOWPAGE = 6;
constexpr int PSOP_SHOW = 7;
constexpr int PSOP_STAFF = 8;
constexpr int PSOP_SETFONT = 9;
constexpr int PSOP_MOVETO = 10;
constexpr int PSOP_LINE = 11;
constexpr int PSOP_BRACE = 12;
constexpr int PSOP_BRACKET = 13;
constexpr int PSOP_ENDDOTTED = 14;
constexpr int PSOP_WAVY = 15;
constexpr int PSOP_DASHED = 16;
constexpr int PSOP_SAVE = 17;
constexpr int PSOP_RESTORE = 18;
constexpr int PSOP_FILL = 19;
constexpr int PSOP_LINETO = 20;
constexpr int PSOP_STROKE = 21;
constexpr int PSOP_NEWPATH = 22;
constexpr int PSOP_CLOSEPATH = 23;
constexpr int PSOP_GSAVE = 24;
constexpr int PSOP_GRESTORE = 25;
constexpr int PSOP_CONCAT = 26;
constexpr int PSOP_ARC = 27;
constexpr int PSOP_EOFILL = 28;
constexpr int PSOP_SCALE = 29;
constexpr int PSOP_TRANSLATE = 30;
constexpr int PSOP_ROTATE = 31;
constexpr int PSOP_WIDTHSHOW = 32;
constexpr int PSOP_ROLL = 33;
constexpr int PSOP_REPEATBRACKET = 34;

// The font and size last selected in the output (font 0: none, so the next
// text selects its font).  The page walk resets them to 0 and 12 at every
// page start and after every staff.  They live in a namespace of their own
// because the grammar keeps globals of the same names for its own purpose.
namespace ps {
extern int Curr_font;
extern int Curr_size;
} // namespace ps

// Horizontal shift of the page being written (flipped margins); the page
// walk sets it, the edge check of strings reads it.
extern double Flipshift;

// "%.2f " of inches x 72: a coordinate in points.
void outcoord(double inches);
// "%d ".
void outint(int n);
// The text of an operator code; restore and grestore forget the line type.
void outop(int code);
// "/name " of the font's PostScript name.
void prfontname(int font);
// Selects font and size in the output and marks the font used.
void pr_font(int font, int size);
// "%0.6f %0.6f scale".
void do_scale(double sx, double sy);
// gsave and a horizontal scale around a compressed item (nothing for 1.0).
void scrunch(double factor);
void unscrunch(double factor);
// Opens a string literal unless one is open; returns YES.
int begin_string(int in_string, double horzscale);
// Closes an open literal with show, or widthshow adding extra inches to
// each space; returns NO.
int end_string(int in_string, double extra, double horzscale);
// One line of an internal string with its baseline starting at (x, y),
// stretched to fullwidth inches when that is more than its own width,
// compressed by horzscale.  lineno > 0 checks the page edges.
void outstring(double x, double y, double fullwidth, double horzscale, const char *string,
               const char *fname, int lineno);
