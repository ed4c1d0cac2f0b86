// The lumping run: the area-weighted basin-wide daily series of up to 22 sub-basins, read from the
// files of the current directory and written to OUTPUTDM.SUP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumping {

inline constexpr std::int32_t MaxSubbasins = 22;
inline constexpr std::int32_t MaxDays = 36525;
inline constexpr float MissingArea = -9999.0f;

// The stop texts, each written alone as one line on standard error.
inline constexpr std::string_view StopCouldNotReadArea = "Could not read area !";
inline constexpr std::string_view StopNoDailyFiles = "No valid OUTPUTxx files present";
inline constexpr std::string_view StopMissingArea = "Missing area (parameter file)";
inline constexpr std::string_view StopStartDateMismatch = "Mismatch in start date";
inline constexpr std::string_view StopArrayDimension = "Insufficient array dimension";
inline constexpr std::string_view StopEndDateMismatch = "Mismatch in end date";
inline constexpr std::string_view StopTotalAreaZero = "Total area of the lumped sub-basins is zero";
// Followed by the daily file's name.
inline constexpr std::string_view StopNoFirstRecord = "No valid first daily record in ";
inline constexpr std::string_view StopBeforeStartDate = "Record before the start date in ";
// Followed by the day in ISO 8601: the lumped file could not be read back otherwise.
inline constexpr std::string_view StopBeyondLastYear =
    "Common date range runs beyond year 9999, to ";
// With --strict, followed by the daily file's name: its dates are not each day of the common
// range once, in order.
inline constexpr std::string_view StopIrregularSeries = "Irregular daily series in ";
inline constexpr std::string_view StopValueOutOfRange =
    "Lumped value beyond the single-precision range on ";

// Exit statuses: a normal end and a stop text. A report of the I/O layer ends the process itself,
// with wenlo::io::ReportExitStatus.
inline constexpr int ExitNormal = 0;
inline constexpr int ExitStopped = 1;

// How a run reports what it finds in the data besides its stops.
struct RunOptions {
  bool quiet = false;   // no warnings (stops and reports stay)
  bool strict = false;  // every finding is a stop
  bool check = false;   // read the basin as a run would, write nothing, print what was found
  // The further outputs of the lumped series, each written beside OUTPUTDM.SUP by the same run
  // under the name given (relative to the basin's directory); empty when not asked for.
  std::string csv{};     // --csv: the series as CSV
  std::string netcdf{};  // --netcdf: the series as CF NetCDF
  std::string report{};  // --report: a self-contained HTML report with the hydrograph
  std::string plot{};    // --plot: the hydrograph alone, as SVG
};

// Runs the whole lumping in the current directory and returns the exit status.
int run_lumping(const RunOptions& options = {});

}  // namespace lumping
