#include "wenloutil/fileops.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <system_error>

#include "errorprocess/errorprocess.h"
#include "io/commandinterpreter.h"
#include "io/fixedtext.h"
#include "io/units.h"
#include "wenloutil/registry.h"

namespace wenloutil {
namespace {

namespace io = wenlo::io;

constexpr std::int32_t RenameFirstUnit = 999;
constexpr std::int32_t DeleteFirstUnit = 999;
constexpr std::int32_t DeleteLowestUnit = 100;
constexpr std::int32_t CancelFirstUnit = io::MaxUnit;
constexpr std::size_t CopyBufferBytes = 256;
constexpr std::size_t CommandFieldLength = 100;
constexpr std::size_t StatusTextLength = 120;
constexpr std::string_view CancelMarker = "CANCEL.INT";

// The highest unit from `first` down that the I/O layer has free. When every one is taken the
// search ends below 0, at a number the I/O layer refuses, so that the open fails.
std::int32_t free_unit_from(std::int32_t first) {
  std::int32_t unit = first;
  while (io::unit_in_use(unit)) --unit;
  return unit;
}

// Both names exist and are one file, whatever way they spell it. Copying such a file onto
// itself would first delete the only copy (as the older file of the new name) and at the end
// delete the new file as the old one.
bool same_existing_file(std::string_view first, std::string_view second) {
  std::error_code ignored;
  return std::filesystem::equivalent(std::filesystem::path(first), std::filesystem::path(second),
                                     ignored);
}

// Copies the source's bytes to the target in blocks of 256. Returns false at the first failed
// write; `read_status` is that of the read that delivered no byte, so
// that the caller can tell the end of the file from a failed read.
bool copy_bytes(std::int32_t source, std::int32_t target, io::Status& read_status) {
  std::array<unsigned char, CopyBufferBytes> buffer{};
  std::size_t count = 0;
  unsigned char byte = 0;
  read_status = io::read_byte(source, byte);
  while (read_status == io::Success) {
    buffer[count++] = byte;
    if (count == buffer.size()) {
      if (io::write_bytes(target, buffer) != io::Success) return false;
      count = 0;
    }
    read_status = io::read_byte(source, byte);
  }
  return io::write_bytes(target, std::span(buffer.data(), count)) == io::Success;
}

// Opens the file again on the unit and closes it with deletion; a failure ends the run.
void delete_on_unit(std::int32_t unit, std::string_view name) {
  io::open_existing_or_exit(unit, name, io::FileAccess::ByteStream);
  io::close_or_exit(unit, io::CloseMode::Delete);
}

// The name test of rename_system: a name goes into a command line as it stands, so it must be
// one plain word to the Windows command interpreter. Blanks, commas, semicolons and equal signs
// separate words there; & | < > ^ ( ) % " chain, redirect, group, expand or quote; * and ?
// would let DEL and REN act on every matching file, and / starts a switch (DEL x/S deletes in
// every subdirectory). Blanks in front are only extra separators.
bool usable_in_command(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  for (const char c : name.substr(first)) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return false;
    if (std::string_view(" &|<>^%\"()*?,;=/").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Assembles a command in the 100-character field. A command that does not fit is refused
// (false) rather than cut: the cut would name other files than the ones asked for.
bool assemble_command(std::span<char> field, std::initializer_list<std::string_view> pieces) {
  std::string command;
  for (const std::string_view piece : pieces) command += piece;
  if (command.size() > field.size()) return false;
  io::assign_text(field, command);
  return true;
}

}  // namespace

void renamefile(std::string_view oldname, std::string_view newname, bool& success) {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::string_view old_name = io::trimmed(oldname);
  const std::string_view new_name = io::trimmed(newname);

  if (same_existing_file(old_name, new_name)) {
    errorprocess::report_failure(
        {"Cannot rename ", old_name, " to ", new_name, ": both name the same file."});
    success = false;
    return;
  }

  const std::int32_t source = free_unit_from(RenameFirstUnit);
  const std::int32_t target = free_unit_from(source - 1);

  if (io::open_existing(source, old_name, io::FileAccess::ByteStream) != io::Success) {
    errorprocess::report_failure({"Error opening ", old_name, " for rename."});
    success = false;
    return;
  }
  filewasopened(source);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;

  if (io::open_existing(target, new_name, io::FileAccess::ByteStream) == io::Success) {
    io::close_or_exit(target, io::CloseMode::Delete);
  }
  io::open_new_or_exit(target, new_name, io::FileAccess::ByteStream);
  filewasopened(target);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;

  io::Status read_status = io::Success;
  if (!copy_bytes(source, target, read_status)) {
    errorprocess::report_failure("File I/O error while renaming file.");
    success = false;
    return;
  }

  io::close_or_exit(source, io::CloseMode::Keep);
  filewasclosed(source);
  io::close_or_exit(target, io::CloseMode::Keep);
  filewasclosed(target);

  // The old file goes only once the new one is complete and closed without error.
  if (read_status == io::EndOfFile) {
    delete_on_unit(source, old_name);
    success = true;
    return;
  }
  delete_on_unit(target, new_name);
  std::array<char, StatusTextLength> reason{};
  io::assign_text(reason, io::status_text(read_status));
  errorprocess::report_failure({"File Error: ", io::trimmed(io::text_of(reason))});
  success = false;
}

void rename_system(std::string_view oldname, std::string_view newname, bool& success) {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::string_view old_name = io::trimmed(oldname);
  const std::string_view new_name = io::trimmed(newname);
  success = false;
  if (!usable_in_command(old_name) || !usable_in_command(new_name)) return;

  // Both commands are assembled before either runs, so that a refused second command cannot
  // follow a first one that has already deleted the file of the new name.
  std::array<char, CommandFieldLength> delete_command{};
  std::array<char, CommandFieldLength> rename_command{};
  if (!assemble_command(delete_command, {"IF EXIST ", new_name, " DEL ", new_name, " > NUL"}) ||
      !assemble_command(rename_command, {"REN ", old_name, " ", new_name, " > NUL"})) {
    return;
  }
  // The interpreter's outcome is not ours to judge: the flag says the commands were handed over.
  static_cast<void>(io::run_command(io::trimmed(io::text_of(delete_command))));
  static_cast<void>(io::run_command(io::trimmed(io::text_of(rename_command))));
  success = true;
}

void deletefile(std::string_view filename) {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::string_view name = io::trimmed(filename);
  if (!io::file_exists(name)) return;
  const std::int32_t unit = free_unit_from(DeleteFirstUnit);
  if (unit < DeleteLowestUnit ||
      io::open_existing(unit, name, io::FileAccess::ByteStream) != io::Success ||
      io::close(unit, io::CloseMode::Delete) != io::Success) {
    errorprocess::report_failure({"Error deleting ", name});
  }
}

bool userwantstocancel() {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::int32_t unit = free_unit_from(CancelFirstUnit);
  const io::Status opened = io::open_existing(unit, CancelMarker, io::FileAccess::ByteStream);
  static_cast<void>(io::close(unit, io::CloseMode::Keep));
  if (opened != io::Success) return false;
  errorprocess::ErrorLevel = errorprocess::ErrorLevelCancel;
  return true;
}

}  // namespace wenloutil
