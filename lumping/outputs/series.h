// The lumped series as the further outputs see it: the basin's days and their six lumped values,
// the sub-basins that went into them, and what the run knows about itself. The run fills it in
// after its check before writing; the outputs only read it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumping::outputs {

inline constexpr std::size_t ValueCount = 6;
inline constexpr std::array<const char*, ValueCount> ValueNames = {"RUNOFF", "USZM",    "LSZM",
                                                                   "GROUND", "SURFACE", "SNOW"};

// One lumped sub-basin, as the table of --check shows it.
struct SubbasinRow {
  std::int32_t number = 0;  // nn of OUTPUTnn.SUP
  double area = 0.0;        // from its parameter file
  double weight = 0.0;      // its share of the total area, the weight of its values
  std::int64_t records = 0;
  std::string first_day;  // ISO 8601; empty when the file held no record
  std::string last_day;
  std::int64_t missing = 0;
  std::int64_t repeated = 0;
  std::int64_t blank = 0;
  std::string findings;  // empty for none
};

struct LumpedSeries {
  std::string basin_line;               // the first header line of the reference daily file
  std::chrono::year_month_day first{};  // the first day of the common range
  // The lumped values of each day, from the first day on; one entry a day.
  std::span<const std::array<float, ValueCount>> days;
  std::vector<SubbasinRow> subbasins;
  double total_area = 0.0;
  double seconds = 0.0;  // the time the run took to read and lump the basin
  std::string command;   // the command line that asked for the outputs, for their history
};

}  // namespace lumping::outputs
