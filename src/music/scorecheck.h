// Whole-score checks and feeds that run right after parsing: the side of
// the first page with the left- and right-page forms of the headers and
// footers, the check for music contexts that hold only prints, lines or
// curves, the new scores that staff-layout changes force, and the MIDI
// leading measure.
#pragma once

struct MAINLL;
struct BLOCKHEAD;

// Side of the first page (1 left, 2 right) from the -p side (0 none) and
// the firstpage and panelsperpage parameters given before the music; fills
// the left- and right-page blocks the input did not give from the plain
// header and footer blocks.  The driver keeps the result in Firstpageside.
int set_firstpageside(int side);
// Completes one family of blocks: unless the input gave them, the left and
// right forms become copies of the generic block (when that was given).
void set_leftright(int generic_bit, int left_bit, int right_bit, const BLOCKHEAD *generic_p,
                   BLOCKHEAD *left_p, BLOCKHEAD *right_p);
// The pass: reports music contexts of only prints, lines and curves,
// inserts a FEED ahead of the next measure wherever the visible staffs,
// their lines or scale, or the number of staffs change, and in MIDI mode
// puts a leading measure of spaces ahead of the first measure.  Leaves the
// parameter store holding the values in force at the end of the piece.
void chk_vis_feed();
// One measure of measure spaces for staffs from..to (none when from > to),
// linked after `after`, closed by an invisible bar (a repeat start in MIDI
// mode when the piece's first repeat sign closes a repeat) when addbar is 1.
// Returns the last record inserted (`after` when none).
MAINLL *add_pre_meas(MAINLL *after, int from, int to, int addbar);
