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

// Where the directory part of a name ends, to the interpreter that carries out the commands. On
// Windows a drive's colon counts as well; / starts a switch there and is refused in any name. The
// interpreter of the other systems takes / as the separator and, in a new name, \ as well, since
// the same command lines are meant for Windows.
#ifdef _WIN32
constexpr std::string_view OldNameSeparators = "\\:";
constexpr std::string_view NewNameSeparators = "\\:";
constexpr std::string_view CommandSpecials = " &|<>^%\"()*?,;=/";
#else
constexpr std::string_view OldNameSeparators = "/";
constexpr std::string_view NewNameSeparators = "/\\";
constexpr std::string_view CommandSpecials = " &|<>^%\"()*?,;=";
#endif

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

// Closes the new file of a copy. The I/O layer holds up to a buffer's worth of the copy back
// until the close, so a failing close is a failed write of the copy like any other, whatever the
// file's size; the partial file is then opened again on its unit (for reading: no write could
// succeed on it any more), so that the caller finds both units open, as after a write that
// failed during the copy.
bool close_copy(std::int32_t target, std::string_view name) {
  if (io::close(target, io::CloseMode::Keep) == io::Success) return true;
  static_cast<void>(io::open_existing(target, name));
  return false;
}

// Opens the file again on the unit and closes it with deletion; a failure ends the run.
void delete_on_unit(std::int32_t unit, std::string_view name) {
  io::open_existing_or_exit(unit, name);
  io::close_or_exit(unit, io::CloseMode::Delete);
}

// The name test of rename_system: a name goes into a command line as it stands, so it must be
// one plain word to the Windows command interpreter. Blanks, commas, semicolons and equal signs
// separate words there; & | < > ^ ( ) % " chain, redirect, group, expand or quote; * and ?
// would let DEL and REN act on every matching file, and on Windows / starts a switch (DEL x/S
// deletes in every subdirectory). Blanks in front are only extra separators.
bool usable_in_command(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  for (const char c : name.substr(first)) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return false;
    if (CommandSpecials.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// A name without the blanks in front, which only separate it from the word before.
std::string_view word_of(std::string_view name) {
  return name.substr(name.find_first_not_of(' '));
}

// A refusal of rename_system that guards a file: the flag is the routine's outcome and ErrorLevel
// stays 0 as after any call of it, while ErrorMessage tells a caller that shows it why.
void refuse_rename(std::string_view old_word, std::string_view new_word, std::string_view why) {
  errorprocess::report_failure({"Cannot rename ", old_word, " to ", new_word, ": ", why});
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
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

  if (io::open_existing(source, old_name) != io::Success) {
    errorprocess::report_failure({"Error opening ", old_name, " for rename."});
    success = false;
    return;
  }
  filewasopened(source);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;

  if (io::open_existing(target, new_name) == io::Success) {
    io::close_or_exit(target, io::CloseMode::Delete);
  }
  io::open_new_or_exit(target, new_name);
  filewasopened(target);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;

  io::Status read_status = io::Success;
  if (!copy_bytes(source, target, read_status) || !close_copy(target, new_name)) {
    errorprocess::report_failure("File I/O error while renaming file.");
    success = false;
    return;
  }
  filewasclosed(target);
  io::close_or_exit(source, io::CloseMode::Keep);
  filewasclosed(source);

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
  const std::string_view old_word = word_of(old_name);
  const std::string_view new_word = word_of(new_name);
  // REN gives the file its new name in its own directory and refuses a new name elsewhere, so
  // the file it would replace, the one DEL must remove, is the new name in the old one's
  // directory; a DEL of a new name that has a directory part would run before REN refuses it.
  if (new_word.find_first_of(NewNameSeparators) != std::string_view::npos) {
    refuse_rename(old_word, new_word, "the new name has a directory part.");
    return;
  }
  const std::string_view directory =
      old_word.substr(0, old_word.find_last_of(OldNameSeparators) + 1);
  const std::string_view new_blanks = new_name.substr(0, new_name.size() - new_word.size());

  // Both commands are assembled before either runs, so that a refused second command cannot
  // follow a first one that has already deleted the file of the new name.
  std::array<char, CommandFieldLength> delete_command{};
  std::array<char, CommandFieldLength> rename_command{};
  if (!assemble_command(delete_command, {"IF EXIST ", new_blanks, directory, new_word, " DEL ",
                                         new_blanks, directory, new_word, " > NUL"}) ||
      !assemble_command(rename_command, {"REN ", old_name, " ", new_name, " > NUL"})) {
    return;
  }
  // DEL runs whatever REN does afterwards: when REN cannot rename, because there is no old file
  // or because it is the file DEL removed, the file of the new name would be lost.
  std::error_code ignored;
  if (!std::filesystem::exists(std::filesystem::symlink_status(old_word, ignored))) {
    refuse_rename(old_word, new_word, std::string(old_word) + " does not exist.");
    return;
  }
  if (same_existing_file(old_word, std::string(directory) + std::string(new_word))) {
    refuse_rename(old_word, new_word, "both name the same file.");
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
  // Only a name without any entry is no error: a directory or a link to nothing is there and is
  // not deleted, which the caller must learn.
  if (!io::entry_exists(name)) return;
  const std::int32_t unit = free_unit_from(DeleteFirstUnit);
  if (unit < DeleteLowestUnit || io::open_existing(unit, name) != io::Success ||
      io::close(unit, io::CloseMode::Delete) != io::Success) {
    errorprocess::report_failure({"Error deleting ", name});
  }
}

bool userwantstocancel() {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::int32_t unit = free_unit_from(CancelFirstUnit);
  const io::Status opened = io::open_existing(unit, CancelMarker);
  static_cast<void>(io::close(unit, io::CloseMode::Keep));
  if (opened != io::Success) return false;
  errorprocess::ErrorLevel = errorprocess::ErrorLevelCancel;
  return true;
}

}  // namespace wenloutil
