#include "support/random_fields.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace testing_support {

RandomField random_field(std::mt19937_64& random) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::string digits;
  const int digit_count = 1 + pick(random) % 9;
  for (int i = 0; i < digit_count; ++i) digits += static_cast<char>('0' + pick(random) % 10);
  const bool negative = pick(random) < 30;
  const int form = pick(random) % 4;
  const int exponent = pick(random) % 51 - 25;
  RandomField out;
  const std::string sign = negative ? "-" : "";
  const std::size_t point = static_cast<std::size_t>(pick(random)) % (digits.size() + 1);
  const std::string with_point = digits.substr(0, point) + "." + digits.substr(point);
  switch (form) {
    case 0:  // "0.1234E+01"-like, with an explicit point and E
      out.field =
          sign + with_point + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
      out.decimal = sign + with_point + "e" + std::to_string(exponent);
      break;
    case 1:  // implied decimals, D exponent
      out.field = sign + digits + "D" + std::to_string(exponent);
      out.decimal = sign + digits + "e" + std::to_string(exponent - 4);
      break;
    case 2:  // sign-only exponent
      out.field =
          sign + with_point + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
      out.decimal = sign + with_point + "e" + std::to_string(exponent);
      break;
    default:  // plain implied decimals
      out.field = sign + digits;
      out.decimal = sign + digits + "e-4";
      break;
  }
  // Blanks sprinkled in do not change the value.
  const std::size_t at = static_cast<std::size_t>(pick(random)) % (out.field.size() + 1);
  out.field.insert(at, " ");
  return out;
}

std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Replaces one or two bytes of a non-empty field by look-alikes drawn from `replacements`.
void replace_bytes(std::mt19937_64& random, std::string& field, std::string_view replacements) {
  std::uniform_int_distribution<int> pick(0, 999);
  const int changes = 1 + pick(random) % 2;
  for (int i = 0; i < changes; ++i) {
    field[static_cast<std::size_t>(pick(random)) % field.size()] =
        replacements[static_cast<std::size_t>(pick(random)) % replacements.size()];
  }
}

// A field in the model's own shape " 0.ddddE+xx", with a sign, digits and an exponent drawn at
// random (the exponent mostly near the range the fast paths cover, sometimes anywhere), and in
// about a third of the cases one or two bytes replaced by characters that break or bend the
// shape: the fast paths must then either read what the rules read or leave the field to them.
std::string model_shape_field(std::mt19937_64& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  std::string field = " 0.0000E+00";
  field[0] = pick(random) < 300 ? '-' : ' ';
  for (std::size_t i = 3; i <= 6; ++i) field[i] = static_cast<char>('0' + pick(random) % 10);
  const int exponent = pick(random) < 900 ? pick(random) % 23 - 8 : pick(random) % 100;
  field[8] = exponent < 0 || pick(random) < 100 ? '-' : '+';
  field[9] = static_cast<char>('0' + std::abs(exponent) / 10);
  field[10] = static_cast<char>('0' + std::abs(exponent) % 10);
  if (pick(random) < 330) {
    static constexpr char Characters[] = "0123456789 +-.EeDdx:;?/\0\xff\n";
    replace_bytes(random, field, std::string_view(Characters, sizeof Characters - 1));
  }
  return field;
}

// Any 11-column field of the kinds the files hold: mostly the model's shape, some other forms.
std::string any_field(std::mt19937_64& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  if (pick(random) < 850) return model_shape_field(random);
  const RandomField other = random_field(random);
  return other.field.size() <= 11 ? std::string(11 - other.field.size(), ' ') + other.field
                                  : other.field.substr(0, 11);
}

// A field of the plain shapes the scalar shortcut reads: blanks, an optional sign, 0 to 12 digits
// with a point or none, an optional exponent (E, e, D or d, a sign or none, 0 to 5 digits), and
// blanks, in about a quarter of the cases with one or two bytes replaced by look-alikes and
// blanks, so that the shortcut must either read what the rules read or leave the field to them.
std::string plain_shape_field(std::mt19937_64& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  std::string field(static_cast<std::size_t>(pick(random) % 9), ' ');
  if (pick(random) < 300) field += pick(random) < 700 ? '-' : '+';
  const int digits = pick(random) % 13;
  const int point = pick(random) < 300 ? -1 : pick(random) % (digits + 1);
  for (int i = 0; i <= digits; ++i) {
    if (i == point) field += '.';
    if (i < digits) field += static_cast<char>('0' + pick(random) % 10);
  }
  if (pick(random) < 600) {
    if (pick(random) < 100) field += ' ';
    field += "EeDd"[pick(random) % 4];
    if (pick(random) < 800) field += pick(random) < 500 ? '-' : '+';
    const int exponent_digits = pick(random) < 950 ? 1 + pick(random) % 2 : pick(random) % 6;
    for (int i = 0; i < exponent_digits; ++i) field += static_cast<char>('0' + pick(random) % 10);
  }
  field.append(static_cast<std::size_t>(pick(random) % 3), ' ');
  if (!field.empty() && pick(random) < 250) {
    static constexpr char Characters[] = "0123456789 +-.EeDdx\0\xff";
    replace_bytes(random, field, std::string_view(Characters, sizeof Characters - 1));
  }
  return field;
}

std::string random_date(std::mt19937_64& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  char text[16];
  const int day = 1 + pick(random) % 31;
  const int month = 1 + pick(random) % 12;
  const int year = pick(random) < 950 ? 1800 + pick(random) % 300 : pick(random) % 100;
  std::snprintf(text, sizeof text, pick(random) < 500 ? "%2d%2d%4d" : "%02d%02d%04d", day, month,
                year);
  std::string date(text, 8);
  if (pick(random) < 250) {
    static constexpr char Characters[] = " 0123456789+-x:/\0";
    constexpr std::string_view Replacements(Characters, sizeof Characters - 1);
    date[static_cast<std::size_t>(pick(random)) % 8] =
        Replacements[static_cast<std::size_t>(pick(random)) % Replacements.size()];
  }
  return date;
}

// Floats that the writer's fast path must get exactly as std::to_chars does: random bit patterns,
// values spread over the magnitudes lumped series have, the neighbours of every power of ten,
// the floats nearest to a half in the fifth digit (9.9995e-3 and the like) and exact ties
// (dyadic fractions such as 1234.5 or 1.0625).
std::vector<float> writer_test_values() {
  std::mt19937_64 random(17);
  std::vector<float> values;
  for (int i = 0; i < 300000; ++i)
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  for (int i = 0; i < 300000; ++i) {
    const auto value = static_cast<float>(std::pow(10.0, exponent(random)));
    values.push_back(i % 3 == 0 ? -value : value);
  }
  for (int power = -45; power <= 38; ++power) {
    float value = static_cast<float>(std::pow(10.0, power));
    for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0f);
    for (int step = 0; step < 8;
         ++step, value = std::nextafter(value, std::numeric_limits<float>::infinity())) {
      values.push_back(value);
    }
  }
  for (int mantissa = 1000; mantissa <= 9999; ++mantissa) {
    for (int power = -12; power <= 12; power += 3) {
      values.push_back(static_cast<float>((mantissa + 0.5) * std::pow(10.0, power - 4)));
      values.push_back(static_cast<float>(mantissa + 0.5));             // exact ties
      values.push_back(static_cast<float>(mantissa * 10 + 5) / 16.0f);  // dyadic, some ties
    }
  }
  for (const float value : {9.9995e-3f, 9.9995f, 0.99995f, 9.99949e-3f, 9.99951e-3f, 12345.0f,
                            12355.0f, 1.0625f, 0.5f, 1e-45f, 3.4028235e38f}) {
    values.push_back(value);
  }
  return values;
}

}  // namespace testing_support
