// Location tags of records that leave the main list: a pass that replaces
// or drops groups, notes or bars moves the tags bound to their coordinate
// arrays onto the record that takes their place, so that the lines, curves
// and prints that name those tags follow it and never point into a record
// that is freed or off the list.
#pragma once

struct GRPSYL;

// Moves every tag and tag reference of old_p onto new_p, which is
// registered with `coordtype` first when it is not registered yet.  Nothing
// happens when old_p carries no tag.
void move_coord_tags(float *old_p, float *new_p, int coordtype);
// The same for the coordinate arrays of every group, note, rest symbol and
// syllable of the list from list_p on: all go to to_p's group array.
void move_list_tags(GRPSYL *list_p, GRPSYL *to_p);
// Drops the lookup of tag names that the moves build; each pass that moves
// tags calls it at its end, since the table may change between passes.
void end_tag_moves();
