#!/usr/bin/env python3
"""A page printed by two walks (-o 1,1) is the same page both times.

    same_page.py QEV CASE.qev ...

Each piece is typeset with -o 1,1; the two pages' text after their
"%%Page:" lines must be identical.  Pieces with carried state (the TAB
clef of a tablature staff, pedal marks, syllables with extenders) show a
walk that changed that state in place for the next one.
"""
import os
import subprocess
import sys


def pages(doc):
    parts = doc.split("\n%%Page: ")[1:]
    # The last page runs into the trailer.
    if parts:
        parts[-1] = parts[-1].split("\n%%Trailer")[0]
    return [p[p.index("\n"):] for p in parts]


def main():
    qev, cases = sys.argv[1], sys.argv[2:]
    env = dict(os.environ, QEVQUIET="1")
    bad = 0
    for case in cases:
        run = subprocess.run([qev, "-o", "1,1", case], capture_output=True, env=env)
        doc = run.stdout.decode("latin-1")
        got = pages(doc)
        if run.returncode != 0 or len(got) != 2:
            print("%s: status %d, %d pages" % (case, run.returncode, len(got)))
            bad += 1
        elif got[0] != got[1]:
            print("%s: the second walk printed page 1 differently" % case)
            bad += 1
    sys.exit(1 if bad else 0)


main()
