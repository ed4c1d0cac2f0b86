#!/usr/bin/env bash
# Times `lump` on a generated full basin (22 sub-basins x 36525 days) without further outputs and
# with each of --csv, --netcdf, --report and --plot, and all of them, in one hyperfine run; prints
# each mean and what each adds to the plain run, with the sizes of the files written.
#
#   bench/run_outputs_benchmark.sh    environment: RUNS (default 20), BUILD_DIR, BASIN_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
basins="${BASIN_DIR:-$root/build/bench-basins}"
runs="${RUNS:-20}"

bash "$root/.ci/install-packages" hyperfine

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DWENLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target lump generate_basin >/dev/null
lump="$build/lumping/lump"

full="$basins/outputs-full"
rm -rf "$full"
"$build/bench/generate_basin" "$full" 36525 22
cd "$full"

commands=(-n "no outputs" "$lump -q"
  -n "csv" "$lump -q --csv series.csv")
all="--csv series.csv --report report.html --plot runoff.svg"
if "$lump" -q --netcdf series.nc >/dev/null; then
  commands+=(-n "netcdf" "$lump -q --netcdf series.nc")
  all="$all --netcdf series.nc"
else
  echo "== this lump is built without NetCDF: --netcdf left out"
fi
commands+=(-n "report and plot" "$lump -q --report report.html --plot runoff.svg"
  -n "all outputs" "$lump -q $all")
# Every timed run replaces files that are there already, as a run in a pipeline does.
$lump -q $all >/dev/null
hyperfine -N --warmup 2 --runs "$runs" --export-csv "$basins/outputs-times.csv" "${commands[@]}"
awk -F, 'NR == 2 { plain = $2 }
  NR >= 2 { printf "== %-16s %7.1f ms  +%6.1f ms (%.2f x the run without outputs)\n",
            $1, $2 * 1000, ($2 - plain) * 1000, $2 / plain }' "$basins/outputs-times.csv"
echo "== sizes: $(for f in OUTPUTDM.SUP series.csv series.nc report.html runoff.svg; do
  [ -f "$f" ] && printf '%s %s bytes; ' "$f" "$(wc -c <"$f")"; done)"
