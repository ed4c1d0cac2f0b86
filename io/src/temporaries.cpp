// The temporaries of replacing writes: made beside the file they replace, and those that killed
// runs left behind tidied away.
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "system.h"
#include "unit_table.h"

namespace wenlo::io::detail {
namespace {

// A temporary that a close could not remove, with the reason, for the report that follows; empty
// when there is none.
std::string left_temporary;

// The temporaries of `name` that a process no longer running left behind: `name`.<id>.tmp or
// `name`.<id>.<n>.tmp, a regular file, its process gone, and no lock on it.
void remove_left_temporaries(std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path target(name);
  const std::string prefix = target.filename().string() + ".";
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string entry_name = entry->path().filename().string();
    if (entry_name.size() <= prefix.size() + 4 ||
        entry_name.compare(0, prefix.size(), prefix) != 0 || !entry_name.ends_with(".tmp")) {
      continue;
    }
    // <id> or <id>.<n>, digits only.
    const std::string_view middle =
        std::string_view(entry_name).substr(prefix.size(), entry_name.size() - prefix.size() - 4);
    long id = 0;
    const auto [after_id, id_error] =
        std::from_chars(middle.data(), middle.data() + middle.size(), id);
    if (id_error != std::errc{} || after_id == middle.data()) continue;
    const std::string_view rest(after_id,
                                static_cast<std::size_t>(middle.data() + middle.size() - after_id));
    if (!rest.empty() && (rest.size() < 2 || rest[0] != '.' ||
                          rest.find_first_not_of("0123456789", 1) != std::string_view::npos)) {
      continue;
    }
    if (id == system::process_id() || !system::process_is_gone(id)) continue;
    std::error_code status_error;
    if (!fs::is_regular_file(fs::symlink_status(entry->path(), status_error))) continue;
    system::remove_if_unlocked(entry->path().string().c_str());
  }
}

}  // namespace

void note_left_temporary(const std::string& temporary) {
  left_temporary = temporary + " could not be removed: " + status_text(system::last_error());
}

std::string with_left_temporaries(std::string reason) {
  if (!left_temporary.empty()) reason += "; the temporary file " + left_temporary;
  left_temporary.clear();
  return reason;
}

Status create_temporary(std::string_view name, int& descriptor, std::string& temporary) {
  remove_left_temporaries(name);
  // The temporary sits beside the file, so that the final rename stays within one file system.
  const std::string stem = std::string(name) + "." + std::to_string(system::process_id());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem;
    if (attempt > 0) temporary.append(".").append(std::to_string(attempt));
    temporary.append(".tmp");
    descriptor = system::create_new(temporary.c_str());
    if (descriptor >= 0) {
      system::lock_for_writing(descriptor);
      return Success;
    }
    if (errno != EEXIST) return system::last_error();
  }
  return EEXIST;
}

}  // namespace wenlo::io::detail
