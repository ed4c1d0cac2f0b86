// What the further outputs are made of: the lumped days, the rows of the sub-basins, and what the
// run knows about itself.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "run/lumping_run.h"

namespace lumping::run {

outputs::LumpedSeries LumpingRun::lumped_series(double seconds) const {
  outputs::LumpedSeries series;
  series.basin_line = basin_line_;
  series.first_seq = start_seq_;
  series.days = {weighted_sum_.data(), static_cast<std::size_t>(std::max<std::int64_t>(days(), 0))};
  series.coverage = coverage_;
  series.gaps = gaps_;
  series.name = options_.name;
  if (series.name.empty()) {
    std::error_code error;
    series.name = std::filesystem::current_path(error).filename().string();
  }
  series.warnings = warnings_;
  series.subbasins = rows_;
  for (SubbasinRow& row : series.subbasins) row.weight = row.area / total_area_;
  series.total_area = total_area_;
  series.seconds = seconds;
  series.command = command_text(options_);
  series.water_year_start = options_.water_year_month();
  return series;
}

}  // namespace lumping::run
