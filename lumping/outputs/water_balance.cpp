// The water balance: per calendar year (and per hydrological year from --water-year-start) the
// total RUNOFF (also as a volume in hm3 where the run knows the areas' unit), its daily mean and
// the change of each storage from the year's first day in the series to its last, and the period's
// mean annual runoff. A day written as missing is left out of every sum; a year the series covers
// only in part is marked, since its total is not a year's.
#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "sections.h"
#include "text.h"

namespace lumping::outputs {
namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

struct YearBalance {
  int start_year = 0;           // the year of the first day of the (hydrological) year
  std::int64_t year_days = 0;   // the days of the whole year
  std::int64_t days = 0;        // of it in the series
  std::int64_t left_out = 0;    // of those, written as missing
  double runoff = 0.0;          // the sum of the other days' RUNOFF
  std::size_t first_value = 0;  // the first and the last day with values, when any
  std::size_t last_value = 0;
};

// The first day of the year that starts in `year` with month `start`.
sys_days year_start(int year, int start) {
  return sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(start)) / 1);
}

std::vector<YearBalance> balances(const LumpedSeries& series, int start) {
  std::vector<YearBalance> years;
  const sys_days first = first_date(series);
  for (std::size_t k = 0; k < series.days.size(); ++k) {
    const year_month_day date{first + std::chrono::days(static_cast<std::int64_t>(k))};
    const int month = static_cast<int>(unsigned(date.month()));
    const int start_year = static_cast<int>(date.year()) - (month < start ? 1 : 0);
    if (years.empty() || years.back().start_year != start_year) {
      YearBalance& year = years.emplace_back();
      year.start_year = start_year;
      year.year_days = (year_start(start_year + 1, start) - year_start(start_year, start)).count();
    }
    YearBalance& year = years.back();
    ++year.days;
    if (series.missing(k)) {
      ++year.left_out;
      continue;
    }
    if (year.days - year.left_out == 1) year.first_value = k;
    year.last_value = k;
    year.runoff += runoff_of(series, k);
  }
  return years;
}

std::string year_label(const YearBalance& year, int start) {
  if (start == 1) return std::to_string(year.start_year);
  const auto month = [](int y, int m) {
    std::string text = std::to_string(y) + "-";
    if (m < 10) text += '0';
    return text + std::to_string(m);
  };
  const int last_month = start == 1 ? 12 : start - 1;
  return month(year.start_year, start) + " to " + month(year.start_year + 1, last_month);
}

std::string balance_table(const LumpedSeries& series, int start) {
  std::string html = "<div class=\"scroll\"><table class=\"water-balance\" data-year-start=\"" +
                     std::to_string(start) +
                     "\">\n<thead><tr><th class=\"text\">year</th><th>days</th><th>left out</th>"
                     "<th>RUNOFF (cm)</th>";
  const bool volume = series.has_discharge();
  if (volume) html += "<th>RUNOFF (hm\xC2\xB3)</th>";
  html += "<th>mean (cm/day)</th>";
  for (std::size_t column = 1; column < ValueCount; ++column) {
    html += "<th>\xCE\x94" + std::string(ValueNames[column]) + " (cm)</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const YearBalance& year : balances(series, start)) {
    const bool partial = year.days < year.year_days;
    const std::int64_t counted = year.days - year.left_out;
    html += std::string(partial ? "<tr class=\"partial\">" : "<tr>") + "<td class=\"text\">" +
            year_label(year, start) + (partial ? " (partial)" : "") + "</td><td>" +
            std::to_string(year.days) +
            (partial ? " of " + std::to_string(year.year_days) : std::string()) + "</td><td>" +
            std::to_string(year.left_out) + "</td>";
    if (counted == 0) {
      html += volume ? "<td>-</td><td>-</td><td>-</td>" : "<td>-</td><td>-</td>";
      for (std::size_t column = 1; column < ValueCount; ++column) html += "<td>-</td>";
      html += "</tr>\n";
      continue;
    }
    html += "<td>" + readable_number(year.runoff) + "</td>";
    if (volume) {
      html +=
          "<td>" + readable_number(volume_hm3(year.runoff, series.area_square_metres)) + "</td>";
    }
    html += "<td>" + readable_number(year.runoff / static_cast<double>(counted)) + "</td>";
    for (std::size_t column = 1; column < ValueCount; ++column) {
      const double change = static_cast<double>(series.days[year.last_value][column]) -
                            static_cast<double>(series.days[year.first_value][column]);
      html += "<td>" + readable_number(change) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table></div>\n";
  return html;
}

}  // namespace

std::string water_balance_section(const LumpedSeries& series) {
  std::string html = "<h2>Water balance</h2>\n";
  double runoff = 0.0;
  std::int64_t counted = 0;
  for (std::size_t k = 0; k < series.days.size(); ++k) {
    if (series.missing(k)) continue;
    runoff += runoff_of(series, k);
    ++counted;
  }
  const auto left_out = static_cast<std::int64_t>(series.days.size()) - counted;
  if (counted == 0) {
    return html + "<p class=\"mean-annual\">No day of the series has a value.</p>\n";
  }
  const double mean_annual = runoff / static_cast<double>(counted) * 365.25;
  html += "<p class=\"mean-annual\">Mean annual runoff: <span class=\"value\">" +
          readable_number(mean_annual) + "</span> cm" +
          (series.has_discharge()
               ? ", <span class=\"volume\">" +
                     readable_number(volume_hm3(mean_annual, series.area_square_metres)) +
                     "</span> hm\xC2\xB3 over the basin's " +
                     readable_number(series.area_square_metres / 1e6) + " km\xC2\xB2"
               : std::string()) +
          " (the mean RUNOFF of the " + std::to_string(counted) +
          (counted == 1 ? " day" : " days") +
          " with a value, times 365.25 days).</p>\n<p class=\"left-out\">";
  html += left_out == 0 ? std::string("No day is written as missing.")
                        : std::to_string(left_out) +
                              (left_out == 1 ? " day written as missing is"
                                             : " days written as missing are") +
                              " left out of the sums and means.";
  html +=
      " A storage's change is its value on the year's last day in the series less that on "
      "its first; a year marked partial is only partly covered by the series.</p>\n";
  html += "<h3>Calendar years</h3>\n" + balance_table(series, 1);
  if (series.water_year_start >= 1 && series.water_year_start <= 12) {
    html += "<h3>Hydrological years, from the first of " +
            std::string(MonthNames[static_cast<std::size_t>(series.water_year_start - 1)]) +
            "</h3>\n" + balance_table(series, series.water_year_start);
  }
  return html;
}

}  // namespace lumping::outputs
