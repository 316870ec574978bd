#!/usr/bin/env bash
# The soak: the headless bot plays level after level, and the run fails when memory grows or anything leaks.
#   scripts/soak.sh [LEVELS] [LEAK_LEVELS]
# LEVELS (default 1000, at least 150): the bot plays them in the release build (WH_SOAK_PRESET picks
# another), sampling the resident memory and the heap every 10 level ends after a warm-up of 50; the run
# fails when either grows faster than its bound from there on (the least-squares slope over the samples).
# LEAK_LEVELS (default LEVELS): the bot plays them in the asan build, where LeakSanitizer fails the run on
# any leak at exit. The two runs go side by side; the asan one is the slow one (about 3 s a level).
# WH_SOAK_PRESET=asan makes one run of LEVELS serve both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play

levels=${1:-1000}
leak_levels=${2:-$levels}
preset=${WH_SOAK_PRESET:-release}
warmup=50
every=10
heap_bound_kib=8       # heap growth per 100 levels after the warm-up: 80 bytes a level
resident_bound_kib=128 # resident growth per 100 levels (pages, and the allocator's arenas, come in steps)
for n in "$levels" "$leak_levels"; do
    if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: scripts/soak.sh [LEVELS] [LEAK_LEVELS]   (whole numbers; LEVELS at least 150)" >&2
        exit 2
    fi
done
if ((levels < warmup + 100)); then
    echo "soak: LEVELS is $levels: the memory figure needs at least $((warmup + 100)) (a warm-up of $warmup)" >&2
    exit 2
fi

for p in "$preset" asan; do
    cmake --preset "$p" >/dev/null
    cmake --build --preset "$p" -j "$(nproc)" --target wrenhollow >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each run its own preferences folder, so neither starts from a saved level nor touches the user's.
run() {
    local name=$1
    shift
    local start=$SECONDS
    set +e
    "build/$name/wrenhollow" --headless --bot --prefs-dir "$work/$name-prefs" "$@" >"$work/$name.out" 2>"$work/$name.err"
    local code=$?
    set -e
    echo "$code $((SECONDS - start))" >"$work/$name.status"
}
echo "soak: $levels levels in the $preset build (memory), $leak_levels in the asan build (leaks), side by side"
run "$preset" --levels "$levels" --memory-every "$every" --memory-from "$warmup" &
memory_pid=$!
if [[ "$preset" == asan ]]; then
    wait "$memory_pid"
    cp "$work/asan.status" "$work/leak.status"
    cp "$work/asan.out" "$work/leak.out"
    cp "$work/asan.err" "$work/leak.err"
else
    ASAN_OPTIONS=detect_leaks=1 run asan --levels "$leak_levels" &
    leak_pid=$!
    wait "$memory_pid"
    wait "$leak_pid"
    for f in status out err; do cp "$work/asan.$f" "$work/leak.$f"; done
fi

failed=0
read -r code seconds <"$work/$preset.status"
summary=$(grep '^soak: [0-9]* levels' "$work/$preset.out" || true)
echo "soak: $preset: exit $code after $seconds s"
echo "$summary"
if [[ $code -ne 0 || -z "$summary" ]]; then
    echo "soak: the $preset run failed; its last lines:" >&2
    tail -n 20 "$work/$preset.out" "$work/$preset.err" >&2
    failed=1
else
    # "..., growth 0.6 KiB per 100 levels; heap ..., growth 0.2 KiB per 100 levels"
    resident=$(sed -n 's/.*resident .*, growth \(-\?[0-9.]*\) KiB per 100 levels; heap.*/\1/p' <<<"$summary")
    heap=$(sed -n 's/.*; heap .*, growth \(-\?[0-9.]*\) KiB per 100 levels$/\1/p' <<<"$summary")
    over() { awk -v v="$1" -v b="$2" 'BEGIN { exit !(v == "" || v > b) }'; }
    if over "$resident" "$resident_bound_kib"; then
        echo "soak: resident memory grows ${resident:-?} KiB per 100 levels after the warm-up (bound $resident_bound_kib)" >&2
        failed=1
    fi
    if over "$heap" "$heap_bound_kib"; then
        echo "soak: the heap grows ${heap:-?} KiB per 100 levels after the warm-up (bound $heap_bound_kib)" >&2
        failed=1
    fi
fi

read -r code seconds <"$work/leak.status"
played=$(grep -c '^bot: level' "$work/leak.out" || true)
echo "soak: asan: exit $code after $seconds s, $played level ends"
if [[ $code -ne 0 ]] || grep -q 'LeakSanitizer' "$work/leak.err"; then
    echo "soak: the asan run failed; its report:" >&2
    grep -A 30 -E 'ERROR: (LeakSanitizer|AddressSanitizer)|runtime error' "$work/leak.err" | head -60 >&2 || true
    tail -n 5 "$work/leak.out" "$work/leak.err" >&2
    failed=1
else
    echo "soak: asan: no leak"
fi
exit "$failed"
