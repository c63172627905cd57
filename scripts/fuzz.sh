#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang in build-fuzz/ and runs each for
# FUZZ_SECONDS seconds (60 unless set), starting from the test fixtures of its kind.
# Fails when a target crashes; what it found is kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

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

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
    [ -e "$source" ] || continue
    targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no targets in fuzz/" >&2
    exit 1
fi
cmake --build "$build" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    for folder in $(seed_folders "$target"); do
        if [ -d "$root/tests/fixtures/$folder" ]; then
            find "$root/tests/fixtures/$folder" -type f ! -name '*.md' ! -name '*.png' \
                -exec cp -n -t "$corpus" {} +
        fi
    done
    echo "fuzz: $target for ${seconds}s"
    if ! ASAN_OPTIONS=allocator_may_return_null=0 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
        "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        >"$build/$target.log" 2>&1; then
        failed+=("$target")
        tail -n 40 "$build/$target.log" >&2
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: crashes in ${failed[*]} (see $build/artifacts/)" >&2
    exit 1
fi
echo "fuzz: no crashes"
