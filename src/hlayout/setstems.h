// Stem directions of every group, by voice scheme, user directions, beamed
// sets and note positions.
#pragma once

// The sub-pass; setnotes calls it after locnotes.
void setstems();
