#!/usr/bin/env bash
# Settings benchmark: one write of the settings file holding 10, 1,000 and 10,000 list entries,
# next to a plain write and flush of the same bytes (medians of RUNS runs, default 15).
#
#   scripts/bench-settings.sh [build dir]
set -euo pipefail
build=${1:-build}
bench="$build/bench/settings/settings_bench"
if [ ! -x "$bench" ]; then
    echo "bench-settings: $bench is missing (build first)" >&2
    exit 1
fi
"$bench" "${RUNS:-15}"
printf 'Load average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
