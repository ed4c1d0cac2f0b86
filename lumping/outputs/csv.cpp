#include "csv.h"

#include "dates.h"
#include "text.h"

namespace lumping::outputs {

std::string csv_text(const LumpedSeries& series) {
  std::string text = "date";
  for (const std::string_view name : ValueNames) text.append(",").append(name);
  text += ",coverage\n";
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
    text += '\n';
  }
  return text;
}

Bytes csv_bytes(const LumpedSeries& series) {
  return as_bytes(csv_text(series));
}

}  // namespace lumping::outputs
