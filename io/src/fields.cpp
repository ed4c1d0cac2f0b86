#include "io/fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <system_error>

namespace wenlo::io {
namespace {

// Characters are handled as int, with -1 for the end of the field, so that a NUL or a byte above
// 127 in a file is an ordinary unreadable character and never the end.
constexpr int EndOfField = -1;
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(int c) { return c == '+' || c == '-'; }
constexpr bool is_exponent_letter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Exponents beyond this are saturated: any nonzero value with them lies far outside the range of
// a float in either direction, and the saturation keeps every sum inside 64 bits.
constexpr std::int64_t ExponentLimit = 1'000'000'000;

// A real field with its blanks dropped: value = (-1)^negative * digits * 10^exponent, where
// digits are the significant digits (leading zeros left out) read as one integer.
struct DecimalNumber {
  bool negative = false;
  std::size_t digit_count = 0;
  std::uint64_t mantissa = 0;  // the digits as an integer, exact while digit_count <= 19
  std::int64_t exponent = 0;
};

// Splits a real field into its parts; false when the field is unreadable. The parts of the field
// come in a fixed order (sign, digits and point, exponent), so they are read one after another,
// each step skipping the blanks in front of its next character.
bool scan_real(std::string_view field, int implied_decimals, DecimalNumber& number) {
  const char* position = field.data();
  const char* const end = position + field.size();
  const auto next = [&position, end]() -> int {
    while (position != end) {
      const char c = *position++;
      if (c != ' ') return static_cast<unsigned char>(c);
    }
    return EndOfField;
  };

  int c = next();
  if (c == EndOfField) return true;  // an all-blank field reads as zero
  if (is_sign(c)) {
    number.negative = c == '-';
    c = next();
  }
  bool seen_point = false;
  bool seen_digit = false;
  std::int64_t fraction_digits = 0;  // every digit after the point, zeros included
  for (;; c = next()) {
    if (is_digit(c)) {
      seen_digit = true;
      if (seen_point) ++fraction_digits;
      if (c == '0' && number.digit_count == 0) continue;  // a leading zero is not significant
      if (number.digit_count < 19) {
        number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      ++number.digit_count;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) return false;  // a sign or a point alone, or a letter first

  bool exponent_negative = false;
  std::int64_t exponent_value = 0;
  if (c != EndOfField) {
    // E or D with an optional sign, or the exponent written as a sign alone, as in "1.5+3".
    if (is_exponent_letter(c)) {
      c = next();
      if (is_sign(c)) {
        exponent_negative = c == '-';
        c = next();
      }
    } else if (is_sign(c)) {
      exponent_negative = c == '-';
      c = next();
    } else {
      return false;
    }
    if (!is_digit(c)) return false;
    for (; is_digit(c); c = next()) {
      exponent_value = std::min(exponent_value * 10 + (c - '0'), ExponentLimit);
    }
    if (c != EndOfField) return false;
  }
  const std::int64_t scale = seen_point ? fraction_digits : implied_decimals;
  number.exponent = (exponent_negative ? -exponent_value : exponent_value) - scale;
  return true;
}

// The significant digits of a field that scan_real accepted, in order, into `digits`, which has
// room for every character of the field.
void collect_digits(std::string_view field, std::span<char> digits) {
  std::size_t count = 0;
  bool seen_digit = false;
  for (const char c : field) {
    if (c == ' ' || c == '.') continue;
    if (is_digit(c)) {
      seen_digit = true;
      if (c != '0' || count > 0) digits[count++] = c;
    } else if (!(is_sign(c) && !seen_digit)) {
      break;  // the exponent starts
    }
  }
}

// Exact powers of ten in single precision: 10^10 = 2^10 * 5^10 and 5^10 < 2^24.
constexpr std::array<float, 11> ExactPowersOfTen = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A mantissa that is exact in a float times a power of ten that is exact too. One IEEE
// single-precision multiplication or division of two exact operands is correctly rounded, so
// the result is the same as the exact path's.
inline bool convert_fast(bool negative, std::uint64_t mantissa, std::int64_t exponent,
                         float& value) {
  if (mantissa > (std::uint64_t{1} << 24) || exponent < -10 || exponent > 10) return false;
  const float exact_mantissa = static_cast<float>(mantissa);
  const float magnitude =
      exponent >= 0 ? exact_mantissa * ExactPowersOfTen[static_cast<std::size_t>(exponent)]
                    : exact_mantissa / ExactPowersOfTen[static_cast<std::size_t>(-exponent)];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Any decimal number, correctly rounded by std::from_chars. Too large for a float is
// unreadable; too small reads as zero of its sign.
bool convert_exact(std::string_view field, const DecimalNumber& number, float& value) {
  // The digits, "e" and the exponent; on the stack for every field of ordinary length.
  constexpr std::size_t ExponentRoom = 24;
  std::array<char, 64 + ExponentRoom> local_text;
  std::string long_text;
  std::span<char> text = local_text;
  if (field.size() + ExponentRoom > local_text.size()) {
    long_text.resize(field.size() + ExponentRoom);
    text = long_text;
  }
  collect_digits(field, text);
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
  DecimalNumber number;
  if (!scan_real(field, implied_decimals, number)) return false;
  if (number.digit_count == 0) {
    value = number.negative ? -0.0f : 0.0f;
    return true;
  }
  if (AllowFastPath && number.digit_count <= 19 &&
      convert_fast(number.negative, number.mantissa, number.exponent, value)) {
    return true;
  }
  return convert_exact(field, number, value);
}

// ---- The model's own field shape, read without the general scan. ----
//
// Nearly every value in the model's files is written as an 11-column field "s0.ddddEpxx": s a
// blank or a minus, four digits, p the exponent's sign. For that shape the scan would find the
// mantissa dddd and the exponent pxx - 4, so the field can be read with two 8-byte loads and a
// few mask tests and then converted as the general path would. Any other shape, or an exponent
// that the fast conversion does not cover, goes the general way.

constexpr std::size_t ExponentFormWidth = 11;
constexpr bool LittleEndian = std::endian::native == std::endian::little;

inline std::uint64_t load_eight(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether every byte is '0' to '9'. The lowest byte that is not a digit gets no carry or borrow
// from the bytes below it, so it always sets its own high bit.
constexpr bool eight_digits(std::uint64_t word) {
  return (((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080) == 0;
}

// The power of ten of a fast conversion as two factors, so that one multiplication and one
// division, one of them by 1, do what convert_fast does without a branch on the exponent's sign:
// for an exponent k >= 0 the value is m * 10^k / 1, for k < 0 it is m * 1 / 10^-k. Index k + 10;
// the entries beyond 20 only keep a masked index in range.
struct PowerFactors {
  std::array<float, 32> multiply{};
  std::array<float, 32> divide{};
};
constexpr PowerFactors FastPowers = [] {
  PowerFactors factors;
  for (std::size_t index = 0; index < factors.multiply.size(); ++index) {
    factors.multiply[index] = index >= 10 && index <= 20 ? ExactPowersOfTen[index - 10] : 1.0f;
    factors.divide[index] = index < 10 ? ExactPowersOfTen[10 - index] : 1.0f;
  }
  return factors;
}();

// Reads a field of the shape "s0.ddddEpxx" into `value` and returns 0, or returns nonzero when the
// field has another shape or an exponent beyond the fast conversion; `value` is then garbage.
// Nothing here branches on the data, so a row of fields costs the same whatever its digits.
inline std::uint64_t read_exponent_form(const char* field, float& value) {
  const std::uint64_t head = load_eight(field);      // columns 1-8:  s 0 . d d d d E
  const std::uint64_t tail = load_eight(field + 3);  // columns 4-11: d d d d E p x x
  constexpr std::uint64_t HeadMask = 0xFF00000000FFFF00;
  constexpr std::uint64_t HeadPattern = std::uint64_t{'E'} << 56 | std::uint64_t{'.'} << 16 |
                                        std::uint64_t{'0'} << 8;
  const std::uint64_t sign = head & 0xFF;
  const std::uint64_t exponent_sign = tail >> 40 & 0xFF;
  const std::uint64_t negative = sign == '-';
  const std::uint64_t exponent_negative = exponent_sign == '-';
  // The letter and the exponent's sign replaced by digits, for one test of all eight.
  const std::uint64_t digits = (tail & 0xFFFF0000FFFFFFFF) | 0x0000303000000000;
  const std::uint64_t d = digits - 0x3030303030303030;
  std::uint64_t failure = ((head & HeadMask) ^ HeadPattern) |
                          (((digits + 0x4646464646464646) | d) & 0x8080808080808080) |
                          ((negative | (sign == ' ')) ^ 1) |
                          ((exponent_negative | (exponent_sign == '+')) ^ 1);
  // dddd: pairs of digits first, then the two pairs.
  std::uint64_t pairs = (d & 0xFFFFFFFF) * 10 + (d >> 8 & 0xFFFFFF);
  pairs &= 0x00FF00FF;
  const std::uint64_t mantissa = (pairs * (100 << 16 | 1)) >> 16 & 0xFFFF;
  const std::uint64_t exponent_digits = (d >> 48 & 0xFF) * 10 + (d >> 56);
  // pxx - 4, moved up by 10 to index the factors: valid from 0 to 20.
  const std::uint64_t index =
      ((exponent_digits ^ (0 - exponent_negative)) + exponent_negative) + 10 - 4;
  failure |= index > 20;
  const std::size_t masked_index = index & 31;
  const float magnitude = static_cast<float>(mantissa) * FastPowers.multiply[masked_index] /
                          FastPowers.divide[masked_index];
  value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                               static_cast<std::uint32_t>(negative << 31));
  return failure;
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
  if (LittleEndian && field.size() == ExponentFormWidth) {
    float fast = 0.0f;
    if (read_exponent_form(field.data(), fast) == 0) {
      value = fast;
      return true;
    }
  }
  return parse_real<true>(field, implied_decimals, value);
}

bool parse_real_fields(std::string_view text, std::size_t width, int implied_decimals,
                       std::span<float> values) {
  std::size_t column = 0;
  if (LittleEndian && width == ExponentFormWidth) {
    // A row of the model's shape in one go, with one test at its end; a row with any other field
    // is read again field by field.
    constexpr std::size_t RowLimit = 16;
    const std::size_t whole_fields = std::min({values.size(), text.size() / width, RowLimit});
    std::array<float, RowLimit> row;
    std::uint64_t failure = 0;
    for (std::size_t i = 0; i < whole_fields; ++i) {
      failure |= read_exponent_form(text.data() + i * width, row[i]);
    }
    if (failure == 0) {
      std::copy_n(row.begin(), whole_fields, values.begin());
      column = whole_fields;
    }
  }
  for (; column < values.size(); ++column) {
    const std::size_t start = column * width;
    const std::string_view field = start < text.size() ? text.substr(start, width) : "";
    if (!parse_real_field(field, implied_decimals, values[column])) return false;
  }
  return true;
}

namespace detail {
bool parse_real_field_exact(std::string_view field, int implied_decimals, float& value) {
  return parse_real<false>(field, implied_decimals, value);
}
}  // namespace detail

}  // namespace wenlo::io
