// User-defined music symbols: new characters of font 119 ("Mfont2") and
// redefinitions of music characters, made by symbol contexts.
#pragma once

constexpr int MAX_USER_SYMS = 160;    // slots of each music font (codes 32..191)
constexpr int USYM_LIMIT = 30000;     // largest bounding-box coordinate, 1/300 step

// One symbol.  Coordinates are in 1/300 of a step (1/24 inch at staff scale 1).
struct USER_SYMBOL {
    char *name = nullptr;
    char *postscript = nullptr;   // the drawing as written in the input
    short llx = 0, lly = 0, urx = 0, ury = 0;
    short stem_up = 0, stem_down = 0;
    unsigned char flags = 0;      // USYM_* bits
};
using USYM = USER_SYMBOL;
constexpr int USYM_POSTSCRIPT = 1;
constexpr int USYM_BBOX = 2;
constexpr int USYM_STEMOFFSET = 4;

struct USERFONT {
    int count = 0;                    // slots in use; for font 119 the next free index
    USYM syms[MAX_USER_SYMS];         // indexed by code - 32
};

extern USERFONT *Userfonts;   // fonts 117, 118, 119 (index font - 117); null before any symbol
extern int Usym_font;         // font of the symbol being defined, 0 when none is to be finished
extern int Usym_code;         // its slot index, code - 32
extern int Usym_override;     // 1 when an existing character is redefined
extern int Curr_usym_font;    // font that receives new symbols
extern USER_SYMBOL *Curr_usym_p;  // symbol being defined in a symbol context, or null

// Starts a symbol context: the slot the grammar fills.
USYM *alloc_usym(const char *name);
// Ends it: checks the slot and derives the character's metrics.
void define_usym(USYM *usym_p);
// postscript = "...", bbox = ..., ystemoffset = ... of the symbol being defined.
void usym_postscript(char *text);
void usym_bbox(int llx, int lly, int urx, int ury);
void usym_stemoffset(int up, int down);
// 1/300-step units to the metric tables' 1/1000 inch at 12 points.
int fcu2ff(int units);
// Forgets every user symbol (for runs of several inputs in one process and for tests).
void reset_usyms();
