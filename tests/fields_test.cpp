// Fixed-column fields by the I/O layer's rules: what each field text reads as, and how values are
// written. This is the exact reading and writing that the record's fast paths are held to.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "io/fields.h"
#include "io/numberformat.h"
#include "support/random_fields.h"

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
      {"1E12345678901234567890", 4, false, 0.0f},  // an exponent beyond 64 bits
      {"1E-12345678901234567890", 4, true, 0.0f},
      {"12345678901234567890123E-20", 0, true, 123.45678901234567890123f},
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

TEST(RealField, AgreesWithAnIndependentReading) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 200000; ++i) {
    const testing_support::RandomField f = testing_support::random_field(random);
    float expected = 0.0f;
    const auto result =
        std::from_chars(f.decimal.data(), f.decimal.data() + f.decimal.size(), expected);
    ASSERT_EQ(result.ec, std::errc{}) << f.decimal;
    float value = 0.0f;
    ASSERT_TRUE(parse_real_field(f.field, 4, value)) << f.field;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
        << '"' << f.field << "\" vs " << f.decimal;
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

TEST(ExponentField, OtherWidthsAndDigitCounts) {
  std::string field(14, '?');
  wenlo::io::format_exponent_field(9.9995e-3f, 6, field);
  EXPECT_EQ(field, "  0.999950E-02");
  std::string narrow(9, '?');
  wenlo::io::format_exponent_field(-2.5f, 4, narrow);
  EXPECT_EQ(narrow, "*********");
  std::string wide(16, '?');
  wenlo::io::format_exponent_field(1.0e-30f, 2, wide);
  EXPECT_EQ(wide, "        0.10E-29");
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
