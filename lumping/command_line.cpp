#include "command_line.h"

#include <string>
#include <string_view>

#include "io/console.h"
#include "run.h"

namespace lumping {
namespace {

// Kept in step with lump.1.
constexpr std::string_view HelpText =
    "Usage: lump [--help | --version]\n"
    "\n"
    "Lumps the daily output of up to 22 sub-basins into one basin-wide daily series.\n"
    "Works in the current directory and takes no input from the console:\n"
    "  reads   Param01.SUP .. Param22.SUP    the sub-basin areas (line 2)\n"
    "          OUTPUT01.SUP .. OUTPUT22.SUP  the sub-basins' daily output\n"
    "  writes  OUTPUTDM.SUP                  the area-weighted daily means\n"
    "OUTPUTDM.SUP is replaced only by a run that passes all its checks; the input\n"
    "files are never changed.\n"
    "\n"
    "Options:\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  normal end, OUTPUTDM.SUP written\n"
    "  1  the run stopped with a message on standard error, OUTPUTDM.SUP untouched\n"
    "  2  a file could not be read or written (reported on standard error),\n"
    "     or a usage error\n";

constexpr std::string_view VersionText = "lump (wenlo) " LUMP_VERSION "\n";

int usage_error(std::string_view argument) {
  const std::string program(wenlo::io::program_name());
  wenlo::io::write_error_line(program + ": unexpected argument '" + std::string(argument) + "'");
  wenlo::io::write_error_line("Try '" + program + " --help' for more information.");
  return ExitUsageError;
}

}  // namespace

int run_command_line(std::span<const char* const> arguments) {
  if (arguments.empty()) return run_lumping();
  const std::string_view first = arguments[0];
  const bool help = first == "--help";
  if (!help && first != "--version") return usage_error(first);
  // An option stands alone; anything after it is not understood.
  if (arguments.size() > 1) return usage_error(arguments[1]);
  wenlo::io::write_standard_output(help ? HelpText : VersionText);
  return ExitNormal;
}

}  // namespace lumping
