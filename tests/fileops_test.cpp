// File operations: rename by copying, rename through the command interpreter, delete and the
// cancel probe, each test in a fresh directory that is also the current one.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "errorprocess/errorprocess.h"
#include "io/commandinterpreter.h"
#include "io/fixedtext.h"
#include "io/units.h"
#include "support/test_support.h"
#include "wenloutil/fileops.h"
#include "wenloutil/registry.h"

namespace {
using testing_support::error_message;
using namespace wenloutil;
using errorprocess::ErrorLevel;
namespace io = wenlo::io;
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Every byte value, in an order that is not the order of the buffer's positions.
std::string bytes(std::size_t size) {
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + 3) % 256);
  return content;
}

std::vector<std::int32_t> units_in_use() {
  std::vector<std::int32_t> units;
  for (std::int32_t unit = 0; unit <= io::MaxUnit; ++unit) {
    if (io::unit_in_use(unit)) units.push_back(unit);
  }
  return units;
}

class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { clearfilesopen(); }
  void TearDown() override {
    close_every_unit();
    io::set_command_observer({});
  }

  static void close_every_unit() {
    for (const std::int32_t unit : units_in_use()) io::close(unit);
    clearfilesopen();
  }

  // The regular files of the directory with their content; directories are listed with "/".
  Files files() const {
    Files found;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        found[name + "/"] = "";
      } else {
        found[name] = testing_support::read_file(entry.path());
      }
    }
    return found;
  }

  void write(const Files& content) const {
    for (const auto& [name, text] : content) directory.write(name, text);
  }

  // Everything under the directory by its path from there: files with their content, directories
  // ending in "/", symbolic links ending in "@" with their target.
  Files tree() const {
    Files found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory.path())) {
      const std::string name = entry.path().lexically_relative(directory.path()).generic_string();
      if (entry.is_symlink()) {
        found[name + "@"] = fs::read_symlink(entry.path()).generic_string();
      } else if (entry.is_directory()) {
        found[name + "/"] = "";
      } else {
        found[name] = testing_support::read_file(entry.path());
      }
    }
    return found;
  }

  // Lays out a tree as tree() lists it; paths hold "/" only.
  void write_tree(const Files& content) const {
    for (const auto& [name, text] : content) {
      const fs::path path = directory / name.substr(0, name.size() - 1);
      if (name.ends_with("/")) {
        fs::create_directories(path);
      } else if (name.ends_with("@")) {
        fs::create_symlink(text, path);
      } else {
        fs::create_directories((directory / name).parent_path());
        directory.write(name, text);
      }
    }
  }

  // Records the command lines handed to the interpreter.
  void observe_commands() {
    commands.clear();
    io::set_command_observer([this](std::string_view line) { commands.emplace_back(line); });
  }

  testing_support::TemporaryDirectory directory;
  testing_support::CurrentDirectory current{directory.path()};
  std::vector<std::string> commands;
};

// ---- renamefile ----

TEST_F(FileOpsTest, RenameFileCopiesEveryByteAndReplacesAnOlderTarget) {
  struct Case {
    std::size_t size;
    bool older_target;
  };
  const Case cases[] = {{0, false},   {1, false},   {255, false}, {256, false},
                        {257, false}, {512, false}, {257, true},  {70000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove("TARGET.DAT");
    const std::string content = bytes(c.size);
    write({{"SOURCE.DAT", content}});
    if (c.older_target) write({{"TARGET.DAT", "an older, longer target file" + bytes(300)}});
    ErrorLevel = 1;
    bool success = false;
    renamefile("SOURCE.DAT", "TARGET.DAT", success);
    EXPECT_TRUE(success);
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_EQ(files(), (Files{{"TARGET.DAT", content}}));
    EXPECT_TRUE(units_in_use().empty());
    EXPECT_EQ(OpenUnitCount, 0);
  }
}

TEST_F(FileOpsTest, RenameFileDropsTrailingBlanksFromBothNames) {
  write({{"SOURCE.DAT", "abc"}});
  bool success = false;
  renamefile("SOURCE.DAT    ", "TARGET.DAT  ", success);
  EXPECT_TRUE(success);
  EXPECT_EQ(files(), (Files{{"TARGET.DAT", "abc"}}));

  renamefile("NOSUCH.DAT   ", "TARGET.DAT  ", success);
  EXPECT_EQ(error_message(), "Error opening NOSUCH.DAT for rename.");
}

TEST_F(FileOpsTest, MissingSourceLeavesTheTargetUntouched) {
  write({{"TARGET.DAT", "keep me"}});
  bool success = true;
  renamefile("NOSUCH.DAT", "TARGET.DAT", success);
  EXPECT_FALSE(success);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Error opening NOSUCH.DAT for rename.");
  EXPECT_EQ(files(), (Files{{"TARGET.DAT", "keep me"}}));
  EXPECT_TRUE(units_in_use().empty());
  EXPECT_EQ(OpenUnitCount, 0);
}

// Copying a file onto itself would delete it twice over: once as the older target, once as the
// old name after the copy.
TEST_F(FileOpsTest, TwoNamesForTheSameFileAreRefusedAndTheFileKept) {
  fs::create_directory("SUB");
  write({{"SOURCE.DAT", "precious"}});
  std::vector<std::string> new_names = {"SOURCE.DAT", "./SOURCE.DAT  ", "SUB/../SOURCE.DAT"};
#ifdef _WIN32
  new_names.push_back("source.dat");  // file names are not case-sensitive there
#else
  // Windows lets only privileged processes make symbolic links.
  fs::create_symlink("SOURCE.DAT", "LINK.DAT");
  new_names.push_back("LINK.DAT");
#endif
  for (const std::string& new_name : new_names) {
    SCOPED_TRACE(new_name);
    bool success = true;
    renamefile("SOURCE.DAT ", new_name, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "Cannot rename SOURCE.DAT to " + std::string(io::trimmed(new_name)) +
                                   ": both name the same file.");
    EXPECT_EQ(directory.read("SOURCE.DAT"), "precious");
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink("LINK.DAT"));
#endif
    EXPECT_TRUE(units_in_use().empty());
  }
}

// Which units are chosen shows through the registry: a unit entered there beforehand is refused
// when renamefile registers it, with its number in the message.
TEST_F(FileOpsTest, UnitsAreSearchedDownwardFrom999) {
  struct Case {
    std::vector<std::int32_t> busy;  // open in the I/O layer beforehand
    std::int32_t registered;         // entered in the registry beforehand
    bool refused_as_target;          // else refused as the source
  };
  const Case cases[] = {
      {{}, 999, false},   {{}, 998, true},         {{999}, 998, false},
      {{999}, 997, true}, {{999, 997}, 996, true}, {{999, 998, 997}, 996, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered);
    close_every_unit();
    fs::remove("TARGET.DAT");
    write({{"SOURCE.DAT", "source"}, {"BUSY.DAT", "busy"}});
    for (const std::int32_t unit : c.busy) {
      ASSERT_EQ(io::open_existing(unit, "BUSY.DAT"), io::Success);
    }
    filewasopened(c.registered);
    bool success = true;
    renamefile("SOURCE.DAT", "TARGET.DAT", success);
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "Unit  " + std::to_string(c.registered) + " was already OPEN!");
    EXPECT_TRUE(success) << "not written after a refused unit";
    EXPECT_EQ(directory.read("SOURCE.DAT"), "source");
    // The source stays open; a refused target's copy is removed, and the new name was never
    // touched, so that no empty copy can take an older file's place when the units are closed.
    EXPECT_EQ(io::unit_in_use(c.registered), !c.refused_as_target);
    EXPECT_EQ(io::unit_file_name(c.registered), c.refused_as_target ? "" : "SOURCE.DAT");
    EXPECT_EQ(files(), (Files{{"BUSY.DAT", "busy"}, {"SOURCE.DAT", "source"}}));
  }
}

#ifdef __linux__
// Reading /proc/self/mem from offset 0 fails with an I/O error, not with the end of the file.
TEST_F(FileOpsTest, ReadErrorRemovesTheCopyAndReportsTheReason) {
  const char* source = "/proc/self/mem";
  unsigned char byte = 0;
  if (io::open_existing(5, source) != io::Success) {
    GTEST_SKIP() << "no " << source;
  }
  const io::Status read_status = io::read_byte(5, byte);
  io::close(5);
  if (read_status <= 0) GTEST_SKIP() << "reading " << source << " does not fail";

  write({{"TARGET.DAT", "older target"}});
  bool success = true;
  renamefile(source, "TARGET.DAT", success);
  EXPECT_FALSE(success);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "File Error: " + io::status_text(read_status));
  EXPECT_EQ(files(), (Files{{"TARGET.DAT", "older target"}})) << "no partial copy remains";
  EXPECT_TRUE(units_in_use().empty());
  EXPECT_EQ(OpenUnitCount, 0);
}
#endif

#ifndef _WIN32
// The writes run out of room under a file size limit, in a child process of the test. The child
// is a plain fork ("fast" death tests), so that it works in this test's directory.
void limit_file_size(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_IGN);
}

// The names of the registered units' files, in the registry's order; a registered unit that the
// I/O layer has free shows as an empty name.
std::string registered_files() {
  std::string names;
  for (std::int32_t slot = 0; slot < OpenUnitCount; ++slot) {
    if (slot > 0) names += ",";
    names += io::unit_file_name(OpenUnits[static_cast<std::size_t>(slot)]);
  }
  return names;
}

// The I/O layer holds up to this many bytes of a written file back, to write them when the buffer
// is full or at the close; the copy itself goes in blocks of 256.
constexpr std::size_t WriteBufferBytes = 64 * 1024;

TEST_F(FileOpsTest, FailedWriteIsReportedAtAnySizeAndKeepsTheOlderTarget) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr std::size_t buffer = WriteBufferBytes;
  struct Case {
    std::size_t size;
    rlim_t limit;
  };
  const Case cases[] = {
      {256, 255},
      {257, 256},
      {1001, 1000},
      {buffer - 1, 1000},
      {buffer, 1000},
      {buffer + 1, 1000},
      {2 * buffer, 1000},
      {2 * buffer + 1, 1000},
      {3 * buffer, 1000},
      {3 * buffer, 2 * buffer + 100},  // the earlier buffers reach the file, the last does not
      {3 * buffer + 1, 3 * buffer},    // only the last byte is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
    const std::string content = bytes(c.size);
    write({{"SOURCE.DAT", content}, {"TARGET.DAT", "older target"}});
    EXPECT_EXIT(
        {
          limit_file_size(c.limit);
          bool success = true;
          renamefile("SOURCE.DAT", "TARGET.DAT", success);
          std::fprintf(stderr, "level=%d success=%d registered=%s open=%zu message=%s\n",
                       ErrorLevel, success ? 1 : 0, registered_files().c_str(),
                       units_in_use().size(), error_message().c_str());
          // Closing the units as a caller would puts nothing in place.
          close_every_unit();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "level=1 success=0 registered=SOURCE.DAT,TARGET.DAT open=2 "
        "message=File I/O error while renaming file\\.");
    EXPECT_EQ(files(), (Files{{"SOURCE.DAT", content}, {"TARGET.DAT", "older target"}}))
        << "the older target stays and no partial copy is left";
  }
}

// Nothing ever writes to these FIFOs, so an open that waits for a writer never returns. Each call
// runs in a child that an alarm ends after 10 s, and a child ended so fails the test; the test
// itself only looks at the names, never into a FIFO.
TEST_F(FileOpsTest, FifosAreRefusedWithoutWaitingForAWriter) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* fifo;
    std::function<bool()> call;  // the routine's flag; true where it has none
    int exit_status;
    const char* outcome;  // on standard error
  };
  const Case cases[] = {
      {"CANCEL.INT", [] { return userwantstocancel(); }, 0, "flag=0 level=0 open=0 message=\n"},
      {"PIPE",
       [] {
         deletefile("PIPE");
         return true;
       },
       0, "flag=1 level=1 open=0 message=Error deleting PIPE\n"},
      {"PIPE",
       [] {
         bool success = true;
         renamefile("PIPE", "TARGET.DAT", success);
         return success;
       },
       0, "flag=0 level=1 open=0 message=Error opening PIPE for rename\\.\n"},
      // A FIFO of the new name would be replaced by a regular file: refused.
      {"PIPE",
       [] {
         bool success = true;
         renamefile("SOURCE.DAT", "PIPE", success);
         return success;
       },
       0,
       "flag=0 level=1 open=0 message=Cannot rename SOURCE.DAT to PIPE: it is not a regular "
       "file\\.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    for (const char* name : {"CANCEL.INT", "PIPE", "TARGET.DAT"}) fs::remove(name);
    write({{"SOURCE.DAT", "source"}});
    ASSERT_EQ(::mkfifo(c.fifo, 0600), 0);
    EXPECT_EXIT(
        {
          ::alarm(10);
          testing_support::clear_error_message();
          const bool flag = c.call();
          std::fprintf(stderr, "flag=%d level=%d open=%zu message=%s\n", flag ? 1 : 0, ErrorLevel,
                       units_in_use().size(), error_message().c_str());
          std::exit(0);
        },
        ::testing::ExitedWithCode(c.exit_status), c.outcome);
    EXPECT_TRUE(fs::is_fifo(c.fifo));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
        << "nothing else was made";
    EXPECT_EQ(directory.read("SOURCE.DAT"), "source");
  }
}
#endif

// A new name that cannot take the copy is reported, not the end of the caller: the source and
// whatever has the new name stay as they were, and no unit stays open.
TEST_F(FileOpsTest, TargetsThatCannotBeReplacedAreReported) {
  const std::string long_name(300, 'T');
  struct Case {
    std::string target;
    std::string message;
  };
  std::vector<Case> cases = {
      {"DIR.DAT", "Cannot rename SOURCE.DAT to DIR.DAT: it is a directory."},
      {"NODIR/TARGET.DAT",
       "Error creating NODIR/TARGET.DAT for rename: " + io::status_text(ENOENT) + "."},
  // The message is cut at 255 characters; the step it names stands first. Windows finds
  // the name too long only when the copy is to take it.
#ifdef _WIN32
      {long_name, ("Error replacing " + long_name).substr(0, 255)},
#else
      {long_name, ("Cannot rename SOURCE.DAT to " + long_name).substr(0, 255)},
#endif
  };
#ifndef _WIN32
  cases.push_back({"LINK.DAT", "Cannot rename SOURCE.DAT to LINK.DAT: it is a link to nothing."});
  write_tree({{"LINK.DAT@", "NOWHERE.DAT"}});
#endif
  write_tree({{"SOURCE.DAT", "source"}, {"DIR.DAT/", ""}, {"DIR.DAT/INNER.DAT", "inner"}});
  const Files before = tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 20));
    bool success = true;
    renamefile("SOURCE.DAT", c.target, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), c.message);
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(units_in_use().empty());
    EXPECT_EQ(OpenUnitCount, 0);
  }
}

// ---- rename_system ----

// What the two command lines would do, in one rename: the file of the new name is replaced, and
// nothing goes to the command interpreter, whose DEL could run when its REN then fails.
TEST_F(FileOpsTest, RenameSystemReplacesTheNewNameInOneRename) {
  struct Case {
    const char* old_name;
    const char* new_name;
    Files before;
    Files after;
  };
  const Case cases[] = {
      {"A.DAT", "B.DAT", {{"A.DAT", "new"}, {"B.DAT", "old"}}, {{"B.DAT", "new"}}},
      {"A.DAT    ", "B.DAT  ", {{"A.DAT", "new"}}, {{"B.DAT", "new"}}},
      // Blanks in front only separate the words more widely.
      {" A.DAT", "  B.DAT", {{"A.DAT", "new"}}, {{"B.DAT", "new"}}},
#ifndef _WIN32
      // Words a shell would expand or run are plain names here.
      {"A$HOME.DAT", "B`id`'~'.DAT", {{"A$HOME.DAT", "new"}}, {{"B`id`'~'.DAT", "new"}}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_name);
    for (const auto& [name, content] : files()) fs::remove_all(name);
    write(c.before);
    observe_commands();
    ErrorLevel = 1;
    bool success = false;
    rename_system(c.old_name, c.new_name, success);
    EXPECT_TRUE(success);
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(files(), c.after);
  }
}

// A new name that is a directory, a FIFO or a link to nothing would be replaced by the file, or
// refuse the rename: refused, and both left as they were.
TEST_F(FileOpsTest, RenameSystemRefusesANewNameThatIsNoFile) {
  std::vector<std::pair<std::string, std::string>> cases = {{"SUB", "it is a directory."}};
  write_tree({{"A.DAT", "new"}, {"SUB/", ""}, {"SUB/INNER.DAT", "inner"}});
#ifndef _WIN32
  write_tree({{"LINK.DAT@", "NOWHERE.DAT"}});
  cases.push_back({"LINK.DAT", "it is a link to nothing."});
  cases.push_back({"PIPE", "it is not a regular file."});
#endif
  const Files before = tree();
  for (const auto& [new_name, why] : cases) {
    SCOPED_TRACE(new_name);
#ifndef _WIN32
    // Made only for its own case: nothing may look into it (no writer would ever come).
    if (new_name == "PIPE") {
      ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
    }
#endif
    ErrorLevel = 1;
    bool success = true;
    rename_system("A.DAT", new_name, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_EQ(error_message(), "Cannot rename A.DAT to " + new_name + ": " + why);
    if (new_name == "PIPE") {
      EXPECT_TRUE(fs::is_fifo("PIPE"));
      fs::remove("PIPE");
    }
    EXPECT_EQ(tree(), before);
  }
}

#ifndef _WIN32
// A rename that the system refuses leaves the file of the new name where it was and says so:
// as root an immutable old file (when the file system has the flag), else a directory that
// cannot be written.
TEST_F(FileOpsTest, RenameSystemKeepsTheNewNamesFileWhenTheRenameFails) {
  write_tree({{"SUB/", ""}, {"SUB/A.DAT", "new"}, {"SUB/B.DAT", "old"}});
  const bool root = ::geteuid() == 0;
  if (root) {
    if (std::system("chattr +i SUB/A.DAT 2>/dev/null") != 0) {
      GTEST_SKIP() << "as root only an immutable file makes a rename fail, and chattr +i does "
                      "not work here";
    }
  } else {
    fs::permissions("SUB", fs::perms::owner_write, fs::perm_options::remove);
  }
  bool success = true;
  rename_system("SUB/A.DAT", "B.DAT", success);
  const std::string message = error_message();
  const int level = ErrorLevel;
  if (root) {
    static_cast<void>(std::system("chattr -i SUB/A.DAT"));
  } else {
    fs::permissions("SUB", fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_FALSE(success);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(message,
            "Error renaming SUB/A.DAT to B.DAT: " + io::status_text(root ? EPERM : EACCES) + ".");
  EXPECT_EQ(tree(), (Files{{"SUB/", ""}, {"SUB/A.DAT", "new"}, {"SUB/B.DAT", "old"}}));
}
#endif

TEST_F(FileOpsTest, RenameSystemRefusesNamesThatWouldChangeTheCommands) {
  std::vector<std::string> refused = {
      "B DAT",   "B&C",    "B|C",   "B<C",    "B>C",  "B^C",
      "B%PATH%", "B\"C\"", "B(C",   "B)C",    "B\tC", std::string("B\0C", 3),
      "B\x01",   "B\x7f",  "*.DAT", "B?.DAT", "B,C",  "B;C",
      "B=C",     "",       "   "};
#ifdef _WIN32
  refused.push_back("SUB/B.DAT");  // a switch there
#endif
  const Files before{{"A.DAT", "a"}, {"B.DAT", "b"}};
  write(before);
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    for (const bool as_new : {true, false}) {
      observe_commands();
      ErrorLevel = 1;
      bool success = true;
      rename_system(as_new ? "A.DAT" : name, as_new ? name : "B.DAT", success);
      EXPECT_FALSE(success);
      EXPECT_EQ(ErrorLevel, 0);
      EXPECT_TRUE(commands.empty());
      EXPECT_EQ(files(), before);
    }
  }
}

// The first command runs whatever the second does, so a rename that REN would refuse, or one that
// makes the first command remove the old file, is not started.
TEST_F(FileOpsTest, RenameSystemRefusesARenameThatWouldLoseAFile) {
  struct Case {
    const char* old_name;
    const char* new_name;
    const char* message;
  };
  Files before{{"DATA.TXT", "the only copy"},
               {"B.TXT", "b"},
               {"SUB/", ""},
               {"SUB/B.TXT", "sub b"},
               {"SUB/DATA.TXT", "sub data"}};
  std::vector<Case> cases = {
      {"DATA.TXT", "DATA.TXT", "Cannot rename DATA.TXT to DATA.TXT: both name the same file."},
      {" DATA.TXT  ", "  DATA.TXT ",
       "Cannot rename DATA.TXT to DATA.TXT: both name the same file."},
      {"MISSING.TXT", "B.TXT", "Cannot rename MISSING.TXT to B.TXT: MISSING.TXT does not exist."},
      {"DATA.TXT", "SUB\\B.TXT",
       "Cannot rename DATA.TXT to SUB\\B.TXT: the new name has a directory part."},
  };
#ifdef _WIN32
  cases.insert(
      cases.end(),
      {{"DATA.TXT", "data.txt", "Cannot rename DATA.TXT to data.txt: both name the same file."},
       {"SUB\\DATA.TXT", "DATA.TXT",
        "Cannot rename SUB\\DATA.TXT to DATA.TXT: both name the same file."},
       {"DATA.TXT", "C:B.TXT",
        "Cannot rename DATA.TXT to C:B.TXT: the new name has a directory part."}});
#else
  // The interpreter here refuses a \ in a new name as Windows does, even though a file may have
  // it in its name.
  before["SUB\\B.TXT"] = "backslash";
  before["LINK.TXT@"] = "DATA.TXT";
  cases.insert(
      cases.end(),
      {{"DATA.TXT", "SUB/B.TXT",
        "Cannot rename DATA.TXT to SUB/B.TXT: the new name has a directory part."},
       {"SUB/DATA.TXT", "DATA.TXT",
        "Cannot rename SUB/DATA.TXT to DATA.TXT: both name the same file."},
       {"LINK.TXT", "DATA.TXT", "Cannot rename LINK.TXT to DATA.TXT: both name the same file."},
       {"DATA.TXT", "LINK.TXT", "Cannot rename DATA.TXT to LINK.TXT: both name the same file."}});
#endif
  write_tree(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    observe_commands();
    ErrorLevel = 1;
    bool success = true;
    rename_system(c.old_name, c.new_name, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_EQ(error_message(), c.message);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(tree(), before);
  }
}

// REN renames in the old file's directory, so the older file it replaces is the one there, not
// one of the new name in the current directory.
TEST_F(FileOpsTest, RenameSystemRenamesInTheOldNamesDirectory) {
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";
#endif
  const std::string old_file = "SUB" + separator + "A.DAT";
  const std::pair<std::string, std::string> cases[] = {
      {old_file, "B.DAT"},
      {" " + old_file + "  ", "  B.DAT "},
  };
  for (const auto& [old_name, new_name] : cases) {
    SCOPED_TRACE(old_name);
    fs::remove_all("SUB");
    write_tree({{"SUB/A.DAT", "new"}, {"SUB/B.DAT", "older"}, {"B.DAT", "unrelated"}});
    bool success = false;
    rename_system(old_name, new_name, success);
    EXPECT_TRUE(success);
    EXPECT_EQ(tree(), (Files{{"B.DAT", "unrelated"}, {"SUB/", ""}, {"SUB/B.DAT", "new"}}));
  }
}

// "IF EXIST n DEL n > NUL" has 20 characters besides the two names, "REN o n > NUL" 11: names
// whose commands would not fit in their 100-character field are refused.
TEST_F(FileOpsTest, RenameSystemRefusesACommandLongerThanItsField) {
  struct Case {
    std::size_t old_length;
    std::size_t new_length;
    bool runs;
  };
  const Case cases[] = {
      {10, 40, true}, {10, 41, false}, {79, 10, true}, {80, 10, false}, {49, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.old_length << " " << c.new_length);
    for (const auto& [name, content] : files()) fs::remove(name);
    const std::string old_name = std::string(c.old_length - 4, 'A') + ".DAT";
    const std::string new_name = std::string(c.new_length - 4, 'B') + ".DAT";
    write({{old_name, "new"}, {new_name, "old"}});
    bool success = !c.runs;
    rename_system(old_name + "   ", new_name + "  ", success);
    EXPECT_EQ(success, c.runs);
    EXPECT_EQ(ErrorLevel, 0);
    const Files after =
        c.runs ? Files{{new_name, "new"}} : Files{{old_name, "new"}, {new_name, "old"}};
    EXPECT_EQ(files(), after);
  }
}

#ifdef _WIN32
// The rename needs no command interpreter: one that cannot be started changes nothing.
TEST_F(FileOpsTest, RenameSystemNeedsNoInterpreter) {
  const char* comspec = std::getenv("COMSPEC");
  ASSERT_NE(comspec, nullptr);
  const std::string interpreter = comspec;
  write({{"A.DAT", "new"}, {"B.DAT", "old"}});
  ASSERT_EQ(::_putenv_s("COMSPEC", (directory / "NOSUCH.EXE").string().c_str()), 0);
  bool success = false;
  rename_system("A.DAT", "B.DAT", success);
  ::_putenv_s("COMSPEC", interpreter.c_str());
  EXPECT_TRUE(success);
  EXPECT_EQ(files(), (Files{{"B.DAT", "new"}}));
}
#endif

#ifndef _WIN32
TEST_F(FileOpsTest, InterpreterCarriesOutOnlyTheTwoShapes) {
  struct Case {
    const char* command;
    bool carried_out;
    Files after;
  };
  const Files before{{"A.DAT", "a"}, {"C.DAT", "c"}};
  const Case cases[] = {
      {"IF EXIST A.DAT DEL A.DAT > NUL", true, {{"C.DAT", "c"}}},
      {"IF EXIST X.DAT DEL X.DAT > NUL", true, before},
      {"REN A.DAT B.DAT > NUL", true, {{"B.DAT", "a"}, {"C.DAT", "c"}}},
      {"REN SUB/D.DAT E.DAT > NUL", true, before},   // renamed inside SUB, checked below
      {"REN A.DAT C.DAT > NUL", false, before},      // REN replaces nothing
      {"REN A.DAT SUB/A.DAT > NUL", false, before},  // nor moves a file elsewhere
      {"REN X.DAT B.DAT > NUL", false, before},
      {"IF EXIST A.DAT DEL C.DAT > NUL", false, before},
      {"DEL A.DAT > NUL", false, before},
      {"REN A.DAT B.DAT", false, before},
      {"ren A.DAT B.DAT > NUL", false, before},
      {"REN A.DAT B.DAT > NUL; rm C.DAT", false, before},
      {"rm -f A.DAT C.DAT", false, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const auto& [name, content] : files()) fs::remove_all(name);
    write(before);
    fs::create_directory("SUB");
    directory.write("SUB/D.DAT", "d");
    const bool carried_out = io::run_command(c.command) == io::Success;
    Files after = files();
    after.erase("SUB/");
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(carried_out, c.carried_out);
    EXPECT_EQ(directory.exists("SUB/E.DAT"), std::string_view(c.command).starts_with("REN SUB/"));
  }
}
#endif

// ---- deletefile ----

TEST_F(FileOpsTest, DeleteFileRemovesAnExistingFileOnly) {
  write({{"X.DAT", "x"}, {"Y.DAT", "y"}});
  fs::create_directory("DIR.DAT");
  deletefile("X.DAT   ");
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_EQ(files(), (Files{{"Y.DAT", "y"}, {"DIR.DAT/", ""}}));

  // Only a name with no entry at all is no error.
  errorprocess::report_failure("an earlier failure");
  for (const char* name : {"X.DAT", ""}) {
    ErrorLevel = 1;
    deletefile(name);
    EXPECT_EQ(ErrorLevel, 0) << name;
    EXPECT_EQ(error_message(), "an earlier failure");
  }
  EXPECT_EQ(files(), (Files{{"Y.DAT", "y"}, {"DIR.DAT/", ""}}));
  EXPECT_TRUE(units_in_use().empty());
}

// An entry that is there but is no file to delete is reported, and left as it is.
TEST_F(FileOpsTest, DeleteFileReportsWhatItCannotDelete) {
  write_tree({{"DIR.DAT/", ""}, {"DIR.DAT/INNER.DAT", "inner"}});
  std::vector<std::string> names = {"DIR.DAT"};
#ifndef _WIN32
  write_tree({{"LINK.DAT@", "NOWHERE.DAT"}});
  names.push_back("LINK.DAT");
#endif
  const Files before = tree();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    testing_support::clear_error_message();
    deletefile(name + "  ");
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "Error deleting " + name);
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(units_in_use().empty());
  }
}

TEST_F(FileOpsTest, DeleteFileNeedsAFreeUnitFrom999DownTo100) {
  write({{"BUSY.DAT", "busy"}, {"X.DAT", "x"}});
  for (std::int32_t unit = 101; unit <= 999; ++unit) {
    ASSERT_EQ(io::open_existing(unit, "BUSY.DAT"), io::Success);
  }
  deletefile("X.DAT");  // takes unit 100
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_FALSE(directory.exists("X.DAT"));

  write({{"X.DAT", "x"}});
  ASSERT_EQ(io::open_existing(100, "BUSY.DAT"), io::Success);
  deletefile("X.DAT  ");
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Error deleting X.DAT");
  EXPECT_EQ(directory.read("X.DAT"), "x");
  EXPECT_FALSE(io::unit_in_use(99));
}

// ---- userwantstocancel ----

TEST_F(FileOpsTest, CancelRequestHoldsOnEveryCallAndTheMarkerStays) {
  write({{"CANCEL.INT", "stop"}, {"BUSY.DAT", "busy"}});
  ASSERT_EQ(io::open_existing(9998, "BUSY.DAT"), io::Success);
  for (int call = 0; call < 3; ++call) {
    ErrorLevel = 1;
    EXPECT_TRUE(userwantstocancel());
    EXPECT_EQ(ErrorLevel, -99);
  }
  EXPECT_EQ(directory.read("CANCEL.INT"), "stop");
  EXPECT_EQ(units_in_use(), (std::vector<std::int32_t>{9998})) << "the caller's unit stays open";

  fs::remove("CANCEL.INT");
  fs::create_directory("CANCEL.INT");  // a marker that cannot be opened is no request
  for (int call = 0; call < 2; ++call) {
    ErrorLevel = 1;
    EXPECT_FALSE(userwantstocancel());
    EXPECT_EQ(ErrorLevel, 0);
    fs::remove("CANCEL.INT");
  }
  EXPECT_EQ(units_in_use(), (std::vector<std::int32_t>{9998}));
}

}  // namespace
