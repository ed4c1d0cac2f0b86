// lump: lumps the daily output files of a basin's sub-basins into one basin-wide daily series.
#include <csignal>
#include <cstddef>
#include <span>

#include "command_line.h"
#include "io/console.h"
#include "process/this_program.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write beyond the file-size limit must fail like any other write, so that the temporary
  // output is removed and the older OUTPUTDM.SUP stays; by default the signal would kill us.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // The progress line is only for the eye: a standard output that nobody reads any more (`lump |
  // true`, a logger that died) must not end the run; its writes fail quietly instead.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  wenlo::io::set_program_name("lump");
  // Before -C changes the current directory, which a relative argv[0] depends on.
  if (argc > 0) lumping::process::remember_this_program(argv[0]);
  // A program started with an empty argument vector has not even its own name in it.
  const std::span<const char* const> arguments =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  return lumping::run_command_line(arguments);
}
