#!/usr/bin/env python3
"""Checks of the prolog, run through Ghostscript.

    prolog_check.py render     the prolog and a glyph chart of every character
                               of both music fonts render with no error
    prolog_check.py boxes      every glyph's ink lies inside its glyph box and
                               each advance is the box width plus 10
    prolog_check.py names      no name the prolog defines shadows an operator
    prolog_check.py linestyle  a glyph drawn under a dashed line with round
                               caps and joins looks as it does without them
    prolog_check.py procs      the drawing procedures outside the fonts draw
                               where they should
    prolog_check.py regen      the derived glyph outlines are what the
                               generator makes (skipped, status 77, when the
                               source font or fontTools is missing)
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import glyph_chart  # noqa: E402

GS = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"]
SKIP = 77


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def run_gs(args, doc):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "doc.ps")
        with open(path, "w", encoding="ascii") as fh:
            fh.write(doc)
        r = subprocess.run(GS + args + [path], capture_output=True, text=True)
    return r


def check_render():
    doc = glyph_chart.chart()
    outs = {}
    for dev in ("bbox", "nullpage"):
        r = run_gs(["-sDEVICE=" + dev], doc)
        outs[dev] = out = r.stdout + r.stderr
        if r.returncode != 0 or "Error" in out or "substitut" in out.lower():
            fail(f"{dev}: gs status {r.returncode}:\n{out}")
    pages = re.findall(r"^%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)$", outs["bbox"], re.M)
    if len(pages) != 2:
        fail(f"expected 2 chart pages, gs reported {len(pages)}")
    for b in pages:
        x0, y0, x1, y1 = map(float, b)
        if x0 < 0 or y0 < 0 or x1 > 612 or y1 > 792:
            fail(f"chart marks outside the paper: {b}")
    names = [g[1] for g in glyph_chart.glyphs()]
    if len(names) != 98 or len(set(names)) != 98:
        fail(f"{len(names)} character procedures, {len(set(names))} distinct; 98 expected")


def prolog_boxes():
    """{glyph name: [advance, 0, llx, lly, urx, ury]} from the box rows."""
    rows = re.findall(r"^(\S+) \[ ([^\]]*) \] setbox$", glyph_chart.prolog_text(), re.M)
    return {n: [float(t) for t in v.split()] for n, v in rows}


def check_boxes():
    boxes = prolog_boxes()
    measured = glyph_chart.measure()
    if len(boxes) != len(measured):
        fail(f"{len(boxes)} box rows for {len(measured)} glyphs")
    bad = []
    for font, name, ink in measured:
        b = boxes.get(name)
        if b is None:
            bad.append(f"{name}: no box")
            continue
        if abs(b[0] - (b[4] - b[2] + 10)) > 1e-6 or b[1] != 0:
            bad.append(f"{name}: advance {b[0]} is not the box width plus 10")
        if ink is None:
            if name != "blankhead":
                bad.append(f"{name}: draws nothing")
            continue
        # The bbox device rounds to its own pixels: allow half a unit.
        if ink[0] < b[2] - .5 or ink[1] < b[3] - .5 or ink[2] > b[4] + .5 or ink[3] > b[5] + .5:
            bad.append(f"{name}: ink {tuple(round(t, 1) for t in ink)} outside box {b[2:]}")
    if bad:
        fail("\n".join(bad))


# Names a music character must keep because the page output calls it by
# that name, though Ghostscript's own dictionary has a (non-operator) entry
# of that name.
FIXED_NAMES = {"copyright"}


def check_names():
    r = subprocess.run(GS + ["-dNODISPLAY", "-c", "systemdict { pop == } forall"],
                       capture_output=True, text=True)
    system = {l.strip().lstrip("/") for l in r.stdout.splitlines() if l.strip()}
    if "scale" not in system or "string" not in system:
        fail("could not read the operator names from gs")
    text = glyph_chart.prolog_text()
    # Drop comments and strings, then take every literal name.
    code = re.sub(r"\((?:\\.|[^\\)])*\)", "()", text)
    code = re.sub(r"%.*", "", code)
    defined = set(re.findall(r"/([^\s/{}\[\]()<>%]+)", code))
    bad = sorted(n for n in defined if n in system and n not in FIXED_NAMES)
    if bad:
        fail("the prolog defines names of operators: " + " ".join(bad))
    # And at run time: after drawing with every procedure, the user
    # dictionary holds no operator's name.
    probe = (glyph_chart.AFTER_PROLOG + CALL_ALL +
             "userdict { pop dup systemdict exch known { == } { pop } ifelse } forall\n")
    base = run_gs(["-sDEVICE=nullpage"], probe.replace(CALL_ALL, ""))
    ghostscripts = {l.strip() for l in base.stdout.splitlines()}
    r = run_gs(["-sDEVICE=nullpage"], text + probe)
    found = [l.strip() for l in r.stdout.splitlines() if l.strip() and l.strip() not in ghostscripts]
    found = [n.lstrip("/") for n in found if n.lstrip("/") not in FIXED_NAMES]
    if r.returncode != 0 or found:
        fail(f"gs status {r.returncode}; user dictionary shadows: {found}\n{r.stderr}")


# One call of every drawing procedure outside the fonts.
CALL_ALL = """
72 700 500 5 1 1 staff
72 600 500 1 1.735 .8 staff
100 500 400 bracket
120 500 400 1 repeatbracket
140 500 400 0 repeatbracket
160 500 400 brace
200 500 moveto 313 500 1 wavy
200 480 moveto 200 480 1 wavy
300 300 10 5 5 1 2 3 [ -1 0 3 1 -2 ] grid
300 200 10 4 123 2 0 0 [ 0 0 2 ] grid
50 50 80 80 whitebox
12 linenum (x.qev) inputfile
showpage
"""

# Glyphs that stroke lines; each drawn where the next is drawn too.
STROKED = ["up4n", "dn2n", "8rest", "16rest", "begped", "pedal", "upbow", "xnote",
           "acc_gt", "copyright", "dim", "triangle", "cut", "coda", "slashhead",
           "dwhslashhead", "dwhrectangle", "invmor", "flat", "up16n"]


def check_linestyle():
    draw = "".join(f"{40 + (i % 5) * 110} {700 - (i // 5) * 150} 4 {n}\n" for i, n in enumerate(STROKED))
    plain = glyph_chart.prolog_text() + glyph_chart.AFTER_PROLOG + draw + "showpage\n"
    styled = (glyph_chart.prolog_text() + glyph_chart.AFTER_PROLOG +
              "[ 20 15 ] 3 setdash 1 setlinecap 1 setlinejoin 1 setmiterlimit\n" + draw + "showpage\n")
    images = []
    with tempfile.TemporaryDirectory() as d:
        for i, doc in enumerate((plain, styled)):
            src = os.path.join(d, f"{i}.ps")
            img = os.path.join(d, f"{i}.pbm")
            with open(src, "w", encoding="ascii") as fh:
                fh.write(doc)
            r = subprocess.run(GS + ["-sDEVICE=pbmraw", "-r144", "-sOutputFile=" + img, src],
                               capture_output=True, text=True)
            if r.returncode != 0:
                fail(r.stdout + r.stderr)
            with open(img, "rb") as fh:
                images.append(fh.read())
    if images[0] != images[1]:
        fail("glyphs drawn under a dashed line with round caps differ from plain ones")
    if images[0].count(b"\x00") == len(images[0]) - 20:
        fail("nothing drawn")


# (PostScript drawn on its own page, expected bounding box llx lly urx ury
# in points, or None to check only what it prints; text it must print)
PROCS = [
    # A staff of one line is that line alone, 0.7 points wide.
    ("72 400 172 1 1 1 staff", (72, 399.65, 172, 400.35), ""),
    # Four lines: 3 and 9 points above and below the middle.
    ("72 400 172 4 1 1 staff", (72, 390.65, 172, 409.35), ""),
    # Tablature spacing: 1.735 times as far apart.
    ("72 400 172 2 1.735 1 staff", (72, 394.445, 172, 405.555), ""),
    # 13 points of wavy line: waves from 0, 6 and 12, so it ends at 18;
    # each half wave's curve peaks 1.625 points off the line.
    ("100 400 moveto 113 400 1 wavy", (100, 398.375, 118, 401.625), ""),
    # At staff scale 0.5, five waves of 3 points: it ends at 15.
    ("100 400 moveto 113 400 .5 wavy", (100, 399.1875, 115, 400.8125), ""),
    # Facing right, the hooks run from x - 4.5 to x + 6; facing left they
    # are mirrored through (x, (y1 + y2) / 2).
    ("200 500 400 1 repeatbracket", (195.5, 395, 206, 505), ""),
    ("200 500 400 0 repeatbracket", (194, 395, 204.5, 505), ""),
    # A music character at scale 0.5 is drawn at 5 points (the G clef is
    # 4391 units tall: 21.955 points) and the current font is kept.
    ("/Times-Roman findfont 12 scalefont setfont 100 100 .5 gclef"
     " currentfont /FontName get ==", None, "/Times-Roman"),
    ("100 100 .5 gclef", (95.99, 92.38, 103.73, 114.34), ""),
    # whitebox leaves black even after a colour.
    ("1 0 0 setrgbcolor 10 10 20 20 whitebox currentgray ==", None, "0.0"),
    # A fret number of three digits is printed, not refused.
    ("300 300 10 5 123 1 0 0 [ 0 0 2 ] grid", None, ""),
]


def check_procs():
    bad = []
    for code, box, text in PROCS:
        doc = glyph_chart.prolog_text() + glyph_chart.AFTER_PROLOG + code + "\nshowpage\n"
        r = run_gs(["-sDEVICE=bbox"], doc)
        out = r.stdout + r.stderr
        if r.returncode != 0 or "Error" in out:
            bad.append(f"{code}: gs failed:\n{out}")
            continue
        if text and r.stdout.strip() != text:
            bad.append(f"{code}: printed {r.stdout.strip()!r}, expected {text!r}")
        if box is not None:
            m = re.search(r"^%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)$", out, re.M)
            got = tuple(float(t) for t in m.groups()) if m else None
            # The bbox device works in its own pixels: allow a twentieth of a
            # point (it rounds outward).
            if got is None or any(abs(a - b) > .06 for a, b in zip(got, box)):
                bad.append(f"{code}: box {got}, expected {box}")
    if bad:
        fail("\n".join(bad))


def check_regen():
    font = "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf"
    if not os.path.exists(font):
        print("SKIP: lilypond-fonts is not installed")
        sys.exit(SKIP)
    r = subprocess.run(["/usr/bin/python3", "-c", "import fontTools"], capture_output=True)
    if r.returncode != 0:
        print("SKIP: python3-fonttools is not installed")
        sys.exit(SKIP)
    committed = os.path.join(ROOT, "src", "postscript", "glyphs_derived.ps")
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "glyphs.ps")
        r = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "gen_glyphs.py"),
                            "--font", font, "-o", out], capture_output=True, text=True)
        if r.returncode != 0:
            fail(r.stdout + r.stderr)
        with open(out, "rb") as fh:
            fresh = fh.read()
    with open(committed, "rb") as fh:
        if fh.read() != fresh:
            fail("src/postscript/glyphs_derived.ps differs from the generator's output")


def main():
    checks = {"render": check_render, "boxes": check_boxes, "names": check_names,
              "linestyle": check_linestyle, "procs": check_procs, "regen": check_regen}
    if len(sys.argv) != 2 or sys.argv[1] not in checks:
        sys.exit(__doc__)
    checks[sys.argv[1]]()
    print("ok")


if __name__ == "__main__":
    main()
