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

// The digits and exponent of the 0.ddd form for the common case, without std::to_chars. The
// float is exact in a double; one multiplication by a power of ten that is exact, or within
// 2^-53 of exact, gives the scaled value within 2^-52 relatively, that is within 10^9 * 2^-52 <
// 2^-22 of the exact one. Rounding that to an integer gives the correctly rounded digits unless
// the exact value could lie on the other side of a half: those rare near-ties, the values whose
// power of ten lies beyond the table, and more than 8 digits are left to std::to_chars. A scaled
// value that came out just across a power of ten from the exact one changes nothing: the carry
// rule gives the same digits from either side. `magnitude` is positive and finite.
//
// The decimal exponent comes from the binary one: magnitude lies in [2^(b-1), 2^b), so its
// decimal exponent is that of 2^(b-1) or one more. Scaling for the smaller one leaves either
// `digits` digits before the point or one more, and the one more is dropped by the rounding
// itself; so the data choose no branch here.
bool round_digits_fast(float magnitude, std::size_t digits, std::uint32_t& rounded, int& exponent) {
  if (digits > 8) return false;
  const auto biased_exponent = static_cast<int>(std::bit_cast<std::uint32_t>(magnitude) >> 23);
  if (biased_exponent == 0) return false;  // a subnormal: far outside the table anyway
  const int binary_exponent = biased_exponent - 126;
  // floor((b - 1) * log10(2)) + 1; 78913 / 2^18 is log10(2) closely enough for |b| < 1000.
  const int lower_exponent = (((binary_exponent - 1) * 78913) >> 18) + 1;
  const int power = static_cast<int>(digits) - lower_exponent;
  if (power < -22 || power > 22) return false;
  const double scaled =
      static_cast<double>(magnitude) * ScalePowers[static_cast<std::size_t>(power + 22)];
  // `digits` digits lie in [lowest, 10 * lowest).
  const double lowest = ScalePowers[digits - 1 + 22];
  if (scaled < lowest || scaled >= 100 * lowest) return false;
  // Selections by mask rather than by branch: which way they go depends on the digits alone.
  const std::uint64_t extra_digit = scaled >= 10 * lowest;
  const std::uint64_t extra_mask = 0 - extra_digit;
  const auto whole = static_cast<std::uint64_t>(scaled);        // below 10^9
  const double fraction = scaled - static_cast<double>(whole);  // exact
  const std::uint64_t tenth = whole / 10;
  const std::uint64_t kept = whole ^ ((whole ^ tenth) & extra_mask);
  // What the rounding drops, in units of the last digit dropped, against half the kept digit.
  const double dropped = static_cast<double>((whole - tenth * 10) & extra_mask) + fraction;
  const double half = 0.5 + 4.5 * static_cast<double>(extra_digit);
  constexpr double TieMargin = 1.0 / (1 << 20);
  if (std::fabs(dropped - half) < TieMargin) return false;
  rounded = static_cast<std::uint32_t>(kept) + (dropped > half ? 1 : 0);
  exponent = lower_exponent + static_cast<int>(extra_digit);
  if (rounded == static_cast<std::uint32_t>(10 * lowest)) {  // 9.9995 -> 10.000: next exponent
    rounded = static_cast<std::uint32_t>(lowest);
    ++exponent;
  }
  return true;
}

// The usual field, written in place: 11 columns, four digits, " 0.ddddE+xx" or "-0.ddddE-xx".
constexpr std::size_t UsualWidth = 11;
constexpr int UsualDigits = 4;

bool format_usual_field(float value, std::span<char> field) {
  std::uint32_t rounded = 0;
  int exponent = 0;
  if (!round_digits_fast(std::fabs(value), UsualDigits, rounded, exponent)) return false;
  // The fast path covers decimal exponents from -17 to 25 only: always two exponent digits.
  const int magnitude = std::abs(exponent);
  char* const out = field.data();
  out[0] = std::signbit(value) ? '-' : ' ';
  out[1] = '0';
  out[2] = '.';
  out[3] = static_cast<char>('0' + rounded / 1000);
  out[4] = static_cast<char>('0' + rounded / 100 % 10);
  out[5] = static_cast<char>('0' + rounded / 10 % 10);
  out[6] = static_cast<char>('0' + rounded % 10);
  out[7] = 'E';
  out[8] = exponent < 0 ? '-' : '+';
  out[9] = static_cast<char>('0' + magnitude / 10);
  out[10] = static_cast<char>('0' + magnitude % 10);
  return true;
}

// Any value, any number of digits and any width, rounded through std::to_chars.
void format_exponent_exact(float value, int significant_digits, std::span<char> field) noexcept {
  if (std::isnan(value)) return place_right("NaN", field);
  if (std::isinf(value)) return place_right(value < 0 ? "-Infinity" : "Infinity", field);
  const std::size_t digits = static_cast<std::size_t>(std::clamp(significant_digits, 1, 9));
  std::array<char, 24> text;
  std::size_t length = 0;
  if (std::signbit(value)) text[length++] = '-';
  text[length++] = '0';
  text[length++] = '.';
  int exponent = 0;
  if (value == 0.0f) {
    std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(length), digits, '0');
  } else {
    // "d.ddde+XX", rounded from the exact binary value; a carry to 10.000 already shows as the
    // next exponent there. The form 0.dddd raises that exponent by one.
    std::array<char, 24> scientific;
    const auto end = std::to_chars(scientific.begin(), scientific.end(), std::fabs(value),
                                   std::chars_format::scientific, static_cast<int>(digits) - 1)
                         .ptr;
    text[length] = scientific[0];
    std::copy_n(scientific.begin() + 2, digits - 1,
                text.begin() + static_cast<std::ptrdiff_t>(length) + 1);
    const char* exponent_start = scientific.data() + digits + 2;  // after "d.ddd" and 'e'
    if (digits == 1) exponent_start = scientific.data() + 2;      // "de+XX" has no point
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
  if (significant_digits == UsualDigits && field.size() == UsualWidth && std::isfinite(value) &&
      value != 0.0f && format_usual_field(value, field)) {
    return;
  }
  format_exponent_exact(value, significant_digits, field);
}

namespace detail {
void format_exponent_field_exact(float value, int significant_digits,
                                 std::span<char> field) noexcept {
  format_exponent_exact(value, significant_digits, field);
}
}  // namespace detail

}  // namespace wenlo::io
