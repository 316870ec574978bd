#!/usr/bin/env bash
# Builds the web preset and runs the browser tests in Debian's headless Chromium (playwright-core from npm,
# installed into web/node_modules; no browser is downloaded). Also checks the download size.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh wrenhollow_web wrenhollow_web_tests >/dev/null

site=build/web/site
js=$(gzip -9 -c "$site/wrenhollow.js" | wc -c)
wasm=$(gzip -9 -c "$site/wrenhollow.wasm" | wc -c)
data=0
[[ -f "$site/wrenhollow.data" ]] && data=$(gzip -9 -c "$site/wrenhollow.data" | wc -c)
total=$((js + wasm))
echo "web size after gzip -9: wasm $wasm + js $js = $total bytes (assets .data $data bytes)"
if (( total > 2 * 1024 * 1024 )); then
    echo "web size: wasm + js is over 2 MB" >&2
    exit 1
fi

cd web
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -d node_modules/playwright-core ]] || ! cmp -s package-lock.json node_modules/.package-lock.json; then
    npm ci --no-audit --no-fund --loglevel=error
fi
node tests/run.js "../$site"
