#include "command_line.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "io/console.h"
#include "record/read_path.h"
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

// LUMP_READ_PATH, when set, names the record path to take instead of the fastest one the
// processor has ("exact" takes no shortcut at all); the tests run every path this way.
bool choose_read_path() {
  const char* const named = std::getenv("LUMP_READ_PATH");
  if (named == nullptr || *named == '\0') return true;
  if (const auto path = record::read_path_named(named); path && record::use_read_path(*path)) {
    return true;
  }
  std::string known;
  for (const record::ReadPath path : record::supported_read_paths()) {
    known += (known.empty() ? "" : ", ") + std::string(record::read_path_name(path));
  }
  wenlo::io::write_error_line(std::string(wenlo::io::program_name()) + ": LUMP_READ_PATH=" + named +
                              ": not a read path of this build and processor (" + known + ")");
  return false;
}

}  // namespace

int run_command_line(std::span<const char* const> arguments) {
  if (arguments.empty()) return choose_read_path() ? run_lumping() : ExitUsageError;
  const std::string_view first = arguments[0];
  const bool help = first == "--help";
  if (!help && first != "--version") return usage_error(first);
  // An option stands alone; anything after it is not understood.
  if (arguments.size() > 1) return usage_error(arguments[1]);
  wenlo::io::write_standard_output(help ? HelpText : VersionText);
  return ExitNormal;
}

}  // namespace lumping
