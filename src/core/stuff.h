// Stuff items: text, chord symbols, dynamics, hairpins, music symbols,
// pedal and octave marks, phrase marks, MIDI directives and the computed
// curves of ties, slurs and bends, each on the stuff list of a STAFF.
#pragma once

#include "core/defines.h"

struct GRPSYL;
struct NOTE;

// One point of a computed curve, left to right.
struct CRVLIST {
    float x = 0;
    float y = 0;
    CRVLIST *next = nullptr;
    CRVLIST *prev = nullptr;
};

// Where an item begins.
struct STUFF_START {
    float count = 0;            // beat, counted from 1
    float steps = 0;            // offset in steps after the beat
    short gracebackup = 0;      // grace groups to back up from the beat
};

// Where a "til" clause ends an item.
struct STUFF_END {
    float count = 0;            // beat in the ending measure
    short bars = 0;             // bar lines crossed before the end
    short gracebackup = 0;
    float steps = 0;
};

struct STUFF {
    const char *inputfile = nullptr;
    char *string = nullptr;         // internal string; NULL for hairpins, phrases, curves
    GRPSYL *beggrp_p = nullptr;
    GRPSYL *endgrp_p = nullptr;
    CRVLIST *crvlist_p = nullptr;
    NOTE *begnote_p = nullptr;
    STUFF *next = nullptr;
    STUFF *costuff_p = nullptr;     // the item a carried piece continues
    float c[NUMCTYPE] = {};
    float dist = 0;                 // steps
    float horzscale = 0;            // 1.0 none
    STUFF_START start;
    STUFF_END end;
    int inputlineno = 0;
    short vno = 0;
    short curveno = 0;              // slurtolist index; -1 a tie
    short aligntag = 0;             // -1 none

    short dist_usage = 0;           // SD_NONE, SD_DIST, SD_FORCE
    short all = 0;
    short stuff_type = 0;           // ST_ROM .. ST_MIDI
    short modifier = 0;             // MOD_*; line type for ST_PHRASE
    short place = 0;                // PL_*; for ST_MIDI the voice index 0..2
    short carryin = 0;
    short carryout = 0;
};
