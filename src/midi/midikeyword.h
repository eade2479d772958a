// The keyword=value form of MIDI directives: splitting a directive and
// matching a typed keyword, which may be abbreviated, against the keywords.
#pragma once

// Splits a directive's text (the part of a midi item's string after its two
// header bytes): skips leading blanks and tabs, takes the keyword up to a
// blank, tab, '=' or the end, then the value from the first character after
// the next '=' that is neither a blank nor a tab.  Returns 1 with the three
// outputs set; 0 (outputs untouched) for an empty keyword, no '=' or
// nothing but blanks after it.  Reports nothing.
int getkeyword(const char *text, const char **key_p, int *leng_p, const char **arg_p);
// 1 when the typed word of `leng` characters stands for `keyword`: at
// least 3 characters, none more than the keyword has, and a prefix of it
// (case-sensitive).
int matches(const char *typed, int leng, const char *keyword);
// The full keyword a typed word stands for, the first match in the fixed
// keyword order ("program", "tempo", "onvelocity", "channel", "parameter",
// "offvelocity", "hex", "text", "copyright", "name", "instrument",
// "marker", "cue", "seqnum", "port", "chanpressure"); NULL for none.
const char *midi_keyword(const char *typed, int leng);
