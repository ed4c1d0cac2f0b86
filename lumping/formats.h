// The three files of a lumping run: a sub-basin's parameter file Paramnn.SUP (its area on line 2),
// its daily output file OUTPUTnn.SUP (three header lines, then one 74-column record a day) and
// the lumped daily file OUTPUTDM.SUP (three header lines of its own, then records in the same
// layout).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "io/units.h"

namespace lumping {
namespace io = wenlo::io;

inline constexpr std::string_view BasinCode = "SUP";
inline constexpr std::size_t ValueColumns = 6;  // RUNOFF, USZM, LSZM, GROUND, SURFACE, SNOW
inline constexpr std::size_t RecordLength = 74;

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

struct RecordDate {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
};

struct DailyRecord {
  RecordDate date;
  std::array<float, ValueColumns> values{};
};

// Line 2 of a parameter file: columns 1-13, a real with 6 implied decimals.
bool parse_area(std::string_view line, float& area);
// Columns 1-8 of a daily record.
bool parse_record_date(std::string_view line, RecordDate& date);
// All 74 columns of a daily record.
bool parse_daily_record(std::string_view line, DailyRecord& record);

// The area of an open parameter file: line 1 skipped, line 2 read. A missing line gives its read
// status, an unreadable field io::BadRecord.
io::Status read_area(std::int32_t unit, float& area);
// Skips the three header lines of a daily file; a file of fewer ends the process with the I/O
// layer's report.
void skip_daily_header(std::int32_t unit);
// The next daily record, or only its date. The end of the file gives io::EndOfFile, an unreadable
// line io::BadRecord; the output is written only on success.
io::Status read_daily_record(std::int32_t unit, DailyRecord& record);
io::Status read_record_date(std::int32_t unit, RecordDate& date);
// The same through a line reader of the unit, for the passes over every record of a file. The
// record is read in place: after io::BadRecord it may be partly written.
io::Status read_daily_record(io::LineReader& reader, DailyRecord& record);
io::Status read_record_date(io::LineReader& reader, RecordDate& date);

// The three header lines of the lumped file.
inline constexpr std::array<std::string_view, 3> LumpedHeader = {
    "This is the distributed model output lumped together for SUP.",
    "Output from KAVO.  Runoff and storages are in cm over the basin.",
    "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"};

// One daily record in the 74-column layout: the date blank-padded, each value in the 11-column
// exponent form with four significant digits.
void format_daily_record(const DailyRecord& record, std::span<char, RecordLength> line);

}  // namespace lumping
