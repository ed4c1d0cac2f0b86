#include "io/numberformat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wenlo::io {
namespace {

void place_right(std::string_view text, std::span<char> field) noexcept {
  // Too wide a text leaves no partial number: 12345 in a field of 4 gives "****". An exact fit
  // passes with zero padding.
  if (text.size() > field.size()) {
    std::fill(field.begin(), field.end(), '*');
    return;
  }
  const std::size_t padding = field.size() - text.size();
  std::fill_n(field.begin(), padding, ' ');
  std::copy(text.begin(), text.end(), field.begin() + static_cast<std::ptrdiff_t>(padding));
}

}  // namespace

void format_integer_field(std::int32_t value, std::span<char> field) noexcept {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  std::array<char, 16> text;
  const auto end = std::to_chars(text.begin(), text.end(), value).ptr;
  place_right({text.data(), static_cast<std::size_t>(end - text.data())}, field);
}

namespace {

// Powers of ten from 10^-22 to 10^22 in double precision, index power + 22: those from 10^0 up
// are exact (5^22 < 2^53), those below are the nearest doubles, within 2^-53 relatively.
constexpr std::array<double, 45> ScalePowers = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

// The usual field, written in place: 11 columns, four digits, " 0.ddddE+xx" or "-0.ddddE-xx".
constexpr std::size_t UsualWidth = 11;
constexpr int UsualDigits = 4;

// "00" .. "99": two digits with one lookup.
constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The usual field without std::to_chars, or false for the values left to it. The float is exact
// in a double. Its binade [2^(b-1), 2^b) holds at most one power of ten, so its decimal exponent
// E (value = 0.dddd * 10^E) is that of 2^(b-1), L, or L + 1. Both candidates are scaled at once,
// s1 = value * 10^(4-L) and s2 = value * 10^(3-L); one of them, the one for the true E, lies in
// [1000, 10000), and the other either beyond 10000 or below 1000. Each is one multiplication by
// a power of ten that is exact (from 10^0 up) or within 2^-53 of exact, so it is within 2^-52
// relatively, below 10^5 * 2^-52 < 2^-35, of the exact scaled value. Rounding s + 0.5 down (an
// exact addition: s < 2^17) then gives the correctly rounded four digits unless the exact value
// could lie on the other side of a half, that is unless s + 0.5 is within 2^-20 of an integer:
// those near-ties, the exact ties among them (rounded to even by std::to_chars), and the values
// whose power of ten lies beyond the table are left to std::to_chars. Choosing between s1 and s2
// by s1 >= 10000 may go the wrong way only when the exact s1 is within 2^-35 of 10000; then either
// choice rounds to 10000 (s1) or to 1000 (s2) with the next exponent, which the carry rule below
// makes the same field. A positive zero and a negative zero are written directly.
inline bool format_usual_field(float value, char* out) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const char sign = (bits >> 31) != 0 ? '-' : ' ';
  const auto biased_exponent = static_cast<int>(bits >> 23 & 0xFF);
  if ((bits & 0x7FFFFFFF) == 0) {
    out[0] = sign;
    std::memcpy(out + 1, "0.0000E+00", 10);
    return true;
  }
  // Subnormals, infinities and NaN: far outside the table or not numbers at all.
  if (biased_exponent == 0 || biased_exponent == 0xFF) return false;
  const int binary_exponent = biased_exponent - 126;
  // floor((b - 1) * log10(2)) + 1; 78913 / 2^18 is log10(2) closely enough for |b| < 1000.
  const int lower_exponent = (((binary_exponent - 1) * 78913) >> 18) + 1;
  const int power = UsualDigits - lower_exponent;  // s1's; s2's is one less
  if (power > 22 || power - 1 < -22) return false;
  const double magnitude = static_cast<double>(std::fabs(value));
  const double s1 = magnitude * ScalePowers[static_cast<std::size_t>(power + 22)];
  const double s2 = magnitude * ScalePowers[static_cast<std::size_t>(power + 21)];
  const bool next_exponent = s1 >= 10000.0;
  const double scaled = (next_exponent ? s2 : s1) + 0.5;
  auto rounded = static_cast<std::uint32_t>(scaled);           // in [1000, 10000]
  const double above = scaled - static_cast<double>(rounded);  // exact
  constexpr double TieMargin = 1.0 / (1 << 20);
  if (above < TieMargin || above > 1.0 - TieMargin) return false;
  int exponent = lower_exponent + (next_exponent ? 1 : 0);
  // 9999.6 -> 10000 is 0.1000 with the next exponent; 999.9 -> 1000 (s2 chosen for a value just
  // below a power of ten, see above) already has it.
  if (rounded == 10000) {
    rounded = 1000;
    ++exponent;
  }
  if (rounded < 1000) return false;  // not reached by the argument above; kept as a guard
  // The fast path covers decimal exponents from -18 to 27 only: always two exponent digits.
  const auto exponent_magnitude = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
  out[0] = sign;
  out[1] = '0';
  out[2] = '.';
  std::memcpy(out + 3, &DigitPairs[2 * (rounded / 100)], 2);
  std::memcpy(out + 5, &DigitPairs[2 * (rounded % 100)], 2);
  out[7] = 'E';
  out[8] = exponent < 0 ? '-' : '+';
  std::memcpy(out + 9, &DigitPairs[2 * exponent_magnitude], 2);
  return true;
}

// Any value, any number of digits and any width, rounded through std::to_chars.
void format_exponent_exact(float value, int significant_digits, std::span<char> field) noexcept {
  if (std::isnan(value)) return place_right("NaN", field);
  if (std::isinf(value)) return place_right(value < 0 ? "-Infinity" : "Infinity", field);
  // At least 1, so that digits - 1 below cannot wrap around.
  const std::size_t digits = static_cast<std::size_t>(std::clamp(significant_digits, 1, 9));
  std::array<char, 24> text;
  std::size_t length = 0;
  // The sign bit, unlike a comparison with zero, keeps the minus of -0.0.
  if (std::signbit(value)) text[length++] = '-';
  text[length++] = '0';
  text[length++] = '.';
  int exponent = 0;
  // Zero keeps exponent 0 and prints E+00; the other branch would raise it to E+01.
  if (value == 0.0f) {
    std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(length), digits, '0');
  } else {
    // "d.ddde+XX", rounded from the exact binary value; a carry to 10.000 already shows as the
    // next exponent there. The form 0.dddd raises that exponent by one.
    std::array<char, 24> scientific;
    const auto end = std::to_chars(scientific.begin(), scientific.end(), std::fabs(value),
                                   std::chars_format::scientific, static_cast<int>(digits) - 1)
                         .ptr;
    // 1234.5 with 3 digits is "1.23e+03" here and becomes "0.123E+04".
    text[length] = scientific[0];
    std::copy_n(scientific.begin() + 2, digits - 1,
                text.begin() + static_cast<std::ptrdiff_t>(length) + 1);
    const char* exponent_start = scientific.data() + digits + 2;  // after "d.ddd" and 'e'
    if (digits == 1) exponent_start = scientific.data() + 2;      // "de+XX" has no point
    // std::from_chars accepts a minus but no plus.
    if (*exponent_start == '+') ++exponent_start;
    std::from_chars(exponent_start, end, exponent);
    exponent += 1;
  }
  length += digits;
  text[length++] = 'E';
  text[length++] = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
  text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[length++] = static_cast<char>('0' + magnitude % 10);
  place_right({text.data(), length}, field);
}

}  // namespace

void format_exponent_field(float value, int significant_digits, std::span<char> field) noexcept {
  if (significant_digits == UsualDigits && field.size() == UsualWidth &&
      format_usual_field(value, field.data())) {
    return;
  }
  format_exponent_exact(value, significant_digits, field);
}

void format_exponent_fields(std::span<const float> values, int significant_digits,
                            std::size_t width, std::span<char> text) noexcept {
  const bool usual = significant_digits == UsualDigits && width == UsualWidth;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::span<char> field = text.subspan(i * width, width);
    if (!usual || !format_usual_field(values[i], field.data())) {
      format_exponent_exact(values[i], significant_digits, field);
    }
  }
}

namespace detail {
void format_exponent_field_exact(float value, int significant_digits,
                                 std::span<char> field) noexcept {
  format_exponent_exact(value, significant_digits, field);
}
}  // namespace detail

}  // namespace wenlo::io
