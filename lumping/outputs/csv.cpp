#include "csv.h"

#include <cmath>
#include <span>

#include "dates.h"
#include "text.h"

namespace lumping::outputs {

std::string csv_text(const LumpedSeries& series) {
  std::string text = "date";
  for (const std::string_view name : ValueNames) text.append(",").append(name);
  text += ",coverage";
  // With --area-unit the basin's discharge in m3/s, with --observed the gauge's value (in its own
  // unit): each empty on a day that has none.
  const bool discharge = !series.discharge.empty();
  const bool observed = !series.observed.empty();
  if (discharge) text += ",discharge";
  if (observed) text += ",observed";
  text += '\n';
  const auto append_known = [&text](std::span<const double> values, std::size_t k) {
    text += ',';
    if (k < values.size() && std::isfinite(values[k])) append_double(text, values[k]);
  };
  // A date, six values and the coverage of at most 15 characters each.
  text.reserve(text.size() + series.days.size() * (10 + (ValueCount + 1) * 16 + 1));
  for (std::size_t k = 0; k < series.days.size(); ++k) {
    append_iso_date(text,
                    static_cast<std::int32_t>(series.first_seq + static_cast<std::int64_t>(k)));
    if (series.missing(k)) {
      text.append(ValueCount, ',');
    } else {
      for (const float value : series.days[k]) {
        text += ',';
        append_float(text, value);
      }
    }
    text += ',';
    append_float(text, series.coverage_of(k));
    if (discharge) append_known(series.discharge, k);
    if (observed) append_known(series.observed, k);
    text += '\n';
  }
  return text;
}

Bytes csv_bytes(const LumpedSeries& series) {
  return as_bytes(csv_text(series));
}

}  // namespace lumping::outputs
