#!/usr/bin/env bash
# Where the time of one background change goes: `tessaly /S` with TESSALY_TIMING=1 on a private
# X server, RUNS times per picture; each row is the median time of a phase ("exit" is from the
# last mark until the process has ended, "program loaded" from the start of the process).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
program="$build/tessaly"
runs=${RUNS:-7}
data="$build/bench-data"
mkdir -p "$data"
for size in 1920x1080 6000x4000; do
    out="$data/photo-$size.jpg"
    [ -f "$out" ] || convert -size "$((${size%x*} / 4))x$((${size#*x} / 4))" plasma:fractal \
        -blur 0x1 -resize "$size!" -attenuate 0.4 +noise Gaussian -quality 90 -type TrueColor "$out"
done

work=$(mktemp -d)
display=:$((200 + RANDOM % 50))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

for pic in photo-1920x1080.jpg photo-6000x4000.jpg; do
    printf '\n%s on a 1920x1080 screen, median of %s runs (ms)\n' "$pic" "$runs"
    DISPLAY=$display XDG_DATA_HOME="$work/data" TESSALY_TIMING=1 python3 - "$program" \
        "$data/$pic" "$work" "$runs" <<'EOF'
import os, statistics, subprocess, sys, time
program, picture, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
settings = ("[Date Last Change]\n0=00.00.0000\n[File Path]\n0=%s\n[Last File Path]\n0=/none\n"
            % picture)
phases = {}
for _ in range(runs + 1):  # the first run warms the caches and is not counted
    with open(os.path.join(work, "ozri.ini"), "w") as f:
        f.write(settings)
    start = time.monotonic() * 1000
    run = subprocess.run([program, "/S"], cwd=work, stderr=subprocess.PIPE, text=True)
    end = time.monotonic() * 1000
    times, last = [], start
    for line in run.stderr.splitlines():
        if line.startswith("tessaly timing: "):
            ms, phase = line[len("tessaly timing: "):].split(" ", 1)
            times.append((phase, float(ms) - last))
            last = float(ms)
    times += [("exit", end - last), ("total", end - start)]
    if _ > 0:
        for phase, ms in times:
            phases.setdefault(phase, []).append(ms)
for phase, values in phases.items():
    print("%8.1f  %s" % (statistics.median(values), phase))
EOF
done
