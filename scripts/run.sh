#!/usr/bin/env bash
# Starts the program in interactive mode. Without a display it starts a private Xvfb, takes a
# screenshot of the main window into the build folder and ends the program again.
# The program keeps its settings file (ozri.ini) in its working folder: it runs in the build
# folder, so that the file lands there and not among the sources.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
program="$build/tessaly"
cd "$build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi
number=$((90 + RANDOM % 100))
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
display=:$number
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
app=
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display "$program" &
app=$!
shot="$build/screenshot.png"
for _ in $(seq 100); do
    if id=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tessaly' 2>/dev/null | head -1) && [ -n "$id" ]; then
        sleep 1
        DISPLAY=$display import -window "$id" "$shot"
        echo "No display here: the program ran on the virtual display $display."
        echo "Screenshot of the main window: $shot"
        exit 0
    fi
    sleep 0.1
done
echo "The main window did not appear on the virtual display $display." >&2
exit 1
