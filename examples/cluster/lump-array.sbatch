#!/usr/bin/env bash
# Lumps many basins as a Slurm job array. The list names one basin directory a line (absolute,
# or relative to the directory sbatch is called from); array task N lumps the N-th chunk of
# LINES_PER_TASK lines (default 1) with one `lump` call, which runs as many basins at once as the
# task has CPUs.
#
#   printf '%s\n' runs/* > basins.txt
#   tasks=$(( ($(wc -l < basins.txt) + 49) / 50 ))
#   sbatch --array=1-$tasks --cpus-per-task=8 lump-array.sbatch basins.txt 50
#
# LUMP names the program when it is not on PATH; LUMP_OPTIONS holds options for every basin
# (--strict, --csv FILE, ...). A task's exit status is lump's: 0 when each basin of its chunk was
# lumped, else the highest status of any of them (1 a stop, 2 a failure); `sacct -j JOBID` lists
# them and the task's output file (lump-JOBID_TASK.out) names each basin's outcome. Tasks that
# failed can be run again alone: sbatch --array=7,12 lump-array.sbatch basins.txt 50
#SBATCH --job-name=lump
#SBATCH --output=lump-%A_%a.out
#SBATCH --cpus-per-task=1
set -euo pipefail

list="${1:?usage: sbatch --array=1-N lump-array.sbatch LIST [LINES_PER_TASK]}"
per_task="${2:-1}"
task="${SLURM_ARRAY_TASK_ID:?run this script as a Slurm job array: sbatch --array=1-N ...}"
first=$(((task - 1) * per_task + 1))
last=$((task * per_task))

# The chunk's lines, without empty ones.
mapfile -t basins < <(sed -n "${first},${last}p" "$list" | grep -v '^$' || true)
if [ ${#basins[@]} -eq 0 ]; then
  echo "lump-array: no basin directory in lines $first-$last of $list"
  exit 0
fi
read -r -a options <<<"${LUMP_OPTIONS:-}"
# "--" before the directories: a directory may begin with "-".
exec "${LUMP:-lump}" "${options[@]}" -j "${SLURM_CPUS_PER_TASK:-1}" -- "${basins[@]}"
