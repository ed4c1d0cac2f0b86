#include "formats.h"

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

bool parse_record_date(std::string_view line, RecordDate& date) {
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

bool parse_daily_record(std::string_view line, DailyRecord& record) {
  DailyRecord read;
  if (!parse_record_date(line, read.date)) return false;
  for (std::size_t column = 0; column < read.values.size(); ++column) {
    const std::string_view field =
        wenlo::io::field_columns(line, FirstValueColumn + column * ValueWidth, ValueWidth);
    if (!wenlo::io::parse_real_field(field, ValueImpliedDecimals, read.values[column])) {
      return false;
    }
  }
  record = read;
  return true;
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
