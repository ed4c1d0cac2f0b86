// What lump shows on standard output while it lumps one basin: "Reading OUTPUTnn.SUP" for each
// sub-basin in turn, then "Writing OUTPUTDM.SUP", each after a carriage return, and at a normal
// end the line blanked.
#pragma once

#include <string>

#include "support/daily_files.h"

namespace testing_support {

// The texts of sub-basins 1 to `up_to`: how far a run that stops got.
inline std::string reading_progress(int up_to) {
  std::string text;
  for (int subbasin = 1; subbasin <= up_to; ++subbasin) {
    text += "\rReading OUTPUT" + two_digits(subbasin) + ".SUP";
  }
  return text;
}

inline const std::string WritingProgress = "\rWriting OUTPUTDM.SUP";

// Everything a run that completes shows.
inline std::string full_progress() {
  return reading_progress(22) + WritingProgress + "\r" + std::string(20, ' ');
}

}  // namespace testing_support
