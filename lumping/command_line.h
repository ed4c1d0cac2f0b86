// The command line of lump: no arguments runs the lumping; --help and --version answer and end;
// anything else is a usage error.
#pragma once

#include <span>

#include "io/console.h"

namespace lumping {

// A usage error ends with the same status as an I/O report: both mean the run did not happen.
inline constexpr int ExitUsageError = wenlo::io::ReportExitStatus;

// Carries out the command line whose arguments (without the program's name) are given and
// returns the exit status: the lumping run's status, 0 after --help or --version, or
// ExitUsageError after a usage error, which is reported on standard error.
int run_command_line(std::span<const char* const> arguments);

}  // namespace lumping
