// Keymaps: named tables of pattern and replacement pairs that rewrite text,
// selected per kind of string by the keymap parameters and inside a string
// by \m(name).  Print strings are mapped while parsing; every other string
// by one pass over the main list after parsing.
#pragma once

#include <string>
#include <vector>

constexpr int MAX_KEYMAPS = 100;  // named maps besides the default one

// One pair; both strings are kept in their normalised form (see keymap.cpp).
struct KEYMAP_ENTRY {
    std::string pattern;
    std::string replacement;
    int pattlen = 0;    // bytes of the normalised pattern
    int repllen = 0;    // bytes of the normalised replacement
};

struct KEYMAP {
    char *name = nullptr;                 // the map's name
    std::vector<KEYMAP_ENTRY> entries;    // pairs, sorted once prepared
    int count = 0;                        // pairs in use
    int first_index[160] = {};            // per first glyph 32..191: first sorted entry, -1 none
    int prepared = 0;                     // 1 once sorted and indexed
};

extern KEYMAP *Maplist_p;    // MAX_KEYMAPS + 1 slots, slot 0 the empty default map; null before any map
extern int Num_keymaps;      // slots in use
extern int Curr_keymap;      // slot being defined
extern int Longest_pattern;  // greatest pattlen of all pairs
extern int Keymap_used;      // set once a keymap parameter or \m( ) is used

// Starts defining the map `name` (a redefinition empties the old one).
void new_keymap(const char *name);
// Adds one pair (raw strings from the grammar, which hands them over) to the map being defined.
void add_to_keymap(char *pattern, char *replacement);
// Slot + 1 of the map of that name, 0 for none (reported when maps exist).
int keymap_handle(const char *name);
// The map of that name, or null.
KEYMAP *get_keymap(const char *name);
// Name of slot `index`, "" when not in use.
const char *keymap_name(int index);
// Maps a print-statement string with the printkeymap in force; returns the
// string to use (the old one is released when it is replaced).
char *map_print_str(char *string);
// Maps every stored string of the main list; only does work when Keymap_used.
void map_all_strings();
// Maps one internal string with `map` (null: only \m( ) switches apply);
// returns `string` itself when nothing changes, else a new malloc'd string.
char *map_string(char *string, KEYMAP *map, const char *file, int line);
// Forgets every map (for runs of several inputs in one process and for tests).
void reset_keymaps();
