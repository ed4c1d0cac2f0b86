// What the outputs say about the days that not every lumped sub-basin has a record of: how many
// there are, where they lie, and how the run lumped them (--gaps).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "series.h"

namespace lumping::outputs {

// A run of consecutive days of coverage under 1 (or written as missing), by their indexes (0 = the
// first day).
struct PartialDays {
  std::size_t first = 0;
  std::size_t last = 0;
  float least = 1.0f;  // the least coverage among them
};

// Every such run, in order.
std::vector<PartialDays> partial_days(const LumpedSeries& series);

// The --gaps value that names the choice ("keep").
std::string_view gaps_name(Gaps gaps);

// How the choice lumps a day of coverage under 1, as a clause: "the total area divides it, so its
// mean leaves out the area without a record".
std::string_view gaps_effect(Gaps gaps);

// One sentence on the days under full coverage for a reader: how many, the least coverage and
// its day, and the choice that was taken; or that every day has every sub-basin's record.
std::string coverage_sentence(const LumpedSeries& series);

// A share as a percentage for the eye, "66.7 %": never "100 %" for a share under 1, nor "0 %" for
// one above 0, so that a day marked as partial never reads as full.
std::string percent_text(double share);
// The same for the coverage of a day under full coverage, which may have rounded to 1 (see
// LumpedSeries::missing): "nearly 100 %" then.
std::string partial_percent_text(float share);

}  // namespace lumping::outputs
