// Child processes, on POSIX systems and on Windows: started with their standard streams where the
// caller wants them, what they write on pipes collected, waited for, and ended on request. This
// module knows nothing of a run of lump, so that the tests start their programs through it too.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lumping::process {

// Where a child's standard output or standard error goes. Its standard input is always the null
// device: nothing a child reads comes from the console.
enum class Stream { Null, Pipe, File };

struct Launch {
  std::filesystem::path program;       // the file to run
  std::string shown_name;              // its argv[0]; the program's path when empty
  std::vector<std::string> arguments;  // after argv[0], each handed over exactly as it stands
  std::filesystem::path directory;     // where it runs; this process's directory when empty
  // Variables set in its environment besides (or instead of) those this process has.
  std::vector<std::pair<std::string, std::string>> environment;
  Stream output = Stream::Null;
  Stream error = Stream::Null;
  std::filesystem::path output_file;  // for Stream::File: created, or emptied when it exists
  std::filesystem::path error_file;
  // How often a start is tried, with growing pauses between, before it counts as failed: under
  // wine, with many processes starting at once, a start now and then fails for a moment.
  int attempts = 1;
};

struct StartFailure {
  std::string reason;  // the system's text
  // Descriptors, processes or threads ran short: a start may succeed once another child ended.
  bool for_want_of_resources = false;
};

// How a child ended.
struct Ending {
  std::optional<int> exit_status;  // when it exited by itself
  // Otherwise why not: "killed by signal 9 (Killed)", "ended by exception 0xC0000005".
  std::string failure;
};

class Child;
void collect(std::span<Child* const> children, std::optional<std::chrono::milliseconds> limit);

class Child {
 public:
  Child();
  ~Child();  // a child still running is killed and waited for
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;

  // Starts the program; false, with the failure filled in, when it could not be started.
  bool start(const Launch& launch, StartFailure& failure);

  // The process's id, for the names it gives its files.
  long id() const;

  // What came on its pipes so far (Stream::Pipe); whole once collected().
  std::string& output();
  std::string& error();
  // Whether every pipe has reached its end (a child without pipes: at once). Then the child has
  // ended or is about to, and wait() does not wait long.
  bool collected();

  // Passes the signal on to it (POSIX; and a SIGCONT, so that a stopped child gets it too).
  // Windows has no signals: there the child is ended with exit status 128 + the number.
  void signal(int number);
  // Ends it at once: SIGKILL, or on Windows TerminateProcess.
  void kill();

  // Waits for it to end; at most `limit` with wait_for, which gives nothing while it still runs.
  Ending wait();
  std::optional<Ending> wait_for(std::chrono::milliseconds limit);

  struct State;

 private:
  friend void collect(std::span<Child* const> children,
                      std::optional<std::chrono::milliseconds> limit);
  std::unique_ptr<State> state_;
};

// Reads what has come on the children's pipes, waiting for something to come (or a pipe to reach
// its end) at most `limit`, none for ever, or until a stop signal is caught.
void collect(std::span<Child* const> children, std::optional<std::chrono::milliseconds> limit);

// From this call on, SIGINT, SIGTERM and SIGHUP (Windows: Ctrl+C and Ctrl+Break) no longer end
// this process: the first one is noted, and wakes collect(). One ignored when this process
// started (nohup) stays ignored.
void catch_stop_signals();
// The number of the first stop signal caught; 0 while none was.
int stop_signal();

}  // namespace lumping::process
