#!/usr/bin/env python3
"""Puts a page of qev's next to the same music engraved by LilyPond.

    tools/lilycompare.py [--qev PROGRAM] [--page N] [--lily-page N]
                         [--dpi D] [--no-trim] PIECE.qev PIECE.ly OUT.png

Runs qev on PIECE.qev (writing PostScript) and lilypond on PIECE.ly, renders
the chosen page of each (page 1 by default) with Ghostscript in greyscale at
288 dpi (4x), trims the white margins (unless --no-trim) and writes the two
side by side into OUT.png: qev on the left, LilyPond on the right, a grey
rule between them.  For a person to look at; nothing is judged.  A .ly
file with \\header { tagline = ##f } trims to its music alone.
PROGRAM is build/qev by default.  LilyPond is the Debian package lilypond;
it is used only to engrave the comparison page.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import pscheck  # noqa: E402

USAGE = ("usage: tools/lilycompare.py [--qev PROGRAM] [--page N] [--lily-page N] "
         "[--dpi D] [--no-trim] PIECE.qev PIECE.ly OUT.png")
MARGIN = 24   # pixels of white kept around trimmed marks
GAP = 48      # pixels between the two pages, a rule in the middle


def trim(img):
    """The image cut to its marks (anything not white) and MARGIN around."""
    w, h = img.width, img.height
    top, bottom, left, right = None, None, w, 0
    white = b"\xff"
    for y in range(h):
        row = img.row(y)
        stripped = row.lstrip(white)
        if not stripped:
            continue
        if top is None:
            top = y
        bottom = y
        left = min(left, w - len(stripped))
        right = max(right, len(row.rstrip(white)))
    if top is None:
        return img
    x0, x1 = max(0, left - MARGIN), min(w, right + MARGIN)
    y0, y1 = max(0, top - MARGIN), min(h, bottom + 1 + MARGIN)
    rows = b"".join(img.row(y)[x0:x1] for y in range(y0, y1))
    return pscheck.Image(x1 - x0, y1 - y0, rows)


def side_by_side(a, b):
    height = max(a.height, b.height)
    width = a.width + GAP + b.width
    gap = b"\xff" * (GAP // 2 - 1) + b"\xa0\xa0" + b"\xff" * (GAP - GAP // 2 - 1)
    rows = []
    for y in range(height):
        ra = a.row(y) if y < a.height else b"\xff" * a.width
        rb = b.row(y) if y < b.height else b"\xff" * b.width
        rows.append(ra + gap + rb)
    return pscheck.Image(width, height, b"".join(rows))


def page(pages, n, what):
    if not 1 <= n <= len(pages):
        sys.exit(f"lilycompare: {what} has {len(pages)} page(s), no page {n}")
    return pages[n - 1]


def main():
    args = sys.argv[1:]
    qev = os.path.join(ROOT, "build", "qev")
    qpage, lpage, dpi, do_trim = 1, 1, 288, True
    rest = []
    try:
        while args:
            a = args.pop(0)
            if a == "--qev":
                qev = args.pop(0)
            elif a == "--page":
                qpage = int(args.pop(0))
            elif a == "--lily-page":
                lpage = int(args.pop(0))
            elif a == "--dpi":
                dpi = int(args.pop(0))
            elif a == "--no-trim":
                do_trim = False
            else:
                rest.append(a)
    except (IndexError, ValueError):
        sys.exit(USAGE)
    if len(rest) != 3 or not 24 <= dpi <= 600:
        sys.exit(USAGE)
    piece, ly, out = rest
    for tool, hint in (("gs", "ghostscript"), ("lilypond", "lilypond")):
        if shutil.which(tool) is None:
            sys.exit(f"lilycompare: {tool} is not installed (Debian package {hint})")
    if not os.access(qev, os.X_OK):
        sys.exit(f"lilycompare: no program at {qev} (build first, or give --qev)")
    with tempfile.TemporaryDirectory(prefix="lilycompare-") as top:
        qps = os.path.join(top, "qev.ps")
        r = subprocess.run([qev, "-f", qps, piece], env=dict(os.environ, QEVQUIET="1"),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(qps) or os.path.getsize(qps) == 0:
            sys.exit(f"lilycompare: qev (exit status {r.returncode}) wrote no pages:\n{r.stderr}")
        r = subprocess.run(["lilypond", "--ps", "-o", os.path.join(top, "lily"), ly],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True)
        lps = os.path.join(top, "lily.ps")
        if r.returncode != 0 or not os.path.exists(lps):
            sys.exit(f"lilycompare: lilypond (exit status {r.returncode}) failed:\n{r.stderr}")
        a = page(pscheck.render_pages(qps, top, dpi), qpage, piece)
        b = page(pscheck.render_pages(lps, top, dpi), lpage, ly)
        if do_trim:
            a, b = trim(a), trim(b)
        pscheck.write_png(out, side_by_side(a, b))
    print(f"wrote {out}: left qev ({piece}, page {qpage}), right LilyPond ({ly}, page {lpage}), "
          f"{dpi} dpi")
    return 0


if __name__ == "__main__":
    sys.exit(main())
