#!/usr/bin/env python3
"""Runs one end-to-end case through the real qev binary.

A case is tests/cases/<area>/<name>.qev plus optional files beside it:
  <name>.args    one line of arguments, split as a shell would; {input} is the
                 case's .qev file, {workdir} the directory the run happens in.
                 Without it the only argument is the input file.
  <name>.env     KEY=VALUE lines added to the environment, -KEY removes one.
                 QEVQUIET=1 is set and the other QEV* variables are cleared
                 unless the case says otherwise.
  The program sees its own name (the first argument) as "qev".
  <name>.stdin   fed to standard input (otherwise standard input is empty).
  <name>.status  expected exit status (default 0); "abort" for an abort.
  <name>.stderr  exact expected standard error (default: empty).
  <name>.stdout  exact expected standard output (not checked without it).
  <name>.d/      fixture files copied into the working directory first.
  <name>.files   names of files the run must create in the working directory,
                 one per line; "name = other" also compares the contents with
                 the case file <other>.  No other new file may appear.
  <name>.midicsv  the MIDI file the run must write and what it must hold: a
                 first line "file: NAME" (relative to the working directory),
                 then the exact expected output of midicsv for that file.
                 The file need not be listed in <name>.files.
Every MIDI file (*.mid) a run leaves is also read by a second, independent
reader, Python's mido (tests/midiread.py); both readers must agree on every
event (tracks, ticks, kinds, channels, keys, velocities, values).
{workdir} may also appear in the expected texts and in .env values.
The run happens in a fresh directory with a private TMPDIR, which must be
empty afterwards: no temporary file may outlive a run.

PostScript: every document a run writes (standard output when it starts
with "%!", every file it leaves that starts with "%!", and every *.ps file
it leaves that is not empty) is judged by Ghostscript
(tests/pscheck.py): no interpreter error or warning, no missing or
substituted font, a %%Pages count equal to the pages rendered and to the
%%Page comments (ordinals 1, 2, 3, ...), and every page's marks inside the
paper (%%DocumentMedia) and the %%BoundingBox.  The documents of a run that
exits with a non-zero status are not judged.
  <name>.offpaper  the case puts marks off the page on purpose (its text
                 says why): its pages' marks may lie outside the paper; the
                 other checks still hold.
  <name>.png     reference image of page 1 of the case's document (standard
                 output if it is PostScript, else the first document file by
                 name), rendered at 96 dpi in greyscale; <name>.N.png is page
                 N.  The page must match within a small tolerance (an edge
                 may move by one pixel; one in two thousand of the inked
                 pixels may differ otherwise).  On a mismatch the page as rendered and
                 a difference image (red: only in the output, blue: only in
                 the reference) are written as <name>[.N].actual.png and
                 <name>[.N].diff.png under the --images directory (under
                 ctest: build/tests/images), in a folder named after the
                 case's area.  A reference is made
                 from the current output, after a person has looked at the
                 page and judged it right, with tools/refimage.py.
The judging itself is tested on hand-made documents in tests/harness.

Usage: run_case.py QEV CASE.qev [--images DIR]
"""
import difflib
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midiread  # noqa: E402
import pscheck  # noqa: E402


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def show_diff(what, expected, actual):
    print(f"--- {what} differs (expected, then actual):")
    exp = expected.splitlines(keepends=True)
    act = actual.splitlines(keepends=True)
    sys.stdout.writelines(difflib.unified_diff(exp, act, "expected", "actual"))
    print()


def files_under(work):
    found = set()
    for root, _, files in os.walk(work):
        for f in files:
            found.add(os.path.relpath(os.path.join(root, f), work))
    return found


def run_program(qev, case, top):
    """Runs the case in a fresh directory under top.  Returns a record of the
    run: base (the case's path without .qev), name, work, tmp, before (the
    files there before the run), proc (the finished process), or None with
    a message printed when the run timed out."""
    base = case[:-len(".qev")]
    name = os.path.basename(base)
    work = os.path.join(top, "work")
    tmp = os.path.join(top, "tmp")
    os.mkdir(work)
    os.mkdir(tmp)
    shutil.copy(case, os.path.join(work, name + ".qev"))
    if os.path.isdir(base + ".d"):
        shutil.copytree(base + ".d", work, dirs_exist_ok=True)
    before = files_under(work)

    def subst(text):
        return text.replace("{input}", name + ".qev").replace("{workdir}", work)

    args = [name + ".qev"]
    if os.path.exists(base + ".args"):
        args = [subst(a) for a in shlex.split(read(base + ".args"))]

    env = dict(os.environ)
    for k in list(env):
        if k.startswith("QEV"):
            del env[k]
    env["QEVQUIET"] = "1"
    env["TMPDIR"] = tmp
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    if os.path.exists(base + ".env"):
        for line in read(base + ".env").splitlines():
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("-"):
                env.pop(line[1:], None)
            else:
                k, _, v = line.partition("=")
                env[k] = subst(v)

    stdin = read(base + ".stdin", "rb") if os.path.exists(base + ".stdin") else b""
    try:
        proc = subprocess.run(["qev"] + args, executable=qev, cwd=work, env=env,
                              input=stdin, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        print("FAIL: timed out")
        return None
    except OSError as e:
        print(f"FAIL: cannot run {qev}: {e}")
        return None
    return {"base": base, "name": name, "work": work, "tmp": tmp, "top": top,
            "before": before, "proc": proc, "subst": subst}


def postscript_documents(run, created):
    """[(what, path)] of the PostScript documents the run wrote: standard
    output first (saved beside the working directory), then the files it
    left that start with %! or are called *.ps and not empty, by name."""
    docs = []
    if run["proc"].stdout.startswith(b"%!"):
        path = os.path.join(run["top"], "standard-output.ps")
        with open(path, "wb") as f:
            f.write(run["proc"].stdout)
        docs.append(("standard output", path))
    for fname in sorted(created):
        path = os.path.join(run["work"], fname)
        with open(path, "rb") as f:
            start = f.read(2)
        # An empty file is no document (the run printed no page at all).
        if start == b"%!" or (start and fname.lower().endswith(".ps")):
            docs.append((fname, path))
    return docs


def compare_images(run, case, docs, image_dir):
    """Compares the case's reference images with its document's pages;
    returns the number of failures."""
    refs = pscheck.reference_names(run["base"])
    if not refs:
        return 0
    name = run["name"]
    area = os.path.basename(os.path.dirname(os.path.abspath(case)))
    out_dir = os.path.join(image_dir, area)
    stems = {n: name if n == 1 else "%s.%d" % (name, n) for n in refs}
    for stem in stems.values():
        for kind in (".actual.png", ".diff.png"):
            if os.path.exists(os.path.join(out_dir, stem + kind)):
                os.remove(os.path.join(out_dir, stem + kind))
    if not docs:
        print("--- reference images exist but the run wrote no PostScript document")
        return 1
    what, path = docs[0]
    try:
        pages = pscheck.render_pages(path, run["top"])
    except RuntimeError as e:
        print(f"--- {what}: {e}")
        return 1
    failures = 0
    for number, ref_path in sorted(refs.items()):
        if number > len(pages):
            print(f"--- {os.path.basename(ref_path)}: the document has no page {number}")
            failures += 1
            continue
        try:
            reference = pscheck.read_png(ref_path)
        except (ValueError, OSError, zlib.error) as e:
            print(f"--- {ref_path}: {e}")
            failures += 1
            continue
        actual = pages[number - 1]
        differing, allowed, diff = pscheck.compare(reference, actual)
        if differing <= allowed:
            continue
        failures += 1
        os.makedirs(out_dir, exist_ok=True)
        actual_path = os.path.join(out_dir, stems[number] + ".actual.png")
        pscheck.write_png(actual_path, actual)
        if (reference.width, reference.height) != (actual.width, actual.height):
            print(f"--- page {number} of {what} is {actual.width}x{actual.height} "
                  f"pixels, its reference {reference.width}x{reference.height}")
        else:
            diff_path = os.path.join(out_dir, stems[number] + ".diff.png")
            pscheck.write_png(diff_path, diff)
            print(f"--- page {number} of {what} differs from {os.path.basename(ref_path)} "
                  f"in {differing} pixels ({allowed} allowed); difference image {diff_path}")
        print(f"    the page as rendered: {actual_path}")
        print(f"    if it is right (look at it first): tools/refimage.py {case} {number}")
    return failures


def main():
    argv = sys.argv[1:]
    image_dir = os.path.join(os.getcwd(), "images")
    if "--images" in argv:
        i = argv.index("--images")
        image_dir = argv[i + 1]
        del argv[i:i + 2]
    qev, case = os.path.abspath(argv[0]), argv[1]
    failures = 0

    with tempfile.TemporaryDirectory(prefix="qevcase-") as top:
        run = run_program(qev, case, top)
        if run is None:
            return 1
        base, name, work, tmp = run["base"], run["name"], run["work"], run["tmp"]
        proc, subst = run["proc"], run["subst"]
        out = proc.stdout.decode("latin-1")
        err = proc.stderr.decode("latin-1")

        want_status = "0"
        if os.path.exists(base + ".status"):
            want_status = read(base + ".status").strip()
        if want_status == "abort":
            ok = proc.returncode == -signal.SIGABRT
        else:
            ok = proc.returncode == int(want_status)
        if not ok:
            print(f"--- exit status {proc.returncode}, expected {want_status}")
            failures += 1

        want_err = subst(read(base + ".stderr", "rb").decode("latin-1")) \
            if os.path.exists(base + ".stderr") else ""
        if err != want_err:
            show_diff("standard error", want_err, err)
            failures += 1

        if os.path.exists(base + ".stdout"):
            want_out = subst(read(base + ".stdout", "rb").decode("latin-1"))
            if out != want_out:
                show_diff("standard output", want_out, out)
                failures += 1

        expected_files = {}
        if os.path.exists(base + ".files"):
            for line in read(base + ".files").splitlines():
                line = line.strip()
                if not line:
                    continue
                fname, _, other = line.partition("=")
                expected_files[fname.strip()] = other.strip() or None
        if os.path.exists(base + ".midicsv"):
            first, _, want_csv = read(base + ".midicsv").partition("\n")
            if not first.startswith("file:"):
                print("--- the .midicsv file must begin with a line \"file: NAME\"")
                failures += 1
            else:
                midi_name = first[len("file:"):].strip()
                expected_files.setdefault(midi_name, None)
                midi_path = os.path.join(work, midi_name)
                if os.path.exists(midi_path):
                    got_csv, _ = midiread.read_both(midi_path)
                    if got_csv != want_csv:
                        show_diff(f"midicsv of {midi_name}", want_csv, got_csv)
                        failures += 1
        created = files_under(work) - run["before"] - {name + ".qev"}
        for fname in sorted(created):
            if fname.lower().endswith(".mid"):
                _, problems = midiread.read_both(os.path.join(work, fname))
                for p in problems:
                    print(f"--- {fname}: the two MIDI readers disagree: {p}")
                    failures += 1
        if proc.returncode == 0:
            docs = postscript_documents(run, created)
            off = os.path.exists(base + ".offpaper")
            for what, path in docs:
                for p in pscheck.check_document(path, marks_may_leave_paper=off):
                    print(f"--- {what}: {p}")
                    failures += 1
            failures += compare_images(run, case, docs, image_dir)
        for fname, other in expected_files.items():
            path = os.path.join(work, fname)
            if not os.path.exists(path):
                print(f"--- expected file {fname} was not created")
                failures += 1
            elif other:
                want = read(os.path.join(os.path.dirname(case), other), "rb")
                got = read(path, "rb")
                if want != got:
                    show_diff(f"file {fname}", want.decode("latin-1"),
                              got.decode("latin-1"))
                    failures += 1
        stray = sorted(created - set(expected_files))
        if stray:
            print(f"--- unexpected files left in the working directory: {stray}")
            failures += 1
        leftover = os.listdir(tmp)
        if leftover:
            print(f"--- files left in TMPDIR: {leftover}")
            failures += 1

    if failures:
        print("FAIL")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
