// Call points of passes and services that are not built yet.  Each one is a
// small self-contained block; whoever builds the real function deletes its
// block here and in pending.cpp in the same step.
#pragma once

// Built services whose headers some callers still reach only through this
// one (the grammar, its helpers, bars); drop each line once those callers
// include the header themselves.
#include "core/symtbl.h"       // addsym: music/bar.cpp
#include "input/gram_defs.h"   // find_acctable: input/assign.cpp
#include "text/keymap.h"       // keymaps: input/gram_ctx.cpp, gram_defs.cpp, assign.cpp, gram_print.cpp
#include "text/usersym.h"      // user-defined symbols: input/gram.y, gram_ctx.cpp

struct SSV;

// ---- parameter store: needs of the store from other services ----
int dflt_place();                      // default place of a stuff item; not built yet
// Chord-string services and the string-to-input-text conversion.
char *modify_chstr(char *string, int modifier);   // not built yet
char *tranchstr(char *chordstring, int staff);    // not built yet

// ---- services that bars and measure completion call ----
struct MAINLL;
struct BAR;
void attach_lyrics2staffs(MAINLL *mll_p);  // not built yet
void lyr_new_bar();                        // not built yet
void do_rolls(MAINLL *bar_mll_p);          // not built yet
void meas_stuff_chk();                     // not built yet
void multi_stuff(int nummeas);             // not built yet
void ped_endings(int endingloc);           // not built yet
void init_reh(int number, const char *letter, MAINLL *mll_p);  // not built yet
void set_reh_string(BAR *bar_p, int family, int font, int size, const char *text);  // not built yet

// ---- stuff items ----
void reset_ped_state();                             // not built yet
void chk4dangling_til_clauses(const char *reason);  // not built yet

// ---- whole-score checks and feeds ----
int set_firstpageside(int side);  // not built yet
void chk_vis_feed();              // not built yet
extern int Firstpageside;         // not built yet

// ---- block heights ----
void calc_block_heights();  // not built yet

// ---- tablature ----
void tab2tabnote();  // not built yet

// ---- phrase marks ----
void conv_ph_eph();  // not built yet

// ---- multirests ----
void combine_rests(int min_meas);  // not built yet

// ---- lyrics ----
void set_maxverses();  // not built yet

// ---- ties ----
void tie();        // not built yet
void tie_carry();  // not built yet

// ---- measure extraction ----
void chk_x_arg(const char *arg, int *start_p, int *end_p);  // not built yet
void extract(int start, int end);                           // not built yet


// ---- transposition, chord lists ----
void transgroups();  // not built yet
void makechords();   // not built yet

// ---- horizontal layout ----
void setnotes();   // not built yet
void setgrps();    // not built yet
void restsyl();    // not built yet
void abshorz();    // not built yet
void beamstem();   // not built yet

// ---- vertical layout ----
void stuff();        // not built yet
void relvert();      // not built yet
void absvert();      // not built yet
void fix_locvars();  // not built yet
// Chord grids printed at the end: the fields page counting reads.
struct ATEND_INFO {              // not built yet
    int grids_used = 0;
    int separate_page = 0;
    int grids_per_row = 0;
    int rows_per_leftpage = 0;
    int rows_per_rightpage = 0;
};
extern ATEND_INFO Atend_info;    // not built yet

// ---- PostScript output ----
void print_music();         // not built yet
void trailer();             // not built yet
extern short Pagenum;       // not built yet
extern int Last_pagenum;    // not built yet

// ---- MIDI output ----
void gen_midi(const char *filename);  // not built yet


// ---- music-line services and grammar state (used by input/noteopts, music/grpsyl) ----
int accs_offset(const char *acclist);                                     // not built yet
SSV *get_lyr_dflt_timeunit_ssv();                                         // not built yet

// ---- parameter assignment: lyric fonts and accidentals tables ----
void setlyrfont(int staff, int font);  // not built yet
void setlyrsize(int staff, int size);  // not built yet

// ---- grammar: families whose services are not built yet ----
struct GRPSYL;
// tuning ratios
double cents2value(double cents);                // not built yet
// stuff items
void set_stuff_type(int stuff_type);             // not built yet
int get_stuff_type();                            // not built yet
void chk_stuff_header(int size, int modifier, int place, int dist_usage);  // not built yet
void add_stuff_item(double start, double steps, int gracebackup, char *string, int til_bars,
                    double til_offset, double til_steps, int til_gracebackup, double dist,
                    int dist_usage, int aligntag);  // not built yet
void attach_stuff();                             // not built yet
// lyrics
GRPSYL *derive_lyrtime();                        // not built yet
void not_derived();                              // not built yet
void lyr_verse(int begin, int end);              // not built yet
void proc_lyrics(GRPSYL *template_p, char *string);  // not built yet
// rolls
void newROLLINFO();                              // not built yet
void setrolldir(int dir);                        // not built yet
void rollparam(int staff1, int voice1, int staff2, int voice2);  // not built yet
void rolloffset(double beat);                    // not built yet
