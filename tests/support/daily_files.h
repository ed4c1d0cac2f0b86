// A sub-basin's daily file as the tests write it: three header lines, then one record a day in
// the model's own form.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// The three header lines, which the run reads past.
inline const std::string DailyHeader = "Sub-basin output\nline two\nDDMMYYYY values\n";

// A sub-basin's number as its file names carry it.
inline std::string two_digits(int subbasin) {
  return (subbasin < 10 ? "0" : "") + std::to_string(subbasin);
}

// A daily record written the way the model writes it: date blank-padded, values in Fortran's
// E11.4 form as printf writes it (one digit before the point); the values not given are 0.
inline std::string record(int day, int month, int year, std::vector<double> values = {}) {
  char line[128];
  int length = std::snprintf(line, sizeof line, "%2d%2d%4d", day, month, year);
  values.resize(6, 0.0);
  for (const double value : values) {
    length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), "%11.4E",
                            value);
  }
  return std::string(line) + "\n";
}

}  // namespace testing_support
