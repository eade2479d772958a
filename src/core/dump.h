// The debug dump of the main list (debug level 128) and record-code names.
#pragma once

// Writes every record of the main list, then the header and footer blocks,
// to standard error; nothing unless debug level 128 is on.
void print_mainll();
// "S_SSV" .. "S_BLOCKHEAD" for record codes 0..9, else "unknown".
const char *stype_name(int stype);
