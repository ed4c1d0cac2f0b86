# shellcheck shell=bash
# Shared by the tests of the cluster examples (sourced): the basins they lump, the comparison
# with serial runs, and how a test that cannot run here says so.

# Skips the test with its reason (CTest: SKIP_RETURN_CODE 77), except under CI, where whatever
# the test needs must be there: there it fails.
skip_or_fail() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI=true: the cluster tests must run here)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# make_basins EXAMPLE_BASIN COUNT LIST: COUNT basins in the current directory, each lumping its
# own non-empty subset of the example basin's sub-basins (so that the lumped series differ), their
# directories one a line in LIST. One name holds a blank and one starts with "-", as users'
# directories may.
make_basins() {
  local example="$1" count="$2" list="$3" i k name
  : >"$list"
  for ((i = 1; i <= count; i++)); do
    name="basin-$i"
    [ "$i" -eq 7 ] && name="basin $i"
    [ "$i" -eq 9 ] && name="-basin-$i"
    mkdir -p -- "$name"
    for ((k = 1; k <= 5; k++)); do
      if (((i % 31 + 1) >> (k - 1) & 1)); then
        cp -- "$example/Param0$k.SUP" "$example/OUTPUT0$k.SUP" "$name/"
      fi
    done
    printf '%s\n' "$name" >>"$list"
  done
}

# compare_with_serial LUMP LIST: every basin of the list has the OUTPUTDM.SUP that a serial run
# of `lump` in its directory writes, byte for byte.
compare_with_serial() {
  local lump="$1" list="$2" dir mismatches=0 count=0
  while IFS= read -r dir; do
    count=$((count + 1))
    [ -f "$dir/OUTPUTDM.SUP" ] || {
      echo "no OUTPUTDM.SUP in $dir" >&2
      mismatches=$((mismatches + 1))
      continue
    }
    mv -- "$dir/OUTPUTDM.SUP" "$dir/lumped-before.SUP"
    (cd -- "$dir" && timeout 60 "$lump" >/dev/null) || fail "the serial run in $dir failed"
    cmp -- "$dir/OUTPUTDM.SUP" "$dir/lumped-before.SUP" >&2 || mismatches=$((mismatches + 1))
  done <"$list"
  [ "$mismatches" -eq 0 ] || fail "$mismatches of $count basins differ from a serial run"
  echo "all $count basins lumped as a serial run lumps them"
}
