// Group, note and syllable records: GRPSYL is one group of one voice in one
// measure (notes, rest, space, measure-long group) or one lyric syllable;
// NOTE is one note of a group; SLURTO one slur target of a note.
#pragma once

#include "core/defines.h"
#include "core/rational.h"

struct NOTE;

// One slur target of a note.
struct SLURTO {
    char letter = 0;            // target letter; 0 slide from/to nowhere; 'U' not given yet
    short octave = 0;           // octave, IN_UPWARD .. OUT_DOWNWARD, UNSPEC_OCTAVE
    short slurstyle = 0;        // line type
    short slurdir = 0;          // UNKNOWN, UP, DOWN
    short slurred_to_voice = 0; // 0 none given
};

// A group or a syllable.  The small codes that are bit fields in a packed
// layout are plain integers here; each holds only the values listed.
struct GRPSYL {
    RATIONAL fulltime;              // 0 for a grace group
    float c[NUMCTYPE] = {};
    float padding = 0;              // inches at staff scale 1
    float stemlen = 0;              // inches; -1.0 none given
    float stemx = 0;
    float tupextend = 0;
    float ho_value = 0;             // steps, with HO_VALUE
    float xdotr = 0;
    float beamslope = 0;            // degrees; 90.0 none given
    float *restc = nullptr;         // coordinate array of a rest's symbol
    const char *inputfile = nullptr;
    char **withlist = nullptr;      // nwith internal strings
    char *syllable = nullptr;       // internal string of a syllable
    GRPSYL *prev = nullptr;
    GRPSYL *next = nullptr;
    GRPSYL *gs_p = nullptr;         // next member of the same CHORD
    NOTE *notelist = nullptr;       // nnotes notes, top down
    int inputlineno = 0;
    short staffno = 0;
    short vno = 0;                  // voice 1..3; a syllable's verse
    short basictime = 0;            // 1, 2, 4 .. 256; 0 dbl whole; -1 quad; multirest -N
    short dots = 0;
    short tupcont = 0;
    short pvno = 0;
    short nnotes = 0;
    short slash_alt = 0;            // slashes 1..8; -N alt N; 0 none
    short nwith = 0;
    short restdist = 0;             // NOTSET none
    short sylposition = 0;          // NOTSET none
    short clef = 0;                 // NOCLEF none
    short headshape = 0;            // 0 none
    short stemto_idx = 0;
    char phplace[7] = {};           // place of each phrase mark beginning here

    short ho_usage = 0;             // HO_NONE .. HO_VALUE
    short is_meas = 0;
    short grpsyl = 0;               // GROUP, SYLLABLE
    short tuploc = 0;               // NOITEM .. LONEITEM
    short grpcont = 0;              // NOTES, REST, SPACE
    short grpvalue = 0;             // NORMAL, ZERO
    short grpsize = 0;              // NORMAL, SMALL
    short uncompressible = 0;
    short beamloc = 0;              // NOITEM .. LONEITEM
    short stemdir = 0;              // UNKNOWN, UP, DOWN
    short tupside = 0;              // PL_ABOVE, PL_BELOW, PL_UNKNOWN
    short curveflags = 0;           // 1 starts, 2 ends, 3 passes over
    short nphs = 0;                 // 0..7
    short nephs = 0;                // 0..7
    short printtup = 0;             // PRINTTUP_NO .. PRINTTUP_NUM
    short tie = 0;
    short normwith = 0;
    short roll = 0;                 // NOITEM .. LONEITEM
    short rolldir = 0;              // UNKNOWN, UP, DOWN
    short beamto = 0;               // CS_SAME, CS_ABOVE, CS_BELOW
    short beam_done = 0;
    short stemto = 0;               // CS_SAME, CS_ABOVE, CS_BELOW
    short breakbeam = 0;
    short accs_placed = 0;
    short attrcopied = 0;
    short csb_stempad = 0;
    short alignrests = 0;
    short clef_east = 0;
};

// One note of a group.  On a tablature staff `letter`, `acclist`, `octave`
// and `stepsup` carry the string, fret and bend (see below).
struct NOTE {
    float *c = nullptr;             // the note's own coordinate array
    float accwest = 0;
    float ydotr = 0;
    float lparenwest = 0;
    float rpareneast = 0;
    SLURTO *slurtolist = nullptr;
    short nslurto = 0;
    char letter = 0;                // 'a'..'g'; tab: string (letter, later number)
    // Up to four accidentals as (font, code) byte pairs, ended by a 0 font;
    // read the bytes as unsigned.  Tab: [0] is the fret after the tab pass.
    char acclist[8] = {};
    // Octave 0..9 (parse-time codes until the bar); on a tablature staff
    // the packed bend: whole steps * 4096 + numerator * 64 + denominator.
    // An int, so whole steps above 15 are not lost.
    int octave = 0;
    short stepsup = 0;              // tab as parsed: ticks * 256 + fret
    unsigned char headfont = 0;     // 117..119
    unsigned char headchar = 0;

    short notesize = 0;             // NORMAL, SMALL
    short tie = 0;
    short tiestyle = 0;             // line type
    short tiedir = 0;               // UNKNOWN, UP, DOWN
    short tied_to_voice = 0;
    short tied_from_other = 0;
    short slurred_from_other = 0;
    short acc_paren = 0;            // tab: fret in parentheses
    short note_paren = 0;
    short is_bend = 0;
    short smallbend = 0;
    short headshape = 0;            // 1..31; 0 the group's applies
    short inhibitprint = 0;
};
