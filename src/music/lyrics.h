// Lyrics: verse numbering, splitting verse strings into syllables, the
// rhythm derived from the music, lyric fonts carried across measures, the
// syllable lists hung on the measure's STAFF records, verse counting and
// syllable widths.
#pragma once

struct GRPSYL;
struct MAINLL;
struct SSV;

extern int Maxverses;             // distinct verse numbers, summed over the three places
extern short Derive_staff;        // staff whose rhythm the current line derived; -1 none
extern short Derive_voice;        // its voice; -1 none

// Records one verse range for the next verse string; (-1, -1): no number given.
void lyr_verse(int first, int last);
// Hands one verse string (raw, as the grammar made it) to every staff of the line.
void proc_lyrics(GRPSYL *template_p, char *string);
// The rhythm template derived from the music, or NULL after an error.
GRPSYL *derive_lyrtime();
// The line gave its own time list.
void not_derived();
// The parameter record whose timeunit serves a syllable given no time value.
SSV *get_lyr_dflt_timeunit_ssv();
// lyricsfont (style) / lyricssize changed for `staff` (0: score context).
void setlyrfont(int staff, int font);
void setlyrsize(int staff, int size);
// A bar line closed the measure: hangs the collected lists on the STAFF
// nodes from mll_p onward.
void attach_lyrics2staffs(MAINLL *mll_p);
// A bar line: verse numbering starts again at 1.
void lyr_new_bar();
// After parsing: counts the verses for the layout.
void set_maxverses();
// Widths in inches of a syllable's caret leading part, main part and caret
// trailing part (placement).
void sylwidth(const char *syl, double *pre_p, double *main_p, double *post_p);
// Moves a syllable's west and east edges out over its plain leading and
// trailing parts (printing).
void lyr_compensate(GRPSYL *syl_p);
