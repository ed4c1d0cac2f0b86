#include "run.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "errorprocess/errorprocess.h"
#include "formats.h"
#include "io/console.h"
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

// A stop ends the run at once; the text is empty while the run goes on.
using StopText = std::string;

struct RunState {
  std::array<float, MaxSubbasins> subbasin_area{};
  double total_area = 0.0;
  // WeightedSum(c, k) of day index k = 1..MaxDays is weighted_sum[k - 1][c]: a record's six sums
  // stand together, so that they are added as pairs.
  std::array<std::array<float, ValueCount>, MaxDays> weighted_sum{};
  std::int32_t start_seq = 0;
  std::int32_t end_seq = 0;
  std::int32_t reference_subbasin = 0;
  // The current record's day sequence number. It carries over from record to record: a record
  // dated in year 0 or earlier (a blank line) leaves it at the record before.
  std::int32_t seqnum = 0;
};

// The day sequence number of the records of a daily file, one calendar call per month rather than
// per record: datesequence is day + an offset that depends only on the month and the year (the
// day enters only as that sum), so records of the month seen last reuse its offset and get the
// very numbers the call would give. A new month, or a year at or below the base year, still goes
// through the call, which also sets ErrorLevel; a reused month sets ErrorLevel to success as the
// call would. The exact read path calls the calendar for every record.
class RecordSequence {
 public:
  void set(const record::RecordDate& date, std::int32_t& seqnum) {
    if (has_offset_ && date.month == month_ && date.year == year_) {
      errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
      seqnum = static_cast<std::int32_t>(std::int64_t{date.day} + offset_);
      return;
    }
    wenloutil::datesequence(date.day, date.month, date.year, seqnum);
    if (date.year <= wenloutil::BaseYear) return;  // seqnum stays as it was
    has_offset_ = reuse_;
    month_ = date.month;
    year_ = date.year;
    offset_ = std::int64_t{seqnum} - date.day;
  }

 private:
  bool reuse_ = record::read_path() != record::ReadPath::Exact;
  bool has_offset_ = false;
  std::int32_t month_ = 0;
  std::int32_t year_ = 0;
  std::int64_t offset_ = 0;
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
  const io::Status status = io::open_existing(RunUnit, name.view(), io::FileAccess::TextRecords);
  if (status == io::Success) return true;
  if (status == ENOENT && !io::entry_exists(name.view())) return false;
  io::exit_with_report(name.view(), "cannot open: " + io::status_text(status));
}

// A date as ISO 8601 text, for the stop texts that name a day.
std::string iso_date(std::int32_t seqnum) {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  wenloutil::sequencedate(day, month, year, seqnum);
  std::array<char, 32> text{};
  const int length =
      std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", static_cast<int>(year),
                    static_cast<int>(month), static_cast<int>(day));
  return {text.data(), static_cast<std::size_t>(length)};
}

StopText area_pass() {
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(ParameterPrefix, subbasin);
    if (!open_subbasin_file(name)) continue;
    float area = 0.0f;
    const io::Status status = read_area(RunUnit, area);
    check_read_status(status);
    io::close(RunUnit);
    if (status != io::Success) return StopText(StopCouldNotReadArea);
    state.subbasin_area[static_cast<std::size_t>(subbasin - 1)] = area;
  }
  return {};
}

// The range of days from the records of the open reference file.
StopText scan_reference_dates(const FileName& name) {
  io::LineReader reader(RunUnit);
  record::RecordDate date;
  io::Status status = record::read_record_date(reader, date);
  check_read_status(status);
  // Without a dated first record the range would rest on whatever dates were read before.
  if (status != io::Success || date.year <= wenloutil::BaseYear) {
    return StopText(StopNoFirstRecord) + std::string(name.view());
  }
  wenloutil::datesequence(date.day, date.month, date.year, state.start_seq);
  RecordSequence sequence;
  while (status == io::Success) {
    sequence.set(date, state.end_seq);
    status = record::read_record_date(reader, date);
  }
  check_read_status(status);
  return {};
}

StopText reference_pass() {
  FileName name;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    name = subbasin_file_name(DailyPrefix, subbasin);
    if (open_subbasin_file(name)) {
      state.reference_subbasin = subbasin;
      break;
    }
  }
  if (state.reference_subbasin == 0) return StopText(StopNoDailyFiles);
  skip_daily_header(RunUnit);
  const StopText stop = scan_reference_dates(name);
  io::close(RunUnit);
  return stop;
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

StopText lump_daily_file(std::int32_t subbasin, const FileName& name) {
  const float area = state.subbasin_area[static_cast<std::size_t>(subbasin - 1)];
  if (area < 0.0f) return StopText(StopMissingArea);
  state.total_area += static_cast<double>(area);
  skip_daily_header(RunUnit);
  io::LineReader reader(RunUnit);
  record::DailyRecord daily;
  record::DateMemo memo;
  io::Status status = record::read_daily_record(reader, daily, memo);
  check_read_status(status);
  if (status != io::Success || daily.date.year <= wenloutil::BaseYear) {
    if (subbasin == state.reference_subbasin) {
      return StopText(StopNoFirstRecord) + std::string(name.view());
    }
    return StopText(StopStartDateMismatch);
  }
  wenloutil::datesequence(daily.date.day, daily.date.month, daily.date.year, state.seqnum);
  if (state.seqnum != state.start_seq) return StopText(StopStartDateMismatch);
  RecordSequence sequence;
  while (status == io::Success) {
    sequence.set(daily.date, state.seqnum);
    const std::int64_t day_index = std::int64_t{state.seqnum} - state.start_seq + 1;
    if (day_index > MaxDays) return StopText(StopArrayDimension);
    if (day_index < 1) return StopText(StopBeforeStartDate) + std::string(name.view());
    add_record(daily, area, static_cast<std::int32_t>(day_index));
    status = record::read_daily_record(reader, daily, memo);
  }
  check_read_status(status);
  if (state.seqnum != state.end_seq) return StopText(StopEndDateMismatch);
  return {};
}

StopText lumping_pass() {
  state.total_area = 0.0;
  for (std::int32_t subbasin = 1; subbasin <= MaxSubbasins; ++subbasin) {
    const FileName name = subbasin_file_name(DailyPrefix, subbasin);
    std::array<char, 32> progress{};
    const std::string_view reading = "Reading ";
    reading.copy(progress.data(), reading.size());
    name.view().copy(progress.data() + reading.size(), name.length);
    io::show_progress({progress.data(), reading.size() + name.length});
    if (!open_subbasin_file(name)) continue;
    StopText stop = lump_daily_file(subbasin, name);
    io::close(RunUnit);
    if (!stop.empty()) return stop;
  }
  return {};
}

// The lumped values of day index k: each sum times 1 / TotalArea, rounded once to single
// precision.
void lumped_values(std::int64_t k, double reciprocal, record::DailyRecord& daily) {
  for (std::size_t column = 0; column < ValueCount; ++column) {
    daily.values[column] = static_cast<float>(
        static_cast<double>(state.weighted_sum[static_cast<std::size_t>(k - 1)][column]) *
        reciprocal);
  }
}

// Checks that the writing pass can complete, and that what it writes reads back, before anything
// is written: every date fits the year's four columns, every value is a number whose written
// form lies within the single-precision range.
StopText check_before_writing() {
  if (state.total_area == 0.0) return StopText(StopTotalAreaZero);
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  if (days > MaxDays) return StopText(StopArrayDimension);
  if (days <= 0) return {};
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  wenloutil::sequencedate(day, month, year, state.end_seq);
  if (year > record::LastWrittenYear) return StopText(StopBeyondLastYear) + iso_date(state.end_seq);
  const double reciprocal = 1.0 / state.total_area;
  record::DailyRecord daily;
  for (std::int64_t k = 1; k <= days; ++k) {
    lumped_values(k, reciprocal, daily);
    for (const float value : daily.values) {
      if (!record::value_reads_back(value)) {
        return StopText(StopValueOutOfRange) +
               iso_date(static_cast<std::int32_t>(state.start_seq + k - 1));
      }
    }
  }
  return {};
}

void writing_pass() {
  io::show_progress("Writing OUTPUTDM.SUP");
  // The lumped file is written beside the old one and takes its place only when complete.
  io::open_replacing_or_exit(RunUnit, LumpedFileName);
  for (const std::string_view line : LumpedHeader) io::write_line_or_exit(RunUnit, line);
  const std::int64_t days = std::int64_t{state.end_seq} - state.start_seq + 1;
  if (days > 0) {
    const double reciprocal = 1.0 / state.total_area;
    record::DailyRecord daily;
    std::array<char, record::Layout.length()> line;
    for (std::int64_t k = 1; k <= days; ++k) {
      const auto seqnum = static_cast<std::int32_t>(state.start_seq + k - 1);
      wenloutil::sequencedate(daily.date.day, daily.date.month, daily.date.year, seqnum);
      lumped_values(k, reciprocal, daily);
      record::format_daily_record(daily, line);
      io::write_line_or_exit(RunUnit, {line.data(), line.size()});
    }
  }
  io::close_or_exit(RunUnit);
  io::clear_progress();
}

}  // namespace

int run_lumping(const RunOptions& options) {
  static_cast<void>(options);
  // Every run starts afresh, so that one process can lump several basins one after another.
  state.subbasin_area.fill(MissingArea);
  for (auto& day : state.weighted_sum) day.fill(0.0f);
  state.total_area = 0.0;
  state.start_seq = 0;
  state.end_seq = 0;
  state.reference_subbasin = 0;
  state.seqnum = 0;
  StopText stop = area_pass();
  if (stop.empty()) stop = reference_pass();
  if (stop.empty()) stop = lumping_pass();
  if (stop.empty()) stop = check_before_writing();
  if (!stop.empty()) {
    io::write_error_line(stop);
    return ExitStopped;
  }
  writing_pass();
  return ExitNormal;
}

}  // namespace lumping
