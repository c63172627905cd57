#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang in build-fuzz/ and runs them one
# after the other, each continuing from its corpus in fuzz/corpus/<target>/.
#
#   FUZZ_SECONDS  how long each target runs (60 unless set)
#   FUZZ_RUNS     or how many inputs each target runs, when set
#   FUZZ_JOBS     how many fuzzers of a target run side by side (1 unless set), all sharing the
#                 target's corpus; their executions are added up
#   FUZZ_TARGETS  the targets to run, by name ("bmp_fuzz settings_fuzz"); all unless set
#   FUZZ_MAX_LEN  the largest input in bytes; each target has its own unless set
#   FUZZ_NICE     the niceness of the fuzzers (15 unless set): the machine stays usable
#   FUZZ_BUILD    the build folder (build-fuzz/ unless set)
#
# The corpus in the repository holds small inputs that together reach everything the fuzzers
# have reached so far, fixtures of the target's kind among them (merged in at every run). A run
# keeps what it finds in build-fuzz/corpus/<target>/ and at its end merges into the repository's
# corpus only the inputs that reach something new (-merge=1), so the corpus grows slowly and a
# stopped run loses nothing: the next one reads both folders. `scripts/fuzz.sh minimise` merges
# each corpus afresh into the fewest inputs that reach as much.
#
# The executions of every run are added up in build-fuzz/executions/<target> and printed.
# Fails when a target crashes; what it found is kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
niceness=${FUZZ_NICE:-15}
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
mode=${1:-fuzz}
case "$mode" in
fuzz | minimise) ;;
*)
    echo "fuzz.sh: unknown mode '$mode' (fuzz or minimise)" >&2
    exit 2
    ;;
esac

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DTESSALY_FUZZ=ON -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF -DTESSALY_WERROR=OFF
fi

# The fixture folders that seed a target, by the target's name.
seed_folders() {
    local kind=${1%_fuzz}
    case "$kind" in
    jpeg) echo jpeg jpg ;;
    metafile) echo metafile wmf emf ;;
    *) echo "$kind" ;;
    esac
}

# The largest input of a target: enough for every structure its reader knows, small enough
# that the corpus stays small and each input runs in milliseconds.
max_len() {
    if [ -n "${FUZZ_MAX_LEN:-}" ]; then
        echo "$FUZZ_MAX_LEN"
        return
    fi
    case "$1" in
    settings_fuzz) echo 2048 ;;
    *) echo 4096 ;;
    esac
}

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    for source in "$root"/fuzz/*_fuzz.cpp; do
        [ -e "$source" ] || continue
        targets+=("$(basename "$source" .cpp)")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no targets in fuzz/" >&2
    exit 1
fi
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS=allocator_may_return_null=0
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"

# Runs a target's fuzzer at low priority with the options every run shares.
fuzzer() {
    local target=$1
    shift
    nice -n "$niceness" "$build/fuzz/$target" -max_len="$(max_len "$target")" \
        -rss_limit_mb=2048 -timeout=30 "$@"
}

# Merges the inputs of the folders after the first into the first, keeping those that reach
# something the first does not.
merge() {
    local target=$1
    shift
    if ! fuzzer "$target" -merge=1 "$@" >>"$build/$target.merge.log" 2>&1; then
        echo "fuzz: merging into $1 failed (see $build/$target.merge.log)" >&2
        return 1
    fi
}

# Adds to the repository's corpus the test fixtures of the target's kind that reach something
# it does not (at the first run, all that reach anything).
seed() {
    local target=$1 corpus=$2 seeds="$build/seeds/$target"
    rm -rf "$seeds"
    mkdir -p "$seeds"
    for folder in $(seed_folders "$target"); do
        if [ -d "$root/tests/fixtures/$folder" ]; then
            find "$root/tests/fixtures/$folder" -type f ! -name '*.md' ! -name '*.png' \
                -exec cp -n -t "$seeds" {} +
        fi
    done
    if [ -n "$(ls -A "$seeds")" ]; then
        merge "$target" "$corpus" "$seeds"
    fi
}

# Rebuilds the repository's corpus as the fewest inputs that reach what it reaches now.
minimise() {
    local target=$1 corpus=$2 fresh="$build/minimised/$target"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    merge "$target" "$fresh" "$corpus" || return 1
    rm -f "$corpus"/*
    cp -t "$corpus" "$fresh"/*
    echo "fuzz: $target corpus minimised to $(ls "$corpus" | wc -l) inputs"
}

# Adds the executions of this run's logs (the last arguments) to the target's total and prints
# both.
count() {
    local target=$1 corpus=$2 total_file="$build/executions/$1" runs=0 total log n
    shift 2
    for log in "$@"; do
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        runs=$((runs + ${n:-0}))
    done
    total=$(($(cat "$total_file" 2>/dev/null || echo 0) + runs))
    echo "$total" >"$total_file"
    echo "fuzz: $target ran $runs inputs, $total in all runs ($(ls "$corpus" | wc -l) in the corpus)"
}

# Runs FUZZ_JOBS fuzzers of a target side by side, each with its own log ($build/<target>.<n>.log),
# and fails when any of them fails.
run_jobs() {
    local target=$1 status=0 job pids=()
    shift
    for job in $(seq 1 "${FUZZ_JOBS:-1}"); do
        fuzzer "$target" "$@" >"$build/$target.$job.log" 2>&1 &
        pids+=($!)
    done
    for job in "${pids[@]}"; do
        wait "$job" || status=1
    done
    return "$status"
}

mkdir -p "$build/executions"
failed=()
for target in "${targets[@]}"; do
    corpus="$root/fuzz/corpus/$target"
    found="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$found" "$artifacts"
    seed "$target" "$corpus"
    if [ "$mode" = minimise ]; then
        minimise "$target" "$corpus"
        continue
    fi
    limit=(-max_total_time="$seconds")
    [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
    echo "fuzz: $target (${FUZZ_RUNS:+$FUZZ_RUNS inputs}${FUZZ_RUNS:-${seconds}s})"
    rm -f "$build/$target".[0-9]*.log
    status=0
    run_jobs "$target" "$found" "$corpus" "${limit[@]}" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" || status=1
    merge "$target" "$corpus" "$found" || status=1
    count "$target" "$corpus" "$build/$target".[0-9]*.log
    if [ "$status" -ne 0 ]; then
        failed+=("$target")
        for log in "$build/$target".[0-9]*.log; do
            if grep -q -e '^==[0-9]*==ERROR' -e 'runtime error' -e '^SUMMARY' "$log"; then
                tail -n 40 "$log" >&2
            fi
        done
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: crashes in ${failed[*]} (see $build/artifacts/)" >&2
    exit 1
fi
echo "fuzz: no crashes"
