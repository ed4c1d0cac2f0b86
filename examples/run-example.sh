#!/usr/bin/env bash
# Builds lump and lumps the bundled example basin in a scratch copy under build/, so that the
# committed files stay as they are. Prints where OUTPUTDM.SUP was written and its first lines.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
cmake --preset default >/dev/null
cmake --build --preset default --target lump >/dev/null
work="$top/build/example-basin"
rm -rf "$work"
mkdir -p "$work"
cp examples/basin/* "$work"/
(cd "$work" && "$top/build/default/lumping/lump")
echo
echo "Lumped series written to $work/OUTPUTDM.SUP ($(($(wc -l <"$work/OUTPUTDM.SUP") - 3)) days):"
head -n 8 "$work/OUTPUTDM.SUP"
