# read_daily, read_area and read_basin: every field form, on every record read path, the dates
# the run counts the records on, the undated lines, and the unreadable lines and files.

# One value field of each form the files hold, with the number it means.
FIELD_FORMS <- list(
  list(" 0.1234E+02", single(12.34)),           # the model's own form
  list("-0.9999E-35", single(-0.9999e-35)),     # negative, near the smallest normal
  list("      12345", single(1.2345)),          # implied decimals
  list("12345      ", single(1.2345)),          # implied decimals, left-aligned
  list("  123E2    ", single(0.0123e2)),        # implied decimals before an exponent
  list(" 0.1234D+02", single(12.34)),           # a D exponent
  list("   1.5d-3  ", single(1.5e-3)),          # a lower-case d exponent
  list("     1.5+3 ", 1500),                    # an exponent of a sign alone
  list("    -1.5-3 ", single(-1.5e-3)),         # negative, with an exponent of a sign alone
  list(" 1 2 3.4 5 ", single(123.45)),          # blanks inside a number
  list("- 1.5 E 0 1", -15),                     # blanks everywhere
  list("           ", 0),                       # an all-blank field
  list("   -0.0    ", -0),                      # negative zero
  list("  .5       ", 0.5),                     # a point without leading digits
  list("     7.    ", 7),                       # a point without fraction digits
  list("  1.0E-50  ", 0),                       # below the smallest subnormal
  list("  1.401E-45", 2^-149),                  # the smallest subnormal
  list("  3.4028E38", single(3.4028e38)),       # near the largest float
  list(" 0.33333333", single(0.33333333))       # more digits than a float holds
)

test_that("every field form reads as the number it means, on every read path", {
  dates <- seq(as.Date("1990-01-01"), by = "day", length.out = length(FIELD_FORMS))
  # The form in every column, so that each column's place in the kernels sees it.
  lines <- vapply(seq_along(FIELD_FORMS), function(k) {
    paste0(format(dates[[k]], "%d%m%Y"), strrep(FIELD_FORMS[[k]][[1]], 6))
  }, "")
  expected <- vapply(FIELD_FORMS, function(form) form[[2]], 0)
  directory <- scratch_dir()
  for (line_end in c("\n", "\r\n")) {
    path <- write_daily(file.path(directory, "OUTPUT01.SUP"), lines, line_end = line_end)
    with_each_read_path(function(read_path) {
      frame <- read_daily(path)
      expect_identical(frame$date, dates)
      for (column in COLUMNS) {
        expect_identical(bits(frame[[column]]), bits(expected), label = paste(read_path, column))
      }
    })
  }
})

test_that("a short line reads as padded with blanks, also when it ends inside a field", {
  path <- write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"),
                      c(" 1 21990", " 2 21990 0.1234E+02", " 3 21990 0.1234E+02  12"))
  with_each_read_path(function(read_path) {
    frame <- read_daily(path)
    expect_identical(frame$RUNOFF, single(c(0, 12.34, 12.34)))
    expect_identical(frame$USZM, single(c(0, 0, 0.0012)))  # '  12' then blanks
    expect_identical(frame$SNOW, c(0, 0, 0))
  })
})

test_that("each record is dated on the day the run counts it on", {
  cases <- list(
    c(" 1 11990", "1990-01-01"),
    c("30 21990", "1990-03-02"),  # day and month count on linearly, as the run counts
    c(" 0 31990", "1990-02-28"),  # day 0 is the last day of the month before
    c("29 22000", "2000-02-29"),
    c("29 21900", "1900-03-01"),
    c("01131990", "1991-01-01"),  # month 13 is January of the next year
    c(" 1-11990", "1989-11-01"),  # month -1
    c("99 11990", "1990-04-09"),
    c("311 1990", "1990-01-31"),  # the month field "1 ": blanks are left out, not zeros
    c(" 1 1   1", "0001-01-01"),
    c(" 1 19999", "9999-01-01"))
  lines <- vapply(cases, function(case) paste0(case[[1]], strrep(" 0.1000E+01", 6)), "")
  frame <- read_daily(write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"), lines))
  expect_identical(frame$date, as.Date(vapply(cases, function(case) case[[2]], "")))
})

test_that("the frame has a Date column and the six columns as numbers, with the header", {
  dates <- seq(as.Date("1995-12-30"), by = "day", length.out = 4)
  lines <- vapply(seq_along(dates), function(k) {
    record_line(dates[[k]], c(k - 1, 0.5, -1.25, 0, 1e-3, 2e4))
  }, "")
  frame <- read_daily(write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"),
                                  append(lines, "", after = 2)))
  expect_s3_class(frame, "data.frame")
  expect_identical(names(frame), c("date", COLUMNS))
  expect_s3_class(frame$date, "Date")
  expect_identical(frame$date, dates)
  expect_true(all(vapply(frame[COLUMNS], is.double, TRUE)))
  expect_identical(frame$RUNOFF, c(0, 1, 2, 3))
  expect_identical(frame$SURFACE, rep(single(1e-3), 4))
  expect_identical(attr(frame, "header"), HEADER)
  expect_identical(attr(frame, "undated_lines"), 1)
  expect_identical(attr(frame, "stopped_at_line"), NA_real_)
  expect_identical(nrow(frame[frame$RUNOFF > 1, ]), 2L)
})

test_that("undated lines are left out and counted", {
  lines <- c(paste0(" 1 11990", strrep(" 0.1000E+01", 6)),
             "",                                          # blank
             paste0("        ", strrep(" 0.2000E+01", 6)),  # a blank date
             paste0(" 2 1   0", strrep(" 0.3000E+01", 6)),  # year 0
             paste0(" 3 1  -5", strrep(" 0.4000E+01", 6)),  # a year before 0
             paste0(" 2 11990", strrep(" 0.5000E+01", 6)))
  frame <- read_daily(write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"), lines))
  expect_identical(frame$RUNOFF, c(1, 5))
  expect_identical(attr(frame, "undated_lines"), 4)
})

test_that("header lines are kept as text and an empty series reads", {
  header <- c("a", "", "c \u00e9")
  path <- write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"), character(0), header = header)
  frame <- read_daily(path)
  expect_identical(nrow(frame), 0L)
  expect_identical(names(frame), c("date", COLUMNS))
  expect_identical(attr(frame, "header"), header)
  # Bytes that are not UTF-8 text, and a NUL, each show as U+FFFD.
  path <- file.path(scratch_dir(), "OUTPUT02.SUP")
  writeBin(c(charToRaw("x"), as.raw(c(0xe9, 0x00)), charToRaw("y\nb\nc\n")), path)
  expect_identical(attr(read_daily(path), "header"), c("x\ufffd\ufffdy", "b", "c"))
})

# A line that does not read, the first column of the field that does not, and lump's words.
UNREADABLE <- list(
  list(paste0("x1 11990", strrep(" 0.1000E+01", 6)), 1,
       "the day (columns 1-2) 'x1' is unreadable"),
  list(paste0(" 1 1199O", strrep(" 0.1000E+01", 6)), 5,
       "the year (columns 5-8) '199O' is unreadable"),
  list(paste0(" 1 11990 0.1x34E+00", strrep(" 0.1000E+01", 5)), 9,
       "RUNOFF (columns 9-19) ' 0.1x34E+00' is unreadable"),
  list(paste0(" 1 11990", strrep(" 0.1000E+01", 5), " 1.0E+99   "), 64,
       "SNOW (columns 64-74) ' 1.0E+99   ' is unreadable"),
  list(paste0(" 1 11990", strrep(" 0.1000E+01", 2), "  1.2.3    "), 31,
       "LSZM (columns 31-41) '  1.2.3    ' is unreadable"),
  list(" 1 11990\t0.1000E+01", 9, "RUNOFF (columns 9-19) '\\x090.1000E+01' is unreadable"))

test_that("an unreadable line is a wenlo_format_error naming the file, line and column", {
  good <- vapply(0:2, function(k) record_line(as.Date("1990-01-01") + k, rep(1, 6)), "")
  directory <- scratch_dir()
  for (case in UNREADABLE) {
    path <- write_daily(file.path(directory, "OUTPUT01.SUP"), c(good, case[[1]], good))
    error <- expect_error(read_daily(path), class = "wenlo_format_error")
    expect_s3_class(error, "error")
    expect_identical(conditionMessage(error), paste0(path, ":7: ", case[[3]]))
    expect_identical(list(error$path, error$line, error$column, error$what),
                     list(path, 7, case[[2]], case[[3]]))
  }
})

test_that("on_bad_line = 'stop' returns the series before the unreadable line", {
  good <- vapply(0:4, function(k) record_line(as.Date("1990-01-01") + k, c(k, 0, 0, 0, 0, 0)), "")
  bad <- " 6 11990 0.1x34E+00"
  directory <- scratch_dir()
  path <- write_daily(file.path(directory, "OUTPUT01.SUP"), c(good[1:2], "", good[3:5], bad, good))
  with_each_read_path(function(read_path) {
    frame <- read_daily(path, on_bad_line = "stop")
    expect_identical(frame$RUNOFF, c(0, 1, 2, 3, 4))
    expect_identical(attr(frame, "stopped_at_line"), 10)
    expect_identical(attr(frame, "undated_lines"), 1)
  })
  first_bad <- write_daily(file.path(directory, "OUTPUT02.SUP"), c(bad, good))
  expect_identical(nrow(read_daily(first_bad, on_bad_line = "stop")), 0L)
  expect_error(read_daily(path, on_bad_line = "skip"), "should be one of")
})

test_that("a file shorter than its header is a wenlo_format_error", {
  cases <- list(list(character(0), "the file is empty; its first three lines are the header"),
                list(c("one", "two"), "the file ends after line 2, within the three header lines"))
  for (case in cases) {
    path <- write_daily(file.path(scratch_dir(), "OUTPUT01.SUP"), character(0), header = case[[1]])
    error <- expect_error(read_daily(path), class = "wenlo_format_error")
    expect_identical(conditionMessage(error), paste0(path, ": ", case[[2]]))
    expect_identical(error$line, NA_real_)
  }
})

test_that("a file that cannot be read is a wenlo_file_error with the system's reason", {
  directory <- scratch_dir()
  missing <- file.path(directory, "OUTPUT01.SUP")
  error <- expect_error(read_daily(missing), class = "wenlo_file_error")
  expect_identical(conditionMessage(error), paste0(missing, ": No such file or directory"))
  expect_identical(error$path, missing)
  expect_error(read_daily(directory), class = "wenlo_file_error")
  # A line beyond the I/O layer's limit is refused, never read on without limit.
  long <- write_daily(file.path(directory, "OUTPUT02.SUP"), strrep("1", 2^20 + 1))
  error <- expect_error(read_daily(long), class = "wenlo_file_error")
  expect_identical(error$status, 1000002L)
  expect_error(read_area(file.path(directory, "Param01.SUP")), class = "wenlo_file_error")
  expect_error(read_daily(c("a", "b")), "single, non-empty character string")
  expect_error(read_daily(NA_character_), "single, non-empty character string")
})

test_that("read_area reads line 2, columns 1-13, as the run reads it", {
  cases <- list(list("   1234567890", 1234.56789), list("    12.5", 12.5), list("-1", -1e-6),
                list("1.5+3", 1500), list("", 0), list("  1 2 3 4 5", 0.012345))
  for (case in cases) {
    path <- write_area(file.path(scratch_dir(), "Param01.SUP"),
                       paste0(formatC(case[[1]], width = -13), "ignored after column 13"))
    expect_identical(read_area(path), single(case[[2]]), label = case[[1]])
  }
})

test_that("read_area is a wenlo_format_error where the run stops", {
  cases <- list(list("", NA_real_, "{path}: the file is empty; its line 2 holds the area"),
                list("line 1 only\n", NA_real_,
                     "{path}: the file ends after line 1; line 2 holds the area"),
                list("line 1\n  12.5 km2\n", 2, "{path}:2: columns 1-13 '  12.5 km2' hold no area"))
  for (case in cases) {
    path <- file.path(scratch_dir(), "Param01.SUP")
    writeBin(charToRaw(case[[1]]), path)
    error <- expect_error(read_area(path), class = "wenlo_format_error")
    expect_identical(conditionMessage(error), sub("{path}", path, case[[3]], fixed = TRUE))
    expect_identical(error$line, case[[2]])
  }
})

test_that("read_basin reads every sub-basin that is there", {
  directory <- scratch_dir()
  for (number in c(1, 3, 22)) {
    write_area(file.path(directory, sprintf("Param%02d.SUP", number)),
               c("  1.5", "  2.25", "  4.")[match(number, c(1, 3, 22))])
  }
  for (number in c(1, 3)) {
    write_daily(file.path(directory, sprintf("OUTPUT%02d.SUP", number)),
                record_line(as.Date("1990-01-01"), rep(number, 6)))
  }
  basin <- read_basin(directory)
  expect_identical(basin$areas, c(`1` = 1.5, `3` = 2.25, `22` = 4))
  expect_identical(names(basin$daily), c("1", "3"))
  expect_identical(basin$daily[["3"]]$SNOW, 3)
  # A dangling link is there: reading it says why it cannot be read, as the run does.
  file.symlink(file.path(directory, "nothing"), file.path(directory, "OUTPUT05.SUP"))
  expect_error(read_basin(directory), class = "wenlo_file_error")
  empty <- read_basin(scratch_dir())
  expect_identical(length(empty$areas), 0L)
  expect_identical(length(empty$daily), 0L)
})

test_that("read_basin refuses a directory that is not there or is no directory", {
  parent <- scratch_dir()
  file <- write_area(file.path(parent, "Param01.SUP"), "  1.5")
  cases <- list(list(file.path(parent, "nope"), "No such file or directory"),
                list(file, "Not a directory"),
                list(file.path(file, "below"), "Not a directory"))
  for (case in cases) {
    error <- expect_error(read_basin(case[[1]]), class = "wenlo_file_error")
    expect_identical(conditionMessage(error), paste0(case[[1]], ": ", case[[2]]))
    expect_identical(error$path, case[[1]])
  }
  # A link to a directory is the directory.
  link <- file.path(parent, "link")
  file.symlink(scratch_dir(), link)
  expect_identical(length(read_basin(link)$daily), 0L)
  for (name in list(NULL, NA_character_, c("a", "b"), "", 1)) {
    expect_error(read_basin(name), "single, non-empty character string", label = deparse(name))
  }
})
