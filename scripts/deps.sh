#!/usr/bin/env bash
# Installs the Debian packages that one kind of work needs, those that are missing; safe to run again.
#   scripts/deps.sh play   build and play in a desktop window (scripts/run.sh)
#   scripts/deps.sh web    build and serve the web version (scripts/run.sh --web, scripts/build-web.sh)
#   scripts/deps.sh test   everything: the tests, the format check, the desktop and browser tests (scripts/test.sh)
# Installing needs root (or sudo); without either it prints the apt-get command to run as root and fails.
set -euo pipefail

set_name=${1:-test}

# The native build of the game and of its tests and benchmarks (the release preset configures them all).
play=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
      libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
      libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0)
# emscripten with the header-only libraries and the font it packages; node serves the page.
web=(cmake ninja-build libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core emscripten node-acorn)
# The test command on top of both: the format check, a virtual X server and a mouse for it, a browser, npm
# for playwright-core, and clang with libFuzzer for the fuzz targets (scripts/fuzz.sh).
# clang-tidy is for scripts/tidy.sh, which the test command does not run.
# Bullet is the reference bench_physics measures itself against (the benchmark builds without it too);
# clang-14 and libFuzzer build the fuzz targets.
test_only=(git clang-format clang-tidy xvfb xauth xdotool chromium libbullet-dev clang-14 libfuzzer-14-dev)

case "$set_name" in
    play) packages=("${play[@]}") ;;
    web) packages=("${web[@]}") ;;
    test) packages=("${play[@]}" "${web[@]}" "${test_only[@]}") ;;
    *) echo "deps: unknown set '$set_name' (use play, web or test)" >&2; exit 2 ;;
esac

installed() { [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]; }

missing=()
for p in "${packages[@]}"; do
    [[ " ${missing[*]} " == *" $p "* ]] && continue
    case "$p" in
        # scripts/check-format.sh runs clang-format-14 first, so that one alone is enough.
        clang-format) command -v clang-format-14 >/dev/null || installed "$p" || missing+=("$p") ;;
        *) installed "$p" || missing+=("$p") ;;
    esac
done
# Node.js and npm may come from another source than Debian (a nodesource build ships npm inside nodejs).
if [[ "$set_name" != play ]]; then command -v node >/dev/null || missing+=(nodejs); fi
if [[ "$set_name" == test ]]; then command -v npm >/dev/null || missing+=(npm); fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    {
        echo "deps: the '$set_name' set needs Debian packages that are missing: ${missing[*]}"
        echo "deps: installing them needs root; run this as root, then this command again:"
        echo "    apt-get update && ${install[*]}"
    } >&2
    exit 1
fi

echo "deps: installing ${missing[*]}" >&2
as_root=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive)
if ! "${as_root[@]}" apt-get update -qq || ! "${as_root[@]}" "${install[@]}" -qq; then
    {
        echo "deps: installing failed; as root, run:"
        echo "    apt-get update && ${install[*]}"
    } >&2
    exit 1
fi
