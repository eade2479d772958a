#!/usr/bin/env python3
"""Makes a case's reference images from the program's current output.

    tools/refimage.py [--qev PROGRAM] CASE.qev [PAGE ...]

Runs the case as the test runner does (its .args, .env, .stdin and .d
fixtures), renders its document (standard output if it is PostScript, else
the first document file by name) as the test compares it, and writes page 1 as
<case>.png and page N as <case>.N.png beside the case.  Without PAGE it
writes the pages that already have a reference, or page 1.  PROGRAM is
build/qev by default.

Use it only after looking at the pages (for a failing test, at the
.actual.png and .diff.png files it wrote) and judging them right: a
reference says what the page must look like.  A document Ghostscript finds
fault with is refused.
"""
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import pscheck  # noqa: E402
import run_case  # noqa: E402


def main():
    args = sys.argv[1:]
    qev = os.path.join(ROOT, "build", "qev")
    if len(args) >= 2 and args[0] == "--qev":
        qev, args = os.path.abspath(args[1]), args[2:]
    if not args or not args[0].endswith(".qev") or not all(a.isdigit() for a in args[1:]):
        sys.exit("usage: tools/refimage.py [--qev PROGRAM] CASE.qev [PAGE ...]")
    case = os.path.abspath(args[0])
    if not os.path.isfile(case):
        sys.exit(f"refimage: no case {args[0]}")
    if not os.access(qev, os.X_OK):
        sys.exit(f"refimage: no program at {qev} (build first, or give --qev)")
    base = case[:-len(".qev")]
    wanted = sorted({int(a) for a in args[1:]}) or sorted(pscheck.reference_names(base)) or [1]
    with tempfile.TemporaryDirectory(prefix="qevref-") as top:
        run = run_case.run_program(qev, case, top)
        if run is None:
            return 1
        created = run_case.files_under(run["work"]) - run["before"]
        docs = run_case.postscript_documents(run, created)
        if not docs:
            sys.exit(f"refimage: the run (exit status {run['proc'].returncode}) "
                     "wrote no PostScript document")
        what, path = docs[0]
        problems = pscheck.check_document(path)
        if problems:
            print(f"refimage: {what} is not a good document:")
            for p in problems:
                print("  " + p)
            return 1
        pages = pscheck.render_pages(path, top)
        for n in wanted:
            if n < 1 or n > len(pages):
                sys.exit(f"refimage: the document has {len(pages)} page(s), no page {n}")
        for n in wanted:
            out = base + (".png" if n == 1 else ".%d.png" % n)
            pscheck.write_png(out, pages[n - 1])
            print(f"wrote {os.path.relpath(out)} (page {n} of {what})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
