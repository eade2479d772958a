// The built-in tables of fonts 1..116, generated into fontdata.cpp by
// tools/gen_fontdata.py; init_psfont_metrics copies them into Fontinfo.
#pragma once

constexpr int NUM_BUILTIN_FONTS = 116;

struct BUILTIN_FONT {
    const char *psname;
    short numchars;
    const char **names;
    short *widths;
    short *heights;
    short *ascents;
    float fontheight;   // inches at 12 points
    float fontascent;
};

extern const BUILTIN_FONT Builtin_fonts[NUM_BUILTIN_FONTS];  // fonts 1..116 in order
