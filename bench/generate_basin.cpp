// generate_basin: writes a synthetic basin for the lumping benchmark into a directory: the
// parameter files Param01.SUP .. Paramnn.SUP and the daily files OUTPUT01.SUP .. OUTPUTnn.SUP,
// every daily file covering the same days.
//
//   generate_basin DIRECTORY [DAYS [SUBBASINS]]     (defaults: 36525 days, 22 sub-basins)
//
// The files are the same bytes on every machine and every run: the numbers come from a fixed
// splitmix64 sequence per sub-basin and are turned into text by our own code, never through a
// library distribution or a locale. Most values are written the way the model writes them
// (" 0.1234E+01"); five per cent take the other forms the reader accepts (printf's E form, a
// plain decimal, implied decimals, a D exponent, embedded blanks), some files have zero-padded
// dates and one has CR LF line ends, so that the benchmark exercises the slow paths too.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "wenloutil/calendar.h"

namespace {

// splitmix64: small, fast, and fully specified, so the data do not depend on the standard
// library's engines or distributions.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to bound - 1 (the tiny bias of the modulo does not matter here).
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

// The value of a column as four significant digits and a decimal exponent: the value is
// 0.dddd * 10^exponent, digits from 1000 to 9999, or zero when digits is 0.
struct Value {
  bool negative = false;
  std::uint32_t digits = 0;
  int exponent = 0;
};

// Typical magnitudes of runoff and the five storages, in cm: the exponent range of each column.
struct ColumnShape {
  int lowest_exponent;
  int highest_exponent;
  std::uint32_t zero_per_mille;      // how often the column is exactly zero
  std::uint32_t negative_per_mille;  // how often it is negative (model round-off)
};
constexpr std::array<ColumnShape, 6> Columns = {{
    {-4, 1, 150, 5},   // RUNOFF
    {-2, 2, 20, 0},    // USZM
    {0, 3, 0, 0},      // LSZM
    {-1, 2, 10, 0},    // GROUND
    {-5, 1, 300, 10},  // SURFACE
    {-3, 2, 600, 0},   // SNOW
}};

Value random_value(Sequence& sequence, const ColumnShape& shape) {
  Value value;
  if (sequence.below(1000) < shape.zero_per_mille) return value;
  value.negative = sequence.below(1000) < shape.negative_per_mille;
  value.digits = 1000 + sequence.below(9000);
  const auto span = static_cast<std::uint32_t>(shape.highest_exponent - shape.lowest_exponent + 1);
  value.exponent = shape.lowest_exponent + static_cast<int>(sequence.below(span));
  return value;
}

void append_integer(std::string& out, long long number) {
  std::array<char, 24> text;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
  out.append(text.data(), end);
}

// Right-justifies `text` in `width` columns.
void append_right(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

// " 0.1234E+01", "-0.1234E-02": the model's own form.
std::string model_form(const Value& value, char exponent_letter = 'E') {
  std::string text = value.negative ? "-0." : "0.";
  std::array<char, 8> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value.digits).ptr;
  text.append(digits.data(), end);
  if (value.digits == 0) text = value.negative ? "-0.0000" : "0.0000";
  const int exponent = value.digits == 0 ? 0 : value.exponent;
  text += exponent_letter;
  text += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// The same number written another way the reader accepts; `form` picks which.
std::string other_form(const Value& value, std::uint32_t form) {
  const std::string sign = value.negative ? "-" : "";
  std::string digits;
  append_integer(digits, value.digits);
  switch (form) {
    case 0: {  // printf's %11.4E: one digit before the point
      std::string text = sign + digits.substr(0, 1) + "." + digits.substr(1) + "0E";
      const int exponent = value.digits == 0 ? 0 : value.exponent - 1;
      text += exponent < 0 ? '-' : '+';
      const int magnitude = exponent < 0 ? -exponent : exponent;
      text += static_cast<char>('0' + magnitude / 10);
      text += static_cast<char>('0' + magnitude % 10);
      return text;
    }
    case 1:  // a D exponent
      return model_form(value, 'D');
    case 2: {  // implied decimals: 0.dddd * 10^e is the integer dddd * 10^e with 4 implied
      if (value.exponent < 0 || value.digits == 0) return model_form(value);
      std::string text = sign + digits;
      text.append(static_cast<std::size_t>(value.exponent), '0');
      return text;
    }
    case 3: {  // a plain decimal, as far as it fits 11 columns
      if (value.exponent < -3 || value.exponent > 5) return model_form(value);
      std::string text = sign;
      if (value.exponent <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-value.exponent), '0');
        text += digits;
      } else {
        const auto whole = static_cast<std::size_t>(value.exponent);
        std::string padded = digits + std::string(whole > 4 ? whole - 4 : 0, '0');
        text += padded.substr(0, whole) + "." + padded.substr(whole);
        if (text.back() == '.') text += '0';
      }
      return text;
    }
    default: {  // the model's form with a blank inside; a negative one drops its leading 0
      std::string text = model_form(value);
      if (value.negative) text = "-" + text.substr(2);
      const std::size_t cut = text.size() - 4;
      return text.substr(0, cut) + " " + text.substr(cut);
    }
  }
}

bool write_file(const std::filesystem::path& path, const std::string& content) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && written;
}

// The daily file of one sub-basin, built in memory (about 2.7 MB for 36525 days).
std::string daily_file(int subbasin, std::int32_t first_seqnum, std::int32_t days) {
  Sequence sequence(std::uint64_t{0x5EED} * 1000003 + static_cast<std::uint64_t>(subbasin));
  const bool zero_padded_dates = subbasin % 3 == 0;
  const std::string_view line_end = subbasin == 7 ? "\r\n" : "\n";
  std::string out;
  out.reserve(static_cast<std::size_t>(days) * 77 + 256);
  out += "Distributed model output of sub-basin ";
  append_integer(out, subbasin);
  out += line_end;
  out += "Runoff and storages in cm";
  out += line_end;
  out += "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW";
  out += line_end;
  for (std::int32_t k = 0; k < days; ++k) {
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    wenloutil::sequencedate(day, month, year, first_seqnum + k);
    std::array<char, 12> date;
    if (zero_padded_dates) {
      std::snprintf(date.data(), date.size(), "%02d%02d%04d", day, month, year);
    } else {
      std::snprintf(date.data(), date.size(), "%2d%2d%4d", day, month, year);
    }
    out.append(date.data(), 8);
    for (const ColumnShape& shape : Columns) {
      const Value value = random_value(sequence, shape);
      // 95 in 100 fields in the model's form, the rest spread over five other forms.
      const std::uint32_t pick = sequence.below(100);
      append_right(out, pick < 95 ? model_form(value) : other_form(value, pick - 95), 11);
    }
    out += line_end;
  }
  return out;
}

std::string parameter_file(int subbasin) {
  // Areas from 1.5 to 250 km2 or so, written as the model's parameter files do, in 13 columns.
  Sequence sequence(std::uint64_t{0xA4EA} + static_cast<std::uint64_t>(subbasin));
  const std::uint64_t hundredths = 150 + sequence.below(25000);
  std::string area;
  append_integer(area, static_cast<long long>(hundredths / 100));
  area += '.';
  area += static_cast<char>('0' + hundredths / 10 % 10);
  area += static_cast<char>('0' + hundredths % 10);
  std::string out = "Parameters of sub-basin ";
  append_integer(out, subbasin);
  out += '\n';
  append_right(out, area, 13);
  out += "\nfurther parameters are not read by the lumping\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: generate_basin DIRECTORY [DAYS [SUBBASINS]]\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  const long days = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 36525;
  const long subbasins = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 22;
  if (days < 1 || days > 36525 || subbasins < 1 || subbasins > 22) {
    std::fprintf(stderr, "generate_basin: DAYS must be 1 to 36525, SUBBASINS 1 to 22\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "generate_basin: %s: %s\n", directory.string().c_str(),
                 error.message().c_str());
    return 2;
  }
  std::int32_t first_seqnum = 0;
  wenloutil::datesequence(1, 1, 1900, first_seqnum);
  for (int subbasin = 1; subbasin <= subbasins; ++subbasin) {
    std::array<char, 16> number;
    std::snprintf(number.data(), number.size(), "%02d.SUP", subbasin);
    const std::filesystem::path parameters = directory / (std::string("Param") + number.data());
    const std::filesystem::path daily = directory / (std::string("OUTPUT") + number.data());
    if (!write_file(parameters, parameter_file(subbasin)) ||
        !write_file(daily, daily_file(subbasin, first_seqnum, static_cast<std::int32_t>(days)))) {
      std::fprintf(stderr, "generate_basin: cannot write into %s\n", directory.string().c_str());
      return 2;
    }
  }
  return 0;
}
