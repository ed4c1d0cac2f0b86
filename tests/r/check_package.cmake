# R CMD check of the R package as this build made it (cmake -P): R CMD build makes its source
# tarball in WORK_DIR, R CMD check checks it there. Fails on an error or a warning; the notes are
# shown. The manual is left out (--no-manual): it needs LaTeX, which the build does not.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${R} CMD build --no-build-vignettes ${PACKAGE_DIR}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "R CMD build failed (${status}):\n${output}")
endif()
file(GLOB tarballs ${WORK_DIR}/wenlo_*.tar.gz)
list(LENGTH tarballs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "R CMD build left ${count} source tarballs in ${WORK_DIR}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env _R_CHECK_FORCE_SUGGESTS_=true
                        ${R} CMD check --no-manual ${tarballs}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
message("${output}")
string(REGEX MATCH "Status: [^\n]*" summary "${output}")
if(NOT status EQUAL 0 OR summary STREQUAL "" OR summary MATCHES "WARNING|ERROR")
  message(FATAL_ERROR "R CMD check did not pass (exit status ${status}; ${summary}); its "
                      "files are in ${WORK_DIR}/wenlo.Rcheck")
endif()
