#!/usr/bin/env bash
# Runs clang-tidy (the root .clang-tidy: bugprone checks) over every C++ file the ci preset compiles and fails
# on any finding. Not part of the test command: about two minutes with 6 jobs. Usage: scripts/tidy.sh [-j N]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=6
if [[ "${1:-}" == "-j" ]]; then jobs=${2:?-j needs a number}; fi

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [[ -z "$tidy" || -z "$runner" ]]; then
    echo "tidy: clang-tidy is not installed; as root run scripts/deps.sh test (or apt-get install clang-tidy)" >&2
    exit 1
fi

# The compilation database of the ci preset lists every file with its flags; configuring is enough.
cmake --preset ci >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$runner" -clang-tidy-binary "$tidy" -p build/ci -j "$jobs" -quiet >"$log" 2>&1 || status=$?
# Keep the findings, drop the runner's command lines and clang-tidy's per-file counts.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE "^$(basename "$tidy") |^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing" || true)
if [[ $status -ne 0 ]] || grep -qE ': (warning|error):' <<<"$findings"; then
    [[ -n "$findings" ]] && echo "$findings" >&2
    echo "tidy: clang-tidy found problems (see above)" >&2
    exit 1
fi
echo "tidy: no findings"
