#include "support/test_support.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "windows_command_line.h"

namespace testing_support {

std::string error_message() {
  return std::string(wenlo::io::trimmed(wenlo::io::text_of(errorprocess::ErrorMessage)));
}

void clear_error_message() {
  wenlo::io::assign_text(errorprocess::ErrorMessage, "");
}
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
long process_id() {
  return static_cast<long>(::_getpid());
}
#else
long process_id() {
  return static_cast<long>(::getpid());
}
#endif

struct CapturePaths {
  fs::path output;
  fs::path error;
};

// The captured output goes beside the directory, so that the program sees only its own files.
CapturePaths capture_paths(const fs::path& directory) {
  return {directory.parent_path() / (directory.filename().string() + ".out"),
          directory.parent_path() / (directory.filename().string() + ".err")};
}

ProgramResult collect(int exit_status, const CapturePaths& paths) {
  ProgramResult result;
  result.exit_status = exit_status;
  result.standard_output = read_file(paths.output);
  result.standard_error = read_file(paths.error);
  fs::remove(paths.output);
  fs::remove(paths.error);
  return result;
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() {
  static std::atomic<int> counter{0};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate =
        base / ("wenlo-test-" + std::to_string(process_id()) + "-" + std::to_string(counter++));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TemporaryDirectory::write(std::string_view name, std::string_view content) const {
  write_file(path_ / name, content);
}

std::string TemporaryDirectory::read(std::string_view name) const {
  return read_file(path_ / name);
}

bool TemporaryDirectory::exists(std::string_view name) const {
  return fs::exists(path_ / name);
}

CurrentDirectory::CurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
  fs::current_path(directory);
}

CurrentDirectory::~CurrentDirectory() {
  fs::current_path(previous_);
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

#ifdef _WIN32

namespace {

using lumping::append_quoted;
using lumping::widened;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Sets variables in this process's environment for the life of the object, for a program started
// meanwhile to inherit, and puts the earlier values back afterwards.
class EnvironmentOverride {
 public:
  explicit EnvironmentOverride(const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables) {
      const std::wstring wide_name = widened(name);
      saved_.emplace_back(wide_name, current_value(wide_name));
      ::SetEnvironmentVariableW(wide_name.c_str(), widened(value).c_str());
    }
  }
  ~EnvironmentOverride() {
    for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
      ::SetEnvironmentVariableW(entry->first.c_str(),
                                entry->second ? entry->second->c_str() : nullptr);
    }
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  static std::optional<std::wstring> current_value(const std::wstring& name) {
    const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return value;
  }

  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

HANDLE inheritable_file(const wchar_t* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const fs::path& directory, const RunOptions& options) {
  if (options.file_size_limit) {
    throw std::logic_error("a file-size limit is not available on Windows");
  }
  const CapturePaths paths = capture_paths(directory);
  const std::wstring program_path = fs::absolute(fs::path(program)).wstring();
  std::wstring command_line;
  append_quoted(command_line, program_path);
  for (const std::string& argument : arguments) append_quoted(command_line, widened(argument));

  DWORD exit_code = 0;
  bool timed_out = false;
  {
    const EnvironmentOverride environment(options.environment);
    // Our copies of the standard handles must be closed before the files are read and removed.
    const Handle input(inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING));
    const Handle output(inheritable_file(paths.output.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    const Handle error(inheritable_file(paths.error.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    if (!input.valid() || !output.valid() || !error.valid()) {
      throw std::runtime_error("cannot open the files for the program's standard streams");
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION process{};
    // Under wine, with many test programs starting processes at once, a start now and then fails
    // for a moment; a few more tries tell that apart from a program that cannot start at all.
    bool started = false;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
      started = ::CreateProcessW(program_path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                 0, nullptr, directory.c_str(), &startup, &process) != 0;
      if (!started) start_error = ::GetLastError();
    }
    if (!started) {
      throw std::runtime_error("cannot start " + program + " (Windows error " +
                               std::to_string(start_error) + ")");
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    const DWORD limit =
        options.time_limit ? static_cast<DWORD>(options.time_limit->count()) : INFINITE;
    if (::WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, 1);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      timed_out = true;
    }
    ::GetExitCodeProcess(process.hProcess, &exit_code);
  }
  // A process ended by an exception (access violation and the like) exits with its NTSTATUS,
  // whose top bits are set; that is no normal exit.
  const int exit_status =
      (exit_code & 0xC0000000u) == 0xC0000000u || timed_out ? -1 : static_cast<int>(exit_code);
  ProgramResult result = collect(exit_status, paths);
  result.timed_out = timed_out;
  return result;
}

std::string native_lines(std::string_view text) {
  std::string native;
  native.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') native += '\r';
    native += c;
  }
  return native;
}

#else

namespace {

// This process's environment with the options' variables set; made before the fork, since the
// child may do little more than system calls until it executes the program.
std::vector<std::string> child_environment(const RunOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const bool replaced = std::any_of(
        options.environment.begin(), options.environment.end(), [&](const auto& variable) {
          return text.size() > variable.first.size() && text.starts_with(variable.first) &&
                 text[variable.first.size()] == '=';
        });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for the child; past the time limit it is killed. Polling with growing pauses keeps a
// short run's wait short without a signal handler in the test process.
int wait_for(pid_t child, std::optional<std::chrono::milliseconds> time_limit, bool& timed_out) {
  const auto deadline =
      std::chrono::steady_clock::now() + time_limit.value_or(std::chrono::milliseconds::zero());
  auto pause = std::chrono::microseconds(100);
  int wait_status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &wait_status, time_limit ? WNOHANG : 0);
    if (ended == child) return wait_status;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (ended == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(child, SIGKILL);
        timed_out = true;
        time_limit.reset();  // now wait for it to end
        continue;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
  }
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const fs::path& directory, const RunOptions& options) {
  const CapturePaths paths = capture_paths(directory);
  std::vector<std::string> argument_texts{program};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointers_to(argument_texts);
  std::vector<std::string> environment_texts = child_environment(options);
  std::vector<char*> envp = pointers_to(environment_texts);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(paths.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = ::open(paths.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || error < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(error, 2);
    if (options.file_size_limit) {
      const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                         static_cast<rlim_t>(*options.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  bool timed_out = false;
  const int wait_status = wait_for(child, options.time_limit, timed_out);
  ProgramResult result = collect(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, paths);
  result.timed_out = timed_out;
  return result;
}

std::string native_lines(std::string_view text) {
  return std::string(text);
}

#endif

ProgramResult run_program(const std::string& program, const fs::path& directory,
                          const RunOptions& options) {
  return run_program(program, {}, directory, options);
}

}  // namespace testing_support
