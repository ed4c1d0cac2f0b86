#include "basins.h"

namespace lumping {

int run_basins(const std::vector<std::string>& directories, const RunOptions& options, int jobs) {
  (void)directories;
  (void)options;
  (void)jobs;
  return ExitNormal;
}

}  // namespace lumping
