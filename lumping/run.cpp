#include "run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "diagnostics.h"
#include "errorprocess/errorprocess.h"
#include "formats.h"
#include "io/console.h"
#include "io/fields.h"
#include "outputs.h"
#include "record/writer.h"
#include "wenloutil/calendar.h"

#include "record/platform.h"

#ifdef LUMPING_RECORD_SSE2
#include <emmintrin.h>
#endif

namespace lumping {
namespace {

// The run holds one file open at a time, always on this unit.
constexpr std::int32_t RunUnit = 10;

constexpr std::size_t ValueCount = record::Layout.value_count;
static_assert(ValueCount == outputs::ValueCount);
// The further outputs are written on the units after it, while the lumped file is still open.
constexpr std::int32_t FirstOutputUnit = RunUnit + 1;

struct RunState {
  std::array<float, MaxSubbasins> subbasin_area{};
  double total_area = 0.0;
  // WeightedSum(c, k) of day index k = 1..MaxDays is weighted_sum[k - 1][c]: a record's six sums
  // stand together, so that they are added as pairs. check_before_writing turns each into the
  // day's lumped value, which the writing pass writes.
  std::array<std::array<float, ValueCount>, MaxDays> weighted_sum{};
  std::int32_t start_seq = 0;
  std::int32_t end_seq = 0;
  std::int32_t reference_subbasin = 0;
  // The current record's day sequence number. It carries over from record to record: a record
  // dated in year 0 or earlier (a blank line) leaves it at the record before.
  std::int32_t seqnum = 0;
};

// About 0.9 MB of daily sums, set up once for the run rather than on the stack.
RunState state;

void check_read_status(io::Status status) {
  if (status > 0) io::exit_with_unit_report(RunUnit, status);
}

// Opens a sub-basin's file on the run's unit. Only a name with no directory entry at all is an
// absent sub-basin (false); a file that is there but cannot be opened, or is not a regular file,
// ends the run with the I/O layer's report rather than leaving the sub-basin out unseen.
bool open_subbasin_file(const FileName& name) {
  return io::open_existing_if_there_or_exit(RunUnit, name.view());
}

// A stop ends the run at once: its text, alone on the first line of standard error, and the
// detail line that says where and what was found.
struct Stop {
  std::string text;  // empty while the run goes on
  std::string detail;
  bool stopped() const { return !text.empty(); }
};

Stop stop(std::string_view text, std::string detail) {
  return {std::string(text), std::move(detail)};
}

using diagnostics::detail_line;
using diagnostics::iso_date;

std::string number_text(double value) {
  std::array<char, 32> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.7g", value);
  return {text.data(), static_cast<std::size_t>(length)};
}

// What a run knows besides its sums, for the detail lines and the findings.
struct RunNotes {
  std::array<bool, MaxSubbasins> area_read{};  // a parameter file gave the sub-basin's area
  FileName reference_name;
  std::string basin_line;  // the reference file's first header line, for the further outputs
  std::int64_t reference_last_line = 0;  // the line of the reference file's last record
  std::vector<std::string> warnings;     // one a daily file with findings
  struct Row {
    std::int32_t subbasin = 0;
    std::int64_t records = 0;
    std::int32_t last_seq = 0;
    std::int64_t missing = 0;
    std::int64_t repeated = 0;
    std::int64_t undated = 0;
    std::string findings;  // what was found in it, empty for none
  };
  std::vector<Row> rows;  // for --check
};
RunNotes notes;

std::string from_reference() {
  return ", from " + std::string(notes.reference_name.view());
}

// Why the first record of a daily file is no dated first record, or empty when it is one.
std::string first_record_problem(io::Status status, std::string_view line,
                                 const record::RecordDate& date, std::int64_t& line_number) {
  line_number = 4;
  if (status == io::EndOfFile) {
    line_number = 3;
    return "no record follows the header";
  }
  if (status == io::BadRecord) return diagnostics::unreadable_field(line);
  if (date.year <= wenloutil::BaseYear) {
    const std::string_view columns = io::field_columns(line, 1, record::Layout.year.end());
    if (columns.find_first_not_of(' ') == std::string_view::npos) {
      return "the first record is a blank line, dated in year 0";
    }
    return "the first record is dated in year " + std::to_string(date.year) + " (" +
           diagnostics::quoted(columns) + ")";
  }
  return {};
}

Stop area_pass() {
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(ParameterPrefix, subbasin);
    if (!open_subbasin_file(name)) continue;
    float area = 0.0f;
    int lines = 0;
    std::string area_line;
    const io::Status status = read_area(RunUnit, area, lines, area_line);
    check_read_status(status);
    io::close(RunUnit);
    if (status == io::EndOfFile) {
      return stop(StopCouldNotReadArea,
                  detail_line(name.view(), 0,
                              lines == 0 ? "the file is empty; its line 2 holds the area"
                                         : "the file ends after line 1; line 2 holds the area"));
    }
    if (status != io::Success) {
      return stop(StopCouldNotReadArea,
                  detail_line(name.view(), 2,
                              "columns 1-13 " +
                                  diagnostics::quoted(io::field_columns(area_line, 1, AreaWidth)) +
                                  " hold no area"));
    }
    state.subbasin_area[static_cast<std::size_t>(subbasin - 1)] = area;
    notes.area_read[static_cast<std::size_t>(subbasin - 1)] = true;
  }
  return {};
}

// The range of days from the records of the open reference file.
Stop scan_reference_dates(const FileName& name) {
  io::LineReader reader(RunUnit);
  record::RecordDate date;
  std::string_view line;
  io::Status status = record::read_record_date(reader, date, line);
  check_read_status(status);
  // Without a dated first record the range would rest on whatever dates were read before.
  std::int64_t line_number = 0;
  if (const std::string problem = first_record_problem(status, line, date, line_number);
      !problem.empty()) {
    return stop(std::string(StopNoFirstRecord) + std::string(name.view()),
                detail_line(name.view(), line_number, problem));
  }
  wenloutil::datesequence(date.day, date.month, date.year, state.start_seq);
  RecordSequence sequence;
  std::int64_t last_line = 3;
  while (status == io::Success) {
    sequence.set(date, state.end_seq);
    ++last_line;
    status = record::read_record_date(reader, date, line);
  }
  check_read_status(status);
  notes.reference_last_line = last_line;
  return {};
}

Stop reference_pass() {
  FileName name;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    name = subbasin_file_name(DailyPrefix, subbasin);
    if (open_subbasin_file(name)) {
      state.reference_subbasin = subbasin;
      break;
    }
  }
  if (state.reference_subbasin == 0) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return stop(StopNoDailyFiles,
                detail_line(error ? "." : here.string(), 0,
                            "none of OUTPUT01.SUP to OUTPUT22.SUP is in this directory"));
  }
  notes.reference_name = name;
  notes.basin_line = skip_daily_header(RunUnit);
  Stop found = scan_reference_dates(name);
  io::close(RunUnit);
  return found;
}

// Each sum is formed in double from the single-precision operands and rounded once when stored.
// On x86-64 two columns at a time in SSE2 (part of every x86-64 processor): the packed widening,
// multiplication, addition and narrowing are the scalar operations lane by lane, each correctly
// rounded in the same mode, so the sums are the same bits.
void add_record(const record::DailyRecord& daily, float area, std::int32_t day_index) {
  std::array<float, ValueCount>& sums = state.weighted_sum[static_cast<std::size_t>(day_index - 1)];
#ifdef LUMPING_RECORD_SSE2
  static_assert(ValueCount % 2 == 0);
  const __m128d weight = _mm_set1_pd(static_cast<double>(area));
  for (std::size_t column = 0; column < ValueCount; column += 2) {
    const auto pair = [](const float* two) {
      return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(two))));
    };
    const __m128d sum =
        _mm_add_pd(pair(&sums[column]), _mm_mul_pd(weight, pair(&daily.values[column])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&sums[column]),
                     _mm_castps_si128(_mm_cvtpd_ps(sum)));
  }
#else
  for (std::size_t column = 0; column < ValueCount; ++column) {
    sums[column] =
        static_cast<float>(static_cast<double>(sums[column]) +
                           static_cast<double>(area) * static_cast<double>(daily.values[column]));
  }
#endif
}

Stop lump_daily_file(std::int32_t subbasin, const FileName& name,
                     diagnostics::FileFindings& findings, RunNotes::Row& row) {
  const auto index = static_cast<std::size_t>(subbasin - 1);
  const float area = state.subbasin_area[index];
  if (area < 0.0f) {
    const FileName parameters = subbasin_file_name(ParameterPrefix, subbasin);
    if (!notes.area_read[index]) {
      return stop(
          StopMissingArea,
          detail_line(parameters.view(), 0, "not there, but " + std::string(name.view()) + " is"));
    }
    return stop(StopMissingArea,
                detail_line(parameters.view(), 2,
                            "the area " + number_text(static_cast<double>(area)) + " is negative"));
  }
  state.total_area += static_cast<double>(area);
  skip_daily_header(RunUnit);
  io::LineReader reader(RunUnit);
  record::DailyRecord daily;
  record::DateMemo memo;
  std::string_view line;
  io::Status status = record::read_daily_record(reader, daily, memo, line);
  check_read_status(status);
  const bool reference = subbasin == state.reference_subbasin;
  std::int64_t line_number = 0;
  if (const std::string problem = first_record_problem(status, line, daily.date, line_number);
      !problem.empty()) {
    if (reference) {
      return stop(std::string(StopNoFirstRecord) + std::string(name.view()),
                  detail_line(name.view(), line_number, problem));
    }
    return stop(StopStartDateMismatch,
                detail_line(name.view(), line_number,
                            problem + "; the common start is " + iso_date(state.start_seq) +
                                from_reference()));
  }
  wenloutil::datesequence(daily.date.day, daily.date.month, daily.date.year, state.seqnum);
  if (state.seqnum != state.start_seq) {
    return stop(
        StopStartDateMismatch,
        detail_line(name.view(), 4,
                    "the series starts on " + iso_date(state.seqnum) + "; the common start is " +
                        iso_date(state.start_seq) + from_reference()));
  }
  RecordSequence sequence;
  line_number = 3;
  std::size_t last_length = 0;
  while (status == io::Success) {
    ++line_number;
    last_length = line.size();
    sequence.set(daily.date, state.seqnum);
    const std::int64_t day_index = std::int64_t{state.seqnum} - state.start_seq + 1;
    if (day_index > MaxDays) {
      return stop(StopArrayDimension,
                  detail_line(name.view(), line_number,
                              "the record dated " + iso_date(state.seqnum) + " is day " +
                                  std::to_string(day_index) + " from " + iso_date(state.start_seq) +
                                  "; at most " + std::to_string(MaxDays) + " days are lumped"));
    }
    if (day_index < 1) {
      return stop(std::string(StopBeforeStartDate) + std::string(name.view()),
                  detail_line(name.view(), line_number,
                              "the record dated " + iso_date(state.seqnum) +
                                  " lies before the common start " + iso_date(state.start_seq) +
                                  from_reference()));
    }
    if (daily.date.year <= wenloutil::BaseYear) {
      findings.undated(line_number);
    } else {
      findings.dated(day_index, line_number);
    }
    add_record(daily, area, static_cast<std::int32_t>(day_index));
    status = record::read_daily_record(reader, daily, memo, line);
  }
  check_read_status(status);
  row.records = line_number - 3;
  row.last_seq = state.seqnum;
  if (state.seqnum != state.end_seq) {
    std::string what = "the series ends on " + iso_date(state.seqnum);
    std::int64_t at = line_number;
    if (status == io::BadRecord) {
      at = line_number + 1;
      what = diagnostics::unreadable_field(line) + ", so this series ends at line " +
             std::to_string(line_number) + " on " + iso_date(state.seqnum);
    }
    return stop(StopEndDateMismatch, detail_line(name.view(), at,
                                                 what + "; the common end is " +
                                                     iso_date(state.end_seq) + from_reference()));
  }
  if (status == io::BadRecord) {
    findings.unread_after(line_number + 1);
  } else if (io::last_line_unterminated(RunUnit) && last_length < record::Layout.length()) {
    findings.cut_short(line_number, last_length);
  }
  findings.finish();
  return {};
}

Stop lumping_pass(const RunOptions& options) {
  state.total_area = 0.0;
  diagnostics::FileFindings findings;
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(DailyPrefix, subbasin);
    if (!options.check) {
      std::array<char, 32> progress{};
      const std::string_view reading = "Reading ";
      reading.copy(progress.data(), reading.size());
      name.view().copy(progress.data() + reading.size(), name.length);
      io::show_progress({progress.data(), reading.size() + name.length});
    }
    if (!open_subbasin_file(name)) continue;
    findings.start(state.start_seq, std::clamp<std::int64_t>(days, 0, MaxDays));
    RunNotes::Row& row = notes.rows.emplace_back();
    row.subbasin = subbasin;
    Stop found = lump_daily_file(subbasin, name, findings, row);
    io::close(RunUnit);
    if (found.stopped()) return found;
    row.missing = findings.missing();
    row.repeated = findings.repeated();
    row.undated = findings.undated();
    if (findings.any()) {
      row.findings = findings.summary();
      if (options.strict) {
        return stop(std::string(StopIrregularSeries) + std::string(name.view()),
                    detail_line(name.view(), 0, row.findings));
      }
      notes.warnings.push_back(std::string(io::program_name()) +
                               ": warning: " + std::string(name.view()) + ": " + row.findings);
    }
  }
  return {};
}

// Checks that the writing pass can complete, and that what it writes reads back, before anything
// is written: every date fits the year's four columns, every value is a number whose written
// form lies within the single-precision range.
Stop check_before_writing() {
  if (state.total_area == 0.0) {
    std::string lumped;
    for (const RunNotes::Row& row : notes.rows) {
      lumped += (lumped.empty() ? "" : ", ") +
                std::string(subbasin_file_name(ParameterPrefix, row.subbasin).view());
    }
    return stop(
        StopTotalAreaZero,
        detail_line(
            subbasin_file_name(ParameterPrefix, notes.rows.front().subbasin).view(), 2,
            "the area is 0 in the parameter file of every lumped sub-basin (" + lumped + ")"));
  }
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  const std::string reference(notes.reference_name.view());
  if (days > MaxDays) {
    return stop(StopArrayDimension,
                detail_line(reference, notes.reference_last_line,
                            "the common range from " + iso_date(state.start_seq) + " to " +
                                iso_date(state.end_seq) + " holds " + std::to_string(days) +
                                " days; at most " + std::to_string(MaxDays) + " are lumped"));
  }
  if (days <= 0) return {};
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  wenloutil::sequencedate(day, month, year, state.end_seq);
  if (year > record::LastWrittenYear) {
    return stop(
        std::string(StopBeyondLastYear) + iso_date(state.end_seq),
        detail_line(reference, notes.reference_last_line,
                    "the last record makes the common range end on " + iso_date(state.end_seq) +
                        ", a year that the lumped file's four year columns cannot hold"));
  }
  // Each sum becomes its lumped value here, once: times 1 / TotalArea, rounded once to single
  // precision. The writing pass writes them as they stand.
  const double reciprocal = 1.0 / state.total_area;
  for (std::int64_t k = 1; k <= days; ++k) {
    std::array<float, ValueCount>& sums = state.weighted_sum[static_cast<std::size_t>(k - 1)];
    for (std::size_t column = 0; column < ValueCount; ++column) {
      const float value = static_cast<float>(static_cast<double>(sums[column]) * reciprocal);
      sums[column] = value;
      if (record::value_reads_back(value)) continue;
      const auto seqnum = static_cast<std::int32_t>(state.start_seq + k - 1);
      return stop(
          std::string(StopValueOutOfRange) + iso_date(seqnum),
          detail_line(LumpedFileName, 3 + k,
                      std::string(diagnostics::ValueNames[column]) + " of " + iso_date(seqnum) +
                          " would be " + number_text(static_cast<double>(value)) +
                          ", which is written beyond the largest float"));
    }
  }
  return {};
}

// The command line that asked for the further outputs, for their history.
std::string command_text(const RunOptions& options) {
  std::string command(io::program_name());
  for (const std::string& argument : run_arguments(options)) {
    const bool plain =
        !argument.empty() && argument.find_first_of(" \t'\"\\$`*?;&|<>()") == std::string::npos;
    command += ' ';
    if (plain) {
      command += argument;
      continue;
    }
    // Quoted as a POSIX shell reads it back.
    command += '\'';
    for (const char c : argument) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += '\'';
  }
  return command;
}

// What the further outputs are made of: the lumped days and the rows of the sub-basins.
outputs::LumpedSeries lumped_series(const RunOptions& options, double seconds) {
  outputs::LumpedSeries series;
  series.basin_line = notes.basin_line;
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  wenloutil::sequencedate(day, month, year, state.start_seq);
  series.first = std::chrono::year_month_day{std::chrono::year(year),
                                             std::chrono::month(static_cast<unsigned>(month)),
                                             std::chrono::day(static_cast<unsigned>(day))};
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  series.days = {state.weighted_sum.data(),
                 static_cast<std::size_t>(std::max<std::int64_t>(days, 0))};
  for (const RunNotes::Row& row : notes.rows) {
    outputs::SubbasinRow& out = series.subbasins.emplace_back();
    out.number = row.subbasin;
    out.area = static_cast<double>(state.subbasin_area[static_cast<std::size_t>(row.subbasin - 1)]);
    out.weight = out.area / state.total_area;
    out.records = row.records;
    if (row.records > 0) {
      out.first_day = iso_date(state.start_seq);
      out.last_day = iso_date(row.last_seq);
    }
    out.missing = row.missing;
    out.repeated = row.repeated;
    out.blank = row.undated;
    out.findings = row.findings;
  }
  series.total_area = state.total_area;
  series.seconds = seconds;
  series.command = command_text(options);
  return series;
}

void writing_pass(const RunOptions& options, std::chrono::steady_clock::time_point started) {
  io::show_progress("Writing OUTPUTDM.SUP");
  // The lumped file is written beside the old one and takes its place only when complete.
  io::open_replacing_or_exit(RunUnit, LumpedFileName);
  for (const std::string_view line : LumpedHeader) io::write_line_or_exit(RunUnit, line);
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  record::DailyRecord daily;
  std::array<char, record::Layout.length()> line;
  for (std::int64_t k = 1; k <= days; ++k) {
    const auto seqnum = static_cast<std::int32_t>(state.start_seq + k - 1);
    wenloutil::sequencedate(daily.date.day, daily.date.month, daily.date.year, seqnum);
    daily.values = state.weighted_sum[static_cast<std::size_t>(k - 1)];
    record::format_daily_record(daily, line);
    io::write_line_or_exit(RunUnit, {line.data(), line.size()});
  }
  // The further outputs are put in place before the lumped file, which stays as it was when one
  // of them cannot be written: the model's next step never reads a lumped file of a failed run.
  const outputs::Requests requests{options.csv, options.netcdf, options.report, options.plot};
  if (requests.any()) {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    outputs::write_outputs(lumped_series(options, seconds.count()), requests, FirstOutputUnit,
                           RunUnit);
  }
  // In place already when the further outputs took it with them.
  io::put_in_place_or_exit(std::array{RunUnit});
  io::clear_progress();
}

// The table of --check: a row a daily file read, then what a run would do. The shares of the
// total area are known only when every daily file was read.
void write_check_table(const Stop& outcome) {
  std::string table =
      "sub-basin        area  share  first day   last day    records  missing  repeated  blank  "
      "findings\n";
  for (const RunNotes::Row& row : notes.rows) {
    const double area =
        static_cast<double>(state.subbasin_area[static_cast<std::size_t>(row.subbasin - 1)]);
    std::array<char, 32> share{};
    if (outcome.stopped() || state.total_area <= 0.0) {
      std::snprintf(share.data(), share.size(), "%6s", "-");
    } else {
      std::snprintf(share.data(), share.size(), "%5.1f%%", 100.0 * area / state.total_area);
    }
    std::array<char, 200> text{};
    std::snprintf(text.data(), text.size(), "%-12s %9.6g %s  %s  %-10s %8lld %8lld %9lld %6lld  ",
                  std::string(subbasin_file_name(DailyPrefix, row.subbasin).view()).c_str(), area,
                  share.data(), iso_date(state.start_seq).c_str(),
                  row.records > 0 ? iso_date(row.last_seq).c_str() : "-",
                  static_cast<long long>(row.records), static_cast<long long>(row.missing),
                  static_cast<long long>(row.repeated), static_cast<long long>(row.undated));
    table += text.data();
    table += row.findings.empty() ? "none" : row.findings;
    table += '\n';
  }
  if (outcome.stopped()) {
    table += "a run would stop: " + outcome.text + "\n" + outcome.detail + "\n";
  } else {
    const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
    table += "a run would write " + std::to_string(days) + " days from " +
             iso_date(state.start_seq) + " to " + iso_date(state.end_seq) + " to " +
             std::string(LumpedFileName) + "\n";
  }
  io::write_standard_output(table);
}

}  // namespace

int run_lumping(const RunOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  // Every run starts afresh, so that one process can lump several basins one after another.
  state.subbasin_area.fill(MissingArea);
  for (auto& day : state.weighted_sum) day.fill(0.0f);
  state.total_area = 0.0;
  state.start_seq = 0;
  state.end_seq = 0;
  state.reference_subbasin = 0;
  state.seqnum = 0;
  notes = RunNotes{};
  Stop outcome = area_pass();
  if (!outcome.stopped()) outcome = reference_pass();
  if (!outcome.stopped()) outcome = lumping_pass(options);
  if (!outcome.stopped()) outcome = check_before_writing();
  if (options.check) {
    write_check_table(outcome);
    return outcome.stopped() || !notes.warnings.empty() ? ExitStopped : ExitNormal;
  }
  if (outcome.stopped()) {
    io::write_error_line(outcome.text);
    io::write_error_line(outcome.detail);
    if (!options.quiet) {
      for (const std::string& warning : notes.warnings) io::write_error_line(warning);
    }
    return ExitStopped;
  }
  writing_pass(options, started);
  if (!options.quiet) {
    for (const std::string& warning : notes.warnings) io::write_error_line(warning);
  }
  return ExitNormal;
}

}  // namespace lumping
