# What the readers say of a damaged file, in lump's own words: one table of damaged copies of a
# clean daily file and a clean parameter file, each with the findings it gives (the line, the
# columns, the text) and the values it still reads by the field rules, through read_daily,
# read_area and read_basin with each on_finding choice, and through lump.

# Ten days over the end of a month, each of its own values.
CLEAN_DATES <- seq(as.Date("1990-01-25"), by = "day", length.out = 10)
CLEAN <- vapply(seq_along(CLEAN_DATES), function(k) {
  record_line(CLEAN_DATES[[k]], c(0.1149 + (k - 1) / 100, 1.38, 19.03 + (k - 1), 3.978, 0, 0))
}, "")
CLEAN_AREA <- c("Sub-basin 1 parameters (area in km2, then model constants)", "     125.4000",
                "   0.2500   1.2000  45.0000   0.0300")

replaced <- function(lines, index, line) {
  lines[[index]] <- line
  lines
}

# A damaged copy: its records, its header, whether its last line has a line end, its findings
# (line, first and last column, what) and what its values still are.
finding <- function(line, first, last, what) list(line = line, columns = c(first, last), what = what)
DAILY <- list(
  shifted = list(
    records = paste0(substr(CLEAN, 1, 8), " ", substring(CLEAN, 9)),
    findings = list(finding(4, 75, 75, paste0(
      "10 lines longer than the record's 74 columns, with more than blanks past them (line 4: ",
      "75 columns, columns 75-75 '0', SNOW (columns 64-74) '0 0.0000E+0' read as 0, ...): the ",
      "fields are most likely shifted"))),
    # Each field takes the last digit of the one before it.
    check = function(frame) {
      expect_identical(unlist(frame[1, COLUMNS], use.names = FALSE),
                       single(c(0.1149, 0.138, 10.1903, 20.3978, 10, 0)))
    }),
  `cut in a field` = list(
    records = c(CLEAN[-10], substr(CLEAN[[10]], 1, 35)), terminated = FALSE,
    findings = list(finding(13, 31, 41, paste0(
      "the last line 13 has no line end and only 35 of 74 columns, its missing columns read as ",
      "blanks: LSZM's field (columns 31-41) is cut to ' 0.28'"))),
    check = function(frame) {
      expect_identical(unlist(frame[10, COLUMNS], use.names = FALSE),
                       single(c(0.2049, 1.38, 0.28, 0, 0, 0)))
    }),
  `a split number` = list(
    records = replaced(CLEAN, 2, paste0(substr(CLEAN[[2]], 1, 19), " 0.13 0E+01",
                                        substr(CLEAN[[2]], 31, 73))),
    findings = list(finding(5, 20, 30, paste0(
      "1 line with a blank inside a number, which reads as nothing and joins what stands ",
      "either side (line 5: USZM (columns 20-30) ' 0.13 0E+01' read as 1.3)"))),
    check = function(frame) expect_identical(frame$USZM[[2]], single(1.3))),
  `a repeated day` = list(
    records = c(CLEAN[1:3], CLEAN[[3]], CLEAN[4:10]),
    findings = list(finding(7, 1, 8, "1 day repeated (1990-01-27)")),
    check = function(frame) {
      expect_identical(frame$date, CLEAN_DATES[c(1:3, 3:10)])
      expect_identical(frame[3, COLUMNS], frame[4, COLUMNS], ignore_attr = TRUE)
    }),
  `a missing day` = list(
    records = CLEAN[-5],
    findings = list(finding(8, 1, 8, "1 day missing (1990-01-29)")),
    check = function(frame) expect_identical(frame$date, CLEAN_DATES[-5])),
  `records out of order` = list(
    records = CLEAN[c(1:3, 5, 4, 6:10)],
    findings = list(finding(8, 1, 8, "1 record out of order (line 8)")),
    check = function(frame) expect_identical(frame$date, CLEAN_DATES[c(1:3, 5, 4, 6:10)])),
  `a blank line` = list(
    records = c(CLEAN[1:2], "", CLEAN[3:10]),
    findings = list(finding(6, 1, 8, "1 blank or year-0 line (line 6), counted for the day before")),
    check = function(frame) {
      expect_identical(frame$date, CLEAN_DATES)
      expect_identical(attr(frame, "undated_lines"), 1)
    }),
  `a day of no calendar` = list(
    records = replaced(CLEAN, 8, paste0("32 11990", substring(CLEAN[[8]], 9))),
    findings = list(finding(11, 1, 8, paste0(
      "1 record dated on no day of the calendar (line 11: '32 11990' counted as 1990-02-01)"))),
    check = function(frame) expect_identical(frame$date, CLEAN_DATES)),
  `a negative value` = list(
    records = replaced(CLEAN, 2, paste0(substr(CLEAN[[2]], 1, 30), "-0.1000E+01",
                                        substring(CLEAN[[2]], 42))),
    findings = list(finding(5, 31, 41, "1 record with a negative RUNOFF or storage (1990-01-26)")),
    check = function(frame) expect_identical(frame$LSZM[[2]], -1)),
  `no header` = list(
    records = CLEAN, header = character(0),
    findings = list(finding(1, 1, 8, paste0(
      "line 1 of the header reads as a daily record dated 1990-01-25, so the header is most ",
      "likely missing"))),
    # Its first three records are taken for the header.
    check = function(frame) expect_identical(frame$date, CLEAN_DATES[4:10]))
)

# A damaged parameter file: its lines, its finding on line 2, and the area the run reads.
AREA <- list(
  `no title line` = list(
    lines = CLEAN_AREA[-1], columns = c(1, 36), area = single(0.25001),
    what = paste0("line 2 holds more than one number ('   0.2500   1.2000  45.0000   0.0300'), ",
                  "and its columns 1-13 '   0.2500   1' read as the area 0.25001: the file's ",
                  "first line, its title, is most likely missing")),
  `an area without a point` = list(
    lines = c(CLEAN_AREA[[1]], "      1254000"), columns = c(1, 13), area = single(1.254),
    what = paste0("the area '      1254000' is written without a decimal point, so it reads as ",
                  "1.254 (six implied decimals)")),
  `split digits` = list(
    lines = c(CLEAN_AREA[[1]], "   12 5.4"), columns = c(1, 13), area = single(125.4),
    what = paste0("the area (columns 1-13) '   12 5.4' has digits split by blanks, which read ",
                  "as one number, 125.4"))
)

write_lines <- function(path, lines, terminated = TRUE) {
  writeBin(charToRaw(paste0(paste(lines, collapse = "\n"), if (terminated) "\n" else "")), path)
  path
}

located <- function(path, line, columns, what) {
  paste0(path, ":", line, ": columns ", columns[[1]], "-", columns[[2]], ": ", what)
}

# What `code` returns and the wenlo_finding warnings it signals, each muffled.
reading <- function(code) {
  caught <- list()
  value <- withCallingHandlers(code, wenlo_finding = function(w) {
    caught[[length(caught) + 1L]] <<- w
    invokeRestart("muffleWarning")
  })
  list(value = value, caught = caught)
}

test_that("a damaged daily file warns where and what lump finds, and reads as before", {
  for (name in names(DAILY)) {
    case <- DAILY[[name]]
    header <- if (is.null(case$header)) HEADER else case$header
    path <- write_lines(file.path(scratch_dir(), "OUTPUT01.SUP"), c(header, case$records),
                        !isFALSE(case$terminated))
    read <- reading(read_daily(path))
    expect_length(read$caught, length(case$findings))
    for (k in seq_along(case$findings)) {
      expected <- case$findings[[k]]
      warning <- read$caught[[k]]
      expect_s3_class(warning, c("wenlo_finding", "warning", "condition"), exact = TRUE)
      expect_identical(conditionMessage(warning),
                       located(path, expected$line, expected$columns, expected$what), label = name)
      expect_identical(warning[c("path", "line", "columns", "what")],
                       c(list(path = path), expected), label = name)
    }
    found <- attr(read$value, "findings")
    expect_identical(found$line, vapply(case$findings, `[[`, 0, "line"), label = name)
    expect_identical(found$first_column, vapply(case$findings, function(f) f$columns[[1]], 0))
    expect_identical(found$last_column, vapply(case$findings, function(f) f$columns[[2]], 0))
    expect_identical(found$what, vapply(case$findings, `[[`, "", "what"), label = name)
    case$check(read$value)

    first <- case$findings[[1]]
    error <- expect_error(read_daily(path, on_finding = "error"), class = "wenlo_format_error")
    expect_identical(conditionMessage(error), located(path, first$line, first$columns, first$what))
    expect_identical(error[c("line", "column", "columns", "what")],
                     list(line = first$line, column = first$columns[[1]],
                          columns = first$columns, what = first$what), label = name)

    expect_no_warning(ignored <- read_daily(path, on_finding = "ignore"))
    expect_identical(ignored, read$value, label = name)
  }
})

test_that("a damaged parameter file warns where and what lump finds, and reads as before", {
  for (name in names(AREA)) {
    case <- AREA[[name]]
    path <- write_lines(file.path(scratch_dir(), "Param01.SUP"), case$lines)
    read <- reading(read_area(path))
    expect_length(read$caught, 1L)
    expect_identical(conditionMessage(read$caught[[1]]),
                     located(path, 2, case$columns, case$what), label = name)
    expect_identical(read$caught[[1]]$columns, case$columns, label = name)
    expect_identical(read$value, case$area, label = name)
    expect_error(read_area(path, on_finding = "error"), class = "wenlo_format_error",
                 regexp = paste0(":2: columns ", case$columns[[1]], "-"))
    expect_no_warning(expect_identical(read_area(path, on_finding = "ignore"), case$area))
  }
})

one_file_basin <- function(daily_lines, area_lines = CLEAN_AREA, terminated = TRUE) {
  basin <- scratch_dir()
  write_lines(file.path(basin, "OUTPUT01.SUP"), daily_lines, terminated)
  write_lines(file.path(basin, "Param01.SUP"), area_lines)
  basin
}

test_that("the findings are lump's words for the file alone", {
  for (name in names(DAILY)) {
    case <- DAILY[[name]]
    header <- if (is.null(case$header)) HEADER else case$header
    basin <- one_file_basin(c(header, case$records), terminated = !isFALSE(case$terminated))
    run <- run_by_hand(basin, "--no-progress")
    expect_identical(run$status, 0L, label = name)
    # After a day missing or repeated, lump says too what that does to the lumped day.
    warned <- run$stderr[startsWith(run$stderr, "lump: warning: OUTPUT01.SUP: ")]
    for (expected in case$findings) {
      expect_true(any(grepl(expected$what, warned, fixed = TRUE)), label = name)
    }
  }
  for (name in names(AREA)) {
    run <- run_by_hand(one_file_basin(c(HEADER, CLEAN), AREA[[name]]$lines), "--no-progress")
    expect_true(paste0("lump: warning: Param01.SUP:2: ", AREA[[name]]$what) %in% run$stderr,
                label = name)
  }
})

test_that("a clean basin reads without a warning", {
  basin <- one_file_basin(c(HEADER, CLEAN))
  expect_no_warning(frame <- read_daily(file.path(basin, "OUTPUT01.SUP")))
  expect_identical(nrow(attr(frame, "findings")), 0L)
  expect_no_warning(expect_identical(read_area(file.path(basin, "Param01.SUP")), single(125.4)))
  expect_no_warning(read_basin(basin))
})

test_that("read_basin says each file's findings as on_finding asks", {
  basin <- one_file_basin(c(HEADER, DAILY$`a repeated day`$records), AREA$`no title line`$lines)
  file.copy(file.path(basin, "OUTPUT01.SUP"), file.path(basin, "OUTPUT02.SUP"))
  write_lines(file.path(basin, "Param02.SUP"), CLEAN_AREA)
  read <- reading(read_basin(basin))
  expect_identical(lapply(read$caught, function(w) list(w$path, w$line)),
                   list(list(file.path(basin, "Param01.SUP"), 2),
                        list(file.path(basin, "OUTPUT01.SUP"), 7),
                        list(file.path(basin, "OUTPUT02.SUP"), 7)))
  expect_identical(unname(read$value$areas), single(c(0.25001, 125.4)))
  expect_error(read_basin(basin, on_finding = "error"), class = "wenlo_format_error",
               regexp = "Param01.SUP:2: ")
  expect_no_warning(read_basin(basin, on_finding = "ignore"))
  expect_error(read_basin(basin, on_finding = "stop"), "should be one of")
})

test_that("lump returns the run's findings beside its warnings", {
  basin <- one_file_basin(c(HEADER, DAILY$`a repeated day`$records), AREA$`no title line`$lines)
  write_lines(file.path(basin, "OUTPUT02.SUP"), c(HEADER, CLEAN))
  write_lines(file.path(basin, "Param02.SUP"), CLEAN_AREA)
  write_lines(file.path(basin, "Param03.SUP"), CLEAN_AREA)  # no OUTPUT03.SUP: left out
  frame <- suppressWarnings(lump(basin, program = lump_by_hand()))
  found <- attr(frame, "findings")
  expect_identical(found$path, file.path(basin, c("Param01.SUP", "Param03.SUP", "OUTPUT01.SUP")))
  expect_identical(found$line, c(2, NA, NA))
  expect_identical(found$first_column, rep(NA_real_, 3))
  names <- basename(found$path)
  expect_identical(paste0("lump: warning: ", names, ifelse(is.na(found$line), "", ":2"), ": ",
                          found$what),
                   attr(frame, "warnings"))
  expect_identical(found$what[[1]], AREA$`no title line`$what)
  expect_match(found$what[[3]], "^1 day repeated \\(1990-01-27\\): the mean of that day counts ")
  quiet <- lump(basin, program = lump_by_hand(), quiet = TRUE)
  expect_identical(nrow(attr(quiet, "findings")), 0L)
})
