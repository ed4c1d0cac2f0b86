#!/usr/bin/env bash
# Times lumping many basins: 200 generated basins of 10 years (3653 days, 22 sub-basins each,
# about 6 MB of daily files a basin) lumped by a shell loop of single runs
# (`for d in ...; do (cd $d && lump); done`), and by one `lump -j N DIR...` for N = 1, 2, 4, 8 and
# the number of cores, in one hyperfine run; then prints each one's throughput and its speed-up
# over -j 1.
#
#   bench/run_basins_benchmark.sh     environment: RUNS (default 5), BASINS (default 200), DAYS
#                                     (default 3653), BUILD_DIR, BASIN_DIR, JOBS (the -j values,
#                                     default "1 2 4 8 $(nproc)")
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
basins="${BASIN_DIR:-$root/build/bench-basins/many}"
runs="${RUNS:-5}"
count="${BASINS:-200}"
days="${DAYS:-3653}"
cores="$(nproc)"
jobs="${JOBS:-$(printf '%s\n' 1 2 4 8 "$cores" | sort -n -u | tr '\n' ' ')}"

# What a fresh Debian machine lacks: hyperfine, Google Benchmark (the benchmark build needs it).
bash "$root/.ci/install-packages" hyperfine libbenchmark-dev

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DWENLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$cores" --target lump generate_basin >/dev/null
lump="$build/lumping/lump"

# Each basin written by the generator of its own (the same bytes in each), so that no two basins
# share pages in the cache.
rm -rf "$basins"
mkdir -p "$basins"
seq -f "$basins/b%03g" 1 "$count" | xargs -P "$cores" -I{} "$build/bench/generate_basin" {} "$days" 22
cd "$basins"
echo "== $count basins of $days days x 22 sub-basins, $(du -sb . | cut -f1) bytes, $cores cores"
# Every timed run replaces an OUTPUTDM.SUP in each basin. Quiet: each basin's negative values
# would be 22 warnings of its own.
"$lump" -q -j "$cores" b* >/dev/null

commands=(-n "shell loop" "for d in b*; do (cd \$d && $lump >/dev/null); done")
for n in $jobs; do commands+=(-n "lump -j $n" "$lump -j $n b*"); done
hyperfine --warmup 1 --runs "$runs" --export-csv "$basins.csv" "${commands[@]}"

awk -F, -v basins="$count" 'NR == 1 { next }
  $1 == "lump -j 1" { one = $2 }
  { name[NR] = $1; mean[NR] = $2 }
  END {
    printf "== %-12s %10s %12s %10s\n", "", "mean (s)", "basins / s", "vs -j 1"
    for (i = 2; i <= NR; i++)
      printf "   %-12s %10.3f %12.1f %9.2fx\n", name[i], mean[i], basins / mean[i], one / mean[i]
  }' "$basins.csv"
