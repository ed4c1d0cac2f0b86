#include "basins.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basins_console.h"
#include "command_line.h"
#include "io/console.h"
#include "process/process.h"
#include "process/this_program.h"

namespace lumping {
namespace {

using Clock = std::chrono::steady_clock;

// How often a progress bar on a terminal is redrawn while no basin ends, for its clock.
constexpr std::chrono::milliseconds TickInterval{1000};

struct RunningBasin {
  std::size_t basin = 0;
  process::Child child;
};

}  // namespace

int run_basins(const std::vector<std::string>& directories, const RunOptions& options, int jobs) {
  process::Launch launch;
  launch.program = process::this_program();
  launch.shown_name = process::this_program_shown_name();
  launch.error = process::Stream::Pipe;
  launch.output = options.check ? process::Stream::Pipe : process::Stream::Null;
  const std::vector<std::string> run = run_arguments(options);
  const std::size_t most = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                   std::max<std::size_t>(directories.size(), 1));

  BasinsConsole console(directories.size(), options.check);
  auto last_drawn = Clock::now();
  const auto finished = [&](std::size_t basin, BasinOutcome&& outcome) {
    console.finished(directories[basin], outcome);
    last_drawn = Clock::now();
  };
  std::list<RunningBasin> running;  // a Child stays where it is while the others come and go
  std::size_t next = 0;
  while (next < directories.size() || !running.empty()) {
    // A basin that cannot be started for want of descriptors or processes waits until one of
    // those running ends; alone, it fails.
    bool starved = false;
    while (!starved && next < directories.size() && running.size() < most) {
      // The directory with "=" to the option, as a directory may begin with a "-".
      launch.arguments = {"--directory=" + directories[next]};
      launch.arguments.insert(launch.arguments.end(), run.begin(), run.end());
      RunningBasin started;
      started.basin = next;
      process::StartFailure failure;
      if (started.child.start(launch, failure)) {
        running.push_back(std::move(started));
        ++next;
      } else if (!running.empty() && failure.for_want_of_resources) {
        starved = true;
      } else {
        BasinOutcome failed;
        failed.status = wenlo::io::ReportExitStatus;
        failed.failure = "cannot start " + launch.program.string() + ": " + failure.reason;
        finished(next++, std::move(failed));
      }
    }
    if (running.empty()) continue;

    std::optional<std::chrono::milliseconds> wait;
    if (console.terminal()) wait = TickInterval;
    std::vector<process::Child*> children;
    for (RunningBasin& basin : running) children.push_back(&basin.child);
    process::collect(children, wait);
    if (console.terminal() && Clock::now() - last_drawn >= TickInterval) {
      console.tick();
      last_drawn = Clock::now();
    }

    for (auto basin = running.begin(); basin != running.end();) {
      if (!basin->child.collected()) {
        ++basin;
        continue;
      }
      const process::Ending ending = basin->child.wait();
      BasinOutcome outcome;
      outcome.standard_error = std::move(basin->child.error());
      outcome.standard_output = std::move(basin->child.output());
      outcome.status = ending.exit_status.value_or(wenlo::io::ReportExitStatus);
      outcome.failure = ending.failure;
      const std::size_t number = basin->basin;
      basin = running.erase(basin);
      finished(number, std::move(outcome));
    }
  }
  console.summary();
  return console.highest_status();
}

}  // namespace lumping
