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

namespace {}  // namespace

namespace detail {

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

[[gnu::noinline]] io::Status read_daily_record_by_line(io::LineReader& reader,
                                                       DailyRecord& record) {
  std::string_view line;
  if (const io::Status status = reader.next(line); status != io::Success) return status;
  RecordDateMemo memo;
  return read_record_into(line, record, memo) ? io::Success : io::BadRecord;
}

}  // namespace detail

namespace {

inline bool read_date(std::string_view line, RecordDate& date) {
  return detail::read_plain_date(line, date) || detail::parse_date_by_fields(line, date);
}

// The whole record, written to `record` only when every field is readable.
inline bool read_record(std::string_view line, DailyRecord& record) {
  DailyRecord read;
  RecordDateMemo memo;
  if (!detail::read_record_into(line, read, memo)) return false;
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

namespace {

// A date field of `Width` columns written directly when the value has at most `Width` digits and
// is not negative: the digits with leading zeros as blanks, the last digit always written, which
// is what format_integer_field writes for it. Other values go through format_integer_field.
template <std::size_t Width>
inline void format_date_field(std::int32_t value, std::span<char, Width> field) {
  static_assert(Width == 2 || Width == 4);
  constexpr std::int32_t Limit = Width == 2 ? 100 : 10000;
  if (value < 0 || value >= Limit) return wenlo::io::format_integer_field(value, field);
  auto rest = static_cast<std::uint32_t>(value);
  for (std::size_t i = Width; i-- > 0;) {
    field[i] = (rest != 0 || i == Width - 1) ? static_cast<char>('0' + rest % 10) : ' ';
    rest /= 10;
  }
}

}  // namespace

void format_daily_record(const DailyRecord& record, std::span<char, RecordLength> line) {
  format_date_field(record.date.day, line.subspan<0, 2>());
  format_date_field(record.date.month, line.subspan<2, 2>());
  format_date_field(record.date.year, line.subspan<4, 4>());
  wenlo::io::format_exponent_fields(record.values, ValueSignificantDigits, ValueWidth,
                                    line.subspan(detail::FirstValueColumn - 1));
}

}  // namespace lumping
