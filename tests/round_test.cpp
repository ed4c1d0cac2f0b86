// Rounding to significant digits: listed values, the stored single-precision value, the digit
// counts outside 1 to 9, negative and non-finite values, and a comparison with exact decimal
// rounding of random floats.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "wenloutil/rounding.h"

namespace {
using errorprocess::ErrorLevel;
using testing_support::error_message;

constexpr float Largest = std::numeric_limits<float>::max();
constexpr float Infinity = std::numeric_limits<float>::infinity();

float rounded(float value, std::int32_t digits) {
  wenloutil::round(value, digits);
  return value;
}

bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Round, KeepsTheAskedDigitsHalvesUpward) {
  struct Case {
    float value;
    std::int32_t digits;
    float expected;
  };
  const Case cases[] = {
      {1234.5f, 2, 1200.0f},
      {1234567.0f, 3, 1230000.0f},
      {0.012345f, 3, 0.0123f},
      {99.96f, 2, 100.0f},
      {9.5f, 1, 10.0f},
      {2.5f, 1, 3.0f},
      {0.25f, 1, 0.3f},
      {45.0f, 1, 50.0f},
      {1.0f, 1, 1.0f},
      {150.0f, 2, 150.0f},
      {1.0f, 9, 1.0f},
      {123456.789f, 9, 123456.789f},
      {0.1f, 1, 0.1f},
      {1000.0f, 1, 1000.0f},
      {0.001f, 2, 0.001f},
      {Largest, 1, 3e38f},
      {1e-45f, 1, 1e-45f},
      {7.77e-40f, 2, 7.8e-40f},
      // The stored value lies just below 0.95 and 2.675, and just above 0.15.
      {0.95f, 1, 0.9f},
      {2.675f, 3, 2.67f},
      {0.15f, 1, 0.2f},
      // No digits: 0 or the power of ten above the decade, only when the half unit reaches it.
      {5.0f, 0, 10.0f},
      {4.0f, 0, 0.0f},
      {0.5f, 0, 1.0f},
      {6.0f, 0, 0.0f},
      {50.0f, 0, 100.0f},
      {Largest, 0, 0.0f},
      // Fewer than none: nothing is kept, also when the half unit passes the double range.
      {5.0f, -1, 0.0f},
      {Largest, -300, 0.0f},
      // The half unit still finite, the unit of the sum beyond the double range.
      {1.0f, -200, 0.0f},
      {1.0f, -154, 0.0f},
      {123.0f, -300, 0.0f},
      {1e-45f, std::numeric_limits<std::int32_t>::min(), 0.0f},
      // Past the largest float the largest float is the nearest value there is.
      {Largest, 4, Largest},
      {3.4026e38f, 4, Largest},
  };
  for (const Case& c : cases) {
    ErrorLevel = 1;
    EXPECT_EQ(rounded(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    EXPECT_EQ(ErrorLevel, 0);
  }
}

TEST(Round, NegativeValueRoundsItsMagnitude) {
  const float values[] = {1234.5f, 2.5f, 0.95f, 0.15f, 9.5f, 1e-45f, Largest, 5.0f};
  for (const std::int32_t digits : {0, 1, 2, 3, 4, 7}) {
    for (const float value : values) {
      const float magnitude = rounded(value, digits);
      const float negative = rounded(-value, digits);
      EXPECT_TRUE(same_bits(negative, -magnitude)) << -value << " to " << digits;
      EXPECT_EQ(ErrorLevel, 0);
    }
  }
}

TEST(Round, NothingToRoundLeavesTheValue) {
  const std::int32_t many_digits[] = {10, 11, 38, std::numeric_limits<std::int32_t>::max()};
  const float values[] = {1234.5678f, -0.0012345678f, 2.5f, Largest, 1e-45f};
  for (const std::int32_t digits : many_digits) {
    for (const float value : values) {
      ErrorLevel = 1;
      EXPECT_TRUE(same_bits(rounded(value, digits), value)) << value << " to " << digits;
      EXPECT_EQ(ErrorLevel, 0);
    }
  }
  const float not_finite[] = {Infinity, -Infinity, std::numeric_limits<float>::quiet_NaN()};
  for (const float value : not_finite) {
    ErrorLevel = 1;
    EXPECT_TRUE(same_bits(rounded(value, 3), value)) << value;
    EXPECT_EQ(ErrorLevel, 0);
  }
}

TEST(Round, ZeroFailsAndPassmsgShowsWhy) {
  for (const float zero : {0.0f, -0.0f}) {
    float value = zero;
    wenloutil::round(value, 3);
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "Cannot ROUND zero argument");
    EXPECT_TRUE(same_bits(value, zero));
  }
  testing::internal::CaptureStdout();
  errorprocess::passmsg();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Cannot ROUND zero argument\n");
}

// The exact decimal expansion of `value`, rounded half upward to `digits` significant digits
// and read back as the nearest float: the rounding of the stored value without any arithmetic.
float decimal_rounding(float value, int digits) {
  char text[200];
  // 120 significant digits hold every float exactly.
  const auto printed = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                     std::chars_format::scientific, 120);
  std::string mantissa(text, 1);  // "d.ddd...e±xx": the digits without the point
  mantissa.append(text + 2, 120);
  int exponent = std::stoi(std::string(text + 123, printed.ptr));
  const bool up = mantissa[static_cast<std::size_t>(digits)] >= '5';
  mantissa.resize(static_cast<std::size_t>(digits));
  if (up) {
    int position = digits - 1;
    for (; position >= 0 && mantissa[static_cast<std::size_t>(position)] == '9'; --position) {
      mantissa[static_cast<std::size_t>(position)] = '0';
    }
    if (position < 0) {
      mantissa.insert(mantissa.begin(), '1');
      ++exponent;
    } else {
      ++mantissa[static_cast<std::size_t>(position)];
    }
  }
  const std::string decimal =
      mantissa.substr(0, 1) + "." + mantissa.substr(1) + "e" + std::to_string(exponent);
  float result = 0.0f;
  const auto read = std::from_chars(decimal.data(), decimal.data() + decimal.size(), result);
  return read.ec == std::errc::result_out_of_range ? Largest : result;
}

TEST(Round, AgreesWithExactDecimalRoundingOfRandomFloats) {
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<std::uint32_t> bits(1, 0x7f7fffffu);  // positive and finite
  for (int sample = 0; sample < 200000; ++sample) {
    const auto pattern = bits(generator);
    float value = 0.0f;
    std::memcpy(&value, &pattern, sizeof value);
    for (const int digits : {1, 2, 3, 5, 7}) {
      ASSERT_EQ(rounded(value, digits), decimal_rounding(value, digits))
          << std::hexfloat << value << " to " << digits;
    }
  }
}

}  // namespace
