# Small basins written in a temporary directory, and what the tests compare with.

HEADER <- c("Daily output of a test sub-basin", "Runoff and storages in cm",
            "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW")

write_daily <- function(path, lines, header = HEADER, line_end = "\n") {
  all <- c(header, lines)
  text <- if (length(all)) paste0(all, line_end, collapse = "") else ""
  writeBin(charToRaw(text), path)
  path
}

write_area <- function(path, area_text) {
  writeLines(c("Parameters of a test sub-basin", area_text), path)
  path
}

# A record in the model's own form, " 0.1235E+02", from a date and six numbers.
model_form <- function(value) {
  if (value == 0) return(" 0.0000E+00")
  exponent <- floor(log10(abs(value))) + 1
  mantissa <- round(abs(value) / 10^exponent, 4)
  if (mantissa >= 1) {
    mantissa <- mantissa / 10
    exponent <- exponent + 1
  }
  sprintf("%s%.4fE%+03d", if (value < 0) "-" else " ", mantissa, exponent)
}

record_line <- function(date, values) {
  date <- as.POSIXlt(date)
  paste0(sprintf("%2d%2d%4d", date$mday, date$mon + 1L, date$year + 1900L),
         paste0(vapply(values, model_form, ""), collapse = ""))
}

# The float nearest a decimal number, widened: the value the run adds for the number's text
# (the numbers below are ones where rounding through a double first changes nothing).
single <- function(x) readBin(writeBin(as.double(x), raw(), size = 4), "double", n = length(x),
                              size = 4)

# The bits of doubles, so that -0 and 0 differ.
bits <- function(x) writeBin(as.double(x), raw())

# The lump of this build, as CTest names it; the tests that run it by hand skip without it.
lump_by_hand <- function() {
  program <- Sys.getenv("WENLO_LUMP")
  if (!nzchar(program)) skip("WENLO_LUMP names no lump program (the tests run through CTest)")
  program
}

# lump run by hand in a basin directory: its exit status and its standard error's lines.
run_by_hand <- function(directory, ...) {
  out <- tempfile()
  err <- tempfile()
  old <- setwd(directory)
  on.exit(setwd(old))
  status <- system2(lump_by_hand(), c(...), stdout = out, stderr = err)
  list(status = status, stderr = readLines(err, warn = FALSE))
}

scratch_dir <- function() {
  directory <- tempfile("wenlo-test-")
  dir.create(directory)
  directory
}

# Every record read path this build and processor have, with the fastest in use again after.
with_each_read_path <- function(code) {
  fastest <- wenlo:::.read_path()
  on.exit(wenlo:::.use_read_path(fastest))
  for (path in wenlo:::.read_paths()) {
    expect_true(wenlo:::.use_read_path(path))
    code(path)
  }
}
