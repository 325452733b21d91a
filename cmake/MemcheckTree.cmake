# The memcheck run's own tree (BIN): host-test alone, unsanitized, without
# the tests or the generated game. Built before the test run by
# scripts/test.sh, or by the test itself when it finds it missing.
# Arguments: -DSRC= -DBIN= [-DJOBS=]
foreach(v SRC BIN)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "MemcheckTree: ${v} is not set")
  endif()
endforeach()
if(NOT DEFINED JOBS)
  set(JOBS 4)
endif()
file(MAKE_DIRECTORY "${BIN}")
file(LOCK "${BIN}/.build.lock" GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE lock_rc)
if(lock_rc)
  message(FATAL_ERROR "the memcheck tree stayed locked: ${lock_rc}")
endif()
if(NOT EXISTS "${BIN}/build.ninja")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SRC}" -B "${BIN}" -G Ninja
      -DCMAKE_BUILD_TYPE=Memcheck -DQUILLON_BUILD_TESTS=OFF
    RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configuring the memcheck tree failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BIN}" --target host-test -- -j${JOBS} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building host-test in the memcheck tree failed")
endif()
file(LOCK "${BIN}/.build.lock" RELEASE)
