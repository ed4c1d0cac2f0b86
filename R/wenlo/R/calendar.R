# The calendar of wenloutil on day sequence numbers (1 March of year 0 is day 1), vectorised over
# the arguments with R's recycling. The compiled part calls the routine for each element and stops
# at the first that fails; a failure is a wenlo_calendar_error with the routine's message and the
# element's index.

numbers <- function(value, name) {
  if (is.numeric(value) || (is.logical(value) && all(is.na(value)))) return(as.double(value))
  stop(calendar_error(paste0(name, " must be numbers, not ", class(value)[[1L]]), NA_real_))
}

# Warns, as R's arithmetic does, where the longest argument is not a multiple of another.
check_recycling <- function(...) {
  lengths <- lengths(list(...))
  if (all(lengths > 0L) && any(max(lengths) %% lengths != 0L)) {
    warning("longer argument not a multiple of length of shorter", call. = FALSE)
  }
}

called <- function(result) {
  if (!is.null(result$failure)) {
    stop(calendar_error(result$failure$message, result$failure$index))
  }
  result$values
}

of_a_day <- function(routine) {
  function(day, month, year) {
    check_recycling(day, month, year)
    called(routine(numbers(day, "day"), numbers(month, "month"), numbers(year, "year")))[[1L]]
  }
}

of_two <- function(routine, first, second) {
  function(a, b) {
    check_recycling(a, b)
    called(routine(numbers(a, first), numbers(b, second)))[[1L]]
  }
}

datesequence <- of_a_day(function(...) .datesequence(...))

sequencedate <- function(seqnum) {
  values <- called(.sequencedate(numbers(seqnum, "seqnum")))
  data.frame(day = values[[1L]], month = values[[2L]], year = values[[3L]])
}

juliandaytoseqnum <- function(year, julianday) {
  of_two(.juliandaytoseqnum, "year", "julianday")(year, julianday)
}

seqnumtojulianday <- function(seqnum) {
  values <- called(.seqnumtojulianday(numbers(seqnum, "seqnum")))
  data.frame(julianday = values[[1L]], year = values[[2L]])
}

daysinmonth <- function(month, year) of_two(.daysinmonth, "month", "year")(month, year)

islastdayofmonth <- of_a_day(function(...) .islastdayofmonth(...))

enddayofqtrmon <- function(month_length, qtrmon) {
  of_two(.enddayofqtrmon, "month_length", "qtrmon")(month_length, qtrmon)
}

qtrmonnumber <- of_a_day(function(...) .qtrmonnumber(...))
isfirstdayofqtrmon <- of_a_day(function(...) .isfirstdayofqtrmon(...))
islastdayofqtrmon <- of_a_day(function(...) .islastdayofqtrmon(...))
firstdayofqtrmon <- of_a_day(function(...) .firstdayofqtrmon(...))
lastdayofqtrmon <- of_a_day(function(...) .lastdayofqtrmon(...))

getnumyears <- function(start, end) of_two(.getnumyears, "start", "end")(start, end)
getnummonths <- function(start, end) of_two(.getnummonths, "start", "end")(start, end)
getnumqtrmons <- function(start, end) of_two(.getnumqtrmons, "start", "end")(start, end)
getnumweeks <- function(start, end) of_two(.getnumweeks, "start", "end")(start, end)
