// The MIDI settings of measures that measure extraction removes: the
// state-setting midi items move to the start of the measure that receives
// them, so that the kept measures play with the instrument, tempo,
// velocities and controllers that were in force.
#pragma once

struct MAINLL;
struct STUFF;

// Moves every midi item of the removed STAFF record removed_p whose keyword
// is program, tempo, onvelocity, channel, parameter, offvelocity, name,
// instrument, hex, port or chanpressure onto the STAFF of the same staff in
// the measure of receiver_p (a STAFF record of the receiving measure; items
// for all staffs go to receiver_p itself).  Other items stay where they
// are.  A stuff list that leads back to itself is an internal error.
void mv_midi_items(MAINLL *removed_p, MAINLL *receiver_p);
// Moves one item of staff `staffno` to the end of the receiving STAFF's
// stuff list, at the start of the measure, after removing the items there
// of the same kind, voice and scope (a hex item removes nothing).  Returns
// 0, moving nothing, when the receiving measure has no STAFF of that staff.
int mv_skipped_midi(STUFF *stuff_p, int staffno, MAINLL *receiver_p);
