// Hashed symbol tables of one shape (location tags, grids, head shapes,
// note heads, time-signature maps, saved macro tables and parameter
// states) and the coordinate table that lets tag references follow an
// item when its coordinates move to another array.
#pragma once

#include "core/defines.h"

struct MAINLL;
struct BAR;
struct INPCOORD;

constexpr int SYMTBL_SIZE = 128;    // buckets of a symbol table
constexpr int COORD_HASH = 271;     // buckets of Coord_table

// One entry of a symbol table.
struct SYM_ENTRY {
    char *name = nullptr;       // own copy of the key
    void *value = nullptr;      // what the name is bound to
    SYM_ENTRY *next = nullptr;  // next entry of the bucket
};

// A place that holds a pointer to a registered coordinate array.
struct COORD_REF {
    float **ref_p = nullptr;
    COORD_REF *next = nullptr;
};

// One registered coordinate array.
struct COORD_INFO {
    float *coordlist_p = nullptr;   // the key
    short flags = 0;                // CT_* bits
    int page = 0;                   // from 1 (vertical layout); 0 never placed
    int score = 0;                  // on that page, from 1
    short staffno = 0;              // 0 for bars
    MAINLL *feed_p = nullptr;       // FEED of the item's score
    BAR *pseudo_bar_p = nullptr;    // for a bar ending a score
    COORD_REF *refs = nullptr;
    COORD_INFO *next = nullptr;
};

// Tables.  Grid_table is made on the first grid definition.
extern SYM_ENTRY *Tag_table[SYMTBL_SIZE];
extern SYM_ENTRY **Grid_table;
extern SYM_ENTRY *Shape_table[SYMTBL_SIZE];
extern SYM_ENTRY *Nhead_table[SYMTBL_SIZE];
extern SYM_ENTRY *Time_map[SYMTBL_SIZE];
extern SYM_ENTRY *Saved_macs_table[SYMTBL_SIZE];
extern SYM_ENTRY *Saved_parms_table[SYMTBL_SIZE];
extern COORD_INFO *Coord_table[COORD_HASH];

// Built-in coordinate arrays: the page, the current print position, the
// music window; Blockwin names the "~blockwin" tag.
extern float _Page[NUMCTYPE];
extern float _Cur[NUMCTYPE];
extern float _Win[NUMCTYPE];
extern const char *const Blockwin;
extern void **Blockcoord_p_p;    // value slot of the "~blockwin" entry

// Bucket of a name: exclusive-or of its bytes, low 7 bits.
int sym_hash(const char *name);
// The entry of `name` in `table`, or NULL.
SYM_ENTRY *findsym(SYM_ENTRY *const *table, const char *name);
// The entry of `name`, made (at the head of its bucket, value NULL) if new.
SYM_ENTRY *makesym(SYM_ENTRY **table, const char *name);

// Creates the built-in tags, note heads and head shapes (once, at start-up).
void init_symtbl();
// Binds tag `name` to a coordinate array of type `coordtype`.
void addsym(const char *name, float *coordlist_p, int coordtype);
// The array of tag `name` ("_win" included); ref_p, when given, is
// registered as a reference.  Unknown or unbound: error, NULL.
float *symval(const char *name, float **ref_p);
// Registers a place that holds a pointer to coordlist_p (if registered).
void save_tag_ref(float *coordlist_p, float **ref_p);
// Binds "_win" to a block's window; NULL unbinds.
void set_win_coord(float *coordlist_p);
// The entry of coordlist_p, created with `coordtype` if new.
COORD_INFO *add_coord(float *coordlist_p, int coordtype);
// The entry of coordlist_p, or NULL.
COORD_INFO *find_coord(const float *coordlist_p);
// Moves every reference from old_p to new_p and drops old_p's entry.
void upd_ref(float *old_p, float *new_p);
// Redirects the references of an INPCOORD that was copied to new_p.
void rep_inpcoord(INPCOORD *old_p, INPCOORD *new_p);
// YES for the "_win" arrays and for arrays registered as built-in.
int is_builtin_tag(const float *coordlist_p);
