#!/usr/bin/env bash
# Builds lump and lumps the bundled example basin in a scratch copy under build/, so that the
# committed files stay as they are. Prints where OUTPUTDM.SUP was written and its first lines, and
# where the HTML report of the same run is (open it in any browser; it needs no network).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
# What the build and the tests need that a fresh Debian machine lacks (CLI11, the NetCDF library,
# pybind11, ...); elsewhere the configure step below names what is missing.
bash .ci/install-packages
cmake --preset default >/dev/null
cmake --build --preset default --target lump >/dev/null
work="$top/build/example-basin"
rm -rf "$work"
mkdir -p "$work"
cp examples/basin/* "$work"/
(cd "$work" && "$top/build/default/lumping/lump" --report report.html)
echo
echo "Lumped series written to $work/OUTPUTDM.SUP ($(($(wc -l <"$work/OUTPUTDM.SUP") - 3)) days):"
head -n 8 "$work/OUTPUTDM.SUP"
echo
echo "Report with the hydrograph and the sub-basins: $work/report.html"
