#!/usr/bin/env python3
"""Checks the end-to-end runner's PostScript judging on hand-made documents.

Each case under cases/ is a PostScript document standing in for a .qev
file: fakeqev copies it to standard output (or to a file), and run_case.py
judges it as it judges qev's own documents.  The table gives, per case,
whether the runner must pass it and texts its report must contain (or,
after a "!", must not).  Also
checks the PNG reader against Ghostscript's own PNG files.

    harness_test.py [WORKDIR]     (WORKDIR receives the runner's images)
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pscheck  # noqa: E402

CASES = {
    "good": (True, []),
    "landscape": (True, []),
    "blank-page": (True, []),
    "written-to-file": (True, []),
    "failed-run-not-judged": (True, []),
    "staff-page": (True, []),
    "off-paper-allowed": (True, []),
    "off-paper-allowed-pages-wrong": (False, ["%%Pages says 3, but 2 pages were rendered",
                                              "!lie outside"]),
    "image-moved-subpixel": (True, []),
    "gs-error": (False, ["standard output: Ghostscript (exit status 1) reports:",
                         "Error: /undefined in shwo"]),
    "font-substituted": (False, ["Substituting font", "NoSuchFont-Bold"]),
    "mark-right-of-paper": (False, ["page 2: the marks (", "lie outside the paper (0 0 612 792)"]),
    "mark-below-paper": (False, ["page 2: the marks (71.", "lie outside the paper"]),
    "a4-mark-right-of-paper": (False, ["lie outside the paper (0 0 595 842)"]),
    "mark-outside-boundingbox": (False, ["page 1: the marks (", "outside the %BoundingBox (72 72 540 700)",
                                         "page 2: the marks ("]),
    "file-mark-right-of-paper": (False, ["--- out.ps: page 2: the marks"]),
    "wrong-page-count": (False, ["%%Pages says 3, but 2 pages were rendered"]),
    "page-ordinal-skipped": (False, ["the %%Page ordinals run 1 3, not 1, 2, 3, ..."]),
    "page-comment-missing": (False, ["1 %%Page comment for 2 rendered pages"]),
    "pagesize-not-media": (False, ["the PageSize request 595 842 differs from %%DocumentMedia 612 792"]),
    "image-dot-missing": (False, ["page 1 of standard output differs from image-dot-missing.png in",
                                  "image-dot-missing.diff.png", "image-dot-missing.actual.png",
                                  "tools/refimage.py"]),
    "image-head-moved": (False, ["differs from image-head-moved.png"]),
    "image-page-missing": (False, ["image-page-missing.2.png: the document has no page 2"]),
}


def check_png_reader(top):
    """Ghostscript's PNG writer uses every row filter; its pages must read
    back as the same pixels as its PGM pages."""
    doc = os.path.join(HERE, "cases", "staff-page.qev")
    png = os.path.join(top, "gs.png")
    subprocess.run(pscheck.GS + ["-q", "-sDEVICE=pnggray"] + pscheck.RASTER_FLAGS[1:]
                   + ["-sOutputFile=" + png, doc], check=True)
    pages = pscheck.render_pages(doc, top)
    # The two devices' colour handling differs by a grey level or two; a
    # wrongly undone row filter gives noise.
    got = pscheck.read_png(png).pixels
    if len(got) != len(pages[0].pixels) or \
            max(abs(a - b) for a, b in zip(got, pages[0].pixels)) > 2:
        return ["the PNG reader disagrees with Ghostscript's PGM page"]
    mine = os.path.join(top, "mine.png")
    pscheck.write_png(mine, pages[0])
    if pscheck.read_png(mine).pixels != pages[0].pixels:
        return ["a written PNG file does not read back the same"]
    return []


def main():
    if shutil.which("gs") is None:
        print("gs not installed")
        return 77
    fake = os.path.join(HERE, "fakeqev")
    runner = os.path.join(os.path.dirname(HERE), "run_case.py")
    failures = []
    with tempfile.TemporaryDirectory(prefix="qevharness-") as top:
        images = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "images")
        listed = sorted(f[:-4] for f in os.listdir(os.path.join(HERE, "cases"))
                        if f.endswith(".qev"))
        if listed != sorted(CASES):
            failures.append(f"cases without an expectation or missing: "
                            f"{sorted(set(listed) ^ set(CASES))}")
        for name, (passes, texts) in CASES.items():
            case = os.path.join(HERE, "cases", name + ".qev")
            r = subprocess.run([sys.executable, runner, fake, case, "--images", images],
                               capture_output=True, text=True)
            report = r.stdout + r.stderr
            if (r.returncode == 0) != passes:
                failures.append(f"{name}: the runner {'failed' if passes else 'passed'} it:\n{report}")
                continue
            missing = [t for t in texts if not t.startswith("!") and t not in report]
            present = [t[1:] for t in texts if t.startswith("!") and t[1:] in report]
            if missing or present:
                failures.append(f"{name}: the report lacks {missing} or holds {present}:\n{report}")
        for stem in ("image-dot-missing.actual.png", "image-dot-missing.diff.png"):
            if not os.path.exists(os.path.join(images, "cases", stem)):
                failures.append(f"no {stem} written under {images}/cases")
        failures += check_png_reader(top)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
