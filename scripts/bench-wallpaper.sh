#!/usr/bin/env bash
# The background change end to end: `tessaly /S` with a one-entry list, next to other programs
# that stretch a picture onto the X root window, and djpeg decoding the JPEG as the floor.
# Each row: median wall time of RUNS runs, peak resident memory of one run, and our time
# divided by the row's (below 1: we are faster). Last, how long the window takes to open.
set -euo pipefail
# shellcheck source=photo.sh
source "$(dirname "$0")/photo.sh"
build=$(cd "${1:-build}" && pwd)
program="$build/tessaly"
runs=${RUNS:-7}
data="$build/bench-data"
mkdir -p "$data"

picture() { # name width height format
    local out="$data/$1"
    [ -f "$out" ] && return
    convert -size "$(($2 / 4))x$(($3 / 4))" plasma:fractal -blur 0x1 -resize "$2x$3!" \
        -attenuate 0.4 +noise Gaussian -quality 90 -type TrueColor "$out"
}
picture photo-6000x4000.jpg 6000 4000
picture photo-1920x1080.jpg 1920 1080
[ -f "$data/photo-6000x4000.bmp" ] || convert "$data/photo-6000x4000.jpg" -type TrueColor BMP3:"$data/photo-6000x4000.bmp"

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT


for screen in 1920x1080 3840x2160; do
    display=:$((150 + RANDOM % 50))
    Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=$display
    printf '\nScreen %s x 24\n' "$screen"
    printf '%-22s %-22s %10s %9s %12s\n' picture program "median ms" "peak MB" "ours ÷ this"
    for pic in photo-6000x4000.jpg photo-1920x1080.jpg photo-6000x4000.bmp; do
        file="$data/$pic"
        mkdir -p "$work/run"
        printf '[Date Last Change]\n0=00.00.0000\n[File Path]\n0=%s\n[Last File Path]\n0=/none\n' \
            "$file" > "$work/template.ini"
        export XDG_DATA_HOME="$work/data"
        declare -A ms=() mb=()
        hyperfine -N -r "$runs" -w 1 --export-json "$work/t.json" \
            --prepare "cp $work/template.ini $work/run/ozri.ini" \
            "sh -c 'cd $work/run && exec $program /S'" >/dev/null 2>&1
        ms[tessaly]=$(hyperfine_median "$work/t.json")
        cp "$work/template.ini" "$work/run/ozri.ini"
        mb[tessaly]=$(cd "$work/run" && peak_mb "$program" /S)
        for tool in "xwallpaper --stretch" "feh --no-fehbg --bg-scale" "hsetroot -fill" \
                    "djpeg -outfile /dev/null"; do
            case "$tool:$pic" in djpeg*.bmp) continue ;; esac
            hyperfine -N -r "$runs" -w 1 --export-json "$work/t.json" "$tool $file" >/dev/null 2>&1 || continue
            ms[$tool]=$(hyperfine_median "$work/t.json")
            mb[$tool]=$(peak_mb $tool "$file")
        done
        for tool in tessaly "xwallpaper --stretch" "feh --no-fehbg --bg-scale" "hsetroot -fill" \
                    "djpeg -outfile /dev/null"; do
            [ -n "${ms[$tool]:-}" ] || continue
            awk -v p="$pic" -v t="${tool%% *}" -v s="${ms[$tool]}" -v m="${mb[$tool]}" -v o="${ms[tessaly]}" \
                'BEGIN { printf "%-22s %-22s %10.1f %9s %12.2f\n", p, t, s * 1000, m, o / s }'
        done
        unset ms mb
    done
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
done

# The window, started with no argument in a folder with a settings file: from the start until
# it is mapped, median of RUNS runs.
display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/window"
printf '[Date Last Change]\n0=00.00.0000\n' >"$work/window/ozri.ini"
for _ in $(seq "$runs"); do
    (cd "$work/window" && DISPLAY=$display XDG_CONFIG_HOME="$work/config" \
        "$build/bench/startup/window_open_bench" "$program" 2>/dev/null)
done | sort -n | awk '{ v[NR] = $1 } END { printf "\nwindow opened after %.1f ms (median of %d runs)\n", v[int((NR + 1) / 2)], NR }'
kill $xvfb 2>/dev/null || true
