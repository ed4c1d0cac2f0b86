// Random fields, dates and values of the kinds the model's files hold, bent now and then by
// look-alike bytes: the inputs on which the tests compare every fast path with the exact one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A random field in one of the forms the model's files hold ("0.1234E+01"-like, implied decimals
// with a D exponent, a sign-only exponent, plain implied decimals; a blank put in somewhere), and
// the decimal text it stands for with 4 implied decimals, which std::from_chars reads
// independently.
struct RandomField {
  std::string field;
  std::string decimal;
};
RandomField random_field(std::mt19937_64& random);

std::uint32_t bits_of(float value);

// Replaces one or two bytes of a non-empty field by look-alikes drawn from `replacements`.
void replace_bytes(std::mt19937_64& random, std::string& field, std::string_view replacements);

// A field in the model's own form " 0.ddddE+xx", a third of them bent.
std::string model_shape_field(std::mt19937_64& random);
// Any 11-column field of the kinds the files hold: mostly the model's form, some other forms.
std::string any_field(std::mt19937_64& random);
// A field of the plain shapes (blanks, a sign, digits with or without a point, an E/e/D/d
// exponent), a quarter of them bent.
std::string plain_shape_field(std::mt19937_64& random);
// The 8 columns of a date as the model writes them, blank- or zero-padded, a quarter of them
// with one byte replaced.
std::string random_date(std::mt19937_64& random);
// Floats that a fast writer must get exactly as std::to_chars does.
std::vector<float> writer_test_values();

}  // namespace testing_support
