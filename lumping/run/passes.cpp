// The four passes of a run up to the writing: the areas, the common range from the reference
// daily file, the weighted sums of every daily file, and the check that what is written reads
// back.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "io/console.h"
#include "io/fields.h"
#include "record/writer.h"
#include "run/lumping_run.h"
#include "wenloutil/calendar.h"

namespace lumping::run {
namespace {

void check_read_status(io::Status status) {
  if (status > 0) io::exit_with_unit_report(RunUnit, status);
}

// Opens a sub-basin's file on the run's unit. Only a name with no directory entry at all is an
// absent sub-basin (false); a file that is there but cannot be opened, or is not a regular file,
// ends the run with the I/O layer's report rather than leaving the sub-basin out unseen.
bool open_subbasin_file(const FileName& name) {
  return io::open_existing_if_there_or_exit(RunUnit, name.view(), io::FileAccess::TextRecords);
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

}  // namespace

Stop LumpingRun::area_pass() {
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(ParameterPrefix, subbasin);
    if (!open_subbasin_file(name)) continue;
    float area = 0.0f;
    int lines = 0;
    std::string area_line;
    const io::Status status = read_area(RunUnit, area, lines, area_line);
    check_read_status(status);
    io::close(RunUnit);
    if (status == io::EndOfFile) return area_line_missing(name.view(), lines);
    if (status != io::Success) return area_unreadable(name.view(), area_line);
    subbasin_area_[static_cast<std::size_t>(subbasin - 1)] = area;
    area_read_[static_cast<std::size_t>(subbasin - 1)] = true;
  }
  return {};
}

// The range of days from the records of the open reference file.
Stop LumpingRun::scan_reference_dates(const FileName& name) {
  io::LineReader reader(RunUnit);
  record::RecordDate date;
  std::string_view line;
  io::Status status = record::read_record_date(reader, date, line);
  check_read_status(status);
  // Without a dated first record the range would rest on whatever dates were read before.
  std::int64_t line_number = 0;
  if (const std::string problem = first_record_problem(status, line, date, line_number);
      !problem.empty()) {
    return no_first_record(name.view(), line_number, problem);
  }
  wenloutil::datesequence(date.day, date.month, date.year, start_seq_);
  RecordSequence sequence;
  std::int64_t last_line = 3;
  while (status == io::Success) {
    sequence.set(date, end_seq_);
    ++last_line;
    status = record::read_record_date(reader, date, line);
  }
  check_read_status(status);
  reference_last_line_ = last_line;
  return {};
}

Stop LumpingRun::reference_pass() {
  FileName name;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    name = subbasin_file_name(DailyPrefix, subbasin);
    if (open_subbasin_file(name)) {
      reference_subbasin_ = subbasin;
      break;
    }
  }
  if (reference_subbasin_ == 0) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return no_daily_files(error ? "." : here.string());
  }
  reference_name_ = name;
  basin_line_ = skip_daily_header(RunUnit);
  Stop found = scan_reference_dates(name);
  io::close(RunUnit);
  return found;
}

Stop LumpingRun::lump_daily_file(std::int32_t subbasin, const FileName& name,
                                 diagnostics::FileFindings& findings, SubbasinRow& row) {
  const auto index = static_cast<std::size_t>(subbasin - 1);
  const float area = subbasin_area_[index];
  const std::string_view reference = reference_name_.view();
  if (area < 0.0f) {
    const FileName parameters = subbasin_file_name(ParameterPrefix, subbasin);
    if (!area_read_[index]) return no_area_for(parameters.view(), name.view());
    return negative_area(parameters.view(), area);
  }
  total_area_ += static_cast<double>(area);
  skip_daily_header(RunUnit);
  io::LineReader reader(RunUnit);
  record::DailyRecord daily;
  record::DateMemo memo;
  std::string_view line;
  io::Status status = record::read_daily_record(reader, daily, memo, line);
  check_read_status(status);
  std::int64_t line_number = 0;
  if (const std::string problem = first_record_problem(status, line, daily.date, line_number);
      !problem.empty()) {
    if (subbasin == reference_subbasin_) return no_first_record(name.view(), line_number, problem);
    return no_first_record_at_start(name.view(), line_number, problem, start_seq_, reference);
  }
  wenloutil::datesequence(daily.date.day, daily.date.month, daily.date.year, seqnum_);
  if (seqnum_ != start_seq_) {
    return late_or_early_start(name.view(), seqnum_, start_seq_, reference);
  }
  // The loop of the run: what it reads and writes of the run stands in locals, which the calls
  // in it cannot change.
  const bool exact = record::read_path() == record::ReadPath::Exact;
  const std::int32_t start_seq = start_seq_;
  record::DaySums* const sums = weighted_sum_.data();
  std::int32_t seqnum = seqnum_;
  RecordSequence sequence;
  line_number = 3;
  std::size_t last_length = 0;
  while (status == io::Success) {
    ++line_number;
    last_length = line.size();
    sequence.set(daily.date, seqnum);
    const std::int64_t day_index = std::int64_t{seqnum} - start_seq + 1;
    if (day_index > MaxDays) {
      return record_beyond_days(name.view(), line_number, seqnum, day_index, start_seq, MaxDays);
    }
    if (day_index < 1) {
      return record_before_start(name.view(), line_number, seqnum, start_seq, reference);
    }
    if (daily.date.year <= wenloutil::BaseYear) {
      findings.undated(line_number);
    } else {
      findings.dated(day_index, line_number);
    }
    record::add_weighted(sums[day_index - 1], daily.values, area, exact);
    status = record::read_daily_record(reader, daily, memo, line);
  }
  seqnum_ = seqnum;
  check_read_status(status);
  row.records = line_number - 3;
  row.first_seq = start_seq_;
  row.last_seq = seqnum_;
  if (seqnum_ != end_seq_) {
    return end_mismatch(name.view(), line_number, seqnum_, end_seq_,
                        status == io::BadRecord ? diagnostics::unreadable_field(line) : "",
                        reference);
  }
  if (status == io::BadRecord) {
    findings.unread_after(line_number + 1);
  } else if (io::last_line_unterminated(RunUnit) && last_length < record::Layout.length()) {
    findings.cut_short(line_number, last_length);
  }
  findings.finish();
  return {};
}

Stop LumpingRun::lumping_pass() {
  total_area_ = 0.0;
  diagnostics::FileFindings findings;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(DailyPrefix, subbasin);
    if (!options_.check) {
      std::array<char, 32> progress{};
      const std::string_view reading = "Reading ";
      reading.copy(progress.data(), reading.size());
      name.view().copy(progress.data() + reading.size(), name.length);
      io::show_progress({progress.data(), reading.size() + name.length});
    }
    if (!open_subbasin_file(name)) continue;
    findings.start(start_seq_, std::clamp<std::int64_t>(days(), 0, MaxDays));
    SubbasinRow& row = rows_.emplace_back();
    row.number = subbasin;
    row.area = static_cast<double>(area_of(subbasin));
    Stop found = lump_daily_file(subbasin, name, findings, row);
    io::close(RunUnit);
    if (found.stopped()) return found;
    row.missing = findings.missing();
    row.repeated = findings.repeated();
    row.blank = findings.undated();
    if (findings.any()) {
      row.findings = findings.summary();
      if (options_.strict) return irregular_series(name.view(), row.findings);
      warnings_.push_back(std::string(io::program_name()) +
                          ": warning: " + std::string(name.view()) + ": " + row.findings);
    }
  }
  return {};
}

// Checks that the writing pass can complete, and that what it writes reads back, before anything
// is written: every date fits the year's four columns, every value is a number whose written
// form lies within the single-precision range.
Stop LumpingRun::check_before_writing() {
  if (total_area_ == 0.0) {
    std::string lumped;
    for (const SubbasinRow& row : rows_) {
      lumped += (lumped.empty() ? "" : ", ") +
                std::string(subbasin_file_name(ParameterPrefix, row.number).view());
    }
    return total_area_zero(subbasin_file_name(ParameterPrefix, rows_.front().number).view(),
                           lumped);
  }
  const std::string_view reference = reference_name_.view();
  if (days() > MaxDays) {
    return range_beyond_days(reference, reference_last_line_, start_seq_, end_seq_, days(),
                             MaxDays);
  }
  if (days() <= 0) return {};
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  wenloutil::sequencedate(day, month, year, end_seq_);
  if (year > record::LastWrittenYear) {
    return range_beyond_last_year(reference, reference_last_line_, end_seq_);
  }
  // Each sum becomes its lumped value here, once: times 1 / TotalArea, rounded once to single
  // precision. The writing pass writes them as they stand.
  const double reciprocal = 1.0 / total_area_;
  for (std::int64_t k = 1; k <= days(); ++k) {
    record::DaySums& sums = weighted_sum_[static_cast<std::size_t>(k - 1)];
    for (std::size_t column = 0; column < record::Layout.value_count; ++column) {
      const float value = static_cast<float>(static_cast<double>(sums[column]) * reciprocal);
      sums[column] = value;
      if (record::value_reads_back(value)) continue;
      return value_out_of_range(record::ValueNames[column],
                                static_cast<std::int32_t>(start_seq_ + k - 1), k, value);
    }
  }
  return {};
}

}  // namespace lumping::run
