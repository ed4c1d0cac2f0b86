#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "record/read_path.h"
#include "run.h"

namespace lumping {
namespace {

// Kept in step with lump.1.
constexpr std::string_view HelpText =
    "Usage: lump [-q] [--strict] [--check]\n"
    "  or:  lump --help | --version\n"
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
    "  -q, --quiet    show no warnings (stops and reports still appear)\n"
    "      --strict   make every finding about the data a stop\n"
    "      --check    read the basin as a run would, print what was found and what\n"
    "                 the run would do, and write nothing\n"
    "      --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  normal end, OUTPUTDM.SUP written (--check: nothing to stop or warn about)\n"
    "  1  the run stopped with a message on standard error, OUTPUTDM.SUP untouched\n"
    "     (--check: a run would stop or warn)\n"
    "  2  a file could not be read or written (reported on standard error),\n"
    "     or a usage error\n";

constexpr std::string_view VersionText = "lump (wenlo) " LUMP_VERSION "\n";

struct Flags {
  bool help = false;
  bool version = false;
  RunOptions run;
};

// Reads the arguments into `flags`; false when one of them is not an option of lump.
bool read_flags(std::span<const char* const> arguments, Flags& flags) {
  CLI::App app("", "lump");
  // The help text is ours, above; CLI11 would print one of its own.
  app.set_help_flag();
  // An argument that is not lump's is left over rather than refused: whether anything is left
  // is all that matters here.
  app.allow_extras();
  const auto add_flag = [&app](const std::string& names, bool& value) {
    // CLI11 would read --quiet=false as "not quiet"; an option of lump takes no value (only the
    // spellings that mean the flag itself, --quiet= and --quiet=true, still pass).
    app.add_flag(names, value)->disable_flag_override();
  };
  add_flag("--help", flags.help);
  add_flag("--version", flags.version);
  add_flag("-q,--quiet", flags.run.quiet);
  add_flag("--strict", flags.run.strict);
  add_flag("--check", flags.run.check);
  try {
    // CLI11 takes the arguments last first.
    app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
  } catch (const CLI::ParseError&) {
    return false;  // a flag given a value
  }
  std::vector<std::string> rest = app.remaining();
  // A "--" ends the options, as with getopt; every argument after it is left over, since lump
  // takes no operand. CLI11 keeps that first "--" in its place among the rest.
  if (const auto end = std::ranges::find(rest, "--"); end != rest.end()) rest.erase(end);
  return rest.empty();
}

CommandLine usage_error_at(std::string_view argument) {
  return {CommandLine::Action::UsageError, {}, std::string(argument)};
}

int report_usage_error(std::string_view argument) {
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

CommandLine parse_command_line(std::span<const char* const> arguments) {
  Flags flags;
  if (!read_flags(arguments, flags)) {
    // The report names the argument where the command line stops being lump's, as it was
    // written: the last of the shortest leading part that is not. CLI11 would name one letter
    // of a group of short options (-qx) or an option without the value it was given.
    std::size_t count = 1;
    for (Flags ignored; count < arguments.size() && read_flags(arguments.first(count), ignored);
         ++count) {
    }
    return usage_error_at(arguments[count - 1]);
  }
  if (flags.help || flags.version) {
    // Each stands alone: every other argument is unexpected, and the first of them is named.
    if (arguments.size() > 1) {
      const std::string_view first = arguments[0];
      return usage_error_at(first == "--help" || first == "--version" ? arguments[1] : first);
    }
    return {flags.help ? CommandLine::Action::Help : CommandLine::Action::Version, {}, {}};
  }
  return {CommandLine::Action::Run, flags.run, {}};
}

int run_command_line(std::span<const char* const> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Action::Help:
      wenlo::io::write_standard_output(HelpText);
      return ExitNormal;
    case CommandLine::Action::Version:
      wenlo::io::write_standard_output(VersionText);
      return ExitNormal;
    case CommandLine::Action::UsageError:
      return report_usage_error(command.unexpected);
    case CommandLine::Action::Run:
      break;
  }
  return choose_read_path() ? run_lumping(command.options) : ExitUsageError;
}

}  // namespace lumping
