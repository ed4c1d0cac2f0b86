// Every fast path of the daily record's readers against the exact reading, on arbitrary bytes.
// The input is taken as the lines of a daily file (split at LF): each line is read on every read
// path this machine has, as a whole record, as a date alone and field by field, and the lines in
// turn go through one date memo. Then the input is written to a file once and read through a line
// reader on every path, against read_line and the exact reading.
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "io/units.h"
#include "record/date.h"
#include "record/read_path.h"
#include "record/record.h"
#include "support/exact_record.h"

namespace {
namespace io = wenlo::io;
namespace record = lumping::record;
using fuzz::bits_of;
using record::Layout;

constexpr record::RecordDate Untouched{-7, -7, -7};

// The exact reading of a line (support/exact_record.h): the date by its fields, each value by
// the field rules.
struct ExactRecord {
  bool date_readable = false;
  bool readable = false;
  record::DailyRecord daily;
};

std::string_view value_field(std::string_view line, std::size_t index) {
  return testing_support::record_columns(line, Layout.value(index));
}

ExactRecord read_exactly(std::string_view line) {
  ExactRecord exact;
  exact.date_readable = record::read_date_by_fields(line, exact.daily.date);
  exact.readable =
      exact.date_readable && testing_support::read_values_exactly(line, exact.daily.values);
  return exact;
}

void require_same_values(const record::DailyRecord& daily, const record::DailyRecord& expected) {
  FUZZ_REQUIRE(daily.date == expected.date);
  for (std::size_t i = 0; i < Layout.value_count; ++i) {
    FUZZ_REQUIRE(bits_of(daily.values[i]) == bits_of(expected.values[i]));
  }
}

void check_value_field(std::string_view field) {
  float value = 4711.0f;
  float exact = 4711.0f;
  FUZZ_REQUIRE(record::read_value_field(field, value) ==
               testing_support::read_value_exactly(field, exact));
  FUZZ_REQUIRE(bits_of(value) == bits_of(exact));
}

// One line on the path in use: whole, its date alone, each value field, and the line as one
// field of any length.
void check_line(std::string_view line, const ExactRecord& exact) {
  record::RecordDate date = Untouched;
  FUZZ_REQUIRE(record::parse_record_date(line, date) == exact.date_readable);
  FUZZ_REQUIRE(date == (exact.date_readable ? exact.daily.date : Untouched));

  record::DailyRecord daily;
  daily.date = Untouched;
  daily.values.fill(4711.0f);
  const record::DailyRecord before = daily;
  FUZZ_REQUIRE(record::parse_daily_record(line, daily) == exact.readable);
  require_same_values(daily, exact.readable ? exact.daily : before);

  for (std::size_t i = 0; i < Layout.value_count; ++i) check_value_field(value_field(line, i));
  check_value_field(line);
}

// The memo's shortcut, when it answers, must answer as the fields do. It keeps the month and
// year of the line before, so the lines are read in turn, as a pass reads them.
void check_memo(const std::vector<std::string_view>& lines, const std::vector<ExactRecord>& exact) {
  record::DateMemo memo;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    record::RecordDate date = Untouched;
    if (record::read_date_in_one_step(lines[i], date, memo)) {
      FUZZ_REQUIRE(exact[i].date_readable && date == exact[i].daily.date);
    }
  }
}

// ---- Through a line reader. ----

constexpr std::int32_t Unit = 4242;

const std::string& file_path() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path(".") : dir) /
            ("fuzz_record_reader." + std::to_string(::getpid()) + ".txt"))
        .string();
  }();
  return path;
}

// A new file for each input, removed after it: rewriting one file in place would make some file
// systems (ext4) flush it to the disk at every close.
void write_file(std::string_view content) {
  std::FILE* file = std::fopen(file_path().c_str(), "wb");
  FUZZ_REQUIRE(file != nullptr);
  FUZZ_REQUIRE(std::fwrite(content.data(), 1, content.size(), file) == content.size());
  FUZZ_REQUIRE(std::fclose(file) == 0);
}

struct LineRead {
  std::string line;
  ExactRecord exact;
};

std::vector<LineRead> read_lines_exactly() {
  std::vector<LineRead> lines;
  FUZZ_REQUIRE(io::open_existing(Unit, file_path()) == io::Success);
  std::string_view line;
  for (io::Status status; (status = io::read_line(Unit, line)) != io::EndOfFile;) {
    FUZZ_REQUIRE(status == io::Success);
    lines.push_back({std::string(line), read_exactly(line)});
  }
  io::close(Unit);
  return lines;
}

// The records of the file through a reader up to `handed_back`, partly as dates alone; after the
// reader is gone, read_line must go on from the same line.
void check_line_reader(const std::vector<LineRead>& expected, std::size_t handed_back) {
  FUZZ_REQUIRE(io::open_existing(Unit, file_path()) == io::Success);
  std::size_t index = 0;
  {
    io::LineReader reader(Unit);
    record::DateMemo memo;
    for (; index < handed_back; ++index) {
      const ExactRecord& exact = expected[index].exact;
      if (index % 5 == 4) {
        record::RecordDate date = Untouched;
        const io::Status status = record::read_record_date(reader, date);
        FUZZ_REQUIRE(status == (exact.date_readable ? io::Success : io::BadRecord));
        if (exact.date_readable) FUZZ_REQUIRE(date == exact.daily.date);
        continue;
      }
      record::DailyRecord daily;
      const io::Status status = record::read_daily_record(reader, daily, memo);
      FUZZ_REQUIRE(status == (exact.readable ? io::Success : io::BadRecord));
      if (exact.readable) require_same_values(daily, exact.daily);
    }
  }
  std::string_view line;
  for (; index < expected.size(); ++index) {
    FUZZ_REQUIRE(io::read_line(Unit, line) == io::Success);
    FUZZ_REQUIRE(line == expected[index].line);
  }
  FUZZ_REQUIRE(io::read_line(Unit, line) == io::EndOfFile);
  io::close(Unit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<ExactRecord> exact;
  for (const std::string_view line : lines) exact.push_back(read_exactly(line));

  const std::span<const record::ReadPath> paths = record::supported_read_paths();
  for (const record::ReadPath path : paths) {
    FUZZ_REQUIRE(record::use_read_path(path));
    for (std::size_t i = 0; i < lines.size(); ++i) check_line(lines[i], exact[i]);
  }
  check_memo(lines, exact);

  // A line of filler in front puts the input across the end of the unit's first buffer
  // (64 KiB), so that the reader hands lines back and takes the buffer up again in the middle
  // of a record. Where the end falls depends on the input's first byte.
  constexpr std::size_t FirstBuffer = 64 * 1024;
  const std::size_t across = size == 0 ? 0 : data[0] % (size + 1);
  std::string content(FirstBuffer - 1 - across, 'x');
  content += '\n';
  content += input;
  write_file(content);
  const std::vector<LineRead> expected = read_lines_exactly();
  // Mostly the whole file through the reader; else it is dropped after a record the last byte
  // chooses.
  const std::uint8_t last = size == 0 ? 0xFF : data[size - 1];
  const std::size_t handed_back = last >= 0x80 ? expected.size() : last % (expected.size() + 1);
  for (const record::ReadPath path : paths) {
    FUZZ_REQUIRE(record::use_read_path(path));
    check_line_reader(expected, handed_back);
  }
  std::remove(file_path().c_str());
  return 0;
}
