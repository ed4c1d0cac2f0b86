// The three files of a lumping run: a sub-basin's parameter file Paramnn.SUP (its area on line 2),
// its daily output file OUTPUTnn.SUP (three header lines, then one daily record a day) and the
// lumped daily file OUTPUTDM.SUP (three header lines of its own, then records in the same
// layout). The daily record itself is the record module's (record/record.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/units.h"
#include "record/record.h"

namespace lumping {
namespace io = wenlo::io;

inline constexpr std::string_view BasinCode = "SUP";

// A file name of the form prefix + nn + "." + BasinCode, nn the sub-basin number in two digits.
struct FileName {
  std::array<char, 16> text{};
  std::size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};
FileName subbasin_file_name(std::string_view prefix, std::int32_t subbasin);

inline constexpr std::string_view ParameterPrefix = "Param";
inline constexpr std::string_view DailyPrefix = "OUTPUT";
inline constexpr std::string_view LumpedFileName = "OUTPUTDM.SUP";

// Line 2 of a parameter file: columns 1-13, a real with 6 implied decimals.
inline constexpr std::size_t AreaWidth = 13;
bool parse_area(std::string_view line, float& area);

// The area of an open parameter file: line 1 skipped, line 2 read, with how many lines were read
// and line 2 as it stands (for a report). A missing line gives its read status, an unreadable
// field io::BadRecord.
io::Status read_area(std::int32_t unit, float& area, int& lines, std::string& area_line);
// Skips the three header lines of a daily file; a file of fewer ends the process with the I/O
// layer's report.
void skip_daily_header(std::int32_t unit);
// The next daily record of the unit. The end of the file gives io::EndOfFile, an unreadable line
// io::BadRecord; the record is written only on success.
io::Status read_daily_record(std::int32_t unit, record::DailyRecord& daily);

// The three header lines of the lumped file.
inline constexpr std::array<std::string_view, 3> LumpedHeader = {
    "This is the distributed model output lumped together for SUP.",
    "Output from KAVO.  Runoff and storages are in cm over the basin.",
    "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"};

}  // namespace lumping
