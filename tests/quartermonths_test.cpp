// Quarter-months of a day: the end-day table, the five day routines over whole months, and the
// results they hand back when a call fails.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "wenloutil/quartermonths.h"

namespace {
using testing_support::clear_error_message;
using testing_support::error_message;
using namespace wenloutil;
using errorprocess::ErrorLevel;

constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();

TEST(EndDayOfQuarterMonth, RowsByMonthLengthAndTheKeptTable) {
  struct Case {
    std::int32_t length, qtrmon, end_day;
  };
  const Case cases[] = {{31, 3, 23}, {29, 4, 29}, {30, 0, 0},  {28, 1, 7}, {28, 4, 28},
                        {30, 1, 8},  {30, 2, 15}, {31, 4, 31}, {29, 3, 21}};
  for (const Case& c : cases) {
    ErrorLevel = 1;
    EXPECT_EQ(enddayofqtrmon(c.length, c.qtrmon), c.end_day) << c.length << "/" << c.qtrmon;
    EXPECT_EQ(ErrorLevel, 0);
  }
  // A length outside 28 to 31 reads the row that the last valid length filled.
  EXPECT_EQ(enddayofqtrmon(28, 3), 21);
  EXPECT_EQ(enddayofqtrmon(27, 2), 14);
  EXPECT_EQ(enddayofqtrmon(0, 4), 28);
  // Number 0 leaves the table alone.
  EXPECT_EQ(enddayofqtrmon(31, 0), 0);
  EXPECT_EQ(enddayofqtrmon(27, 4), 28);
}

TEST(EndDayOfQuarterMonth, NumberOutsideZeroToFourGivesZeroAndLeavesTheTable) {
  EXPECT_EQ(enddayofqtrmon(28, 2), 14);
  for (const std::int32_t qtrmon : {5, -1, 48, Lowest, Highest}) {
    ErrorLevel = 1;
    EXPECT_EQ(enddayofqtrmon(31, qtrmon), 0) << qtrmon;
    EXPECT_EQ(ErrorLevel, 0);
  }
  EXPECT_EQ(enddayofqtrmon(27, 2), 14);
  EXPECT_EQ(enddayofqtrmon(27, 4), 28);
}

// Every day of months of each length against their quarter-months, first and last days.
TEST(QuarterMonthOfDay, EveryDayOfMonthsOfEachLength) {
  struct Month {
    std::int32_t month, year, length;
    std::array<std::int32_t, 4> begins, ends;
  };
  const Month months[] = {
      {4, 2001, 30, {1, 9, 16, 24}, {8, 15, 23, 30}},
      {1, 2001, 31, {1, 9, 16, 24}, {8, 15, 23, 31}},
      {2, 2001, 28, {1, 8, 15, 22}, {7, 14, 21, 28}},
      {2, 2000, 29, {1, 8, 15, 22}, {7, 14, 21, 29}},
      {2, 1900, 28, {1, 8, 15, 22}, {7, 14, 21, 28}},
  };
  for (const Month& m : months) {
    SCOPED_TRACE(std::to_string(m.month) + "/" + std::to_string(m.year));
    for (std::int32_t day = 1; day <= m.length; ++day) {
      std::size_t k = 3;
      while (day < m.begins[k]) --k;
      EXPECT_EQ(qtrmonnumber(day, m.month, m.year), static_cast<std::int32_t>(k + 1)) << day;
      EXPECT_EQ(firstdayofqtrmon(day, m.month, m.year), m.begins[k]) << day;
      EXPECT_EQ(lastdayofqtrmon(day, m.month, m.year), m.ends[k]) << day;
      EXPECT_EQ(isfirstdayofqtrmon(day, m.month, m.year), day == m.begins[k]) << day;
      EXPECT_EQ(islastdayofqtrmon(day, m.month, m.year), day == m.ends[k]) << day;
      EXPECT_EQ(ErrorLevel, 0);
    }
    // Days before the month belong to the first quarter-month but begin and end none.
    for (const std::int32_t day : {0, -7, Lowest}) {
      EXPECT_EQ(qtrmonnumber(day, m.month, m.year), 1) << day;
      EXPECT_EQ(firstdayofqtrmon(day, m.month, m.year), 1) << day;
      EXPECT_EQ(lastdayofqtrmon(day, m.month, m.year), m.ends[0]) << day;
      EXPECT_FALSE(isfirstdayofqtrmon(day, m.month, m.year)) << day;
      EXPECT_FALSE(islastdayofqtrmon(day, m.month, m.year)) << day;
    }
    // Days after it lie in no quarter-month: qtrmonnumber repeats its previous answer.
    for (const std::int32_t day : {m.length + 1, 32, Highest}) {
      EXPECT_EQ(qtrmonnumber(m.begins[1], m.month, m.year), 2);
      EXPECT_EQ(qtrmonnumber(day, m.month, m.year), 2) << day;
      EXPECT_EQ(ErrorLevel, 0);
      EXPECT_EQ(firstdayofqtrmon(day, m.month, m.year), m.begins[3]) << day;
      EXPECT_EQ(lastdayofqtrmon(day, m.month, m.year), m.length) << day;
      EXPECT_FALSE(isfirstdayofqtrmon(day, m.month, m.year)) << day;
      EXPECT_FALSE(islastdayofqtrmon(day, m.month, m.year)) << day;
    }
  }
  // Months beyond 12 count on into the next year, as month lengths do.
  EXPECT_EQ(lastdayofqtrmon(25, 14, 1999), 29);
}

TEST(QuarterMonthOfDay, FirstOfAMonthIsAFirstDayWithoutLookingAtTheYear) {
  for (const std::int32_t year : {0, -4, Lowest}) {
    ErrorLevel = 1;
    EXPECT_TRUE(isfirstdayofqtrmon(1, 5, year));
    EXPECT_EQ(ErrorLevel, 0);
  }
  EXPECT_TRUE(isfirstdayofqtrmon(1, 99, 2001));
  EXPECT_EQ(ErrorLevel, 0);
  // Any other day of year 0 needs the month length and fails; the day-1 answer was the last one.
  clear_error_message();
  EXPECT_TRUE(isfirstdayofqtrmon(2, 5, 0));
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Year .LE. BaseYear");
}

// Each routine's result after two successful calls with different answers, each followed by a
// failing call (a year of 0 or less), which must give that answer back.
TEST(QuarterMonthOfDay, FailingCallReturnsTheLatestSuccessfulResult) {
  using DayRoutine = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
  struct Case {
    const char* name;
    DayRoutine routine;
    std::int32_t first_day, first_result, second_day, second_result;
  };
  const Case cases[] = {
      {"qtrmonnumber", qtrmonnumber, 20, 3, 2, 1},
      {"isfirstdayofqtrmon",
       [](std::int32_t d, std::int32_t m, std::int32_t y) -> std::int32_t {
         return isfirstdayofqtrmon(d, m, y);
       },
       16, 1, 17, 0},
      {"islastdayofqtrmon",
       [](std::int32_t d, std::int32_t m, std::int32_t y) -> std::int32_t {
         return islastdayofqtrmon(d, m, y);
       },
       23, 1, 22, 0},
      {"firstdayofqtrmon", firstdayofqtrmon, 30, 24, 10, 9},
      {"lastdayofqtrmon", lastdayofqtrmon, 30, 31, 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [day, result] :
         {std::pair{c.first_day, c.first_result}, std::pair{c.second_day, c.second_result}}) {
      EXPECT_EQ(c.routine(day, 1, 2001), result);
      EXPECT_EQ(ErrorLevel, 0);
      for (const std::int32_t year : {0, -2001}) {
        clear_error_message();
        EXPECT_EQ(c.routine(day + 1, 1, year), result);
        EXPECT_EQ(ErrorLevel, 1);
        EXPECT_EQ(error_message(), "Year .LE. BaseYear");
      }
    }
  }
}

}  // namespace
