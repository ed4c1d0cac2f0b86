# One testthat file against the installed package (R_LIBS names the build's library); a failure
# or an error ends with a non-zero status.
file <- commandArgs(trailingOnly = TRUE)[[1]]
testthat::test_file(file, package = "wenlo", load_package = "installed",
                    reporter = testthat::SummaryReporter$new(show_praise = FALSE),
                    stop_on_failure = TRUE)
