// The command line of lump: no arguments, or only the options of a run, runs the lumping; --help
// and --version answer and end; anything else is a usage error.
#pragma once

#include <span>
#include <string>

#include "io/console.h"
#include "run.h"

namespace lumping {

// A usage error ends with the same status as an I/O report: both mean the run did not happen.
inline constexpr int ExitUsageError = wenlo::io::ReportExitStatus;

// What a command line asks for.
struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  RunOptions options;      // of a run
  std::string unexpected;  // after a usage error: the argument that the report names
};

// Reads the arguments (without the program's name); writes nothing and touches no file.
CommandLine parse_command_line(std::span<const char* const> arguments);

// Carries out the command line whose arguments (without the program's name) are given and
// returns the exit status: the lumping run's status, 0 after --help or --version, or
// ExitUsageError after a usage error, which is reported on standard error.
int run_command_line(std::span<const char* const> arguments);

}  // namespace lumping
