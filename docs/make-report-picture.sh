#!/usr/bin/env bash
# Makes docs/report.png and docs/report-hydrology.png, the README's pictures of the HTML report:
# lumps the bundled example basin in a scratch copy with --report and renders with headless
# chromium the top of the page, and the sections on the water balance, the regime, the flow
# duration curve and the floods (cut out into a page of their own, with the report's style).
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
(cd "$work" && "$build/lumping/lump" -q --name "example basin" --water-year-start 10 \
  --report report.html >/dev/null)

# The page from its start to the end of its style, and the sections from the water balance to the
# table of sub-basins.
awk '/<\/head>/ { print "</head><body>"; exit } { print }' "$work/report.html" >"$work/hydrology.html"
awk '/<h2>Water balance<\/h2>/ { on = 1 } /<h2>Lumped sub-basins<\/h2>/ { on = 0 } on' \
  "$work/report.html" >>"$work/hydrology.html"
echo "</body></html>" >>"$work/hydrology.html"

sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # chromium refuses its sandbox as root
shoot() {  # page, picture, window size
  timeout 120 "$chromium" "${sandbox[@]}" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars --window-size="$3" \
    --screenshot="$work/$2" "file://$work/$1" >/dev/null 2>&1
  cp "$work/$2" "$root/docs/$2"
  echo "docs/$2: $(wc -c <"$root/docs/$2") bytes"
}
# The basin line, the period, the hydrograph and the first storages: the top of the page.
shoot report.html report.png 1040,760
shoot hydrology.html report-hydrology.png 1040,2400
