// The fixed-column field reader on arbitrary bytes. The first byte gives the number of implied
// decimals, counted from '0' and wrapped to a signed byte ("4 0.1234E+01" is 4 decimals and the
// field " 0.1234E+01"); the rest is one field. Both readers are held to the field rules as
// an independent reading states them: the real field through glibc's strtof on a C number text
// built from the rules, the integer field through std::from_chars on its digits. On top of that,
// blanks at the edges change nothing, a readable value written with 9 digits reads back to the
// same bits, and the plain-shape shortcut, wherever it takes a field, agrees.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "io/fields.h"
#include "io/numberformat.h"
#include "record/plain_form.h"

namespace {
namespace io = wenlo::io;
using fuzz::bits_of;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}

std::string without_blanks(std::string_view field) {
  std::string text;
  for (const char c : field) {
    if (c != ' ') text += c;
  }
  return text;
}

// The real field as a text strtof reads the same way, or nothing when the rules make it
// unreadable: blanks dropped, D as E, an exponent of a sign alone given its letter, and the
// implied decimals placed in the text as a point (or as zeros, when negative).
std::optional<std::string> c_number_text(std::string_view field, int implied_decimals) {
  const std::string text = without_blanks(field);
  if (text.empty()) return "0";
  std::size_t i = 0;
  std::string sign;
  if (is_sign(text[i])) sign = text[i++];
  std::string mantissa;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    mantissa += text[i];
  }
  if (digits == 0) return std::nullopt;
  std::string exponent = "0";
  if (i < text.size()) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (!is_sign(c)) {
      return std::nullopt;
    }
    std::string exponent_sign;
    if (i < text.size() && is_sign(text[i])) exponent_sign = text[i++];
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == start || i != text.size()) return std::nullopt;
    exponent = exponent_sign + text.substr(start);
  }
  if (!point) {
    if (implied_decimals > 0) {
      const auto fraction = static_cast<std::size_t>(implied_decimals);
      if (mantissa.size() <= fraction) mantissa.insert(0, fraction + 1 - mantissa.size(), '0');
      mantissa.insert(mantissa.size() - fraction, ".");
    } else {
      mantissa.append(static_cast<std::size_t>(-implied_decimals), '0');
    }
  }
  return sign + mantissa + "e" + exponent;
}

// The integer field by the rules: an optional sign and digits, or blanks only, within 32 bits.
std::optional<std::int32_t> integer_by_the_rules(std::string_view field) {
  const std::string text = without_blanks(field);
  if (text.empty()) return 0;
  const bool negative = text[0] == '-';
  const std::size_t start = is_sign(text[0]) ? 1 : 0;
  if (start == text.size() || !is_digit(text[start])) return std::nullopt;  // from_chars takes '-'
  std::int64_t magnitude = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + start, end, magnitude);
  if (stop != end || error != std::errc{}) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void check_real_field(std::string_view field, int implied_decimals) {
  float value = 4711.0f;
  const bool readable = io::parse_real_field(field, implied_decimals, value);
  if (!readable) FUZZ_REQUIRE(bits_of(value) == bits_of(4711.0f));  // left alone

  const std::optional<std::string> text = c_number_text(field, implied_decimals);
  float expected = 0.0f;
  if (text) expected = std::strtof(text->c_str(), nullptr);
  // Beyond the range of a float is unreadable; too small reads as zero of its sign.
  FUZZ_REQUIRE(readable == (text && !std::isinf(expected)));
  // The shortcut takes only fields the rules read, any number of implied decimals.
  float shortcut = 4711.0f;
  if (lumping::record::read_plain_form(field, implied_decimals, shortcut)) {
    FUZZ_REQUIRE(readable && bits_of(shortcut) == bits_of(value));
  }
  if (!readable) return;
  FUZZ_REQUIRE(bits_of(value) == bits_of(expected));

  const auto same_reading = [&](std::string_view other, int decimals) {
    float again = 4711.0f;
    return io::parse_real_field(other, decimals, again) && bits_of(again) == bits_of(value);
  };
  const std::string field_text(field);
  FUZZ_REQUIRE(same_reading(" " + field_text, implied_decimals));
  FUZZ_REQUIRE(same_reading(field_text + "  ", implied_decimals));
  FUZZ_REQUIRE(same_reading(without_blanks(field), implied_decimals));

  // 9 significant digits tell every float apart; the written text has a point, so the implied
  // decimals do not count.
  std::string written(16, '?');
  io::format_exponent_field(value, 9, written);
  FUZZ_REQUIRE(written.find('*') == std::string::npos);
  FUZZ_REQUIRE(same_reading(written, implied_decimals == 0 ? 3 : 0));
}

void check_integer_field(std::string_view field) {
  std::int32_t value = 4711;
  const bool readable = io::parse_integer_field(field, value);
  const std::optional<std::int32_t> expected = integer_by_the_rules(field);
  FUZZ_REQUIRE(readable == expected.has_value());
  FUZZ_REQUIRE(value == (readable ? *expected : 4711));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int implied_decimals = static_cast<signed char>(static_cast<unsigned char>(data[0] - '0'));
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
  check_real_field(field, implied_decimals);
  check_integer_field(field);
  return 0;
}
