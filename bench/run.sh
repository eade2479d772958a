#!/bin/sh
# Benchmark: wall time and peak memory of qev on generated pieces (parse,
# checks, preparation and horizontal layout; with MIDI=1 the MIDI file is
# written too).
#   bench/run.sh [BUILD_DIR] [STAFFSxMEASURES ...]
# Defaults: build directory "build", sizes 4x200 4x4000 40x1000.
# Each size runs RUNS times (default 3); the fastest wall time is shown,
# with the CPU time (user + system) and peak memory of that run.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
qev="$build/qev"
runs=${RUNS:-3}
[ -x "$qev" ] || { echo "no qev binary at $qev (build first)" >&2; exit 1; }
[ $# -gt 0 ] || set -- 4x200 4x4000 40x1000
work=$(mktemp -d)
extra=""
[ "${MIDI:-0}" = 1 ] && extra="-m $work/piece.mid"
trap 'rm -rf "$work"' EXIT INT TERM
printf '%-10s %12s %10s %8s %8s %8s %s\n' size staff_meas lines wall_s cpu_s peak_MB status
for size in "$@"; do
    s=${size%x*}; m=${size#*x}
    python3 "$here/genpiece.py" "$s" "$m" > "$work/piece.qev"
    lines=$(grep -c '^[0-9]' "$work/piece.qev")
    best=""; best_kb=0; best_cpu=0; status=0
    i=0
    while [ "$i" -lt "$runs" ]; do
        set +e
        QEVQUIET=1 /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$qev" $extra "$work/piece.qev" \
            > /dev/null 2> "$work/stderr"
        status=$?
        set -e
        read wall user sys kb < "$work/time"
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$wall; best_kb=$kb
            best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        fi
        i=$((i + 1))
    done
    printf '%-10s %12s %10s %8s %8s %8s %s\n' "$size" "$((s * m))" "$lines" "$best" "$best_cpu" \
        "$(awk -v k="$best_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$status"
    if [ "$status" -ne 0 ]; then
        head -5 "$work/stderr" >&2
    fi
done
