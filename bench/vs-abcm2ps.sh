#!/bin/sh
# Benchmark against abcm2ps: the whole program, from start to exit, writing
# its PostScript document, on the bench piece (bench/genpiece.py) written in
# qev's language and in ABC.
#   bench/vs-abcm2ps.sh [BUILD_DIR] [STAFFSxMEASURES ...]
# Defaults: build directory "build", sizes 4x200 4x1000 32x200 32x1000.
# Each size runs both programs RUNS times in turn (default 5; qev, abcm2ps,
# qev, abcm2ps, ...) after one run of each that is not counted, and prints
# the median wall time of each, the median of the pair-by-pair ratios
# qev/abcm2ps, the pages each document says it has and the exit statuses.
# abcm2ps (Debian package abcm2ps) is installed on demand.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
qev="$build/qev"
[ -x "$qev" ] || { echo "no qev binary at $qev (build first)" >&2; exit 1; }
qev=$(cd "$(dirname "$qev")" && pwd)/qev
if ! command -v abcm2ps >/dev/null 2>&1; then
    echo "abcm2ps is not installed; installing the Debian package abcm2ps for this comparison" >&2
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq abcm2ps >&2 ||
        { echo "could not install abcm2ps: install it (apt-get install abcm2ps) and run again" >&2; exit 1; }
fi
[ $# -gt 0 ] || set -- 4x200 4x1000 32x200 32x1000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
echo "qev: $qev; $(abcm2ps -V 2>&1 | head -1); ${RUNS:-5} runs of each per size"
printf '%-9s %10s %9s %9s %13s %9s %9s %s\n' size staff_meas qev_s abcm2ps_s ratio_qev/abc \
    qev_pages abc_pages status
for size in "$@"; do
    s=${size%x*}; m=${size#*x}
    python3 "$here/genpiece.py" "$s" "$m" > "$work/piece.qev"
    python3 "$here/genpiece.py" --abc "$s" "$m" > "$work/piece.abc"
    python3 - "$work" "$qev" "$size" "$((s * m))" "${RUNS:-5}" <<'PY'
import os, statistics, subprocess, sys, time
work, qev, size, staff_meas, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
env = dict(os.environ, QEVQUIET="1")
cmds = {
    "qev": [qev, "-f", os.path.join(work, "qev.ps"), os.path.join(work, "piece.qev")],
    "abc": ["abcm2ps", "-q", "-O", os.path.join(work, "abc.ps"), os.path.join(work, "piece.abc")],
}
def once(name):
    t = time.perf_counter()
    r = subprocess.run(cmds[name], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - t, r.returncode, r.stderr
def pages(path):
    count = "-"
    try:
        with open(path, "rb") as f:
            for line in f:
                if line.startswith(b"%%Pages:") and b"atend" not in line:
                    count = line.split()[1].decode()
    except OSError:
        pass
    return count
times = {"qev": [], "abc": []}
status = {}
for name in cmds:  # warm-up, not counted
    _, status[name], err = once(name)
    if status[name] != 0:
        sys.stderr.write("%s %s: exit status %d\n%s" % (name, size, status[name],
                         err.decode(errors="replace")[:400]))
for _ in range(runs):
    for name in cmds:
        t, st, _ = once(name)
        times[name].append(t)
        status[name] = status[name] or st
ratio = statistics.median(q / a for q, a in zip(times["qev"], times["abc"]))
print("%-9s %10s %9.3f %9.3f %13.2f %9s %9s qev %d, abcm2ps %d" % (
    size, staff_meas, statistics.median(times["qev"]), statistics.median(times["abc"]),
    ratio, pages(os.path.join(work, "qev.ps")), pages(os.path.join(work, "abc.ps")),
    status["qev"], status["abc"]))
PY
done
