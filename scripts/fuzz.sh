#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang-14, address and undefined-behaviour sanitizers) into
# build/fuzz and runs each for a bounded time, from the seeds in tests/fuzz/seeds and the shipped files.
#   scripts/fuzz.sh [SECONDS]   seconds per target (default 60); prints the executions of each
# Inputs that stop a target are kept in build/fuzz/artifacts/<target>/ and fail the run; what each target
# checks is written at the top of its source. The corpus grown by earlier runs (build/fuzz/corpus) is reused.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]   (seconds per target, a positive whole number)" >&2
    exit 2
fi
if ! command -v clang++-14 >/dev/null; then
    echo "fuzz: clang++-14 is missing (scripts/deps.sh test installs it)" >&2
    exit 1
fi

build=build/fuzz
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)"

# target: seed folders (the first of each list is the target's own, in tests/fuzz/seeds)
declare -A seeds=(
    [content]="tests/fuzz/seeds/content assets"
    [prefs]="tests/fuzz/seeds/prefs"
    [input_script]="tests/fuzz/seeds/input scripts/input"
)
failed=()
for target in content prefs input_script; do
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    # shellcheck disable=SC2086 # the seed list is meant to split
    if "$build/fuzz_$target" "$corpus" ${seeds[$target]} -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed+=("$target")
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    corpus_size=$(find "$corpus" -type f | wc -l)
    echo "fuzz: $target: $status, ${runs:-?} executions in $seconds s, corpus $corpus_size inputs"
    if [[ $status != ok ]]; then
        grep -E "^(==[0-9]+==ERROR|SUMMARY|.*fuzzer: |artifact_prefix|Test unit written)" "$log" | head -20 >&2 || true
        echo "fuzz: $target: full output in $log" >&2
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: stopped in ${failed[*]}; the inputs are in $build/artifacts/" >&2
    exit 1
fi
