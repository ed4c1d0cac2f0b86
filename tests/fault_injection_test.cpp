// Every call lump makes on its files (the opens, reads, writes, the fsync, the closes and the
// rename) made to fail in turn, by the shim tests/faults/fail_call.c loaded with LD_PRELOAD.
// Whichever call fails, the run either reports it in one line naming the file and keeps the older
// OUTPUTDM.SUP byte for byte, or, for a failure that cannot change the result, ends as a clean
// run does. No run leaves a temporary behind or ends normally with other output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {
using testing_support::ProgramResult;
using testing_support::RunOptions;
using testing_support::TemporaryDirectory;

const std::string LumpedName = "OUTPUTDM.SUP";
const std::string OlderOutput = "an older OUTPUTDM.SUP that every failed run must keep\n";

// 1 March to 9 April 2001.
std::string daily_records(double scale) {
  std::string records = "Sub-basin output\nline two\nDDMMYYYY values\n";
  for (int day = 0; day < 40; ++day) {
    char line[128];
    std::snprintf(line, sizeof line, "%2d%2d%4d%11.4E%11.4E%11.4E%11.4E%11.4E%11.4E\n",
                  day % 31 + 1, 3 + day / 31, 2001, scale * day, scale, scale * day / 7, 0.0,
                  scale / 3, 0.0);
    records += line;
  }
  return records;
}

// Three sub-basins of 40 days: every pass of the run opens, reads and
// closes files, and the lumped file is written, synced, closed and renamed.
const std::map<std::string, std::string>& basin() {
  static const std::map<std::string, std::string> files = {
      {"Param01.SUP", "parameters\n       1.5\nmore\n"},
      {"Param02.SUP", "parameters\n      2.25\nmore\n"},
      {"Param03.SUP", "parameters\n      0.75\nmore\n"},
      {"OUTPUT01.SUP", daily_records(1.0)},
      {"OUTPUT02.SUP", daily_records(2.5)},
      {"OUTPUT03.SUP", daily_records(0.125)},
  };
  return files;
}

void plant_basin(const TemporaryDirectory& dir) {
  for (const auto& [name, content] : basin()) dir.write(name, content);
  dir.write(LumpedName, OlderOutput);
}

std::set<std::string> file_names(const TemporaryDirectory& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The inputs as planted and OUTPUTDM.SUP, nothing else: no temporary left behind.
void expect_inputs_kept_and_no_other_file(const TemporaryDirectory& dir) {
  std::set<std::string> expected{LumpedName};
  for (const auto& [name, content] : basin()) {
    expected.insert(name);
    EXPECT_EQ(dir.read(name), content) << name << " was changed";
  }
  EXPECT_EQ(file_names(dir), expected);
}

// One line of the shim's log: "<kind> <file>", with " failed" after the call made to fail.
struct Call {
  std::string kind;
  std::string file;
  bool failed = false;
};

std::vector<Call> read_log(const std::filesystem::path& path) {
  std::vector<Call> calls;
  if (!std::filesystem::exists(path)) return calls;
  std::istringstream lines(testing_support::read_file(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    Call call;
    std::string mark;
    words >> call.kind >> call.file >> mark;
    call.failed = mark == "failed";
    calls.push_back(call);
  }
  return calls;
}

std::string text_of(const Call& call) {
  return call.kind + " " + call.file;
}

bool is_temporary(const std::string& file) {
  return file.starts_with(LumpedName + ".") && file.ends_with(".tmp");
}

// The same call in two runs: a temporary's name holds the process id, which differs.
bool same_call(const Call& one, const Call& other) {
  return one.kind == other.kind &&
         (one.file == other.file || (is_temporary(one.file) && is_temporary(other.file)));
}

// Failures that cannot change the result, after which a run may end normally:
// - a close of an input: a read-only descriptor holds no data that could be lost, and lump closes
//   an input only once it has read what it needs of it;
// - the open of the directory itself ("."), listed only to tidy away temporaries that killed runs
//   left; without the listing they stay, and nothing else changes.
// Every other failure can change the result, and must be reported.
bool cannot_matter(const Call& call) {
  return (call.kind == "close" && !is_temporary(call.file)) ||
         (call.kind == "open" && call.file == ".");
}

// Whether `text` is one line "lump: <file>: <reason>" naming the file of the failed call (a
// temporary may be named by the file it was to replace) and ending in the system's text for the
// error, so that the reason is the failure's own.
bool reports_failure(const std::string& text, const Call& call, int error) {
  std::vector<std::string> names{call.file};
  if (is_temporary(call.file)) names.push_back(LumpedName);
  const std::string ending = std::string(": ") + std::strerror(error) + "\n";
  if (std::count(text.begin(), text.end(), '\n') != 1 || !text.ends_with(ending)) return false;
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return text.starts_with("lump: " + name + ": ");
  });
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// This program and lump are built with the same flags: either both under AddressSanitizer or
// neither.
#if defined(__SANITIZE_ADDRESS__)
#define LUMP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMP_SANITIZED 1
#endif
#endif

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef FAIL_CALL_SHIM
    GTEST_SKIP() << "the fault injection shim needs LD_PRELOAD, which only the Linux build has";
#endif
  }

  // lump in `dir` with the shim loaded and the given settings, its log in `log`.
  static ProgramResult run_with_shim(const TemporaryDirectory& dir,
                                     const std::filesystem::path& log, Environment settings,
                                     const std::vector<std::string>& arguments = {}) {
    RunOptions options;
    options.time_limit = std::chrono::seconds(10);
    options.environment = std::move(settings);
#ifdef FAIL_CALL_SHIM
    options.environment.emplace_back("LD_PRELOAD", FAIL_CALL_SHIM);
#endif
    options.environment.emplace_back("WENLO_FAIL_LOG", log.string());
#ifdef LUMP_SANITIZED
    // The shim comes before the AddressSanitizer runtime in the library order, which the runtime
    // refuses unless told not to check. The order is harmless here: the runtime starts from
    // lump's own pre-initialisation, before the shim's constructor, and the shim passes every
    // call on to the runtime's interceptors.
    options.environment.emplace_back("ASAN_OPTIONS", sanitizer_options());
#endif
    return testing_support::run_program(LUMP_BINARY, arguments, dir.path(), options);
  }

#ifdef LUMP_SANITIZED
  static std::string sanitizer_options() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return (inherited != nullptr && *inherited != '\0' ? std::string(inherited) + ":" : "") +
           "verify_asan_link_order=0";
  }
#endif

  struct CleanRun {
    ProgramResult result;
    std::string output;
    std::vector<Call> calls;
  };

  // A run with the shim counting only: the result every run that ends normally must give, and
  // the calls that the sweep makes fail one by one.
  CleanRun clean_run() const {
    TemporaryDirectory dir;
    plant_basin(dir);
    CleanRun clean;
    clean.result = run_with_shim(dir, logs / "clean", {});
    clean.output = dir.read(LumpedName);
    clean.calls = read_log(logs / "clean");
    return clean;
  }

  TemporaryDirectory logs;
};

TEST_F(FaultInjection, TheShimSeesEveryKindOfCallAndChangesNothing) {
  TemporaryDirectory dir;
  plant_basin(dir);
  const ProgramResult plain = testing_support::run_program(LUMP_BINARY, dir.path());
  ASSERT_EQ(plain.exit_status, 0) << plain.standard_error;
  const std::string plain_output = dir.read(LumpedName);

  const CleanRun clean = clean_run();
  EXPECT_EQ(clean.result.exit_status, 0) << clean.result.standard_error;
  EXPECT_EQ(clean.result.standard_output, plain.standard_output);
  EXPECT_EQ(clean.result.standard_error, "");
  EXPECT_EQ(clean.output, plain_output);
  // A kind missing here would be a kind the sweep never makes fail (lump calling a function the
  // shim does not intercept).
  std::set<std::string> kinds;
  for (const Call& call : clean.calls) kinds.insert(call.kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"open", "read", "write", "fsync", "close", "rename"}));
}

// A full disk on the lumped file, the shim counting writes or fsyncs alone.
TEST_F(FaultInjection, AFullDiskOnTheLumpedFileIsReportedAndKeepsTheOlderOne) {
  for (const char* kind : {"write", "fsync"}) {
    SCOPED_TRACE(kind);
    TemporaryDirectory dir;
    plant_basin(dir);
    const ProgramResult result = run_with_shim(
        dir, logs / kind,
        {{"WENLO_FAIL_CALL", kind}, {"WENLO_FAIL_AT", "1"}, {"WENLO_FAIL_ERRNO", "ENOSPC"}});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error,
              "lump: OUTPUTDM.SUP: cannot write: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(dir.read(LumpedName), OlderOutput);
    expect_inputs_kept_and_no_other_file(dir);
  }
}

// With further outputs, every file reaches the disk before the first takes its older one's place:
// a failed fsync on any of them, the lumped file's last, leaves all the older files as they were.
TEST_F(FaultInjection, AFailedSyncOfAnyOutputKeepsEveryOlderFile) {
  const std::vector<std::string> arguments = {"--csv", "lumped.csv", "--plot", "runoff.svg"};
  const std::vector<std::string> names = {"lumped.csv", "runoff.svg", LumpedName};
  for (std::size_t failing = 0; failing < names.size(); ++failing) {
    SCOPED_TRACE(names[failing]);
    TemporaryDirectory dir;
    plant_basin(dir);
    dir.write("lumped.csv", "an older CSV\n");
    dir.write("runoff.svg", "an older plot\n");
    const std::string at = std::to_string(failing + 1);
    const ProgramResult result = run_with_shim(
        dir, logs / ("sync" + at),
        {{"WENLO_FAIL_CALL", "fsync"}, {"WENLO_FAIL_AT", at}, {"WENLO_FAIL_ERRNO", "EIO"}},
        arguments);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error, "lump: " + names[failing] + ": cannot write: " +
                                         std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(dir.read(LumpedName), OlderOutput);
    EXPECT_EQ(dir.read("lumped.csv"), "an older CSV\n");
    EXPECT_EQ(dir.read("runoff.svg"), "an older plot\n");
    std::set<std::string> expected{LumpedName, "lumped.csv", "runoff.svg"};
    for (const auto& entry : basin()) expected.insert(entry.first);
    EXPECT_EQ(file_names(dir), expected);
  }
}

// A failed write whose temporary then cannot be removed either: the report names the temporary
// left behind, so that whoever reads it knows what to clean up.
TEST_F(FaultInjection, ATemporaryThatCannotBeRemovedIsNamed) {
  TemporaryDirectory dir;
  plant_basin(dir);
  const ProgramResult result = run_with_shim(dir, logs / "unlink",
                                             {{"WENLO_FAIL_CALL", "write"},
                                              {"WENLO_FAIL_AT", "1"},
                                              {"WENLO_FAIL_ERRNO", "ENOSPC"},
                                              {"WENLO_FAIL_UNLINK", "1"}});
  EXPECT_EQ(result.exit_status, 2);
  std::string temporary;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".tmp") temporary = entry.path().filename().string();
  }
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(result.standard_error,
            "lump: OUTPUTDM.SUP: cannot write: " + std::string(std::strerror(ENOSPC)) +
                "; the temporary file " + temporary +
                " could not be removed: " + std::strerror(EIO) + "\n");
  EXPECT_EQ(dir.read(LumpedName), OlderOutput);
}

class FaultSweep : public FaultInjection, public ::testing::WithParamInterface<int> {};

TEST_P(FaultSweep, EveryFailedCallIsReportedOrCannotMatter) {
  const int error = GetParam();
  const CleanRun clean = clean_run();
  ASSERT_EQ(clean.result.exit_status, 0) << clean.result.standard_error;
  ASSERT_FALSE(clean.calls.empty());
  for (std::size_t k = 1; k <= clean.calls.size(); ++k) {
    const Call& call = clean.calls[k - 1];
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(clean.calls.size()) +
                 " failing: " + text_of(call));
    TemporaryDirectory dir;
    plant_basin(dir);
    const std::filesystem::path log = logs / ("call-" + std::to_string(k));
    const ProgramResult result =
        run_with_shim(dir, log,
                      {{"WENLO_FAIL_AT", std::to_string(k)},
                       {"WENLO_FAIL_ERRNO", error == ENOSPC ? "ENOSPC" : "EIO"}});
    ASSERT_FALSE(result.timed_out);
    // Up to the failure the run is the clean one, and the failure hit the call meant.
    const std::vector<Call> calls = read_log(log);
    ASSERT_GE(calls.size(), k);
    ASSERT_TRUE(same_call(calls[k - 1], call)) << text_of(calls[k - 1]);
    ASSERT_TRUE(calls[k - 1].failed);

    if (result.exit_status == 0) {
      EXPECT_TRUE(cannot_matter(call)) << "ended normally after a failure that can matter";
      EXPECT_EQ(result.standard_error, "");
      EXPECT_EQ(result.standard_output, clean.result.standard_output);
      EXPECT_TRUE(dir.read(LumpedName) == clean.output) << "ended normally with other output";
    } else {
      EXPECT_EQ(result.exit_status, 2);
      EXPECT_TRUE(reports_failure(result.standard_error, call, error))
          << "standard error: " << result.standard_error;
      EXPECT_EQ(dir.read(LumpedName), OlderOutput);
    }
    expect_inputs_kept_and_no_other_file(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, FaultSweep, ::testing::Values(EIO, ENOSPC),
                         [](const ::testing::TestParamInfo<int>& parameter) {
                           return std::string(parameter.param == ENOSPC ? "NoSpace"
                                                                        : "InputOutput");
                         });

}  // namespace
