// The further outputs of a lumping run, written beside OUTPUTDM.SUP: the series as CSV, as CF
// NetCDF, an HTML report with its hydrograph, and the hydrograph alone as SVG.
#pragma once

#include <cstdint>
#include <string>

#include "series.h"

namespace lumping::outputs {

// The names asked for (relative to the basin's directory); empty when not asked for.
struct Requests {
  std::string csv;
  std::string netcdf;
  std::string report;
  std::string plot;
  bool any() const { return !csv.empty() || !netcdf.empty() || !report.empty() || !plot.empty(); }
};

// Whether this build can write NetCDF (a build without the NetCDF C library cannot).
bool netcdf_available();

// Writes every requested file, each whole to a temporary beside its name and on the disk before
// any of them takes the place of an older file of that name, on the I/O layer's units from
// `first_unit` on. The file of `companion_unit`, written by the caller and still open, shares
// their fate: it is on the disk too before the first rename, and when one of them cannot be
// written, every temporary, the companion's too, is removed, and the process ends with the I/O
// layer's report naming the file (exit status 2). On success the companion stays open for the
// caller to close last, which then only puts it in place.
void write_outputs(const LumpedSeries& series, const Requests& requests, std::int32_t first_unit,
                   std::int32_t companion_unit);

}  // namespace lumping::outputs
