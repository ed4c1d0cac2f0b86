// Counts of whole years, months, quarter-months and weeks: the listed spans, a day-by-day walk
// over std::chrono dates for many random spans, failures with their saved results, and the ends
// of the 32-bit range.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "errorprocess/errorprocess.h"
#include "io/fixedtext.h"
#include "wenloutil/calendar.h"
#include "wenloutil/quartermonths.h"

namespace {
using testing_support::clear_error_message;
using testing_support::error_message;
using namespace wenloutil;
using errorprocess::ErrorLevel;
namespace chr = std::chrono;

constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();

std::int32_t seq(std::int32_t day, std::int32_t month, std::int32_t year) {
  std::int32_t seqnum = -1;
  datesequence(day, month, year, seqnum);
  return seqnum;
}

using Count = std::int32_t (*)(std::int32_t, std::int32_t);

// The three counts that can fail, in the order of the oracle's periods.
struct NamedCount {
  const char* name;
  Count count;
};
constexpr std::array<NamedCount, 3> FailingCounts{{{"getnumyears", getnumyears},
                                                   {"getnummonths", getnummonths},
                                                   {"getnumqtrmons", getnumqtrmons}}};

TEST(PeriodCounts, ListedSpans) {
  struct Case {
    Count count;
    std::int32_t start, end, whole;
  };
  const Case cases[] = {
      {getnumyears, seq(1, 1, 2000), seq(31, 12, 2000), 1},
      {getnumyears, seq(2, 1, 2000), seq(31, 12, 2002), 2},
      {getnumyears, seq(15, 6, 1999), seq(15, 6, 2003), 3},
      {getnumyears, seq(1, 1, 2000), seq(30, 12, 2000), 0},
      {getnumyears, seq(2, 1, 2000), seq(30, 12, 2000), -1},
      {getnummonths, seq(1, 1, 2000), seq(31, 1, 2000), 1},
      {getnummonths, seq(2, 1, 2000), seq(29, 2, 2000), 1},
      {getnummonths, seq(2, 1, 2000), seq(28, 2, 2000), 0},
      {getnummonths, seq(1, 12, 1999), seq(31, 1, 2000), 2},
      {getnummonths, seq(2, 1, 2000), seq(30, 1, 2000), -1},
      {getnumqtrmons, seq(1, 1, 2000), seq(31, 1, 2000), 4},
      {getnumqtrmons, seq(2, 1, 2000), seq(31, 1, 2000), 3},
      {getnumqtrmons, seq(9, 1, 2000), seq(31, 1, 2000), 3},
      {getnumqtrmons, seq(1, 1, 2000), seq(30, 1, 2000), 3},
      {getnumqtrmons, seq(1, 1, 2000), seq(31, 12, 2000), 48},
      {getnumqtrmons, seq(20, 12, 1999), seq(10, 1, 2000), 2},
      {getnumqtrmons, seq(2, 1, 2000), seq(7, 1, 2000), -1},
      {getnumweeks, 100, 106, 1},
      {getnumweeks, 100, 105, 0},
      {getnumweeks, 100, 112, 1},
      {getnumweeks, 100, 113, 2},
      {getnumweeks, 100, 99, 0},
      {getnumweeks, 100, 50, 0},
  };
  for (const Case& c : cases) {
    ErrorLevel = 1;
    EXPECT_EQ(c.count(c.start, c.end), c.whole) << c.start << ".." << c.end;
    EXPECT_EQ(ErrorLevel, 0);
  }
}

// The oracle works on std::chrono days; sequence number 0 is 29 February of year 0. Whole cycles
// of 400 years (146097 days) take a number beyond chrono's years into its range.
constexpr std::int64_t UnixEpochSeqnum = 719469;
constexpr std::int64_t CycleDays = 146097;
constexpr std::int64_t CycleYears = 400;
constexpr std::size_t Years = 0, Months = 1, QuarterMonths = 2, Weeks = 3;
using Keys = std::array<std::int64_t, 4>;

// The quarter-month (0 to 3) of a day, read off the day ranges of its month length.
std::int64_t quarter_of(unsigned day, unsigned length) {
  const std::array<unsigned, 3> ends =
      length <= 29 ? std::array<unsigned, 3>{7, 14, 21} : std::array<unsigned, 3>{8, 15, 23};
  std::int64_t quarter = 0;
  while (quarter < 3 && day > ends[static_cast<std::size_t>(quarter)]) ++quarter;
  return quarter;
}

// A number for the year, month, quarter-month and week (counted from `start`) of a day, such that
// consecutive periods get consecutive numbers.
Keys period_keys(std::int64_t seqnum, std::int64_t start) {
  const std::int64_t days_from_epoch = seqnum - UnixEpochSeqnum;
  const std::int64_t cycles =
      days_from_epoch / CycleDays - (days_from_epoch % CycleDays < 0 ? 1 : 0);
  const chr::year_month_day date{chr::sys_days{chr::days{days_from_epoch - CycleDays * cycles}}};
  const std::int64_t year = int(date.year()) + CycleYears * cycles;
  const std::int64_t month = unsigned(date.month());
  const unsigned length = unsigned((date.year() / date.month() / chr::last).day());
  const std::int64_t from_start = seqnum - start;
  return {year, 12 * year + month - 1,
          48 * year + 4 * (month - 1) + quarter_of(unsigned(date.day()), length),
          from_start >= 0 ? from_start / 7 : (from_start - 6) / 7};
}

// Whole periods from start to end, counted by walking the days: a period counts when the walk
// sees both its first and its last day.
Keys walk_whole_periods(std::int32_t start, std::int32_t end) {
  Keys whole{};
  if (end < start) return whole;
  Keys today = period_keys(start, start);
  const Keys before = period_keys(std::int64_t{start} - 1, start);
  std::array<bool, 4> begun{};
  for (std::size_t k = 0; k < 4; ++k) begun[k] = before[k] != today[k];
  for (std::int64_t day = start; day <= end; ++day) {
    const Keys next = period_keys(day + 1, start);
    for (std::size_t k = 0; k < 4; ++k) {
      if (next[k] == today[k]) continue;
      if (begun[k]) ++whole[k];
      begun[k] = true;
    }
    today = next;
  }
  return whole;
}

// What the counts give for any span, reversed ones included: the number of the last period that
// ends by the end day, less that of the first one that begins on or after the start day, plus 1.
// When no whole period fits this is 0 or negative.
Keys trimmed_period_difference(std::int32_t start, std::int32_t end) {
  const Keys first = period_keys(start, start);
  const Keys before_first = period_keys(std::int64_t{start} - 1, start);
  const Keys last = period_keys(end, start);
  const Keys after_last = period_keys(std::int64_t{end} + 1, start);
  Keys difference{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::int64_t first_whole = first[k] + (before_first[k] == first[k] ? 1 : 0);
    const std::int64_t last_whole = last[k] - (after_last[k] == last[k] ? 1 : 0);
    difference[k] = last_whole - first_whole + 1;
  }
  return difference;
}

// Whether the count must fail with "Year .LE. BaseYear": sequence numbers up to 306 are days of
// year 0, and 1 to 7 January of year 1 (307 to 313) trim back into year 0.
bool fails_in_year_zero(std::size_t period, std::int32_t start, std::int32_t end) {
  if (period == Months) return end <= 306;
  if (period == QuarterMonths) return start <= 306 || end <= 313;
  return false;
}

// The saved results of the failing counts after a known successful call of each, whatever ran
// before.
std::array<std::int32_t, 3> known_saved_results() {
  std::array<std::int32_t, 3> results{};
  for (std::size_t k = Years; k <= QuarterMonths; ++k) {
    results[k] = FailingCounts[k].count(seq(1, 1, 2000), seq(31, 12, 2000));
  }
  return results;
}

// One failing count's call over a span: refused, with its message and its latest successful
// result, where the span has a negative number or must fail in year 0; otherwise the expected
// count, which becomes the latest result.
void expect_failing_count(std::size_t k, std::int32_t start, std::int32_t end,
                          std::int64_t expected, std::array<std::int32_t, 3>& previous) {
  SCOPED_TRACE(FailingCounts[k].name);
  clear_error_message();
  const std::int32_t result = FailingCounts[k].count(start, end);
  const char* const refusal = start < 0 || end < 0                ? "SequenceNumber <0 not allowed."
                              : fails_in_year_zero(k, start, end) ? "Year .LE. BaseYear"
                                                                  : nullptr;
  if (refusal != nullptr) {
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), refusal);
    EXPECT_EQ(result, previous[k]);
  } else {
    EXPECT_EQ(ErrorLevel, 0);
    EXPECT_EQ(result, expected);
    previous[k] = result;
  }
}

TEST(PeriodCounts, AgreeWithADayByDayWalkOverRandomSpans) {
  std::mt19937 random(20260307);
  const std::int32_t first_of_2100 = seq(1, 1, 2100);
  const std::int32_t first_of_4000 = seq(1, 1, 4000);
  std::uniform_int_distribution<std::int32_t> anywhere(0, first_of_4000);
  std::uniform_int_distribution<std::int32_t> around_year_one(0, 800);
  std::uniform_int_distribution<std::int32_t> recent(seq(1, 1, 1900), first_of_2100);
  std::uniform_int_distribution<std::int32_t> short_span(-400, 800);
  std::uniform_int_distribution<std::int32_t> long_span(800, 40 * 366);

  std::array<std::int32_t, 3> previous = known_saved_results();
  for (int n = 0; n < 3000; ++n) {
    std::int32_t start = 0;
    switch (n % 4) {
      case 0:
        start = anywhere(random);
        break;
      case 1:
        start = around_year_one(random);
        break;
      default:
        start = recent(random);
        break;
    }
    if (n < 6) start = n;  // Sequence number 0 and the first days of year 0.
    const std::int32_t length = n % 3 == 0 ? long_span(random) : short_span(random);
    const std::int32_t end = std::max(0, start + length);
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));

    const Keys walked = walk_whole_periods(start, end);
    const Keys expected = trimmed_period_difference(start, end);
    EXPECT_EQ(getnumweeks(start, end), walked[Weeks]);
    EXPECT_EQ(ErrorLevel, 0);
    for (std::size_t k = Years; k <= QuarterMonths; ++k) {
      // The two oracles agree wherever a whole period fits.
      ASSERT_EQ(std::max<std::int64_t>(expected[k], 0), walked[k]) << FailingCounts[k].name;
      expect_failing_count(k, start, end, expected[k], previous);
    }
  }
}

TEST(PeriodCounts, FailingCallReturnsTheLatestSuccessfulResult) {
  struct Failure {
    std::int32_t start, end;
    const char* message;
  };
  const Failure negative[] = {{-1, 730426, "SequenceNumber <0 not allowed."},
                              {730426, -1, "SequenceNumber <0 not allowed."},
                              {Lowest, Lowest, "SequenceNumber <0 not allowed."}};
  const Failure year_zero[] = {{730426, 306, "Year .LE. BaseYear"},
                               {306, 730791, "Year .LE. BaseYear"}};
  for (const NamedCount& c : FailingCounts) {
    SCOPED_TRACE(c.name);
    // Two different successful results, so that the saved one is known to be the latest.
    for (const std::int32_t end : {seq(31, 12, 2003), seq(31, 12, 2001)}) {
      const std::int32_t result = c.count(seq(1, 1, 2000), end);
      EXPECT_EQ(ErrorLevel, 0);
      for (const Failure& f : negative) {
        clear_error_message();
        EXPECT_EQ(c.count(f.start, f.end), result) << f.start << ".." << f.end;
        EXPECT_EQ(ErrorLevel, 1);
        EXPECT_EQ(error_message(), f.message);
      }
    }
  }
  // Year 0 reaches the months only through the end day and the quarter-months through either.
  EXPECT_EQ(getnummonths(seq(1, 1, 2000), seq(31, 3, 2000)), 3);
  EXPECT_EQ(getnummonths(year_zero[0].start, year_zero[0].end), 3);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(getnummonths(year_zero[1].start, year_zero[1].end), 12 * 2000);
  EXPECT_EQ(ErrorLevel, 0);
  for (const Failure& f : year_zero) {
    EXPECT_EQ(getnumqtrmons(seq(1, 1, 2000), seq(31, 3, 2000)), 12);
    clear_error_message();
    EXPECT_EQ(getnumqtrmons(f.start, f.end), 12) << f.start << ".." << f.end;
    EXPECT_EQ(ErrorLevel, 1);
    EXPECT_EQ(error_message(), f.message);
  }
}

TEST(PeriodCounts, EndsOfTheThirtyTwoBitRange) {
  // 2147483647 is 8 September 5879610, the last day of that month's first quarter-month.
  struct Case {
    Count count;
    std::int32_t start, end, whole;
  };
  const Case cases[] = {
      {getnumyears, 0, Highest, 5879609},
      {getnummonths, 307, Highest, 12 * 5879609 + 8},
      {getnumqtrmons, 307, Highest, 48 * 5879609 + 4 * 8 + 1},
      {getnumqtrmons, Highest - 7, Highest, 1},
      {getnumqtrmons, Highest - 3, Highest, 0},
      {getnumqtrmons, Highest, Highest, 0},
      {getnumqtrmons, Highest - 1, Highest - 1, -1},
      {getnumweeks, 0, Highest, 306783378},
      {getnumweeks, Lowest, Highest, 613566756},
      {getnumweeks, Highest, Lowest, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.count(c.start, c.end), c.whole) << c.start << ".." << c.end;
    EXPECT_EQ(ErrorLevel, 0);
  }
  // Every pair of the values around the ends of the 32-bit range and of year 0: the negative
  // numbers and the days of year 0 are refused with the latest successful result, every other
  // pair gives the count of the oracle above (reversed spans and all). Under the sanitizers this
  // also shows that no pair of inputs overflows.
  const std::int32_t extremes[] = {Lowest, Lowest + 1, -1,          0,           1,      306,
                                   307,    313,        Highest - 8, Highest - 1, Highest};
  std::array<std::int32_t, 3> previous = known_saved_results();
  for (const std::int32_t start : extremes) {
    for (const std::int32_t end : extremes) {
      SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
      const Keys expected = trimmed_period_difference(start, end);
      EXPECT_EQ(getnumweeks(start, end), std::max<std::int64_t>(expected[Weeks], 0));
      EXPECT_EQ(ErrorLevel, 0);
      for (std::size_t k = Years; k <= QuarterMonths; ++k) {
        expect_failing_count(k, start, end, expected[k], previous);
      }
    }
  }
}

}  // namespace
