#!/usr/bin/env bash
# Times `lump` on a generated full basin (22 sub-basins x 36525 days) against `wc -l` over the
# same OUTPUTnn.SUP files, in one hyperfine run, and prints the ratio of the means; then the peak
# resident memory of `lump` on the full basin and on one of a tenth of the days; then the
# nanoseconds per field and per record of the parser and writer benchmarks.
#
#   bench/run_benchmark.sh            environment: RUNS (default 30), BUILD_DIR, BASIN_DIR,
#                                     MICRO=0 to leave out the Google Benchmark programs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
basins="${BASIN_DIR:-$root/build/bench-basins}"
runs="${RUNS:-30}"

# What a fresh Debian machine lacks: hyperfine, GNU time, Google Benchmark.
bash "$root/.ci/install-packages" hyperfine time libbenchmark-dev

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DWENLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target lump generate_basin field_parser_benchmark \
  record_writer_benchmark >/dev/null
lump="$build/lumping/lump"

full="$basins/full"
short="$basins/short"
rm -rf "$full" "$short"
"$build/bench/generate_basin" "$full" 36525 22
"$build/bench/generate_basin" "$short" 3653 22

cd "$full"
files=(OUTPUT[0-9][0-9].SUP)
echo "== ${#files[@]} daily files, $(du -cb "${files[@]}" | tail -1 | cut -f1) bytes"
# The first run leaves an OUTPUTDM.SUP, so every timed run replaces one. Quiet: the generated
# values include negative ones, which lump warns about for each of the 22 daily files.
"$lump" -q >/dev/null
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$basins/times.csv" \
  -n "wc -l" "wc -l ${files[*]}" -n lump "$lump"
awk -F, 'NR == 2 { wc = $2 } NR == 3 { lump = $2 }
  END { printf "== lump / wc -l (means): %.2f  (wc -l %.1f ms, lump %.1f ms)\n",
        lump / wc, wc * 1000, lump * 1000 }' "$basins/times.csv"

peak() { (cd "$1" && /usr/bin/time -v "$lump" 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident set size/ { print $2 }'); }
echo "== peak resident memory of lump: 36525 days $(peak "$full") kB, 3653 days $(peak "$short") kB"

if [ "${MICRO:-1}" != 0 ]; then
  "$build/bench/field_parser_benchmark" --benchmark_min_time=0.2
  "$build/bench/record_writer_benchmark" --benchmark_min_time=0.2
fi
