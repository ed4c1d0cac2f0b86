// The summary file of a many-basin run (--summary FILE): one CSV line per basin, what happened to
// it and, for a basin that was lumped, its figures. A basin's process hands its figures to the
// run that started it through a small file that this run names in the process's environment, so
// that its standard output and standard error stay exactly those of a run of its own.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace lumping {

// The variable that names the file a basin's process writes its figures to; unset or empty: none
// is written.
inline constexpr const char* FiguresVariable = "LUMP_FIGURES_FILE";
// The start of the name of a many-basin run's directory for its basins' figures, in the temporary
// directory: lump-figures-<its process id>-<a random number>.
inline constexpr std::string_view FiguresDirectoryPrefix = "lump-figures-";

// The most points of the small hydrograph that a basin's run tells for the index page: about as
// many as the page's sparkline has pixels across.
inline constexpr std::size_t HydrographPoints = 100;

// What a basin's run tells of itself, each number already as the summary shows it. The period,
// the area, the means and the hydrograph are empty for a run that stopped.
struct BasinFigures {
  std::string name;
  std::size_t warnings = 0;
  std::string first_day;  // ISO 8601
  std::string last_day;
  std::string days;
  std::string total_area;
  // The basin means of the six values over the days the run trusts (LumpedSeries::left_out);
  // empty when it trusts none.
  std::array<std::string, 6> means;
  // The mean annual runoff over the complete years of the series (outputs::mean_annual_runoff),
  // cm a year; empty when the series holds no complete year.
  std::string annual_runoff;
  // The small hydrograph: the period cut into min(days, HydrographPoints) equal parts, the mean
  // RUNOFF of each, comma-separated; empty where every day of a part was missing.
  std::string hydrograph;
  // With --observed: the scores of the fit, in the order of ScoreNames; each empty where it has
  // no value (no observed series, or one the fit cannot give).
  std::array<std::string, 10> scores;
};

// The names of the scores, as the --summary file's columns and the NetCDF attributes give them.
inline constexpr std::array<std::string_view, 10> ScoreNames = {
    "nse",      "log_nse",  "kge",   "kge_r", "kge_alpha",
    "kge_beta", "kge_2012", "pbias", "rmse",  "days_compared"};

// Whether the figures hold the scores of a fit (their days compared are given).
inline bool has_scores(const BasinFigures& figures) {
  return !figures.scores.back().empty();
}

// The figures as one line (tab-separated; the name last, with backslash, tab, CR and LF escaped),
// and read back; nothing when the text is no such line.
std::string figures_line(const BasinFigures& figures);
std::optional<BasinFigures> read_figures_line(std::string_view text);

// One basin's line of the summary.
struct SummaryRow;
// Whether any basin of the run was compared with an observed series: then the summary and the
// index show the scores.
bool any_scores(const std::vector<SummaryRow>& rows);

struct SummaryRow {
  std::string directory;
  std::string outcome;      // lumped, warnings, stopped or failed
  std::string exit_status;  // empty for a process that did not exit by itself
  std::string stop;         // the stop text, or why the basin failed
  // After a stop text, the detail line that says where and what was found ("lump: FILE:LINE:
  // what"); empty otherwise.
  std::string detail;
  std::optional<BasinFigures> figures;
  std::string name;  // when there are no figures: --name, if given
};

// The field as CSV requires: quoted when it holds a comma, a quote, a CR or an LF, each quote
// doubled.
std::string csv_field(std::string_view text);

// The whole file: the header line, then one line per row, each ending in LF. The detail of a
// stop comes last, after the scores where there are any, so that the columns before it stand
// where they always stood.
std::string summary_bytes(const std::vector<SummaryRow>& rows);

// Why a file of the many-basin run itself (the summary, the index page) cannot be written under
// this name, for the report of its option `flag` ("--summary"), or empty: a name like the basins'
// own files (*.SUP), one of a basin's further outputs, or a file that is there and is no regular
// file.
std::string run_file_name_error(std::string_view flag, const std::string& file,
                                const std::vector<std::string>& basins, const RunOptions& options);

// A file of the many-basin run itself and its bytes.
struct RunFile {
  std::string name;
  std::string bytes;
};

// Puts the files in place of older files of their names together, through the I/O layer's
// replacing write, once every one of them is complete; a failure ends the process with its
// report (exit status 2), every older file stays as it was and no temporary is left.
void write_run_files(std::span<const RunFile> files);

// A directory of this process's own under the system's temporary directory, for the figures of
// the basins' processes; removed with everything in it when the object goes away.
class FiguresDirectory {
 public:
  FiguresDirectory();
  ~FiguresDirectory();
  FiguresDirectory(const FiguresDirectory&) = delete;
  FiguresDirectory& operator=(const FiguresDirectory&) = delete;

  // Whether it could be made, and why not.
  bool made() const { return !path_.empty(); }
  const std::string& error() const { return error_; }
  // The file of the basin of that number.
  std::filesystem::path file_of(std::size_t basin) const;
  // What the basin's process wrote there, once it has ended; nothing when it wrote nothing whole.
  std::optional<BasinFigures> read(std::size_t basin) const;

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace lumping
