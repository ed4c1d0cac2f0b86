// The basin directories of a command line, each lumped once however it is spelled.
#pragma once

#include <string>
#include <vector>

namespace lumping {

// The directories given, each once, in the order given: spellings that come to one directory (by
// its device and inode: runs/a, ./runs/a, runs/a/, a link to it) are lumped once, under the first
// of them. For each directory given more than once, a warning line that names its spellings.
// A directory that is not there is one with another spelling only as far as the two names are
// lexically the same (runs/x and ./runs/x/).
std::vector<std::string> distinct_directories(const std::vector<std::string>& directories,
                                              std::vector<std::string>& warnings);

}  // namespace lumping
