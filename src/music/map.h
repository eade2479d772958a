// Chord-at-a-time input maps and group linking: a finished music line's
// groups go to the measure's STAFF records, either whole to every named
// staff and voice, or note by note through bracketed maps.
//
// Grammar call points: "[" begin_map(); after each item map_item();
// "]" end_map(); at the line's colon Doing_tab_staff = is_tab_range();
// at the end of the group list link_groups(); a line dropped after a
// syntax error: drop_maps() (maps of a line that was never linked are
// also dropped when the next line begins its maps or reaches its colon).
#pragma once

struct SSV;
struct SVRANGELIST;
struct TIMELIST;

// One staff/voice item of a map.
struct MAPITEM {
    SVRANGELIST *list_p = nullptr;  // the item's staff/voice range list
    MAPITEM *next = nullptr;
};

// One bracketed map: serves chords with exactly `count` notes.
struct MAP {
    int count = 0;
    MAPITEM *list_p = nullptr;
    MAP *next = nullptr;
};

constexpr int IS_VOICE_INPUT = 0;
constexpr int IS_CHORD_INPUT = 1;

extern MAP *Map_p;  // maps of the line being parsed; NULL for a plain line

void begin_map();
void map_item();
void end_map();
// Links or distributes Curr_gs_list_p to the measure's STAFF records.
void link_groups();
// The SSV giving the timeunit in force for the line's staffs and voices.
SSV *get_dflt_timeunit_ssv();
// 1 when two additive time lists have equal length and values.
int timelists_equal(const TIMELIST *a_p, const TIMELIST *b_p);
// 1 when the line's staffs are tablature staffs.
int is_tab_range();
// Input style of a voice in the current measure (IS_VOICE_INPUT ...).
int input_style(int staff, int voice);
void reset_input_style();
// Drops the maps of a line that is not linked (syntax-error recovery).
void drop_maps();
