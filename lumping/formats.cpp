#include "formats.h"

#include <bit>
#include <cstring>

#include "io/fields.h"
#include "io/numberformat.h"

namespace lumping {
namespace {

constexpr std::size_t AreaWidth = 13;
constexpr int AreaImpliedDecimals = 6;
constexpr std::size_t ValueWidth = 11;
constexpr std::size_t FirstValueColumn = 9;
constexpr int ValueImpliedDecimals = 4;
constexpr int ValueSignificantDigits = 4;

}  // namespace

FileName subbasin_file_name(std::string_view prefix, std::int32_t subbasin) {
  FileName name;
  const auto append = [&name](std::string_view part) {
    part.copy(name.text.data() + name.length, part.size());
    name.length += part.size();
  };
  append(prefix);
  name.text[name.length++] = static_cast<char>('0' + subbasin / 10 % 10);
  name.text[name.length++] = static_cast<char>('0' + subbasin % 10);
  append(".");
  append(BasinCode);
  return name;
}

bool parse_area(std::string_view line, float& area) {
  return wenlo::io::parse_real_field(wenlo::io::field_columns(line, 1, AreaWidth),
                                     AreaImpliedDecimals, area);
}

namespace {

// The date as the model writes it, "dd" "mm" "yyyy" with leading blanks or zeros (" 1 11950",
// "01011950"), read in one step: every byte a digit or a blank, and no blank after a digit within
// a field, where the rules would read "1 " as 1 rather than 10. A leading blank then counts as
// the digit 0. Any other text goes field by field. Little-endian byte order is assumed for the
// shifts; elsewhere every date goes field by field.
inline bool read_plain_date(std::string_view line, RecordDate& date) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (line.size() < 8) return false;
  std::uint64_t word;
  std::memcpy(&word, line.data(), sizeof word);
  // 0x80 in each byte that is a blank (exact: no carry crosses a byte).
  const std::uint64_t flipped = word ^ 0x2020202020202020;
  const std::uint64_t blanks =
      ~(((flipped & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | flipped) & 0x8080808080808080;
  const std::uint64_t digits = word | blanks >> 3;  // a blank (0x20) becomes '0' (0x30)
  const bool all_digits =
      (((digits + 0x4646464646464646) | (digits - 0x3030303030303030)) & 0x8080808080808080) == 0;
  // A blank right after a non-blank of the same field; bytes 2 and 4 start a new field.
  const std::uint64_t blank_after_digit =
      blanks & ~(blanks << 8) & ~std::uint64_t{0x0000008000800080};
  if (!all_digits || blank_after_digit != 0) return false;
  // Pairs of digits first: dd in byte 0, mm in byte 2, the year's two halves in bytes 4 and 6.
  const std::uint64_t d = digits - 0x3030303030303030;
  const std::uint64_t pairs = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
  const auto pair = [pairs](int index) {
    return static_cast<std::int32_t>(pairs >> (16 * index) & 0xFF);
  };
  date.day = pair(0);
  date.month = pair(1);
  date.year = pair(2) * 100 + pair(3);
  return true;
}

// The date by the rules, field by field: the dates read_plain_date leaves. Kept out of line so
// that the common path of a record stays short.
[[gnu::noinline]] bool parse_date_by_fields(std::string_view line, RecordDate& date) {
  using wenlo::io::field_columns;
  RecordDate read;
  if (!wenlo::io::parse_integer_field(field_columns(line, 1, 2), read.day) ||
      !wenlo::io::parse_integer_field(field_columns(line, 3, 2), read.month) ||
      !wenlo::io::parse_integer_field(field_columns(line, 5, 4), read.year)) {
    return false;
  }
  date = read;
  return true;
}

inline bool read_date(std::string_view line, RecordDate& date) {
  return read_plain_date(line, date) || parse_date_by_fields(line, date);
}

// The whole record, written to `record` only when every field is readable. Inline in the record
// readers, so that a record costs one call into the field parser and no more.
inline bool read_record(std::string_view line, DailyRecord& record) {
  DailyRecord read;
  if (!read_date(line, read.date)) return false;
  const std::string_view values =
      line.size() >= FirstValueColumn ? line.substr(FirstValueColumn - 1) : std::string_view();
  if (!wenlo::io::parse_real_fields(values, ValueWidth, ValueImpliedDecimals, read.values)) {
    return false;
  }
  record = read;
  return true;
}

}  // namespace

bool parse_record_date(std::string_view line, RecordDate& date) {
  return read_date(line, date);
}

bool parse_daily_record(std::string_view line, DailyRecord& record) {
  return read_record(line, record);
}

io::Status read_area(std::int32_t unit, float& area) {
  std::string_view line;
  for (int line_number = 1; line_number <= 2; ++line_number) {
    if (const io::Status status = io::read_line(unit, line); status != io::Success) return status;
  }
  return parse_area(line, area) ? io::Success : io::BadRecord;
}

void skip_daily_header(std::int32_t unit) {
  for (int line_number = 1; line_number <= 3; ++line_number) io::read_line_or_exit(unit);
}

io::Status read_daily_record(std::int32_t unit, DailyRecord& record) {
  std::string_view line;
  if (const io::Status status = io::read_line(unit, line); status != io::Success) return status;
  return parse_daily_record(line, record) ? io::Success : io::BadRecord;
}

io::Status read_record_date(std::int32_t unit, RecordDate& date) {
  std::string_view line;
  if (const io::Status status = io::read_line(unit, line); status != io::Success) return status;
  return parse_record_date(line, date) ? io::Success : io::BadRecord;
}

io::Status read_daily_record(io::LineReader& reader, DailyRecord& record) {
  std::string_view line;
  if (const io::Status status = reader.next(line); status != io::Success) return status;
  return read_record(line, record) ? io::Success : io::BadRecord;
}

io::Status read_record_date(io::LineReader& reader, RecordDate& date) {
  std::string_view line;
  if (const io::Status status = reader.next(line); status != io::Success) return status;
  return read_date(line, date) ? io::Success : io::BadRecord;
}

void format_daily_record(const DailyRecord& record, std::span<char, RecordLength> line) {
  wenlo::io::format_integer_field(record.date.day, line.subspan<0, 2>());
  wenlo::io::format_integer_field(record.date.month, line.subspan<2, 2>());
  wenlo::io::format_integer_field(record.date.year, line.subspan<4, 4>());
  for (std::size_t column = 0; column < record.values.size(); ++column) {
    wenlo::io::format_exponent_field(
        record.values[column], ValueSignificantDigits,
        line.subspan(FirstValueColumn - 1 + column * ValueWidth, ValueWidth));
  }
}

}  // namespace lumping
