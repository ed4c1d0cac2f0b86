#include "coverage.h"

#include <algorithm>

#include "dates.h"
#include "text.h"

namespace lumping::outputs {

std::vector<PartialDays> partial_days(const LumpedSeries& series) {
  std::vector<PartialDays> runs;
  for (std::size_t k = 0; k < series.days.size(); ++k) {
    const float share = series.coverage_of(k);
    if (!(share < 1.0f) && !series.missing(k)) continue;
    if (!runs.empty() && runs.back().last + 1 == k) {
      runs.back().last = k;
      runs.back().least = std::min(runs.back().least, share);
    } else {
      runs.push_back({k, k, share});
    }
  }
  return runs;
}

std::string_view gaps_name(Gaps gaps) {
  switch (gaps) {
    case Gaps::Area:
      return "area";
    case Gaps::Missing:
      return "missing";
    case Gaps::Keep:
      break;
  }
  return "keep";
}

std::string_view gaps_effect(Gaps gaps) {
  switch (gaps) {
    case Gaps::Area:
      return "the area of the sub-basins that have a record of it divides it (a day that none has "
             "is written as missing)";
    case Gaps::Missing:
      return "it is written as missing";
    case Gaps::Keep:
      break;
  }
  return "the total area divides it, so its mean leaves out the area without a record";
}

std::string percent_text(double share) {
  const double percent = 100.0 * share;
  std::string text = readable_number(percent, 3);
  // Significant digits never round a share above 0 to "0", but three round 99.96 up to "100":
  // more digits until the text is under it.
  for (int digits = 4; share < 1.0 && text == "100" && digits <= 9; ++digits) {
    text = readable_number(percent, digits);
  }
  return text + " %";
}

std::string partial_percent_text(float share) {
  return share < 1.0f ? percent_text(share) : "nearly 100 %";
}

std::string coverage_sentence(const LumpedSeries& series) {
  const std::vector<PartialDays> runs = partial_days(series);
  if (runs.empty()) return "Every day has a record of every lumped sub-basin.";
  std::size_t count = 0;
  std::size_t least_day = runs.front().first;
  float least = 1.0f;
  for (const PartialDays& run : runs) {
    count += run.last - run.first + 1;
    for (std::size_t k = run.first; k <= run.last; ++k) {
      if (series.coverage_of(k) < least) {
        least = series.coverage_of(k);
        least_day = k;
      }
    }
  }
  const auto date = [&series](std::size_t k) {
    return iso_date(static_cast<std::int32_t>(series.first_seq + static_cast<std::int64_t>(k)));
  };
  std::string text = std::to_string(count) + (count == 1 ? " day has" : " days have");
  text += " records of less than the whole area (";
  text += count == 1 ? date(least_day) + ", " + partial_percent_text(least)
                     : "the least " + partial_percent_text(least) + ", on " + date(least_day);
  text += "), marked under the hydrograph. With --gaps " + std::string(gaps_name(series.gaps)) +
          ", " + std::string(gaps_effect(series.gaps)) + ".";
  return text;
}

}  // namespace lumping::outputs
