#!/usr/bin/env bash
# Makes docs/report.png, docs/report-hydrology.png and docs/report-fit.png, the README's pictures
# of the HTML report: lumps the bundled example basin in a scratch copy with --report against a
# gauge series made up here (the lumped discharge times a random error of about 25 %, a day in
# sixty without a value: the example basin has no gauge of its own), and renders with headless
# chromium the top of the page, the sections on the water balance, the regime, the flow duration
# curve, the wettest year and the largest daily flows, and the fit to the gauge (each cut out into
# a page of its own, with the report's style).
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
(cd "$work" && "$build/lumping/lump" -q --area-unit km2 --csv lumped.csv >/dev/null)
# The made-up gauge: date and discharge (the CSV's ninth column) times exp(0.25 z), z normal.
awk -F, 'BEGIN { srand(7); print "date,discharge" }
  NR > 1 { z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand())
           if (NR % 60 == 0) print $1 ","; else printf "%s,%.4f\n", $1, $9 * exp(0.25 * z) }' \
  "$work/lumped.csv" >"$work/gauge.csv"
(cd "$work" && "$build/lumping/lump" -q --name "example basin" --water-year-start 10 \
  --area-unit km2 --observed gauge.csv --report report.html >/dev/null)

# A page of the report's opening (to the end of its style) and the sections from the heading
# `from` to the heading `to`.
cut_out() {  # from, to, page
  awk '/<\/head>/ { print "</head><body>"; exit } { print }' "$work/report.html" >"$work/$3"
  awk -v from="<h2>$1</h2>" -v to="<h2>$2</h2>" \
    'index($0, from) { on = 1 } index($0, to) { on = 0 } on' "$work/report.html" >>"$work/$3"
  echo "</body></html>" >>"$work/$3"
}
cut_out "Water balance" "Lumped sub-basins" hydrology.html
cut_out "Fit to the observed series" "Water balance" fit.html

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
shoot fit.html report-fit.png 1040,1080
