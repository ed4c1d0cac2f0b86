// Child processes on Windows: CreateProcessW with the standard streams on inheritable handles
// that exist only while a process is being created; each pipe read to its end by a thread of its
// own, which hands what it read over under one lock and wakes collect().
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "process/process.h"
#include "process/windows_command_line.h"

namespace lumping::process {
namespace {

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

// Inheritable handles exist only while a process is being created, under this lock, so that a
// process started by another thread meanwhile inherits none of them.
std::mutex creation_lock;

// What the reading threads hand over, and the stop signal, under one lock; `changed` wakes
// collect().
std::mutex collection_lock;
std::condition_variable changed;
int caught_signal = 0;
bool signal_pending = false;  // a stop signal that collect() has not woken for yet

HANDLE inheritable_file(const wchar_t* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One job for every child of this process, made at the first start, never closed by hand: the
// system closes it when this process ends, which kills what is still in it.
HANDLE children_job() {
  static const HANDLE job = [] {
    const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return HANDLE{nullptr};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                   sizeof(limits))) {
      ::CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

// This process's environment with the launch's variables set, as a block for CreateProcessW.
std::wstring environment_block(const Launch& launch) {
  std::vector<std::wstring> names;
  for (const auto& variable : launch.environment) names.push_back(widened(variable.first));
  std::wstring block;
  if (wchar_t* const current = ::GetEnvironmentStringsW(); current != nullptr) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring_view text(entry);
      const bool replaced = std::any_of(names.begin(), names.end(), [&](const std::wstring& name) {
        return text.size() > name.size() && text[name.size()] == L'=' &&
               ::CompareStringOrdinal(text.data(), static_cast<int>(name.size()), name.data(),
                                      static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
      });
      if (!replaced) block.append(text).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(current);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    block.append(names[i]).append(L"=").append(widened(launch.environment[i].second));
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

}  // namespace

struct Child::State {
  Handle process;
  DWORD process_id = 0;
  std::thread readers[2];  // of the output and the error pipe
  int open_pipes = 0;      // under collection_lock
  std::string output;
  std::string error;

  void read(HANDLE pipe, std::string& into) {
    std::array<char, 65536> buffer;
    std::string read;
    DWORD count = 0;
    while (::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) &&
           count > 0) {
      read.append(buffer.data(), count);
    }
    ::CloseHandle(pipe);
    const std::lock_guard<std::mutex> guard(collection_lock);
    into = std::move(read);
    --open_pipes;
    changed.notify_all();
  }

  void join() {
    for (std::thread& reader : readers) {
      if (reader.joinable()) reader.join();
    }
  }
};

Child::Child() : state_(std::make_unique<State>()) {}

Child::~Child() {
  if (state_ == nullptr) return;
  if (state_->process.valid()) {
    kill();
    wait();
  }
  state_->join();
}

Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

bool Child::start(const Launch& launch, StartFailure& failure) {
  std::wstring command_line;
  append_quoted(command_line,
                launch.shown_name.empty() ? launch.program.wstring() : widened(launch.shown_name));
  for (const std::string& argument : launch.arguments) {
    append_quoted(command_line, widened(argument));
  }
  const std::wstring environment =
      launch.environment.empty() ? std::wstring() : environment_block(launch);
  const std::wstring directory = launch.directory.wstring();
  Handle pipes[2];  // our ends of the output and the error pipe
  {
    const std::lock_guard<std::mutex> lock(creation_lock);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle input(inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING));
    Handle ends[2];  // the child's ends
    bool ready = input.valid();
    const Stream kinds[] = {launch.output, launch.error};
    const std::filesystem::path* const files[] = {&launch.output_file, &launch.error_file};
    for (int i = 0; i < 2 && ready; ++i) {
      if (kinds[i] == Stream::Pipe) {
        ready = ::CreatePipe(pipes[i].receive(), ends[i].receive(), &inherit, 0) &&
                ::SetHandleInformation(pipes[i].get(), HANDLE_FLAG_INHERIT, 0);
      } else {
        *ends[i].receive() = kinds[i] == Stream::File
                                 ? inheritable_file(files[i]->c_str(), GENERIC_WRITE, CREATE_ALWAYS)
                                 : inheritable_file(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
        ready = ends[i].valid();
      }
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = ends[0].get();
    startup.hStdError = ends[1].get();
    PROCESS_INFORMATION created{};
    DWORD error = ready ? 0 : ::GetLastError();
    for (int attempt = 0; ready && attempt < std::max(launch.attempts, 1); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
      // Started suspended, so that it is in the job before it runs a single instruction.
      if (::CreateProcessW(
              launch.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
              CREATE_SUSPENDED | (environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT),
              environment.empty() ? nullptr : const_cast<wchar_t*>(environment.data()),
              directory.empty() ? nullptr : directory.c_str(), &startup, &created)) {
        error = 0;
        break;
      }
      error = ::GetLastError();
    }
    if (error != 0 || !ready) {
      failure.reason = system_error_text(error);
      return false;
    }
    *state_->process.receive() = created.hProcess;
    state_->process_id = created.dwProcessId;
    // The children end with this process, however it ends: the job is closed with it, and its
    // limit kills every process in it. A job that cannot be had leaves the child as it was.
    if (const HANDLE job = children_job(); job != nullptr) {
      ::AssignProcessToJobObject(job, created.hProcess);
    }
    ::ResumeThread(created.hThread);
    ::CloseHandle(created.hThread);
  }  // our copies of the child's ends are closed here, so that its end is the pipes' end
  std::string* const into[] = {&state_->output, &state_->error};
  try {
    for (int i = 0; i < 2; ++i) {
      if (!pipes[i].valid()) continue;
      HANDLE pipe = pipes[i].get();
      *pipes[i].receive() = nullptr;
      {
        const std::lock_guard<std::mutex> guard(collection_lock);
        ++state_->open_pipes;
      }
      State* const state = state_.get();
      std::string* const text = into[i];
      try {
        state->readers[i] = std::thread([state, pipe, text] { state->read(pipe, *text); });
      } catch (...) {
        ::CloseHandle(pipe);
        const std::lock_guard<std::mutex> guard(collection_lock);
        --state_->open_pipes;
        throw;
      }
    }
  } catch (const std::system_error&) {
    // No thread to read its pipes: the child is ended, and may be started once others ended.
    kill();
    wait();
    state_->join();
    failure.reason = "no thread to read its output";
    failure.for_want_of_resources = true;
    return false;
  }
  return true;
}

long Child::id() const {
  return static_cast<long>(state_->process_id);
}

std::string& Child::output() {
  return state_->output;
}

std::string& Child::error() {
  return state_->error;
}

bool Child::collected() {
  {
    const std::lock_guard<std::mutex> guard(collection_lock);
    if (state_->open_pipes > 0) return false;
  }
  state_->join();
  return true;
}

void Child::signal(int number) {
  if (state_->process.valid()) {
    ::TerminateProcess(state_->process.get(), static_cast<UINT>(128 + number));
  }
}

void Child::kill() {
  if (state_->process.valid()) ::TerminateProcess(state_->process.get(), 1);
}

namespace {

Ending ending_of(HANDLE process) {
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process, &exit_code);
  Ending ending;
  // A process ended by an exception (an access violation and the like) exits with its NTSTATUS,
  // whose top bits are set.
  if ((exit_code & 0xC0000000u) == 0xC0000000u) {
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(exit_code));
    ending.failure = "ended by exception " + std::string(code.data());
  } else {
    ending.exit_status = static_cast<int>(exit_code);
  }
  return ending;
}

}  // namespace

Ending Child::wait() {
  ::WaitForSingleObject(state_->process.get(), INFINITE);
  Ending ending = ending_of(state_->process.get());
  state_->process.reset();
  return ending;
}

std::optional<Ending> Child::wait_for(std::chrono::milliseconds limit) {
  const DWORD milliseconds = static_cast<DWORD>(std::max<long long>(limit.count(), 0));
  if (::WaitForSingleObject(state_->process.get(), milliseconds) == WAIT_TIMEOUT) {
    return std::nullopt;
  }
  return wait();
}

void collect(std::span<Child* const> children, std::optional<std::chrono::milliseconds> limit) {
  std::unique_lock<std::mutex> guard(collection_lock);
  const auto ready = [&] {
    return signal_pending || std::any_of(children.begin(), children.end(), [](Child* child) {
             return child->state_->open_pipes == 0;
           });
  };
  if (limit) {
    changed.wait_for(guard, *limit, ready);
  } else {
    changed.wait(guard, ready);
  }
  signal_pending = false;
}

namespace {

BOOL WINAPI note_stop_event(DWORD event) {
  // The numbers of the C runtime's SIGINT and SIGBREAK.
  const int number = event == CTRL_C_EVENT ? 2 : event == CTRL_BREAK_EVENT ? 21 : 0;
  if (number == 0) return FALSE;
  const std::lock_guard<std::mutex> guard(collection_lock);
  if (caught_signal == 0) caught_signal = number;
  signal_pending = true;
  changed.notify_all();
  return TRUE;
}

}  // namespace

void catch_stop_signals() {
  ::SetConsoleCtrlHandler(note_stop_event, TRUE);
}

int stop_signal() {
  const std::lock_guard<std::mutex> guard(collection_lock);
  return caught_signal;
}

}  // namespace lumping::process
