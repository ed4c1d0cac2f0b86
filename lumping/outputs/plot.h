// The charts of the lumped series, as SVG: one value over the whole period, a time axis in years
// (months for a short series), a value axis with its unit and grid lines. A long series is drawn
// as the least and the greatest value of each pixel column, so that the file stays small and
// every peak, a single day's too, stays on the picture. A day written as missing breaks the line.
#pragma once

#include <cstddef>
#include <string>

#include "series.h"

namespace lumping::outputs {

struct ChartLayout {
  int width = 960;
  int height = 320;
  int top = 34;             // room for the title above the plot area
  int bottom = 40;          // room for the time labels below it
  bool time_labels = true;  // the small multiples below the hydrograph share its labels' axis
  // The days under full coverage marked in a band under the plot area (the hydrograph's).
  bool coverage_marks = false;
};

// The plot area's left and right edges are the same for every layout of the same width, so that
// charts stacked one above the other share their time axis.
inline constexpr int ChartLeft = 72;
inline constexpr int ChartRight = 24;

// The chart of the value in `column` (0 = RUNOFF), an <svg> element with its xmlns, for a file of
// its own or for an HTML page. The title names the value and, for a file of its own, the basin.
std::string chart_svg(const LumpedSeries& series, std::size_t column, const ChartLayout& layout,
                      const std::string& title);

}  // namespace lumping::outputs
