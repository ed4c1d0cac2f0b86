// Child processes on POSIX systems: posix_spawn, with every descriptor this process opens
// close-on-exec so that no child holds another's pipe open; the pipes read through poll.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "process/process.h"

extern char** environ;

namespace lumping::process {

struct Child::State {
  pid_t pid = -1;        // -1 once waited for
  long id = 0;           // its process id, kept after the wait
  int output_pipe = -1;  // our end, -1 after its end or without one
  int error_pipe = -1;
  std::string output;
  std::string error;
};

namespace {

std::string error_text(int number) {
  return std::error_code(number, std::generic_category()).message();
}

void close_descriptor(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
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

// This process's environment with the launch's variables set.
std::vector<std::string> environment_of(const Launch& launch) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const bool replaced = std::any_of(
        launch.environment.begin(), launch.environment.end(), [&](const auto& variable) {
          return text.size() > variable.first.size() && text.starts_with(variable.first) &&
                 text[variable.first.size()] == '=';
        });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : launch.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Where one standard stream of the child goes; `pipe` is the one made for it with Stream::Pipe.
void direct(FileActions& actions, int stream, Stream kind, const std::filesystem::path& file,
            int pipe_end) {
  switch (kind) {
    case Stream::Null:
      ::posix_spawn_file_actions_addopen(actions.get(), stream, "/dev/null", O_WRONLY, 0);
      break;
    case Stream::Pipe:
      ::posix_spawn_file_actions_adddup2(actions.get(), pipe_end, stream);
      break;
    case Stream::File:
      ::posix_spawn_file_actions_addopen(actions.get(), stream, file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
  }
}

// One try at starting the child; the error number when it failed.
int spawn(const Launch& launch, Child::State& state) {
  std::array<int, 2> output_pipe{-1, -1};
  std::array<int, 2> error_pipe{-1, -1};
  const auto close_all = [&] {
    for (int& descriptor : output_pipe) close_descriptor(descriptor);
    for (int& descriptor : error_pipe) close_descriptor(descriptor);
  };
  // pipe2 (Linux, the BSDs) makes both ends close-on-exec as they are made: no later child
  // inherits them, and only this one gets its write ends, as its standard streams.
  if ((launch.output == Stream::Pipe && ::pipe2(output_pipe.data(), O_CLOEXEC) != 0) ||
      (launch.error == Stream::Pipe && ::pipe2(error_pipe.data(), O_CLOEXEC) != 0)) {
    const int error = errno;
    close_all();
    return error;
  }
  FileActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  direct(actions, 1, launch.output, launch.output_file, output_pipe[1]);
  direct(actions, 2, launch.error, launch.error_file, error_pipe[1]);
  // After the opens, so that the names of the files are taken from this process's directory.
  if (!launch.directory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), launch.directory.c_str());
  }
  std::vector<std::string> texts{launch.shown_name.empty() ? launch.program.string()
                                                           : launch.shown_name};
  texts.insert(texts.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv = pointers_to(texts);
  std::vector<std::string> variables = environment_of(launch);
  std::vector<char*> envp = pointers_to(variables);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, launch.program.c_str(), actions.get(), nullptr, argv.data(), envp.data());
  if (error != 0) {
    close_all();
    return error;
  }
  close_descriptor(output_pipe[1]);
  close_descriptor(error_pipe[1]);
  state.pid = pid;
  state.id = static_cast<long>(pid);
  state.output_pipe = output_pipe[0];
  state.error_pipe = error_pipe[0];
  return 0;
}

// Reads what is there on one pipe; closes our end at its end (or on a failed read, after which
// nothing more would come).
void read_some(int& descriptor, std::string& into) {
  std::array<char, 65536> buffer;
  const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
  if (count > 0) {
    into.append(buffer.data(), static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    close_descriptor(descriptor);
  }
}

Ending ending_of(int wait_status) {
  Ending ending;
  if (WIFEXITED(wait_status)) {
    ending.exit_status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    const char* const name = ::strsignal(signal);
    ending.failure = "killed by signal " + std::to_string(signal) +
                     (name != nullptr ? " (" + std::string(name) + ")" : std::string());
  }
  return ending;
}

// The stop signals: the first one's number, and a pipe that the handler writes to, so that a
// signal coming in just before poll still wakes it.
volatile std::sig_atomic_t caught_signal = 0;
int signal_pipe[2] = {-1, -1};

extern "C" void note_stop_signal(int number) {
  const int saved = errno;
  if (caught_signal == 0) caught_signal = number;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

Child::Child() : state_(std::make_unique<State>()) {}

Child::~Child() {
  if (state_ != nullptr && state_->pid > 0) {
    kill();
    wait();
  }
  if (state_ != nullptr) {
    close_descriptor(state_->output_pipe);
    close_descriptor(state_->error_pipe);
  }
}

Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

bool Child::start(const Launch& launch, StartFailure& failure) {
  int error = 0;
  for (int attempt = 0; attempt < std::max(launch.attempts, 1); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    error = spawn(launch, *state_);
    if (error == 0) return true;
  }
  failure.reason = error_text(error);
  failure.for_want_of_resources = error == EMFILE || error == ENFILE || error == EAGAIN;
  return false;
}

long Child::id() const {
  return state_->id;
}

std::string& Child::output() {
  return state_->output;
}

std::string& Child::error() {
  return state_->error;
}

bool Child::collected() {
  return state_->output_pipe < 0 && state_->error_pipe < 0;
}

void Child::signal(int number) {
  if (state_->pid <= 0) return;
  ::kill(state_->pid, number);
  ::kill(state_->pid, SIGCONT);
}

void Child::kill() {
  if (state_->pid > 0) ::kill(state_->pid, SIGKILL);
}

Ending Child::wait() {
  int wait_status = 0;
  pid_t ended = -1;
  do {
    ended = ::waitpid(state_->pid, &wait_status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended < 0) {
    Ending ending;
    ending.failure = "cannot wait for its process: " + error_text(errno);
    return ending;
  }
  state_->pid = -1;
  return ending_of(wait_status);
}

std::optional<Ending> Child::wait_for(std::chrono::milliseconds limit) {
  // Polling with growing pauses keeps a short run's wait short without a signal handler.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    int wait_status = 0;
    const pid_t ended = ::waitpid(state_->pid, &wait_status, WNOHANG);
    if (ended == state_->pid) {
      state_->pid = -1;
      return ending_of(wait_status);
    }
    if (ended < 0 && errno != EINTR) return wait();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

void collect(std::span<Child* const> children, std::optional<std::chrono::milliseconds> limit) {
  std::vector<pollfd> watched;
  for (Child* const child : children) {
    Child::State& state = *child->state_;
    if (state.output_pipe < 0 && state.error_pipe < 0) return;  // one to wait for already
    if (state.output_pipe >= 0) watched.push_back({state.output_pipe, POLLIN, 0});
    if (state.error_pipe >= 0) watched.push_back({state.error_pipe, POLLIN, 0});
  }
  if (signal_pipe[0] >= 0) watched.push_back({signal_pipe[0], POLLIN, 0});
  const int ready = ::poll(watched.data(), watched.size(),
                           limit ? static_cast<int>(std::max<long long>(limit->count(), 0)) : -1);
  if (ready < 0 && errno != EINTR && errno != EAGAIN) {
    // poll itself failed: no more is read, and each child is waited for as it ends.
    for (Child* const child : children) {
      close_descriptor(child->state_->output_pipe);
      close_descriptor(child->state_->error_pipe);
    }
    return;
  }
  if (ready <= 0) return;  // the time is up, or a signal came in between
  for (const pollfd& entry : watched) {
    if (entry.revents == 0) continue;
    if (entry.fd == signal_pipe[0]) {
      std::array<char, 64> bytes;
      while (::read(signal_pipe[0], bytes.data(), bytes.size()) > 0) {
      }
      continue;
    }
    for (Child* const child : children) {
      Child::State& state = *child->state_;
      if (state.output_pipe == entry.fd) read_some(state.output_pipe, state.output);
      if (state.error_pipe == entry.fd) read_some(state.error_pipe, state.error);
    }
  }
}

void catch_stop_signals() {
  if (signal_pipe[0] >= 0) return;
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) signal_pipe[0] = signal_pipe[1] = -1;
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction caught {};
    caught.sa_handler = note_stop_signal;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(number, &caught, nullptr);
  }
}

int stop_signal() {
  return caught_signal;
}

}  // namespace lumping::process
