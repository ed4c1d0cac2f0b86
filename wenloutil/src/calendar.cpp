#include "wenloutil/calendar.h"

#include "errorprocess/errorprocess.h"

namespace wenloutil {
namespace {

// Results of the latest successful calls, returned again by a call that fails.
struct SavedResults {
  std::int32_t julianday_seqnum = 0;
  std::int32_t days_in_month = 0;
  bool last_day_of_month = false;
};
SavedResults saved;

// Lengths of the first century (1 March of year 0 to 28 February of year 100) and of a whole
// 400-year cycle, which ends with the 29 February of a year divisible by 400.
constexpr std::int64_t CommonCenturyDays = 36524;
constexpr std::int64_t CycleDays = 4 * CommonCenturyDays + 1;

}  // namespace

// Years are counted from 1 March, so that 29 February is the last day of its year and the month
// lengths from March on follow the pattern (153 * M + 2) / 5. All arithmetic is carried in 64
// bits: 365 * Y + Y / 4 leaves the 32-bit range for years above 5879489 although the final number
// still fits, and no 32-bit input may overflow. Outside the valid range the result wraps.
void datesequence(std::int32_t day, std::int32_t month, std::int32_t year, std::int32_t& seqnum) {
  if (year <= BaseYear) {
    errorprocess::report_failure("Year .LE. BaseYear");
    return;
  }
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  const std::int64_t month_from_march = (std::int64_t{month} + 9) % 12;
  const std::int64_t march_year = std::int64_t{year} - 1 + (std::int64_t{month} + 9) / 12;
  const std::int64_t centuries = march_year / 100;
  const std::int64_t days_to_march_year =
      365 * march_year + march_year / 4 - (centuries - centuries / 4);
  seqnum = static_cast<std::int32_t>(std::int64_t{day} + (153 * month_from_march + 2) / 5 +
                                     days_to_march_year);
}

// Whole centuries are stripped first (century k has 36525 days when 100 * k is divisible by 400,
// else 36524), so that the year within the century follows from the 4-year cycle of 1461 days.
// Whole 400-year cycles go in one step; only the last partial cycle is walked century by century,
// which leaves the same remainder as walking every century.
void sequencedate(std::int32_t& day, std::int32_t& month, std::int32_t& year, std::int32_t seqnum) {
  errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
  if (seqnum < 0) {
    errorprocess::report_failure("SequenceNumber <0 not allowed.");
    return;
  }
  std::int64_t remaining = seqnum;
  std::int64_t years_stripped = 0;
  if (remaining > CycleDays) {
    const std::int64_t cycles = (remaining - 1) / CycleDays;
    remaining -= cycles * CycleDays;
    years_stripped += 400 * cycles;
  }
  for (std::int64_t century = 1;; ++century) {
    const std::int64_t length = century % 4 == 0 ? CommonCenturyDays + 1 : CommonCenturyDays;
    if (remaining <= length) break;
    remaining -= length;
    years_stripped += 100;
  }
  // Number 0 is the one case that needs truncation toward zero: (-1) / 365 and (-3) / 153 are 0.
  const std::int64_t year_in_century = (remaining - 1 - remaining / 1461) / 365;
  const std::int64_t day_from_march = remaining - 365 * year_in_century - year_in_century / 4;
  const std::int64_t month_number = ((5 * day_from_march - 3) / 153 + 2) % 12 + 1;
  month = static_cast<std::int32_t>(month_number);
  year = static_cast<std::int32_t>(years_stripped + year_in_century + 1 - (month_number + 9) / 12);
  day = static_cast<std::int32_t>(day_from_march - (153 * ((month_number + 9) % 12) + 2) / 5);
}

std::int32_t juliandaytoseqnum(std::int32_t year, std::int32_t julianday) {
  std::int32_t first_of_year = 0;
  datesequence(1, 1, year, first_of_year);
  if (errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess) {
    saved.julianday_seqnum = static_cast<std::int32_t>(std::int64_t{julianday} + first_of_year - 1);
  }
  return saved.julianday_seqnum;
}

void seqnumtojulianday(std::int32_t seqnum, std::int32_t& julianday, std::int32_t& year) {
  std::int32_t day = 0;
  std::int32_t month = 0;
  sequencedate(day, month, year, seqnum);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;
  std::int32_t first_of_year = 0;
  datesequence(1, 1, year, first_of_year);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return;
  julianday = static_cast<std::int32_t>(std::int64_t{seqnum} - first_of_year + 1);
}

std::int32_t daysinmonth(std::int32_t month, std::int32_t year) {
  std::int64_t next_month = std::int64_t{month} + 1;
  std::int64_t next_year = year;
  if (next_month > 12) {
    next_month -= 12;
    next_year += 1;
  }
  std::int32_t first_of_month = 0;
  datesequence(1, month, year, first_of_month);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return saved.days_in_month;
  // December of year 2147483647 has no next year in 32 bits: the year wraps to a negative one and
  // the call fails as for year 0.
  std::int32_t first_of_next = 0;
  datesequence(1, static_cast<std::int32_t>(next_month), static_cast<std::int32_t>(next_year),
               first_of_next);
  if (errorprocess::ErrorLevel != errorprocess::ErrorLevelSuccess) return saved.days_in_month;
  saved.days_in_month = static_cast<std::int32_t>(std::int64_t{first_of_next} - first_of_month);
  return saved.days_in_month;
}

bool islastdayofmonth(std::int32_t day, std::int32_t month, std::int32_t year) {
  const std::int32_t length = daysinmonth(month, year);
  if (errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess) {
    saved.last_day_of_month = day == length;
  }
  return saved.last_day_of_month;
}

}  // namespace wenloutil
