// The calendar of wenloutil for R: day sequence numbers, quarter-months and counts of whole
// periods, each vectorised over its arguments with R's recycling. Every element is one call of
// the routine on a fresh error state; an NA argument gives an NA result. The first element whose
// call fails, or whose argument is no 32-bit whole number, ends the call: the R part raises a
// condition with the routine's message and the element's index. Where a routine would hand back
// the result of an earlier call because there is no answer (a day beyond its month's
// quarter-months, a month length that has none), that element fails instead, so that no result
// depends on the elements before it.
#include <Rcpp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glue.h"
#include "wenloutil/calendar.h"
#include "wenloutil/quartermonths.h"

namespace wenlo::r {
namespace {

struct Argument {
  const char* name;
  Rcpp::NumericVector values;
};

struct Failure {
  R_xlen_t index = 0;
  std::string message;
};

std::string number_text(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.17g", value);
  return text.data();
}

// The routines' integers are 32 bits wide; a number beyond them, or with a fraction, is refused
// rather than cut.
std::optional<std::string> contract_integer(double value, const char* name, std::int32_t& out) {
  if (std::trunc(value) != value) {
    return std::string(name) + " " + number_text(value) + " is not a whole number";
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::string(name) + " " + number_text(value) +
           " lies outside the calendar's 32-bit range";
  }
  out = static_cast<std::int32_t>(value);
  return std::nullopt;
}

std::optional<std::string> library_failure() {
  if (errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess) return std::nullopt;
  std::string_view message(errorprocess::ErrorMessage.data(), errorprocess::ErrorMessage.size());
  message = message.substr(0, message.find_last_not_of(' ') + 1);
  return std::string(message);
}

// R's recycling: as long as the longest argument, empty when any argument is.
R_xlen_t recycled_length(std::span<const Argument> arguments) {
  R_xlen_t length = 0;
  for (const Argument& argument : arguments) {
    if (argument.values.size() == 0) return 0;
    length = std::max(length, argument.values.size());
  }
  return length;
}

// Runs `routine` on every element. It takes the element's arguments and writes its outputs,
// returning the failure's message if any; each call sees a fresh error state.
template <std::size_t Arity, std::size_t Outputs, typename Routine>
Rcpp::List vectorised(const std::array<Argument, Arity>& arguments, bool logical, Routine routine) {
  const R_xlen_t length = recycled_length(arguments);
  std::array<std::vector<int>, Outputs> results;
  for (auto& result : results) result.assign(static_cast<std::size_t>(length), NA_INTEGER);
  std::optional<Failure> failure;
  for (R_xlen_t element = 0; element < length && !failure; ++element) {
    std::array<std::int32_t, Arity> in{};
    bool missing = false;
    for (std::size_t k = 0; k < Arity && !missing && !failure; ++k) {
      const Rcpp::NumericVector& values = arguments[k].values;
      const double value = values[element % values.size()];
      if (std::isnan(value)) {
        missing = true;
      } else if (auto refused = contract_integer(value, arguments[k].name, in[k])) {
        failure = Failure{element, std::move(*refused)};
      }
    }
    if (missing || failure) continue;
    std::array<std::int32_t, Outputs> out{};
    std::optional<std::string> failed;
    {
      const FreshErrorState fresh;
      failed = routine(in, out);
      if (!failed) failed = library_failure();
    }
    if (failed) {
      failure = Failure{element, std::move(*failed)};
      continue;
    }
    for (std::size_t k = 0; k < Outputs; ++k) {
      // R's NA is the smallest int: a result there would read as missing.
      if (!logical && out[k] == NA_INTEGER) {
        failure = Failure{
            element, "the result " + std::to_string(out[k]) + " lies outside R's integer range"};
        break;
      }
      results[k][static_cast<std::size_t>(element)] = out[k];
    }
  }

  Rcpp::List values(Outputs);
  for (std::size_t k = 0; k < Outputs; ++k) {
    const auto index = static_cast<R_xlen_t>(k);
    if (logical) {
      values[index] = Rcpp::LogicalVector(results[k].begin(), results[k].end());
    } else {
      values[index] = Rcpp::IntegerVector(results[k].begin(), results[k].end());
    }
  }
  Rcpp::RObject failed = R_NilValue;
  if (failure) {
    failed = Rcpp::List::create(Rcpp::Named("index") = static_cast<double>(failure->index + 1),
                                Rcpp::Named("message") = failure->message);
  }
  return Rcpp::List::create(Rcpp::Named("values") = values, Rcpp::Named("failure") = failed);
}

using Result = std::optional<std::string>;
using Day = std::array<std::int32_t, 3>;
using One = std::array<std::int32_t, 1>;

std::array<Argument, 3> date_arguments(const Rcpp::NumericVector& day,
                                       const Rcpp::NumericVector& month,
                                       const Rcpp::NumericVector& year) {
  return {Argument{"day", day}, Argument{"month", month}, Argument{"year", year}};
}

// A day beyond the end of its month has no quarter-month.
Result refuse_day_beyond_month(const Day& date) {
  const std::int32_t length = wenloutil::daysinmonth(date[1], date[2]);
  if (auto failed = library_failure()) return failed;
  if (date[0] > length) {
    return "day " + std::to_string(date[0]) + " lies beyond the end of its month (" +
           std::to_string(length) + " days)";
  }
  return std::nullopt;
}

// The routines of one day that report nothing beyond the calendar's own refusals.
template <typename Routine>
Rcpp::List of_a_day(const Rcpp::NumericVector& day, const Rcpp::NumericVector& month,
                    const Rcpp::NumericVector& year, bool logical, Routine routine) {
  return vectorised<3, 1>(date_arguments(day, month, year), logical,
                          [routine](const Day& in, One& out) -> Result {
                            out[0] = static_cast<std::int32_t>(routine(in[0], in[1], in[2]));
                            return std::nullopt;
                          });
}

Rcpp::List count(const Rcpp::NumericVector& start, const Rcpp::NumericVector& end,
                 std::int32_t (*routine)(std::int32_t, std::int32_t)) {
  return vectorised<2, 1>({Argument{"start", start}, Argument{"end", end}}, false,
                          [routine](const std::array<std::int32_t, 2>& in, One& out) -> Result {
                            out[0] = routine(in[0], in[1]);
                            return std::nullopt;
                          });
}

}  // namespace
}  // namespace wenlo::r

using Rcpp::List;
using Rcpp::NumericVector;
using wenlo::r::Day;
using wenlo::r::One;
using wenlo::r::Result;

// [[Rcpp::export(name = ".datesequence")]]
List datesequence(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::vectorised<3, 1>(wenlo::r::date_arguments(day, month, year), false,
                                    [](const Day& in, One& out) -> Result {
                                      wenloutil::datesequence(in[0], in[1], in[2], out[0]);
                                      return std::nullopt;
                                    });
}

// [[Rcpp::export(name = ".sequencedate")]]
List sequencedate(NumericVector seqnum) {
  return wenlo::r::vectorised<1, 3>({wenlo::r::Argument{"seqnum", seqnum}}, false,
                                    [](const One& in, Day& out) -> Result {
                                      wenloutil::sequencedate(out[0], out[1], out[2], in[0]);
                                      return std::nullopt;
                                    });
}

// [[Rcpp::export(name = ".juliandaytoseqnum")]]
List juliandaytoseqnum(NumericVector year, NumericVector julianday) {
  return wenlo::r::vectorised<2, 1>(
      {wenlo::r::Argument{"year", year}, wenlo::r::Argument{"julianday", julianday}}, false,
      [](const std::array<std::int32_t, 2>& in, One& out) -> Result {
        out[0] = wenloutil::juliandaytoseqnum(in[0], in[1]);
        return std::nullopt;
      });
}

// [[Rcpp::export(name = ".seqnumtojulianday")]]
List seqnumtojulianday(NumericVector seqnum) {
  return wenlo::r::vectorised<1, 2>({wenlo::r::Argument{"seqnum", seqnum}}, false,
                                    [](const One& in, std::array<std::int32_t, 2>& out) -> Result {
                                      wenloutil::seqnumtojulianday(in[0], out[0], out[1]);
                                      return std::nullopt;
                                    });
}

// [[Rcpp::export(name = ".daysinmonth")]]
List daysinmonth(NumericVector month, NumericVector year) {
  return wenlo::r::vectorised<2, 1>(
      {wenlo::r::Argument{"month", month}, wenlo::r::Argument{"year", year}}, false,
      [](const std::array<std::int32_t, 2>& in, One& out) -> Result {
        out[0] = wenloutil::daysinmonth(in[0], in[1]);
        return std::nullopt;
      });
}

// [[Rcpp::export(name = ".islastdayofmonth")]]
List islastdayofmonth(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::of_a_day(day, month, year, true, &wenloutil::islastdayofmonth);
}

// [[Rcpp::export(name = ".enddayofqtrmon")]]
List enddayofqtrmon(NumericVector month_length, NumericVector qtrmon) {
  return wenlo::r::vectorised<2, 1>(
      {wenlo::r::Argument{"month_length", month_length}, wenlo::r::Argument{"qtrmon", qtrmon}},
      false, [](const std::array<std::int32_t, 2>& in, One& out) -> Result {
        const auto [length, number] = in;
        if (number >= 1 && number <= 4 && (length < 28 || length > 31)) {
          return "a month of " + std::to_string(length) +
                 " days has no quarter-months (months have 28 to 31 days)";
        }
        out[0] = wenloutil::enddayofqtrmon(length, number);
        return std::nullopt;
      });
}

// [[Rcpp::export(name = ".qtrmonnumber")]]
List qtrmonnumber(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::vectorised<3, 1>(wenlo::r::date_arguments(day, month, year), false,
                                    [](const Day& in, One& out) -> Result {
                                      out[0] = wenloutil::qtrmonnumber(in[0], in[1], in[2]);
                                      if (auto failed = wenlo::r::library_failure()) {
                                        return failed;
                                      }
                                      return wenlo::r::refuse_day_beyond_month(in);
                                    });
}

// [[Rcpp::export(name = ".isfirstdayofqtrmon")]]
List isfirstdayofqtrmon(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::of_a_day(day, month, year, true, &wenloutil::isfirstdayofqtrmon);
}

// [[Rcpp::export(name = ".islastdayofqtrmon")]]
List islastdayofqtrmon(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::of_a_day(day, month, year, true, &wenloutil::islastdayofqtrmon);
}

// [[Rcpp::export(name = ".firstdayofqtrmon")]]
List firstdayofqtrmon(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::of_a_day(day, month, year, false, &wenloutil::firstdayofqtrmon);
}

// [[Rcpp::export(name = ".lastdayofqtrmon")]]
List lastdayofqtrmon(NumericVector day, NumericVector month, NumericVector year) {
  return wenlo::r::of_a_day(day, month, year, false, &wenloutil::lastdayofqtrmon);
}

// [[Rcpp::export(name = ".getnumyears")]]
List getnumyears(NumericVector start, NumericVector end) {
  return wenlo::r::count(start, end, &wenloutil::getnumyears);
}

// [[Rcpp::export(name = ".getnummonths")]]
List getnummonths(NumericVector start, NumericVector end) {
  return wenlo::r::count(start, end, &wenloutil::getnummonths);
}

// [[Rcpp::export(name = ".getnumqtrmons")]]
List getnumqtrmons(NumericVector start, NumericVector end) {
  return wenlo::r::count(start, end, &wenloutil::getnumqtrmons);
}

// [[Rcpp::export(name = ".getnumweeks")]]
List getnumweeks(NumericVector start, NumericVector end) {
  return wenlo::r::count(start, end, &wenloutil::getnumweeks);
}
