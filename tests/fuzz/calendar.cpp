// The calendar and the quarter-month routines on arbitrary 32-bit inputs. Input, as text: four
// numbers, each taken modulo 2^32 ("1 1 2000 730426"; see fuzz_check.h). The day-sequence
// conversions are held to the civil-calendar algorithms worked in 64 bits (days from 1 March of
// year 0, as the calendar counts them), the saved results of failing calls to the call before, and
// every routine to its ErrorLevel; the sanitizers catch any overflow on the way.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errorprocess/errorprocess.h"
#include "fuzz_check.h"
#include "wenloutil/calendar.h"
#include "wenloutil/quartermonths.h"

namespace {
using errorprocess::ErrorLevel;
using errorprocess::ErrorLevelFailure;
using errorprocess::ErrorLevelSuccess;

// Days from 1 March of year 0 to the date, counted from 0, for a month from 1 to 12.
constexpr std::int64_t days_from_march_of_year_zero(std::int64_t year, std::int64_t month,
                                                    std::int64_t day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;                              // [0, 399]
  const std::int64_t day_of_year = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;  // [0, 365]
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;  // [0, 146096]
  return era * 146097 + day_of_era;
}

struct CivilDate {
  std::int64_t day;
  std::int64_t month;
  std::int64_t year;
};

constexpr CivilDate date_from_march_of_year_zero(std::int64_t days) {
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;  // [0, 146096]
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;              // [0, 11]
  const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  return {day_of_year - (153 * shifted_month + 2) / 5 + 1, month,
          year_of_era + era * 400 + (month <= 2)};
}

// The sequence number of any day and of a month from -9 up: the month counted on from January of
// the year, the day on from the first of the month; wrapped to 32 bits as the calendar wraps it.
std::int32_t expected_seqnum(std::int32_t day, std::int32_t month, std::int32_t year) {
  const std::int64_t months = std::int64_t{month} - 1;  // from January of `year`, >= -10
  const std::int64_t years = months >= 0 ? months / 12 : -1;
  const std::int64_t first =
      days_from_march_of_year_zero(year + years, months - 12 * years + 1, 1) + 1;
  return static_cast<std::int32_t>(first + day - 1);
}

std::int64_t month_length(std::int64_t month, std::int64_t year) {
  const std::int64_t next_year = year + (month == 12);
  const std::int64_t next_month = month == 12 ? 1 : month + 1;
  return days_from_march_of_year_zero(next_year, next_month, 1) -
         days_from_march_of_year_zero(year, month, 1);
}

void check_failed_with(std::string_view message) {
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelFailure);
  FUZZ_REQUIRE(std::string_view(errorprocess::ErrorMessage.data(), message.size()) == message);
}

void check_datesequence(std::int32_t day, std::int32_t month, std::int32_t year) {
  std::int32_t seqnum = 4711;
  wenloutil::datesequence(day, month, year, seqnum);
  if (year <= 0) {
    check_failed_with("Year .LE. BaseYear");
    FUZZ_REQUIRE(seqnum == 4711);
    return;
  }
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
  if (month >= -9) FUZZ_REQUIRE(seqnum == expected_seqnum(day, month, year));
}

// A sequence number to its date and back; the date is the civil one.
void check_sequencedate(std::int32_t seqnum) {
  std::int32_t day = 4711;
  std::int32_t month = 4711;
  std::int32_t year = 4711;
  wenloutil::sequencedate(day, month, year, seqnum);
  if (seqnum < 0) {
    check_failed_with("SequenceNumber <0 not allowed.");
    FUZZ_REQUIRE(day == 4711 && month == 4711 && year == 4711);
    return;
  }
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
  if (seqnum == 0) {  // the day before 1 March of year 0
    FUZZ_REQUIRE(day == 0 && month == 3 && year == 0);
    return;
  }
  const CivilDate civil = date_from_march_of_year_zero(std::int64_t{seqnum} - 1);
  FUZZ_REQUIRE(day == civil.day && month == civil.month && year == civil.year);
  std::int32_t again = -1;
  wenloutil::datesequence(day, month, year, again);
  if (year > 0) {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess && again == seqnum);
  } else {
    check_failed_with("Year .LE. BaseYear");
  }

  std::int32_t julianday = -1;
  std::int32_t julian_year = -1;
  wenloutil::seqnumtojulianday(seqnum, julianday, julian_year);
  FUZZ_REQUIRE(julian_year == year);  // written even when the second step fails
  if (year <= 0) {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelFailure && julianday == -1);
    return;
  }
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
  FUZZ_REQUIRE(julianday == seqnum - days_from_march_of_year_zero(year, 1, 1));
  FUZZ_REQUIRE(wenloutil::juliandaytoseqnum(year, julianday) == seqnum);
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
}

// A year of 0 or less fails and gets the latest successful result back; a valid call before it
// in the same input makes that result known.
void check_saved_results(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t julian = wenloutil::juliandaytoseqnum(2000, 60);
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess && julian == 730426 + 59);
  if (b <= 0) {
    FUZZ_REQUIRE(wenloutil::juliandaytoseqnum(b, a) == julian);
    check_failed_with("Year .LE. BaseYear");
  } else {
    const std::int32_t expected =
        static_cast<std::int32_t>(std::int64_t{expected_seqnum(1, 1, b)} + a - 1);
    FUZZ_REQUIRE(wenloutil::juliandaytoseqnum(b, a) == expected);
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
  }

  FUZZ_REQUIRE(wenloutil::daysinmonth(2, 2001) == 28);
  const std::int32_t length = wenloutil::daysinmonth(a, b);
  // The next month of December of the last year has no 32-bit year: that call fails too.
  const bool valid_year = b > 0 && !(a >= 12 && b == INT32_MAX);
  if (!valid_year) {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelFailure && length == 28);
  } else {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
    if (a >= -9) {
      const std::int64_t months = std::int64_t{a} - 1;
      const std::int64_t years = months >= 0 ? months / 12 : -1;
      FUZZ_REQUIRE(length == month_length(months - 12 * years + 1, b + years));
    }
  }

  FUZZ_REQUIRE(wenloutil::islastdayofmonth(31, 12, 1999));
  const bool last = wenloutil::islastdayofmonth(c, a, b);
  if (!valid_year) {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelFailure && last);
  } else {
    FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess && last == (c == length));
  }
}

// The quarter-month routines: only a year of 0 or less fails (with the day, month and year as
// given), the answers of a month from -9 up lie in their ranges, and the counts fail only where
// a day of the span, or the trimmed end, lies in year 0.
void check_quarter_months(std::int32_t day, std::int32_t month, std::int32_t year,
                          std::int32_t start, std::int32_t end) {
  const bool valid_year = year > 0 && !(month >= 12 && year == INT32_MAX);
  const std::int32_t number = wenloutil::qtrmonnumber(day, month, year);
  FUZZ_REQUIRE(ErrorLevel == (valid_year ? ErrorLevelSuccess : ErrorLevelFailure));
  FUZZ_REQUIRE(number >= 0 && number <= 4);
  const std::int32_t first = wenloutil::firstdayofqtrmon(day, month, year);
  FUZZ_REQUIRE(ErrorLevel == (valid_year ? ErrorLevelSuccess : ErrorLevelFailure));
  const std::int32_t last = wenloutil::lastdayofqtrmon(day, month, year);
  FUZZ_REQUIRE(ErrorLevel == (valid_year ? ErrorLevelSuccess : ErrorLevelFailure));
  if (valid_year && month >= -9) {
    FUZZ_REQUIRE(first >= 1 && first <= last && last >= 7 && last <= 31);
    // A day of the month is in its quarter-month; a later day gets the previous answer back.
    if (day <= 28) FUZZ_REQUIRE(number >= 1 && (day < 1 || (first <= day && day <= last)));
  }
  wenloutil::isfirstdayofqtrmon(day, month, year);
  FUZZ_REQUIRE(ErrorLevel == (valid_year || day == 1 ? ErrorLevelSuccess : ErrorLevelFailure));
  wenloutil::islastdayofqtrmon(day, month, year);
  FUZZ_REQUIRE(ErrorLevel == (valid_year ? ErrorLevelSuccess : ErrorLevelFailure));

  const std::int32_t end_day = wenloutil::enddayofqtrmon(day, month);
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);
  if (month < 1 || month > 4) FUZZ_REQUIRE(end_day == 0);
  if (day >= 28 && day <= 31 && month == 4) FUZZ_REQUIRE(end_day == day);

  const std::int64_t days = std::int64_t{end} - start + 1;
  FUZZ_REQUIRE(wenloutil::getnumweeks(start, end) == (days >= 7 ? days / 7 : 0));
  FUZZ_REQUIRE(ErrorLevel == ErrorLevelSuccess);

  const bool both_numbers = start >= 0 && end >= 0;
  wenloutil::getnumyears(start, end);
  FUZZ_REQUIRE(ErrorLevel == (both_numbers ? ErrorLevelSuccess : ErrorLevelFailure));
  // Numbers up to 306 lie in year 0 (to 29 February); the end's month needs its length there.
  wenloutil::getnummonths(start, end);
  FUZZ_REQUIRE(ErrorLevel == (both_numbers && end > 306 ? ErrorLevelSuccess : ErrorLevelFailure));
  // Also 1 to 7 January of year 1 (313 and below) as the end: trimmed, it falls in year 0.
  wenloutil::getnumqtrmons(start, end);
  FUZZ_REQUIRE(ErrorLevel ==
               (both_numbers && start > 306 && end > 313 ? ErrorLevelSuccess : ErrorLevelFailure));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto numbers = fuzz::numbers_of<4>(data, size, {10, 10, 10, 10});
  const auto a = static_cast<std::int32_t>(numbers[0]);
  const auto b = static_cast<std::int32_t>(numbers[1]);
  const auto c = static_cast<std::int32_t>(numbers[2]);
  const auto d = static_cast<std::int32_t>(numbers[3]);
  check_datesequence(a, b, c);
  check_datesequence(c, a, b);
  check_sequencedate(a);
  check_sequencedate(d);
  check_sequencedate(d & 0x3FFFFFF);  // within the first 180000 years as often as not
  check_saved_results(a, b, c);
  check_quarter_months(a, b, c, d, a);
  check_quarter_months(a % 40, b % 16, c, d & 0x3FFFFFF, a & 0x3FFFFFF);
  return 0;
}
