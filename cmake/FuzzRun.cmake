# The fuzz targets share one clang tree (BIN). Builds the named targets in it
# and, given SECONDS, writes the first target's seeds and runs it for a while.
# Arguments: -DSRC= -DBIN= -DTARGETS= [-DJOBS=] [-DSUBDIR= -DSECONDS= -DMAX_LEN=]
foreach(v SRC BIN TARGETS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "FuzzRun: ${v} is not set")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  set(JOBS 4)
endif()
string(REPLACE "," ";" TARGETS "${TARGETS}")

# One build at a time in the shared tree; the runs themselves go side by side.
file(MAKE_DIRECTORY "${BIN}")
file(LOCK "${BIN}/.build.lock" GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE lock_rc)
if(lock_rc)
  message(FATAL_ERROR "the fuzz tree stayed locked: ${lock_rc}")
endif()
if(NOT EXISTS "${BIN}/build.ninja")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SRC}" -B "${BIN}" -G Ninja
      -DCMAKE_BUILD_TYPE=Test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      -DQUILLON_FUZZERS=ON
      "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link" "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link"
    RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configuring the clang tree failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BIN}" --target ${TARGETS} -- -j${JOBS} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building ${TARGETS} failed")
endif()
file(LOCK "${BIN}/.build.lock" RELEASE)
if(NOT DEFINED SECONDS)
  return()
endif()

list(GET TARGETS 0 TARGET)
set(corpus "${BIN}/${TARGET}_corpus")
file(REMOVE_RECURSE "${corpus}")
file(MAKE_DIRECTORY "${corpus}")
set(fuzz "${BIN}/${SUBDIR}/${TARGET}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUILLON_FUZZ_SEED_DIR=${corpus} ${fuzz} -runs=0
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "writing the seeds failed")
endif()
# Allocations past 64 MiB fail as they would on a small machine, so inputs
# that ask for huge images exercise the out-of-memory paths instead of the
# fuzzer's own limit.
execute_process(COMMAND ${CMAKE_COMMAND} -E env
    "ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=64"
    ${fuzz} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=4096
    -print_final_stats=1 "${corpus}"
  WORKING_DIRECTORY "${BIN}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "${TARGET} reported a fault")
endif()
