# Makes the R package's source for this build and installs it (cmake -P; R/CMakeLists.txt passes
# the variables): the package's files afresh in STAGE_DIR, the Makevars that names this build's
# libraries, the project's version, where the build's lump is, the Rcpp exports; then
# R CMD INSTALL into LIBRARY_DIR. A failed install leaves the package installed before as it was.
file(REMOVE_RECURSE ${STAGE_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${STAGE_DIR} PATTERN "Makevars.in" EXCLUDE)
file(COPY_FILE ${MAKEVARS} ${STAGE_DIR}/src/Makevars)

file(READ ${STAGE_DIR}/DESCRIPTION description)
string(REGEX REPLACE "\nVersion: [^\n]*" "\nVersion: ${VERSION}" description "${description}")
file(WRITE ${STAGE_DIR}/DESCRIPTION "${description}")
# lump() runs the lump of this build unless told otherwise.
file(WRITE ${STAGE_DIR}/inst/lump-program "${LUMP}\n")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()
run("Rcpp::compileAttributes" ${RSCRIPT} -e "Rcpp::compileAttributes('${STAGE_DIR}')")
file(MAKE_DIRECTORY ${LIBRARY_DIR})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run("R CMD INSTALL" ${CMAKE_COMMAND} -E env MAKEFLAGS=-j${cores}
    ${R} CMD INSTALL --no-multiarch --clean --library=${LIBRARY_DIR} ${STAGE_DIR})
file(TOUCH ${STAMP})
