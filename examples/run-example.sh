#!/usr/bin/env bash
# Builds lump and lumps the bundled example basin in a scratch copy under build/, so that the
# committed files stay as they are. Prints where OUTPUTDM.SUP was written and its first lines,
# where the HTML report of the same run is (open it in any browser; it needs no network), and
# where the lump program is, with the line that puts it on PATH.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
# What the build and the default test workflow need that a fresh Debian machine lacks (CLI11, the
# NetCDF library, pybind11, the tests' outside programs; not the Windows build or the fuzzers);
# elsewhere the configure step below names what is missing.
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
echo
echo "The program: $top/build/default/lumping/lump. To run it as lump in this shell:"
echo "  export PATH=\"$top/build/default/lumping:\$PATH\""
echo "or build the rest and install it (lump into \$HOME/.local/bin, its man page and the library"
echo "beside it; see Installing in README.md for the .deb):"
echo "  cmake --build --preset default && cmake --install build/default --prefix \"\$HOME/.local\""
