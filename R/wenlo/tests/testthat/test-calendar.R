# The calendar of wenloutil from R against R's own Date: day sequence numbers, days of the year
# and month lengths over whole millennia, quarter-months by their rule, the counts of whole
# periods against a day-by-day walk, the failures as wenlo_calendar_error with the library's
# message, and the vectorisation: recycling, NA, and no result carried from element to element.

# 1 March of year 0 is day 1; R's Date counts from 1970-01-01.
OFFSET <- 719469
seqnum <- function(date) as.numeric(date) + OFFSET
date_of <- function(number) as.Date(number - OFFSET, origin = "1970-01-01")
parts <- function(date) {
  lt <- as.POSIXlt(date)
  list(day = lt$mday, month = lt$mon + 1L, year = lt$year + 1900L, yday = lt$yday + 1L)
}

test_that("known days have their sequence numbers", {
  dates <- as.Date(c("2000-01-01", "0001-01-01", "1970-01-01", "1900-02-28", "1900-03-01",
                     "2000-02-29", "9999-12-31"))
  numbers <- c(730426L, 307L, 719469L, 693960L, 693961L, 730485L, 3652365L)
  p <- parts(dates)
  expect_identical(datesequence(p$day, p$month, p$year), numbers)
  expect_identical(sequencedate(numbers), data.frame(day = p$day, month = p$month, year = p$year))
})

test_that("every day from year 1 to 9999 agrees with R's Date, through every routine", {
  dates <- seq(as.Date("0001-01-01"), as.Date("9999-12-31"), by = "day")
  p <- parts(dates)
  numbers <- as.integer(seqnum(dates))
  expect_identical(datesequence(p$day, p$month, p$year), numbers)
  expect_identical(sequencedate(numbers), data.frame(day = p$day, month = p$month, year = p$year))
  expect_identical(seqnumtojulianday(numbers), data.frame(julianday = p$yday, year = p$year))
  expect_identical(juliandaytoseqnum(p$year, p$yday), numbers)
  last <- c(p$day[-1] == 1L, TRUE)
  expect_identical(islastdayofmonth(p$day, p$month, p$year), last)
  expect_identical(daysinmonth(p$month, p$year)[last], p$day[last])
})

test_that("day and month count on linearly", {
  expect_identical(datesequence(c(30, 0, 1, 1), c(2, 3, 13, -9), 1990),
                   as.integer(seqnum(as.Date(c("1990-03-02", "1990-02-28", "1991-01-01",
                                               "1989-03-01")))))
  expect_identical(daysinmonth(13, 1999), 31L)
})

# The days of quarter-months 1 to 4 of a month of the given length, by their rule.
quarter_months <- function(length) {
  ends <- if (length <= 29) c(7, 14, 21) else c(8, 15, 23)
  cbind(start = c(1, ends + 1), end = c(ends, length))
}

test_that("quarter-months follow their rule in every day of four centuries", {
  dates <- seq(as.Date("1900-01-01"), as.Date("2299-12-31"), by = "day")
  p <- parts(dates)
  lengths <- daysinmonth(p$month, p$year)
  expected <- lapply(28:31, quarter_months)
  number <- integer(length(dates))
  start <- end <- integer(length(dates))
  for (k in seq_along(dates)) {
    quarters <- expected[[lengths[[k]] - 27L]]
    number[[k]] <- which(quarters[, "start"] <= p$day[[k]] & p$day[[k]] <= quarters[, "end"])
    start[[k]] <- quarters[number[[k]], "start"]
    end[[k]] <- quarters[number[[k]], "end"]
  }
  expect_identical(qtrmonnumber(p$day, p$month, p$year), number)
  expect_identical(firstdayofqtrmon(p$day, p$month, p$year), as.integer(start))
  expect_identical(lastdayofqtrmon(p$day, p$month, p$year), as.integer(end))
  expect_identical(isfirstdayofqtrmon(p$day, p$month, p$year), p$day == start)
  expect_identical(islastdayofqtrmon(p$day, p$month, p$year), p$day == end)
  for (length in 28:31) {
    expect_identical(enddayofqtrmon(length, 0:4),
                     as.integer(c(0, quarter_months(length)[, "end"])))
  }
  expect_identical(qtrmonnumber(0, 5, 2000), 1L)
  expect_false(isfirstdayofqtrmon(32, 1, 2000))
})

walked_counts <- function(start, end) {
  days <- date_of(start:end)
  p <- parts(days)
  lengths <- daysinmonth(p$month, p$year)
  offsets <- start:end - start
  years <- sum(p$day == 1 & p$month == 1 &
                 seqnum(as.Date(sprintf("%04d-12-31", p$year))) <= end)
  months <- sum(p$day == 1 & start:end + lengths - 1 <= end)
  quarters <- 0
  for (k in seq_along(days)) {
    q <- quarter_months(lengths[[k]])
    hit <- which(q[, "start"] == p$day[[k]])
    if (length(hit) && (start + offsets[[k]]) + (q[hit, "end"] - q[hit, "start"]) <= end) {
      quarters <- quarters + 1
    }
  }
  c(years, months, quarters, max(0, (end - start + 1) %/% 7))
}

test_that("period counts agree with a day-by-day walk", {
  set.seed(5)
  base <- seqnum(as.Date("1999-12-01"))
  starts <- c(base, base + 1, base, base + 3, base + sample(0:3000, 40))
  ends <- c(base + 30, base + 400, base, base + 10, 0)
  ends[5:44] <- starts[5:44] + sample(0:1200, 40)
  counted <- cbind(pmax(0L, getnumyears(starts, ends)), pmax(0L, getnummonths(starts, ends)),
                   pmax(0L, getnumqtrmons(starts, ends)), getnumweeks(starts, ends))
  for (k in seq_along(starts)) {
    expect_equal(counted[k, ], walked_counts(starts[[k]], ends[[k]]),
                 label = paste(date_of(starts[[k]]), date_of(ends[[k]])))
  }
})

test_that("a failure is a wenlo_calendar_error with the library's message and the element", {
  cases <- list(
    list(function() datesequence(1, 1, 0), "Year .LE. BaseYear"),
    list(function() datesequence(1, 1, -4), "Year .LE. BaseYear"),
    list(function() sequencedate(-1), "SequenceNumber <0 not allowed."),
    list(function() seqnumtojulianday(-5), "SequenceNumber <0 not allowed."),
    list(function() juliandaytoseqnum(0, 1), "Year .LE. BaseYear"),
    list(function() daysinmonth(2, 0), "Year .LE. BaseYear"),
    list(function() islastdayofmonth(31, 12, 0), "Year .LE. BaseYear"),
    list(function() qtrmonnumber(5, 1, 0), "Year .LE. BaseYear"),
    list(function() firstdayofqtrmon(5, 1, 0), "Year .LE. BaseYear"),
    list(function() getnummonths(1, 100), "Year .LE. BaseYear"),
    list(function() getnumyears(-1, 100), "SequenceNumber <0 not allowed."),
    list(function() getnumqtrmons(306, 400), "Year .LE. BaseYear"))
  for (case in cases) {
    error <- expect_error(case[[1]](), class = "wenlo_calendar_error")
    expect_identical(conditionMessage(error), case[[2]])
    expect_identical(error$index, 1)
    # The next call starts afresh.
    expect_identical(datesequence(1, 1, 2000), 730426L)
  }
  error <- expect_error(datesequence(1, 1, c(2000, 1999, 0, 1998)), class = "wenlo_calendar_error")
  expect_identical(error$index, 3)
})

test_that("no element's result is handed back from an earlier one", {
  expect_identical(qtrmonnumber(20, 1, 2000), 3L)
  error <- expect_error(qtrmonnumber(c(20, 32), 1, 2000), class = "wenlo_calendar_error")
  expect_identical(conditionMessage(error), "day 32 lies beyond the end of its month (31 days)")
  expect_identical(error$index, 2)
  expect_identical(enddayofqtrmon(28, 3), 21L)
  expect_error(enddayofqtrmon(c(28, 27), 3), "no quarter-months", class = "wenlo_calendar_error")
  expect_identical(enddayofqtrmon(c(27, 31), c(0, 5)), c(0L, 0L))
  expect_identical(getnumyears(1, 1000), 1L)
  expect_error(getnumyears(c(1, -1), 1000), class = "wenlo_calendar_error")
})

test_that("arguments recycle as in R's arithmetic, and NA gives NA", {
  expect_identical(datesequence(1:3, 1, 2000), 730426L + 0:2)
  expect_identical(datesequence(1, 1, numeric(0)), integer(0))
  expect_identical(datesequence(c(1, NA), 1, 2000), c(730426L, NA))
  expect_identical(islastdayofmonth(c(31, NA), 1, 2000), c(TRUE, NA))
  expect_identical(sequencedate(c(730426, NA))$year, c(2000L, NA))
  expect_warning(datesequence(1:3, 1:2, 2000), "multiple")
  expect_identical(unname(datesequence(c(a = 1), 1L, 2000L)), 730426L)
})

test_that("arguments that are no 32-bit whole numbers are refused", {
  cases <- list(list(function() datesequence(1, 1, 2^31),
                     "year 2147483648 lies outside the calendar's 32-bit range"),
                list(function() datesequence(1.5, 1, 2000), "day 1.5 is not a whole number"),
                list(function() datesequence(Inf, 1, 2000), "day inf lies outside the calendar's 32-bit range"),
                list(function() getnumweeks("1", 2), "start must be numbers, not character"))
  for (case in cases) {
    error <- expect_error(case[[1]](), class = "wenlo_calendar_error")
    expect_identical(conditionMessage(error), case[[2]])
  }
})
