// Phrase marks onto groups: each phrase of every staff gets its voice, the
// first and last note groups it covers and a side; phrases that cover no
// usable notes are removed with a warning.  A step of the stuff pass, run
// before any item gets horizontal coordinates or is cut at a score end.
#pragma once

struct MAINLL;
struct STAFF;
struct STUFF;

// Walks the main list and handles every phrase of every staff.
void setphrases();
// Chooses the voice (or splits the phrase in two) and sets its groups.
void phrasestuff(MAINLL *mll_p, STUFF *stuff_p);
// Sets the groups and side of a phrase for voice index vidx (0..2); the
// hint flag adds the advice to name one voice to the removal warning.
void set1phrase(MAINLL *mll_p, STUFF *stuff_p, int vidx, int hint);
// Warns that the phrase covers no notes in its "first" or "last" measure.
void invalid_phrase(const STUFF *stuff_p, const char *which, int hint);
// Unlinks the item from the staff's stuff list and frees it.
void rmstuff(STAFF *staff_p, STUFF *stuff_p);
