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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace wenlo::io {
namespace {

// Characters are handled as int, with -1 for the end of the field, so that a NUL or a byte above
// 127 in a file is an ordinary unreadable character and never the end.
constexpr int EndOfField = -1;
constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_sign(int c) {
  return c == '+' || c == '-';
}
constexpr bool is_exponent_letter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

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
  const char* const text_end = std::to_chars(text.data() + number.digit_count + 1,
                                             text.data() + text.size(), number.exponent)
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

// ---- Short plain shapes, read without the general scan. ----
//
// The forms other than the model's that the files hold are mostly plain: leading blanks, an
// optional sign, digits with at most one point, optionally E or D (either case) with an optional
// sign and one to four digits, then nothing but blanks ("  6.3790E-03", "      477.2",
// "    3552000", "-1.5d+2"); blanks may also stand before the exponent letter ("0.4727 E+00"). For
// those the scan's steps reduce to one loop over the digits and one over the exponent's, without
// the blank skipping before every character. Every field accepted here is one scan_real accepts
// (which skips blanks before any character), with the same number: the mantissa is the same integer
// (leading zeros add nothing to it, and at most 19 digits cannot overflow), the exponent the same
// value minus the same scale (the digits after the point, or the implied decimals without a point),
// never saturated with four digits. The value then comes from convert_fast, exactly as
// parse_real makes it after the scan: a mantissa exact in a float times an exact power of ten,
// one correctly rounded IEEE operation. A shape this does not cover (a blank among the digits or
// in the exponent, an exponent of a sign alone, more digits, an all-blank field), or a number
// convert_fast does not cover, returns false and goes the general way.
inline bool read_plain_form(std::string_view field, int implied_decimals, float& value) {
  const char* position = field.data();
  const char* const end = position + field.size();
  // The leading blanks eight at a time where eight bytes are left: the lowest byte that is not a
  // blank is the lowest nonzero byte of the word XOR blanks (little-endian order).
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - position >= 8; position += 8) {
      std::uint64_t word;
      std::memcpy(&word, position, sizeof word);
      const std::uint64_t not_blanks = word ^ 0x2020202020202020;
      if (not_blanks != 0) {
        position += std::countr_zero(not_blanks) / 8;
        break;
      }
    }
  }
  while (position != end && *position == ' ') ++position;
  if (position == end) return false;
  const bool negative = *position == '-';
  if (is_sign(static_cast<unsigned char>(*position))) ++position;
  const char* const digits_start = position;
  const char* point = nullptr;
  std::uint64_t mantissa = 0;
  for (; position != end; ++position) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*position)) - '0';
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
    } else if (*position == '.' && point == nullptr) {
      point = position;
    } else {
      break;
    }
  }
  const std::ptrdiff_t digit_count = position - digits_start - (point != nullptr ? 1 : 0);
  if (digit_count == 0 || digit_count > 19) return false;
  const std::int64_t scale = point != nullptr ? position - point - 1 : implied_decimals;
  // Blanks between the digits and the exponent letter, as in "0.4727 E+00", are skipped as the
  // scan skips them; blanks anywhere else but at the ends go the general way.
  while (position != end && *position == ' ') ++position;
  std::int64_t exponent = 0;
  if (position != end && is_exponent_letter(static_cast<unsigned char>(*position))) {
    ++position;
    const bool exponent_negative = position != end && *position == '-';
    if (position != end && is_sign(static_cast<unsigned char>(*position))) ++position;
    const char* const exponent_start = position;
    for (; position != end; ++position) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*position)) - '0';
      if (digit >= 10) break;
      exponent = exponent * 10 + digit;
    }
    const std::ptrdiff_t exponent_digits = position - exponent_start;
    if (exponent_digits == 0 || exponent_digits > 4) return false;
    if (exponent_negative) exponent = -exponent;
  }
  while (position != end && *position == ' ') ++position;
  if (position != end) return false;
  return convert_fast(negative, mantissa, exponent - scale, value);
}

template <bool AllowFastPath>
bool parse_real(std::string_view field, int implied_decimals, float& value) {
  if (AllowFastPath && read_plain_form(field, implied_decimals, value)) return true;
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
  constexpr std::uint64_t HeadPattern =
      std::uint64_t{'E'} << 56 | std::uint64_t{'.'} << 16 | std::uint64_t{'0'} << 8;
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

// ---- Four fields of the model's shape at once, where the processor has SSE4.1. ----
//
// The checks (which also let a D stand for the E) and the arithmetic of read_exponent_form, lane by
// lane: the digits and signs of four fields are gathered into one lane per field, the mantissa and
// exponent formed with multiply-adds, and the value made as m * 10^k or m / 10^-k in single
// precision, with 10^|k| built as a product of exact powers of ten (every partial product is an
// exact 10^j, j <= 10). Only x86-64 builds with GCC or Clang have it; elsewhere each field goes the
// scalar way, with the same results.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WENLO_FIELDS_SSE41 1

constexpr std::size_t GroupFields = 4;
constexpr std::size_t GroupBytes = GroupFields * ExponentFormWidth;  // 44
// The group is loaded as bytes 0-15, 16-31 and 28-43.
constexpr std::array<std::size_t, 3> LoadStart = {0, 16, 28};

using Bytes16 = std::array<unsigned char, 16>;

// The role of byte s of a field group: its place in its field.
constexpr std::size_t place(std::size_t s) {
  return s % ExponentFormWidth;
}
constexpr bool is_digit_place(std::size_t q) {
  return (q >= 3 && q <= 6) || q == 9 || q == 10;
}

// The loaded vector that a gathered byte s is taken from, and its index there.
constexpr std::size_t load_of(std::size_t s) {
  return s < 16 ? 0 : s < 32 ? 1 : 2;
}

// Shuffle indexes that gather, from load `load`, the byte each lane wants (0x80: none).
template <typename Want>
constexpr Bytes16 gather_from(std::size_t load, Want want) {
  Bytes16 index{};
  for (std::size_t lane = 0; lane < 16; ++lane) {
    const std::size_t s = want(lane);
    index[lane] = load_of(s) == load ? static_cast<unsigned char>(s - LoadStart[load]) : 0x80;
  }
  return index;
}
// Lane 4f + j: digit j of the mantissa of field f.
constexpr auto mantissa_byte = [](std::size_t lane) {
  return lane / 4 * ExponentFormWidth + 3 + lane % 4;
};
// Lane 4f + 0, 1: the exponent's digits; 4f + 2: its sign; 4f + 3: the value's sign.
constexpr auto exponent_byte = [](std::size_t lane) {
  constexpr std::array<std::size_t, 4> Within = {9, 10, 8, 0};
  return lane / 4 * ExponentFormWidth + Within[lane % 4];
};
constexpr std::array<Bytes16, 3> MantissaGather = {
    gather_from(0, mantissa_byte), gather_from(1, mantissa_byte), gather_from(2, mantissa_byte)};
constexpr std::array<Bytes16, 3> ExponentGather = {
    gather_from(0, exponent_byte), gather_from(1, exponent_byte), gather_from(2, exponent_byte)};

// What the bytes of each load that are not digits must be: the first or the second choice. The
// exponent letter may be E or D, which the rules read alike (the scalar fast path takes only E;
// the general path reads the others to the same value).
constexpr Bytes16 shape_choice(std::size_t load, bool second) {
  Bytes16 expected{};
  for (std::size_t lane = 0; lane < 16; ++lane) {
    const std::size_t q = place(LoadStart[load] + lane);
    expected[lane] = q == 0   ? (second ? ' ' : '-')
                     : q == 8 ? (second ? '+' : '-')
                     : q == 1 ? '0'
                     : q == 2 ? '.'
                     : q == 7 ? (second ? 'D' : 'E')
                              : 0;
  }
  return expected;
}
constexpr std::array<Bytes16, 3> FirstChoice = {shape_choice(0, false), shape_choice(1, false),
                                                shape_choice(2, false)};
constexpr std::array<Bytes16, 3> SecondChoice = {shape_choice(0, true), shape_choice(1, true),
                                                 shape_choice(2, true)};
// Bit lane of each load's digit bytes, which the shape test leaves to the digit test.
constexpr std::array<unsigned, 3> DigitLanes = [] {
  std::array<unsigned, 3> lanes{};
  for (std::size_t load = 0; load < 3; ++load) {
    for (std::size_t lane = 0; lane < 16; ++lane) {
      if (is_digit_place(place(LoadStart[load] + lane))) lanes[load] |= 1u << lane;
    }
  }
  return lanes;
}();
__attribute__((target("sse4.1"))) inline __m128i load_constant(const Bytes16& bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

// The fields of a failed shape test, from the lanes that failed.
__attribute__((target("sse4.1"))) inline unsigned failed_fields(std::size_t load, unsigned bad) {
  unsigned fields = 0;
  while (bad != 0) {
    const int lane = std::countr_zero(bad);
    fields |= 1u << ((LoadStart[load] + static_cast<std::size_t>(lane)) / ExponentFormWidth);
    bad &= bad - 1;
  }
  return fields;
}

// The shape test of one load: its lanes that are neither a digit nor the expected character.
__attribute__((target("sse4.1"))) inline unsigned misshapen_lanes(__m128i bytes, std::size_t load) {
  const __m128i matches = _mm_or_si128(_mm_cmpeq_epi8(bytes, load_constant(FirstChoice[load])),
                                       _mm_cmpeq_epi8(bytes, load_constant(SecondChoice[load])));
  return ~(static_cast<unsigned>(_mm_movemask_epi8(matches)) | DigitLanes[load]) & 0xFFFFu;
}

// The bytes that `index` picks from the three loads, in one vector.
__attribute__((target("sse4.1"))) inline __m128i gather(__m128i first, __m128i second,
                                                        __m128i third,
                                                        const std::array<Bytes16, 3>& index) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, load_constant(index[0])),
                                   _mm_shuffle_epi8(second, load_constant(index[1]))),
                      _mm_shuffle_epi8(third, load_constant(index[2])));
}

// `power_of_ten` in the lanes whose exponent has the bit, 1 in the others.
__attribute__((target("sse4.1"))) inline __m128 power_factor(__m128i exponent, int bit,
                                                             float power_of_ten) {
  const __m128i mask = _mm_set1_epi32(1 << bit);
  const __m128i has_bit = _mm_cmpeq_epi32(_mm_and_si128(exponent, mask), mask);
  return _mm_blendv_ps(_mm_set1_ps(1.0f), _mm_set1_ps(power_of_ten), _mm_castsi128_ps(has_bit));
}

// Reads the four fields at `group` (44 bytes) into values[0..3]; returns the fields that are not
// of the model's shape or whose exponent the fast conversion does not cover, as bits 0-3. Their
// values are garbage.
__attribute__((target("sse4.1"))) unsigned read_exponent_group(const char* group, float* values) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + LoadStart[0]));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + LoadStart[1]));
  const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + LoadStart[2]));
  const unsigned misshapen[3] = {misshapen_lanes(first, 0), misshapen_lanes(second, 1),
                                 misshapen_lanes(third, 2)};
  unsigned failed = 0;
  if ((misshapen[0] | misshapen[1] | misshapen[2]) != 0) {
    for (std::size_t load = 0; load < 3; ++load) failed |= failed_fields(load, misshapen[load]);
  }
  const __m128i mantissa_digits = gather(first, second, third, MantissaGather);
  const __m128i exponent_bytes = gather(first, second, third, ExponentGather);
  // Digits: all four mantissa bytes of a lane, and the first two of its exponent bytes.
  const __m128i zero_char = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i all_ones = _mm_set1_epi32(-1);
  const __m128i mantissa_values = _mm_sub_epi8(mantissa_digits, zero_char);
  const __m128i exponent_values = _mm_sub_epi8(exponent_bytes, zero_char);
  const __m128i mantissa_ok = _mm_cmpeq_epi8(_mm_min_epu8(mantissa_values, nine), mantissa_values);
  const __m128i exponent_ok =
      _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(exponent_values, nine), exponent_values),
                   _mm_set1_epi32(static_cast<int>(0xFFFF0000u)));
  __m128i bad_lanes = _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi32(mantissa_ok, all_ones), all_ones),
                                   _mm_xor_si128(_mm_cmpeq_epi32(exponent_ok, all_ones), all_ones));
  // dddd = (d0 * 10 + d1) * 100 + (d2 * 10 + d3); xx = x0 * 10 + x1, one per 32-bit lane.
  const __m128i pairs = _mm_maddubs_epi16(mantissa_values, _mm_set1_epi16(0x010A));
  const __m128i mantissa = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i exponent_digits = _mm_maddubs_epi16(exponent_values, _mm_set1_epi32(0x010A));
  const __m128i minus = _mm_cmpeq_epi8(exponent_bytes, _mm_set1_epi8('-'));
  const __m128i exponent_negative = _mm_srai_epi32(_mm_slli_epi32(minus, 8), 31);
  const __m128i value_sign = _mm_and_si128(minus, _mm_set1_epi32(static_cast<int>(0x80000000u)));
  const __m128i exponent = _mm_sub_epi32(
      _mm_sub_epi32(_mm_xor_si128(exponent_digits, exponent_negative), exponent_negative),
      _mm_set1_epi32(4));
  bad_lanes = _mm_or_si128(bad_lanes, _mm_or_si128(_mm_cmpgt_epi32(exponent, _mm_set1_epi32(10)),
                                                   _mm_cmplt_epi32(exponent, _mm_set1_epi32(-10))));
  failed |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(bad_lanes)));
  // 10^|k| = 10^(k & 1) * 100^(k >> 1 & 1) * 10^4^(k >> 2 & 1) * 10^8^(k >> 3 & 1).
  const __m128i magnitude_of_exponent = _mm_abs_epi32(exponent);
  const __m128 power = _mm_mul_ps(_mm_mul_ps(power_factor(magnitude_of_exponent, 0, 1e1f),
                                             power_factor(magnitude_of_exponent, 1, 1e2f)),
                                  _mm_mul_ps(power_factor(magnitude_of_exponent, 2, 1e4f),
                                             power_factor(magnitude_of_exponent, 3, 1e8f)));
  const __m128 exact_mantissa = _mm_cvtepi32_ps(mantissa);
  const __m128 magnitude =
      _mm_blendv_ps(_mm_mul_ps(exact_mantissa, power), _mm_div_ps(exact_mantissa, power),
                    _mm_castsi128_ps(exponent));
  _mm_storeu_ps(values, _mm_or_ps(magnitude, _mm_castsi128_ps(value_sign)));
  return failed;
}

bool processor_has_sse41() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1");
}
const bool HasSse41 = processor_has_sse41();

// ---- Two groups of four fields at once, where the processor has AVX2. ----
//
// read_exponent_group in both 128-bit halves of the AVX2 registers, one group in each: every step
// of that kernel works within its 16 bytes or its four 32-bit lanes (the AVX2 byte shuffle does
// too), so each half gives exactly the values and failures that read_exponent_group gives for its
// group. Only 10^|k| is found another way, in a table of the exact powers 10^0 .. 10^10, which
// holds the same floats as the products of the SSE4.1 kernel. A daily record's six fields are one
// call (groups at fields 0 and 2). Not on Windows, whose GCC cannot align the stack for spilled
// 32-byte registers; there the SSE4.1 kernel does every group.
#if !defined(_WIN32)
#define WENLO_FIELDS_AVX2 1

// The 16-byte constants of the SSE4.1 kernel twice, one for each half, loaded as they stand.
using Bytes32 = std::array<unsigned char, 32>;
constexpr Bytes32 doubled(const Bytes16& bytes) {
  Bytes32 both{};
  for (std::size_t i = 0; i < both.size(); ++i) both[i] = bytes[i % bytes.size()];
  return both;
}
constexpr std::array<Bytes32, 3> doubled(const std::array<Bytes16, 3>& constants) {
  return {doubled(constants[0]), doubled(constants[1]), doubled(constants[2])};
}
constexpr std::array<Bytes32, 3> PairFirstChoice = doubled(FirstChoice);
constexpr std::array<Bytes32, 3> PairSecondChoice = doubled(SecondChoice);
constexpr std::array<Bytes32, 3> PairMantissaGather = doubled(MantissaGather);
constexpr std::array<Bytes32, 3> PairExponentGather = doubled(ExponentGather);

__attribute__((target("avx2"))) inline __m256i load_pair_constant(const Bytes32& bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data()));
}

// Bytes `start` .. `start` + 15 of group a in the low half, of group b in the high half.
__attribute__((target("avx2"))) inline __m256i load_pair(const char* group_a, const char* group_b,
                                                         std::size_t start) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(group_a + start))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(group_b + start)), 1);
}

// The shape test of one load of both groups: bits 0-15 for group a, 16-31 for group b.
__attribute__((target("avx2"))) inline unsigned misshapen_pair_lanes(__m256i bytes,
                                                                     std::size_t load) {
  const __m256i matches =
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, load_pair_constant(PairFirstChoice[load])),
                      _mm256_cmpeq_epi8(bytes, load_pair_constant(PairSecondChoice[load])));
  return ~(static_cast<unsigned>(_mm256_movemask_epi8(matches)) | DigitLanes[load] |
           DigitLanes[load] << 16);
}

__attribute__((target("avx2"))) inline __m256i gather_pair(__m256i first, __m256i second,
                                                           __m256i third,
                                                           const std::array<Bytes32, 3>& index) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(first, load_pair_constant(index[0])),
                                         _mm256_shuffle_epi8(second, load_pair_constant(index[1]))),
                         _mm256_shuffle_epi8(third, load_pair_constant(index[2])));
}

// The fields of one group that failed the shape test, as bits 0-3, from the failed lanes of its
// three loads: as one mask of the group's 44 bytes (bytes 28-31 are in two loads, tested the same
// way in both), field f failed when any of its bytes 11f .. 11f + 10 did.
constexpr unsigned misshapen_fields(unsigned first, unsigned second, unsigned third) {
  const std::uint64_t bytes = std::uint64_t{first} << LoadStart[0] |
                              std::uint64_t{second} << LoadStart[1] |
                              std::uint64_t{third} << LoadStart[2];
  constexpr std::uint64_t FieldBytes = (std::uint64_t{1} << ExponentFormWidth) - 1;
  unsigned fields = 0;
  for (std::size_t field = 0; field < GroupFields; ++field) {
    fields |= unsigned{(bytes & FieldBytes << (field * ExponentFormWidth)) != 0} << field;
  }
  return fields;
}

// 10^i for i = 0..7, and 10^(8 + i) for i = 0..2 (1 beyond, where the exponent has failed).
constexpr std::array<float, 8> LowPowers = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
constexpr std::array<float, 8> HighPowers = {1e8f, 1e9f, 1e10f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Reads the four fields at `group_a` into values_a[0..3] and the four at `group_b` into
// values_b[0..3] (b stored last, so groups may overlap); returns the failed fields of a as bits
// 0-3 and of b as bits 4-7, as read_exponent_group would.
__attribute__((target("avx2"))) unsigned read_exponent_group_pair(const char* group_a,
                                                                  const char* group_b,
                                                                  float* values_a,
                                                                  float* values_b) {
  const __m256i first = load_pair(group_a, group_b, LoadStart[0]);
  const __m256i second = load_pair(group_a, group_b, LoadStart[1]);
  const __m256i third = load_pair(group_a, group_b, LoadStart[2]);
  const unsigned misshapen[3] = {misshapen_pair_lanes(first, 0), misshapen_pair_lanes(second, 1),
                                 misshapen_pair_lanes(third, 2)};
  unsigned failed = 0;
  if ((misshapen[0] | misshapen[1] | misshapen[2]) != 0) {
    failed =
        misshapen_fields(misshapen[0] & 0xFFFFu, misshapen[1] & 0xFFFFu, misshapen[2] & 0xFFFFu) |
        misshapen_fields(misshapen[0] >> 16, misshapen[1] >> 16, misshapen[2] >> 16) << GroupFields;
  }
  const __m256i mantissa_digits = gather_pair(first, second, third, PairMantissaGather);
  const __m256i exponent_bytes = gather_pair(first, second, third, PairExponentGather);
  const __m256i zero_char = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i all_ones = _mm256_set1_epi32(-1);
  const __m256i mantissa_values = _mm256_sub_epi8(mantissa_digits, zero_char);
  const __m256i exponent_values = _mm256_sub_epi8(exponent_bytes, zero_char);
  const __m256i mantissa_ok =
      _mm256_cmpeq_epi8(_mm256_min_epu8(mantissa_values, nine), mantissa_values);
  const __m256i exponent_ok =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(exponent_values, nine), exponent_values),
                      _mm256_set1_epi32(static_cast<int>(0xFFFF0000u)));
  __m256i bad_lanes =
      _mm256_or_si256(_mm256_xor_si256(_mm256_cmpeq_epi32(mantissa_ok, all_ones), all_ones),
                      _mm256_xor_si256(_mm256_cmpeq_epi32(exponent_ok, all_ones), all_ones));
  const __m256i pairs = _mm256_maddubs_epi16(mantissa_values, _mm256_set1_epi16(0x010A));
  const __m256i mantissa = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
  const __m256i exponent_digits = _mm256_maddubs_epi16(exponent_values, _mm256_set1_epi32(0x010A));
  const __m256i minus = _mm256_cmpeq_epi8(exponent_bytes, _mm256_set1_epi8('-'));
  const __m256i exponent_negative = _mm256_srai_epi32(_mm256_slli_epi32(minus, 8), 31);
  const __m256i value_sign =
      _mm256_and_si256(minus, _mm256_set1_epi32(static_cast<int>(0x80000000u)));
  const __m256i exponent = _mm256_sub_epi32(
      _mm256_sub_epi32(_mm256_xor_si256(exponent_digits, exponent_negative), exponent_negative),
      _mm256_set1_epi32(4));
  bad_lanes = _mm256_or_si256(
      bad_lanes, _mm256_or_si256(_mm256_cmpgt_epi32(exponent, _mm256_set1_epi32(10)),
                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(-10), exponent)));
  failed |= static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(bad_lanes)));
  // 10^|k| from the low table by its last three bits, or from the high one when bit 3 is set.
  const __m256i magnitude_of_exponent = _mm256_abs_epi32(exponent);
  const __m256 power = _mm256_blendv_ps(
      _mm256_permutevar8x32_ps(_mm256_loadu_ps(LowPowers.data()), magnitude_of_exponent),
      _mm256_permutevar8x32_ps(_mm256_loadu_ps(HighPowers.data()), magnitude_of_exponent),
      _mm256_castsi256_ps(_mm256_slli_epi32(magnitude_of_exponent, 28)));
  const __m256 exact_mantissa = _mm256_cvtepi32_ps(mantissa);
  const __m256 magnitude =
      _mm256_blendv_ps(_mm256_mul_ps(exact_mantissa, power), _mm256_div_ps(exact_mantissa, power),
                       _mm256_castsi256_ps(exponent));
  const __m256 signed_values = _mm256_or_ps(magnitude, _mm256_castsi256_ps(value_sign));
  _mm_storeu_ps(values_a, _mm256_castps256_ps128(signed_values));
  _mm_storeu_ps(values_b, _mm256_extractf128_ps(signed_values, 1));
  return failed;
}

bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool HasAvx2 = processor_has_avx2();
#endif
#endif

// Reads `count` (at most 64) consecutive fields of the model's shape into values[0..count) and
// returns the fields that need the general path, as bits; their values are garbage.
std::uint64_t read_exponent_forms(const char* text, std::size_t count, float* values) {
  std::uint64_t failed = 0;
#ifdef WENLO_FIELDS_AVX2
  if (HasAvx2 && count >= GroupFields) {
    // Groups of four fields two at a time; a last group that would run past the row starts at
    // count - 4 instead and overlaps the one before. A field's value and failure depend on its
    // own 11 bytes alone, so both groups give it the same ones. Six fields (a daily record) are
    // the groups at 0 and 2.
    const auto pair = [text, values, &failed](std::size_t a, std::size_t b) {
      const unsigned pair_failed = read_exponent_group_pair(
          text + a * ExponentFormWidth, text + b * ExponentFormWidth, values + a, values + b);
      failed |= std::uint64_t{pair_failed & 0xFu} << a | std::uint64_t{pair_failed >> 4} << b;
    };
    std::size_t first = 0;
    for (; first + 2 * GroupFields <= count; first += 2 * GroupFields) {
      pair(first, first + GroupFields);
    }
    const std::size_t left = count - first;  // 0 to 7
    if (left > GroupFields) {
      pair(first, count - GroupFields);
    } else if (left > 0) {  // AVX2 comes with SSE4.1
      const std::size_t a = count - GroupFields;
      failed |= std::uint64_t{read_exponent_group(text + a * ExponentFormWidth, values + a)} << a;
    }
    return failed;
  }
#endif
#ifdef WENLO_FIELDS_SSE41
  if (HasSse41 && count >= GroupFields) {
    std::size_t first = 0;
    for (; first + GroupFields <= count; first += GroupFields) {
      failed |= std::uint64_t{read_exponent_group(text + first * ExponentFormWidth, values + first)}
                << first;
    }
    if (first < count) {
      // The last group overlaps the one before; its fields are read again to the same values.
      first = count - GroupFields;
      failed &= ~(std::uint64_t{0xF} << first);
      failed |= std::uint64_t{read_exponent_group(text + first * ExponentFormWidth, values + first)}
                << first;
    }
    return failed;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) {
    failed |= std::uint64_t{read_exponent_form(text + i * ExponentFormWidth, values[i]) != 0} << i;
  }
  return failed;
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

namespace {

// The fields a kernel left, each read alone: the plain shapes by the shortcut inline here, the
// rest (rare; they try the shortcut once more) by the full rules.
[[gnu::noinline]] bool read_failed_fields(const char* text, std::size_t width, int implied_decimals,
                                          std::uint64_t failed, float* values) {
  while (failed != 0) {
    const auto i = static_cast<std::size_t>(std::countr_zero(failed));
    const std::string_view field(text + i * width, width);
    if (!read_plain_form(field, implied_decimals, values[i]) &&
        !parse_real<true>(field, implied_decimals, values[i])) {
      return false;
    }
    failed &= failed - 1;
  }
  return true;
}

// Any row: whole fields of the model's width through the kernels, the rest field by field.
[[gnu::noinline]] bool parse_any_row(std::string_view text, std::size_t width, int implied_decimals,
                                     std::span<float> values) {
  std::size_t column = 0;
  if (LittleEndian && width == ExponentFormWidth) {
    // Whole fields of the model's shape go the fast way, the others field by field.
    const std::size_t whole_fields = std::min(values.size(), text.size() / width);
    while (column < whole_fields) {
      const std::size_t count = std::min<std::size_t>(whole_fields - column, 64);
      const char* const first = text.data() + column * width;
      const std::uint64_t failed = read_exponent_forms(first, count, values.data() + column);
      if (failed != 0 &&
          !read_failed_fields(first, width, implied_decimals, failed, values.data() + column)) {
        return false;
      }
      column += count;
    }
  }
  for (; column < values.size(); ++column) {
    const std::size_t start = column * width;
    const std::string_view field = start < text.size() ? text.substr(start, width) : "";
    if (!parse_real<true>(field, implied_decimals, values[column])) return false;
  }
  return true;
}

}  // namespace

bool parse_real_fields(std::string_view text, std::size_t width, int implied_decimals,
                       std::span<float> values) {
#ifdef WENLO_FIELDS_AVX2
  // A row of five to eight whole fields (a daily record has six) is one call of the pair kernel,
  // without the general loop; the fields it does not cover are read alone, as there. This entry
  // is kept small, so that a record pays no more than the kernel's call.
  if (HasAvx2 && width == ExponentFormWidth && values.size() > GroupFields &&
      values.size() <= 2 * GroupFields && text.size() >= values.size() * width) {
    const std::size_t second = values.size() - GroupFields;
    const unsigned pair_failed = read_exponent_group_pair(text.data(), text.data() + second * width,
                                                          values.data(), values.data() + second);
    const unsigned failed = (pair_failed & 0xFu) | (pair_failed >> 4) << second;
    return failed == 0 ||
           read_failed_fields(text.data(), width, implied_decimals, failed, values.data());
  }
#endif
  return parse_any_row(text, width, implied_decimals, values);
}

namespace detail {

#ifdef WENLO_FIELDS_AVX2
const bool HasSixFieldKernel = HasAvx2;
#else
const bool HasSixFieldKernel = false;
#endif

// The groups at 0 and 2, as parse_real_fields reads a row of six; the pair kernel is inlined
// here, so that a record makes one call.
#ifdef WENLO_FIELDS_AVX2
__attribute__((target("avx2"), flatten))
#endif
unsigned
read_six_exponent_fields(const char* text, float* values) noexcept {
#ifdef WENLO_FIELDS_AVX2
  constexpr std::size_t Second = 6 - GroupFields;
  const unsigned pair_failed =
      read_exponent_group_pair(text, text + Second * ExponentFormWidth, values, values + Second);
  return (pair_failed & 0xFu) | (pair_failed >> 4) << Second;
#else
  static_cast<void>(text);
  static_cast<void>(values);
  return 0x3F;
#endif
}

bool read_left_six_fields(const char* text, int implied_decimals, unsigned failed, float* values) {
  return read_failed_fields(text, ExponentFormWidth, implied_decimals, failed, values);
}

bool parse_real_field_exact(std::string_view field, int implied_decimals, float& value) {
  return parse_real<false>(field, implied_decimals, value);
}
}  // namespace detail

}  // namespace wenlo::io
