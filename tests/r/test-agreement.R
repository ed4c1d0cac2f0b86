# The R package against the Python package wenlo and against the independent reference of the
# run (tests/reference), on random basins (tests/reference/random_basins.py): every daily file
# read by read_daily to the same dates and the same values bit for bit, the same undated lines,
# the same line stopped at, the same error and the same findings; every area the same, with the
# same findings; and lump() ending each basin
# as the reference run does, with the same lumped file. Run by CTest (tests/r/CMakeLists.txt),
# which names the Python, the build's Python package and the number of basins.

library(testthat)
library(wenlo)

python <- Sys.getenv("WENLO_PYTHON")
helper <- Sys.getenv("WENLO_PYTHON_READINGS")
count <- as.integer(Sys.getenv("WENLO_RANDOM_BASINS", "60"))
seed <- Sys.getenv("WENLO_RANDOM_SEED", "20261221")

reading <- function(path) {
  lines <- readLines(path, encoding = "UTF-8")
  keys <- sub(" .*", "", lines)
  values <- substring(lines, nchar(keys) + 2L)
  reading <- as.list(stats::setNames(values, keys))
  values_file <- paste0(path, ".values")
  if (file.exists(values_file)) {
    reading$values <- readBin(values_file, "raw", file.size(values_file))
  }
  reading
}

bits <- function(frame) writeBin(unlist(frame[COLUMNS], use.names = FALSE), raw())
days <- function(text) if (nzchar(text)) as.numeric(strsplit(text, " ", fixed = TRUE)[[1]]) else numeric(0)
number <- function(text) if (text == "NA") NA_real_ else as.numeric(text)

# What `code` returns and the messages of the wenlo_finding warnings it signals.
finding_messages <- function(code) {
  messages <- character(0)
  value <- withCallingHandlers(code, wenlo_finding = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, messages = messages)
}
python_findings <- function(path) readLines(paste0(path, ".python.findings"), encoding = "UTF-8")

test_that("random basins read and lump as in Python and in the reference", {
  if (!nzchar(python) || !nzchar(helper)) {
    if (identical(Sys.getenv("CI"), "true")) fail("the Python package wenlo is not built")
    skip("the Python package wenlo is not built, so there is nothing to compare with")
  }
  directory <- tempfile("wenlo-agreement-")
  dir.create(directory)
  status <- system2(python, shQuote(c(helper, directory, count, seed)))
  if (!identical(status, 0L)) {
    fail(paste(helper, "ended with exit status", status))
    return()
  }
  fastest <- wenlo:::.read_path()
  on.exit(wenlo:::.use_read_path(fastest))
  paths <- wenlo:::.read_paths()
  compared <- 0L
  found <- 0L
  for (case in seq_len(count) - 1L) {
    basin <- file.path(directory, paste0("basin-", case))
    wenlo:::.use_read_path(paths[[case %% length(paths) + 1L]])
    for (name in list.files(basin, pattern = "^(OUTPUT[0-9][0-9]|Param[0-9][0-9])\\.SUP$")) {
      path <- file.path(basin, name)
      label <- paste0(path, " on the ", wenlo:::.read_path(), " read path")
      python_reading <- reading(paste0(path, ".python"))
      reference <- reading(paste0(path, ".reference"))
      if (startsWith(name, "Param")) {
        area <- tryCatch(finding_messages(read_area(path)), wenlo_format_error = function(e) e)
        if (is.null(python_reading$area)) {
          expect_s3_class(area, "wenlo_format_error")
          expect_identical(conditionMessage(area), python_reading$error, label = label)
          expect_null(reference$area)
        } else {
          expect_identical(area$messages, python_findings(path), label = label)
          area <- area$value
          expect_identical(sprintf("%a", area), sprintf("%a", as.numeric(python_reading$area)),
                           label = label)
          expect_identical(python_reading$area, reference$area, label = label)
        }
        next
      }
      frame <- tryCatch(finding_messages(read_daily(path, on_bad_line = "stop")),
                        wenlo_format_error = function(e) e)
      if (!is.null(python_reading$failed)) {
        expect_s3_class(frame, "wenlo_format_error")
        expect_identical(conditionMessage(frame), python_reading$failed, label = label)
        expect_false(is.null(reference$failed))
        next
      }
      compared <- compared + 1L
      expect_identical(frame$messages, python_findings(path), label = label)
      found <- found + length(frame$messages)
      frame <- frame$value
      for (expected in list(python_reading, reference)) {
        expect_identical(as.numeric(frame$date), days(expected$days), label = label)
        expect_identical(bits(frame), expected$values, label = label)
        expect_identical(attr(frame, "undated_lines"), number(expected$undated), label = label)
        expect_identical(attr(frame, "stopped_at_line"), number(expected$stopped), label = label)
      }
      if (!is.null(python_reading$error)) {
        error <- expect_error(read_daily(path, on_finding = "ignore"), class = "wenlo_format_error")
        expect_identical(paste(error$line, error$column, conditionMessage(error)),
                         python_reading$error, label = label)
      }
    }

    run <- readLines(file.path(basin, "lump.reference"), encoding = "latin1")
    outcome <- tryCatch(lump(basin, quiet = TRUE), wenlo_lump_error = function(e) e)
    if (run[[1]] == "0") {
      expect_s3_class(outcome, "data.frame")
      expected <- file.path(basin, "OUTPUTDM.reference")
      expect_identical(readBin(file.path(basin, "OUTPUTDM.SUP"), "raw", 1e7),
                       readBin(expected, "raw", 1e7), label = basin)
    } else {
      expect_s3_class(outcome, "wenlo_lump_error")
      expect_identical(c(as.character(outcome$status), outcome$stop), run, label = basin)
    }
  }
  # Most files are sound enough that their values get compared, and the others give findings.
  expect_gt(compared, count)
  expect_gt(found, count / 10)
})
