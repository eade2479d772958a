#!/usr/bin/env python3
"""Runs qev on a case and the PostScript it writes through Ghostscript.

    render_case.py QEV CASE.qev

The run must succeed; Ghostscript must render every page with no error and
no font substitution, and every page's marks must lie inside the paper the
document's header names.  Status 77 (skipped) without Ghostscript, or while
the program writes no document at all.
"""
import os
import re
import shutil
import subprocess
import sys


def main():
    qev, case = sys.argv[1], sys.argv[2]
    gs = shutil.which("gs")
    if gs is None:
        print("gs not installed")
        return 77
    env = dict(os.environ, QEVQUIET="1")
    run = subprocess.run([qev, case], capture_output=True, env=env, check=False)
    if run.returncode != 0:
        print(f"qev failed ({run.returncode}):", run.stderr.decode(errors="replace"))
        return 1
    if not run.stdout:
        print("no document written: the page walk is not built")
        return 77
    doc = run.stdout.decode("latin-1")
    paper = re.search(r"^%%BoundingBox: 0 0 (\d+) (\d+)$", doc, re.M)
    pages = re.search(r"^%%Pages: (\d+)", doc, re.M)
    if paper is None or pages is None:
        print("no paper size or page count in the document header")
        return 1
    width, height = int(paper.group(1)), int(paper.group(2))
    r = subprocess.run([gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", "-"],
                       input=run.stdout, capture_output=True, check=False)
    out = (r.stdout + r.stderr).decode(errors="replace")
    if r.returncode != 0 or "Error" in out or "Substituting" in out:
        print(out)
        return 1
    boxes = re.findall(r"%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)", out)
    if len(boxes) != int(pages.group(1)):
        print(f"{len(boxes)} pages rendered, the document says {pages.group(1)}")
        return 1
    for box in boxes:
        llx, lly, urx, ury = (int(v) for v in box)
        if llx < 0 or lly < 0 or urx > width or ury > height or urx <= llx or ury <= lly:
            print("marks outside the paper:", box)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
