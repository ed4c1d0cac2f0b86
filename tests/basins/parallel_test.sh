#!/usr/bin/env bash
# The GNU parallel example for real: the example command over 40 basins, four at once, its exit
# status and job log, each basin's messages tagged, and every OUTPUTDM.SUP compared with a serial
# run; then one basin that stops, which the exit status and the job log must show. Skipped (77)
# where GNU parallel is not installed, except with CI=true.
#
#   parallel_test.sh LUMP EXAMPLES_DIR
set -euo pipefail
lump="$1"
examples="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=cluster_common.sh
source "$here/cluster_common.sh"

command -v parallel >/dev/null || skip_or_fail "GNU parallel not found (Debian: parallel)"
command -v timeout >/dev/null || skip_or_fail "timeout not found (Debian: coreutils)"
work="$(mktemp -d /tmp/lump-parallel.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" # parallel keeps its notes under ~/.parallel

make_basins "$examples/basin" 40 basins.txt
status=0
LUMP="$lump" timeout 120 "$examples/cluster/lump-parallel.sh" basins.txt --jobs 4 \
  >parallel.out 2>parallel.err || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat parallel.err)"
[ ! -s parallel.err ] || fail "messages on standard error: $(cat parallel.err)"
[ "$(awk -F '\t' 'NR > 1 && $7 == 0' lump-parallel.log | wc -l)" -eq 40 ] ||
  fail "the job log does not show 40 lumped basins: $(cat lump-parallel.log)"
compare_with_serial "$lump" basins.txt

# A basin that stops: its status in the job log and as the exit status, its messages tagged.
mkdir empty
printf 'basin-1\nempty\nbasin-2\n' >some.txt
status=0
LUMP="$lump" timeout 60 "$examples/cluster/lump-parallel.sh" some.txt >some.out 2>some.err ||
  status=$?
[ "$status" -eq 1 ] || fail "a stopped basin gave exit status $status"
grep -q "^empty	No valid OUTPUTxx files present$" some.err || fail "untagged stop: $(cat some.err)"
[ "$(awk -F '\t' 'NR > 1 && $7 == 1 { print $9 }' lump-parallel.log)" = "$(printf '%q' "$lump") -C empty >/dev/null" ] ||
  fail "the job log does not show the stop: $(cat lump-parallel.log)"
echo "the stopped basin shown in the exit status, the job log and its tagged messages"
