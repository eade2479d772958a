// The rectangle table: the rectangles already taken while the layout stacks
// items so that they do not collide.  Entries are reached by index only, so
// growing the table never leaves a caller holding a pointer into old storage.
#pragma once

#include <vector>

// One occupied rectangle, inches; +-1000 stands for an unbounded side.
struct RECTAB {
    float n = 0;
    float s = 0;
    float e = 0;
    float w = 0;
    short relevant = 0;   // work flag: matters for the item being placed
    short tried = 0;      // work flag: tried as a place to rest against
};

extern std::vector<RECTAB> Rectab;   // the table; size() is Rectabsize
extern int Reclim;                   // entries in use
extern int Rectabsize;               // entries allocated

// Room for 100 entries, none in use.
void init_rectab();
// Counts the entry at index Reclim that the caller has filled; grows the
// table by 100 when fewer than two free entries would remain, so the entry
// at the new Reclim always exists.
void inc_reclim();
// Releases the table.
void free_rectab();
