// An internal string turned back into input notation, for the dump, grid
// names, MIDI text events and messages.
#pragma once

// The text of `string` after its header as the input would write it:
// verbose 1 spells out every escape, pagenum 1 prints the page-number
// escapes as the current numbers, modifier MOD_CHORD, MOD_ANALYSIS or
// MOD_FIGBASS writes those strings in their compact notation.  The result
// is owned here and stays valid until the next call; a null string gives "".
const char *ascii_str(const char *string, int verbose, int pagenum, int modifier);
