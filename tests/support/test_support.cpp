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
#endif

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"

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

std::wstring widened(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Quotes one argument by the rules the C runtime uses to split the command line back into argv:
// backslashes count only before a double quote, where each must be doubled.
void append_quoted(std::wstring& command_line, const std::wstring& argument) {
  if (!command_line.empty()) command_line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    command_line += argument;
    return;
  }
  command_line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    command_line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    command_line += c;
  }
  command_line.append(2 * backslashes, L'\\');
  command_line += L'"';
}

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
  {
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
    if (!::CreateProcessW(program_path.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                          nullptr, directory.c_str(), &startup, &process)) {
      throw std::runtime_error("cannot start " + program);
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &exit_code);
  }
  // A process ended by an exception (access violation and the like) exits with its NTSTATUS,
  // whose top bits are set; that is no normal exit.
  const int exit_status =
      (exit_code & 0xC0000000u) == 0xC0000000u ? -1 : static_cast<int>(exit_code);
  return collect(exit_status, paths);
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

ProgramResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const fs::path& directory, const RunOptions& options) {
  const CapturePaths paths = capture_paths(directory);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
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
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return collect(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, paths);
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
