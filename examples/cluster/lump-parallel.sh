#!/usr/bin/env bash
# Lumps many basins with GNU parallel: one `lump -C DIR` a basin directory of the list (one a
# line), as many at once as there are cores, each basin's messages kept together and tagged with
# its directory as lump tags them (`DIR: `), and a job log with each basin's exit status. Further
# arguments go to parallel:
#
#   printf '%s\n' runs/* > basins.txt
#   lump-parallel.sh basins.txt                                  # this machine, one job a core
#   lump-parallel.sh basins.txt --jobs 4                         # four at once
#   lump-parallel.sh basins.txt --sshloginfile hosts --workdir . # hosts that share the directories
#
# LUMP names the program when it is not on PATH (on every host); LUMP_OPTIONS holds options for
# every basin (--strict, --csv FILE, ...); JOBLOG names the job log (default lump-parallel.log;
# its Exitval column is each basin's status). Standard output ends as lump's for many basins
# does: a line per basin, the summary line, and the basins that stopped or failed once more. The
# exit status is lump's own for many basins: 0 when every basin was lumped, else the highest
# status of any (1 a stop, 2 a failure).
set -euo pipefail

list="${1:?usage: lump-parallel.sh LIST [PARALLEL OPTIONS...]}"
shift
joblog="${JOBLOG:-lump-parallel.log}"
read -r -a options <<<"${LUMP_OPTIONS:-}"
# The command as the shell on each host reads it; parallel quotes the directory put for {}. A
# single run's progress texts are for a terminal: they go nowhere.
command="$(printf '%q ' "${LUMP:-lump}" "${options[@]}")-C {} >/dev/null"
notes="$(mktemp "${TMPDIR:-/tmp}/lump-parallel.XXXXXX")"
trap 'rm -f "$notes"' EXIT
started="$(date +%s.%N)"

# Each line a job writes comes tagged with the job's number, which is its line of the list: the
# tag becomes the directory, so that a name with a tab in it is still told apart. The lines are
# also noted, for the outcomes. parallel's own exit status counts the failed jobs; the job log has
# each one's status.
{ parallel --will-cite --jobs 100% --tagstring '{#}' --joblog "$joblog" "$@" "$command" \
  :::: "$list" 2>&1 >/dev/null || true; } |
  awk -v notes="$notes" '
    NR == FNR { directory[FNR] = $0; next }
    {
      tab = index($0, "\t")
      job = substr($0, 1, tab - 1)
      if (tab > 1 && job ~ /^[0-9]+$/ && job in directory) {
        print directory[job] ": " substr($0, tab + 1) > "/dev/stderr"
        print > notes
      } else {
        print > "/dev/stderr"  # a line of parallel itself
      }
      fflush()
    }' "$list" -

# The outcome of each basin in the order of the list, from the job log and the lines noted.
awk -F '\t' -v started="$started" -v ended="$(date +%s.%N)" -v notes="$notes" -v joblog="$joblog" '
  FILENAME == notes {
    tab = index($0, "\t"); job = substr($0, 1, tab - 1)
    if (!(job in first)) first[job] = substr($0, tab + 1)
    next
  }
  FILENAME == joblog { if (FNR > 1) { exitval[$1] = $7; signal[$1] = $8 } next }
  { directory[FNR] = $0; total = FNR }
  END {
    for (job = 1; job <= total; job++) {
      shown = directory[job] ": "
      if (!(job in exitval)) {
        print shown "not started"; not_started++; status = 2; continue
      }
      if (signal[job] != 0) {
        line = shown "failed: killed by signal " signal[job]; code = 2
      } else if (exitval[job] == 0) {
        lumped++
        if (job in first) { with_warnings++; print shown "lumped, with warnings" }
        else print shown "lumped"
        continue
      } else if (exitval[job] == 1) {
        line = shown "stopped" ((job in first) ? ": " first[job] : ""); code = 1; stopped++
      } else {
        line = shown "failed (exit status " exitval[job] ")"; code = 2
      }
      if (code == 2) failed++
      if (code > status) status = code
      print line
      again = again line "\n"
    }
    summary = total (total == 1 ? " basin" : " basins") ": " lumped + 0 " lumped, " \
              with_warnings + 0 " with warnings, " stopped + 0 " stopped, " failed + 0 " failed, "
    if (not_started > 0) summary = summary not_started " not started, "
    printf "%sin %.1f s\n%s", summary, ended - started, again
    exit status
  }' "$notes" "$joblog" "$list"
