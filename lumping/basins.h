// Many basins in one call: each basin directory lumped by a process of its own, up to a number of
// them at once, with their reports kept apart and a progress line and summary over them all.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace lumping {

// Lumps the basins in the directories given, in that order, with `jobs` of them at once at most,
// and returns 0 when all were lumped, else the highest exit status of any basin.
int run_basins(const std::vector<std::string>& directories, const RunOptions& options, int jobs);

// Notes how the program was started (its argv[0]), before anything changes the current directory:
// a basin's process is this program again, and where /proc/self/exe is not there (POSIX systems
// other than Linux) this is how it is found. Windows asks the system instead.
void remember_program_path(const char* argv0);

}  // namespace lumping
