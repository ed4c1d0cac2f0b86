#!/usr/bin/env bash
# Lumps many basins with GNU parallel: one `lump -C DIR` a basin directory of the list (one a
# line), as many at once as there are cores, each basin's messages kept together and tagged with
# its directory, and a job log with each basin's exit status. Further arguments go to parallel:
#
#   printf '%s\n' runs/* > basins.txt
#   lump-parallel.sh basins.txt                                  # this machine, one job a core
#   lump-parallel.sh basins.txt --jobs 4                         # four at once
#   lump-parallel.sh basins.txt --sshloginfile hosts --workdir . # hosts that share the directories
#
# LUMP names the program when it is not on PATH (on every host); LUMP_OPTIONS holds options for
# every basin (--strict, --csv FILE, ...); JOBLOG names the job log (default lump-parallel.log;
# its Exitval column is each basin's status). The exit status is lump's own for many basins: 0
# when every basin was lumped, else the highest status of any (1 a stop, 2 a failure).
set -euo pipefail

list="${1:?usage: lump-parallel.sh LIST [PARALLEL OPTIONS...]}"
shift
joblog="${JOBLOG:-lump-parallel.log}"
read -r -a options <<<"${LUMP_OPTIONS:-}"
# The command as the shell on each host reads it; parallel quotes the directory put for {}. A
# single run's progress texts are for a terminal: they go nowhere.
command="$(printf '%q ' "${LUMP:-lump}" "${options[@]}")-C {} >/dev/null"

# parallel's own exit status counts the failed jobs; the job log has each one's status.
parallel --will-cite --jobs 100% --tag --joblog "$joblog" "$@" "$command" :::: "$list" || true
awk -F '\t' 'NR > 1 { status = ($8 != 0 || $7 > 2) ? 2 : $7; if (status > highest) highest = status }
  END { exit highest }' "$joblog"
