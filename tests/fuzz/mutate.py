#!/usr/bin/env python3
"""Mutation fuzzing of the real qev binary over the end-to-end cases.

Takes every tests/cases/**/*.qev (or the files and directories given with
--inputs), mutates it at random (byte flips, inserted bytes, truncations,
deleted, doubled and swapped lines, keywords of the scanner's vocabulary
spliced in, lines spliced from another case) and runs the program on the
result, as a user would: one input file argument, QEVQUIET=1, a private
working directory and TMPDIR, a time limit.  Build the program with
-DQEV_SANITIZE=ON so that memory and undefined-behaviour faults show.

A finding is:
  crash     the run died of a signal (other than the time limit)
  sanitizer a sanitizer report on standard error
  internal  "Fatal internal error": no input may cause one
  hang      still running after --timeout seconds
  silent    non-zero status without any message
  zero      "! Error" printed but status 0
Each finding's input is kept under --out as <kind>-<hash>.qev with the
program's standard error beside it (.stderr); findings are grouped by a
signature (the first frame of our code in the report, or the message) and
one line per new signature is printed.

Example:
  tests/fuzz/mutate.py --qev build-asan/qev --minutes 10 --out /tmp/mut
  tests/fuzz/mutate.py --qev build-asan/qev --replay /tmp/mut/crash-1234.qev
"""
import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

SPECIAL = [b"\0", b"\n", b";", b":", b"{", b"}", b"<<", b">>", b"\"", b"\\", b"@",
           b"~", b"(", b")", b"[", b"]", b"-", b"+", b"&", b"=", b",", b".", b"/",
           b"99999999999", b"-2147483648", b"0", b"\xff", b"\xc0", b"`", b"'", b"#"]


def load_keywords():
    words = []
    path = os.path.join(HERE, "parse_fuzz.dict")
    try:
        with open(path, "rb") as f:
            for line in f:
                m = re.match(rb'^\w+="(.*)"\s*$', line)
                if m:
                    words.append(m.group(1).decode("unicode_escape").encode("latin-1"))
    except OSError:
        pass
    return words or [b"bar", b"music", b"score", b"staff", b"voice"]


def find_cases(paths):
    out = []
    for p in paths:
        if os.path.isdir(p):
            for d, _, files in os.walk(p):
                out += [os.path.join(d, f) for f in files if f.endswith(".qev")]
        elif os.path.isfile(p):
            out.append(p)
    return sorted(out)


def mutate(data, rng, keywords, others):
    for _ in range(rng.randint(1, 4)):
        lines = data.split(b"\n")
        op = rng.randrange(9)
        pos = rng.randint(0, len(data))
        if op == 0 and data:                      # flip a byte
            i = rng.randrange(len(data))
            data = data[:i] + bytes([data[i] ^ (1 << rng.randrange(8))]) + data[i + 1:]
        elif op == 1:                             # insert a special byte or token
            data = data[:pos] + rng.choice(SPECIAL) + data[pos:]
        elif op == 2:                             # truncate
            data = data[:pos]
        elif op == 3 and len(lines) > 1:          # delete a line
            del lines[rng.randrange(len(lines))]
            data = b"\n".join(lines)
        elif op == 4:                             # double a line (sometimes many times)
            i = rng.randrange(len(lines))
            lines[i:i] = [lines[i]] * rng.choice([1, 1, 2, 10, 200])
            data = b"\n".join(lines)
        elif op == 5 and len(lines) > 1:          # swap two lines
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
            data = b"\n".join(lines)
        elif op == 6:                             # keyword spliced in
            kw = rng.choice(keywords)
            sep = rng.choice([b"", b" ", b"\n"])
            data = data[:pos] + sep + kw + sep + data[pos:]
        elif op == 7 and others:                  # lines from another case
            other = rng.choice(others).split(b"\n")
            i = rng.randrange(len(other))
            piece = other[i:i + rng.randint(1, 8)]
            k = rng.randrange(len(lines) + 1)
            lines[k:k] = piece
            data = b"\n".join(lines)
        elif op == 8 and data:                    # replace a number
            nums = list(re.finditer(rb"\d+", data))
            if nums:
                m = rng.choice(nums)
                new = rng.choice([b"0", b"1", b"-1", b"40", b"41", b"127", b"128",
                                  b"255", b"256", b"32767", b"32768", b"65536",
                                  b"2147483647", b"2147483648", b"99999999999999999999"])
                data = data[:m.start()] + new + data[m.end():]
    return data


def signature(kind, stderr, data=b""):
    if kind == "hang":
        # Long tokens are scanned in time quadratic in their length: keep
        # such hangs apart from the others.
        longest = max((len(w) for w in re.split(rb"[ \t\n;:]", data)), default=0)
        return "hang" + (" (a token of 1000 or more characters)" if longest >= 1000 else "")
    if kind == "internal":
        m = re.search(r"Fatal internal error: ([^\n]*)", stderr)
        # With handle_abort the sanitizer prints the stack of the abort: the
        # first frame past the reporters tells the place.
        where = ""
        for f in re.finditer(r"#\d+ 0x[0-9a-f]+ in (.+?) (/\S*/src/\S+?)(:\d+)?\n", stderr):
            if not re.search(r"/src/core/(errors|rational)\.cpp", f.group(2)):
                where = f" at {f.group(1)} {os.path.basename(f.group(2))}"
                break
        return "internal: " + (m.group(1)[:100] if m else "?") + where
    if kind in ("sanitizer", "crash"):
        m = re.search(r"(ERROR: AddressSanitizer: [\w-]+|runtime error: [^\n]{0,80})", stderr)
        head = m.group(1) if m else kind
        # UBSan names the place on its own line; otherwise the first frame
        # in our sources (function names may hold blanks).
        frame = re.search(r"(src/\S+:\d+):\d+: runtime error", stderr)
        if frame:
            where = frame.group(1)
        else:
            frame = re.search(r"#\d+ 0x[0-9a-f]+ in (.+?) (/\S*/src/\S+?)(:\d+)?\n", stderr)
            where = f"{frame.group(1)} {os.path.basename(frame.group(2))}" if frame else ""
        return f"{head} at {where}"
    return kind


def run_one(qev, data, timeout, args=None):
    """Runs qev on data; returns (kind or None, status, stderr)."""
    with tempfile.TemporaryDirectory(prefix="qevmut-") as top:
        path = os.path.join(top, "input.qev")
        tmp = os.path.join(top, "tmp")
        os.mkdir(tmp)
        with open(path, "wb") as f:
            f.write(data)
        env = {k: v for k, v in os.environ.items() if not k.startswith("QEV")}
        env.update(QEVQUIET="1", TMPDIR=tmp)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0:handle_abort=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        argv = [qev] + [a.replace("{input}", path) for a in (args or ["{input}"])]
        try:
            p = subprocess.run(argv, cwd=top, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               timeout=timeout)
        except subprocess.TimeoutExpired as e:
            return "hang", None, (e.stderr or b"").decode("latin-1")
        err = p.stderr.decode("latin-1")
        status = p.returncode
        if "Fatal internal error" in err:
            return "internal", status, err
        if "Sanitizer" in err or "runtime error:" in err:
            return "sanitizer", status, err
        if status < 0:
            return "crash", status, err
        if status != 0 and not err.strip():
            return "silent", status, err
        if status == 0 and "! Error" in err:
            return "zero", status, err
        return None, status, err


def case_args(case):
    """The case's own arguments when they only name the input file and flags."""
    argfile = case[:-len(".qev")] + ".args"
    if not os.path.exists(argfile):
        return None
    with open(argfile) as f:
        words = f.read().split()
    if "{workdir}" in " ".join(words) or "{input}" not in words:
        return None
    return words


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--qev", required=True, help="the program, best a sanitizer build")
    ap.add_argument("--inputs", nargs="*", default=[os.path.join(ROOT, "tests", "cases")])
    ap.add_argument("--minutes", type=float, default=5.0)
    ap.add_argument("--timeout", type=float, default=10.0)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 2))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--out", default="mutate-findings")
    ap.add_argument("--replay", nargs="*", help="run these files unmutated and classify them")
    ns = ap.parse_args()

    if ns.replay:
        bad = 0
        for path in ns.replay:
            with open(path, "rb") as f:
                data = f.read()
            kind, status, err = run_one(ns.qev, data, ns.timeout)
            print(f"{path}: {kind or 'ok'} (status {status}) {signature(kind, err, data) if kind else ''}")
            bad += kind is not None
        return 1 if bad else 0

    os.makedirs(ns.out, exist_ok=True)
    cases = find_cases(ns.inputs)
    texts = {}
    for c in cases:
        with open(c, "rb") as f:
            texts[c] = f.read()
    others = list(texts.values())
    keywords = load_keywords()
    seed = ns.seed if ns.seed is not None else int(time.time())
    print(f"{len(cases)} inputs, seed {seed}, {ns.jobs} jobs, {ns.minutes} minutes", flush=True)
    rng = random.Random(seed)
    seen = {}
    runs = 0
    deadline = time.time() + ns.minutes * 60

    def work(item):
        case, data = item
        return case, data, run_one(ns.qev, data, ns.timeout, case_args(case))

    def items():
        # The cases as they are first, then mutations round robin.
        for c in cases:
            yield c, texts[c]
        while time.time() < deadline:
            c = rng.choice(cases)
            yield c, mutate(texts[c], rng, keywords, others)

    with concurrent.futures.ThreadPoolExecutor(ns.jobs) as pool:
        pending = set()
        gen = items()
        done_gen = False
        while True:
            while not done_gen and len(pending) < ns.jobs * 2:
                try:
                    pending.add(pool.submit(work, next(gen)))
                except StopIteration:
                    done_gen = True
            if not pending:
                break
            finished, pending = concurrent.futures.wait(
                pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                case, data, (kind, status, err) = fut.result()
                runs += 1
                if kind is None:
                    continue
                sig = signature(kind, err, data)
                h = hashlib.sha1(data).hexdigest()[:12]
                if sig not in seen:
                    seen[sig] = 0
                    base = os.path.join(ns.out, f"{kind}-{h}")
                    with open(base + ".qev", "wb") as f:
                        f.write(data)
                    with open(base + ".stderr", "w") as f:
                        f.write(f"from {case}, status {status}\n{err}")
                    print(f"NEW {sig}  <- {os.path.relpath(case, ROOT)} ({base}.qev)", flush=True)
                seen[sig] += 1
    print(f"{runs} runs, {len(seen)} distinct findings")
    for sig, n in sorted(seen.items(), key=lambda x: -x[1]):
        print(f"{n:6d}  {sig}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
