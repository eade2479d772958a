// Named definitions kept in the symbol tables: chord grids, head shapes,
// note-head characters, the beam style and time unit remembered per time
// signature, states saved with saveparms and macro tables saved with
// savemacros.
#pragma once

struct MAINLL;

// A chord grid.
struct GRID {
    char *name = nullptr;       // chord name as printed (internal string)
    short positions[9] = {};    // per string: fret 1..99, 0 "o", -1 "x", -2 "-"
    short numstr = 0;           // strings 1..9
    short curvel = 0;           // first string under the curve; 0 none
    short curver = 0;           // last string under the curve
    short used = 0;
};

// A named head shape: characters for stems up [0] and down [1], for
// quarter-and-shorter, half, whole, double whole.
struct HEADSHAPE {
    short shapenum = 0;
    unsigned char chars[2][4] = {};
    unsigned char fonts[2][4] = {};
};

// A note-head character with its stem attachment offsets in steps.
struct HEADINFO {
    unsigned char code = 0;
    unsigned char font = 0;
    float stem_yoff_up = 0;
    float stem_yoff_down = 0;
};

// A state saved with saveparms.
struct SAVED_PARMS {
    MAINLL *mll_p = nullptr;        // main-list tail when saved
    int timemap_index = -1;         // Time_map snapshot; -1 it was empty
    char *Alt_timesig_list = nullptr;
    char *Next_alt_timesig = nullptr;
    short Tsig_visibility = 0;
};

constexpr int MAX_SHAPES = 31;

extern HEADSHAPE *Shape_map[MAX_SHAPES + 1];   // by shape number 1..31
extern int Shape_entries;                      // shapes defined
extern HEADINFO *Nhead_map[3][160];            // [font - 117][code - 32]
extern int Num_time_maps;

// Grids.
void add_grid(char *name, char *gridtext);
GRID *findgrid(char *chordname);
GRID *nextgrid(GRID *prev_p);

// Head shapes and note heads.  init_heads_and_shapes enters the built-in
// ones (init_symtbl calls it once).
void init_heads_and_shapes();
void add_shape(const char *name, const char *shapes);
int get_shape_num(const char *name);
int nheadchar(int shapenum, int basictime, int stemdir, int *font_p);
void add_user_head(const char *name, int font, int code, int up, int down);
double stem_yoff(int code, int font, int stemdir);
// YES when font and code name a registered note head.
int is_valid_notehead(int font, int code);

// Time-signature maps.
void remember_tsig_params(MAINLL *mll_p);
int save_time2beamstyle();
void restore_time2beamstyle(int index);

// Saved parameter states and macro tables.
void add_saveparms(const char *name);
int do_restoreparms(const char *name);
void add_savemacs(const char *name, int index);
int find_savemacs(const char *name);
