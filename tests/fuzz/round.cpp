// wenloutil::round on arbitrary float bits and digit counts. Input, as text: the float's bits in
// hex and the number of digits ("40200000 1" is 2.5 to one digit; see fuzz_check.h). The
// contract:
// - zero fails with its message and stays as it is; 10 or more digits, an infinity or a NaN
//   stay as they are, with ErrorLevel 0;
// - 1 to 9 digits: the value moves by at most half a unit of its last kept digit, lands on a
//   multiple of that unit (up to the float's own rounding), keeps its sign, stays finite, a half
//   goes away from zero, and rounding the result again changes nothing;
// - 0 digits give zero or a power of ten, fewer give zero, each with the value's sign.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "errorprocess/errorprocess.h"
#include "fuzz_check.h"
#include "wenloutil/rounding.h"

namespace {
using fuzz::bits_of;

float rounded(float value, std::int32_t digits) {
  wenloutil::round(value, digits);
  return value;
}

// The float's spacing at the value, or the smallest spacing for a subnormal one.
long double spacing_at(float value) {
  const float magnitude = std::fabs(value);
  return static_cast<long double>(
             std::nextafter(magnitude, std::numeric_limits<float>::infinity())) -
         magnitude;
}

// 10^k, exact up to 10^27 (5^27 < 2^64), within a few roundings beyond.
long double power_of_ten(int k) {
  long double power = 1;
  for (int i = 0; i < std::abs(k); ++i) power *= 10;
  return k < 0 ? 1 / power : power;
}

// The decimal exponent e with 10^e <= x < 10^(e + 1), exactly: long double holds every float and
// every power of ten the floats reach closely enough to settle the boundary by comparison.
int decade_of(long double x) {
  int e = static_cast<int>(std::floor(std::log10(x)));
  while (power_of_ten(e) > x) --e;
  while (power_of_ten(e + 1) <= x) ++e;
  return e;
}

bool is_power_of_ten(float value) {
  const long double x = std::fabs(static_cast<long double>(value));
  const long double power = power_of_ten(decade_of(x));
  const long double next = power * 10;
  const auto nearest = [](long double p) { return static_cast<float>(p); };
  return std::fabs(value) == nearest(power) || std::fabs(value) == nearest(next);
}

void check_kept_digits(float value, std::int32_t digits, float result) {
  FUZZ_REQUIRE(std::isfinite(result) && std::signbit(result) == std::signbit(value));
  const long double x = std::fabs(static_cast<long double>(value));
  const long double r = std::fabs(static_cast<long double>(result));
  const long double unit = power_of_ten(decade_of(x) + 1 - digits);
  // The float nearest to the rounded decimal is within half its own spacing of it; unit is
  // within 2^-63 of 10^k, far inside the slack.
  const long double slack = spacing_at(result) / 2 + unit * 1e-12L;
  FUZZ_REQUIRE(std::fabs(r - x) <= unit / 2 + slack);
  if (result != std::numeric_limits<float>::max()) {  // the top of the range is capped there
    FUZZ_REQUIRE(std::fabs(r - std::round(r / unit) * unit) <= slack);
  }
  // A half goes away from zero. A float can lie exactly on a half only where the unit is a whole
  // number below 10^11 (5^k must fit its 24 bits), and there unit and remainder are exact.
  if (unit >= 1 && unit <= 1e10L && std::fmod(x, unit) == unit / 2) FUZZ_REQUIRE(r >= x);
  FUZZ_REQUIRE(bits_of(rounded(result, digits)) == bits_of(result));
  FUZZ_REQUIRE(errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto numbers = fuzz::numbers_of<2>(data, size, {16, 10});
  const auto bits = static_cast<std::uint32_t>(numbers[0]);
  const float value = std::bit_cast<float>(bits);
  const auto digits = static_cast<std::int32_t>(numbers[1]);

  errorprocess::ErrorLevel = errorprocess::ErrorLevelFailure;
  const float result = rounded(value, digits);
  if (value == 0.0f) {
    FUZZ_REQUIRE(errorprocess::ErrorLevel == errorprocess::ErrorLevelFailure);
    constexpr std::string_view Message = "Cannot ROUND zero argument";
    FUZZ_REQUIRE(std::string_view(errorprocess::ErrorMessage.data(), Message.size()) == Message &&
                 errorprocess::ErrorMessage[Message.size()] == ' ');
    FUZZ_REQUIRE(bits_of(result) == bits);
    return 0;
  }
  if (digits >= 10 || !std::isfinite(value)) {
    FUZZ_REQUIRE(errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess);
    FUZZ_REQUIRE(bits_of(result) == bits);
    return 0;
  }
  if (digits >= 1) {
    check_kept_digits(value, digits, result);
    return 0;
  }
  FUZZ_REQUIRE(errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess);
  FUZZ_REQUIRE(std::signbit(result) == std::signbit(value));
  FUZZ_REQUIRE(result == 0.0f || (digits == 0 && is_power_of_ten(result)));
  return 0;
}
