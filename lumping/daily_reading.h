// A daily file read whole, as the Python and R packages hand it to their callers: its header
// lines, then each dated record's day and six values as the run reads and dates them, up to the
// end or to the first line that does not read. One reader for both, so that the two packages
// give the same values, days and errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/units.h"

namespace lumping {

struct DailyFileReading {
  // The open or read status that ended the reading, io::Success when none did, and the line of
  // a failed read (0 for the open).
  wenlo::io::Status failure = wenlo::io::Success;
  std::int64_t failure_line = 0;
  std::vector<std::string> header;    // the header's lines, up to three
  std::vector<std::int32_t> seqnums;  // the day sequence number of each dated record
  std::vector<float> values;          // each dated record's six values, in its order
  // Lines after the header that are blank or dated in year 0 or before: counted, left out.
  std::int64_t undated = 0;
  // The first line that does not read, where the reading stopped: its number, the first column
  // of the field that does not read, and what was found there, in the words of lump's detail
  // lines.
  struct BadLine {
    std::int64_t line = 0;
    std::size_t column = 0;
    std::string what;
  };
  std::optional<BadLine> bad_line;
};

// Reads the file `name` on `unit`, which must be free, and closes it again.
DailyFileReading read_daily_file(std::int32_t unit, std::string_view name);

}  // namespace lumping
