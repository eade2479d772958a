#!/usr/bin/env python3
"""Runs the fragment page through Ghostscript: no error, marks on the page."""
import re
import shutil
import subprocess
import sys


def main():
    frag = sys.argv[1]
    gs = shutil.which("gs")
    if gs is None:
        print("gs not installed")
        return 77
    page = subprocess.run([frag], capture_output=True, check=False)
    if page.returncode != 0:
        print("fragment writer failed:", page.stderr.decode(errors="replace"))
        return 1
    run = subprocess.run([gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", "-"],
                         input=page.stdout, capture_output=True, check=False)
    out = (run.stdout + run.stderr).decode(errors="replace")
    if run.returncode != 0 or "Error" in out or "Substituting" in out:
        print(out)
        return 1
    box = re.search(r"%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)", out)
    if box is None:
        print("no bounding box:", out)
        return 1
    llx, lly, urx, ury = (int(v) for v in box.groups())
    if llx < 0 or lly < 0 or urx > 612 or ury > 792 or urx <= llx or ury <= lly:
        print("marks outside the page:", out)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
