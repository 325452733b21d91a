# Builds the save-state fuzz target in a clang tree of its own, writes its
# seeds and runs it for a while. Arguments: -DSRC= -DBIN= -DSECONDS=
foreach(v SRC BIN SECONDS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "savestate_fuzz_run: ${v} is not set")
  endif()
endforeach()
if(NOT EXISTS "${BIN}/build.ninja")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SRC}" -B "${BIN}" -G Ninja
      -DCMAKE_BUILD_TYPE=Test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      -DQUILLON_SAVESTATE_FUZZER=ON
      "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link" "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link"
    RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configuring the clang tree failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BIN}" --target savestate_fuzz -- -j4
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building savestate_fuzz failed")
endif()
set(corpus "${BIN}/savestate_fuzz_corpus")
file(REMOVE_RECURSE "${corpus}")
file(MAKE_DIRECTORY "${corpus}")
set(fuzz "${BIN}/tests/runtime/console/savestate_fuzz")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUILLON_FUZZ_SEED_DIR=${corpus} ${fuzz} -runs=0
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "writing the seeds failed")
endif()
execute_process(COMMAND ${fuzz} -max_total_time=${SECONDS} -max_len=16777216 -timeout=20
    -rss_limit_mb=4096 -print_final_stats=1 "${corpus}"
  WORKING_DIRECTORY "${BIN}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "savestate_fuzz reported a fault")
endif()
