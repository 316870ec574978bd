#!/usr/bin/env bash
# Builds everything and passes every test: the unit tests (a quick unoptimised build, then again under the
# address and undefined-behaviour sanitizers), the benchmarks' build, the fuzz targets (a minute each), a
# short soak of the bot (memory and leaks), and the desktop and browser tests.
# The release preset (-O2) is what scripts/run.sh plays and what the benchmarks are measured with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

echo "== format"
scripts/check-format.sh

jobs=$(nproc)
run_suite() {
    local preset=$1
    echo "== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --no-tests=error
}

run_suite ci
run_suite asan

# Each fuzz target for a minute, from its seeds; anything it finds fails the command.
echo "== fuzz"
scripts/fuzz.sh 60

# The bot plays 150 levels in the unoptimised build, whose memory must stay flat after the warm-up, and 50
# under the leak checker, side by side (about 4 minutes on 2 cores); scripts/soak.sh alone plays 1,000.
echo "== soak"
WH_SOAK_PRESET=ci scripts/soak.sh 150 50

# The desktop smoke test reuses the build above.
export WH_DESKTOP_PRESET=ci

for extra in scripts/test-desktop.sh scripts/test-desktop-steer.sh scripts/test-desktop-hud.sh scripts/test-web.sh; do
    if [[ -x "$extra" ]]; then
        echo "== $extra"
        "$extra"
    fi
done
echo "== all tests passed"
