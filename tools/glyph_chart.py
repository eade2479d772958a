#!/usr/bin/env python3
"""Draws the music glyphs of the prolog, to look at or to measure.

    tools/glyph_chart.py chart [-o FILE]     a PostScript glyph chart: every
                                             character of both music fonts on
                                             a staff, with its box in gray
    tools/glyph_chart.py measure             prints each glyph's ink box in
                                             font units, measured by
                                             Ghostscript's bbox device

Render the chart at 8x to judge the glyphs:
    gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r576 -sOutputFile=chart.png chart.ps

The prolog is read from its parts in src/postscript, in the order of
src/postscript/prolog_parts.txt, as the build joins them.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PSDIR = os.path.join(ROOT, "src", "postscript")

# What the document driver writes right after the prolog and the short
# notes need.
AFTER_PROLOG = "/flagsep 1.60 300 mul def\t % 1.60 stepsizes\n"


def prolog_text():
    with open(os.path.join(PSDIR, "prolog_parts.txt"), encoding="ascii") as fh:
        parts = [l.strip() for l in fh if l.strip()]
    text = ""
    for p in parts:
        with open(os.path.join(PSDIR, p), encoding="ascii") as fh:
            text += fh.read()
    return text


def glyphs():
    """(font, glyph name, character name) for every glyph, in font order,
    read from the character procedures of the prolog."""
    out = []
    for m in re.finditer(r"^/(\S+) \{ \((\\?.)\) printmchar([01]) \} def$", prolog_text(), re.M):
        name, ch, font = m.group(1), m.group(2)[-1], int(m.group(3))
        out.append((font, name, ch))
    return out


def ps_string(s):
    return "(" + s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def chart():
    """A chart page per font: each glyph at 2x (20 points) on a five-line
    staff, its box drawn in gray, its name below."""
    gl = glyphs()
    ps = ["%!PS-Adobe-3.0", "%%Pages: 2", "%%EndComments", prolog_text(), AFTER_PROLOG]
    cols, cellw, cellh, sc = 11, 52, 104, 2
    for font in (0, 1):
        page = [g for g in gl if g[0] == font]
        ps.append(f"%%Page: {font + 1} {font + 1}")
        ps.append("/Helvetica findfont 6 scalefont setfont")
        ps.append(CHARTBOX.replace("K", str(sc * 10 / 1000)))
        for i, (_, name, ch) in enumerate(page):
            x = 32 + (i % cols) * cellw
            y = 720 - (i // cols) * cellh
            ps.append(f"gsave 0.3 setlinewidth 0.6 setgray")
            ps.append(f"{x - 24} {y} {x + 24} 5 1 {sc} staff")
            ps.append(f"{x} {y} mfont{font} /Mcbbox{font} get /{cname(ch)} get chartbox grestore")
            ps.append(f"{x} {y} {sc} {name}")
            ps.append(f"{x - 24} {y - 48} moveto {ps_string(name)} show")
        ps.append("showpage")
    ps.append("%%EOF")
    return "\n".join(ps) + "\n"


# x y box  ->  the glyph box about (x, y), thin, in purple
CHARTBOX = """/chartbox {
  aload pop /ury exch def /urx exch def /lly exch def /llx exch def pop pop
  /cy exch def /cx exch def
  0.2 setlinewidth 0.5 0 0.5 setrgbcolor
  newpath cx llx K mul add cy lly K mul add moveto
  cx urx K mul add cy lly K mul add lineto
  cx urx K mul add cy ury K mul add lineto
  cx llx K mul add cy ury K mul add lineto closepath stroke
} def"""

CHARNAMES = {"1": "one", "2": "two", "3": "three", "4": "four", "5": "five", "6": "six",
             "7": "seven", "8": "eight", "9": "nine", "0": "zero", "#": "numbersign",
             "$": "dollar", '"': "quotedbl", "*": "asterisk", ",": "comma", "-": "hyphen",
             ".": "period", "/": "slash", "`": "quoteleft", "'": "quoteright",
             "^": "asciicircum", "&": "ampersand", "!": "exclam", "@": "at"}


def cname(ch):
    return CHARNAMES.get(ch, ch)


def measure_doc(gl):
    """One page per glyph: the glyph's procedure run outside the font
    cache, in a frame of 0.1 point per unit with its origin at (1000, 1000),
    so that the bbox device sees all of its ink."""
    ps = ["%!PS", prolog_text(), AFTER_PROLOG]
    for font, name, ch in gl:
        ps.append(f"gsave 1000 1000 translate .1 .1 scale mfont{font} begin"
                  f" [] 0 setdash 0 setlinecap 0 setlinejoin"
                  f" CharStrings /{cname(ch)} get exec end grestore showpage")
    return "\n".join(ps) + "\n"


def measure():
    """[(font, name, (llx, lly, urx, ury) or None for no ink)] in font units."""
    gl = glyphs()
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "measure.ps")
        with open(path, "w", encoding="ascii") as fh:
            fh.write(measure_doc(gl))
        r = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                            "-dDEVICEWIDTHPOINTS=2000", "-dDEVICEHEIGHTPOINTS=2000", "-dFIXEDMEDIA",
                            path], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("glyph_chart: gs failed:\n" + r.stdout + r.stderr)
    boxes = re.findall(r"^%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)$", r.stderr + r.stdout, re.M)
    if len(boxes) != len(gl):
        sys.exit(f"glyph_chart: {len(boxes)} boxes for {len(gl)} glyphs:\n" + r.stderr)
    out = []
    for (font, name, _), b in zip(gl, boxes):
        v = [float(t) for t in b]
        if v == [0.0, 0.0, 0.0, 0.0]:
            out.append((font, name, None))
        else:
            out.append((font, name, tuple((t - 1000.0) * 10.0 for t in v)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("what", choices=["chart", "measure"])
    ap.add_argument("-o", "--output")
    args = ap.parse_args()
    if args.what == "chart":
        text = chart()
        if args.output:
            with open(args.output, "w", encoding="ascii") as fh:
                fh.write(text)
        else:
            sys.stdout.write(text)
    else:
        for font, name, b in measure():
            print(font, name, "none" if b is None else " ".join(f"{t:.1f}" for t in b))


if __name__ == "__main__":
    main()
