#include "formats.h"

#include "io/fields.h"

namespace lumping {
namespace {

constexpr int AreaImpliedDecimals = 6;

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

io::Status read_area(std::int32_t unit, float& area, int& lines, std::string& area_line) {
  std::string_view line;
  for (lines = 0; lines < 2; ++lines) {
    if (const io::Status status = io::read_line(unit, line); status != io::Success) return status;
  }
  area_line.assign(line);
  return parse_area(line, area) ? io::Success : io::BadRecord;
}

std::string skip_daily_header(std::int32_t unit) {
  std::string first(io::read_line_or_exit(unit));
  for (int line_number = 2; line_number <= 3; ++line_number) io::read_line_or_exit(unit);
  return first;
}

io::Status read_daily_record(std::int32_t unit, record::DailyRecord& daily) {
  std::string_view line;
  if (const io::Status status = io::read_line(unit, line); status != io::Success) return status;
  return record::parse_daily_record(line, daily) ? io::Success : io::BadRecord;
}

}  // namespace lumping
