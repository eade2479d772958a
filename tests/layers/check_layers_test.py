#!/usr/bin/env python3
"""Runs tools/check-layers on a made-up source tree, one include per file,
and checks that exactly the includes that break a layer rule are reported.

Usage: check_layers_test.py PATH_TO_CHECK_LAYERS
"""
import os
import subprocess
import sys
import tempfile

# (file, the header it includes, reported?)
CASES = [
    # core and text stay below everything else; the driver is the top.
    ("core/a1.cpp", "core/errors.h", False),
    ("core/a2.cpp", "text/fonts.h", False),
    ("text/a3.cpp", "core/place.h", False),
    ("core/a4.cpp", "input/lex.h", True),
    ("core/a5.h", "music/bar.h", True),
    ("text/a6.cpp", "input/check.h", True),
    ("text/a7.cpp", "vlayout/blocks.h", True),
    ("core/a8.cpp", "core/driver.h", True),
    ("input/a9.cpp", "core/driver.h", True),
    ("core/driver.cpp", "input/lex.h", False),
    ("core/main.cpp", "core/driver.h", False),
    ("core/a10.cpp", "<vector>", False),
    # input drives the parse-time builders of music, but nothing later.
    ("input/b1.y", "music/bar.h", False),
    ("input/b2.l", "postscript/print.h", True),
    # in music only the parse-time builders read the parser.
    ("music/bar.cpp", "input/lex.h", False),
    ("music/tuplet.cpp", "input/lex.h", False),
    ("music/tie.cpp", "input/lex.h", True),
    ("music/tie.h", "input/check.h", True),
    ("music/tie2.cpp", "core/place.h", False),
    ("music/c1.cpp", "midi/midi.h", True),
    # the back half never reads the parser; postscript and midi stay apart.
    ("hlayout/d1.cpp", "input/lex.h", True),
    ("vlayout/d2.cpp", "music/grpsyl.h", False),
    ("vlayout/d3.cpp", "hlayout/setgrps.h", False),
    ("postscript/d4.cpp", "midi/midi.h", True),
    ("midi/d5.cpp", "postscript/print.h", True),
    ("midi/d6.cpp", "input/gram_state.h", True),
    ("postscript/d7.cpp", "vlayout/blocks.h", False),
    # layout reaches the printer only through its measuring headers.
    ("hlayout/e1.cpp", "postscript/print.h", True),
    ("vlayout/e2.cpp", "midi/midi.h", True),
]


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as src:
        for path, header, _ in CASES:
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                if header.startswith("<"):
                    f.write("#include %s\n" % header)
                else:
                    f.write("// made up\n  #  include \"%s\"\n" % header)
        run = subprocess.run([sys.executable, tool, src], capture_output=True, text=True)
    reported = {line.split(":", 1)[0][len("src/"):] for line in run.stdout.splitlines()}
    failures = []
    for path, header, expected in CASES:
        if (path in reported) != expected:
            failures.append("%s including %s: %s" % (
                path, header, "not reported" if expected else "reported wrongly"))
    want_status = 1 if any(e for _, _, e in CASES) else 0
    if run.returncode != want_status:
        failures.append("exit status %d, expected %d; stderr: %s" % (
            run.returncode, want_status, run.stderr))
    for line in run.stdout.splitlines():
        if ":2: includes " not in line:
            failures.append("unexpected report line: " + line)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
