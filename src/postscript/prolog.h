// The prolog: the fixed PostScript block that defines the two music fonts,
// one procedure per music character and the drawing procedures the pages
// call.  Its text is joined at build time from the .ps files beside this
// header (in the order of prolog_parts.txt).
#pragma once

// The whole prolog, lines ended by newlines, the last one too.
extern const char prolog_text[];

// Writes the prolog to standard output, once per run, before the first
// page; it goes out even while page output is silenced.  Returns false when
// the write failed.
bool ps_prolog();
