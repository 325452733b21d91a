# A second configure of an unchanged tree must leave the build with nothing
# to do: configures a Release tree of its own, builds one target, configures
# again and builds it again, which must find no work.
# Arguments: -DSRC= -DBIN= -DTARGET= [-DLAUNCHER=<compiler launcher>]
foreach(v SRC BIN TARGET)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "ReconfigureCheck: ${v} is not set")
  endif()
endforeach()
set(args -S "${SRC}" -B "${BIN}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_TESTS=OFF)
if(LAUNCHER)
  list(APPEND args "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${args} OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the first configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BIN}" --target ${TARGET} -- -j4 OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building ${TARGET} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${args} OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the second configure failed")
endif()
# The build after the second configure: the globbed directories are checked
# again (that step always runs), and then nothing may be left to do.
find_program(NINJA ninja REQUIRED)
execute_process(COMMAND ${NINJA} -C "${BIN}" -d explain ${TARGET}
  OUTPUT_VARIABLE out ERROR_VARIABLE explain RESULT_VARIABLE rc)
if(rc OR NOT out MATCHES "no work to do")
  message(FATAL_ERROR "after a second configure ${TARGET} was out of date:\n${explain}\n${out}")
endif()
message(STATUS "${TARGET}: no work to do after a second configure")
