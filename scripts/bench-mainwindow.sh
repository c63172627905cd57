#!/usr/bin/env bash
# Main window benchmark: a click on a 6000 x 4000 JPEG in the file list until its preview and
# caption show, next to djpeg decoding the same file; opening a folder of 10,000 pictures; and
# closing with a wallpaper list of 10,000 entries, next to a plain write and flush of the same
# bytes; removing 5,000 scattered entries of that list. Medians over RUNS runs (default 5).
#
#   scripts/bench-mainwindow.sh [build dir]
set -euo pipefail
# shellcheck source=photo.sh
source "$(dirname "$0")/photo.sh"

build=${1:-build}
runs=${RUNS:-5}
bench="$build/bench/mainwindow/mainwindow_bench"
for tool in convert djpeg "$bench"; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench-mainwindow: $tool is missing (build first; packages imagemagick," \
            "libjpeg-turbo-progs)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo_jpeg 6000 4000 "$work/picture.jpg"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { grep -o "$1 [0-9.]*" "$work/out" | cut -d' ' -f2; }

: >"$work/djpeg" >"$work/list" >"$work/preview" >"$work/save" >"$work/close" >"$work/plain" \
    >"$work/remove"
for ((round = 1; round <= runs; ++round)); do
    start=$(date +%s%N)
    djpeg -outfile /dev/null "$work/picture.jpg"
    echo $((($(date +%s%N) - start) / 1000)) | awk '{ print $1 / 1000 }' >>"$work/djpeg"
    "$bench" "$work/picture.jpg" 10000 10000 >"$work/out"
    for name in list preview save close plain remove; do field "${name}_ms" >>"$work/$name"; done
done
head -n 1 "$work/out"

djpeg_ms=$(median <"$work/djpeg")
report() { # name, median, reference name, reference median, aim
    awk -v n="$1" -v t="$2" -v rn="$3" -v r="$4" -v aim="$5" 'BEGIN {
        printf "%-44s %9.1f ms", n, t
        if (r > 0) printf "   %.2f x %s (aim: %s)", t / r, rn, aim
        else printf "   (aim: %s)", aim
        printf "\n" }'
}
report "click on a 6000x4000 JPEG: preview, caption" "$(median <"$work/preview")" djpeg \
    "$djpeg_ms" "within 1.5 x"
report "djpeg -outfile /dev/null, same file" "$djpeg_ms" - 0 "reference"
report "open a folder of 10,000 pictures" "$(median <"$work/list")" - 0 "under 500 ms"
report "close with 10,000 entries: the save" "$(median <"$work/save")" "plain write" \
    "$(median <"$work/plain")" "within 2 x"
report "close with 10,000 entries: the whole close" "$(median <"$work/close")" "plain write" \
    "$(median <"$work/plain")" "-"
report "plain write and flush of the same bytes" "$(median <"$work/plain")" - 0 "reference"
report "remove 5,000 scattered of 10,000 entries" "$(median <"$work/remove")" - 0 "under 200 ms"
printf '%s runs, medians. Load average now: %s\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
