# The R package's tests where R, Rcpp or testthat is missing: a skip with the reason (status 77),
# or under CI=true, where everything the tests use is installed, a failure.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "FAILED: ${WHAT} is missing (CI installs it)")
endif()
message("skipped: the R package is not tested, ${WHAT} is missing")
cmake_language(EXIT 77)
