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
"""
import difflib
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midiread  # noqa: E402


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def show_diff(what, expected, actual):
    print(f"--- {what} differs (expected, then actual):")
    exp = expected.splitlines(keepends=True)
    act = actual.splitlines(keepends=True)
    sys.stdout.writelines(difflib.unified_diff(exp, act, "expected", "actual"))
    print()


def main():
    qev, case = sys.argv[1], sys.argv[2]
    base = case[:-len(".qev")]
    name = os.path.basename(base)
    failures = 0

    with tempfile.TemporaryDirectory(prefix="qevcase-") as top:
        work = os.path.join(top, "work")
        tmp = os.path.join(top, "tmp")
        os.mkdir(work)
        os.mkdir(tmp)
        shutil.copy(case, os.path.join(work, name + ".qev"))
        if os.path.isdir(base + ".d"):
            shutil.copytree(base + ".d", work, dirs_exist_ok=True)
        before = set()
        for root, _, files in os.walk(work):
            for f in files:
                before.add(os.path.relpath(os.path.join(root, f), work))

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
            return 1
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
        after = set()
        for root, _, files in os.walk(work):
            for f in files:
                after.add(os.path.relpath(os.path.join(root, f), work))
        created = after - before - {name + ".qev"}
        for fname in sorted(created):
            if fname.lower().endswith(".mid"):
                _, problems = midiread.read_both(os.path.join(work, fname))
                for p in problems:
                    print(f"--- {fname}: the two MIDI readers disagree: {p}")
                    failures += 1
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
