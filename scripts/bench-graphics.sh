#!/usr/bin/env bash
# Picture benchmark: makes a 6000 x 4000 JPEG (quality 90) and the same picture as a 24-bit BMP
# in a temporary folder, then times drawing each once into a screen-sized 32-bit image, as the
# wallpaper rendering does, next to djpeg decoding the same JPEG. Then files whose header claims
# far more than their 13 KB of data: a JPEG of 65,500 x 65,500 and one of 60,000 x 60,000 pixels
# whose data ends in the first rows (drawn: the rest is mid-grey), and a progressive one of
# 12,000 x 12,000 (refused before its coefficients are allocated). Every run is a process of
# its own: wall time from start to exit, peak memory as the maximum resident set size; a run
# that fails is measured all the same and shows its message.
#
#   scripts/bench-graphics.sh [build dir]      RUNS=<n> sets the runs per case (default 5)
set -euo pipefail
# shellcheck source=photo.sh
source "$(dirname "$0")/photo.sh"

build=${1:-build}
runs=${RUNS:-5}
bench="$build/bench/graphics/graphics_bench"
for tool in convert djpeg python3 /usr/bin/time "$bench"; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench-graphics: $tool is missing (build first; packages imagemagick," \
            "libjpeg-turbo-progs, python3, time)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Making the test pictures in $work ..."
photo_jpeg 6000 4000 "$work/picture.jpg"
convert "$work/picture.jpg" -type TrueColor BMP3:"$work/picture.bmp"
printf 'JPEG: %s bytes (%s); BMP: %s bytes\n' "$(stat -c %s "$work/picture.jpg")" \
    "$(identify -format '%wx%h, sampling %[jpeg:sampling-factor]' "$work/picture.jpg")" \
    "$(stat -c %s "$work/picture.bmp")"
# 13 KB of real data (192 x 144, quality 90, 4:4:4) under headers that claim far more.
convert -seed 3 -size 192x144 plasma:fractal -quality 90 "$work/small.jpg"
convert "$work/small.jpg" -quality 90 -interlace JPEG "$work/small_progressive.jpg"
python3 - "$work" <<'PY'
import struct, sys

def declare(source, name, width, height):
    data = bytearray(open(source, 'rb').read())
    at = 2
    while data[at + 1] not in (0xC0, 0xC2):
        at += 2 + struct.unpack('>H', data[at + 2:at + 4])[0]
    data[at + 5:at + 9] = struct.pack('>HH', height, width)
    open(name, 'wb').write(data)

work = sys.argv[1]
declare(work + '/small.jpg', work + '/claims_65500.jpg', 65500, 65500)
declare(work + '/small.jpg', work + '/claims_60000.jpg', 60000, 60000)
declare(work + '/small_progressive.jpg', work + '/claims_12000_progressive.jpg', 12000, 12000)
PY
printf 'Claiming files: %s and %s bytes (progressive)\n' "$(stat -c %s "$work/small.jpg")" \
    "$(stat -c %s "$work/small_progressive.jpg")"

# The last two rows show what every graphics_bench run pays before any picture: starting the
# process (Qt libraries), and making and filling a 3840 x 2160 target.
names=("djpeg -outfile /dev/null" "JPEG -> 1920x1080" "JPEG -> 3840x2160" "BMP -> 1920x1080"
    "13 KB as 65500x65500 -> 1920x1080" "13 KB as 60000x60000 -> 1920x1080"
    "13 KB progressive as 12000x12000"
    "no picture, 1x1 target" "no picture, 3840x2160 target")
commands=("djpeg -outfile /dev/null $work/picture.jpg"
    "$bench $work/picture.jpg 1920 1080 32"
    "$bench $work/picture.jpg 3840 2160 32"
    "$bench $work/picture.bmp 1920 1080 32"
    "$bench $work/claims_65500.jpg 1920 1080 32"
    "$bench $work/claims_60000.jpg 1920 1080 32"
    "$bench $work/claims_12000_progressive.jpg 1920 1080 32"
    "$bench - 1 1 32"
    "$bench - 3840 2160 32")

declare -A times peaks steps failure
for ((round = 1; round <= runs; ++round)); do
    for i in "${!commands[@]}"; do
        read -ra command <<<"${commands[$i]}"
        start=$(date +%s%N)
        status=0
        /usr/bin/time -f %M -o "$work/rss" "${command[@]}" >"$work/out" 2>"$work/err" ||
            status=$?
        end=$(date +%s%N)
        times[$i]+="$(((end - start) / 1000)) "
        peaks[$i]+="$(tail -n 1 "$work/rss") "
        if [ "$status" -eq 0 ]; then
            step=$(grep -o 'load_ms.*draw_ms [0-9.]*' "$work/out" || true)
            [ -z "$step" ] || steps[$i]+="$step;"
        else
            failure[$i]="failed: $(grep -v 'exit status' "$work/err" | head -n 1)"
        fi
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { tr ' ' '\n' | grep . | sort -n | tail -n 1; }

printf '\n%-36s %12s %10s %10s   %s\n' case "time (ms)" "peak MiB" "to djpeg" \
    "in the process: median load / target / draw (ms)"
reference=$(echo "${times[0]:-}" | median)
for i in "${!commands[@]}"; do
    time_us=$(echo "${times[$i]}" | median)
    peak_kib=$(echo "${peaks[$i]}" | maximum)
    ratio=-
    [ -n "$reference" ] && ratio=$(awk -v a="$time_us" -v b="$reference" \
        'BEGIN { printf "%.2f", a / b }')
    split=${failure[$i]:-}
    if [ -n "${steps[$i]:-}" ]; then
        split=$(echo "${steps[$i]}" | tr ';' '\n' | awk '
            NF == 6 { ++n; l[n] = $2; t[n] = $4; d[n] = $6 }
            function med(a, n,   i, j, x) {
                for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j)
                    if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
                return a[int((n + 1) / 2)]
            }
            END { printf "%.1f / %.1f / %.1f", med(l, n), med(t, n), med(d, n) }')
    fi
    printf '%-36s %12.1f %10.1f %10s   %s\n' "${names[$i]}" "$(awk -v t="$time_us" \
        'BEGIN { print t / 1000 }')" "$(awk -v k="$peak_kib" 'BEGIN { print k / 1024 }')" \
        "$ratio" "$split"
done
printf '\n%s runs per case, median wall time of whole processes, peak = largest maximum' "$runs"
printf ' resident set size.\nLoad average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
