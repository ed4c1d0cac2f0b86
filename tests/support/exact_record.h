// The exact reading and writing of a daily record, built from the I/O layer's field rules and
// exact writers alone, field by field over the record's columns: what every fast path of the
// record module must agree with, in the tests and in the fuzz harnesses.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "io/fields.h"
#include "io/numberformat.h"
#include "record/date.h"
#include "record/layout.h"
#include "record/record.h"

namespace testing_support {

inline std::string_view record_columns(std::string_view line, lumping::record::Columns columns) {
  return wenlo::io::field_columns(line, columns.first, columns.width);
}

inline bool read_value_exactly(std::string_view field, float& value) {
  return wenlo::io::parse_real_field(field, lumping::record::Layout.implied_decimals, value);
}

// The six values of a line; false at the first unreadable one.
inline bool read_values_exactly(std::string_view line,
                                std::array<float, lumping::record::Layout.value_count>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!read_value_exactly(record_columns(line, lumping::record::Layout.value(i)), values[i])) {
      return false;
    }
  }
  return true;
}

inline std::string written_exactly(const lumping::record::DailyRecord& daily) {
  using lumping::record::Layout;
  std::string line(Layout.length(), '?');
  const std::span<char> text(line);
  const auto field = [&text](lumping::record::Columns columns) {
    return text.subspan(columns.offset(), columns.width);
  };
  wenlo::io::format_integer_field(daily.date.day, field(Layout.day));
  wenlo::io::format_integer_field(daily.date.month, field(Layout.month));
  wenlo::io::format_integer_field(daily.date.year, field(Layout.year));
  for (std::size_t i = 0; i < Layout.value_count; ++i) {
    wenlo::io::format_exponent_field(daily.values[i], Layout.significant_digits,
                                     field(Layout.value(i)));
  }
  return line;
}

}  // namespace testing_support
