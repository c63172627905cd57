#!/usr/bin/env bash
# Benchmarks: the picture layer on its own, then the whole background change against other
# wallpaper setters. They measure; they never fail on a figure.
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
status=0
for bench in "$here"/bench-*.sh; do
    echo "== $(basename "$bench" .sh)"
    "$bench" "$build" || status=$?
    echo
done
exit $status
