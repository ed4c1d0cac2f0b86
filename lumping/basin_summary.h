// The summary file of a many-basin run (--summary FILE): one CSV line per basin, what happened to
// it and, for a basin that was lumped, its figures. A basin's process hands its figures to the
// run that started it through a small file that this run names in the process's environment, so
// that its standard output and standard error stay exactly those of a run of its own.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace lumping {

// The variable that names the file a basin's process writes its figures to; unset or empty: none
// is written.
inline constexpr const char* FiguresVariable = "LUMP_FIGURES_FILE";

// What a basin's run tells of itself, each number already as the summary shows it. The period,
// the area and the means are empty for a run that stopped.
struct BasinFigures {
  std::string name;
  std::size_t warnings = 0;
  std::string first_day;  // ISO 8601
  std::string last_day;
  std::string days;
  std::string total_area;
  // The basin means of the six values over the days lumped (a day written as missing left out);
  // empty when every day was.
  std::array<std::string, 6> means;
};

// The figures as one line (tab-separated; the name last, with backslash, tab, CR and LF escaped),
// and read back; nothing when the text is no such line.
std::string figures_line(const BasinFigures& figures);
std::optional<BasinFigures> read_figures_line(std::string_view text);

// One basin's line of the summary.
struct SummaryRow {
  std::string directory;
  std::string outcome;      // lumped, warnings, stopped or failed
  std::string exit_status;  // empty for a process that did not exit by itself
  std::string stop;         // the stop text, or why the basin failed
  std::optional<BasinFigures> figures;
  std::string name;  // when there are no figures: --name, if given
};

// The field as CSV requires: quoted when it holds a comma, a quote, a CR or an LF, each quote
// doubled.
std::string csv_field(std::string_view text);

// The whole file: the header line, then one line per row, each ending in LF.
std::string summary_bytes(const std::vector<SummaryRow>& rows);

// Why the summary cannot be written under this name, or empty: a name like the basins' own files
// (*.SUP), one of a basin's further outputs, or a file that is there and is no regular file.
std::string summary_name_error(const std::string& file, const std::vector<std::string>& basins,
                               const RunOptions& options);

// Puts the summary in place of an older file of that name through the I/O layer's replacing
// write; a failure ends the process with its report (exit status 2).
void write_summary(const std::string& file, const std::vector<SummaryRow>& rows);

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
