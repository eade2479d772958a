// Stems, flags, tremolo slashes and "with" items.
#pragma once

struct GRPSYL;

void pr_stems(GRPSYL *gs_p);
void pr_flags(GRPSYL *gs_p, double x, double y);
void pr_slashes(GRPSYL *gs_p, double x, double y, int dir, double offset, double slant);
double slash_xlen(GRPSYL *gs_p);
void pr_withlist(GRPSYL *gs_p);
// The mirrored symbol for a with item drawn below the notes, or ch.
int mirror(char *string, int ch, int font);
