// What the harnesses share: a property that fails stops the run at once, naming the line, so
// that libFuzzer keeps the input that broke it; and the reading of an input of numbers.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_REQUIRE(condition)                                                             \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace fuzz {

// Two floats are the same reading only when their bits are: 0 and -0 differ.
inline std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The numbers of an input written as text, separated by blanks or line ends, each in its base
// (16 for float bits); from the first one missing or unreadable on, every number is 0. Inputs of
// numbers are text so that their seeds can be read and written by hand.
template <std::size_t Count>
std::array<std::int64_t, Count> numbers_of(const std::uint8_t* data, std::size_t size,
                                           const std::array<int, Count>& bases) {
  std::array<std::int64_t, Count> numbers{};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t position = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    position = text.find_first_not_of(" \r\n", position);
    if (position == std::string_view::npos) break;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + position, end, numbers[i], bases[i]);
    if (error != std::errc{}) {
      numbers[i] = 0;
      break;
    }
    position = static_cast<std::size_t>(stop - text.data());
  }
  return numbers;
}

}  // namespace fuzz
