#include "report.h"

#include <array>
#include <cstdio>

#include "dates.h"
#include "formats.h"
#include "plot.h"
#include "text.h"
#include "version.h"

namespace lumping::outputs {
namespace {

constexpr std::string_view Style = R"(
body { font-family: sans-serif; margin: 1.5em auto; max-width: 1000px; color: #222; }
h1 { font-size: 1.4em; margin-bottom: 0.2em; }
p.basin { font-family: monospace; font-size: 1.05em; margin-top: 0; white-space: pre-wrap; }
h2 { font-size: 1.1em; margin-top: 1.6em; }
svg { display: block; margin: 0.3em 0; }
table { border-collapse: collapse; font-size: 0.9em; }
th, td { border-bottom: 1px solid #ddd; padding: 0.25em 0.6em; text-align: right; }
th { background: #f2f2f2; }
td.text, th.text { text-align: left; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }
dt { font-weight: bold; }
dd { margin: 0; }
)";

std::string period_text(const LumpedSeries& series) {
  const auto days = static_cast<std::int64_t>(series.days.size());
  if (days == 0) return "no days";
  return iso_date(series.first_seq) + " to " +
         iso_date(static_cast<std::int32_t>(series.first_seq + days - 1)) + ", " +
         std::to_string(days) + (days == 1 ? " day" : " days");
}

std::string cell(std::string_view text, bool is_text = false) {
  return std::string(is_text ? "<td class=\"text\">" : "<td>") + std::string(text) + "</td>";
}

}  // namespace

std::string hydrograph_svg(const LumpedSeries& series) {
  const std::string basin = clean_text(series.basin_line);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         chart_svg(series, 0, ChartLayout{},
                   "RUNOFF (cm)" + (basin.empty() ? std::string() : " \xE2\x80\x94 " + basin));
}

std::string report_html(const LumpedSeries& series) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>Lumped series: " + markup_text(series.basin_line) + "</title>\n";
  html += "<style>" + std::string(Style) + "</style>\n</head>\n<body>\n";
  html += "<h1>Lumped daily series</h1>\n<p class=\"basin\">" + markup_text(series.basin_line) +
          "</p>\n";
  html += "<p class=\"period\">" + period_text(series) + "</p>\n";

  html += "<h2>Runoff</h2>\n";
  html += chart_svg(series, 0, ChartLayout{}, "RUNOFF (cm)");
  html += "<h2>Storages</h2>\n";
  for (std::size_t column = 1; column < ValueCount; ++column) {
    ChartLayout small;
    small.height = column + 1 == ValueCount ? 150 : 122;
    small.top = 24;
    small.bottom = column + 1 == ValueCount ? 34 : 6;
    small.time_labels = column + 1 == ValueCount;
    html += chart_svg(series, column, small, std::string(ValueNames[column]) + " (cm)");
  }

  html +=
      "<h2>Lumped sub-basins</h2>\n<table class=\"subbasins\">\n<thead><tr>"
      "<th class=\"text\">daily file</th><th>area</th><th>share</th><th>records</th>"
      "<th>first day</th><th>last day</th><th>missing</th><th>repeated</th><th>blank</th>"
      "<th class=\"text\">findings</th></tr></thead>\n<tbody>\n";
  for (const SubbasinRow& row : series.subbasins) {
    const FileName daily_file = subbasin_file_name(DailyPrefix, row.number);
    html += "<tr>" + cell(daily_file.view(), true) + cell(readable_number(row.area)) +
            cell(readable_number(100.0 * row.weight, 4) + "%") + cell(std::to_string(row.records)) +
            cell(row.records > 0 ? iso_date(row.first_seq) : "-") +
            cell(row.records > 0 ? iso_date(row.last_seq) : "-") +
            cell(std::to_string(row.missing)) + cell(std::to_string(row.repeated)) +
            cell(std::to_string(row.blank)) +
            cell(row.findings.empty() ? "none" : markup_text(row.findings), true) + "</tr>\n";
  }
  html += "</tbody>\n</table>\n";

  html += "<h2>Run</h2>\n<dl class=\"run\">\n";
  html += "<dt>total area</dt><dd>" + readable_number(series.total_area) + "</dd>\n";
  html += "<dt>sub-basins</dt><dd>" + std::to_string(series.subbasins.size()) + "</dd>\n";
  html += "<dt>days</dt><dd>" + std::to_string(series.days.size()) + "</dd>\n";
  html += "<dt>time taken</dt><dd>" + readable_number(series.seconds, 3) + " s</dd>\n";
  html += "<dt>made by</dt><dd>" + std::string(ProgramVersionText) + ", " + utc_now() + ": " +
          markup_text(series.command) + "</dd>\n";
  html += "</dl>\n</body>\n</html>\n";
  return html;
}

Bytes report_bytes(const LumpedSeries& series) {
  return as_bytes(report_html(series));
}

Bytes plot_bytes(const LumpedSeries& series) {
  return as_bytes(hydrograph_svg(series));
}

}  // namespace lumping::outputs
