// The regime: the mean RUNOFF of each calendar month over the period (the mean of all its days
// with a value, in whatever year), as a bar chart.
#include <array>
#include <chrono>
#include <limits>

#include "bar_chart.h"
#include "sections.h"
#include "text.h"

namespace lumping::outputs {

std::string regime_section(const LumpedSeries& series) {
  std::array<double, 12> sums{};
  std::array<std::int64_t, 12> counts{};
  const std::chrono::sys_days first = first_date(series);
  for (std::size_t k = 0; k < series.days.size(); ++k) {
    if (series.missing(k)) continue;
    const std::chrono::year_month_day date{first + std::chrono::days(static_cast<std::int64_t>(k))};
    const auto month = static_cast<std::size_t>(unsigned(date.month()) - 1);
    sums[month] += runoff_of(series, k);
    ++counts[month];
  }
  BarChart chart;
  chart.title = "Mean RUNOFF of each month (cm/day)";
  chart.unit = "cm/day";
  chart.categories = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  BarQuantity& mean = chart.quantities.emplace_back();
  mean.name = "mean RUNOFF";
  for (std::size_t month = 0; month < 12; ++month) {
    mean.values.push_back(counts[month] > 0 ? sums[month] / static_cast<double>(counts[month])
                                            : std::numeric_limits<double>::quiet_NaN());
  }
  std::string html =
      "<h2>Regime</h2>\n<div class=\"chart regime\">" + bar_chart_svg(chart) + "</div>\n";
  std::int64_t counted = 0;
  for (const std::int64_t count : counts) counted += count;
  const std::int64_t left_out = static_cast<std::int64_t>(series.days.size()) - counted;
  html += "<p>The mean RUNOFF of the days of each calendar month over the period; " +
          std::to_string(left_out) +
          (left_out == 1 ? " day written as missing is" : " days written as missing are") +
          " left out, and a month without a day with a value has no bar.</p>\n";
  return html;
}

}  // namespace lumping::outputs
