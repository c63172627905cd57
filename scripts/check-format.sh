#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format says; names the
# files that are not and how to mend them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "make test: not formatted as .clang-format says (run make format): ${unformatted[*]}" >&2
    exit 1
fi
