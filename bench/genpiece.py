#!/usr/bin/env python3
"""Writes a large valid qev piece to standard output.

    genpiece.py [--abc] STAFFS MEASURES

Every staff gets, measure after measure, a rotation of four 4/4 bars:
quarter notes, beamed eighths, chords with a rest, and a half note with a
dotted rhythm.  No lyrics.  Staffs below the first alternate treble and
bass clef so that octaves stay readable.  More than twelve staffs are
scaled down (scale) so that a score still fits on a letter page.

With --abc the same music is written in ABC instead, for comparing with
abcm2ps: one voice per staff, each on its own staff with nothing joining
them (as qev's staffs are by default), the same clefs, pitches, rhythms,
chords, rests and beams (the four eighths under one beam), the bars ended
by a final bar line, letter paper, and lines broken by the program, not by
the source (%%continueall).  abcm2ps keeps its own size for many staffs:
it lets a score taller than the page run off the page, and scaled down as
far as qev's piece it overflows its line buffers and writes a broken
document.
"""
import math
import sys

PATTERNS = [
    "4c;d;e;f;",
    "8g bm;a;b;c+ ebm;4d+;r;",
    "4ceg;r;ceg;cfa;",
    "2e;4.g;8f;",
]
BASS = [
    "4c;d;e;f;",
    "8g- bm;a-;b-;c ebm;4d;r;",
    "4c-eg;r;c-eg;c-fa;",
    "2e;4.g;8f;",
]


# The same four measures in ABC (L:1/8; C is middle C, as qev's c on a
# treble staff; a bass staff's c is an octave lower).
ABC_PATTERNS = [
    "C2 D2 E2 F2",
    "GABc d2 z2",
    "[CEG]2 z2 [CEG]2 [CFA]2",
    "E4 G3 F",
]
ABC_BASS = [
    "C,2 D,2 E,2 F,2",
    "G,,A,,B,,C, D,2 z2",
    "[C,,E,G,]2 z2 [C,,E,G,]2 [C,,F,A,]2",
    "E,4 G,3 F,",
]
# Measures per source line of each voice.
ABC_LINE = 8


def fit_scale(staffs):
    """The scale at which a score of all the staffs fits on a letter page:
    at full size a staff and its spacing take about 3/4 inch and a page
    leaves 10 inches for the music; 1 when they fit as they are."""
    return min(1.0, math.floor(100 * 9.0 / (0.75 * staffs)) / 100)


def write_abc(out, staffs, measures):
    out.write("X:1\nM:4/4\nL:1/8\n")
    out.write("%%pagewidth 8.5in\n%%pageheight 11in\n%%continueall 1\n")
    out.write("%%%%score %s\n" % " ".join(str(s) for s in range(1, staffs + 1)))
    for s in range(1, staffs + 1):
        out.write("V:%d clef=%s\n" % (s, "bass" if s % 2 == 0 else "treble"))
    out.write("K:C\n")
    for first in range(0, measures, ABC_LINE):
        last = min(first + ABC_LINE, measures)
        for s in range(1, staffs + 1):
            table = ABC_BASS if s % 2 == 0 else ABC_PATTERNS
            bars = []
            for m in range(first, last):
                bars.append(table[(m + s) % 4] + (" |]" if m == measures - 1 else " |"))
            out.write("[V:%d] %s\n" % (s, " ".join(bars)))


def main():
    args = sys.argv[1:]
    abc = bool(args) and args[0] == "--abc"
    if abc:
        args = args[1:]
    if len(args) != 2:
        sys.exit("usage: genpiece.py [--abc] STAFFS MEASURES")
    staffs, measures = int(args[0]), int(args[1])
    if not 1 <= staffs <= 40 or measures < 1:
        sys.exit("STAFFS must be 1..40 and MEASURES at least 1")
    out = sys.stdout
    if abc:
        write_abc(out, staffs, measures)
        return
    out.write("score\n  staffs=%d\n  time=4/4\n" % staffs)
    if fit_scale(staffs) < 1:
        out.write("  scale=%.2f\n" % fit_scale(staffs))
    for s in range(2, staffs + 1, 2):
        out.write("staff %d\n  clef=bass\n" % s)
    out.write("music\n")
    for m in range(measures):
        for s in range(1, staffs + 1):
            table = BASS if s % 2 == 0 else PATTERNS
            out.write("%d: %s\n" % (s, table[(m + s) % 4]))
        out.write("endbar\n" if m == measures - 1 else "bar\n")


if __name__ == "__main__":
    main()
