#!/usr/bin/env bash
# Settings benchmark: one write of the settings file holding 10, 1,000 and 10,000 list entries,
# next to a plain write and flush of the same bytes (medians of RUNS runs, default 15); then,
# with the whole program on a private X server, `tessaly /S` on a settings file of 50 MB
# (1,850,000 list entries) and the window opening with a list of 100,000 entries (medians of
# BIG_RUNS runs, default 3).
#
#   scripts/bench-settings.sh [build dir]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bench="$build/bench/settings/settings_bench"
program="$build/tessaly"
window="$build/bench/startup/window_open_bench"
for tool in "$bench" "$program" "$window"; do
    if [ ! -x "$tool" ]; then
        echo "bench-settings: $tool is missing (build first)" >&2
        exit 1
    fi
done
"$bench" "${RUNS:-15}"

runs=${BIG_RUNS:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
display=:$((250 + RANDOM % 50))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/photos"
cp "$here/tests/fixtures/bmp/valid/pal8.bmp" "$work/photos/beach.bmp"

# settings FILE ENTRIES: a settings file as the program writes it, every list entry naming the
# picture (by a path relative to the working folder, of a usual length: the lines take 27 bytes
# on average), the last one used being another.
settings() {
    python3 - "$1" "$2" "../photos/beach.bmp" <<'PY'
import sys
path, entries, picture = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, "w") as f:
    f.write("[Date Last Change]\n0=00.00.0000\n[system]\npath=/tmp\n[File Path]\n")
    f.write("".join("%d=%s\n" % (i, picture) for i in range(entries)))
    f.write("[Last File Path]\n0=/none\n")
PY
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

mkdir -p "$work/big"
settings "$work/big.ini" 1850000
printf '\n/S with a settings file of %s MB, 1,850,000 entries (median of %s runs)\n' \
    "$(($(stat -c %s "$work/big.ini") / 1000000))" "$runs"
: >"$work/seconds" >"$work/kb"
for _ in $(seq "$runs"); do
    cp "$work/big.ini" "$work/big/ozri.ini"
    (cd "$work/big" && /usr/bin/time -f '%e %M' -o "$work/time" "$program" /S 2>/dev/null) || true
    read -r seconds kb <"$work/time"
    echo "$seconds" >>"$work/seconds"
    echo "$kb" >>"$work/kb"
done
awk -v s="$(median <"$work/seconds")" -v k="$(median <"$work/kb")" \
    'BEGIN { printf "%-44s %9.2f s  %7.1f MB   (aim: 1.5 s, 200 MB)\n", "tessaly /S", s, k / 1024 }'

mkdir -p "$work/window"
settings "$work/window/ozri.ini" 100000
for _ in $(seq "$runs"); do
    (cd "$work/window" && "$window" "$program" 2>/dev/null)
done | median | awk '{ printf "%-44s %9.1f ms   (aim: 1,000 ms)\n", "window with 100,000 entries opened after", $1 }'
printf 'Load average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
