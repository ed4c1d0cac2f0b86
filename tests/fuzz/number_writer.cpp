// The number writer on arbitrary float bits, read back. Input, as text: the float's bits in hex,
// the number of significant digits, the field's width, and a record's day, month and year
// ("3f800000 4 11 1 1 1950"; see fuzz_check.h).
// - The exact writer's text is the float's value rounded to that many digits (at most 9), placed
//   right-justified in the field or, when it does not fit, asterisks.
// - The text reads back through the field reader as strtof reads it, and with 9 digits to the
//   same bits: 9 significant digits tell every float apart.
// - The model-form fast writer, where it takes a value, writes what the exact writer writes, and
//   a whole record written on each path is the record written exactly.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "io/fields.h"
#include "io/numberformat.h"
#include "record/read_path.h"
#include "record/record.h"
#include "record/writer.h"
#include "support/exact_record.h"

namespace {
using testing_support::written_exactly;
namespace io = wenlo::io;
namespace record = lumping::record;
using fuzz::bits_of;
using record::Layout;

// The widest text: "-0.", 9 digits, "E+45".
constexpr std::size_t WidestText = 16;

std::string written(float value, int digits, std::size_t width) {
  std::string field(width, '?');
  io::format_exponent_field(value, digits, field);
  return field;
}

void check_exact_writer(float value, int digits, std::size_t width) {
  const std::string wide = written(value, digits, WidestText);
  const std::string text = wide.substr(wide.find_first_not_of(' '));
  FUZZ_REQUIRE(wide == std::string(WidestText - text.size(), ' ') + text);
  const std::string field = written(value, digits, width);
  FUZZ_REQUIRE(field == (text.size() <= width ? std::string(width - text.size(), ' ') + text
                                              : std::string(width, '*')));

  float read = 4711.0f;
  const bool readable = io::parse_real_field(text, 0, read);
  if (!std::isfinite(value)) {
    FUZZ_REQUIRE(text == (std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity"));
    FUZZ_REQUIRE(!readable);
    return;
  }
  // The shape: a sign for a negative (or negative zero) value only, "0.", the digits, never a
  // leading zero among them unless the value is zero, and a signed two-digit exponent.
  const std::size_t kept = static_cast<std::size_t>(std::clamp(digits, 1, 9));
  const std::size_t sign = std::signbit(value) ? 1 : 0;
  FUZZ_REQUIRE(text.size() == sign + 2 + kept + 4);
  FUZZ_REQUIRE(text.compare(sign, 2, "0.") == 0 && text[sign + 2 + kept] == 'E');
  FUZZ_REQUIRE((text[sign + 2] == '0') == (value == 0.0f));
  const char* const exponent = text.c_str() + sign + 2 + kept + 1;
  FUZZ_REQUIRE((*exponent == '+' || *exponent == '-') &&
               std::string_view(exponent + 1).find_first_not_of("0123456789") ==
                   std::string_view::npos);

  // The digits are the value rounded: within half a unit of the last digit written. The long
  // double reading of at most 9 digits is within 2^-64 of the decimal.
  const long double decimal = std::strtold(text.c_str(), nullptr);
  const long double unit =
      std::pow(10.0L, std::strtol(exponent, nullptr, 10) - static_cast<long>(kept));
  FUZZ_REQUIRE(std::fabs(decimal - static_cast<long double>(value)) <= unit * (0.5L + 1e-9L));

  // Read back as glibc's correctly rounded strtof reads it; too large a rounding is unreadable.
  const float expected = std::strtof(text.c_str(), nullptr);
  FUZZ_REQUIRE(readable == !std::isinf(expected));
  if (readable) FUZZ_REQUIRE(bits_of(read) == bits_of(expected));
  if (kept == 9) FUZZ_REQUIRE(readable && bits_of(read) == bits_of(value));
}

void check_model_form_writer(float value) {
  std::array<char, Layout.value_width> fast;
  fast.fill('?');
  if (!record::write_model_form(value, fast.data())) {
    FUZZ_REQUIRE(std::all_of(fast.begin(), fast.end(), [](char c) { return c == '?'; }));
    return;
  }
  FUZZ_REQUIRE(std::string_view(fast.data(), fast.size()) ==
               written(value, Layout.significant_digits, Layout.value_width));
}

// The value and the floats right above it, which cross the near-ties of four digits.
void check_record_writer(std::uint32_t bits, const record::RecordDate& date) {
  record::DailyRecord daily;
  daily.date = date;
  for (std::size_t i = 0; i < Layout.value_count; ++i) {
    daily.values[i] = std::bit_cast<float>(bits + static_cast<std::uint32_t>(i));
  }
  const std::string exact = written_exactly(daily);
  for (const record::ReadPath path : record::supported_read_paths()) {
    FUZZ_REQUIRE(record::use_read_path(path));
    std::array<char, Layout.length()> line;
    record::format_daily_record(daily, line);
    FUZZ_REQUIRE(std::string_view(line.data(), line.size()) == exact);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto numbers = fuzz::numbers_of<6>(data, size, {16, 10, 10, 10, 10, 10});
  const auto bits = static_cast<std::uint32_t>(numbers[0]);
  const float value = std::bit_cast<float>(bits);
  const auto digits = static_cast<std::int32_t>(numbers[1]);
  const auto width = static_cast<std::size_t>(numbers[2] & 31);
  const record::RecordDate date{static_cast<std::int32_t>(numbers[3]),
                                static_cast<std::int32_t>(numbers[4]),
                                static_cast<std::int32_t>(numbers[5])};

  check_exact_writer(value, digits, width);
  check_model_form_writer(value);
  check_record_writer(bits, date);
  return 0;
}
