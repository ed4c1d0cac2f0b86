// Numbers written into fixed-column fields: right-justified and blank-padded, exact and
// independent of any locale. A number that does not fit its field fills it with asterisks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace wenlo::io {

// An integer, right-justified: 5 in 2 columns is " 5".
void format_integer_field(std::int32_t value, std::span<char> field) noexcept;

// A real in exponent form with `significant_digits` digits: an optional minus sign, "0.", the
// digits, "E", the exponent's sign and two digits; 123.456 with 4 digits is "0.1235E+03". The
// digits are the exact value of the float rounded to nearest, ties to even, and a value that
// rounds up to 1.0000 takes the next exponent. Zero is "0.0000E+00"; a negative zero keeps its
// sign. Infinities and NaN are written as "Infinity", "-Infinity" and "NaN".
void format_exponent_field(float value, int significant_digits, std::span<char> field) noexcept;

// The same fields as format_exponent_field, values.size() of them side by side from the start of
// `text`, each `width` columns: a row written in one call.
void format_exponent_fields(std::span<const float> values, int significant_digits,
                            std::size_t width, std::span<char> text) noexcept;

namespace detail {
// The general path behind format_exponent_field's fast path, open to the tests that compare the
// two: the same text, always rounded through std::to_chars.
void format_exponent_field_exact(float value, int significant_digits,
                                 std::span<char> field) noexcept;
}  // namespace detail

}  // namespace wenlo::io
