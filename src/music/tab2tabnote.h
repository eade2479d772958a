// Tablature to notes: every tablature staff is paired with the staff just
// above it, its tabnote staff.  Each voice of the tabnote staff that the
// input left empty (one measure space) is written from the tablature: the
// sounding pitch of each string and fret, spelled in the tabnote staff's
// key, grace notes for bent notes, slides and bends as slurs.
#pragma once

// The pass over the whole main list; run only while no error was counted.
void tab2tabnote();
