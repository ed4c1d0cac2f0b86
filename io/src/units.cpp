#include "io/units.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "io/console.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wenlo::io {
namespace {

constexpr std::size_t BufferBytes = 64 * 1024;

// ---- The few system calls the layer needs, in one place per platform. ----

#ifdef _WIN32
// Binary: the layer sees the bytes as they are and writes its own line ends. Not inherited, so
// that a program started meanwhile (the command interpreter) holds no unit's file open.
constexpr int ReadFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
constexpr int CreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
int system_open(const char* name, int flags) {
  return _open(name, flags, _S_IREAD | _S_IWRITE);
}
long system_read(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long system_write(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int system_close(int fd) {
  return _close(fd);
}
int system_sync(int fd) {
  return _commit(fd);
}
int system_remove(const char* name) {
  return _unlink(name);
}
int system_replace(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = EACCES;
  return -1;
}
bool path_exists(const char* name) {
  struct _stat64 info {};
  return _stat64(name, &info) == 0;
}
bool is_directory(const char* name) {
  struct _stat64 info {};
  return _stat64(name, &info) == 0 && (info.st_mode & _S_IFDIR) != 0;
}
bool entry_there(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}
// Opens an existing file to read; Windows has no FIFOs among the files a name opens, but a
// device name (CON, NUL) opens as a character device.
Status open_regular(const char* name, int& descriptor) {
  // Windows refuses to open a directory as a file (EACCES); say what it is instead.
  if (is_directory(name)) {
    descriptor = -1;
    return EISDIR;
  }
  descriptor = _open(name, ReadFlags);
  if (descriptor < 0) return errno > 0 ? errno : EIO;
  struct _stat64 info {};
  if (_fstat64(descriptor, &info) != 0 || (info.st_mode & _S_IFREG) == 0) {
    _close(descriptor);
    descriptor = -1;
    return (info.st_mode & _S_IFDIR) != 0 ? EISDIR : NotRegularFile;
  }
  return Success;
}
long process_id() {
  return _getpid();
}
bool process_is_gone(long id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return gone;
}
// Windows keeps a file that is open from being removed, so a temporary still written is safe.
void lock_for_writing(int) {}
bool remove_if_unlocked(const char* name) {
  return _unlink(name) == 0;
}
constexpr std::string_view LineEnd = "\r\n";
#else
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC;
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
int system_open(const char* name, int flags) {
  return ::open(name, flags, 0666);
}
long system_read(int fd, char* data, std::size_t size) {
  return ::read(fd, data, size);
}
long system_write(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
int system_close(int fd) {
  return ::close(fd);
}
int system_sync(int fd) {
  return ::fsync(fd);
}
int system_remove(const char* name) {
  return ::unlink(name);
}
int system_replace(const char* from, const char* to) {
  return ::rename(from, to);
}
bool path_exists(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0;
}
bool is_directory(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}
bool entry_there(const char* name) {
  struct stat info {};
  return ::lstat(name, &info) == 0;
}
// Opens without blocking, so that a FIFO cannot hold the open up, and keeps only a regular file;
// its reads then block as usual.
Status open_regular(const char* name, int& descriptor) {
  descriptor = ::open(name, ReadFlags | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return errno > 0 ? errno : EIO;
  struct stat info {};
  Status status = Success;
  if (::fstat(descriptor, &info) != 0) {
    status = errno > 0 ? errno : EIO;
  } else if (S_ISDIR(info.st_mode)) {
    status = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    status = NotRegularFile;
  } else if (const int flags = ::fcntl(descriptor, F_GETFL);
             flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    status = errno > 0 ? errno : EIO;
  }
  if (status != Success) {
    ::close(descriptor);
    descriptor = -1;
  }
  return status;
}
long process_id() {
  return static_cast<long>(::getpid());
}
bool process_is_gone(long id) {
  return id > 0 && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}
// A replacing write holds a lock on its temporary for as long as it writes, so that a run that
// looks for temporaries left behind can tell a live one from a dead one even where the process
// ids of the two runs do not say it (another machine on a shared disk, another pid namespace).
void lock_for_writing(int descriptor) {
  ::flock(descriptor, LOCK_EX | LOCK_NB);
}
bool remove_if_unlocked(const char* name) {
  const int descriptor = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat info {};
  bool removed = false;
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
      ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    removed = ::unlink(name) == 0;
  }
  ::close(descriptor);
  return removed;
}
constexpr std::string_view LineEnd = "\n";
#endif

Status last_error() {
  return errno > 0 ? errno : EIO;
}

struct UnitFile {
  int descriptor = -1;
  std::string name;
  std::string temporary;  // set while a replacing write goes to a temporary file
  bool writing = false;
  std::vector<char> buffer;
  std::size_t begin = 0;  // reading: first unread byte; writing: unused
  std::size_t end = 0;    // reading: end of the bytes read; writing: bytes waiting
  bool at_end_of_file = false;
  Status write_failure = Success;  // the first failed write; later writes fail the same way
  std::int64_t lines_read = 0;
  bool last_line_unterminated = false;
  bool synced = false;  // writing: every byte written so far has reached the disk

  void reset() {
    descriptor = -1;
    name.clear();
    temporary.clear();
    writing = false;
    begin = end = 0;
    at_end_of_file = false;
    write_failure = Success;
    lines_read = 0;
    last_line_unterminated = false;
    synced = false;
  }
};

// One slot per unit number; a closed unit's object is kept as a spare, so that opening file
// after file reuses one buffer instead of allocating a new one each time.
std::array<std::unique_ptr<UnitFile>, MaxUnit + 1> units;
std::unique_ptr<UnitFile> spare;

// Both ends count: the table has MaxUnit + 1 slots, so 0 and MaxUnit are units and -1 is none.
bool valid_unit(std::int32_t unit) {
  return unit >= 0 && unit <= MaxUnit;
}

UnitFile* find(std::int32_t unit) {
  return valid_unit(unit) ? units[static_cast<std::size_t>(unit)].get() : nullptr;
}

// A name handed to the system must not hold a zero character: the system would see a shorter
// name and act on another file.
bool usable_name(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

Status attach(std::int32_t unit, int descriptor, std::string_view name, bool writing,
              std::string temporary = {}) {
  std::unique_ptr<UnitFile> file = spare ? std::move(spare) : std::make_unique<UnitFile>();
  file->reset();
  file->descriptor = descriptor;
  file->name.assign(name);
  file->temporary = std::move(temporary);
  file->writing = writing;
  if (file->buffer.size() < BufferBytes) file->buffer.resize(BufferBytes);
  units[static_cast<std::size_t>(unit)] = std::move(file);
  return Success;
}

// Closes nothing, so the descriptor must be closed before. The object becomes the spare if there
// is none and is destroyed otherwise; pointers from find and views of the name must not be used
// afterwards.
void release(std::int32_t unit) {
  std::unique_ptr<UnitFile>& slot = units[static_cast<std::size_t>(unit)];
  if (!spare) spare = std::move(slot);
  slot.reset();
}

// Called before the file system is touched, so that a bad or busy unit number creates no file.
Status check_unit_free(std::int32_t unit) {
  if (!valid_unit(unit)) return EBADF;
  if (find(unit) != nullptr) return EBUSY;
  return Success;
}

Status flush(UnitFile& file) {
  std::size_t written = 0;
  while (file.write_failure == Success && written < file.end) {
    const long count =
        system_write(file.descriptor, file.buffer.data() + written, file.end - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      file.write_failure = count == 0 ? ENOSPC : last_error();
    }
  }
  file.end = 0;
  return file.write_failure;
}

// Flushes only when the buffer is full and more bytes are still to come, so Success means
// accepted, not written: a disk error may first show in a later call. With room for 10 bytes and
// 25 to store, 10 are copied, the full buffer is flushed and the other 15 start it anew.
Status append(UnitFile& file, const char* data, std::size_t size) {
  if (!file.writing) return EBADF;
  // New bytes undo an earlier sync, so that finish_writing flushes and syncs again.
  if (size > 0) file.synced = false;
  while (size > 0) {
    if (file.write_failure != Success) return file.write_failure;
    if (file.end == file.buffer.size() && flush(file) != Success) return file.write_failure;
    const std::size_t room = std::min(size, file.buffer.size() - file.end);
    std::memcpy(file.buffer.data() + file.end, data, room);
    file.end += room;
    data += room;
    size -= room;
  }
  return file.write_failure;
}

// Makes more bytes available after `end`, keeping the unread ones; grows the buffer only for a
// line that does not fit it, up to MaxLineBytes. Returns Success when bytes were added, EndOfFile
// at the end of the file (then and on every later call), LineTooLong, or the system error of a
// failed read.
Status refill(UnitFile& file) {
  if (file.at_end_of_file) return EndOfFile;
  if (file.begin > 0) {
    std::memmove(file.buffer.data(), file.buffer.data() + file.begin, file.end - file.begin);
    file.end -= file.begin;
    file.begin = 0;
  }
  if (file.end == file.buffer.size()) {
    // The unread bytes fill the buffer: one line does not fit it.
    if (file.buffer.size() >= MaxLineBytes) return LineTooLong;
    try {
      file.buffer.resize(std::min(file.buffer.size() * 2, MaxLineBytes));
    } catch (const std::bad_alloc&) {
      return ENOMEM;
    }
  }
  for (;;) {
    const long count =
        system_read(file.descriptor, file.buffer.data() + file.end, file.buffer.size() - file.end);
    if (count > 0) {
      file.end += static_cast<std::size_t>(count);
      return Success;
    }
    if (count == 0) {
      file.at_end_of_file = true;
      return EndOfFile;
    }
    if (errno != EINTR) return last_error();
  }
}

// A temporary that a close could not remove, with the reason, for the report that follows; empty
// when there is none.
std::string left_temporary;

void note_left_temporary(const std::string& temporary) {
  left_temporary = temporary + " could not be removed: " + status_text(last_error());
}

// The report's reason, and the temporary that is left, if one is.
std::string with_left_temporary(std::string reason) {
  if (!left_temporary.empty()) reason += "; the temporary file " + left_temporary;
  left_temporary.clear();
  return reason;
}

[[noreturn]] void exit_for_unit(std::int32_t unit, std::string_view what, Status status) {
  UnitFile* file = find(unit);
  std::string name = file != nullptr ? file->name : std::string("unit ") + std::to_string(unit);
  std::string reason(what);
  if (status == EndOfFile && file != nullptr && !file->writing) {
    reason = "unexpected end of file before line " + std::to_string(file->lines_read + 1);
  } else if (status == LineTooLong && file != nullptr && !file->writing) {
    if (!reason.empty()) reason += ": ";
    reason += "line " + std::to_string(file->lines_read + 1) + " is longer than " +
              std::to_string(MaxLineBytes) + " bytes";
  } else {
    if (!reason.empty()) reason += ": ";
    reason += status_text(status);
  }
  if (file != nullptr) close(unit, file->temporary.empty() ? CloseMode::Keep : CloseMode::Delete);
  exit_with_report(name, with_left_temporary(reason));
}

[[noreturn]] void exit_for_name(std::string_view name, std::string_view what, Status status) {
  exit_with_report(name, with_left_temporary(std::string(what) + ": " + status_text(status)));
}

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
    if (id == process_id() || !process_is_gone(id)) continue;
    std::error_code status_error;
    if (!fs::is_regular_file(fs::symlink_status(entry->path(), status_error))) continue;
    remove_if_unlocked(entry->path().string().c_str());
  }
}

}  // namespace

bool unit_in_use(std::int32_t unit) {
  return find(unit) != nullptr;
}

bool entry_exists(std::string_view name) {
  if (!usable_name(name)) return false;
  const std::string path(name);
  return entry_there(path.c_str());
}

bool file_exists(std::string_view name) {
  if (!usable_name(name)) return false;
  const std::string path(name);
  return path_exists(path.c_str()) && !is_directory(path.c_str());
}

// The view points into the unit's own name and goes stale when the unit is closed. A free unit
// gives an empty view.
std::string_view unit_file_name(std::int32_t unit) {
  const UnitFile* file = find(unit);
  return file != nullptr ? std::string_view(file->name) : std::string_view();
}

std::string status_text(Status status) {
  switch (status) {
    case Success:
      return "success";
    case EndOfFile:
      return "end of file";
    case BadRecord:
      return "unreadable record";
    case NotRegularFile:
      return "not a regular file";
    case LineTooLong:
      return "a line longer than " + std::to_string(MaxLineBytes) + " bytes";
    default:
      return std::strerror(status);
  }
}

Status open_existing(std::int32_t unit, std::string_view name, FileAccess /*access*/) {
  if (const Status free = check_unit_free(unit); free != Success) return free;
  if (!usable_name(name)) return ENOENT;
  const std::string path(name);
  int descriptor = -1;
  if (const Status opened = open_regular(path.c_str(), descriptor); opened != Success) {
    return opened;
  }
  return attach(unit, descriptor, name, false);
}

Status open_new(std::int32_t unit, std::string_view name, FileAccess /*access*/) {
  if (const Status free = check_unit_free(unit); free != Success) return free;
  if (!usable_name(name)) return EINVAL;
  const std::string path(name);
  const int descriptor = system_open(path.c_str(), CreateFlags);
  if (descriptor < 0) return last_error();
  return attach(unit, descriptor, name, true);
}

Status open_replacing(std::int32_t unit, std::string_view name) {
  if (const Status free = check_unit_free(unit); free != Success) return free;
  if (!usable_name(name)) return EINVAL;
  remove_left_temporaries(name);
  // The temporary sits beside the file, so that the final rename stays within one file system.
  const std::string stem = std::string(name) + "." + std::to_string(process_id());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = stem;
    if (attempt > 0) temporary.append(".").append(std::to_string(attempt));
    temporary.append(".tmp");
    const int descriptor = system_open(temporary.c_str(), CreateFlags);
    if (descriptor >= 0) {
      lock_for_writing(descriptor);
      return attach(unit, descriptor, name, true, std::move(temporary));
    }
    if (errno != EEXIST) return last_error();
  }
  return EEXIST;
}

Status sync(std::int32_t unit) {
  UnitFile* file = find(unit);
  if (file == nullptr || !file->writing) return EBADF;
  Status status = flush(*file);
  if (status == Success && system_sync(file->descriptor) != 0) status = last_error();
  file->synced = status == Success;
  return status;
}

Status close(std::int32_t unit, CloseMode mode) {
  UnitFile* file = find(unit);
  if (file == nullptr) return Success;
  Status status = Success;
  if (file->writing && mode == CloseMode::Keep && !file->synced) {
    status = flush(*file);
    // A written file is on the disk when its close succeeds: the lumped file before it replaces
    // the old one, a copy before its source is deleted.
    if (status == Success && system_sync(file->descriptor) != 0) {
      status = last_error();
    }
  }
  if (system_close(file->descriptor) != 0 && status == Success) status = last_error();
  if (!file->temporary.empty()) {
    if (mode == CloseMode::Keep && status == Success &&
        system_replace(file->temporary.c_str(), file->name.c_str()) != 0) {
      status = last_error();
    }
    if ((mode == CloseMode::Delete || status != Success) &&
        system_remove(file->temporary.c_str()) != 0) {
      note_left_temporary(file->temporary);
    }
  } else if (mode == CloseMode::Delete && system_remove(file->name.c_str()) != 0 &&
             status == Success) {
    status = last_error();
  }
  release(unit);
  return status;
}

Status read_line(std::int32_t unit, std::string_view& line) {
  UnitFile* file = find(unit);
  if (file == nullptr || file->writing) return EBADF;
  std::size_t searched = file->begin;
  for (;;) {
    const char* data = file->buffer.data();
    const void* newline = std::memchr(data + searched, '\n', file->end - searched);
    if (newline != nullptr) {
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      std::size_t length = stop - file->begin;
      if (length > 0 && data[stop - 1] == '\r') --length;
      line = std::string_view(data + file->begin, length);
      file->begin = stop + 1;
      ++file->lines_read;
      return Success;
    }
    searched = file->end - file->begin;  // offsets after refill moves the unread bytes down
    const Status status = refill(*file);
    if (status == EndOfFile) {
      if (file->begin == file->end) return EndOfFile;
      // A last line without a line end; a CR standing last is taken as a cut-off CR LF.
      std::size_t length = file->end - file->begin;
      if (file->buffer[file->begin + length - 1] == '\r') --length;
      line = std::string_view(file->buffer.data() + file->begin, length);
      file->begin = file->end;
      ++file->lines_read;
      file->last_line_unterminated = true;
      return Success;
    }
    if (status != Success) return status;
  }
}

LineReader::LineReader(std::int32_t unit) : unit_(unit) {
  take_up();
}

LineReader::~LineReader() {
  hand_back();
}

void LineReader::take_up() {
  const UnitFile* file = find(unit_);
  if (file == nullptr || file->writing) {
    base_ = position_ = stop_ = nullptr;  // every line then goes through read_line, as EBADF
    return;
  }
  base_ = file->buffer.data();
  position_ = base_ + file->begin;
  stop_ = base_ + file->end;
}

void LineReader::hand_back() {
  UnitFile* file = find(unit_);
  if (base_ == nullptr || file == nullptr) return;
  file->begin = static_cast<std::size_t>(position_ - base_);
  file->lines_read += lines_;
  lines_ = 0;
}

Status LineReader::next_from_unit(std::string_view& line) {
  hand_back();
  const Status status = read_line(unit_, line);
  take_up();  // the refill may have moved the bytes; the line's view stays where read_line put it
  return status;
}

bool last_line_unterminated(std::int32_t unit) {
  const UnitFile* file = find(unit);
  return file != nullptr && file->last_line_unterminated;
}

// Leaves byte unchanged on failure, the end of the file included.
Status read_byte(std::int32_t unit, unsigned char& byte) {
  UnitFile* file = find(unit);
  if (file == nullptr || file->writing) return EBADF;
  if (file->begin == file->end) {
    if (const Status status = refill(*file); status != Success) return status;
  }
  byte = static_cast<unsigned char>(file->buffer[file->begin++]);
  return Success;
}

Status write_line(std::int32_t unit, std::string_view line) {
  UnitFile* file = find(unit);
  if (file == nullptr) return EBADF;
  if (const Status status = append(*file, line.data(), line.size()); status != Success) {
    return status;
  }
  return append(*file, LineEnd.data(), LineEnd.size());
}

Status write_bytes(std::int32_t unit, std::span<const unsigned char> bytes) {
  UnitFile* file = find(unit);
  if (file == nullptr) return EBADF;
  return append(*file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void open_existing_or_exit(std::int32_t unit, std::string_view name, FileAccess access) {
  if (const Status status = open_existing(unit, name, access); status != Success) {
    exit_for_name(name, "cannot open", status);
  }
}

bool open_existing_if_there_or_exit(std::int32_t unit, std::string_view name, FileAccess access) {
  const Status status = open_existing(unit, name, access);
  if (status == Success) return true;
  if (status == ENOENT && !entry_exists(name)) return false;
  exit_for_name(name, "cannot open", status);
}

void open_new_or_exit(std::int32_t unit, std::string_view name, FileAccess access) {
  if (const Status status = open_new(unit, name, access); status != Success) {
    exit_for_name(name, "cannot create", status);
  }
}

void open_replacing_or_exit(std::int32_t unit, std::string_view name) {
  if (const Status status = open_replacing(unit, name); status != Success) {
    exit_for_name(name, "cannot create", status);
  }
}

void close_or_exit(std::int32_t unit, CloseMode mode) {
  // Both are read before the close, after which the unit is free and neither can be looked up.
  const std::string name(unit_file_name(unit));
  const bool writing = find(unit) != nullptr && find(unit)->writing;
  if (const Status status = close(unit, mode); status != Success) {
    exit_for_name(name, writing && mode == CloseMode::Keep ? "cannot write" : "cannot close",
                  status);
  }
}

std::string_view read_line_or_exit(std::int32_t unit) {
  std::string_view line;
  // The end of the file is a failure here too, which exit_for_unit words as the line that was
  // expected.
  if (const Status status = read_line(unit, line); status != Success) {
    exit_for_unit(unit, "cannot read", status);
  }
  return line;
}

void write_line_or_exit(std::int32_t unit, std::string_view line) {
  if (const Status status = write_line(unit, line); status != Success) {
    exit_for_unit(unit, "cannot write", status);
  }
}

void exit_with_unit_report(std::int32_t unit, Status status) {
  const UnitFile* file = find(unit);
  exit_for_unit(unit, file != nullptr && file->writing ? "cannot write" : "cannot read", status);
}

}  // namespace wenlo::io
