#!/usr/bin/python3
"""Writes src/postscript/glyphs_derived.ps: the outlines of the music glyphs
whose shapes are curves drawn by hand in an engraving font rather than
figures of lines, circles and arcs: the G, F and C clefs, the flag, the
flat, the quarter rest, common time, the trill sign, the segno, the turn and
the mordent.

They are taken from the Emmentaler font (20-point design) of the Debian
package lilypond-fonts, released under the SIL Open Font License 1.1; the
licence travels with the generated file (src/postscript/glyphs_derived.OFL).
The font's reserved names are not used for our fonts.

    /usr/bin/python3 tools/gen_glyphs.py [--font FILE] [-o FILE]

Needs python3-fonttools.  Building qev needs only the generated file; this
tool is run again only to regenerate it, and rerunning it reproduces the
file byte for byte.

Units.  The source font has 1000 units to the em and a staff space of 250
units; the music fonts of the prolog have a staff space of 600 units, so
every outline is scaled by 600 / 250 = 2.4, the same for all glyphs.

Placement.  Each outline is moved so that its origin and anchor fall where
the drawing code expects them (ANCHORS below), then, if it would pass the
glyph's box (the measures the layout gives the character, BOXES below), it
is shrunk uniformly about its anchor until it fits.  Each outline becomes a
procedure of the font dictionary that draws the filled outline (nonzero
winding, as the source font fills it) in the glyph's own frame.
"""

import argparse
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

DEFAULT_FONT = "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf"
OUTPUT = "src/postscript/glyphs_derived.ps"

SCALE = 600.0 / 250.0

# routine, source glyph, font dictionary, anchor: which point of the source
# outline goes where.  "x" is one of origin (the source's x = 0), left,
# right or centre of the outline's bounds; "y" likewise origin, bottom, top
# or centre.  The value after it is where that point lands in our units.
ANCHORS = [
    # The G clef curls round the G line, which is the origin; it is centred
    # in its box.
    ("out_gclef", "clefs.G", "centre", -25, "origin", 0),
    # The F clef: its dots straddle the F line, the origin; centred in the
    # room between the ball's left edge (-950) and the dots' right (800).
    ("out_fclef", "clefs.F", "centre", -75, "origin", 0),
    # The C clef: centred on the C line; its thick bar starts at -750.
    ("out_cclef", "clefs.C", "left", -750, "origin", 0),
    # The flag of a stem pointing down: it leaves the stem's end, the
    # origin's height, at x = -315 and rises to the right.
    ("out_flag", "flags.d3", "left", -315, "bottom", 0),
    # The flat: the stem's left edge at -250 - halflwid, the loop's foot on
    # the note's line.
    ("out_flat", "accidentals.flat", "left", -285, "origin", 0),
    # The quarter rest stands on the origin with its top at 950.
    ("out_4rest", "rests.2", "centre", -25, "top", 950),
    ("out_com", "timesig.C44", "centre", 0, "centre", 0),
    ("out_tr", "scripts.trill", "centre", 0, "bottom", 0),
    ("out_sign", "scripts.segno", "centre", 0, "centre", 0),
    ("out_turn", "scripts.turn", "centre", 0, "centre", 0),
    ("out_mor", "scripts.prall", "centre", 0, "centre", 0),
]

# The box each outline must stay inside, llx lly urx ury, in our units: the
# G clef's is the box of its glyph; the others are the character measures of
# the program's metric tables (width centred on the origin, ascent above,
# descent below), less 10 units.
BOXES = {
    "out_gclef": (-915, -1605, 865, 3015),
    "out_fclef": (-994, -1790, 994, 724),
    "out_cclef": (-843, -1329, 843, 1329),
    "out_flag": (-320, 0, 400, 1689),
    "out_flat": (-364, -494, 364, 1185),
    "out_4rest": (-397, -969, 397, 1070),
    "out_com": (-627, -732, 627, 724),
    "out_tr": (-793, -91, 793, 1084),
    "out_sign": (-742, -912, 742, 904),
    "out_turn": (-724, -422, 724, 415),
    "out_mor": (-731, -372, 731, 364),
}


def fmt(v):
    """A coordinate rounded to the nearest unit (a hundredth of a point at
    scale 1), without a sign on zero."""
    r = int(round(v))
    return str(0 if r == 0 else r)


def place(glyphset, routine, gname, xa, xto, ya, yto):
    pen = RecordingPen()
    glyphset[gname].draw(pen)
    bp = BoundsPen(glyphset)
    glyphset[gname].draw(bp)
    x0, y0, x1, y1 = bp.bounds
    ax = {"origin": 0.0, "left": x0, "right": x1, "centre": (x0 + x1) / 2}[xa]
    ay = {"origin": 0.0, "bottom": y0, "top": y1, "centre": (y0 + y1) / 2}[ya]
    s = SCALE
    # Shrink about the anchor until the bounds fit the box.
    bx0, by0, bx1, by1 = BOXES[routine]
    for lo, hi, a, to, blo, bhi in ((x0, x1, ax, xto, bx0, bx1), (y0, y1, ay, yto, by0, by1)):
        if lo < a and to + (lo - a) * s < blo:
            s = min(s, (to - blo) / (a - lo))
        if hi > a and to + (hi - a) * s > bhi:
            s = min(s, (bhi - to) / (hi - a))

    def tx(p):
        return (xto + (p[0] - ax) * s, yto + (p[1] - ay) * s)

    lines = []
    for op, pts in pen.value:
        if op == "moveTo":
            x, y = tx(pts[0])
            lines.append(f"  {fmt(x)} {fmt(y)} moveto")
        elif op == "lineTo":
            x, y = tx(pts[0])
            lines.append(f"  {fmt(x)} {fmt(y)} lineto")
        elif op == "curveTo":
            if len(pts) != 3:
                sys.exit(f"gen_glyphs: {gname}: unexpected curve of {len(pts)} points")
            coords = " ".join(f"{fmt(a)} {fmt(b)}" for a, b in map(tx, pts))
            lines.append(f"  {coords} curveto")
        elif op == "qCurveTo":
            sys.exit(f"gen_glyphs: {gname}: quadratic outlines are not expected")
        elif op in ("closePath", "endPath"):
            lines.append("  closepath")
        else:
            sys.exit(f"gen_glyphs: {gname}: unknown pen operation {op}")
    return s, lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", default=DEFAULT_FONT)
    ap.add_argument("-o", "--output", default=OUTPUT)
    args = ap.parse_args()

    font = TTFont(args.font)
    glyphset = font.getGlyphSet()
    out = []
    out.append("% Generated by tools/gen_glyphs.py from the outlines of the Emmentaler-20")
    out.append("% font (Debian package lilypond-fonts); do not edit.  Regenerate with")
    out.append("%     /usr/bin/python3 tools/gen_glyphs.py -o src/postscript/glyphs_derived.ps")
    out.append("%")
    out.append("% These outlines are derived from Font Software copyright (c) 1996-2017")
    out.append("% The LilyPond authors, licensed under the SIL Open Font License, Version")
    out.append("% 1.1, with the Reserved Font Names \"Emmentaler\" and \"Feta\", which are")
    out.append("% not used for the fonts defined here.  The licence is in the file")
    out.append("% glyphs_derived.OFL beside this one; these outlines remain under it.")
    out.append("%")
    out.append("% Each procedure adds one glyph's outline to the path, in the glyph's")
    out.append("% own frame in font units (600 to a staff space), and fills it.")
    for routine, gname, xa, xto, ya, yto in ANCHORS:
        s, lines = place(glyphset, routine, gname, xa, xto, ya, yto)
        note = "" if abs(s - SCALE) < 1e-9 else f", shrunk to {s / SCALE:.3f} to fit its box"
        out.append("")
        out.append(f"% {gname}{note}")
        out.append(f"/{routine} {{")
        out.append("  newpath")
        out.extend(lines)
        out.append("  fill")
        out.append("} bind def")
    text = "\n".join(out) + "\n"
    with open(args.output, "w", encoding="ascii", newline="\n") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
