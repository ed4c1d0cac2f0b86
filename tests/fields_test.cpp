// Fixed-column fields: what each field text reads as, and how values are written.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats.h"
#include "io/fields.h"
#include "io/numberformat.h"
#include "io/units.h"
#include "support/test_support.h"

namespace {
using wenlo::io::parse_integer_field;
using wenlo::io::parse_real_field;

struct IntegerCase {
  const char* field;
  bool readable;
  std::int32_t value;
};

TEST(IntegerField, ReadsSignsDigitsAndBlanks) {
  const IntegerCase cases[] = {
      {"", true, 0},
      {"    ", true, 0},
      {" 1", true, 1},
      {"01", true, 1},
      {"1 ", true, 1},
      {"1 9 5 0", true, 1950},
      {"-5", true, -5},
      {"+7", true, 7},
      {" - 3", true, -3},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"1.", false, 0},
      {"1-", false, 0},
      {"a", false, 0},
      {"1\t", false, 0},
      {"--1", false, 0},
  };
  for (const IntegerCase& c : cases) {
    std::int32_t value = 4711;
    EXPECT_EQ(parse_integer_field(c.field, value), c.readable) << '"' << c.field << '"';
    EXPECT_EQ(value, c.readable ? c.value : 4711) << '"' << c.field << '"';
  }
}

struct RealCase {
  const char* field;
  int implied_decimals;
  bool readable;
  float value;
};

TEST(RealField, ReadsEveryFieldForm) {
  const RealCase cases[] = {
      // Blank fields and blanks anywhere.
      {"", 4, true, 0.0f},
      {"           ", 4, true, 0.0f},
      {"       1.5 ", 4, true, 1.5f},
      {" 1 . 5 E + 0 1", 4, true, 15.0f},
      // Implied decimals apply only without a decimal point.
      {"2345", 6, true, 0.002345f},
      {"     2345.67", 6, true, 2345.67f},
      {"1234567", 6, true, 1.234567f},
      {"1234.5", 6, true, 1234.5f},
      {"1234567890", 4, true, 123456.789f},
      {"12", 4, true, 0.0012f},
      {"-12", 0, true, -12.0f},
      {"5.", 4, true, 5.0f},
      {".5", 4, true, 0.5f},
      {"-.5", 4, true, -0.5f},
      // Exponents: E and D, either case, signed or not, and the sign-only form.
      {" 0.1500E+01", 4, true, 1.5f},
      {"0.15E1", 4, true, 1.5f},
      {"0.15D+01", 4, true, 1.5f},
      {"0.15d1", 4, true, 1.5f},
      {"0.15e-1", 4, true, 0.015f},
      {"1.5+3", 4, true, 1500.0f},
      {"1.5-3", 4, true, 0.0015f},
      {"15E2", 4, true, 0.15f},  // implied decimals in front of an exponent
      {"15+2", 4, true, 0.15f},
      {"-0.2500E+01", 4, true, -2.5f},
      // Values at and beyond the ends of the single-precision range.
      {"3.4028234E38", 4, true, 3.4028234e38f},
      {"1.E-45", 4, true, 1e-45f},
      {"1E-41", 4, true, 1e-45f},  // 0.0001E-41
      {"1.E-50", 4, true, 0.0f},
      {"-1.E-50", 4, true, -0.0f},
      {"0E99999", 4, true, 0.0f},
      {"1E39", 4, true, 1e35f},
      {"1.E39", 4, false, 0.0f},
      {"1E999999999999", 4, false, 0.0f},
      // Unreadable fields.
      {"abc", 4, false, 0.0f},
      {"1.2.3", 4, false, 0.0f},
      {"-", 4, false, 0.0f},
      {".", 4, false, 0.0f},
      {"E5", 4, false, 0.0f},
      {"1.5E", 4, false, 0.0f},
      {"1.5E+", 4, false, 0.0f},
      {"1.5+", 4, false, 0.0f},
      {"1.5E1.0", 4, false, 0.0f},
      {"1.5E1-2", 4, false, 0.0f},
      {"--1", 4, false, 0.0f},
      {"1x", 4, false, 0.0f},
      {"1,5", 4, false, 0.0f},
      {"\t1.5", 4, false, 0.0f},
      {"1.5Q1", 4, false, 0.0f},
  };
  for (const RealCase& c : cases) {
    float value = 4711.0f;
    EXPECT_EQ(parse_real_field(c.field, c.implied_decimals, value), c.readable)
        << '"' << c.field << '"';
    const float expected = c.readable ? c.value : 4711.0f;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
        << '"' << c.field << "\" read as " << value;
  }
}

TEST(RealField, RoundsCorrectlyStraightToSinglePrecision) {
  // 1.00000005960464477539... lies exactly halfway between two floats; rounding through double
  // first would not decide the tie correctly for texts just above or below it.
  struct Case {
    const char* field;
    float value;
  };
  const Case cases[] = {
      {"1.000000059604644775390625", 1.0f},                        // the tie: to even
      {"1.000000059604644775390626", std::nextafter(1.0f, 2.0f)},  // just above
      {"1.0000000596046447753906249", 1.0f},                       // just below
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // 2^24 + 1 with 0 implied decimals: tie to even
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    ASSERT_TRUE(parse_real_field(c.field, 0, value)) << c.field;
    EXPECT_EQ(value, c.value) << c.field;
  }
}

// Builds a random field in one of the forms the model's files hold, and the decimal text that it
// stands for, which std::from_chars reads independently.
struct RandomField {
  std::string field;
  std::string decimal;
};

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

TEST(RealField, FastAndExactPathsAgreeWithAnIndependentReading) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 200000; ++i) {
    const RandomField f = random_field(random);
    float expected = 0.0f;
    const auto result =
        std::from_chars(f.decimal.data(), f.decimal.data() + f.decimal.size(), expected);
    ASSERT_EQ(result.ec, std::errc{}) << f.decimal;
    float fast = 0.0f;
    float exact = 0.0f;
    ASSERT_TRUE(parse_real_field(f.field, 4, fast)) << f.field;
    ASSERT_TRUE(wenlo::io::detail::parse_real_field_exact(f.field, 4, exact)) << f.field;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(expected))
        << '"' << f.field << "\" vs " << f.decimal;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(exact), std::bit_cast<std::uint32_t>(expected))
        << '"' << f.field << "\" vs " << f.decimal;
  }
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

TEST(RealField, ModelShapeFastPathAgreesWithTheExactPath) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 300000; ++i) {
    const std::string field = model_shape_field(random);
    float fast = 4711.0f;
    float exact = 4711.0f;
    const bool fast_readable = parse_real_field(field, 4, fast);
    ASSERT_EQ(fast_readable, wenlo::io::detail::parse_real_field_exact(field, 4, exact))
        << '"' << field << '"';
    ASSERT_EQ(bits_of(fast), bits_of(exact)) << '"' << field << '"';
  }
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

TEST(RealField, PlainShapeShortcutAgreesWithTheExactPath) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 400000; ++i) {
    const std::string field = plain_shape_field(random);
    const int implied_decimals = i % 7;
    float fast = 4711.0f;
    float exact = 4711.0f;
    const bool fast_readable = parse_real_field(field, implied_decimals, fast);
    ASSERT_EQ(fast_readable,
              wenlo::io::detail::parse_real_field_exact(field, implied_decimals, exact))
        << '"' << field << '"';
    ASSERT_EQ(bits_of(fast), bits_of(exact)) << '"' << field << "\" " << implied_decimals;
  }
}

// The reference for a row: field by field, through the exact path alone.
bool read_row_field_by_field(std::string_view text, std::size_t width, std::vector<float>& values) {
  for (std::size_t column = 0; column < values.size(); ++column) {
    const std::size_t start = column * width;
    const std::string_view field = start < text.size() ? text.substr(start, width) : "";
    if (!wenlo::io::detail::parse_real_field_exact(field, 4, values[column])) return false;
  }
  return true;
}

TEST(RealFields, RowFastPathAgreesWithFieldByField) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> pick(0, 999);
  for (int i = 0; i < 100000; ++i) {
    // Rows of 0 to 20 fields cover whole groups of four, a last group that overlaps the one
    // before, and rows too short for a group; some rows are cut short or run on.
    const std::size_t count = static_cast<std::size_t>(pick(random)) % 21;
    const std::size_t width = pick(random) < 950 ? 11 : 13;
    std::string text;
    for (std::size_t column = 0; column < count; ++column) {
      const std::string field = any_field(random);
      text += width == 11 ? field : "  " + field;
    }
    if (pick(random) < 200) text.resize(static_cast<std::size_t>(pick(random)) % (text.size() + 1));
    if (pick(random) < 50) text += "trailing text";
    std::vector<float> fast(count, 4711.0f);
    std::vector<float> reference(count, 4711.0f);
    const bool fast_readable = wenlo::io::parse_real_fields(text, width, 4, fast);
    ASSERT_EQ(fast_readable, read_row_field_by_field(text, width, reference)) << '"' << text << '"';
    if (!fast_readable) continue;
    for (std::size_t column = 0; column < count; ++column) {
      ASSERT_EQ(bits_of(fast[column]), bits_of(reference[column]))
          << "field " << column << " of \"" << text << '"';
    }
  }
}

// A date of 8 columns in one of the forms the model writes, or bent: a blank after a digit
// ("1 " reads as 1, not 10), a sign, a letter.
// The date read field by field, the way the general path reads it.
bool date_by_fields(std::string_view line, lumping::RecordDate& date) {
  using wenlo::io::field_columns;
  return parse_integer_field(field_columns(line, 1, 2), date.day) &&
         parse_integer_field(field_columns(line, 3, 2), date.month) &&
         parse_integer_field(field_columns(line, 5, 4), date.year);
}

bool same_date(const lumping::RecordDate& a, const lumping::RecordDate& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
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

// Dates of random bytes, drawn mostly from what a date field may hold (digits, blanks, signs) and
// a few that only look alike (the neighbours of the blank and of the digits, NUL, 0xFF), in lines
// of 0 to 10 bytes: the one-step date read must give what the three fields give.
TEST(RecordDate, RandomBytesAgreeWithFieldByField) {
  using wenlo::io::field_columns;
  static constexpr char Characters[] = " 0123456789+- !)(/:0\0\xff\x10\xb0\xa0";
  const std::string_view alphabet(Characters, sizeof Characters - 1);
  std::mt19937_64 random(17);
  std::uniform_int_distribution<int> pick(0, 999);
  for (int i = 0; i < 1000000; ++i) {
    // Half the lines from digits, blanks and signs alone, so that many dates are readable.
    const std::size_t letters = pick(random) < 500 ? 13 : alphabet.size();
    const int chosen = pick(random);
    std::string line(chosen < 900 ? 8 : static_cast<std::size_t>(chosen % 11), ' ');
    for (char& c : line) c = alphabet[static_cast<std::size_t>(pick(random)) % letters];
    lumping::RecordDate expected{-1, -1, -1};
    const bool readable = date_by_fields(line, expected);
    lumping::RecordDate date{-1, -1, -1};
    ASSERT_EQ(lumping::parse_record_date(line, date), readable) << '"' << line << '"';
    if (!readable) continue;
    ASSERT_TRUE(same_date(date, expected)) << '"' << line << '"';
  }
}

// Dates read one after another through a memo of the last month and year, as a pass reads them:
// most lines keep the columns 3-8 of a line before and get day columns of random bytes, so that
// the memo's shortcut is taken for days that read and days that do not.
TEST(RecordDate, DatesThroughTheMemoAgreeWithFieldByField) {
  using wenlo::io::field_columns;
  static constexpr char Characters[] = " 0123456789+- !)(/:0\0\xff\x10\xb0\xa0";
  const std::string_view alphabet(Characters, sizeof Characters - 1);
  std::mt19937_64 random(23);
  std::uniform_int_distribution<int> pick(0, 999);
  lumping::RecordDateMemo memo;
  std::string line = random_date(random);
  for (int i = 0; i < 1000000; ++i) {
    const int choice = pick(random);
    if (choice < 100) {
      line = random_date(random);
    } else if (choice < 130) {
      line.resize(static_cast<std::size_t>(pick(random)) % 11, '1');
    } else {
      if (line.size() < 8) line = random_date(random);
      const std::size_t letters = pick(random) < 700 ? 13 : alphabet.size();
      for (std::size_t k = 0; k < 2; ++k) {
        line[k] = alphabet[static_cast<std::size_t>(pick(random)) % letters];
      }
    }
    lumping::RecordDate expected{-1, -1, -1};
    const bool readable = date_by_fields(line, expected);
    lumping::RecordDate date{-1, -1, -1};
    const bool read = lumping::detail::read_plain_date(line, date, memo) ||
                      lumping::detail::parse_date_by_fields(line, date);
    ASSERT_EQ(read, readable) << '"' << line << '"';
    if (!readable) continue;
    ASSERT_TRUE(same_date(date, expected)) << '"' << line << '"';
  }
}

TEST(DailyRecord, WholeRecordFastPathAgreesWithFieldByField) {
  using wenlo::io::field_columns;
  std::mt19937_64 random(13);
  std::uniform_int_distribution<int> pick(0, 999);
  for (int i = 0; i < 100000; ++i) {
    std::string line = random_date(random);
    for (int column = 0; column < 6; ++column) line += any_field(random);
    if (pick(random) < 150) line.resize(static_cast<std::size_t>(pick(random)) % (line.size() + 1));
    if (pick(random) < 50) line += " and more";

    lumping::RecordDate expected_date;
    const bool date_readable =
        parse_integer_field(field_columns(line, 1, 2), expected_date.day) &&
        parse_integer_field(field_columns(line, 3, 2), expected_date.month) &&
        parse_integer_field(field_columns(line, 5, 4), expected_date.year);
    std::vector<float> expected_values(6);
    const bool values_readable = read_row_field_by_field(
        line.size() >= 8 ? std::string_view(line).substr(8) : "", 11, expected_values);

    lumping::RecordDate date;
    ASSERT_EQ(lumping::parse_record_date(line, date), date_readable) << '"' << line << '"';
    lumping::DailyRecord record;
    ASSERT_EQ(lumping::parse_daily_record(line, record), date_readable && values_readable)
        << '"' << line << '"';
    if (!date_readable) continue;
    EXPECT_EQ(date.day, expected_date.day) << '"' << line << '"';
    EXPECT_EQ(date.month, expected_date.month) << '"' << line << '"';
    EXPECT_EQ(date.year, expected_date.year) << '"' << line << '"';
    if (!values_readable) continue;
    EXPECT_EQ(record.date.day, expected_date.day) << '"' << line << '"';
    for (std::size_t column = 0; column < 6; ++column) {
      ASSERT_EQ(bits_of(record.values[column]), bits_of(expected_values[column]))
          << "value " << column << " of \"" << line << '"';
    }
  }
}

// The records of a file through a line reader, which reads a 74-column record before it looks
// for the line end, against read_line and parse_daily_record line by line: records with either
// line end, an LF or a CR among their 74 columns, lines one column short or long, blank lines and
// a last line without a line end. The reader is dropped at a random record, and read_line must
// go on from the same line.
TEST(DailyRecord, RecordsThroughALineReaderAgreeWithReadLine) {
  namespace io = wenlo::io;
  constexpr std::int32_t Unit = 43;
  testing_support::TemporaryDirectory dir;
  std::mt19937_64 random(19);
  std::uniform_int_distribution<int> pick(0, 999);
  for (int file = 0; file < 40; ++file) {
    std::string content;
    const int lines = 1 + pick(random) % 4000;  // the longer files cross the reader's buffer
    for (int i = 0; i < lines; ++i) {
      std::string line = random_date(random);
      for (int column = 0; column < 6; ++column) line += any_field(random);
      const int bend = pick(random);
      if (bend < 20) {
        line[static_cast<std::size_t>(pick(random)) % line.size()] = '\n';
      } else if (bend < 40) {
        line[static_cast<std::size_t>(pick(random)) % line.size()] = '\r';
      } else if (bend < 50) {
        line.back() = '\r';
      } else if (bend < 60) {
        line.pop_back();
      } else if (bend < 70) {
        line += ' ';
      } else if (bend < 75) {
        line.clear();
      }
      content += line;
      if (i + 1 < lines || pick(random) < 500) content += file % 3 == 0 ? "\r\n" : "\n";
    }
    dir.write("records.txt", content);
    const std::string path = (dir / "records.txt").string();

    struct Read {
      io::Status status;
      lumping::DailyRecord record;
    };
    std::vector<Read> expected;
    ASSERT_EQ(io::open_existing(Unit, path, io::FileAccess::TextRecords), io::Success);
    std::string_view line;
    for (io::Status status; (status = io::read_line(Unit, line)) != io::EndOfFile;) {
      ASSERT_EQ(status, io::Success);
      Read read{io::BadRecord, {}};
      if (lumping::parse_daily_record(line, read.record)) read.status = io::Success;
      expected.push_back(read);
    }
    io::close(Unit);

    const auto handed_back = static_cast<std::size_t>(pick(random)) % (expected.size() + 1);
    ASSERT_EQ(io::open_existing(Unit, path, io::FileAccess::TextRecords), io::Success);
    std::size_t index = 0;
    {
      io::LineReader reader(Unit);
      for (; index < handed_back; ++index) {
        lumping::DailyRecord record;
        const io::Status status = lumping::read_daily_record(reader, record);
        ASSERT_EQ(status, expected[index].status) << "file " << file << ", line " << index;
        if (status != io::Success) continue;
        EXPECT_EQ(record.date.day, expected[index].record.date.day);
        EXPECT_EQ(record.date.month, expected[index].record.date.month);
        EXPECT_EQ(record.date.year, expected[index].record.date.year);
        for (std::size_t column = 0; column < 6; ++column) {
          ASSERT_EQ(bits_of(record.values[column]), bits_of(expected[index].record.values[column]))
              << "file " << file << ", line " << index << ", value " << column;
        }
      }
    }
    for (; index < expected.size(); ++index) {
      lumping::DailyRecord record;
      ASSERT_EQ(lumping::read_daily_record(Unit, record), expected[index].status)
          << "file " << file << ", line " << index << " after the reader";
    }
    lumping::DailyRecord record;
    EXPECT_EQ(lumping::read_daily_record(Unit, record), io::EndOfFile);
    io::close(Unit);
  }
}

std::string exponent_text(float value) {
  std::string field(11, '?');
  wenlo::io::format_exponent_field(value, 4, field);
  return field;
}

TEST(ExponentField, WritesFourSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, " 0.0000E+00"},
      {-0.0f, "-0.0000E+00"},
      {1.0f, " 0.1000E+01"},
      {123.456f, " 0.1235E+03"},
      {0.000123f, " 0.1230E-03"},
      {-2.5f, "-0.2500E+01"},
      {12.5f, " 0.1250E+02"},
      {1234.56f, " 0.1235E+04"},
      {-0.5f, "-0.5000E+00"},
      {9.9996f, " 0.1000E+02"},   // rounds up to 1.0000: the next exponent
      {0.99995f, " 0.9999E+00"},  // stored just below the half: down
      {1.00005f, " 0.1000E+01"},  // stored just below the half: down
      {0.5f, " 0.5000E+00"},
      {1.2345f, " 0.1235E+01"},   // stored just above the half: up
      {12345.0f, " 0.1234E+05"},  // an exact tie: to even
      {12355.0f, " 0.1236E+05"},  // an exact tie: to even
      {std::numeric_limits<float>::max(), " 0.3403E+39"},
      {std::numeric_limits<float>::denorm_min(), " 0.1401E-44"},
      {std::numeric_limits<float>::infinity(), "   Infinity"},
      {-std::numeric_limits<float>::infinity(), "  -Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "        NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(exponent_text(c.value), c.text) << c.value;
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

TEST(ExponentField, FastPathAgreesWithToChars) {
  for (const float value : writer_test_values()) {
    std::string fast(11, '?');
    std::string exact(11, '?');
    wenlo::io::format_exponent_field(value, 4, fast);
    wenlo::io::detail::format_exponent_field_exact(value, 4, exact);
    ASSERT_EQ(fast, exact) << std::hexfloat << value;
  }
  // The row writer, rows of 1 to 7 consecutive test values, against the general path field by
  // field.
  const std::vector<float> values = writer_test_values();
  for (std::size_t first = 0; first < values.size();) {
    const std::size_t count = std::min<std::size_t>(1 + first % 7, values.size() - first);
    const std::span<const float> row(values.data() + first, count);
    std::string fast(count * 11, '?');
    std::string exact(count * 11, '?');
    wenlo::io::format_exponent_fields(row, 4, 11, fast);
    for (std::size_t i = 0; i < count; ++i) {
      wenlo::io::detail::format_exponent_field_exact(row[i], 4,
                                                     std::span(exact).subspan(i * 11, 11));
    }
    ASSERT_EQ(fast, exact) << std::hexfloat << row[0];
    first += count;
  }
  // Other widths and digit counts take the general path.
  std::string field(14, '?');
  wenlo::io::format_exponent_field(9.9995e-3f, 6, field);
  EXPECT_EQ(field, "  0.999950E-02");
  std::string narrow(9, '?');
  wenlo::io::format_exponent_field(-2.5f, 4, narrow);
  EXPECT_EQ(narrow, "*********");
  std::string row(2 * 14, '?');
  wenlo::io::format_exponent_fields(std::array{9.9995e-3f, -2.5f}, 6, 14, row);
  EXPECT_EQ(row, "  0.999950E-02 -0.250000E+01");
}

TEST(IntegerOutputField, RightJustifiedOrAsterisks) {
  struct Case {
    std::int32_t value;
    std::size_t width;
    const char* text;
  };
  const Case cases[] = {{1, 2, " 1"}, {25, 2, "25"},  {1950, 4, "1950"}, {-5, 2, "-5"},
                        {0, 2, " 0"}, {100, 2, "**"}, {-10, 2, "**"},    {7, 4, "   7"}};
  for (const Case& c : cases) {
    std::string field(c.width, '?');
    wenlo::io::format_integer_field(c.value, field);
    EXPECT_EQ(field, c.text) << c.value;
  }
}

}  // namespace
