#include "daily_reading.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "diagnostics.h"
#include "formats.h"
#include "package_support.h"
#include "record/record.h"
#include "wenloutil/calendar.h"

namespace lumping {
namespace {

constexpr std::int64_t HeaderLines = 3;

}  // namespace

DailyFileReading read_daily_file(std::int32_t unit, std::string_view name) {
  DailyFileReading reading;
  if (const io::Status status = io::open_existing(unit, name); status != io::Success) {
    reading.failure = status;
    return reading;
  }
  const ClosingUnit open(unit);
  std::string_view line;
  for (std::int64_t line_number = 1; line_number <= HeaderLines; ++line_number) {
    const io::Status status = io::read_line(unit, line);
    if (status == io::EndOfFile) return reading;
    if (status != io::Success) {
      reading.failure = status;
      reading.failure_line = line_number;
      return reading;
    }
    reading.header.emplace_back(line);
  }

  // The first size: the records that a file of this size holds at most, but no more than a few
  // centuries of days, so that a file far larger than its lines (a sparse one) costs no memory
  // before they are read; beyond that the vectors grow as the records come.
  constexpr std::uintmax_t ReservedRecords = std::uintmax_t{1} << 18;
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::u8path(name), error);
  const auto expected = static_cast<std::size_t>(
      error ? 0 : std::min(ReservedRecords, bytes / (record::Layout.length() + 1)));
  reading.seqnums.reserve(expected);
  reading.values.reserve(expected * record::Layout.value_count);

  RecordSequence sequence;  // each record's day as the run counts it
  std::int32_t seqnum = 0;
  std::int64_t line_number = HeaderLines;
  io::LineReader reader(unit);
  record::DailyRecord daily;
  record::DateMemo memo;
  while (true) {
    const io::Status status = record::read_daily_record(reader, daily, memo, line);
    if (status == io::EndOfFile) break;
    ++line_number;
    if (status == io::BadRecord) {
      const auto field = diagnostics::first_unreadable_field(line);
      reading.bad_line = DailyFileReading::BadLine{line_number, field ? field->columns.first : 1,
                                                   diagnostics::unreadable_field(line)};
      break;
    }
    if (status != io::Success) {
      reading.failure = status;
      reading.failure_line = line_number;
      break;
    }
    if (daily.date.year <= wenloutil::BaseYear) {
      ++reading.undated;
      continue;
    }
    sequence.set(daily.date, seqnum);
    reading.seqnums.push_back(seqnum);
    reading.values.insert(reading.values.end(), daily.values.begin(), daily.values.end());
  }
  return reading;
}

}  // namespace lumping
