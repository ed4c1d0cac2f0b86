// The I/O layer's units: line reading through the reusable buffer, byte streams, creating and
// replacing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "io/units.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
namespace io = wenlo::io;
using testing_support::TemporaryDirectory;

constexpr std::int32_t Unit = 42;

// Every line of the file through read_line, or through a LineReader that must give the same.
std::vector<std::string> read_all_lines(const std::string& path, bool through_reader = false) {
  EXPECT_EQ(io::open_existing(Unit, path), io::Success);
  std::vector<std::string> lines;
  std::string_view line;
  io::Status status = io::Success;
  if (through_reader) {
    io::LineReader reader(Unit);
    while ((status = reader.next(line)) == io::Success) lines.emplace_back(line);
    EXPECT_EQ(reader.next(line), io::EndOfFile);
  } else {
    while ((status = io::read_line(Unit, line)) == io::Success) lines.emplace_back(line);
  }
  EXPECT_EQ(status, io::EndOfFile);
  EXPECT_EQ(io::read_line(Unit, line), io::EndOfFile);  // and it stays at the end
  io::close(Unit);
  return lines;
}

TEST(Units, LinesWithEitherLineEndAndALastLineWithoutOne) {
  TemporaryDirectory dir;
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string long_line(200000, 'x');  // longer than the reader's buffer
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r", {"a", "b"}},
      {"a\rb\n", {"a\rb"}},  // a CR inside a line is part of it
      {"\n\n\n", {"", "", ""}},
      {"one\n" + long_line + "\r\nthree", {"one", long_line, "three"}},
  };
  for (const Case& c : cases) {
    dir.write("lines.txt", c.content);
    EXPECT_EQ(read_all_lines((dir / "lines.txt").string()), c.lines) << c.content.size();
    EXPECT_EQ(read_all_lines((dir / "lines.txt").string(), true), c.lines) << c.content.size();
  }
}

TEST(Units, ManyLinesAcrossBufferBoundaries) {
  TemporaryDirectory dir;
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back(
        std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)) +
        std::to_string(i));
    content += expected.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  dir.write("many.txt", content);
  EXPECT_EQ(read_all_lines((dir / "many.txt").string()), expected);
  EXPECT_EQ(read_all_lines((dir / "many.txt").string(), true), expected);
}

TEST(Units, ALineReaderHandsItsPlaceBackToTheUnit) {
  TemporaryDirectory dir;
  dir.write("lines.txt", "one\ntwo\r\nthree\nfour");
  ASSERT_EQ(io::open_existing(Unit, (dir / "lines.txt").string()), io::Success);
  std::string_view line;
  ASSERT_EQ(io::read_line(Unit, line), io::Success);
  {
    io::LineReader reader(Unit);
    ASSERT_EQ(reader.next(line), io::Success);
    EXPECT_EQ(line, "two");
    ASSERT_EQ(reader.next(line), io::Success);
    EXPECT_EQ(line, "three");
  }
  ASSERT_EQ(io::read_line(Unit, line), io::Success);
  EXPECT_EQ(line, "four");
  EXPECT_EQ(io::read_line(Unit, line), io::EndOfFile);
  io::close(Unit);
  // A reader of a unit that is not open for reading reports what read_line reports.
  io::LineReader reader(Unit);
  EXPECT_EQ(reader.next(line), io::read_line(Unit, line));
}

TEST(Units, ByteStreamsCopyEveryByte) {
  TemporaryDirectory dir;
  std::string content;
  for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 7 % 256);
  dir.write("in.bin", content);
  const std::string in = (dir / "in.bin").string();
  const std::string out = (dir / "out.bin").string();
  ASSERT_EQ(io::open_existing(Unit, in), io::Success);
  ASSERT_EQ(io::open_new(Unit + 1, out), io::Success);
  unsigned char byte = 0;
  while (io::read_byte(Unit, byte) == io::Success) {
    ASSERT_EQ(io::write_bytes(Unit + 1, {&byte, 1}), io::Success);
  }
  EXPECT_EQ(io::close(Unit), io::Success);
  EXPECT_EQ(io::close(Unit + 1), io::Success);
  EXPECT_TRUE(dir.read("out.bin") == content);
}

// A line of up to MaxLineBytes bytes is read, whatever its line end (LF, CR LF, none at the end
// of the file); one a byte longer is refused with its own status, as is every read after it,
// rather than the buffer grown without end. Both through read_line and a LineReader.
TEST(Units, ALineBeyondTheCapIsRefused) {
  TemporaryDirectory dir;
  const std::string longest(io::MaxLineBytes, 'x');
  const std::string longer = longest + "y";
  struct Case {
    std::string content;
    std::size_t lines_read;  // before the status
    io::Status status;
  };
  const Case cases[] = {
      {"first\n" + longest + "\nlast\n", 3, io::EndOfFile},
      {"first\n" + longest + "\r\nlast\n", 3, io::EndOfFile},
      {"first\n" + longest, 2, io::EndOfFile},
      {"first\n" + longest + "\r", 2, io::EndOfFile},
      {longest + "\r\n" + longest + "\r\n", 2, io::EndOfFile},
      {"first\n" + longer + "\nlast\n", 1, io::LineTooLong},
      {"first\n" + longer + "\r\nlast\n", 1, io::LineTooLong},
      {"first\n" + longer, 1, io::LineTooLong},
      {longer + "\n", 0, io::LineTooLong},  // the one too long that the buffer holds whole
      {longest + "\n" + longer + "\n", 1, io::LineTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.content.size() << " bytes, " << c.lines_read);
    dir.write("lines.txt", c.content);
    for (const bool through_reader : {false, true}) {
      ASSERT_EQ(io::open_existing(Unit, (dir / "lines.txt").string()), io::Success);
      std::size_t lines = 0;
      std::string_view line;
      io::Status status = io::Success;
      {
        std::optional<io::LineReader> reader;
        if (through_reader) reader.emplace(Unit);
        const auto next = [&] { return reader ? reader->next(line) : io::read_line(Unit, line); };
        while ((status = next()) == io::Success) {
          EXPECT_LE(line.size(), io::MaxLineBytes);
          ++lines;
        }
        EXPECT_EQ(lines, c.lines_read);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(next(), c.status);
      }
      io::close(Unit);
    }
  }
  EXPECT_EQ(io::status_text(io::LineTooLong), "a line longer than 1048576 bytes");
}

// Only regular files are opened, and nothing blocks: a FIFO without a writer would hold the
// open up for ever, a device such as /dev/zero would feed bytes without end.
TEST(Units, OnlyRegularFilesAreOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs here";
#else
  TemporaryDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(io::open_existing(Unit, (dir / "fifo").string()), io::NotRegularFile);
  EXPECT_EQ(io::open_existing(Unit, "/dev/zero"), io::NotRegularFile);
  EXPECT_FALSE(io::unit_in_use(Unit));
  EXPECT_EQ(io::status_text(io::NotRegularFile), "not a regular file");
  // A dangling link is an entry of its own, though nothing can be opened through it.
  std::filesystem::create_symlink("nowhere", dir / "link");
  EXPECT_EQ(io::open_existing(Unit, (dir / "link").string()), ENOENT);
  EXPECT_TRUE(io::entry_exists((dir / "link").string()));
  EXPECT_TRUE(io::entry_exists((dir / "fifo").string()));
  EXPECT_FALSE(io::entry_exists((dir / "missing").string()));
#endif
}

#ifndef _WIN32
// A replacing write through a symbolic link replaces the file the links lead to, with the
// temporary beside it, and leaves each link as it was; a dangling link gets its target.
TEST(Units, AReplacingWriteGoesThroughLinksToTheirTarget) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name, target, in order
    const char* target;                                      // the file that gets "newer"
    bool target_exists;
  };
  const Case cases[] = {
      {"a link into a subdirectory", {{"out", "store/file"}}, "store/file", true},
      {"a link in a subdirectory, relative to it", {{"store/out", "../file"}}, "file", true},
      {"a chain of links", {{"out", "store/link"}, {"store/link", "file"}}, "store/file", true},
      {"a dangling link", {{"out", "store/new"}}, "store/new", false},
  };
  for (const Case& c : cases) {
    TemporaryDirectory dir;
    fs::create_directory(dir / "store");
    if (c.target_exists) dir.write(c.target, "older\n");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    const std::string name = (dir / c.links.front().first).string();
    ASSERT_EQ(io::open_replacing(Unit, name), io::Success) << c.what;
    EXPECT_EQ(io::unit_file_name(Unit), name) << c.what;
    EXPECT_EQ(io::write_line(Unit, "newer"), io::Success) << c.what;
    EXPECT_EQ(io::close(Unit), io::Success) << c.what;
    EXPECT_EQ(dir.read(c.target), testing_support::native_lines("newer\n")) << c.what;
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / link))) << c.what << ": " << link;
      EXPECT_EQ(fs::read_symlink(dir / link), target) << c.what;
    }
  }
  // A loop of links is refused before anything is written.
  TemporaryDirectory dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  EXPECT_EQ(io::open_replacing(Unit, (dir / "a").string()), ELOOP);
  EXPECT_FALSE(io::unit_in_use(Unit));
}
#endif

TEST(Units, UnitsAndNamesThatAreRefused) {
  TemporaryDirectory dir;
  dir.write("exists.txt", "x\n");
  const std::string exists = (dir / "exists.txt").string();
  EXPECT_EQ(io::open_new(Unit, exists), EEXIST);
  EXPECT_FALSE(io::unit_in_use(Unit));
  EXPECT_EQ(io::open_existing(Unit, (dir / "missing.txt").string()), ENOENT);
  EXPECT_EQ(io::open_existing(Unit, dir.path().string()), EISDIR);
  EXPECT_EQ(io::open_existing(Unit, std::string_view("exists.txt\0.x", 13)), ENOENT);
  EXPECT_EQ(io::open_existing(-1, exists), EBADF);
  EXPECT_EQ(io::open_existing(io::MaxUnit + 1, exists), EBADF);
  ASSERT_EQ(io::open_existing(io::MaxUnit, exists), io::Success);
  EXPECT_TRUE(io::unit_in_use(io::MaxUnit));
  EXPECT_EQ(io::open_existing(io::MaxUnit, exists), EBUSY);
  EXPECT_EQ(io::unit_file_name(io::MaxUnit), exists);
  EXPECT_EQ(io::close(io::MaxUnit), io::Success);
  EXPECT_EQ(io::close(io::MaxUnit), io::Success);  // a free unit: nothing to do
  EXPECT_TRUE(io::file_exists(exists));
  EXPECT_FALSE(io::file_exists(dir.path().string()));
}

TEST(Units, AReplacingWriteTakesEffectOnlyWhenKept) {
  TemporaryDirectory dir;
  dir.write("out.txt", "older\n");
  const std::string out = (dir / "out.txt").string();

  ASSERT_EQ(io::open_replacing(Unit, out), io::Success);
  EXPECT_EQ(io::write_line(Unit, "newer"), io::Success);
  EXPECT_EQ(dir.read("out.txt"), "older\n");  // not yet
  EXPECT_EQ(io::close(Unit, io::CloseMode::Delete), io::Success);
  EXPECT_EQ(dir.read("out.txt"), "older\n");

  ASSERT_EQ(io::open_replacing(Unit, out), io::Success);
  EXPECT_EQ(io::write_line(Unit, "newer"), io::Success);
  EXPECT_EQ(io::close(Unit, io::CloseMode::Keep), io::Success);
  EXPECT_EQ(testing_support::read_file(out), testing_support::native_lines("newer\n"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);  // no temporary left behind
}

// The temporary's name does not grow with the file's: a name the system accepts can be replaced,
// however long.
TEST(Units, ALongNameCanBeReplaced) {
  TemporaryDirectory dir;
  const testing_support::CurrentDirectory in(dir.path());  // a path within MAX_PATH on Windows
  const std::string name(250, 'n');
  std::ofstream(name, std::ios::binary) << "older\n";
  ASSERT_EQ(io::open_replacing(Unit, name), io::Success);
  EXPECT_EQ(io::write_line(Unit, "newer"), io::Success);
  EXPECT_EQ(io::close(Unit), io::Success);
  EXPECT_EQ(testing_support::read_file(name), testing_support::native_lines("newer\n"));
}

// A set of files replaces its older ones together: a name that no rename can take (a
// directory) is found before anything is renamed, and every older file stays as it was.
TEST(Units, FilesArePutInPlaceTogetherOrNotAtAll) {
  TemporaryDirectory dir;
  dir.write("first.txt", "older first\n");
  std::filesystem::create_directory(dir / "second");
  dir.write("third.txt", "older third\n");
  const std::string names[] = {(dir / "first.txt").string(), (dir / "second").string(),
                               (dir / "third.txt").string()};
  const std::int32_t units[] = {Unit, Unit + 1, Unit + 2};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(io::open_replacing(units[i], names[i]), io::Success);
    ASSERT_EQ(io::write_line(units[i], "newer"), io::Success);
  }
  io::PlacingFailure failure;
  EXPECT_EQ(io::put_in_place(units, failure), EISDIR);
  EXPECT_EQ(failure.step, io::PlacingFailure::Step::Write);
  EXPECT_EQ(failure.name, names[1]);
  for (const std::int32_t unit : units) EXPECT_FALSE(io::unit_in_use(unit));
  EXPECT_EQ(dir.read("first.txt"), "older first\n");
  EXPECT_EQ(dir.read("third.txt"), "older third\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // no temporary left behind

  std::filesystem::remove(dir / "second");
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(io::open_replacing(units[i], names[i]), io::Success);
    ASSERT_EQ(io::write_line(units[i], "newer"), io::Success);
  }
  EXPECT_EQ(io::put_in_place(units, failure), io::Success);
  for (const std::string& name : names) {
    EXPECT_EQ(testing_support::read_file(name), testing_support::native_lines("newer\n"));
  }
}

#ifndef _WIN32
// A process id that no longer runs: a child that has ended and been waited for.
long ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<long>(child);
}

// Every temporary of the layer's form in the directory that an ended process left is removed
// when a file there is replaced, whichever file it was to replace; a locked one, one of a
// process still running and names of other forms stay.
TEST(Units, TemporariesLeftInTheDirectoryAreRemovedWhateverTheyWereFor) {
  TemporaryDirectory dir;
  const std::string dead = std::to_string(ended_process_id());
  const std::string live = std::to_string(static_cast<long>(::getpid()));
  const std::string left[] = {"wenlo-" + dead + ".tmp", "wenlo-" + dead + "-12.tmp"};
  const std::string kept[] = {"wenlo-" + live + "-7.tmp",
                              "wenlo-" + dead + "-1.tmp",
                              "wenlo-" + dead + ".txt",
                              "wenlo-" + dead + "-.tmp",
                              "wenlo-0.tmp",
                              "series.csv." + dead + ".tmp"};
  for (const std::string& name : left) dir.write(name, "a killed run's bytes\n");
  for (const std::string& name : kept) dir.write(name, "someone's bytes\n");
  const int locked = ::open((dir / kept[1]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(io::open_replacing(Unit, (dir / "other.csv").string()), io::Success);
  ::close(locked);
  for (const std::string& name : left) EXPECT_FALSE(dir.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(dir.read(name), "someone's bytes\n") << name;
  // Its own temporary is locked while it is written: a tidying run elsewhere leaves it alone.
  std::string own;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("wenlo-" + live) && name != kept[0]) own = name;
  }
  ASSERT_FALSE(own.empty());
  const int probe = ::open((dir / own).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
  EXPECT_EQ(io::close(Unit, io::CloseMode::Delete), io::Success);
}
#endif

}  // namespace
