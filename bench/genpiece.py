#!/usr/bin/env python3
"""Writes a large valid qev piece to standard output.

    genpiece.py STAFFS MEASURES

Every staff gets, measure after measure, a rotation of four 4/4 bars:
quarter notes, beamed eighths, chords with a rest, and a half note with a
dotted rhythm.  No lyrics.  Staffs below the first alternate treble and
bass clef so that octaves stay readable.
"""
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


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: genpiece.py STAFFS MEASURES")
    staffs, measures = int(sys.argv[1]), int(sys.argv[2])
    if not 1 <= staffs <= 40 or measures < 1:
        sys.exit("STAFFS must be 1..40 and MEASURES at least 1")
    out = sys.stdout
    out.write("score\n  staffs=%d\n  time=4/4\n" % staffs)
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
