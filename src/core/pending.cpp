// Empty call points of passes and services that are not built yet.  Each
// block stands alone; delete it when the real function exists.
#include "core/pending.h"
#include "core/defines.h"

// ---- parameter store: needs of the store from other services ----
char *modify_chstr(char *string, int) { return string; }   // not built yet
char *acc_trans(char *string) { return string; }           // not built yet
char *tranchstr(char *chordstring, int) { return chordstring; }  // not built yet


// ---- grammar ----

// ---- services that bars and measure completion call ----

// ---- block heights ----
void calc_block_heights() {}  // not built yet

// ---- tablature ----
void tab2tabnote() {}  // not built yet

// ---- multirests ----
void combine_rests(int) {}  // not built yet

// ---- measure extraction ----
void chk_x_arg(const char *, int *start_p, int *end_p) { *start_p = 1; *end_p = -1; }  // not built yet
void extract(int, int) {}  // not built yet


// ---- transposition, chord lists ----
void transgroups() {}  // not built yet
void makechords() {}   // not built yet

// ---- horizontal layout ----
void setnotes() {}   // not built yet
void setgrps() {}    // not built yet
void restsyl() {}    // not built yet
void abshorz() {}    // not built yet
void beamstem() {}   // not built yet

// ---- vertical layout ----
void stuff() {}        // not built yet
void relvert() {}      // not built yet
void absvert() {}      // not built yet
void fix_locvars() {}  // not built yet
ATEND_INFO Atend_info;  // not built yet

// ---- PostScript output ----
void print_music() {}  // not built yet
void trailer() {}      // not built yet
short Pagenum = 1;     // not built yet
int Last_pagenum = 1;  // not built yet

// ---- MIDI output ----
void gen_midi(const char *) {}  // not built yet


// ---- grammar: families whose services are not built yet ----
