#include "basins.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "basins_console.h"
#include "command_line.h"
#include "io/console.h"
#include "windows_command_line.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;
#endif

namespace lumping {
namespace {

using Clock = std::chrono::steady_clock;

// How often a progress bar on a terminal is redrawn while no basin ends, for its clock.
constexpr std::chrono::milliseconds TickInterval{1000};

// Runs the basins' processes, each given its argument list, at most `jobs` at once, started in
// the order of the lists; `finished` is called as each one ends, and `tick` at least every
// TickInterval while none does (when asked for). Both are called on this thread only.
struct ProcessBatch {
  std::vector<std::vector<std::string>> arguments;  // of each basin, without the program
  bool keep_output = false;
  std::size_t jobs = 1;
  bool ticks = false;
  std::function<void(std::size_t basin, BasinOutcome&& process)> finished;
  std::function<void()> tick;
};

std::string remembered_argv0;

// ---------------------------------------------------------------------------------------------
// The processes, POSIX: posix_spawn with the standard error (and with --check the standard
// output) on pipes, read through poll until both reach their end, then waitpid. Every descriptor
// this process opens is close-on-exec, so that no child holds another's pipe open.
#ifndef _WIN32

// The program to start again: on Linux the running executable itself, even if its file was
// replaced meanwhile; elsewhere argv[0] as it was resolved at start.
std::string program_to_start() {
  if (::access("/proc/self/exe", X_OK) == 0) return "/proc/self/exe";
  return remembered_argv0;
}

std::string error_text(int number) {
  return std::error_code(number, std::generic_category()).message();
}

class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

struct RunningProcess {
  std::size_t basin = 0;
  pid_t pid = -1;
  int error_pipe = -1;   // our end of its standard error, -1 after its end
  int output_pipe = -1;  // our end of its standard output (--check), -1 after its end or without
  BasinOutcome process;
};

void close_descriptor(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// Starts the basin's process; false with errno set when it could not be started.
bool start_process(const std::string& program, const std::vector<std::string>& arguments,
                   bool keep_output, RunningProcess& running) {
  std::array<int, 2> error_pipe{-1, -1};
  std::array<int, 2> output_pipe{-1, -1};
  const auto close_all = [&] {
    const int saved = errno;
    for (int& descriptor : error_pipe) close_descriptor(descriptor);
    for (int& descriptor : output_pipe) close_descriptor(descriptor);
    errno = saved;
  };
  // pipe2 (Linux, the BSDs) makes both ends close-on-exec as they are made: no later basin's
  // process inherits them, and only this one gets its write ends, as its standard streams.
  if (::pipe2(error_pipe.data(), O_CLOEXEC) != 0 ||
      (keep_output && ::pipe2(output_pipe.data(), O_CLOEXEC) != 0)) {
    close_all();
    return false;
  }
  FileActions actions;
  // The basin's process reads nothing from the console; its progress texts go nowhere.
  ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  if (keep_output) {
    ::posix_spawn_file_actions_adddup2(actions.get(), output_pipe[1], 1);
  } else {
    ::posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  }
  ::posix_spawn_file_actions_adddup2(actions.get(), error_pipe[1], 2);
  // Its argv[0] is this one's, so that a process list shows it as lump.
  std::vector<std::string> texts{remembered_argv0.empty() ? program : remembered_argv0};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (error != 0) {
    errno = error;
    close_all();
    return false;
  }
  close_descriptor(error_pipe[1]);
  close_descriptor(output_pipe[1]);
  running.pid = pid;
  running.error_pipe = error_pipe[0];
  running.output_pipe = output_pipe[0];
  return true;
}

// Reads what is there on one of a process's pipes; closes our end at its end (or on a failed
// read, after which nothing more would come).
void read_some(int& descriptor, std::string& into) {
  std::array<char, 65536> buffer;
  const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
  if (count > 0) {
    into.append(buffer.data(), static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    close_descriptor(descriptor);
  }
}

void wait_for_end(RunningProcess& running) {
  int wait_status = 0;
  pid_t ended = -1;
  do {
    ended = ::waitpid(running.pid, &wait_status, 0);
  } while (ended < 0 && errno == EINTR);
  BasinOutcome& process = running.process;
  if (ended < 0) {
    process.status = wenlo::io::ReportExitStatus;
    process.failure = "cannot wait for its process: " + error_text(errno);
  } else if (WIFEXITED(wait_status)) {
    process.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    const char* const name = ::strsignal(signal);
    process.status = wenlo::io::ReportExitStatus;
    process.failure = "killed by signal " + std::to_string(signal) +
                      (name != nullptr ? " (" + std::string(name) + ")" : std::string());
  }
}

void run_processes(const ProcessBatch& batch) {
  const std::string program = program_to_start();
  std::vector<RunningProcess> running;
  std::size_t next = 0;
  const std::size_t count = batch.arguments.size();
  while (next < count || !running.empty()) {
    // A process that cannot be started for want of descriptors or processes waits until one of
    // those running ends; alone, it fails.
    bool starved = false;
    while (!starved && next < count && running.size() < batch.jobs) {
      RunningProcess started;
      started.basin = next;
      if (start_process(program, batch.arguments[next], batch.keep_output, started)) {
        running.push_back(std::move(started));
        ++next;
        continue;
      }
      const int error = errno;
      if (!running.empty() && (error == EMFILE || error == ENFILE || error == EAGAIN)) {
        starved = true;
        continue;
      }
      BasinOutcome failed;
      failed.status = wenlo::io::ReportExitStatus;
      failed.failure = "cannot start " + program + ": " + error_text(error);
      batch.finished(next++, std::move(failed));
    }
    if (running.empty()) continue;

    std::vector<pollfd> watched;
    for (const RunningProcess& process : running) {
      if (process.error_pipe >= 0) watched.push_back({process.error_pipe, POLLIN, 0});
      if (process.output_pipe >= 0) watched.push_back({process.output_pipe, POLLIN, 0});
    }
    if (!watched.empty()) {
      const int timeout = batch.ticks ? static_cast<int>(TickInterval.count()) : -1;
      const int ready = ::poll(watched.data(), watched.size(), timeout);
      if (ready == 0) batch.tick();
      if (ready < 0 && errno != EINTR && errno != EAGAIN) {
        // poll itself failed: no more is read, and each process is waited for as it ends.
        for (RunningProcess& process : running) {
          close_descriptor(process.error_pipe);
          close_descriptor(process.output_pipe);
        }
      } else if (ready <= 0) {
        continue;  // a time-out, or a signal came in between
      }
      for (const pollfd& entry : watched) {
        if (entry.revents == 0) continue;
        for (RunningProcess& process : running) {
          if (process.error_pipe == entry.fd)
            read_some(process.error_pipe, process.process.standard_error);
          if (process.output_pipe == entry.fd)
            read_some(process.output_pipe, process.process.standard_output);
        }
      }
    }
    // A process whose pipes have both reached their end has ended or is about to.
    for (auto process = running.begin(); process != running.end();) {
      if (process->error_pipe >= 0 || process->output_pipe >= 0) {
        ++process;
        continue;
      }
      wait_for_end(*process);
      const std::size_t basin = process->basin;
      BasinOutcome ended = std::move(process->process);
      process = running.erase(process);
      batch.finished(basin, std::move(ended));
    }
  }
}

#else
// ---------------------------------------------------------------------------------------------
// The processes, Windows: CreateProcessW with the standard error (and with --check the standard
// output) on pipes, each process waited for by a thread of its own that reads its pipes to their
// end; the threads hand what they collected to this one, which alone writes to the console.

std::string narrowed(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

std::wstring program_to_start() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return widened(remembered_argv0);
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string system_error_text(DWORD code) {
  return std::error_code(static_cast<int>(code), std::system_category()).message();
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE* receive() { return &handle_; }
  void reset() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

void read_to_end(HANDLE pipe, std::string& into) {
  std::array<char, 65536> buffer;
  DWORD count = 0;
  while (::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) &&
         count > 0) {
    into.append(buffer.data(), count);
  }
}

// Inheritable handles exist only while a process is being created, under this lock, so that a
// process started by another thread meanwhile inherits none of them and no pipe is held open by
// a process it does not belong to.
std::mutex creation_lock;

BasinOutcome run_process(const std::wstring& program, const std::vector<std::string>& arguments,
                         bool keep_output) {
  BasinOutcome process;
  std::wstring command_line;
  append_quoted(command_line, program);
  for (const std::string& argument : arguments) append_quoted(command_line, widened(argument));
  Handle error_read;
  Handle output_read;
  Handle child;
  {
    const std::lock_guard<std::mutex> lock(creation_lock);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle error_write;
    Handle output_write;
    const Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool ready = input.valid() &&
                 ::CreatePipe(error_read.receive(), error_write.receive(), &inherit, 0) &&
                 ::SetHandleInformation(error_read.get(), HANDLE_FLAG_INHERIT, 0);
    if (ready && keep_output) {
      ready = ::CreatePipe(output_read.receive(), output_write.receive(), &inherit, 0) &&
              ::SetHandleInformation(output_read.get(), HANDLE_FLAG_INHERIT, 0);
    } else if (ready) {
      *output_write.receive() =
          ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ready = output_write.valid();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output_write.get();
    startup.hStdError = error_write.get();
    PROCESS_INFORMATION created{};
    if (!ready || !::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                    nullptr, nullptr, &startup, &created)) {
      process.status = wenlo::io::ReportExitStatus;
      process.failure =
          "cannot start " + narrowed(program) + ": " + system_error_text(::GetLastError());
      return process;
    }
    *child.receive() = created.hProcess;
    ::CloseHandle(created.hThread);
  }  // our copies of the process's ends are closed here, so that its end is the pipes' end
  std::thread output_reader;
  if (output_read.valid()) {
    output_reader = std::thread([&] { read_to_end(output_read.get(), process.standard_output); });
  }
  read_to_end(error_read.get(), process.standard_error);
  if (output_reader.joinable()) output_reader.join();
  ::WaitForSingleObject(child.get(), INFINITE);
  DWORD exit_code = 0;
  ::GetExitCodeProcess(child.get(), &exit_code);
  // A process ended by an exception (an access violation and the like) exits with its NTSTATUS,
  // whose top bits are set.
  if ((exit_code & 0xC0000000u) == 0xC0000000u) {
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(exit_code));
    process.status = wenlo::io::ReportExitStatus;
    process.failure = "ended by exception " + std::string(code.data());
  } else {
    process.status = static_cast<int>(exit_code);
  }
  return process;
}

void run_processes(const ProcessBatch& batch) {
  const std::wstring program = program_to_start();
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<std::size_t, BasinOutcome>> ended;
  std::map<std::size_t, std::thread> running;
  std::size_t next = 0;
  const std::size_t count = batch.arguments.size();
  while (next < count || !running.empty()) {
    while (next < count && running.size() < batch.jobs) {
      const std::size_t basin = next++;
      const auto run = [&, basin] {
        BasinOutcome process = run_process(program, batch.arguments[basin], batch.keep_output);
        const std::lock_guard<std::mutex> guard(lock);
        ended.emplace_back(basin, std::move(process));
        changed.notify_one();
      };
      try {
        running.emplace(basin, std::thread(run));
      } catch (const std::system_error&) {
        // No thread to be had: this basin is run here, while the others go on.
        run();
        running.emplace(basin, std::thread());
      }
    }
    std::unique_lock<std::mutex> guard(lock);
    if (ended.empty()) {
      if (batch.ticks) {
        if (!changed.wait_for(guard, TickInterval, [&] { return !ended.empty(); })) {
          guard.unlock();
          batch.tick();
          continue;
        }
      } else {
        changed.wait(guard, [&] { return !ended.empty(); });
      }
    }
    auto [basin, process] = std::move(ended.front());
    ended.pop_front();
    guard.unlock();
    if (running[basin].joinable()) running[basin].join();
    running.erase(basin);
    batch.finished(basin, std::move(process));
  }
}

#endif

}  // namespace

void remember_program_path(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  const std::string_view name(argv0);
  std::error_code error;
  if (name.find_first_of("/\\") != std::string_view::npos) {
    remembered_argv0 = std::filesystem::absolute(std::filesystem::path(name), error).string();
    if (error) remembered_argv0 = name;
    return;
  }
  // A bare name was found through PATH: the first directory there that has it.
  remembered_argv0 = name;
#ifndef _WIN32
  const char* const path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "";
  while (!directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
    std::filesystem::path candidate =
        std::filesystem::path(directory.empty() ? "." : directory) / name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      remembered_argv0 = std::filesystem::absolute(candidate, error).string();
      return;
    }
  }
#endif
}

int run_basins(const std::vector<std::string>& directories, const RunOptions& options, int jobs) {
  ProcessBatch batch;
  const std::vector<std::string> run = run_arguments(options);
  for (const std::string& directory : directories) {
    // The directory with "=" to the option, as a directory may begin with a "-".
    std::vector<std::string> arguments{"--directory=" + directory};
    arguments.insert(arguments.end(), run.begin(), run.end());
    batch.arguments.push_back(std::move(arguments));
  }
  batch.keep_output = options.check;
  batch.jobs = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                       std::max<std::size_t>(directories.size(), 1));
  BasinsConsole console(directories.size(), options.check);
  batch.ticks = console.terminal();
  batch.finished = [&](std::size_t basin, BasinOutcome&& process) {
    console.finished(directories[basin], process);
  };
  batch.tick = [&] { console.tick(); };
  run_processes(batch);
  console.summary();
  return console.highest_status();
}

}  // namespace lumping
