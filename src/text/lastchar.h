// The last printable character of an internal string: lyric extenders,
// the dash strings of syllables and the til texts that end in a wavy or
// plain line all decide by it.
#pragma once

// Code of the last character the walker returns for the string; 0 for no
// string, for one with nothing printable, and when that character is of a
// music font.
int last_char(const char *string);
