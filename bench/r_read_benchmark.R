#!/usr/bin/env Rscript
# wenlo::read_daily against utils::read.fwf on the same daily file, side by side.
#
#   R_LIBS=build/default/R/library Rscript bench/r_read_benchmark.R FILE [REPEATS]
#
# FILE is a daily file, for example the OUTPUT01.SUP of `build/default/bench/generate_basin DIR
# 36525 1` (100 years). read_daily reads the whole file REPEATS times in a row (default 20), five
# times over, and read.fwf (slow) reads it three times; the best time of one read of each is
# shown, with the ratio (R's clock counts milliseconds, hence the reads in a row). The values read.fwf
# gets wrong (it knows no implied decimals, D exponents, exponents of a sign alone or blanks
# inside a number) are counted against read_daily's.
library(wenlo)

arguments <- commandArgs(trailingOnly = TRUE)
if (length(arguments) < 1L) {
  cat("usage: Rscript bench/r_read_benchmark.R FILE [REPEATS]\n", file = stderr())
  quit(status = 2L)
}
path <- arguments[[1]]
repeats <- if (length(arguments) > 1L) as.integer(arguments[[2]]) else 20L

# What a user writes with base R alone: the nine fixed columns, the date from its three fields.
read_with_fwf <- function(path) {
  frame <- utils::read.fwf(path, widths = c(2, 2, 4, rep(11, 6)), skip = 3,
                           col.names = c("day", "month", "year", COLUMNS))
  frame$date <- as.Date(ISOdate(frame$year, frame$month, frame$day))
  frame[c("date", COLUMNS)]
}

best <- function(code, batches, times) {
  elapsed <- vapply(seq_len(batches), function(k) {
    system.time(for (i in seq_len(times)) code())[["elapsed"]]
  }, 0)
  min(elapsed) / times
}

series <- read_daily(path)
results <- c(`wenlo::read_daily` = best(function() read_daily(path), 5L, repeats),
             `utils::read.fwf` = best(function() read_with_fwf(path), 3L, 1L))
cat(sprintf("%s: %d records\n", path, nrow(series)))
for (name in names(results)) {
  cat(sprintf("  %-20s %9.2f ms  %7.1fx read.fwf\n", name, results[[name]] * 1000,
              results[["utils::read.fwf"]] / results[[name]]))
}
# What read.fwf leaves as text (a D exponent, ...) is no number at all; the rest may still be a
# different number (implied decimals, blanks inside a number). A number it reads is a double,
# read_daily's the float the run adds: only a difference beyond a float's precision counts.
other <- suppressWarnings(lapply(read_with_fwf(path)[COLUMNS],
                                 function(column) as.numeric(as.character(column))))
text <- sum(vapply(other, function(column) sum(is.na(column)), 0))
different <- sum(mapply(function(theirs, ours) {
  sum(!is.na(theirs) & abs(theirs - ours) > 1e-6 * pmax(abs(ours), 1e-30))
}, other, series[COLUMNS]))
cat(sprintf("read.fwf leaves %d of the file's %d values as no number and reads %d as another\n",
            text, nrow(series) * 6L, different))
