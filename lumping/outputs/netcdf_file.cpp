#include "netcdf_file.h"

#include <stdexcept>

#ifdef LUMP_NETCDF
#include <dlfcn.h>
#include <netcdf.h>
#include <netcdf_mem.h>

#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "dates.h"
#include "text.h"
#include "version.h"

namespace lumping::outputs {
namespace {

constexpr std::array<const char*, ValueCount> LongNames = {"basin-wide runoff",
                                                           "upper zone moisture storage",
                                                           "lower zone moisture storage",
                                                           "groundwater storage",
                                                           "surface storage",
                                                           "snow storage"};

// The NetCDF library is loaded when a run asks for NetCDF, not when lump starts: linked in, it
// and the libraries it needs (HDF5, curl, ...; some forty) would be mapped and relocated by every
// run, with or without --netcdf, which costs about a tenth of a run's time on the full basin.
struct Library {
  decltype(&nc_create_mem) create_mem = nullptr;
  decltype(&nc_def_dim) def_dim = nullptr;
  decltype(&nc_def_var) def_var = nullptr;
  decltype(&nc_put_att_text) put_att_text = nullptr;
  decltype(&nc_enddef) enddef = nullptr;
  decltype(&nc_put_var_double) put_var_double = nullptr;
  decltype(&nc_put_var_float) put_var_float = nullptr;
  decltype(&nc_put_var_int) put_var_int = nullptr;
  decltype(&nc_close_memio) close_memio = nullptr;
  decltype(&nc_close) close = nullptr;
  decltype(&nc_strerror) strerror = nullptr;
};

// The Debian package that holds a shared library, by Debian's rule for naming such packages after
// the SONAME: libnetcdf.so.19 is in libnetcdf19 (a name that ends in a digit takes a hyphen), so
// that a machine without the library is told what to install.
std::string debian_package(std::string_view soname) {
  const std::size_t so = soname.find(".so.");
  if (so == std::string_view::npos || so == 0) return std::string(soname);
  std::string package(soname.substr(0, so));
  if (package.back() >= '0' && package.back() <= '9') package += '-';
  package += soname.substr(so + 4);
  return package;
}

// The library's routines, or null with the reason when it cannot be loaded.
const Library* load_library(std::string& reason) {
  static Library library;
  static std::string failure;
  static const bool loaded = [] {
    void* handle = dlopen(LUMP_NETCDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      failure = "the NetCDF library cannot be loaded: " +
                std::string(error != nullptr ? error : LUMP_NETCDF_LIBRARY) +
                " (Debian: apt-get install " + debian_package(LUMP_NETCDF_LIBRARY) + ")";
      return false;
    }
    bool all = true;
    const auto bind = [&](auto& routine, const char* name) {
      routine = reinterpret_cast<std::remove_reference_t<decltype(routine)>>(dlsym(handle, name));
      if (routine == nullptr && all) {
        all = false;
        failure = std::string("the NetCDF library ") + LUMP_NETCDF_LIBRARY + " has no " + name;
      }
    };
    bind(library.create_mem, "nc_create_mem");
    bind(library.def_dim, "nc_def_dim");
    bind(library.def_var, "nc_def_var");
    bind(library.put_att_text, "nc_put_att_text");
    bind(library.enddef, "nc_enddef");
    bind(library.put_var_double, "nc_put_var_double");
    bind(library.put_var_float, "nc_put_var_float");
    bind(library.put_var_int, "nc_put_var_int");
    bind(library.close_memio, "nc_close_memio");
    bind(library.close, "nc_close");
    bind(library.strerror, "nc_strerror");
    return all;
  }();
  if (!loaded) reason = failure;
  return loaded ? &library : nullptr;
}

// The first failing call of a file's making stops it; its status says why.
class Maker {
 public:
  bool ok() const { return status_ == NC_NOERR; }
  int status() const { return status_; }
  void operator()(int status) {
    if (status_ == NC_NOERR) status_ = status;
  }

 private:
  int status_ = NC_NOERR;
};

void put_text(const Library& nc, Maker& call, int id, int variable, const char* name,
              std::string_view text) {
  call(nc.put_att_text(id, variable, name, text.size(), text.data()));
}

}  // namespace

bool netcdf_bytes(const LumpedSeries& series, std::vector<unsigned char>& bytes,
                  std::string& reason) {
  const Library* library = load_library(reason);
  if (library == nullptr) return false;
  const Library& nc = *library;
  const std::size_t days = series.days.size();
  const std::size_t subbasins = series.subbasins.size();
  int id = 0;
  // The classic format: every NetCDF reader takes it, and the series is far below its limits.
  int status = nc.create_mem("lumped.nc", NC_CLOBBER, 64 + days * (8 + ValueCount * 4), &id);
  if (status != NC_NOERR) {
    reason = nc.strerror(status);
    return false;
  }
  Maker call;
  int time_dimension = 0;
  int subbasin_dimension = 0;
  call(nc.def_dim(id, "time", days, &time_dimension));
  call(nc.def_dim(id, "subbasin", subbasins, &subbasin_dimension));

  put_text(nc, call, id, NC_GLOBAL, "Conventions", "CF-1.8");
  put_text(nc, call, id, NC_GLOBAL, "title", clean_text(series.basin_line));
  put_text(nc, call, id, NC_GLOBAL, "source", std::string(ProgramVersionText));
  put_text(nc, call, id, NC_GLOBAL, "history", utc_now() + " " + series.command);

  int time = 0;
  call(nc.def_var(id, "time", NC_DOUBLE, 1, &time_dimension, &time));
  put_text(nc, call, id, time, "standard_name", "time");
  put_text(nc, call, id, time, "long_name", "time");
  put_text(nc, call, id, time, "units", "days since " + iso_date(series.first_seq) + " 00:00:00");
  put_text(nc, call, id, time, "calendar", "proleptic_gregorian");
  put_text(nc, call, id, time, "axis", "T");

  std::array<int, ValueCount> values{};
  for (std::size_t column = 0; column < ValueCount; ++column) {
    call(nc.def_var(id, std::string(ValueNames[column]).c_str(), NC_FLOAT, 1, &time_dimension,
                    &values[column]));
    put_text(nc, call, id, values[column], "long_name", LongNames[column]);
    put_text(nc, call, id, values[column], "units", "cm");
  }

  int number = 0;
  int area = 0;
  int weight = 0;
  call(nc.def_var(id, "subbasin", NC_INT, 1, &subbasin_dimension, &number));
  put_text(nc, call, id, number, "long_name", "sub-basin number (nn of OUTPUTnn.SUP)");
  call(nc.def_var(id, "area", NC_DOUBLE, 1, &subbasin_dimension, &area));
  put_text(nc, call, id, area, "long_name", "sub-basin area, as in its parameter file");
  call(nc.def_var(id, "weight", NC_DOUBLE, 1, &subbasin_dimension, &weight));
  put_text(nc, call, id, weight, "long_name", "share of the total area, the weight of its values");
  put_text(nc, call, id, weight, "units", "1");
  call(nc.enddef(id));

  if (call.ok()) {
    std::vector<double> offsets(days);
    for (std::size_t k = 0; k < days; ++k) offsets[k] = static_cast<double>(k);
    call(nc.put_var_double(id, time, offsets.data()));
    std::vector<float> column_values(days);
    for (std::size_t column = 0; column < ValueCount; ++column) {
      for (std::size_t k = 0; k < days; ++k) column_values[k] = series.days[k][column];
      call(nc.put_var_float(id, values[column], column_values.data()));
    }
    std::vector<int> numbers;
    std::vector<double> areas;
    std::vector<double> weights;
    for (const SubbasinRow& row : series.subbasins) {
      numbers.push_back(row.number);
      areas.push_back(row.area);
      weights.push_back(row.weight);
    }
    call(nc.put_var_int(id, number, numbers.data()));
    call(nc.put_var_double(id, area, areas.data()));
    call(nc.put_var_double(id, weight, weights.data()));
  }

  NC_memio memory{};
  if (call.ok()) {
    call(nc.close_memio(id, &memory));
  } else {
    nc.close(id);
  }
  if (!call.ok()) {
    std::free(memory.memory);
    reason = nc.strerror(call.status());
    return false;
  }
  const auto* start = static_cast<const unsigned char*>(memory.memory);
  bytes.assign(start, start + memory.size);
  std::free(memory.memory);
  return true;
}

}  // namespace lumping::outputs
#endif

namespace lumping::outputs {

bool netcdf_built() {
#ifdef LUMP_NETCDF
  return true;
#else
  return false;
#endif
}

Bytes netcdf_file_bytes(const LumpedSeries& series) {
#ifdef LUMP_NETCDF
  Bytes bytes;
  std::string reason;
  if (!netcdf_bytes(series, bytes, reason)) throw std::runtime_error(reason);
  return bytes;
#else
  // The command line refuses --netcdf in this build; this is only its second line of defence.
  static_cast<void>(series);
  throw std::runtime_error("this build of lump has no NetCDF library");
#endif
}

}  // namespace lumping::outputs
