# Runs one fuzz harness for RUNS inputs, starting from its committed seeds in SEEDS. libFuzzer
# adds what it finds to the first corpus directory it is given, so that is a fresh one under
# WORK_DIR and the seeds come second, only read. An input that fails is kept in WORK_DIR. With
# RUNS 0 the harness runs each seed once and nothing else.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/corpus")
if(RUNS EQUAL 0)
  file(GLOB inputs "${SEEDS}/*")
else()
  set(inputs -runs=${RUNS} -seed=1 -max_len=${MAX_LENGTH} "${WORK_DIR}/corpus" "${SEEDS}")
endif()
execute_process(
  COMMAND "${HARNESS}" -timeout=20 -artifact_prefix=${WORK_DIR}/ ${inputs}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB failing "${WORK_DIR}/crash-*" "${WORK_DIR}/timeout-*" "${WORK_DIR}/leak-*"
       "${WORK_DIR}/oom-*")
  message(FATAL_ERROR "${HARNESS} failed (${status}); the input: ${failing}")
endif()
