# The R package's tests where R, Rcpp or testthat is missing: a skip with the reason (the test's
# SKIP_REGULAR_EXPRESSION), or under CI=true, where everything the tests use is installed, a
# failure.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "FAILED: ${WHAT} is missing (CI installs it)")
endif()
message("skipped: the R package is not tested, ${WHAT} is missing")
