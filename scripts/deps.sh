#!/usr/bin/env bash
# Checks for the Debian packages the project builds and tests with, and installs what is missing
# (as root, or through sudo). Run by the run and test commands; safe to run again.
set -euo pipefail

# Core: native build, tests and benchmarks.
packages=(g++ cmake ninja-build pkg-config git clang-format
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core)
# Desktop window and rendering.
packages+=(libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth)
# Web build and browser tests.
packages+=(emscripten node-acorn chromium)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# Node.js and npm may come from another source than Debian (a nodesource build ships npm inside nodejs).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
