#!/usr/bin/env bash
# Makes the README's picture of the main window, docs/main-window.png: starts the built program
# on a private virtual display with a folder of pictures drawn here and a settings file that
# already lists them, clicks one of them in the file list so that the preview shows it, and
# captures the window.
#
#   scripts/screenshot.sh [<program>] [<output.png>]
#
# The program is build/tessaly unless named, the picture docs/main-window.png.
#
# Needs Xvfb, xdotool, xdpyinfo and ImageMagick (scripts/install-deps.sh docs). Nothing outside
# a temporary folder is read or written but the output, and the user's own display and settings
# are left alone.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$repo/build/tessaly}")
output=$(realpath -m "${2:-$repo/docs/main-window.png}")
[ -x "$program" ] || {
    echo "screenshot.sh: no program at $program (make build)" >&2
    exit 1
}

# The index in the file list of the picture to preview: the folder's files are listed by name.
click_item=0

tmp=$(mktemp -d /tmp/tessaly-shot.XXXXXX)
# The wallpaper list shows whole paths in a narrow box: a short folder name keeps the file names
# in sight.
pictures=$(mktemp -d /tmp/pics.XXX)
xvfb=
app=
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$app" ] || wait "$app" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    [ -z "$xvfb" ] || wait "$xvfb" 2>/dev/null || true
    rm -rf "$tmp" "$pictures"
}
trap cleanup EXIT

# --- Pictures of our own, drawn with ImageMagick ----------------------------------------------

# Hills at dusk: a sky gradient, a low sun and two layers of hills.
convert -size 640x480 gradient:'#ffb347-#5b2a86' \
    -fill '#ffe8a3' -draw 'circle 420,300 420,250' \
    -fill '#3d2352' -draw 'polygon 0,330 120,280 260,320 400,270 520,310 640,290 640,480 0,480' \
    -fill '#24123a' -draw 'polygon 0,400 160,350 330,390 480,345 640,380 640,480 0,480' \
    -quality 92 "$pictures/dusk.jpg"
# The sea at noon: sky over water, with rows of wave crests.
wave() { # a wavy line across the picture at height $1, as an ImageMagick path
    local y=$1 x path
    path="M 0,$y Q 40,$((y - 10)) 80,$y"
    for ((x = 160; x <= 640; x += 80)); do path+=" T $x,$y"; done
    echo "path '$path'"
}
convert -size 640x240 gradient:'#9fd3ff-#e8f6ff' \( -size 640x240 gradient:'#1f6fb2-#0b2e59' \) \
    -append -fill '#ffffff80' \
    -draw 'ellipse 110,60 70,18 0,360 ellipse 170,50 60,22 0,360 ellipse 480,90 80,16 0,360' \
    -stroke '#cfe9ff' -strokewidth 2 -fill none \
    -draw "$(wave 290)" \
    -draw "$(wave 350)" \
    -draw "$(wave 420)" \
    -quality 92 "$pictures/sea.jpg"
# A green field under a pale sky, as a BMP.
convert -size 640x200 gradient:'#dff3ff-#bfe3f7' \( -size 640x280 gradient:'#8fcf5a-#2f7a2a' \) \
    -append -fill '#f5f5f5' -draw 'circle 140,80 140,55 circle 180,75 180,45 circle 220,85 220,62' \
    -fill '#e0483e' -draw 'circle 300,330 300,322 circle 420,390 420,381 circle 520,300 520,293' \
    -type TrueColor BMP3:"$pictures/field.bmp"
# Tiles: a honeycomb in two blues.
convert -size 160x120 pattern:hexagons +level-colors '#2b5d8c,#d6e6f5' -scale 400% \
    -quality 92 "$pictures/tiles.jpg"

# --- The settings: the folder of pictures, and all of them in the wallpaper list -------------

work=$tmp/work
mkdir -p "$work" "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
{
    printf '[Date Last Change]\n0=00.00.0000\n[system]\npath=%s\n[File Path]\n' "$pictures"
    index=0
    for picture in "$pictures"/*; do
        printf '%d=%s\n' "$index" "$picture"
        index=$((index + 1))
    done
} >"$work/ozri.ini"

# --- A private virtual display ----------------------------------------------------------------

# The first display number from 120 + a share of this process's id whose lock file is free, as
# the tests pick theirs; a clash makes Xvfb exit at once, and the next number is tried.
display=
for ((number = 120 + $$ % 200; number < 900; number += 7)); do
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        if xdpyinfo -display ":$number" >/dev/null 2>&1; then
            display=:$number
            break 2
        fi
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
done
[ -n "$display" ] || {
    echo "screenshot.sh: no virtual display could be started" >&2
    exit 1
}
export DISPLAY=$display

# --- The program, and a click on a picture ----------------------------------------------------

(
    cd "$work"
    exec env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_CURRENT_DESKTOP \
        HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
        XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb "$program"
) >"$tmp/output" 2>&1 &
app=$!

window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Tessaly' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "screenshot.sh: the main window did not appear; the program said:" >&2
    cat "$tmp/output" >&2
    exit 1
fi
title=$(xdotool getwindowname "$window")

# The file list's place in the window (MainForm.cpp): left 134, top 2, rows of 13 pixels.
xdotool mousemove --window "$window" 180 $((2 + 2 + click_item * 13 + 6)) click 1
# The caption names the previewed picture once it is drawn.
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" != "$title" ] && break
    sleep 0.1
done
caption=$(xdotool getwindowname "$window")
if [ "$caption" = "$title" ]; then
    echo "screenshot.sh: the click on the file list previewed no picture" >&2
    exit 1
fi
# The pointer away from the window, so that no hint or hover shows; then one more paint.
xdotool mousemove 1000 740
sleep 0.5

mkdir -p "$(dirname "$output")"
# Without the date chunks, the file changes only when the window does.
import -window "$window" -define png:exclude-chunks=date,time +set date:create +set date:modify \
    "png:$output"
echo "Screenshot of the main window ($caption): $output"
