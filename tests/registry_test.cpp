// The open-unit registry: slot order, refusals and their messages, and closing every unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "io/units.h"
#include "support/test_support.h"
#include "wenloutil/registry.h"

namespace {
using testing_support::error_message;
using namespace wenloutil;
using errorprocess::ErrorLevel;
namespace io = wenlo::io;

// The registered units, slot 1 first.
std::vector<std::int32_t> registered() {
  return {OpenUnits.begin(), OpenUnits.begin() + OpenUnitCount};
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { clearfilesopen(); }
  void TearDown() override { clearfilesopen(); }
};

TEST_F(RegistryTest, ClearEmptiesWithoutClosingAndNoUnitAnswersOpen) {
  testing_support::TemporaryDirectory directory;
  directory.write("kept", "x");
  ASSERT_EQ(io::open_existing(40, (directory / "kept").string()), io::Success);
  filewasopened(40);
  filewasopened(41);
  clearfilesopen();
  EXPECT_EQ(OpenUnitCount, 0);
  EXPECT_TRUE(
      std::all_of(OpenUnits.begin(), OpenUnits.end(), [](std::int32_t s) { return s == -1; }));
  EXPECT_TRUE(io::unit_in_use(40));
  // -1 and 0 are what the unused slots hold; they must not be found there either.
  for (const std::int32_t unit : {-1, 0, 1, 40, 41, 999, 9998})
    EXPECT_FALSE(fileisopen(unit)) << unit;
  io::close(40);
}

TEST_F(RegistryTest, RemovalMovesTheLastUnitIntoTheFreedSlot) {
  for (const std::int32_t unit : {10, 20, 30}) filewasopened(unit);
  EXPECT_EQ(registered(), (std::vector<std::int32_t>{10, 20, 30}));

  filewasclosed(10);
  EXPECT_EQ(registered(), (std::vector<std::int32_t>{30, 20}));
  EXPECT_EQ(OpenUnits[2], -1);
  EXPECT_FALSE(fileisopen(10));
  EXPECT_TRUE(fileisopen(30));

  filewasclosed(20);  // the last slot just empties
  EXPECT_EQ(registered(), (std::vector<std::int32_t>{30}));
  EXPECT_EQ(OpenUnits[1], -1);

  // A unit that is not registered is no error and changes nothing, and the call clears an error.
  filewasopened(30);
  ASSERT_EQ(ErrorLevel, 1);
  filewasclosed(77);
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_EQ(registered(), (std::vector<std::int32_t>{30}));

  filewasclosed(30);
  EXPECT_EQ(OpenUnitCount, 0);
  EXPECT_EQ(OpenUnits[0], -1);
  filewasopened(10);  // a freed unit can be entered again
  EXPECT_EQ(registered(), (std::vector<std::int32_t>{10}));
}

TEST_F(RegistryTest, SecondRegistrationIsRefusedWithTheNumberInFourCharacters) {
  struct Case {
    std::int32_t unit;
    const char* expected;
  };
  const Case cases[] = {
      {7, "Unit    7 was already OPEN!"},
      {5, "Unit    5 was already OPEN!"},
      {12, "Unit   12 was already OPEN!"},
      {999, "Unit  999 was already OPEN!"},
      {1000, "Unit 1000 was already OPEN!"},
      {9999, "Unit 9999 was already OPEN!"},
      {0, "Unit    0 was already OPEN!"},
      {-5, "Unit   -5 was already OPEN!"},
      {-999, "Unit -999 was already OPEN!"},
      {-1000, "Unit **** was already OPEN!"},
      {10000, "Unit **** was already OPEN!"},
      {12345, "Unit **** was already OPEN!"},
      {std::numeric_limits<std::int32_t>::max(), "Unit **** was already OPEN!"},
      {std::numeric_limits<std::int32_t>::min(), "Unit **** was already OPEN!"},
  };
  for (const Case& c : cases) {
    clearfilesopen();
    filewasopened(3);
    filewasopened(c.unit);
    ASSERT_EQ(ErrorLevel, 0) << c.unit;
    filewasopened(c.unit);
    EXPECT_EQ(ErrorLevel, 1) << c.unit;
    EXPECT_EQ(error_message(), c.expected);
    EXPECT_EQ(registered(), (std::vector<std::int32_t>{3, c.unit})) << "registry unchanged";
  }
}

TEST_F(RegistryTest, TwentyFirstUnitIsRefusedAndNothingIsWrittenPastTheTable) {
  for (std::int32_t unit = 1; unit <= MaxOpenUnits; ++unit) {
    filewasopened(unit);
    ASSERT_EQ(ErrorLevel, 0) << unit;
  }
  const std::array<std::int32_t, MaxOpenUnits> full = OpenUnits;
  filewasopened(21);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Unit   21 cannot be registered: 20 units are OPEN already!");
  EXPECT_EQ(OpenUnitCount, MaxOpenUnits);
  EXPECT_EQ(OpenUnits, full);
  EXPECT_FALSE(fileisopen(21));

  // A unit already registered keeps its own message on a full table; a freed slot takes a new one.
  filewasopened(20);
  EXPECT_EQ(error_message(), "Unit   20 was already OPEN!");
  filewasclosed(5);
  filewasopened(21);
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_EQ(OpenUnits[4], 20);
  EXPECT_EQ(OpenUnits[19], 21);
}

TEST_F(RegistryTest, OnlyTheRegistryIsConsulted) {
  testing_support::TemporaryDirectory directory;
  directory.write("file", "x");
  const std::string name = (directory / "file").string();
  ASSERT_EQ(io::open_existing(50, name), io::Success);
  EXPECT_FALSE(fileisopen(50));  // open, but never entered
  io::close(50);
  filewasopened(51);
  EXPECT_TRUE(fileisopen(51));  // entered, never opened
}

TEST_F(RegistryTest, EveryRoutineClearsAStandingError) {
  const std::function<void()> calls[] = {
      [] { clearfilesopen(); },     [] { filewasopened(60); }, [] { filewasclosed(60); },
      [] { (void)fileisopen(60); }, [] { closeallfiles(); },
  };
  for (const auto& call : calls) {
    ErrorLevel = 1;
    call();
    EXPECT_EQ(ErrorLevel, 0);
  }
}

// Three units write to the same name through temporaries, and each close puts its own file in
// place: the content left at the end is that of the unit closed last.
TEST_F(RegistryTest, CloseAllClosesTheLastRegisteredFirstAndIgnoresAFailingClose) {
  testing_support::TemporaryDirectory directory;
  const std::string shared = (directory / "ORDER.TXT").string();
  for (const std::int32_t unit : {10, 20, 30}) {
    ASSERT_EQ(io::open_replacing(unit, shared), io::Success);
    ASSERT_EQ(io::write_line(unit, std::to_string(unit)), io::Success);
    filewasopened(unit);
  }
  // Unit 40's close fails: a directory stands where its temporary is to be renamed to. (The
  // temporary's directory cannot be removed instead: Windows keeps a directory while a file in
  // it is open.)
  std::filesystem::create_directory(directory / "X");
  ASSERT_EQ(io::open_replacing(40, (directory / "X").string()), io::Success);
  filewasopened(40);
  // Open but never entered: stays open.
  ASSERT_EQ(io::open_replacing(45, (directory / "OTHER.TXT").string()), io::Success);

  closeallfiles();
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_EQ(OpenUnitCount, 0);
  EXPECT_TRUE(
      std::all_of(OpenUnits.begin(), OpenUnits.end(), [](std::int32_t s) { return s == -1; }));
  for (const std::int32_t unit : {10, 20, 30, 40}) EXPECT_FALSE(io::unit_in_use(unit)) << unit;
  EXPECT_EQ(directory.read("ORDER.TXT"), testing_support::native_lines("10\n"));  // 30, 20, 10
  EXPECT_TRUE(io::unit_in_use(45));
  io::close(45, io::CloseMode::Delete);
}

}  // namespace
