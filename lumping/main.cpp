// lump: lumps the daily output files of a basin's sub-basins into one basin-wide daily series.
#include <csignal>

#include "io/console.h"
#include "run.h"

int main() {
#ifdef SIGXFSZ
  // A write beyond the file-size limit must fail like any other write, so that the temporary
  // output is removed and the older OUTPUTDM.SUP stays; by default the signal would kill us.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  wenlo::io::set_program_name("lump");
  return lumping::run_lumping();
}
