#include "io/fields.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <algorithm>
#include <span>
#include <string>
#include <system_error>

namespace wenlo::io {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
constexpr bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Exponents beyond this are saturated: any nonzero value with them lies far outside the range of
// a float in either direction, and the saturation keeps every sum inside 64 bits.
constexpr std::int64_t ExponentLimit = 1'000'000'000;

// A real field with its blanks dropped: value = (-1)^negative * digits * 10^exponent, where
// digits are the significant digits (leading zeros left out) read as one integer.
struct DecimalNumber {
  bool negative = false;
  std::span<char> digits;      // the caller's buffer; digit_count of them are used
  std::size_t digit_count = 0;
  std::uint64_t mantissa = 0;  // the digits as an integer, exact while digit_count <= 19
  std::int64_t exponent = 0;
};

// Splits a real field into its parts; false when the field is unreadable. `number.digits` must
// have room for every character of the field.
bool scan_real(std::string_view field, int implied_decimals, DecimalNumber& number) {
  enum class Part { Start, Mantissa, ExponentSign, ExponentDigits };
  Part part = Part::Start;
  bool seen_point = false;
  bool seen_digit = false;
  bool seen_exponent_digit = false;
  bool exponent_negative = false;
  std::int64_t exponent_value = 0;
  std::int64_t fraction_digits = 0;  // every digit after the point, zeros included

  for (const char c : field) {
    if (c == ' ') continue;
    switch (part) {
      case Part::Start:
        part = Part::Mantissa;
        if (is_sign(c)) {
          number.negative = c == '-';
          break;
        }
        [[fallthrough]];
      case Part::Mantissa:
        if (is_digit(c)) {
          seen_digit = true;
          if (seen_point) ++fraction_digits;
          if (c == '0' && number.digit_count == 0) break;  // a leading zero is not significant
          if (number.digit_count < 19) {
            number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
          }
          number.digits[number.digit_count++] = c;
        } else if (c == '.' && !seen_point) {
          seen_point = true;
        } else if (seen_digit && is_exponent_letter(c)) {
          part = Part::ExponentSign;
        } else if (seen_digit && is_sign(c)) {
          // The exponent written as a sign alone, as in "1.5+3".
          exponent_negative = c == '-';
          part = Part::ExponentDigits;
        } else {
          return false;
        }
        break;
      case Part::ExponentSign:
        part = Part::ExponentDigits;
        if (is_sign(c)) {
          exponent_negative = c == '-';
          break;
        }
        [[fallthrough]];
      case Part::ExponentDigits:
        if (!is_digit(c)) return false;
        seen_exponent_digit = true;
        exponent_value = std::min(exponent_value * 10 + (c - '0'), ExponentLimit);
        break;
    }
  }
  if (part == Part::Start) return true;  // an all-blank field reads as zero
  if (!seen_digit) return false;          // a sign or a point alone
  if (part != Part::Mantissa && !seen_exponent_digit) return false;
  const std::int64_t scale = seen_point ? fraction_digits : implied_decimals;
  number.exponent = (exponent_negative ? -exponent_value : exponent_value) - scale;
  return true;
}

// Exact powers of ten in single precision: 10^10 = 2^10 * 5^10 and 5^10 < 2^24.
constexpr std::array<float, 11> ExactPowersOfTen = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The common shape of the model's files (" 0.1234E+01"): a mantissa that is exact in a float
// and a power of ten that is exact too. One IEEE single-precision multiplication or division of
// two exact operands is correctly rounded, so the result is the same as the exact path's.
bool convert_fast(const DecimalNumber& number, float& value) {
  if (number.digit_count > 19 || number.mantissa > (std::uint64_t{1} << 24)) return false;
  if (number.exponent < -10 || number.exponent > 10) return false;
  const float mantissa = static_cast<float>(number.mantissa);
  const float magnitude =
      number.exponent >= 0
          ? mantissa * ExactPowersOfTen[static_cast<std::size_t>(number.exponent)]
          : mantissa / ExactPowersOfTen[static_cast<std::size_t>(-number.exponent)];
  value = number.negative ? -magnitude : magnitude;
  return true;
}

// Any decimal number, correctly rounded by std::from_chars. Too large for a float is
// unreadable; too small reads as zero of its sign.
bool convert_exact(const DecimalNumber& number, float& value) {
  // The digits, "e" and the exponent; on the stack for every field of ordinary length.
  constexpr std::size_t ExponentRoom = 24;
  std::array<char, 64 + ExponentRoom> local_text;
  std::string long_text;
  std::span<char> text = local_text;
  if (number.digit_count + ExponentRoom > local_text.size()) {
    long_text.resize(number.digit_count + ExponentRoom);
    text = long_text;
  }
  std::copy_n(number.digits.begin(), number.digit_count, text.begin());
  text[number.digit_count] = 'e';
  const char* const text_end =
      std::to_chars(text.data() + number.digit_count + 1, text.data() + text.size(),
                    number.exponent)
          .ptr;
  float magnitude = 0.0f;
  const auto [end, error] =
      std::from_chars(text.data(), text_end, magnitude, std::chars_format::scientific);
  if (end != text_end) return false;
  if (error == std::errc::result_out_of_range) {
    // The decimal magnitude of the value is 10^(digit_count + exponent - 1).
    if (static_cast<std::int64_t>(number.digit_count) + number.exponent > 0) return false;
    magnitude = 0.0f;
  } else if (error != std::errc{} || std::isinf(magnitude)) {
    return false;
  }
  value = number.negative ? -magnitude : magnitude;
  return true;
}

template <bool AllowFastPath>
bool parse_real(std::string_view field, int implied_decimals, float& value) {
  std::array<char, 64> local_digits{};
  std::string long_digits;
  DecimalNumber number;
  if (field.size() <= local_digits.size()) {
    number.digits = local_digits;
  } else {
    long_digits.resize(field.size());
    number.digits = long_digits;
  }
  if (!scan_real(field, implied_decimals, number)) return false;
  if (number.digit_count == 0) {
    value = number.negative ? -0.0f : 0.0f;
    return true;
  }
  if (AllowFastPath && convert_fast(number, value)) return true;
  return convert_exact(number, value);
}

}  // namespace

bool parse_integer_field(std::string_view field, std::int32_t& value) {
  bool negative = false;
  bool seen_start = false;
  bool seen_digit = false;
  std::int64_t magnitude = 0;
  constexpr std::int64_t Limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (const char c : field) {
    if (c == ' ') continue;
    if (!seen_start) {
      seen_start = true;
      if (is_sign(c)) {
        negative = c == '-';
        continue;
      }
    }
    if (!is_digit(c)) return false;
    seen_digit = true;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > Limit) return false;
  }
  if (seen_start && !seen_digit) return false;  // a sign alone
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(result);
  return true;
}

bool parse_real_field(std::string_view field, int implied_decimals, float& value) {
  return parse_real<true>(field, implied_decimals, value);
}

namespace detail {
bool parse_real_field_exact(std::string_view field, int implied_decimals, float& value) {
  return parse_real<false>(field, implied_decimals, value);
}
}  // namespace detail

}  // namespace wenlo::io
