#include "command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "basins.h"
#include "io/console.h"
#include "record/read_path.h"
#include "run.h"

namespace lumping {
namespace {

// Kept in step with lump.1.
constexpr std::string_view HelpText =
    "Usage: lump [-q] [--strict] [--check] [OUTPUT OPTIONS] [-C DIR] [-j N] [BASIN...]\n"
    "  or:  lump --help | --version\n"
    "\n"
    "Lumps the daily output of up to 22 sub-basins into one basin-wide daily series.\n"
    "Works in the current directory (or DIR, or each BASIN directory) and takes no\n"
    "input from the console:\n"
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
    "  -C, --directory DIR\n"
    "                 lump the basin in DIR, as `cd DIR && lump` would\n"
    "  -j, --jobs N   with several BASIN directories, lump up to N at once\n"
    "      --timeout SECONDS\n"
    "                 with BASIN directories, end a basin's process that runs\n"
    "                 longer and count the basin as failed\n"
    "      --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Output options (each written beside OUTPUTDM.SUP by the same run, and only\n"
    "when it is written):\n"
    "      --csv FILE       the lumped series as CSV\n"
    "      --netcdf FILE    the lumped series as CF-1.8 NetCDF\n"
    "      --report FILE    a self-contained HTML report with the hydrograph\n"
    "      --plot FILE      the hydrograph alone, as SVG\n"
    "\n"
    "With BASIN directories, each basin is lumped by a process of its own; its\n"
    "messages on standard error start with its directory, standard output shows\n"
    "the progress over the basins and a summary at the end.\n"
    "\n"
    "Exit status:\n"
    "  0  normal end, OUTPUTDM.SUP written (--check: nothing to stop or warn about)\n"
    "  1  the run stopped with a message on standard error, OUTPUTDM.SUP untouched\n"
    "     (--check: a run would stop or warn)\n"
    "  2  a file could not be read or written (reported on standard error),\n"
    "     or a usage error\n"
    "With BASIN directories: 0 when every basin was lumped, else the highest status\n"
    "of any basin.\n";

constexpr std::string_view VersionText = "lump (wenlo) " LUMP_VERSION "\n";

struct Flags {
  bool help = false;
  bool version = false;
  RunOptions run;
  std::string directory;
  std::string jobs;  // read as a number below, so that a word there is reported as such
  std::string timeout;
  bool timeout_given = false;
  std::vector<std::string> operands;
};

// The options that take a value, spelled on their own (the value is the next argument).
bool takes_value(std::string_view argument) {
  for (const std::string_view name : {"-C", "--directory", "-j", "--jobs", "--timeout", "--csv",
                                      "--netcdf", "--report", "--plot"}) {
    if (argument == name) return true;
  }
  return false;
}

// Whether the last part of a path is the name of a file that a run reads or writes
// (Paramnn.SUP, OUTPUTnn.SUP, OUTPUTDM.SUP, in any case: Windows does not tell them apart).
bool names_a_basin_file(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto numbered = [&name](std::string_view stem) {
    return name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 &&
           name.compare(name.size() - 4, 4, ".SUP") == 0 &&
           ((std::isdigit(static_cast<unsigned char>(name[stem.size()])) &&
             std::isdigit(static_cast<unsigned char>(name[stem.size() + 1]))) ||
            name.compare(stem.size(), 2, "DM") == 0);
  };
  return numbered("PARAM") || numbered("OUTPUT");
}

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
  app.add_option("-C,--directory", flags.directory);
  app.add_option("-j,--jobs", flags.jobs);
  CLI::Option* const timeout = app.add_option("--timeout", flags.timeout);
  app.add_option("--csv", flags.run.csv);
  app.add_option("--netcdf", flags.run.netcdf);
  app.add_option("--report", flags.run.report);
  app.add_option("--plot", flags.run.plot);
  try {
    // CLI11 takes the arguments last first.
    app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
  } catch (const CLI::ParseError&) {
    return false;  // a flag given a value, an option without one
  }
  flags.timeout_given = timeout->count() > 0;
  // What is left are the basin directories and the arguments that are not lump's: anything that
  // looks like an option, unless a "--" came before it. CLI11 keeps that first "--" in its place
  // among the rest.
  bool after_end = false;
  for (std::string& rest : app.remaining()) {
    if (!after_end && rest == "--") {
      after_end = true;
    } else if (rest.empty() || (!after_end && rest.front() == '-')) {
      return false;
    } else {
      flags.operands.push_back(std::move(rest));
    }
  }
  return true;
}

CommandLine usage_error(std::string text) {
  CommandLine command;
  command.action = CommandLine::Action::UsageError;
  command.error = std::move(text);
  return command;
}

CommandLine usage_error_at(std::string_view argument) {
  return usage_error("unexpected argument '" + std::string(argument) + "'");
}

int report_usage_error(std::string_view error) {
  const std::string program(wenlo::io::program_name());
  wenlo::io::write_error_line(program + ": " + std::string(error));
  wenlo::io::write_error_line("Try '" + program + " --help' for more information.");
  return ExitUsageError;
}

// The number of jobs of -j (and the seconds of --timeout): a whole number from 1; 0 when the text
// is none.
int read_jobs(const std::string& text) {
  int jobs = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, jobs);
  return error == std::errc() && stop == end && jobs >= 1 ? jobs : 0;
}

// Changes to the directory of -C, or reports why it cannot (exit status 2).
bool change_directory(const std::string& directory) {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::u8path(directory), error);
  if (!error) return true;
  wenlo::io::write_error_line(std::string(wenlo::io::program_name()) + ": " + directory +
                              ": cannot change to this directory: " + error.message());
  return false;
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
    // of a group of short options (-qx) or an option without the value it was given. A part that
    // ends in an option whose value comes next is not yet a whole command line.
    std::size_t count = 1;
    for (Flags ignored; count < arguments.size() && (takes_value(arguments[count - 1]) ||
                                                     read_flags(arguments.first(count), ignored));
         ++count) {
    }
    if (takes_value(arguments[count - 1])) {
      return usage_error("option '" + std::string(arguments[count - 1]) + "' needs a value");
    }
    if (count >= 2 && takes_value(arguments[count - 2])) {
      return usage_error("option '" + std::string(arguments[count - 2]) + "' needs a value");
    }
    return usage_error_at(arguments[count - 1]);
  }
  if (flags.help || flags.version) {
    // Each stands alone: every other argument is unexpected, and the first of them is named.
    if (arguments.size() > 1) {
      const std::string_view first = arguments[0];
      return usage_error_at(first == "--help" || first == "--version" ? arguments[1] : first);
    }
    CommandLine command;
    command.action = flags.help ? CommandLine::Action::Help : CommandLine::Action::Version;
    return command;
  }
  CommandLine command;
  command.options = std::move(flags.run);
  command.directory = std::move(flags.directory);
  command.basins = std::move(flags.operands);
  if (!flags.jobs.empty() && (command.jobs = read_jobs(flags.jobs)) == 0) {
    return usage_error("invalid number of jobs '" + flags.jobs + "' (a whole number from 1)");
  }
  if (flags.timeout_given && (command.timeout = read_jobs(flags.timeout)) == 0) {
    return usage_error("invalid time limit '" + flags.timeout +
                       "' (a whole number of seconds from 1)");
  }
  if (!has_netcdf_support() && !command.options.netcdf.empty()) {
    return usage_error("--netcdf: this build of lump has no NetCDF support");
  }
  // An output must not take the place of a basin's own file, nor of another output.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--csv", &command.options.csv},
      {"--netcdf", &command.options.netcdf},
      {"--report", &command.options.report},
      {"--plot", &command.options.plot}};
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    const auto& [name, file] = outputs[i];
    if (file->empty()) continue;
    if (names_a_basin_file(*file)) {
      return usage_error(std::string(name) + " " + *file +
                         ": the name of one of the basin's files");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (*outputs[j].second == *file) {
        return usage_error(std::string(name) + " " + *file + ": the name given to " +
                           outputs[j].first + " as well");
      }
    }
  }
  return command;
}

bool has_netcdf_support() {
  return LUMP_NETCDF;
}

std::vector<std::string> run_arguments(const RunOptions& options) {
  std::vector<std::string> arguments;
  if (options.quiet) arguments.emplace_back("--quiet");
  if (options.strict) arguments.emplace_back("--strict");
  if (options.check) arguments.emplace_back("--check");
  const auto add = [&arguments](const char* name, const std::string& value) {
    if (value.empty()) return;
    arguments.emplace_back(name);
    arguments.push_back(value);
  };
  add("--csv", options.csv);
  add("--netcdf", options.netcdf);
  add("--report", options.report);
  add("--plot", options.plot);
  return arguments;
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
      return report_usage_error(command.error);
    case CommandLine::Action::Run:
      break;
  }
  if (!choose_read_path()) return ExitUsageError;
  if (!command.directory.empty() && !change_directory(command.directory)) {
    return wenlo::io::ReportExitStatus;
  }
  if (command.basins.empty()) return run_lumping(command.options);
  return run_basins(command.basins, command.options, command.jobs, command.timeout);
}

}  // namespace lumping
