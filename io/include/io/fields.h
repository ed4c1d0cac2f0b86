// Fixed-column numeric fields, read the way the model's files are written:
//
// - a field is taken from fixed columns; a line shorter than the field reads as blank-padded;
// - blanks anywhere in a field are ignored, and a field that is entirely blank reads as zero;
// - an integer field holds an optional sign and decimal digits;
// - a real field holds an optional sign, digits with or without a decimal point, and an
//   optional exponent: E or D (either case) and an optionally signed integer, or a sign alone
//   followed by the integer. Without a decimal point the last `implied_decimals` digits before
//   the exponent are the fraction; a decimal point always wins.
// - anything else (other letters, two decimal points, a sign or an exponent letter without
//   digits, a value beyond the range of the type) makes the field unreadable.
//
// Reals are converted correctly rounded from the decimal text straight to single precision;
// a value too small for single precision reads as zero of its sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wenlo::io {

// Parses the whole text as one field. Returns false, leaving `value` alone, when unreadable.
bool parse_integer_field(std::string_view field, std::int32_t& value);
bool parse_real_field(std::string_view field, int implied_decimals, float& value);

// Parses values.size() real fields of `width` columns each, standing one after another from the
// start of `text` (columns beyond the text read as blanks). Returns false when a field is
// unreadable, and `values` may then be partly written. The same results as parse_real_field
// field by field, only faster for rows of the model's 11-column exponent form.
bool parse_real_fields(std::string_view text, std::size_t width, int implied_decimals,
                       std::span<float> values);

// The columns [first_column, first_column + width) of a line, columns counted from 1; the part
// beyond the end of the line is empty, which reads as blanks.
constexpr std::string_view field_columns(std::string_view line, std::size_t first_column,
                                         std::size_t width) noexcept {
  const std::size_t start = first_column - 1;
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

namespace detail {
// Whether read_six_exponent_fields may be called: the processor has the kernel it needs (AVX2 on
// x86-64, checked once at start), and bytes are little-endian.
extern const bool HasSixFieldKernel;
// Reads the six 11-column fields at text[0, 66) as model-shape fields; returns the fields that
// need the general path as bits 0-5, their values garbage. Only when HasSixFieldKernel.
unsigned read_six_exponent_fields(const char* text, float* values) noexcept;
// Reads the fields `failed` names (bits 0-5) of six 11-column fields at `text` alone, by the
// rules; false when one is unreadable.
bool read_left_six_fields(const char* text, int implied_decimals, unsigned failed, float* values);
}  // namespace detail

// A daily record's six 11-column values: the same results as parse_real_fields(text, 11,
// implied_decimals, values). Inline, so that a record's reader calls the kernel directly; it is
// the one call parse_real_fields makes for a row of six whole fields, and the fields the kernel
// leaves are read alone as there.
inline bool parse_six_model_fields(std::string_view text, int implied_decimals,
                                   std::span<float, 6> values) {
  constexpr std::size_t Width = 11;
  if (detail::HasSixFieldKernel && text.size() >= values.size() * Width) {
    const unsigned failed = detail::read_six_exponent_fields(text.data(), values.data());
    return failed == 0 ||
           detail::read_left_six_fields(text.data(), implied_decimals, failed, values.data());
  }
  return parse_real_fields(text, Width, implied_decimals, values);
}

namespace detail {
// The exact general path behind parse_real_field's fast path, open to the tests that compare
// the two: the same rules, always through std::from_chars.
bool parse_real_field_exact(std::string_view field, int implied_decimals, float& value);
}  // namespace detail

}  // namespace wenlo::io
