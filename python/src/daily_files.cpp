// The daily files and parameter files of a basin, read by lump's own readers: the record module
// with the fast paths of the read path in use, and the area of lumping/formats.h. Each record's
// date becomes the day the run counts it on; the values go straight into the arrays that numpy
// takes over, with no Python object per record.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bindings.h"
#include "diagnostics.h"
#include "formats.h"
#include "io/fields.h"
#include "io/units.h"
#include "record/read_path.h"
#include "record/record.h"
#include "wenloutil/calendar.h"

namespace wenlo::python {
namespace {

namespace py = pybind11;
namespace record = lumping::record;
using record::Layout;

constexpr std::size_t ValueCount = Layout.value_count;
constexpr std::int32_t HeaderLines = 3;

// The files are read on a unit of the I/O layer's table like any other; the highest free one is
// taken, as far as possible from the small numbers that a program's own code would use.
std::int32_t free_unit() {
  for (std::int32_t unit = io::MaxUnit; unit >= 0; --unit) {
    if (!io::unit_in_use(unit)) return unit;
  }
  throw std::runtime_error("every unit of the I/O layer is in use");
}

class OpenFile {
 public:
  OpenFile() : unit_(free_unit()) {}
  ~OpenFile() { io::close(unit_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  std::int32_t unit() const { return unit_; }

 private:
  std::int32_t unit_;
};

// A failure to open or read a file as Python's own: OSError with the system's error number (so
// FileNotFoundError, IsADirectoryError, ...) and the file's name, or with the I/O layer's text
// for the refusals of its own (not a regular file, a line beyond its length limit, which names
// the line where it is known, as lump's report does).
[[noreturn]] void raise_os_error(io::Status status, const py::object& path,
                                 std::int64_t line_number = 0) {
  const py::object os_error = py::module_::import("builtins").attr("OSError");
  py::object error;
  if (status < io::NotRegularFile) {
    error = os_error(status, io::status_text(status), path);
  } else if (status == io::LineTooLong && line_number > 0) {
    error = os_error(
        py::str("{}: line {} is longer than {} bytes").format(path, line_number, io::MaxLineBytes));
  } else {
    error = os_error(py::str("{}: {}").format(path, io::status_text(status)));
  }
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

void open_or_raise(const OpenFile& file, const std::string& name, const py::object& path) {
  if (const io::Status status = io::open_existing(file.unit(), name); status != io::Success) {
    raise_os_error(status, path);
  }
}

// Where a line that does not read stands: the line number, the first column of the field that
// does not read and what was found there, in the words of lump's detail lines.
py::tuple unreadable_line(std::int64_t line_number, std::size_t column, const std::string& what) {
  return py::make_tuple(line_number, column, what);
}

// The day number of 1 January 1970, numpy's day 0.
std::int64_t unix_epoch_seqnum() {
  std::int32_t seqnum = 0;
  wenloutil::datesequence(1, 1, 1970, seqnum);
  return seqnum;
}

template <typename T>
py::array owned_array(std::vector<T>&& data, const py::dtype& dtype,
                      std::vector<py::ssize_t> shape) {
  auto* owned = new std::vector<T>(std::move(data));
  const py::capsule keeper(owned,
                           [](void* pointer) { delete static_cast<std::vector<T>*>(pointer); });
  return py::array(dtype, std::move(shape), owned->data(), keeper);
}

// A daily file: the header's lines, then the records up to the end or to the first line that does
// not read. Undated lines (blank, or dated in year 0 or before) are counted and left out.
py::dict read_daily_file(const std::string& name, const py::object& path) {
  const FreshErrorState fresh;
  OpenFile file;
  open_or_raise(file, name, path);
  py::dict result;
  py::list header;
  std::string_view line;
  for (std::int32_t line_number = 1; line_number <= HeaderLines; ++line_number) {
    const io::Status status = io::read_line(file.unit(), line);
    if (status == io::EndOfFile) break;
    if (status != io::Success) raise_os_error(status, path, line_number);
    header.append(py::bytes(line.data(), line.size()));
  }
  result["header"] = header;
  result["bad_line"] = py::none();

  // The arrays' first size: the records that a file of this size holds at most, but no more than
  // a few centuries of days, so that a file far larger than its lines (a sparse one) costs no
  // memory before they are read; beyond that the arrays grow as the records come.
  constexpr std::uintmax_t ReservedRecords = std::uintmax_t{1} << 18;
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(name, error);
  const auto expected = static_cast<std::size_t>(
      error ? 0 : std::min(ReservedRecords, bytes / (Layout.length() + 1)));
  std::vector<std::int64_t> days;
  std::vector<float> values;
  days.reserve(expected);
  values.reserve(expected * ValueCount);

  std::int64_t undated = 0;
  std::int64_t line_number = HeaderLines;
  if (py::len(header) == HeaderLines) {
    const std::int64_t epoch = unix_epoch_seqnum();
    // Each record's day as the run counts it.
    lumping::RecordSequence sequence;
    std::int32_t seqnum = 0;
    io::LineReader reader(file.unit());
    record::DailyRecord daily;
    record::DateMemo memo;
    while (true) {
      const io::Status status = record::read_daily_record(reader, daily, memo, line);
      if (status == io::EndOfFile) break;
      ++line_number;
      if (status == io::BadRecord) {
        const auto field = lumping::diagnostics::first_unreadable_field(line);
        result["bad_line"] = unreadable_line(line_number, field ? field->columns.first : 1,
                                             lumping::diagnostics::unreadable_field(line));
        break;
      }
      if (status != io::Success) raise_os_error(status, path, line_number);
      if (daily.date.year <= wenloutil::BaseYear) {
        ++undated;
        continue;
      }
      sequence.set(daily.date, seqnum);
      days.push_back(std::int64_t{seqnum} - epoch);
      values.insert(values.end(), daily.values.begin(), daily.values.end());
    }
  }
  const auto count = static_cast<py::ssize_t>(days.size());
  result["days"] =
      owned_array(std::move(days), py::dtype::from_args(py::str("datetime64[D]")), {count});
  result["values"] = owned_array(std::move(values), py::dtype::of<float>(),
                                 {count, static_cast<py::ssize_t>(ValueCount)});
  result["undated_lines"] = undated;
  return result;
}

// A parameter file's area, as the run reads it: line 2, columns 1-13, 6 implied decimals. A file
// without a line 2 or a line 2 that holds no area gives None and where the problem is.
py::tuple read_area_file(const std::string& name, const py::object& path) {
  const FreshErrorState fresh;
  OpenFile file;
  open_or_raise(file, name, path);
  float area = 0.0f;
  int lines = 0;
  std::string area_line;
  const io::Status status = lumping::read_area(file.unit(), area, lines, area_line);
  if (status == io::Success) return py::make_tuple(static_cast<double>(area), py::none());
  if (status == io::EndOfFile) {
    return py::make_tuple(
        py::none(),
        unreadable_line(0, 0,
                        lines == 0 ? "the file is empty; its line 2 holds the area"
                                   : "the file ends after line 1; line 2 holds the area"));
  }
  if (status == io::BadRecord) {
    return py::make_tuple(
        py::none(), unreadable_line(2, 1,
                                    "columns 1-13 " +
                                        lumping::diagnostics::quoted(
                                            io::field_columns(area_line, 1, lumping::AreaWidth)) +
                                        " hold no area"));
  }
  raise_os_error(status, path);
}

std::vector<std::string> read_path_names() {
  std::vector<std::string> names;
  for (const record::ReadPath path : record::supported_read_paths()) {
    names.emplace_back(record::read_path_name(path));
  }
  return names;
}

bool use_read_path(const std::string& name) {
  const auto path = record::read_path_named(name);
  return path && record::use_read_path(*path);
}

}  // namespace

void bind_daily_files(py::module_& module) {
  module.def("read_daily_file", &read_daily_file, py::arg("name"), py::arg("path"),
             "The header lines, day numbers, values, undated line count and first unreadable "
             "line of a daily file. `name` is the file's name as bytes for the system, `path` "
             "the name the messages give.");
  module.def("read_area_file", &read_area_file, py::arg("name"), py::arg("path"),
             "(area, None), or (None, (line, column, what)) when line 2 holds no area.");
  module.def("read_paths", &read_path_names,
             "The record read paths this build and processor have, from the exact one to the "
             "fastest.");
  module.def(
      "read_path", [] { return std::string(record::read_path_name(record::read_path())); },
      "The record read path in use.");
  module.def("use_read_path", &use_read_path, py::arg("name"),
             "Takes the named read path for every record read from now on; False, changing "
             "nothing, when this build or processor lacks it.");
}

}  // namespace wenlo::python
