#!/usr/bin/env bash
# The picture kinds read by their own libraries, end to end: `tessaly /S` with a one-entry list
# of a 6000 × 4000 picture of each kind (made from the benchmark's photograph by the format's
# own encoder) on a 1920 × 1080 screen, next to the format's own decoder writing to a temporary
# file and to `feh --bg-scale` where feh reads the format. Each row: median wall time of RUNS
# runs, peak resident memory of one run, and our time divided by the row's (below 1: we are
# faster). The decoders write uncompressed files (PPM, Y4M), so that they spend no time on
# compression. KINDS picks some kinds ("png avif"); those whose encoder is missing are passed
# over.
set -euo pipefail
# shellcheck source=photo.sh
source "$(dirname "$0")/photo.sh"
build=$(cd "${1:-build}" && pwd)
program="$build/tessaly"
runs=${RUNS:-7}
data="$build/bench-data"
mkdir -p "$data"
# The benchmark's photograph, 8 bits a channel as photographs are, decoded once into the
# uncompressed source that every encoder reads.
photo="$data/photo8-6000x4000.ppm"
[ -f "$photo.jpg" ] || photo_jpeg 6000 4000 "$photo.jpg"
[ -f "$photo" ] || convert "$photo.jpg" -depth 8 "$photo"

# The encoders and decoders of each kind: encode SOURCE OUT, decode IN OUT.
encode() {
    case "$1" in
    png) convert "$2" -quality 90 "$3" ;;
    webp) cwebp -quiet -q 90 "$2" -o "$3" ;;
    tiff) convert "$2" -compress lzw "$3" ;;
    avif) avifenc -j 2 -s 6 "$2.png" "$3" >/dev/null ;;
    heic) heif-enc -q 90 "$2.png" -o "$3" >/dev/null ;;
    jxl) cjxl "$2.png" "$3" -q 90 >/dev/null 2>&1 ;;
    esac
}
decoder() {
    case "$1" in
    png) echo "convert $2 $3.ppm" ;;
    webp) echo "dwebp $2 -ppm -o $3.ppm" ;;
    tiff) echo "convert $2 $3.ppm" ;;
    avif) echo "avifdec -j 1 $2 $3.y4m" ;;
    heic) echo "heif-convert $2 $3.y4m" ;;
    jxl) echo "djxl $2 $3.ppm" ;;
    esac
}
needs() {
    case "$1" in
    png | tiff) echo convert ;; webp) echo cwebp ;; avif) echo avifenc ;; heic) echo heif-enc ;;
    jxl) echo cjxl ;;
    esac
}
[ -f "$photo.png" ] || convert "$photo" "$photo.png"

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_DATA_HOME="$work/data"
printf 'Screen 1920x1080 x 24, 6000 x 4000 pictures\n'
printf '%-10s %-26s %10s %9s %12s\n' kind program "median ms" "peak MB" "ours ÷ this"
for kind in ${KINDS:-png webp tiff avif heic jxl}; do
    command -v "$(needs "$kind")" >/dev/null || { echo "$kind: no encoder, passed over"; continue; }
    file="$data/photo8-6000x4000.$kind"
    [ -f "$file" ] || encode "$kind" "$photo" "$file"
    mkdir -p "$work/run"
    printf '[Date Last Change]\n0=00.00.0000\n[File Path]\n0=%s\n[Last File Path]\n0=/none\n' \
        "$file" >"$work/template.ini"
    hyperfine -N -r "$runs" -w 1 --export-json "$work/t.json" \
        --prepare "cp $work/template.ini $work/run/ozri.ini" \
        "sh -c 'cd $work/run && exec $program /S'" >/dev/null 2>&1 || {
        echo "$kind: tessaly /S failed"
        continue
    }
    ours=$(hyperfine_median "$work/t.json")
    cp "$work/template.ini" "$work/run/ozri.ini"
    ours_mb=$(cd "$work/run" && peak_mb "$program" /S)
    awk -v k="$kind" -v s="$ours" -v m="$ours_mb" \
        'BEGIN { printf "%-10s %-26s %10.1f %9s %12s\n", k, "tessaly /S", s * 1000, m, "" }'
    others=("$(decoder "$kind" "$file" "$work/out")")
    case "$kind" in png | webp | tiff) others+=("feh --no-fehbg --bg-scale $file") ;; esac
    for other in "${others[@]}"; do
        read -r -a command <<<"$other"
        hyperfine -N -r "$runs" -w 1 --export-json "$work/t.json" "$other" >/dev/null 2>&1 || {
            echo "$kind: $other failed"
            continue
        }
        theirs=$(hyperfine_median "$work/t.json")
        mb=$(peak_mb "${command[@]}")
        awk -v k="$kind" -v t="${command[0]}" -v s="$theirs" -v m="$mb" -v o="$ours" \
            'BEGIN { printf "%-10s %-26s %10.1f %9s %12.2f\n", k, t, s * 1000, m, o / s }'
    done
done
