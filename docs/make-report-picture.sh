#!/usr/bin/env bash
# Makes docs/report.png, the README's picture of the HTML report: lumps the bundled example basin
# in a scratch copy with --report and renders the top of the page with headless chromium.
#
#   docs/make-report-picture.sh        environment: BUILD_DIR (default build/default), CHROMIUM
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/default}"
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
if [ -z "$chromium" ]; then
  echo "make-report-picture.sh: chromium is missing (Debian: apt-get install chromium)" >&2
  exit 1
fi
if [ ! -x "$build/lumping/lump" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" --target lump >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/basin/* "$work"/
(cd "$work" && "$build/lumping/lump" -q --name "example basin" --report report.html >/dev/null)

sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # chromium refuses its sandbox as root
# The basin line, the period, the hydrograph and the first storages: the top of the page.
timeout 120 "$chromium" "${sandbox[@]}" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --hide-scrollbars --window-size=1040,760 \
  --screenshot="$work/report.png" "file://$work/report.html" >/dev/null 2>&1
cp "$work/report.png" "$root/docs/report.png"
echo "docs/report.png: $(wc -c <"$root/docs/report.png") bytes"
