// The day-sequence calendar against std::chrono, its listed values and its saved results.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "wenloutil/calendar.h"

namespace {
using testing_support::error_message;
using namespace wenloutil;
using errorprocess::ErrorLevel;
namespace chr = std::chrono;

// 1 January 1970, day 0 of std::chrono::sys_days, is day sequence number 719469.
constexpr std::int64_t UnixEpochSeqnum = 719469;

struct Date {
  std::int32_t day, month, year;
  bool operator==(const Date&) const = default;
};

std::int32_t to_seqnum(Date date) {
  std::int32_t seqnum = -12345;
  datesequence(date.day, date.month, date.year, seqnum);
  return seqnum;
}

Date to_date(std::int32_t seqnum) {
  Date date{-1, -1, -1};
  sequencedate(date.day, date.month, date.year, seqnum);
  return date;
}

TEST(DaySequence, AgreesWithChronoOnEveryDayFromYear1To9999) {
  const chr::sys_days first = chr::year{1} / chr::January / 1;
  const chr::sys_days last = chr::year{9999} / chr::December / 31;
  std::int32_t previous = 306;  // 31 December of year 0
  for (chr::sys_days day = first; day <= last; day += chr::days{1}) {
    const chr::year_month_day ymd{day};
    const Date date{static_cast<std::int32_t>(unsigned(ymd.day())),
                    static_cast<std::int32_t>(unsigned(ymd.month())),
                    static_cast<std::int32_t>(int(ymd.year()))};
    const auto expected =
        static_cast<std::int32_t>(day.time_since_epoch().count() + UnixEpochSeqnum);
    const std::int32_t seqnum = to_seqnum(date);
    ASSERT_EQ(seqnum, expected) << date.day << "." << date.month << "." << date.year;
    ASSERT_EQ(seqnum, previous + 1);
    ASSERT_EQ(to_date(seqnum), date) << seqnum;
    ASSERT_EQ(ErrorLevel, 0);
    previous = seqnum;
  }
}

TEST(DaySequence, ListedDatesAndNumbers) {
  struct Case {
    Date date;
    std::int32_t seqnum;
  };
  // Both directions.
  const Case exact[] = {
      {{1, 1, 1}, 307},        {{1, 1, 1900}, 693902}, {{1, 1, 2000}, 730426},
      {{29, 2, 2000}, 730485}, {{1, 3, 2000}, 730486}, {{31, 12, 9999}, 3652365},
      {{28, 2, 100}, 36524},   {{1, 3, 100}, 36525},   {{28, 2, 400}, 146096},
      {{29, 2, 400}, 146097},  {{1, 3, 400}, 146098},  {{8, 9, 5879610}, 2147483647},
  };
  for (const Case& c : exact) {
    EXPECT_EQ(to_seqnum(c.date), c.seqnum) << c.seqnum;
    EXPECT_EQ(to_date(c.seqnum), c.date) << c.seqnum;
  }
  // Days and months out of range count on linearly.
  EXPECT_EQ(to_seqnum({0, 3, 2000}), 730485);
  EXPECT_EQ(to_seqnum({1, 13, 1999}), 730426);
  EXPECT_EQ(to_seqnum({32, 1, 2000}), to_seqnum({1, 2, 2000}));
  EXPECT_EQ(to_seqnum({1, 0, 2000}), to_seqnum({1, 12, 1999}));
  EXPECT_EQ(to_seqnum({1, -9, 2000}), to_seqnum({1, 3, 1999}));
  // Days of year 0 convert one way only.
  EXPECT_EQ(to_date(306), (Date{31, 12, 0}));
  EXPECT_EQ(to_date(1), (Date{1, 3, 0}));
  EXPECT_EQ(to_date(0), (Date{0, 3, 0}));
  EXPECT_EQ(ErrorLevel, 0);
}

TEST(DaySequence, RefusedInputsLeaveOutputsAndReportWhy) {
  for (const std::int32_t year : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    std::int32_t seqnum = 4711;
    datesequence(1, 1, year, seqnum);
    EXPECT_EQ(seqnum, 4711);
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "Year .LE. BaseYear");
  }
  for (const std::int32_t seqnum : {-1, std::numeric_limits<std::int32_t>::min()}) {
    Date date{7, 8, 9};
    sequencedate(date.day, date.month, date.year, seqnum);
    EXPECT_EQ(date, (Date{7, 8, 9}));
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), "SequenceNumber <0 not allowed.");
  }
}

// The century walk exactly as the calendar is defined, for numbers beyond chrono's years.
Date walk_centuries(std::int32_t seqnum) {
  std::int64_t s = seqnum;
  std::int64_t h = 0;
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t length = (100 * k) % 400 == 0 ? 36525 : 36524;
    if (s <= length) break;
    s -= length;
    h += 100;
  }
  const std::int64_t y = (s - 1 - s / 1461) / 365;
  const std::int64_t d = s - 365 * y - y / 4;
  const std::int64_t month = ((5 * d - 3) / 153 + 2) % 12 + 1;
  return {static_cast<std::int32_t>(d - (153 * ((month + 9) % 12) + 2) / 5),
          static_cast<std::int32_t>(month),
          static_cast<std::int32_t>(h + y + 1 - (month + 9) / 12)};
}

TEST(DaySequence, WholeRangeAgreesWithTheCenturyWalkAndRoundTrips) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::int32_t> any(307, std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t seqnum = i < 3 ? std::numeric_limits<std::int32_t>::max() - i : any(random);
    const Date date = to_date(seqnum);
    ASSERT_EQ(date, walk_centuries(seqnum)) << seqnum;
    ASSERT_EQ(to_seqnum(date), seqnum) << seqnum;
  }
}

TEST(DaySequence, AnyThirtyTwoBitInputIsDefined) {
  // Run under the sanitizers, this shows that no input overflows.
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  const std::int32_t extremes[] = {lowest, lowest + 1, -10, -1, 0, 1, 12, 13, highest - 1, highest};
  for (const std::int32_t day : extremes) {
    for (const std::int32_t month : extremes) {
      for (const std::int32_t year : extremes) {
        std::int32_t seqnum = 0;
        datesequence(day, month, year, seqnum);
        (void)daysinmonth(month, year);
        (void)islastdayofmonth(day, month, year);
        (void)juliandaytoseqnum(year, day);
      }
      std::int32_t julianday = 0;
      std::int32_t year = 0;
      seqnumtojulianday(day, julianday, year);
    }
  }
}

TEST(DaySequence, JulianDaysAndMonthLengths) {
  EXPECT_EQ(juliandaytoseqnum(2000, 60), 730485);
  EXPECT_EQ(juliandaytoseqnum(1999, 0), 730060);
  EXPECT_EQ(juliandaytoseqnum(1999, 366), 730426);

  struct JulianCase {
    std::int32_t seqnum, julianday, year;
  };
  for (const JulianCase c : {JulianCase{730426, 1, 2000}, JulianCase{730791, 366, 2000},
                             JulianCase{307, 1, 1}, JulianCase{3652365, 365, 9999}}) {
    std::int32_t julianday = 0;
    std::int32_t year = 0;
    seqnumtojulianday(c.seqnum, julianday, year);
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_EQ(julianday, c.julianday) << c.seqnum;
    EXPECT_EQ(year, c.year) << c.seqnum;
  }
  // A day of year 0: the year is written, the day of the year is not.
  std::int32_t julianday = 77;
  std::int32_t year = 1234;
  seqnumtojulianday(100, julianday, year);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Year .LE. BaseYear");
  EXPECT_EQ(year, 0);
  EXPECT_EQ(julianday, 77);
  // A negative number writes nothing.
  year = 1234;
  seqnumtojulianday(-5, julianday, year);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(year, 1234);

  struct MonthCase {
    std::int32_t month, year, days;
  };
  for (const MonthCase c : {MonthCase{2, 1900, 28}, MonthCase{2, 2000, 29}, MonthCase{2, 2004, 29},
                            MonthCase{12, 1999, 31}, MonthCase{13, 1999, 31},
                            MonthCase{0, 2000, 31}, MonthCase{4, 2001, 30}}) {
    EXPECT_EQ(daysinmonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    EXPECT_EQ(ErrorLevel, 0);
  }
  EXPECT_TRUE(islastdayofmonth(29, 2, 2000));
  EXPECT_FALSE(islastdayofmonth(28, 2, 2000));
  EXPECT_TRUE(islastdayofmonth(28, 2, 1900));
}

TEST(DaySequence, FailingFunctionsReturnTheirSavedResults) {
  EXPECT_EQ(daysinmonth(2, 2001), 28);
  EXPECT_EQ(daysinmonth(5, 0), 28);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(error_message(), "Year .LE. BaseYear");

  EXPECT_EQ(juliandaytoseqnum(2000, 1), 730426);
  EXPECT_EQ(juliandaytoseqnum(-3, 1), 730426);
  EXPECT_EQ(ErrorLevel, 1);

  EXPECT_TRUE(islastdayofmonth(31, 1, 2000));
  EXPECT_TRUE(islastdayofmonth(1, 1, 0));
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_FALSE(islastdayofmonth(1, 1, 2000));
  EXPECT_FALSE(islastdayofmonth(31, 1, 0));
  EXPECT_EQ(ErrorLevel, 1);
}

}  // namespace
